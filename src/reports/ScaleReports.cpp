/*
 * Builds the printed scale and list reports and registers them by document number. Each Print
 * function fills a TFPrn2 form, sets the cursor its report starts from (report.Tag, or a form
 * field such as ICRCourant or CategorieSuivante), then calls ShowDocument. Each NeedData call
 * fills one band from that cursor and moves it on, and setting moreData to false ends the report.
 * RegisterScaleAndStatementDocuments links document numbers to these routines and to statement
 * routines declared elsewhere.
 */
#include "reports/ScaleReports.h"

#include "common/BVLib.h"
#include "common/Prompter.h"
#include "core/UDB.h"
#include "core/UIRG.h"
#include "core/UPayeType.h"
#include "core/ucalcul.h"
#include "platform/report/QRQuery.h"
#include "reports/BankTransfer.h"
#include "reports/BonusSheet.h"
#include "reports/DocCatalogue.h"
#include "reports/ScaleReportsKit.h"
#include "reports/UFPrn1.h"
#include "reports/UFPrn2.h"

#include <QDir>
#include <QFileInfo>

using namespace reportkit;

namespace
{

// The staff lists: the fourth column's heading, then "/" and the field it prints.
const char* const kListes[5] = {"EMARGEMENT/", "Numéro Sécurite Sociale/NSS", "Numéro M.G.E.N./NUM_MGEN",
                                "Dates Naissances/date_n", "Echelon/situation_echelon"};

// A stored date as dd/mm/yyyy; empty when it is missing or not a date.
QString StoredDateCell(const QVariant& value)
{
    // An invalid or null value gives an empty cell rather than a parsed date.
    if (!value.isValid() || value.isNull())
        return {};
    // A value already typed as a date is formatted as it is. Any other value is read as stored
    // text through ParseStoredDate.
    if (value.typeId() == QMetaType::QDate)
        return ShortDateText(value.toDate());
    return ShortDateText(ParseStoredDate(value.toString()));
}

// The net to pay of the first pay-scale period of a calculation; 0 without one.
double NetPremierePeriode(const TTraitement& t)
{
    // The net is pay item code 1, column 1, of pay-scale period 0. A missing period or a missing
    // line gives 0.
    const TTraitement_detail* d = t.GetDetail(0);
    const TLigneRubrique* net = d ? d->FindLigne(1) : nullptr;
    return net ? net->Montant[1] : 0.0;
}

} // namespace

void PrintDiversListes(int kind)
{
    // kind indexes kListes, so any value outside 0..4, or a missing database, prints nothing.
    if (kind < 0 || kind > 4 || !fdb)
        return;
    std::unique_ptr<Query> query =
        fdb->ReadQuery(QStringLiteral(" select * from bv_personne order by matricule"), QStringLiteral("la liste des postes"));

    TFPrn2 form;
    form.QPrint = std::move(query);
    form.QPrintDataSet = std::make_unique<TQRQueryDataSource>(*form.QPrint);
    form.QRep_Liste_poste_01.SetDataSet(form.QPrintDataSet.get());
    SetHeaderLines(form.ListeEntete[0], form.ListeEntete[1], form.ListeEntete[2], QStringLiteral("FR"));

    // The entry is split at its slash: "Dates Naissances/date_n" gives the heading "Dates
    // Naissances" and the field "date_n". "EMARGEMENT/" gives an empty field, so its fourth column
    // has no data field.
    const QString choice = QString::fromUtf8(kListes[kind]);
    const qsizetype slash = choice.indexOf(QLatin1Char('/'));
    const QString heading = choice.left(slash);
    const QString field = choice.mid(slash + 1);
    form.ListeTitreColonne->SetText(heading);
    form.ListeSousTitre->Caption = QStringLiteral("( ") + heading + QStringLiteral(" )");
    form.ListeChamp->DataField = field;
    // Only the birth-date list gets the formatter. The other fields print as stored.
    if (field == QLatin1String("date_n"))
        form.ListeChamp->Format = StoredDateCell;
    ShowDocument(form.QRep_Liste_poste_01);
}

void PrintBaremeIRG(int year)
{
    TFPrn2 form;
    form.IRGAnnee = year;
    form.IRGTitre->Caption = QStringLiteral("BAREME IRG ") + QString::number(year);
    // Tag is the first taxable amount printed: 30000 for 2020 and 2022, 15000 for any other year.
    form.QRep_Bareme_IRG.Tag = (year == 2020 || year == 2022) ? 30000 : 15000;
    ShowDocument(form.QRep_Bareme_IRG);
}

