#pragma once
// Rules of the grade configuration, without widgets: the grades (bv_grades) with, for the
// current grade, the pay items paid by grade and their amounts (bv_rub_grades); each row is
// written to the database when it is posted, each step whole or not at all.
#include "common/Prompter.h"
#include "platform/db/KeyedTable.h"

#include <QMap>
#include <QString>
#include <QVariant>
#include <QStringList>

#include <optional>

class TRubriqueDefs;
class Tfdb;
struct TRegleSaisie;

/// One session of the grade configuration window.
class TConfigGrades {
public:
    /// Every box shown while the session lives is titled "Configuration des Postes".
    explicit TConfigGrades(Tfdb& db);
    /// A row still being typed when the session ends unfinished is dropped.
    ~TConfigGrades();
    TConfigGrades(const TConfigGrades&) = delete;
    TConfigGrades& operator=(const TConfigGrades&) = delete;

    /// The grades (index CODE_GRADE, active ones only unless ShowDisabled) with the
    /// calculated text "lib".
    KeyedTable Grades;
    /// The pay items of the current grade (index CODE_GRADE;CODE_RUB) with the calculated
    /// texts "lib" and "status".
    KeyedTable Rubriques;

    /// Opens both tables. False, with a message, when they cannot be opened.
    bool Open();
    /// "Terminer": posts the grade and its pay item being edited. False, with a message,
    /// when an edit cannot be posted: the window stays open and nothing is lost. True when
    /// the window may close.
    bool Finish();
    bool IsFinished() const { return mFinished; }

    /// "lib" of a grade: both labels trimmed, joined by "/" when both are there.
    static QString GradeLib(const QString& fr, const QString& ar);
    /// Status label of a pay item: 0 "Désactivé", 1 "Activé", 2 "Activé(2008)",
    /// 3 "Activé(2007)"; empty otherwise.
    static QString StatusLabel(int status);
    /// The pay-item definitions the window works with (set 0 of the pay model; nullptr
    /// without a pay model).
    static const TRubriqueDefs* Definitions();

    /// Items of the "Corps" choice: "Corps communs" (corps 1), "Education nationale" (20).
    static const QStringList CorpsItems;
    /// Items of the "Status" choice: "Activé" (visible 1), "Désactivé" (visible 0).
    static const QStringList StatusItems;

    /// Item of the "Corps" choice for the current grade (corps not a number counts as 1).
    int CorpsItem() const;
    /// Item of the "Status" choice for the current grade (visible not a number counts as
    /// 0); nothing for a value other than 0 and 1.
    std::optional<int> StatusItem() const;
    /// Stores the chosen item in the grade (put in edit first). False, with a message, when
    /// the grade cannot take it (no grade, read-only database). Deactivating a grade that
    /// employees hold asks first (false when the operator declines).
    bool SetCorpsItem(int item);
    bool SetStatusItem(int item);

    /// Text of a column of the current grade as shown in its field (NULL: empty).
    QString GradeText(const QString& column) const;
    /// Writes a typed value into the grade (put in edit first): the integer columns take
    /// a whole number as the situation inputs check it (empty: none), the labels their text.
    /// False when refused: a number that is not taken is kept back with its reason
    /// (Refusal), without a message, and the grade is not saved until it is corrected or
    /// the grade is left unsaved.
    bool SetGradeText(const QString& column, const QString& text);
    /// Why the text last typed into an integer column was refused; empty when it was taken.
    QString Refusal(const QString& column) const;
    /// The operator leaves the field of `column`: false, with the refusal told, when its
    /// text is refused; otherwise its typing is over.
    bool LeaveGradeField(const QString& column);
    /// False, with the refusal told, while a value typed into the grade is refused.
    bool CheckTyped() const;
    /// How a typed integer column is checked: its caption, 0 or more.
    static TRegleSaisie GradeRule(const QString& column);
    /// Starts a new grade: active, corps 1, category, old category, section and folio 1,
    /// bonus-mark cap 0, empty labels, no code.
    bool AppendGrade();
    /// Posts the grade being edited (nothing to do otherwise). A grade made inactive then
    /// leaves the list unless inactive grades are shown. False, with the reason told, when
    /// it cannot be posted (it stays in edit): a typed value refused, no code, a new grade's
    /// code that a grade has already, or the engine's refusal.
    bool PostGrade();
    /// Drops the edit of the grade.
    void CancelGrade();
    /// The code of a saved grade is what its pay items and employees point at: it can be
    /// typed only into a new grade, until it is saved (or, on an empty list, to start one).
    bool CodeReadOnly() const;
    /// A new grade given neither a code nor a label: closing the window drops it.
    bool IsEmptyNewGrade() const;
    /// Number of employees holding the grade `code` (original, current or function grade,
    /// in the employee row or in a stored situation).
    int HoldersOf(int code) const;
    /// The navigator's delete: refused, saying how many, while employees hold the grade;
    /// otherwise asks, naming the grade, then deletes it with its pay items in one step. A
    /// new grade is only dropped. True when the grade is gone.
    bool DeleteGrade();

    /// "Afficher les grades désactivés": lists every grade, or the active ones only. The
    /// grade being edited is posted first; false (nothing changed) when it cannot be.
    bool SetShowDisabled(bool show);
    bool ShowDisabled() const { return mShowDisabled; }

    /// One line per item of definition set 0 paid according to the grade, in list order:
    /// code on at least three digits, "-", label, " /", status label.
    static QStringList ChooserLines(const TRubriqueDefs* defs);
    /// The codes of chosen chooser lines: the text before the first "-" of each.
    static QStringList ChosenCodes(const QStringList& lines);

    /// "Ajouter des Rubriques": posts the grade, then gives it each chosen item of set 0
    /// that it does not have yet, both amounts at the item's value, all in one step; an
    /// item the grade already has keeps its amounts, a code no definition carries is
    /// skipped. Nothing is added to a grade without code. False, with a message, when the
    /// grade cannot be posted or the items cannot be written (none is then added).
    bool AddRubriques(const QStringList& codes);
    /// "Supprimer": posts the grade (refused: nothing more), asks, then deletes the current
    /// pay item of the grade; a failure is told.
    bool DeleteRubrique();
    /// An amount typed into the pay item of row `row` (VALEUR2008 or VALEUR2007): "."
    /// decimal, 0 to 21 767 823.35; written at once, after the grade is posted. False, with a
    /// message, when refused (the stored amount stays).
    bool SetRubriqueAmount(int row, const QString& column, const QString& text);

private:
    /// True unless the current grade is active, held by employees, and the operator
    /// declines to deactivate it.
    bool ConfirmDeactivation() const;
    void FollowGrade();
    bool Post(KeyedTable& table);

    Tfdb& mDb;
    ScopedPromptTitle mBoxTitle;
    bool mShowDisabled = false;
    bool mFinished = false;
    QString mItemsFilter;  // grade whose items Rubriques holds
    QMap<QString, QString> mRefusals;  // column (lower case) -> why its typed text is refused
    QMap<QString, QVariant> mTypingStarts;  // column (lower case) -> value before its typing began
    int mListener = 0;
};
