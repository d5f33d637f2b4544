/*
 * Fetches a user's attendance history, reduces it to this month's figures, counts waiting requests
 * and shows both on a hub page with buttons to other attendance pages. refreshHub does the
 * network, database and preference work without touching a widget and hands back one result, which
 * the screen copies into its members before redraw() shows them. The first show reuses the stored
 * figures if they date from today and otherwise starts a refresh; the header button and a wheel
 * pull at the top start one too. Permissions must be read before the layout is built, as they
 * decide which buttons exist.
 */
#include "attendance/chamcong2.h"

#include <QGridLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "attendance/attendance_settings.h"
#include "attendance/attendance_widgets.h"
#include "attendance/chamcong_backend.h"
#include "attendance/chamcong_requests.h"
#include "attendance/chamcongduyet.h"
#include "attendance/chamcongthang.h"
#include "attendance/chamcongvang.h"
#include "attendance/chamlaixe.h"
#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "core/number_text.h"
#include "core/prefs.h"
#include "core/settings.h"
#include "data/db_helper.h"
#include "data/json_list.h"
#include "data/record_rules.h"
#include "session/http_client.h"
#include "platform/preferences.h"
#include "ui/busy_ring.h"
#include "ui/page_header.h"

using namespace vx::attendance;

namespace vx::attendance {

namespace {

// Puts the user name in the key so that several users on one device keep separate figures:
// "totalCong_" and "an" give "totalCong_an".
QString hubKey(const char *prefix, const QString &username)
{
    return QString::fromLatin1(prefix) + username;
}

// The writer in refreshHub and the readers in the screen must build the same keys from these
// prefixes. Changing one makes the values already stored under it unreachable.
constexpr auto HubLastRefresh = "lastRefresh_";
constexpr auto HubTotalCong = "totalCong_";
constexpr auto HubWorkDays = "totalWorkDays_";
constexpr auto HubLateMinutes = "totalLateMinutes_";

// A text field of a check-in day as the hub reads it: absent or null gives
// none, any other kind than text fails.
std::optional<QString> hubText(const QVariant &v, const char *key)
{
    if (vx::data::value::isNull(v))
        return std::nullopt;
    // monthFigures does not catch this. If it leaves the reader, the first catch in refreshHub
    // turns it into the error text, and the refresh gives no figures.
    if (!vx::data::value::isText(v))
        throw vx::FormatError(QStringLiteral("%1 is not a text").arg(QLatin1String(key)));
    return v.toString();
}

} // namespace

// Adds up the records whose user matches and whose day text starts with the month. For "2024-05",
// a day of "2024-05-03" counts and "2024-04-30" is skipped. A body with no match gives the default
// figures.
MonthFigures monthFigures(const QByteArray &body, const QString &username, const QString &month)
{
    // Each add() returns the index by which the callback later asks for that field, so the fields
    // are registered before reading starts.
    vx::data::json::KeyPlan plan;
    const int ngay = plan.add(QStringLiteral("Ngay"));
    const int user = plan.add(QStringLiteral("NguoiDung"));
    const int cong = plan.add(QStringLiteral("TongCongNgay"));
    const int late = plan.add(QStringLiteral("TongDiMuonNgay"));
    MonthFigures out;
    vx::data::json::readObjects(body, plan, [&](qsizetype, const vx::data::json::ObjectView &o) {
        const std::optional<QString> day = hubText(o.value(ngay), "Ngay");
        const std::optional<QString> who = hubText(o.value(user), "NguoiDung");
        // The test for a missing day comes first because the next one dereferences it. A missing
        // user compares unequal to every name, even an empty one, so such a record is skipped.
        if (!day || !day->startsWith(month) || who != username)
            return;
        // Counted before the amounts are read, so a day with a null or unreadable amount is still
        // a work day.
        ++out.workDays;
        // Null adds nothing and is not logged. Text that does not parse is logged and loses just
        // this amount, unlike a day or user of the wrong kind, which throws.
        if (!vx::data::value::isNull(o.value(cong))) {
            const QString text = vx::data::value::textForm(o.value(cong));
            if (const auto v = vx::data::value::parseDecimal(text))
                out.totalCong += *v;
            else
                qCInfo(lcAttendance).noquote()
                    << "Error parsing TongCongNgay: not a number: " + text;
        }
        if (!vx::data::value::isNull(o.value(late))) {
            const QString text = vx::data::value::textForm(o.value(late));
            if (const auto v = vx::data::value::parseWholeNumber(text))
                out.lateMinutes += *v;
            else
                qCInfo(lcAttendance).noquote()
                    << "Error parsing TongDiMuonNgay: not a whole number: " + text;
        }
    });
    return out;
}

// Works in stages of falling importance: a failure to get or read the history ends the refresh,
// while failed counts or a failed store are logged and the rest is still returned. The name is
// taken by value so that it lives in the coroutine's frame, whatever happens to the caller.
QCoro::Task<HubRefresh> refreshHub(QString username)
{
    HubRefresh out;
    try {
        // Fixed before the first wait, so a refresh that runs past midnight at a month's end still
        // sums the month in which it began.
        const QString month = vx::Clock::current().now().date().toString(QStringLiteral("yyyy-MM"));
        const QUrl url = backendUrl(path::History, { username });
        const vx::http::Response response = co_await AuthenticatedHttpClient::get(url);
        out.status = response.status;
        // Leaves the error text empty; the caller recognises this case by the status alone.
        if (response.status != 200)
            co_return out;
        // Still inside the try, so a body that cannot be read sets the error although the status
        // is already 200. Callers must therefore check the error before the status.
        out.figures = monthFigures(response.body, username, month);
    } catch (...) {
        out.error = vx::describeError(std::current_exception());
        qCInfo(lcAttendance).noquote() << "Error loading user stats: " + out.error;
        co_return out;
    }

    // Awaited before the queries below, so that they run after the download has ended.
    co_await downloadRequests(username);

    // An empty slot means the count could not be found, which is not the same as zero. The screen
    // keeps its former number for such a slot.
    std::array<std::optional<qint64>, HubCountSize> counts;
    auto &db = vx::data::DBHelper::instance();
    try {
        // Both lists are fetched before any slot is filled, so if either query throws, all six
        // request counts stay empty together.
        const QList<ChamCongVangNghiTcaModel> toApprove
            = co_await db.getChamCongVangNghiTcaByNguoiDuyet(username);
        const QList<ChamCongVangNghiTcaModel> own
            = co_await db.getChamCongVangNghiTcaByNguoiDung(username);
        // The order here must match the order of the count indexes, because k is added to the
        // first index of each group. With k = 1, the second kind goes to VangToApprove + 1 and
        // OwnVang + 1.
        const QString kinds[] = { requestKind(ChamCongScreenType::vang).phanLoai,
            requestKind(ChamCongScreenType::nghi).phanLoai,
            requestKind(ChamCongScreenType::tangCa).phanLoai };
        for (int k = 0; k < 3; ++k) {
            const auto waiting = [&](const ChamCongVangNghiTcaModel &r) {
                return r.trangThai == request::Waiting && r.phanLoai == kinds[k];
            };
            counts[size_t(VangToApprove + k)]
                = std::count_if(toApprove.begin(), toApprove.end(), waiting);
            counts[size_t(OwnVang + k)] = std::count_if(own.begin(), own.end(), waiting);
        }
    } catch (...) {
        qCInfo(lcAttendance).noquote()
            << "Error loading pending counts: " + vx::describeError(std::current_exception());
    }
    // Has its own try so that this count survives a failure of the request counts, and they
    // survive a failure here.
    try {
        counts[OwnUnapprovedCheckIns] = co_await db.getUnapprovedChamCongLSCount(username);
    } catch (...) {
        qCInfo(lcAttendance).noquote() << "Error loading unapproved ChamCongLS: "
                + vx::describeError(std::current_exception());
    }
    out.counts = counts;

    out.finishedAt = vx::Clock::current().now();
    // Storing is optional: a false result and an exception are both logged, and the fresh figures
    // are still returned. The month figures are stored, the counts are not.
    try {
        auto &store = vx::prefs::store();
        const bool stored = store.setString(hubKey(HubLastRefresh, username),
                                out.finishedAt.toString(Qt::ISODateWithMs))
            && store.setDouble(hubKey(HubTotalCong, username), out.figures.totalCong)
            && store.setInt(hubKey(HubWorkDays, username), out.figures.workDays)
            && store.setInt(hubKey(HubLateMinutes, username), out.figures.lateMinutes);
        if (!stored)
            qCInfo(lcAttendance) << "Could not store the month figures";
    } catch (...) {
        qCInfo(lcAttendance).noquote()
            << "Could not store the month figures: " + vx::describeError(std::current_exception());
    }
    co_return out;
}

} // namespace vx::attendance

