#pragma once
// Rules of the position editor, without widgets: one employee row of db_bv_personne with
// its children, edited inside a savepoint so that "Annuler" takes back everything written
// while the editor was open, children included.
#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class KeyedTable;
class Tfdb;
class Transaction;

/// One editing session of an employee. Begin() finds the employee, opens the savepoint,
/// puts the row in edit and shows only its children in db_bv_enfants; Finish() saves or
/// takes everything back and shows every child again.
class TPosteEdit {
public:
    enum class Kind { Text, Integer, Date };

    TPosteEdit(Tfdb& db, int matricule, bool isNew);
    /// An unfinished session is finished without saving.
    ~TPosteEdit();
    TPosteEdit(const TPosteEdit&) = delete;
    TPosteEdit& operator=(const TPosteEdit&) = delete;

    /// False when the employee is not in the table (nothing else is done then).
    bool Begin();
    /// Posts the employee (saved) or cancels it, commits or rolls back the savepoint, re-reads
    /// the tables and unlinks the children. True when the employee was saved.
    bool Finish(bool saved);
    bool IsNew() const { return mIsNew; }
    bool IsFinished() const { return mFinished; }
    /// The connection is read-only: nothing can be saved.
    bool IsReadOnly() const;
    /// The matricule keys the children, situations and computations of the employee: it can
    /// be changed only on a new employee, until the employee is first posted.
    bool MatriculeReadOnly() const { return !mIsNew || mMatriculeLocked; }

    KeyedTable& Personne() const;
    KeyedTable& Enfants() const;

    /// How a column of the employee table is typed in.
    static Kind ColumnKind(const QString& column);
    /// Caption of a column in messages.
    static QString ColumnCaption(const QString& column);
    /// Value of a column of the employee row as shown in its field (NULL: empty).
    QString Text(const QString& column) const;
    /// Writes a typed value: integers in decimal (empty: 0), dates "dd/mm/yyyy" (empty:
    /// none; other text is kept as typed and refused by CheckPoste), texts as they are. A
    /// children count that is not a whole number is kept as typed too, and refused by
    /// CheckPoste.
    /// Puts the row in edit when it was posted meanwhile. False when refused (a read-only
    /// matricule, a text that is not a number, a value too long: told to the operator).
    bool SetText(const QString& column, const QString& text);

    /// State of the employee (0 active, 1 blocked but for family allowances, 2 maternity,
    /// 3 blocked); 0 when not a number.
    int Etat() const;
    void SetEtat(int etat);
    static const QStringList EtatItems;

    /// A postal account (bank "000"): its agency is "00000", set with the bank.
    bool PostalAccount() const;
    /// The account as 20 characters: bank, agency, account, key (a short part filled with
    /// blanks).
    QString RIB() const;
    /// Splits a 20-character account into its four columns (each part trimmed).
    void SetRIB(const QString& rib);
    /// Message on the employee's account (empty when valid).
    QString RIBMessage() const;
    /// Message on an account: the length and key check; then, when a bank reference with
    /// agencies is loaded, "Coordonnée Bancaire Invalide" for an unknown agency. A postal
    /// account (bank "000") shorter than 10 digits is checked padded with "0" on the left; an empty one is refused.
    static QString CheckAccount(const QString& bank, const QString& agency, const QString& account,
                                const QString& key);

    /// A date typed as "dd/mm/yyyy" (two-digit day and month, four-digit year).
    static bool ParseDate(const QString& text, QDate& date);
    /// The value of a typed date for the database: none for an empty text, the date when
    /// valid; false, with a message naming `caption`, otherwise.
    static bool DateValue(const QString& text, const QString& caption, QVariant& value);

    /// First fault of the employee row, empty when none: a new matricule not above 0 or
    /// already given to another employee, a children count typed that is not a whole number
    /// of 0 or more (as the situation inputs check it) or that counts more children over 10
    /// than children, a date typed in another form than "dd/mm/yyyy".
    /// `column` receives the column at fault.
    QString CheckPoste(QString* column = nullptr) const;
    /// Checks and posts the employee row (nothing to do when it is not being edited);
    /// false, with a message, when refused. `column` as for CheckPoste.
    bool PostPoste(QString* column = nullptr);
    /// Before the children are touched the employee must exist: posts it, then fixes its
    /// matricule and shows its children.
    bool EnterChildren(QString* column = nullptr);

    /// Starts a new child (numbered after the highest) of the posted employee.
    bool AppendChild();
    /// Posts the child being edited (nothing to do otherwise); false with a message.
    bool PostChild();
    void CancelChild();
    /// Asks, then deletes the current child; true when deleted.
    bool DeleteChild();

    /// Posts the child being edited and checks the employee row ("Terminer"); false, with a
    /// message, when the editor must stay open. `column` as for CheckPoste.
    bool CanFinish(QString* column = nullptr);

private:
    void LinkChildren();
    void UnlinkChildren();
    Tfdb& mDb;
    int mMatricule;
    bool mIsNew;
    bool mMatriculeLocked = false;
    bool mBegun = false;
    bool mFinished = false;
    std::unique_ptr<Transaction> mTransaction;
    QSet<QString> mTypedDates;    // date columns typed in this session (lower case)
    QSet<QString> mTypedCounts;   // children counts typed in this session (lower case)
    QString mChildFilter;         // children filter before the session
    bool mChildrenWereOpen = false;
};
