// Pension dossier workbook: the template filled from the pension periods, saved as a new
// file and read back cell by cell.
#include "../core/test_ucalcul_fixture.h"
#include "../platform/SavedWorkbook.h"
#include "OpeningDesktop.h"

#include "common/BVLib.h"
#include "common/BVLibExcel.h"
#include "core/URetraite.h"
#include "reports/PensionDossier.h"

#include <QDir>
#include <QFile>

using fixture::CalculTest;

namespace {

// Sheet names that every SavedWorkbook lookup below is addressed by: PAGE1 and PAGE4 carry the
// identity, PAGE2 the monthly grid, PAGE3 the place and date of signing.
const QString P1 = QStringLiteral("PAGE1");
const QString P2 = QStringLiteral("PAGE2");
const QString P3 = QStringLiteral("PAGE3");
const QString P4 = QStringLiteral("PAGE4");

// Month captions expected in the row under each year of the PAGE2 grid, indexed by QDate::month()
// minus one, so the first entry is January.
const QStringList kMoisAr = {QStringLiteral("جـانفي"), QStringLiteral("فبـراير"), QStringLiteral("مـارس"),
                             QStringLiteral("أفريـل"), QStringLiteral("مـاي"),    QStringLiteral("جـوان"),
                             QStringLiteral("جويليـة"), QStringLiteral("أوت"),    QStringLiteral("سبتمبر"),
                             QStringLiteral("أكتـوبر"), QStringLiteral("نوفمبر"), QStringLiteral("ديسمبر")};

// Takes row first, then column, with column 1 as A: Cell(10, 3) is "C10" and Cell(90, 14) is
// "N90", as the grid checks below rely on.
QString Cell(int row, int column)
{
    return CellName(row, column);
}

} // namespace

// Runs the real pension export over the calculation fixture's database, with its profile, program
// folder and desktop opener replaced by test doubles that TearDown puts back.
class DossierRetraiteTest : public CalculTest {
protected:
    void SetUp() override
    {
        CalculTest::SetUp();
        // A fatal failure in the base setup leaves no usable database, so the edits below would
        // only add noise.
        if (HasFatalFailure())
            return;
        // Gives employee 100 and grade 9001 the Arabic name, birth data, social security number
        // and hiring date that the identity cells are later compared with.
        mDb->Db().ExecuteScript(QStringLiteral(
            "update bv_personne set nom_ar = 'موظف تجريبي', date_n = '14/07/1968', lieu_n = 'وهران', "
            "NSS = '001234567890', DATE_RECRU = '01/09/1990' where matricule = 100;"
            "update bv_grades set libelle_ar = 'عون اختبار' where code_grade = 9001;"));
        // The model is built again after the script, and only then are the tables opened, so the
        // export reads the edited rows.
        mModel = std::make_unique<TPayeInf>(*mDb);
        OpenTables();

        // The profile file lives in the temporary folder. The global Profile is saved first so
        // TearDown can restore it, because later tests share that global.
        mProfile = std::make_unique<TBVProfile>(mDir.filePath(QStringLiteral("Profile.txt")));
        const std::pair<const char*, QString> settings[] = {
            {ProfileKey::INSTITUTION_WILAYA_AR, QStringLiteral("وهران")},
            {ProfileKey::ENTETE_AR_2, QStringLiteral("مديرية التربية")},
            {ProfileKey::ENTETE_AR_3, QStringLiteral("ثانوية الاختبار")},
            {ProfileKey::ENTETE_FR_3, QStringLiteral("LYCEE DE TEST")},
            {ProfileKey::EMPLOYEUR_N_ADHERENT, QStringLiteral("0310045")},
        };
        for (const auto& [key, value] : settings)
            mProfile->WriteString(QString::fromLatin1(key), value);
        mSavedProfile = Profile;
        Profile = mProfile.get();

        // The program's folder: the template beside it, exports/ created under it.
        mSavedExeDir = ExeDir;
        // ExeDir is moved into the temporary folder. The export looks for the template beside it
        // and saves under its exports/ subfolder, which Export checks.
        ExeDir = mDir.filePath(QStringLiteral("bin"));
        QDir().mkpath(ExeDir);
        mTemplate = ExeDir + QStringLiteral("/ATS_EMPL.XLT");
        ASSERT_TRUE(QFile::copy(QDir(BinDir()).filePath(QStringLiteral("ATS_EMPL.XLT")), mTemplate));
        // The template's fingerprint is taken before any export, so Export can prove the template
        // itself is never written to.
        mFingerprint = FileFingerprint(mTemplate);
        // Opening the saved file is recorded in mDesktop.opened, so the tests can see which file
        // would be shown without launching anything.
        SetDesktopServices(&mDesktop);
        // An empty SavedPath is how Export tells that nothing was saved, so a path left over from
        // earlier must not remain.
        MSExcel.SavedPath.clear();
    }

