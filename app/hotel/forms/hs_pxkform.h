#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QDate>
#include <QList>

#include "data/models/hotel_orders_models.h"

class QWidget;

namespace vx::hotel {

// The delivery note that also serves as the warehouse issue note, "PHIẾU
// GIAO HÀNG (KIÊM PHIẾU XUẤT KHO)": A4, 28 pt margins. A note whose lines do
// not fit goes on over further pages with the goods table's header repeated;
// one that fits stays one page.
class ExportFormGenerator final {
public:
    // Makes the note, writes "PXK_<number>.pdf", opens the print dialog and,
    // once it has closed, the print options. Every failure is shown on
    // `context` ("Lỗi khi tạo phiếu xuất kho: ") and never reaches the caller.
    static QCoro::Task<> generateExportForm(QWidget *context, QList<data::ChiTietDonModel> lines,
                                            data::DonHangModel order);

    // The PDF alone; `today` stands in for a missing order date. Throws vx::Error.
    static QByteArray buildPdf(const QList<data::ChiTietDonModel> &lines, const data::DonHangModel &order,
                               QDate today);

    // The names under the boxes "Người giao hàng", "Phòng kế toán", "Thủ kho"
    // for the order's creator: from the settings when the creator (lower-cased)
    // is listed, else none.
    static QList<std::optional<QString>> signatureNames(const std::optional<QString> &nguoiTao);
};

} // namespace vx::hotel
