/*
 * Computes the completed-order figures of a chosen period from the local tables and shows them on
 * a screen that can also download the whole order history and open the trend screens. Choosing a
 * period, refreshing and a successful history download all go through setRange, which fixes the
 * bounds, and then calculate, which reads the database and stores the result. showState copies the
 * members into the widgets, so a step that changes them calls it afterwards. The asynchronous
 * steps are static and hold the screen through a QPointer, tested again after a wait because the
 * screen may be gone by then.
 */
#include "hotel/hub/hs_stat.h"
#include "ui/plain_label.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/money_text.h"
#include "core/navigator.h"
#include "core/prefs.h"
#include "data/db_helper.h"
#include "data/record_rules.h"
#include "hotel/hub/hs_sync.h"
#include "hotel/trends/hs_xuhuong.h"
#include "hotel/trends/hs_xuhuongkd.h"
#include "hotel/trends/hs_xuhuongkho.h"
#include "hotel/trends/hs_xuhuongkpi.h"
#include "hotel/trends/hs_xuhuongxnk.h"
#include "platform/preferences.h"
#include "platform/registry.h"
#include "ui/barrier_dialog.h"
#include "ui/busy_ring.h"
#include "ui/page_header.h"

Q_LOGGING_CATEGORY(lcHotelStat, "vx.hotel.stat")

namespace hs = vx::hotel;
using vx::data::DonHangModel;