void TFPrn2::QRep_Bareme_IRGNeedData(TQuickRep& report, bool& moreData)
{
    // 2022 runs to 500 000 dinars, the other scales to 120 000.
    const int limit = IRGAnnee == 2022 ? 500011 : 120011;
    const int x = report.Tag;
    // Amounts step by 10 and stop once x + 10 reaches the limit. For 2022, x = 500000 gives 500010
    // < 500011, so 500000 is the last row. For the other years the last row is 120000.
    moreData = x + 10 < limit;
    if (!moreData)
        return;
    IRGSoumis->Caption = FormatAmount(x);
    IRGMontant->Caption = FormatAmount(ComputeIRG(0, 0, IRGAnnee, x));
    report.Tag = x + 10;
}

void PrintGrilleIndiciaire(int periode)
{
    if (!fdb || !PayeInf || !PayeInf->Bareme)
        return;
    TFPrn2 form;
    // The categories are always those of the 2007 grid.
    if (auto q = fdb->ReadQuery(QStringLiteral(" select categorie from bv_bareme_rp where periode_bareme=7 "
                                               "group by categorie order by categorie"),
                                QStringLiteral("les catégories de la grille des salaires"))) {
        for (q->First(); !q->Eof(); q->Next())
            form.Categories.append(q->Int(QStringLiteral("categorie")));
    }
    QString date;
    // Periods 8, 9 and 10 have fixed dates. For another period, the last matching entry of
    // PayeInf->Periodes gives the date. With no match the title has no date.
    switch (periode) {
    case 8:
        date = QStringLiteral("01/03/2022");
        break;
    case 9:
        date = QStringLiteral("01/01/2023");
        break;
    case 10:
        date = QStringLiteral("01/01/2024");
        break;
    default:
        // Another period is dated by its first day.
        for (int k = 0; PayeInf->Periodes && k < PayeInf->Periodes->Count(); ++k)
            if (PayeInf->Periodes->GetItem(k)->periode == periode)
                date = ShortDateText(PayeInf->Periodes->GetItem(k)->ddebut);
        break;
    }
    form.GrilleTitre->Caption = QStringLiteral("GRILLE INDICIAIRE") +
                                (date.isEmpty() ? QString() : QStringLiteral(" (") + date + QLatin1Char(')'));
    // Tag carries the period to the NeedData handler, which uses it in the grid look-up.
    form.QRep_bareme_RP2008.Tag = periode;
    ShowDocument(form.QRep_bareme_RP2008);
}

void TFPrn2::QRep_bareme_RP2008NeedData(TQuickRep& report, bool& moreData)
{
    moreData = CategorieSuivante < Categories.size();
    if (!moreData)
        return;
    const int c = Categories[CategorieSuivante++];
    // A cell the grid does not hold prints 0, without the look-up's message.
    const TBaremeItem* row = PayeInf->Bareme->Find(report.Tag, c, 0);
    GrilleCategorie->Caption = CategorieCaption(c);
    const double base = row ? row->Montant[0] : 0.0;
    GrilleIndice->Caption = QString::number(row ? row->Indice[0] : 0);
    GrilleBase->Caption = FormatAmount(base);
    GrillePoints->Clear();
    GrilleIEP->Clear();
    GrilleRemuneration->Clear();
    // Echelons 1 to 12 are listed. Each remuneration is the base of echelon 0 plus that echelon's
    // IEP.
    for (size_t e = 1; e <= 12; ++e) {
        const double iep = row ? row->Montant[e] : 0.0;
        GrillePoints->Add(QString::number(row ? row->Indice[e] : 0));
        GrilleIEP->Add(FormatAmount(iep));
        GrilleRemuneration->Add(FormatAmount(base + iep));
    }
}

void PrintGrilleGrades()
{
    if (!PayeInf || !PayeInf->Grades)
        return;
    TFPrn2 form;
    // The employee is taken once: building a calculation moves the employee table.
    if (fdb && fdb->db_bv_personne.IsOpen() && !fdb->db_bv_personne.IsEmpty())
        form.GradeEmploye = fdb->db_bv_personne.Read(QStringLiteral("matricule"), form.GradeMatricule);
    form.QRep_Grille_grades.Tag = 0;
    ShowDocument(form.QRep_Grille_grades);
}

void TFPrn2::QRep_Grille_gradesNeedData(TQuickRep& report, bool& moreData)
{
    const TListGrades& grades = *PayeInf->Grades;
    // Tag indexes the grade list and goes up by one per band, from 0 to Count() - 1.
    moreData = report.Tag < grades.Count();
    if (!moreData)
        return;
    const TGradeinfo* grade = grades.GetItem(report.Tag++);
    GradeLibelle->Caption = QStringLiteral("GRADE : ") + grade->libelle_fr;
    GradeCategorie->Caption = QString::number(grade->categorie);
    GradeNets->Clear();
    // A new calculation is built from the same matricule for each grade, so changes from the
    // previous grade do not carry over.
    const std::unique_ptr<TTraitement> t =
        GradeEmploye ? CreateTraitement(GradeMatricule, TypePayeTraitement) : nullptr;
    if (!t || !t->Situation1)
        return;
    // The employee's first situation put on the grade, echelon after echelon.
    TSituationData d = t->Situation1->Data;
    d.grade_origine = grade->code_grade;
    d.grade_actuel = grade->code_grade;
    d.grade_fonction = grade->code_grade;
    // Echelons 0 to 12 give 13 nets per grade. Each net is read after SetData has put the
    // situation on that echelon.
    for (int e = 0; e <= 12; ++e) {
        d.echelon = e;
        t->Situation1->SetData(d);
        GradeNets->Add(FormatAmount(NetPremierePeriode(*t)));
    }
}

