#pragma once
// The bonus calculation sheet (document 7): for one employee, the performance bonus worked
// out period by period with its formula in figures, the deductions, the net and the totals.
#include <QDate>
#include <QString>

/// The formula of one period as printed: "((" base "+" IEP ")*(" mark "/100)*(" days
/// "/30)", amounts and mark in the grouped amount format, the days as an integer, no blanks
/// around the operators.
QString DecompteText(double base, double iep, double note, int days);

/// Prints the bonus calculation sheet of `matricule` from its stored (or default) bonus.
/// Nothing is printed when the employee table is empty or the employee is not in it.
void PrintFicheDecompte(int matricule, const QString& faitA, const QDate& faitLe);
