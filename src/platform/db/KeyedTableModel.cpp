/*
 * Adapts a KeyedTable to a Qt table model for grids. A listener turns the table's Rows, Record and
 * Position notifications into model resets, row repaints and currentRowChanged signals. Cells are
 * read through ValueAt, and edits go through MoveTo, Edit and SetValue, so the table keeps the
 * only copy of the data. Each column's table field index is looked up lazily and cached until the
 * columns or the row set change. A DbError raised by the table is caught, kept as LastError and
 * emitted as editFailed.
 */
#include "platform/db/KeyedTableModel.h"

#include "platform/db/SqlValue.h"

KeyedTableModel::KeyedTableModel(KeyedTable& table, QObject* parent) : QAbstractTableModel(parent), mTable(table)
{
    // The lambda captures this, so the destructor must remove the listener before the model goes
    // away.
    mListener = mTable.AddListener([this](KeyedTable&, KeyedTable::Change change) { TableChanged(change); });
}

KeyedTableModel::~KeyedTableModel() { mTable.RemoveListener(mListener); }

void KeyedTableModel::SetColumns(std::vector<ColumnSpec> columns)
{
    beginResetModel();
    mColumns = std::move(columns);
    // Fields are left unresolved (-1) and looked up by Field() on first use.
    mFields.assign(mColumns.size(), -1);
    endResetModel();
}

void KeyedTableModel::AddColumn(const QString& field, const QString& caption, bool editable)
{
    const int column = int(mColumns.size());
    beginInsertColumns(QModelIndex(), column, column);
    mColumns.push_back({field, caption, editable});
    mFields.push_back(-1);
    endInsertColumns();
}

int KeyedTableModel::Field(int column) const
{
    if (column < 0 || size_t(column) >= mColumns.size())
        return -1;
    // The cache is mutable so const readers such as data() and flags() can fill it. An unknown
    // field stays -1 and is looked up again on every call.
    int& field = mFields[size_t(column)];
    if (field < 0)
        field = mTable.FieldIndex(mColumns[size_t(column)].field);
    return field;
}

int KeyedTableModel::CurrentRow() const
{
    // The row being inserted is shown after the last table row, so it takes index RecordCount(),
    // as in rowCount().
    if (mTable.GetState() == KeyedTable::State::Insert)
        return mTable.RecordCount();
    return mTable.RecNo();
}

bool KeyedTableModel::Fail(const QString& message)
{
    mLastError = message;
    emit editFailed(message);
    return false;
}

bool KeyedTableModel::SetCurrentRow(int row)
{
    if (!mTable.IsOpen() || row == CurrentRow())
        return true;
    try {
        // MoveTo posts any edit in progress first, which is where a DbError comes from.
        mTable.MoveTo(row);
        return true;
    } catch (const DbError& e) {
        return Fail(e.message());
    }
}

int KeyedTableModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !mTable.IsOpen())
        return 0;
    // The extra row during insertion is the one CurrentRow() reports.
    return mTable.RecordCount() + (mTable.GetState() == KeyedTable::State::Insert ? 1 : 0);
}

int KeyedTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(mColumns.size());
}

QVariant KeyedTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const QVariant value = mTable.ValueAt(index.row(), Field(index.column()));
    switch (role) {
    case Qt::DisplayRole: {
        QString text;
        // ToText leaves the text empty for NULL or any value it cannot format, so such cells show
        // blank.
        dbdetail::ToText(value, text);
        return text;
    }
    case Qt::EditRole:
        return value;
    case Qt::TextAlignmentRole:
        if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Double)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant KeyedTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        size_t(section) >= mColumns.size())
        return {};
    return mColumns[size_t(section)].caption;
}

Qt::ItemFlags KeyedTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Calculated fields (after the declared columns) are never editable.
    const int field = Field(index.column());
    // The check field < ColumnCount() excludes calculated fields; an unresolved field (-1) is
    // never editable either.
    if (mColumns[size_t(index.column())].editable && field >= 0 && field < mTable.ColumnCount() &&
        !mTable.GetDatabase().IsReadOnly())
        f |= Qt::ItemIsEditable;
    return f;
}

bool KeyedTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Going through flags() means a read-only database or a calculated column refuses the edit
    // here, without touching the table.
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    try {
        // Moving to another row posts the pending edit of the previous row first, so a refused
        // post surfaces as editFailed.
        if (index.row() != CurrentRow())
            mTable.MoveTo(index.row());
        // In Edit or Insert state the row is already open for changes, so Edit() is only called
        // from Browse.
        if (mTable.GetState() == KeyedTable::State::Browse)
            mTable.Edit();
        mTable.SetValue(mColumns[size_t(index.column())].field, value);
        return true;
    } catch (const DbError& e) {
        return Fail(e.message());
    }
}

void KeyedTableModel::TableChanged(KeyedTable::Change change)
{
    switch (change) {
    case KeyedTable::Change::Position:
        break;
    case KeyedTable::Change::Record: {
        const int row = CurrentRow();
        // The bounds check skips the repaint when there is no current row (-1) or no columns.
        if (row >= 0 && row < rowCount() && !mColumns.empty())
            emit dataChanged(index(row, 0), index(row, int(mColumns.size()) - 1));
        break;
    }
    case KeyedTable::Change::Rows:
        // The table has already re-read its rows: the grid starts over.
        beginResetModel();
        // The cached field indexes are dropped so they are looked up again against the table as it
        // now stands.
        mFields.assign(mColumns.size(), -1);
        endResetModel();
        break;
    }
    // Record changes leave the position unchanged, so only Position and Rows report the current
    // row.
    if (change != KeyedTable::Change::Record)
        emit currentRowChanged(CurrentRow());
}
