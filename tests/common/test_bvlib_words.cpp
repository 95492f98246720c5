/*
 * Checks how amounts are spelled in words in French and Arabic. Each amount is rounded to the
 * centime first, and its centimes are written as two digits after the whole part. Case pairs an
 * amount with its expected text. ArabicSuffix builds the fixed tail that follows every Arabic
 * amount. AmountInWords chooses the language from a code and returns an empty string for amounts
 * it cannot spell.
 */
#include "common/BVLibWords.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct Case {
    double amount;
    const char* words;
};

// The two-digit centimes sit between fixed words, with leading and trailing blanks exactly as the
// spelling writes them.
QString ArabicSuffix(const char* centimes)
{
    return QStringLiteral(" دج ، و ") + QLatin1String(centimes) + QStringLiteral(" سنتيــم ");
}

} // namespace

TEST(AmountInWordsFrench, FrenchUsage)
{
    // ET joins UN or ONZE in 21, 31, 61 and 71; other compounds below a hundred take hyphens.
    // QUATRE-VINGT and CENT take an S only when nothing follows, so 80000 drops it before MILLE
    // but 80000000 keeps it before MILLIONS. MILLE never changes, while MILLION and MILLIARD take
    // an S from two upward, and here also after VINGT ET UN. Rounding comes first: 12.345 gives 35
    // CTS.
    const Case cases[] = {
        {0.0, "ZERO DA, 00 CTS"},
        {0.4, "ZERO DA, 40 CTS"},
        {0.005, "ZERO DA, 01 CTS"},  // rounded to the centime first
        {12.345, "DOUZE DA, 35 CTS"},
        {1.0, "UN DA, 00 CTS"},
        {17.0, "DIX-SEPT DA, 00 CTS"},
        {21.0, "VINGT ET UN DA, 00 CTS"},
        {22.0, "VINGT-DEUX DA, 00 CTS"},
        {31.0, "TRENTE ET UN DA, 00 CTS"},
        {61.0, "SOIXANTE ET UN DA, 00 CTS"},
        {70.0, "SOIXANTE-DIX DA, 00 CTS"},
        {71.0, "SOIXANTE ET ONZE DA, 00 CTS"},
        {72.0, "SOIXANTE-DOUZE DA, 00 CTS"},
        {80.0, "QUATRE-VINGTS DA, 00 CTS"},
        {81.0, "QUATRE-VINGT-UN DA, 00 CTS"},
        {91.0, "QUATRE-VINGT-ONZE DA, 00 CTS"},
        {99.0, "QUATRE-VINGT-DIX-NEUF DA, 00 CTS"},
        {100.0, "CENT DA, 00 CTS"},
        {101.0, "CENT UN DA, 00 CTS"},
        {180.0, "CENT QUATRE-VINGTS DA, 00 CTS"},
        {200.0, "DEUX CENTS DA, 00 CTS"},
        {205.0, "DEUX CENT CINQ DA, 00 CTS"},
        {280.0, "DEUX CENT QUATRE-VINGTS DA, 00 CTS"},
        {1000.0, "MILLE DA, 00 CTS"},
        {1234.5, "MILLE DEUX CENT TRENTE-QUATRE DA, 50 CTS"},
        {2000.0, "DEUX MILLE DA, 00 CTS"},
        {21000.0, "VINGT ET UN MILLE DA, 00 CTS"},
        {80000.0, "QUATRE-VINGT MILLE DA, 00 CTS"},  // no S before MILLE
        {80080.0, "QUATRE-VINGT MILLE QUATRE-VINGTS DA, 00 CTS"},  // the S only where nothing follows
        {100000.0, "CENT MILLE DA, 00 CTS"},
        {200000.0, "DEUX CENT MILLE DA, 00 CTS"},
        {201000.0, "DEUX CENT UN MILLE DA, 00 CTS"},
        {200200.0, "DEUX CENT MILLE DEUX CENTS DA, 00 CTS"},
        {1200000.0, "UN MILLION DEUX CENT MILLE DA, 00 CTS"},
        {1000000.0, "UN MILLION DA, 00 CTS"},
        {1000001.0, "UN MILLION UN DA, 00 CTS"},
        {1001000.0, "UN MILLION MILLE DA, 00 CTS"},
        {2000000.0, "DEUX MILLIONS DA, 00 CTS"},
        {80000000.0, "QUATRE-VINGTS MILLIONS DA, 00 CTS"},  // MILLION is a noun: the S stays
        {200000000.0, "DEUX CENTS MILLIONS DA, 00 CTS"},
        {280000000.0, "DEUX CENT QUATRE-VINGTS MILLIONS DA, 00 CTS"},
        {21767823.35, "VINGT ET UN MILLIONS SEPT CENT SOIXANTE-SEPT MILLE HUIT CENT VINGT-TROIS DA, 35 CTS"},
        {1000000000.0, "UN MILLIARD DA, 00 CTS"},
        {2000000000.0, "DEUX MILLIARDS DA, 00 CTS"},
        {999999999999.99, "NEUF CENT QUATRE-VINGT-DIX-NEUF MILLIARDS NEUF CENT QUATRE-VINGT-DIX-NEUF MILLIONS "
                          "NEUF CENT QUATRE-VINGT-DIX-NEUF MILLE NEUF CENT QUATRE-VINGT-DIX-NEUF DA, 99 CTS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        // Compared as std::string, a type gtest prints readably when a case fails.
        EXPECT_EQ(FrenchAmountInWords(c.amount).toStdString(), c.words);
    }
}

TEST(AmountInWordsArabic, NumbersBelowAThousand)
{
    struct NumberCase {
        int n;
        const char* words;
    };
    // Only 1 to 999 are spelled; 0, 1000 and −1 give an empty string. Each result starts with a
    // blank, and units come before tens, as 25 shows.
    const NumberCase cases[] = {
        {0, ""},
        {1, " واحـد"},
        {2, " اثنان"},
        {10, " عشر"},
        {11, " احدى عشرة"},
        {12, " اثنا عشرة"},
        {18, " ثمانيـة عشر"},
        {20, " عشرون"},
        {25, " خمسـة و عشرون"},  // units before tens
        {110, " مئة و عشر"},
        {125, " مئة و خمسـة و عشرون"},
        {200, " مئتان"},
        {999, " تسعمائة و تسعة و تسعون"},
        {1000, ""},
        {-1, ""},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(ArabicNumberWords(c.n), QString::fromUtf8(c.words));
    }
}

TEST(AmountInWordsArabic, GroupsAndTheirWordForms)
{
    // Zero is spelled as a word here, unlike in ArabicNumberWords. The word for each group changes
    // with the number in front of it, as the case comments say.
    const Case cases[] = {
        {0.0, " صـــفر"},
        {1.0, " واحـد"},
        {1000.0, "الف"},
        {1001.0, "الف و واحـد"},
        {1234.0, "الف و مئتان و اربعـة و ثلاثون"},
        {2000.0, " الفان"},                      // dual alone
        {3000.0, " ثلاثـة الاف"},                // plural after 3 to 10
        {11000.0, " احدى عشرة الفا"},            // accusative singular after 11 to 99
        {100000.0, " مئة الف"},                  // singular after a round hundred, one blank put in
        {102000.0, " مئة و اثنان الفان"},        // the form follows the last two digits
        {1000000.0, " مليون"},
        {15000000.0, " خمسـة عشر مليونا"},
        {21767823.0, " واحـد و عشرون مليونا و سبعمائة و سبعة و ستون الفا و ثمانمائة و ثلاثـة و عشرون"},
        {2000000000.0, " ملياران"},
        {5000000000.0, " خمسـة ملاييـر"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        // Every whole amount carries the tail with "00" centimes.
        EXPECT_EQ(ArabicAmountInWords(c.amount), QString::fromUtf8(c.words) + ArabicSuffix("00"));
    }
    EXPECT_EQ(ArabicAmountInWords(1234.5), QStringLiteral("الف و مئتان و اربعـة و ثلاثون") + ArabicSuffix("50"));
    // Rounded to the centime as in French: 12.345 gives 35 centimes.
    EXPECT_EQ(ArabicAmountInWords(12.345), QStringLiteral(" اثنا عشرة") + ArabicSuffix("35"));
    EXPECT_EQ(ArabicAmountInWords(0.4), QStringLiteral(" صـــفر") + ArabicSuffix("40"));
}

TEST(AmountInWords, ChoosesTheLanguageAndRefusesWhatCannotBeSpelled)
{
    // The code is compared without regard to case, and only the two letters AR select Arabic.
    for (const char* code : {"AR", "ar", "Ar"}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(AmountInWords(QString::fromLatin1(code), 2.0), QStringLiteral(" اثنان") + ArabicSuffix("00"));
    }
    // Any other code, including an empty one and "ARA", falls back to French.
    for (const char* code : {"FR", "fr", "EN", "", "ARA"}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(AmountInWords(QString::fromLatin1(code), 2.0), QStringLiteral("DEUX DA, 00 CTS"));
    }
    // Negative amounts are refused, as are 1e12 and anything above. 999999999999.999 is 10^12 once
    // rounded to the centime, and NaN and infinity are refused too; each gives an empty string in
    // both languages.
    const double outside[] = {-0.01, -1000.0, 1e12, 999999999999.999, std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity()};
    for (double amount : outside) {
        SCOPED_TRACE(amount);
        EXPECT_TRUE(AmountInWords(QStringLiteral("FR"), amount).isEmpty());
        EXPECT_TRUE(AmountInWords(QStringLiteral("AR"), amount).isEmpty());
    }
}
