#pragma once
// A program folder in a temporary directory (template database, settings file), the
// program's data module, recorded messages and scripted user windows: what the main
// window's session needs, without the real program folder or ~/.odbc.ini.
#include "common/BVLib.h"
#include "core/UDB.h"
#include "core/UUsers.h"
#include "platform/db/Database.h"
#include "workbench/StartupSession.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

/// Counts the user windows; the password window answers "NOUVEAU".
struct MainWinUserDialogs : UserDialogs {
    int passwordChanges = 0;
    int userLists = 0;
    bool AskPasswordDialog(QString&) override { return false; }
    int CheckPasswordDialog(const QStringList&, const QStringList&, int) override { return -1; }
    bool ChangePasswordDialog(const QString&, QString& password, int) override
    {
        ++passwordChanges;
        password = QStringLiteral("NOUVEAU");
        return true;
    }
    bool UserListDialog(TUserList&) override { return ++userLists, false; }
    bool UpdateUserDialog(QString&, QString&, bool) override { return false; }
};

inline void WriteTextFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(text);
}

inline QByteArray ReadTextFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

/// First value of a query on a database file opened read-only.
inline QString ReadValue(const QString& file, const QString& sql)
{
    Database db;
    if (!db.Open(file, nullptr, true))
        return QStringLiteral("<ne s'ouvre pas>");
    auto q = db.OpenQuery(sql);
    return q && !q->Eof() ? q->Value(0).toString() : QString();
}

class MainWinTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mExe.isValid());
        mOldOdbcIni = qgetenv("ODBCINI");
        qputenv("ODBCINI", QFile::encodeName(mExe.filePath("odbc.ini")));
        ASSERT_TRUE(QFile::copy(TemplateDatabasePath(), TemplateFile()));
        mProfile = std::make_unique<TBVProfile>(mExe.filePath("Profile.txt"));
        mOldFdb = fdb;
        fdb = &mDb;
    }
    void TearDown() override
    {
        mSession.reset();
        mDb.Db().Close();
        fdb = mOldFdb;
        qputenv("ODBCINI", mOldOdbcIni);
    }

    QString TemplateFile() const { return mExe.filePath("DBModele.new"); }
    QString DatabasesFolder() const { return mExe.filePath("databases"); }
    QString FirstDatabase() const { return mExe.filePath("databases/DBBVPaye.mdb"); }

    /// A session over the temporary program folder; the open dialog records its folder and
    /// answers from `mDialogAnswer`, the save dialog from `mBackupAnswer`.
    TVelmoraSession& NewSession(const QStringList& arguments = {})
    {
        mSession = std::make_unique<TVelmoraSession>(mExe.path(), *mProfile, arguments);
        mSession->ChooseDatabaseFile = [this](const QString& folder) {
            mDialogFolders << folder;
            return mDialogAnswer;
        };
        mSession->ChooseBackupFile = [this](const QString& folder, const QString& current) {
            mBackupDialogs << folder + QStringLiteral("|") + current;
            return mBackupAnswer;
        };
        return *mSession;
    }

    /// A copy of the template elsewhere, as a database the operator may name.
    QString CopyTemplate(const QString& name) { return CopyTemplateDatabase(mOther, name); }

    QTemporaryDir mExe;    // the program folder
    QTemporaryDir mOther;  // files outside it
    QByteArray mOldOdbcIni;
    std::unique_ptr<TBVProfile> mProfile;
    PrompterGuard mPrompts;
    MainWinUserDialogs mDialogs;
    ScopedUserDialogs mDialogScope{mDialogs};
    Tfdb mDb;
    Tfdb* mOldFdb = nullptr;
    std::unique_ptr<TVelmoraSession> mSession;
    QStringList mDialogFolders;
    QString mDialogAnswer;
    QStringList mBackupDialogs;
    QString mBackupAnswer;
};
