#pragma once

// What the printed order forms (delivery note, purchase order, delivery
// request) share: their texts and money format, the settings that fill the
// company block and the signature names, the assets (face, logos, QR code)
// and the blocks built from them.

#include <QImage>
#include <QLoggingCategory>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

#include "data/models/hotel_orders_models.h"
#include "hotel/forms/form_kit.h"

Q_DECLARE_LOGGING_CATEGORY(lcForms)

namespace vx::hotel {

namespace form_setting {
// An object with the texts "name", "address", "phone", "fax", "website",
// "taxCode" and "email".
inline constexpr auto CompanyInfo = "formCompanyInfo";
// Creators (lower case) whose delivery notes carry the printed names.
inline constexpr auto NoteSignatureCreators = "deliveryNoteSignatureCreators";
// Box title -> printed name ("Người giao hàng", "Phòng kế toán", "Thủ kho").
inline constexpr auto NoteSignatureNames = "deliveryNoteSignatureNames";
// Box title -> default name ("TP Kế toán", "TP Xác nhận").
inline constexpr auto RequestSignatureNames = "deliveryRequestSignatureNames";
// Branch code -> the name that replaces both defaults.
inline constexpr auto RequestBranchSignatures = "deliveryRequestBranchSignatures";
} // namespace form_setting

struct FormCompanyInfo {
    QString name, address, phone, fax, website, taxCode, email;
    // From the setting; an absent entry is an empty text.
    static FormCompanyInfo fromSettings();
};

// A text-to-text object setting (absent or not an object: empty).
QMap<QString, QString> formTextMap(const char *key);

// The forms' money text, "#,###" of vi_VN: 1234567 -> "1.234.567", absent -> "0".
QString formMoney(std::optional<qint64> amount);
// The shortest decimal text with at least one fraction digit: 5 -> "5.0".
QString formDecimal(double value);
// "%VAT": the rate as a whole number without a sign (8 -> "8"), absent -> "10%".
QString formVatRate(std::optional<qint64> rate);
// Whether a text holds more than blanks.
bool hasText(const std::optional<QString> &value);
// The text, or `fallback` when absent (an empty text stays empty).
QString orText(const std::optional<QString> &value, const QString &fallback);

// The code and name parts of a goods id joined by " - " (the delivery note's
// rule: with three or more parts the code is the first two); none for an
// absent id, "KHAC" or an id without the separator.
struct GoodsIdParts {
    QString code, name;
};
std::optional<GoodsIdParts> splitGoodsId(const std::optional<QString> &idHang);

// The order number as part of a file name: path separators, control
// characters and ".." become "_" (the job name and the QR code keep the
// number as it is). An empty number gives "unknown".
QString fileSafeNumber(const QString &number);

// The form assets, loaded at every call: the face (missing: vx::Error), the
// header logo, the watermark (the header logo when its own file is missing)
// and the QR code of the order number ("unknown" when absent). A missing
// logo or QR code only leaves that element out.
struct FormAssets {
    QImage logo;
    QImage watermark;
    QImage qr;
    static FormAssets load(const std::optional<QString> &soPhieu);
};

// Blocks of the delivery note that the purchase order reuses.
namespace form_blocks {
inline const QColor Red { 0xF4, 0x43, 0x36 };
inline const QColor HeaderFill { 0xEE, 0xEE, 0xEE };
// Logo 70 × 70, the company's name and contacts, tax code and e-mail at the right.
forms::BlockPtr companyRow(const FormCompanyInfo &company, const QImage &logo);
// A table cell with 9 pt text and a 4 pt margin.
forms::BlockPtr tableCell(const QString &text, Qt::Alignment align = Qt::AlignLeft,
                          bool bold = false, QColor color = Qt::black);
// A goods table with the given columns, 0.5 pt grey lines and `header` as
// its header row, repeated on every page.
std::shared_ptr<forms::Table> goodsTableFrame(QList<forms::TableColumn> columns, QList<forms::BlockPtr> header);
// "TỔNG", "TỔNG VAT" and "TỔNG CỘNG" with the order's stored totals.
forms::BlockPtr totals(const data::DonHangModel &order);
// Title, "(ký, ghi rõ họ tên)", room for the signature and the printed name.
forms::BlockPtr signatureBox(const QString &title, const std::optional<QString> &name);
// The QR code at 80 × 80 with "Mã đơn: " and the number under it, 100 wide;
// without a QR image a blank `emptyWidth` wide.
forms::RowItem qrBlock(const QImage &qr, const QString &number, qreal emptyWidth);
} // namespace form_blocks

} // namespace vx::hotel
