#include "common/BVLibWords.h"

#include "common/BVLibFormat.h"

#include <QStringList>

#include <array>
#include <cmath>
#include <optional>

namespace {

// Amounts of 10^12 dinars and more have no group word in either language.
constexpr double WordsLimit = 1e12;

/// Integer digits and the two centime digits of an amount rounded to centimes.
struct AmountDigits {
    QString integer;
    QString centimes;
};

/// The digits of an amount from 0 to below 10^12 dinars once rounded; nothing otherwise
/// (negative, not a finite number, or too large for the four groups).
std::optional<AmountDigits> SplitAmount(double amount)
{
    if (!std::isfinite(amount) || amount < 0.0 || amount >= WordsLimit)
        return std::nullopt;
    const QString s = Trimmed(FormatReal2(amount));
    const qsizetype dot = s.indexOf(QLatin1Char('.'));
    AmountDigits digits{s.left(dot), dot < 0 ? QStringLiteral("00") : s.mid(dot + 1, 2)};
    if (digits.integer.size() > 12)  // 999999999999.995 rounds up to 10^12
        return std::nullopt;
    return digits;
}

/// Value of the three-digit group `index` (0 = units) of a string of integer digits.
int DigitGroup(const QString& digits, int index)
{
    const qsizetype end = digits.size() - 3 * qsizetype(index);
    if (end <= 0)
        return 0;
    const qsizetype start = qMax<qsizetype>(0, end - 3);
    return digits.mid(start, end - start).toInt();
}

// ---- French -------------------------------------------------------------------------

const std::array<const char*, 20> FrenchUnits = {
    "",     "UN",     "DEUX",   "TROIS",    "QUATRE", "CINQ",  "SIX",      "SEPT",     "HUIT",     "NEUF",
    "DIX",  "ONZE",   "DOUZE",  "TREIZE",   "QUATORZE", "QUINZE", "SEIZE", "DIX-SEPT", "DIX-HUIT", "DIX-NEUF",
};

// The tens from 20 to 60; 70-79 are SOIXANTE with 10-19, 80-99 QUATRE-VINGT with 0-19.
const std::array<const char*, 7> FrenchTens = {"", "", "VINGT", "TRENTE", "QUARANTE", "CINQUANTE", "SOIXANTE"};

const std::array<const char*, 4> FrenchGroupWords = {"", "MILLE", "MILLION", "MILLIARD"};

/// Words of 1 to 99: tens and units joined by a hyphen, by ET for one (and for 71);
/// QUATRE-VINGTS takes its S only when nothing follows it and `plural` allows it.
QString FrenchBelowHundred(int v, bool plural)
{
    if (v < 20)
        return QLatin1String(FrenchUnits[v]);
    if (v >= 80) {
        const QString eighty = QStringLiteral("QUATRE-VINGT");
        if (v == 80)
            return plural ? eighty + QLatin1Char('S') : eighty;
        return eighty + QLatin1Char('-') + QLatin1String(FrenchUnits[v - 80]);
    }
    const int tens = qMin(v / 10, 6);
    const int rest = v - 10 * tens;
    const QString ten = QLatin1String(FrenchTens[tens]);
    if (rest == 0)
        return ten;
    if (rest == 1 || rest == 11)
        return ten + QStringLiteral(" ET ") + QLatin1String(FrenchUnits[rest]);
    return ten + QLatin1Char('-') + QLatin1String(FrenchUnits[rest]);
}

/// Words of one group (1 to 999). CENT is multiplied without S when a number follows it
/// (DEUX CENT CINQ) and, like QUATRE-VINGT, stays without S before MILLE, which is a
/// numeral (`beforeMille`); before MILLION and MILLIARD, which are nouns, the S stays.
QStringList FrenchGroup(int v, bool beforeMille)
{
    QStringList words;
    const int hundreds = v / 100;
    const int rest = v % 100;
    if (hundreds > 0) {
        if (hundreds > 1)
            words << QLatin1String(FrenchUnits[hundreds]);
        words << (hundreds > 1 && rest == 0 && !beforeMille ? QStringLiteral("CENTS") : QStringLiteral("CENT"));
    }
    if (rest > 0)
        words << FrenchBelowHundred(rest, !beforeMille);
    return words;
}

// ---- Arabic -------------------------------------------------------------------------

struct ArabicWord {
    int value;
    const char16_t* word;
};

const std::array<ArabicWord, 36> ArabicTable = {{
    {900, u" تسعمائة"},
    {800, u" ثمانمائة"},
    {700, u" سبعمائة"},
    {600, u" ستمائة"},
    {500, u" خمسمائة"},
    {400, u" اربعمائة"},
    {300, u" ثلاثمائة"},
    {200, u" مئتان"},
    {100, u" مئة"},
    {90, u" تسعون"},
    {80, u" ثمانون"},
    {70, u" سبعون"},
    {60, u" ستون"},
    {50, u" خمسون"},
    {40, u" اربعون"},
    {30, u" ثلاثون"},
    {20, u" عشرون"},
    {19, u" تسعة عشر"},
    {18, u" ثمانيـة عشر"},
    {17, u" سبعة عشر"},
    {16, u" ستة عشر"},
    {15, u" خمسـة عشر"},
    {14, u" اربعـة عشر"},
    {13, u" ثلاثـة عشر"},
    {12, u" اثنا عشرة"},
    {11, u" احدى عشرة"},
    {10, u" عشر"},
    {9, u" تسعة"},
    {8, u" ثمانيـة"},
    {7, u" سبعة"},
    {6, u" ستة"},
    {5, u" خمسـة"},
    {4, u" اربعـة"},
    {3, u" ثلاثـة"},
    {2, u" اثنان"},
    {1, u" واحـد"},
}};

const QString ArabicJoiner = QStringLiteral(" و");

/// The tens are said after their units (25 → five and twenty).
bool SaidAfterUnits(int v)
{
    return v >= 20 && v <= 90 && v % 10 == 0;
}

/// Group words of the milliards, millions and thousands: singular, dual, plural and
/// accusative singular.
const std::array<std::array<const char16_t*, 4>, 3> ArabicGroupWords = {{
    {u" مليار", u" ملياران", u" ملاييـر", u" مليارا"},
    {u" مليون", u" مليونان", u" ملاييـن", u" مليونا"},
    {u"الف", u" الفان", u" الاف", u" الفا"},
}};

/// Form of a group word after the count `v` (3 or more): by its last two digits.
QString ArabicGroupWord(int group, int v)
{
    const int d = v % 100;
    const int form = d <= 1 ? 0 : d == 2 ? 1 : d <= 10 ? 2 : 3;
    return QString::fromUtf16(ArabicGroupWords[group][form]);
}

} // namespace