namespace vx::hotel {

QStringList statPeriods() { return {period::Today, period::Week, period::Month, period::Quarter}; }

// The bounds are whole seconds in local time, built from the date of `now` alone. Names are
// compared exactly with the period constants, and whatever matches none of them falls through to
// the week at the end.
StatPeriod statPeriod(const QString &name, const QDateTime &now)
{
    const QDate today = now.date();
    const QTime midnight(0, 0), last(23, 59, 59);
    if (name == period::Today)
        return {QDateTime(today, midnight), QDateTime(today, last)};
    if (name == period::Month)
        return {QDateTime(QDate(today.year(), today.month(), 1), midnight),
            QDateTime(QDate(today.year(), today.month(), today.daysInMonth()), last)};
    if (name == period::Quarter) {
        // Integer division finds the quarter's first month: August gives (8 - 1) / 3 * 3 + 1 = 7,
        // so the quarter runs from July to September. The result is 1, 4, 7 or 10, so first + 2 is
        // at most 12 and stays in the same year.
        const int first = (today.month() - 1) / 3 * 3 + 1;
        // Day 1 exists in every month, so this date is always valid and can be asked how many days
        // its month has; for September that makes the period end on the 30th.
        const QDate lastMonth(today.year(), first + 2, 1);
        return {QDateTime(QDate(today.year(), first, 1), midnight),
            QDateTime(QDate(today.year(), first + 2, lastMonth.daysInMonth()), last)};
    }
    // Qt numbers the days from Monday = 1 to Sunday = 7, so a Wednesday goes back 1 - 3 = -2 days
    // and a Sunday -6. The 604799 seconds below are seven days less one second, which leads to
    // Sunday 23:59:59.
    const QDateTime monday(today.addDays(1 - today.dayOfWeek()), midnight);
    return {monday, monday.addSecs(604799)};
}

bool countsForPeriod(const DonHangModel &order, const StatPeriod &period)
{
    // The text is not trimmed: "Hoàn Thành" matches, while the same words with a trailing space do
    // not. An order without a status never counts.
    if (!order.trangThai || order.trangThai->toLower() != QStringLiteral("hoàn thành"))
        return false;
    const std::optional<QString> &time = order.thoiGianCapNhatTrangThai;
    // A missing or empty status time is passed over silently; only text that is present but cannot
    // be read reaches the warning below.
    if (!time || time->isEmpty())
        return false;
    const std::optional<data::DateTime> at = data::value::parseIso(*time);
    if (!at) {
        qCWarning(lcHotelStat).noquote() << "Error parsing date for order " + order.soPhieu.value_or(QString())
                + " (ThoiGianCapNhatTrangThai): FormatException: Invalid date format " + *time;
        return false;
    }
    // One day wider than the period at each end; the microseconds below the
    // millisecond still count against the lower bound.
    const QDateTime after = period.start.addSecs(-86400);
    // For today on 10 March the limits are 9 March 00:00:00 and 11 March 23:59:59, both excluded,
    // so a completion at 9 March 08:00 still counts.
    const QDateTime before = period.end.addSecs(86400);
    // QDateTime stops at milliseconds, so a time one microsecond past the lower limit compares
    // equal to it and needs the second test. The upper limit needs none: a remainder below a
    // millisecond cannot carry an earlier time up to it.
    const bool pastStart = at->at > after || (at->at == after && at->microsecond > 0);
    return pastStart && at->at < before;
}

// `figures` is a reference used across suspensions, so the caller must keep it alive until the
// task ends. Orders and revenue are written before the line queries start; if one of those throws,
// these two are already filled and goods is still 0.
QCoro::Task<> calculateStats(StatPeriod period, StatFigures &figures)
{
    figures = {};
    auto &db = data::DBHelper::instance();
    const QList<DonHangModel> orders = co_await db.getAllDonHang();
    QList<DonHangModel> selected;
    for (const DonHangModel &order : orders)
        if (countsForPeriod(order, period))
            selected << order;
    figures.orders = selected.size();
    double revenue = 0;
    // An order without a total adds 0 to the revenue but is still included in the order count.
    for (const DonHangModel &order : selected)
        revenue += double(order.tongCong.value_or(0));
    figures.revenue = revenue;
    // A set, because the same goods id may occur in several lines and orders: lines with ids A, B
    // and A give 2. The figure is a number of distinct goods, not a quantity sold.
    QSet<QString> goods;
    for (const DonHangModel &order : selected) {
        // Without a soPhieu the order's lines cannot be looked up, so it adds nothing to the goods
        // although it has already been counted in the orders and the revenue.
        if (!order.soPhieu)
            continue;
        const QString soPhieu = *order.soPhieu;
        // One query per order, each awaited before the next, so the time taken grows with the
        // number of selected orders.
        const QList<data::ChiTietDonModel> lines = co_await db.getChiTietDonBySoPhieu(soPhieu);
        for (const data::ChiTietDonModel &line : lines)
            if (line.idHang)
                goods.insert(*line.idHang);
    }
    figures.goods = goods.size();
}

// The order of steps matters: an exception from either download leaves the coroutine before the
// stamps are written. If the second one fails, the first has already done its work, but neither
// stamp moves.
QCoro::Task<QDateTime> syncOrderHistory(QString user)
{
    co_await syncDonHangHistory(user);
    co_await syncChiTietDonHistory(user);
    // The clock is read once, after both downloads, so the two stamps and the returned time
    // describe the same moment.
    const QDateTime finished = Clock::current().now();
    const QString stamp = stampText(finished);
    prefs::setString(QString::fromLatin1(stamp::DonHang), stamp);
    prefs::setString(QString::fromLatin1(stamp::ChiTietDon), stamp);
    co_return finished;
}

QWidget *makeTrendScreen(TrendScreen screen)
{
    // There is no default branch, which lets compilers warn when an enumerator is added without a
    // case. The null after the switch is reached only by a value outside the enumeration.
    switch (screen) {
    case TrendScreen::Demand: return new HSXuHuongScreen();
    case TrendScreen::ImportOrders: return new HSXuHuongXNKScreen();
    case TrendScreen::Sales: return new HSXuHuongKDScreen();
    case TrendScreen::Warehouse: return new HSXuHuongKHOScreen();
    case TrendScreen::Kpi: return new HSXuHuongKPIScreen();
    }
    return nullptr;
}

} // namespace vx::hotel

namespace {

const QColor StatSuccess(0x38, 0x8E, 0x3C);
const QColor StatFailure(0xD3, 0x2F, 0x2F);

QLabel *statLabel(const QString &text, int px, bool bold, const QString &colour = QStringLiteral("#212121"))
{
    auto *label = vx::ui::plainLabel(text);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; %3 background: transparent;")
                             .arg(colour)
                             .arg(px)
                             .arg(bold ? QStringLiteral("font-weight: bold;") : QString()));
    // Clicks pass through the label to the widget below it. The tiles depend on this: their icon
    // and texts lie on top of a QPushButton, which would otherwise miss clicks made on them.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QFrame *statCard(QVBoxLayout **inside)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("statCard"));
    // The rule is tied to the object name so that the border and background apply to the card
    // itself; an unqualified rule would also be inherited by the widgets placed inside it.
    card->setStyleSheet(QStringLiteral("#statCard { background: white; border: 1px solid #E0E0E0; border-radius: 12px; }"));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);
    *inside = layout;
    return card;
}

