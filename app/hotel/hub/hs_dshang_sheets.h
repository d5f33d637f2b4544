#pragma once

// The two detail sheets of the goods-and-stock screen. Each shows the data
// handed to it when it opens and has no actions.

#include <QDateTime>
#include <QList>

#include "data/models/catalogue_models.h"
#include "data/models/warehouse_models.h"

namespace vx::ui {
class BottomSheet;
}

namespace vx::hotel {

// Opens at 80 % of the window, dragged between 50 % and 95 %.
ui::BottomSheet *makeGoodsSheet(const data::DSHangModel &item);
// `batches` in the order shown; `transactions` newest first; `now` decides
// which batches expire.
ui::BottomSheet *makeStockSheet(const data::TonKhoModel &row, const data::DSHangModel *product,
    const QList<data::LoHangModel> &batches, const QList<data::GiaoDichKhoModel> &transactions, const QDateTime &now);

} // namespace vx::hotel
