#pragma once
// A data module: one database connection and the keyed tables (data sets) opened on it,
// in the order they were registered, with the query helpers every reader uses.
#include "platform/db/Database.h"
#include "platform/db/KeyedTable.h"

#include <memory>
#include <vector>

class DataModule {
public:
    virtual ~DataModule() = default;
    /// The module's connection ("Database1").
    Database& Db() { return mDatabase; }
    const Database& Db() const { return mDatabase; }
    /// The module's data sets in registration order (the connection opens them one by one).
    const std::vector<KeyedTable*>& DataSets() const { return mDataSets; }

    /// Opens a query on the module's connection. Empty when it cannot be opened (closed
    /// connection, bad SQL, missing table or column); never reports.
    std::unique_ptr<Query> GetQuery(const QString& sql) const
    {
        if (!mDatabase.IsOpen())
            return nullptr;
        return mDatabase.OpenQuery(sql);
    }
    /// Closes and frees a query from GetQuery; safe on an empty handle.
    static void FreeQuery(std::unique_ptr<Query>& query) { query.reset(); }

    /// Suspends / resumes the change notifications of every data set (long walks over a table
    /// that a grid shows).
    void DisableControls()
    {
        for (KeyedTable* table : mDataSets)
            table->DisableControls();
    }
    void EnableControls()
    {
        for (KeyedTable* table : mDataSets)
            table->EnableControls();
    }

protected:
    void RegisterDataSet(KeyedTable* table) { mDataSets.push_back(table); }
    Database mDatabase;
    std::vector<KeyedTable*> mDataSets;
};
