#include "core/Udb2.h"

Tfdb2* fdb2 = nullptr;

Tfdb2::~Tfdb2()
{
    if (fdb2 == this)
        fdb2 = nullptr;
}

std::unique_ptr<Query> Tfdb2::GetQuery(const QString& sql) const
{
    if (!mDatabase.IsOpen())
        return nullptr;
    return mDatabase.OpenQuery(sql);
}
