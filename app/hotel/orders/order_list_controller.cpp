/*
 * Loads the orders for one of three kinds of order list, narrows them to what the user may see,
 * and carries out the approve, send, move and delete actions. start() settles the user name and
 * then loadOrders() fills m_allOrders, from which applyFilters() derives m_filteredOrders; a
 * status changed by an action goes through the same sort and filter again. The progress of an
 * action is kept apart from the order's own status, in m_statusMap and m_processing, and changed()
 * announces new state. The coroutines may outlive the controller, so they check a QPointer after a
 * wait before touching members. The user must be known before loadOrders(), because the visibility
 * rules compare with m_username.
 */
#include "hotel/orders/order_list_controller.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/backend_url.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/http.h"
#include "core/running_writes.h"
#include "core/settings.h"
#include "data/db_helper.h"
#include "data/table_lock.h"
#include "hotel/orders/order_palette.h"
#include "session/user_credentials.h"

Q_LOGGING_CATEGORY(lcHotelOrders, "vx.hotel.orders")

namespace vx::hotel {

using data::DonHangModel;

namespace {

// Progress codes held in m_statusMap, not order statuses. tickStatusTimer() keeps entries equal to
// Processing and drops the others, so a new code would count as finished there.
const QString Processing = QStringLiteral("processing");
const QString Success = QStringLiteral("success");
const QString Failed = QStringLiteral("error");
const QString LoadErrorPrefix = QStringLiteral("Lỗi tải dữ liệu: ");
const QString Refusal = QStringLiteral("Bạn không có quyền truy cập màn hình này");

// An absent field and an empty one both give "", so the callers compare without a separate null
// test.
QString lowerOrEmpty(const std::optional<QString> &text) { return text.value_or(QString()).toLower(); }

// The text of thoiGianDatHang serves as the branch key. It is trimmed before the lookup in
// m_branchUsers, so a key with outer spaces in that setting would not match.
QString trimmedBranch(const DonHangModel &order) { return order.thoiGianDatHang.value_or(QString()).trimmed(); }

// Gives the instant of an ISO text, or nothing when it is neither a date-time nor a date. A text
// that yields just a day counts from the start of that day in local time.
std::optional<QDateTime> parseIsoInstant(const QString &text)
{
    QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!at.isValid()) {
        const QDate day = QDate::fromString(text, Qt::ISODate);
        if (!day.isValid())
            return std::nullopt;
        at = day.startOfDay();
    }
    return at;
}

// The local write of a moved status; runs whether or not the list still exists.
QCoro::Task<bool> writeStatus(QString number, QString status)
{
    // Errors end here as a log line and false, so a failed local write never turns an action the
    // backend has already accepted into a failed one.
    try {
        // After a download of the orders under way has committed, not before.
        const vx::data::TableLock lock = co_await vx::data::lockTable(QStringLiteral("donhang"));
        co_await data::DBHelper::instance().updateDonHangStatus(number, status);
        co_return true;
    } catch (...) {
        qCWarning(lcHotelOrders).noquote()
            << "Error updating order status locally: " + describeError(std::current_exception());
        co_return false;
    }
}

QStringList settingList(const char *key) { return Settings::current().list(QString::fromLatin1(key)); }

// Reads a JSON object of branch to user names. A value may be a single string or an array: {"A":
// "u1", "B": ["u1", "u2"]} gives A one name and B two. A setting that is no object gives an empty
// map, which leaves no user with a branch.
QHash<QString, QStringList> settingBranchMap(const char *key)
{
    QHash<QString, QStringList> out;
    const QJsonObject map = Settings::current().value(QString::fromLatin1(key)).toObject();
    for (auto it = map.begin(); it != map.end(); ++it) {
        QStringList names;
        if (it.value().isString())
            names << it.value().toString();
        // toArray() on a string value is empty, so the name added just above is not added twice.
        for (const auto &name : it.value().toArray())
            names << name.toString();
        out.insert(it.key(), names);
    }
    return out;
}

} // namespace

// The permission lists are read once, here; a later change in the settings does not reach a
// controller that already exists. Lists that belong to another kind stay empty.
OrderListController::OrderListController(OrderListKind kind, QString givenUser, QObject *parent)
    : QObject(parent), m_kind(kind), m_givenUser(std::move(givenUser))
{
    using namespace order_setting;
    switch (m_kind) {
    case OrderListKind::Mine:
        m_listApprovers = settingList(ListApprovers);
        break;
    case OrderListKind::Daily:
        m_summaryUsers = settingList(DailySummaryUsers);
        m_statusMovers = settingList(DailyStatusMovers);
        m_firstUsers = settingList(DailyProcessingFirstUsers);
        m_branchUsers = settingBranchMap(DailyBranchUsers);
        break;
    case OrderListKind::Xnk:
        m_summaryUsers = settingList(XnkSummaryUsers);
        m_statusMovers = settingList(XnkStatusMovers);
        m_firstUsers = settingList(XnkForecastFirstUsers);
        m_branchUsers = settingBranchMap(XnkBranchUsers);
        break;
    }
}

OrderListController::~OrderListController() = default;

// The default window is the last 30 days. The bounds are set directly rather than through
// setDateRange(), since there is nothing to filter yet; loadOrders() applies them once the rows
// are in.
void OrderListController::start()
{
    const QDateTime now = Clock::current().now();
    m_startDate = now.addSecs(-30 * 24 * 3600);
    m_endDate = now;
    QCoro::connect(loadUserAndOrders(), this, [] {});
}

