#pragma once

// A table's stored cells for comparing two ways of filling it: every cell as
// SQLite quotes it, so the kind shows with the value ('26' is a text, 26 a
// whole number, 26.0 a decimal, NULL null).

#include <QList>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include "data/sqlite.h"

namespace vx::test {

using StoredCells = QList<QStringList>;

// The cells of `columns` in `table`, row by row in rowid order.
inline StoredCells storedCells(
    vx::sqlite::Database &db, const QString &table, const QStringList &columns)
{
    QStringList cells;
    for (const QString &c : columns)
        cells << QStringLiteral("quote(%1)").arg(vx::sqlite::quoteIdentifier(c));
    StoredCells out;
    for (const QVariantMap &row :
        db.query(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                     .arg(cells.join(','), vx::sqlite::quoteIdentifier(table)))) {
        QStringList values;
        for (const QString &cell : cells)
            values << row.value(cell).toString();
        out << values;
    }
    return out;
}

// Row by row, naming the first row that differs.
inline void expectSameCells(const StoredCells &now, const StoredCells &before)
{
    ASSERT_EQ(now.size(), before.size());
    for (qsizetype r = 0; r < before.size(); ++r)
        EXPECT_EQ(now[r], before[r]) << "row " << r;
}

// The cell of `column` in the row whose first cell is `key` (quoted).
inline QString cellOf(
    const StoredCells &rows, const QStringList &columns, const QString &key, const char *column)
{
    for (const QStringList &row : rows)
        if (row.first() == key)
            return row.value(int(columns.indexOf(QLatin1String(column))));
    return QStringLiteral("(no row)");
}

} // namespace vx::test
