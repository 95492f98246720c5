#include "core/UIRG.h"

#include <gtest/gtest.h>

namespace {

struct IrgCase {
    int year;
    int flag;  // passed as the year's own flag (flagA for 2020/2022, flagB before)
    double amount;
    double tax;
};

double Tax(const IrgCase& c)
{
    const bool flagA = c.year != 1994 && c.year != 1998 && c.year != 1999 && c.year != 2003;
    return ComputeIRG(flagA ? c.flag : 0, flagA ? 0 : c.flag, c.year, c.amount);
}

}  // namespace

TEST(IRG, ScalesAgainstWorkedFigures)
{
    const IrgCase cases[] = {
        // 2022: cut to a multiple of 10, 40 % abatement within [1000, 1500], smoothing under 35000.
        {2022, 0, 30009, 0},
        {2022, 0, 30000, 0},
        {2022, 0, 40000, 3100},
        {2022, 0, 39819.78, 3056.30},
        {2022, 0, 35000, 2070},         // 3450 - 40 % (1380), first amount without smoothing
        {2022, 0, 30010, 7.7102941176},  // (2302.3 - 1000) x 137/51 - 27925/8
        // Tax-office examples for the 2022 scale.
        {2022, 0, 50000, 5800},
        {2022, 0, 60000, 8500},
        {2022, 0, 150000, 34900},
        {2022, 0, 500000, 153700},       // (500000 - 320000) x 35 % + 92200 - 1500
        // Flag 1 (disabled workers, retirees): smoothing up to 42500.
        {2022, 1, 40000, 2745.4246301},  // 3100 x 93/61 - 81213/41
        {2022, 1, 42500, 3775},          // 4600 + 2500 x 27 % - 1500, no smoothing from 42500
        // Any year not listed uses 2022.
        {0, 0, 40000, 3100},
        {2005, 0, 50000, 5800},
        // 2020.
        {2020, 0, 35000, 4000},
        {2020, 0, 35010, 4003},
        {2020, 0, 30000, 0},
        {2020, 0, 120000, 29500},
        {2020, 0, 120010, 29503.5},      // the 2008 scale on 120010
        {2020, 1, 39990, 4995},
        {2020, 1, 40000, 5500},
        // 2008: annual brackets on twelve months, abatement 40 % within [1000, 1500].
        {2008, 0, 10000, 0},
        {2008, 0, 40000, 5500},
        {2008, 0, 20000, 1000},          // 2000 a month, abatement raised to 1000
        {2008, 0, 1000000, 279166.6375}, // above the last bracket: 3367999.65 / 12 - 1500
        // 1994 / 1998: nearest multiple of 10, ties to even.
        {1994, 0, 10005, 1012.5},        // 10000: 1125 - 112.5
        {1994, 0, 10015, 1016.1},        // 10020: 1129 - 112.9
        {1994, 0, 9990, 1011.15},
        {1994, 0, 2505, 0},
        {1994, 1, 10000, 787.5},         // 1125 - 30 %
        {1998, 0, 9990, 1011.1},         // cut to one decimal
        {1998, 2, 10000, 600},           // 1125 - 525
        {1998, 2, 20000, 2187.5},        // 3125 - 30 %
        {1998, 2, 30000, 4825},          // 6125 - 1300
        // 1999.
        {1999, 0, 70000, 21000},
        {1999, 0, 16000, 1050},          // 1200 - 150
        {1999, 0, 20000, 1800},          // 2000 - 10 %
        {1999, 1, 30010, 2802.1},        // 4003 - 30 %
        // 2003: annual brackets; abatement 10 % (flag 0) or 30 %, floor 300 / 400, cap 1500.
        {2003, 0, 20000, 1700},
        {2003, 1, 20000, 1400},
        {2003, 0, 100000, 24000},
        {2003, 0, 5000, 0},
    };
    for (const IrgCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << " flag " << c.flag << " amount " << c.amount);
        EXPECT_NEAR(Tax(c), c.tax, 1e-6);
    }
}

TEST(IRG, NothingOnZeroOrNegativeAmounts)
{
    for (int year : {0, 1994, 1998, 1999, 2003, 2008, 2020, 2022})
        for (int flag : {0, 1, 2})
            for (double amount : {0.0, -0.01, -100000.0}) {
                SCOPED_TRACE(testing::Message() << year << " " << flag << " " << amount);
                EXPECT_EQ(ComputeIRG(flag, flag, year, amount), 0.0);
            }
}

TEST(IRG, ScaleOf2022IsContinuousAtItsThresholds)
{
    // The smoothing exists to avoid a jump at the exempt threshold and at 35000.
    EXPECT_NEAR(IRG2022(0, 30010), 7.71, 0.01);
    EXPECT_LT(IRG2022(0, 34990), IRG2022(0, 35000));
    EXPECT_NEAR(IRG2022(0, 34990), IRG2022(0, 35000), 5);
}

TEST(IRG, TaxableAmountIsTakenInWholeCentimesBeforeTheCut)
{
    // Differences of amounts in centimes often land a hair below the true value: 32978.02 -
    // 2968.02 is held as 30009.999999999996. The amount is the nearest centime first, so
    // only an amount truly below the next ten is cut down.
    const IrgCase cases[] = {
        {2022, 0, 32978.02 - 2968.02, 7.7102941176},  // 30010
        {2022, 0, 30009.996, 7.7102941176},           // 30010.00
        {2022, 0, 30009.994, 0},                      // 30009.99: cut to 30000
        {2022, 1, 40009.999999999996, 2749.5410236},  // (10 x 27 % + 4600 - 1500) x 93/61 - 81213/41
        {2020, 0, 35009.999999999996, 4003},          // 35010
        {2008, 0, 40009.999999999996, 5503},          // (480120 - 360000) x 30 % + 48000 = 84036 a year
        {1999, 0, 16004.999999999998, 1050},          // nearest ten of 16005.00: 16000 (ties to even)
        {1994, 0, 10014.999999999998, 1016.1},        // nearest ten of 10015.00: 10020
    };
    for (const IrgCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << " flag " << c.flag << " amount " << c.amount);
        EXPECT_NEAR(Tax(c), c.tax, 1e-6);
    }
}
