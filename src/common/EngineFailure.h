#pragma once
// Messages of a step that the database engine refused. The operator first reads, in French,
// what could not be done and that the stored data were left as they were; the engine's own
// words follow for whoever gives support.
#include "common/Prompter.h"

#include <QString>

/// The text of such a message: `what` (a French sentence saying what could not be done),
/// "Rien n'a été modifié dans la base de données." when `nothingChanged` (a step of which an
/// earlier part was kept says so in `what` instead), then the engine's text, when there is
/// one, after a blank line.
QString EngineFailureText(const QString& what, const QString& engineText, bool nothingChanged = true);
/// Shows EngineFailureText in an error box titled `title` (the program's name when empty).
void ShowEngineFailure(const QString& what, const QString& engineText, const QString& title = {},
                       bool nothingChanged = true);
