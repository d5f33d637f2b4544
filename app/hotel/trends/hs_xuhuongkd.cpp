/*
 * Draws a sales screen: filters pick a period and an order creator, the completed orders that
 * match are totalled by brand, product and time, and the result fills cards, charts and tables. A
 * choice of period passes through kdSetBounds, then kdCalculateStats fills a KdFigures that the
 * screen keeps in m_state, and redraw rebuilds the content from it. The brand filter works on the
 * kept figures without a new read. The screen's coroutines check that it still exists before
 * touching it after a wait, and m_generation lets the latest run alone publish. The models,
 * delegates and builders of the tables and lists follow at the end.
 */
#include "hotel/trends/hs_xuhuongkd.h"

#include "hotel/trends/dashboard_lists.h"

#include <QComboBox>
#include <QDialog>
#include <QEasingCurve>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QLoggingCategory>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <exception>

#include "core/clock.h"
#include "core/detach.h"
#include "core/money_text.h"
#include "core/navigator.h"
#include "core/number_text.h"
#include "data/db_helper.h"
#include "data/record_rules.h"
#include "hotel/trends/trend_charts.h"
#include "hotel/trends/trend_screen_parts.h"
#include "hotel/trends/trend_views.h"
#include "ui/page_header.h"
#include "ui/plain_label.h"

Q_LOGGING_CATEGORY(lcSalesScreen, "vx.hotel.trends.sales")

