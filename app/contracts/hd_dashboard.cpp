/*
 * Shows the contract dashboard: a header and three tabs for the overview, the most recent
 * contracts and the expiring ones. The constructor builds the three pages empty and schedules one
 * load for the event loop. That load awaits four database reads in turn, and each read stores its
 * result in a member and rebuilds the page that shows it. The loading flag and the error text
 * decide whether the busy view, the error view or the pages are visible. Every read can outlive
 * the widget, so each step after an await first checks that the dashboard still exists.
 */
#include "contracts/hd_dashboard.h"
#include "ui/plain_label.h"

#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "contracts/contract_format.h"
#include "contracts/contracts_log.h"
#include "contracts/hd_thang.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "data/db_helper.h"
#include "contracts/hd_state_views.h"
#include "ui/detail_section.h"
#include "ui/page_header.h"

using vx::contracts::ContractFormat;
using vx::contracts::PeriodFigures;

namespace vx::contracts {

// Groups the contracts by the period taken from their month and sums each group in one pass. A
// contract without a readable period is logged and left out, so the counts here can add up to less
// than the number of contracts. With no contracts the result is empty.
QList<PeriodFigures> periodFiguresOf(const QList<LinkHopDongModel> &contracts)
{
    QList<PeriodFigures> out;
    for (const LinkHopDongModel &c : contracts) {
        const QString period = ContractFormat::_extractPeriodFromThang(c.thang);
        if (period.isEmpty()) {
            qCWarning(lcContracts).noquote()
                << "No period in the contract month" << c.thang.value_or(QStringLiteral("null"));
            continue;
        }
        // The search is linear over the periods found so far, which keeps the list in order of
        // first appearance until the sort below.
        auto found = std::find_if(
            out.begin(), out.end(), [&](const PeriodFigures &f) { return f.period == period; });
        if (found == out.end()) {
            out.append(PeriodFigures { .period = period });
            // Appending may move the list's storage, which makes the old iterator invalid, so it
            // is taken again from the new end before the sums touch it.
            found = out.end() - 1;
        }
        found->contractCount += 1;
        found->totalRevenue += ContractFormat::revenueOf(c);
        found->totalCosts += ContractFormat::_calculateTotalCosts(c);
        // Taken anew from the running sums after each contract, so it is right whenever the loop
        // ends. Revenues of 100 and 50 with costs of 30 and 70 give 70 after the first contract
        // and 50 after the second.
        found->netProfit = found->totalRevenue - found->totalCosts;
    }
    // Descending by the period's text, not by a parsed date, so the order is right only as long as
    // the text form sorts like time.
    std::stable_sort(out.begin(), out.end(),
        [](const PeriodFigures &a, const PeriodFigures &b) { return a.period > b.period; });
    return out;
}

// Takes the list by value because it sorts in place; the caller's list keeps its order. The
// comparison uses the whole month text, not the period drawn from it.
QList<LinkHopDongModel> recentContractsOf(QList<LinkHopDongModel> contracts)
{
    std::stable_sort(contracts.begin(), contracts.end(),
        [](const LinkHopDongModel &a, const LinkHopDongModel &b) {
            // A missing month counts as an empty text, which is smaller than any other, so such
            // contracts end up last. Contracts of the same month keep the order they came in.
            return a.thang.value_or(QString()) > b.thang.value_or(QString());
        });
    // With fewer than five contracts this returns what there is: three in, three out.
    return contracts.mid(0, 5);
}

} // namespace vx::contracts

namespace {

// Makes a titled white card and hands its layout back through `body`, so the caller can add rows
// under the heading. The layout belongs to the card and lives as long as it does. The caller still
// has to place the returned card in a column.
QFrame *hdCard(const QString &title, QWidget *parent, QVBoxLayout **body)
{
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("hdCard"));
    // The selector names the card itself; a bare rule would pass the border and the rounding on to
    // the labels inside.
    card->setStyleSheet(QStringLiteral(
        "QFrame#hdCard { background: white; border: 1px solid #E0E0E0; border-radius: 10px; }"));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(8);
    auto *heading = vx::ui::plainLabel(title, card);
    heading->setObjectName(QStringLiteral("hdCardTitle"));
    heading->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold; color: #024965;"));
    layout->addWidget(heading);
    *body = layout;
    return card;
}