// A tinted square holding a glyph.
QLabel *statIcon(const QString &glyph, const QColor &colour, int size)
{
    // The glyph is set at half the square's size, for example 20 px in a 40 px icon.
    auto *icon = statLabel(glyph, size / 2, false, colour.name());
    icon->setAlignment(Qt::AlignCenter);
    icon->setFixedSize(size, size);
    // Appended after the label's own style, where the later background declaration replaces the
    // transparent one. The alpha of 30 out of 255 gives a tint of roughly 12 percent of the
    // glyph's colour.
    icon->setStyleSheet(icon->styleSheet()
        + QStringLiteral("background: rgba(%1,%2,%3,30); border-radius: 8px;")
              .arg(colour.red())
              .arg(colour.green())
              .arg(colour.blue()));
    return icon;
}

// One line of the quick overview: icon, label, the value in bold at the right.
QWidget *buildSummaryItem(const QColor &colour, const QString &glyph, const QString &label, QLabel **value)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->addWidget(statIcon(glyph, colour, 40));
    layout->addSpacing(8);
    layout->addWidget(statLabel(label, 15, false), 1);
    *value = statLabel(QStringLiteral("0"), 17, true, colour.name());
    layout->addWidget(*value);
    return row;
}

struct StatTile {
    QString glyph, title, subtitle;
    QColor colour;
    hs::TrendScreen screen;
    const char *name;
};

// Builds the whole tile as one button with a layout inside it; the caller connects the click.
QPushButton *buildActionButton(const StatTile &tile)
{
    auto *button = new QPushButton;
    button->setObjectName(QString::fromLatin1(tile.name));
    button->setCursor(Qt::PointingHandCursor);
    // QPushButton takes its size hint from its own text and icon, which are empty here, and not
    // from the layout inside it. The minimum height is what makes room for the icon and the texts.
    button->setMinimumHeight(76);
    button->setStyleSheet(QStringLiteral("QPushButton { background: white; border: 1px solid #E0E0E0; "
                                         "border-radius: 12px; text-align: left; }"
                                         "QPushButton:hover { background: #F5F9FF; }"));
    auto *layout = new QHBoxLayout(button);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->addWidget(statIcon(tile.glyph, tile.colour, 46));
    layout->addSpacing(10);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = statLabel(tile.title, 15, true);
    title->setWordWrap(true);
    texts->addWidget(title);
    auto *subtitle = statLabel(tile.subtitle, 12, false, QStringLiteral("#757575"));
    subtitle->setWordWrap(true);
    texts->addWidget(subtitle);
    layout->addLayout(texts, 1);
    layout->addWidget(statLabel(QStringLiteral("›"), 24, false, QStringLiteral("#9E9E9E")));
    return button;
}

QFrame *statDivider()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #EEEEEE;"));
    return line;
}

} // namespace

// The widgets must all exist before showState, which uses them without null checks. Opening comes
// last for the same reason: a QCoro task starts running at once, so open reaches showState while
// the constructor is still active.
HSStatScreen::HSStatScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("HSStatScreen"));
    QBoxLayout *body = nullptr;
    vx::ui::PageHeader *header = vx::ui::addPageHeader(this, QStringLiteral("Chỉ số hoạt động"), &body);
    m_historySpinner = new vx::ui::BusyRing(18);
    m_historySpinner->setColor(Qt::white);
    m_historySpinner->hide();
    header->addWidget(m_historySpinner);
    m_historyButton = new QPushButton(QStringLiteral("Đồng bộ toàn bộ lịch sử"));
    m_historyButton->setObjectName(QStringLiteral("historySyncButton"));
    m_historyButton->setStyleSheet(QStringLiteral("QPushButton { color: white; background: transparent; border: none; "
                                                  "font-weight: bold; padding: 4px 8px; }"
                                                  "QPushButton:disabled { color: rgba(255,255,255,150); }"));
    header->addWidget(m_historyButton);
    m_refreshButton = header->addAction(style()->standardIcon(QStyle::SP_BrowserReload), QStringLiteral("Làm mới dữ liệu"));
    m_refreshButton->setObjectName(QStringLiteral("statRefreshButton"));
    connect(m_historyButton, &QPushButton::clicked, this, [this] { vx::detach(syncAllHistoryData()); });
    connect(m_refreshButton, &QToolButton::clicked, this, [this] { vx::detach(refreshData()); });

    // The page order is fixed by the two addWidget calls below: 0 is the busy ring and 1 the body.
    // showState selects the pages by these indexes.
    m_area = new QStackedWidget(this);
    auto *busy = new QWidget;
    auto *bl = new QVBoxLayout(busy);
    bl->addStretch();
    bl->addWidget(new vx::ui::BusyRing(36, busy), 0, Qt::AlignCenter);
    bl->addStretch();
    m_area->addWidget(busy);
    m_area->addWidget(buildBody());
    body->addWidget(m_area, 1);

    // Gives m_range valid bounds from the default period before anything can ask for them;
    // setRange works them out again when the screen opens.
    m_range = hs::statPeriod(m_period, vx::Clock::current().now());
    showState();
    vx::detach(open(Self(this)));
}

