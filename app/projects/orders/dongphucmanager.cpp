/*
 * Shows the uniform orders by month in a list whose months open and close, and lets an
 * administrator approve or reject an order. loadOrders() reads the local table into m_groups, and
 * redraw() turns these and the set of open months into card rows. A tap comes back as a card id,
 * which tapCard() resolves to a month to toggle or an order to show. A decision made in the
 * details dialog goes to the server, then into the local table, and then the list is loaded again.
 * The coroutines that use the widget check a QPointer after waiting, as the screen can close
 * meanwhile.
 */
#include "projects/orders/dongphucmanager.h"

#include <QApplication>
#include <QBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>

#include "core/detach.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "core/running_writes.h"
#include "data/db_helper.h"
#include "data/table_lock.h"
#include "projects/card_list.h"
#include "projects/orders/uniform_lines_view.h"
#include "projects/orders/uniform_widgets.h"
#include "session/user_credentials.h"
#include "ui/barrier_dialog.h"
#include "ui/busy_ring.h"
#include "ui/page_header.h"

Q_LOGGING_CATEGORY(lcUniformAdmin, "vx.orders.uniforms.admin")

namespace {

// Card ids carry one of these prefixes so that tapCard() can tell a month from an order and cut
// out the key or uid behind it.
const QString MonthPrefix = QStringLiteral("month:");
const QString OrderPrefix = QStringLiteral("order:");

QColor adminInk()
{
    return QApplication::palette().color(QPalette::WindowText);
}

// The open or closed arrow before a month's title.
QPixmap monthArrow(bool open)
{
    // Drawn once, on the first call, and reused for each month row. A static inside the function
    // also delays the drawing until the application object exists, which a QPixmap needs. Index 0
    // is the closed arrow pointing right, index 1 the open one pointing down.
    static const QPixmap shapes[2] = { [] {
        QPixmap pm(14, 18);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(adminInk());
        p.drawPolygon(QPolygonF({ QPointF(4, 4), QPointF(11, 9), QPointF(4, 14) }));
        return pm;
    }(), [] {
        QPixmap pm(14, 18);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(adminInk());
        p.drawPolygon(QPolygonF({ QPointF(2, 6), QPointF(12, 6), QPointF(7, 13) }));
        return pm;
    }() };
    return shapes[open ? 1 : 0];
}

} // namespace

// Sets up the header actions and the two pages, then starts the first load. The stack has to be
// complete before redraw(), which switches between its pages.
DongPhucManager::DongPhucManager(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DongPhucManager"));
    QBoxLayout *body = nullptr;
    vx::ui::PageHeader *header
        = vx::ui::addPageHeader(this, QStringLiteral("Quản lý đơn đồng phục"), &body);
    QToolButton *refresh = header->addAction(
        style()->standardIcon(QStyle::SP_BrowserReload), QStringLiteral("Tải lại"));
    refresh->setObjectName(QStringLiteral("refreshButton"));
    QToolButton *diagnose
        = header->addAction(style()->standardIcon(QStyle::SP_MessageBoxInformation),
            QStringLiteral("Kiểm tra dữ liệu"));
    diagnose->setObjectName(QStringLiteral("diagnoseButton"));
    // The handlers start the coroutines without waiting; both catch and log their own errors.
    connect(refresh, &QToolButton::clicked, this, [this] { vx::detach(loadOrders()); });
    connect(diagnose, &QToolButton::clicked, this, [this] { vx::detach(logTable()); });

    m_stack = new QStackedWidget(this);
    auto *busy = new QWidget(m_stack);
    (new QVBoxLayout(busy))->addWidget(new vx::ui::BusyRing(32, busy), 0, Qt::AlignCenter);
    m_list = new vx::projects::CardListView(m_stack);
    m_list->setObjectName(QStringLiteral("monthList"));
    m_list->setSpacing(16, 6);
    m_list->setEnds(8, 16);
    // The busy page must be added first, as redraw() selects it by index 0.
    m_stack->addWidget(busy);
    m_stack->addWidget(m_list);
    body->addWidget(m_stack, 1);
    connect(m_list, &vx::projects::CardListView::cardTapped, this, &DongPhucManager::tapCard);
    redraw();
    vx::detach(loadOrders());
}

