#include "projects/orders/dongphucmanager.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>

#include "core/detach.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "data/db_helper.h"
#include "projects/orders/uniform_widgets.h"
#include "ui/barrier_dialog.h"
#include "ui/busy_ring.h"
#include "ui/page_header.h"
#include "session/user_credentials.h"
#include "ui/plain_label.h"

Q_LOGGING_CATEGORY(lcUniformAdmin, "vx.orders.uniforms.admin")

namespace {

QLabel *uniformAdminDetail(const QString &label, const QString &value, QWidget *parent)
{
    // Label in a fixed column, medium weight, then the value.
    auto *l
        = vx::ui::plainLabel(QStringLiteral("<table><tr><td width=\"80\" style=\"font-weight:500\">%1:</td>"
                                    "<td>%2</td></tr></table>")
                         .arg(label.toHtmlEscaped(), value.toHtmlEscaped()), parent);
    l->setObjectName(QStringLiteral("itemDetail"));
    l->setProperty("plain", QString(label + QStringLiteral(": ") + value));
    l->setTextFormat(Qt::RichText);
    return l;
}

} // namespace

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
    connect(refresh, &QToolButton::clicked, this, [this] { vx::detach(loadOrders()); });
    connect(diagnose, &QToolButton::clicked, this, [this] { vx::detach(logTable()); });

    m_stack = new QStackedWidget(this);
    auto *busy = new QWidget(m_stack);
    (new QVBoxLayout(busy))->addWidget(new vx::ui::BusyRing(32, busy), 0, Qt::AlignCenter);
    m_scroll = new QScrollArea(m_stack);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_stack->addWidget(busy);
    m_stack->addWidget(m_scroll);
    body->addWidget(m_stack, 1);
    redraw();
    vx::detach(loadOrders());
}

void DongPhucManager::redraw()
{
    if (m_loading) {
        m_stack->setCurrentIndex(0);
        return;
    }
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(6);
    for (const vx::uniforms::UniformMonth &m : m_groups)
        column->addWidget(buildMonth(m, content));
    column->addStretch(1);
    QWidget *old = m_scroll->takeWidget();
    m_scroll->setWidget(content);
    if (old)
        old->deleteLater();
    m_stack->setCurrentWidget(m_scroll);
}

QWidget *DongPhucManager::buildMonth(const vx::uniforms::UniformMonth &month, QWidget *parent)
{
    auto *entry = new QFrame(parent);
    entry->setObjectName(QStringLiteral("monthEntry"));
    entry->setProperty("key", month.key);
    entry->setStyleSheet(QStringLiteral(
        "QFrame#monthEntry{background:white;border:1px solid #E0E0E0;border-radius:6px;}"));
    auto *column = new QVBoxLayout(entry);
    column->setContentsMargins(8, 4, 8, 4);
    auto *toggle = new QToolButton(entry);
    toggle->setObjectName(QStringLiteral("monthToggle"));
    toggle->setText(QStringLiteral("Tháng ") + month.key);
    toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggle->setCheckable(true);
    toggle->setAutoRaise(true);
    toggle->setStyleSheet(QStringLiteral("QToolButton{border:none;background:transparent;}"));
    QFont f = toggle->font();
    f.setPixelSize(16);
    f.setBold(true);
    toggle->setFont(f);
    const bool expanded = m_expanded.contains(month.key);
    toggle->setChecked(expanded);
    toggle->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    column->addWidget(toggle);
    auto *blocks = new QWidget(entry);
    blocks->setObjectName(QStringLiteral("monthBlocks"));
    auto *blockColumn = new QVBoxLayout(blocks);
    blockColumn->setContentsMargins(4, 0, 4, 4);
    for (const QString &status :
        { vx::uniforms::StatusSent, vx::uniforms::StatusApproved, vx::uniforms::StatusRejected })
        if (QWidget *block = buildStatusGroup(month.orders, status, blocks))
            blockColumn->addWidget(block);
    blocks->setVisible(expanded);
    column->addWidget(blocks);
    const QString key = month.key;
    connect(toggle, &QToolButton::toggled, this, [this, key, toggle, blocks](bool on) {
        if (on)
            m_expanded.insert(key);
        else
            m_expanded.remove(key);
        toggle->setArrowType(on ? Qt::DownArrow : Qt::RightArrow);
        blocks->setVisible(on);
    });
    return entry;
}