HSStatScreen::~HSStatScreen() = default;

// Besides returning the scroll area, this sets the period box, the date label and the three value
// labels that showState later writes to.
QWidget *HSStatScreen::buildBody()
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("statBody"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("statContent"));
    content->setStyleSheet(QStringLiteral("#statContent { background: #F5F7FA; }"));
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(14);

    QVBoxLayout *periodCard = nullptr;
    col->addWidget(statCard(&periodCard));
    periodCard->addWidget(statLabel(QStringLiteral("Chọn kỳ báo cáo"), 17, true));
    m_periodBox = new QComboBox;
    m_periodBox->setObjectName(QStringLiteral("periodBox"));
    m_periodBox->addItems(hs::statPeriods());
    m_periodBox->setMinimumHeight(40);
    periodCard->addWidget(m_periodBox);
    // `activated` fires only for a choice made by the user. With currentIndexChanged, the
    // setCurrentText call in showState could start another calculation. Choosing the period
    // already selected also fires it and so recalculates.
    connect(m_periodBox, &QComboBox::activated, this,
        [this](int index) { vx::detach(setAndCalculateDateRange(m_periodBox->itemText(index))); });
    m_today = statLabel(QString(), 13, false, QStringLiteral("#616161"));
    m_today->setObjectName(QStringLiteral("statToday"));
    periodCard->addWidget(m_today);

    QVBoxLayout *summary = nullptr;
    col->addWidget(statCard(&summary));
    summary->addWidget(statLabel(QStringLiteral("Tổng quan nhanh"), 17, true));
    summary->addWidget(
        buildSummaryItem(QColor(0x1E, 0x88, 0xE5), QStringLiteral("🛒"), QStringLiteral("Tổng đơn hàng"), &m_ordersValue));
    summary->addWidget(statDivider());
    summary->addWidget(
        buildSummaryItem(QColor(0x43, 0xA0, 0x47), QStringLiteral("💰"), QStringLiteral("Doanh số"), &m_revenueValue));
    summary->addWidget(statDivider());
    summary->addWidget(
        buildSummaryItem(QColor(0xFB, 0x8C, 0x00), QStringLiteral("📦"), QStringLiteral("Số mặt hàng"), &m_goodsValue));
    m_ordersValue->setObjectName(QStringLiteral("statOrders"));
    m_revenueValue->setObjectName(QStringLiteral("statRevenue"));
    m_goodsValue->setObjectName(QStringLiteral("statGoods"));

    col->addWidget(statLabel(QStringLiteral("Báo cáo chỉ số"), 18, true));
    const StatTile tiles[] = {
        {QStringLiteral("📈"), QStringLiteral("Dự đoán xu hướng hàng"),
            QStringLiteral("Phân tích và dự báo xu hướng tiêu thụ hàng hóa"), QColor(0x8E, 0x24, 0xAA),
            hs::TrendScreen::Demand, "trendTile"},
        {QStringLiteral("🚢"), QStringLiteral("Tổng hợp đặt hàng XNK"),
            QStringLiteral("Theo dõi kết quả đặt hàng và bán hàng"), QColor(0x00, 0x89, 0x7B),
            hs::TrendScreen::ImportOrders, "importTile"},
        {QStringLiteral("💼"), QStringLiteral("Tổng hợp hoạt động kinh doanh, bán hàng"),
            QStringLiteral("Dựa theo những đơn đã hoàn thành, và mặt hàng chi tiết"), QColor(0x1E, 0x88, 0xE5),
            hs::TrendScreen::Sales, "salesTile"},
        {QStringLiteral("🏬"), QStringLiteral("Tổng hợp kho xuất nhập tồn"),
            QStringLiteral("Dựa theo những giao dịch đã hoàn thành, kệ tồn kho"), QColor(0xF4, 0x51, 0x1E),
            hs::TrendScreen::Warehouse, "warehouseTile"},
        {QStringLiteral("🎯"), QStringLiteral("Theo dõi chỉ số KPI"),
            QStringLiteral("Theo dõi và phân tích các chỉ số hiệu suất hoạt động"), QColor(0xE5, 0x39, 0x35),
            hs::TrendScreen::Kpi, "kpiTile"},
    };
    for (const StatTile &tile : tiles) {
        QPushButton *button = buildActionButton(tile);
        // Copied out of the tile because the lambda outlives this function, while `tiles` and the
        // reference into it do not.
        const hs::TrendScreen screen = tile.screen;
        connect(button, &QPushButton::clicked, this, [this, screen] { openTrend(screen); });
        col->addWidget(button);
    }
    col->addStretch();
    scroll->setWidget(content);
    return scroll;
}

