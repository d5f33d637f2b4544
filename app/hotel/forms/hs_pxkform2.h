#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QDate>
#include <QList>

#include "data/models/hotel_orders_models.h"

class QWidget;

namespace vx::hotel {

// The English purchase order, "PURCHASE ORDER", addressed to a supplier: A4
// over as many pages as it needs, the company block, order number and date
// at the top of every page and "Page n of m" at the bottom.
class ExportFormGenerator2 final {
public:
    // As ExportFormGenerator::generateExportForm: the same file name
    // "PXK_<number>.pdf", the same failure text and options dialog.
    static QCoro::Task<> generateExportForm(QWidget *context, QList<data::ChiTietDonModel> lines,
                                            data::DonHangModel order);

    // The PDF alone; `today` stands in for a missing order date. Throws vx::Error.
    static QByteArray buildPdf(const QList<data::ChiTietDonModel> &lines, const data::DonHangModel &order,
                               QDate today);
};

} // namespace vx::hotel
