#pragma once

// The rules of hotel-supply order entry that need no screen: the customer
// and catalogue searches, the per-user branch and number-prefix tables, the
// order number, the first status of an order, the money of a line and the
// line records the line form writes. Both order wizards share them.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/number_entry.h"
#include "data/models/catalogue_models.h"
#include "data/models/customers_models.h"
#include "data/models/hotel_orders_models.h"

namespace vx::hotel::entry {

// Settings naming the user tables of order entry.
namespace entry_setting {
inline constexpr auto BranchByUser = "hotelOrderBranchByUser";
inline constexpr auto PrefixByUser = "hotelOrderPrefixByUser";
inline constexpr auto QuoteUsers = "hotelQuoteUsers";
inline constexpr auto PurchaseStaffCodes = "hotelXnkStaffCodes";
} // namespace entry_setting

// Kinds of order chosen with the customer.
inline const QString OrderTypeNormal = QStringLiteral("Tạo đơn");
inline const QString OrderTypeQuote = QStringLiteral("Báo giá");
inline const QString OrderTypeForecast = QStringLiteral("Dự trù");

// Goods outside the catalogue.
inline const QString FreeTextGoodsId = QStringLiteral("KHAC");
// The quote-user entry that asks for a typed name.
inline const QString CustomQuoteUser = QStringLiteral("Khác");

// ---- searches -------------------------------------------------------------

// The customers whose tenDuAn, else soDienThoai, else diaChi contains the
// lower-cased query (used whole: not trimmed, not split); all of them, in
// order, for an empty query.
QList<data::KhachHangModel> searchCustomers(
    const QList<data::KhachHangModel> &all, const QString &query);

// The products whose tenSanPham, maNhapKho or sku contains the lower-cased
// query; all of them for an empty query.
QList<data::DSHangModel> searchProducts(const QList<data::DSHangModel> &all, const QString &query);

// ---- user tables ------------------------------------------------------------

// An ordered table of (user name, value) pairs. The first entry whose user
// name is contained in the signed-in name gives the value.
using UserTable = QList<QPair<QString, QString>>;
std::optional<QString> lookUpUser(const UserTable &table, const QString &user);
// A table read from the settings: a list of two-text lists, in order; other
// entries are passed over.
UserTable userTableSetting(const QString &key);
QStringList quoteUsersSetting();

QString branchForUser(const UserTable &branches, const QString &user); // "HN" when none matches
QString prefixForUser(const UserTable &prefixes, const QString &user); // "9999" when none matches

// A staff-code table: ordered rows of user name, order-number prefix and
// branch code. The first row whose user name is contained in the signed-in
// name (letter case counts) gives both; no row gives "9999" and "HN".
struct StaffCode {
    QString user;
    QString prefix;
    QString branch;
    bool operator==(const StaffCode &) const = default;
};
using StaffCodeTable = QList<StaffCode>;
StaffCode staffCodeFor(const StaffCodeTable &table, const QString &user);
// A table read from the settings: a list of three-text lists, in order;
// other entries are passed over.
StaffCodeTable staffCodesSetting(const QString &key);

// prefix-ddMMyy-suffix
QString orderNumber(const QString &prefix, QDate day, int suffix);

// A whole number in [low, high], drawn without bias from the random source.
int drawWhole(int low, int high);

// "TEMP-" + epoch milliseconds + "-" + a drawn number 0..9999.
QString temporaryLineUid(qint64 epochMs, int drawn);
// A new line's id of that form, drawn again while it is one of `taken`'s ids
// (the backend keys lines by id: a repeat would overwrite a line). Should
// the draws keep repeating, the next free number of that millisecond is
// taken, then the next millisecond's.
QString unusedTemporaryLineUid(qint64 epochMs, const QList<data::ChiTietDonModel> &taken);

// The first status of a new order.
QString newOrderStatus(const QString &orderType, const std::optional<QString> &customerName);
// The status of a line the order wizard writes: "Báo giá" and "Dự trù"
// orders give their own; otherwise the line's own, else "Nháp".
QString lineStatusFor(const QString &orderType, const std::optional<QString> &current);

// ---- line money -------------------------------------------------------------

// What the line form's "Số lượng yêu cầu *" and "Đơn giá *" can hold as they
// are typed: a decimal quantity (a "-" can be typed, the checks refuse it)
// and a whole price of dong.
inline const numentry::Rule QuantityRule { numentry::Form::Decimal, true };
inline const numentry::Rule PriceRule { numentry::Form::Whole, false };

// The form's live figures. A quantity that is no finite number counts 0; an
// amount past numtext::kLargestNumber (or a VAT a 64-bit whole number cannot
// hold) sets `overflow` and gives 0.
struct LineFigures {
    std::optional<double> quantity; // as read; none when not a number
    std::optional<qint64> price; // as read; none when not a whole number
    qint64 amount = 0;
    qint64 vat = 0;
    bool overflow = false;
};
LineFigures lineFigures(const QString &quantityText, const QString &priceText, qint64 vatPercent);

// trunc(x) after rounding x to 6 decimals, so 0.29 × 100 (28.999999999999996
// in binary) is 29; none when the result does not fit in 64 bits.
std::optional<qint64> truncatedMoney(double x);

// Sums of thanhTien and vat (absent counts 0).
struct OrderTotals {
    qint64 tongTien = 0;
    qint64 vat10 = 0;
    qint64 tongCong = 0;
};
OrderTotals totalsOf(const QList<data::ChiTietDonModel> &lines);

// Removes the given positions, highest first.
void removePositions(QList<data::ChiTietDonModel> &lines, QList<int> positions);

// ---- the line form's record ---------------------------------------------------

enum class LineFormMode { Order, ImportExport };

// What the line form holds when confirmed.
struct LineFormInput {
    QString name;
    QString code;
    QString unit;
    QString origin; // free-text goods only
    QString quantity;
    QString price;
    qint64 vatPercent = 0;
    QString note;
    std::optional<QString> quoteUser; // import/export: the chosen entry
    QString customQuote; // import/export: the text for "Khác"
};

// The first failing check's message, empty when all pass. A quantity, price
// or amount past the range a field holds gives "Giá trị quá lớn"; a new
// line's price that is no whole number "Vui lòng nhập số hợp lệ".
QString addLineCheck(LineFormMode mode, const LineFormInput &input);
QString editLineCheck(const LineFormInput &input);

// The header values a new line copies.
struct LineContext {
    std::optional<QString> soPhieu;
    std::optional<QString> branch; // thoiGianDatHang of the order
    std::optional<QString> tenKhachHang;
    QString orderType; // order wizard only
};

data::ChiTietDonModel newOrderLine(LineFormMode mode, const data::DSHangModel &product,
    const LineFormInput &input, const LineContext &context, const QString &uid,
    const QDateTime &now);
data::ChiTietDonModel editedOrderLine(const data::ChiTietDonModel &line, const LineFormInput &input,
    const QString &orderType, const QDateTime &now);

bool isFreeTextProduct(const data::DSHangModel &product);
bool isFreeTextLine(const data::ChiTietDonModel &line);
data::DSHangModel freeTextProduct();

// Texts of amounts and quantities.
QString moneyVnd(qint64 amount); // "1.500.000 VNĐ"
QString currencyFormat(qint64 amount); // "#,###" of vi_VN: "1.500.000"
QString quantityText(double quantity); // 2 -> "2.0"

inline const QString StampFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

} // namespace vx::hotel::entry
