/*
 * Shows one department's uniform orders as cards under month headings, with a busy ring in their
 * place while a load runs. The constructor builds the page, draws the busy state and starts
 * loadOrders, which fills m_groups; redraw then turns the groups into rows for the list. A tapped
 * card comes back as a uid, which openCard looks up in m_groups before the details dialog opens.
 * The dialog and the new-order page both lead back to loadOrders. The coroutines hold a QPointer
 * to the screen and test it after a wait, because the screen can be destroyed in the meantime.
 */
#include "projects/orders/uniformorderscreen.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>

#include "core/detach.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "projects/card_list.h"
#include "projects/orders/newuniformorderscreen.h"
#include "projects/orders/orderdetailsdialog.h"
#include "projects/orders/uniform_widgets.h"
#include "ui/busy_ring.h"
#include "ui/page_header.h"
#include "session/user_credentials.h"

Q_LOGGING_CATEGORY(lcUniformList, "vx.orders.uniforms.list")

namespace {
// The default text colour of the labels the cards used to be made of.
QColor listInk()
{
    // Asked of the palette on every call, so a changed palette shows at the next redraw.
    return QApplication::palette().color(QPalette::WindowText);
}
} // namespace

UniformOrderScreen::UniformOrderScreen(QString boPhan, QWidget *parent)
    : QWidget(parent)
    , m_boPhan(std::move(boPhan))
{
    setObjectName(QStringLiteral("UniformOrderScreen"));
    // addPageHeader sets this pointer, so it has to run before anything is added to the body.
    QBoxLayout *body = nullptr;
    vx::ui::addPageHeader(this, QStringLiteral("Đặt đồng phục"), &body);

    auto *create = new QPushButton(
        style()->standardIcon(QStyle::SP_FileDialogNewFolder), QStringLiteral("Tạo đơn mới"), this);
    create->setObjectName(QStringLiteral("createOrderButton"));
    create->setMinimumHeight(44);
    create->setStyleSheet(QStringLiteral("QPushButton{background:#1E88E5;color:white;border:none;"
                                         "border-radius:6px;font-size:16px;font-weight:bold;}"));
    auto *top = new QHBoxLayout;
    top->setContentsMargins(16, 12, 16, 4);
    top->addWidget(create);
    body->addLayout(top);

    m_stack = new QStackedWidget(this);
    auto *busy = new QWidget(m_stack);
    (new QVBoxLayout(busy))->addWidget(new vx::ui::BusyRing(32, busy), 0, Qt::AlignCenter);
    m_list = new vx::projects::CardListView(m_stack);
    m_list->setObjectName(QStringLiteral("orderList"));
    m_list->setSpacing(16, 8);
    m_list->setEnds(8, 16);
    // The busy page must go in first: redraw selects it by index 0.
    m_stack->addWidget(busy);
    m_stack->addWidget(m_list);
    body->addWidget(m_stack, 1);

    connect(create, &QPushButton::clicked, this, [this] { vx::detach(createOrder()); });
    connect(m_list, &vx::projects::CardListView::cardTapped, this, &UniformOrderScreen::openCard);
    // m_loading starts out true, so this first call only brings up the ring.
    redraw();
    vx::detach(loadOrders());
}

void UniformOrderScreen::redraw()
{
    if (m_loading) {
        m_stack->setCurrentIndex(0);
        return;
    }
    using vx::projects::CardLine;
    using vx::projects::CardRow;
    const QColor Ink = listInk();
    QList<CardRow> rows;
    for (const vx::uniforms::UniformMonth &g : m_groups) {
        // A heading goes in ahead of its orders, so two months with 3 and 1 orders give 6 rows.
        CardRow heading;
        heading.kind = CardRow::Heading;
        heading.padding = QMargins(0, 0, 0, 0);
        heading.lines = { CardLine { QStringLiteral("Tháng ") + g.key, 18, true, Ink, true,
            QStringLiteral("monthHeading") } };
        rows.append(std::move(heading));
        for (const DongPhucModel &o : g.orders)
            rows.append(cardOf(o));
    }
    m_list->setRows(std::move(rows));
    m_stack->setCurrentWidget(m_list);
}

