/*
 * Prints the monthly pay slip for one or several selected employees, and the monthly and annual
 * slip for one employee. PrintFichePaye queries the chosen bv_personne rows, gives the query to
 * the form and sets the fields common to every page. TitleBand1BeforePrint then runs for each
 * record: it locates the employee, builds the pay and fills the identity and sections. The monthly
 * and annual slip fills everything at once for a single employee. TPrintFormScope points the
 * global FPrn1 at the form being printed and restores the previous one when the scope ends.
 */
#include "reports/PaySlip.h"

#include "common/BVLib.h"
#include "common/BankRef.h"
#include "common/ui/BVLibUi.h"
#include "core/UDB.h"
#include "core/UPayeTypeGrades.h"
#include "core/UPayeTypeRubriques.h"
#include "core/UTraitementCumuler.h"
#include "reports/DocCatalogue.h"
#include "reports/DocumentInfo.h"
#include "reports/PaySlipLayout.h"
#include "reports/ScaleReportsKit.h"
#include "reports/UFPrn1.h"

namespace
{

// Identity block of a slip from the employee table's current row and situation 1 of the
// monthly salary.
void FillIdentity(TPaySlipLayout& l, const KeyedTable& employe, const TTraitementCumuler& cumul)
{
    // Clearing first keeps the previous employee's grade or situation from showing when this
    // employee has none, since the band is refilled for each record.
    l.ClearIdentity();
    l.Nom->Caption = employe.Str(QStringLiteral("nom_fr"));
    l.Adresse->Caption = employe.Str(QStringLiteral("adresse"));
    l.Rib->Caption = BankAccountText(employe);
    l.CodeCP->Caption = employe.Str(QStringLiteral("matricule_cp"));
    // Without a situation, function, category, echelon and family status stay empty.
    if (const TSituationInf* s = cumul.Situation()) {
        if (const TGradeinfo* grade = s->GradeActuel) {
            l.Fonction->Caption = grade->libelle_fr;
            l.Categorie->Caption = QString::number(grade->categorie);
        }
        l.Echelon->Caption = QString::number(s->Data.echelon);
        l.SitFamiliale->Caption = FamilyText(s->Data);
    }
}

void FillSignature(TPaySlipLayout& l, const QDate& faitLe, const QString& faitA)
{
    l.FaitA->Caption = faitA;
    l.FaitLe->Caption = ShortDateText(faitLe); // a null date prints empty
    LoadComptableMemo(l.Comptable);
}

void SetHeader(TPaySlipLayout& l)
{
    reportkit::SetHeaderLines(l.Entete[0], l.Entete[1], l.Entete[2], QStringLiteral("FR"));
}

QString AvecPrimeText(bool avecPrime)
{
    return avecPrime ? QStringLiteral("AVEC PRIME") : QString();
}

const QString kTitres[4] = {QStringLiteral("REMUNERATION PRINCIPALE"), QStringLiteral("INDEMNITES"),
                            QStringLiteral("PRESTATIONS FAMILIALES"), QStringLiteral("RETENUES")};
// Each section number pairs with the title at the same index; section 5 lists codes 501 to 599.
constexpr int kSections[4] = {4, 5, 6, 7};

// The sections' lines in code order; `years` may be null (monthly slip).
void ListLines(const TTraitementCumuler& cumul, int section, const QString& title, TQRMemo* captions,
               TQRMemo* months, TQRMemo* years)
{
    captions->Clear();
    months->Clear();
    if (years)
        years->Clear();
    for (int code = section * 100 + 1; code <= section * 100 + 99; ++code) {
        const TLigneRubrique* ligne = cumul.FindLigne(code);
        // Absent codes and codes whose monthly amount (Montant[1]) is zero are skipped, so a
        // section may show only its rule and total.
        if (!ligne || ligne->Montant[1] == 0.0)
            continue;
        captions->Add(ligne->Rubrique ? ligne->Rubrique->libelle_fr : QString());
        months->Add(FormatAmount(ligne->Montant[1]));
        if (years)
            years->Add(FormatAmount(ligne->Montant[1] * 12.0));
    }
    const QString rule = QString(25, QLatin1Char('-'));
    captions->Add(QString(91, QLatin1Char('-')));
    months->Add(rule);
    if (years)
        years->Add(rule);
    // The section total is always shown, even when it is 0.
    const double total = cumul.Montant(section);
    captions->Add(QStringLiteral("TOTAL ") + title);
    months->Add(FormatAmount(total));
    if (years)
        years->Add(FormatAmount(total * 12.0));
}

} // namespace

