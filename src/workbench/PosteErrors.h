#pragma once
// Database steps of the position windows: an error either changes nothing for the operator
// and is ignored, or is shown as the database engine words it.
#include "common/Prompter.h"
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

/// Runs `step`; a database error is shown (" --- :" and the engine's text) and gives false.
template <class F>
bool ShowErrors(F&& step)
{
    try {
        step();
        return true;
    } catch (const DbError& e) {
        ShowMessage(QStringLiteral(" --- :") + e.message());
        return false;
    }
}

} // namespace poste
