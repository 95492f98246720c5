/*
 * Tests the quarterly pay statement export. ExportRelevePayeTrimestriel fills a workbook with one
 * block per employee, each holding its items' three monthly amounts, the bonus and a summing
 * formula. The saved workbook is reopened with Opened and compared cell by cell against amounts
 * recomputed with CreateTraitement. ReleveTest seeds an employee's and a grade's Arabic fields and
 * a header line before each test. Montants, ItemRows and CodesAttendus rebuild the expected codes
 * and find their rows, which lets a test follow blocks across page breaks. Other tests cover the
 * title texts, caption lookup, database text kept as text and a failed save.
 */
#include "test_certificats_fixture.h"

#include "reports/ReleveTrimestriel.h"

using namespace fixture;

class ReleveTest : public ClasseurTest
{
  protected:
    // Returns early after a fatal failure in the base setup, so the script never runs against a
    // half-built database.
    void SetUp() override
    {
        ClasseurTest::SetUp();
        if (HasFatalFailure())
            return;
        // Fills employee 100's Arabic name, birth date and place, and the Arabic label of grade
        // 9001; the test of employee 100's identity reads these back.
        mDb->Db().ExecuteScript(QStringLiteral(
            "update bv_personne set nom_ar = 'موظف تجريبي', date_n = '14/07/1980', lieu_n = 'وهران' "
            "where matricule = 100;"
            "update bv_grades set libelle_ar = 'عون تجريبي' where code_grade = 9001;"));
        Refresh();
        // The model is rebuilt after the updates, as it is after every data change in these tests.
        mModel = std::make_unique<TPayeInf>(*mDb);
        // This profile line is the header each block shows in column K of its first row.
        mProfile->WriteString(QString::fromLatin1(ProfileKey::ENTETE_AR_3), QStringLiteral("ثانوية التجربة"));
    }

    /// Column-1 amounts of the first period of an employee's computation, by code.
    static std::map<int, double> Montants(int matricule, int typePaye)
    {
        // Empty when there is no computation or no first period, so every code then reads as 0.
        // emplace keeps the first amount if a code repeats.
        std::map<int, double> out;
        auto t = CreateTraitement(matricule, typePaye);
        if (!t || !t->GetDetail(0))
            return out;
        for (const auto& l : t->GetDetail(0)->Lignes)
            out.emplace(l->Code(), l->Montant[1]);
        return out;
    }

    /// The item rows of an employee's block starting at `first`, as (caption, row) until the
    /// first row without caption: 30 rows on the block's first page (10 to 39), then 37 on
    /// each page after it, under the employee's name and the column headings.
    static QList<QPair<QString, int>> ItemRows(const SavedWorkbook& saved, int first)
    {
        QList<QPair<QString, int>> rows;
        // Skips offsets 39 and 40 from the block's first row, then 78 and 79, and so on: the name
        // and heading rows that open each further page. For first = 1, rows run 10 to 39, then
        // skip 40 and 41 and go on at 42.
        for (int r = first + 9;; ++r) {
            if (r - first >= 39 && (r - first) % 39 < 2)
                continue;
            const QString caption = saved.Value(P1, Cell("A", r));
            if (caption.isEmpty())
                break;
            rows << qMakePair(caption, r);
        }
        return rows;
    }

