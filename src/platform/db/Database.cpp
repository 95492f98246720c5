/*
 * Opens or creates SQLite files and checks that they really are databases, then serves statements
 * and queries over the one connection. Each connection gets year(), month() and day() over the
 * stored date text, plus the FRANCAIS name collation. Statements run with bound values are kept in
 * a small list ordered by last use. Before each statement outside a transaction, the code checks
 * that the file still at the path is the one opened (same device and file number); once it is not,
 * every later call throws. Transaction objects nest as savepoints and count themselves in the
 * connection's depth; Query holds every row read when it was opened.
 */
#include "platform/db/Database.h"

#include "platform/db/SqlValue.h"

#include <QCollator>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

using namespace dbdetail;

// ---------------------------------------------------------------------------------------------
// Stored dates

namespace {

// Gives each character's code as a non-negative int, so that one parser serves both UTF-8 bytes
// from the engine and QChar text; the unsigned cast keeps bytes above 127 from turning negative.
inline int Code(char c) { return static_cast<unsigned char>(c); }
inline int Code(QChar c) { return c.unicode(); }

// Reads up to maxDigits digits, leaving `p` just after them, and succeeds when at least minDigits
// were read; for "123/04/2024" with 1..2 digits it reads 12, stops on '3', and the caller's
// Expect('/') then fails.
template <typename Ch>
bool ReadNumber(const Ch*& p, const Ch* end, int minDigits, int maxDigits, int& out)
{
    int n = 0;
    int value = 0;
    while (p < end && n < maxDigits && Code(*p) >= '0' && Code(*p) <= '9') {
        value = value * 10 + (Code(*p) - '0');
        ++p;
        ++n;
    }
    out = value;
    return n >= minDigits;
}

// Consumes one character, only when it is `c`.
template <typename Ch>
bool Expect(const Ch*& p, const Ch* end, char c)
{
    if (p >= end || Code(*p) != c)
        return false;
    ++p;
    return true;
}

/// "dd/mm/yyyy" (day and month may have one digit) or "yyyy-mm-dd"; either may be followed by
/// a time after a blank (or "T" for the second form).
template <typename Ch>
bool ParseDateChars(const Ch* p, const Ch* end, int& y, int& m, int& d)
{
    // Trims blanks and control characters at both ends, since every code up to ' ' counts as blank
    // here.
    while (p < end && Code(*p) <= ' ')
        ++p;
    while (end > p && Code(end[-1]) <= ' ')
        --end;
    // Kept so that the second form can be tried again from the same place.
    const Ch* start = p;
    bool ok = ReadNumber(p, end, 1, 2, d) && Expect(p, end, '/') && ReadNumber(p, end, 1, 2, m) &&
              Expect(p, end, '/') && ReadNumber(p, end, 4, 4, y);
    // The first form counts only when the text ends or a blank follows; for "2024-03-12T08:00" it
    // reads 20, meets '2' instead of '/', and the second form then gives 2024, 3, 12 and accepts
    // the 'T'.
    if (!ok || (p < end && Code(*p) != ' ')) {
        p = start;
        ok = ReadNumber(p, end, 4, 4, y) && Expect(p, end, '-') && ReadNumber(p, end, 2, 2, m) &&
             Expect(p, end, '-') && ReadNumber(p, end, 2, 2, d);
        if (!ok || (p < end && Code(*p) != ' ' && Code(*p) != 'T'))
            return false;
    }
    // Both forms take any digits, so impossible dates such as 31/02/2024 are rejected only here.
    return QDate::isValid(y, m, d);
}

enum DatePart { PartYear, PartMonth, PartDay };

// Behind year(), month() and day(): an argument that is not text (NULL, a number) or text that is
// no date gives NULL, so year('05/11/2023') is 2023 and year(20231105) is NULL; the part asked for
// comes from the registration's user data.
void DatePartFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    // The text is taken first and its byte length after it, so the length is that of the UTF-8
    // form just read.
    const int bytes = sqlite3_value_bytes(argv[0]);
    int y = 0, m = 0, d = 0;
    if (!ParseDateChars(text, text + bytes, y, m, d)) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto part = DatePart(reinterpret_cast<std::intptr_t>(sqlite3_user_data(ctx)));
    sqlite3_result_int(ctx, part == PartYear ? y : part == PartMonth ? m : d);
}

