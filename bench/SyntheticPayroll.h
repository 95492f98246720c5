#pragma once
#include <QString>

/// Builds a payroll database of `employees` synthetic employees from the template: grades
/// drawn from the template's visible grades, echelons 1 to 12, family situations with
/// children and their birth dates, bank accounts. The same seed gives the same database.
bool GenerateSyntheticPayroll(const QString& templatePath, const QString& target, int employees,
                              unsigned seed, QString* error = nullptr);
