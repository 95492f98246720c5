#pragma once
#include <QList>
#include <QString>

#include <optional>

class Database;

/// The body of a script file, ready to run.
///
/// The file is CP-1256 text (UTF-8 when it begins with a byte-order mark). Every line before the first line reading "<SQL>" (blanks and
/// case ignored) is header; every line after it is one statement, as it stands, after
/// "%DATEBMONTH%" and "%DATEEMONTH%" were replaced by the quoted first and last day of the
/// current month ('01/03/2024'). A second marker line is a statement like any other.
struct SQLScript {
    struct Statement {
        int Line = 0;  ///< its line number in the file, from 1
        QString Sql;
    };
    bool HasMarker = false;        ///< the "<SQL>" line was found
    QList<Statement> Statements;  ///< the lines after the marker, empty ones included
};

/// Reads the script file `path`; nothing when the file does not exist.
std::optional<SQLScript> ReadSQLScript(const QString& path);

/// Empty when the body of `script` (read from `path`) may run inside its caller's
/// transaction; otherwise the French reason naming the file and the line: a line that is not
/// a complete statement (one that goes on over the next lines: a text, a parenthesis or a
/// CASE left open, as the database engine tells without running it), or a
/// statement that begins, ends or nests a transaction (BEGIN, COMMIT, END, ROLLBACK,
/// SAVEPOINT, RELEASE) or that cannot run inside one (VACUUM), with its word. Such a body is
/// refused whole.
QString TransactionStatementRefusal(const SQLScript& script, const QString& path);

/// Runs the body of a script file (database updates, configuration presets, default
/// parameters) on an open connection, as read by ReadSQLScript(). A failing statement is
/// ignored and does not stop the following lines.
///
/// @return true when the marker line was found, whatever the statements' outcome; false
///         when the file is missing, unreadable or has no marker, or when its body is
///         refused (TransactionStatementRefusal, reason in `refusal`): nothing is run then.
///         Run inside the caller's transaction, a statement that makes the engine roll the
///         whole transaction back stops the body: false, the file, the line and the engine's
///         reason in `refusal` (the caller's transaction is gone).
bool RunSQLScript(Database& db, const QString& path, QString* refusal = nullptr);