vx::projects::CardRow UniformOrderScreen::cardOf(const DongPhucModel &o)
{
    using vx::projects::CardLine;
    const auto colours = vx::uniforms::listCardColors(o.trangThai);
    // A missing status compares as empty text, and lower-casing lets "Từ Chối" match too. A
    // rejected order also gets the status colour on its title; the status line and the arrow take
    // it in any case.
    const bool rejected = o.trangThai.value_or(QString()).toLower() == QStringLiteral("từ chối");
    const QColor Ink = listInk();
    const QColor statusInk = colours.text.value_or(Ink);
    vx::projects::CardRow card;
    // openCard finds the order by this value, so it must be the uid.
    card.id = o.uid;
    card.background = colours.background;
    card.radius = 8;
    card.padding = QMargins(16, 10, 12, 10);
    card.lines = {
        CardLine { o.nguoiDung, 16, true, rejected ? statusInk : Ink, true, QStringLiteral("cardTitle") },
        CardLine { QStringLiteral("Phân loại: ") + o.phanLoai, 14, false, Ink, true, QStringLiteral("cardKind") },
        CardLine { QStringLiteral("Trạng thái: ") + o.trangThai.value_or(QString()), 14, true, statusInk, true,
            QStringLiteral("cardStatus") },
    };
    if (o.thoiGianNhan)
        card.lines.append(CardLine { QStringLiteral("Thời gian nhận: ")
                + o.thoiGianNhan->at.date().toString(QStringLiteral("dd/MM/yyyy")),
            14, false, Ink, true, QStringLiteral("cardReceive") });
    card.trailing = CardLine { QStringLiteral("›"), 26, false, statusInk, false, QStringLiteral("cardArrow") };
    return card;
}

void UniformOrderScreen::openCard(const QString &uid)
{
    // A uid that is no longer in m_groups opens nothing.
    for (const vx::uniforms::UniformMonth &g : m_groups)
        for (const DongPhucModel &o : g.orders)
            if (o.uid == uid) {
                // showOrderDetails takes the order by value, so a reload that replaces m_groups
                // during its wait does not affect it.
                vx::detach(showOrderDetails(o));
                return;
            }
}

QCoro::Task<> UniformOrderScreen::loadOrders()
{
    QPointer<UniformOrderScreen> self(this);
    m_loading = true;
    redraw();
    try {
        const auto orders = co_await vx::uniforms::ordersOfDepartment(m_boPhan);
        if (!self)
            co_return;
        // Assigned only after a successful read; a failed one keeps the earlier groups, which the
        // redraw below shows again.
        m_groups = vx::uniforms::groupNewestMonthFirst(orders);
    } catch (...) {
        // Logging needs no member, so it comes before the test of the screen; the notice needs the
        // screen.
        qCWarning(lcUniformList).noquote()
            << "Error loading uniform orders:" << vx::describeError(std::current_exception());
        if (!self)
            co_return;
        vx::uniforms::uniformNotice(this, QStringLiteral("Không thể tải danh sách đơn hàng"));
    }
    // Success and failure both get here, so ordersLoaded means that the load has ended, not that
    // it worked.
    m_loading = false;
    redraw();
    Q_EMIT ordersLoaded();
}

QCoro::Task<> UniformOrderScreen::showOrderDetails(DongPhucModel order)
{
    QPointer<UniformOrderScreen> self(this);
    QList<ChiTietDPModel> lines;
    try {
        lines = co_await vx::uniforms::linesOfOrder(order.uid);
    } catch (...) {
        qCWarning(lcUniformList).noquote()
            << "Error loading order lines:" << vx::describeError(std::current_exception());
        co_return;
    }
    // After the wait the user may have moved on; a hidden screen must not bring up a dialog.
    if (!self || !isVisible())
        co_return;
    vx::Navigator *nav = vx::Navigator::of(this);
    if (!nav)
        co_return;
    // The callback holds the guarded pointer, since the dialog may call it when the screen is
    // gone.
    auto *dialog = new OrderDetailsDialog(order, lines, [self] {
        if (self)
            vx::detach(self->loadOrders());
    });
    nav->showDialog(dialog);
}

QCoro::Task<> UniformOrderScreen::createOrder()
{
    QPointer<UniformOrderScreen> self(this);
    vx::Navigator *nav = vx::Navigator::of(this);
    if (!nav)
        co_return;
    const UserCredentials *credentials = UserCredentials::current();
    const QString username = credentials ? credentials->username() : QString();
    const vx::RouteHandle route = nav->push(new NewUniformOrderScreen(m_boPhan, username));
    const QVariant result = co_await nav->result(route);
    if (!self)
        co_return;
    // A page closed without a result gives an invalid QVariant, which reads as false and skips the
    // reload.
    if (result.toBool())
        co_await loadOrders();
}
