#pragma once
// The second data module: a connection to the template database ("DBVELMORAMODELE").
#include "platform/db/DataModule.h"

/// Data module over the template database, with the same query helpers as Tfdb
/// (GetQuery, FreeQuery). The SQLite engine has no login: there is no password or login
/// hook on this module.
class Tfdb2 : public DataModule {
public:
    Tfdb2() = default;
    ~Tfdb2() override;
    Tfdb2(const Tfdb2&) = delete;
    Tfdb2& operator=(const Tfdb2&) = delete;

    /// The module's connection.
    Database& Database1() { return mDatabase; }
};

/// The program's template data module (created by the program; tests install their own).
extern Tfdb2* fdb2;