// ------------------------------------------------------------ the screen

ChamCong2Screen::ChamCong2Screen(
    QString username, QString userRole, QString approverUsername, QWidget *parent)
    : QWidget(parent)
    , m_username(std::move(username))
    , m_userRole(std::move(userRole))
    , m_approverUsername(std::move(approverUsername))
{
    setObjectName(QStringLiteral("ChamCong2Screen"));
    // The order matters: buildLayout() reads the permission flags to choose the buttons, and
    // redraw() writes to labels that buildLayout() creates.
    _checkUserPermissions();
    buildLayout();
    redraw();
}

void ChamCong2Screen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Qt sends a show event each time the widget is shown again, so the flag limits the automatic
    // load to the first. It is set before the coroutine starts, as that may run at once.
    if (m_opened)
        return;
    m_opened = true;
    vx::detach(_checkAndLoadData());
}

// The result is kept for the life of the screen, since the buttons are built once. A later change
// of the settings shows up in a newly built screen.
void ChamCong2Screen::_checkUserPermissions()
{
    const vx::Settings &s = vx::Settings::current();
    m_drivers = s.list(QString::fromLatin1(setting::DriverManagerUsers)).contains(m_username);
    m_monthly = s.list(QString::fromLatin1(setting::MonthlySummaryUsers)).contains(m_username);
}

