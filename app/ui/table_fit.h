#pragma once

#include <QHash>

class QTableView;

namespace vx::ui {

// Fits a read-only table's columns and rows to their texts as
// resizeColumnsToContents and resizeRowsToContents would, without asking the
// delegate about every cell: each column is measured exactly on the few rows
// whose texts come out widest by a cheap estimate (cached advances of single
// characters), the rows take the tallest height of a sample, and only rows
// whose texts break lines are measured one by one. The columns' fonts are
// those of their first rows. Without `rows` the rows keep their heights.
// A column in `widest` is no wider than given there; in a table that wraps
// words, the rows whose text may not fit such a column are measured one by
// one as well.
void fitTableToTexts(QTableView *table, bool rows = true, const QHash<int, int> &widest = {});

} // namespace vx::ui