// Rebuilds all rows from m_groups and m_expanded rather than patching the list. During a load it
// just shows the busy page and leaves the rows untouched.
void DongPhucManager::redraw()
{
    if (m_loading) {
        m_stack->setCurrentIndex(0);
        return;
    }
    QList<vx::projects::CardRow> rows;
    for (const vx::uniforms::UniformMonth &m : m_groups) {
        rows.append(monthRow(m));
        // A closed month contributes just its own row; an open one is followed by its orders in
        // the sequence sent, approved, rejected.
        if (!m_expanded.contains(m.key))
            continue;
        for (const QString &status :
            { vx::uniforms::StatusSent, vx::uniforms::StatusApproved, vx::uniforms::StatusRejected })
            appendStatusGroup(rows, m.orders, status);
    }
    // Opening or closing a month keeps the rows above where they were.
    const int scrolled = m_list->verticalScrollBar()->value();
    m_list->setRows(std::move(rows));
    // Forces the layout now, so the scroll bar has the range of the new rows. Without it,
    // setValue() could be cut to an outdated range and the list would jump.
    m_list->doItemsLayout();
    m_list->verticalScrollBar()->setValue(scrolled);
    m_stack->setCurrentWidget(m_list);
}

// Builds the clickable row of a month, with the arrow telling whether it is open. The id carries
// the month key, which is what m_expanded stores.
vx::projects::CardRow DongPhucManager::monthRow(const vx::uniforms::UniformMonth &month) const
{
    vx::projects::CardRow row;
    row.id = MonthPrefix + month.key;
    row.background = Qt::white;
    row.border = QColor(0xE0, 0xE0, 0xE0);
    row.borderWidth = 1;
    row.radius = 6;
    row.padding = QMargins(12, 8, 12, 8);
    row.leading = monthArrow(m_expanded.contains(month.key));
    row.leadingName = QStringLiteral("monthArrow");
    row.lines = { vx::projects::CardLine {
        QStringLiteral("Tháng ") + month.key, 16, true, adminInk(), true, QStringLiteral("monthToggle") } };
    return row;
}

// Appends a heading and the cards of the orders with the given status, in their existing order. An
// order without a status matches no group.
void DongPhucManager::appendStatusGroup(
    QList<vx::projects::CardRow> &rows, const QList<DongPhucModel> &orders, const QString &status)
{
    // Counted in a pass of its own because the heading comes before the cards and contains the
    // number: three matches give the status followed by "(3)".
    qsizetype count = 0;
    for (const DongPhucModel &o : orders)
        if (o.trangThai && *o.trangThai == status)
            ++count;
    // Without a match there is no heading either, so a month shows just the groups it has.
    if (count == 0)
        return;
    vx::projects::CardRow heading;
    heading.kind = vx::projects::CardRow::Heading;
    heading.id = status;
    heading.padding = QMargins(4, 4, 0, 0);
    heading.lines = { vx::projects::CardLine {
        QStringLiteral("%1 (%2)").arg(status).arg(count), 15, true, adminInk(), true, QStringLiteral("statusHeading") } };
    rows.append(std::move(heading));
    for (const DongPhucModel &o : orders)
        if (o.trangThai && *o.trangThai == status)
            rows.append(orderCard(o));
}

// Builds the card of one order. The border and the status line share the status colour, and the
// processing line is added only if the order has that value.
vx::projects::CardRow DongPhucManager::orderCard(const DongPhucModel &o)
{
    using vx::projects::CardLine;
    const QColor colour = vx::uniforms::adminStatusColor(o.trangThai);
    const QColor text = adminInk();
    vx::projects::CardRow card;
    // tapCard() finds the order again by this uid, so the card needs no copy of the order.
    card.id = OrderPrefix + o.uid;
    card.background = Qt::white;
    card.border = colour;
    card.borderWidth = 2;
    card.radius = 8;
    card.padding = QMargins(12, 8, 10, 8);
    card.lines = {
        CardLine { o.boPhan + QStringLiteral(" - ") + o.phanLoai, 15, true, text, true, QStringLiteral("cardTitle") },
        CardLine { QStringLiteral("Người dùng: ") + o.nguoiDung, 14, false, text, true, QStringLiteral("cardUser") },
        CardLine { QStringLiteral("Trạng thái: ") + o.trangThai.value_or(QString()), 14, false, colour, true,
            QStringLiteral("cardStatus") },
    };
    if (o.xuLy)
        card.lines.append(
            CardLine { QStringLiteral("Xử lý: ") + *o.xuLy, 14, false, text, true, QStringLiteral("cardProcessing") });
    card.trailing = CardLine { QStringLiteral("›"), 24, false, text, false, QStringLiteral("cardChevron") };
    return card;
}