// An empty style leaves the label with what it inherits. Wrapping is always on, so long names and
// addresses grow downwards instead of widening the page.
QLabel *hdText(const QString &text, QWidget *parent, const QString &style = QString())
{
    auto *label = vx::ui::plainLabel(text, parent);
    label->setWordWrap(true);
    if (!style.isEmpty())
        label->setStyleSheet(style);
    return label;
}

// The radius of 20 is half the fixed side of 40, which turns the square label into a circle.
// Changing the size means changing the radius with it.
QLabel *hdBadge(const QString &text, const QColor &colour, QWidget *parent)
{
    auto *badge = vx::ui::plainLabel(text, parent);
    badge->setObjectName(QStringLiteral("hdBadge"));
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(40, 40);
    badge->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 20px;"
                                        " font-weight: bold; font-size: 14px;")
                             .arg(colour.name()));
    return badge;
}

// A page's scrolling column, emptied and filled anew on each load.
QVBoxLayout *hdRefill(QScrollArea *area)
{
    // Made without a parent, since the scroll area takes ownership when the widget is set below.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("hdPageContent"));
    content->setAttribute(Qt::WA_StyledBackground, true);
    content->setStyleSheet(QStringLiteral("#hdPageContent { background: #F5F7FA; }"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    // Deletes the former content with everything in it, so no pointer into a page may be kept
    // across a rebuild. On the first call there is no content yet, and deleting the null pointer
    // does nothing.
    delete area->takeWidget();
    // The layout has to be on the content before this call; a layout added after it would leave
    // the content invisible in the scroll area.
    area->setWidget(content);
    return column;
}

QScrollArea *hdScrollPage(QWidget *parent)
{
    auto *area = new QScrollArea(parent);
    // Lets the content follow the width of the view, which the wrapping labels need in order to
    // break their lines.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    return area;
}

} // namespace

HDDashboard::HDDashboard(
    QString currentPeriod, QString nextPeriod, QString username, QString role, QWidget *parent)
    : QWidget(parent)
    , m_currentPeriod(std::move(currentPeriod))
    , m_nextPeriod(std::move(nextPeriod))
    , m_username(std::move(username))
    , m_role(std::move(role))
{
    setObjectName(QStringLiteral("HDDashboard"));
    QBoxLayout *body = nullptr;
    auto *header = vx::ui::addPageHeader(this, QStringLiteral("HD Dashboard"), &body);
    header->ensurePolished();
    header->setColors(ContractFormat::Accent, Qt::white);

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("hdTabs"));
    m_tabs->setExpanding(true);
    for (const QString &t :
        { QStringLiteral("Tổng quan"), QStringLiteral("Hợp đồng"), QStringLiteral("Cảnh báo") })
        m_tabs->addTab(t);
    m_tabs->setStyleSheet(
        QStringLiteral("QTabBar { background: #024965; }"
                       " QTabBar::tab { color: #B0C4CC; padding: 10px; font-size: 14px; }"
                       " QTabBar::tab:selected { color: white; border-bottom: 3px solid white; }"));
    body->addWidget(m_tabs);

    m_body = new QStackedWidget(this);
    body->addWidget(m_body, 1);
    const vx::contracts::StateViews views = vx::contracts::addStateViews(m_body,
        { QStringLiteral("hdErrorView"), QStringLiteral("hdErrorText"),
            QStringLiteral("hdRetryLoad"), QStringLiteral("font-size: 14px; color: #D32F2F;") });
    m_busy = views.busy;
    m_errorView = views.error;
    m_errorLabel = views.errorText;
    // Retry runs the whole load again, not just the part that failed. The load clears the old
    // error and brings the busy view back first.
    connect(views.retry, &QPushButton::clicked, this, [this] { vx::detach(_loadAllData()); });

    m_pages = new QStackedWidget(m_body);
    m_overview = hdScrollPage(m_pages);
    m_recentPage = hdScrollPage(m_pages);
    m_expiringPage = hdScrollPage(m_pages);
    // The pages must be added in the order of the tabs, because the tab's index is used directly
    // as the page's index further down.
    m_pages->addWidget(m_overview);
    m_pages->addWidget(m_recentPage);
    m_pages->addWidget(m_expiringPage);
    m_body->addWidget(m_pages);
    // Connected after the tabs were added, so the first tab's own change signal is missed. That
    // does no harm: the first page added is already the current one.
    connect(m_tabs, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);

    // Builds each page once without data, which needs the scroll areas from above. The loads later
    // replace these contents one page at a time.
    buildOverview();
    buildRecent();
    buildExpiring();
    qCInfo(lcContracts).noquote() << "HDDashboard: current period" << m_currentPeriod
                                  << "next period" << m_nextPeriod << "user" << m_username << "role"
                                  << m_role;
    // Has to come after all three views exist, since it picks one of them.
    showBody();
    // Loaded once the page is on its way to the screen, not while it is made.
    QTimer::singleShot(0, this, [this] { vx::detach(_loadAllData()); });
}