// Chooses between stored figures and a full refresh by calendar date, not by age. Figures stored
// at 23:50 are reloaded at 00:10, while those from 00:10 still serve at 23:50.
QCoro::Task<> ChamCong2Screen::_checkAndLoadData()
{
    const std::optional<QString> stored
        = vx::prefs::store().getString(QString::fromLatin1(HubLastRefresh) + m_username);
    if (stored) {
        const QDateTime at = QDateTime::fromString(*stored, Qt::ISODateWithMs);
        if (at.isValid()) {
            // Set even when the time is from an earlier day, so the last known refresh stays
            // available if the reload fails.
            m_lastRefresh = at;
            if (at.date() == vx::Clock::current().now().date()) {
                _loadCachedStats();
                co_return;
            }
        }
    }
    // Also reached when the stored time is absent or unreadable. No member is touched after this
    // wait, so the screen may be gone by then.
    co_await _loadUserStats();
}

// Runs once the stored time has proved to be from today. A missing value reads as 0, and the
// warning counts are left as they are.
void ChamCong2Screen::_loadCachedStats()
{
    const auto &store = vx::prefs::store();
    m_figures.totalCong
        = store.getDouble(QString::fromLatin1(HubTotalCong) + m_username).value_or(0.0);
    m_figures.workDays = store.getInt(QString::fromLatin1(HubWorkDays) + m_username).value_or(0);
    m_figures.lateMinutes
        = store.getInt(QString::fromLatin1(HubLateMinutes) + m_username).value_or(0);
    m_loading = false;
    redraw();
}

// Runs one refresh and applies its result. Several may overlap, from the first show, the button
// and the wheel, so they are counted.
QCoro::Task<> ChamCong2Screen::_loadUserStats()
{
    // The screen can be destroyed while the refresh waits. This guard lives in the coroutine's
    // frame, so it can be tested afterwards without touching the screen.
    QPointer<ChamCong2Screen> self(this);
    m_loading = true;
    m_status = QStringLiteral("Đang tải thông tin...");
    ++m_refreshesRunning;
    // Shows the ring and the loading text before the wait begins.
    redraw();
    const HubRefresh result = co_await refreshHub(m_username);
    if (!self)
        co_return;
    --m_refreshesRunning;
    // The ring stays until the last refresh ends: with two running, the first to finish leaves 1
    // and m_loading stays true.
    m_loading = m_refreshesRunning > 0;
    // Comes before the status test because a body that failed to parse arrives with status 200 and
    // an error. In both failure cases the old figures and counts stay on show.
    if (!result.error.isEmpty()) {
        m_status = QStringLiteral("Lỗi: ") + result.error;
    } else if (result.status != 200) {
        m_status = QStringLiteral("Lỗi tải dữ liệu: %1").arg(result.status);
    } else {
        m_figures = result.figures;
        // Copies just the counts that were found. If a slot is empty and the screen showed 3, it
        // goes on showing 3 and does not drop to 0.
        if (result.counts)
            for (size_t i = 0; i < m_counts.size(); ++i)
                if ((*result.counts)[i])
                    m_counts[i] = *(*result.counts)[i];
        m_status.clear();
        m_lastRefresh = result.finishedAt;
    }
    // Counts failed refreshes as well as good ones, and goes up before redraw() so that listeners
    // to stateChanged see the new number.
    ++m_refreshesFinished;
    redraw();
}

