/*
 * Holds the rows of one SQLite table in memory, in binary order of its index fields, and lets a
 * caller browse them through a current position, edit a copy of one row and write it back. Open
 * prepares the select and reads every row at once or, with mReadOnDemand, at the first call to
 * Rows(); Refresh and RefreshRange read again all rows or those of one key. Edit or Append fill
 * mBuffer, SetValue marks columns in mModified, and Post writes only those, reads the stored row
 * back and puts it at its sorted place. Key lookups by halving rely on the held order matching
 * CompareStored. Each change reaches listeners through Notify, which DisableControls can hold
 * back.
 */
#include "platform/db/KeyedTable.h"

#include "platform/db/SqlValue.h"

#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>
#include <tuple>

using namespace dbdetail;

namespace {

/// Engine order of stored values: NULL, numbers, text, blobs.
int Rank(const QVariant& v)
{
    // Any other type id, that of an invalid QVariant included, ranks with NULL, so two such values
    // compare equal.
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Double:
        return 1;
    case QMetaType::QString:
        return 2;
    case QMetaType::QByteArray:
        return 3;
    default:
        return 0;
    }
}

/// Texts in code point order, which is the byte order of their UTF-8 form: the engine's
/// BINARY collation. (UTF-16 code units put U+10000 and beyond before U+E000..U+FFFF.)
int CompareText(const QString& a, const QString& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x == y)
            continue;
        // Surrogates (D800..DFFF) go after every other unit of the basic plane.
        x = x >= 0xE000 ? char16_t(x - 0x800) : x >= 0xD800 ? char16_t(x + 0x2000) : x;
        y = y >= 0xE000 ? char16_t(y - 0x800) : y >= 0xD800 ? char16_t(y + 0x2000) : y;
        return x < y ? -1 : 1;
    }
    // A string that is a prefix of the other comes first.
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

int CompareStored(const QVariant& a, const QVariant& b)
{
    const int ra = Rank(a), rb = Rank(b);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    switch (ra) {
    case 1:
        // Two integers compare exactly; a mix of integer and real compares as reals.
        if (a.typeId() == QMetaType::LongLong && b.typeId() == QMetaType::LongLong)
            return a.toLongLong() < b.toLongLong() ? -1 : a.toLongLong() > b.toLongLong() ? 1 : 0;
        return a.toDouble() < b.toDouble() ? -1 : a.toDouble() > b.toDouble() ? 1 : 0;
    case 2:
        return CompareText(a.toString(), b.toString());
    case 3:
        // Returns a sign rather than -1 or 1; callers only test the sign or zero.
        return a.toByteArray().compare(b.toByteArray());
    default:
        return 0;
    }
}

/// A key column in an order by or a comparison. The rows are held in the byte order of
/// their keys (CompareStored), whatever collation the column declares (NOCASE, FRANCAIS):
/// finding a key by halving and reading one key's rows again rely on it.
QString BinaryKey(const QString& quotedName)
{
    return quotedName + QStringLiteral(" collate binary");
}

/// A key value given by the caller in the form the rows store it (a matricule given as text
/// is an integer).
QVariant SearchValue(const QVariant& given)
{
    // Text that reads wholly as an integer becomes that integer: "12" gives 12, while "12a" and
    // "1.5" stay text.
    QVariant stored = StorageValue(given);
    bool isInt = false;
    if (stored.typeId() == QMetaType::QString) {
        const qint64 number = stored.toString().toLongLong(&isInt);
        if (isInt)
            stored = number;
    }
    return stored;
}

/// A stored key value against a value given by the caller (12, "12" and 12.0 are the same key).
bool SameKey(const QVariant& stored, const QVariant& given)
{
    const QVariant g = StorageValue(given);
    // Values of different ranks meet through their text forms, and are different keys when either
    // has none.
    if (Rank(stored) == Rank(g))
        return CompareStored(stored, g) == 0;
    QString a, b;
    return ToText(stored, a) && ToText(g, b) && a == b;
}

int DeclaredSize(const QString& type)
{
    // Only text-like types carry a limit, the first number after an opening parenthesis:
    // VARCHAR(30) gives 30, NUMERIC(10,2) and TEXT give 0, which CheckLength takes as no limit.
    static const QRegularExpression size(QStringLiteral("\\(\\s*(\\d+)"));
    const QString upper = type.toUpper();
    if (!upper.contains(QLatin1String("CHAR")) && !upper.contains(QLatin1String("TEXT")) &&
        !upper.contains(QLatin1String("CLOB")))
        return 0;
    const auto match = size.match(type);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

} // namespace

