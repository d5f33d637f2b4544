/*
 * Derives what is shown and sent for supply orders: colours, month groups, parsed quantities, line
 * amounts and JSON bodies. No function depends on an earlier call to another. Typed text becomes a
 * number in parseQuantity, lineAmount combines that with a unit price into a whole-number amount,
 * totalOf adds up stored amounts, and lineObject and totalObject put the results into JSON.
 * groupByMonth sorts its own copy of the list, so the caller's list keeps its order.
 */
#include "projects/orders/order_lines.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/errors.h"
#include "data/record_rules.h"

const QStringList &vx::orders::orderKinds()
{
    // Built on the first call and kept, so the returned reference stays valid afterwards.
    static const QStringList kinds{QStringLiteral("1. Đơn định kỳ"), QStringLiteral("2. Đơn phát sinh"),
                                   QStringLiteral("3. VT ban đầu")};
    return kinds;
}

QColor vx::orders::statusColor(const QString &status)
{
    if (status == StatusDraft)
        return QColor::fromRgba(0xFFEEEEEE);
    if (status == StatusSent)
        return QColor::fromRgba(0xFFBBDEFB);
    if (status == StatusApproved)
        return QColor::fromRgba(0xFFC8E6C9);
    if (status == StatusRejected)
        return QColor::fromRgba(0xFFFFCDD2);
    // StatusUnseen has no case above, so it falls through to white as well.
    return QColor(Qt::white);
}

namespace {

QDateTime orderListMoment(const OrderModel &o) { return o.ngay ? o.ngay->at : QDateTime(); }

QString orderListMonthKey(const OrderModel &o)
{
    // An invalid date gives the same empty key as a missing one, so both end up in one group.
    return o.ngay && o.ngay->isValid() ? o.ngay->at.toString(QStringLiteral("MM/yyyy")) : QString();
}

} // namespace

QList<vx::orders::MonthGroup> vx::orders::groupByMonth(QList<OrderModel> orders, bool approverOrder)
{
    std::stable_sort(orders.begin(), orders.end(), [](const OrderModel &a, const OrderModel &b) {
        const QDateTime x = orderListMoment(a), y = orderListMoment(b);
        if (x.isValid() != y.isValid())
            return x.isValid();
        // Two undated orders compare as equal, which the sort needs for a consistent ordering and
        // which keeps them in their incoming order.
        if (!x.isValid())
            return false;
        if (x != y)
            return x > y;
        // QDateTime stops at milliseconds, so orders within the same one are separated by the
        // microsecond part kept beside it.
        return (a.ngay ? a.ngay->microsecond : 0) > (b.ngay ? b.ngay->microsecond : 0);
    });
    QList<MonthGroup> groups;
    for (const OrderModel &o : orders) {
        const QString key = orderListMonthKey(o);
        auto it = std::find_if(groups.begin(), groups.end(), [&](const MonthGroup &g) { return g.key == key; });
        if (it == groups.end()) {
            groups.append(MonthGroup{key, {}});
            it = groups.end() - 1;
        }
        it->orders.append(o);
    }
    // Months are compared as numbers because the key starts with the month: as text "12/2023"
    // would rank above "01/2024", while here they become 24288 and 24289. The empty key gives -1
    // and sorts last.
    const auto monthValue = [](const QString &key) {
        if (key.isEmpty())
            return -1;
        return key.mid(3).toInt() * 12 + key.left(2).toInt();
    };
    std::stable_sort(groups.begin(), groups.end(),
                     [&](const MonthGroup &a, const MonthGroup &b) { return monthValue(a.key) > monthValue(b.key); });
    if (approverOrder) {
        for (MonthGroup &g : groups) {
            // Within a month, sent orders lead, the rest go by status text, and equal statuses go
            // by department. The sort is stable, so orders equal in both stay newest first.
            std::stable_sort(g.orders.begin(), g.orders.end(), [](const OrderModel &a, const OrderModel &b) {
                const QString sa = a.trangThai.value_or(QString()), sb = b.trangThai.value_or(QString());
                const bool aSent = sa == StatusSent, bSent = sb == StatusSent;
                if (aSent != bSent)
                    return aSent;
                if (sa == sb)
                    return a.boPhan.value_or(QString()) < b.boPhan.value_or(QString());
                return sa < sb;
            });
        }
    }
    return groups;
}

std::optional<double> vx::orders::parseQuantity(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Digits, one point, an exponent: nothing else ("inf", "nan", "1,5", "0x1").
    for (const QChar c : t) {
        const bool allowed = c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('+')
                             || c == QLatin1Char('e') || c == QLatin1Char('E');
        // isDigit also accepts digits of other scripts, so the ASCII limit is tested separately.
        if (!allowed || c.unicode() > 0x7F)
            return std::nullopt;
    }
    const std::optional<double> v = vx::data::value::parseDecimal(t);
    if (!v || !std::isfinite(*v))
        return std::nullopt;
    return v;
}

