#pragma once
// The reference documents of the second print form: staff lists, income-tax tables, index
// grids, the grade grid, the ICR and IFC scales; and the registration of every document of
// this unit and of the bonus sheet, transfer statement and work declaration.
#include <QString>

/// Staff list of every employee in matricule order, the fourth column chosen by `kind`:
/// 0 "EMARGEMENT" (blank, for signatures), 1 social-security number, 2 mutual-insurance
/// number, 3 date of birth, 4 echelon. Any other kind prints nothing.
void PrintDiversListes(int kind);

/// Monthly income tax of every taxable amount, step 10 dinars: 30 000 to 500 000 for 2022,
/// 30 000 to 120 000 for 2020 (from 15 000 for another year).
void PrintBaremeIRG(int year);

/// Index grid of a pay-scale period (8, 9 or 10 from the catalogue): for each category of
/// the 2007 grid, its base index and salary and the points, amount and total of echelons 1
/// to 12. A cell the grid does not hold prints 0.
void PrintGrilleIndiciaire(int periode);

/// Net pay of a monthly salary on every grade of the pay model at echelons 0 to 12, for the
/// employee at the current row of the employee table.
void PrintGrilleGrades();

/// The ICR amounts of one band of the ICR grid (band 2 from the catalogue), by category and
/// section.
void PrintBaremeICR(int periode = 2);

/// The IFC scale: the formatted text of "ifc.qinf" beside the executable, shown unchanged.
/// A missing file is told to the operator.
void PrintBaremeIFC();
/// Path of the IFC scale's text.
QString BaremeIFCPath();

/// Registers with the document menu the bonus sheet (7), the staff lists (8), the tax tables
/// (9, 10), the grids and scales (11 to 14, 16; 15 when its text is installed), the transfer
/// statements (22, 23) and the work declaration (24).
void RegisterScaleAndStatementDocuments();