// The Mine list needs no permission because loadOrders() limits it to the user's own orders,
// except for list approvers. The other two kinds are open to the summary users from the settings.
bool OrderListController::accessAllowed() const { return m_kind == OrderListKind::Mine || holds(m_summaryUsers); }

// Ends the loading state with the refusal text. Orders loaded earlier are left in place, so the
// error message is what tells the two states apart.
void OrderListController::refuse()
{
    m_isLoading = false;
    m_errorMessage = Refusal;
    Q_EMIT changed();
}

QCoro::Task<> OrderListController::loadUserAndOrders()
{
    QPointer<OrderListController> self(this);
    try {
        // The name is settled once: m_userTaken is set after the lookup has succeeded, so a later
        // call tries again if the lookup threw, and otherwise goes straight to the access check.
        if (!m_userTaken) {
            // A name given to the constructor is ignored for Mine, which takes the user from the
            // stored credentials. The other kinds fall back to the credentials when the given name
            // is empty.
            QString user = m_kind == OrderListKind::Mine ? QString() : m_givenUser;
            if (user.isEmpty()) {
                UserCredentials *credentials = co_await UserCredentials::instance();
                if (!self)
                    co_return;
                user = credentials ? credentials->username() : QString();
            }
            // Lower case is the form the later comparisons expect: the creator is lowered before
            // it is compared, and names in the branch map are compared as they stand, so they must
            // be lower case in the settings to match.
            m_username = user.toLower();
            m_userTaken = true;
        }
        if (!accessAllowed()) {
            refuse();
            co_return;
        }
        co_await loadOrders();
    } catch (...) {
        // Mostly reached by a failing user lookup, since loadOrders() handles the errors of its
        // own loading. The text is taken before the self test so that the log line is written even
        // when the controller is gone.
        const QString text = describeError(std::current_exception());
        qCWarning(lcHotelOrders).noquote() << "Error loading data: " + text;
        if (!self)
            co_return;
        m_isLoading = false;
        m_errorMessage = LoadErrorPrefix + text;
        Q_EMIT changed();
    }
}

QCoro::Task<> OrderListController::loadOrders()
{
    // Checked again here because a reload can call this method without going through
    // loadUserAndOrders().
    if (!accessAllowed()) {
        refuse();
        co_return;
    }
    QPointer<OrderListController> self(this);
    m_isLoading = true;
    m_errorMessage.clear();
    Q_EMIT changed();
    try {
        QList<DonHangModel> rows;
        // When m_source is set it supplies the rows in place of the local database; the rules
        // below apply to both alike.
        if (m_source)
            rows = co_await m_source();
        else
            rows = co_await data::DBHelper::instance().getAllDonHang();
        if (!self)
            co_return;
        QList<DonHangModel> visible;
        // Worked out after the wait and once for the whole list. A list approver sees the orders
        // of all creators in Mine; other users see those whose nguoiTao equals m_username without
        // regard to case.
        const bool everyOrder = m_kind == OrderListKind::Mine && isListApprover();
        const QStringList shown = visibleStatuses();
        for (DonHangModel &order : rows) {
            bool keep = false;
            switch (m_kind) {
            case OrderListKind::Mine:
                keep = everyOrder || lowerOrEmpty(order.nguoiTao) == m_username;
                break;
            case OrderListKind::Daily:
                // Daily asks for two things: a visible status and a branch the user belongs to.
                // Xnk, below, asks for the status alone, so its branch rule matters later, when a
                // status move is offered.
                keep = shown.contains(statusKey(order)) && isUserAllowedToApproveOrder(order);
                break;
            case OrderListKind::Xnk:
                keep = shown.contains(statusKey(order));
                break;
            }
            if (keep)
                visible.append(std::move(order));
        }
        // The old list is replaced only now, after the rows have arrived and been chosen, so a
        // failed load leaves the previous orders in place.
        m_allOrders = std::move(visible);
        sortOrders();
        // Each load of Mine collapses the sections of the statuses it finds, including ones the
        // user had opened. Orders without a status add no section here.
        if (m_kind == OrderListKind::Mine) {
            for (const DonHangModel &order : m_allOrders) {
                const QString key = statusKey(order);
                if (!key.isEmpty())
                    m_collapsedSections.insert(key, true);
            }
        }
        m_filteredOrders = m_allOrders;
        m_isLoading = false;
        // A successful action leaves its number in m_processing, so the approval button stays busy
        // until this reload brings the fresh status. m_statusMap is not cleared here.
        m_processing.clear();
        // Also emits changed(), which is why the success path has no emit of its own. The loading
        // flag must be down before this call.
        applyFilters();
    } catch (...) {
        const QString text = describeError(std::current_exception());
        qCWarning(lcHotelOrders).noquote() << "Error loading orders: " + text;
        if (!self)
            co_return;
        m_isLoading = false;
        m_errorMessage = LoadErrorPrefix + text;
        Q_EMIT changed();
    }
}

// ---- status rules -------------------------------------------------------

QString OrderListController::statusKey(const DonHangModel &order) { return lowerOrEmpty(order.trangThai); }

bool OrderListController::isGroupOrder(const DonHangModel &order)
{
    return order.phuongThucGiaoHang.value_or(QString()).toUpper() == QLatin1String("VXGROUP");
}

