/*
 * Checks the number and text formatting helpers through tables of inputs and expected outputs.
 * Round2 and the amount patterns round differently: Round2 sends an exact binary half to the even
 * digit, while FormatAmount and FormatReal2 send it away from zero. Both work on the stored binary
 * value, so a decimal stored just below its half, such as 2.675, rounds down everywhere. One test
 * switches the C library and Qt to a French locale, then checks that the output still uses a point
 * and spaces.
 */
#include "common/BVLibFormat.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

#include <clocale>
#include <limits>

TEST(BVLibRound2, RoundsTheBinaryValueHalfToEven)
{
    struct Case {
        double x;
        double expected;
    };
    // 0.125 and 0.375 are exact in binary, so they are true halves and go to the even digit (0.12,
    // 0.38). 12.345 is stored just above its half and rounds up.
    const Case cases[] = {
        {0.125, 0.12},   {0.375, 0.38},     {0.625, 0.62},     {0.875, 0.88},   {1.115, 1.11},
        {2.675, 2.67},   {12.345, 12.35},   {1.005, 1.00},     {1.015, 1.01},   {0.285, 0.28},
        {-0.125, -0.12}, {-2.675, -2.67},   {-1.115, -1.11},   {0.0, 0.0},      {0.004, 0.0},
        {0.005, 0.01},   {1234.5678, 1234.57}, {99999.995, 99999.99}, {45000.0 * 0.09, 4050.0},
        {123456789.125, 123456789.12},     {123456789.375, 123456789.38},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(Round2(c.x), c.expected);
    }
}

TEST(BVLibFormat, AmountPatterns)
{
    struct Case {
        double x;
        const char* amount;
        const char* real2;
    };
    const Case cases[] = {
        {0.0, "0.00", "0.00"},
        {0.5, "0.50", "0.50"},
        {7.0, "7.00", "7.00"},
        {999.99, "999.99", "999.99"},
        {1234.5, "1 234.50", "1234.50"},
        {100000.0, "100 000.00", "100000.00"},
        {1234567.891, "1 234 567.89", "1234567.89"},
        {-1234.5, "-1 234.50", "-1234.50"},
        {-999.995, "-1 000.00", "-1000.00"},  // binary value above the half: away from zero
        {999999999999.99, "999 999 999 999.99", "999999999999.99"},
        {0.125, "0.13", "0.13"},  // an exact half goes away from zero, as the pattern does
        {2.675, "2.67", "2.67"},  // binary value just below the half
        {-0.001, "0.00", "0.00"}, // no minus sign on a zero
        {-0.0, "0.00", "0.00"},
    };
    // FormatAmount groups thousands with a space; FormatReal2 never groups. Neither writes a minus
    // sign on a result that rounds to zero.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(FormatAmount(c.x), QString::fromUtf8(c.amount));
        EXPECT_EQ(FormatReal2(c.x), QString::fromUtf8(c.real2));
    }
}

namespace {

/// Switches the C library to a French locale (decimal comma), compiling it into a
/// temporary folder when the system has not generated it. False when impossible.
bool UseFrenchLocale(const QTemporaryDir& dir)
{
    if (std::setlocale(LC_ALL, "fr_FR.UTF-8"))
        return true;
    const QString target = dir.filePath(QStringLiteral("fr_FR.UTF-8"));
    // localedef compiles the fr_FR definition in UTF-8 into dir; setting LOCPATH then makes
    // setlocale look there. A nonzero exit gives false.
    if (QProcess::execute(QStringLiteral("localedef"), {"-i", "fr_FR", "-f", "UTF-8", target}) != 0)
        return false;
    qputenv("LOCPATH", QFile::encodeName(dir.path()));
    return std::setlocale(LC_ALL, "fr_FR.UTF-8") != nullptr;
}

} // namespace

