/*
 * Compares the quantities that approved orders commit to with the quantities sold, for one month
 * and either one sales person or all of them, and shows the result as a screen. The free functions
 * do the arithmetic and formatting; the central one is a coroutine that reads orders, lines and
 * the catalogue through SalesTables and fills an XnkFigures. The widget keeps its choices and the
 * latest figures in m_state, and redraw() rebuilds the controls, summary, chart and table from
 * that state. On opening, the sales people are read first and the figures after them, because a
 * calculation without a chosen sales person lets no line through. Each new choice starts another
 * calculation, and m_generation decides which one may write its figures back.
 */
#include "hotel/trends/hs_xuhuongxnk.h"

#include "hotel/trends/dashboard_lists.h"

#include <QComboBox>
#include <QEasingCurve>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "core/clock.h"
#include "core/detach.h"
#include "core/navigator.h"
#include "core/number_text.h"
#include "data/record_rules.h"
#include "hotel/trends/kho_dashboard.h"
#include "hotel/trends/trend_screen_parts.h"
#include "hotel/trends/trend_views.h"
#include "ui/page_header.h"

Q_LOGGING_CATEGORY(lcXnkScreen, "vx.hotel.trends.xnk")

namespace vx::hotel::trends {

namespace {

// Both constants are in lower case because the status is lowered before the comparison; a capital
// letter here would make it fail for every order.
const QString XnkCompleted = QStringLiteral("hoàn thành");
const QString XnkApproved = QStringLiteral("xnk đặt hàng đã duyệt");

// Gives an instant in microseconds since the epoch, the unit in which the month bounds are
// computed. An instant 5 ms after the epoch with a microsecond part of 250 gives 5250.
qint64 xnkMicros(const vx::data::DateTime &at)
{
    return at.at.toMSecsSinceEpoch() * 1000 + at.microsecond;
}

// Reads the text as year-month and returns the first day of that month. An invalid date is
// returned when there is no second part or a part is not a number, so callers have to test it.
// "2024-13" becomes 1 January 2025.
QDate xnkMonthStart(const QString &month)
{
    const QStringList parts = month.split(QLatin1Char('-'));
    if (parts.size() < 2)
        return {};
    bool okYear = false, okMonth = false;
    const int year = parts[0].toInt(&okYear);
    const int m = parts[1].toInt(&okMonth);
    if (!okYear || !okMonth)
        return {};
    // Months beyond 12 carry into the next year, as a calendar date does.
    return QDate(year, 1, 1).addMonths(m - 1);
}

// Joins sales and commitments on person and product. The person is lowered, so a difference in
// letter case between an order's creator and a line's sales person still matches; the product id
// has to match exactly.
QString xnkKey(const QString &agent, const QString &productId)
{
    return agent.toLower() + QLatin1Char('|') + productId;
}

} // namespace

// Runs from twelve months before the current month to six months after it, newest first. In May
// 2024 the list goes from 2024-11 down to 2023-05.
QStringList xnkAvailableMonths(const QDate &today)
{
    const QDate first(today.year(), today.month(), 1);
    QStringList out;
    for (int i = -12; i <= 6; ++i)
        out << first.addMonths(i).toString(QStringLiteral("yyyy-MM"));
    // Sorting as text is enough because year comes first and both parts have a fixed width, so
    // text order is date order.
    std::sort(out.begin(), out.end(), std::greater<QString>());
    return out;
}

// Shifts by whole months and crosses year ends: "2024-11" with offset 2 gives "01/2025". Text that
// is not a month is returned unchanged, so the caller always has something to show.
QString xnkFormattedMonth(const QString &month, int offset)
{
    const QDate first = xnkMonthStart(month);
    return first.isValid() ? first.addMonths(offset).toString(QStringLiteral("MM/yyyy")) : month;
}

QString xnkFormatDate(const QDate &date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

// Collects the distinct non-empty names, sorted. Names that differ only in letter case stay
// separate entries, which suits the exact comparison the calculation uses when it filters by the
// chosen name.
QStringList xnkSaleAgents(const QList<ChiTietDonModel> &lines)
{
    QSet<QString> seen;
    QStringList out;
    for (const ChiTietDonModel &l : lines)
        if (l.baoGia && !l.baoGia->isEmpty() && !seen.contains(*l.baoGia)) {
            seen.insert(*l.baoGia);
            out << *l.baoGia;
        }
    std::sort(out.begin(), out.end());
    return out;
}

// Both tables and out are references held across suspensions, so the caller must keep them alive
// until the task ends; the month and the sales person are copied, so a later choice cannot alter a
// running calculation. A failed read or an unreadable month ends in an exception. Rows and totals
// are written only at the end, so after a failure they are still empty, though the catalogue may
// already be filled.
QCoro::Task<> xnkCalculateStats(SalesTables &tables, QString selectedMonth,
    std::optional<QString> selectedAgent, XnkFigures &out)
{
    out = XnkFigures {};
    QList<DSHangModel> products = co_await tables.catalogue();
    out.allProducts = std::move(products);
    const QList<DonHangModel> orders = co_await tables.orders();
    const QList<ChiTietDonModel> lines = co_await tables.lines();

    const QDate month0 = xnkMonthStart(selectedMonth);
    if (!month0.isValid())
        throw std::runtime_error("Invalid month " + selectedMonth.toStdString());
    // Index 0 is the chosen month and 1 and 2 are the two after it; the same index selects the
    // sold map and the row's actualMonth field.
    const std::array<QDate, 3> months { month0, month0.addMonths(1), month0.addMonths(2) };
    const qint64 start = QDateTime(month0, QTime(0, 0)).toMSecsSinceEpoch() * 1000;
    const qint64 end
        = QDateTime(months[1].addDays(-1), QTime(23, 59, 59)).toMSecsSinceEpoch() * 1000;

    // What each sales person sold of each product in the three months.
    std::array<QHash<QString, double>, 3> sold;
    // A sale belongs to the month in which its status was last updated, not to the order's own
    // date. Orders lacking a number, a creator or a readable update time cannot be placed and are
    // passed over.
    for (const DonHangModel &o : orders) {
        if (!o.trangThai || o.trangThai->toLower() != XnkCompleted || !o.soPhieu || !o.nguoiTao
            || !o.thoiGianCapNhatTrangThai)
            continue;
        const auto at = vx::data::value::parseIso(*o.thoiGianCapNhatTrangThai);
        if (!at)
            continue;
        const QDate day = at->at.date();
        // Finds which of the three months the day falls in; k ends at 3 when it is in none. For a
        // chosen month of 2024-11, a day in January 2025 gives k = 2.
        int k = 0;
        while (k < 3 && (day.year() != months[k].year() || day.month() != months[k].month()))
            ++k;
        if (k == 3)
            continue;
        const QList<ChiTietDonModel> own = co_await tables.linesOf(*o.soPhieu);
        for (const ChiTietDonModel &l : own)
            if (l.idHang && l.soLuongYeuCau)
                sold[k][xnkKey(*o.nguoiTao, *l.idHang)] += *l.soLuongYeuCau;
    }

    // The approved import/export orders of the month.
    QList<const DonHangModel *> approved;
    // Unlike the sales above, these orders are selected by their own date. The list holds pointers
    // into orders, which stays unchanged until the function returns.
    for (const DonHangModel &o : orders) {
        if (!o.trangThai || o.trangThai->toLower() != XnkApproved)
            continue;
        const auto at = vx::data::value::parseIso(o.ngay.value_or(QString()));
        if (!at)
            continue;
        const qint64 t = xnkMicros(*at);
        if (t >= start && t <= end)
            approved.append(&o);
    }
    // Counted before lines and sales person are looked at, so the figure stays the same whichever
    // sales person is chosen.
    out.approvedOrderCount = int(approved.size());

    // Holds positions in lines, grouped by order number, so that each approved order finds its
    // lines without scanning the whole list again.
    QHash<QString, QList<qsizetype>> linesByNumber;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].soPhieu)
            linesByNumber[*lines[i].soPhieu].append(i);
    // When a uid occurs twice in the catalogue the first product wins. The values are positions in
    // out.allProducts, so that list must not be reordered while the map is in use.
    QHash<QString, qsizetype> productByUid;
    for (qsizetype i = 0; i < out.allProducts.size(); ++i)
        if (out.allProducts[i].uid && !productByUid.contains(*out.allProducts[i].uid))
            productByUid.insert(*out.allProducts[i].uid, i);
    // An unset choice does not equal the all-agents text, so it is not treated as "all"; the
    // filter in the loop then rejects each line.
    const bool allAgents = selectedAgent == QString::fromUtf8(XnkAllAgents);