// ------------------------------------------------------------ layout

void ChamCong2Screen::buildLayout()
{
    // Filled in by addPageHeader through its address; the scroll area is added to this layout
    // further down.
    QBoxLayout *body = nullptr;
    m_header = vx::ui::addPageHeader(this, m_username, &body);
    QToolButton *refresh = m_header->addAction(
        style()->standardIcon(QStyle::SP_BrowserReload), QStringLiteral("Làm mới"));
    refresh->setObjectName(QStringLiteral("hubRefresh"));
    connect(refresh, &QToolButton::clicked, this, [this] { vx::detach(_loadUserStats()); });

    QPalette page = palette();
    page.setColor(QPalette::Window, QColor(0xF5, 0xF5, 0xF5));
    setPalette(page);
    // A plain widget does not paint its palette's window colour by itself, so the fill is switched
    // on here and for the scrolled content.
    setAutoFillBackground(true);

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Wheel events reach the viewport rather than the scroll area, so eventFilter() has to watch
    // it. m_scroll is already set by then, which the filter relies on.
    m_scroll->viewport()->installEventFilter(this);
    // Needs no parent here, as setWidget() makes the scroll area its owner.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("hubContent"));
    content->setAutoFillBackground(true);
    content->setPalette(page);
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(12);
    m_scroll->setWidget(content);
    body->addWidget(m_scroll, 1);

    // Who the user reports to.
    m_deptCard = look::card(content, QStringLiteral("hubDept"));
    auto *dept = new QVBoxLayout(m_deptCard);
    dept->setContentsMargins(14, 10, 14, 10);
    m_deptRole = look::label(QStringLiteral("Phòng ban: ") + m_userRole, m_deptCard, 14, true);
    m_deptRole->setObjectName(QStringLiteral("hubRole"));
    m_deptApprover = look::label(QStringLiteral("Quản lý: ") + m_approverUsername, m_deptCard, 14);
    m_deptApprover->setObjectName(QStringLiteral("hubApprover"));
    dept->addWidget(m_deptRole);
    dept->addWidget(m_deptApprover);
    col->addWidget(m_deptCard);

    // This month's figures.
    auto *figures = look::card(content, QStringLiteral("hubFigures"));
    auto *figuresCol = new QVBoxLayout(figures);
    figuresCol->setContentsMargins(14, 12, 14, 12);
    m_figuresRing = new vx::ui::BusyRing(28, figures);
    figuresCol->addWidget(m_figuresRing, 0, Qt::AlignHCenter);
    // Holds all the figures in one container so that redraw() can swap them with the ring in a
    // single step.
    m_figuresBody = new QWidget(figures);
    auto *fb = new QVBoxLayout(m_figuresBody);
    fb->setContentsMargins(0, 0, 0, 0);
    fb->addWidget(look::label(QStringLiteral("Thống kê tháng này"), m_figuresBody, 17, true));
    auto *note = look::colouredLabel(
        QStringLiteral("Đã có mục mới Lịch sử của tôi bên dưới, có thể tải lịch sử chấm và tính "
                       "công theo tháng (chính xác nhất)"),
        m_figuresBody, look::Blue, 12);
    note->setWordWrap(true);
    fb->addWidget(note);
    auto *stats = new QHBoxLayout;
    // Takes the label pointer by reference and so sets the member itself. The text stays empty
    // until redraw() fills it.
    auto statItem = [&](const QString &icon, QLabel *&value, const char *name,
                        const QString &caption, const QColor &colour) {
        auto *c = new QVBoxLayout;
        c->setSpacing(2);
        c->addWidget(look::colouredLabel(icon, m_figuresBody, colour, 24), 0, Qt::AlignHCenter);
        value = look::colouredLabel(QString(), m_figuresBody, colour, 20, true);
        value->setObjectName(QString::fromLatin1(name));
        c->addWidget(value, 0, Qt::AlignHCenter);
        c->addWidget(look::label(caption, m_figuresBody, 12), 0, Qt::AlignHCenter);
        stats->addLayout(c, 1);
    };
    statItem(
        QStringLiteral("📊"), m_totalCong, "hubTotalCong", QStringLiteral("Tổng công"), look::Blue);
    statItem(
        QStringLiteral("📅"), m_workDays, "hubWorkDays", QStringLiteral("Ngày làm"), look::Green);
    statItem(QStringLiteral("⏰"), m_lateMinutes, "hubLateMinutes", QStringLiteral("Phút muộn"),
        look::Orange);
    fb->addLayout(stats);
    figuresCol->addWidget(m_figuresBody);
    col->addWidget(figures);

    col->addWidget(look::label(QStringLiteral("Chức năng"), content, 17, true));

    // The warnings.
    m_warnings = look::card(content, QStringLiteral("hubWarnings"));
    auto *warn = new QVBoxLayout(m_warnings);
    warn->setContentsMargins(14, 10, 14, 10);
    warn->addWidget(look::label(QStringLiteral("Thông báo"), m_warnings, 15, true));
    // Row i describes m_counts[i], so the rows must follow the index order that refreshHub fills.
    // A new count needs its row here, or its text pointer would be null.
    const struct {
        const char *text;
        const char *icon;
        QColor colour;
    } lines[HubCountSize] = {
        { " lượt báo vắng cần bạn duyệt", "⚠", look::Red },
        { " lượt báo nghỉ cần bạn duyệt", "⚠", look::Amber },
        { " lượt báo tăng ca cần bạn duyệt", "⚠", look::Green },
        { " lượt báo vắng của bạn chưa duyệt", "⏳", look::Red },
        { " lượt báo nghỉ của bạn chưa duyệt", "⏳", look::Amber },
        { " lượt báo tăng ca của bạn chưa duyệt", "⏳", look::Green },
        { " lượt chấm bất thường chưa duyệt", "⚠", look::Purple },
    };
    for (int i = 0; i < HubCountSize; ++i) {
        QLabel *line = look::colouredLabel(QString(), m_warnings, lines[i].colour, 14);
        line->setObjectName(QStringLiteral("hubWarning%1").arg(i));
        // Kept as properties so that redraw() can rebuild the line around a new number. The text
        // begins with a space, giving for example "⚠ 3 lượt báo vắng cần bạn duyệt".
        line->setProperty("hubText", QString::fromUtf8(lines[i].text));
        line->setProperty("hubIcon", QString::fromUtf8(lines[i].icon));
        warn->addWidget(line);
        m_warningLines[size_t(i)] = line;
    }
    col->addWidget(m_warnings);

    // The buttons.
    auto *gridHolder = new QWidget(content);
    // Must exist before the first addFunctionButton(), which takes the button's parent and cell
    // from it.
    m_grid = new QGridLayout(gridHolder);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(8);
    for (int c = 0; c < 4; ++c)
        m_grid->setColumnStretch(c, 1);
    // Local copies let the page factories capture plain values instead of the screen.
    const QString u = m_username, role = m_userRole, approver = m_approverUsername;
    const auto requestScreen = [u, role, approver](ChamCongScreenType type) {
        return [=]() -> QWidget * { return new ChamCongRequestScreen(u, role, approver, type); };
    };
    addFunctionButton(QStringLiteral("🚫"), QStringLiteral("Báo/duyệt\nVắng"), look::Red,
        requestScreen(ChamCongScreenType::vang));
    addFunctionButton(QStringLiteral("🏖"), QStringLiteral("Báo/duyệt\nNghỉ"), look::Amber,
        requestScreen(ChamCongScreenType::nghi));
    addFunctionButton(QStringLiteral("⏱"), QStringLiteral("Báo/duyệt\nTăng ca"), look::Green,
        requestScreen(ChamCongScreenType::tangCa));
    addFunctionButton(QStringLiteral("✅"), QStringLiteral("Duyệt chấm\nBất thường"), look::Purple,
        [u]() -> QWidget * { return new ChamCongDuyetScreen(u); });
    addFunctionButton(QStringLiteral("📜"), QStringLiteral("Lịch sử của tôi\n(NVVP)"), look::Blue,
        [u]() -> QWidget * { return new ChamCongThang2Screen(u); });
    // The optional buttons come last so that the first five keep their places. With the monthly
    // one alone, it takes index 5; with both, it takes 6.
    if (m_drivers)
        addFunctionButton(QStringLiteral("🚗"), QStringLiteral("Lái xe/ Kỹ thuật"), look::Blue,
            [u]() -> QWidget * { return new ChamLaiXeScreen(u); });
    if (m_monthly)
        addFunctionButton(QStringLiteral("📈"), QStringLiteral("Tổng hợp tháng"), look::Blue,
            [u]() -> QWidget * { return new ChamCongThangScreen(u); });
    col->addWidget(gridHolder);

    m_statusLabel = look::label(QString(), content, 14, true);
    m_statusLabel->setObjectName(QStringLiteral("hubStatus"));
    m_statusLabel->setWordWrap(true);
    col->addWidget(m_statusLabel);
    col->addStretch(1);
}

