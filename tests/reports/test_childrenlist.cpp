// Children's age control list written to PDF and read back: the birth-date cut-off on a
// fixed day, the employees counted under each choice in matricule order, the headings on
// every page.
#include "test_fiche_fixture.h"

#include "reports/ChildrenList.h"
#include "reports/DocumentInfo.h"
#include "reports/Emoluments.h"

using fixture::FicheTest;

namespace
{

// On 15 March 2024: employee 100 has a child under 6 (born the day after the cut-off), one
// exactly 6, one of 18 and one of 24; employee 15 one of 3 and one of 17 years and a day;
// employee 12 one of 13 and one whose birth date is unknown.
const char* kEnfants = R"SQL(
delete from bv_enfants;
insert into bv_enfants (matricule, num_enfant, date_naissance) values
  (100, 1, '16/03/2018'), (100, 2, '15/03/2018'), (100, 3, '01/01/2006'), (100, 4, '01/01/2000'),
  (15, 1, '10/10/2020'), (15, 2, '14/03/2007'),
  (12, 1, '01/06/2010'), (12, 2, null);
)SQL";

class ChildrenListTest : public FicheTest
{
  protected:
    void SetUp() override
    {
        FicheTest::SetUp();
        mDb->Db().ExecuteScript(QString::fromUtf8(kEnfants));
        Refresh();
        mClock.Set(QDateTime(QDate(2024, 3, 15), QTime(9, 0)));
    }

    /// The list's rows: running number, matricule, name, count.
    static QStringList ListRows(const QString& page)
    {
        QStringList rows;
        const QRegularExpression row(QStringLiteral("^\\s*(\\d+)\\s+(\\d+)\\s+(\\S.*\\S)\\s+(\\d+)\\s*$"),
                                     QRegularExpression::MultilineOption);
        for (auto it = row.globalMatch(page); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            rows << QStringList{m.captured(1), m.captured(2), m.captured(3), m.captured(4)}.join(
                QLatin1Char('|'));
        }
        return rows;
    }
};