// Opens or closes one month; asking for the state it already has does nothing, not even a redraw.
void DongPhucManager::setMonthExpanded(const QString &key, bool expanded)
{
    if (expanded == m_expanded.contains(key))
        return;
    if (expanded)
        m_expanded.insert(key);
    else
        m_expanded.remove(key);
    // During a load the change is just recorded in m_expanded, and the redraw at the end of
    // loadOrders() shows it.
    if (!m_loading)
        redraw();
}

// Applies to the months loaded now and redraws once at the end, instead of once per month as
// repeated setMonthExpanded() calls would.
void DongPhucManager::setAllMonthsExpanded(bool expanded)
{
    for (const vx::uniforms::UniformMonth &m : m_groups)
        if (expanded)
            m_expanded.insert(m.key);
        else
            m_expanded.remove(m.key);
    if (!m_loading)
        redraw();
}

// Resolves a tapped card by its id. Whatever lacks the month prefix is treated as an order, and a
// uid not found in m_groups is ignored.
void DongPhucManager::tapCard(const QString &id)
{
    if (id.startsWith(MonthPrefix)) {
        // For "month:" plus a key, the prefix takes 6 characters, so mid(6) leaves the key.
        const QString key = id.mid(MonthPrefix.size());
        setMonthExpanded(key, !m_expanded.contains(key));
        return;
    }
    const QString uid = id.mid(OrderPrefix.size());
    for (const vx::uniforms::UniformMonth &m : m_groups)
        for (const DongPhucModel &o : m.orders)
            if (o.uid == uid) {
                // showOrderDetails() takes the order by value, so a reload that replaces m_groups
                // during its wait does not affect it.
                vx::detach(showOrderDetails(o));
                return;
            }
}

// Shows the busy page, reads the orders and redraws. After an error the groups of the previous
// load stay and are shown again. ordersLoaded() is emitted after success and failure alike, but
// not if the widget is gone.
QCoro::Task<> DongPhucManager::loadOrders()
{
    QPointer<DongPhucManager> self(this);
    // Set before the redraw, which reads it to choose the page.
    m_loading = true;
    redraw();
    try {
        const auto orders = co_await vx::data::DBHelper::instance().getAllDongPhuc();
        if (!self)
            co_return;
        // Replaces the groups as a whole, while m_expanded is kept, so months that were open stay
        // open after a reload.
        m_groups = vx::uniforms::groupFirstSeen(orders);
    } catch (...) {
        qCWarning(lcUniformAdmin).noquote()
            << "Error loading uniform orders:" << vx::describeError(std::current_exception());
        if (!self)
            co_return;
    }
    m_loading = false;
    redraw();
    Q_EMIT ordersLoaded();
}

// Writes the number of rows and then each row as JSON to the log. It uses no member of the widget,
// so it needs no QPointer check after the wait.
QCoro::Task<> DongPhucManager::logTable()
{
    try {
        const auto rows = co_await vx::data::DBHelper::instance().query(QStringLiteral("dongphuc"));
        qCInfo(lcUniformAdmin).noquote() << QStringLiteral("dongphuc rows: %1").arg(rows.size());
        for (const QVariantMap &row : rows)
            qCInfo(lcUniformAdmin).noquote()
                << QString::fromUtf8(vx::data::ColumnMap::fromVariantMap(row).toJsonBytes());
    } catch (...) {
        qCWarning(lcUniformAdmin).noquote()
            << "Error reading dongphuc:" << vx::describeError(std::current_exception());
    }
}