    // Undoes SetUp's global swaps before the base teardown releases the database.
    void TearDown() override
    {
        SetDesktopServices(nullptr);
        ExeDir = mSavedExeDir;
        Profile = mSavedProfile;
        CalculTest::TearDown();
    }

    /// The statement's periods with the default 60 months (today is 10/03/2025).
    std::unique_ptr<TRetraite> Statement(int matricule = 100)
    {
        auto r = std::make_unique<TRetraite>(matricule);
        // Defaut fills in the default periods covering the 60 months up to the fixed current date.
        r->Defaut();
        return r;
    }

    /// Exports and reads the saved workbook back.
    std::unique_ptr<SavedWorkbook> Export(const TRetraite& r, int nature, int matricule = 100)
    {
        // The date 20/03/2025 passed here is the one the signature cells on PAGE2 and PAGE3 must
        // show.
        ExportEtatRetraiteExcel(matricule, r.Periodes(), QStringLiteral("وهران"), nature, QDate(2025, 3, 20));
        // The engine must have released its workbook by the time the export returns, whether or
        // not it saved.
        EXPECT_FALSE(MSExcel.Workbook);
        EXPECT_EQ(FileFingerprint(mTemplate), mFingerprint);
        // Returns null when nothing was saved, leaving the caller to decide whether that is a
        // failure.
        if (MSExcel.SavedPath.isEmpty())
            return nullptr;
        // The first file handed to the desktop must be the workbook just saved, which is why tests
        // clear mDesktop.opened between exports.
        EXPECT_EQ(mDesktop.opened.value(0), MSExcel.SavedPath);
        EXPECT_EQ(QFileInfo(MSExcel.SavedPath).absolutePath(), QDir(ExeDir).filePath(QStringLiteral("exports")));
        return std::make_unique<SavedWorkbook>(MSExcel.SavedPath);
    }

    /// The amount of an item for one month, computed on its own.
    double MontantSeul(int typePaye, const TSituationData& situation, const QDate& mois, int code)
    {
        // An independent computation of one 30-day month from the given situation. It is the
        // reference each grid amount must equal.
        auto t = Calcul(typePaye);
        t->GetSituation(1)->SetData(situation);
        SetPeriode(*t, mois, 30);
        return M(*t, code);
    }

    /// Sets a period's dates and echelon through the period editor's fields.
    static void Periode(TRetraitePeriode& p, const char* du, const char* au, int echelon)
    {
        // Goes through the editor's text fields and AppliquerSaisie, so the dates and echelon are
        // parsed and applied as a user's entry would be.
        TRetraiteSaisie s = SaisieDeLaPeriode(p);
        s.du = QString::fromLatin1(du);
        s.au = QString::fromLatin1(au);
        s.echelon = QString::number(echelon);
        ASSERT_TRUE(AppliquerSaisie(p, s, nullptr));
    }

    /// Row codes of PAGE2's first block, by caption, read from column A.
    static QStringList Captions(const SavedWorkbook& book, int block = 0)
    {
        // Item rows of block b run from row 12 + 20*b for 15 rows. For example, block 1 reads A32
        // to A46.
        QStringList out;
        for (int j = 0; j < 15; ++j)
            out << book.Value(P2, Cell(12 + 20 * block + j, 1));
        // Trailing empty captions are dropped, so the list size equals the number of item rows the
        // export filled.
        while (!out.isEmpty() && out.last().isEmpty())
            out.removeLast();
        return out;
    }

    std::unique_ptr<TBVProfile> mProfile;
    TBVProfile* mSavedProfile = nullptr;
    QString mSavedExeDir;
    QString mTemplate;
    QByteArray mFingerprint;
    OpeningDesktop mDesktop;
};