QString ArabicNumberWords(int n)
{
    if (n < 0 || n > 999)
        return {};
    QString result;
    for (const ArabicWord& entry : ArabicTable) {
        if (n < entry.value)
            continue;
        QString part;
        if (SaidAfterUnits(entry.value)) {
            part = ArabicNumberWords(n - entry.value);
            if (!part.isEmpty())
                part += ArabicJoiner;
            part += QString::fromUtf16(entry.word);
            n = 0;
        } else {
            part = QString::fromUtf16(entry.word);
            n -= entry.value;
        }
        result = result.isEmpty() ? part : result + ArabicJoiner + part;
        if (n == 0)
            break;
    }
    return result;
}

QString FrenchAmountInWords(double amount)
{
    const std::optional<AmountDigits> split = SplitAmount(amount);
    if (!split)
        return {};
    const AmountDigits& digits = *split;
    QStringList words;
    for (int group = 3; group >= 0; --group) {
        const int v = DigitGroup(digits.integer, group);
        if (v == 0)
            continue;
        // One thousand is MILLE alone; MILLE never takes an S, MILLION and MILLIARD do
        // from two.
        if (group == 1 && v == 1) {
            words << QLatin1String(FrenchGroupWords[1]);
            continue;
        }
        words << FrenchGroup(v, group == 1);
        if (group > 0)
            words << QLatin1String(FrenchGroupWords[group]) + (group > 1 && v > 1 ? QStringLiteral("S") : QString());
    }
    if (words.isEmpty())
        words << QStringLiteral("ZERO");
    return words.join(QLatin1Char(' ')) + QStringLiteral(" DA, ") + digits.centimes + QStringLiteral(" CTS");
}

QString ArabicAmountInWords(double amount)
{
    const std::optional<AmountDigits> split = SplitAmount(amount);
    if (!split)
        return {};
    const AmountDigits& digits = *split;
    QStringList parts;
    // Milliards, millions, thousands (index 0..2 of the group words), then the units.
    for (int group = 3; group >= 0; --group) {
        const int v = DigitGroup(digits.integer, group);
        if (v == 0)
            continue;
        if (group == 0) {
            parts << ArabicNumberWords(v);
            continue;
        }
        const int word = 3 - group;
        if (v == 1 || v == 2) {
            parts << QString::fromUtf16(ArabicGroupWords[word][v - 1]);
            continue;
        }
        QString groupWord = ArabicGroupWord(word, v);
        if (!groupWord.startsWith(QLatin1Char(' ')))
            groupWord.prepend(QLatin1Char(' '));
        parts << ArabicNumberWords(v) + groupWord;
    }
    const QString text = parts.isEmpty() ? QStringLiteral(" صـــفر") : parts.join(ArabicJoiner);
    return text + QStringLiteral(" دج ، و ") + digits.centimes + QStringLiteral(" سنتيــم ");
}

QString AmountInWords(const QString& language, double amount)
{
    if (language.toUpper() == QLatin1String("AR"))
        return ArabicAmountInWords(amount);
    return FrenchAmountInWords(amount);
}
