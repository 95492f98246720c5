#pragma once
// The bank transfer statement (documents 22 and 23) and the declaration of resumption or
// non-resumption of work (document 24).
#include <QDate>
#include <QString>

/// Bank transfer statement of every employee, in name order: account and net to pay of the
/// monthly salary (kind 0), back pay (1) or performance bonus (2) computed from the stored
/// rows; an employee whose pay cannot be built is left out. Kind 3 prints without title.
void PrintEtatVirement(int kind);

/// Title of the transfer statement of a kind; empty for any other kind.
QString EtatVirementTitle(int kind);

/// Declaration of resumption or non-resumption of work of `matricule`: the employer's
/// agency and payment centre from the settings, the employee's identity, the three dates
/// printed as typed, the place and date of signature. Nothing is printed when the employee
/// is not in the employee table.
void PrintDeclarationTravail(int matricule, const QString& date1, const QString& date2, const QString& date3,
                             const QDate& faitLe, const QString& faitA);