// Safe to call repeatedly: it only reads the members and sets the widgets from them. The date line
// is read from the clock on each call, so it moves on after midnight at the next update.
void HSStatScreen::showState()
{
    m_area->setCurrentIndex(m_loading ? 0 : 1);
    m_periodBox->setCurrentText(m_period);
    m_today->setText(QStringLiteral("Ngày hiện tại: ")
        + vx::Clock::current().now().date().toString(QStringLiteral("dd/MM/yyyy")));
    m_ordersValue->setText(QString::number(m_figures.orders));
    m_revenueValue->setText(vx::dongText(m_figures.revenue));
    m_goodsValue->setText(QString::number(m_figures.goods));
    m_historyButton->setEnabled(!m_syncing);
    // The icon is dropped while the download runs, when the spinner in the header takes its place.
    m_historyButton->setIcon(m_syncing ? QIcon() : style()->standardIcon(QStyle::SP_ArrowDown));
    m_historySpinner->setVisible(m_syncing);
    // Refreshing is blocked during a history download as well as during a calculation, because the
    // download recalculates the figures itself when it succeeds.
    m_refreshButton->setEnabled(!m_loading && !m_syncing);
}

void HSStatScreen::notify(const QString &text, const QColor &colour, int milliseconds)
{
    // Without a navigator around the screen the message is dropped silently.
    if (vx::Navigator *nav = vx::Navigator::of(this))
        nav->showSnackBar(text, colour, milliseconds);
}

void HSStatScreen::loadUserInfo()
{
    m_user = vx::platform::Registry::get<vx::platform::Preferences>()
                 .getString(QStringLiteral("username"))
                 .value_or(QString());
    m_loading = false;
    showState();
}

void HSStatScreen::openTrend(hs::TrendScreen screen)
{
    if (vx::Navigator *nav = vx::Navigator::of(this))
        nav->push(hs::makeTrendScreen(screen));
}

// The public calls pass on a QPointer instead of running as member coroutines, which would keep a
// bare `this` across their waits and touch a deleted screen when resumed.
QCoro::Task<> HSStatScreen::setAndCalculateDateRange(QString period) { return setRange(Self(this), std::move(period)); }
QCoro::Task<> HSStatScreen::refreshData() { return refresh(Self(this)); }
QCoro::Task<> HSStatScreen::syncAllHistoryData() { return syncHistory(Self(this)); }

QCoro::Task<> HSStatScreen::open(Self self)
{
    // Used without a test because the constructor starts this task and it runs straight to here,
    // with the screen still alive. The user name has to be loaded first, as syncHistory later
    // hands it to the downloads.
    self->loadUserInfo();
    const QString period = self->m_period;
    co_await setRange(self, period);
}

QCoro::Task<> HSStatScreen::setRange(Self self, QString period)
{
    // refresh may pass a guard that is already empty, so the test belongs here as well as in
    // calculate.
    if (!self)
        co_return;
    self->m_period = period;
    // The bounds are taken from the clock on every call, so refreshing after midnight moves
    // "today" on to the new day.
    self->m_range = hs::statPeriod(period, vx::Clock::current().now());
    self->showState();
    co_await calculate(self);
}