QWidget *DongPhucManager::buildStatusGroup(
    const QList<DongPhucModel> &orders, const QString &status, QWidget *parent)
{
    QList<DongPhucModel> of;
    for (const DongPhucModel &o : orders)
        if (o.trangThai && *o.trangThai == status)
            of.append(o);
    if (of.isEmpty())
        return nullptr;
    auto *block = new QWidget(parent);
    block->setObjectName(QStringLiteral("statusBlock"));
    block->setProperty("status", status);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 4, 0, 4);
    auto *heading = vx::uniforms::uniformLabel(
        QStringLiteral("%1 (%2)").arg(status).arg(of.size()), block, 15, true);
    heading->setObjectName(QStringLiteral("statusHeading"));
    column->addWidget(heading);
    for (const DongPhucModel &o : of)
        column->addWidget(buildOrderCard(o, block));
    return block;
}

QWidget *DongPhucManager::buildOrderCard(const DongPhucModel &o, QWidget *parent)
{
    const QColor colour = vx::uniforms::adminStatusColor(o.trangThai);
    auto *card = new vx::uniforms::TapFrame(parent);
    card->setObjectName(QStringLiteral("adminCard"));
    card->setProperty("uid", o.uid);
    card->setCursor(Qt::PointingHandCursor);
    card->setStyleSheet(
        QStringLiteral("QFrame#adminCard{background:white;border:2px solid %1;border-radius:8px;}")
            .arg(colour.name()));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 8, 10, 8);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title
        = vx::uniforms::uniformLabel(o.boPhan + QStringLiteral(" - ") + o.phanLoai, card, 15, true);
    title->setObjectName(QStringLiteral("cardTitle"));
    texts->addWidget(title);
    auto *user = vx::uniforms::uniformLabel(QStringLiteral("Người dùng: ") + o.nguoiDung, card);
    user->setObjectName(QStringLiteral("cardUser"));
    texts->addWidget(user);
    auto *status = vx::uniforms::uniformLabel(
        QStringLiteral("Trạng thái: ") + o.trangThai.value_or(QString()), card, 14, false, colour);
    status->setObjectName(QStringLiteral("cardStatus"));
    texts->addWidget(status);
    if (o.xuLy)
        texts->addWidget(vx::uniforms::uniformLabel(QStringLiteral("Xử lý: ") + *o.xuLy, card));
    row->addLayout(texts, 1);
    auto *chevron = vx::uniforms::uniformLabel(QStringLiteral("›"), card, 24);
    chevron->setWordWrap(false);
    row->addWidget(chevron);
    connect(card, &vx::uniforms::TapFrame::tapped, this,
        [this, o] { vx::detach(showOrderDetails(o)); });
    return card;
}

