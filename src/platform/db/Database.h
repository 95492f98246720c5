#pragma once
// Database engine over SQLite: one connection, statements, queries walked row by row,
// transactions. Stands in for the desktop database engine the payroll code was built on.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
class Query;

/// A failed statement; message() is the engine's text (French context added by callers).
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message);
    QString message() const { return mMessage; }
private:
    QString mMessage;
};

/// The error of a read that failed: "Impossible de lire " + `what` (a French noun phrase,
/// "la liste des postes") + " dans la base de données : " + `reason` (the engine's text).
DbError DbReadFailure(const QString& what, const QString& reason);

/// The collation that orders names as a French reader expects (case and accents folded):
/// "order by nom_fr collate FRANCAIS".
inline constexpr char NameCollation[] = "FRANCAIS";

/// One SQLite connection. Opening never creates a file; a file that is not a database
/// fails to open. Registers year(), month(), day() over the stored "dd/mm/yyyy" text and the
/// name collation FRANCAIS. journal_mode is DELETE. A single statement run with bound values
/// (and BEGIN, COMMIT, the savepoints) is kept prepared for its next run; a kept statement
/// holds no lock between runs.
class Database {
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    /// Opens an existing database file. false (with the reason in `error`) when the file is
    /// missing, unreadable or not a database; nothing is created. A write-protected file
    /// opens read-only (IsReadOnly).
    bool Open(const QString& fileName, QString* error = nullptr, bool readOnly = false);
    /// Creates a new empty database file (used by build tools and tests only).
    bool Create(const QString& fileName, QString* error = nullptr);
    void Close();
    bool IsOpen() const { return mDb != nullptr; }
    bool IsReadOnly() const { return mReadOnly; }
    QString FileName() const { return mFileName; }
    sqlite3* Handle() const { return mDb; }

    /// What a statement says once the file opened is no longer the file at its path.
    static QString FileReplacedText();
    /// Whether the file opened is still the file at its path (same device and file number):
    /// another program may have replaced it, moved it or removed it since. Always true while
    /// closed.
    bool FileStillInPlace() const;
    /// Called once, at the first statement that finds the file replaced or moved (each
    /// statement checks it first); from then on every statement fails with FileReplacedText,
    /// so nothing is read from or written into a file that is no longer the database. Cleared
    /// by Close.
    void SetFileReplacedHandler(std::function<void()> handler) { mOnReplaced = std::move(handler); }

    /// Runs one statement (several separated by ";" run in turn); returns the rows it changed.
    /// Throws DbError on failure, and when the enclosing transaction was already cancelled.
    int Execute(const QString& sql);
    /// Same, with `params` bound to the (first) statement's ?1..?n: a QDate binds its stored
    /// text, an invalid QVariant or a null date binds NULL.
    int Execute(const QString& sql, const QVariantList& params);
    /// Runs one statement; false on failure (reason in `error`), never throws.
    bool TryExecute(const QString& sql, QString* error = nullptr) noexcept;
    /// Runs several statements separated by ";" (scripts, schema). Throws DbError.
    void ExecuteScript(const QString& sql);

    /// Opens a query; nullptr when the statement fails (no message, reason in `error`).
    std::unique_ptr<Query> OpenQuery(const QString& sql, QString* error = nullptr) const;
    /// Same, with `params` bound to the statement's ?1..?n.
    std::unique_ptr<Query> OpenQuery(const QString& sql, const QVariantList& params,
                                     QString* error = nullptr) const;

