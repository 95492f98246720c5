#pragma once
// Grids over keyed tables in the position windows.
#include <QVariant>

#include <vector>

class KeyedTableModel;
class QTableView;

/// Shows `model` in `grid` and keeps the grid's current row and the table's current row
/// together both ways; a move the table refuses (a row that cannot be posted) puts the grid
/// back on the table's row.
void LinkGridToTable(QTableView* grid, KeyedTableModel* model);

/// Keeps the operator's place in a linked grid through work that moves its table (a print
/// that walks the selected employees): while it lives the grid does not follow the table;
/// when it ends the table is back on the row it was on, and the grid shows the same selected
/// rows and current row (cell) as before. Rows are known by their key, so a table re-read
/// meanwhile keeps them.
class TGridPlaceKeeper {
public:
    TGridPlaceKeeper(QTableView* grid, KeyedTableModel* model);
    ~TGridPlaceKeeper();
    TGridPlaceKeeper(const TGridPlaceKeeper&) = delete;
    TGridPlaceKeeper& operator=(const TGridPlaceKeeper&) = delete;

private:
    QVariantList KeyAt(int row) const;
    QTableView* mGrid;
    KeyedTableModel* mModel;
    QVariantList mCurrent;
    int mColumn = 0;
    std::vector<QVariantList> mSelected;
};
