#pragma once
// Keyed table: the rows of one table ordered by its index fields, with a current row,
// editing (Append/Edit/Post/Cancel/Delete), lookup by key, a filter and events.
#include "platform/db/Database.h"
#include "platform/db/HeldRows.h"

#include <QHash>
#include <QVariant>
#include <functional>
#include <memory>

class KeyedTable {
public:
    enum class State { Inactive, Browse, Edit, Insert };

    /// `indexFields`: the key columns separated by ";" ("matricule;num_situation").
    KeyedTable(Database& db, QString tableName, QString indexFields);

    /// Reads the rows (honouring the filter) ordered by the index fields and goes to the first.
    /// Texts of the index fields are in byte order, whatever collation their columns declare.
    /// Throws DbError (missing table, unknown index field, failing filter).
    void Open();
    /// With `onDemand`, Open and Refresh check the table, its index fields and the filter but
    /// read no row: the rows are read, as they stand then, by the first call that needs them
    /// (a table seldom read costs nothing until it is). Rows that cannot be read then read as
    /// none. Takes effect at the next Open.
    void SetReadOnDemand(bool onDemand) { mReadOnDemand = onDemand; }
    /// True when the open table holds its rows: read at Open, or on demand since.
    bool RowsRead() const { return mRowsRead; }
    /// Leaves the table inactive; an edit in progress is dropped.
    void Close();
    /// Re-reads the rows and stays on the row of the same key when it still exists.
    /// An edit in progress is posted first (cancelled when nothing was set).
    void Refresh();
    /// Re-reads only the row of that key (a change written by SQL to one row), as RefreshRange.
    void RefreshRecord(const QVariantList& keys) { RefreshRange(keys); }
    /// Re-reads only the rows whose leading key columns equal `keys` (in index order; the
    /// rows of one employee after SQL wrote them): rows of that key that appeared, vanished or
    /// changed are brought up to date, every other row stays as read. The current row stays on
    /// the same key (on the next row when it vanished). While an edit is in progress, or
    /// without keys, it is a Refresh().
    void RefreshRange(const QVariantList& keys);
    bool IsOpen() const { return mState != State::Inactive; }
    State GetState() const { return mState; }

    /// SQL condition applied when reading ("matricule=12"); empty for all rows. Re-reads an
    /// open table at once.
    void SetFilter(const QString& where);
    QString Filter() const { return mFilter; }

    int RecordCount() const;
    int RecNo() const;          // 0-based, -1 when empty
    /// True when the table is empty or Next() was called on the last row (which stays current).
    bool Eof() const;
    bool IsEmpty() const { return RecordCount() == 0; }
    /// Moving posts an edit in progress first (cancels it when nothing was set).
    void First();
    void Next();
    void Prior();
    void Last();
    void MoveTo(int row);
    /// Moves to the first row whose leading key columns equal `keys` (in index order; fewer
    /// values than index fields match on the leading ones); false, not moving, when none.
    bool FindKey(const QVariantList& keys);
    /// Key values of the current row in index order (empty when there is none).
    QVariantList CurrentKey() const;

    /// Value of a column of the current row (or of the row being edited); case ignored.
    /// Calculated fields are read the same way.
    QVariant Value(const QString& column) const;
    bool Read(const QString& column, int& out) const;
    bool Read(const QString& column, qint64& out) const;
    bool Read(const QString& column, double& out) const;
    bool Read(const QString& column, QString& out) const;
    bool Read(const QString& column, QDate& out) const;
    int Int(const QString& column, int def = 0) const { Read(column, def); return def; }
    double Real(const QString& column, double def = 0.0) const { Read(column, def); return def; }
    QString Str(const QString& column, const QString& def = {}) const { QString v = def; Read(column, v); return v; }
    QDate Date(const QString& column, const QDate& def = {}) const { QDate v = def; Read(column, v); return v; }

    /// Sets a column of the row in edit or insert state (QDate is stored as "dd/mm/yyyy";
    /// an invalid QVariant or null date writes NULL). Throws DbError when the table is not
    /// in edit or insert state, the column is unknown, or a text is longer than its column.
    void SetValue(const QString& column, const QVariant& value);

    /// Starts a new row (runs the new-record handler; when it throws, the table goes back to
    /// browsing and the error reaches the caller).
    void Append();
    /// Starts editing the current row (on an empty table: Append).
    void Edit();
    /// Writes the row: INSERT of the set columns, or UPDATE of the modified columns only,
    /// by the row's key. The row is then read back from the database. Throws DbError; the
    /// table stays in its edit state on failure.
    void Post();
    void Cancel();
    /// Deletes the current row by its key (drops an insert in progress instead). Throws DbError.
    void Delete();
    /// True when a column was set since Edit/Append.
    bool Modified() const;