    QList<XNKItemData> rows;
    double totalCommitted = 0, totalActual = 0;
    int skipped = 0;
    for (const DonHangModel *o : approved) {
        if (!o->soPhieu)
            continue;
        for (qsizetype index : linesByNumber.value(*o->soPhieu)) {
            const ChiTietDonModel &l = lines[index];
            if (!l.baoGia || l.baoGia->isEmpty() || !l.ghiChu || l.ghiChu->isEmpty()
                || !l.soLuongYeuCau)
                continue;
            // The commitment date comes from the line's note. Lines whose note gives no date are
            // not commitments for this purpose and are dropped without being counted as skipped.
            const std::optional<QDate> committed = khoDate(*l.ghiChu);
            if (!committed)
                continue;
            // This test comes before the check for missing ids, so skippedLines counts only lines
            // that belong to the current choice.
            if (!allAgents && (!selectedAgent || *l.baoGia != *selectedAgent))
                continue;
            // A line that cannot name its product is left out, not the whole month.
            if (!l.idHang || !l.uid) {
                qCWarning(lcXnkScreen).noquote()
                    << "Skipping XNK line " + l.uid.value_or(QStringLiteral("null")) + " of order "
                        + *o->soPhieu + ": no " + (l.idHang ? "uid" : "idHang");
                ++skipped;
                continue;
            }
            XNKItemData row;
            row.soPhieu = *o->soPhieu;
            row.saleAgent = *l.baoGia;
            // The line's product id is looked up among the catalogue uids. A product that is not
            // found still yields a row, under a placeholder name, so its quantity stays in the
            // totals.
            const auto found = productByUid.constFind(*l.idHang);
            if (found != productByUid.constEnd()) {
                const DSHangModel &p = out.allProducts[*found];
                row.productName = p.tenSanPham.value_or(QStringLiteral("Không rõ sản phẩm"));
                row.brand = p.thuongHieu;
            } else {
                row.productName = QStringLiteral("Không rõ sản phẩm");
            }
            row.committedDate = *committed;
            row.committedQuantity = *l.soLuongYeuCau;
            const QString key = xnkKey(*l.baoGia, *l.idHang);
            row.actualMonth0 = sold[0].value(key);
            row.actualMonth1 = sold[1].value(key);
            row.actualMonth2 = sold[2].value(key);
            rows.append(row);
            totalCommitted += row.committedQuantity;
            totalActual += row.actualMonth0;
            // Commitments for the same day add up to one bar: lines of 30 and 20 dated 2024-05-17
            // give 50. The date comes from the note and is not limited to the chosen month.
            out.dailyCommitted[committed->toString(QStringLiteral("yyyy-MM-dd"))]
                += row.committedQuantity;
        }
    }
    // A stable sort keeps rows of the same date in the order in which their orders and lines were
    // read, so the table does not shuffle between loads of the same data.
    std::stable_sort(rows.begin(), rows.end(), [](const XNKItemData &a, const XNKItemData &b) {
        return a.committedDate < b.committedDate;
    });
    out.xnkItems = std::move(rows);
    out.skippedLines = skipped;
    out.totalCommitted = totalCommitted;
    out.totalActual = totalActual;
    // Commitment as a percentage of sales in the chosen month: 120 committed against 80 sold gives
    // 150. Without sales the rate is set to 0 to avoid a division by zero.
    out.completionRate = totalActual > 0 ? totalCommitted / totalActual * 100 : 0;
}

