#include "common/Clock.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

TEST(ClockPrompter, InjectedClockAndRecordedQuestions)
{
    FixedClock clock(QDate(2024, 2, 29));
    {
        ScopedClock scope(clock);
        EXPECT_EQ(Today(), QDate(2024, 2, 29));
    }
    EXPECT_NE(Today(), QDate(2024, 2, 29));

    PrompterGuard g;
    g.prompter.Answer(MsgAnswer::No);
    EXPECT_FALSE(AskYesNo("t", "Enregistrer ?"));
    EXPECT_TRUE(AskYesNo("t", "Encore ?"));  // default answer once the queue is empty
    ShowMessage("Terminé");
    EXPECT_EQ(g.prompter.Texts(), (QStringList{"Enregistrer ?", "Encore ?", "Terminé"}));
}
