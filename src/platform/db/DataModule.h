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
    /// Opens a query whose rows something is made from (a document, a workbook, a stored
    /// computation), where a read that fails must not pass for one that finds no rows. Never
    /// null: a statement that fails (locked database, closed connection, bad SQL) throws the
    /// DbError of DbReadFailure(`what`, the engine's reason); no rows give an empty query.
    std::unique_ptr<Query> ReadQuery(const QString& sql, const QString& what) const
    {
        if (!mDatabase.IsOpen())
            throw DbReadFailure(what, QStringLiteral("la base de données n'est pas ouverte"));
        QString error;
        std::unique_ptr<Query> query = mDatabase.OpenQuery(sql, &error);
        if (!query)
            throw DbReadFailure(what, error);
        return query;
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
