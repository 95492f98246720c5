#include "workbench/PosteGrid.h"

#include "platform/db/KeyedTableModel.h"

#include <QItemSelectionModel>
#include <QScopedValueRollback>
#include <QTableView>

#include <algorithm>
#include <memory>

void LinkGridToTable(QTableView* grid, KeyedTableModel* model)
{
    grid->setModel(model);
    auto syncing = std::make_shared<bool>(false);
    auto showRow = [grid, model](int row) {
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
                             model->SetCurrentRow(current.row());
                         }
                         showRow(model->CurrentRow());
                     });
    showRow(model->CurrentRow());
}
