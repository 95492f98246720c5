#pragma once
// "Cherche": finds employees by pieces of text of a summary line (matricule, name, address,
// bank account) and moves the employee table to the one chosen. The last search is kept in
// the results file FindRes.fr beside the program and shown again at the next opening.
#include <QDialog>
#include <QStringList>

#include <functional>

class DataModule;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;
class QStatusBar;
class Query;

/// Summary line of the employee row `row` is on: matricule padded with "0" to 10, " * ",
/// name upper-cased, " * ", address upper-cased, " * RIB=", then bank (3), agency (5),
/// account (10) and key (2), each padded with "?" on the left and cut to its width. A
/// matricule, name or address that cannot be read is left out (its separator stays).
QString FindResultLine(const Query& row);

/// Words of a search text: the text upper-cased, cut at each "+", each piece trimmed and
/// kept when not empty. No word lists every employee.
QStringList FindWords(const QString& text);

/// The last search as kept in the results file (code page 1256, one item a line): the
/// total, the count, the selected line (-1 for none), the search text, then the lines.
struct TFindResults {
    QString Total;      ///< "Total = " + employees in the table
    QString Count;      ///< "Nombre = " + lines listed + " enregistrements listés."
    int Selected = -1;  ///< selected result line; -1 for none
    QString Text;       ///< the search text as typed
    QStringList Lines;  ///< the result lines in list order

    /// Reads `path`; false, leaving this unchanged, when the file is missing or has fewer
    /// than four lines. A selected line that is not a number reads as 0.
    bool Load(const QString& path);
    /// Writes `path` atomically (the former file is kept on failure); false with a French
    /// message in `error`.
    bool Save(const QString& path, QString* error = nullptr) const;
};

/// The results file; empty (the default) means FindRes.fr in the program's folder (ExeDir).
extern QString FindResFileName;
/// The results file in force.
QString FindResultsFile();

/// The scan of the employee table, ordered by name, for the lines holding any of the words.
class TFindSearch {
public:
    explicit TFindSearch(const DataModule& db) : mDb(db) {}

    /// Lists every employee whose line holds at least one word of `text` (every employee
    /// when it has none): `onLine` receives each line listed, `pending` runs after each row
    /// (so that a window can handle its messages, and Stop, during the scan). False, with
    /// the counters unchanged, when the employee table cannot be read.
    bool Run(const QString& text, const std::function<void(const QString& line)>& onLine,
             const std::function<void()>& pending = {});
    /// Ends a running scan after its current row; what was listed so far is kept.
    void Stop() { mStop = true; }
    bool Running() const { return mRunning; }

    /// Lines listed by the last scan and employees in the table when it ran.
    int Listed() const { return mListed; }
    int Total() const { return mTotal; }
    /// "Nombre = " + listed + " enregistrements listés."
    QString CountText() const;
    /// "Total = " + employees.
    QString TotalText() const;

private:
    const DataModule& mDb;
    bool mStop = false;
    bool mRunning = false;
    int mListed = 0;
    int mTotal = 0;
};

/// "Cherche": the search text, "Chercher", "Arrêté" (stops a scan), "Exit" and the list of
/// result lines; a double click on a line chooses its matricule and closes the dialog.
/// The dialog opens on the last search and saves it whenever it closes.
class TFFind : public QDialog {
    Q_OBJECT
public:
    explicit TFFind(const DataModule& db, QWidget* parent = nullptr);
    ~TFFind() override;

    /// "Chercher": the scan of the search text; buttons swapped and animation shown
    /// meanwhile.
    void Chercher();
    /// "Arrêté": ends the scan after the current row.
    void Arrete();
    /// Double click on a line: its matricule (the text before the first "*", trimmed)
    /// becomes the chosen text and the dialog closes. Nothing without a line.
    void ChooseLine(QListWidgetItem* item);
    /// The chosen text; empty when none was chosen.
    QString Chosen() const { return mChosen; }
    TFindSearch& Search() { return mSearch; }

    /// Shows the dialog modally; tests replace it to drive the window without blocking.
    /// Null: QDialog::exec.
    static std::function<void(TFFind&)> ShowModal;

    QLineEdit* EFind = nullptr;
    QPushButton* BtnChercher = nullptr;
    QPushButton* BtnArrete = nullptr;
    QPushButton* BtnExit = nullptr;
    QListWidget* LBFind = nullptr;
    QProgressBar* Animate1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* Panel0 = nullptr;  ///< count of lines listed
    QLabel* Panel1 = nullptr;  ///< employees in the table

public slots:
    /// Any way of closing: a running scan is stopped first, then the search is saved.
    void done(int result) override;

private:
    void LoadResults();
    void SaveResults();

    TFindSearch mSearch;
    QString mChosen;
    bool mSaved = false;
    int mPendingClose = -1;  // result of a close asked during a scan
};

/// Opens the search dialog. `text` comes back with the chosen matricule (trimmed; empty when
/// none was chosen); when it is a number above 0 the employee table is moved to that
/// employee (it stays where it was when that employee is not listed).
void FindPersonne(QString& text);
/// The same without the chosen text (the positions list's search).
void FindPersonne();

/// Sets the search and the bank-account entry in the hooks of the positions list and the
/// position editor.
void RegisterFindWindows();