// Adds the next button in a grid four wide. Index 5, for example, lands in row 1, column 1.
void ChamCong2Screen::addFunctionButton(const QString &icon, const QString &label,
    const QColor &colour, std::function<QWidget *()> make)
{
    // Read before the label is appended, so the first button gets index 0.
    const int index = int(m_buttonLabels.size());
    m_buttonLabels << label;
    auto *button = new QToolButton(m_grid->parentWidget());
    button->setObjectName(QStringLiteral("hubButton%1").arg(index));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setText(icon + u'\n' + label);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    button->setMinimumHeight(92);
    QFont f = button->font();
    f.setPixelSize(12);
    f.setBold(true);
    button->setFont(f);
    // The same colour at alpha 28 of 255 gives a pale background, while the text and border use it
    // in full.
    QColor soft = colour;
    soft.setAlpha(28);
    button->setStyleSheet(
        QStringLiteral("QToolButton { color: %1; background: rgba(%2,%3,%4,%5);"
                       " border: 1px solid %1; border-radius: 10px; padding: 6px; }")
            .arg(look::css(colour))
            .arg(soft.red())
            .arg(soft.green())
            .arg(soft.blue())
            .arg(soft.alpha()));
    // The factory runs at each click, so every visit gets a new page and none is built beforehand.
    connect(button, &QToolButton::clicked, this, [this, make] { open(make()); });
    m_grid->addWidget(button, index / 4, index % 4);
}

