#pragma once

// The sheet that shows one order with its lines over an order list, as read
// from the local tables when it opened, with the one status action that
// fits the list and, on the import/export list, the per-line import date.

#include <QList>
#include <QPointer>
#include <QString>

#include "core/navigator.h"
#include "data/models/hotel_orders_models.h"
#include "ui/bottom_sheet.h"

class QPushButton;

namespace vx::hotel {

class OrderListView;
class OrderListController;

// What the sheet shows, fixed when it opens.
struct OrderDetail {
    QString number;
    data::DonHangModel order;
    QList<data::ChiTietDonModel> lines;
};

// A line card's title from `idHang`: the second piece of a split on " - "
// when it holds one, else the whole text; "N/A" when absent.
QString orderLineTitle(const std::optional<QString> &idHang);
// A quantity with at least one decimal (5 -> "5.0"); "0.0" when absent.
QString orderQuantityText(const std::optional<double> &quantity);
// "SL: " + quantity + " " + unit; without a unit the text ends in the blank.
QString orderLineQuantity(const data::ChiTietDonModel &line);
// The sum of the lines' amounts, a line without one counting 0.
qint64 orderLineSum(const QList<data::ChiTietDonModel> &lines);

// A centred spinner, with a text when one is given, in a dialog the user
// can't dismiss, over the navigator of `over` until close() or destruction.
class OrderBusyDialog final {
public:
    OrderBusyDialog(QWidget *over, const QString &text);
    ~OrderBusyDialog();
    void close();
    OrderBusyDialog(const OrderBusyDialog &) = delete;
    OrderBusyDialog &operator=(const OrderBusyDialog &) = delete;

private:
    QPointer<Navigator> m_nav;
    RouteHandle m_route;
};

class OrderDetailSheet final : public ui::BottomSheet {
    Q_OBJECT
public:
    OrderDetailSheet(OrderListView *list, OrderDetail detail, QWidget *parent = nullptr);

    const OrderDetail &detail() const { return m_detail; }
    // The approve or status-move button; nullptr when the sheet offers none.
    QPushButton *actionButton() const { return m_action; }
    // The "Hẹn ngày nhập" button of each line, nullptr where there is none.
    const QList<QPushButton *> &scheduleButtons() const { return m_schedule; }

private:
    enum class Action { None, Approve, Move };

    void refreshAction();
    void pressAction();
    void pressSchedule(int line);
    QWidget *buildLineCard(const data::ChiTietDonModel &line, int index, QWidget *parent);

    QPointer<OrderListView> m_list;
    QPointer<OrderListController> m_controller;
    OrderDetail m_detail;
    Action m_kind = Action::None;
    QPushButton *m_action = nullptr;
    QList<QPushButton *> m_schedule;
};

} // namespace vx::hotel