// Gives the view now on top of the stack: busy, error or the pages, as last chosen by showBody().
QWidget *HDDashboard::currentBody() const
{
    return m_body->currentWidget();
}

// Loading wins over an error, and an error wins over the pages. Call it after each change of the
// loading flag or the error text; nothing else switches the view.
void HDDashboard::showBody()
{
    if (m_loading)
        m_body->setCurrentWidget(m_busy);
    else if (!m_error.isEmpty())
        m_body->setCurrentWidget(m_errorView);
    else
        m_body->setCurrentWidget(m_pages);
    // Set in every case, so a cleared error also empties the label while that view is hidden.
    m_errorLabel->setText(m_error);
}

// Runs the four reads and goes on past a failing one, so the other parts still get their data.
// Only the first failure is reported. On success the last read ends the loading state; after a
// failure this method does it.
QCoro::Task<> HDDashboard::_loadAllData()
{
    // A guard held in the coroutine's own frame; it becomes null when the widget is deleted while
    // a read is pending.
    QPointer<HDDashboard> self(this);
    m_loading = true;
    m_error.clear();
    showBody();
    // The four reads run one after another: each is a short local query, and
    // each shows its own part as it arrives.
    QString failure;
    // The expiring contracts must stay last, because their loader clears the loading flag and
    // reveals the pages.
    for (int part = 0; part < 4; ++part) {
        try {
            if (part == 0)
                co_await _loadContractStats();
            else if (part == 1)
                co_await _loadTableCounts();
            else if (part == 2)
                co_await _loadRecentContracts();
            else
                co_await _loadExpiringContracts();
        } catch (...) {
            // Touches only a local variable, since the dashboard may already be gone when a read
            // throws; the check for that follows the catch.
            if (failure.isEmpty())
                failure = vx::describeError(std::current_exception());
        }
        if (!self)
            co_return;
    }
    // If an earlier part failed but the last one succeeded, the pages have just been chosen and
    // give way to the error view here. If the last one failed, the loading flag is still set and
    // would keep the busy view up without this.
    if (!failure.isEmpty()) {
        qCWarning(lcContracts).noquote() << "Error loading data:" << failure;
        m_error = QStringLiteral("Error loading data: ") + failure;
        m_loading = false;
        showBody();
    }
    // Sent after success and failure alike, so a listener learns that the load has ended, not that
    // it worked. A dashboard deleted meanwhile sends nothing.
    Q_EMIT loaded();
}

// Keeps only the figures per period, not the contracts. An exception from the read passes to
// _loadAllData() and leaves the former figures in place.
QCoro::Task<> HDDashboard::_loadContractStats()
{
    QPointer<HDDashboard> self(this);
    const QList<LinkHopDongModel> all
        = co_await vx::data::DBHelper::instance().getAllLinkHopDongs();
    if (!self)
        co_return;
    m_periods = vx::contracts::periodFiguresOf(all);
    // The overview holds both the period table and the record counts, so it is rebuilt whole here
    // and again when the counts arrive, each time from whatever both members hold.
    buildOverview();
}

QCoro::Task<> HDDashboard::_loadTableCounts()
{
    QPointer<HDDashboard> self(this);
    const auto counts = co_await vx::data::DBHelper::instance().getAllLinkTableCounts();
    if (!self)
        co_return;
    m_counts = counts;
    buildOverview();
}

// Reads all contracts itself instead of reusing the list of the statistics, so it does not depend
// on that part having succeeded.
QCoro::Task<> HDDashboard::_loadRecentContracts()
{
    QPointer<HDDashboard> self(this);
    const QList<LinkHopDongModel> all
        = co_await vx::data::DBHelper::instance().getAllLinkHopDongs();
    if (!self)
        co_return;
    m_recent = vx::contracts::recentContractsOf(all);
    buildRecent();
}