KeyedTable::KeyedTable(Database& db, QString tableName, QString indexFields)
    : mDb(db), mTable(std::move(tableName))
{
    // Fields are split on ';' and trimmed, blank ones dropped: "Nom; Prenom;;" gives Nom then
    // Prenom, which is the order of the key.
    for (const QString& field : indexFields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (!field.trimmed().isEmpty())
            mIndex << field.trimmed();
    }
}

// ---------------------------------------------------------------------------------------------
// Columns

void KeyedTable::LoadColumns() const
{
    QString error;
    auto q = mDb.OpenQuery(QStringLiteral("PRAGMA table_info(%1)").arg(QuoteName(mTable)), &error);
    if (!q)
        throw DbError(error);
    if (q->IsEmpty())
        throw DbError(QStringLiteral("Table introuvable : %1").arg(mTable));
    std::vector<Column> columns;
    for (q->First(); !q->Eof(); q->Next()) {
        Column c;
        c.name = q->Str(QStringLiteral("name"));
        c.type = q->Str(QStringLiteral("type"));
        c.size = DeclaredSize(c.type);
        columns.push_back(c);
    }
    mColumns = std::move(columns);
    QStringList names;
    for (const Column& c : mColumns)
        names << QuoteName(c.name);
    // Selecting the columns by name in mColumns order makes each held row's index equal to its
    // column index.
    mSelectFrom = QStringLiteral("select %1 from %2").arg(names.join(QLatin1Char(',')), QuoteName(mTable));
}