QString xnkSkippedText(int skipped)
{
    if (skipped <= 0)
        return {};
    return QString::number(skipped)
        + QStringLiteral(" dòng cam kết không xác định được sản phẩm đã được bỏ qua.");
}

// The same ratio as the overall rate, for one row: 30 committed against 40 sold gives 75, and a
// row without sales in the chosen month gives 0.
double xnkRowRate(const XNKItemData &row)
{
    return row.actualMonth0 != 0 ? row.committedQuantity / row.actualMonth0 * 100 : 0;
}

// Green from 100 upwards, orange above 0 and red for the rest, so a row whose rate is 0 because
// nothing was sold is red as well.
QColor xnkRateColour(double rate)
{
    if (rate >= 100)
        return QColor(0x4C, 0xAF, 0x50);
    if (rate > 0)
        return QColor(0xFF, 0x98, 0x00);
    return QColor(0xF4, 0x43, 0x36);
}

QString xnkRateText(double rate)
{
    return vx::numtext::fixedDecimalText(rate, 1) + QStringLiteral("%");
}

QString xnkWhole(double value)
{
    return vx::numtext::wholePartText(value);
}

// Turns the daily sums into bar heights, day labels and axis labels. The axis ends 20 percent
// above the tallest bar, so a maximum of 50 gives 60. An empty map would give an axis of height 0;
// buildContent shows a text instead in that case.
XnkBarModel xnkBarModel(const OrderedMap<QString, double> &daily)
{
    XnkBarModel m;
    double largest = 0;
    for (const auto &[day, quantity] : daily) {
        m.values << quantity;
        largest = std::max(largest, quantity);
        // Takes the day out of a yyyy-MM-dd key: "2024-05-17" gives "17".
        m.bottomLabels << day.mid(8, 2);
    }
    m.maxY = 1.2 * largest;
    for (double v : salesAxisTicks(m.maxY))
        m.leftLabels.append({ v, xnkWhole(v) + QStringLiteral(" SP") });
    return m;
}

} // namespace vx::hotel::trends