QString FamilyText(const TSituationData& d)
{
    static const char kLetters[] = {'C', 'M', 'D', 'V'};
    // A status of 0 to 3 maps to C, M, D or V, and any other value prints "?". For example, sf 1,
    // nea 2 and ne10 0 give "M/2/0".
    const QString letter = d.sf >= 0 && d.sf < 4 ? QString(QLatin1Char(kLetters[d.sf])) : QStringLiteral("?");
    return letter + QLatin1Char('/') + QString::number(d.nea) + QLatin1Char('/') + QString::number(d.ne10);
}

QString BankAccountText(const KeyedTable& employe)
{
    static const struct {
        const char* column;
        const char* missing;
    } kParts[] = {
        {"rib_banque", "???"}, {"rib_agence", "?????"}, {"rib_compte", "??????????"}, {"rib_cle", "??"}};
    QString rib;
    for (const auto& part : kParts) {
        const QVariant v = employe.Value(QString::fromLatin1(part.column));
        // A missing or null part is replaced by question marks of that part's width, so the
        // account keeps its length and the agency lookup still gets a string of four parts.
        rib += v.isValid() && !v.isNull() ? v.toString() : QString::fromLatin1(part.missing);
    }
    // Without a bank reference the agency name is empty, and the two separating spaces are still
    // appended.
    const QString agence = BankRef ? BankRef->AgencyName(rib) : QString();
    return rib + QStringLiteral("  ") + agence;
}

// The previous form is saved, so nested scopes restore in reverse order.
TPrintFormScope::TPrintFormScope(TFPrn1& form) : mPrevious(FPrn1)
{
    FPrn1 = &form;
}

TPrintFormScope::~TPrintFormScope()
{
    FPrn1 = mPrevious;
}

void ListRubriquesSectionMensuel(const TTraitementCumuler& cumul, int section, const QString& title,
                                 TQRMemo* captions, TQRMemo* amounts)
{
    ListLines(cumul, section, title, captions, amounts, nullptr);
}

void ListRubriquesSection(const TTraitementCumuler& cumul, int section, const QString& title,
                          TQRMemo* captions, TQRMemo* months, TQRMemo* years)
{
    ListLines(cumul, section, title, captions, months, years);
}

void LoadComptableMemo(TQRMemo* memo)
{
    // Without a profile the accountant memo is set empty.
    memo->SetText(Profile ? Profile->ReadString(QString::fromLatin1(ProfileKey::COMPTABLE_ASSIGNATAIRE))
                          : QString());
}

void PrintFichePaye(int matricule, int annee, int mois, const QDate& faitLe, const QString& faitA,
                    int avecPrime)
{
    if (reportkit::EmployeeTableEmpty())
        return;
    const QString sql = QStringLiteral("select * from bv_personne where ") +
                        SelectedMatriculesCondition(matricule) + QStringLiteral(" order by matricule");
    std::unique_ptr<Query> query = fdb->ReadQuery(sql, QStringLiteral("la liste des postes"));
    // An empty result prints nothing and shows no form.
    if (query->IsEmpty())
        return;

    TFPrn1 form;
    TPrintFormScope scope(form);
    // The form takes ownership of the query and prints one band per record of it.
    form.SetPrintQuery(std::move(query), form.QRep_Fiche_paye_fr);

    TPaySlipLayout& l = form.FichePayeFr();
    SetHeader(l);
    FillSignature(l, faitLe, faitA);
    form.QRLAvecPrime->Caption = AvecPrimeText(avecPrime == 1);
    // Tag carries the bonus choice to TitleBand1BeforePrint, which reads it for each record while
    // ShowDocument runs.
    form.QRLAvecPrime->Tag = avecPrime == 1 ? 1 : 0;
    // QStringList::value returns an empty string out of range, so month 0 or 13 prints with no
    // month name.
    form.QRLabel55->Caption = QStringLiteral("Mois : ") + MonthNamesFR.value(mois - 1) +
                              QStringLiteral(" / ") + QString::number(annee);
    ShowDocument(form.QRep_Fiche_paye_fr);
}

