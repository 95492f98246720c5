#pragma once
// The second data module: a connection to the template database ("DBVELMORAMODELE").
#include "platform/db/DataModule.h"

#include <memory>

/// Data module over the template database, with the same query helpers as Tfdb.
/// The SQLite engine has no login: there is no password or login hook on this module.
class Tfdb2 : public DataModule {
public:
    Tfdb2() = default;
    ~Tfdb2() override;
    Tfdb2(const Tfdb2&) = delete;
    Tfdb2& operator=(const Tfdb2&) = delete;

    /// The module's connection.
    Database& Database1() { return mDatabase; }
    /// Opens a query on the template database; empty when it cannot be opened.
    std::unique_ptr<Query> GetQuery(const QString& sql) const;
    /// Closes and frees a query from GetQuery; safe on an empty handle.
    static void FreeQuery(std::unique_ptr<Query>& query) { query.reset(); }
};

/// The program's template data module (created by the program; tests install their own).
extern Tfdb2* fdb2;