TEST_F(DossierRetraiteTest, SixtyMonthsFillFiveYearlyBlocksWithTheIdentityAround)
{
    auto r = Statement();
    RecordingProgress progress;
    std::unique_ptr<SavedWorkbook> book;
    {
        ScopedProgressSink scope(progress);
        book = Export(*r, RetraiteTraitement);
    }
    ASSERT_TRUE(book && book->IsValid());
    // When the environment variable names a folder, a copy of the workbook is kept there for
    // inspection. The test outcome does not depend on it.
    if (const QString folder = qEnvironmentVariable("VELMORA_SCREENSHOTS"); !folder.isEmpty())
        QFile::copy(MSExcel.SavedPath, QDir(folder).filePath(QStringLiteral("dossier_retraite.xlsx")));
    // The step events are filtered out, leaving only the order in which the progress dialogs were
    // created, started and closed.
    QStringList starts;
    for (const QString& e : progress.events)
        if (!e.startsWith(QStringLiteral("step")))
            starts << e;
    EXPECT_EQ(starts, (QStringList{QStringLiteral("create"), QStringLiteral("start 1 Préparation de la PAGE1 en cours ..."),
                                   QStringLiteral("close"), QStringLiteral("create"),
                                   QStringLiteral("start 60 Préparation de la PAGE2 en cours ..."),
                                   QStringLiteral("close")}));
    // 61 steps: the single step of PAGE1 plus one for each of the 60 months of PAGE2.
    EXPECT_EQ(progress.events.count(QStringLiteral("step 1")), 61);

    // The institution and the employee.
    const std::vector<std::tuple<QString, const char*, QString>> cells = {
        {P1, "G2", QStringLiteral("وهران")},
        {P1, "A8", QStringLiteral("مقتصد :  ثانوية الاختبار")},
        {P1, "A9", QStringLiteral("وهران")},
        {P1, "AF8", QStringLiteral("0310045")},
        {P1, "G13", QStringLiteral("موظف تجريبي")},
        {P1, "G14", QStringLiteral("14/07/1968")},
        {P1, "O14", QStringLiteral("وهران")},
        {P1, "AF14", QStringLiteral("001234567890")},
        {P1, "S17", QStringLiteral("01/09/1990")},
        {P1, "X14", QStringLiteral("وهران")},
        {P1, "G19", QStringLiteral("عون اختبار")},
        {P4, "H2", QStringLiteral("وهران")},
        {P4, "M10", QStringLiteral("LYCEE DE TEST")},
        {P4, "J27", QStringLiteral("ثانوية الاختبار")},
        {P4, "B10", QStringLiteral("0310045")},
        {P4, "AG27", QStringLiteral("0310045")},
        {P4, "M12", QStringLiteral("EMPLOYE TEST")},
        {P4, "I29", QStringLiteral("موظف تجريبي")},
        {P4, "AE14", QStringLiteral("14/07/1968")},
        {P4, "I31", QStringLiteral("14/07/1968")},
        {P4, "M14", QStringLiteral("وهران")},
        {P4, "T31", QStringLiteral("وهران")},
        {P4, "B14", QStringLiteral("001234567890")},
        {P4, "AG29", QStringLiteral("001234567890")},
        {P4, "T16", QStringLiteral("01/09/1990")},
        {P4, "O33", QStringLiteral("01/09/1990")},
        {P4, "B18", QStringLiteral("Agent de test")},
        {P4, "G35", QStringLiteral("عون اختبار")},
        {P3, "K22", QStringLiteral("حرر بـ وهران في 20/03/2025")},
        {P2, "A2", QStringLiteral("مديرية التربية")},
        {P2, "C6", QStringLiteral("موظف تجريبي")},
        {P2, "H7", QStringLiteral("5")},
        {P2, "K8", QStringLiteral("M/4/2")},
        {P2, "C7", QStringLiteral("10")},
        {P2, "K6", QStringLiteral("عون اختبار")},
        {P2, "L27", QStringLiteral("وهران في 20/03/2025")},
        {P2, "L107", QStringLiteral("وهران في 20/03/2025")},
    };
    // Every identity, date and place cell must be stored as text, not only show the right value.
    for (const auto& [sheet, cell, value] : cells) {
        SCOPED_TRACE(sheet.toStdString() + "!" + cell);
        EXPECT_EQ(book->Value(sheet, QString::fromLatin1(cell)), value);
        EXPECT_TRUE(book->IsText(sheet, QString::fromLatin1(cell)));
    }
    // Fixed texts of the template are still there.
    EXPECT_EQ(book->Value(P2, QStringLiteral("A10")), QStringLiteral("السنة"));
    EXPECT_EQ(book->Value(P2, QStringLiteral("L28")), QStringLiteral("الإمضاء و الختم"));

    // April 2020 to March 2025: five blocks of twelve months, the last in row 90's column N.
    for (int n = 0; n < 60; ++n) {
        // The default statement's 60 months start in April 2020 and end in March 2025.
        const QDate mois = QDate(2020, 4, 1).addMonths(n);
        // Month n goes in block n/12 at column C plus n%12. For example, n = 59 gives row 10 +
        // 20*4 = 90 and column 3 + 11 = 14, that is N90.
        const int row = 10 + 20 * (n / 12), column = 3 + n % 12;
        SCOPED_TRACE(Cell(row, column).toStdString());
        EXPECT_EQ(book->Value(P2, Cell(row, column)), QString::number(mois.year()));
        EXPECT_TRUE(book->IsText(P2, Cell(row, column)));
        EXPECT_EQ(book->Value(P2, Cell(row + 1, column)), kMoisAr[mois.month() - 1]);
    }
    EXPECT_EQ(book->Value(P2, QStringLiteral("N90")), QStringLiteral("2025"));
    EXPECT_EQ(book->Value(P2, QStringLiteral("N91")), QStringLiteral("مـارس"));

    // One row per item that is not 0, its caption in column A of every block, and each
    // month's amount as a number equal to that month computed on its own.
    const QStringList captions = Captions(*book);
    ASSERT_FALSE(captions.isEmpty());
    EXPECT_TRUE(captions.contains(QStringLiteral("TB")));
    EXPECT_TRUE(captions.contains(QStringLiteral("منحة التجربة")));  // IEP
    for (int block = 1; block < 5; ++block)
        EXPECT_EQ(Captions(*book, block), captions);
    const std::map<QString, int> codes = {{QStringLiteral("TB"), 401}, {QStringLiteral("منحة التجربة"), 402}};
    const TSituationData situation = r->Periode(0)->situation->Data;
    // The sample months cover the first and last column of the first block, a month inside each
    // later block, and the very last month.
    for (int n : {0, 11, 21, 35, 59}) {
        const QDate mois = QDate(2020, 4, 1).addMonths(n);
        const int row = 12 + 20 * (n / 12), column = 3 + n % 12;
        for (const auto& [caption, code] : codes) {
            // An item's row is row 12 of its block plus its position among the captions.
            const QString cell = Cell(row + int(captions.indexOf(caption)), column);
            SCOPED_TRACE(cell.toStdString());
            // Amounts must be stored as numbers, unlike the years and captions.
            EXPECT_FALSE(book->IsText(P2, cell));
            EXPECT_EQ(book->Value(P2, cell).toDouble(), MontantSeul(TypePayeTraitement, situation, mois, code));
        }
    }

    // PAGE4 is shown first, on its first cell; PAGE2 was left on its first cell too.
    EXPECT_TRUE(book->TabSelected(P4));
    EXPECT_EQ(book->ActiveCell(P4), QStringLiteral("A1"));
    EXPECT_EQ(book->ActiveCell(P2), QStringLiteral("A1"));
    EXPECT_TRUE(mPrompter.prompter.entries.empty()) << mPrompter.prompter.Texts().join('\n').toStdString();
}