QCoro::Task<> HSStatScreen::calculate(Self self)
{
    if (!self)
        co_return;
    self->m_loading = true;
    // The old figures are cleared together with the switch to the busy page, so they cannot be
    // read as belonging to the newly chosen period.
    self->m_figures = {};
    self->showState();
    const hs::StatPeriod range = self->m_range;
    // This local lives in the coroutine's frame and so stays valid for calculateStats even if the
    // screen is deleted meanwhile. Passing m_figures instead would leave a dangling reference.
    hs::StatFigures figures;
    try {
        co_await hs::calculateStats(range, figures);
    } catch (...) {
        // The failure is logged and goes no further. Whatever calculateStats had filled in by then
        // is shown below, and the run still adds to m_calculations.
        qCWarning(lcHotelStat).noquote() << "Error calculating stats: " + vx::describeError(std::current_exception());
    }
    if (!self)
        co_return;
    self->m_figures = figures;
    self->m_loading = false;
    ++self->m_calculations;
    self->showState();
}

QCoro::Task<> HSStatScreen::refresh(Self self)
{
    // The guard may be empty already; the empty period is then never used, since setRange returns
    // at once.
    const QString period = self ? self->m_period : QString();
    co_await setRange(self, period);
    if (self)
        self->notify(QStringLiteral("Đã cập nhật dữ liệu thành công"), StatSuccess, 2000);
}

QCoro::Task<> HSStatScreen::syncHistory(Self self)
{
    // Only one history download runs at a time per screen. The flag is set before the first wait,
    // so a second call finds it and returns without doing anything.
    if (!self || self->m_syncing)
        co_return;
    self->m_syncing = true;
    self->showState();
    const QString user = self->m_user;

    // Guarded separately from the screen, because the navigator is used again after the download
    // and may have gone by then.
    QPointer<vx::Navigator> nav = vx::Navigator::of(self);
    vx::RouteHandle progress;
    if (nav) {
        auto *dialog = new vx::ui::BarrierDialog(self);
        dialog->setObjectName(QStringLiteral("historyProgressDialog"));
        dialog->setDismissible(false);
        dialog->setMinimumWidth(360);
        auto *layout = new QVBoxLayout(dialog);
        auto *title = statLabel(QStringLiteral("📊 Đang đồng bộ lịch sử"), 18, true);
        title->setAlignment(Qt::AlignCenter);
        layout->addWidget(title);
        auto *bar = new QProgressBar(dialog);
        // An equal minimum and maximum of 0 turn the bar into a moving busy indicator without a
        // percentage, as no progress is reported.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        layout->addWidget(bar);
        auto *text = statLabel(QStringLiteral("Đang tải toàn bộ lịch sử đơn hàng và chi tiết..."), 14, false);
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        layout->addWidget(text);
        progress = nav->showDialog(dialog);
    }

    std::exception_ptr failure;
    QDateTime finished;
    try {
        finished = co_await hs::syncOrderHistory(user);
    } catch (...) {
        // Kept for later instead of being handled here, so that the dialog is closed on both
        // outcomes before anything is reported.
        failure = std::current_exception();
    }
    // Closed by its own handle: whatever opened over it stays. A screen
    // closed meanwhile leaves no modal dialog behind either.
    if (nav && !progress.isNull())
        nav->close(progress);
    if (failure) {
        const QString text = vx::describeError(failure);
        qCWarning(lcHotelStat).noquote() << "Error syncing history data: " + text;
        if (self)
            self->notify(QStringLiteral("Lỗi đồng bộ: ") + text, StatFailure, 3000);
    } else if (self) {
        // Read after the download, not before, so the recalculation uses the period selected now.
        // m_syncing stays set meanwhile, which keeps the history and refresh buttons disabled
        // until the new figures are in.
        const QString period = self->m_period;
        co_await setRange(self, period);
        if (self)
            self->notify(QStringLiteral("Đồng bộ lịch sử thành công lúc ") + finished.toString(QStringLiteral("HH:mm")),
                StatSuccess, 2000);
    }
    // Tested once more because the recalculation above waits too. Both outcomes arrive here, so a
    // failed download also releases the buttons for another try.
    if (!self)
        co_return;
    self->m_syncing = false;
    self->showState();
}
