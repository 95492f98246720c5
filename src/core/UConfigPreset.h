#pragma once
// Loading a configuration preset: a script that sets the pay configuration (pay items,
// grades, their amounts, reference lists) and nothing else. Presets travel from one office
// to another, so every line is checked before any runs, and a preset that would leave an
// employee on a grade the pay no longer knows is refused whole.
#include <QMap>
#include <QString>

#include <vector>

class Database;
struct SQLScript;

/// Employees holding each grade: grade code -> how many employees name it as their grade of
/// origin, current grade or function grade, in their own row or in a stored situation.
QMap<int, int> GradeHolders(const Database& db);
/// How many employees hold the grade `code` (as GradeHolders counts them).
int GradeHolderCount(const Database& db, int code);

/// "1 poste", "2 postes".
QString PostesCount(int n);

/// Empty when every line of the body of `script` only configures; otherwise the French
/// reason, beginning with `fileName`, naming the first line that
/// - writes a table of the employees, their pay or the program's own records (employees,
///   situations, children, stored computations and their details, users, version, update
///   history), whichever statement of the line does it, directly or not;
/// - is not an insert, an update or a delete (a create, a drop, an alter, an attach, a
///   pragma, a select...);
/// - holds more than one statement.
/// The engine prepares each statement (nothing runs) and names what it would read and
/// write. A line the engine cannot prepare is left to fail when it runs.
QString PresetStatementRefusal(Database& db, const SQLScript& script, const QString& fileName);

/// A grade that is active (visible = 1) and held by employees.
struct HeldGrade {
    int Code = 0;
    int Holders = 0;
};
/// The active grades that employees hold, by code. A grade with no row, or an inactive
/// one, is not among them: the pay does not know it already.
std::vector<HeldGrade> ActiveHeldGrades(const Database& db);
/// Empty when every grade of `before` is still present and active in `db`; otherwise the
/// French reason naming each grade taken away and how many employees hold it.
QString GradesTakenAwayRefusal(const Database& db, const std::vector<HeldGrade>& before);

/// Runs the body of a preset script (the script format of the update files: header lines,
/// a "<SQL>" line, then one statement per line, month placeholders replaced) as one
/// transaction. Refused whole, the database unchanged, with the reason in `error`: a missing
/// marker, a line PresetStatementRefusal() refuses, a line that fails (named with the
/// engine's reason), or grades held by employees that the preset removes or deactivates.
bool LoadConfigPreset(Database& db, const QString& path, QString* error = nullptr);
