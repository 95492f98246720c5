// The pay configuration written as a script: the statements that put the pay-item
// definitions, the grades, the per-grade and per-category amounts and the fixed rates back
// as they are, in the format the script runner reads.
#include "core/UDB.h"

#include "common/BVLib.h"
#include "common/CodePage1256.h"
#include "common/Prompter.h"

#include <QDir>
#include <QHash>
#include <QSaveFile>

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

/// A text as a value of one script line: quoted, each line break written as char(13) or
/// char(10) joined to the pieces, so that the statement stays on its line.
QString ScriptText(const QString& text)
{
    QString out = SQLQuote(text);
    out.replace(QLatin1Char('\r'), QLatin1String("'||char(13)||'"));
    out.replace(QLatin1Char('\n'), QLatin1String("'||char(10)||'"));
    return out;
}

/// A value that cannot be written (a NULL or unreadable number or date) ends the export.
[[noreturn]] void Unreadable(const QString& table, const QString& column, const QVariant& value)
{
    const QString shown = value.isValid() && !value.isNull() ? value.toString() : QStringLiteral("vide");
    throw DbError(QStringLiteral("La valeur « %1 » de la colonne %2 de la table %3 ne peut pas être exportée.")
                      .arg(shown, column, table));
}

/// The file as messages name it.
QString FileCaption(const QString& fileName)
{
    return QStringLiteral("le fichier ") + QDir::toNativeSeparators(fileName);
}

/// A text as the code-page 1256 file holds it: folded as every writer of such files folds it
/// (É -> E, Arabic presentation forms -> letters), before it is quoted so that no folded
/// character can end the quoted text. A character with no form in the code page ends the
/// export, named with the table, the row's key (its first column) and the column.
QString WritableText(const QString& text, const QString& table, const QString& key, const QString& column,
                     const QString& fileName)
{
    const QString refused = UnwritableInCodePage1256(text);
    if (!refused.isEmpty())
        throw DbError(UnwritableCharactersMessage(refused, FileCaption(fileName))
                      + QStringLiteral(" Il se trouve dans « %1 », colonne %2 de l'élément %3 de la table %4 ; "
                                       "corrigez ce libellé puis sauvegardez de nouveau.")
                            .arg(text, column, key, table));
    return FoldToCodePage1256(text);
}

/// The statements that recreate the rows of `table` read by `select`: the table emptied,
/// then one insert per row in the order of the select. Throws DbError on a value that
/// cannot be written to `fileName`, and on a table that cannot be read.
QStringList TableToSQL(const Tfdb& db, const QString& table, const QString& select, const QString& fileName)
{
    QStringList lines{QStringLiteral("delete from ") + table + QLatin1Char(';')};
    // A table that cannot be read ends the export: its delete line alone would empty it.
    auto q = db.ReadQuery(select, QStringLiteral("la table %1").arg(table));
    const QHash<QString, FieldKind> kinds = ColumnKinds(db, table);
    const QStringList columns = q->Columns();
    for (q->First(); !q->Eof(); q->Next()) {
        QString values;
        const QString key = columns.isEmpty() ? QString() : q->Value(columns.first()).toString();
        for (const QString& column : columns) {
            if (!values.isEmpty())
                values += QLatin1Char(',');
            switch (kinds.value(column.toLower(), FieldKind::Other)) {
            case FieldKind::Text: {
                QString text;
                q->Read(column, text);  // a NULL text is written empty
                values += ScriptText(WritableText(text, table, key, column, fileName));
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

    if (const QString refused = UnwritableInCodePage1256(message); !refused.isEmpty())
        return fail(UnwritableCharactersMessage(refused, FileCaption(fileName)));
    QStringList lines{QStringLiteral("MESSAGE=") + message, QStringLiteral("VERSION="), QStringLiteral("<SQL>")};
    try {
        for (const auto& [table, select] : tables)
            lines << TableToSQL(*this, QLatin1String(table), QLatin1String(select), fileName);
    } catch (const DbError& e) {
        return fail(e.message());
    }

    const QByteArray bytes = EncodeCodePage1256(lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n"));
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return fail(QStringLiteral("Impossible d'écrire le fichier %1 : %2")
                        .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    return true;
}
