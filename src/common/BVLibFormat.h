#pragma once
// Amounts and text helpers shared by every unit: the two fixed amount formats, rounding to
// centimes, SQL string literals and small text chores. Numbers are always written in the C
// locale ("." as decimal separator), whatever the user's locale.
#include <QChar>
#include <QString>

/// Rounds an amount to centimes: x × 100 taken exactly (80-bit extended precision) and
/// rounded to the nearest integer, an exact half going to the even neighbour
/// (0.125 → 0.12, 0.375 → 0.38, 2.675 → 2.67 since its binary value lies below the half).
double Round2(double x);

/// Amount as printed on documents and pay grids: pattern "### ### ### ### ##0.00", two
/// decimals, digits grouped by three with plain blanks (1234567.5 → "1 234 567.50").
/// No leading blanks. Empty for a value that is not a finite number.
QString FormatAmount(double x);

/// Amount for editing, storing as text and SQL: pattern "############0.00", two decimals,
/// no grouping (1234.5 → "1234.50"). A value that is not a finite number is reported in a
/// message box and gives empty text.
QString FormatReal2(double x);

/// Text with the characters up to U+0020 removed at both ends (blanks and control
/// characters; a no-break space is kept).
QString Trimmed(const QString& s);

/// `s` trimmed, cut to `width` characters, then `fill` (a blank when empty) put in front
/// while shorter than `width` (a fill of several characters may overshoot).
QString PadLeft(const QString& s, int width, const QString& fill = QStringLiteral(" "));
/// Same as PadLeft with `fill` appended at the end.
QString PadRight(const QString& s, int width, const QString& fill = QStringLiteral(" "));
/// `s` repeated `n` times; empty for n <= 0.
QString RepeatString(const QString& s, int n);
/// Takes the text before the first `separator` out of `s`: returns it untrimmed and leaves
/// in `s` the text after the separator, trimmed. Without separator returns `s` whole and
/// empties it ("A+B+C" → "A", leaving "B+C").
QString NextToken(QString& s, QChar separator);
/// Every occurrence of `oldText` replaced by `newText`, left to right, without rescanning
/// what was inserted; an empty `oldText` leaves `s` unchanged.
QString ReplaceAll(const QString& s, const QString& oldText, const QString& newText);
/// SQL string literal: `s` between single quotes with inner quotes doubled.
QString SQLQuote(const QString& s);