namespace vx::hotel::trends {

QCoro::Task<QList<DonHangModel>> SalesTables::orders()
{
    co_return co_await vx::data::DBHelper::instance().getAllDonHang();
}

QCoro::Task<QList<DSHangModel>> SalesTables::catalogue()
{
    co_return co_await vx::data::DBHelper::instance().getAllDSHang();
}

QCoro::Task<QList<ChiTietDonModel>> SalesTables::lines()
{
    co_return co_await vx::data::DBHelper::instance().getAllChiTietDon();
}

// The number is taken by value, so the coroutine's frame holds its own copy for as long as the
// read is waiting.
QCoro::Task<QList<ChiTietDonModel>> SalesTables::linesOf(QString soPhieu)
{
    co_return co_await vx::data::DBHelper::instance().getChiTietDonBySoPhieu(soPhieu);
}

namespace {

// kdCounts lower-cases an order's state before comparing, so this constant must itself stay in
// lower case or no order would ever count.
const QString KdCompleted = QStringLiteral("hoàn thành");
// These two labels are also keys of the revenue and quantity maps. Lines without a brand or a
// product name gather under them, and a catalogue entry spelled the same way would be added to the
// same row.
const QString KdUnknownBrand = QStringLiteral("Không rõ thương hiệu");
const QString KdUnknownProduct = QStringLiteral("Không rõ sản phẩm");

// Both overloads give microseconds since the epoch, so that kdCounts compares a period bound and a
// parsed order time on one scale. The overload for the parsed time adds its separate microsecond
// field, which the QDateTime inside it does not carry.
qint64 kdMicros(const QDateTime &at)
{
    return at.toMSecsSinceEpoch() * 1000;
}

qint64 kdMicros(const vx::data::DateTime &at)
{
    return at.at.toMSecsSinceEpoch() * 1000 + at.microsecond;
}

// Highest first; equal values keep their order.
QList<std::pair<QString, double>> kdSortedDescending(QList<std::pair<QString, double>> entries)
{
    std::stable_sort(entries.begin(), entries.end(),
        [](const auto &a, const auto &b) { return a.second > b.second; });
    return entries;
}

} // namespace

// Lists the period keys newest first, in the exact form kdSetBounds parses. Quarters cover this
// year and the two before it, 12 keys in all: any day in 2024 gives 2024-Q4 down to 2022-Q1,
// including quarters that have not begun. Months cover the current one and the 11 before it: a day
// in February 2024 gives 2024-02 down to 2023-03. choosePeriodType takes the first entry as its
// default, so the order matters.
QStringList kdGeneratePeriods(const QString &type, const QDate &today)
{
    QStringList out;
    if (type == QString::fromUtf8(KdQuarter)) {
        for (int y = today.year(); y >= today.year() - 2; --y)
            for (int q = 4; q >= 1; --q)
                out << QStringLiteral("%1-Q%2").arg(y).arg(q);
        return out;
    }
    const QDate first(today.year(), today.month(), 1);
    for (int i = 0; i < 12; ++i)
        out << first.addMonths(-i).toString(QStringLiteral("yyyy-MM"));
    return out;
}

// Turns the period key into the first and last moment of the period. Returns false, with start and
// end left as they were, when the key does not fit the period type; the caller must then clear
// them itself, as setAndCalculateDateRange does.
bool kdSetBounds(KdQuery &query)
{
    static const QRegularExpression monthKey(QStringLiteral(R"(^(\d{4})-(\d{2})$)"));
    static const QRegularExpression quarterKey(QStringLiteral(R"(^(\d{4})-Q([1-4])$)"));
    int year = 0, firstMonth = 0, months = 0;
    if (query.periodType == QString::fromUtf8(KdQuarter)) {
        const auto m = quarterKey.match(query.period);
        if (!m.hasMatch())
            return false;
        year = m.capturedView(1).toInt();
        // Quarter q begins at month 3q - 2: Q1 gives 1, Q3 gives 7 and Q4 gives 10.
        firstMonth = 3 * m.capturedView(2).toInt() - 2;
        months = 3;
    } else {
        const auto m = monthKey.match(query.period);
        if (!m.hasMatch())
            return false;
        year = m.capturedView(1).toInt();
        firstMonth = m.capturedView(2).toInt();
        months = 1;
    }
    const QDate first(year, firstMonth, 1);
    // The month pattern accepts any two digits, so a key such as 2024-13 gets this far and is
    // refused here.
    if (!first.isValid())
        return false;
    query.start = QDateTime(first, QTime(0, 0));
    // The last day is found by stepping to the next period and back one day, which takes care of
    // month lengths and leap years: 2024-02 ends on 2024-02-29 and 2024-Q3 on 2024-09-30, both at
    // 23:59:59.
    query.end = QDateTime(first.addMonths(months).addDays(-1), QTime(23, 59, 59));
    return true;
}

// Collects the distinct creators in lower case, sorted, leaving out null and empty names. Two
// spellings that differ only in case become one choice, and kdCounts lower-cases the order's name
// in the same way, so the two functions have to change together.
QStringList kdCreators(const QList<DonHangModel> &orders)
{
    QSet<QString> seen;
    QStringList out;
    for (const DonHangModel &o : orders) {
        if (!o.nguoiTao || o.nguoiTao->isEmpty())
            continue;
        const QString name = o.nguoiTao->toLower();
        if (!seen.contains(name)) {
            seen.insert(name);
            out << name;
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Decides whether an order belongs to the figures: completed state, matching creator, and a
// readable status time inside the period. On success the parsed time is written to `at` when one
// is given, which saves the caller a second parse; on a refusal `at` is not touched.
bool kdCounts(const DonHangModel &order, const KdQuery &query, vx::data::DateTime *at)
{
    if (!order.trangThai || order.trangThai->toLower() != KdCompleted)
        return false;
    if (query.creator != QString::fromUtf8(KdAllCreators)) {
        // An order without a creator compares as an empty optional, so it never matches a chosen
        // name. It does match a query whose creator is unset, which is why the screen sets the
        // all-creators choice before its first run.
        const std::optional<QString> creator
            = order.nguoiTao ? std::optional<QString>(order.nguoiTao->toLower()) : std::nullopt;
        if (creator != query.creator)
            return false;
    }
    const std::optional<QString> &text = order.thoiGianCapNhatTrangThai;
    if (!text || text->isEmpty())
        return false;
    const std::optional<vx::data::DateTime> parsed = vx::data::value::parseIso(*text);
    if (!parsed) {
        qCWarning(lcSalesScreen).noquote()
            << "Error parsing date for order " + order.soPhieu.value_or(QStringLiteral("null"))
                + " (ThoiGianCapNhatTrangThai): Invalid date format " + *text;
        return false;
    }
    // Cleared bounds refuse every order, so an unusable period key ends in empty figures instead
    // of those of some other range.
    if (!query.start.isValid() || !query.end.isValid())
        return false;
    const qint64 t = kdMicros(*parsed);
    // Both comparisons are strict, and the margin of 1000 microseconds on each side lets the
    // bounds themselves through: an order stamped exactly 00:00:00 on the first day or 23:59:59 on
    // the last one counts.
    if (!(t > kdMicros(query.start) - 1000 && t < kdMicros(query.end) + 1000))
        return false;
    if (at)
        *at = *parsed;
    return true;
}

// Reads the tables and fills `out` step by step. `tables` and `out` are references, so the caller
// must keep both alive until the task ends; the query is a copy and cannot change during the
// reads. A read that throws passes the exception on and leaves in `out` whatever was filled before
// it: when the lines fail, the orders and their total are already there.
QCoro::Task<> kdCalculateStats(SalesTables &tables, KdQuery query, KdFigures &out)
{
    out = KdFigures {};
    const QList<DonHangModel> orders = co_await tables.orders();
    QList<DSHangModel> catalogue = co_await tables.catalogue();
    out.catalogue = std::move(catalogue);

    // The counted orders, with the time that placed them.
    QList<QDate> days;
    for (const DonHangModel &o : orders) {
        vx::data::DateTime at;
        if (!kdCounts(o, query, &at))
            continue;
        out.orders.append(o);
        // days[i] is the date of out.orders[i]. The two lists must grow together, because the
        // series below looks up an order's day by its position.
        days.append(at.at.date());
        // The total comes from the orders' own tongCong, while the brand and product figures add
        // up the lines' thanhTien. The two sums need not agree, for instance when an order has no
        // lines.
        out.totalRevenue += double(o.tongCong.value_or(0));
    }
    out.completedOrders = int(out.orders.size());

    // Every line of the counted orders, gathered order by order. One read of
    // the table serves them all: a query per order scans the whole table
    // each time.
    bool anyNumber = false;
    // When no counted order has a number, no line could be matched to one, and the read of the
    // whole lines table is skipped.
    for (const DonHangModel &o : out.orders)
        anyNumber = anyNumber || o.soPhieu.has_value();
    QList<ChiTietDonModel> allLines;
    if (anyNumber)
        allLines = co_await tables.lines();
    // Maps an order number to the positions of its lines in allLines, in table order. Positions
    // are kept instead of copies, so allLines must not change while this index is in use.
    QHash<QString, QList<qsizetype>> linesByNumber;
    for (qsizetype i = 0; i < allLines.size(); ++i)
        if (allLines[i].soPhieu)
            linesByNumber[*allLines[i].soPhieu].append(i);
    QHash<QString, qsizetype> itemByUid;
    // With a repeated uid the first catalogue entry wins, so a line always resolves to the same
    // item whatever comes later in the list.
    for (qsizetype i = 0; i < out.catalogue.size(); ++i)
        if (out.catalogue[i].uid && !itemByUid.contains(*out.catalogue[i].uid))
            itemByUid.insert(*out.catalogue[i].uid, i);

    QSet<QString> goods;
    QSet<QString> brandsMet;
    // Takes the place of goods that the catalogue does not hold, so that their lines go through
    // the same fallbacks below and their amounts are still counted. It has to outlive the loop,
    // since `item` may refer to it.
    const DSHangModel noItem;
    for (const DonHangModel &o : out.orders) {
        if (!o.soPhieu)
            continue;
        for (qsizetype index : linesByNumber.value(*o.soPhieu)) {
            const ChiTietDonModel &line = allLines[index];
            out.lines.append(line);
            // A line without goods is kept in out.lines, so the order's details dialog still shows
            // it, but it adds nothing to the brand, product or distinct-goods figures.
            if (!line.idHang)
                continue;
            goods.insert(*line.idHang);
            const auto found = itemByUid.constFind(*line.idHang);
            const DSHangModel &item
                = found == itemByUid.constEnd() ? noItem : out.catalogue[*found];
            const double quantity = line.soLuongYeuCau.value_or(0);
            const double amount = double(line.thanhTien.value_or(0));
            const QString brand = item.thuongHieu.value_or(KdUnknownBrand);
            out.brandRevenue[brand] += amount;
            out.brandQuantity[brand] += quantity;
            brandsMet.insert(brand);
            const QString product = item.tenSanPham.value_or(KdUnknownProduct);
            out.productRevenue[product] += amount;
            out.productQuantity[product] += quantity;
        }
    }
    // Counts different idHang values, not pieces and not product names: three lines of one item,
    // spread over two orders, count as 1.
    out.distinctGoods = int(goods.size());
    for (const auto &[name, revenue] : out.brandRevenue) {
        const double q = out.brandQuantity.value(name);
        // The average is weighted by quantity, being revenue over pieces: 300000 from 4 pieces
        // gives 75000. Rows with no quantity get 0, which avoids a division by zero.
        out.brandAverage[name] = q > 0 ? revenue / q : 0;
    }
    for (const auto &[name, revenue] : out.productRevenue) {
        const double q = out.productQuantity.value(name);
        out.productAverage[name] = q > 0 ? revenue / q : 0;
    }
    QStringList brands(brandsMet.begin(), brandsMet.end());
    std::sort(brands.begin(), brands.end());
    // The all-brands choice comes first and the brands actually met follow in sorted order. A
    // brand from the catalogue that sold nothing in the period is therefore not offered, and
    // calculateStats may have to reset the selected one.
    out.brandChoices = QStringList { QString::fromUtf8(KdAllBrands) } + brands;

    // The series: every day of the month, or every month of the quarter.
    const QDate first = query.start.date();
    if (query.periodType == QString::fromUtf8(KdQuarter)) {
        QHash<int, double> byMonth;
        // Year and month are packed into one number as the key: July 2024 becomes 2024 * 100 + 7 =
        // 202407. The lookup in the loop below has to build it the same way.
        for (qsizetype i = 0; i < out.orders.size(); ++i)
            byMonth[days[i].year() * 100 + days[i].month()]
                += double(out.orders[i].tongCong.value_or(0));
        for (int m = first.month(); m <= query.end.date().month(); ++m) {
            const QDate monthStart(first.year(), m, 1);
            if (QDateTime(monthStart, QTime(0, 0)) > query.end)
                break;
            // value() gives 0 for a month without orders, so the quarter still shows a bar
            // position for it instead of closing the gap.
            out.revenueSeries[monthStart.toString(QStringLiteral("yyyy-MM"))]
                = byMonth.value(first.year() * 100 + m);
        }
    } else if (first.isValid()) {
        // Same idea by day: all the days of the month get an entry, 0 where nothing was sold, so
        // April yields 30 bars. When the bounds were cleared, `first` is invalid, this branch is
        // skipped and the series stays empty, which the screen shows as a text in place of the
        // chart.
        QHash<QDate, double> byDay;
        for (qsizetype i = 0; i < out.orders.size(); ++i)
            byDay[days[i]] += double(out.orders[i].tongCong.value_or(0));
        for (int d = 1; d <= first.daysInMonth(); ++d) {
            const QDate day(first.year(), first.month(), d);
            out.revenueSeries[day.toString(QStringLiteral("yyyy-MM-dd"))] = byDay.value(day);
        }
    }
}

// Gives products with their revenue, highest first, for one brand or for all. The figures are
// keyed by product name alone, so the brand is looked up through the catalogue by name; when
// several items share a name, the first one decides the brand for the whole row.
QList<std::pair<QString, double>> kdProductList(const KdFigures &figures, const QString &brand)
{
    QList<std::pair<QString, double>> kept;
    const bool all = brand == QString::fromUtf8(KdAllBrands);
    QHash<QString, qsizetype> itemByName;
    for (qsizetype i = 0; i < figures.catalogue.size(); ++i)
        if (figures.catalogue[i].tenSanPham && !itemByName.contains(*figures.catalogue[i].tenSanPham))
            itemByName.insert(*figures.catalogue[i].tenSanPham, i);
    for (const auto &[name, revenue] : figures.productRevenue) {
        if (!all) {
            const auto found = itemByName.constFind(name);
            // A product whose name the catalogue lacks has no brand to compare, so it is listed
            // under the all-brands choice and nowhere else.
            if (found == itemByName.constEnd() || figures.catalogue[*found].thuongHieu != brand)
                continue;
        }
        kept.append({ name, revenue });
    }
    return kdSortedDescending(kept);
}

// Builds at most five sections, largest first. Up to five values are shown as they are; with six
// or more, the top four stay and the others are merged. With whole = 100 and the values 50, 20,
// 10, 8, 7 and 5, the first four keep their own sections and the last two form a grey one of 12.
// `whole` is the base of the percentages and need not equal the sum of the values.
QList<KdPieSection> kdPieSections(const OrderedMap<QString, double> &values, double whole)
{
    static const QList<QColor> palette { QColor(0x21, 0x96, 0xF3), QColor(0x4C, 0xAF, 0x50),
        QColor(0xFF, 0x98, 0x00), QColor(0x9C, 0x27, 0xB0), QColor(0xF4, 0x43, 0x36),
        QColor(0x00, 0x96, 0x88), QColor(0x79, 0x55, 0x48), QColor(0x3F, 0x51, 0xB5),
        QColor(0x00, 0xBC, 0xD4), QColor(0xFF, 0x57, 0x22) };
    const QColor grey(0x9E, 0x9E, 0x9E);
    // A zero whole would make the shares divide by zero, so it is treated like an empty map: one
    // grey section fills the circle.
    if (values.isEmpty() || whole == 0)
        return { { QStringLiteral("Không có dữ liệu"), 100, QStringLiteral("Không có dữ liệu"),
            grey } };
    QList<std::pair<QString, double>> entries(values.begin(), values.end());
    entries = kdSortedDescending(entries);
    double rest = 0;
    if (entries.size() > 5) {
        // Starts at index 4, the fifth entry, to match the resize below that keeps the first four.
        // Both numbers must move together, or a value would be lost or counted twice.
        for (qsizetype i = 4; i < entries.size(); ++i)
            rest += entries[i].second;
        entries.resize(4);
    }
    const auto share = [whole](double v) -> QString {
        return vx::numtext::fixedDecimalText(v / whole * 100, 1) + QStringLiteral("%");
    };
    QList<KdPieSection> out;
    for (qsizetype i = 0; i < entries.size(); ++i)
        out.append({ entries[i].first, entries[i].second,
            entries[i].first + QLatin1Char('\n') + share(entries[i].second),
            palette[i % palette.size()] });
    // No section is added when nothing was merged or when the merged values come to zero.
    if (rest > 0)
        out.append({ QStringLiteral("Khác"), rest, QStringLiteral("Khác\n") + share(rest), grey });
    return out;
}

// Scales the series to millions for the chart. A largest value of 12,500,000 gives a bar of 12.5,
// and the axis ends at 1.2 times that, 15, which leaves headroom above the tallest bar. heights
// and bottomLabels get one entry per key, in the same order.
KdBarModel kdBarModel(const OrderedMap<QString, double> &series, const QString &periodType)
{
    KdBarModel m;
    const bool quarter = periodType == QString::fromUtf8(KdQuarter);
    // kdBarChart recognises a quarter by this width of 20, so another value here changes the bar
    // proportions there as well.
    m.barWidth = quarter ? 20 : 10;
    double largest = 0;
    for (const auto &[key, revenue] : series) {
        m.heights << revenue / 1e6;
        largest = std::max(largest, revenue);
        // A quarter's key is a month such as 2024-07, completed with a day so that it parses as a
        // date and prints as 07/24. A month's key is a full date, where the two characters from
        // position 8 are the day: 2024-07-09 gives 09.
        m.bottomLabels << (quarter
                ? QDate::fromString(key + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"))
                      .toString(QStringLiteral("MM/yy"))
                : key.mid(8, 2));
    }
    m.maxY = 1.2 * largest / 1e6;
    for (double v : salesAxisTicks(m.maxY))
        m.leftLabels.append({ v, vx::numtext::wholePartText(v) + QStringLiteral(" tr") });
    return m;
}

// Picks round axis values from 0 up to maxY, with a step of 1, 2 or 5 times a power of ten, or the
// next power. The step is never smaller than a fifth of maxY, so at most five ticks follow the
// zero. For maxY = 15 a fifth is 3, the power is 1, and the first factor to reach 3 is 5: the
// ticks are 0, 5, 10 and 15.
QList<double> salesAxisTicks(double maxY)
{
    QList<double> out { 0 };
    // The comparison is written in the negative so that NaN is caught too. Together with infinity
    // and anything below 1 it gives the zero tick alone, and the logarithm below never sees zero
    // or a negative number.
    if (!(maxY >= 1) || !std::isfinite(maxY))
        return out;
    const double raw = maxY / 5;
    const double power = std::pow(10, std::floor(std::log10(raw)));
    // This start value is what remains when even 5 times the power is too small: maxY = 30 asks
    // for 6, so the step becomes 10.
    double step = 10 * power;
    for (double f : { 1.0, 2.0, 5.0 })
        if (f * power >= raw) {
            step = f * power;
            break;
        }
    // Steps below 1 are raised to 1, since the labels show whole numbers and finer ticks would
    // repeat the same text. For maxY = 2 the computed 0.5 becomes 1, giving 0, 1 and 2.
    step = std::max(1.0, step);
    // The small tolerance keeps the last tick when maxY falls a rounding error short of a multiple
    // of the step.
    for (double v = step; v <= maxY + 1e-9; v += step)
        out << v;
    return out;
}

QString kdCurrency(double value)
{
    return vx::dongText(value);
}

// Shows values below 1000 with two decimals, because rounding would distort a small unit price;
// from 1000 up, and for NaN or infinity, it hands over to kdCurrency. 12.5 becomes 12,50 followed
// by a no-break space and the currency sign. Negative values are below 1000 as well and take the
// decimal form whatever their size.
QString kdAveragePrice(double value)
{
    if (!(value < 1000) || !std::isfinite(value))
        return kdCurrency(value);
    const QString digits = vx::numtext::fixedDecimalText(std::abs(value), 2);
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    // The whole part is still grouped, because rounding can lift it to four digits (999.999
    // becomes 1000.00) and large negative values also come this way.
    const QString whole = vx::groupedNumber(digits.left(point).toLongLong());
    // The sign was removed by the absolute value and is put back here, except when the rounded
    // digits are all zero: -0.001 prints as 0,00 without a minus.
    const bool negative = value < 0 && digits != QStringLiteral("0.00");
    return (negative ? QStringLiteral("-") : QString()) + whole + QLatin1Char(',')
        + digits.mid(point + 1) + QChar(0x00A0) + QStringLiteral("đ");
}

// Null or empty text gives N/A. Text that cannot be parsed is shown as it stands, so the reader
// still sees what the record holds.
QString kdDateText(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return QStringLiteral("N/A");
    const auto parsed = vx::data::value::parseIso(*text);
    return parsed ? parsed->at.toString(QStringLiteral("dd/MM/yyyy HH:mm")) : *text;
}

// A missing quantity prints as N/A, whereas a missing amount prints as 0. The quantity keeps its
// fraction here, so 2.5 pieces stay visible in the details.
QString kdDetailLine(const ChiTietDonModel &line)
{
    return QStringLiteral("  - ") + line.tenHang.value_or(QStringLiteral("N/A"))
        + QStringLiteral(" (SL: ")
        + (line.soLuongYeuCau ? vx::shortestDecimalText(*line.soLuongYeuCau) : QStringLiteral("N/A"))
        + QLatin1Char(' ') + line.donViTinh.value_or(QString()) + QStringLiteral(") - ")
        + kdCurrency(double(line.thanhTien.value_or(0)));
}

// Fixes the table's height to its header, frame and all rows, so that it never scrolls vertically
// and the page around it does. Call it after the row heights are set, because it reads the
// vertical header's length; that length holds even while the header is hidden. The builders switch
// the vertical bar off, so a height that is too small would cut rows without a way to reach them.
void salesFitTableHeight(QTableView *table)
{
    int height = table->horizontalHeader()->sizeHint().height() + 2 * table->frameWidth()
        + table->verticalHeader()->length();
    // Room for the sideways scroll bar, which shows only when the columns overflow.
    height += table->horizontalScrollBar()->sizeHint().height();
    table->setFixedHeight(height);
}

QLabel *salesSectionTitle(const QString &text, QWidget *parent)
{
    QLabel *l = vx::ui::plainLabel(text, parent);
    l->setObjectName(QStringLiteral("sectionTitle"));
    QFont f = l->font();
    f.setPixelSize(18);
    f.setBold(true);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: #0D47A1;"));
    return l;
}

} // namespace vx::hotel::trends

namespace tr = vx::hotel::trends;

namespace {


QWidget *kdBarChart(const tr::KdBarModel &m, QWidget *parent)
{
    // Bars of about 10 (days) or 20 (months) pixels in a chart some 600 wide.
    return tr::singleBarChart({ QStringLiteral("Doanh thu"), QColor(0x21, 0x96, 0xF3),
                                  m.barWidth == 20 ? 0.1 : 0.5, QStringLiteral("revenueChart"), 260 },
        m.heights, m.maxY, m.bottomLabels, m.leftLabels, parent);
}

} // namespace

// A null `tables` is replaced by the default reader, so m_tables is never null afterwards. The
// refresh button and the stack have to exist before the first redraw, which hands both to
// showBusyOrContent.
HSXuHuongKDScreen::HSXuHuongKDScreen(std::shared_ptr<tr::SalesTables> tables, QWidget *parent)
    : QWidget(parent)
    , m_tables(tables ? std::move(tables) : std::make_shared<tr::SalesTables>())
{
    setObjectName(QStringLiteral("HSXuHuongKDScreen"));
    QBoxLayout *column = nullptr;
    vx::ui::PageHeader *header
        = vx::ui::addPageHeader(this, QStringLiteral("Xu hướng kinh doanh & bán hàng"), &column);
    m_refresh = tr::addRefreshAction(header);
    connect(m_refresh, &QToolButton::clicked, this, [this] {
        // A click during a run is ignored. Otherwise the same period is computed again from a new
        // read of the tables, while the list of creators stays as first loaded.
        if (!m_state.isLoading)
            vx::detach(setAndCalculateDateRange(m_state.query.periodType, m_state.query.period));
    });

    m_stack = tr::busyScrollStack(this, QStringLiteral("salesBusy"), QStringLiteral("salesScroll"));
    column->addWidget(m_stack, 1);
    redraw();
    // Loaded once the screen is in place, so that a failure can be told on it.
    QTimer::singleShot(0, this, [this] { vx::detach(loadInitialData()); });
}

HSXuHuongKDScreen::~HSXuHuongKDScreen() = default;

// Runs once after construction: the creators first, so that query.creator is set before any order
// is counted, then the current month. The month key has the same form as the entries of
// kdGeneratePeriods, so the period box can find and select it.
QCoro::Task<> HSXuHuongKDScreen::loadInitialData()
{
    QPointer<HSXuHuongKDScreen> self(this);
    co_await loadAvailableSaleAgents();
    if (!self)
        co_return;
    m_state.selectedBrand = QString::fromUtf8(tr::KdAllBrands);
    redraw();
    const QString type = QString::fromUtf8(tr::KdMonth);
    const QString month = vx::Clock::current().now().date().toString(QStringLiteral("yyyy-MM"));
    co_await setAndCalculateDateRange(type, month);
}

QCoro::Task<> HSXuHuongKDScreen::loadAvailableSaleAgents()
{
    QPointer<HSXuHuongKDScreen> self(this);
    // A copy of the shared pointer keeps the reader alive through the wait even if the screen, and
    // with it m_tables, is destroyed meanwhile. The caught error is only logged, and the choices
    // then stay as they were.
    const std::shared_ptr<tr::SalesTables> tables = m_tables;
    try {
        const QList<tr::DonHangModel> orders = co_await tables->orders();
        if (!self)
            co_return;
        m_state.creatorChoices
            = QStringList { QString::fromUtf8(tr::KdAllCreators) } + tr::kdCreators(orders);
    } catch (const std::exception &e) {
        qCWarning(lcSalesScreen).noquote()
            << "Error loading sales agents: " + QString::fromUtf8(e.what());
        if (!self)
            co_return;
    }
    // Also after a failed read: with no creator chosen only orders without
    // one would count, and the figures would look empty for no reason.
    m_state.query.creator = QString::fromUtf8(tr::KdAllCreators);
}

// Stores the period, shows the busy view and recomputes. The key is stored even when it cannot be
// parsed; only its bounds are cleared, so that those of the previous period are not used for it.
QCoro::Task<> HSXuHuongKDScreen::setAndCalculateDateRange(QString type, QString period)
{
    m_state.query.periodType = type;
    m_state.query.period = period;
    if (!tr::kdSetBounds(m_state.query)) {
        m_state.query.start = {};
        m_state.query.end = {};
    }
    m_state.isLoading = true;
    redraw();
    co_await calculateStats();
}

// Runs kdCalculateStats on copies and publishes the result at the end. Called through
// setAndCalculateDateRange it finds isLoading already set; chooseCreator calls it directly and
// leaves that flag alone, so no busy view is requested for a change of creator.
QCoro::Task<> HSXuHuongKDScreen::calculateStats()
{
    QPointer<HSXuHuongKDScreen> self(this);
    // Only the computation started last shows its figures: an earlier one
    // still running when the creator changes is dropped at its end.
    const quint64 generation = ++m_generation;
    // The old figures are dropped before the wait, so that numbers of the previous filter do not
    // stand under the new one.
    m_state.figures = tr::KdFigures {};
    redraw();
    const std::shared_ptr<tr::SalesTables> tables = m_tables;
    // The query is copied because a choice made during the reads changes m_state.query, and the
    // run must finish with the filter it started with.
    const tr::KdQuery query = m_state.query;
    tr::KdFigures figures;
    QString error;
    try {
        co_await tr::kdCalculateStats(*tables, query, figures);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
        qCWarning(lcSalesScreen).noquote()
            << "Error calculating stats in HSXuHuongKDScreen: " + error;
    }
    // `self` has to be tested first, since m_generation belongs to the screen. An overtaken run
    // returns without clearing isLoading: if runs 1 and 2 overlap, m_generation is 2 and run 2 is
    // the one that ends the busy state.
    if (!self || generation != m_generation)
        co_return;
    // After an error this still stores what was computed up to the failure, and the message below
    // tells the user that the load failed.
    m_state.figures = std::move(figures);
    // The new period may not contain the brand chosen earlier. Without this reset the brand box
    // would have no matching entry and the product list would be filtered by a brand nobody can
    // see.
    if (!m_state.figures.brandChoices.contains(m_state.selectedBrand))
        m_state.selectedBrand = QString::fromUtf8(tr::KdAllBrands);
    m_state.isLoading = false;
    if (!error.isEmpty())
        if (vx::Navigator *nav = vx::Navigator::of(this))
            nav->showSnackBar(QStringLiteral("Lỗi tải dữ liệu: ") + error, QColor(0xF4, 0x43, 0x36));
    redraw();
}

// The old period key does not fit the new type, so the first key of the new list is taken: the
// current month, or the fourth quarter of the current year.
void HSXuHuongKDScreen::choosePeriodType(const QString &type)
{
    const QStringList periods = tr::kdGeneratePeriods(type, vx::Clock::current().now().date());
    vx::detach(setAndCalculateDateRange(type, periods.first()));
}

void HSXuHuongKDScreen::choosePeriod(const QString &period)
{
    vx::detach(setAndCalculateDateRange(m_state.query.periodType, period));
}

void HSXuHuongKDScreen::chooseCreator(const QString &creator)
{
    m_state.query.creator = creator;
    vx::detach(calculateStats());
}

// kdProductList filters the stored figures while the content is built, so a redraw is enough and
// nothing is read.
void HSXuHuongKDScreen::chooseBrand(const QString &brand)
{
    m_state.selectedBrand = brand;
    redraw();
}

void HSXuHuongKDScreen::redraw()
{
    tr::showBusyOrContent(m_refresh, m_stack, m_state.isLoading, [this] { buildContent(); });
    Q_EMIT redrawn();
}

// Rebuilds the whole page from m_state, without updating single widgets. Anything that should
// survive a redraw must therefore live in m_state or, like the scroll position, be carried over by
// hand.
void HSXuHuongKDScreen::buildContent()
{
    // The cast is unchecked and relies on busyScrollStack placing the scroll area at index 1.
    auto *scroll = static_cast<QScrollArea *>(m_stack->widget(1));
    // Read before the old content is replaced and set again at the very end, so that a change of
    // brand far down the page does not throw the user back to the top. The first build has no
    // content yet and starts at 0.
    const int scrolledTo = m_content ? scroll->verticalScrollBar()->value() : 0;
    QVBoxLayout *col = tr::renewContent(scroll, m_content, QStringLiteral("salesContent"), 10);
    const tr::KdFigures &f = m_state.figures;
    QVBoxLayout *body = nullptr;
    // Adds a title and a card, and points `body` at the new card's layout. The code after each
    // call adds to `body`, so a section has to be opened before its widgets are made.
    const auto section = [this, col, &body](const QString &title, const QString &name) {
        col->addWidget(tr::salesSectionTitle(title, m_content));
        col->addWidget(tr::namedCard(&body, m_content, name));
    };

    // Filters.
    section(QStringLiteral("Lọc dữ liệu"), QStringLiteral("salesFilterCard"));
    const auto dropDown = [this](QBoxLayout *into, const QString &title, const QString &name) {
        auto *box = new QWidget(m_content);
        auto *c = new QVBoxLayout(box);
        c->setContentsMargins(0, 0, 0, 0);
        c->setSpacing(2);
        c->addWidget(tr::screenLabel(title, 12, false, box, QColor(0x75, 0x75, 0x75)));
        auto *combo = new QComboBox(box);
        combo->setObjectName(name);
        c->addWidget(combo);
        into->addWidget(box, 1);
        return combo;
    };
    auto *periodRow = new QHBoxLayout;
    body->addLayout(periodRow);
    QComboBox *type = dropDown(periodRow, QStringLiteral("Loại kỳ"), QStringLiteral("periodTypeBox"));
    type->addItem(QStringLiteral("Theo tháng"), QString::fromUtf8(tr::KdMonth));
    type->addItem(QStringLiteral("Theo quý"), QString::fromUtf8(tr::KdQuarter));
    type->setCurrentIndex(type->findData(m_state.query.periodType));
    // QComboBox emits activated for a user's choice and not for setCurrentIndex. Selecting the
    // stored value while building therefore starts no run; with currentIndexChanged a connected
    // box could trigger one from code.
    connect(type, &QComboBox::activated, this,
        [this, type](int i) { choosePeriodType(type->itemData(i).toString()); });
    QComboBox *period = dropDown(periodRow, QStringLiteral("Chọn kỳ"), QStringLiteral("periodBox"));
    const QStringList periods
        = tr::kdGeneratePeriods(m_state.query.periodType, vx::Clock::current().now().date());
    period->addItems(periods);
    // A period that is not in the list gives index -1, and the box then shows no selection.
    period->setCurrentIndex(int(periods.indexOf(m_state.query.period)));
    connect(period, &QComboBox::activated, this,
        [this, period](int i) { choosePeriod(period->itemText(i)); });
    QComboBox *creator
        = dropDown(body, QStringLiteral("Người tạo đơn"), QStringLiteral("creatorBox"));
    creator->addItems(m_state.creatorChoices);
    creator->setCurrentIndex(
        m_state.query.creator ? int(m_state.creatorChoices.indexOf(*m_state.query.creator)) : -1);
    connect(creator, &QComboBox::activated, this,
        [this, creator](int i) { chooseCreator(creator->itemText(i)); });

    // Overview.
    section(QStringLiteral("Thống kê tổng quan"), QStringLiteral("salesOverviewCard"));
    body->addWidget(tr::iconSummaryLine(QStringLiteral("✔"), QColor(0x4C, 0xAF, 0x50),
        QStringLiteral("Tổng số đơn hoàn thành"), QString::number(f.completedOrders),
        QStringLiteral("orderCountRow"), m_content));
    body->addWidget(tr::iconSummaryLine(QStringLiteral("₫"), QColor(0x21, 0x96, 0xF3),
        QStringLiteral("Tổng doanh thu"), tr::kdCurrency(f.totalRevenue),
        QStringLiteral("revenueRow"), m_content));
    body->addWidget(tr::iconSummaryLine(QStringLiteral("▦"), QColor(0xFF, 0x98, 0x00),
        QStringLiteral("Tổng số mặt hàng đã bán"), QString::number(f.distinctGoods),
        QStringLiteral("goodsCountRow"), m_content));

    // Revenue over time.
    section(QStringLiteral("Biểu đồ doanh thu theo thời gian"), QStringLiteral("salesChartCard"));
    if (f.revenueSeries.isEmpty())
        body->addWidget(tr::screenEmptyText(QStringLiteral("Không có dữ liệu doanh thu để hiển thị biểu đồ."),
            QStringLiteral("noRevenueChart"), m_content));
    else
        body->addWidget(kdBarChart(tr::kdBarModel(f.revenueSeries, m_state.query.periodType), m_content));

    // Brands.
    section(QStringLiteral("Doanh thu theo thương hiệu"), QStringLiteral("salesBrandCard"));
    if (f.brandRevenue.isEmpty()) {
        body->addWidget(tr::screenEmptyText(QStringLiteral("Không có dữ liệu thương hiệu để hiển thị."),
            QStringLiteral("noBrandData"), m_content));
    } else {
        // The brand shares are taken of the orders' total revenue, while the product pie further
        // down uses the sum of the listed products. Brand percentages may thus add up to something
        // other than 100.
        body->addWidget(
            tr::trendCharts().salesPie(tr::kdPieSections(f.brandRevenue, f.totalRevenue),
                QStringLiteral("brandPie"), m_content));
        QList<tr::KdFigureRowData> rows;
        for (const auto &[name, revenue] : f.brandRevenue)
            rows.append({ name, revenue, f.brandQuantity.value(name), f.brandAverage.value(name) });
        body->addWidget(tr::kdFigureList(rows, QStringLiteral("brandRows"), m_content));
    }

    // Products under the brand filter.
    section(QStringLiteral("Doanh thu theo sản phẩm"), QStringLiteral("salesProductCard"));
    QComboBox *brand
        = dropDown(body, QStringLiteral("Lọc theo thương hiệu"), QStringLiteral("brandBox"));
    brand->addItems(f.brandChoices);
    brand->setCurrentIndex(int(f.brandChoices.indexOf(m_state.selectedBrand)));
    connect(brand, &QComboBox::activated, this,
        [this, brand](int i) { chooseBrand(brand->itemText(i)); });
    const QList<std::pair<QString, double>> products = tr::kdProductList(f, m_state.selectedBrand);
    tr::OrderedMap<QString, double> productValues;
    double productSum = 0;
    for (const auto &[name, revenue] : products) {
        productValues[name] = revenue;
        productSum += revenue;
    }
    // The chart depends on the sum and the list below on the number of products. Products sold for
    // nothing have a sum of 0, so they get the text instead of a pie but still appear as rows.
    if (productSum == 0)
        body->addWidget(tr::screenEmptyText(QStringLiteral("Không có dữ liệu sản phẩm để hiển thị biểu đồ."),
            QStringLiteral("noProductChart"), m_content));
    else
        body->addWidget(tr::trendCharts().salesPie(
            tr::kdPieSections(productValues, productSum), QStringLiteral("productPie"), m_content));
    if (products.isEmpty()) {
        body->addWidget(
            tr::screenEmptyText(QStringLiteral("Không có dữ liệu sản phẩm để hiển thị với bộ lọc này."),
                QStringLiteral("noProducts"), m_content));
    } else {
        QList<tr::KdFigureRowData> rows;
        for (const auto &[name, revenue] : products)
            rows.append(
                { name, revenue, f.productQuantity.value(name), f.productAverage.value(name) });
        body->addWidget(tr::kdFigureList(rows, QStringLiteral("productRows"), m_content));
    }

    // The counted orders.
    section(QStringLiteral("Chi tiết đơn hàng hoàn thành"), QStringLiteral("salesOrdersCard"));
    if (f.orders.isEmpty()) {
        body->addWidget(tr::screenEmptyText(QStringLiteral("Không có đơn hàng hoàn thành trong kỳ đã chọn."),
            QStringLiteral("noOrders"), m_content));
    } else {
        body->addWidget(tr::kdOrdersTable(
            f.orders, [this](const tr::DonHangModel &o) { showOrderDetailsDialog(o); }, m_content));
    }
    col->addStretch();
    scroll->setWidget(m_content);
    scroll->verticalScrollBar()->setValue(scrolledTo);
}

// Shows one order with its lines. The lines come from the figures in memory at this moment, so
// opening the dialog reads nothing, and it keeps its text when the figures change later.
void HSXuHuongKDScreen::showOrderDetailsDialog(const vx::data::DonHangModel &order)
{
    auto *dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("orderDetailsDialog"));
    dialog->setModal(true);
    const QString title = QStringLiteral("Chi tiết đơn hàng: ") + order.soPhieu.value_or(QString());
    dialog->setWindowTitle(title);
    auto *outer = new QVBoxLayout(dialog);
    auto *heading = tr::screenLabel(title, 18, true, dialog);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    outer->addWidget(heading);
    auto *scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget(scroll);
    auto *col = new QVBoxLayout(inner);
    const QString na = QStringLiteral("N/A");
    const auto detailRow = [inner, col](const QString &label, const QString &value) {
        auto *row = new QHBoxLayout;
        row->addWidget(tr::screenLabel(label, 14, true, inner));
        auto *v = tr::screenLabel(value, 14, false, inner);
        v->setObjectName(QStringLiteral("detailValue"));
        v->setWordWrap(true);
        row->addWidget(v, 1);
        col->addLayout(row);
    };
    detailRow(QStringLiteral("Khách hàng:"), order.tenKhachHang2.value_or(na));
    detailRow(QStringLiteral("Người tạo:"), order.nguoiTao.value_or(na));
    detailRow(QStringLiteral("Thời gian hoàn thành:"), tr::kdDateText(order.thoiGianCapNhatTrangThai));
    detailRow(QStringLiteral("Tổng cộng:"), tr::kdCurrency(double(order.tongCong.value_or(0))));
    auto *line = new QFrame(inner);
    line->setFrameShape(QFrame::HLine);
    col->addWidget(line);
    col->addWidget(tr::screenLabel(QStringLiteral("Mặt hàng:"), 14, true, inner));
    int shown = 0;
    for (const tr::ChiTietDonModel &l : m_state.figures.lines) {
        // The lines in the figures all carry an order number, because they were gathered by it. An
        // order without a number matches none of them and gets the text for an empty list.
        if (l.soPhieu != order.soPhieu)
            continue;
        auto *text = tr::screenLabel(tr::kdDetailLine(l), 13, false, inner);
        text->setObjectName(QStringLiteral("itemLine"));
        text->setWordWrap(true);
        col->addWidget(text);
        ++shown;
    }
    if (shown == 0) {
        auto *none = tr::screenLabel(QStringLiteral("Không có mặt hàng chi tiết."), 13, false, inner);
        none->setObjectName(QStringLiteral("itemLine"));
        col->addWidget(none);
    }
    col->addStretch();
    scroll->setWidget(inner);
    outer->addWidget(scroll, 1);
    auto *close = new QPushButton(QStringLiteral("Đóng"), dialog);
    close->setObjectName(QStringLiteral("closeDialog"));
    connect(close, &QPushButton::clicked, dialog, &QDialog::close);
    outer->addWidget(close, 0, Qt::AlignRight);
    dialog->resize(460, 480);
    // The dialog goes through the navigator when the screen has one; otherwise it is shown
    // directly, still modal to its window.
    if (vx::Navigator *nav = vx::Navigator::of(this))
        nav->showDialog(dialog);
    else
        dialog->show();
}

// The lists of the sales and import/export dashboards (dashboard_lists.h).

namespace vx::hotel::trends {

namespace {

const QColor KdListInk(0x21, 0x21, 0x21);
const QColor KdListGrey(0x42, 0x42, 0x42);
const QColor KdListDivider(0xE0, 0xE0, 0xE0);
const QColor KdListBlue(0x1E, 0x88, 0xE5);
// rowHeight adds these up and paint places the text with them. Using the same constants in both
// keeps the three lines inside the row.
constexpr int KdRowPadding = 6;
constexpr int KdLineGap = 2;
constexpr int KdColumnGap = 12;

QFont kdListFont(int px, bool bold)
{
    QFont f;
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

} // namespace

// ------------------------------------------------------------ figure rows

KdFigureModel::KdFigureModel(QList<KdFigureRowData> rows, QObject *parent)
    : QAbstractListModel(parent)
    , m_rows(std::move(rows))
{
}

int KdFigureModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

// Returns exactly three lines. KdFigureDelegate::rowHeight reserves space for three, so a fourth
// would be painted over the next row unless the height changes too.
QStringList KdFigureModel::figureLines(const KdFigureRowData &row)
{
    return { QStringLiteral("Doanh thu: ") + kdCurrency(row.revenue),
        QStringLiteral("Tổng SP bán: ") + vx::numtext::wholePartText(row.quantity)
            + QStringLiteral(" sp"),
        QStringLiteral("Giá TB: ") + kdAveragePrice(row.average) };
}

QVariant KdFigureModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const KdFigureRowData &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row.name;
    case LinesRole:
        return figureLines(row);
    default:
        return {};
    }
}

QStringList KdFigureModel::names() const
{
    QStringList out;
    for (const KdFigureRowData &row : m_rows)
        out << row.name;
    return out;
}

// The height is the same for all rows: padding above and below, three lines of text, two gaps and
// one pixel for the divider. With a line height of 16 that is 12 + 48 + 4 + 1 = 65.
int KdFigureDelegate::rowHeight()
{
    const QFontMetrics lines(kdListFont(13, false));
    return 2 * KdRowPadding + 3 * lines.height() + 2 * KdLineGap + 1;
}

QSize KdFigureDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // A view that has not been laid out yet passes an empty rectangle, and 300 then serves as a
    // width.
    return { option.rect.width() > 0 ? option.rect.width() : 300, rowHeight() };
}

// Paints the name on the left and the three figure lines on the right. The right column is as wide
// as its longest line but at most half the row, and the name gets the rest less the gap: in a row
// of 400 with a longest line of 150, the name has 400 - 150 - 12 = 238. The painter is shared
// between rows, hence the save and restore.
void KdFigureDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    const QRect r = option.rect;
    const QStringList lines = index.data(KdFigureModel::LinesRole).toStringList();
    const QFont lineFont = kdListFont(13, false);
    const QFontMetrics lm(lineFont);
    int right = 0;
    for (const QString &l : lines)
        right = std::max(right, lm.horizontalAdvance(l));
    right = std::min(right, r.width() / 2);

    const QRect nameRect(r.left(), r.top() + KdRowPadding,
        std::max(0, r.width() - right - KdColumnGap), r.height() - 2 * KdRowPadding - 1);
    painter->setFont(kdListFont(14, true));
    painter->setPen(KdListInk);
    // Drawn as written: names come from the catalogue.
    QTextOption wrap(Qt::AlignLeft | Qt::AlignVCenter);
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    painter->drawText(QRectF(nameRect), index.data(Qt::DisplayRole).toString(), wrap);

    painter->setFont(lineFont);
    painter->setPen(KdListGrey);
    int y = r.top() + KdRowPadding;
    for (const QString &l : lines) {
        // QRect::right() is the last pixel inside the rectangle, so a box that starts `right`
        // pixels before it needs a width of right + 1 to end exactly there. Text that is too long
        // is cut on the left, which sacrifices the label and keeps the number.
        painter->drawText(QRect(r.right() - right, y, right + 1, lm.height()),
            Qt::AlignRight | Qt::AlignVCenter, lm.elidedText(l, Qt::ElideLeft, right + 1));
        y += lm.height() + KdLineGap;
    }
    if (index.row() + 1 < index.model()->rowCount()) {
        painter->setPen(KdListDivider);
        painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    }
    painter->restore();
}

// Builds a list that shows all its rows at once and leaves scrolling to the page. Its fixed height
// is rows times rowHeight, 40 rows of 65 making 2600, with no allowance for a frame; the frame
// must stay off or the last row would be clipped.
QListView *kdFigureList(const QList<KdFigureRowData> &rows, const QString &name, QWidget *parent)
{
    auto *view = new QListView(parent);
    view->setObjectName(name);
    auto *model = new KdFigureModel(rows, view);
    view->setModel(model);
    // A view does not take ownership of its delegate, so the delegate is given the view as its
    // parent and is deleted with it.
    view->setItemDelegate(new KdFigureDelegate(view));
    view->setUniformItemSizes(true);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setFocusPolicy(Qt::NoFocus);
    view->setFrameShape(QFrame::NoFrame);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    view->setFixedHeight(int(rows.size()) * KdFigureDelegate::rowHeight());
    return view;
}

// ------------------------------------------------------------ orders

KdOrdersModel::KdOrdersModel(QList<vx::data::DonHangModel> orders, QObject *parent)
    : QAbstractTableModel(parent)
    , m_orders(std::move(orders))
{
}

int KdOrdersModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_orders.size());
}

