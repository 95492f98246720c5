/*
 * Checks and loads a configuration preset script. Before anything runs, PresetStatementRefusal
 * prepares each line's statements under a SQLite authorizer that records what each statement would
 * write, and turns the first bad line into a French refusal. LoadConfigPreset then runs every line
 * inside one Transaction, after taking a snapshot of the active grades that employees hold. It
 * compares that snapshot with the result before committing, and any failure returns before Commit.
 * GradeHolders counts holders across the person and situation tables and feeds both that snapshot
 * and the per-grade count.
 */
#include "core/UConfigPreset.h"

#include "common/BVLib.h"
#include "common/ScriptRunner.h"
#include "platform/db/Database.h"

#include <QDir>

#include <sqlite3.h>

#include <algorithm>

namespace {

/// The tables of the office's people, their pay and the program's own records: a
/// configuration never writes them.
bool IsProtectedTable(const QString& table)
{
    // Names are compared case-insensitively because SQLite table names are, so "BV_PERSONNE" is
    // matched too.
    static const char* const names[] = {
        "bv_personne", "bv_situations", "bv_enfants", "bv_personne_traitement", "bv_personne_traitement_detail",
        "users",       "version",       "UPDATESQLFILEHIST",
    };
    return std::any_of(std::begin(names), std::end(names), [&table](const char* name) {
        return table.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    });
}

/// What the engine says one statement would do, gathered while it prepares it.
struct StatementAccess {
    QString ProtectedTable;  ///< first protected table written, directly or not
    bool Writes = false;     ///< an insert, update or delete of some table
    bool Other = false;      ///< anything else than reading and writing rows
};

// SQLite calls this once per action while it prepares a statement; for the three row-writing codes
// `first` is the table name. Reads, selects, functions and recursive queries are what an insert
// ... select may need, so they do not set Other.
int Authorize(void* context, int action, const char* first, const char*, const char*, const char*)
{
    auto* access = static_cast<StatementAccess*>(context);
    switch (action) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE: {
        access->Writes = true;
        const QString table = QString::fromUtf8(first);
        // Only the first protected table is kept, so the refusal names the first one the engine
        // reported.
        if (access->ProtectedTable.isEmpty() && IsProtectedTable(table))
            access->ProtectedTable = table;
        break;
    }
    case SQLITE_READ:
    case SQLITE_SELECT:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
        break;
    default:
        access->Other = true;
        break;
    }
    // Nothing is refused here: the statement is only prepared, never run, and the
    // caller says what was wrong with it.
    return SQLITE_OK;
}

/// Keeps the authorizer on the connection for its lifetime.
class AuthorizerScope {
public:
    AuthorizerScope(sqlite3* db, StatementAccess* access) : mDb(db) { sqlite3_set_authorizer(db, Authorize, access); }
    ~AuthorizerScope() { sqlite3_set_authorizer(mDb, nullptr, nullptr); }
    AuthorizerScope(const AuthorizerScope&) = delete;
    AuthorizerScope& operator=(const AuthorizerScope&) = delete;

private:
    sqlite3* mDb;
};

enum class LineVerdict { Configures, WritesProtected, NotAWrite, SeveralStatements };

