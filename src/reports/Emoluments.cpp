#include "reports/Emoluments.h"

#include "common/BVLib.h"
#include "core/UDB.h"
#include "core/UPayeTypeGrades.h"
#include "core/UTraitementCumuler.h"
#include "reports/ChildrenList.h"
#include "reports/DocCatalogue.h"
#include "reports/DocumentInfo.h"
#include "reports/EmolumentsLayout.h"
#include "reports/PaySlip.h"
#include "reports/ScaleReportsKit.h"
#include "reports/UFPrn1.h"

namespace
{

// The end of the net's caption says whether the bonus is counted in it.
QString SuiteText(int avecPrime)
{
    return avecPrime == 1 ? QStringLiteral("retenues déduites + Prime de Rendement)")
                          : QStringLiteral("retenues déduites)");
}

// The merged computation of an employee of the table, the table back on the employee's row
// (building the pay moves it); null when the employee is not there.
std::unique_ptr<TTraitementCumuler> CumulEmploye(int matricule, int avecPrime)
{
    if (reportkit::EmployeeTableEmpty() || !reportkit::LocateEmployee(matricule))
        return nullptr;
    std::unique_ptr<TTraitementCumuler> cumul = CreateTraitementCumuler(matricule, avecPrime == 1);
    if (!cumul || !reportkit::LocateEmployee(matricule))
        return nullptr;
    return cumul;
}

QString GradeDesignation(const TSituationInf* s)
{
    return s && s->GradeActuel ? s->GradeActuel->libelle_fr : QString();
}

// The net without family allowances (line 1 less line 6), the allowances (line 6, the
// section of family benefits) and the net, times `factor`; and the dependent children.
void FillNetPay(const TNetPayRows& rows, const TTraitementCumuler& cumul, double factor)
{
    const double net = cumul.Montant(1);
    const double allocations = cumul.Montant(6);
    rows.Montants[0]->Caption = FormatAmount((net - allocations) * factor);
    rows.Montants[1]->Caption = FormatAmount(allocations * factor);
    rows.Montants[2]->Caption = FormatAmount(net * factor);
    const TSituationInf* s = cumul.Situation();
    rows.Enfants->Caption = s ? QString::number(s->Data.nea) : QString();
}

} // namespace

void PrintReleveAnnuel(int matricule, int kind, const QString& faitA, const QDate& faitLe, int avecPrime)
{
    const std::unique_ptr<TTraitementCumuler> cumul = CumulEmploye(matricule, avecPrime);
    if (!cumul)
        return;

    TFPrn1 form;
    TPrintFormScope scope(form);
    TBoursesLayout& l = form.BoursesNationales();
    reportkit::SetHeaderLines(form.QRLabel35, form.QRLabel36, form.QRLabel37, QStringLiteral("FR"));
    // Another kind keeps the layout's own title.
    if (kind == 0)
        form.QRLabel38->Caption = QStringLiteral("BOURSES NATIONALES");
    else if (kind == 1)
        form.QRLabel38->Caption = QStringLiteral("RELEVE ANNUEL DES EMOLUMENTS");
    form.QRep_BOURSES_NATIONALES.ReportTitle = form.QRLabel38->Caption;
    form.QRLabel44->Caption = SuiteText(avecPrime);
    form.QRLabel53->Caption = faitA;
    form.QRLabel102->Caption = ShortDateText(faitLe);

    l.Clear();
    form.QRLabel50->Caption = fdb->db_bv_personne.Str(QStringLiteral("nom_fr"));
    form.QRLabel51->Caption = GradeDesignation(cumul->Situation());
    FillNetPay(l.Annuel, *cumul, 12.0);
    ShowDocument(form.QRep_BOURSES_NATIONALES);
}

void PrintReleveEmoluments(int matricule, const QString& faitA, int avecPrime, const QDate& faitLe)
{
    const std::unique_ptr<TTraitementCumuler> cumul = CumulEmploye(matricule, avecPrime);
    if (!cumul)
        return;

    TFPrn1 form;
    TPrintFormScope scope(form);
    TAttestationLayout& l = form.ReleveEmoluments();
    reportkit::SetHeaderLines(form.QRLabel56, form.QRLabel57, form.QRLabel58, QStringLiteral("FR"));
    form.QRLabel64->Caption = SuiteText(avecPrime);
    form.QRLabel75->Caption = faitA;
    form.QRLabel103->Caption = ShortDateText(faitLe);

    l.Clear();
    const KeyedTable& employe = fdb->db_bv_personne;
    form.QRLabel69->Caption = employe.Str(QStringLiteral("nom_fr"));
    // A date that cannot be read prints empty; the place still prints.
    form.QRLabel71->Caption = ShortDateText(employe.Date(QStringLiteral("date_n"))) + QStringLiteral("  ") +
                              Trimmed(employe.Str(QStringLiteral("lieu_n")));
    form.QRLabel32->Caption = ShortDateText(employe.Date(QStringLiteral("DATE_RECRU")));
    const TSituationInf* s = cumul->Situation();
    form.QRLabel70->Caption = GradeDesignation(s);
    // Qualification 2 and above are the temporary posts.
    form.QRLabel105->Caption =
        s && s->Data.qualification >= 2 ? QStringLiteral("TEMPORAIRE") : QStringLiteral("PERMANENT");
    FillNetPay(l.Mensuel, *cumul, 1.0);
    FillNetPay(l.Annuel, *cumul, 12.0);
    ShowDocument(form.QRep_releve_emoluments_attestation_emploi);
}

void RegisterReleveDocuments()
{
    for (int kind : {0, 1})
        RegisterDocumentRoutine(3 + kind, [kind](const TDOCUMENT_INFO& info, const TDocumentExtras&) {
            PrintReleveAnnuel(info.Matricule, kind, info.FaitA, info.FaitLe, info.AvecPrime);
        });
    RegisterDocumentRoutine(5, [](const TDOCUMENT_INFO& info, const TDocumentExtras&) {
        PrintReleveEmoluments(info.Matricule, info.FaitA, info.AvecPrime, info.FaitLe);
    });
    RegisterDocumentRoutine(
        6, [](const TDOCUMENT_INFO&, const TDocumentExtras& extras) { PrintControleAge(extras.ListIndex); });
}