// The count of 6 must match the header texts in headerData and the cases in data(). The last
// column has no text of its own: the delegate paints a mark there.
int KdOrdersModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 6;
}

QVariant KdOrdersModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_orders.size())
        return {};
    const vx::data::DonHangModel &o = m_orders.at(index.row());
    const QString na = QStringLiteral("N/A");
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case 0:
            return o.soPhieu.value_or(na);
        case 1:
            return o.tenKhachHang2.value_or(na);
        case 2:
            return o.nguoiTao.value_or(na);
        case 3:
            return kdDateText(o.thoiGianCapNhatTrangThai);
        case 4:
            return kdCurrency(double(o.tongCong.value_or(0)));
        default:
            return {};
        }
    case Qt::ToolTipRole:
        return index.column() == DetailsColumn ? QVariant(QStringLiteral("Xem chi tiết"))
                                               : QVariant();
    case Qt::FontRole:
        return kdListFont(12, false);
    case Qt::ForegroundRole:
        return KdListGrey;
    default:
        return {};
    }
}

QVariant KdOrdersModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::FontRole)
        return kdListFont(13, true);
    if (role != Qt::DisplayRole)
        return {};
    static const char *const headers[] = { "Mã Đơn", "Khách hàng", "Người tạo", "TG hoàn thành",
        "Tổng cộng", "Xem chi tiết" };
    return section >= 0 && section < 6 ? QString::fromUtf8(headers[section]) : QVariant();
}