void TFPrn1::TitleBand1BeforePrint(TQRBand&, bool& printBand)
{
    bool ok = false;
    const int matricule = QRep_Fiche_paye_fr.FieldValue(QStringLiteral("matricule")).toInt(&ok);
    // A record whose matricule is not an integer, or is not in the employee table, suppresses the
    // band instead of printing another employee's slip.
    if (!ok || !reportkit::LocateEmployee(matricule)) {
        printBand = false;
        return;
    }
    const std::unique_ptr<TTraitementCumuler> cumul =
        CreateTraitementCumuler(matricule, QRLAvecPrime->Tag == 1);
    // Building the pay moves the employee table: come back to the employee's row.
    if (!cumul || !reportkit::LocateEmployee(matricule)) {
        printBand = false;
        return;
    }
    TPaySlipLayout& l = FichePayeFr();
    FillIdentity(l, fdb->db_bv_personne, *cumul);
    QRLabel28->Caption = QString::number(matricule);
    for (size_t s = 0; s < 4; ++s) {
        ListRubriquesSectionMensuel(*cumul, kSections[s], kTitres[s], l.Sections[s].Libelles,
                                    l.Sections[s].Montants[0]);
        // The family-benefit total Montant(2) is written when the loop reaches section 6.
        if (kSections[s] == 6)
            QRM2->Caption = FormatAmount(cumul->Montant(2));
    }
    QRM1->Caption = FormatAmount(cumul->Montant(1));
    // Arrange runs after every memo is filled, so it lays out the sections with their final
    // contents.
    l.Arrange();
}

void PrintFichePayeMensuelleAnnuelle(int matricule, const QString& faitA, const QDate& faitLe, int avecPrime)
{
    if (reportkit::EmployeeTableEmpty() || !reportkit::LocateEmployee(matricule))
        return;
    const std::unique_ptr<TTraitementCumuler> cumul = CreateTraitementCumuler(matricule, avecPrime == 1);
    // The matricule is located again after the pay is built, so the identity is read from this
    // employee's row.
    if (!cumul || !reportkit::LocateEmployee(matricule))
        return;

    TFPrn1 form;
    TPrintFormScope scope(form);
    TPaySlipLayout& l = form.FichePayeMa();
    SetHeader(l);
    FillSignature(l, faitLe, faitA);
    form.QRLabel235->Caption = QStringLiteral("MENSUELLE & ANNUELLE");
    form.QRLabel236->Caption = AvecPrimeText(avecPrime == 1);

    FillIdentity(l, fdb->db_bv_personne, *cumul);
    form.QRLabel229->Caption = QString::number(matricule);
    for (size_t s = 0; s < 4; ++s) {
        ListRubriquesSection(*cumul, kSections[s], kTitres[s], l.Sections[s].Libelles,
                             l.Sections[s].Montants[0], l.Sections[s].Montants[1]);
        // The total Montant(2) is shown monthly and, times twelve, yearly, like every amount on
        // this slip.
        if (kSections[s] == 6) {
            form.QRMA2_1->Caption = FormatAmount(cumul->Montant(2));
            form.QRMA2_2->Caption = FormatAmount(cumul->Montant(2) * 12.0);
        }
    }
    form.QRMA1_1->Caption = FormatAmount(cumul->Montant(1));
    form.QRMA1_2->Caption = FormatAmount(cumul->Montant(1) * 12.0);
    l.Arrange();
    ShowDocument(form.QRep_Fiche_paye_ma);
}

void RegisterPaySlipDocuments()
{
    RegisterDocumentRoutine(1, [](const TDOCUMENT_INFO& info, const TDocumentExtras&) {
        PrintFichePaye(info.Matricule, info.Annee, info.Mois, info.FaitLe, info.FaitA, info.AvecPrime);
    });
    RegisterDocumentRoutine(2, [](const TDOCUMENT_INFO& info, const TDocumentExtras&) {
        PrintFichePayeMensuelleAnnuelle(info.Matricule, info.FaitA, info.FaitLe, info.AvecPrime);
    });
}