QCoro::Task<> DongPhucManager::loadOrders()
{
    QPointer<DongPhucManager> self(this);
    m_loading = true;
    redraw();
    try {
        const auto orders = co_await vx::data::DBHelper::instance().getAllDongPhuc();
        if (!self)
            co_return;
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

    auto *dialog = new vx::ui::BarrierDialog;
    dialog->setObjectName(QStringLiteral("adminDetails"));
    dialog->setWindowTitle(QStringLiteral("Chi tiết đơn hàng"));
    dialog->setMinimumSize(460, 420);
    auto *outer = new QVBoxLayout(dialog);
    outer->addWidget(
        vx::uniforms::uniformLabel(QStringLiteral("Chi tiết đơn hàng"), dialog, 18, true));
    auto *scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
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
    }
    for (const ChiTietDPModel &l : lines) {
        auto *card = new QFrame(content);
        card->setObjectName(QStringLiteral("lineCard"));
        card->setStyleSheet(QStringLiteral(
            "QFrame#lineCard{background:#FAFAFA;border:1px solid #E0E0E0;border-radius:6px;}"));
        auto *cardColumn = new QVBoxLayout(card);
        auto *first = new QHBoxLayout;
        first->addWidget(vx::uniforms::uniformLabel(l.ten.value_or(QString()), card, 14, true), 1);
        first->addWidget(vx::uniforms::uniformLabel(
            QStringLiteral("Mã NV: ") + l.maCN.value_or(QString()), card));
        cardColumn->addLayout(first);
        const std::pair<const char *, std::pair<std::optional<QString>, std::optional<QString>>>
            garments[] = { { "Áo", { l.loaiAo, l.sizeAo } }, { "Quần", { l.loaiQuan, l.sizeQuan } },
                { "Giày", { l.loaiGiay, l.sizeGiay } }, { "Khác", { l.loaiKhac, l.sizeKhac } } };
        for (const auto &[label, kindSize] : garments)
            if (kindSize.first)
                cardColumn->addWidget(uniformAdminDetail(QString::fromUtf8(label),
                    *kindSize.first + QStringLiteral(" - Size ")
                        + kindSize.second.value_or(QString()),
                    card));
        if (l.ghiChu && !l.ghiChu->isEmpty())
            cardColumn->addWidget(uniformAdminDetail(QStringLiteral("Ghi chú"), *l.ghiChu, card));
        column->addWidget(card);
    }
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    const QString status = order.trangThai.value_or(QString());
    if (status != vx::uniforms::StatusApproved && status != vx::uniforms::StatusRejected) {
        for (const QString &decision :
            { vx::uniforms::StatusApproved, vx::uniforms::StatusRejected }) {
            auto *b = new QPushButton(decision, dialog);
            b->setObjectName(decision == vx::uniforms::StatusApproved
                    ? QStringLiteral("approveButton")
                    : QStringLiteral("rejectButton"));
            b->setStyleSheet(QStringLiteral("QPushButton{color:%1;font-weight:bold;}")
                                 .arg(vx::uniforms::adminStatusColor(decision).name()));
            connect(b, &QPushButton::clicked, this, [this, dialog, order, decision] {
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

QCoro::Task<> DongPhucManager::updateOrderStatus(DongPhucModel order, QString status)
{
    // The first decision on an order is still on its way: this one would be
    // a second, contradicting request.
    if (m_deciding.contains(order.uid))
        co_return;
    QPointer<DongPhucManager> self(this);
    m_deciding.insert(order.uid);
    const UserCredentials *credentials = UserCredentials::current();
    const QString approver = credentials ? credentials->username() : QString();
    std::optional<QString> failure;
    try {
        nlohmann::ordered_json decision;
        decision["UID"] = order.uid.toStdString();
        decision["TrangThai"] = status.toStdString();
        decision["NguoiDung"] = approver.toStdString();
        const QString text = QString::fromStdString(decision.dump());
        const int answer = co_await vx::uniforms::postAuthenticatedText("/dongphuccapnhat", text);
        if (answer != 200)
            throw vx::HttpError(answer, {}, QStringLiteral("Exception: Failed to update order"));
        DongPhucModel decided = order;
        decided.trangThai = status;
        decided.nguoiDung = approver;
        co_await vx::data::DBHelper::instance().insertDongPhuc(decided);
    } catch (...) {
        failure = vx::describeError(std::current_exception());
        qCWarning(lcUniformAdmin).noquote() << "Error updating order:" << *failure;
    }
    if (!self)
        co_return;
    m_deciding.remove(order.uid);
    if (failure) {
        vx::uniforms::uniformNotice(this, QStringLiteral("Error updating order: ") + *failure);
        Q_EMIT decisionEnded();
        co_return;
    }
    co_await loadOrders();
    if (self)
        Q_EMIT decisionEnded();
}
