#pragma once
// A copy of the template database opened by a data module of the test's own, installed
// as the program's data module, with messages recorded and today fixed.
#include "TestSupport.h"
#include "common/Clock.h"
#include "core/UDB.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

class TemplateDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        const QString path = CopyTemplateDatabase(mDir);
        ASSERT_FALSE(path.isEmpty()) << "template database missing: " << TemplateDatabasePath().toStdString();
        QString error;
        ASSERT_TRUE(mDb.Db().Open(path, &error)) << error.toStdString();
        fdb = &mDb;
    }
    void TearDown() override { fdb = nullptr; }

    void Exec(const QString& sql) { mDb.Db().Execute(sql); }
    /// First column of the first row of `sql`; `def` when there is none.
    int IntOf(const QString& sql, int def = -1) const
    {
        auto q = mDb.GetQuery(sql);
        if (!q || q->Eof() || q->Columns().isEmpty())
            return def;
        return q->Int(q->Columns().first(), def);
    }
    QString TextOf(const QString& sql) const
    {
        auto q = mDb.GetQuery(sql);
        if (!q || q->Eof() || q->Columns().isEmpty())
            return QStringLiteral("<none>");
        return q->Str(q->Columns().first());
    }

    QTemporaryDir mDir;
    PrompterGuard mPrompts;
    FixedClock mClock{QDate(2024, 6, 15)};
    ScopedClock mClockScope{mClock};
    Tfdb mDb;
};
