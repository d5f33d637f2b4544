#pragma once

// The order lists' spreadsheet: the shown orders on sheet "DonHang" and all
// their lines, read from the local table, on sheet "ChiTietDonHang".

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include "data/models/hotel_orders_models.h"

namespace vx::hotel {

// "don_hang_yyyyMMdd_HHmmss.xlsx" at that local time.
QString orderWorkbookName(const QDateTime &at);

// The workbook's bytes: headings in row 1, one row per order and per line,
// texts always as texts, a missing amount as 0, no styles.
QByteArray orderWorkbook(const QList<data::DonHangModel> &orders, const QList<data::ChiTietDonModel> &lines);

// Reads the lines of every numbered order from the local table, in the
// orders' turn, and writes the workbook into the export folder; its path.
// Throws on failure.
QCoro::Task<QString> writeOrderWorkbook(QList<data::DonHangModel> orders);

} // namespace vx::hotel
