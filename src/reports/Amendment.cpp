#include "reports/Amendment.h"

#include "common/BVLib.h"
#include "core/UDB.h"
#include "core/UPayeType.h"
#include "core/UPayeTypeGrades.h"
#include "core/UPayeTypeRubriques.h"
#include "core/ucalcul.h"
#include "reports/AmendmentLayout.h"
#include "reports/DocCatalogue.h"
#include "reports/PaySlip.h"
#include "reports/ScaleReportsKit.h"
#include "reports/UFPrn1.h"

#include <QScopeGuard>

namespace
{

const QString kTitres[4] = {QStringLiteral("REMUNERATION PRINCIPALE"), QStringLiteral("INDEMNITES"),
                            QStringLiteral("PRESTATIONS FAMILIALES"), QStringLiteral("RETENUES")};

// A grade the situation does not have prints no category.
QString CategoryText(const TGradeinfo* grade)
{
    return grade ? QString::number(grade->categorie) : QString();
}

// One row of the situation table; the index points are those of the present grade in the
// pay-scale period of the sheet's detail.
void FillSituation(const std::array<TQRLabel*, scColumnCount>& row, const TSituationInf& s,
                   const TTraitement_detail& detail)
{
    const TSituationData& d = s.Data;
    const TGradeinfo* actuel =
        PayeInf && PayeInf->Grades ? PayeInf->Grades->FindByCode(d.grade_actuel) : nullptr;
    row[scGrade]->Caption = actuel ? actuel->libelle_fr : QString();
    row[scCatOrigine]->Caption = CategoryText(s.GradeOrigine);
    row[scEchelon]->Caption = QString::number(d.echelon);
    row[scCatActuel]->Caption = CategoryText(s.GradeActuel);
    row[scCatFonction]->Caption = CategoryText(s.GradeFonction);
    row[scIndice]->Caption = QString::number(detail.GetIndice(s.GradeActuel));
    row[scPI]->Caption = QString::number(detail.GetIndiceEchelon(s.GradeActuel, &s));
    row[scSitFamiliale]->Caption = FamilyText(d);
    row[scCT]->Caption = d.ct == 1 ? QStringLiteral("OUI") : QStringLiteral("NON");
}

// The three amounts of a line of the detail (new, former, difference) into three labels.
void SetAmounts(const TTraitement_detail& detail, int code, const std::vector<TQRLabel*>& labels)
{
    const TLigneRubrique* ligne = detail.FindLigne(code);
    for (size_t c = 0; c < 3; ++c)
        labels[c]->Caption = FormatAmount(ligne ? ligne->Montant[c + 1] : 0.0);
}

// A comparison of the employee's stored situations over the month: 30 days from its first
// day, without absence.
std::unique_ptr<TTraitement> CreateComparaison(int matricule, int annee, int mois)
{
    std::unique_ptr<TTraitement> t = CreateTraitement(matricule, TypePayeCompare);
    if (!t)
        return nullptr;
    TParametresData p = t->Parametres->Data;
    p.nj = 30;
    p.nj_absence = 0;
    // A month that makes no date keeps the computation's own first day.
    const QDate du(annee, mois, 1);
    if (du.isValid())
        p.periode_du = du;
    t->Parametres->SetData(p);
    return t;
}

} // namespace

