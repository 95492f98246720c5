/*
 * Checks the two test seams the other tests use, and the wording of database failures. A
 * FixedClock given to ScopedClock sets what Today() returns only while the scope lives.
 * PrompterGuard installs a recording prompter that answers questions from a queue and keeps each
 * shown text in order. EngineFailureText builds the French sentence, and ShowEngineFailure shows
 * it as a single error box titled Velmora.
 */
#include "common/Clock.h"
#include "common/EngineFailure.h"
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
    // Only one answer is queued, so the first question takes No and the second finds the queue
    // empty.
    g.prompter.Answer(MsgAnswer::No);
    EXPECT_FALSE(AskYesNo("t", "Enregistrer ?"));
    EXPECT_TRUE(AskYesNo("t", "Encore ?"));  // default answer once the queue is empty
    ShowMessage("Terminé");
    EXPECT_EQ(g.prompter.Texts(), (QStringList{"Enregistrer ?", "Encore ?", "Terminé"}));
}

TEST(ClockPrompter, EngineFailuresAreToldInFrenchFirst)
{
    const struct {
        const char* what;
        const char* engine;
        const char* text;
    } cases[] = {
        {"Le grade n'a pas pu être enregistré.", "UNIQUE constraint failed: bv_grades.code_grade",
         "Le grade n'a pas pu être enregistré. Rien n'a été modifié dans la base de données.\n\n"
         "Message du moteur de base de données : UNIQUE constraint failed: bv_grades.code_grade"},
        // A sentence given without its full stop gets one; no engine text, no detail line.
        {"L'enfant n'a pas pu être supprimé", "  ",
         "L'enfant n'a pas pu être supprimé. Rien n'a été modifié dans la base de données."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A full stop is added when missing, then the fixed sentence that nothing changed, then,
        // for engine text that is not blank, a blank line and the engine message.
        EXPECT_EQ(EngineFailureText(QString::fromUtf8(c.what), QString::fromUtf8(c.engine)), QString::fromUtf8(c.text));
    }
    PrompterGuard g;
    ShowEngineFailure(QStringLiteral("Le poste n'a pas pu être enregistré."), QStringLiteral("database is locked"));
    ASSERT_EQ(g.prompter.entries.size(), 1u);
    EXPECT_EQ(g.prompter.entries[0].icon, MsgIcon::Error);
    EXPECT_EQ(g.prompter.entries[0].title, QStringLiteral("Velmora"));
    // Only the ending is checked: the engine message comes last, after " : ".
    EXPECT_TRUE(g.prompter.entries[0].text.endsWith(QStringLiteral(" : database is locked")));
}
