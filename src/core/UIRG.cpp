#include "core/UIRG.h"

#include <cmath>
#include <iterator>

namespace {

using Real = long double;

// One bracket of a progressive scale: amounts above `lower` up to `upper` (inclusive) are taxed
// at `rate` percent on top of `cumul`, the tax of the brackets below as the law tables it.
struct Bracket {
    Real lower;
    Real upper;
    Real rate;
    Real cumul;
};

template <size_t N>
Real BracketTax(const Bracket (&scale)[N], Real x)
{
    for (size_t i = 0; i + 1 < N; ++i)
        if (x <= scale[i].upper)
            return (x - scale[i].lower) * scale[i].rate / 100 + scale[i].cumul;
    const Bracket& last = scale[N - 1];
    return (x - last.lower) * last.rate / 100 + last.cumul;
}

// The taxable amount in whole centimes, divided by 10. Amounts in centimes are often held a
// hair off their value (32978.02 - 2968.02 gives 30009.999999999996): the nearest centime
// comes first, so that only an amount truly below a multiple of 10 falls under it.
Real TensInCentimes(double amount)
{
    return std::nearbyint(Real(amount) * 100) / 1000;
}

// The older scales bring the amount to the nearest multiple of 10, ties to even (2505 → 2500).
Real RoundedToTen(double amount)
{
    return std::nearbyint(TensInCentimes(amount)) * 10;
}

// From 2008 on the amount is cut down to a multiple of 10 (39819.78 → 39810).
Real CutToTen(double amount)
{
    return std::trunc(TensInCentimes(amount)) * 10;
}

Real NotNegative(Real v)
{
    return v < 0 ? 0 : v;
}

// The 1998 and 1999 results are cut to one decimal.
Real CutToTenth(Real v)
{
    return std::trunc(v * 10) / 10;
}

// Monthly brackets shared by the 1994 and 1998 scales.
constexpr Bracket kScale1994[] = {
    {0, 2500, 0, 0},
    {2500, 10000, 15, 0},
    {10000, 20000, 20, 1125},
    {20000, 60000, 30, 3125},
    {60000, 160000, 40, 15125},
    {160000, 0, 50, 55125},
};

// Monthly brackets of 1999; the cumul column is the published one, not the running sum.
constexpr Bracket kScale1999[] = {
    {0, 5000, 0, 0},
    {5000, 15000, 10, 0},
    {15000, 30000, 20, 1000},
    {30000, 60000, 30, 4000},
    {60000, 160000, 35, 18000},
    {160000, 0, 40, 56000},
};

// Annual brackets of 2003.
constexpr Bracket kScale2003[] = {
    {0, 60000, 0, 0},
    {60000, 180000, 10, 0},
    {180000, 360000, 20, 12000},
    {360000, 1080000, 30, 48000},
    {1080000, 3240000, 35, 264000},
    {3240000, 9999999, 40, 1020000},
    {9999999, 0, 0, 3723999},
};

// Annual brackets of 2008.
constexpr Bracket kScale2008[] = {
    {0, 120000, 0, 0},
    {120000, 360000, 20, 0},
    {360000, 1440000, 30, 48000},
    {1440000, 9999999, 35, 372000},
    {9999999, 0, 0, 3367999.65L},
};

// Abatement of 1994 (and of 1998 for flags 0 and 1): a share of the tax within a floor and a cap.
Real Abatement1994(bool nonZeroFlag, Real tax)
{
    if (!nonZeroFlag) {
        if (tax < 1000)
            return 100;
        if (tax >= 5000)
            return 500;
        return tax * 10 / 100;
    }
    if (tax < 834)
        return 250;
    if (tax >= 4334)
        return 1300;
    return tax * 30 / 100;
}

// Monthly tax of an annual scale applied to twelve months of x.
template <size_t N>
Real AnnualScaleMonthly(const Bracket (&scale)[N], Real x)
{
    const Real y = 12 * x;
    if (y <= 0)
        return 0;
    return BracketTax(scale, y) / 12;
}

Real Tax2008(Real x)
{
    const Real tax = AnnualScaleMonthly(kScale2008, x);
    Real a = tax * 40 / 100;
    if (a < 1000)
        a = 1000;
    if (a > 1500)
        a = 1500;
    return NotNegative(tax - a);
}

}  // namespace

