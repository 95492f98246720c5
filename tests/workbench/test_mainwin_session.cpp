// The main window's session without a window: choice and creation of the database file,
// defaults of empty settings, rights and enabled states of the actions, connection statuses,
// connect and disconnect with the pay model.
#include "core/UConnect.h"
#include "core/UPayeType.h"
#include "test_mainwin_fixture.h"

#include <QFileInfo>

namespace {

// Each case rebuilds the databases folder and resolves the file in a fresh session. With no file
// in the folder, sub-folders aside, the template is copied to FirstDatabase() with no dialog. A
// hidden file or another database makes it a later start, so the dialog opens on the folder, and
// an empty answer gives "".
TEST_F(MainWinTest, FirstStartCreatesTheDatabaseFromTheTemplateOnlyIntoAnEmptyFolder)
{
    // what names the trace, prepare fills the folder before the session starts, and created says
    // whether a template copy is expected.
    struct Case {
        const char* what;
        std::function<void(const QString& folder)> prepare;
        bool created;
    };
    const std::vector<Case> cases = {
        {"no folder yet", [](const QString&) {}, true},
        {"a sub-folder does not count", [](const QString& f) { QDir(f).mkpath("archives"); }, true},
        {"a hidden file counts", [](const QString& f) { WriteTextFile(f + "/.note", "x"); }, false},
        {"another database counts", [](const QString& f) { WriteTextFile(f + "/Autre.mdb", "x"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the folder first keeps a file left by the previous case from turning this
        // case's first start into a later one.
        QDir(DatabasesFolder()).removeRecursively();
        QDir().mkpath(DatabasesFolder());
        c.prepare(DatabasesFolder());
        // mDialogFolders gets one entry per dialog shown, holding the folder it opened on, so each
        // case counts only its own dialogs.
        mDialogFolders.clear();
        TVelmoraSession& session = NewSession();
        const QString file = session.ResolveDatabaseFile();
        // Resolving counts as the session's first connection, and the next test shows that this
        // count decides whether the argument and the setting are still consulted.
        EXPECT_EQ(session.ConnectCount(), 1);
        if (c.created) {
            EXPECT_EQ(file, FirstDatabase());
            // The new database matches the template byte for byte.
            EXPECT_EQ(ReadTextFile(file), ReadTextFile(TemplateFile()));
            EXPECT_TRUE(mDialogFolders.isEmpty());
        } else {
            EXPECT_EQ(file, "");  // the dialog was cancelled
            EXPECT_FALSE(QFileInfo::exists(FirstDatabase()));
            EXPECT_EQ(mDialogFolders, QStringList{DatabasesFolder()});
        }
    }
    // None of the four cases shows a message box, the cancelled dialogs included.
    EXPECT_TRUE(mPrompts.prompter.Texts().isEmpty());
}

// On the first connection the argument wins over the DATABASENAME setting. An argument naming a
// missing file falls back to the setting. Any later connection in the same session asks through
// the dialog, which here answers chosen.
TEST_F(MainWinTest, ArgumentThenSettingOnTheFirstConnectionAndTheDialogAfter)
{
    const QString byArgument = CopyTemplate("Argument.mdb");
    const QString bySetting = CopyTemplate("Reglage.mdb");
    const QString chosen = CopyTemplate("Choisie.mdb");
    QDir().mkpath(DatabasesFolder());
    WriteTextFile(DatabasesFolder() + "/Autre.mdb", "x");  // not a first start
    mProfile->WriteString(ProfileKey::DATABASENAME, bySetting);
    // mDialogAnswer is what the stubbed dialog returns; the second connection below gets chosen
    // from it.
    mDialogAnswer = chosen;

    EXPECT_EQ(NewSession({byArgument}).ResolveDatabaseFile(), byArgument);
    EXPECT_EQ(mSession->ResolveDatabaseFile(), chosen);  // a second connection asks
    EXPECT_EQ(mDialogFolders, QStringList{DatabasesFolder()});

    // absente.mdb is never created, so the missing argument yields to the setting.
    EXPECT_EQ(NewSession({mOther.filePath("absente.mdb")}).ResolveDatabaseFile(), bySetting);
    EXPECT_EQ(NewSession().ResolveDatabaseFile(), bySetting);

    // The setting names a missing file while the folder holds another one: the dialog.
    mProfile->WriteString(ProfileKey::DATABASENAME, mOther.filePath("perdue.mdb"));
    // With the setting's file missing and Autre.mdb in the folder, no template copy is made, and
    // the dialog answers empty this time.
    mDialogFolders.clear();
    mDialogAnswer.clear();
    EXPECT_EQ(NewSession().ResolveDatabaseFile(), "");
    EXPECT_EQ(mDialogFolders.size(), 1);
}

// ApplySettingDefaults fills only empty keys. With VILLE, WILAYA and REGION set and the raison
// sociale empty, the accountant gets the three-line delegation text. In a profile with no
// institution keys and raison sociale LYCEE, it gets LE GESTIONNAIRE.
TEST_F(MainWinTest, EmptySettingsGetTheirDefaultsAndFilledOnesAreKept)
{
    mProfile->WriteString(ProfileKey::INSTITUTION_VILLE, "ORAN");
    mProfile->WriteString(ProfileKey::INSTITUTION_WILAYA, "ORAN");
    mProfile->WriteString(ProfileKey::INSTITUTION_REGION, "31");
    TVelmoraSession::ApplySettingDefaults(*mProfile);
    // Saving then reading a new TBVProfile from disk checks the defaults survive the file and are
    // not only held in memory.
    mProfile->Save();

    const TBVProfile reread(mExe.filePath("Profile.txt"));
    EXPECT_EQ(reread.ReadString(ProfileKey::COMPTABLE_ASSIGNATAIRE),
              "P/LE DIRECTEUR DE L'EDUCATION\r\nET PAR DELEGATION DE SIGNATURE\r\nLE CHEF D'ETABLISSEMENT");
    // On disk the line breaks are written as '$', and reading turns each back into CRLF.
    EXPECT_TRUE(ReadTextFile(mExe.filePath("Profile.txt"))
                    .contains("COMPTABLE_ASSIGNATAIRE=P/LE DIRECTEUR DE L'EDUCATION$ET PAR DELEGATION DE "
                              "SIGNATURE$LE CHEF D'ETABLISSEMENT\r\n"));
    EXPECT_EQ(reread.ReadString(ProfileKey::USER_FAIT_A), "ORAN");
    // The wilaya is appended after "(w) ", so ORAN gives the name above.
    EXPECT_EQ(reread.ReadString(ProfileKey::EMPLOYEUR_NOM), "DIRECTION DE L'EDUCATION (w) ORAN");
    EXPECT_EQ(reread.ReadString(ProfileKey::EMPLOYEUR_RAISON_SOCIALE), "ENSEIGNEMENT");

    // This profile is never saved, so only the in-memory result of the defaults is checked.
    TBVProfile other(mOther.filePath("Profile.txt"));
    other.WriteString(ProfileKey::EMPLOYEUR_RAISON_SOCIALE, "LYCEE");
    other.WriteString(ProfileKey::USER_FAIT_A, "SETIF");
    TVelmoraSession::ApplySettingDefaults(other);
    EXPECT_EQ(other.ReadString(ProfileKey::COMPTABLE_ASSIGNATAIRE), "LE GESTIONNAIRE");
    EXPECT_EQ(other.ReadString(ProfileKey::EMPLOYEUR_RAISON_SOCIALE), "LYCEE");
    EXPECT_EQ(other.ReadString(ProfileKey::USER_FAIT_A), "SETIF");
    // With no wilaya the name stops at "(w)", with no trailing space.
    EXPECT_EQ(other.ReadString(ProfileKey::EMPLOYEUR_NOM), "DIRECTION DE L'EDUCATION (w)");
}

// For letter B: SaveDatabase is allowed with no box, GradeConfiguration is refused with one
// "Priorité insuffisante" box, and Users is refused silently. Every action allows A.
TEST(MainWinRights, WhatEachPriorityLetterMayUse)
{
    struct Case {
        MainAction action;
        const char* allowed;  // priority letters that may run it
        bool box;             // a refusal shows "Priorité insuffisante"
    };
    const Case cases[] = {
        {MainAction::SaveDatabase, "AB", true},      {MainAction::RestoreDatabase, "AB", true},
        {MainAction::GradeConfiguration, "A", true}, {MainAction::Presets, "A", true},
        {MainAction::Users, "A", false},             {MainAction::Positions, "ABCD", false},
        {MainAction::Options, "ABCD", false},        {MainAction::Print, "ABCD", false},
        {MainAction::ChangePassword, "ABCD", false}, {MainAction::Connect, "ABCD", false},
    };
    // CurrentUserPriority is a global and other tests read it; it is restored at the end.
    const QString saved = CurrentUserPriority;
    for (const QString letter : {"A", "B", "C", "D"}) {
        CurrentUserPriority = letter;
        for (const Case& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1 action %2").arg(letter).arg(int(c.action)).toStdString());
            // A fresh guard per case makes entries count only the boxes from this one MayRun call.
            PrompterGuard prompts;
            const bool allowed = QString::fromLatin1(c.allowed).contains(letter);
            EXPECT_EQ(TVelmoraSession::MayRun(c.action), allowed);
            EXPECT_EQ(prompts.prompter.entries.size(), !allowed && c.box ? 1u : 0u);
            if (!prompts.prompter.entries.empty()) {
                EXPECT_TRUE(prompts.prompter.entries[0].text.contains("Priorité insuffisante"));
            }
        }
    }
    CurrentUserPriority = saved;
}

// The second argument is the connection state and the third says whether other units' windows are
// present. Quit and Calculator are always on, and Connect is on only while disconnected. The first
// group needs only a connection, and the second group also needs the windows.
TEST(MainWinRights, EnabledStatesFollowTheConnectionAndTheWindowsPresent)
{
    using A = MainAction;
    for (A a : {A::Quit, A::Calculator})
        EXPECT_TRUE(TVelmoraSession::IsEnabled(a, false) && TVelmoraSession::IsEnabled(a, true));
    EXPECT_TRUE(TVelmoraSession::IsEnabled(A::Connect, false));
    EXPECT_FALSE(TVelmoraSession::IsEnabled(A::Connect, true));
    for (A a : {A::Disconnect, A::SaveDatabase, A::RestoreDatabase, A::Users, A::ChangePassword}) {
        EXPECT_FALSE(TVelmoraSession::IsEnabled(a, false));
        EXPECT_TRUE(TVelmoraSession::IsEnabled(a, true, false));  // opens no other unit's window
    }
    for (A a : {A::Positions, A::GradeConfiguration, A::Presets, A::Options, A::Help, A::Print}) {
        EXPECT_FALSE(TVelmoraSession::IsEnabled(a, false));
        EXPECT_FALSE(TVelmoraSession::IsEnabled(a, true, false));
        EXPECT_TRUE(TVelmoraSession::IsEnabled(a, true, true));
    }
}

// The loop covers every integer from CONNECT_OK to CONNECT_BAD_FILE_NAME, and only CONNECT_OK is
// accepted. A version mismatch or a failure shows one error box naming the file. A failure also
// shows the engine's reason after a newline.
TEST(MainWinConnectStatus, OnlyZeroGoesOnAndAnotherVersionOrAFileThatDoesNotOpenIsTold)
{
    for (int status = CONNECT_OK; status <= CONNECT_BAD_FILE_NAME; ++status) {
        SCOPED_TRACE(status);
        PrompterGuard prompts;
        EXPECT_EQ(TVelmoraSession::AcceptConnectStatus(status, "/d/Ancienne.mdb", "raison du moteur"),
                  status == CONNECT_OK);
        if (status == CONNECT_VERSION_MISMATCH || status == CONNECT_FAILED) {
            ASSERT_EQ(prompts.prompter.entries.size(), 1u);
            EXPECT_EQ(prompts.prompter.entries[0].icon, MsgIcon::Error);
            EXPECT_TRUE(prompts.prompter.entries[0].text.contains("/d/Ancienne.mdb"));
            EXPECT_TRUE(prompts.prompter.entries[0].text.contains(
                status == CONNECT_FAILED ? "n'a pas pu être ouverte.\nraison du moteur"
                                         : "n'est pas dans la version prise en charge"));
        } else {
            EXPECT_TRUE(prompts.prompter.entries.empty());  // told by the connection itself
        }
    }
}

// A text file with a .mdb name is refused with one "Connexion" box. The setting stays empty and
// the file is left unchanged.
TEST_F(MainWinTest, AFileThatIsNotADatabaseIsToldAndNotConnected)
{
    const QString text = mOther.filePath("Notes.mdb");
    WriteTextFile(text, "ceci n'est pas une base de données\n");
    TVelmoraSession& session = NewSession({text});
    EXPECT_FALSE(session.Connect());
    EXPECT_FALSE(session.IsConnected());
    ASSERT_EQ(mPrompts.prompter.entries.size(), 1u);
    EXPECT_EQ(mPrompts.prompter.entries[0].title, "Connexion");
    EXPECT_TRUE(mPrompts.prompter.entries[0].text.startsWith("La base de données " + text + " n'a pas pu être ouverte.\n"))
        << mPrompts.prompter.entries[0].text.toStdString();
    EXPECT_EQ(mProfile->ReadString(ProfileKey::DATABASENAME), "");
    EXPECT_EQ(ReadTextFile(text), "ceci n'est pas une base de données\n");
}

// A fresh session with an empty folder connects to the template copy, records it in the setting,
// builds the PayeInf global and opens the tables. Disconnect reverses this and saves the profile.
// StateChanged fires once for each real change and not for the refused second Connect.
TEST_F(MainWinTest, ConnectBuildsThePayModelAndDisconnectSavesTheSettings)
{
    TVelmoraSession& session = NewSession();
    int changes = 0;
    session.StateChanged = [&changes] { ++changes; };
    ASSERT_TRUE(session.Connect());
    EXPECT_TRUE(session.IsConnected());
    EXPECT_EQ(session.DatabaseFile(), FirstDatabase());
    EXPECT_EQ(mProfile->ReadString(ProfileKey::DATABASENAME), FirstDatabase());
    ASSERT_NE(PayeInf, nullptr);
    EXPECT_GT(PayeInf->Grades->Count(), 0);
    EXPECT_TRUE(mDb.db_bv_personne.IsOpen());
    EXPECT_FALSE(session.Connect());  // nothing while connected
    EXPECT_EQ(changes, 1);

    session.Disconnect();
    EXPECT_FALSE(session.IsConnected());
    EXPECT_EQ(PayeInf, nullptr);
    EXPECT_FALSE(mDb.db_bv_personne.IsOpen());
    EXPECT_EQ(changes, 2);
    // A profile newly read from disk proves that Disconnect wrote the settings file.
    EXPECT_EQ(TBVProfile(mExe.filePath("Profile.txt")).ReadString(ProfileKey::DATABASENAME), FirstDatabase());
    EXPECT_TRUE(mPrompts.prompter.Texts().isEmpty());

    // The settings say which file the next start opens.
    EXPECT_EQ(NewSession().ResolveDatabaseFile(), FirstDatabase());
}

TEST_F(MainWinTest, ADatabaseOfAVersionNoConversionKnowsIsNotOpened)
{
    const QString old = CopyTemplate("Ancienne.mdb");
    {
        Database db;
        ASSERT_TRUE(db.Open(old));
        // The stored version is set to one that no conversion handles, so Connect has to refuse
        // it.
        db.Execute("update version set version='PAYE2008-01-01'");
    }
    TVelmoraSession& session = NewSession({old});
    EXPECT_FALSE(session.Connect());
    EXPECT_FALSE(session.IsConnected());
    EXPECT_EQ(PayeInf, nullptr);
    ASSERT_EQ(mPrompts.prompter.entries.size(), 1u);
    EXPECT_TRUE(mPrompts.prompter.entries[0].text.contains("de la version PAYE2008-01-01, qu'aucune conversion ne connaît"));
    EXPECT_EQ(mProfile->ReadString(ProfileKey::DATABASENAME), "");
    // The refused file keeps its version row unchanged.
    EXPECT_EQ(ReadValue(old, "select version from version"), "PAYE2008-01-01");
}

TEST_F(MainWinTest, NoSecondActionWhileOneRuns)
{
    QDir().mkpath(DatabasesFolder());
    // Autre.mdb makes this a later start, so Connect goes to the stubbed dialog below.
    WriteTextFile(DatabasesFolder() + "/Autre.mdb", "x");
    TVelmoraSession& session = NewSession();
    const QString chosen = CopyTemplate("Choisie.mdb");
    bool inner = true;
    session.ChooseDatabaseFile = [&](const QString&) {
        // The operator reaches other actions while the dialog lets window messages through.
        EXPECT_TRUE(session.IsBusy());
        // The || tries RunExclusive only if the nested Connect fails. inner ends false only if
        // both are refused while the outer Connect is busy.
        inner = session.Connect() || session.RunExclusive([] {});
        session.Disconnect();
        return chosen;
    };
    // The nested Disconnect does not stop the outer Connect, which still opens chosen and then
    // clears the busy state.
    EXPECT_TRUE(session.Connect());
    EXPECT_FALSE(inner);
    EXPECT_TRUE(session.IsConnected());
    EXPECT_EQ(session.DatabaseFile(), chosen);
    EXPECT_FALSE(session.IsBusy());
    EXPECT_TRUE(session.RunExclusive([] {}));
}

TEST_F(MainWinTest, AProgramFolderThatCannotBeWrittenIsToldOnce)
{
    // A file put in place of the databases folder makes the template copy impossible.
    WriteTextFile(DatabasesFolder(), "un fichier à la place du dossier");
    TVelmoraSession& session = NewSession();
    EXPECT_EQ(session.ResolveDatabaseFile(), "");  // no database could be made: the dialog, cancelled
    EXPECT_EQ(session.ResolveDatabaseFile(), "");
    ASSERT_EQ(mPrompts.prompter.entries.size(), 1u);
    EXPECT_EQ(mPrompts.prompter.entries[0].icon, MsgIcon::Warning);
    EXPECT_TRUE(mPrompts.prompter.entries[0].text.contains("n'est pas accessible en écriture"));
    EXPECT_TRUE(mPrompts.prompter.entries[0].text.contains(DatabasesFolder()));
    // The warning appears once across two resolves, while the dialog opens on each.
    EXPECT_EQ(mDialogFolders.size(), 2);
}

TEST_F(MainWinTest, UsersGiveAdministratorsTheListAndOthersTheirPassword)
{
    TVelmoraSession& session = NewSession();
    ASSERT_TRUE(session.Connect());
    // The values are name, password and priority letter, in that order.
    mDb.Db().Execute("insert into users values('ALI','', 'A')");
    mDb.Db().Execute("insert into users values('SAMIR','VIEUX', 'C')");

    // These globals stand for the logged-in user and are set directly because no login runs here.
    CurrentUserName = "SAMIR";
    CurrentPassword = "VIEUX";
    CurrentUserPriority = "C";
    // Priority C gets the password dialog and not the user list, and no refusal box appears.
    session.ManageUsersOrPassword();
    EXPECT_EQ(mDialogs.passwordChanges, 1);
    EXPECT_EQ(mDialogs.userLists, 0);
    EXPECT_TRUE(mPrompts.prompter.Texts().isEmpty());  // no refusal box
    // The change is written to the users table of the connected file.
    EXPECT_EQ(ReadValue(FirstDatabase(), "select password from users where username='SAMIR'"), "NOUVEAU");

    CurrentUserName = "ALI";
    CurrentUserPriority = "A";
    session.ManageUsersOrPassword();
    EXPECT_EQ(mDialogs.userLists, 1);
    // ChangePassword opens the password dialog for an administrator too.
    session.ChangePassword();
    EXPECT_EQ(mDialogs.passwordChanges, 2);
}

} // namespace
