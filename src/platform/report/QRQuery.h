#pragma once
// The report query of the database layer as a report's data set. Header only: the code
// that binds a report to a query links the database layer itself.
#include "platform/db/Database.h"
#include "platform/report/QuickRep.h"

/// Walks a Query (not owned) for a report: the detail bands print once per row.
class TQRQueryDataSource : public TQRDataSource {
public:
    explicit TQRQueryDataSource(Query& query) : mQuery(query) {}
    void First() override { mQuery.First(); }
    bool Eof() const override { return mQuery.Eof(); }
    void Next() override { mQuery.Next(); }
    QVariant FieldValue(const QString& name) const override { return mQuery.Value(name); }

private:
    Query& mQuery;
};
