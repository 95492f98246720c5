#include "common/ScriptRunner.h"
#include "common/BVLibFiles.h"

#include "common/BVLib.h"
#include "common/Clock.h"
#include "platform/db/Database.h"

#include <QFile>

#include <optional>

namespace {

// The body runs in one transaction, so that a few thousand inserts of a preset do not each
// wait for the disk. Each line must still behave as if it ran on its own: a failing line
// only loses itself. SQLite keeps the transaction open after an ordinary error (constraint,
// syntax), but an I/O error, a full disk or a busy lock may roll the whole transaction
// back; the lines run since it began are then run again one by one without a transaction,
// as is the rest of the script.
class BodyRunner {
public:
    explicit BodyRunner(Database& db) : mDb(db) {}

    void Run(const QString& sql)
    {
        if (!mBatched) {
            mDb.TryExecute(sql);
            return;
        }
        if (!mTx) {
            mTx.emplace(mDb);
            mSinceBegin.clear();
        }
        const bool ok = mDb.TryExecute(sql);
        if (mDb.InTransaction()) {
            mSinceBegin << sql;
            return;
        }
        // The transaction is gone. A statement that succeeded ended it itself (a COMMIT or
        // ROLLBACK of the script): nothing to repair, a new one starts at the next line.
        mTx->Rollback();
        mTx.reset();
        if (!ok)
            Unbatch();
        mSinceBegin.clear();
    }

    void Finish()
    {
        if (!mTx)
            return;
        try {
            mTx->Commit();
        } catch (const DbError&) {
            mTx->Rollback();
            Unbatch();
        }
        mTx.reset();
    }

private:
    void Unbatch()
    {
        mBatched = false;
        for (const QString& sql : std::as_const(mSinceBegin))
            mDb.TryExecute(sql);
        mSinceBegin.clear();
    }

    Database& mDb;
    std::optional<Transaction> mTx;
    QStringList mSinceBegin;
    bool mBatched = true;
};

}  // namespace

std::optional<SQLScript> ReadSQLScript(const QString& path)
{
    if (!QFile::exists(path))
        return std::nullopt;
    const QStringList lines = ReadCp1256Lines(path);

    const QString monthBegin = SQLQuote(StoredDateText(FirstDayOfMonth(Today())));
    const QString monthEnd = SQLQuote(StoredDateText(LastDayOfMonth(Today())));

    SQLScript script;
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        line.replace(QLatin1String("%DATEBMONTH%"), monthBegin);
        line.replace(QLatin1String("%DATEEMONTH%"), monthEnd);
        if (script.HasMarker)
            script.Statements.push_back({i + 1, line});
        else if (Trimmed(line).toUpper() == QLatin1String("<SQL>"))
            script.HasMarker = true;
    }
    return script;
}

bool RunSQLScript(Database& db, const QString& path)
{
    const std::optional<SQLScript> script = ReadSQLScript(path);
    if (!script || !script->HasMarker)
        return false;
    BodyRunner body(db);
    for (const SQLScript::Statement& statement : script->Statements)
        body.Run(statement.Sql);
    body.Finish();
    return true;
}
