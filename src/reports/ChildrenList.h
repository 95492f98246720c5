#pragma once
// The children's age control list (document 6): the employees who have children under 6
// years, or over 17 or 21 years, with the number of such children, so that the family
// allowances can be reviewed.
#include <QDate>
#include <QString>

/// One choice of the list.
struct TControleAgeChoix {
    int Age = 0;       ///< age limit in years
    QString Operator;  ///< ">" born after the cut-off (younger), "<" born before it (older)
    QString SousTitre; ///< subtitle of the list
    QString Colonne;   ///< heading of the count
};

/// The choice of index 0 (under 6), 1 (over 17) or 2 (over 21); nullptr for another index.
const TControleAgeChoix* ControleAgeChoix(int index);

/// Birth date that separates the children younger than `age` years today (born after it)
/// from the older ones (born before it, `older`): the date `age` years before today. On a
/// day that no birth date reaches in whole years (29 February), the children born up to the
/// day before the first younger birth date count as older.
QDate ControleAgeCutOff(int age, bool older);

/// The list's query for a choice; empty for an unknown index.
QString ControleAgeSQL(int index);

/// Prints the list of a choice, in matricule order, numbered from 1. An unknown index
/// prints nothing; a list that cannot be read is reported to the operator.
void PrintControleAge(int index);