    /// The codes that get a row for an employee: non-zero items in the statement's order,
    /// 750 always.
    static std::vector<int> CodesAttendus(int matricule)
    {
        const std::map<int, double> mois = Montants(matricule, TypePayeTraitement);
        const std::map<int, double> prime = Montants(matricule, TypePayePrime);
        // A code's quarter total is three equal months plus the bonus; a code missing from either
        // map counts as 0.
        const auto somme = [&](int code) {
            const double m = mois.count(code) ? mois.at(code) : 0.0;
            const double p = prime.count(code) ? prime.at(code) : 0.0;
            return 3 * m + p;
        };
        // Items 400–599 come first, then 3, then 600–699, then 6 and 2, then 700–799, and finally
        // 7 and 1.
        std::vector<int> ordre;
        for (int c = 400; c <= 599; ++c)
            ordre.push_back(c);
        ordre.push_back(3);
        for (int c = 600; c <= 699; ++c)
            ordre.push_back(c);
        ordre.insert(ordre.end(), {6, 2});
        for (int c = 700; c <= 799; ++c)
            ordre.push_back(c);
        ordre.insert(ordre.end(), {7, 1});
        std::vector<int> attendus;
        for (int c : ordre)
            if (somme(c) != 0.0 || c == 750)
                attendus.push_back(c);
        return attendus;
    }
};

