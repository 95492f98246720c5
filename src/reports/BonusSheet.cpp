#include "reports/BonusSheet.h"

#include "common/BVLib.h"
#include "common/BVLibWords.h"
#include "core/UDB.h"
#include "core/UPayeTypeGrades.h"
#include "core/ucalcul.h"
#include "reports/BonusSheetLayout.h"
#include "reports/DocCatalogue.h"
#include "reports/PaySlip.h"
#include "reports/ScaleReportsKit.h"
#include "reports/UFPrn1.h"

using namespace reportkit;

namespace
{

// The pay lines of the amount columns, in column order: gross, social security, the flat
// tax of the bonus, total deductions, net.
constexpr int kColumnCodes[5] = {2, 701, 707, 7, 1};

// Every period takes a block of three lines in each column.
constexpr int kLinesPerPeriod = 3;

// An amount of a line; empty when the computation has no such line.
template <class Owner> QString LineAmount(const Owner& owner, int code)
{
    const TLigneRubrique* l = owner.FindLigne(code);
    return l ? FormatAmount(l->Montant[1]) : QString();
}

} // namespace

QString DecompteText(double base, double iep, double note, int days)
{
    return QStringLiteral("((") + FormatAmount(base) + QLatin1Char('+') + FormatAmount(iep) +
           QStringLiteral(")*(") + FormatAmount(note) + QStringLiteral("/100)*(") + QString::number(days) +
           QStringLiteral("/30)");
}

void PrintFicheDecompte(int matricule, const QString& faitA, const QDate& faitLe)
{
    if (EmployeeTableEmpty())
        return;
    const std::unique_ptr<TTraitement> t = CreateTraitement(matricule, TypePayePrime);
    // Building the bonus moves the employee table: come back to the employee's row.
    if (!t || !LocateEmployee(matricule))
        return;

    TFPrn1 form;
    TBonusSheetLayout& l = form.DecomptePrime();
    SetHeaderLines(l.QRLabel246, l.QRLabel247, l.QRLabel248, QStringLiteral("FR"));
    l.QRLabel205->Caption = faitA;
    l.QRLabel204->Caption = ShortDateText(faitLe); // a null date prints empty
    LoadComptableMemo(l.QRMemo5);

    l.QRLabel212->Caption = QString::number(matricule);
    l.QRLabel213->Caption = fdb->db_bv_personne.Str(QStringLiteral("nom_fr"));
    const TGradeinfo* grade = t->Situation1 ? t->Situation1->GradeActuel : nullptr;
    l.QRLabel214->Caption = grade ? grade->libelle_fr : QString();
    l.QRLabel215->Caption = ShortDateText(t->Parametres->Data.periode_du);
    l.QRLabel216->Caption = ShortDateText(t->Parametres->Data.periode_au);

    for (TQRMemo* m : l.QRMPrime)
        m->Clear();
    for (int i = 0; i < t->DetailCount(); ++i) {
        const TTraitement_detail& d = *t->GetDetail(i);
        const TParametresData& p = d.ParametresDetail->Data;
        l.QRMPrime[0]->Add(QString::number(i + 1));
        l.QRMPrime[1]->Add(QStringLiteral("Du ") + ShortDateText(p.periode_du));
        l.QRMPrime[1]->Add(QStringLiteral("au ") + ShortDateText(p.periode_au));
        l.QRMPrime[2]->Add(FormatAmount(t->Parametres->Data.note));
        // Base salary of the present grade and the echelon amount, both of column 1.
        l.QRMPrime[3]->Add(DecompteText(d.TB_A[1], d.IEP_O[1], p.note, p.nj_travail));
        for (size_t k = 0; k < 5; ++k)
            l.QRMPrime[k + 4]->Add(LineAmount(d, kColumnCodes[k]));
        for (TQRMemo* m : l.QRMPrime)
            while (m->Lines.size() < kLinesPerPeriod * (i + 1))
                m->Add(QString());
    }
    for (size_t k = 0; k < 5; ++k)
        l.QRMPrimeT[k]->Caption = LineAmount(*t, kColumnCodes[k]);

    // A negative net has no words: the memo stays empty.
    const TLigneRubrique* net = t->FindLigne(1);
    l.QRMemo1->SetText(net ? AmountInWords(QStringLiteral("FR"), net->Montant[1]) : QString());
    l.Arrange();
    ShowDocument(form.QRep_decompte_prime);
}
