/*
 * Prints the bank transfer statement and the work declaration. PrintEtatVirement hands the report
 * a query over every employee, sorted by French name. It stores the pay kind in the title label's
 * Tag. DetailBand4BeforePrint runs for each row: it reads that Tag back, builds that employee's
 * computation of the kind, and prints its net. PrintDeclarationTravail fills one employee's
 * declaration from the located employee row and from what the caller passes in.
 */
#include "reports/BankTransfer.h"

#include "common/BVLib.h"
#include "core/UDB.h"
#include "core/ucalcul.h"
#include "platform/report/QRQuery.h"
#include "reports/BankTransferLayout.h"
#include "reports/DocCatalogue.h"
#include "reports/ScaleReportsKit.h"
#include "reports/UFPrn1.h"

using namespace reportkit;

QString EtatVirementTitle(int kind)
{
    switch (kind) {
    case TypePayeTraitement:
        return QStringLiteral("ETAT DE VIREMENT MENSUEL");
    case TypePayeRappel:
        return QStringLiteral("ETAT DE VIREMENT DES RAPPELS");
    case TypePayePrime:
        return QStringLiteral("ETAT DE VIREMENT DES PRIMES DE RENDEMENTS");
    // An unknown kind gives an empty title; the statement is still printed.
    default:
        return {};
    }
}

void PrintEtatVirement(int kind)
{
    if (!fdb)
        return;
    std::unique_ptr<Query> query = fdb->ReadQuery(QStringLiteral("select * from bv_personne order by nom_fr collate FRANCAIS"),
                                                  QStringLiteral("la liste des postes"));

    TFPrn1 form;
    // The form owns both the query and the data source the report reads from, so both live as long
    // as the form.
    form.QPrint = std::move(query);
    form.QPrintDataSet = std::make_unique<TQRQueryDataSource>(*form.QPrint);
    form.Qrep_Etat_virement.SetDataSet(form.QPrintDataSet.get());
    TBankTransferLayout& l = form.EtatVirement();
    SetHeaderLines(l.QRLabel207, l.QRLabel208, l.QRLabel209, QStringLiteral("FR"));
    // The detail band reads the kind back from this Tag, so it must be set before ShowDocument.
    l.QRLabel210->Tag = kind;
    l.QRLabel210->Caption = EtatVirementTitle(kind);
    ShowDocument(form.Qrep_Etat_virement);
}

void TFPrn1::DetailBand4BeforePrint(TQRBand&, bool& printBand)
{
    TBankTransferLayout& l = EtatVirement();
    // Emptied first, so that a row without a net line prints blank and not the previous row's
    // amount.
    l.QRLabel277->Caption.clear();
    bool ok = false;
    const int matricule = Qrep_Etat_virement.FieldValue(QStringLiteral("matricule")).toInt(&ok);
    // A row whose matricule is not a number, or not found in the employee table, is left out of
    // the statement.
    if (!ok || !LocateEmployee(matricule)) {
        printBand = false;
        return;
    }
    // The net of the whole run: a bonus quarter over two pay-scale periods pays both.
    const std::unique_ptr<TTraitement> t = CreateTraitement(matricule, l.QRLabel210->Tag);
    if (!t) {
        printBand = false;
        return;
    }
    if (const TLigneRubrique* net = t->FindLigne(1))
        l.QRLabel277->Caption = FormatAmount(net->Montant[1]);
}

void PrintDeclarationTravail(int matricule, const QString& date1, const QString& date2, const QString& date3,
                             const QDate& faitLe, const QString& faitA)
{
    if (EmployeeTableEmpty() || !LocateEmployee(matricule))
        return;
    const KeyedTable& employe = fdb->db_bv_personne;

    TFPrn1 form;
    TWorkDeclarationLayout& l = form.DeclarationTravail();
    l.Clear();
    // Without a profile, the agency and pay-centre labels keep what Clear left in them.
    if (Profile) {
        l.QRLabel369->Caption = Profile->ReadString(QString::fromLatin1(ProfileKey::SS_AGENCE));
        l.QRLabel372->Caption = Profile->ReadString(QString::fromLatin1(ProfileKey::SS_CENTRE_PAIEMENT));
    }
    l.QRLabel352->Caption = employe.Str(QStringLiteral("nom_fr"));
    l.QRLabel353->Caption = ShortDateText(employe.Date(QStringLiteral("date_n"))); // a null date prints empty
    l.QRLabel365->Caption = employe.Str(QStringLiteral("lieu_n"));
    l.QRLabel363->Caption = employe.Str(QStringLiteral("nss"));
    l.QRLabel355->Caption = date1;
    l.QRLabel356->Caption = date2;
    l.QRLabel359->Caption = date3;
    l.QRLabel358->Caption = faitA;
    l.QRLabel360->Caption = ShortDateText(faitLe);
    ShowDocument(form.QRep_declaration_travail);
}
