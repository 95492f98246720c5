/*
 * Holds the low-level bridge between sqlite3 and QVariant values. Prepare yields a Statement whose
 * deleter finalizes the handle. Bind first normalises each parameter through StorageValue, so only
 * 64-bit integers, reals, texts, blobs or NULL reach the engine. Run and ReadRows step a
 * statement: Run counts its changes, and ReadRows converts each column back into a QVariant of the
 * same few types. The To* readers turn those values into C++ types and leave the output untouched
 * when they fail. Every engine failure is thrown as a DbError carrying sqlite's own message.
 */
#include "platform/db/SqlValue.h"

#include "platform/db/Database.h"

#include <sqlite3.h>

#include <climits>
#include <cmath>

namespace dbdetail {

QString EngineText(sqlite3* db) { return QString::fromUtf8(sqlite3_errmsg(db)); }

void StatementDeleter::operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }

Statement Prepare(sqlite3* db, const QByteArray& sql, int offset, int* tail)
{
    if (!db)
        throw DbError(QStringLiteral("La base de données n'est pas ouverte"));
    sqlite3_stmt* stmt = nullptr;
    const char* start = sql.constData() + offset;
    const char* rest = nullptr;
    // Only the bytes from offset on are compiled, and rest points just past the first complete
    // statement.
    const int rc = sqlite3_prepare_v2(db, start, int(sql.size() - offset), &stmt, &rest);
    if (rc != SQLITE_OK) {
        // sqlite3_finalize accepts a null handle, so this is harmless when preparation produced
        // none.
        sqlite3_finalize(stmt);
        throw DbError(EngineText(db));
    }
    if (tail)
        *tail = int(rest - sql.constData());
    return Statement(stmt);
}

void Bind(sqlite3* db, sqlite3_stmt* stmt, const QVariantList& params)
{
    for (int i = 0; i < params.size(); ++i) {
        const QVariant v = StorageValue(params[i]);
        int rc = SQLITE_OK;
        switch (v.typeId()) {
        case QMetaType::LongLong:
            // SQLite parameter positions are 1-based, hence i + 1.
            rc = sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(stmt, i + 1, v.toDouble());
            break;
        case QMetaType::QString: {
            const QByteArray utf8 = v.toString().toUtf8();
            // SQLITE_TRANSIENT makes sqlite copy the bytes, which is needed because utf8 is
            // destroyed at the end of this block.
            rc = sqlite3_bind_text(stmt, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QByteArray: {
            const QByteArray bytes = v.toByteArray();
            rc = sqlite3_bind_blob(stmt, i + 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        // StorageValue only returns integers, reals, texts, byte arrays or an invalid variant, so
        // only the invalid one (NULL) lands here.
        default:
            rc = sqlite3_bind_null(stmt, i + 1);
        }
        if (rc != SQLITE_OK)
            throw DbError(EngineText(db));
    }
}

int Run(sqlite3* db, sqlite3_stmt* stmt)
{
    const sqlite3_int64 before = sqlite3_total_changes64(db);
    int rc;
    // Any result rows are stepped through and discarded.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        throw DbError(EngineText(db));
    // sqlite3_changes keeps the count of the last INSERT/UPDATE/DELETE: only trust it when this
    // statement changed something.
    return sqlite3_total_changes64(db) == before ? 0 : int(sqlite3_changes64(db));
}

void ReadRows(sqlite3* db, sqlite3_stmt* stmt, std::vector<std::vector<QVariant>>& rows)
{
    const int n = sqlite3_column_count(stmt);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::vector<QVariant> row;
        row.reserve(size_t(n));
        for (int c = 0; c < n; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
                row.emplace_back(qint64(sqlite3_column_int64(stmt, c)));
                break;
            case SQLITE_FLOAT:
                row.emplace_back(sqlite3_column_double(stmt, c));
                break;
            case SQLITE_TEXT: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                // The byte count is taken after sqlite3_column_text so that it matches the UTF-8
                // text just fetched.
                row.emplace_back(QString::fromUtf8(text, sqlite3_column_bytes(stmt, c)));
                break;
            }
            case SQLITE_BLOB: {
                const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, c));
                row.emplace_back(QByteArray(data, sqlite3_column_bytes(stmt, c)));
                break;
            }
            default:
                // SQL NULL becomes an invalid QVariant.
                row.emplace_back();
            }
        }
        rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE)
        throw DbError(EngineText(db));
}

