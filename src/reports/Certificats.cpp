/*
 * Fills spreadsheet templates for three employee certificates and registers them, with the
 * quarterly pay statement, under their document numbers. Each export opens a template through
 * TClasseurExport, writes cells inside Fill, and shows the workbook on PAGE1 only when Fill
 * returns true. The work and salary certificate puts one block per selected employee on each of
 * its two sheets. ParBloc walks the query, copies the template rows below a page break for each
 * later employee, and its writer adds the block's offset to every cell. PAGE2's pay line comes
 * from a payroll computation built while TModePrimeScope makes bonus items applicable.
 */
#include "reports/Certificats.h"

#include "common/BVLib.h"
#include "common/BVLibExcel.h"
#include "core/UPayeTypeGrades.h"
#include "core/ucalcul.h"
#include "platform/db/Database.h"
#include "reports/CertificatsClasseur.h"
#include "reports/DocCatalogue.h"
#include "reports/DocumentInfo.h"
#include "reports/ReleveTrimestriel.h"

namespace
{

// Block heights of the work and salary certificate's two sheets.
constexpr int kHauteurPage1 = 111;
// Rows of one employee's block on PAGE1 and on PAGE2; each further employee shifts every cell down
// by this many rows.
constexpr int kHauteurPage2 = 68;

// Pay items of the certificate's pay line: the social-security base and its deduction.
constexpr int kAssietteSS = 3;
// Both codes are looked up in the first detail of the computation only.
constexpr int kRetenueSS = 701;

QString Setting(const char* key)
{
    // Empty when no settings profile is loaded, so every employer cell is then written empty.
    return Profile ? Profile->ReadString(QString::fromLatin1(key)) : QString();
}

// French label of a grade; empty for an unknown grade.
QString GradeFR(int code)
{
    const TGradeinfo* grade = GradeOf(code);
    return grade ? grade->libelle_fr : QString();
}

// The certificate shows the bonus items as applicable; the pay-item definitions are shared
// by the whole pay model, so their status goes back as it was whatever happens.
class TModePrimeScope
{
  public:
    // SetModePrime returns the mode it replaces, and that value is kept so the destructor can put
    // it back.
    explicit TModePrimeScope(TTraitement& traitement) : mTraitement(traitement), mKept(traitement.SetModePrime(1)) {}
    ~TModePrimeScope()
    {
        // The error is swallowed because a destructor that throws while another exception unwinds
        // ends the program.
        try {
            mTraitement.SetModePrime(mKept);
        } catch (const std::exception&) {
            // SetModePrime puts the statuses back before its error goes on.
        }
    }
    // Not copyable, so the mode is put back exactly once.
    TModePrimeScope(const TModePrimeScope&) = delete;
    TModePrimeScope& operator=(const TModePrimeScope&) = delete;

  private:
    TTraitement& mTraitement;
    int mKept;
};

// The pay line of PAGE2 at a block's offset. Every cell is written, empty when there is no
// value, so that a block copied from the previous employee's never keeps that one's pay.
void EcrireLigneSalaire(const Query& employe, int annee, int mois, int offset)
{
    QString periode, jours;
    // Defaults are empty strings, so an employee without a computation, a detail or a line still
    // overwrites those cells.
    TExcelValue assiette = QString(), retenue = QString();
    if (const std::unique_ptr<TTraitement> traitement =
            CreateTraitement(employe.Int(QStringLiteral("matricule")), TypePayeTraitement)) {
        // The scope ends with this block, so the bonus items have their kept status again before
        // any cell is written.
        TModePrimeScope mode(*traitement);
        periode = MoisAttestation(mois, annee);
        // Only detail 0 is read; a computation with no detail still prints the period, but leaves
        // the days and amounts empty.
        if (const TTraitement_detail* detail = traitement->GetDetail(0)) {
            jours = QString::number(detail->ParametresDetail->Data.nj_travail) + QStringLiteral(" Jours");
            if (const TLigneRubrique* ligne = detail->FindLigne(kAssietteSS))
                assiette = TExcelValue::Amount(ligne->Montant[1]);
            if (const TLigneRubrique* ligne = detail->FindLigne(kRetenueSS))
                retenue = TExcelValue::Amount(ligne->Montant[1]);
        }
    }
    // Every cell is shifted by the block's offset: with 68-row blocks, the third employee's period
    // goes 136 rows below C12.
    ExcelSetCell(MSExcel, QStringLiteral("C12"), periode, offset);
    ExcelSetCell(MSExcel, QStringLiteral("U12"), jours, offset);
    ExcelSetCell(MSExcel, QStringLiteral("BF12"), assiette, offset);
    ExcelSetCell(MSExcel, QStringLiteral("BY12"), retenue, offset);
}

void EcrireSalarie(const Query& employe, int offset)
{
    // Writes one employee's identity on PAGE1, each cell shifted by the block's offset; an unknown
    // grade leaves its cell empty.
    ExcelSetCell(MSExcel, QStringLiteral("H37"), employe.Str(QStringLiteral("nom_fr")), offset);
    ExcelSetCell(MSExcel, QStringLiteral("AM37"), employe.Str(QStringLiteral("nom_ar")), offset);
    ExcelSetCell(MSExcel, QStringLiteral("AA40"), employe.Str(QStringLiteral("nss")), offset);
    ExcelSetCell(MSExcel, QStringLiteral("I44"), employe.Date(QStringLiteral("date_n")), offset);
    ExcelSetCell(MSExcel, QStringLiteral("V44"), employe.Str(QStringLiteral("lieu_n")), offset);
    ExcelSetCell(MSExcel, QStringLiteral("J47"), employe.Str(QStringLiteral("adresse")), offset);
    ExcelSetCell(MSExcel, QStringLiteral("K50"), GradeFR(employe.Int(QStringLiteral("SITUATION_GRADE_FONCTION"))),
                 offset);
    ExcelSetCell(MSExcel, QStringLiteral("AF59"), employe.Date(QStringLiteral("DATE_RECRU")), offset);
}

// One block of `hauteur` rows per employee of the query on the selected sheet: the first on
// the template's rows, each other one copied below, after a page break.
void ParBloc(Query& employes, int hauteur, const QString& progression,
             const std::function<void(const Query&, int offset)>& ecrire)
{
    // Steps once per employee, against the query's record count.
    TProgressScope progress(employes.RecordCount(), progression);
    const QString lignes = QStringLiteral("1:%1").arg(hauteur);
    // Rewinding here lets the same query be walked again for the second sheet.
    employes.First();
    for (int k = 0; !employes.Eof(); ++k, employes.Next()) {
        const int offset = hauteur * k;
        // From the second employee on, a page break is set at the block's first row and rows 1 to
        // hauteur are copied there. Those rows already hold the first employee's values, which the
        // writer then overwrites. With hauteur 111, the third employee's block starts at row 223.
        if (k > 0) {
            ExcelSelectCell(MSExcel, offset + 1, 1);
            ExcelPageBreak(MSExcel);
            ExcelCopyRows(MSExcel, lignes, offset + 1);
        }
        ecrire(employes, offset);
        progress.Step();
    }
}

} // namespace