namespace tr = vx::hotel::trends;

namespace {

const QColor XnkTeal(0x00, 0x96, 0x88);

// Category names must differ: a day met in two months keeps its own bar.
QWidget *xnkDailyChart(const tr::XnkBarModel &m, QWidget *parent)
{
    return tr::singleBarChart({ QStringLiteral("Cam kết"), XnkTeal, 0.5,
                                  QStringLiteral("committedChart"), 200 },
        m.values, m.maxY, m.bottomLabels, m.leftLabels, parent);
}

} // namespace

// Builds the frame and draws once before any data is read. Passing no tables makes the screen
// create its own SalesTables, so m_tables is set in either case.
HSXuHuongXNKScreen::HSXuHuongXNKScreen(std::shared_ptr<tr::SalesTables> tables, QWidget *parent)
    : QWidget(parent)
    , m_tables(tables ? std::move(tables) : std::make_shared<tr::SalesTables>())
{
    setObjectName(QStringLiteral("HSXuHuongXNKScreen"));
    const QDate today = vx::Clock::current().now().date();
    m_state.selectedMonth = today.toString(QStringLiteral("yyyy-MM"));
    QBoxLayout *column = nullptr;
    vx::ui::PageHeader *header = vx::ui::addPageHeader(this, QStringLiteral("Xu hướng XNK"), &column);
    m_refresh = tr::addRefreshAction(header);
    // Refresh is ignored while a load runs. Choosing a month or a sales person is not, since that
    // has to replace the running load.
    connect(m_refresh, &QToolButton::clicked, this, [this] {
        if (!m_state.isLoading)
            vx::detach(calculateXNKStats());
    });

    m_stack = tr::busyScrollStack(this, QStringLiteral("xnkBusy"), QStringLiteral("xnkScroll"));
    column->addWidget(m_stack, 1);

    m_state.availableMonths = tr::xnkAvailableMonths(today);
    if (!m_state.availableMonths.contains(m_state.selectedMonth))
        m_state.selectedMonth = today.toString(QStringLiteral("yyyy-MM"));
    redraw();
    // Loaded once the screen is in place, so that a failure can be told on it.
    QTimer::singleShot(0, this, [this] { vx::detach(loadInitialData()); });
}

HSXuHuongXNKScreen::~HSXuHuongXNKScreen() = default;

// Awaits the sales people before starting the figures, so that the calculation finds a choice
// already set. The screen may be destroyed during the wait, hence the guarded pointer before the
// next member call.
QCoro::Task<> HSXuHuongXNKScreen::loadInitialData()
{
    QPointer<HSXuHuongXNKScreen> self(this);
    co_await loadAvailableSaleAgents();
    if (self)
        vx::detach(calculateXNKStats());
}

