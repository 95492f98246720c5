/*
 * Keeps a grid and a keyed table's model on the same current row, and keeps a grid's place across
 * work that moves the table. LinkGridToTable connects two handlers, one per direction, through one
 * shared flag: while either handler is pushing a move, the other returns at once, so a move is
 * never echoed back. TGridPlaceKeeper records the table's current key, the grid's column and the
 * keys of the selected rows, then disables the table's controls. Its destructor puts the table
 * back on that key, re-enables the controls and rebuilds the selection by matching keys against
 * the rows present then.
 */
#include "workbench/PosteGrid.h"

#include "platform/db/KeyedTableModel.h"

#include <QHash>
#include <QItemSelectionModel>
#include <QScopedValueRollback>
#include <QTableView>

#include <algorithm>
#include <memory>

void LinkGridToTable(QTableView* grid, KeyedTableModel* model)
{
    grid->setModel(model);
    // Held through a shared_ptr because both lambdas capture by value and must see one flag that
    // outlives this function.
    auto syncing = std::make_shared<bool>(false);
    auto showRow = [grid, model](int row) {
        // Returning when the grid is already on the row stops a needless reset of the selection.
        if (row < 0 || row >= model->rowCount() || grid->currentIndex().row() == row)
            return;
        const int column = std::max(grid->currentIndex().column(), 0);
        grid->selectionModel()->setCurrentIndex(model->index(row, column),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    };
    QObject::connect(model, &KeyedTableModel::currentRowChanged, grid, [=](int row) {
        if (*syncing)
            return;
        QScopedValueRollback guard(*syncing, true);
        showRow(row);
    });
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, grid,
                     [=](const QModelIndex& current) {
                         if (*syncing || !current.isValid())
                             return;
                         {
                             QScopedValueRollback guard(*syncing, true);
                             // The model may refuse the move and stay on its row; showRow with the
                             // model's row then puts the grid back on it.
                             model->SetCurrentRow(current.row());
                         }
                         showRow(model->CurrentRow());
                     });
    showRow(model->CurrentRow());
}

// ---------------------------------------------------------------------------------------------

TGridPlaceKeeper::TGridPlaceKeeper(QTableView* grid, KeyedTableModel* model) : mGrid(grid), mModel(model)
{
    KeyedTable& table = mModel->Table();
    mCurrent = table.CurrentKey();
    mColumn = std::max(mGrid->currentIndex().column(), 0);
    for (const QModelIndex& index : mGrid->selectionModel()->selectedRows())
        mSelected.push_back(KeyAt(index.row()));
    // Only the destructor enables the controls again, so the grid does not follow the table while
    // the keeper lives.
    table.DisableControls();
}

QVariantList TGridPlaceKeeper::KeyAt(int row) const
{
    const KeyedTable& table = mModel->Table();
    QVariantList key;
    for (const QString& field : table.IndexFields())
        key << table.ValueAt(row, table.FieldIndex(field));
    return key;
}

TGridPlaceKeeper::~TGridPlaceKeeper()
{
    KeyedTable& table = mModel->Table();
    try {
        // An empty key means the table had no current row when the keeper was made, so there is no
        // row to find again.
        if (!mCurrent.isEmpty() && table.IsOpen())
            table.FindKey(mCurrent);
    } catch (const DbError&) {
        // The table stays where the work left it.
    }
    // The grid catches up with everything the table did meanwhile, in one go.
    table.EnableControls();

    const auto text = [](const QVariantList& key) {
        QStringList parts;
        for (const QVariant& v : key)
            parts << v.toString();
        // Keys become text joined by a 0x1f character, so a key {12, 3} reads "12" 0x1f "3" and
        // can be looked up in a hash.
        return parts.join(QChar(u'\x1f'));
    };
    QHash<QString, int> rows;
    for (int row = 0; row < mModel->rowCount(); ++row)
        rows.insert(text(KeyAt(row)), row);
    QItemSelection selection;
    const int lastColumn = mModel->columnCount() - 1;
    for (const QVariantList& key : mSelected) {
        const auto found = rows.constFind(text(key));
        if (found != rows.cend())
            selection.select(mModel->index(*found, 0), mModel->index(*found, lastColumn));
    }
    QItemSelectionModel* selectionModel = mGrid->selectionModel();
    const int current = mModel->CurrentRow();
    // NoUpdate leaves the selection alone; the select call after it replaces the whole selection
    // with the recorded rows.
    if (current >= 0)
        selectionModel->setCurrentIndex(mModel->index(current, mColumn), QItemSelectionModel::NoUpdate);
    selectionModel->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}
