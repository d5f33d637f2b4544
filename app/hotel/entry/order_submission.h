#pragma once

// Sending a finished hotel-supply order: the header to /hoteldonhangmoi, then
// each line to /hotelchitietdonmoi, strictly one after another. The two
// upload records are built here from the records' values, in the backend's
// key order. Nothing is written locally: the order reaches the local tables
// with the hub's next download.

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

#include "data/column_map.h"
#include "data/models/hotel_orders_models.h"

class QWidget;

namespace vx::hotel::entry {

class OrderGoodsState;

inline constexpr auto OrderHeaderPath = "/hoteldonhangmoi";
inline constexpr auto OrderLinePath = "/hotelchitietdonmoi";

// The finalize dialog's four deductions as whole numbers: a text that is no
// whole number (empty, "1.000.000", "12a", "1.5") counts 0.
struct FinalizeFigures {
    qint64 hoaHong10 = 0;
    qint64 tienGui10 = 0;
    qint64 thueTNDN = 0;
    qint64 vanChuyen = 0;

    static FinalizeFigures read(const QString &hoaHong, const QString &tienGui,
        const QString &thueTNDN, const QString &vanChuyen);
    qint64 sum() const { return hoaHong10 + tienGui10 + thueTNDN + vanChuyen; }
};
FinalizeFigures figuresOf(const OrderGoodsState &state);

// The record with the totals, the four figures and the net amount set.
data::DonHangModel withFigures(data::DonHangModel order, qint64 tongTien, qint64 vat10,
    qint64 tongCong, const FinalizeFigures &figures);

// The order wizard's header: 46 keys. NgaySeGiao goes out as null and
// PhieuXuatKho as the empty text whatever the record holds.
data::ColumnMap orderHeaderRecord(const data::DonHangModel &order);
// The purchase order's header: 45 keys (no SDTNguoiNhanHoaHong; the two
// receiver keys after ThucThu), every value as the record holds it.
data::ColumnMap purchaseOrderHeaderRecord(const data::DonHangModel &order);
// One line: 22 keys. A line without an update stamp takes `sendMoment`.
data::ColumnMap orderLineRecord(const data::ChiTietDonModel &line, const QDateTime &sendMoment);

// UTF-8 JSON with letters written as they are.
QByteArray wireBody(const data::ColumnMap &record);

enum class SubmissionKind { NewOrder, EditedOrder, PurchaseOrder };

// Sends the order of `state` (its record, lines, totals and figures) with
// the progress, success and error dialogs over its wizard. The sending runs
// to its end even when the wizard closes meanwhile; only the dialogs depend
// on it. Success and "OK" close the wizard with {status: "success",
// soPhieu: <number>}.
QCoro::Task<> submitOrder(QPointer<OrderGoodsState> state, SubmissionKind kind);

} // namespace vx::hotel::entry