// Which contracts count as expiring, and their order, is up to the query; nothing is filtered or
// sorted here.
QCoro::Task<> HDDashboard::_loadExpiringContracts()
{
    QPointer<HDDashboard> self(this);
    const QList<LinkHopDongModel> expiring
        = co_await vx::data::DBHelper::instance().getExpiringContracts();
    if (!self)
        co_return;
    m_expiring = expiring;
    // Cleared before showBody(), which would otherwise choose the busy view again.
    m_loading = false;
    buildExpiring();
    showBody();
}

// Opens the month screen on the chosen period and passes the current and next ones along
// unchanged. Without a navigator around this widget the click does nothing.
void HDDashboard::openPeriod(const QString &period)
{
    if (vx::Navigator *nav = vx::Navigator::of(this))
        nav->push(new HDThangScreen(period, m_username, m_role, m_currentPeriod, m_nextPeriod));
}

// Fills the page with three cards: user details, figures per period and record counts. It reads
// only members, so it can run at any time once the scroll area exists, also before any data has
// arrived.
void HDDashboard::buildOverview()
{
    QVBoxLayout *column = hdRefill(m_overview);
    QWidget *content = m_overview->widget();

    // Reused for all three cards: each hdCard() call points it at the new card's layout, so rows
    // added afterwards land in the card made last.
    QVBoxLayout *card = nullptr;
    column->addWidget(hdCard(QStringLiteral("Thông tin người dùng"), content, &card));
    auto *info = new QGridLayout;
    const std::pair<QString, QString> rows[] = {
        { QStringLiteral("Tên đăng nhập"), m_username },
        { QStringLiteral("Vai trò"), m_role },
        { QStringLiteral("Kỳ hiện tại"), ContractFormat::_formatPeriod(m_currentPeriod) },
        { QStringLiteral("Kỳ tiếp theo"), ContractFormat::_formatPeriod(m_nextPeriod) },
    };
    int r = 0;
    for (const auto &[label, value] : rows) {
        info->addWidget(
            hdText(label + QLatin1Char(':'), content, QStringLiteral("color: #555;")), r, 0);
        auto *v = hdText(value, content, QStringLiteral("font-weight: bold;"));
        v->setObjectName(QStringLiteral("hdUserValue"));
        // The row number moves on only here, after the label in column 0 and the value in column 1
        // have used the same one.
        info->addWidget(v, r++, 1);
    }
    info->setColumnStretch(1, 1);
    card->addLayout(info);

    column->addWidget(hdCard(QStringLiteral("Thống kê theo kỳ"), content, &card));
    if (m_periods.isEmpty()) {
        card->addWidget(
            hdText(QStringLiteral("Không có dữ liệu"), content, QStringLiteral("color: #757575;")));
    } else {
        // The cells below are set by column number, so the order of the headers and those numbers
        // must change together.
        auto *table = new QTableWidget(int(m_periods.size()), 6, content);
        table->setObjectName(QStringLiteral("hdPeriodTable"));
        table->setHorizontalHeaderLabels({ QStringLiteral("Kỳ"), QStringLiteral("Thao tác"),
            QStringLiteral("Số HĐ"), QStringLiteral("Doanh thu"), QStringLiteral("Chi phí"),
            QStringLiteral("Lợi nhuận") });
        table->verticalHeader()->hide();
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->setSelectionMode(QAbstractItemView::NoSelection);
        for (int i = 0; i < m_periods.size(); ++i) {
            const PeriodFigures &f = m_periods[i];
            table->setItem(i, 0, new QTableWidgetItem(ContractFormat::_formatPeriod(f.period)));
            auto *view = new QPushButton(QStringLiteral("Xem"), table);
            view->setObjectName(QStringLiteral("hdViewPeriod"));
            view->setCursor(Qt::PointingHandCursor);
            // The button's handler captures this copy, because `f` refers into the list, which a
            // later load replaces.
            const QString period = f.period;
            connect(view, &QPushButton::clicked, this, [this, period] { openPeriod(period); });
            table->setCellWidget(i, 1, view);
            table->setItem(i, 2, new QTableWidgetItem(QString::number(f.contractCount)));
            table->setItem(
                i, 3, new QTableWidgetItem(ContractFormat::_formatCurrency(f.totalRevenue)));
            table->setItem(
                i, 4, new QTableWidgetItem(ContractFormat::_formatCurrency(f.totalCosts)));
            auto *profit = new QTableWidgetItem(ContractFormat::_formatCurrency(f.netProfit));
            QFont bold = profit->font();
            bold.setBold(true);
            profit->setFont(bold);
            profit->setForeground(ContractFormat::profitColor(f.netProfit));
            table->setItem(i, 5, profit);
        }
        table->resizeColumnsToContents();
        table->horizontalHeader()->setStretchLastSection(true);
        // Makes the table as tall as all its rows, so the page scrolls and not the table within
        // it. The hidden vertical header still knows the rows' total length. A header of 30, three
        // rows of 30 and a frame of 1 give 30 + 90 + 2 + 16 = 138.
        table->setFixedHeight(table->horizontalHeader()->height()
            + table->verticalHeader()->length() + 2 * table->frameWidth() + 16);
        card->addWidget(table);
    }

    column->addWidget(hdCard(QStringLiteral("Tổng số bản ghi"), content, &card));
    auto *tiles = new QGridLayout;
    // Pairs each tile's caption with the table name that the counts are looked up by; the order
    // here is the order on screen.
    const std::pair<QString, const char *> names[] = {
        { QStringLiteral("Hợp đồng"), "LinkHopDong" },
        { QStringLiteral("Vật tư"), "LinkVatTu" },
        { QStringLiteral("Định kỳ"), "LinkDinhKy" },
        { QStringLiteral("Lễ Tết TC"), "LinkLeTetTC" },
        { QStringLiteral("Phụ cấp"), "LinkPhuCap" },
        { QStringLiteral("Ngoại giao"), "LinkNgoaiGiao" },
        { QStringLiteral("Máy móc"), "LinkMayMoc" },
        { QStringLiteral("Lương"), "LinkLuong" },
    };
    int i = 0;
    for (const auto &[label, table] : names) {
        // Stays 0 when the counts have no entry for this table, which is also what the tiles show
        // before the counts are loaded.
        qint64 n = 0;
        for (const auto &[name, count] : m_counts)
            if (name == QLatin1String(table))
                n = count;
        auto *tile = new QFrame(content);
        tile->setObjectName(QStringLiteral("hdCountTile"));
        tile->setStyleSheet(
            QStringLiteral("QFrame#hdCountTile { background: #E8F1F4; border-radius: 8px; }"));
        auto *t = new QVBoxLayout(tile);
        t->addWidget(hdText(label, tile, QStringLiteral("color: #555;")));
        auto *value = hdText(QString::number(n), tile,
            QStringLiteral("font-size: 18px; font-weight: bold; color: #024965;"));
        value->setObjectName(QStringLiteral("hdCountValue"));
        t->addWidget(value);
        // Two tiles to a row: the sixth one, with i = 5, goes to row 2, column 1, both counted
        // from 0.
        tiles->addWidget(tile, i / 2, i % 2);
        ++i;
    }
    card->addLayout(tiles);
    column->addStretch(1);
}

