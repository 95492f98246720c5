#pragma once
// The statements of an employee's net pay from the monthly salary, with the bonus folded in
// on request: the annual statement that a family produces for each earning member
// (documents 3 and 4) and the statement of monthly and annual net pay with an employment
// certificate, for a bank (document 5). Each reports the net without the family
// allowances (total line 1 less total line 6), the family allowances (line 6) and the net.
#include <QDate>
#include <QString>

/// Annual statement: each amount of the month times twelve. `kind` 0 titles it "BOURSES
/// NATIONALES", 1 "RELEVE ANNUEL DES EMOLUMENTS". `avecPrime` 1 adds the bonus. Nothing is
/// printed for a matricule that is not in the employee table.
void PrintReleveAnnuel(int matricule, int kind, const QString& faitA, const QDate& faitLe, int avecPrime);

/// Statement of monthly and annual net pay with the employment certificate (birth, grade,
/// recruitment date, permanent or temporary post). Nothing is printed for a matricule that
/// is not in the employee table.
void PrintReleveEmoluments(int matricule, const QString& faitA, int avecPrime, const QDate& faitLe);

/// Registers the statements (documents 3, 4 and 5) and the children's age control list
/// (document 6) with the document menu.
void RegisterReleveDocuments();