QCoro::Task<> HSXuHuongXNKScreen::loadAvailableSaleAgents()
{
    QPointer<HSXuHuongXNKScreen> self(this);
    // A local share keeps the tables alive through the read even if the screen, and its own share
    // with it, is gone by then.
    const std::shared_ptr<tr::SalesTables> tables = m_tables;
    try {
        const QList<tr::ChiTietDonModel> lines = co_await tables->lines();
        if (!self)
            co_return;
        // The entry for all sales people is put in front after sorting, so it stays first whatever
        // the names are.
        m_state.availableSaleAgents
            = QStringList { QString::fromUtf8(tr::XnkAllAgents) } + tr::xnkSaleAgents(lines);
    } catch (const std::exception &e) {
        qCWarning(lcXnkScreen).noquote()
            << "Error loading sales agents for XNK: " + QString::fromUtf8(e.what());
        if (!self)
            co_return;
    }
    // Also after a failed read: with no sales person chosen no line would
    // pass and the table would stay empty for no reason.
    m_state.selectedSaleAgent = QString::fromUtf8(tr::XnkAllAgents);
    redraw();
}

// Clears the figures, shows the busy state, computes into a local object and publishes it only if
// this is still the latest load. Computing into m_state directly would let two overlapping loads
// mix their results.
QCoro::Task<> HSXuHuongXNKScreen::calculateXNKStats()
{
    QPointer<HSXuHuongXNKScreen> self(this);
    const quint64 generation = ++m_generation;
    m_state.isLoading = true;
    m_state.figures = tr::XnkFigures {};
    redraw();
    const std::shared_ptr<tr::SalesTables> tables = m_tables;
    tr::XnkFigures figures;
    QString error;
    try {
        co_await tr::xnkCalculateStats(
            *tables, m_state.selectedMonth, m_state.selectedSaleAgent, figures);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
        qCWarning(lcXnkScreen).noquote() << "Error calculating XNK stats: " + error;
    }
    // The pointer is tested first because m_generation belongs to the screen. If load 5 starts
    // while load 4 runs, load 4 returns here without clearing isLoading or reporting its error,
    // and the screen stays busy until load 5 ends.
    if (!self || generation != m_generation)
        co_return;
    // Also reached after a failure, when the figures hold no rows; clearing isLoading before
    // redraw() is what brings the content back beside the error message.
    m_state.figures = std::move(figures);
    m_state.isLoading = false;
    if (!error.isEmpty())
        if (vx::Navigator *nav = vx::Navigator::of(this))
            nav->showSnackBar(QStringLiteral("Lỗi tải dữ liệu: ") + error, QColor(0xF4, 0x43, 0x36));
    redraw();
}

void HSXuHuongXNKScreen::chooseMonth(const QString &month)
{
    if (month.isEmpty())
        return;
    m_state.selectedMonth = month;
    redraw();
    vx::detach(calculateXNKStats());
}

// The name is used as the filter exactly as given, and the all-agents entry arrives here like any
// other. An empty name is ignored and leaves the current choice in place.
void HSXuHuongXNKScreen::chooseSaleAgent(const QString &agent)
{
    if (agent.isEmpty())
        return;
    m_state.selectedSaleAgent = agent;
    redraw();
    vx::detach(calculateXNKStats());
}

void HSXuHuongXNKScreen::redraw()
{
    tr::showBusyOrContent(m_refresh, m_stack, m_state.isLoading, [this] { buildContent(); });
    Q_EMIT redrawn();
}

