/*
 * Decides what an order and its lines contain, apart from any widget: searching, per-user codes,
 * numbers and ids, states, amounts and the checks of the line forms. Most functions work from
 * their arguments alone; the setting readers go to Settings and drawWhole to RandomSource. A
 * form's input passes addLineCheck or editLineCheck first, and then newOrderLine or
 * editedOrderLine builds the line. Check and build both compute through lineFigures, but only the
 * check looks at its overflow flag, so that order has to be kept. totalsOf then adds up the
 * amounts stored in the lines.
 */
#include "hotel/entry/order_entry_rules.h"

#include <QJsonArray>
#include <QLocale>
#include <QSet>
#include <cmath>
#include <functional>

#include "core/clock.h"
#include "core/money_text.h"
#include "core/number_text.h"
#include "core/settings.h"

namespace vx::hotel::entry {

using data::ChiTietDonModel;
using data::DSHangModel;
using data::KhachHangModel;

namespace {

// An absent field matches nothing. Only the field is lowered here, so the caller must pass a query
// already in lower case.
bool holdsLower(const std::optional<QString> &field, const QString &lowerQuery)
{
    return field && field->toLower().contains(lowerQuery);
}

} // namespace

// A customer matches when any one of the three fields contains the query, and the order of the
// list is kept. The query is not trimmed: a single space finds the entries with a space in them.
QList<KhachHangModel> searchCustomers(const QList<KhachHangModel> &all, const QString &query)
{
    if (query.isEmpty())
        return all;
    const QString q = query.toLower();
    QList<KhachHangModel> out;
    for (const KhachHangModel &c : all)
        if (holdsLower(c.tenDuAn, q) || holdsLower(c.soDienThoai, q) || holdsLower(c.diaChi, q))
            out << c;
    return out;
}

// Matches like searchCustomers, but on the product's name, maNhapKho or sku.
QList<DSHangModel> searchProducts(const QList<DSHangModel> &all, const QString &query)
{
    if (query.isEmpty())
        return all;
    const QString q = query.toLower();
    QList<DSHangModel> out;
    for (const DSHangModel &p : all)
        if (holdsLower(p.tenSanPham, q) || holdsLower(p.maNhapKho, q) || holdsLower(p.sku, q))
            out << p;
    return out;
}

// The first entry whose name occurs anywhere in `user` wins, with case respected. The order of the
// table therefore matters: for the user "abc" an entry "ab" placed before "abc" is taken. An entry
// with an empty name matches every user and hides those after it.
std::optional<QString> lookUpUser(const UserTable &table, const QString &user)
{
    for (const auto &[name, value] : table)
        if (user.contains(name))
            return value;
    return std::nullopt;
}

// Expects an array of [name, value] pairs of strings and skips entries of another shape. A setting
// that is no array gives an empty table, so the lookups fall back to their defaults.
UserTable userTableSetting(const QString &key)
{
    UserTable out;
    const QJsonArray entries = Settings::current().value(key).toArray();
    for (const QJsonValue &entry : entries) {
        const QJsonArray pair = entry.toArray();
        if (pair.size() == 2 && pair[0].isString() && pair[1].isString())
            out.append({ pair[0].toString(), pair[1].toString() });
    }
    return out;
}

// Matches like lookUpUser, first hit first. An unknown user gets a row with an empty name and the
// fallback codes.
StaffCode staffCodeFor(const StaffCodeTable &table, const QString &user)
{
    for (const StaffCode &row : table)
        if (user.contains(row.user))
            return row;
    return { QString(), QStringLiteral("9999"), QStringLiteral("HN") };
}

// Here an entry needs exactly three strings: user and two codes, in the order of StaffCode's
// fields. Others are skipped.
StaffCodeTable staffCodesSetting(const QString &key)
{
    StaffCodeTable out;
    const QJsonArray entries = Settings::current().value(key).toArray();
    for (const QJsonValue &entry : entries) {
        const QJsonArray row = entry.toArray();
        if (row.size() == 3 && row[0].isString() && row[1].isString() && row[2].isString())
            out.append({ row[0].toString(), row[1].toString(), row[2].toString() });
    }
    return out;
}

QStringList quoteUsersSetting()
{
    return Settings::current().list(QString::fromLatin1(entry_setting::QuoteUsers));
}

// The fallback equals the one in staffCodeFor, as does that of prefixForUser, so an unknown user
// gets the same codes by either way.
QString branchForUser(const UserTable &branches, const QString &user)
{
    return lookUpUser(branches, user).value_or(QStringLiteral("HN"));
}

QString prefixForUser(const UserTable &prefixes, const QString &user)
{
    return lookUpUser(prefixes, user).value_or(QStringLiteral("9999"));
}

// The suffix is not padded: 7 ends the number in "-7". Uniqueness is up to the caller's choice of
// suffix.
QString orderNumber(const QString &prefix, QDate day, int suffix)
{
    return prefix + u'-' + day.toString(QStringLiteral("ddMMyy")) + u'-' + QString::number(suffix);
}

// Both ends are included. `low` must not exceed `high`, and the range may hold at most 65536
// values: a larger span makes `limit` 0 and the loop never ends. For 0 to 9999 the limit is 60000,
// so a draw of 12345 gives 2345 and one of 61000 is drawn again.
int drawWhole(int low, int high)
{
    const quint32 span = quint32(high - low + 1);
    // Rejection keeps every value equally likely: 2^16 is no multiple of most spans.
    const quint32 limit = 65536u - 65536u % span;
    for (;;) {
        const QByteArray b = RandomSource::current().bytes(2);
        // The casts to quint8 keep a byte above 127 from turning negative and spoiling the upper
        // bits.
        const quint32 v = quint32(quint8(b[0])) << 8 | quint8(b[1]);
        if (v < limit)
            return low + int(v % span);
    }
}

QString temporaryLineUid(qint64 epochMs, int drawn)
{
    return QStringLiteral("TEMP-") + QString::number(epochMs) + u'-' + QString::number(drawn);
}

QString unusedTemporaryLineUid(qint64 epochMs, const QList<data::ChiTietDonModel> &taken)
{
    // Lines without a uid cannot collide and are left out.
    QSet<QString> used;
    for (const data::ChiTietDonModel &line : taken)
        if (line.uid)
            used.insert(*line.uid);
    constexpr int Draws = 64;
    int drawn = 0;
    for (int attempt = 0; attempt < Draws; ++attempt) {
        drawn = drawWhole(0, 9999);
        const QString uid = temporaryLineUid(epochMs, drawn);
        if (!used.contains(uid))
            return uid;
    }
    // When all random draws are taken, the numbers are tried one by one from the last draw,
    // wrapping from 9999 to 0, and then again with the next millisecond. The list is finite, so a
    // free uid is found. The time in the uid can thus lie after `epochMs`.
    for (qint64 ms = epochMs;; ++ms)
        for (int step = 0; step < 10000; ++step) {
            const QString uid = temporaryLineUid(ms, (drawn + step) % 10000);
            if (!used.contains(uid))
                return uid;
        }
}

// The order type decides first: a quote for a customer with "nội bộ" in the name is still "Báo
// giá". The name is compared in lower case, and an absent one counts as empty.
QString newOrderStatus(const QString &orderType, const std::optional<QString> &customerName)
{
    if (orderType == OrderTypeQuote)
        return QStringLiteral("Báo giá");
    if (orderType == OrderTypeForecast)
        return QStringLiteral("Dự trù");
    if (customerName.value_or(QString()).toLower().contains(QStringLiteral("nội bộ")))
        return QStringLiteral("Xuất Nội bộ");
    return QStringLiteral("Chưa xong");
}

// Lines of a quote or forecast carry the order type itself as their state, whatever they had
// before. Other lines keep theirs, and a new one starts as "Nháp".
QString lineStatusFor(const QString &orderType, const std::optional<QString> &current)
{
    if (orderType == OrderTypeQuote || orderType == OrderTypeForecast)
        return orderType;
    return current.value_or(QStringLiteral("Nháp"));
}

// Cuts toward zero after rounding to six decimals, which removes the error of binary fractions:
// 0.29 * 100 comes out just below 29 and would otherwise be cut to 28. A real fraction is still
// dropped, so 28.9 gives 28 and -2.7 gives -2. Empty for infinity, NaN and values outside qint64.
std::optional<qint64> truncatedMoney(double x)
{
    if (!std::isfinite(x))
        return std::nullopt;
    const double scaled = x * 1e6;
    // Beyond 2^53 / 1e6 a double holds no sixth decimal to round.
    if (std::abs(scaled) < 9.0e15)
        x = std::round(scaled) / 1e6;
    const double t = std::trunc(x);
    // 2^63 itself is out of range; every double below it converts exactly.
    if (t >= 9223372036854775808.0 || t < -9223372036854775808.0)
        return std::nullopt;
    return qint64(t);
}

LineFigures lineFigures(const QString &quantityText, const QString &priceText, qint64 vatPercent)
{
    LineFigures f;
    f.quantity = numtext::parseDecimal(quantityText);
    f.price = numtext::parseWholeNumber(priceText);
    // An unreadable text counts as 0 in the calculation, while f.quantity or f.price stays empty,
    // so a caller can tell it from a typed 0.
    const double q = f.quantity.value_or(0.0);
    const qint64 p = f.price.value_or(0);
    const std::optional<qint64> amount = truncatedMoney(q * double(p));
    // The backend reads the amount as a double: past the last whole number
    // one holds exactly, it would keep another amount than the line's.
    if (!amount || std::abs(double(*amount)) > numtext::kLargestNumber) {
        f.overflow = true;
        return f;
    }
    // VAT is taken from the amount already cut to whole dong. A quantity of 2.5 at a price of 5
    // makes 12.5, cut to 12; 8 percent of that is 0.96 and gives 0, where 12.5 itself would have
    // given 1.
    const std::optional<qint64> vat = truncatedMoney(double(*amount) * double(vatPercent) / 100.0);
    if (!vat) {
        f.overflow = true;
        return f;
    }
    f.amount = *amount;
    f.vat = *vat;
    return f;
}

// Adds the stored figures without computing them again, so the totals match the lines as shown.
// Absent amounts count 0, and vat10 collects the VAT of lines at any percentage.
OrderTotals totalsOf(const QList<ChiTietDonModel> &lines)
{
    OrderTotals t;
    for (const ChiTietDonModel &l : lines) {
        t.tongTien += l.thanhTien.value_or(0);
        t.vat10 += l.vat.value_or(0);
    }
    t.tongCong = t.tongTien + t.vat10;
    return t;
}

void removePositions(QList<ChiTietDonModel> &lines, QList<int> positions)
{
    std::sort(positions.begin(), positions.end(), std::greater<int>());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    for (int p : positions)
        if (p >= 0 && p < lines.size())
            lines.removeAt(p);
}

namespace {

const QString QuantityMessage = QStringLiteral("Số lượng yêu cầu phải lớn hơn 0");
const QString PriceAboveZeroMessage = QStringLiteral("Đơn giá phải lớn hơn 0");

// Reports only the one fault; other bad texts are left to the later checks, which have their own
// messages.
bool tooLarge(const QString &text, const numentry::Rule &rule)
{
    return numentry::typingFault(text, rule) == numentry::Fault::TooLarge;
}

bool quantityRefused(const QString &quantity)
{
    const std::optional<double> q = numtext::parseDecimal(quantity);
    return !q || *q <= 0;
}

bool priceNotAboveZero(const QString &price)
{
    const std::optional<qint64> p = numtext::parseWholeNumber(price);
    return !p || *p <= 0;
}

// The checks both forms share after the name, in their order: the quantity,
// then the price by `priceCheck`, then the amount the two make.
QString figureChecks(const LineFormInput &input, const std::function<QString()> &priceCheck)
{
    // Size is tested before value, so an oversized quantity is reported as too large and not as
    // one that is missing or below 0.
    if (tooLarge(input.quantity, QuantityRule))
        return numentry::TooLargeText;
    if (quantityRefused(input.quantity))
        return QuantityMessage;
    if (tooLarge(input.price, PriceRule))
        return numentry::TooLargeText;
    if (const QString price = priceCheck(); !price.isEmpty())
        return price;
    // Two figures that pass alone can still make too large an amount, for instance 100000 times
    // 1000000000000.
    if (lineFigures(input.quantity, input.price, input.vatPercent).overflow)
        return numentry::TooLargeText;
    return {};
}

QString priceAboveZeroCheck(const QString &price)
{
    return priceNotAboveZero(price) ? PriceAboveZeroMessage : QString();
}

} // namespace

// Returns the message of the first rule broken, or an empty text when the line may be added. The
// import and export form also requires a quote and a price above 0.
QString addLineCheck(LineFormMode mode, const LineFormInput &input)
{
    if (input.name.isEmpty())
        return QStringLiteral("Tên hàng không được để trống");
    if (mode == LineFormMode::ImportExport) {
        if (!input.quoteUser)
            return QStringLiteral("Vui lòng chọn báo giá");
        if (*input.quoteUser == CustomQuoteUser && input.customQuote.isEmpty())
            return QStringLiteral("Vui lòng nhập báo giá tùy chỉnh");
    }
    return figureChecks(input, [&]() -> QString {
        if (mode == LineFormMode::ImportExport)
            return priceAboveZeroCheck(input.price);
        if (input.price.isEmpty())
            return QStringLiteral("Đơn giá phải không được trống");
        // A new line takes a price of 0, but never a text read as 0.
        if (!numtext::parseWholeNumber(input.price))
            return numentry::NotANumberText;
        return {};
    });
}

// Stricter on the price than adding: a line taken in at a price of 0 has to be given one above 0
// before an edit is accepted.
QString editLineCheck(const LineFormInput &input)
{
    if (input.name.isEmpty())
        return QStringLiteral("Tên hàng không được để trống");
    return figureChecks(input, [&] { return priceAboveZeroCheck(input.price); });
}

bool isFreeTextProduct(const DSHangModel &product)
{
    return product.uid == FreeTextGoodsId;
}

// newOrderLine sets this id and editedOrderLine leaves it alone, so a free-text line stays
// recognisable through later edits.
bool isFreeTextLine(const ChiTietDonModel &line)
{
    return line.idHang == FreeTextGoodsId;
}

DSHangModel freeTextProduct()
{
    DSHangModel p;
    p.uid = FreeTextGoodsId;
    p.maNhapKho = QString();
    p.tenSanPham = QString();
    p.donVi = QString();
    return p;
}

// Checks nothing itself: a quantity or price that cannot be read would be stored as 0, so
// addLineCheck has to have passed.
ChiTietDonModel newOrderLine(LineFormMode mode, const DSHangModel &product,
    const LineFormInput &input, const LineContext &context, const QString &uid,
    const QDateTime &now)
{
    const bool freeText = isFreeTextProduct(product);
    const LineFigures f = lineFigures(input.quantity, input.price, input.vatPercent);
    ChiTietDonModel l;
    l.uid = uid;
    l.soPhieu = context.soPhieu;
    if (mode == LineFormMode::ImportExport) {
        l.trangThai = QStringLiteral("Nháp");
        l.baoGia = input.quoteUser == CustomQuoteUser ? input.customQuote
                                                      : input.quoteUser.value_or(QString());
    } else {
        l.trangThai = lineStatusFor(context.orderType, std::nullopt);
        l.baoGia = QString();
    }
    l.tenHang = input.name;
    l.maHang = input.code;
    l.donViTinh = input.unit;
    l.soLuongYeuCau = f.quantity.value_or(0.0);
    l.donGia = f.price.value_or(0);
    l.thanhTien = f.amount;
    l.soLuongThucGiao = 0.0;
    l.chiNhanh = context.branch;
    l.idHang = freeText ? FreeTextGoodsId : product.uid.value_or(QString());
    l.soLuongKhachNhan = 0.0;
    l.duyet = QStringLiteral("Chưa xong");
    // Origin and picture exclude each other: the typed origin is kept for free-text goods only,
    // the picture for catalogue products only.
    l.xuatXuHangKhac = freeText ? input.origin : QString();
    l.hinhAnh = freeText ? QString() : product.hinhAnh.value_or(QString());
    l.ghiChu = input.note;
    l.phanTramVAT = input.vatPercent;
    l.vat = f.vat;
    l.tenKhachHang = context.tenKhachHang;
    l.updateTime = now.toString(StampFormat);
    return l;
}

ChiTietDonModel editedOrderLine(const ChiTietDonModel &line, const LineFormInput &input,
    const QString &orderType, const QDateTime &now)
{
    const LineFigures f = lineFigures(input.quantity, input.price, input.vatPercent);
    // Starts from a copy, so whatever the form does not offer, such as uid, order number, quote
    // and delivered quantities, survives the edit.
    ChiTietDonModel l = line;
    l.trangThai = lineStatusFor(orderType, line.trangThai);
    l.tenHang = input.name;
    l.maHang = input.code;
    l.donViTinh = input.unit;
    l.soLuongYeuCau = f.quantity.value_or(0.0);
    l.donGia = f.price.value_or(0);
    l.thanhTien = f.amount;
    if (isFreeTextLine(line))
        l.xuatXuHangKhac = input.origin;
    l.ghiChu = input.note;
    l.phanTramVAT = input.vatPercent;
    l.vat = f.vat;
    l.updateTime = now.toString(StampFormat);
    return l;
}

QString currencyFormat(qint64 amount)
{
    return groupedNumber(amount);
}

QString moneyVnd(qint64 amount)
{
    return groupedNumber(amount) + QStringLiteral(" VNĐ");
}

QString quantityText(double quantity)
{
    return shortestDecimalText(quantity);
}

} // namespace vx::hotel::entry
