#pragma once
// The pay configuration tables of a database as text, row by row in key order, to compare
// two databases after a configuration was carried from one to the other.
#include "platform/db/Database.h"

#include <QStringList>

#include <array>

/// The configuration tables with their key order.
inline const std::array<std::pair<const char*, const char*>, 6> kConfigTables{{
    {"bv_rubriques", "code_rub"},
    {"bv_rubriques1", "code_rub"},
    {"bv_grades", "code_grade"},
    {"bv_rub_grades", "code_rub,code_grade"},
    {"bv_rub_categories", "code_rub,categorie"},
    {"tauxfixe", "NTAUX"},
}};

/// Every row of every configuration table: table name, then each value with its storage
/// type (so that 1500 stored as a real differs from 1500 stored as an integer).
inline QStringList ConfigDump(const Database& db)
{
    QStringList rows;
    for (const auto& [table, key] : kConfigTables) {
        auto q = db.OpenQuery(QStringLiteral("select * from %1 order by %2").arg(QLatin1String(table), QLatin1String(key)));
        if (!q) {
            rows << QStringLiteral("%1: unreadable").arg(QLatin1String(table));
            continue;
        }
        for (q->First(); !q->Eof(); q->Next()) {
            QStringList values;
            for (int c = 0; c < q->Columns().size(); ++c) {
                const QVariant v = q->Value(c);
                values << (v.isValid() ? QStringLiteral("%1:%2").arg(QLatin1String(v.typeName()), v.toString())
                                       : QStringLiteral("NULL"));
            }
            rows << QLatin1String(table) + QLatin1Char('|') + values.join(QLatin1Char('|'));
        }
    }
    return rows;
}
