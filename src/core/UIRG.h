#pragma once
// Monthly income tax on salaries (IRG): the seven legal scales and their abatements.

/// Monthly income tax of a taxable amount (dinars) under the scale of `year`.
/// 1994, 1998, 1999 and 2003 take `flagB`; 2020 and 2022 take `flagA`; 2008 takes no flag.
/// Any other year (0 included) uses the 2022 scale. Amounts of 0 or below give 0.
double ComputeIRG(int flagA, int flagB, int year, double amount);

/// The scales one by one (the same rules as ComputeIRG for that year).
double IRG1994(int flag, double amount);
double IRG1998(int flag, double amount);
double IRG1999(int flag, double amount);
double IRG2003(int flag, double amount);
double IRG2008(double amount);
double IRG2020(int flag, double amount);
double IRG2022(int flag, double amount);
