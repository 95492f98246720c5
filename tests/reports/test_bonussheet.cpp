// Bonus calculation sheet written to PDF and read back: one block of three lines per
// pay-scale period with the formula in figures, the totals of the whole bonus, the identity
// and the signature block.
#include "test_scales_fixture.h"

#include "common/BVLibWords.h"
#include "reports/BonusSheet.h"
#include "reports/ScaleReportsKit.h"

#include <QFontMetricsF>

using fixture::DocumentTest;
using fixture::MatchingLines;

namespace
{

TEST(DecompteText, AmountsGroupedDaysWholeNoBlanksAroundOperators)
{
    // Each case gives the inputs of the formula (base + iep) × (note / 100) × (days / 30) and the
    // text expected for them.
    struct Case {
        double base, iep, note;
        int days;
        const char* text;
    };
    // Amounts take blank thousands separators and two decimals (1234567.5 gives "1 234 567.50",
    // 12.345 gives "12.35"), while the days print as a whole number, even when they are 0.
    const Case cases[] = {
        {30000.0, 6000.0, 40.0, 90, "((30 000.00+6 000.00)*(40.00/100)*(90/30)"},
        {18000.0, 0.0, 35.0, 60, "((18 000.00+0.00)*(35.00/100)*(60/30)"},
        {1234567.5, 12.345, 12.5, 0, "((1 234 567.50+12.35)*(12.50/100)*(0/30)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecompteText(c.base, c.iep, c.note, c.days), QString::fromUtf8(c.text));
}

TEST(WrapToWidth, LongWordsTextKeepsEveryWordWithinTheWidth)
{
    const QFont font = reportkit::PixelFont(12, true);
    const QString text = AmountInWords(QStringLiteral("FR"), 777777777.77);
    // A long amount in words is wrapped at 300 pixels in the 12-pixel font, which must take more
    // than one line.
    const QStringList lines = reportkit::WrapToWidth(text, font, 300);
    ASSERT_GT(lines.size(), 1);
    // Joining the lines with single blanks gives back the simplified text, so no word is lost,
    // split or repeated.
    EXPECT_EQ(lines.join(QLatin1Char(' ')), text.simplified());
    for (const QString& line : lines)
        EXPECT_LE(QFontMetricsF(font).horizontalAdvance(line), 300.0) << line.toStdString();
    // A CR LF pair inside the text forces a line break without leaving an empty line.
    EXPECT_EQ(reportkit::WrapToWidth(QStringLiteral("A\r\nB"), font, 300), (QStringList{"A", "B"}));
}

class FicheDecompteTest : public DocumentTest
{
};

TEST_F(FicheDecompteTest, AQuarterOverTwoPeriodsPrintsTwoBlocksAndTheWholeBonusTotals)
{
    // January and February 2022 fall in period 7, March in period 8. Grade 9001 (category 10,
    // echelon 5): period 7 base 400 points and 100 echelon points, period 8 fifty and thirteen
    // more; 45 dinars a point; the mark 40 is capped at the grade's 35.
    StoreBonus(100, QDate(2022, 1, 1));
    auto bonus = Calcul(TypePayePrime);
    ASSERT_EQ(bonus->DetailCount(), 2);

    const QStringList pages =
        PrintPages([] { PrintFicheDecompte(100, QStringLiteral("ORAN"), QDate(2022, 4, 5)); });
    ASSERT_EQ(pages.size(), 1);
    const QString& page = pages[0];

    // First line of each block: number, first day, mark, formula, gross, deductions, net.
    struct Block {
        const char* number;
        const char* du;
        const char* au;
        const char* formula;
        const char* gross;
    };
    // Worked figures at 45 dinars a point: period 7 base 400 × 45 = 18 000 and echelon 100 × 45 =
    // 4 500, giving 22 500 × 0.35 × 60/30 = 15 750.00; period 8 base 450 × 45 = 20 250 and 113 ×
    // 45 = 5 085, giving 25 335 × 0.35 × 30/30 = 8 867.25.
    const Block blocks[] = {
        {"1", "01/01/2022", "28/02/2022", "((18 000.00+4 500.00)*(35.00/100)*(60/30)", "15 750.00"},
        {"2", "01/03/2022", "31/03/2022", "((20 250.00+5 085.00)*(35.00/100)*(30/30)", "8 867.25"},
    };
    for (int i = 0; i < 2; ++i) {
        const Block& b = blocks[i];
        SCOPED_TRACE(b.number);
        const TTraitement_detail& d = *bonus->GetDetail(i);
        QStringList amounts{QString::fromUtf8(b.gross)};
        for (int code : {701, 707, 7, 1})
            amounts << FormatAmount(d.FindLigne(code)->Montant[1]);
        EXPECT_EQ(FormatAmount(d.FindLigne(2)->Montant[1]), QString::fromUtf8(b.gross));
        // The row pattern is the block number, "Du" and the first day, the capped mark 35.00, the
        // escaped formula, then each amount, with any run of blanks between them.
        QString row = QString::fromUtf8(b.number) + QStringLiteral("\\s+Du ") + QString::fromUtf8(b.du) +
                      QStringLiteral("\\s+35\\.00\\s+") +
                      QRegularExpression::escape(QString::fromUtf8(b.formula));
        for (const QString& a : amounts)
            row += QStringLiteral("\\s+") + QRegularExpression::escape(a);
        EXPECT_EQ(MatchingLines(page, row).size(), 1) << page.toStdString();
        // The last day stands on the next line of the block, after "au".
        EXPECT_EQ(MatchingLines(page, QStringLiteral("au ") + QString::fromUtf8(b.au)).size(), 1);
    }

    // Totals of the whole bonus, not of its first period.
    QString totals = QStringLiteral("TOTAUX");
    // TOTAUX carries the bonus totals for gross, 701, 707, 7 and net in that order.
    for (int code : {2, 701, 707, 7, 1})
        totals += QStringLiteral("\\s+") + QRegularExpression::escape(FormatAmount(Total(*bonus, code)));
    EXPECT_EQ(MatchingLines(page, totals).size(), 1) << page.toStdString();
    // M gives the first period's amount here, so the net total is shown to add the second period's
    // net to it.
    EXPECT_DOUBLE_EQ(Total(*bonus, 1), M(*bonus, 1) + bonus->GetDetail(1)->FindLigne(1)->Montant[1]);
    // The net total in words, under the closing sentence.
    const QString words = AmountInWords(QStringLiteral("FR"), Total(*bonus, 1));
    ASSERT_FALSE(words.isEmpty());
    // The words may wrap over several lines, so each escaped blank is widened to any run of
    // whitespace.
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral("somme de :\\s+") +
                    QRegularExpression::escape(words).replace(QStringLiteral("\\ "), QStringLiteral("\\s+")))
                    .match(page)
                    .hasMatch())
        << words.toStdString() << "\n"
        << page.toStdString();

    EXPECT_EQ(
        MatchingLines(page, QStringLiteral("I\\.A\\.P\\.P\\s+-\\s+I\\.A\\.P\\.G\\s+-\\s+PRIME DE RENDEMENT"))
            .size(),
        1);
    for (const char* text : {"FICHE DE DECOMPTE", "LYCEE DE TEST", "EMPLOYE TEST", "Agent de test", "ORAN",
                             "05/04/2022", "LE GESTIONNAIRE", "Arrêté le présent état à la somme de :"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(text))) << text;
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Matricule :\\s+100\\b")).match(page).hasMatch());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Période du :\\s+01/01/2022\\s+au :\\s+31/03/2022"))
                    .match(page)
                    .hasMatch())
        << page.toStdString();
}

TEST_F(FicheDecompteTest, NothingPrintedWithoutTheEmployee)
{
    // An unknown matricule prints nothing; after the table is emptied, the known matricule 100
    // prints nothing either.
    PrintPages([] { PrintFicheDecompte(4242, QString(), QDate()); }, 0);
    mDb->Db().Execute(QStringLiteral("delete from bv_personne"));
    mDb->db_bv_personne.Refresh();
    PrintPages([] { PrintFicheDecompte(100, QString(), QDate()); }, 0);
    // Neither case puts a message to the operator.
    EXPECT_TRUE(mPrompter.prompter.entries.empty());
}

} // namespace
