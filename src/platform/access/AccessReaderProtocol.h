#pragma once
// What the reading program (velmora_access_reader) tells the program that started it: one line
// per event on its standard output, UTF-8, its text escaped so that it stays on its line
// ("\\" for a backslash, "\n" and "\r" for line breaks):
//   "avance <table> <tables> <tableRows> <rows> <totalRows> <table name>"  progress;
//   "erreur <reason>"  the reading failed (the program then ends with status 1);
//   "fin"              the working database is written (status 0).
// Any other line is ignored.
#include <QByteArray>
#include <QString>

namespace access_reader
{

inline const QString kProgress = QStringLiteral("avance");
inline const QString kError = QStringLiteral("erreur");
inline const QString kDone = QStringLiteral("fin");

inline QString Escaped(QString text)
{
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    text.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return text;
}

inline QString Unescaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\\') || i + 1 == text.size()) {
            out += c;
            continue;
        }
        const QChar next = text[++i];
        out += next == QLatin1Char('n') ? QChar(QLatin1Char('\n'))
               : next == QLatin1Char('r') ? QChar(QLatin1Char('\r'))
                                          : next;
    }
    return out;
}

/// One line: the word, then the escaped text after a blank when there is one.
inline QByteArray Line(const QString& word, const QString& text = {})
{
    return (text.isEmpty() ? word : word + QLatin1Char(' ') + Escaped(text)).toUtf8() + '\n';
}

} // namespace access_reader