// Lists the recent contracts in the order they are held, numbered from 1. Missing names, addresses
// and states get a substitute text, so an incomplete record still has its row.
void HDDashboard::buildRecent()
{
    QVBoxLayout *column = hdRefill(m_recentPage);
    QWidget *content = m_recentPage->widget();
    QVBoxLayout *card = nullptr;
    column->addWidget(hdCard(QStringLiteral("Hợp đồng gần đây"), content, &card));
    if (m_recent.isEmpty())
        card->addWidget(hdText(
            QStringLiteral("Không có hợp đồng nào"), content, QStringLiteral("color: #757575;")));
    for (int i = 0; i < m_recent.size(); ++i) {
        const LinkHopDongModel &c = m_recent[i];
        // A line goes above each entry but the first, so none trails after the last.
        if (i > 0) {
            auto *line = new QFrame(content);
            line->setFrameShape(QFrame::HLine);
            line->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
            card->addWidget(line);
        }
        auto *entry = new QWidget(content);
        entry->setObjectName(QStringLiteral("hdRecentEntry"));
        auto *row = new QHBoxLayout(entry);
        row->setContentsMargins(0, 4, 0, 4);
        row->addWidget(
            hdBadge(QString::number(i + 1), ContractFormat::Accent, entry), 0, Qt::AlignTop);
        auto *lines = new QVBoxLayout;
        lines->addWidget(hdText(c.tenHopDong.value_or(QStringLiteral("Không có tên")), entry,
            QStringLiteral("font-weight: bold; font-size: 14px;")));
        lines->addWidget(
            hdText(QStringLiteral("Địa chỉ: ") + c.diaChi.value_or(QStringLiteral("N/A")), entry));
        lines->addWidget(hdText(
            QStringLiteral("Doanh thu: ") + ContractFormat::_formatCurrency(c.doanhThuDangThucHien),
            entry));
        // The period is extracted from the month first, as for the statistics. A contract skipped
        // there for want of a period can still appear here, with an empty period passed on to the
        // formatter.
        lines->addWidget(hdText(QStringLiteral("Kỳ: ")
                + ContractFormat::_formatPeriod(ContractFormat::_extractPeriodFromThang(c.thang)),
            entry));
        row->addLayout(lines, 1);
        row->addWidget(new vx::ui::StatusChip(c.trangThai.value_or(QStringLiteral("N/A")),
                           ContractFormat::_getStatusColor(c.trangThai), entry),
            0, Qt::AlignTop);
        card->addWidget(entry);
    }
    column->addStretch(1);
}