// The status an order takes after an action, compared with exact case. ActionSend on "Chưa xong"
// gives "Gửi"; an approval of "Gửi" gives "Duyệt". Where no rule fits, the trimmed status comes
// back, so callers compare the result with the old text to decide on a local write. A status with
// outer spaces therefore counts as changed.
QString OrderListController::nextStatus(const QString &current, const QString &action)
{
    const QString status = current.trimmed();
    if (action == QString::fromUtf8(ActionSend)) {
        if (status == QStringLiteral("Chưa xong"))
            return QStringLiteral("Gửi");
        if (status == QStringLiteral("Xuất Nội bộ"))
            return QStringLiteral("Gửi Xuất Nội bộ");
    } else if (action == QString::fromUtf8(ActionApprove) || action == QString::fromUtf8(ActionQuickApprove)) {
        if (status == QStringLiteral("Gửi"))
            return QStringLiteral("Duyệt");
        if (status == QStringLiteral("Gửi Xuất Nội bộ"))
            return QStringLiteral("Xuất Nội bộ xong");
        if (status == QStringLiteral("Dự trù"))
            return QStringLiteral("Dự trù đã duyệt");
        if (status == QStringLiteral("XNK Đặt hàng"))
            return QStringLiteral("XNK Đặt hàng đã duyệt");
    }
    return status;
}

namespace {

// One row of a display table. The key must be in lower case, because the callers of lookOf() lower
// the status before an exact comparison.
struct StatusLook {
    const char *key;
    const char *name; // nullptr: shown unchanged
    QRgb colour;
};

// The same status can look different per kind: "Gửi" appears as "Chờ duyệt" in Mine and stays
// "Gửi" in Daily, both orange. The tables are static, so references to them and the pointers
// lookOf() returns stay valid after the call.
const QList<StatusLook> &looks(OrderListKind kind)
{
    static const QList<StatusLook> mine {{"gửi", "Chờ duyệt", palette::Orange},
        {"gửi xuất nội bộ", "Chờ duyệt (Nội bộ)", palette::Orange}, {"dự trù", "Chờ duyệt (Dự trù)", palette::Orange},
        {"chờ duyệt", "Đang xử lý", palette::Orange}, {"đã duyệt", "Đã duyệt", palette::Green}, {"đã giao", "Đã giao hàng", palette::Blue},
        {"đã huỷ", "Đã huỷ", palette::Red}};
    static const QList<StatusLook> daily {{"gửi", nullptr, palette::Orange}, {"gửi xuất nội bộ", nullptr, palette::Orange},
        {"chờ duyệt", nullptr, palette::Orange}, {"đã duyệt", nullptr, palette::Green}, {"đã giao", nullptr, palette::Blue},
        {"đã huỷ", nullptr, palette::Red}, {"duyệt", "Duyệt", palette::Grey}, {"cần xuất", "Cần xuất", palette::Grey},
        {"đang xử lý", "Đang xử lý", palette::Grey}, {"xuất nội bộ xong", "Xuất nội bộ xong", palette::Grey},
        {"hoàn thành", "Hoàn thành", palette::Grey}};
    static const QList<StatusLook> xnk {{"xnk đặt hàng", "XNK Đặt hàng", palette::Orange},
        {"xnk đặt hàng đã duyệt", "XNK Đặt hàng đã duyệt", palette::Green}, {"dự trù đã duyệt", "Dự trù đã duyệt", palette::Blue},
        {"dự trù", "Dự trù", palette::Purple}};
    switch (kind) {
    case OrderListKind::Mine:
        return mine;
    case OrderListKind::Daily:
        return daily;
    case OrderListKind::Xnk:
        return xnk;
    }
    return mine;
}

// Returns null for a status the kind's table does not list. Callers then show the text unchanged
// and in grey.
const StatusLook *lookOf(OrderListKind kind, const QString &key)
{
    for (const StatusLook &look : looks(kind))
        if (key == QString::fromUtf8(look.key))
            return &look;
    return nullptr;
}
} // namespace

// The text is lowered for the lookup alone; without a replacement name the status is shown in its
// original case.
QString OrderListController::statusDisplayName(const std::optional<QString> &status) const
{
    const QString text = status.value_or(QString());
    const StatusLook *look = lookOf(m_kind, text.toLower());
    return look && look->name ? QString::fromUtf8(look->name) : text;
}

QRgb OrderListController::statusColor(const std::optional<QString> &status) const
{
    if (!status)
        return palette::Grey;
    const StatusLook *look = lookOf(m_kind, status->toLower());
    return look ? look->colour : palette::Grey;
}

// The statuses that wait for approval, in lower case to match statusKey(). They drive the pending
// filter and, in Mine, decide whether the sheet offers an approval.
QStringList OrderListController::pendingStatuses() const
{
    if (m_kind == OrderListKind::Xnk)
        return {QStringLiteral("xnk đặt hàng")};
    if (m_kind == OrderListKind::Daily)
        return {QStringLiteral("gửi"), QStringLiteral("gửi xuất nội bộ")};
    return {QStringLiteral("gửi"), QStringLiteral("gửi xuất nội bộ"), QStringLiteral("dự trù")};
}

// The statuses a kind admits at all. loadOrders() drops other orders, and statusFilterOptions()
// offers no others. The empty list for Mine means no restriction, not that nothing is shown, so
// callers have to treat it apart.
QStringList OrderListController::visibleStatuses() const
{
    if (m_kind == OrderListKind::Daily)
        return {QStringLiteral("duyệt"), QStringLiteral("cần xuất"), QStringLiteral("đang xử lý"),
                QStringLiteral("xuất nội bộ xong"), QStringLiteral("hoàn thành")};
    if (m_kind == OrderListKind::Xnk)
        return {QStringLiteral("xnk đặt hàng"), QStringLiteral("xnk đặt hàng đã duyệt"),
                QStringLiteral("dự trù đã duyệt"), QStringLiteral("dự trù")};
    return {};
}