// Loads the lines of the order first and then builds the dialog without another wait, so the one
// check of `self` covers everything that follows. The dialog shows the order as it was when
// tapped.
QCoro::Task<> DongPhucManager::showOrderDetails(DongPhucModel order)
{
    QPointer<DongPhucManager> self(this);
    QList<ChiTietDPModel> lines;
    try {
        lines = co_await vx::data::DBHelper::instance().getChiTietDPByOrderUID(order.uid);
        for (const ChiTietDPModel &l : lines)
            qCInfo(lcUniformAdmin).noquote() << QString::fromUtf8(l.toMap().toJsonBytes());
    } catch (...) {
        const QString error = vx::describeError(std::current_exception());
        qCWarning(lcUniformAdmin).noquote() << "Error loading order details:" << error;
        // The error is logged in either case, but the notice needs this widget as its parent.
        if (self)
            vx::uniforms::uniformNotice(
                this, QStringLiteral("Error loading order details: ") + error);
        co_return;
    }
    if (!self)
        co_return;
    vx::Navigator *nav = vx::Navigator::of(this);
    if (!nav)
        co_return;

    // The dialog has no parent, so it is created only after the last early return; nothing would
    // delete it if the function left before handing it to showDialog().
    auto *dialog = new vx::ui::BarrierDialog;
    dialog->setObjectName(QStringLiteral("adminDetails"));
    dialog->setWindowTitle(QStringLiteral("Chi tiết đơn hàng"));
    dialog->setMinimumSize(460, 420);
    auto *outer = new QVBoxLayout(dialog);
    outer->addWidget(
        vx::uniforms::uniformLabel(QStringLiteral("Chi tiết đơn hàng"), dialog, 18, true));
    // The order's fields above its lines; the lines are painted cards of one
    // model, scrolling under them.
    auto *content = new QWidget(dialog);
    auto *column = new QVBoxLayout(content);
    column->addWidget(
        vx::uniforms::uniformLabel(QStringLiteral("Bộ phận: ") + order.boPhan, content));
    column->addWidget(
        vx::uniforms::uniformLabel(QStringLiteral("Phân loại: ") + order.phanLoai, content));
    column->addWidget(
        vx::uniforms::uniformLabel(QStringLiteral("Người dùng: ") + order.nguoiDung, content));
    column->addWidget(vx::uniforms::uniformLabel(
        QStringLiteral("Trạng thái: ") + order.trangThai.value_or(QString()), content));
    column->addWidget(vx::uniforms::uniformLabel(
        QStringLiteral("Xử lý: ") + order.xuLy.value_or(QString()), content));
    // The row is left out if there is no time of receipt; otherwise just its date is shown, with 5
    // March 2024 as 05/03/2024.
    if (order.thoiGianNhan)
        column->addWidget(vx::uniforms::uniformLabel(QStringLiteral("Thời gian nhận: ")
                + order.thoiGianNhan->at.date().toString(QStringLiteral("dd/MM/yyyy")),
            content));
    auto *divider = new QFrame(content);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    column->addWidget(
        vx::uniforms::uniformLabel(QStringLiteral("Danh sách hàng:"), content, 14, true));
    if (lines.isEmpty()) {
        auto *none
            = vx::uniforms::uniformLabel(QStringLiteral("Không có chi tiết đơn hàng"), content);
        none->setObjectName(QStringLiteral("noLines"));
        column->addWidget(none);
        column->addStretch(1);
    } else {
        auto *cards = new vx::uniforms::UniformLinesView(vx::uniforms::UniformLinesView::Look::Cards, content);
        cards->setObjectName(QStringLiteral("lineCards"));
        cards->setLines(lines);
        // The list takes the spare height and scrolls, while the fields above it keep their place.
        // In the empty case the stretch above does this job.
        column->addWidget(cards, 1);
    }
    outer->addWidget(content, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    const QString status = order.trangThai.value_or(QString());
    // While the order's first decision is on its way a second one would be
    // dropped after the dialog has closed: the dialog offers none meanwhile.
    if (status != vx::uniforms::StatusApproved && status != vx::uniforms::StatusRejected
        && !m_deciding.contains(order.uid)) {
        // One button per decision, with the status itself as its text and as the value sent to the
        // server.
        for (const QString &decision :
            { vx::uniforms::StatusApproved, vx::uniforms::StatusRejected }) {
            auto *b = new QPushButton(decision, dialog);
            b->setObjectName(decision == vx::uniforms::StatusApproved
                    ? QStringLiteral("approveButton")
                    : QStringLiteral("rejectButton"));
            b->setStyleSheet(QStringLiteral("QPushButton{color:%1;font-weight:bold;}")
                                 .arg(vx::uniforms::adminStatusColor(decision).name()));
            // The order and the decision are copied into the handler, since it runs long after
            // this coroutine has ended. With this widget as the context, the connection goes away
            // when the widget does.
            connect(b, &QPushButton::clicked, this, [this, dialog, order, decision] {
                // Closes the dialog before the request starts, so its buttons cannot be clicked
                // again while the answer is awaited.
                dialog->accept();
                vx::detach(updateOrderStatus(order, decision));
            });
            buttons->addWidget(b);
        }
    }
    auto *close = new QPushButton(QStringLiteral("Đóng"), dialog);
    close->setObjectName(QStringLiteral("closeButton"));
    connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    buttons->addWidget(close);
    outer->addLayout(buttons);
    nav->showDialog(dialog);
}

// Sends a decision, stores it locally and reloads the list. The uid stays in m_deciding from here
// until the outcome is known. The check is needed here as well as in the dialog, because a dialog
// opened before the first decision still has its buttons. decisionEnded() follows success and
// failure, but not a call that was dropped.
QCoro::Task<> DongPhucManager::updateOrderStatus(DongPhucModel order, QString status)
{
    // The first decision on an order is still on its way: this one would be
    // a second, contradicting request.
    if (m_deciding.contains(order.uid))
        co_return;
    QPointer<DongPhucManager> self(this);
    m_deciding.insert(order.uid);
    const UserCredentials *credentials = UserCredentials::current();
    // Without a logged-in user the name is sent as an empty string.
    const QString approver = credentials ? credentials->username() : QString();
    // The error is kept as text so that both outcomes run through the same clean-up below, outside
    // the try block.
    std::optional<QString> failure;
    try {
        // The decision and its local row, also when the screen closes meanwhile.
        const vx::RunningWrite running;
        // ordered_json writes the keys in the order they are set, unlike the default json type,
        // which sorts them.
        nlohmann::ordered_json decision;
        decision["UID"] = order.uid.toStdString();
        decision["TrangThai"] = status.toStdString();
        decision["NguoiDung"] = approver.toStdString();
        const QString text = QString::fromStdString(decision.dump());
        const int answer
            = co_await vx::uniforms::postAuthenticatedText(running, "/dongphuccapnhat", text);
        // Any answer other than 200, such as 500, becomes an exception, which skips the local
        // write and leaves the stored order unchanged.
        if (answer != 200)
            throw vx::HttpError(answer, {}, QStringLiteral("Exception: Failed to update order"));
        // A copy of the order with the new status and the deciding user; the other fields go into
        // the table as they were.
        DongPhucModel decided = order;
        decided.trangThai = status;
        decided.nguoiDung = approver;
        {
            // The lock is taken after the server has answered, so the table is not held during the
            // request.
            const vx::data::TableLock lock
                = co_await vx::data::lockTable(QStringLiteral("dongphuc"));
            co_await vx::data::DBHelper::instance().insertDongPhuc(decided);
        }
    } catch (...) {
        failure = vx::describeError(std::current_exception());
        qCWarning(lcUniformAdmin).noquote() << "Error updating order:" << *failure;
    }
    if (!self)
        co_return;
    // Done for both outcomes and before the reload; after a failure the order can thus be decided
    // again.
    m_deciding.remove(order.uid);
    if (failure) {
        vx::uniforms::uniformNotice(this, QStringLiteral("Error updating order: ") + *failure);
        Q_EMIT decisionEnded();
        co_return;
    }
    // The list is read again rather than patched, so the order appears under its new status.
    // Waiting for it means that decisionEnded() comes when the list is up to date.
    co_await loadOrders();
    // Checked again because the screen may also close during the reload.
    if (self)
        Q_EMIT decisionEnded();
}
