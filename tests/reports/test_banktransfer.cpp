// Bank transfer statement and work-resumption declaration written to PDF and read back.
#include "test_scales_fixture.h"

#include "reports/BankTransfer.h"

using fixture::DocumentTest;
using fixture::MatchingLines;

namespace
{

// Fixture for the statement tests: the base fixture prints and reads the pages back, and Rows
// picks the statement lines out of that text.
class EtatVirementTest : public DocumentTest
{
  protected:
    /// The amount at the end of each statement row, in print order, with the name before it.
    static std::vector<std::pair<QString, double>> Rows(const QStringList& pages)
    {
        // Pages are read in turn and each line in print order, so the list keeps the order of the
        // statement; titles, headers and any line of another shape fail the pattern and are
        // dropped.
        std::vector<std::pair<QString, double>> rows;
        // A row is a number, a name taken lazily up to the first run of two or more blanks (so
        // single blanks inside a name stay), a column of digits, '?' and blanks, and an amount
        // with blank thousands separators and two decimals; "15 750.00" is read as 15750.00 once
        // its blanks are removed.
        const QRegularExpression row(
            QStringLiteral("^\\s*(\\d+)\\s+(.+?)\\s{2,}[0-9? ]+\\s{2,}([0-9 ]+\\.\\d\\d)\\s*$"));
        for (const QString& page : pages)
            for (const QString& line : page.split(QLatin1Char('\n'))) {
                const QRegularExpressionMatch m = row.match(line);
                if (m.hasMatch())
                    rows.emplace_back(m.captured(2), m.captured(3).remove(QLatin1Char(' ')).toDouble());
            }
        return rows;
    }
};

TEST_F(EtatVirementTest, MonthlyStatementListsEveryNetInNameOrderWithoutTotal)
{
    // Employee 40 reaches the database after the employee table was read: it is left out.
    mDb->Db().ExecuteScript(
        QStringLiteral("create temp table copie as select * from bv_personne where matricule = 100;"
                       "update copie set matricule = 40, nom_fr = 'AAA ABSENT';"
                       "insert into bv_personne select * from copie; drop table copie;"));
    const QStringList pages = PrintPages([] { PrintEtatVirement(0); });
    ASSERT_EQ(pages.size(), 1);
    const auto rows = Rows(pages);
    ASSERT_EQ(rows.size(), 3u) << pages[0].toStdString();
    // Expected in name order, not matricule order: 12, then 100, then 15.
    const std::pair<const char*, int> expected[] = {
        {"DOUZE EMPLOYE", 12}, {"EMPLOYE TEST", 100}, {"QUINZE EMPLOYE", 15}};
    double sum = 0.0, printed = 0.0;
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(expected[k].first);
        EXPECT_EQ(rows[k].first, QString::fromUtf8(expected[k].first));
        // The net is the code 1 total of the employee's monthly computation, and the statement
        // shows it to the cent, so Round2 makes the exact comparison hold.
        const double net = Total(*Calcul(TypePayeTraitement, expected[k].second), 1);
        EXPECT_GT(net, 0.0);
        EXPECT_EQ(rows[k].second, Round2(net));
        sum += Round2(net);
        printed += rows[k].second;
    }
    // The printed amounts add up to the rounded nets, and the statement itself carries no total
    // line, as checked below.
    EXPECT_DOUBLE_EQ(printed, sum);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("ETAT DE VIREMENT MENSUEL")));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("AAA ABSENT")));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("TOTAL"), Qt::CaseInsensitive));
    // The account in its four parts; a missing agency prints blank.
    EXPECT_EQ(MatchingLines(pages[0],
                            QStringLiteral("100\\s+EMPLOYE TEST\\s+001\\s+00101\\s+0000000001\\s+12\\s+.*"))
                  .size(),
              1);
    EXPECT_EQ(MatchingLines(pages[0], QStringLiteral("12\\s+DOUZE EMPLOYE\\s+001\\s+0000000001\\s+12\\s+.*"))
                  .size(),
              1);
}

TEST_F(EtatVirementTest, NamesInTheOrderOfAFrenchReader)
{
    // Byte order would put "ZOUBIR" first and the lower-case and accented names after it.
    mDb->Db().ExecuteScript(QStringLiteral("update bv_personne set nom_fr = 'ZOUBIR Ali' where matricule = 12;"
                                           "update bv_personne set nom_fr = 'abdelkader Omar' where matricule = 15;"
                                           "update bv_personne set nom_fr = 'Élodie BENALI' where matricule = 100;"));
    const auto rows = Rows(PrintPages([] { PrintEtatVirement(0); }));
    std::vector<std::string> names;
    for (const auto& row : rows)
        names.push_back(row.first.toStdString());
    // Case and accents are set aside when sorting: "abdelkader" comes before "Élodie", which sorts
    // as an E, and "ZOUBIR" comes last.
    EXPECT_EQ(names, (std::vector<std::string>{"abdelkader Omar", "Élodie BENALI", "ZOUBIR Ali"}));
}