QString MoisAttestation(int mois, int annee)
{
    // The month before the one asked for; December is never shown.
    QString nom = MonthNamesFR.value(qMax(mois - 1, 1) - 1);
    // By the index computed above, mois 3 reads entry 1 of MonthNamesFR, while mois 1 and 2 both
    // read entry 0. Only ASCII a to z are upper-cased, so accented letters keep their case.
    for (QChar& c : nom)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    // The year is appended as given, whatever month was shown.
    return nom + QLatin1Char(' ') + QString::number(annee);
}

void ExportAttestationTravailSalaire(int matricule, int annee, int mois, const QString& faitA, const QDate& faitLe)
{
    TClasseurExport classeur(QStringLiteral("ATS_2025.XLT"), QStringLiteral("Attestation du Travail et de Salaire"));
    const bool rempli = classeur.Fill([&] {
        // The constant cells go in before any block is copied, so that every block has them.
        ExcelSelectSheet(MSExcel, QStringLiteral("PAGE1"));
        ExcelSetCell(MSExcel, QStringLiteral("N16"), Setting(ProfileKey::EMPLOYEUR_NOM));
        ExcelSetCell(MSExcel, QStringLiteral("AA19"), Setting(ProfileKey::EMPLOYEUR_N_ADHERENT));
        ExcelSetCell(MSExcel, QStringLiteral("N22"), Setting(ProfileKey::EMPLOYEUR_RAISON_SOCIALE));
        ExcelSetCell(MSExcel, QStringLiteral("J25"), Setting(ProfileKey::EMPLOYEUR_ADRESSE));
        ExcelSelectSheet(MSExcel, QStringLiteral("PAGE2"));
        ExcelSetCell(MSExcel, QStringLiteral("CC39"), faitA);
        ExcelSetCell(MSExcel, QStringLiteral("BI38"), faitLe);

        // Built after the shared cells are written, and walked once for each sheet.
        std::unique_ptr<Query> employes = EmployesQuery(SelectedMatriculesCondition(matricule));
        ExcelSelectSheet(MSExcel, QStringLiteral("PAGE1"));
        ParBloc(*employes, kHauteurPage1,
                QStringLiteral("Préparation des Attestations du Travail et de Salaire PAGE1"), EcrireSalarie);
        ExcelSelectSheet(MSExcel, QStringLiteral("PAGE2"));
        ParBloc(*employes, kHauteurPage2,
                QStringLiteral("Préparation des Attestations du Travail et de Salaire (PAGE2)"),
                [&](const Query& employe, int offset) { EcrireLigneSalaire(employe, annee, mois, offset); });
        // Leaves the selection of the active sheet on A1.
        ExcelSelectCell(MSExcel, 1, 1);
    });
    if (rempli)
        classeur.Show(QStringLiteral("PAGE1"));
}

