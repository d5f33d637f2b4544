#pragma once

#include <QList>
#include <QString>

#include "bench_wait.h"
#include "data/column_map.h"
#include "data/db_helper.h"

namespace vx::bench {

// Replaces the rows of `table` with `rows` and waits until it is written.
inline void fillTable(vx::data::DBHelper &db, QString table, QList<vx::data::ColumnMap> rows)
{
    auto replaced = [](vx::data::DBHelper &d, QString t, QList<vx::data::ColumnMap> r) -> QCoro::Task<bool> {
        co_await d.replaceTable(t, r);
        co_return true;
    };
    vx::bench::waitFor(replaced(db, std::move(table), std::move(rows)));
}

} // namespace vx::bench
