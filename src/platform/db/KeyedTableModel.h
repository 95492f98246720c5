#pragma once
// Grid adapter: shows chosen columns of a keyed table, follows its changes and its current
// row, and edits cells through the table.
#include "platform/db/KeyedTable.h"

#include <QAbstractTableModel>

#include <vector>

/// A table model over a KeyedTable (which must outlive it). Rows are the table's rows in
/// index order; while a row is being inserted it shows as one more row at the end.
/// Display texts are formatted in the C locale (integers in decimal, reals with up to 15
/// significant digits, NULL empty); the edit role gives the stored value.
class KeyedTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct ColumnSpec {
        QString field;     ///< column or calculated field of the table (case ignored)
        QString caption;   ///< header text
        bool editable = false;
    };

    explicit KeyedTableModel(KeyedTable& table, QObject* parent = nullptr);
    ~KeyedTableModel() override;

    void SetColumns(std::vector<ColumnSpec> columns);
    void AddColumn(const QString& field, const QString& caption, bool editable = false);
    const std::vector<ColumnSpec>& ColumnSpecs() const { return mColumns; }
    KeyedTable& Table() const { return mTable; }

    /// The table's current row as a model row (-1 when none).
    int CurrentRow() const;
    /// Moves the table to `row` (an edit in progress is posted first). false when the post
    /// fails: the message is in LastError() and editFailed is emitted.
    bool SetCurrentRow(int row);
    QString LastError() const { return mLastError; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    /// Puts the table in edit state on that row (moving to it first) and sets the column;
    /// false with editFailed emitted when the table refuses the value.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    /// The table's current row moved (or the rows were re-read).
    void currentRowChanged(int row);
    /// A cell edit or a post was refused; `message` is the reason.
    void editFailed(const QString& message);

private:
    void TableChanged(KeyedTable::Change change);
    int Field(int column) const;
    bool Fail(const QString& message);

    KeyedTable& mTable;
    int mListener = 0;
    std::vector<ColumnSpec> mColumns;
    mutable std::vector<int> mFields;  // table field index of each column, -1 until resolved
    QString mLastError;
};