/// Prepares every statement of `sql` in turn and judges the line, with the authorizer of
/// `access` on the connection. `table` receives the protected table written.
LineVerdict JudgeLine(sqlite3* db, StatementAccess& access, const QString& sql, QString* table)
{
    // The bytes are UTF-8 because prepare_v2 takes a byte length and returns `tail` in the same
    // buffer. For example, "insert into a values(1); insert into b values(2)" prepares twice, and
    // the line is judged SeveralStatements.
    const QByteArray utf8 = sql.toUtf8();
    const char* pos = utf8.constData();
    const char* const end = pos + utf8.size();
    int statements = 0;
    bool notAWrite = false;
    while (pos < end) {
        // Reset for each statement, so the flags of one statement never carry into the next.
        access = StatementAccess{};
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        const int rc = sqlite3_prepare_v2(db, pos, int(end - pos), &stmt, &tail);
        // Read-only is asked before finalize, which frees the statement; finalizing a null
        // statement does nothing.
        const bool readOnly = stmt && sqlite3_stmt_readonly(stmt);
        sqlite3_finalize(stmt);
        if (rc != SQLITE_OK)
            break;  // fails when it runs, with the engine's reason
        if (stmt) {  // blanks, comments and lone ";" prepare to nothing
            ++statements;
            if (!access.ProtectedTable.isEmpty()) {
                *table = access.ProtectedTable;
                return LineVerdict::WritesProtected;
            }
            // "select 1" has Writes false, and "create table t(x)" sets Other; either marks the
            // line NotAWrite, even when another of its statements does write.
            if (access.Other || !access.Writes || readOnly)
                notAWrite = true;
        }
        // Stops when the tail does not move forward, so a stuck parse cannot loop.
        if (!tail || tail <= pos)
            break;
        pos = tail;
    }
    // NotAWrite is checked before the statement count, so a line holding a select and an insert is
    // reported as not a write. A protected write has already returned above, so it wins over both.
    if (notAWrite)
        return LineVerdict::NotAWrite;
    return statements > 1 ? LineVerdict::SeveralStatements : LineVerdict::Configures;
}

const QString kNothingLoaded = QStringLiteral("rien n'a été chargé.");

} // namespace

QMap<int, int> GradeHolders(const Database& db)
{
    QMap<int, int> holders;
    // Each employee counts once per grade, however many columns or situations name it. For
    // example, matricule 7 with origin grade 12, current grade 12 and a situation on 12 adds 1 to
    // grade 12. Null grades are dropped.
    auto q = db.OpenQuery(QStringLiteral(
        "select grade, count(distinct matricule) from ("
        "select matricule, situation_grade_origine as grade from bv_personne "
        "union all select matricule, situation_grade_actuel from bv_personne "
        "union all select matricule, situation_grade_fonction from bv_personne "
        "union all select matricule, situation_grade_origine from bv_situations "
        "union all select matricule, situation_grade_actuel from bv_situations "
        "union all select matricule, situation_grade_fonction from bv_situations"
        ") where grade is not null group by grade"));
    // Without a query the map is empty, and every grade then counts 0 holders.
    if (!q)
        return holders;
    for (q->First(); !q->Eof(); q->Next()) {
        bool ok = false;
        const int code = q->Value(0).toInt(&ok);
        // A grade value that is not an integer is skipped.
        if (ok)
            holders[code] = q->Value(1).toInt();
    }
    return holders;
}

// value() gives 0 for a code that no employee holds.
int GradeHolderCount(const Database& db, int code) { return GradeHolders(db).value(code); }

// 0 gives "0 poste", 1 gives "1 poste", and 2 gives "2 postes".
QString PostesCount(int n) { return QStringLiteral("%1 poste%2").arg(n).arg(n > 1 ? QStringLiteral("s") : QString()); }

QString PresetStatementRefusal(Database& db, const SQLScript& script, const QString& fileName)
{
    sqlite3* handle = db.Handle();
    // Without a raw handle nothing is checked, and the empty result lets the script through.
    if (!handle)
        return {};
    // Set once for the whole file: setting an authorizer expires the connection's prepared
    // statements.
    StatementAccess access;
    AuthorizerScope scope(handle, &access);
    // Stops at the first refused line, so the lines after it are not examined.
    for (const SQLScript::Statement& statement : script.Statements) {
        QString table;
        QString reason;
        switch (JudgeLine(handle, access, statement.Sql, &table)) {
        case LineVerdict::Configures:
            continue;
        case LineVerdict::WritesProtected:
            reason = QStringLiteral("la ligne %1 modifie la table %2 : une configuration ne modifie ni les postes, "
                                    "ni leur paie, ni les utilisateurs ; ")
                         .arg(statement.Line)
                         .arg(table);
            break;
        case LineVerdict::NotAWrite:
            reason = QStringLiteral("la ligne %1 n'est ni une insertion, ni une mise à jour, ni une suppression de "
                                    "lignes : une configuration ne fait que remplir ses tables ; ")
                         .arg(statement.Line);
            break;
        case LineVerdict::SeveralStatements:
            reason = QStringLiteral("la ligne %1 contient plus d'une instruction : une configuration en tient une "
                                    "par ligne ; ")
                         .arg(statement.Line);
            break;
        }
        // The message is the file name, the reason, "rien n'a été chargé.", then a newline and the
        // trimmed SQL of the line.
        return QStringLiteral("%1 : %2%3\n%4").arg(fileName, reason, kNothingLoaded, Trimmed(statement.Sql));
    }
    return {};
}

