#include "projects/orders/uniformorderscreen.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>

#include "core/detach.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "projects/orders/newuniformorderscreen.h"
#include "projects/orders/orderdetailsdialog.h"
#include "projects/orders/uniform_widgets.h"
#include "ui/busy_ring.h"
#include "ui/page_header.h"
#include "session/user_credentials.h"

Q_LOGGING_CATEGORY(lcUniformList, "vx.orders.uniforms.list")

UniformOrderScreen::UniformOrderScreen(QString boPhan, QWidget *parent)
    : QWidget(parent)
    , m_boPhan(std::move(boPhan))
{
    setObjectName(QStringLiteral("UniformOrderScreen"));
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
    m_scroll = new QScrollArea(m_stack);
    m_scroll->setObjectName(QStringLiteral("orderList"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_stack->addWidget(busy);
    m_stack->addWidget(m_scroll);
    body->addWidget(m_stack, 1);

    connect(create, &QPushButton::clicked, this, [this] { vx::detach(createOrder()); });
    redraw();
    vx::detach(loadOrders());
}

void UniformOrderScreen::redraw()
{
    if (m_loading) {
        m_stack->setCurrentIndex(0);
        return;
    }
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(8);
    for (const vx::uniforms::UniformMonth &g : m_groups) {
        auto *heading
            = vx::uniforms::uniformLabel(QStringLiteral("Tháng ") + g.key, content, 18, true);
        heading->setObjectName(QStringLiteral("monthHeading"));
        column->addWidget(heading);
        for (const DongPhucModel &o : g.orders)
            column->addWidget(buildCard(o, content));
    }
    column->addStretch(1);
    QWidget *old = m_scroll->takeWidget();
    m_scroll->setWidget(content);
    if (old)
        old->deleteLater();
    m_stack->setCurrentWidget(m_scroll);
}

QWidget *UniformOrderScreen::buildCard(const DongPhucModel &o, QWidget *parent)
{
    const auto colours = vx::uniforms::listCardColors(o.trangThai);
    const bool rejected = o.trangThai.value_or(QString()).toLower() == QStringLiteral("từ chối");
    auto *card = new vx::uniforms::TapFrame(parent);
    card->setObjectName(QStringLiteral("uniformCard"));
    card->setProperty("uid", o.uid);
    card->setCursor(Qt::PointingHandCursor);
    card->setStyleSheet(QStringLiteral("QFrame#uniformCard{background:%1;border-radius:8px;}")
                            .arg(colours.background.name()));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 10, 12, 10);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = vx::uniforms::uniformLabel(
        o.nguoiDung, card, 16, true, rejected ? colours.text : std::nullopt);
    title->setObjectName(QStringLiteral("cardTitle"));
    texts->addWidget(title);
    auto *kind = vx::uniforms::uniformLabel(QStringLiteral("Phân loại: ") + o.phanLoai, card);
    kind->setObjectName(QStringLiteral("cardKind"));
    texts->addWidget(kind);
    auto *status = vx::uniforms::uniformLabel(
        QStringLiteral("Trạng thái: ") + o.trangThai.value_or(QString()), card, 14, true,
        colours.text);
    status->setObjectName(QStringLiteral("cardStatus"));
    texts->addWidget(status);
    if (o.thoiGianNhan) {
        auto *when = vx::uniforms::uniformLabel(QStringLiteral("Thời gian nhận: ")
                + o.thoiGianNhan->at.date().toString(QStringLiteral("dd/MM/yyyy")),
            card);
        when->setObjectName(QStringLiteral("cardReceive"));
        texts->addWidget(when);
    }
    row->addLayout(texts, 1);
    auto *arrow = vx::uniforms::uniformLabel(QStringLiteral("›"), card, 26, false, colours.text);
    arrow->setObjectName(QStringLiteral("cardArrow"));
    arrow->setWordWrap(false);
    row->addWidget(arrow);
    connect(card, &vx::uniforms::TapFrame::tapped, this,
        [this, o] { vx::detach(showOrderDetails(o)); });
    return card;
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
        m_groups = vx::uniforms::groupNewestMonthFirst(orders);
    } catch (...) {
        qCWarning(lcUniformList).noquote()
            << "Error loading uniform orders:" << vx::describeError(std::current_exception());
        if (!self)
            co_return;
        vx::uniforms::uniformNotice(this, QStringLiteral("Không thể tải danh sách đơn hàng"));
    }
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
    if (!self || !isVisible())
        co_return;
    vx::Navigator *nav = vx::Navigator::of(this);
    if (!nav)
        co_return;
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
    if (result.toBool())
        co_await loadOrders();
}
