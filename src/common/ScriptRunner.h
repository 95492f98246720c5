#pragma once
#include <QString>

class Database;

/// Runs the body of a script file (database updates, configuration presets, default
/// parameters) on an open connection.
///
/// The file is CP-1256 text. Every line before the first line reading "<SQL>" (blanks and
/// case ignored) is header and is skipped; every line after it is one statement, run as it
/// stands, after "%DATEBMONTH%" and "%DATEEMONTH%" were replaced by the quoted first and
/// last day of the current month ('01/03/2024'). A failing statement is ignored and does
/// not stop the following lines.
///
/// @return true when the marker line was found, whatever the statements' outcome; false
///         when the file is missing, unreadable or has no marker (nothing is run then).
bool RunSQLScript(Database& db, const QString& path);
