// The pay configuration written as a script: the statements that put the pay-item
// definitions, the grades, the per-grade and per-category amounts and the fixed rates back
// as they are, in the format the script runner reads.
#include "core/UDB.h"

#include "common/BVLib.h"
#include "common/Prompter.h"

#include <QDir>
#include <QHash>
#include <QSaveFile>
#include <QStringEncoder>

#include <utility>

namespace {

/// How a column's values are written, from the type the table declares.
enum class FieldKind { Text, Integer, Real, Date, Other };

FieldKind KindOfDeclaredType(const QString& declared)
{
    const QString t = declared.toUpper();
    auto has = [&t](const char* part) { return t.contains(QLatin1String(part)); };
    if (has("CHAR") || has("TEXT") || has("CLOB") || has("MEMO"))
        return FieldKind::Text;
    if (has("DATE") || has("TIME"))
        return FieldKind::Date;
    if (has("INT") || has("BYTE"))
        return FieldKind::Integer;
    if (has("REAL") || has("FLOA") || has("DOUB") || has("NUMERIC") || has("DECIMAL") || has("CURRENCY")
        || has("MONEY"))
        return FieldKind::Real;
    return FieldKind::Other;
}

/// Declared kind of each column of `table`, by lower-cased column name.
QHash<QString, FieldKind> ColumnKinds(const Tfdb& db, const QString& table)
{
    QHash<QString, FieldKind> kinds;
    if (auto q = db.ReadQuery(QStringLiteral("PRAGMA table_info(%1)").arg(SQLQuote(table)),
                              QStringLiteral("les colonnes de la table %1").arg(table))) {
        for (q->First(); !q->Eof(); q->Next())
            kinds.insert(q->Str(QStringLiteral("name")).toLower(), KindOfDeclaredType(q->Str(QStringLiteral("type"))));
    }
    return kinds;
}

/// A value that cannot be written (a NULL or unreadable number or date) ends the export.
[[noreturn]] void Unreadable(const QString& table, const QString& column, const QVariant& value)
{
    const QString shown = value.isValid() && !value.isNull() ? value.toString() : QStringLiteral("vide");
    throw DbError(QStringLiteral("La valeur « %1 » de la colonne %2 de la table %3 ne peut pas être exportée.")
                      .arg(shown, column, table));
}

/// The statements that recreate the rows of `table` read by `select`: the table emptied,
/// then one insert per row in the order of the select. Throws DbError on a value that
/// cannot be written, and on a table that cannot be read.
QStringList TableToSQL(const Tfdb& db, const QString& table, const QString& select)
{
    QStringList lines{QStringLiteral("delete from ") + table + QLatin1Char(';')};
    // A table that cannot be read ends the export: its delete line alone would empty it.
    auto q = db.ReadQuery(select, QStringLiteral("la table %1").arg(table));
    const QHash<QString, FieldKind> kinds = ColumnKinds(db, table);
    const QStringList columns = q->Columns();
    for (q->First(); !q->Eof(); q->Next()) {
        QString values;
        for (const QString& column : columns) {
            if (!values.isEmpty())
                values += QLatin1Char(',');
            switch (kinds.value(column.toLower(), FieldKind::Other)) {
            case FieldKind::Text: {
                QString text;
                q->Read(column, text);  // a NULL text is written empty
                values += SQLQuote(text);
                break;
            }
            case FieldKind::Integer: {
                qint64 n = 0;
                if (!q->Read(column, n))
                    Unreadable(table, column, q->Value(column));
                values += QString::number(n);
                break;
            }
            case FieldKind::Real: {
                double x = 0.0;
                if (!q->Read(column, x))
                    Unreadable(table, column, q->Value(column));
                values += FormatReal2(x);
                break;
            }
            case FieldKind::Date: {
                QDate d;
                if (!q->Read(column, d))
                    Unreadable(table, column, q->Value(column));
                values += SQLQuote(StoredDateText(d));
                break;
            }
            case FieldKind::Other:
                ShowMessage(QStringLiteral("Qr.Fields[i].DataType Error of ") + column);
                break;
            }
        }
        lines << QStringLiteral("insert into ") + table + QStringLiteral(" values(") + values + QStringLiteral(");");
    }
    return lines;
}

} // namespace

bool Tfdb::ExportConfig(const QString& fileName, const QString& message, QString* error)
{
    // The tables of the pay configuration, each in its key order.
    static const std::pair<const char*, const char*> tables[] = {
        {"bv_rubriques", "select * from bv_rubriques order by code_rub"},
        {"bv_rubriques1", "select * from bv_rubriques1 order by code_rub"},
        {"bv_grades", "select * from bv_grades order by code_grade"},
        {"bv_rub_grades", "select * from bv_rub_grades order by code_rub,CODE_GRADE"},
        {"bv_rub_categories", "select * from bv_rub_categories order by code_rub,categorie"},
        {"tauxfixe", "select * from tauxfixe order by NTAUX"},
    };
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };

    QStringList lines{QStringLiteral("MESSAGE=") + message, QStringLiteral("VERSION="), QStringLiteral("<SQL>")};
    try {
        for (const auto& [table, select] : tables)
            lines << TableToSQL(*this, QLatin1String(table), QLatin1String(select));
    } catch (const DbError& e) {
        return fail(e.message());
    }

    QStringEncoder encode("windows-1256");
    const QByteArray bytes = encode(lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n"));
    if (encode.hasError())
        return fail(QStringLiteral("La configuration contient des caractères que le fichier %1 ne peut pas "
                                   "contenir (code page 1256).")
                        .arg(QDir::toNativeSeparators(fileName)));
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return fail(QStringLiteral("Impossible d'écrire le fichier %1 : %2")
                        .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    return true;
}
