#pragma once
// Internal to the database layer: statements, bound values and the conversions shared by
// Query and KeyedTable. Not for use outside src/platform/db.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace dbdetail {

struct StatementDeleter {
    void operator()(sqlite3_stmt* stmt) const;
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

/// The engine's text of the last error on `db`.
QString EngineText(sqlite3* db);

/// Prepares the first statement of `sql`; throws DbError. `tail` receives the rest of the text.
Statement Prepare(sqlite3* db, const QByteArray& sql, int offset = 0, int* tail = nullptr);
/// Binds `params` to ?1..?n.
void Bind(sqlite3* db, sqlite3_stmt* stmt, const QVariantList& params);
/// Steps a statement that returns no rows to its end; returns the rows it changed directly.
int Run(sqlite3* db, sqlite3_stmt* stmt);
/// Steps a query to its end, appending every row (column values as stored: qint64, double,
/// QString, QByteArray, invalid for NULL).
void ReadRows(sqlite3* db, sqlite3_stmt* stmt, std::vector<std::vector<QVariant>>& rows);
QStringList ColumnNames(sqlite3_stmt* stmt);

/// The value as the engine stores it: NULL (invalid), qint64, double, QString or QByteArray;
/// dates become their stored text.
QVariant StorageValue(const QVariant& value);

bool ToInt64(const QVariant& v, qint64& out);
bool ToInt(const QVariant& v, int& out);
bool ToDouble(const QVariant& v, double& out);
bool ToText(const QVariant& v, QString& out);
bool ToDate(const QVariant& v, QDate& out);

/// Identifier between double quotes, quotes doubled.
QString QuoteName(const QString& name);

} // namespace dbdetail
