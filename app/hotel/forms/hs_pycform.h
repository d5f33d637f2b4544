#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QDate>
#include <QList>

#include "data/models/hotel_orders_models.h"

class QWidget;

namespace vx::hotel {

// The commercial delivery request, "PHIẾU YÊU CẦU GIAO HÀNG THƯƠNG MẠI": A4
// over as many pages as needed; from page 2 on a running header, and
// "Trang n/m" at the foot of every page but the last.
class DeliveryRequestFormGenerator final {
public:
    // Makes the request, writes "PYC_<number>.pdf", opens the print dialog
    // and then the print options. Every failure is shown on `context`
    // ("Lỗi khi tạo phiếu yêu cầu giao hàng: ") and never reaches the caller.
    static QCoro::Task<> generateDeliveryRequestForm(QWidget *context, QList<data::ChiTietDonModel> lines,
                                                     data::DonHangModel order);

    // The PDF alone; `today` stands in for a missing order date. Throws vx::Error.
    static QByteArray buildPdf(const QList<data::ChiTietDonModel> &lines, const data::DonHangModel &order,
                               QDate today);

    // The VAT of the lines whose rate is exactly `rate`, in the money format.
    static QString _formatVAT(const QList<data::ChiTietDonModel> &lines, qint64 rate);
    // The branch's name when the branch code (compared exactly) has one, else the default.
    static std::optional<QString> _getSignatureByLocation(const std::optional<QString> &branch,
                                                          const std::optional<QString> &defaultName);
};

} // namespace vx::hotel
