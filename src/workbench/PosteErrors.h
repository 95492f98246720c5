#pragma once
// Database steps of the position windows: an error either changes nothing for the operator
// and is ignored, or is told: what could not be done, then the database engine's words.
#include "common/EngineFailure.h"
#include "platform/db/Database.h"

#include <exception>

namespace poste {

/// Runs `step`; any error is ignored.
template <class F>
void IgnoreErrors(F&& step)
{
    try {
        step();
    } catch (const std::exception&) {
    }
}

/// Runs `step`; a database error is shown (`what`, a French sentence saying what could not
/// be done, then the engine's text) and gives false.
template <class F>
bool ShowErrors(const QString& what, F&& step)
{
    try {
        step();
        return true;
    } catch (const DbError& e) {
        ShowEngineFailure(what, e.message());
        return false;
    }
}

} // namespace poste
