/*
 * Fills a pension dossier workbook, opened from the ATS_EMPL.XLT template, with the institution's
 * settings, an employee's identity and a month-by-month grid of pay items over the given periods.
 * ExportEtatRetraiteExcel opens the template and runs Remplir. It shows the workbook only when no
 * sheet, database or standard exception came out, and releases it after any opened template.
 * Remplir writes PAGE1 and PAGE4, PAGE3's place and date, then PAGE2's name, situation and grid.
 * ParcourirMois builds the grid by running one pay calculation over the periods' months. Every
 * cell write goes to the sheet currently selected, so each writer selects its sheet first.
 */
#include "reports/PensionDossier.h"

#include "common/BVLib.h"
#include "common/BVLibExcel.h"
#include "common/Progress.h"
#include "common/Prompter.h"
#include "core/UDB.h"
#include "core/UPayeType.h"
#include "core/UPayeTypeGrades.h"
#include "core/UPayeTypeRubriques.h"
#include "core/ucalcul.h"
#include "reports/CertificatsClasseur.h"
#include "reports/ScaleReportsKit.h"

#include <algorithm>
#include <map>
#include <vector>

namespace {

const QString kFormatDate = QStringLiteral("dd/MM/yyyy");
// Placed between a place and a date in the Arabic lines of PAGE2 and PAGE3.
const QString kFi = QStringLiteral("في");

/// Items of the dossier's grid: the principal pay and the allowances.
constexpr int PremiereRubrique = 401;
constexpr int DerniereRubrique = 599;

/// First row of each yearly block of PAGE2 and the distance between blocks.
constexpr int PremierBloc = 10;
constexpr int HauteurBloc = 20;

QString Parametre(const char* key)
{
    // Returns an empty string when there is no profile.
    return Profile ? Profile->ReadString(QString::fromLatin1(key)) : QString();
}

/// Writes a text into a cell of the selected sheet, as text whatever it reads like (names
/// and numbers of the database are never taken for formulas or amounts). A cell that
/// cannot be written stays as in the template.
void Texte(int row, int column, const QString& text)
{
    // With no selected sheet, nothing is written.
    if (!MSExcel.Sheet)
        return;
    try {
        MSExcel.Sheet->SetText(row, column, text);
    } catch (const SheetError&) {
    }
}

void Texte(const char* cell, const QString& text)
{
    // Converts a cell name such as "G13" into the row and column of the other overload.
    const CellAddress a = ExcelCellAddress(QString::fromLatin1(cell));
    Texte(a.row, a.column, text);
}

void Montant(int row, int column, double amount)
{
    if (!MSExcel.Sheet)
        return;
    try {
        // Written as a number, under the same rules as Texte.
        MSExcel.Sheet->SetNumber(row, column, amount);
    } catch (const SheetError&) {
    }
}

const TGradeinfo* Grade(int code)
{
    // Null when the pay information or its grade table is missing, or no grade has that code.
    return PayeInf && PayeInf->Grades ? PayeInf->Grades->FindByCode(code) : nullptr;
}

/// The institution's cells of PAGE1 and PAGE4.
void EcrireInstitution()
{
    // The wilaya and the member number are read once and written to both sheets.
    const QString wilaya = Parametre(ProfileKey::INSTITUTION_WILAYA_AR);
    const QString adherent = Parametre(ProfileKey::EMPLOYEUR_N_ADHERENT);
    ExcelSelectSheet(MSExcel, QStringLiteral("PAGE1"));
    Texte("G2", wilaya);
    Texte("A8", QStringLiteral("مقتصد :  ") + Parametre(ProfileKey::ENTETE_AR_3));
    Texte("A9", wilaya);
    Texte("AF8", adherent);
    ExcelSelectSheet(MSExcel, QStringLiteral("PAGE4"));
    Texte("H2", wilaya);
    Texte("M10", Parametre(ProfileKey::ENTETE_FR_3));
    Texte("J27", Parametre(ProfileKey::ENTETE_AR_3));
    Texte("B10", adherent);
    Texte("AG27", adherent);
}

QString LePoste(qint32 matricule)
{
    // For example, 1234 gives "le poste 1234".
    return QStringLiteral("le poste %1").arg(matricule);
}

QString EmployeSql(qint32 matricule)
{
    // The matricule is formatted from an integer, so only its digits reach the SQL. For example,
    // 1234 gives " select * from bv_personne  where matricule=1234 order by matricule".
    return QStringLiteral(" select * from bv_personne ") + QStringLiteral(" where ") + QStringLiteral("matricule=") +
           QString::number(matricule) + QStringLiteral(" order by matricule");
}

/// The employee's cells of PAGE1 and PAGE4; a value that cannot be read or looked up
/// leaves its cells as in the template.
void EcrireEmploye(const Query& q)
{
    QString nomAr, nomFr, lieu, nss;
    QDate naissance, recrutement;
    int gradeFonction = 0;
    const bool aNomAr = q.Read(QStringLiteral("nom_ar"), nomAr);
    const bool aNomFr = q.Read(QStringLiteral("nom_fr"), nomFr);
    const bool aLieu = q.Read(QStringLiteral("lieu_n"), lieu);
    const bool aNss = q.Read(QStringLiteral("nss"), nss);
    const bool aNaissance = q.Read(QStringLiteral("date_n"), naissance);
    const bool aRecrutement = q.Read(QStringLiteral("DATE_RECRU"), recrutement);
    // The grade is looked up only when its code was read.
    const TGradeinfo* grade =
        q.Read(QStringLiteral("SITUATION_GRADE_FONCTION"), gradeFonction) ? Grade(gradeFonction) : nullptr;
    // Writes `text` to every listed cell only when `lu` is true; the grade pointer converts to
    // that flag.
    auto cellules = [](bool lu, std::initializer_list<const char*> cells, const QString& text) {
        if (lu)
            for (const char* cell : cells)
                Texte(cell, text);
    };

    ExcelSelectSheet(MSExcel, QStringLiteral("PAGE1"));
    cellules(aNomAr, {"G13"}, nomAr);
    cellules(aNaissance, {"G14"}, naissance.toString(kFormatDate));
    cellules(aLieu, {"O14"}, lieu);
    cellules(aNss, {"AF14"}, nss);
    cellules(aRecrutement, {"S17"}, recrutement.toString(kFormatDate));
    // Written from the settings whether or not the row could be read.
    Texte("X14", Parametre(ProfileKey::INSTITUTION_WILAYA_AR));
    cellules(grade, {"G19"}, grade ? grade->libelle_ar : QString());

    ExcelSelectSheet(MSExcel, QStringLiteral("PAGE4"));
    cellules(aNomFr, {"M12"}, nomFr);
    cellules(aNomAr, {"I29"}, nomAr);
    // On PAGE4 several values appear twice, in the French part and in the Arabic part.
    cellules(aNaissance, {"AE14", "I31"}, naissance.toString(kFormatDate));
    cellules(aLieu, {"M14", "T31"}, lieu);
    cellules(aNss, {"B14", "AG29"}, nss);
    cellules(aRecrutement, {"T16", "O33"}, recrutement.toString(kFormatDate));
    cellules(grade, {"B18"}, grade ? grade->libelle_fr : QString());
    cellules(grade, {"G35"}, grade ? grade->libelle_ar : QString());
}

void EcrireIdentite(qint32 matricule)
{
    std::unique_ptr<Query> q = fdb->ReadQuery(EmployeSql(matricule), LePoste(matricule));
    TProgressScope progress(q->RecordCount(), QStringLiteral("Préparation de la PAGE1 en cours ..."));
    // Each matching row writes the same cells, so the last row read wins.
    for (q->First(); !q->Eof(); q->Next()) {
        EcrireEmploye(*q);
        progress.Step();
    }
}

/// What one month of the walk gives: the amounts of the items 401 to 599 that have a line.
struct MoisDossier {
    QDate mois;
    std::map<int, double> montants;
};

/// The walk over the periods' months (at most 60), computed with one calculation of the
/// pay type; `dernier` is the last period that the walk reaches. Empty without calculation.
std::vector<MoisDossier> ParcourirMois(qint32 matricule, int typePaye, bool modePrime,
                                       const TRetraitePeriodes& periodes, const TRetraitePeriode*& dernier,
                                       std::map<int, QString>& captions)
{
    std::vector<MoisDossier> walk;
    // Reset first, so the caller sees null whenever no month is walked.
    dernier = nullptr;
    std::unique_ptr<TTraitement> t = CreateTraitement(matricule, typePaye);
    // Without a calculation for this pay type, the walk is empty.
    if (!t)
        return walk;
    int total = 0;
    for (const auto& p : periodes)
        total += int(MoisTouches(p->du, p->au).size());
    // The progress total counts every month of every period but is capped at the walk's limit.
    TProgressScope progress(std::min(total, RetraiteMoisMax), QStringLiteral("Préparation de la PAGE2 en cours ..."));
    for (const auto& p : periodes) {
        if (int(walk.size()) >= RetraiteMoisMax)
            break;
        // Set on entering a period, so it names the period that held the last months walked.
        dernier = p.get();
        // The period's situation is copied into the calculation's situation 1 before its months
        // are computed.
        if (p->situation)
            if (TSituationInf* s = t->GetSituation(1))
                s->SetData(p->situation->Data);
        for (const QDate& m : MoisTouches(p->du, p->au)) {
            if (int(walk.size()) >= RetraiteMoisMax)
                break;
            PlacerSurLeMois(*t, m);
            // The monthly pay with the bonus items applicable, the calculation's own
            // setting given back after the month.
            const int garde = modePrime ? t->SetModePrime(1) : 0;
            MoisDossier mois{m, {}};
            if (const TTraitement_detail* detail = t->GetDetail(0))
                for (int code = PremiereRubrique; code <= DerniereRubrique; ++code)
                    if (const TLigneRubrique* ligne = detail->FindLigne(code)) {
                        mois.montants[code] = ligne->Montant[1];
                        // Each code's caption comes from the first month in which it has a line.
                        if (!captions.count(code))
                            captions[code] =
                                CaptionRubriqueDossier(ligne->Rubrique ? ligne->Rubrique->abrev_fr : QString());
                    }
            if (modePrime)
                t->SetModePrime(garde);
            walk.push_back(std::move(mois));
            progress.Step();
        }
    }
    return walk;
}

/// The codes that are not 0 in some month, in the order first seen (ascending within a
/// month).
std::vector<int> CodesDesLignes(const std::vector<MoisDossier>& walk)
{
    // For example, month 1 {401: 100, 402: 0} and month 2 {402: 5, 403: 7} give 401, 402, 403. 402
    // enters through its non-zero month, and a code that is 0 in every month gets no row.
    std::vector<int> codes;
    for (const MoisDossier& m : walk)
        for (const auto& [code, montant] : m.montants)
            if (montant != 0 && std::find(codes.begin(), codes.end(), code) == codes.end())
                codes.push_back(code);
    return codes;
}

/// The situation of the last period reached: echelon, family, category and function grade.
void EcrireSituation(const TRetraitePeriode& p)
{
    // A period without a situation leaves PAGE2's situation cells as in the template.
    if (!p.situation)
        return;
    const TSituationData& d = p.situation->Data;
    Texte("H7", QString::number(d.echelon));
    // Any non-zero sf prints M and zero prints C. For example, sf 1, nea 2, ne10 1 gives "M/2/1".
    Texte("K8", QString(d.sf != 0 ? QStringLiteral("M") : QStringLiteral("C")) + QLatin1Char('/') +
                    QString::number(d.nea) + QLatin1Char('/') + QString::number(d.ne10));
    const TGradeinfo* g = Grade(d.grade_fonction);
    // An unknown grade blanks both cells.
    Texte("C7", g ? QString::number(g->categorie) : QString());
    Texte("K6", g ? g->libelle_ar : QString());
}

/// PAGE2's grid: per month its year, its Arabic name and the amounts of the row codes. A
/// block holds 15 item rows: with more codes, the last row gathers the amounts of the
/// codes that have no row of their own.
void EcrireGrille(const std::vector<MoisDossier>& walk, const std::vector<int>& codes,
                  const std::map<int, QString>& captions)
{
    // For example, with 15 rows and 18 codes, the first 14 codes get their own rows and codes 15
    // to 18 are summed into row r + 16.
    const bool regroupe = int(codes.size()) > DossierLignesParBloc;
    const int propres = regroupe ? DossierLignesParBloc - 1 : int(codes.size());
    for (size_t n = 0; n < walk.size(); ++n) {
        const MoisDossier& m = walk[n];
        // Month n goes to block n / 12 and column 3 + n % 12. For example, n = 13 lands at row 30,
        // column 4.
        const int r = PremierBloc + HauteurBloc * int(n / 12);
        const int c = int(n % 12) + 3;
        Texte(r, c, QString::number(m.mois.year()));
        // The month name is read at month - 1; value() gives an empty name for an index out of
        // range.
        Texte(r + 1, c, MonthNamesAR.value(m.mois.month() - 1));
        for (int j = 0; j < propres; ++j) {
            const auto it = m.montants.find(codes[size_t(j)]);
            // A month with no line for this code leaves its cell as in the template.
            if (it == m.montants.end())
                continue;
            Montant(r + 2 + j, c, it->second);
            // The caption cell of the row is written again for every month, always with the same
            // text; `at` finds it because each code in `codes` came from a month that recorded its
            // caption.
            Texte(r + 2 + j, 1, captions.at(codes[size_t(j)]));
        }
        if (regroupe) {
            double autres = 0;
            for (size_t j = size_t(propres); j < codes.size(); ++j)
                if (const auto it = m.montants.find(codes[j]); it != m.montants.end())
                    autres += it->second;
            Montant(r + 2 + propres, c, autres);
            // The gathered row's caption is fixed and its cell is written in every month, even
            // when the sum is 0.
            Texte(r + 2 + propres, 1, QStringLiteral("منح أخرى"));
        }
    }
}

void Remplir(qint32 matricule, const TRetraitePeriodes& periodes, const QString& fait_a, int nature,
             const QDate& fait_le)
{
    // The bonus dossier uses the bonus pay type; the other natures use the salary type, and only
    // RetraiteTraitementPrime computes it with the bonus items applicable.
    const int typePaye = nature == RetraitePrime ? TypePayePrime : TypePayeTraitement;
    const bool modePrime = nature == RetraiteTraitementPrime;

    EcrireInstitution();
    EcrireIdentite(matricule);

    ExcelSelectSheet(MSExcel, QStringLiteral("PAGE3"));
    // PAGE3's line is the fixed prefix, the place, kFi and the date.
    Texte("K22", QStringLiteral("حرر بـ ") + fait_a + QLatin1Char(' ') + kFi + QLatin1Char(' ') +
                     fait_le.toString(kFormatDate));

    ExcelSelectSheet(MSExcel, QStringLiteral("PAGE2"));
    if (std::unique_ptr<Query> q = fdb->ReadQuery(EmployeSql(matricule), LePoste(matricule)); !q->IsEmpty()) {
        q->First();
        QString nom;
        // Falls back to the French name when the Arabic one cannot be read or is empty.
        if (!q->Read(QStringLiteral("nom_ar"), nom) || nom.isEmpty())
            q->Read(QStringLiteral("nom_fr"), nom);
        Texte("C6", nom);
    }

    const TRetraitePeriode* dernier = nullptr;
    std::map<int, QString> captions;
    const std::vector<MoisDossier> walk = ParcourirMois(matricule, typePaye, modePrime, periodes, dernier, captions);
    if (dernier)
        EcrireSituation(*dernier);

    Texte("A2", Parametre(ProfileKey::ENTETE_AR_2));
    const QString signature =
        Parametre(ProfileKey::INSTITUTION_WILAYA_AR) + QLatin1Char(' ') + kFi + QLatin1Char(' ') + fait_le.toString(kFormatDate);
    // All five blocks get the signature line, however many months were walked.
    for (int k = 0; k < 5; ++k)
        Texte(PremierBloc + HauteurBloc * k + 17, 12, signature);

    EcrireGrille(walk, CodesDesLignes(walk), captions);

    // The last sheet selected is PAGE4, with its first cell selected.
    ExcelSelectCell(MSExcel, 1, 1);
    ExcelSelectSheet(MSExcel, QStringLiteral("PAGE3"));
    ExcelSelectSheet(MSExcel, QStringLiteral("PAGE4"));
    ExcelSelectCell(MSExcel, 1, 1);
}

} // namespace

