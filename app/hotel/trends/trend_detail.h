#pragma once

// The product forecast detail of the demand-trend screen: a modal dialog
// with the product's master data, the large forecast chart, the key
// figures, the recommendations and the influence factors of one record.

#include <QColor>
#include <QString>

#include "hotel/trends/trend_run.h"

class HSXuHuongScreen;

namespace vx::ui {
class BarrierDialog;
}

namespace vx::hotel::trends {

// The colour of an impact in percent: green above 5, light green above 0,
// blue at 0 (and for a value that is not a number), orange down to −5,
// red below.
QColor impactColour(double impact);

// "+" above 0, then the shortest decimal that reads back as the same
// number with at least one digit after the point, then "%": 7.2 -> "+7.2%",
// 0 -> "0.0%", −5.8 -> "-5.8%".
QString impactText(double impact);

// The icon of a factor type ("price" -> "money", …; "info" for any other).
QString factorIconName(const QString &type);

// The large chart: history filled in blue, the forecast dashed and filled
// in orange from position n, the band lines at half strength when
// `intervals` is on; grid every 10 units and 5 positions, bottom labels at
// the multiples of 5, tooltips "position: value".
TrendChartModel detailChartModel(const ProductTrendResult &record, bool intervals);

// Opens the detail of `record` over the screen. Its "Cập nhật dự báo"
// closes it and re-forecasts the product on the screen.
vx::ui::BarrierDialog *showProductDetailDialog(
    HSXuHuongScreen *screen, const ProductTrendResult &record);

} // namespace vx::hotel::trends