TEST_F(DossierRetraiteTest, TheWalkStopsAtSixtyMonthsAndItemsSeenLaterComeLast)
{
    // 2008, then the second half of 2007 (the former complement ICR applies), then 2009 to
    // 2012 of which 42 months are reached; the fourth period is not.
    auto r = Statement();
    // The periods are walked in list order, not date order. The 12 months of 2008 fill block 0,
    // and July to December 2007 fill columns C to H of block 1.
    Periode(*r->Periode(0), "01/01/2008", "31/12/2008", 9);
    Periode(r->Ajouter(), "01/07/2007", "31/12/2007", 2);
    Periode(r->Ajouter(), "15/01/2009", "31/12/2012", 7);
    Periode(r->Ajouter(), "01/01/2013", "31/01/2013", 11);
    auto book = Export(*r, RetraiteTraitement);
    ASSERT_TRUE(book);

    EXPECT_EQ(book->Value(P2, QStringLiteral("C10")), QStringLiteral("2008"));
    EXPECT_EQ(book->Value(P2, QStringLiteral("N10")), QStringLiteral("2008"));
    EXPECT_EQ(book->Value(P2, QStringLiteral("C30")), QStringLiteral("2007"));  // 13th month: block 2
    EXPECT_EQ(book->Value(P2, QStringLiteral("C31")), QStringLiteral("جويليـة"));
    EXPECT_EQ(book->Value(P2, QStringLiteral("I30")), QStringLiteral("2009"));  // a period from the 15th
    EXPECT_EQ(book->Value(P2, QStringLiteral("N90")), QStringLiteral("2012"));
    EXPECT_EQ(book->Value(P2, QStringLiteral("N91")), QStringLiteral("جـوان"));
    // The situation cells show the last period reached.
    EXPECT_EQ(book->Value(P2, QStringLiteral("H7")), QStringLiteral("7"));

    // ICR, seen from the 14th month only, comes after the items of the first month; its
    // amounts are 0 in the months where it does not apply.
    const QStringList captions = Captions(*book);
    ASSERT_GE(captions.size(), 2);
    EXPECT_EQ(captions.last(), QStringLiteral("م.التكميلي لراتب"));
    EXPECT_EQ(Captions(*book, 1), captions);
    // Row of the last caption in block 0. Adding 20 gives the same item's row in block 1.
    const int icr = 12 + int(captions.size()) - 1;
    const TSituationData juillet = r->Periode(1)->situation->Data;
    // ICR must be 0 throughout 2008 and in January 2009, and non-zero in July and December 2007.
    for (const auto& [cell, mois, amount] :
         std::vector<std::tuple<QString, QDate, bool>>{{Cell(icr, 3), QDate(2008, 1, 1), false},
                                                       {Cell(icr, 14), QDate(2008, 12, 1), false},
                                                       {Cell(icr + 20, 3), QDate(2007, 7, 1), true},
                                                       {Cell(icr + 20, 8), QDate(2007, 12, 1), true},
                                                       {Cell(icr + 20, 9), QDate(2009, 1, 1), false}}) {
        SCOPED_TRACE(cell.toStdString());
        ASSERT_TRUE(book->HasCell(P2, cell));
        EXPECT_FALSE(book->IsText(P2, cell));
        const double value = book->Value(P2, cell).toDouble();
        EXPECT_EQ(value != 0, amount);
        if (amount) {
            // The non-zero amounts must equal the 2007 period's own situation computed for that
            // month.
            EXPECT_EQ(value, MontantSeul(TypePayeTraitement, juillet, mois, 405));
        }
    }
}

