#pragma once

// The order's QR label: a 50 × 30 mm page with the QR code of the order
// number, its short code in a black box and the number in small print;
// and the dialog that shows it, prints it once by itself and offers to
// print it again or to save and share it.

#include <QByteArray>
#include <QString>
#include <chrono>

#include "platform/printer.h"
#include "ui/barrier_dialog.h"

namespace vx::hotel {

// The automatic print's wait after the dialog opens.
inline constexpr std::chrono::milliseconds QrAutoPrintDelay{500};

// The second and third "-" parts of the order number joined by "-" when it
// has three parts or more; else the whole number.
QString orderShortCode(const QString &number);
// "qr_" + number + "_" + epoch milliseconds + ".pdf", the number made safe
// for a file name.
QString orderQrFileName(const QString &number, qint64 epochMs);
// The label's paper: 50 × 30 mm without paper margins.
platform::PdfPageFormat orderQrPaper();
// The label as a one-page PDF. Throws vx::Error when it can't be made.
QByteArray orderQrLabel(const QString &number);

// "Mã QR đơn hàng": the code on screen, the order number and customer,
// "Đóng", "Lưu" and "In".
class OrderQrDialog final : public ui::BarrierDialog {
    Q_OBJECT
public:
    OrderQrDialog(const QString &number, const QString &customer, QByteArray label, QWidget *parent = nullptr);
    QString number() const { return m_number; }

    // "In": the label again, under the same job. "Lưu": a new copy written to
    // the export folder and shared. Failures end in a message bar.
    QCoro::Task<> printAgain();
    QCoro::Task<> saveAndShare();

private:
    QString m_number;
    QByteArray m_label;
};

// Opens the dialog over the navigator of `over` and, 500 ms later, prints the
// label once whether or not the dialog is still open. Returns at once.
OrderQrDialog *showOrderQr(QWidget *over, const QString &number, const QString &customer);

} // namespace vx::hotel