TEST_F(ReleveTest, OneBlockPerEmployeeWithItsItemsInTheStatementsOrder)
{
    RecordingProgress progress;
    {
        // The sink is scoped so that it stops recording before the checks below read the events.
        ScopedProgressSink sink(progress);
        ExportRelevePayeTrimestriel(100, 2025, 2, QStringLiteral("Oran"), QDate(2025, 3, 15));
    }
    const SavedWorkbook saved = Opened();
    EXPECT_TRUE(mPrompter.prompter.entries.empty()) << mPrompter.prompter.Texts().join('\n').toStdString();
    EXPECT_EQ(saved.Title(), QStringLiteral("Relevé de Paye Trimestriel"));

    // Every employee in matricule order (12, 15, 100), the template's block gone: blocks on
    // rows 1, 40 and 79, each after a page break, all in the print area.
    EXPECT_EQ(saved.DefinedName(QStringLiteral("_xlnm.Print_Area"), 0), QStringLiteral("PAGE1!$A$1:$N$117"));
    // Each block spans 39 rows, so three blocks end on row 117, and no break follows the last
    // block.
    const QList<int> breaks = saved.PageBreakRows(P1);
    EXPECT_TRUE(breaks.contains(40) && breaks.contains(79)) << breaks.size();
    EXPECT_FALSE(breaks.contains(118));
    const int firsts[] = {1, 40, 79};
    const int matricules[] = {12, 15, 100};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(matricules[k]);
        // Offset from the first block, so each block's cells are read at the same place relative
        // to its own first row.
        const int o = firsts[k] - 1;
        EXPECT_EQ(saved.Value(P1, Cell("K", 1 + o)), QStringLiteral("ثانوية التجربة"));
        EXPECT_EQ(saved.Value(P1, Cell("E", 1 + o)), QStringLiteral("كشف راتب الثلاثـــي الثاني \\ 2025"));
        EXPECT_EQ(saved.Value(P1, Cell("E", 2 + o)), QStringLiteral("Relevé de Paie du 2em Trimestre"));

        const std::map<int, double> mois = Montants(matricules[k], TypePayeTraitement);
        const std::map<int, double> prime = Montants(matricules[k], TypePayePrime);
        const std::vector<int> attendus = CodesAttendus(matricules[k]);

        const QList<QPair<QString, int>> rows = ItemRows(saved, firsts[k]);
        ASSERT_EQ(rows.size(), qsizetype(attendus.size()));
        for (size_t i = 0; i < attendus.size(); ++i) {
            const int code = attendus[i];
            SCOPED_TRACE(code);
            const int r = rows[qsizetype(i)].second;
            // Without page breaks inside a block, its item rows follow each other from the block's
            // tenth row.
            EXPECT_EQ(r, firsts[k] + 9 + int(i));
            EXPECT_EQ(rows[qsizetype(i)].first, LibelleRubriqueTrimestre(code));
            const double m = mois.count(code) ? Round2(mois.at(code)) : 0.0;
            const double p = prime.count(code) ? Round2(prime.at(code)) : 0.0;
            // Three equal months, the bonus, a spare column at 0 and a formula adding them.
            for (const char* col : {"C", "E", "G"})
                EXPECT_DOUBLE_EQ(Number(saved, P1, Cell(col, r)), m) << col;
            EXPECT_DOUBLE_EQ(Number(saved, P1, Cell("I", r)), p);
            EXPECT_DOUBLE_EQ(Number(saved, P1, Cell("K", r)), 0.0);
            EXPECT_EQ(saved.Formula(P1, Cell("M", r)), QStringLiteral("C%1+E%1+G%1+I%1+K%1").arg(r));
        }
        // Employee 100's exact list, in the statement's order.
        if (matricules[k] == 100) {
            EXPECT_EQ(attendus, (std::vector<int>{401, 402, 404, 407, 501, 502, 503, 511, 523, 3, 601, 602, 606, 6,
                                                  2, 701, 702, 706, 707, 750, 7, 1}));
        }
        // The gross, the total deductions and the net close the list; 4 and 5 never get a row.
        EXPECT_EQ(attendus.back(), 1);
        EXPECT_NE(std::find(attendus.begin(), attendus.end(), 750), attendus.end());
        EXPECT_EQ(std::count_if(attendus.begin(), attendus.end(), [](int c) { return c == 4 || c == 5; }), 0);
        // The monthly net must be positive, which keeps code 1's row from being trivially zero.
        EXPECT_GT(mois.count(1) ? mois.at(1) : 0.0, 0.0);
    }

    // Employee 100's identity and situation.
    EXPECT_EQ(saved.Value(P1, "B83"), QStringLiteral("موظف تجريبي"));
    EXPECT_EQ(saved.Value(P1, "I83"), QStringLiteral("14/07/1980 وهران"));
    EXPECT_EQ(saved.Value(P1, "B84"), QStringLiteral("عون تجريبي"));
    EXPECT_EQ(saved.Value(P1, "I84"), QStringLiteral("10"));
    EXPECT_EQ(saved.Value(P1, "K84"), QStringLiteral("5"));
    EXPECT_EQ(saved.Value(P1, "N84"), QStringLiteral("500"));  // index 400 + echelon 5 × 20
    EXPECT_EQ(saved.Value(P1, "I85"), QStringLiteral("م/4/2"));
    EXPECT_EQ(saved.Value(P1, "B85"), QStringLiteral("001.00101.0000000001.12"));
    auto prime = CreateTraitement(100, TypePayePrime);
    // N85 holds the bonus computation's note parameter.
    EXPECT_DOUBLE_EQ(Number(saved, P1, "N85"), prime->Parametres->Data.note);
    // Employee 12 is single without children and has no agency.
    EXPECT_EQ(saved.Value(P1, "I7"), QStringLiteral("أ/0/0"));
    EXPECT_EQ(saved.Value(P1, "B7"), QStringLiteral("001..0000000001.12"));

    // One start event counts the 3 employees and names the task and the sheet. Three "step 1"
    // events, one per employee, follow, and the progress must end closed.
    EXPECT_EQ(ProgressEvents(progress, QStringLiteral("start")),
              QStringList{QStringLiteral("start 3 Préparation du Relevé de Paye Trimestriel PAGE1")});
    EXPECT_EQ(ProgressEvents(progress, QStringLiteral("step 1")).size(), 3);
    ExpectProgressClosed(progress);
    // The workbook is saved with A1 as its active cell.
    EXPECT_EQ(saved.ActiveCell(P1), QStringLiteral("A1"));
}