int KeyedTable::ColumnIndex(const QString& name) const
{
    // Columns are loaded on first need; a failure then reads as an unknown column instead of
    // throwing.
    if (mColumns.empty() && mDb.IsOpen()) {
        try {
            LoadColumns();
        } catch (const DbError&) {
            return -1;
        }
    }
    for (size_t i = 0; i < mColumns.size(); ++i) {
        if (mColumns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

int KeyedTable::FieldIndex(const QString& name) const
{
    const int column = ColumnIndex(name);
    if (column >= 0)
        return column;
    for (size_t i = 0; i < mCalculated.size(); ++i) {
        if (mCalculated[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(mColumns.size() + i);
    }
    return -1;
}

int KeyedTable::ColumnSize(const QString& column) const
{
    const int i = ColumnIndex(column);
    return i < 0 ? 0 : mColumns[size_t(i)].size;
}

QStringList KeyedTable::Columns() const
{
    ColumnIndex(QString());  // loads the columns when not known yet
    QStringList names;
    for (const Column& c : mColumns)
        names << c.name;
    return names;
}

int KeyedTable::ColumnCount() const
{
    ColumnIndex(QString());
    return int(mColumns.size());
}

void KeyedTable::AddCalculatedField(const QString& name, std::function<QVariant(const KeyedTable&)> compute)
{
    mCalculated.push_back({name, std::move(compute)});
}

QStringList KeyedTable::CalculatedFields() const
{
    QStringList names;
    for (const Calculated& c : mCalculated)
        names << c.name;
    return names;
}

// ---------------------------------------------------------------------------------------------
// Reading

void KeyedTable::RequireOpen() const
{
    if (mState == State::Inactive)
        throw DbError(QStringLiteral("La table %1 n'est pas ouverte").arg(mTable));
}

std::vector<QVariant> KeyedTable::ReadRow(const QString& where, const QVariantList& params)
{
    QString error;
    auto q = mDb.OpenQuery(mSelectFrom + QStringLiteral(" where ") + where,
                           params, &error);
    if (!q)
        throw DbError(error);
    // An empty vector means no row matched, which Post tests for its fallbacks.
    if (q->mRows.empty())
        return {};
    return std::move(q->mRows.front());
}

void KeyedTable::PrepareRead()
{
    // Columns are reloaded so that a changed table is seen; an unknown index field throws before
    // mKeyColumns and mSelect change.
    LoadColumns();
    std::vector<int> keys;
    QStringList order;
    for (const QString& field : mIndex) {
        const int i = ColumnIndex(field);
        if (i < 0)
            throw DbError(QStringLiteral("Champ d'index inconnu %1 dans la table %2").arg(field, mTable));
        keys.push_back(i);
        order << BinaryKey(QuoteName(mColumns[size_t(i)].name));
    }
    QString sql = mSelectFrom;
    if (!mFilter.trimmed().isEmpty())
        sql += QStringLiteral(" where (%1)").arg(mFilter);
    if (!order.isEmpty())
        sql += QStringLiteral(" order by ") + order.join(QLatin1Char(','));
    mKeyColumns = std::move(keys);
    mSelect = sql;
}

void KeyedTable::CheckSelect() const
{
    // The statement is compiled (table, columns, filter) without a row being read.
    QString error;
    // Errors in table, columns or filter thus show at Open or Refresh even when the rows wait for
    // Rows().
    if (!mDb.OpenQuery(mSelect + QStringLiteral(" limit 0"), &error))
        throw DbError(error);
}

void KeyedTable::ReadRows() const
{
    QString error;
    auto q = mDb.OpenQuery(mSelect, &error);
    if (!q)
        throw DbError(error);
    mRows.Assign(std::move(q->mRows));
    mRowsRead = true;
}

HeldRows& KeyedTable::Rows() const
{
    // Reading on demand happens here, the first time any method needs the rows after an Open that
    // left them unread.
    if (!mRowsRead && mState != State::Inactive) {
        try {
            ReadRows();
        } catch (const DbError&) {
            // Rows that cannot be read when first needed read as none (Refresh tries again).
            mRows.Clear();
            mRowsRead = true;
        }
    }
    return mRows;
}

void KeyedTable::Open()
{
    if (IsOpen())
        return;
    PrepareRead();
    if (mReadOnDemand)
        CheckSelect();
    else
        ReadRows();
    mState = State::Browse;
    // Until rows are read on demand the first one is current (none when there are none).
    mPos = mRowsRead && mRows.empty() ? -1 : 0;
    mEof = mRowsRead && mRows.empty();
    Notify(Change::Rows);
}

void KeyedTable::Close()
{
    if (!IsOpen())
        return;
    mState = State::Inactive;
    mRows.Clear();
    // Cleared so that the next Open reads the rows anew.
    mRowsRead = false;
    mBuffer.clear();
    mModified.clear();
    mPos = -1;
    mEof = true;
    Notify(Change::Rows);
}

void KeyedTable::Refresh()
{
    RequireOpen();
    // A pending edit is posted when modified, else cancelled, before the rows change under it.
    CheckBrowseMode();
    if (!mRowsRead) {
        // Nothing held yet: the rows are read when needed, as they stand then.
        PrepareRead();
        CheckSelect();
        Notify(Change::Rows);
        return;
    }
    // Key and position are taken before PrepareRead, which may change the key columns.
    const QVariantList key = CurrentKey();
    const int pos = mPos;
    PrepareRead();
    ReadRows();
    // The old position, clamped, holds when the key is gone; otherwise the key's first row wins:
    // at 10 with key K, and K now at 7, the position becomes 7.
    mPos = std::min(pos, RecordCount() - 1);
    if (mPos < 0 && !mRows.empty())
        mPos = 0;
    mEof = mRows.empty();
    if (!key.isEmpty()) {
        std::vector<QVariant> wanted(key.begin(), key.end());
        const auto [lo, hi] = KeyRange(wanted);
        if (lo < hi)
            mPos = lo;
    }
    Notify(Change::Rows);
}

std::pair<int, int> KeyedTable::KeyRange(const std::vector<QVariant>& keys) const
{
    // Rows are in index order: the rows of one leading key are contiguous.
    auto compare = [this, &keys](const HeldRows::Row& row) {
        for (size_t k = 0; k < keys.size(); ++k) {
            const int c = CompareStored(row[size_t(mKeyColumns[k])], keys[k]);
            if (c != 0)
                return c;
        }
        return 0;
    };
    const HeldRows& rows = Rows();
    // Two halvings give [lo, hi): the first row not below the key, then the first after it that
    // differs. Keys 1, 3, 3, 5 and key {3} give [1, 3); a shorter key matches every row with that
    // leading part.
    const size_t lo = rows.PartitionPoint(0, rows.size(), [&compare](const auto& row) { return compare(row) < 0; });
    const size_t hi = rows.PartitionPoint(lo, rows.size(), [&compare](const auto& row) { return compare(row) == 0; });
    return {int(lo), int(hi)};
}

void KeyedTable::RefreshRange(const QVariantList& keys)
{
    // Rows not read yet are read as they stand when they are needed.
    if (!IsOpen() || !mRowsRead)
        return;
    // Values beyond the key columns are ignored; no value, or a pending edit, falls back on a full
    // Refresh, which posts or cancels that edit.
    const size_t n = std::min(size_t(keys.size()), mKeyColumns.size());
    if (mState != State::Browse || n == 0) {
        Refresh();
        return;
    }
    // The rows of that key as stored now, in index order.
    std::vector<QVariant> given(keys.begin(), keys.begin() + qsizetype(n));
    QVariantList params;
    QStringList terms, order;
    for (size_t k = 0; k < mKeyColumns.size(); ++k) {
        const QString name = BinaryKey(QuoteName(mColumns[size_t(mKeyColumns[k])].name));
        order << name;
        if (k >= n)
            continue;
        // A missing value is matched with is null, since = never matches NULL; placeholders number
        // in step with params.
        if (!given[k].isValid() || given[k].isNull()) {
            terms << name + QStringLiteral(" is null");
        } else {
            params << given[k];
            terms << QStringLiteral("%1 = ?%2").arg(name).arg(params.size());
        }
    }
    QString sql = mSelectFrom + QStringLiteral(" where ") + terms.join(QStringLiteral(" and "));
    // Wrapped in parentheses so that an or in the filter stays within it.
    if (!mFilter.trimmed().isEmpty())
        sql += QStringLiteral(" and (%1)").arg(mFilter);
    // Ordered by every key column with binary collation, the fresh rows come in the same order as
    // the held ones and can replace the range row by row.
    sql += QStringLiteral(" order by ") + order.join(QLatin1Char(','));
    QString error;
    auto q = mDb.OpenQuery(sql, params, &error);
    if (!q)
        throw DbError(error);
    std::vector<std::vector<QVariant>> fresh = std::move(q->mRows);

    // The key as the rows store it (a matricule given as text finds the integer rows).
    if (!fresh.empty()) {
        for (size_t k = 0; k < n; ++k)
            given[k] = fresh.front()[size_t(mKeyColumns[k])];
    } else {
        for (QVariant& v : given)
            v = StorageValue(v);
    }
    auto [lo, hi] = KeyRange(given);
    if (fresh.empty() && lo == hi) {
        // Rows read before, of a key given as text ("12"): in the form the rows store it.
        for (QVariant& v : given)
            v = SearchValue(v);
        std::tie(lo, hi) = KeyRange(given);
    }
    if (fresh.empty() && lo == hi) {
        // Or of a key given as a number (12) that a text column holds as "12".
        for (QVariant& v : given) {
            QString text;
            if (ToText(v, text))
                v = text;
        }
        std::tie(lo, hi) = KeyRange(given);
    }
    if (lo == hi && fresh.empty())
        return;  // nothing of that key, before or now
    // Identical rows leave everything as it is, without notification.
    bool same = size_t(hi - lo) == fresh.size();
    for (size_t i = 0; same && i < fresh.size(); ++i)
        same = fresh[i] == mRows[size_t(lo) + i];
    if (same)
        return;

    const QVariantList current = CurrentKey();
    const bool currentInRange = mPos >= lo && mPos < hi;
    // Rows of the range are replaced in place; only a difference in count shifts the rest.
    const int added = int(fresh.size());
    // Old range of 3 rows at 10..12 and 5 fresh ones: 3 are overwritten, 2 inserted at 13, and a
    // position of 13 or more moves by 2.
    const int kept = std::min(added, hi - lo);
    for (int i = 0; i < kept; ++i)
        mRows[size_t(lo + i)] = std::move(fresh[size_t(i)]);
    if (added < hi - lo) {
        mRows.Erase(size_t(lo + kept), size_t(hi));
    } else if (added > kept) {
        fresh.erase(fresh.begin(), fresh.begin() + kept);
        mRows.Insert(size_t(lo + kept), std::move(fresh));
    }
    if (mPos >= hi) {
        mPos += added - (hi - lo);
    } else if (currentInRange) {
        mPos = lo + added;  // the next row when the current one vanished
        // The current row is followed by its full key among the new rows.
        for (int r = lo; r < lo + added; ++r) {
            bool found = true;
            for (size_t k = 0; k < mKeyColumns.size() && found; ++k)
                found = CompareStored(mRows[size_t(r)][size_t(mKeyColumns[k])], current[qsizetype(k)]) == 0;
            if (found) {
                mPos = r;
                break;
            }
        }
    }
    // Shifts can leave the position past the end; clamping keeps it on a row.
    mPos = mRows.empty() ? -1 : std::clamp(mPos, 0, RecordCount() - 1);
    mEof = mRows.empty();
    // A single row replaced by one with the same key needs only a Record notification.
    const bool onlyCurrentChanged =
        currentInRange && hi - lo == 1 && added == 1 && mPos == lo && CurrentKey() == current;
    Notify(onlyCurrentChanged ? Change::Record : Change::Rows);
}

void KeyedTable::SetFilter(const QString& where)
{
    mFilter = where;
    // A closed table uses the filter at its next Open, through PrepareRead.
    if (IsOpen())
        Refresh();
}

// ---------------------------------------------------------------------------------------------
// Position

int KeyedTable::RecordCount() const { return int(Rows().size()); }
// Rows() may read the rows here when they are read on demand; with no rows, RecNo is -1 and Eof is
// true whatever mEof holds.
int KeyedTable::RecNo() const { return Rows().empty() ? -1 : mPos; }
bool KeyedTable::Eof() const { return Rows().empty() || mEof; }

void KeyedTable::CheckBrowseMode()
{
    RequireOpen();
    // Post may throw, and the move that called this does not happen then.
    if (mState == State::Edit || mState == State::Insert) {
        if (Modified())
            Post();
        else
            Cancel();
    }
}

void KeyedTable::First() { MoveTo(0); }
void KeyedTable::Last() { MoveTo(RecordCount() - 1); }

void KeyedTable::Next()
{
    CheckBrowseMode();
    // At the last row the position stays and only mEof is set.
    if (mPos + 1 < RecordCount())
        ++mPos;
    else
        mEof = true;
    Notify(Change::Position);
}

void KeyedTable::Prior()
{
    CheckBrowseMode();
    if (mPos > 0)
        --mPos;
    // Moving back clears Eof unless there are no rows.
    mEof = Rows().empty();
    Notify(Change::Position);
}

void KeyedTable::MoveTo(int row)
{
    CheckBrowseMode();
    // Out-of-range rows clamp: 100 with 20 rows gives 19; the empty check comes first because
    // clamp needs 0 <= RecordCount() - 1.
    mPos = Rows().empty() ? -1 : std::clamp(row, 0, RecordCount() - 1);
    mEof = mRows.empty();
    Notify(Change::Position);
}

bool KeyedTable::FindKey(const QVariantList& keys)
{
    CheckBrowseMode();
    const size_t n = std::min(size_t(keys.size()), mKeyColumns.size());
    // Rows are in index order: a key given as the rows store it is found by halving; any
    // other form ("12" for the integer 12) by walking the rows.
    if (n > 0) {
        std::vector<QVariant> key;
        for (size_t k = 0; k < n; ++k)
            key.push_back(SearchValue(keys[qsizetype(k)]));
        const auto [lo, hi] = KeyRange(key);
        if (lo < hi) {
            mPos = lo;
            mEof = false;
            Notify(Change::Position);
            return true;
        }
    }
    // With no key value given the walk matches the first row, if any; when nothing matches,
    // position and notification stay untouched.
    for (size_t r = 0; r < Rows().size(); ++r) {
        bool same = true;
        for (size_t k = 0; k < n && same; ++k)
            same = SameKey(mRows[r][size_t(mKeyColumns[k])], keys[qsizetype(k)]);
        if (same) {
            mPos = int(r);
            mEof = false;
            Notify(Change::Position);
            return true;
        }
    }
    return false;
}

QVariantList KeyedTable::CurrentKey() const
{
    QVariantList key;
    // Empty when there is no current row, which Refresh takes as no key to return to.
    if (mState == State::Inactive || mPos < 0 || mPos >= RecordCount())
        return key;
    for (int k : mKeyColumns)
        key << mRows[size_t(mPos)][size_t(k)];
    return key;
}

// ---------------------------------------------------------------------------------------------
// Values

const std::vector<QVariant>* KeyedTable::RowData(int row) const
{
    // While editing, the current row reads from mBuffer; while inserting, the buffer is the row
    // just past the last one.
    if ((mState == State::Edit && row == mPos) || (mState == State::Insert && row == RecordCount()))
        return &mBuffer;
    if (row < 0 || row >= RecordCount())
        return nullptr;
    return &mRows[size_t(row)];
}

int KeyedTable::CurrentRow() const
{
    // mReadRow is set only while ValueAt runs a calculated field, so Value() inside it reads that
    // row.
    if (mReadRow >= 0)
        return mReadRow;
    return mState == State::Insert ? RecordCount() : mPos;
}

QVariant KeyedTable::ValueAt(int row, int field) const
{
    if (field < 0 || mState == State::Inactive)
        return {};
    if (size_t(field) < mColumns.size()) {
        const auto* data = RowData(row);
        return data && size_t(field) < data->size() ? (*data)[size_t(field)] : QVariant();
    }
    const size_t calc = size_t(field) - mColumns.size();
    if (calc >= mCalculated.size() || !RowData(row) || !mCalculated[calc].compute)
        return {};
    // The display handler reads the row through Value(), as for the current row.
    const int saved = mReadRow;
    mReadRow = row;
    QVariant result;
    // A DbError from the handler gives an empty value instead of reaching the caller.
    try {
        result = mCalculated[calc].compute(*this);
    } catch (const DbError&) {
    }
    mReadRow = saved;
    return result;
}

QVariant KeyedTable::Value(const QString& column) const { return ValueAt(CurrentRow(), FieldIndex(column)); }

bool KeyedTable::Read(const QString& column, int& out) const { return ToInt(Value(column), out); }
bool KeyedTable::Read(const QString& column, qint64& out) const { return ToInt64(Value(column), out); }
bool KeyedTable::Read(const QString& column, double& out) const { return ToDouble(Value(column), out); }
bool KeyedTable::Read(const QString& column, QString& out) const { return ToText(Value(column), out); }
bool KeyedTable::Read(const QString& column, QDate& out) const { return ToDate(Value(column), out); }

// ---------------------------------------------------------------------------------------------
// Editing

bool KeyedTable::Modified() const
{
    // True only while editing or inserting with at least one column set by SetValue.
    return (mState == State::Edit || mState == State::Insert) &&
           std::find(mModified.begin(), mModified.end(), true) != mModified.end();
}

void KeyedTable::CheckLength(int column, const QVariant& value) const
{
    const Column& c = mColumns[size_t(column)];
    QString text;
    if (c.size <= 0 || !ToText(value, text))
        return;
    // Counted in code points, so a character beyond U+FFFF counts once: a limit of 5 allows five
    // such characters though they take ten UTF-16 units.
    if (text.toUcs4().size() > c.size)
        throw DbError(QStringLiteral("Texte trop long pour la colonne %1 (%2 caractères au plus)")
                          .arg(c.name)
                          .arg(c.size));
}

void KeyedTable::SetValue(const QString& column, const QVariant& value)
{
    if (mState != State::Edit && mState != State::Insert)
        throw DbError(QStringLiteral("La table %1 n'est pas en modification").arg(mTable));
    const int i = ColumnIndex(column);
    if (i < 0)
        throw DbError(QStringLiteral("Colonne inconnue %1 dans la table %2").arg(column, mTable));
    // The value is kept in its storage form, checked against the column limit before the buffer
    // changes, and marked so that Post writes it.
    const QVariant stored = StorageValue(value);
    CheckLength(i, stored);
    mBuffer[size_t(i)] = stored;
    mModified[size_t(i)] = true;
    // The false keeps OnDataChanged from running for each value set.
    Notify(Change::Record, false);
}

void KeyedTable::Append()
{
    CheckBrowseMode();
    Rows();  // held before the new row is written, which then takes its place among them
    // Every column starts invalid and unmarked, so Post inserts only what SetValue or OnNewRecord
    // set.
    mBuffer.assign(mColumns.size(), QVariant());
    mModified.assign(mColumns.size(), false);
    mState = State::Insert;
    try {
        if (OnNewRecord)
            OnNewRecord(*this);
    } catch (...) {
        mState = State::Browse;
        mBuffer.clear();
        mModified.clear();
        Notify(Change::Rows);
        throw;
    }
    Notify(Change::Rows);
}

void KeyedTable::Edit()
{
    RequireOpen();
    if (mState == State::Edit || mState == State::Insert)
        return;
    // An empty table starts an insert instead.
    if (Rows().empty()) {
        Append();
        return;
    }
    mBuffer = mRows[size_t(mPos)];
    mModified.assign(mColumns.size(), false);
    // The key before any change addresses the row in Post's update, even when SetValue alters key
    // columns.
    mOriginalKey = KeyOf(mBuffer);
    mState = State::Edit;
    Notify(Change::Record);
}

std::vector<QVariant> KeyedTable::KeyOf(const std::vector<QVariant>& row) const
{
    std::vector<QVariant> key;
    for (int k : mKeyColumns)
        key.push_back(row[size_t(k)]);
    return key;
}

QString KeyedTable::KeyCondition(const std::vector<QVariant>& key, QVariantList& params) const
{
    // Without key columns no row can be addressed for update or delete.
    if (mKeyColumns.empty())
        throw DbError(QStringLiteral("La table %1 n'a pas de clé").arg(mTable));
    QStringList terms;
    for (size_t k = 0; k < mKeyColumns.size(); ++k) {
        const QString name = QuoteName(mColumns[size_t(mKeyColumns[k])].name);
        if (!key[k].isValid()) {
            terms << name + QStringLiteral(" is null");
        } else {
            params << key[k];
            // Placeholders continue from the params already given: after two set columns, a
            // one-column key reads ?3.
            terms << QStringLiteral("%1 = ?%2").arg(name).arg(params.size());
        }
    }
    return terms.join(QStringLiteral(" and "));
}

int KeyedTable::SortedPosition(const std::vector<QVariant>& row) const
{
    // After every row whose key is not above the row's.
    auto notAbove = [this, &row](const HeldRows::Row& held) {
        for (int k : mKeyColumns) {
            const int c = CompareStored(row[size_t(k)], held[size_t(k)]);
            if (c != 0)
                return c > 0;
        }
        return true;
    };
    return int(mRows.PartitionPoint(0, mRows.size(), notAbove));
}

void KeyedTable::Post()
{
    RequireOpen();
    if (mState != State::Edit && mState != State::Insert)
        return;
    // OnBeforePost may throw, stopping the post before any write.
    if (OnBeforePost)
        OnBeforePost(*this);
    QStringList names;
    QVariantList params;
    for (size_t i = 0; i < mColumns.size(); ++i) {
        // Unmodified columns are left out of the statement, so an insert gets their defaults and
        // an update keeps them.
        if (!mModified[i])
            continue;
        CheckLength(int(i), mBuffer[i]);
        names << QuoteName(mColumns[i].name);
        params << mBuffer[i];
    }
    const bool inserting = mState == State::Insert;
    std::vector<QVariant> row;
    if (inserting) {
        QStringList marks;
        for (int i = 1; i <= params.size(); ++i)
            marks << QStringLiteral("?%1").arg(i);
        mDb.Execute(names.isEmpty() ? QStringLiteral("insert into %1 default values").arg(QuoteName(mTable))
                                    : QStringLiteral("insert into %1 (%2) values (%3)")
                                          .arg(QuoteName(mTable), names.join(QLatin1Char(',')),
                                               marks.join(QLatin1Char(','))),
                    params);
        // Read back what the engine stored: defaults, triggers, a key it numbered itself.
        try {
            row = ReadRow(QStringLiteral("rowid = ?1"), {qint64(sqlite3_last_insert_rowid(mDb.Handle()))});
        } catch (const DbError&) {
            // a table without rowid: found by its key below
        }
    } else if (!names.isEmpty()) {
        QStringList sets;
        for (int i = 0; i < names.size(); ++i)
            sets << QStringLiteral("%1 = ?%2").arg(names[i]).arg(i + 1);
        const QString where = KeyCondition(mOriginalKey, params);
        // A zero result from Execute is taken as no row left with the original key.
        if (mDb.Execute(QStringLiteral("update %1 set %2 where %3")
                            .arg(QuoteName(mTable), sets.join(QLatin1Char(',')), where),
                        params) == 0)
            throw DbError(QStringLiteral("L'enregistrement à modifier n'existe plus dans la table %1").arg(mTable));
    }
    // When the rowid read fails, or after an update that wrote something, the row is read back by
    // its current key; if nothing is found, the buffer is held as it is.
    if (row.empty() && (inserting || !names.isEmpty())) {
        QVariantList keyParams;
        const QString where = KeyCondition(KeyOf(mBuffer), keyParams);
        row = ReadRow(where, keyParams);
    }
    if (row.empty())
        row = mBuffer;

    // The posted row takes its place in index order.
    Change change = Change::Record;
    // An insert goes to its sorted place; an update whose key stayed keeps its place, one whose
    // key changed is moved. A throw before this point leaves the table in edit or insert state
    // with its buffer.
    if (inserting) {
        mPos = SortedPosition(row);
        mRows.Insert(size_t(mPos), std::move(row));
        change = Change::Rows;
    } else if (KeyOf(row) == KeyOf(mRows[size_t(mPos)])) {
        mRows[size_t(mPos)] = std::move(row);
    } else {
        mRows.Erase(size_t(mPos));
        mPos = SortedPosition(row);
        mRows.Insert(size_t(mPos), std::move(row));
        change = Change::Rows;
    }
    mEof = false;
    mState = State::Browse;
    mBuffer.clear();
    mModified.clear();
    Notify(change);
    // Listeners are told before OnAfterPost runs, so both see the row in place.
    if (OnAfterPost)
        OnAfterPost(*this);
}

void KeyedTable::Cancel()
{
    if (mState != State::Edit && mState != State::Insert)
        return;
    const bool inserting = mState == State::Insert;
    mState = State::Browse;
    mBuffer.clear();
    mModified.clear();
    // Cancelling an insert removes the buffer row past the last one, so the rows are notified.
    Notify(inserting ? Change::Rows : Change::Record);
}

void KeyedTable::Delete()
{
    RequireOpen();
    // Deleting an unposted insert only cancels it.
    if (mState == State::Insert) {
        Cancel();
        return;
    }
    if (Rows().empty())
        throw DbError(QStringLiteral("La table %1 est vide").arg(mTable));
    QVariantList params;
    const QString where = KeyCondition(KeyOf(mRows[size_t(mPos)]), params);
    mDb.Execute(QStringLiteral("delete from %1 where %2").arg(QuoteName(mTable), where), params);
    mState = State::Browse;
    mBuffer.clear();
    mModified.clear();
    mRows.Erase(size_t(mPos));
    // The position keeps its index, now on the next row, or moves to the new last row; -1 when
    // none is left.
    mPos = std::min(mPos, RecordCount() - 1);
    mEof = mRows.empty();
    Notify(Change::Rows);
    if (OnAfterDelete)
        OnAfterDelete(*this);
}

// ---------------------------------------------------------------------------------------------
// Notifications

void KeyedTable::DisableControls() { ++mDisabled; }

void KeyedTable::EnableControls()
{
    // Calls nest; notifications made meanwhile become one Rows notification when the count returns
    // to zero, and extra enables are ignored.
    if (mDisabled > 0 && --mDisabled == 0 && mPendingChange) {
        mPendingChange = false;
        Notify(Change::Rows);
    }
}

int KeyedTable::AddListener(std::function<void(KeyedTable&, Change)> listener)
{
    mListeners.emplace_back(mNextListenerId, std::move(listener));
    // Ids increase from mNextListenerId and are what RemoveListener takes.
    return mNextListenerId++;
}

void KeyedTable::RemoveListener(int id)
{
    mListeners.erase(std::remove_if(mListeners.begin(), mListeners.end(),
                                    [id](const auto& l) { return l.first == id; }),
                     mListeners.end());
}

void KeyedTable::Notify(Change change, bool withDataChanged)
{
    // While controls are disabled neither listeners nor OnDataChanged run; only the pending flag
    // is set.
    if (mDisabled > 0) {
        mPendingChange = true;
        return;
    }
    const auto listeners = mListeners;  // a listener may remove itself
    for (const auto& l : listeners)
        l.second(*this, change);
    if (withDataChanged && OnDataChanged)
        OnDataChanged(*this);
}