double IRG1994(int flag, double amount)
{
    const Real tax = BracketTax(kScale1994, RoundedToTen(amount));
    return double(NotNegative(tax - Abatement1994(flag != 0, tax)));
}

double IRG1998(int flag, double amount)
{
    const Real tax = BracketTax(kScale1994, RoundedToTen(amount));
    Real a;
    if (flag == 0 || flag == 1)
        a = Abatement1994(flag != 0, tax);
    else if (tax < 1750)
        a = 525;
    else if (tax >= 4334)
        a = 1300;
    else
        a = tax * 30 / 100;
    return double(CutToTenth(NotNegative(tax - a)));
}

double IRG1999(int flag, double amount)
{
    const Real tax = BracketTax(kScale1999, RoundedToTen(amount));
    Real a;
    if (flag != 0) {
        if (tax < 834)
            a = 250;
        else if (tax >= 4336)
            a = 1300;
        else
            a = tax * 30 / 100;
    } else {
        if (tax <= 1500)
            a = 150;
        else if (tax >= 5000)
            a = 500;
        else
            a = tax * 10 / 100;
    }
    return double(CutToTenth(NotNegative(tax - a)));
}

double IRG2003(int flag, double amount)
{
    const Real tax = AnnualScaleMonthly(kScale2003, RoundedToTen(amount));
    // 30 % (flag set) or 10 % of the tax, never below 400 / 300, never above 1500.
    Real a = tax * (flag != 0 ? 30 : 10) / 100;
    const Real floor = flag != 0 ? 400 : 300;
    if (a < floor)
        a = floor;
    else if (a > 1500)
        a = 1500;
    return double(NotNegative(tax - a));
}

double IRG2008(double amount)
{
    return double(Tax2008(CutToTen(amount)));
}

double IRG2020(int flag, double amount)
{
    const Real x = CutToTen(amount);
    Real tax;
    if (x <= 30000)
        tax = 0;
    else if (flag == 1 && x <= 39990)
        tax = (x - 30000) * 50 / 100;
    else if (flag != 1 && x <= 35000)
        tax = (x - 30000) * 80 / 100;
    else if (x <= 120000)
        tax = (x - 35000) * 30 / 100 + 4000;
    else
        tax = Tax2008(x);
    return double(NotNegative(tax));
}

double IRG2022(int flag, double amount)
{
    const Real x = CutToTen(amount);
    Real tax;
    if (x <= 30000)
        tax = 0;
    else if (x <= 40000)
        tax = (x - 20000) * 0.23L;
    else if (x <= 80000)
        tax = (x - 40000) * 0.27L + 4600;
    else if (x <= 160000)
        tax = (x - 80000) * 0.30L + 15400;
    else if (x <= 320000)
        tax = (x - 160000) * 0.33L + 39400;
    else
        tax = (x - 320000) * 0.35L + 92200;

    // Abatement of 40 % of the tax, at least 1000 and at most 1500.
    const Real a = tax * 40 / 100;
    if (a == 0)
        tax = 0;
    else if (a < 1000)
        tax -= 1000;
    else if (a < 1500)
        tax -= a;
    else
        tax -= 1500;

    // Smoothing just above the exempt threshold (wider for the flagged case: disabled workers
    // and retirees).
    if (flag == 1 && x > 30000 && x < 42500)
        tax = tax * (93.0L / 61.0L) - 81213.0L / 41.0L;
    else if (flag != 1 && x > 30000 && x < 35000)
        tax = tax * (137.0L / 51.0L) - 27925.0L / 8.0L;
    return double(NotNegative(tax));
}

double ComputeIRG(int flagA, int flagB, int year, double amount)
{
    switch (year) {
    case 1994: return IRG1994(flagB, amount);
    case 1998: return IRG1998(flagB, amount);
    case 1999: return IRG1999(flagB, amount);
    case 2003: return IRG2003(flagB, amount);
    case 2008: return IRG2008(amount);
    case 2020: return IRG2020(flagA, amount);
    default: return IRG2022(flagA, amount);
    }
}