TEST_F(ChildrenListTest, CutOffIsTheBirthDateOfExactlyThatAge)
{
    struct Case {
        QDate today;
        int age;
        bool older;
        QDate cutOff;
    };
    const Case cases[] = {
        {QDate(2024, 3, 15), 6, false, QDate(2018, 3, 15)},
        {QDate(2024, 3, 15), 17, true, QDate(2007, 3, 15)},
        {QDate(2024, 3, 15), 21, true, QDate(2003, 3, 15)},
        {QDate(2024, 12, 31), 6, false, QDate(2018, 12, 31)},
        {QDate(2024, 1, 1), 21, true, QDate(2003, 1, 1)},
        // A birthday on 29 February exists 8 years back, not 6, 17 or 21: the children born
        // up to 28 February are older, those born from 1 March younger.
        {QDate(2024, 2, 29), 8, false, QDate(2016, 2, 29)},
        {QDate(2024, 2, 29), 6, false, QDate(2018, 2, 28)},
        {QDate(2024, 2, 29), 17, true, QDate(2007, 3, 1)},
        {QDate(2024, 2, 29), 21, true, QDate(2003, 3, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString() + " " + std::to_string(c.age));
        mClock.Set(QDateTime(c.today, QTime(9, 0)));
        EXPECT_EQ(ControleAgeCutOff(c.age, c.older), c.cutOff);
    }
}

TEST_F(ChildrenListTest, EachChoiceListsTheEmployeesWithTheirCountInMatriculeOrder)
{
    struct Case {
        int choix;
        const char* sousTitre;
        const char* colonne;
        QStringList rows;
    };
    const Case cases[] = {
        {0,
         "Liste des Personnes ayant des Enfants Moins de 6 Ans",
         "MOINS DE 6 ANS",
         {"1|15|QUINZE EMPLOYE|1", "2|100|EMPLOYE TEST|1"}},
        {1,
         "Liste des Personnes ayant des Enfants Plus de 17 Ans",
         "PLUS DE 17 ANS",
         {"1|15|QUINZE EMPLOYE|1", "2|100|EMPLOYE TEST|2"}},
        {2,
         "Liste des Personnes ayant des Enfants Plus de 21 Ans",
         "PLUS DE 21 ANS",
         {"1|100|EMPLOYE TEST|1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choix);
        const QStringList pages = PrintPages([&] { PrintControleAge(c.choix); });
        ASSERT_EQ(pages.size(), 1);
        const QString& p = pages[0];
        EXPECT_EQ(ListRows(p), c.rows) << p.toStdString();
        for (const char* text :
             {"Contrôle des données (Résultat)", c.sousTitre, c.colonne, "N°ORD", "MATRICULE",
              "NOMS & PRENOMS", "NOMBRE D'ENFANTS", "REPUBLIQUE ALGERIENNE", "LYCEE DE TEST"})
            EXPECT_TRUE(p.contains(QString::fromUtf8(text))) << text << "\n" << p.toStdString();
    }
}

TEST_F(ChildrenListTest, NoMatchPrintsTheHeadingsAlone)
{
    mDb->Db().Execute(QStringLiteral("delete from bv_enfants where date_naissance like '%/2000'"));
    const QStringList pages = PrintPages([] { PrintControleAge(2); });
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(ListRows(pages[0]).isEmpty()) << pages[0].toStdString();
    EXPECT_TRUE(pages[0].contains(QStringLiteral("PLUS DE 21 ANS")));
    // An index outside the three choices prints nothing.
    PrintPages([] { PrintControleAge(-1); }, 0);
    PrintPages([] { PrintControleAge(3); }, 0);
    EXPECT_TRUE(mPrompter.prompter.entries.empty());
}

TEST_F(ChildrenListTest, ALongListRunsOnWithItsHeadingsOnEveryPage)
{
    // 120 more employees, each with a baby: the numbering goes on from page to page.
    for (int m = 1000; m < 1120; ++m) {
        mDb->Db().Execute(QStringLiteral("insert into bv_personne (matricule, nom_fr) values (?1, ?2)"),
                          {m, QStringLiteral("AGENT %1").arg(m)});
        mDb->Db().Execute(QStringLiteral("insert into bv_enfants values (?1, 1, '01/01/2023')"), {m});
    }
    const QStringList pages = PrintPages([] { PrintControleAge(0); });
    ASSERT_GE(pages.size(), 2);
    QStringList all;
    for (const QString& p : pages) {
        EXPECT_TRUE(p.contains(QStringLiteral("MOINS DE 6 ANS"))) << p.toStdString();
        EXPECT_TRUE(p.contains(QStringLiteral("Contrôle des données (Résultat)")));
        all << ListRows(p);
    }
    ASSERT_EQ(all.size(), 122);
    for (qsizetype k = 0; k < all.size(); ++k)
        EXPECT_TRUE(all[k].startsWith(QString::number(k + 1) + QLatin1Char('|'))) << all[k].toStdString();
    EXPECT_EQ(all.last(), QStringLiteral("122|1119|AGENT 1119|1"));
}

TEST_F(ChildrenListTest, AListThatCannotBeReadIsReportedNotPrintedEmpty)
{
    mDb->Db().Execute(QStringLiteral("drop table bv_enfants"));
    PrintPages([] { PrintControleAge(0); }, 0);
    ASSERT_EQ(mPrompter.prompter.entries.size(), 1u);
    EXPECT_TRUE(mPrompter.prompter.entries[0].text.contains(QStringLiteral("bv_enfants")))
        << mPrompter.prompter.entries[0].text.toStdString();
}

TEST_F(ChildrenListTest, TheDocumentMenuPrintsTheChosenList)
{
    const std::map<int, TDocumentRoutine> saved = DocumentRoutines();
    RegisterReleveDocuments();
    TDocumentExtras extras;
    extras.ListIndex = 1;
    const QStringList pages = PrintPages([&] { EXPECT_TRUE(RunDocumentRoutine(6, extras)); });
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("PLUS DE 17 ANS")));
    EXPECT_EQ(ListRows(pages[0]).size(), 2);
    DocumentRoutines() = saved;
}

} // namespace