std::vector<HeldGrade> ActiveHeldGrades(const Database& db)
{
    std::vector<HeldGrade> held;
    const QMap<int, int> holders = GradeHolders(db);
    // Only visible grades are kept, in code order, and of those only the ones with at least one
    // holder.
    auto q = db.OpenQuery(QStringLiteral("select code_grade from bv_grades where visible=1 order by code_grade"));
    if (!q)
        return held;
    for (q->First(); !q->Eof(); q->Next()) {
        const int code = q->Value(0).toInt();
        if (const int n = holders.value(code); n > 0)
            held.push_back({code, n});
    }
    return held;
}

QString GradesTakenAwayRefusal(const Database& db, const std::vector<HeldGrade>& before)
{
    QStringList lost;
    for (const HeldGrade& grade : before) {
        auto q = db.OpenQuery(QStringLiteral("select visible from bv_grades where code_grade=?1"), {grade.Code});
        // A grade whose row is gone (Eof), or whose visible value is not 1, counts as lost; a
        // missing visible value reads as 0.
        const bool active = q && !q->Eof() && q->Int(QStringLiteral("visible"), 0) == 1;
        if (!active)
            lost << QStringLiteral("le grade %1 (attribué à %2)").arg(grade.Code).arg(PostesCount(grade.Holders));
    }
    if (lost.isEmpty())
        return {};
    // The wording is singular for one lost grade and plural for more.
    return QStringLiteral("La configuration retire ou désactive %1 : %2. Le calcul de leur paie ne les "
                          "connaîtrait plus. Changez d'abord le grade de ces postes ; %3")
        .arg(lost.size() > 1 ? QStringLiteral("des grades attribués à des postes")
                             : QStringLiteral("un grade attribué à des postes"),
             lost.join(QStringLiteral(", ")), kNothingLoaded);
}

bool LoadConfigPreset(Database& db, const QString& path, QString* error)
{
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    // Every check up to PresetStatementRefusal runs before the transaction opens, so a refusal
    // here leaves the database untouched.
    const std::optional<SQLScript> script = ReadSQLScript(path);
    if (!script)
        return fail(QStringLiteral("Le fichier %1 n'existe pas.").arg(QDir::toNativeSeparators(path)));
    if (!script->HasMarker)
        return fail(QStringLiteral("Le fichier %1 ne contient pas la ligne <SQL>.").arg(QDir::toNativeSeparators(path)));
    if (const QString refusal = TransactionStatementRefusal(*script, path); !refusal.isEmpty())
        return fail(refusal);
    if (const QString refusal = PresetStatementRefusal(db, *script, QDir::toNativeSeparators(path)); !refusal.isEmpty())
        return fail(refusal);
    try {
        Transaction tx(db);
        // The snapshot is taken inside the transaction, before any line runs.
        const std::vector<HeldGrade> held = ActiveHeldGrades(db);
        for (const SQLScript::Statement& statement : script->Statements) {
            try {
                db.Execute(statement.Sql);
            } catch (const DbError& e) {
                // Returning here leaves the transaction without Commit.
                return fail(QStringLiteral("La ligne %1 du fichier a échoué : %2\n%3")
                                .arg(statement.Line)
                                .arg(e.message(), statement.Sql));
            }
        }
        // Compared before the load is kept: the transaction is rolled back on refusal.
        if (const QString refusal = GradesTakenAwayRefusal(db, held); !refusal.isEmpty())
            return fail(refusal);
        tx.Commit();
    } catch (const DbError& e) {
        return fail(e.message());
    }
    return true;
}