void PrintBaremeICR(int periode)
{
    if (!PayeInf || !PayeInf->BaremeICR)
        return;
    TFPrn2 form;
    form.ICRPeriode = periode;
    // With no entry for the period, ICRCourant starts null and the report prints no rows.
    form.ICRCourant = PayeInf->BaremeICR->FindFirstOfPeriode(periode);
    ShowDocument(form.QRep_bareme_ICR);
}

void TFPrn2::QRep_bareme_ICRNeedData(TQuickRep&, bool& moreData)
{
    // The list runs on into the next band: the scale stops where its band ends.
    moreData = ICRCourant && ICRCourant->periode == ICRPeriode;
    if (!moreData)
        return;
    ICRCategorie->Caption = QString::number(ICRCourant->categorie);
    ICRSection->Caption = QString::number(ICRCourant->section);
    ICRMontant->Caption = FormatAmount(ICRCourant->Montant);
    // Next walks the whole list. The period test above ends the report at the first entry of
    // another period.
    ICRCourant = PayeInf->BaremeICR->Next(ICRCourant);
}

QString BaremeIFCPath()
{
    return QDir(ExeDir).filePath(QStringLiteral("ifc.qinf"));
}

void PrintBaremeIFC()
{
    TFPrn2 form;
    const QString path = BaremeIFCPath();
    // A file that cannot be read is reported to the operator and no report is shown.
    if (!form.IFCTexte->LoadFromFile(path)) {
        ShowMessageBox(QStringLiteral("Impression"),
                       QStringLiteral("Le barème IFC ne peut pas être lu : ") +
                           QDir::toNativeSeparators(path),
                       MsgIcon::Error);
        return;
    }
    ShowDocument(form.QRep_IFC);
}

void RegisterScaleAndStatementDocuments()
{
    // Each number maps to one routine. Routines that need a matricule, list index or dates take
    // them from the document info and extras.
    RegisterDocumentRoutine(7, [](const TDOCUMENT_INFO& info, const TDocumentExtras&) {
        PrintFicheDecompte(info.Matricule, info.FaitA, info.FaitLe);
    });
    RegisterDocumentRoutine(
        8, [](const TDOCUMENT_INFO&, const TDocumentExtras& extras) { PrintDiversListes(extras.ListIndex); });
    // Document 9 prints the 2022 IRG scale and document 10 the 2020 scale.
    RegisterDocumentRoutine(9, [](const TDOCUMENT_INFO&, const TDocumentExtras&) { PrintBaremeIRG(2022); });
    RegisterDocumentRoutine(10, [](const TDOCUMENT_INFO&, const TDocumentExtras&) { PrintBaremeIRG(2020); });
    RegisterDocumentRoutine(11, [](const TDOCUMENT_INFO&, const TDocumentExtras&) { PrintGrilleGrades(); });
    // Documents 12, 13 and 14 print the grid of periods 8, 9 and 10. Each lambda keeps its own
    // copy of the period.
    for (const auto& [numero, periode] : {std::pair{12, 8}, {13, 9}, {14, 10}}) {
        const int p = periode;
        RegisterDocumentRoutine(
            numero, [p](const TDOCUMENT_INFO&, const TDocumentExtras&) { PrintGrilleIndiciaire(p); });
    }
    // The IFC scale is installation data: offered only once its text is installed.
    if (QFileInfo(BaremeIFCPath()).isFile())
        RegisterDocumentRoutine(15, [](const TDOCUMENT_INFO&, const TDocumentExtras&) { PrintBaremeIFC(); });
    // The ICR scale is always printed for period 2.
    RegisterDocumentRoutine(16, [](const TDOCUMENT_INFO&, const TDocumentExtras&) { PrintBaremeICR(2); });
    // Documents 22 and 23 differ only by the value passed to PrintEtatVirement.
    RegisterDocumentRoutine(22, [](const TDOCUMENT_INFO&, const TDocumentExtras&) { PrintEtatVirement(0); });
    RegisterDocumentRoutine(23, [](const TDOCUMENT_INFO&, const TDocumentExtras&) { PrintEtatVirement(2); });
    RegisterDocumentRoutine(24, [](const TDOCUMENT_INFO& info, const TDocumentExtras& extras) {
        PrintDeclarationTravail(info.Matricule, extras.Date1, extras.Date2, extras.Date3, info.FaitLe,
                                info.FaitA);
    });
}
