#include "common/ScriptRunner.h"
#include "common/BVLibFiles.h"

#include "common/BVLib.h"
#include "common/Clock.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <QRegularExpression>

#include <cctype>
#include <cstring>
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
    explicit BodyRunner(Database& db) : mDb(db), mInCallers(db.InTransaction()) {}

    /// False when the statement ended the transaction of the caller (the body runs inside
    /// one, which the engine rolled back): nothing more may run, `error` says why.
    bool Run(const QString& sql, QString* error)
    {
        if (!mBatched) {
            mDb.TryExecute(sql);
            return true;
        }
        if (!mTx) {
            mTx.emplace(mDb);
            mSinceBegin.clear();
        }
        const bool ok = mDb.TryExecute(sql, error);
        if (mDb.InTransaction()) {
            mSinceBegin << sql;
            return true;
        }
        if (mInCallers) {
            // Run on, the lines after it would be written outside of any transaction.
            mTx->Rollback();
            mTx.reset();
            return false;
        }
        // The transaction is gone (bodies holding transaction statements are refused before
        // they run, so the engine ended it on an error).
        mTx->Rollback();
        mTx.reset();
        if (!ok)
            Unbatch();
        mSinceBegin.clear();
        return true;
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
    bool mInCallers;  // the body runs inside its caller's transaction
    std::optional<Transaction> mTx;
    QStringList mSinceBegin;
    bool mBatched = true;
};

/// The first word of a statement, upper-cased, after blanks and comments.
QString FirstWord(const QByteArray& sql)
{
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const char c = sql[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
            ++i;
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            const qsizetype end = sql.indexOf('\n', i);
            i = end < 0 ? n : end + 1;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            const qsizetype end = sql.indexOf("*/", i + 2);
            i = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    qsizetype end = i;
    while (end < n && (std::isalpha(static_cast<unsigned char>(sql[end])) || sql[end] == '_'))
        ++end;
    return QString::fromLatin1(sql.mid(i, end - i)).toUpper();
}

/// The statements of one body line, in UTF-8. A ";" ends a statement only where the engine
/// says the text before it is complete (not inside a quoted text or name, a comment, or a
/// trigger's body); the last one may lack its ";".
QList<QByteArray> LineStatements(const QString& line)
{
    const QByteArray utf8 = line.toUtf8();
    QList<QByteArray> statements;
    qsizetype start = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        if (utf8[i] != ';')
            continue;
        const QByteArray piece = utf8.mid(start, i + 1 - start);
        if (!sqlite3_complete(piece.constData()))
            continue;
        statements << piece;
        start = i + 1;
    }
    statements << utf8.mid(start);
    return statements;
}

/// Whether the engine, compiling `statements` without running them, finds one of them cut
/// short: a parenthesis or a CASE left open, a list that goes on (a statement split over lines).
class IncompleteStatements {
public:
    IncompleteStatements()
    {
        if (sqlite3_open_v2(":memory:", &mDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr) != SQLITE_OK) {
            sqlite3_close(mDb);
            mDb = nullptr;
        }
    }
    ~IncompleteStatements() { sqlite3_close(mDb); }
    IncompleteStatements(const IncompleteStatements&) = delete;
    IncompleteStatements& operator=(const IncompleteStatements&) = delete;

    bool In(const QList<QByteArray>& statements) const
    {
        if (!mDb)
            return false;
        for (const QByteArray& sql : statements) {
            // Compiled alone in an empty database: unknown tables are of no account, only
            // whether the text ends where a statement may end.
            sqlite3_stmt* stmt = nullptr;
            const int rc = sqlite3_prepare_v2(mDb, sql.constData(), int(sql.size()), &stmt, nullptr);
            sqlite3_finalize(stmt);
            if (rc != SQLITE_OK && std::strcmp(sqlite3_errmsg(mDb), "incomplete input") == 0)
                return true;
        }
        return false;
    }

private:
    sqlite3* mDb = nullptr;
};

}  // namespace

QString TransactionStatementRefusal(const SQLScript& script, const QString& path)
{
    static const QStringList refused = {
        QStringLiteral("BEGIN"),     QStringLiteral("COMMIT"),  QStringLiteral("END"),    QStringLiteral("ROLLBACK"),
        QStringLiteral("SAVEPOINT"), QStringLiteral("RELEASE"), QStringLiteral("VACUUM"),
    };
    const IncompleteStatements incomplete;
    for (const SQLScript::Statement& statement : script.Statements) {
        // A statement never spans lines; its ";" may be left out.
        const QByteArray utf8 = statement.Sql.toUtf8();
        const QList<QByteArray> statements = LineStatements(statement.Sql);
        if (!Trimmed(statement.Sql).isEmpty() &&
            ((!sqlite3_complete(utf8.constData()) && !sqlite3_complete((utf8 + "\n;").constData())) ||
             incomplete.In(statements)))
            return QStringLiteral("Le fichier %1 n'a pas été exécuté : la ligne %2 n'est pas une instruction "
                                  "complète (chaque instruction tient sur sa ligne). Le fichier doit s'appliquer "
                                  "d'un seul tenant : aucune de ses lignes n'a été exécutée.\n%3")
                .arg(QDir::toNativeSeparators(path))
                .arg(statement.Line)
                .arg(Trimmed(statement.Sql));
        for (const QByteArray& piece : statements) {
            const QString word = FirstWord(piece);
            if (!refused.contains(word))
                continue;
            return QStringLiteral("Le fichier %1 n'a pas été exécuté : sa ligne %2 contient l'instruction %3, "
                                  "qui ouvre, termine ou imbrique une transaction ou ne peut pas s'exécuter "
                                  "dans une transaction. Le fichier doit s'appliquer d'un seul tenant : "
                                  "aucune de ses lignes n'a été exécutée.\n%4")
                .arg(QDir::toNativeSeparators(path))
                .arg(statement.Line)
                .arg(word, Trimmed(statement.Sql));
        }
    }
    return {};
}

std::optional<SQLScript> ReadSQLScript(const QString& path)
{
    if (!QFile::exists(path))
        return std::nullopt;
    const QStringList lines = ReadScriptFileLines(path);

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


bool RunSQLScript(Database& db, const QString& path, QString* refusal)
{
    const std::optional<SQLScript> script = ReadSQLScript(path);
    if (!script || !script->HasMarker)
        return false;
    const QString reason = TransactionStatementRefusal(*script, path);
    if (!reason.isEmpty()) {
        if (refusal)
            *refusal = reason;
        return false;
    }
    BodyRunner body(db);
    for (const SQLScript::Statement& statement : script->Statements) {
        QString error;
        if (!body.Run(statement.Sql, &error)) {
            if (refusal)
                *refusal = QStringLiteral("Le fichier %1 n'a pas été appliqué : sa ligne %2 a fait annuler toute la "
                                          "transaction par le moteur de base de données (%3) ; aucune de ses "
                                          "lignes n'a été gardée.\n%4")
                               .arg(QDir::toNativeSeparators(path))
                               .arg(statement.Line)
                               .arg(error, Trimmed(statement.Sql));
            return false;
        }
    }
    body.Finish();
    return true;
}
