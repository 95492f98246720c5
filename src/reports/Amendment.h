#pragma once
// The amendment sheet: for one employee, the new and the former administrative situation
// side by side and, for every pay item, the new amount, the former amount and the monthly
// difference, from a comparison computation (pay type 3).
#include <QDate>
#include <QString>

class TQRLabel;
class TQRMemo;
class TTraitement;
class TTraitement_detail;

/// Prints the amendment sheet of `traitement`, a comparison computation (new amounts in
/// column 1, former in column 2, difference in column 3), or, when it is null, of a
/// comparison built here for `matricule` over the month (`annee`, `mois`) from its stored
/// situations. The bonus items are applied for the print and their previous status put
/// back afterwards, so a computation shown on a screen keeps its amounts. Nothing is
/// printed when the employee table is empty, the employee is not in it or no computation
/// can be built.
void PrintFicheModificative(TTraitement* traitement, int matricule, int annee, int mois, const QDate& faitLe,
                            const QString& faitA);

/// Fills one section of the sheet from `detail`: the lines of codes S01..S99 whose new amount
/// is not 0 (caption, new, former and difference amounts), a dashed rule, then "TOTAL " +
/// title and the three amounts of the section total (line S), which counts every line.
void ListRubriquesComparaison(const TTraitement_detail& detail, int section, const QString& title,
                              TQRMemo* captions, TQRMemo* nouveau, TQRMemo* ancien, TQRMemo* difference);

/// Sets both labels bold when their captions differ (upper-cased and trimmed).
void MarkChangedCaption(TQRLabel* a, TQRLabel* b);