    /// Maximum length of a text column, from its declared type ("varchar(50)" → 50); 0 when none.
    int ColumnSize(const QString& column) const;
    QStringList Columns() const;
    /// Number of declared columns (field indexes from this on are calculated fields).
    int ColumnCount() const;
    QString TableName() const { return mTable; }
    QStringList IndexFields() const { return mIndex; }
    Database& GetDatabase() const { return mDb; }

    /// Adds a read-only field computed from the row being read (display texts). `compute`
    /// reads the row with Value()/Read(); it is called for the current row and, for grids,
    /// for any row (see ValueAt).
    void AddCalculatedField(const QString& name, std::function<QVariant(const KeyedTable&)> compute);
    QStringList CalculatedFields() const;

    /// Index of a column (declared columns first, then calculated fields); -1 when unknown.
    int FieldIndex(const QString& name) const;
    /// Value of a field on any row without moving (for grids). While inserting, row
    /// RecordCount() is the new row; while editing, the current row shows the edited values.
    QVariant ValueAt(int row, int field) const;

    /// Suspends the change notifications (nested); EnableControls sends one for all.
    void DisableControls();
    void EnableControls();

    /// What a change notification is about.
    enum class Change {
        Rows,      ///< the row set changed (open, close, refresh, insert, delete, a moved key)
        Record,    ///< the values of the current row changed (edit, cancel, post, SetValue)
        Position,  ///< only the current row moved
    };
    /// Adds a listener of every change (grids); returns its id for RemoveListener.
    int AddListener(std::function<void(KeyedTable&, Change)> listener);
    void RemoveListener(int id);

    std::function<void(KeyedTable&)> OnNewRecord;
    /// Called by Post before anything is written; throwing (a DbError) refuses the post and
    /// leaves the row being edited.
    std::function<void(KeyedTable&)> OnBeforePost;
    std::function<void(KeyedTable&)> OnAfterPost;
    std::function<void(KeyedTable&)> OnAfterDelete;
    /// Called whenever the row set or the current row changes (not on each SetValue).
    std::function<void(KeyedTable&)> OnDataChanged;

private:
    // implementation detail, see KeyedTable.cpp
    struct Column { QString name; QString type; int size = 0; };
    struct Calculated { QString name; std::function<QVariant(const KeyedTable&)> compute; };
    void RequireOpen() const;
    void LoadColumns() const;
    int ColumnIndex(const QString& name) const;  // declared columns only
    void PrepareRead();
    void CheckSelect() const;
    void ReadRows() const;
    HeldRows& Rows() const;
    std::vector<QVariant> ReadRow(const QString& where, const QVariantList& params);
    void CheckBrowseMode();
    void CheckLength(int column, const QVariant& value) const;
    QString KeyCondition(const std::vector<QVariant>& key, QVariantList& params) const;
    std::vector<QVariant> KeyOf(const std::vector<QVariant>& row) const;
    int SortedPosition(const std::vector<QVariant>& row) const;
    std::pair<int, int> KeyRange(const std::vector<QVariant>& keys) const;
    const std::vector<QVariant>* RowData(int row) const;
    int CurrentRow() const;
    void Notify(Change change, bool withDataChanged = true);

    Database& mDb;
    QString mTable;
    QStringList mIndex;
    QString mFilter;
    State mState = State::Inactive;
    mutable std::vector<Column> mColumns;
    std::vector<int> mKeyColumns;         // index fields as column positions
    std::vector<Calculated> mCalculated;
    mutable QString mSelectFrom;          // "select <every column> from <table>"
    QString mSelect;                      // statement reading the rows in index order
    bool mReadOnDemand = false;
    // The rows held, read at Open or, on demand, by the first reader (const or not).
    mutable HeldRows mRows;
    mutable bool mRowsRead = false;
    int mPos = -1;
    bool mEof = true;
    mutable int mReadRow = -1;            // row a calculated field is computed for
    std::vector<QVariant> mBuffer;        // row being edited or inserted
    std::vector<bool> mModified;          // columns set since Edit/Append
    std::vector<QVariant> mOriginalKey;   // key of the row being edited
    int mDisabled = 0;
    bool mPendingChange = false;
    int mNextListenerId = 1;
    std::vector<std::pair<int, std::function<void(KeyedTable&, Change)>>> mListeners;
};