TEST_F(ReleveTest, ABonusOverAPeriodChangeShowsTheAmountsOfEveryPeriod)
{
    // Employee 100's stored bonus, mark 40 capped at the grade's 35 %, base and IEP at
    // echelon 5: 18000 + 4500 in period 7, 20250 + 5085 in period 8, 14625 + 3645 in period 9,
    // 18000 + 4500 in period 10. Per part of the run:
    //   407: 35 % x (base + IEP) x days/30; 701: 9 % of 407; 707: 10 % of (407 - 701);
    //   net: 407 - 701 - 707.
    // The first quarter of 2022, 60 days in period 7 and 30 in period 8:
    //   407: 15750.00 + 8867.25 = 24617.25
    //   701:  1417.50 +  798.05 (798.0525) = 2215.55
    //   707:  1433.25 +  806.92 = 2240.17
    //   net: 12899.25 + 7262.28 = 20161.53
    // 90 days from 13/12/2023, 18 days in period 9 and 72 in period 10:
    //   407:  3836.70 + 18900.00 = 22736.70
    //   701:   345.30 (345.303) + 1701.00 = 2046.30
    //   707:   349.14 +  1719.90 = 2069.04
    //   net:  3142.26 + 15479.10 = 18621.36
    struct Case {
        const char* what;
        const char* stored;
        double prime407, prime701, prime707, net;
    };
    const Case cases[] = {
        {"first quarter of 2022",
         "insert into bv_personne_traitement values (100, 3, 90, 0, '01/01/2022', '30/03/2022', 0, 40, '');"
         "insert into bv_personne_traitement_detail values (100, 3, 7, 60, 0, '', ''), (100, 3, 8, 30, 0, '', '');",
         24617.25, 2215.55, 2240.17, 20161.53},
        {"over the new year 2024",
         "insert into bv_personne_traitement values (100, 3, 90, 0, '13/12/2023', '12/03/2024', 0, 40, '');"
         "insert into bv_personne_traitement_detail values (100, 3, 9, 18, 0, '', ''), (100, 3, 10, 72, 0, '', '');",
         22736.70, 2046.30, 2069.04, 18621.36},
    };
    int exports = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case replaces situation 3's stored computation and its periods, so the cases do not
        // add up.
        mDb->Db().ExecuteScript(QStringLiteral("delete from bv_personne_traitement where num_situation = 3;"
                                               "delete from bv_personne_traitement_detail where num_situation = 3;") +
                                QString::fromUtf8(c.stored));
        Refresh();
        // The bonus must span two periods, as the amounts in the case table need.
        ASSERT_EQ(CreateTraitement(100, TypePayePrime)->DetailCount(), 2);

        ExportRelevePayeTrimestriel(100, 2025, 1, QString(), QDate());
        // The number of exports made so far is passed when opening the saved workbook.
        const SavedWorkbook saved = Opened(++exports);
        // Employee 100's block starts on row 79; the bonus's tax shares its caption with the
        // monthly one and comes after it.
        std::map<QString, int> ligne;
        for (const auto& [caption, r] : ItemRows(saved, 79))
            ligne[caption] = r;
        const auto bonus = [&](int code) {
            const auto it = ligne.find(LibelleRubriqueTrimestre(code));
            // -1 marks a caption with no row, which no expected amount equals.
            return it == ligne.end() ? -1.0 : Number(saved, P1, Cell("I", it->second));
        };
        EXPECT_DOUBLE_EQ(bonus(407), c.prime407);
        EXPECT_DOUBLE_EQ(bonus(701), c.prime701);
        EXPECT_DOUBLE_EQ(bonus(707), c.prime707);
        // Code 7 is the rounded sum of the two deductions, for example 2215.55 + 2240.17 =
        // 4455.72.
        EXPECT_DOUBLE_EQ(bonus(7), Round2(c.prime701 + c.prime707));
        EXPECT_DOUBLE_EQ(bonus(1), c.net);
        // In both cases codes 3 and 2 show the same bonus amount as 407.
        EXPECT_DOUBLE_EQ(bonus(3), c.prime407);
        EXPECT_DOUBLE_EQ(bonus(2), c.prime407);
        // The monthly salary's columns are its one period's amounts.
        auto mensuel = CreateTraitement(100, TypePayeTraitement);
        ASSERT_EQ(mensuel->DetailCount(), 1);
        // The net row's month columns hold the monthly computation's code-1 amount for its one
        // period.
        const int net = ligne[LibelleRubriqueTrimestre(1)];
        for (const char* col : {"C", "E", "G"})
            EXPECT_DOUBLE_EQ(Number(saved, P1, Cell(col, net)), Round2(M(*mensuel, 1))) << col;
    }
}