qint64 vx::orders::lineAmount(std::optional<double> quantity, std::optional<qint64> unitPrice, bool customerPays)
{
    // These cases return before the finite check, so a customer-paid line gives 0 whatever its
    // quantity holds.
    if (customerPays || !quantity || !unitPrice || *quantity == 0 || *unitPrice == 0)
        return 0;
    if (!std::isfinite(*quantity))
        throw vx::FormatError(QStringLiteral("Số lượng không hợp lệ"));
    // The quantity's shortest text as digits x 10^exponent.
    const QString text = QLocale::c().toString(*quantity, 'e', QLocale::FloatingPointShortest);
    const qsizetype ePos = text.indexOf(QLatin1Char('e'));
    QString mantissa = text.left(ePos);
    int exponent = text.mid(ePos + 1).toInt();
    const bool negative = mantissa.startsWith(QLatin1Char('-'));
    if (negative)
        mantissa.remove(0, 1);
    const qsizetype point = mantissa.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        // Dropping the point moves the fraction digits into the exponent: 0.575 has mantissa 5.75
        // and exponent -1, which become 575 and -3.
        exponent -= int(mantissa.size() - point - 1);
        mantissa.remove(point, 1);
    }
    __int128 value = mantissa.toLongLong(); // at most 17 digits
    const bool priceNegative = *unitPrice < 0;
    // The price is widened before it is negated, since the lowest qint64 has no positive
    // counterpart in 64 bits. From here on value is a magnitude.
    value *= priceNegative ? -static_cast<__int128>(*unitPrice) : static_cast<__int128>(*unitPrice);
    const __int128 limit = std::numeric_limits<qint64>::max();
    const auto tooLarge = [] { return vx::FormatError(QStringLiteral("Thành tiền quá lớn")); };
    if (exponent >= 0) {
        for (int i = 0; i < exponent; ++i) {
            value *= 10;
            // Checking after each step keeps value small enough for the next multiplication to fit
            // in 128 bits.
            if (value > limit)
                throw tooLarge();
        }
    } else if (exponent < -38) {
        // 10^38 is the largest power of ten a signed 128-bit integer holds. The product is below
        // 10^36, so any smaller exponent rounds to 0 anyway.
        value = 0;
    } else {
        __int128 divisor = 1;
        for (int i = 0; i < -exponent; ++i)
            divisor *= 10;
        // For 0.575 x 100, 57500 / 1000 gives whole 57 and rest 500; twice the rest reaches the
        // divisor, so the result is 58.
        const __int128 whole = value / divisor;
        const __int128 rest = value % divisor;
        value = whole + (rest * 2 >= divisor ? 1 : 0); // halves away from zero (magnitude)
    }
    if (value > limit)
        throw tooLarge();
    const qint64 magnitude = static_cast<qint64>(value);
    return negative != priceNegative ? -magnitude : magnitude;
}

qint64 vx::orders::totalOf(const QList<OrderChiTietModel> &lines)
{
    qint64 sum = 0;
    for (const OrderChiTietModel &l : lines)
        sum += l.thanhTien.value_or(0);
    return sum;
}

nlohmann::ordered_json vx::orders::lineObject(const OrderChiTietModel &line, bool isUpdate)
{
    // A missing text is sent as JSON null, which stays distinct from an empty string.
    const auto textOrNull = [](const std::optional<QString> &t) -> nlohmann::ordered_json {
        return t ? nlohmann::ordered_json(t->toStdString()) : nlohmann::ordered_json();
    };
    nlohmann::ordered_json o;
    o["UID"] = line.uid.toStdString();
    o["OrderID"] = textOrNull(line.orderID);
    o["ItemID"] = textOrNull(line.itemID);
    o["Ten"] = textOrNull(line.ten);
    o["PhanLoai"] = textOrNull(line.phanLoai);
    o["GhiChu"] = textOrNull(line.ghiChu);
    o["DonVi"] = textOrNull(line.donVi);
    o["SoLuong"] = line.soLuong ? nlohmann::ordered_json(*line.soLuong) : nlohmann::ordered_json();
    o["DonGia"] = line.donGia ? nlohmann::ordered_json(*line.donGia) : nlohmann::ordered_json();
    // This flag travels as the number 1 or 0, whereas IsUpdate below is a JSON boolean.
    o["KhachTra"] = line.khachTra ? 1 : 0;
    o["ThanhTien"] = line.thanhTien.value_or(0);
    o["IsUpdate"] = isUpdate;
    return o;
}

nlohmann::ordered_json vx::orders::totalObject(const QString &orderId, qint64 total)
{
    nlohmann::ordered_json o;
    o["OrderID"] = orderId.toStdString();
    o["TongTien"] = total;
    return o;
}