// Year, month, place and date are taken only to match the other routines' signature; none of them
// is used.
void ExportAttestationTravailCNR(int matricule, int, int, const QString&, const QDate&)
{
    TClasseurExport classeur(QStringLiteral("ATS_CNR.XLT"), QStringLiteral("Attestation du Travail CNR"));
    const bool rempli = classeur.Fill([&] {
        ExcelSelectSheet(MSExcel, QStringLiteral("PAGE1"));
        ExcelSetCell(MSExcel, QStringLiteral("H2"), Setting(ProfileKey::SS_AGENCE));
        ExcelSetCell(MSExcel, QStringLiteral("K9"), Setting(ProfileKey::EMPLOYEUR_NOM));
        // With several employees selected, the one with the lowest matricule.
        const std::unique_ptr<Query> employe = EmployesQuery(SelectedMatriculesCondition(matricule));
        // With no matching employee, only the agency and employer cells are written.
        if (employe->Eof())
            return;
        ExcelSetCell(MSExcel, QStringLiteral("B11"), employe->Str(QStringLiteral("nom_fr")));
        ExcelSetCell(MSExcel, QStringLiteral("F13"), employe->Str(QStringLiteral("adresse")));
        ExcelSetCell(MSExcel, QStringLiteral("F15"), employe->Date(QStringLiteral("date_n")));
        ExcelSetCell(MSExcel, QStringLiteral("O15"), employe->Str(QStringLiteral("lieu_n")));
        ExcelSetCell(MSExcel, QStringLiteral("AA15"), employe->Str(QStringLiteral("lieu_n")));
        ExcelSetCell(MSExcel, QStringLiteral("R17"), employe->Date(QStringLiteral("DATE_RECRU")));
        ExcelSetCell(MSExcel, QStringLiteral("R25"), employe->Str(QStringLiteral("nom_ar")));
    });
    if (rempli)
        classeur.Show(QStringLiteral("PAGE1"));
}

void ExportAttestationNonPerceptionAF(int matricule, const QString& faitA, const QDate& faitLe)
{
    TClasseurExport classeur(QStringLiteral("ATS_NP_AF.XLT"),
                             QStringLiteral("Attestation de Non Perception des Allocations Familiales"));
    const bool rempli = classeur.Fill([&] {
        ExcelSelectSheet(MSExcel, QStringLiteral("PAGE1"));
        const QString etablissement = Setting(ProfileKey::ENTETE_FR_3);
        ExcelSetCell(MSExcel, QStringLiteral("A04"), Setting(ProfileKey::ENTETE_FR_2));
        ExcelSetCell(MSExcel, QStringLiteral("A05"), etablissement);
        ExcelSetCell(MSExcel, QStringLiteral("G12"), QStringLiteral("le Gestionnaire du ") + etablissement);
        ExcelSetCell(MSExcel, QStringLiteral("M26"),
                     QStringLiteral("FAIT A ") + faitA + QStringLiteral(", le ") + ShortDateText(faitLe));
        // Reads only the given matricule, not the selection.
        const std::unique_ptr<Query> employe =
            EmployesQuery(QStringLiteral("matricule=") + QString::number(matricule));
        if (employe->Eof())
            return;
        ExcelSetCell(MSExcel, QStringLiteral("G16"), employe->Str(QStringLiteral("nom_fr")));
        ExcelSetCell(MSExcel, QStringLiteral("D17"), employe->Date(QStringLiteral("date_n")));
        ExcelSetCell(MSExcel, QStringLiteral("L17"), employe->Str(QStringLiteral("lieu_n")));
        ExcelSetCell(MSExcel, QStringLiteral("E18"), GradeFR(employe->Int(QStringLiteral("SITUATION_GRADE_FONCTION"))));
        ExcelSetCell(MSExcel, QStringLiteral("H19"), employe->Date(QStringLiteral("DATE_RECRU")));
    });
    if (rempli)
        classeur.Show(QStringLiteral("PAGE1"));
}

void RegisterCertificatDocuments()
{
    // Every routine ignores the extras and passes its document's fields on to one export.
    RegisterDocumentRoutine(18, [](const TDOCUMENT_INFO& info, const TDocumentExtras&) {
        ExportAttestationTravailSalaire(info.Matricule, info.Annee, info.Mois, info.FaitA, info.FaitLe);
    });
    RegisterDocumentRoutine(19, [](const TDOCUMENT_INFO& info, const TDocumentExtras&) {
        ExportAttestationTravailCNR(info.Matricule, info.Annee, info.Mois, info.FaitA, info.FaitLe);
    });
    RegisterDocumentRoutine(20, [](const TDOCUMENT_INFO& info, const TDocumentExtras&) {
        ExportAttestationNonPerceptionAF(info.Matricule, info.FaitA, info.FaitLe);
    });
    RegisterDocumentRoutine(25, [](const TDOCUMENT_INFO& info, const TDocumentExtras&) {
        // Document 25 is the quarterly pay statement, which takes the quarter instead of a month.
        ExportRelevePayeTrimestriel(info.Matricule, info.Annee, info.Trimestre, info.FaitA, info.FaitLe);
    });
}