QString CaptionRubriqueDossier(const QString& abrevFr)
{
    // Several abbreviations share one caption, so the grid can show distinct rows under the same
    // caption.
    static const std::map<QString, QString> arabe = {
        {QStringLiteral("SBASE"), QStringLiteral("الأجر القاعدي")},
        {QStringLiteral("IEP"), QStringLiteral("منحة التجربة")},
        {QStringLiteral("MIEP"), QStringLiteral("علاوة منحة التجربة")},
        {QStringLiteral("ICR"), QStringLiteral("م.التكميلي لراتب")},
        {QStringLiteral("BONI"), QStringLiteral("م.المنصب/ابن شهيد")},
        {QStringLiteral("IAPP"), QStringLiteral("م.المردودية")},
        {QStringLiteral("IAPG"), QStringLiteral("م.المردودية")},
        {QStringLiteral("PR"), QStringLiteral("م.المردودية")},
        {QStringLiteral("SP40"), QStringLiteral("منحة 40%")},
        {QStringLiteral("SCC30"), QStringLiteral("منحة 40%")},
        {QStringLiteral("SI40"), QStringLiteral("منحة 40%")},
        {QStringLiteral("IR20"), QStringLiteral("م.الخطر")},
        {QStringLiteral("IDOC"), QStringLiteral("م.التوثيق")},
        {QStringLiteral("IQUAF"), QStringLiteral("م.التأهيل")},
        {QStringLiteral("IFC"), QStringLiteral("م.جزافية تعويضية")},
        {QStringLiteral("IDR"), QStringLiteral("م.تعويض الراتب")},
        {QStringLiteral("ISP"), QStringLiteral("م.العمل المستمر")},
        {QStringLiteral("NUIS"), QStringLiteral("م.الضرر")},
        {QStringLiteral("IRESP.FS"), QStringLiteral("م.تسيير مؤسسة تعليمية")},
        {QStringLiteral("IGFM"), QStringLiteral("م.التسيير المالي و المادي")},
        {QStringLiteral("PSP"), QStringLiteral("م.الدعم المدرسي و م.البيداغوجية")},
    };
    const auto it = arabe.find(abrevFr);
    // An abbreviation not in the table is printed as it is, so an item without a rubric gets an
    // empty caption.
    return it != arabe.end() ? it->second : abrevFr;
}

void ExportEtatRetraiteExcel(qint32 matricule, const TRetraitePeriodes& periodes, const QString& fait_a, int nature,
                             const QDate& fait_le)
{
    // With an empty employee table, no workbook is opened.
    if (reportkit::EmployeeTableEmpty())
        return;
    if (!ExcelOpenWorkbook(MSExcel, ExeDir + QStringLiteral("/ATS_EMPL.XLT")))
        return;  // the operator was told why
    // A read that fails stops the dossier as a workbook error does: nothing is saved or opened.
    QString raison;
    // Any of these three exceptions stops the fill at the point it was raised and keeps its
    // message.
    try {
        Remplir(matricule, periodes, fait_a, nature, fait_le);
    } catch (const SheetError& e) {
        raison = e.message();
    } catch (const DbError& e) {
        raison = e.message();
    } catch (const std::exception& e) {
        raison = QString::fromLocal8Bit(e.what());
    }
    if (raison.isEmpty())
        ExcelShow(MSExcel);
    else
        ShowMessage(QStringLiteral("Le dossier de retraite n'a pas pu être préparé :\n") + raison);
    // Released on both paths, whether or not the workbook was shown.
    ExcelRelease(MSExcel);
}
