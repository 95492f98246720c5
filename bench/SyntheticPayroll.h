#pragma once
#include <QString>

/// Builds a payroll database of `employees` synthetic employees from the template: grades
/// drawn from the template's visible grades, echelons 1 to 12, family situations with
/// children and their birth dates, bank accounts. The same seed gives the same database.
bool GenerateSyntheticPayroll(const QString& templatePath, const QString& target, int employees,
                              unsigned seed, QString* error = nullptr);

/// Stores, in one transaction, a computation of each kind for every employee of `file`: the
/// monthly salary of June 2024 (situation 0, one pay-scale period), a back pay from
/// 01/01/2023 to 31/05/2024 (situations 1 and 2 with their situation rows, two periods) and
/// the bonus of the second quarter of 2024 (situation 3), with packed lines of the
/// template's pay items and the pay-kind flags set. The same seed gives the same rows.
bool StoreSyntheticComputations(const QString& file, unsigned seed, QString* error = nullptr);
