#pragma once
// Rules of the positions list, without widgets: the grade filter and the count, adding an
// employee with the next matricule, deleting an employee with everything stored for it.
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class Tfdb;
class KeyedTable;

/// The employee list over the data module's db_bv_personne.
class TPosteListe {
public:
    explicit TPosteListe(Tfdb& db);

    KeyedTable& Table() const;

    /// Items of the grade filter: "~" (every grade) then one line per grade of the pay model.
    QStringList GradeItems();
    /// Grade code of a filter item; nullopt for "~" and out of range.
    std::optional<int> GradeCode(int item) const;
    /// Shows only the employees of the item's current grade ("~": everyone). Errors ignored.
    void SetGradeFilter(int item);
    /// Rows listed under the filter.
    int Count() const;
    /// Moves the list to the employee `matricule` (the one the search chose), the grade
    /// filter being item `gradeItem`. An employee of another grade is reached by setting the
    /// filter to "~"; when it cannot be reached under the filter the operator is told.
    /// Returns the filter item in force afterwards (0 when it was set to "~").
    int Reach(int matricule, int gradeItem);

    /// Next matricule: the highest one + 1 (1 on an empty table). nullopt, with a message,
    /// when the highest one cannot be read.
    std::optional<int> NewMatricule() const;
    /// Adds an employee with the next matricule (and, when `gradeItem` is a grade, that grade
    /// as original, current and function grade) and opens `editor` on it. Everything runs in
    /// one transaction: when the editor does not save, the employee and whatever was written
    /// for it are gone. Returns true when the employee was kept.
    bool Add(int gradeItem, const std::function<bool(int matricule)>& editor);

    /// The confirmation asked before deleting the current employee.
    QString DeleteQuestion() const;
    /// Asks (OK/Cancel, Cancel by default) and deletes the current employee; true when deleted.
    bool DeleteCurrent();
    /// Deletes an employee with its children, situations, stored computations and their
    /// detail rows in one transaction; on failure tells the operator and keeps everything.
    bool DeletePoste(int matricule);

    /// Tables whose rows belong to an employee (matricule column), the employee table last.
    static const QStringList PosteTables;

private:
    /// Deletes the rows of `matricule` in every table of PosteTables (its employee row only
    /// when `withEmployee`), in the caller's transaction.
    void DeleteRowsOf(int matricule, bool withEmployee);
    /// Re-reads the open data sets: only the rows of `matricule` when given, else whole.
    void RefreshTables(int matricule = 0);
    Tfdb& mDb;
    std::vector<int> mGradeCodes;
};
