#pragma once
// Amounts in words, in French or in Arabic, in dinars and centimes, as the settlement
// statements print them. The French speller follows French usage (VINGT ET UN,
// QUATRE-VINGT-UN, DEUX CENTS but DEUX CENT CINQ, DEUX MILLIONS); the Arabic speller
// follows the office's fixed rules.
#include <QString>

/// The amount spelled in words in the language `language` ("AR", compared upper-cased,
/// gives Arabic; any other code French). A negative amount, a value that is not a finite
/// number, and amounts of 10^12 dinars or more give empty text.
QString AmountInWords(const QString& language, double amount);

/// French words of the amount rounded to centimes, upper-case, joined by single blanks,
/// then "DA, " + the two centime digits + " CTS" (1234.5 → "MILLE DEUX CENT TRENTE-QUATRE
/// DA, 50 CTS"; 0.4 → "ZERO DA, 40 CTS"). Empty outside 0 ≤ amount < 10^12.
QString FrenchAmountInWords(double amount);

/// Arabic words of the amount rounded to centimes, groups joined by " و", then
/// " دج ، و " + the two centime digits + " سنتيــم ". The table words keep their own
/// leading blank. Empty outside 0 ≤ amount < 10^12.
QString ArabicAmountInWords(double amount);

/// Arabic words of a number from 0 to 999: hundreds first, then units before tens, joined
/// by " و" (125 → " مئة و خمسـة و عشرون"); empty for 0 and outside 0..999.
QString ArabicNumberWords(int n);
