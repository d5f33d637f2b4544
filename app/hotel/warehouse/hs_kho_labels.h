#pragma once

// The warehouse's 30 × 30 mm labels (an order's QR label, a batch's QR
// label) on the form kit: the page, the QR sizes, the text cuts and the
// hand-off to the printing facility.

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <functional>

#include "data/models/hotel_orders_models.h"
#include "platform/printer.h"

class QWidget;

namespace vx::warehouse::labels {

inline constexpr double PointsPerMm = 72.0 / 25.4;
inline constexpr double mm(double millimetres) { return millimetres * PointsPerMm; }
// 30 mm: 85.03937 points; margins of 1 mm: 2.83465 points.
inline constexpr double PageSide = 30 * PointsPerMm;
inline constexpr double Margin = 1 * PointsPerMm;
inline constexpr double OrderQrSide = 16 * PointsPerMm; // 45.35 points
inline constexpr double BatchQrSide = 22 * PointsPerMm; // 62.36 points

// The print page format of a label: 30 × 30 mm without margins.
vx::platform::PdfPageFormat labelFormat();

// `text` when it has at most `length` UTF-16 units, else its first
// `length` followed by "...".
QString cut(const QString &text, int length);

// An order number's short code: with three or more "-" parts the second and
// third joined by "-", else the whole number.
QString shortOrderCode(const QString &soPhieu);
// The label's counter: the last "-" part's last two characters, "0" and the
// part when it is one character, empty when it is empty.
QString counterCode(const QString &soPhieu);

// The one-page PDFs.
QByteArray orderLabelPdf(const data::DonHangModel &order);
QByteArray batchLabelPdf(const QString &loHangID, const QString &productUid);

QString orderLabelJob(const QString &soPhieu);
QString batchLabelJob(const QString &loHangID);

// Lays the label out once, hands its bytes to the print dialog and, when the
// pages went to a printer, shows "Đã gửi lệnh in mã QR thành công"; a
// cancelled dialog shows nothing, a failure "Lỗi khi in mã QR: " and the
// error. The messages go to the navigator of `context` as it was when the
// call began.
QCoro::Task<> printLabel(QWidget *context, QString jobName, std::function<QByteArray()> build);

} // namespace vx::warehouse::labels
