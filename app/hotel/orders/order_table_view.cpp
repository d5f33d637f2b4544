#include "hotel/orders/order_table_view.h"
#include "ui/plain_label.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QToolButton>
#include <algorithm>

#include "hotel/orders/order_card.h"
#include "hotel/orders/order_list_controller.h"
#include "hotel/orders/order_palette.h"
#include "ui/busy_ring.h"

namespace vx::hotel {

using data::DonHangModel;

namespace {


std::optional<QDateTime> tableDayOf(const DonHangModel &order)
{
    if (!order.ngay)
        return std::nullopt;
    QDateTime at = QDateTime::fromString(*order.ngay, Qt::ISODateWithMs);
    if (at.isValid())
        return at;
    const QDate day = QDate::fromString(*order.ngay, Qt::ISODate);
    if (!day.isValid())
        return std::nullopt;
    return day.startOfDay();
}

QString tableGlyph(TableActionKind kind)
{
    switch (kind) {
    case TableActionKind::Edit:
        return QStringLiteral("✎");
    case TableActionKind::Delete:
        return QStringLiteral("✕");
    case TableActionKind::Send:
        return QStringLiteral("➤");
    case TableActionKind::Pxk:
    case TableActionKind::Pyc:
        return QStringLiteral("▤");
    case TableActionKind::Qr:
        return QStringLiteral("▦");
    case TableActionKind::Approve:
        return QStringLiteral("✓");
    case TableActionKind::Details:
        return QStringLiteral("ℹ");
    }
    return {};
}

QString tableNa(const std::optional<QString> &text) { return text.value_or(QStringLiteral("N/A")); }

} // namespace

QList<TableAction> tableRowActions(const OrderListController &list, const DonHangModel &order)
{
    QList<TableAction> out;
    const QString st = OrderListController::statusKey(order);
    const bool mine = order.nguoiTao.value_or(QString()).toLower() == list.username().toLower();
    const bool group = OrderListController::isGroupOrder(order);
    const bool inFlight = list.isOrderBeingProcessed(order.soPhieu.value_or(QString()));
    const bool unsent = st == QStringLiteral("chưa xong") || st == QStringLiteral("xuất nội bộ");
    if (mine && (unsent || st == QStringLiteral("nháp")))
        out.append({TableActionKind::Edit, QStringLiteral("Sửa đơn"), palette::Blue, !inFlight});
    if (list.canDeleteOrder(order))
        out.append({TableActionKind::Delete, QStringLiteral("Xoá đơn"), palette::Red, !inFlight});
    if (mine && group && unsent)
        out.append({TableActionKind::Send, QStringLiteral("Gửi đơn"), palette::Blue, !inFlight});
    if (order.soPhieu && st != QStringLiteral("nháp")) {
        out.append({TableActionKind::Pxk, QStringLiteral("Xuất PXK"), palette::Olive});
        out.append({TableActionKind::Pyc, QStringLiteral("Xuất PYC"), palette::Olive});
        out.append({TableActionKind::Qr, QStringLiteral("Hiện mã QR"), palette::Olive});
    }
    if (list.isListApprover() && list.pendingStatuses().contains(st)) {
        const QRgb colour = group ? palette::Orange : palette::Green;
        if (inFlight)
            out.append({TableActionKind::Approve, QStringLiteral("Đang xử lý..."), colour, false, true});
        else
            out.append({TableActionKind::Approve, list.approvalButtonText(order.soPhieu.value_or(QString()), group),
                        colour});
    }
    out.append({TableActionKind::Details, QStringLiteral("Xem chi tiết"), palette::Blue});
    return out;
}

QList<int> tableOrder(const QList<DonHangModel> &orders)
{
    QList<std::optional<QDateTime>> days;
    days.reserve(orders.size());
    QList<int> at;
    at.reserve(orders.size());
    for (int i = 0; i < orders.size(); ++i) {
        days.append(tableDayOf(orders.at(i)));
        at.append(i);
    }
    // A strict weak order: dated before undated, newest first among the dated.
    std::stable_sort(at.begin(), at.end(), [&](int a, int b) {
        const auto &da = days.at(a);
        const auto &db = days.at(b);
        if (da && db)
            return *da > *db;
        return da.has_value() && !db.has_value();
    });
    return at;
}

OrderTableView::OrderTableView(OrderListController &list, Press press, QWidget *parent)
    : QTableWidget(parent), m_list(list), m_press(std::move(press))
{
    setObjectName(QStringLiteral("orderTable"));
    setColumnCount(7);
    setHorizontalHeaderLabels({QStringLiteral("Số phiếu"), QStringLiteral("Ngày"), QStringLiteral("Khách hàng"),
                               QStringLiteral("Tổng cộng"), QStringLiteral("Trạng thái"), QStringLiteral("Người tạo"),
                               QStringLiteral("Thao tác")});
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(RowHeight);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(false);
    const int widths[] {140, 110, 220, 140, 170, 120, 330};
    for (int c = 0; c < 7; ++c)
        setColumnWidth(c, widths[c]);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setShowGrid(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setStyleSheet(QStringLiteral("QTableWidget::item { padding: 0 10px; }"));
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &OrderTableView::buildVisibleRows);
}

void OrderTableView::rebuild()
{
    const QList<DonHangModel> &shown = m_list.filteredOrders();
    m_orders.clear();
    for (int i : tableOrder(shown))
        m_orders.append(shown.at(i));
    clearContents();
    setRowCount(int(m_orders.size()));
    m_built = QList<bool>(m_orders.size(), false);
    for (int row = 0; row < m_orders.size(); ++row) {
        const DonHangModel &o = m_orders.at(row);
        setItem(row, 0, new QTableWidgetItem(tableNa(o.soPhieu)));
        setItem(row, 1, new QTableWidgetItem(orderDayText(o.ngay).value_or(QStringLiteral("N/A"))));
        setItem(row, 2, new QTableWidgetItem(tableNa(o.tenKhachHang2)));
        setItem(row, 3, new QTableWidgetItem(orderMoneyText(o.tongCong)));
        setItem(row, 5, new QTableWidgetItem(tableNa(o.nguoiTao)));
    }
    buildVisibleRows();
}

void OrderTableView::refresh()
{
    for (int row = 0; row < m_built.size(); ++row) {
        if (!m_built.at(row))
            continue;
        m_built[row] = false;
        buildRow(row);
    }
}

QWidget *OrderTableView::actionsOf(int row) const { return cellWidget(row, 6); }

void OrderTableView::buildVisibleRows()
{
    if (m_orders.isEmpty())
        return;
    int first = rowAt(0);
    int last = rowAt(viewport()->height() - 1);
    if (first < 0)
        first = 0;
    if (last < 0)
        last = std::min(int(m_orders.size()) - 1, first + viewport()->height() / RowHeight + 1);
    for (int row = first; row <= last; ++row)
        if (!m_built.at(row))
            buildRow(row);
}

void OrderTableView::buildRow(int row)
{
    m_built[row] = true;
    const DonHangModel &o = m_orders.at(row);
    const QColor colour = QColor::fromRgba(m_list.statusColor(o.trangThai));
    auto *badge = ui::plainLabel(o.trangThai ? m_list.statusDisplayName(o.trangThai) : QStringLiteral("N/A"));
    badge->setObjectName(QStringLiteral("statusBadge"));
    badge->setAlignment(Qt::AlignCenter);
    QColor tint = colour;
    tint.setAlphaF(0.1);
    badge->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; font-size: 12px; color: %1; border: 1px solid %1;"
                                        " border-radius: 6px; padding: 2px 8px; background: rgba(%2,%3,%4,0.1); }")
                             .arg(colour.name())
                             .arg(tint.red())
                             .arg(tint.green())
                             .arg(tint.blue()));
    auto *badgeCell = new QWidget;
    auto *badgeRow = new QHBoxLayout(badgeCell);
    badgeRow->setContentsMargins(10, 8, 10, 8);
    badgeRow->addWidget(badge);
    setCellWidget(row, 4, badgeCell);

    auto *cell = new QWidget;
    auto *buttons = new QHBoxLayout(cell);
    buttons->setContentsMargins(10, 4, 10, 4);
    buttons->setSpacing(2);
    for (const TableAction &a : tableRowActions(m_list, o)) {
        auto *button = new QToolButton(cell);
        button->setObjectName(QStringLiteral("tableAction"));
        button->setToolTip(a.toolTip);
        button->setAutoRaise(true);
        button->setEnabled(a.enabled);
        button->setFixedSize(32, 32);
        if (a.spinner) {
            auto *ring = new ui::BusyRing(18, button);
            ring->setColor(QColor::fromRgba(a.colour));
            ring->move(7, 7);
        } else {
            button->setText(tableGlyph(a.kind));
            button->setStyleSheet(QStringLiteral("QToolButton { color: %1; font-size: 18px; }")
                                      .arg(QColor::fromRgba(a.colour).name()));
        }
        const TableActionKind kind = a.kind;
        connect(button, &QToolButton::clicked, this, [this, kind, o] {
            if (m_press)
                m_press(kind, o);
        });
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    setCellWidget(row, 6, cell);
}

void OrderTableView::resizeEvent(QResizeEvent *event)
{
    QTableWidget::resizeEvent(event);
    buildVisibleRows();
}

void OrderTableView::showEvent(QShowEvent *event)
{
    QTableWidget::showEvent(event);
    buildVisibleRows();
}

} // namespace vx::hotel