TEST_F(ReleveTest, DatabaseTextStaysText)
{
    // A name that looks like a formula and a grade label that looks like a number must be written
    // as they are.
    mDb->Db().ExecuteScript(QStringLiteral("update bv_personne set nom_ar = '=1+2' where matricule = 12;"
                                           "update bv_grades set libelle_ar = '12.50' where code_grade = 9001;"));
    Refresh();
    mModel = std::make_unique<TPayeInf>(*mDb);
    // The header line is also made to look like a formula.
    mProfile->WriteString(QString::fromLatin1(ProfileKey::ENTETE_AR_3), QStringLiteral("=SUM(A1)"));
    ExportRelevePayeTrimestriel(100, 2025, 1, QString(), QDate());
    const SavedWorkbook saved = Opened();
    const struct {
        const char* cellule;
        const char* texte;
    } cases[] = {{"B5", "=1+2"}, {"K1", "=SUM(A1)"}, {"B84", "12.50"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cellule);
        const QString cellule = QString::fromLatin1(c.cellule);
        // Each cell keeps the exact text, is stored as text and carries no formula.
        EXPECT_EQ(saved.Value(P1, cellule).toStdString(), c.texte);
        EXPECT_TRUE(saved.IsText(P1, cellule));
        EXPECT_TRUE(saved.Formula(P1, cellule).isEmpty());
    }
}

TEST(ReleveTitres, TheQuarterInBothTitlesAndNothingOutsideOneToFour)
{
    const struct {
        int trimestre;
        const char* ar;
        const char* fr;
    } cases[] = {
        {1, "كشف راتب الثلاثـــي الأول \\ 2025", "Relevé de Paie du 1er Trimestre"},
        {2, "كشف راتب الثلاثـــي الثاني \\ 2025", "Relevé de Paie du 2em Trimestre"},
        {3, "كشف راتب الثلاثـــي الثالث \\ 2025", "Relevé de Paie du 3em Trimestre"},
        {4, "كشف راتب الثلاثـــي الرابع \\ 2025", "Relevé de Paie du 4em Trimestre"},
        {5, "كشف راتب الثلاثـــي  \\ 2025", "Relevé de Paie du  Trimestre"},
        {0, "كشف راتب الثلاثـــي  \\ 2025", "Relevé de Paie du  Trimestre"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trimestre);
        EXPECT_EQ(TitreTrimestreAR(c.trimestre, 2025), QString::fromUtf8(c.ar));
        EXPECT_EQ(TitreTrimestreFR(c.trimestre), QString::fromUtf8(c.fr));
    }
}

TEST_F(ReleveTest, CaptionsFromTheStatementThenTheArabicThenTheFrenchLabel)
{
    // Code 702 gets an Arabic label of its own, yet must keep its statement caption.
    mDb->Db().Execute(QStringLiteral("update bv_rubriques set libelle_ar = 'اقتطاع' where code_rub = 702"));
    mModel = std::make_unique<TPayeInf>(*mDb);
    EXPECT_EQ(LibelleRubriqueTrimestre(401), QStringLiteral("الأجر القاعدي"));
    EXPECT_EQ(LibelleRubriqueTrimestre(702), QStringLiteral("التعاضدية"));  // its own caption first
    // Without a statement caption or an Arabic label, the French label is used, as for 799 and
    // 533.
    EXPECT_EQ(LibelleRubriqueTrimestre(799), QStringLiteral("Retenue saisie"));
    EXPECT_EQ(LibelleRubriqueTrimestre(533), QStringLiteral("Depuis 2015"));
    mDb->Db().Execute(QStringLiteral("update bv_rubriques set libelle_ar = 'منذ 2015' where code_rub = 533"));
    mModel = std::make_unique<TPayeInf>(*mDb);
    EXPECT_EQ(LibelleRubriqueTrimestre(533), QStringLiteral("منذ 2015"));
    // An unknown code has an empty caption.
    EXPECT_EQ(LibelleRubriqueTrimestre(998), QString());
}

