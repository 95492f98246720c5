#pragma once
// Keyed table: the rows of one table ordered by its index fields, with a current row,
// editing (Append/Edit/Post/Cancel/Delete), lookup by key, a filter and events.
#include "platform/db/Database.h"

#include <QHash>
#include <QVariant>
#include <functional>

class KeyedTable {
public:
    enum class State { Inactive, Browse, Edit, Insert };

    /// `indexFields`: the key columns separated by ";" ("matricule;num_situation").
    KeyedTable(Database& db, QString tableName, QString indexFields);

    /// Reads the rows (honouring the filter) ordered by the index fields. Throws DbError.
    void Open();
    void Close();
    /// Re-reads the rows and stays on the row of the same key when it still exists.
    void Refresh();
    bool IsOpen() const { return mState != State::Inactive; }
    State GetState() const { return mState; }

    /// SQL condition applied when reading ("matricule=12"); empty for all rows.
    void SetFilter(const QString& where);
    QString Filter() const { return mFilter; }

    int RecordCount() const;
    int RecNo() const;          // 0-based, -1 when empty
    bool Eof() const;
    bool IsEmpty() const { return RecordCount() == 0; }
    void First();
    void Next();
    void Prior();
    void Last();
    void MoveTo(int row);
    /// Moves to the row whose key columns equal `keys` (in index order); false when none.
    bool FindKey(const QVariantList& keys);

    /// Value of a column of the current row (or of the row being edited); case ignored.
    QVariant Value(const QString& column) const;
    bool Read(const QString& column, int& out) const;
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

    /// Starts a new row (runs the new-record handler).
    void Append();
    /// Starts editing the current row.
    void Edit();
    /// Writes the row: INSERT of the set columns, or UPDATE of the modified columns only,
    /// by the row's key. Throws DbError; the table stays in its edit state on failure.
    void Post();
    void Cancel();
    /// Deletes the current row by its key. Throws DbError.
    void Delete();

    /// Maximum length of a text column, from its declared type ("varchar(50)" → 50); 0 when none.
    int ColumnSize(const QString& column) const;
    QStringList Columns() const;
    QString TableName() const { return mTable; }
    QStringList IndexFields() const { return mIndex; }
    Database& GetDatabase() const { return mDb; }

    std::function<void(KeyedTable&)> OnNewRecord;
    std::function<void(KeyedTable&)> OnAfterPost;
    std::function<void(KeyedTable&)> OnAfterDelete;
    /// Called whenever the row set or the current row changes (grids listen to it).
    std::function<void(KeyedTable&)> OnDataChanged;

private:
    // implementation detail, see KeyedTable.cpp
    struct Column { QString name; QString type; int size = 0; };
    Database& mDb;
    QString mTable;
    QStringList mIndex;
    QString mFilter;
    State mState = State::Inactive;
    std::vector<Column> mColumns;
    std::vector<std::vector<QVariant>> mRows;
    int mPos = -1;
    std::vector<QVariant> mBuffer;        // row being edited or inserted
    std::vector<bool> mModified;          // columns set since Edit/Append
    std::vector<QVariant> mOriginalKey;   // key of the row being edited
};
