#pragma once
// A new database in a temporary folder for each test.
#include "platform/db/Database.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

class DbTestFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        mPath = mDir.filePath(QStringLiteral("test.db"));
        QString error;
        ASSERT_TRUE(mDb.Create(mPath, &error)) << error.toStdString();
    }
    /// First column of the first row as an integer; -1 when the query fails.
    int Count(const QString& sql)
    {
        auto q = mDb.OpenQuery(sql);
        return q ? q->Int(q->Columns().value(0), -1) : -1;
    }
    /// First column of the first row as text.
    QString Text(const QString& sql)
    {
        auto q = mDb.OpenQuery(sql);
        return q ? q->Str(q->Columns().value(0)) : QStringLiteral("<échec>");
    }
    QTemporaryDir mDir;
    QString mPath;
    Database mDb;
};