void ListRubriquesComparaison(const TTraitement_detail& detail, int section, const QString& title,
                              TQRMemo* captions, TQRMemo* nouveau, TQRMemo* ancien, TQRMemo* difference)
{
    TQRMemo* amounts[3] = {nouveau, ancien, difference};
    captions->Clear();
    for (TQRMemo* m : amounts)
        m->Clear();
    for (int code = section * 100 + 1; code <= section * 100 + 99; ++code) {
        const TLigneRubrique* ligne = detail.FindLigne(code);
        if (!ligne || ligne->Montant[1] == 0.0)
            continue;
        captions->Add(ligne->Rubrique ? ligne->Rubrique->libelle_fr : QString());
        for (size_t c = 0; c < 3; ++c)
            amounts[c]->Add(FormatAmount(ligne->Montant[c + 1]));
    }
    captions->Add(QString(91, QLatin1Char('-')));
    for (TQRMemo* m : amounts)
        m->Add(QString(25, QLatin1Char('-')));
    captions->Add(QStringLiteral("TOTAL ") + title);
    const TLigneRubrique* total = detail.FindLigne(section);
    for (size_t c = 0; c < 3; ++c)
        amounts[c]->Add(FormatAmount(total ? total->Montant[c + 1] : 0.0));
}

void MarkChangedCaption(TQRLabel* a, TQRLabel* b)
{
    if (Trimmed(a->Caption).toUpper() == Trimmed(b->Caption).toUpper())
        return;
    a->Font.setBold(true);
    b->Font.setBold(true);
}

void PrintFicheModificative(TTraitement* traitement, int matricule, int annee, int mois, const QDate& faitLe,
                            const QString& faitA)
{
    if (reportkit::EmployeeTableEmpty())
        return;
    std::unique_ptr<TTraitement> owned;
    if (!traitement) {
        owned = CreateComparaison(matricule, annee, mois);
        if (!owned)
            return;
        traitement = owned.get();
    }
    // The sheet shows the bonus items; the computation gets back its own status after the
    // print, whatever happens, so that a screen showing it keeps its amounts.
    const int modePrime = traitement->SetModePrime(1);
    const auto restore = qScopeGuard([traitement, modePrime] {
        try {
            traitement->SetModePrime(modePrime);
        } catch (const std::exception&) {
            // The statuses are put back even when the recomputation fails.
        }
    });
    const TTraitement_detail* detail = traitement->GetDetail(0);
    if (!detail || !reportkit::LocateEmployee(matricule))
        return;

    TFPrn1 form;
    TPrintFormScope scope(form);
    TAmendmentLayout& l = form.FicheModificative();
    reportkit::SetHeaderLines(form.QRLabel267, form.QRLabel268, form.QRLabel269, QStringLiteral("FR"));
    form.QRLabel306->Caption = faitA;
    form.QRLabel307->Caption = ShortDateText(faitLe);
    LoadComptableMemo(form.QRMemo4);
    form.QRLabel293->Caption = MonthNamesFR.value(mois - 1) + QStringLiteral(" / ") + QString::number(annee);

    const KeyedTable& employe = fdb->db_bv_personne;
    l.ClearIdentity();
    form.QRLabel286->Caption = QString::number(matricule);
    form.QRLabel288->Caption = employe.Str(QStringLiteral("nom_fr"));
    form.QRLabel289->Caption = employe.Str(QStringLiteral("adresse"));
    form.QRLabel290->Caption = BankAccountText(employe);
    form.QRLabel292->Caption = employe.Str(QStringLiteral("matricule_cp"));
    for (int i = 1; i <= 2; ++i)
        if (const TSituationInf* s = traitement->GetSituation(i))
            FillSituation(l.Situations[size_t(i - 1)], *s, *detail);

    for (size_t s = 0; s < 4; ++s) {
        const TPaySlipSection& section = l.Sections[s];
        ListRubriquesComparaison(*detail, int(s) + 4, kTitres[s], section.Libelles, section.Montants[0],
                                 section.Montants[1], section.Montants[2]);
        if (s == 2)
            SetAmounts(*detail, 2, l.Brut);
    }
    SetAmounts(*detail, 1, l.Net);

    // Every compared value that changed stands out in bold (the grade designation is not
    // compared).
    for (size_t c = scCatOrigine; c < scColumnCount; ++c)
        MarkChangedCaption(l.Situations[0][c], l.Situations[1][c]);
    l.Arrange();
    ShowDocument(form.QRep_Fiche_modificative);
}