QSize KdDetailsMarkDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return { Diameter + 12, Diameter + 6 };
}

void KdDetailsMarkDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // QRect::center() rounds down for an even size, and the added 1 makes up for it. With a
    // diameter of 20 in a cell covering x = 0 to 29, the centre is 14 and the circle starts at 5
    // and ends at 24, leaving 5 pixels on either side.
    const QRect circle(option.rect.center().x() - Diameter / 2 + 1,
        option.rect.center().y() - Diameter / 2 + 1, Diameter, Diameter);
    painter->setPen(Qt::NoPen);
    painter->setBrush(KdListBlue);
    painter->drawEllipse(circle);
    painter->setPen(Qt::white);
    painter->setFont(kdListFont(14, true));
    painter->drawText(circle, Qt::AlignCenter, QStringLiteral("i"));
    painter->restore();
}

// Builds the orders table, in which a click anywhere in the details cell calls `details` with that
// row's order. The view sits directly on the model, without sorting or a proxy, so the clicked row
// is the position in the list. An empty `details` makes the click do nothing.
QTableView *kdOrdersTable(const QList<vx::data::DonHangModel> &orders,
    std::function<void(const vx::data::DonHangModel &)> details, QWidget *parent)
{
    auto *table = new QTableView(parent);
    table->setObjectName(QStringLiteral("ordersTable"));
    auto *model = new KdOrdersModel(orders, table);
    table->setModel(model);
    // Set before resizeColumnsToContents, which asks the delegate for its size; the column has no
    // text that could give it a width.
    table->setItemDelegateForColumn(
        KdOrdersModel::DetailsColumn, new KdDetailsMarkDelegate(table));
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table->setMouseTracking(true);
    // One height for every row: no row is measured on its own.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(KdDetailsMarkDelegate::Diameter + 10);
    table->resizeColumnsToContents();
    QObject::connect(table, &QTableView::clicked, table,
        [model, details = std::move(details)](const QModelIndex &index) {
            if (index.column() == KdOrdersModel::DetailsColumn && details)
                details(model->order(index.row()));
        });
    // Comes last, because the height depends on the row size set above.
    salesFitTableHeight(table);
    return table;
}