void HSXuHuongXNKScreen::buildContent()
{
    // The cast is unchecked: page 1 of the stack has to be the scroll area, so the page order must
    // not change without changing this line.
    auto *scroll = static_cast<QScrollArea *>(m_stack->widget(1));
    // Read before the content is replaced and set again at the end, so a redraw does not throw the
    // reader back to the top. On the first build there is no content and the position is 0.
    const int scrolledTo = m_content ? scroll->verticalScrollBar()->value() : 0;
    QVBoxLayout *col = tr::renewContent(scroll, m_content, QStringLiteral("xnkContent"), 10);
    const tr::XnkFigures &f = m_state.figures;
    QVBoxLayout *body = nullptr;
    // Each call points body at the layout of the new card. Whatever is added to body afterwards
    // lands in that card, so a section must be opened before its widgets are added.
    const auto section = [this, col, &body](const QString &title, const QString &name) {
        col->addWidget(tr::salesSectionTitle(title, m_content));
        col->addWidget(tr::namedCard(&body, m_content, name));
    };

    section(QStringLiteral("Lọc dữ liệu"), QStringLiteral("xnkFilterCard"));
    const auto dropDown = [this, &body](const QString &title, const QString &name) {
        body->addWidget(tr::screenLabel(title, 12, false, m_content, QColor(0x75, 0x75, 0x75)));
        auto *box = new QComboBox(m_content);
        box->setObjectName(name);
        body->addWidget(box);
        return box;
    };
    QComboBox *months
        = dropDown(QStringLiteral("Chọn kỳ (Tháng của đơn XNK)"), QStringLiteral("monthBox"));
    for (const QString &m : m_state.availableMonths)
        months->addItem(tr::xnkFormattedMonth(m, 0), m);
    // A month missing from the list gives index -1, which leaves the box without a selection.
    months->setCurrentIndex(months->findData(m_state.selectedMonth));
    // The activated signal fires on a user's choice only, so setting the current index while
    // building does not start another load. The item data carries the yyyy-MM form; the visible
    // text is MM/yyyy.
    connect(months, &QComboBox::activated, this,
        [this, months](int i) { chooseMonth(months->itemData(i).toString()); });
    QComboBox *agents = dropDown(
        QStringLiteral("Lọc theo Người bán hàng (BaoGia)"), QStringLiteral("agentBox"));
    agents->addItems(m_state.availableSaleAgents);
    agents->setCurrentIndex(m_state.selectedSaleAgent
            ? int(m_state.availableSaleAgents.indexOf(*m_state.selectedSaleAgent))
            : -1);
    connect(agents, &QComboBox::activated, this,
        [this, agents](int i) { chooseSaleAgent(agents->itemText(i)); });

    section(QStringLiteral("Thống kê tổng quan XNK"), QStringLiteral("xnkOverviewCard"));
    body->addWidget(tr::iconSummaryLine(QStringLiteral("✔"), QColor(0x21, 0x96, 0xF3),
        QStringLiteral("Tổng đơn XNK đã duyệt"), QString::number(f.approvedOrderCount),
        QStringLiteral("approvedRow"), m_content));
    body->addWidget(tr::iconSummaryLine(QStringLiteral("⬇"), QColor(0x4C, 0xAF, 0x50),
        QStringLiteral("Tổng lượng nhập cam kết (Tháng này)"),
        tr::xnkWhole(f.totalCommitted) + QStringLiteral(" SP"), QStringLiteral("committedRow"),
        m_content));
    body->addWidget(tr::iconSummaryLine(QStringLiteral("⬆"), QColor(0xFF, 0x98, 0x00),
        QStringLiteral("Tổng lượng bán thực tế (Tháng này)"),
        tr::xnkWhole(f.totalActual) + QStringLiteral(" SP"), QStringLiteral("actualRow"),
        m_content));
    body->addWidget(tr::iconSummaryLine(QStringLiteral("%"), QColor(0x9C, 0x27, 0xB0),
        QStringLiteral("Tỷ lệ thực hiện XNK (Tháng này)"), tr::xnkRateText(f.completionRate),
        QStringLiteral("rateRow"), m_content));

    section(QStringLiteral("Biểu đồ lượng nhập cam kết theo ngày"), QStringLiteral("xnkChartCard"));
    if (f.dailyCommitted.isEmpty())
        body->addWidget(tr::screenEmptyText(
            QStringLiteral("Không có dữ liệu cam kết nhập khẩu theo ngày để hiển thị biểu đồ."),
            QStringLiteral("noCommittedChart"), m_content));
    else
        body->addWidget(xnkDailyChart(tr::xnkBarModel(f.dailyCommitted), m_content));

    section(QStringLiteral("Chi tiết mặt hàng XNK đã duyệt"), QStringLiteral("xnkItemsCard"));
    // Tells the user that the totals leave out some lines; the message is absent when nothing was
    // skipped.
    if (f.skippedLines > 0) {
        QLabel *skipped = tr::screenLabel(
            tr::xnkSkippedText(f.skippedLines), 13, false, m_content, QColor(0xE6, 0x51, 0x00));
        skipped->setObjectName(QStringLiteral("skippedLines"));
        skipped->setWordWrap(true);
        body->addWidget(skipped);
    }
    if (f.xnkItems.isEmpty()) {
        body->addWidget(
            tr::screenEmptyText(QStringLiteral("Không có mặt hàng XNK đã duyệt trong kỳ này theo bộ lọc."),
                QStringLiteral("noItems"), m_content));
    } else {
        body->addWidget(tr::xnkItemsTable(f.xnkItems, m_state.selectedMonth, m_content));
    }
    col->addStretch();
    scroll->setWidget(m_content);
    scroll->verticalScrollBar()->setValue(scrolledTo);
}
