#pragma once
// Grids over keyed tables in the position windows.
class KeyedTableModel;
class QTableView;

/// Shows `model` in `grid` and keeps the grid's current row and the table's current row
/// together both ways; a move the table refuses (a row that cannot be posted) puts the grid
/// back on the table's row.
void LinkGridToTable(QTableView* grid, KeyedTableModel* model);