QStringList ColumnNames(sqlite3_stmt* stmt)
{
    QStringList names;
    const int n = sqlite3_column_count(stmt);
    names.reserve(n);
    for (int c = 0; c < n; ++c)
        names << QString::fromUtf8(sqlite3_column_name(stmt, c));
    return names;
}

QVariant StorageValue(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // Booleans and every integer type are stored as qint64, so true becomes 1.
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        // A null date is stored as NULL, never as an empty text.
        const QDate date = value.toDate();
        return date.isValid() ? QVariant(StoredDateText(date)) : QVariant();
    }
    case QMetaType::QByteArray:
        return value;
    default:
        // Any other type is stored as its text form.
        return value.toString();
    }
}

bool ToInt64(const QVariant& v, qint64& out)
{
    switch (v.typeId()) {
    case QMetaType::LongLong:
        out = v.toLongLong();
        return true;
    case QMetaType::Double: {
        // A real read as an integer is rounded to the nearest (ties to even).
        const double d = std::nearbyint(v.toDouble());
        if (!std::isfinite(d) || d < -9.2e18 || d > 9.2e18)
            return false;
        out = qint64(d);
        return true;
    }
    case QMetaType::QString: {
        bool ok = false;
        // Surrounding spaces are ignored and only decimal is accepted: " 42 " reads as 42, while
        // "4.2" fails.
        const qint64 n = v.toString().trimmed().toLongLong(&ok, 10);
        if (ok)
            out = n;
        return ok;
    }
    default:
        return false;
    }
}

bool ToInt(const QVariant& v, int& out)
{
    qint64 n = 0;
    // A value outside int, such as 3000000000, fails instead of being truncated.
    if (!ToInt64(v, n) || n < INT_MIN || n > INT_MAX)
        return false;
    out = int(n);
    return true;
}

bool ToDouble(const QVariant& v, double& out)
{
    switch (v.typeId()) {
    case QMetaType::LongLong:
        // Integers beyond 2^53 may lose precision in this conversion.
        out = double(v.toLongLong());
        return true;
    case QMetaType::Double:
        out = v.toDouble();
        return true;
    case QMetaType::QString: {
        bool ok = false;
        // Because the parse uses the C locale, "3,5" fails and "3.5" reads as 3.5.
        const double d = v.toString().trimmed().toDouble(&ok);  // C locale
        // Texts such as "inf" or "nan" are rejected.
        if (!ok || !std::isfinite(d))
            return false;
        out = d;
        return true;
    }
    default:
        return false;
    }
}

bool ToText(const QVariant& v, QString& out)
{
    switch (v.typeId()) {
    case QMetaType::QString:
        out = v.toString();
        return true;
    case QMetaType::LongLong:
        out = QString::number(v.toLongLong());
        return true;
    case QMetaType::Double:
        // With 15 significant digits, 0.1 shows as "0.1" and 1e20 as "1e+20".
        out = QString::number(v.toDouble(), 'g', 15);
        return true;
    case QMetaType::QByteArray:
        out = QString::fromUtf8(v.toByteArray());
        return true;
    // NULL and any other type return false and leave out unchanged.
    default:
        return false;
    }
}

bool ToDate(const QVariant& v, QDate& out)
{
    // Only text values can be dates: an integer or a real never reads as one.
    if (v.typeId() != QMetaType::QString)
        return false;
    const QDate d = ParseStoredDate(v.toString());
    if (!d.isValid())
        return false;
    out = d;
    return true;
}

QString QuoteName(const QString& name)
{
    QString quoted = name;
    // Embedded double quotes are doubled, so a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace dbdetail