// ------------------------------------------------------------ commitments

XnkItemsModel::XnkItemsModel(QList<XNKItemData> rows, QString selectedMonth, QObject *parent)
    : QAbstractTableModel(parent)
    , m_rows(std::move(rows))
{
    // The header list also decides the column count: five fixed columns, three months and the rate
    // make nine. data() addresses the same columns by number, so an added or moved header needs
    // the same change there, including RateColumn.
    m_headers = QStringList { QStringLiteral("Mã Đơn"), QStringLiteral("Sản phẩm"),
        QStringLiteral("Người bán"), QStringLiteral("Cam kết nhập\n(Ngày)"),
        QStringLiteral("Cam kết nhập\n(Lượng)") };
    // The offsets 0, 1 and 2 stand in the same order as actualMonth0 to actualMonth2 in data(),
    // which puts the right month above its column.
    for (int k = 0; k < 3; ++k)
        m_headers << QStringLiteral("Tổng bán\n(") + xnkFormattedMonth(selectedMonth, k)
                + QStringLiteral(")");
    m_headers << QStringLiteral("Tỷ lệ thực hiện\n(%)");
}

int XnkItemsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int XnkItemsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_headers.size());
}

QVariant XnkItemsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const XNKItemData &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case 0:
            return row.soPhieu;
        case 1:
            // The line break puts the brand under the product; xnkItemsTable sizes its rows for
            // exactly these two lines.
            return QString(row.productName + QStringLiteral("\n(")
                + row.brand.value_or(QStringLiteral("N/A")) + QStringLiteral(")"));
        case 2:
            return row.saleAgent;
        case 3:
            return xnkFormatDate(row.committedDate);
        case 4:
            return xnkWhole(row.committedQuantity);
        case 5:
            return xnkWhole(row.actualMonth0);
        case 6:
            return xnkWhole(row.actualMonth1);
        case 7:
            return xnkWhole(row.actualMonth2);
        case RateColumn:
            return xnkRateText(xnkRowRate(row));
        default:
            return {};
        }
    case Qt::FontRole:
        return kdListFont(12, index.column() == RateColumn);
    case Qt::ForegroundRole:
        // Text and colour of the rate both come from xnkRowRate, so they cannot disagree about a
        // row.
        return index.column() == RateColumn ? xnkRateColour(xnkRowRate(row)) : KdListGrey;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    default:
        return {};
    }
}

QVariant XnkItemsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::FontRole)
        return kdListFont(12, true);
    if (role == Qt::DisplayRole)
        return m_headers.value(section);
    return {};
}

QTableView *xnkItemsTable(const QList<XNKItemData> &rows, const QString &selectedMonth, QWidget *parent)
{
    auto *table = new QTableView(parent);
    table->setObjectName(QStringLiteral("itemsTable"));
    auto *model = new XnkItemsModel(rows, selectedMonth, table);
    table->setModel(model);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table->setWordWrap(true);
    // Two lines for every row (the product over its brand): no row is
    // measured on its own.
    const QFontMetrics fm(kdListFont(12, false));
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Measured with the same 12-pixel font that the model returns for its cells: a line spacing of
    // 15 gives rows of 2 * 15 + 10 = 40. If the cell font changes in data(), it has to change here
    // too.
    table->verticalHeader()->setDefaultSectionSize(2 * fm.lineSpacing() + 10);
    table->resizeColumnsToContents();
    salesFitTableHeight(table);
    return table;
}

} // namespace vx::hotel::trends