TEST_F(DossierRetraiteTest, FewerMonthsLeaveTheRestAsInTheTemplate)
{
    auto r = Statement();
    // January 2024 to February 2025 is 14 months: block 0 is full, and block 1 holds only C
    // (January 2025) and D (February 2025).
    Periode(*r->Periode(0), "01/01/2024", "28/02/2025", 5);
    auto book = Export(*r, RetraiteTraitement);
    ASSERT_TRUE(book);
    EXPECT_EQ(book->Value(P2, QStringLiteral("D30")), QStringLiteral("2025"));
    EXPECT_EQ(book->Value(P2, QStringLiteral("D31")), QStringLiteral("فبـراير"));
    const int rows = int(Captions(*book).size());
    for (const char* cell : {"E30", "E31", "E32", "C50", "C52", "N90"}) {
        SCOPED_TRACE(cell);
        EXPECT_TRUE(book->Value(P2, QString::fromLatin1(cell)).isEmpty());
    }
    // This is the last item row of block 1. It must be filled in column D, the last month written,
    // and empty in column E, the first month not written.
    EXPECT_TRUE(book->Value(P2, Cell(30 + 2 + rows - 1, 5)).isEmpty());
    EXPECT_FALSE(book->Value(P2, Cell(30 + 2 + rows - 1, 4)).isEmpty());
}

