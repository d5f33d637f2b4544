#pragma once

#include <QCoroTask>
#include <QList>

#include "data/column_map.h"
#include "data/models/timesheet_models.h"

namespace vx::data {

// Table operations on chamcongcn; DBHelper inherits them. ChamCongCNThang
// has none: its users run their own SQL.
class TimesheetTables {
public:
    // All rows or none.
    QCoro::Task<> batchInsertChamCongCN(QList<ChamCongCNModel> records);
    // Replaces the row with the same UID.
    QCoro::Task<> insertChamCongCN(ChamCongCNModel record);
    // The number of rows changed.
    QCoro::Task<qint64> updateChamCongCN(QString uid, ColumnMap values);
};

} // namespace vx::data