// Takes charge of a page that has no parent yet: it goes to the navigator if there is one, and is
// otherwise deleted here so that it does not leak.
void ChamCong2Screen::open(QWidget *page)
{
    if (vx::Navigator *nav = vx::Navigator::of(this))
        nav->push(page);
    else
        delete page;
}

QStringList ChamCong2Screen::buttonLabels() const
{
    return m_buttonLabels;
}

// Sets every changing widget from the members alone, so it can be called after any change and
// repeated without harm.
void ChamCong2Screen::redraw()
{
    m_deptCard->setVisible(!m_userRole.isEmpty() || !m_approverUsername.isEmpty());
    m_deptRole->setVisible(!m_userRole.isEmpty());
    m_deptApprover->setVisible(!m_approverUsername.isEmpty());

    m_figuresRing->setVisible(m_loading);
    m_figuresBody->setVisible(!m_loading);
    m_totalCong->setText(vx::numtext::oneDecimalText(m_figures.totalCong));
    m_workDays->setText(QString::number(m_figures.workDays));
    m_lateMinutes->setText(QString::number(m_figures.lateMinutes));

    bool any = false;
    for (size_t i = 0; i < m_counts.size(); ++i) {
        QLabel *line = m_warningLines[i];
        // A line with a count of 0 is hidden, and the whole card goes when no line is left.
        line->setVisible(m_counts[i] > 0);
        line->setText(line->property("hubIcon").toString() + u' ' + QString::number(m_counts[i])
            + line->property("hubText").toString());
        any = any || m_counts[i] > 0;
    }
    m_warnings->setVisible(any);

    m_statusLabel->setVisible(!m_status.isEmpty());
    m_statusLabel->setText(m_status);
    // The colour depends on the wording: both failure messages contain "Lỗi" and turn red, and any
    // other status is green. A new error text needs that word too.
    m_statusLabel->setStyleSheet(
        QStringLiteral("color: %1;")
            .arg(look::css(m_status.contains(QStringLiteral("Lỗi")) ? look::Red : look::Green)));
    // Sent last, so listeners find the widgets already up to date.
    Q_EMIT stateChanged();
}

bool ChamCong2Screen::eventFilter(QObject *watched, QEvent *event)
{
    // Pulling the page down past its top refreshes.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        QScrollBar *bar = m_scroll->verticalScrollBar();
        // A positive delta means scrolling up. If the page is too short to scroll, the bar rests
        // at its minimum, so any upward turn refreshes.
        if (wheel->angleDelta().y() > 0 && bar->value() == bar->minimum()) {
            vx::detach(_loadUserStats());
            // Consumes the event, as there is nothing above to scroll to. Other events go on to
            // the base class.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