// The position of a status in the list's section order, smaller first. For Daily, "đang xử lý"
// ranks 0 for a user in m_firstUsers and 2 for the others. A status missing from the table gets
// 999 and sorts last, as "hoàn thành" does in Daily, which is visible but stands in neither table.
int OrderListController::rankOf(const QString &key) const
{
    QStringList table;
    switch (m_kind) {
    case OrderListKind::Mine:
        table = {QStringLiteral("gửi"), QStringLiteral("gửi xuất nội bộ"), QStringLiteral("dự trù"),
                 QStringLiteral("chờ duyệt"), QStringLiteral("đã duyệt"), QStringLiteral("đã giao"),
                 QStringLiteral("đã huỷ")};
        break;
    case OrderListKind::Daily:
        if (holds(m_firstUsers))
            table = {QStringLiteral("đang xử lý"), QStringLiteral("cần xuất"), QStringLiteral("xuất nội bộ xong"),
                     QStringLiteral("duyệt")};
        else
            table = {QStringLiteral("duyệt"), QStringLiteral("cần xuất"), QStringLiteral("đang xử lý"),
                     QStringLiteral("xuất nội bộ xong")};
        break;
    case OrderListKind::Xnk:
        if (holds(m_firstUsers))
            table = {QStringLiteral("dự trù"), QStringLiteral("xnk đặt hàng"), QStringLiteral("xnk đặt hàng đã duyệt"),
                     QStringLiteral("dự trù đã duyệt")};
        else
            table = {QStringLiteral("xnk đặt hàng"), QStringLiteral("xnk đặt hàng đã duyệt"),
                     QStringLiteral("dự trù đã duyệt"), QStringLiteral("dự trù")};
        break;
    }
    const int at = table.indexOf(key);
    return at < 0 ? 999 : at;
}

// Offers just the statuses that occur in the loaded orders. They come from m_allOrders, so
// choosing one filter does not remove the other choices. The stable sort keeps statuses of equal
// rank, such as several at 999, in order of first appearance.
QStringList OrderListController::statusFilterOptions() const
{
    QStringList keys;
    const QStringList own = m_kind == OrderListKind::Mine ? QStringList() : visibleStatuses();
    for (const DonHangModel &order : m_allOrders) {
        const QString key = statusKey(order);
        if (key.isEmpty() || keys.contains(key) || (!own.isEmpty() && !own.contains(key)))
            continue;
        keys.append(key);
    }
    std::stable_sort(keys.begin(), keys.end(), [this](const QString &a, const QString &b) { return rankOf(a) < rankOf(b); });
    return keys;
}