TEST_F(ReleveTest, ItemsPastTheBlockGoOnPagesWithTheNameTheHeadingsAndTheLookOfTheItemRows)
{
    // Twenty fixed allowances more for everyone: more item rows than a block holds.
    QString sql;
    // Codes 540 to 559 are added as twenty allowances, so employee 12 has more items than a
    // block's 30 first-page rows.
    for (int code = 540; code < 560; ++code)
        sql += QStringLiteral("insert into bv_rubriques values (%1, 'Indemnite %1', '', 'I%1', '', 1, 0, 1, 0, 0, 2, "
                              "%2);")
                   .arg(code)
                   .arg(code);
    sql += QStringLiteral("update bv_personne set nom_ar = 'اثنا عشر' where matricule = 12;");
    mDb->Db().ExecuteScript(sql);
    mModel = std::make_unique<TPayeInf>(*mDb);
    // Employee 15 is removed so that only 12 and 100 remain, with 100's block starting on row 79.
    mDb->Db().Execute(QStringLiteral("delete from bv_personne where matricule = 15"));
    Refresh();

    ExportRelevePayeTrimestriel(100, 2025, 1, QString(), QDate());
    const SavedWorkbook saved = Opened();
    EXPECT_TRUE(mPrompter.prompter.entries.empty()) << mPrompter.prompter.Texts().join('\n').toStdString();

    // Employee 12 takes two pages (rows 1 to 78), employee 100 starts on row 79.
    const QList<QPair<QString, int>> rows12 = ItemRows(saved, 1);
    const std::vector<int> attendus = CodesAttendus(12);
    ASSERT_GT(attendus.size(), 30u);
    // Between 31 and 67 rows fit on exactly two pages: 30 on the first and 37 on the second.
    ASSERT_LE(attendus.size(), 67u);
    ASSERT_EQ(rows12.size(), qsizetype(attendus.size()));
    EXPECT_EQ(saved.Value(P1, "E79"), QStringLiteral("كشف راتب الثلاثـــي الأول \\ 2025"));
    EXPECT_TRUE(saved.PageBreakRows(P1).contains(40));
    EXPECT_TRUE(saved.PageBreakRows(P1).contains(79));
    // Two employees on two pages each end the print area at 4 × 39 = 156.
    EXPECT_EQ(saved.DefinedName(QStringLiteral("_xlnm.Print_Area"), 0), QStringLiteral("PAGE1!$A$1:$N$156"));

    // The second page of employee 12 opens with the name and the column headings of the first.
    for (const char* col : {"A", "B", "G", "I"}) {
        SCOPED_TRACE(col);
        // Row 40 repeats the name row (row 5) with the same values and borders.
        EXPECT_EQ(saved.Value(P1, Cell(col, 40)), saved.Value(P1, Cell(col, 5)));
        EXPECT_EQ(saved.StyleAttribute(P1, Cell(col, 40), "borderId"), saved.StyleAttribute(P1, Cell(col, 5), "borderId"));
    }
    EXPECT_EQ(saved.Value(P1, "B40"), QStringLiteral("اثنا عشر"));
    for (const char* col : {"A", "C", "E", "G", "I", "K", "M"}) {
        SCOPED_TRACE(col);
        EXPECT_FALSE(saved.Value(P1, Cell(col, 9)).isEmpty());
        // Row 41 repeats the heading row (row 9), its fill and its height.
        EXPECT_EQ(saved.Value(P1, Cell(col, 41)), saved.Value(P1, Cell(col, 9)));
        EXPECT_EQ(saved.StyleAttribute(P1, Cell(col, 41), "fillId"), saved.StyleAttribute(P1, Cell(col, 9), "fillId"));
    }
    EXPECT_EQ(saved.RowHeight(P1, 41), saved.RowHeight(P1, 9));
    for (const QString& merge : {QStringLiteral("B40:F40"), QStringLiteral("A41:B41"), QStringLiteral("M41:N41")})
        EXPECT_TRUE(saved.Merges(P1).contains(merge)) << merge.toStdString();

    // Every item row, the 30th (row 39) and those of the second page included, has the
    // borders and the number format of the template's item rows, and nothing is lost: the net
    // is the last row, with its amount.
    for (const auto& [caption, r] : rows12) {
        SCOPED_TRACE(r);
        for (const char* col : {"A", "C", "K", "M"})
            EXPECT_EQ(saved.StyleAttribute(P1, Cell(col, r), "borderId"), saved.StyleAttribute(P1, Cell(col, 10), "borderId"))
                << col;
        EXPECT_EQ(saved.NumberFormat(P1, Cell("C", r)), QStringLiteral("#,##0.00"));
        EXPECT_EQ(saved.NumberFormat(P1, Cell("M", r)), QStringLiteral("#,##0.00"));
        EXPECT_TRUE(saved.Merges(P1).contains(QStringLiteral("C%1:D%1").arg(r)));
        EXPECT_EQ(saved.Formula(P1, Cell("M", r)), QStringLiteral("C%1+E%1+G%1+I%1+K%1").arg(r));
    }
    EXPECT_NE(saved.StyleAttribute(P1, "C10", "borderId"), 0);
    // The 30th item sits on row 39 and the 31st on row 42, after the repeated name and heading
    // rows.
    EXPECT_EQ(rows12[29].second, 39);
    EXPECT_EQ(rows12[30].second, 42);
    EXPECT_EQ(rows12.last().first, QStringLiteral("الراتب الصافي"));
    const int netRow = rows12.last().second;
    auto t = CreateTraitement(12, TypePayeTraitement);
    // The net's first month column equals the monthly net rounded to 2 decimals.
    EXPECT_DOUBLE_EQ(Number(saved, P1, Cell("C", netRow)), Round2(M(*t, 1)));
    EXPECT_EQ(ItemRows(saved, 79).last().first, QStringLiteral("الراتب الصافي"));
}

