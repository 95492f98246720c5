// The connect action on a database of an earlier version: converted, connected again with
// the login and without the progress window, pay flags rebuilt; a failed conversion leaves
// the file and the window disconnected. And the conversion window itself.
#include "../core/test_convert_fixture.h"
#include "common/Progress.h"
#include "core/UConnect.h"
#include "core/UConvertDatabase.h"
#include "core/UPayeType.h"
#include "test_mainwin_fixture.h"
#include "workbench/UFConvertDatabase.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>

namespace
{

/// Logs in as the first user of the list.
struct FirstUserDialogs : MainWinUserDialogs {
    int logins = 0;
    int CheckPasswordDialog(const QStringList&, const QStringList&, int) override { return ++logins, 0; }
};

class MainWinConvertTest : public MainWinTest
{
  protected:
    void SetUp() override
    {
        MainWinTest::SetUp();
        mOldConvertSink = ConvertProgressSink();
        SetConvertProgressSink(nullptr);
    }
    void TearDown() override
    {
        SetConvertProgressSink(mOldConvertSink);
        MainWinTest::TearDown();
    }
    ProgressSink* mOldConvertSink = nullptr;
    FirstUserDialogs mLogin;
    ScopedUserDialogs mLoginScope{mLogin};
};

TEST_F(MainWinConvertTest, AnEarlierVersionIsConvertedThenConnectedWithItsUsersAndPayFlags)
{
    const QString old = mOther.filePath("Ancienne.mdb");
    MakeOldDatabase(old, OldStructures()[4]);
    const QByteArray original = FileBytes(old);
    RecordingProgress progress;
    ScopedProgressSink progressScope(progress);

    TVelmoraSession& session = NewSession({old});
    ASSERT_TRUE(session.Connect()) << mPrompts.prompter.Texts().join("\n").toStdString();
    // The one message is the conversion's (the old file's note that is no number, its
    // columns the old tables lacked, its pay-item definitions left for the template's).
    ASSERT_EQ(mPrompts.prompter.entries.size(), 1u) << mPrompts.prompter.Texts().join("\n").toStdString();
    EXPECT_TRUE(mPrompts.prompter.entries[0].text.contains("a été convertie à la version"));
    EXPECT_TRUE(session.IsConnected());
    EXPECT_EQ(session.DatabaseFile(), old);
    EXPECT_EQ(mProfile->ReadString(ProfileKey::DATABASENAME), old);
    EXPECT_NE(PayeInf, nullptr);
    EXPECT_EQ(ReadValue(old, "select version from version"), DATABASE_VERSION);
    EXPECT_EQ(ReadTextFile(old + ".bak.1"), original);

    // The second connection logged in over the users carried over, and opened no progress
    // window: the only progress shown is the conversion's.
    EXPECT_EQ(mLogin.logins, 1);
    EXPECT_EQ(CurrentUserName, "ADMIN");
    ASSERT_FALSE(progress.events.isEmpty());
    EXPECT_EQ(progress.events.first(), "create");
    EXPECT_EQ(progress.events[1], QStringLiteral("start 6 %1").arg(QDir::toNativeSeparators(old)));
    EXPECT_EQ(progress.events.count("create"), 1);

    // The earlier file had no pay flags: they were rebuilt from the stored computations.
    mDb.db_bv_personne.Refresh();
    QStringList flags;
    for (mDb.db_bv_personne.First(); !mDb.db_bv_personne.Eof(); mDb.db_bv_personne.Next())
        flags << QStringLiteral("%1:%2%3%4")
                     .arg(mDb.db_bv_personne.Int("matricule"))
                     .arg(mDb.db_bv_personne.Int("paye_trait"))
                     .arg(mDb.db_bv_personne.Int("paye_rappel"))
                     .arg(mDb.db_bv_personne.Int("paye_prime"));
    EXPECT_EQ(flags, (QStringList{"101:110", "102:100", "103:000"}));
}

TEST_F(MainWinConvertTest, AFailedConversionLeavesTheFileAndTheWindowDisconnected)
{
    const QString old = mOther.filePath("Ancienne.mdb");
    MakeOldDatabase(old, OldStructures()[0], {}, "update version set version='PAYE2007-06-30'");
    const QByteArray original = FileBytes(old);

    TVelmoraSession& session = NewSession({old});
    EXPECT_FALSE(session.Connect());
    EXPECT_FALSE(session.IsConnected());
    EXPECT_EQ(PayeInf, nullptr);
    EXPECT_EQ(FileBytes(old), original);
    EXPECT_FALSE(QFileInfo::exists(old + ".bak.1"));
    EXPECT_EQ(mLogin.logins, 0);
    ASSERT_EQ(mPrompts.prompter.entries.size(), 1u);
    EXPECT_EQ(mPrompts.prompter.entries[0].title, "Conversion de la base de données");
    EXPECT_TRUE(mPrompts.prompter.entries[0].text.contains("elle n'a été ni convertie ni ouverte"));
    EXPECT_EQ(mProfile->ReadString(ProfileKey::DATABASENAME), "");
}

TEST_F(MainWinConvertTest, ARestoredFileOfAnEarlierVersionIsConvertedAsAtConnection)
{
    TVelmoraSession& session = NewSession();
    ASSERT_TRUE(session.Connect());
    CurrentUserPriority = "A";
    const QString old = mOther.filePath("Ancienne.mdb");
    MakeOldDatabase(old, OldStructures()[2]);
    const QByteArray original = FileBytes(old);

    mDialogAnswer = old;
    ASSERT_TRUE(session.RestoreDatabase());
    const QString restored = DatabasesFolder() + "/Ancienne.mdb";
    EXPECT_TRUE(session.IsConnected());
    EXPECT_EQ(session.DatabaseFile(), restored);
    EXPECT_EQ(mProfile->ReadString(ProfileKey::DATABASENAME), restored);
    EXPECT_EQ(ReadValue(restored, "select version from version"), DATABASE_VERSION);
    EXPECT_EQ(ReadValue(restored, "select count(*) from bv_personne"), "3");
    // The restored copy of the earlier version stays beside it, the chosen file as it was.
    EXPECT_EQ(ReadValue(restored + ".bak.1", "select version from version"), "PAYE2009-02-20");
    EXPECT_EQ(FileBytes(old), original);
    EXPECT_EQ(mLogin.logins, 1);
    // The conversion's report, then which file is open now.
    ASSERT_EQ(mPrompts.prompter.entries.size(), 2u) << mPrompts.prompter.Texts().join("\n").toStdString();
    EXPECT_TRUE(mPrompts.prompter.entries[0].text.contains("a été convertie à la version"));
    EXPECT_TRUE(mPrompts.prompter.entries[1].text.contains("la base de données ouverte est maintenant " + restored))
        << mPrompts.prompter.entries[1].text.toStdString();
}

TEST_F(MainWinConvertTest, AFileOfAnEarlierVersionIsNotRestoredWithoutTheTemplateToConvertIt)
{
    TVelmoraSession& session = NewSession();
    ASSERT_TRUE(session.Connect());
    CurrentUserPriority = "A";
    ASSERT_TRUE(QFile::remove(TemplateFile()));
    const QString old = mOther.filePath("Ancienne.mdb");
    MakeOldDatabase(old, OldStructures()[2]);

    mDialogAnswer = old;
    EXPECT_FALSE(session.RestoreDatabase());
    ASSERT_EQ(mPrompts.prompter.entries.size(), 1u);
    EXPECT_TRUE(mPrompts.prompter.entries[0].text.contains("DBModele.new")) << mPrompts.prompter.entries[0].text.toStdString();
    EXPECT_TRUE(mPrompts.prompter.entries[0].text.contains("reste connectée"));
    EXPECT_TRUE(session.IsConnected());
    EXPECT_EQ(session.DatabaseFile(), FirstDatabase());
    EXPECT_FALSE(QFileInfo::exists(DatabasesFolder() + "/Ancienne.mdb"));
}

TEST_F(MainWinConvertTest, TheConversionWindowShowsTheFileAndOneStepPerTable)
{
    RegisterConvertDatabase();
    ProgressSink* sink = ConvertProgressSink();
    ASSERT_NE(sink, nullptr);

    sink->Create();
    sink->Start(6, "/donnees/Paie.mdb");
    ASSERT_NE(FConvertDatabase, nullptr);
    EXPECT_TRUE(FConvertDatabase->isVisible());
    EXPECT_EQ(FConvertDatabase->windowTitle(), "Convertir");
    EXPECT_TRUE(FConvertDatabase->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(FConvertDatabase->Label1->text(),
              "Convertir la base de données à la version récente de Velmora.");
    EXPECT_EQ(FConvertDatabase->LFichier->text(), "/donnees/Paie.mdb");
    EXPECT_EQ(FConvertDatabase->Label2->text(), "Progression");
    EXPECT_EQ(FConvertDatabase->ProgressBar1->maximum(), 6);
    sink->Step(1);
    sink->Step(1);
    EXPECT_EQ(FConvertDatabase->ProgressBar1->value(), 2);
    FConvertDatabase->close(); // the operator cannot close it
    EXPECT_TRUE(FConvertDatabase->isVisible());
    if (qEnvironmentVariableIsSet("VELMORA_SCREENSHOTS"))
        FConvertDatabase->grab().save(QDir::temp().filePath("velmora-convertir.png"));
    sink->Close();
    EXPECT_EQ(FConvertDatabase, nullptr);

    // A real conversion shows it while it runs and closes it at the end.
    const QString old = mOther.filePath("Ancienne.mdb");
    MakeOldDatabase(old, OldStructures()[2]);
    QString shown;
    QTimer::singleShot(0, [&shown] {
        if (FConvertDatabase && FConvertDatabase->isVisible())
            shown = FConvertDatabase->LFichier->text();
    });
    EXPECT_TRUE(UpgradeDatabase(old, TemplateFile()));
    EXPECT_EQ(shown, QDir::toNativeSeparators(old));
    EXPECT_EQ(FConvertDatabase, nullptr);
}

} // namespace

TEST_F(MainWinConvertTest, AFileOfAnEarlierVersionThatAnotherWorkbenchHoldsIsNotConverted)
{
    const QString old = mOther.filePath("Ancienne.mdb");
    MakeOldDatabase(old, OldStructures()[4]);
    const QByteArray original = FileBytes(old);
    // Held by a workbench of another machine; the operator here gives up.
    WriteTextFile(QFileInfo(old).canonicalFilePath() + ".verrou",
                  "poste=POSTE-PAIE\nutilisateur=dupont\nprocessus=77\ndepuis=2026-01-05T09:30:00\n");
    mPrompts.prompter.Answer(MsgAnswer::No);
    TVelmoraSession& session = NewSession({old});
    EXPECT_FALSE(session.Connect());
    EXPECT_EQ(FileBytes(old), original);
    EXPECT_FALSE(QFileInfo::exists(old + ".bak.1"));
    ASSERT_EQ(mPrompts.prompter.entries.size(), 1u) << mPrompts.prompter.Texts().join("\n").toStdString();
    EXPECT_TRUE(mPrompts.prompter.entries[0].text.contains(
        "la base est ouverte sur le poste POSTE-PAIE par dupont depuis le 05/01/2026 à 09:30"));
}