TEST_F(DossierRetraiteTest, NatureChoosesThePayOfTheGrid)
{
    auto r = Statement();
    Periode(*r->Periode(0), "01/01/2025", "31/03/2025", 5);
    const TSituationData situation = r->Periode(0)->situation->Data;

    // The performance bonus computed for each month.
    auto bonus = Export(*r, RetraitePrime);
    ASSERT_TRUE(bonus);
    QStringList captions = Captions(*bonus);
    ASSERT_TRUE(captions.contains(QStringLiteral("PRI")));
    for (int m = 0; m < 3; ++m) {
        const QString cell = Cell(12 + int(captions.indexOf(QStringLiteral("PRI"))), 3 + m);
        EXPECT_EQ(bonus->Value(P2, cell).toDouble(),
                  MontantSeul(TypePayePrime, situation, QDate(2025, 1 + m, 1), 407));
    }

    // The monthly pay with its bonus items applicable; the items are off again afterwards.
    mDesktop.opened.clear();
    auto both = Export(*r, RetraiteTraitementPrime);
    ASSERT_TRUE(both);
    captions = Captions(*both);
    ASSERT_TRUE(captions.contains(QStringLiteral("PRI")));
    EXPECT_TRUE(captions.contains(QStringLiteral("TB")));
    // The export switches the bonus items on only while it runs, so item 407 must be inactive
    // again afterwards.
    EXPECT_EQ(Def(0, 407)->status, 0);
    auto t = Calcul(TypePayeTraitement);
    t->GetSituation(1)->SetData(situation);
    SetPeriode(*t, QDate(2025, 2, 1), 30);
    // The reference computation turns the bonus mode on the same way, and it is switched back off
    // after the comparison.
    t->SetModePrime(1);
    for (const QString& caption : {QStringLiteral("PRI"), QStringLiteral("TB")}) {
        const QString cell = Cell(12 + int(captions.indexOf(caption)), 4);
        SCOPED_TRACE(cell.toStdString());
        EXPECT_EQ(both->Value(P2, cell).toDouble(), M(*t, caption == QStringLiteral("PRI") ? 407 : 401));
    }
    t->SetModePrime(0);

    // The monthly pay alone has no bonus row.
    mDesktop.opened.clear();
    auto monthly = Export(*r, RetraiteTraitement);
    ASSERT_TRUE(monthly);
    EXPECT_FALSE(Captions(*monthly).contains(QStringLiteral("PRI")));
}

TEST_F(DossierRetraiteTest, MoreItemsThanRowsGatherTheLastOnesInTheLastRow)
{
    // Ten more fixed allowances: 18 items for 15 rows.
    for (int code = 560; code < 570; ++code)
        mDb->Db().Execute(QStringLiteral("insert into bv_rubriques values (%1, 'Fixe %1', '', 'F%1', '', 1, 0, 1, 1, "
                                         "0, 2, %2)")
                              .arg(code)
                              .arg(code - 500));
    // The model is built again so that it sees the inserted allowances.
    mModel = std::make_unique<TPayeInf>(*mDb);
    auto r = Statement();
    Periode(*r->Periode(0), "01/01/2025", "31/01/2025", 5);
    auto book = Export(*r, RetraiteTraitement);
    ASSERT_TRUE(book);
    const QStringList captions = Captions(*book);
    ASSERT_EQ(captions.size(), 15);
    EXPECT_EQ(captions[13], QStringLiteral("F565"));
    // The first 14 rows keep their own items, up to F565. The 15th row, row 26, gathers F566 to
    // F569, so C26 holds 66 + 67 + 68 + 69 = 270.
    EXPECT_EQ(captions[14], QStringLiteral("منح أخرى"));
    EXPECT_EQ(book->Value(P2, QStringLiteral("C26")).toDouble(), 66 + 67 + 68 + 69);
    EXPECT_EQ(book->Value(P2, QStringLiteral("L27")), QStringLiteral("وهران في 20/03/2025"));
    // Row 27, just past the 15 item rows, carries the signature line in L27 and no caption.
    EXPECT_TRUE(book->Value(P2, QStringLiteral("A27")).isEmpty());
}

