#pragma once
// A database file held by another connection, as another workbench's long save holds it.
#include "platform/db/Database.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace fixture {

/// Another workbench's long save: while this lives, a connection of its own holds the
/// database file under an exclusive lock, and `ours` waits for it a moment only (not the
/// engine's 5 s), so that every read of `ours` fails as it does once the wait is over.
class LockedByAnother {
public:
    explicit LockedByAnother(Database& ours) : mOurs(ours)
    {
        EXPECT_TRUE(mOther.Open(ours.FileName()));
        mOther.Execute(QStringLiteral("BEGIN EXCLUSIVE"));
        sqlite3_busy_timeout(ours.Handle(), 20);
    }
    ~LockedByAnother()
    {
        mOther.TryExecute(QStringLiteral("ROLLBACK"));
        sqlite3_busy_timeout(mOurs.Handle(), 5000);
    }
    LockedByAnother(const LockedByAnother&) = delete;
    LockedByAnother& operator=(const LockedByAnother&) = delete;

private:
    Database& mOurs;
    Database mOther;
};

} // namespace fixture