// Lists the expiring contracts with the days left, computed at the time of building; the numbers
// do not move on until the page is built again.
void HDDashboard::buildExpiring()
{
    QVBoxLayout *column = hdRefill(m_expiringPage);
    QWidget *content = m_expiringPage->widget();
    QVBoxLayout *card = nullptr;
    column->addWidget(hdCard(QStringLiteral("Hợp đồng sắp hết hạn"), content, &card));
    if (m_expiring.isEmpty()) {
        auto *none = new QHBoxLayout;
        none->addWidget(hdText(
            QStringLiteral("✔"), content, QStringLiteral("color: #2E7D32; font-size: 22px;")));
        none->addWidget(hdText(QStringLiteral("Không có hợp đồng nào sắp hết hạn"), content), 1);
        card->addLayout(none);
    }
    for (int i = 0; i < m_expiring.size(); ++i) {
        const LinkHopDongModel &c = m_expiring[i];
        if (i > 0) {
            auto *line = new QFrame(content);
            line->setFrameShape(QFrame::HLine);
            line->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
            card->addWidget(line);
        }
        const int days = ContractFormat::_calculateDaysLeft(c.thoiHanKetthuc);
        // More than a week left is orange, the rest red: 8 days are orange, 7 are red, and so are
        // 0 or fewer. The badge, the days text and the clock share this colour.
        const QColor colour = days > 7 ? ContractFormat::Orange : ContractFormat::Red;
        auto *entry = new QWidget(content);
        entry->setObjectName(QStringLiteral("hdExpiringEntry"));
        // Keeps the number on the entry itself, so it can be read without parsing the label.
        entry->setProperty("daysLeft", days);
        auto *row = new QHBoxLayout(entry);
        row->setContentsMargins(0, 4, 0, 4);
        row->addWidget(hdBadge(QString::number(days), colour, entry), 0, Qt::AlignTop);
        auto *lines = new QVBoxLayout;
        lines->addWidget(hdText(c.tenHopDong.value_or(QStringLiteral("Không có tên")), entry,
            QStringLiteral("font-weight: bold; font-size: 14px;")));
        lines->addWidget(
            hdText(QStringLiteral("Địa chỉ: ") + c.diaChi.value_or(QStringLiteral("N/A")), entry));
        lines->addWidget(hdText(
            QStringLiteral("Hết hạn: ") + ContractFormat::_formatDate(c.thoiHanKetthuc), entry));
        auto *left = hdText(QStringLiteral("Còn %1 ngày").arg(days), entry,
            QStringLiteral("font-weight: bold; color: %1;").arg(colour.name()));
        left->setObjectName(QStringLiteral("hdDaysLeft"));
        lines->addWidget(left);
        row->addLayout(lines, 1);
        row->addWidget(hdText(QStringLiteral("⏰"), entry,
                           QStringLiteral("font-size: 20px; color: %1;").arg(colour.name())),
            0, Qt::AlignTop);
        card->addWidget(entry);
    }
    column->addStretch(1);
}