TEST_F(EtatVirementTest, BonusStatementPaysTheWholeQuarterOverTwoPeriods)
{
    StoreBonus(100, QDate(2022, 1, 1));
    auto bonus = Calcul(TypePayePrime);
    ASSERT_EQ(bonus->DetailCount(), 2);
    const double whole = Total(*bonus, 1);
    // The whole bonus must differ from its first period alone, or the check on the printed amount
    // below could not tell the two apart.
    ASSERT_NE(Round2(whole), Round2(M(*bonus, 1)));

    // Kind 2 is the bonus statement, as the title test shows.
    const QStringList pages = PrintPages([] { PrintEtatVirement(2); });
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("ETAT DE VIREMENT DES PRIMES DE RENDEMENTS")));
    for (const auto& [name, net] : Rows(pages))
        if (name == QLatin1String("EMPLOYE TEST")) {
            EXPECT_EQ(net, Round2(whole));
        }
    // All three employees are still listed, each once.
    EXPECT_EQ(Rows(pages).size(), 3u);
}

TEST(EtatVirementTitle, OneTitlePerKind)
{
    // Kinds 0, 1 and 2 each have a title; any other kind, here 3, gives an empty string.
    EXPECT_EQ(EtatVirementTitle(0), QStringLiteral("ETAT DE VIREMENT MENSUEL"));
    EXPECT_EQ(EtatVirementTitle(1), QStringLiteral("ETAT DE VIREMENT DES RAPPELS"));
    EXPECT_EQ(EtatVirementTitle(2), QStringLiteral("ETAT DE VIREMENT DES PRIMES DE RENDEMENTS"));
    EXPECT_EQ(EtatVirementTitle(3), QString());
}

class DeclarationTravailTest : public DocumentTest
{
  protected:
    // Sets the agency and the payment centre in the profile and gives employee 15 a birth date, a
    // birth place and a social security number, which the declaration prints.
    void SetUp() override
    {
        DocumentTest::SetUp();
        mProfile->WriteString(QString::fromLatin1(ProfileKey::SS_AGENCE), QStringLiteral("AGENCE ORAN EST"));
        mProfile->WriteString(QString::fromLatin1(ProfileKey::SS_CENTRE_PAIEMENT),
                              QStringLiteral("CENTRE 07"));
        mDb->Db().Execute(QStringLiteral("update bv_personne set date_n = '15/03/1980', lieu_n = 'TLEMCEN', "
                                         "nss = '801234567890' where matricule = 15"));
        // The update went through the raw connection, so the cached employee table is refreshed to
        // see it.
        mDb->db_bv_personne.Refresh();
    }
};

TEST_F(DeclarationTravailTest, TheTypedEmployeeWithTheDatesAsTyped)
{
    // The employee table stands on another row: the typed matricule is the one printed.
    ASSERT_TRUE(mDb->db_bv_personne.FindKey({100}));
    const QStringList pages = PrintPages([] {
        PrintDeclarationTravail(15, QStringLiteral("02/01/2025"), QStringLiteral("/"), QStringLiteral("/"),
                                QDate(2025, 3, 10), QStringLiteral("ORAN"));
    });
    ASSERT_EQ(pages.size(), 1);
    const QString& p = pages[0];
    // The QDate given as the date of signature prints as 10/03/2025.
    for (const char* text : {"DECLARATION DE REPRISE OU DE NON REPRISE DE TRAVAIL", "AGENCE ORAN EST",
                             "CENTRE 07", "QUINZE EMPLOYE", "15/03/1980", "TLEMCEN", "801234567890",
                             "02/01/2025", "10/03/2025", "ORAN", "Déclaration sur l'honneur"})
        EXPECT_TRUE(p.contains(QString::fromUtf8(text))) << text << "\n" << p.toStdString();
    EXPECT_FALSE(p.contains(QStringLiteral("EMPLOYE TEST")));
    // The preset "/" prints as it is, just above its dotted line.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\n\\s*/\\s*\\n\\s*- a repris le travail le \\.+ \\(1\\)"))
                    .match(p)
                    .hasMatch())
        << p.toStdString();
}

TEST_F(DeclarationTravailTest, NullBirthDatePrintsEmptyAndUnknownEmployeePrintsNothing)
{
    const QStringList pages = PrintPages([] {
        PrintDeclarationTravail(12, QStringLiteral("/"), QStringLiteral("/"), QStringLiteral("/"), QDate(),
                                {});
    });
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("DOUZE EMPLOYE")));
    // A null birth date must not appear as a zero-based date such as one in 1899.
    EXPECT_FALSE(pages[0].contains(QStringLiteral("1899")));
    // With "/" in every text field and a null date of signature, the page holds no dd/mm/yyyy text
    // at all.
    EXPECT_FALSE(QRegularExpression(QStringLiteral("\\d\\d/\\d\\d/\\d{4}")).match(pages[0]).hasMatch());

    // An unknown matricule is run with 0 as PrintPages' second argument, in line with the test's
    // claim that nothing is printed.
    PrintPages([] { PrintDeclarationTravail(4242, {}, {}, {}, QDate(), {}); }, 0);
    // Nor is any message put to the operator.
    EXPECT_TRUE(mPrompter.prompter.entries.empty());
}

} // namespace