TEST(BVLibFormat, IgnoresTheUserLocale)
{
    // Copied into a std::string because the string setlocale returns may be overwritten by the
    // next setlocale call.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    const QByteArray savedLocPath = qgetenv("LOCPATH");
    QTemporaryDir dir;
    if (!UseFrenchLocale(dir))
        GTEST_SKIP() << "no French locale available";
    // Copied for the same reason: localeconv's result may be overwritten by later locale calls.
    const std::string point = std::localeconv()->decimal_point;
    const QLocale savedQt;
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    const QString amount = FormatAmount(1234567.5);
    const QString real2 = FormatReal2(-1234.25);
    // The Qt default, the C locale and LOCPATH are put back right after formatting, so the checks
    // below and later tests run under the saved settings.
    QLocale::setDefault(savedQt);
    std::setlocale(LC_ALL, saved.c_str());
    if (savedLocPath.isEmpty())
        qunsetenv("LOCPATH");
    else
        qputenv("LOCPATH", savedLocPath);
    // Confirms the switch took effect; otherwise the two format checks would prove nothing.
    EXPECT_EQ(point, ",");  // the locale in force really writes a decimal comma
    EXPECT_EQ(amount, QStringLiteral("1 234 567.50"));
    EXPECT_EQ(real2, QStringLiteral("-1234.25"));
}

TEST(BVLibFormat, NonFiniteValues)
{
    PrompterGuard g;
    // Infinity gives an empty string and one prompt ending with the error tag. NaN in FormatAmount
    // also gives an empty string but no second prompt.
    EXPECT_EQ(FormatReal2(std::numeric_limits<double>::infinity()), QString());
    ASSERT_EQ(g.prompter.entries.size(), 1u);
    EXPECT_TRUE(g.prompter.entries[0].text.endsWith(QStringLiteral(" --> erreur fformatR")));
    EXPECT_EQ(FormatAmount(std::numeric_limits<double>::quiet_NaN()), QString());
    EXPECT_EQ(g.prompter.entries.size(), 1u);
}

TEST(BVLibText, TrimmedKeepsTheNoBreakSpace)
{
    // Control characters and blanks are stripped from both ends, but U+00A0 is not.
    EXPECT_EQ(Trimmed(QStringLiteral(" \t\r\n abc \x01")), QStringLiteral("abc"));
    EXPECT_EQ(Trimmed(QStringLiteral("\u00A0abc\u00A0 ")), QStringLiteral("\u00A0abc\u00A0"));
    EXPECT_EQ(Trimmed(QStringLiteral("   ")), QString());
}

TEST(BVLibText, Padding)
{
    // PadLeft cuts a longer text to its first n characters. It pads with the repeated fill until
    // there are at least n characters, so a two-character fill can overshoot: 4 gives "abab5",
    // five characters.
    EXPECT_EQ(PadLeft("7", 2, "0"), "07");
    EXPECT_EQ(PadLeft("123", 2, "0"), "12");
    EXPECT_EQ(PadLeft("  5 ", 3, ""), "  5");
    EXPECT_EQ(PadLeft("5", 4, "ab"), "abab5");  // a long fill overshoots
    EXPECT_EQ(PadLeft("5", 0, "0"), "");
    EXPECT_EQ(PadRight("7", 3, "0"), "700");
    // PadRight trims first: " abcd " becomes "abcd", then "ab"; without the trim it would be " a".
    EXPECT_EQ(PadRight(" abcd ", 2, "."), "ab");
    EXPECT_EQ(RepeatString("ab", 3), "ababab");
    EXPECT_EQ(RepeatString("ab", 0), "");
    EXPECT_EQ(RepeatString("ab", -2), "");
}

TEST(BVLibText, NextTokenReplaceAllAndQuote)
{
    QString s = QStringLiteral("A +  B+C");
    // The token is returned as it stands, before the separator. The separator and the blanks after
    // it are removed from s, and the last call returns the remainder and empties s.
    EXPECT_EQ(NextToken(s, '+'), "A ");
    EXPECT_EQ(s, "B+C");
    EXPECT_EQ(NextToken(s, '+'), "B");
    EXPECT_EQ(s, "C");
    EXPECT_EQ(NextToken(s, '+'), "C");
    EXPECT_EQ(s, "");

    // The scan goes left to right and never rescans what it wrote, so "aaa" gives "aa".
    EXPECT_EQ(ReplaceAll("aaa", "aa", "a"), "aa");  // not overlapping, not rescanned
    EXPECT_EQ(ReplaceAll("a.b.c", ".", ".."), "a..b..c");
    EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");

    // Each single quote is doubled, then the whole text is wrapped in quotes.
    EXPECT_EQ(SQLQuote(QStringLiteral("l'école")), QStringLiteral("'l''école'"));
    EXPECT_EQ(SQLQuote(""), "''");
    EXPECT_EQ(SQLQuote("''"), "''''''");
}
