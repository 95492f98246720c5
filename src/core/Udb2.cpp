/*
 * Holds the global template data module pointer and clears it when the module it points to is
 * destroyed.
 */
#include "core/Udb2.h"

Tfdb2* fdb2 = nullptr;

Tfdb2::~Tfdb2()
{
    // Only the installed instance resets the global, so destroying any other instance leaves it
    // pointing where it was.
    if (fdb2 == this)
        fdb2 = nullptr;
}
