/*
 * Converts text to the Windows-1256 code page and reports what cannot be written in it. A
 * character is kept when the page's repertoire holds it. Otherwise it is replaced by a plain form:
 * Arabic-Indic digits become 0 to 9, a short table covers letters with no usable decomposition,
 * and other characters are decomposed with non-spacing marks dropped. Every public function folds
 * the text first. Encoding then turns whatever is left over into "?", while the reporting
 * functions list those characters once each in a French message.
 */
#include "common/CodePage1256.h"

#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

#include <array>

namespace {

/// The 256 characters of the code page.
const QString& Repertoire()
{
    // Decoding the byte values 0 to 255 in order gives the page's characters, built once on first
    // use, so InCodePage is a plain search in this string.
    static const QString all = [] {
        std::array<char, 256> bytes{};
        for (size_t b = 0; b < bytes.size(); ++b)
            bytes[b] = char(b);
        QStringDecoder cp1256("windows-1256");
        return QString(cp1256.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size()))));
    }();
    return all;
}

bool InCodePage(QChar c)
{
    return Repertoire().contains(c);
}

/// Letters whose plain form is no decomposition of theirs.
const QHash<QChar, QString>& PlainLetters()
{
    static const QHash<QChar, QString> letters{
        {QChar(0x00C6), QStringLiteral("AE")}, {QChar(0x00E6), QStringLiteral("ae")},
        {QChar(0x00D0), QStringLiteral("D")},  {QChar(0x00F0), QStringLiteral("d")},
        {QChar(0x00D8), QStringLiteral("O")},  {QChar(0x00F8), QStringLiteral("o")},
        {QChar(0x00DE), QStringLiteral("TH")}, {QChar(0x00FE), QStringLiteral("th")},
        {QChar(0x00DF), QStringLiteral("ss")}, {QChar(0x0110), QStringLiteral("D")},
        {QChar(0x0111), QStringLiteral("d")},  {QChar(0x0126), QStringLiteral("H")},
        {QChar(0x0127), QStringLiteral("h")},  {QChar(0x0131), QStringLiteral("i")},
        {QChar(0x0141), QStringLiteral("L")},  {QChar(0x0142), QStringLiteral("l")},
        {QChar(0x014A), QStringLiteral("N")},  {QChar(0x014B), QStringLiteral("n")},
        {QChar(0x0166), QStringLiteral("T")},  {QChar(0x0167), QStringLiteral("t")},
    };
    return letters;
}

/// The plain form of one character the code page lacks; empty when it has none.
QString PlainForm(QChar c)
{
    // Arabic-Indic and Eastern Arabic-Indic digits (an Arabic keyboard gives them) are the
    // code page's 0 to 9.
    if ((c.unicode() >= 0x0660 && c.unicode() <= 0x0669) || (c.unicode() >= 0x06F0 && c.unicode() <= 0x06F9))
        return QString(QChar(u'0' + c.digitValue()));
    // Looked up before decomposing, because none of these letters decomposes into its plain form.
    if (const auto it = PlainLetters().constFind(c); it != PlainLetters().constEnd())
        return *it;
    // A part the page has is kept, and any other part is folded in turn. For example, U+0101
    // splits into "a" plus a non-spacing macron, which gives "a". One part with no plain form
    // makes the whole character unfoldable.
    const QString parts = c.decomposition();
    if (parts.isEmpty())
        return {};
    QString plain;
    for (const QChar d : parts) {
        if (d.category() == QChar::Mark_NonSpacing)
            continue;
        if (InCodePage(d))
            plain += d;
        else if (const QString inner = PlainForm(d); !inner.isEmpty())
            plain += inner;
        else
            return {};
    }
    return plain;
}

}  // namespace

QString FoldToCodePage1256(const QString& text)
{
    QString folded;
    folded.reserve(text.size());
    for (const QChar c : text) {
        if (InCodePage(c)) {
            folded += c;
            continue;
        }
        const QString plain = PlainForm(c);
        // A character with no plain form is kept unchanged, so that UnwritableInCodePage1256 and
        // EncodeCodePage1256 can still find it.
        folded += plain.isEmpty() ? QString(c) : plain;
    }
    return folded;
}

QString UnwritableInCodePage1256(const QString& text)
{
    // By code point, so that a character outside the basic plane is named whole.
    QString refused;
    for (const char32_t u : FoldToCodePage1256(text).toUcs4()) {
        const QString c = QString::fromUcs4(&u, 1);
        // Each refused character is listed once, in the order it first appears.
        if (!(c.size() == 1 && InCodePage(c.at(0))) && !refused.contains(c))
            refused += c;
    }
    return refused;
}

QByteArray EncodeCodePage1256(const QString& text)
{
    // By code point: a character outside the basic plane is one "?", not two.
    QString writable;
    for (const char32_t u : FoldToCodePage1256(text).toUcs4()) {
        const QString c = QString::fromUcs4(&u, 1);
        writable += c.size() == 1 && InCodePage(c.at(0)) ? c : QStringLiteral("?");
    }
    QStringEncoder cp1256("windows-1256");
    return cp1256.encode(writable);
}

QString UnwritableCharactersMessage(const QString& characters, const QString& file)
{
    QStringList named;
    // Each character is shown with its code point in upper-case hexadecimal, padded to four
    // digits: 0x3B1 gives "U+03B1", and 0x1F600 stays "U+1F600".
    for (const char32_t u : characters.toUcs4())
        named << QStringLiteral("« %1 » (U+%2)")
                     .arg(QString::fromUcs4(&u, 1), QString::number(u, 16).toUpper().rightJustified(4, QLatin1Char('0')));
    // The count chooses singular or plural wording throughout, as in "Le caractère … ne peut pas
    // être enregistré".
    const bool one = named.size() == 1;
    return QStringLiteral("%1 %2 ne %3 pas être %4 dans %5 : %6.")
        .arg(one ? QStringLiteral("Le caractère") : QStringLiteral("Les caractères"), named.join(QStringLiteral(", ")),
             one ? QStringLiteral("peut") : QStringLiteral("peuvent"),
             one ? QStringLiteral("enregistré") : QStringLiteral("enregistrés"), file,
             one ? QStringLiteral("il est refusé") : QStringLiteral("ils sont refusés"));
}