    /// True while a transaction (or savepoint) is open on the connection.
    bool InTransaction() const;
    QString LastError() const { return mLastError; }
    /// Declared columns of a table in their order (empty when the table is missing).
    QStringList TableColumns(const QString& table) const;
    bool TableExists(const QString& table) const;
    /// The tables of the database in the order they were made, the engine's own left out;
    /// empty when the catalogue cannot be read.
    QStringList TableNames() const;

private:
    friend class Transaction;
    struct CachedStatement;
    /// The prepared statement of a single statement run with bound values, taken from the
    /// cache (reset, its values cleared) or prepared and kept; null when `sql` holds more than
    /// one statement. Throws DbError when it cannot be prepared.
    sqlite3_stmt* CachedPrepare(const QByteArray& sql) const;
    void ClearStatementCache() const;
    static bool Setup(sqlite3* db, bool readOnly, QString* reason);
    bool Fail(const QString& message, sqlite3* db, QString* error);
    void CheckTransactionAlive() const;
    void RunControl(const QString& sql);
    void CheckFileInPlace() const;
    void FileReplaced() const;
    sqlite3* mDb = nullptr;
    QByteArray mPath;        // the file name as the system takes it
    bool mIdentityKnown = false;
    quint64 mDevice = 0;     // the file opened: device and file number
    quint64 mInode = 0;
    mutable bool mReplaced = false;
    std::function<void()> mOnReplaced;
    QString mFileName;
    bool mReadOnly = false;
    mutable QString mLastError;
    int mSavepointDepth = 0;  // live Transaction objects
    // Statements run with bound values, most recently used last: the keyed tables run the
    // same few texts with other values at every post and every re-read of a row.
    mutable std::vector<std::unique_ptr<CachedStatement>> mStatements;
};

/// RAII transaction: BEGIN on construction (a SAVEPOINT when one is already open),
/// ROLLBACK on destruction unless Commit() was called. Commit() throws DbError on failure.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit();
    void Rollback() noexcept;
    bool IsActive() const { return mActive; }
private:
    void End();
    Database& mDb;
    QString mSavepoint;  // empty for the outermost transaction
    bool mActive = false;
};

/// The result rows of one SELECT, read completely when opened, walked with First/Next/Eof.
/// Values are looked up by column name ignoring case, first match (joins with "select *"
/// repeat names). A NULL, a missing column or an unparsable value is a failed read: the
/// Read overloads return false and leave `out` as it was.
class Query {
public:
    Query(QStringList columns, std::vector<std::vector<QVariant>> rows);

    bool Eof() const { return mPos >= mRows.size(); }
    bool IsEmpty() const { return mRows.empty(); }
    void First() { mPos = 0; }
    void Next() { if (mPos < mRows.size()) ++mPos; }
    int RecordCount() const { return int(mRows.size()); }
    int RecNo() const { return int(mPos); }
    void MoveTo(int row) { mPos = size_t(row); }
    const QStringList& Columns() const { return mColumns; }
    /// Index of the first column of that name (case ignored), -1 when missing.
    int ColumnIndex(const QString& name) const;

    /// Raw value of the current row (invalid QVariant when missing, NULL or at Eof).
    QVariant Value(const QString& column) const;
    QVariant Value(int column) const;

    bool Read(const QString& column, int& out) const;
    bool Read(const QString& column, qint64& out) const;
    bool Read(const QString& column, double& out) const;
    bool Read(const QString& column, QString& out) const;
    /// Dates are stored as "dd/mm/yyyy" text ("yyyy-mm-dd" is read too).
    bool Read(const QString& column, QDate& out) const;

    /// Convenience readers returning `def` on a failed read.
    int Int(const QString& column, int def = 0) const { Read(column, def); return def; }
    double Real(const QString& column, double def = 0.0) const { Read(column, def); return def; }
    QString Str(const QString& column, const QString& def = {}) const { QString v = def; Read(column, v); return v; }
    QDate Date(const QString& column, const QDate& def = {}) const { QDate v = def; Read(column, v); return v; }

private:
    friend class KeyedTable;
    QStringList mColumns;
    std::vector<std::vector<QVariant>> mRows;
    size_t mPos = 0;
};

/// Parses a stored date text ("dd/mm/yyyy", or "yyyy-mm-dd"); null when it is neither.
QDate ParseStoredDate(const QString& text);
/// The stored text of a date: "dd/mm/yyyy"; empty for a null date.
QString StoredDateText(const QDate& date);