TEST_F(DossierRetraiteTest, WhatCannotBeDone)
{
    auto r = Statement();

    // An employee that is not there: the institution, the signatures and nothing else.
    auto book = Export(*r, RetraiteTraitement, 999);
    ASSERT_TRUE(book);
    EXPECT_EQ(book->Value(P1, QStringLiteral("G2")), QStringLiteral("وهران"));
    EXPECT_EQ(book->Value(P3, QStringLiteral("K22")), QStringLiteral("حرر بـ وهران في 20/03/2025"));
    EXPECT_EQ(book->Value(P2, QStringLiteral("L27")), QStringLiteral("وهران في 20/03/2025"));
    for (const auto& [sheet, cell] : {std::pair{P1, "G13"}, {P4, "M12"}, {P2, "C6"}, {P2, "H7"}, {P2, "C10"}, {P2, "A12"}})
        EXPECT_TRUE(book->Value(sheet, QString::fromLatin1(cell)).isEmpty()) << cell;
    EXPECT_TRUE(mPrompter.prompter.entries.empty());

    // A missing template: told, nothing saved.
    ASSERT_TRUE(QFile::remove(mTemplate));
    MSExcel.SavedPath.clear();
    mDesktop.opened.clear();
    ExportEtatRetraiteExcel(100, r->Periodes(), QString(), RetraiteTraitement, QDate(2025, 3, 20));
    ASSERT_EQ(mPrompter.prompter.entries.size(), 1u);
    EXPECT_TRUE(mPrompter.prompter.entries[0].text.contains(mTemplate));
    EXPECT_TRUE(MSExcel.SavedPath.isEmpty());
    EXPECT_TRUE(mDesktop.opened.isEmpty());

    // An empty employee table: nothing, not even a message.
    mDb->Db().Execute(QStringLiteral("delete from bv_personne"));
    mDb->db_bv_personne.Refresh();
    ExportEtatRetraiteExcel(100, r->Periodes(), QString(), RetraiteTraitement, QDate(2025, 3, 20));
    EXPECT_EQ(mPrompter.prompter.entries.size(), 1u);
    EXPECT_TRUE(mDesktop.opened.isEmpty());
}

TEST_F(DossierRetraiteTest, AReadThatFailsStopsTheDossierWithNothingSavedOrOpened)
{
    auto r = Statement();
    RecordingProgress progress;
    {
        // Another workbench's save holds the file longer than the engine waits.
        fixture::LockedByAnother lock(mDb->Db());
        ScopedProgressSink sink(progress);
        ExportEtatRetraiteExcel(100, r->Periodes(), QStringLiteral("وهران"), RetraiteTraitement, QDate(2025, 3, 20));
    }
    ASSERT_EQ(mPrompter.prompter.entries.size(), 1u);
    const QString message = mPrompter.prompter.entries[0].text;
    EXPECT_TRUE(message.startsWith(QStringLiteral("Le dossier de retraite n'a pas pu être préparé :\nImpossible de lire ")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral(" dans la base de données : "))) << message.toStdString();
    EXPECT_TRUE(MSExcel.SavedPath.isEmpty());
    EXPECT_FALSE(MSExcel.Workbook);
    EXPECT_TRUE(mDesktop.opened.isEmpty());
    EXPECT_TRUE(QDir(QDir(ExeDir).filePath(QStringLiteral("exports"))).entryList(QDir::Files).isEmpty());
    // Equal numbers of created and closed progress dialogs show that the failure path closes each
    // dialog it created.
    int created = 0, closed = 0;
    for (const QString& e : progress.events) {
        created += e.startsWith(QStringLiteral("create"));
        closed += e.startsWith(QStringLiteral("close"));
    }
    EXPECT_EQ(created, closed);
}

TEST(DossierCaptions, ArabicCaptionsOfTheNamedAllowances)
{
    // Abbreviations without a known caption come back unchanged, the match is case sensitive since
    // "iep" is returned as it is, and an empty abbreviation gives an empty caption.
    const std::pair<const char*, const char*> cases[] = {
        {"SBASE", "الأجر القاعدي"}, {"IAPG", "م.المردودية"}, {"SCC30", "منحة 40%"},
        {"IRESP.FS", "م.تسيير مؤسسة تعليمية"}, {"PSP", "م.الدعم المدرسي و م.البيداغوجية"},
        {"SAL.BASE", "SAL.BASE"}, {"iep", "iep"}, {"", ""},
    };
    for (const auto& [abrev, caption] : cases)
        EXPECT_EQ(CaptionRubriqueDossier(QString::fromUtf8(abrev)), QString::fromUtf8(caption)) << abrev;
}