// The date part travels as the user-data pointer itself, so nothing is allocated and no destructor
// is passed; DETERMINISTIC tells the engine the same argument always gives the same result.
bool RegisterFunctions(sqlite3* db)
{
    const struct {
        const char* name;
        DatePart part;
    } functions[] = {{"year", PartYear}, {"month", PartMonth}, {"day", PartDay}};
    for (const auto& f : functions) {
        if (sqlite3_create_function_v2(db, f.name, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                       reinterpret_cast<void*>(std::intptr_t(f.part)), DatePartFunction,
                                       nullptr, nullptr, nullptr) != SQLITE_OK)
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Name order

/// Compares two names as a French reader orders them (ICU through QCollator: letters first,
/// then accents, case ignored); names equal that way compare by their code units, so that
/// an order by name is the same on every run.
int CompareNames(void* collator, int leftBytes, const void* left, int rightBytes, const void* right)
{
    // Registered as SQLITE_UTF16, so both names arrive as native UTF-16 and the byte counts are
    // halved into char16_t counts.
    const QStringView a(static_cast<const char16_t*>(left), leftBytes / 2);
    const QStringView b(static_cast<const char16_t*>(right), rightBytes / 2);
    const int order = static_cast<const QCollator*>(collator)->compare(a, b);
    if (order != 0)
        return order;
    // Case is ignored, so "Eric" and "eric" collate equal; the code units then decide, and 'E'
    // (0x45) before 'e' (0x65) puts "Eric" first.
    return a.compare(b, Qt::CaseSensitive);
}

void DeleteCollator(void* collator) { delete static_cast<QCollator*>(collator); }

bool RegisterCollation(sqlite3* db)
{
    // Once registered, the engine owns the collator and frees it through DeleteCollator when the
    // connection closes.
    auto* collator = new QCollator(QLocale(QLocale::French, QLocale::France));
    collator->setCaseSensitivity(Qt::CaseInsensitive);
    // SQLite frees the collator with the connection; a failed registration leaves it to us.
    if (sqlite3_create_collation_v2(db, NameCollation, SQLITE_UTF16, collator, CompareNames, DeleteCollator) ==
        SQLITE_OK)
        return true;
    delete collator;
    return false;
}

} // namespace

// The QChar form of the same parser; a null QDate for anything that is neither form or no real
// date.
QDate ParseStoredDate(const QString& text)
{
    int y = 0, m = 0, d = 0;
    const QChar* p = text.constData();
    if (!ParseDateChars(p, p + text.size(), y, m, d))
        return {};
    return QDate(y, m, d);
}

// Day and month are padded to two digits and the year to four, so 3 May 2024 gives "03/05/2024",
// which ParseStoredDate reads back to the same date.
QString StoredDateText(const QDate& date)
{
    if (!date.isValid())
        return {};
    return QStringLiteral("%1/%2/%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

// ---------------------------------------------------------------------------------------------
// DbError

DbError::DbError(const QString& message) : std::runtime_error(message.toStdString()), mMessage(message) {}

// ---------------------------------------------------------------------------------------------
// Database

Database::Database() = default;

Database::~Database() { Close(); }

// Closes any earlier connection first, so a failed open leaves the object closed rather than still
// on the old file.
bool Database::Open(const QString& fileName, QString* error, bool readOnly)
{
    Close();
    auto fail = [&](const QString& message, sqlite3* db) { return Fail(message, db, error); };
    const QFileInfo info(fileName);
    if (!info.exists() || !info.isFile())
        return fail(QStringLiteral("Fichier de base de données introuvable : %1").arg(fileName), nullptr);
    // SQLite takes an empty file for an empty database; here it is not one.
    if (info.size() == 0)
        return fail(QStringLiteral("Le fichier n'est pas une base de données : %1").arg(fileName), nullptr);

    sqlite3* db = nullptr;
    const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    // The engine can hand back a handle even when opening fails; passing it to Fail closes it.
    if (sqlite3_open_v2(QFile::encodeName(fileName).constData(), &db, flags, nullptr) != SQLITE_OK) {
        const QString reason = db ? EngineText(db) : QStringLiteral("mémoire insuffisante");
        return fail(QStringLiteral("Impossible d'ouvrir la base de données %1 : %2").arg(fileName, reason), db);
    }
    QString reason;
    // Opening reads nothing yet, so a file that is no database only fails here, when Setup reads
    // the schema.
    if (!Setup(db, readOnly, &reason))
        return fail(QStringLiteral("Le fichier n'est pas une base de données : %1 (%2)").arg(fileName, reason),
                    db);
    mDb = db;
    mFileName = fileName;
    mPath = QFile::encodeName(fileName);
    // Device and file number are recorded for FileStillInPlace; when stat fails, mIdentityKnown
    // stays false and the check always answers true.
    struct stat st {};
    mIdentityKnown = ::stat(mPath.constData(), &st) == 0;
    mDevice = quint64(st.st_dev);
    mInode = quint64(st.st_ino);
    mReplaced = false;
    // A write-protected file is opened for reading only, whatever was asked: say so, so that
    // callers refuse edits up front instead of failing at the first write.
    mReadOnly = readOnly || sqlite3_db_readonly(db, "main") == 1;
    mLastError.clear();
    return true;
}

// Refuses a file that exists, and removes the file on any failure so that no half-made database is
// left. The file's identity is not recorded here, so the replacement check stays off for a created
// database.
bool Database::Create(const QString& fileName, QString* error)
{
    Close();
    auto fail = [&](const QString& message, sqlite3* db) { return Fail(message, db, error); };
    if (QFileInfo::exists(fileName))
        return fail(QStringLiteral("Le fichier existe déjà : %1").arg(fileName), nullptr);
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(fileName).constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    QString reason;
    // Writing the user version lays the header, so the new file is a database even while empty.
    if (rc != SQLITE_OK || sqlite3_exec(db, "PRAGMA user_version=0", nullptr, nullptr, nullptr) != SQLITE_OK ||
        !Setup(db, false, &reason)) {
        // An empty reason means Setup was never reached; the engine's text is used then, or the
        // out-of-memory text when no handle was made.
        if (reason.isEmpty())
            reason = db ? EngineText(db) : QStringLiteral("mémoire insuffisante");
        fail(QStringLiteral("Impossible de créer la base de données %1 : %2").arg(fileName, reason), db);
        QFile::remove(fileName);
        return false;
    }
    mDb = db;
    mFileName = fileName;
    mReadOnly = false;
    mLastError.clear();
    return true;
}

// For example, DbReadFailure("la liste des postes", "database is locked") gives "Impossible de
// lire la liste des postes dans la base de données : database is locked".
DbError DbReadFailure(const QString& what, const QString& reason)
{
    return DbError(QStringLiteral("Impossible de lire %1 dans la base de données : %2").arg(what, reason));
}

// Closes the half-opened handle it is given, records the message, and returns false so that
// callers can write `return fail(...)`.
bool Database::Fail(const QString& message, sqlite3* db, QString* error)
{
    if (db)
        sqlite3_close_v2(db);
    mLastError = message;
    if (error)
        *error = message;
    return false;
}

// Extended result codes let Execute tell SQLITE_READONLY_DBMOVED apart, and the busy timeout keeps
// retrying a locked database for up to 5000 ms. A failure to set the journal mode is put up with
// on a read-only connection.
bool Database::Setup(sqlite3* db, bool readOnly, QString* reason)
{
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 5000);
    // Reading the schema is what tells a database from any other file.
    if (sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK ||
        (sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) != SQLITE_OK && !readOnly) ||
        !RegisterFunctions(db) || !RegisterCollation(db)) {
        *reason = EngineText(db);
        return false;
    }
    return true;
}

// The statement's UTF-8 text is the key the cache is searched by.
struct Database::CachedStatement {
    QByteArray sql;
    Statement stmt;
};

namespace {

/// Puts a statement from the cache back as it was prepared (no lock held, no value bound),
/// whatever way its run ended.
class StatementReset {
public:
    // Resets the statement and clears its values when the scope ends, even when Bind, Run or
    // ReadRows throws, so that no lock or old value stays on a kept statement.
    explicit StatementReset(sqlite3_stmt* stmt) : mStmt(stmt) {}
    ~StatementReset()
    {
        if (mStmt) {
            sqlite3_reset(mStmt);
            sqlite3_clear_bindings(mStmt);
        }
    }
    StatementReset(const StatementReset&) = delete;
    StatementReset& operator=(const StatementReset&) = delete;

private:
    sqlite3_stmt* mStmt;
};

// At most 24 statements are kept; the one unused longest goes first.
constexpr size_t kCachedStatements = 24;

} // namespace

// Searches from the most recent end; a hit is rotated to the back, so the front is always the
// least recently used. On a miss the text is prepared, and any text left after the first statement
// gives null, so the caller runs it uncached. When the list is full the front entry is dropped.
sqlite3_stmt* Database::CachedPrepare(const QByteArray& sql) const
{
    for (size_t i = mStatements.size(); i-- > 0;) {
        if (mStatements[i]->sql == sql) {
            std::rotate(mStatements.begin() + std::ptrdiff_t(i), mStatements.begin() + std::ptrdiff_t(i) + 1,
                        mStatements.end());
            return mStatements.back()->stmt.get();
        }
    }
    int tail = 0;
    Statement stmt = Prepare(mDb, sql, 0, &tail);
    if (!stmt || !sql.mid(tail).trimmed().isEmpty())
        return nullptr;
    if (mStatements.size() >= kCachedStatements)
        mStatements.erase(mStatements.begin());
    mStatements.push_back(std::make_unique<CachedStatement>(CachedStatement{sql, std::move(stmt)}));
    return mStatements.back()->stmt.get();
}

void Database::ClearStatementCache() const { mStatements.clear(); }

// Kept statements are freed before the handle, because sqlite3_close_v2 puts off the real close
// while statements remain. The handler and the savepoint depth are also reset here.
void Database::Close()
{
    if (!mDb)
        return;
    ClearStatementCache();
    sqlite3_close_v2(mDb);
    mDb = nullptr;
    mFileName.clear();
    mPath.clear();
    mIdentityKnown = false;
    mReplaced = false;
    mOnReplaced = nullptr;
    mReadOnly = false;
    mSavepointDepth = 0;
}

int Database::Execute(const QString& sql) { return Execute(sql, QVariantList()); }

QString Database::FileReplacedText()
{
    return QStringLiteral("le fichier de la base de données a été remplacé ou déplacé depuis la connexion : "
                          "reconnectez-vous");
}

// A stat failure other than "no such file or directory" counts as still in place, so a brief
// outage of a network drive is not taken for a replaced file.
bool Database::FileStillInPlace() const
{
    if (!mDb || !mIdentityKnown)
        return true;
    struct stat st {};
    if (::stat(mPath.constData(), &st) != 0)
        return errno != ENOENT && errno != ENOTDIR;  // a passing failure of a shared drive is no move
    return quint64(st.st_dev) == mDevice && quint64(st.st_ino) == mInode;
}

// mReplaced stays set until Close, so the handler runs only at the first detection, while every
// call from then on throws.
void Database::FileReplaced() const
{
    const bool first = !mReplaced;
    mReplaced = true;
    mLastError = FileReplacedText();
    if (first && mOnReplaced)
        mOnReplaced();
    throw DbError(FileReplacedText());
}

void Database::CheckFileInPlace() const
{
    // The engine would go on reading the file it opened, wherever it went, and would only say
    // "readonly database" at the first write. Looked at between transactions only: the
    // statements inside one follow its first, and a write there to a moved file is refused by
    // the engine itself (SQLITE_READONLY_DBMOVED).
    if (mDb && (mReplaced || (sqlite3_get_autocommit(mDb) && !FileStillInPlace())))
        FileReplaced();
}

// A single statement with values goes through the cache. Other text is prepared and run one
// statement at a time, with the values bound to the first only, and the changed counts are added
// up: 3 rows deleted by one statement and 2 by the next give 5.
int Database::Execute(const QString& sql, const QVariantList& params)
{
    try {
        CheckFileInPlace();
        CheckTransactionAlive();
        const QByteArray utf8 = sql.toUtf8();
        if (!params.isEmpty() && mDb) {
            if (sqlite3_stmt* stmt = CachedPrepare(utf8)) {
                const StatementReset reset(stmt);
                Bind(mDb, stmt, params);
                return Run(mDb, stmt);
            }
        }
        int changed = 0;
        int offset = 0;
        bool first = true;
        // Each pass starts where the previous statement's text ended.
        while (offset < utf8.size()) {
            int tail = 0;
            Statement stmt = Prepare(mDb, utf8, offset, &tail);
            offset = tail;
            if (!stmt)  // blanks or a comment after the last ";"
                break;
            if (first)
                Bind(mDb, stmt.get(), params);
            first = false;
            changed += Run(mDb, stmt.get());
        }
        return changed;
    } catch (const DbError& e) {
        // A write that the engine refused because the file was moved becomes the file-replaced
        // error, which FileReplaced throws instead of the original one.
        if (mDb && !mReplaced && sqlite3_extended_errcode(mDb) == SQLITE_READONLY_DBMOVED)
            FileReplaced();
        mLastError = e.message();
        throw;
    }
}

// Turns DbError and any std::exception into false with its text.
bool Database::TryExecute(const QString& sql, QString* error) noexcept
{
    try {
        Execute(sql);
        return true;
    } catch (const DbError& e) {
        if (error)
            *error = e.message();
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromLocal8Bit(e.what());
    }
    return false;
}

void Database::ExecuteScript(const QString& sql) { Execute(sql); }

std::unique_ptr<Query> Database::OpenQuery(const QString& sql, QString* error) const
{
    return OpenQuery(sql, QVariantList(), error);
}

// A statement with no result columns, such as an UPDATE, is refused before binding and is never
// run. Failures come back as null, with the reason in mLastError and `error`; the transaction
// check of Execute is not made here.
std::unique_ptr<Query> Database::OpenQuery(const QString& sql, const QVariantList& params, QString* error) const
{
    try {
        CheckFileInPlace();
        const QByteArray utf8 = sql.toUtf8();
        auto read = [this](sqlite3_stmt* stmt, const QVariantList& values) {
            if (!stmt || sqlite3_column_count(stmt) == 0)
                throw DbError(QStringLiteral("La requête ne renvoie pas de lignes"));
            Bind(mDb, stmt, values);
            std::vector<std::vector<QVariant>> rows;
            ReadRows(mDb, stmt, rows);
            return std::make_unique<Query>(ColumnNames(stmt), std::move(rows));
        };
        if (!params.isEmpty() && mDb) {
            if (sqlite3_stmt* stmt = CachedPrepare(utf8)) {
                const StatementReset reset(stmt);
                return read(stmt, params);
            }
        }
        Statement stmt = Prepare(mDb, utf8);
        return read(stmt.get(), params);
    } catch (const DbError& e) {
        mLastError = e.message();
        if (error)
            *error = e.message();
        return nullptr;
    }
}

// The engine leaves autocommit mode while a BEGIN or a savepoint is open.
bool Database::InTransaction() const { return mDb && !sqlite3_get_autocommit(mDb); }

QStringList Database::TableColumns(const QString& table) const
{
    QStringList names;
    if (auto q = OpenQuery(QStringLiteral("PRAGMA table_info(%1)").arg(QuoteName(table)))) {
        for (q->First(); !q->Eof(); q->Next())
            names << q->Str(QStringLiteral("name"));
    }
    return names;
}

bool Database::TableExists(const QString& table) const
{
    // Views count too, and the name is bound and compared with case ignored.
    auto q = OpenQuery(QStringLiteral("select 1 from sqlite_master where type in ('table','view') "
                                      "and name = ?1 collate nocase"),
                       QVariantList{table});
    return q && !q->IsEmpty();
}

QStringList Database::TableNames() const
{
    QStringList names;
    // The escape makes "_" literal; unescaped, LIKE would take it for any character.
    auto q = OpenQuery(QStringLiteral("select name from sqlite_master where type = 'table' and name not like "
                                      "'sqlite\\_%' escape '\\' order by rowid"));
    if (q)
        for (q->First(); !q->Eof(); q->Next())
            names << q->Value(0).toString();
    return names;
}

// Only Transaction objects raise the depth, so a transaction opened by hand with Execute("BEGIN")
// is not watched here.
void Database::CheckTransactionAlive() const
{
    // After some failures (disk full, I/O error) the engine rolls the whole transaction back by
    // itself; what follows would then be written outside of it, piece by piece.
    if (mSavepointDepth > 0 && mDb && sqlite3_get_autocommit(mDb))
        throw DbError(QStringLiteral("La transaction en cours a été annulée par le moteur de base de données"));
}

// BEGIN, COMMIT and the single savepoint statements go through the cache. Text holding two
// statements gets null from CachedPrepare and is run by sqlite3_exec.
void Database::RunControl(const QString& sql)
{
    if (!mDb)
        throw DbError(QStringLiteral("La base de données n'est pas ouverte"));
    // BEGIN, COMMIT and the savepoints of each depth: the same few texts at every save.
    try {
        if (sqlite3_stmt* stmt = CachedPrepare(sql.toUtf8())) {
            const StatementReset reset(stmt);
            Run(mDb, stmt);
            return;
        }
    } catch (const DbError& e) {
        mLastError = e.message();
        throw;
    }
    if (sqlite3_exec(mDb, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        mLastError = EngineText(mDb);
        throw DbError(mLastError);
    }
}

// ---------------------------------------------------------------------------------------------
// Transaction

Transaction::Transaction(Database& db) : mDb(db)
{
    // Refuses to nest inside a transaction that the engine has already cancelled.
    mDb.CheckTransactionAlive();
    if (mDb.InTransaction()) {
        // The name follows the depth, so under one open transaction the inner one is
        // "velmora_sp2".
        mSavepoint = QStringLiteral("velmora_sp%1").arg(mDb.mSavepointDepth + 1);
        mDb.RunControl(QStringLiteral("SAVEPOINT ") + mSavepoint);
    } else {
        // Only the outermost BEGIN checks the file, as the statements inside a transaction are not
        // checked again.
        mDb.CheckFileInPlace();
        mDb.RunControl(QStringLiteral("BEGIN"));
    }
    // Raised only once the control statement succeeded; when it throws, the object stays inactive
    // and its destructor does nothing.
    ++mDb.mSavepointDepth;
    mActive = true;
}

Transaction::~Transaction() { Rollback(); }

// When COMMIT or RELEASE throws, the object stays active, so its destructor still rolls back.
void Transaction::Commit()
{
    if (!mActive)
        throw DbError(QStringLiteral("La transaction n'est plus active"));
    if (!mDb.InTransaction()) {
        // Rolled back by the engine after a failed statement: nothing of it was kept.
        End();
        throw DbError(QStringLiteral("La transaction a été annulée par le moteur de base de données"));
    }
    mDb.RunControl(mSavepoint.isEmpty() ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE ") + mSavepoint);
    End();
}

void Transaction::Rollback() noexcept
{
    if (!mActive)
        return;
    // ROLLBACK TO undoes the savepoint's work but leaves the savepoint open; RELEASE then removes
    // it. Errors are ignored so that this never throws.
    if (mDb.InTransaction()) {
        const QString sql = mSavepoint.isEmpty()
                                ? QStringLiteral("ROLLBACK")
                                : QStringLiteral("ROLLBACK TO %1; RELEASE %1").arg(mSavepoint);
        sqlite3_exec(mDb.mDb, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    }
    End();
}

void Transaction::End()
{
    mActive = false;
    // The depth never drops below zero.
    if (mDb.mSavepointDepth > 0)
        --mDb.mSavepointDepth;
}

// ---------------------------------------------------------------------------------------------
// Query

Query::Query(QStringList columns, std::vector<std::vector<QVariant>> rows)
    : mColumns(std::move(columns)), mRows(std::move(rows))
{
}

int Query::ColumnIndex(const QString& name) const
{
    for (int i = 0; i < mColumns.size(); ++i) {
        if (mColumns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// A position past the last row or a column out of range gives an invalid QVariant.
QVariant Query::Value(int column) const
{
    if (mPos >= mRows.size() || column < 0 || size_t(column) >= mRows[mPos].size())
        return {};
    return mRows[mPos][size_t(column)];
}

QVariant Query::Value(const QString& column) const { return Value(ColumnIndex(column)); }

// An unknown column has index -1 and so gives an invalid value, which each conversion is handed as
// it is.
bool Query::Read(const QString& column, int& out) const { return ToInt(Value(column), out); }
bool Query::Read(const QString& column, qint64& out) const { return ToInt64(Value(column), out); }
bool Query::Read(const QString& column, double& out) const { return ToDouble(Value(column), out); }
bool Query::Read(const QString& column, QString& out) const { return ToText(Value(column), out); }
bool Query::Read(const QString& column, QDate& out) const { return ToDate(Value(column), out); }