// Names are lowered before the duplicate test, so "An" and "an" make one entry. The lowered form
// is also what applyFilters() compares with.
QStringList OrderListController::agentFilterOptions() const
{
    QStringList names;
    for (const DonHangModel &order : m_allOrders) {
        const QString name = lowerOrEmpty(order.nguoiTao);
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

void OrderListController::setLoading(bool on)
{
    m_isLoading = on;
    Q_EMIT changed();
}

void OrderListController::sortOrders()
{
    // Ranks are gathered once per distinct status because rankOf() builds its table on each call,
    // and the comparison below runs many times.
    QHash<QString, int> ranks;
    for (const DonHangModel &order : m_allOrders) {
        const QString key = statusKey(order);
        if (!ranks.contains(key))
            ranks.insert(key, rankOf(key));
    }
    std::stable_sort(m_allOrders.begin(), m_allOrders.end(), [&](const DonHangModel &a, const DonHangModel &b) {
        const int ra = ranks.value(statusKey(a));
        const int rb = ranks.value(statusKey(b));
        if (ra != rb)
            return ra < rb;
        // Character-code order of the stamps, latest first; undated last.
        return b.thoiGianCapNhatMoiNhat.value_or(QString()) < a.thoiGianCapNhatMoiNhat.value_or(QString());
    });
}

// ---- permissions --------------------------------------------------------

bool OrderListController::isListApprover() const { return holds(m_listApprovers); }

bool OrderListController::isStatusMover() const { return holds(m_statusMovers); }

// The statuses from which a move may be offered. In Daily these are the same five as the visible
// ones, in another order; in Xnk only "xnk đặt hàng" can move, though four are visible.
QStringList OrderListController::movableStatuses() const
{
    switch (m_kind) {
    case OrderListKind::Daily:
        return {QStringLiteral("duyệt"), QStringLiteral("cần xuất"), QStringLiteral("đang xử lý"),
                QStringLiteral("hoàn thành"), QStringLiteral("xuất nội bộ xong")};
    case OrderListKind::Xnk:
        return {QStringLiteral("xnk đặt hàng")};
    case OrderListKind::Mine:
        break;
    }
    return {};
}

// Approval is offered in Mine alone, to a list approver, while the order still waits. The other
// kinds use sheetOffersStatusMove(), so the two offers never appear for the same list.
bool OrderListController::sheetOffersApproval(const DonHangModel &order) const
{
    return m_kind == OrderListKind::Mine && isListApprover() && pendingStatuses().contains(statusKey(order));
}

bool OrderListController::sheetOffersStatusMove(const DonHangModel &order) const
{
    return m_kind != OrderListKind::Mine && isStatusMover() && movableStatuses().contains(statusKey(order))
        && canUserApproveOrderLocation(order);
}

// Deleting is for the order's creator, and only in these six statuses. Being a list approver gives
// no right to delete another user's order.
bool OrderListController::canDeleteOrder(const DonHangModel &order) const
{
    static const QStringList deletable {QStringLiteral("chưa xong"), QStringLiteral("gửi"), QStringLiteral("duyệt"),
                                        QStringLiteral("xuất nội bộ"), QStringLiteral("gửi xuất nội bộ"),
                                        QStringLiteral("dự trù")};
    return lowerOrEmpty(order.nguoiTao) == m_username.toLower() && deletable.contains(statusKey(order));
}

// An order without a branch may be moved by any status mover. With a branch, the user must be
// listed under exactly that branch; a branch missing from the settings refuses.
bool OrderListController::canUserApproveOrderLocation(const DonHangModel &order) const
{
    const QString branch = trimmedBranch(order);
    if (branch.isEmpty())
        return true;
    return m_branchUsers.contains(branch) && m_branchUsers.value(branch).contains(m_username);
}

// Decides which orders the Daily list shows. Unlike canUserApproveOrderLocation(), an empty branch
// refuses here, so a Daily order without a branch stays hidden unless it is "xuất nội bộ xong",
// which passes before the branch is looked at.
bool OrderListController::isUserAllowedToApproveOrder(const DonHangModel &order) const
{
    const QString key = statusKey(order);
    if (m_kind == OrderListKind::Daily && key == QStringLiteral("xuất nội bộ xong"))
        return true;
    const QString branch = trimmedBranch(order);
    if (branch.isEmpty() || !m_branchUsers.value(branch).contains(m_username))
        return false;
    if (m_kind == OrderListKind::Daily)
        return visibleStatuses().contains(key); // the movable statuses are the visible ones
    return key == QStringLiteral("xnk đặt hàng");
}

// ---- filters ------------------------------------------------------------

void OrderListController::applyFilters()
{
    // Built afresh from m_allOrders on each call, so loosening a filter brings orders back. The
    // order of m_allOrders is kept, which is why sorting has to come first.
    QList<DonHangModel> out;
    out.reserve(m_allOrders.size());
    // The date test needs both bounds; with one missing no order is left out by date. The window
    // is a day wider at each end and excludes its edges: 1 May 10:00 to 31 May 10:00 admits orders
    // after 30 April 10:00 and before 1 June 10:00.
    const bool byDate = m_startDate && m_endDate;
    const QDateTime after = byDate ? m_startDate->addDays(-1) : QDateTime();
    const QDateTime before = byDate ? m_endDate->addDays(1) : QDateTime();
    const QString agent = m_selectedAgent ? m_selectedAgent->toLower() : QString();
    // Daily ignores a selected status here, so setting one changes nothing in its filtered list.
    const bool byStatus = m_selectedStatus && m_kind != OrderListKind::Daily;
    const QString status = byStatus ? m_selectedStatus->toLower() : QString();
    const QStringList pending = pendingStatuses();
    const QString query = m_search.toLower();
    for (const DonHangModel &order : m_allOrders) {
        if (byDate) {
            // While a date window is set, orders with no date or an unreadable one are left out.
            // They appear again once the window is cleared.
            if (!order.ngay)
                continue;
            const auto at = parseIsoInstant(*order.ngay);
            if (!at || !(*at > after && *at < before))
                continue;
        }
        if (m_selectedAgent && lowerOrEmpty(order.nguoiTao) != agent)
            continue;
        if (byStatus && statusKey(order) != status)
            continue;
        if (m_showPendingOnly && !pending.contains(statusKey(order)))
            continue;
        // The search is a case-insensitive part match on the number or the customer name; Mine
        // also looks in tenKhachHang2. The query is not trimmed, so a space typed at its end has
        // to match too.
        if (!query.isEmpty()) {
            const bool found = lowerOrEmpty(order.soPhieu).contains(query)
                || lowerOrEmpty(order.tenKhachHang).contains(query)
                || (m_kind == OrderListKind::Mine && lowerOrEmpty(order.tenKhachHang2).contains(query));
            if (!found)
                continue;
        }
        out.append(order);
    }
    m_filteredOrders = std::move(out);
    // Raised before changed() goes out, so a listener already reads the number that belongs to the
    // new list.
    ++m_generation;
    Q_EMIT changed();
}

bool OrderListController::isOwnOrder(const DonHangModel &order) const
{
    return lowerOrEmpty(order.nguoiTao) == m_username.toLower();
}

void OrderListController::setSearchText(const QString &text)
{
    m_search = text;
    applyFilters();
}

// Passing nothing for either bound turns the date filter off altogether, not just on that side.
void OrderListController::setDateRange(std::optional<QDateTime> start, std::optional<QDateTime> end)
{
    m_startDate = std::move(start);
    m_endDate = std::move(end);
    applyFilters();
}

void OrderListController::setSelectedAgent(std::optional<QString> agent)
{
    m_selectedAgent = std::move(agent);
    applyFilters();
}

void OrderListController::setSelectedStatus(std::optional<QString> status)
{
    m_selectedStatus = std::move(status);
    applyFilters();
}

void OrderListController::setShowPendingOnly(bool on)
{
    m_showPendingOnly = on;
    applyFilters();
}

void OrderListController::togglePendingFilter() { setShowPendingOnly(!m_showPendingOnly); }

// Removes the 30-day window from start() as well, so older and undated orders appear. The fields
// are reset directly instead of through their setters, so the list is rebuilt and announced once.
void OrderListController::clearFilters()
{
    m_startDate.reset();
    m_endDate.reset();
    m_showPendingOnly = false;
    m_selectedAgent.reset();
    m_selectedStatus.reset();
    m_search.clear();
    applyFilters();
}

void OrderListController::toggleViewMode()
{
    m_isTableView = !m_isTableView;
    Q_EMIT changed();
}

void OrderListController::setSectionCollapsed(const QString &key, bool collapsed)
{
    m_collapsedSections.insert(key, collapsed);
    Q_EMIT changed();
}

// ---- in-flight bookkeeping ---------------------------------------------

QString OrderListController::orderStatus(const QString &number) const
{
    // A plain search through a list of pairs; setStatus() keeps one entry per number, so the first
    // match is the only one. An empty result means that no action is recorded for the order.
    for (const auto &entry : m_statusMap)
        if (entry.first == number)
            return entry.second;
    return {};
}

// Replaces the entry of a number or appends it. It emits nothing, so the caller sends changed()
// once its other state is in place too.
void OrderListController::setStatus(const QString &number, const QString &value)
{
    for (auto &entry : m_statusMap) {
        if (entry.first == number) {
            entry.second = value;
            return;
        }
    }
    m_statusMap.append({number, value});
}

// Drops the recorded progress but leaves m_processing alone, so an order in that set still counts
// as being processed.
void OrderListController::removeOrderStatus(const QString &number)
{
    m_statusMap.removeIf([&](const auto &entry) { return entry.first == number; });
    Q_EMIT changed();
}

// inSet is false for a delete: the order is then recorded in m_statusMap, but its approval button
// does not turn to "Đang xử lý...".
void OrderListController::markProcessing(const QString &number, bool inSet)
{
    if (inSet)
        m_processing.insert(number);
    setStatus(number, Processing);
    Q_EMIT changed();
}

// Takes the number out of m_processing so that the button is usable again, while the error code
// stays in m_statusMap until a timer tick or removeOrderStatus() drops it.
void OrderListController::markFailed(const QString &number, bool inSet)
{
    setStatus(number, Failed);
    if (inSet)
        m_processing.remove(number);
    Q_EMIT changed();
}

// Any recorded code counts, success and error included, so the result is true until the entry is
// gone from m_statusMap and the number from m_processing.
bool OrderListController::isOrderBeingProcessed(const QString &number) const
{
    return m_processing.contains(number) || !orderStatus(number).isEmpty();
}

QString OrderListController::approvalButtonText(const QString &number, bool group) const
{
    if (m_processing.contains(number))
        return QStringLiteral("Đang xử lý...");
    return group ? QStringLiteral("Duyệt nhanh") : QStringLiteral("Duyệt đơn");
}

void OrderListController::startStatusTimer()
{
    // One timer serves all orders in progress; a second approval while it runs joins it.
    // tickStatusTimer() sets the pointer back to null, which lets the next approval start a new
    // one.
    if (m_statusTimer)
        return;
    m_statusTimer = new QTimer(this);
    m_statusTimer->setInterval(Delay::current().scaled(StatusRefreshInterval));
    connect(m_statusTimer, &QTimer::timeout, this, &OrderListController::tickStatusTimer);
    m_statusTimer->start();
}

// Finished entries last until the next tick. With one order processing and another successful, the
// tick drops the second and keeps running for the first; when that one ends too, the following
// tick empties the map and stops the timer.
void OrderListController::tickStatusTimer()
{
    m_statusMap.removeIf([](const auto &entry) { return entry.second != Processing; });
    if (m_statusMap.isEmpty() && m_statusTimer) {
        m_statusTimer->stop();
        // deleteLater() and not delete, because this slot runs inside the timer's own timeout
        // signal.
        m_statusTimer->deleteLater();
        m_statusTimer = nullptr;
    }
    Q_EMIT changed();
}

// ---- actions ------------------------------------------------------------

QCoro::Task<bool> OrderListController::approveOrder(QString number, QString key)
{
    // The approval and the local status after it.
    const RunningWrite running;
    QPointer<OrderListController> self(this);
    const bool mine = m_kind == OrderListKind::Mine;
    QString current;
    // The order is looked up in Mine alone, as only there is the next status worked out from the
    // current one. An unknown number ends the call before anything is marked or sent.
    if (mine) {
        const auto it = std::find_if(m_allOrders.cbegin(), m_allOrders.cend(),
                                     [&](const DonHangModel &o) { return o.soPhieu == number; });
        if (it == m_allOrders.cend()) {
            qCWarning(lcHotelOrders).noquote() << "Order not found: " + number;
            co_return false;
        }
        // Copied now, since a reload during the request may replace m_allOrders and leave the
        // iterator dangling.
        current = it->trangThai.value_or(QString());
    }
    // Marked before the request so that the view shows progress at once. Each way out below must
    // replace the code, or the timer would keep the entry and go on ticking.
    markProcessing(number, true);
    startStatusTimer();
    try {
        using namespace order_setting;
        // The settings are read inside the try: should one of these calls throw, the order is
        // marked as failed instead of staying in progress.
        const Settings &settings = Settings::current();
        const QString base = settings.requireText(QString::fromLatin1(AppBuilderUrl));
        const QString appId = settings.requireText(QString::fromLatin1(AppBuilderApplicationId));
        const QString accessKey = settings.requireText(QString::fromLatin1(AppBuilderAccessKey));
        const QString user = settings.requireText(QString::fromLatin1(AppBuilderUserName));
        const QString password = settings.requireText(QString::fromLatin1(AppBuilderPassword));
        // Mine sends the bare number; the other kinds append the key. Number "A12" with key "X"
        // gives "A12X" in the row's second field, while the first field keeps "A12".
        const QString rowValue = mine ? number : number + key;
        // ordered_json keeps the fields in the order they are inserted here; the plain json type
        // would sort them by name.
        nlohmann::ordered_json body;
        body["Action"] = "Edit";
        body["Properties"] = nlohmann::ordered_json {{"Locale", "en-US"},
            {"Location", "47.623098, -122.330184"}, {"Timezone", "SE Asia Standard Time"},
            {"UserSettings", nlohmann::ordered_json {{"Người dùng", user.toStdString()},
                                                     {"Mật khẩu", password.toStdString()}}}};
        nlohmann::ordered_json row;
        row["Số phiếu"] = number.toStdString();
        row["Phương thức giao hàng"] = rowValue.toStdString();
        body["Rows"] = nlohmann::ordered_json::array({row});

        http::Request request;
        request.method = "POST";
        request.url = http::join(base, "/api/v2/apps/" + http::encodeComponent(appId) + "/tables/DonHang/Action");
        request.headers = {{"Content-Type", "application/json"}, {"applicationAccessKey", accessKey.toUtf8()}};
        request.body = QByteArray::fromStdString(body.dump());
        request.timeout = Delay::current().scaled(ActionTimeout);
        const http::Response response = co_await http::send(std::move(request));
        // Any other code counts as a failure, other 2xx codes included, and the local status is
        // left as it was.
        if (response.status != 200) {
            qCWarning(lcHotelOrders).noquote() << "Error approving order: " + QString::number(response.status)
                    + ", " + response.text();
            if (self)
                self->markFailed(number, true);
            co_return false;
        }
        // Outside Mine the local status is not touched, and the approval shows up with the status
        // of a later load.
        if (mine) {
            const QString next = nextStatus(current, QString::fromUtf8(ActionApprove));
            if (next != current) {
                // With the controller gone there are no lists to update, but the database is still
                // written, so the next load shows the approved status. A failed local write is
                // logged and the approval still counts as done.
                if (self)
                    co_await self->updateOrderStatusLocally(number, next);
                else
                    co_await writeStatus(number, next);
            }
        }
        // Tested again because the local write above was another wait, during which the controller
        // may have been destroyed.
        if (self) {
            self->setStatus(number, Success);
            Q_EMIT self->changed();
        }
        co_return true;
    } catch (...) {
        qCWarning(lcHotelOrders).noquote()
            << "Exception approving order: " + describeError(std::current_exception());
        if (self)
            self->markFailed(number, true);
        co_return false;
    }
}

QCoro::Task<OrderActionOutcome> OrderListController::quickApproveGroupOrder(QString number)
{
    return runGetAction(GetAction::QuickApprove, std::move(number));
}

QCoro::Task<OrderActionOutcome> OrderListController::sendGroupOrder(QString number)
{
    return runGetAction(GetAction::Send, std::move(number));
}

QCoro::Task<OrderActionOutcome> OrderListController::deleteOrder(QString number)
{
    return runGetAction(GetAction::Delete, std::move(number));
}

QCoro::Task<OrderActionOutcome> OrderListController::quickApproveOrder(QString number)
{
    return runGetAction(GetAction::Move, std::move(number));
}

// Shared path of the four actions that are a GET on an address ending in the order number. ran
// stays false when the order is not in the list, which tells the caller that nothing was sent; a
// request that was sent and failed has ran true and ok false, with texts for the user.
QCoro::Task<OrderActionOutcome> OrderListController::runGetAction(GetAction action, QString number)
{
    // The action and the local status after it.
    const RunningWrite running;
    QPointer<OrderListController> self(this);
    OrderActionOutcome outcome;
    QString current;
    // Quick approve and send need the current status to work out the next one. Delete and move
    // work from the number alone, so they also run for an order no longer in the list.
    if (action == GetAction::QuickApprove || action == GetAction::Send) {
        const auto it = std::find_if(m_allOrders.cbegin(), m_allOrders.cend(),
                                     [&](const DonHangModel &o) { return o.soPhieu == number; });
        if (it == m_allOrders.cend()) {
            qCWarning(lcHotelOrders).noquote() << "Order not found: " + number;
            co_return outcome;
        }
        current = it->trangThai.value_or(QString());
    }
    outcome.ran = true;
    const bool inSet = action != GetAction::Delete;
    markProcessing(number, inSet);

    QByteArray path;
    QString failText, errorText, exceptionLine;
    // Move sets no failText or errorText, as its messages carry the status code or the error and
    // are put together below.
    switch (action) {
    case GetAction::QuickApprove:
        path = "/hoteldonhangduyet/";
        failText = QStringLiteral("Không thể duyệt nhanh đơn hàng. Vui lòng thử lại sau.");
        errorText = QStringLiteral("Không thể duyệt nhanh đơn hàng.");
        exceptionLine = QStringLiteral("Exception quick approving order: ");
        break;
    case GetAction::Send:
        path = "/hoteldonhanggui/";
        failText = QStringLiteral("Không thể gửi đơn hàng. Vui lòng thử lại sau.");
        errorText = QStringLiteral("Không thể gửi đơn hàng.");
        exceptionLine = QStringLiteral("Exception sending order: ");
        break;
    case GetAction::Delete:
        path = "/hoteldonhangxoa/";
        failText = QStringLiteral("Không thể xoá đơn hàng. Vui lòng thử lại sau.");
        errorText = QStringLiteral("Không thể xoá đơn hàng.");
        exceptionLine = QStringLiteral("Exception deleting order: ");
        break;
    case GetAction::Move:
        // The address for a move depends on the list: Daily has its own, while the other kinds use
        // the same one as quick approve.
        path = m_kind == OrderListKind::Daily ? "/hoteldonhangchuyen/" : "/hoteldonhangduyet/";
        exceptionLine = QStringLiteral("Exception updating order status: ");
        break;
    }
    const bool isDelete = action == GetAction::Delete;
    try {
        http::Request request;
        // The number becomes part of the path, so it is encoded: a "/" in it would otherwise split
        // the path.
        request.url = backendUrl(path + http::encodeComponent(number));
        request.timeout = Delay::current().scaled(ActionTimeout);
        // A GET that changes the order on the backend.
        request.write = true;
        // Taken before the request is moved into send(), because the log lines and the error
        // details still need it afterwards.
        const QString address = request.url.toString(QUrl::FullyEncoded);
        if (action != GetAction::Move)
            qCInfo(lcHotelOrders).noquote() << (isDelete ? "Sending delete request to: " : "Sending request to: ")
                    + address;
        const http::Response response = co_await http::send(std::move(request));
        if (action != GetAction::Move) {
            qCInfo(lcHotelOrders).noquote() << (isDelete ? "Delete response status code: " : "Response status code: ")
                    + QString::number(response.status);
            qCInfo(lcHotelOrders).noquote() << (isDelete ? "Delete response body: " : "Response body: ")
                    + response.text();
        }
        if (response.status != 200) {
            if (self)
                self->markFailed(number, inSet);
            outcome.title = QStringLiteral("Lỗi");
            if (action == GetAction::Move) {
                outcome.message = QStringLiteral("Không thể chuyển trạng thái đơn hàng. Vui lòng thử lại sau. [Mã lỗi: ")
                    + QString::number(response.status) + QStringLiteral("]");
            } else {
                outcome.message = failText;
                outcome.details = {QStringLiteral("URL: ") + address,
                                   QStringLiteral("Mã lỗi: ") + QString::number(response.status),
                                   QStringLiteral("Phản hồi: ") + response.text()};
            }
            co_return outcome;
        }
        outcome.ok = true;
        outcome.title = QStringLiteral("Thành công");
        if (action == GetAction::QuickApprove || action == GetAction::Send) {
            // For a quick approve "Gửi Xuất Nội bộ" becomes "Xuất Nội bộ xong"; for a send "Xuất
            // Nội bộ" becomes "Gửi Xuất Nội bộ". The outcome carries the result even when it
            // equals the old status.
            const QString next = nextStatus(
                current, QString::fromUtf8(action == GetAction::Send ? ActionSend : ActionQuickApprove));
            outcome.nextStatus = next;
            if (next != current) {
                if (self)
                    co_await self->updateOrderStatusLocally(number, next);
                else
                    co_await writeStatus(number, next);
            }
            outcome.message = (action == GetAction::Send
                                   ? QStringLiteral("Đơn hàng đã được gửi thành công và trạng thái đã được cập nhật thành ")
                                   : QStringLiteral("Đơn hàng đã được duyệt nhanh thành công và trạng thái đã được cập nhật thành "))
                + QLatin1Char('"') + next + QStringLiteral("\".");
        } else if (isDelete) {
            // The local row is not removed by a delete, so the order stays in the list until a
            // sync; the message tells the user so.
            outcome.message = QStringLiteral("Đơn hàng ") + number
                + QStringLiteral(" đã được xoá thành công.\n\nVui lòng nhấn đồng bộ ở trên để cập nhật danh sách.");
        } else {
            // A move does not change the local status either, because the new one is not worked
            // out here; the user is asked to refresh.
            outcome.message = QStringLiteral(
                "Đơn hàng đã được chuyển trạng thái thành công. Vui lòng làm mới hoặc đồng bộ lại để xem kết quả.");
        }
        // Set after the local write, so the success code appears together with the new status. The
        // number stays in m_processing until the next loadOrders(), except for a delete, which
        // never entered it.
        if (self) {
            self->setStatus(number, Success);
            Q_EMIT self->changed();
        }
        co_return outcome;
    } catch (...) {
        // Failures without a usable response end here. Move puts the error into the message
        // itself; the others give a fixed sentence and place the error in the details.
        const QString text = describeError(std::current_exception());
        qCWarning(lcHotelOrders).noquote() << exceptionLine + text;
        if (self)
            self->markFailed(number, inSet);
        outcome.title = QStringLiteral("Lỗi");
        if (action == GetAction::Move) {
            outcome.message = QStringLiteral("Không thể chuyển trạng thái đơn hàng. Lỗi: ") + text;
        } else {
            outcome.message = errorText;
            outcome.details = {QStringLiteral("Chi tiết lỗi: ") + text};
        }
        co_return outcome;
    }
}

// Writes the database first and changes the lists only when that worked, so the screen does not
// show a status the next load would take back.
QCoro::Task<> OrderListController::updateOrderStatusLocally(QString number, QString status)
{
    QPointer<OrderListController> self(this);
    const bool written = co_await writeStatus(number, status);
    if (!written || !self)
        co_return;
    const auto replaceFirst = [&](QList<DonHangModel> &list) {
        for (DonHangModel &order : list) {
            if (order.soPhieu == number) {
                order = order.copyWith(status);
                return;
            }
        }
    };
    replaceFirst(m_allOrders);
    replaceFirst(m_filteredOrders);
    // A new status can change the rank, so the list is sorted again before it is filtered. In
    // Mine, an order going from "Gửi" to "Duyệt" drops from rank 0 to 999 and moves to the end;
    // with the pending filter on it leaves the filtered list.
    sortOrders();
    applyFilters();
    qCInfo(lcHotelOrders).noquote() << "Successfully updated order " + number + " status to " + status;
}

} // namespace vx::hotel
