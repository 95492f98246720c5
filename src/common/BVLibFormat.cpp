#include "common/BVLibFormat.h"

#include "common/Prompter.h"

#include <charconv>
#include <cmath>

double Round2(double x)
{
    // The product of a double by 100 is exact in the 64-bit mantissa of long double, so the
    // rounding sees the true binary value; nearbyintl rounds halves to even.
    const long double cents = std::nearbyintl(static_cast<long double>(x) * 100.0L);
    // The centime count is a whole number held exactly by a double: one division gives
    // the double nearest to the amount.
    return static_cast<double>(cents) / 100.0;
}

namespace {

/// Digits of |x| with two decimals, rounded half away from zero on the exact binary value
/// (as the amount patterns do). `negative` is set only when a non-zero digit is shown.
QString FixedTwoDecimals(double x, bool& negative)
{
    char buf[512];
    // 40 decimals: far below the spacing of doubles around any half-centime, so the
    // digits up to the third decimal are those of the exact value.
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::fixed, 40);
    QByteArray digits(buf, int(res.ptr - buf));
    const int dot = digits.indexOf('.');
    const bool roundUp = digits.at(dot + 3) >= '5';
    QByteArray kept = digits.left(dot) + digits.mid(dot + 1, 2);  // whole centimes
    if (roundUp) {
        int i = kept.size() - 1;
        while (i >= 0 && kept[i] == '9')
            kept[i--] = '0';
        if (i >= 0)
            kept[i] = char(kept[i] + 1);
        else
            kept.prepend('1');
    }
    negative = std::signbit(x) && kept.count('0') != kept.size();
    QString out = QString::fromLatin1(kept);
    out.insert(out.size() - 2, QLatin1Char('.'));
    return out;
}

} // namespace

QString FormatReal2(double x)
{
    if (!std::isfinite(x)) {
        ShowMessage(QStringLiteral("Nombre hors limites : %1 --> erreur fformatR")
                        .arg(QString::fromLatin1(std::isnan(x) ? "NaN" : (x > 0 ? "+INF" : "-INF"))));
        return {};
    }
    bool negative = false;
    const QString text = FixedTwoDecimals(x, negative);
    return negative ? QLatin1Char('-') + text : text;
}

QString FormatAmount(double x)
{
    if (!std::isfinite(x))
        return {};
    bool negative = false;
    QString text = FixedTwoDecimals(x, negative);
    // Group the integer part by three with plain blanks.
    for (int pos = text.size() - 3 - 3; pos > 0; pos -= 3)
        text.insert(pos, QLatin1Char(' '));
    return negative ? QLatin1Char('-') + text : text;
}

QString Trimmed(const QString& s)
{
    qsizetype first = 0;
    qsizetype last = s.size();
    while (first < last && s.at(first).unicode() <= 0x20)
        ++first;
    while (last > first && s.at(last - 1).unicode() <= 0x20)
        --last;
    return s.mid(first, last - first);
}

namespace {

QString Pad(const QString& s, int width, const QString& fill, bool left)
{
    QString out = Trimmed(s).left(qMax(width, 0));
    const QString f = fill.isEmpty() ? QStringLiteral(" ") : fill;
    while (out.size() < width)
        out = left ? f + out : out + f;
    return out;
}

} // namespace

QString PadLeft(const QString& s, int width, const QString& fill)
{
    return Pad(s, width, fill, true);
}

QString PadRight(const QString& s, int width, const QString& fill)
{
    return Pad(s, width, fill, false);
}

QString RepeatString(const QString& s, int n)
{
    return n <= 0 ? QString() : s.repeated(n);
}

QString NextToken(QString& s, QChar separator)
{
    const qsizetype p = s.indexOf(separator);
    if (p < 0) {
        QString all = s;
        s.clear();
        return all;
    }
    QString token = s.left(p);
    s = Trimmed(s.mid(p + 1));
    return token;
}

QString ReplaceAll(const QString& s, const QString& oldText, const QString& newText)
{
    if (oldText.isEmpty())
        return s;
    QString out = s;
    return out.replace(oldText, newText);
}

QString SQLQuote(const QString& s)
{
    QString inner = s;
    inner.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}