TEST_F(ReleveTest, AFailedSaveIsToldAndTheTemplateStaysAsItWas)
{
    // A plain file named "exports" stands where the export folder would be created, so saving
    // fails.
    QFile blocker(ProgramFile(QStringLiteral("exports")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    RecordingProgress progress;
    {
        ScopedProgressSink sink(progress);
        ExportRelevePayeTrimestriel(100, 2025, 1, QString(), QDate());
    }
    ASSERT_EQ(mPrompter.prompter.entries.size(), 1u);
    // The single message names the blocked location, nothing is opened, the progress is closed and
    // the template's fingerprint is unchanged.
    EXPECT_TRUE(mPrompter.prompter.entries[0].text.contains(QStringLiteral("exports")));
    EXPECT_TRUE(mDesktop.opened.isEmpty());
    ExpectProgressClosed(progress);
    EXPECT_EQ(FileFingerprint(ProgramFile(QStringLiteral("releve_paye_trimestriel.xlt"))), mFingerprints[3]);

    // Saved twice: two files, neither over the template.
    QFile::remove(ProgramFile(QStringLiteral("exports")));
    ExportRelevePayeTrimestriel(100, 2025, 1, QString(), QDate());
    ExportRelevePayeTrimestriel(100, 2025, 1, QString(), QDate());
    Opened(2);
    EXPECT_NE(mDesktop.opened[0], mDesktop.opened[1]);
    EXPECT_EQ(QDir(ProgramFile(QStringLiteral("exports"))).entryList(QDir::Files).size(), 2);
}
