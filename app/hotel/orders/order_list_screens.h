#pragma once

// The three order lists the hotel-supply hub opens in its pane. Each draws
// the state of its OrderListController: the search field, the pending chip,
// the clear button and the orders that pass the filters.

#include <QPointer>
#include <QString>
#include <QWidget>

#include "hotel/orders/order_list_controller.h"

class QLabel;
class QLineEdit;
class QToolButton;
class QTreeWidget;

namespace vx::hotel {

class OrderListView : public QWidget {
    Q_OBJECT
public:
    OrderListView(OrderListKind kind, const QString &title, const QString &user, QWidget *parent);
    OrderListController *controller() const { return m_controller; }

private:
    void redraw();

    OrderListController *m_controller;
    QLineEdit *m_search;
    QToolButton *m_pending;
    QLabel *m_message;
    QTreeWidget *m_list;
};

} // namespace vx::hotel

// The user's order list.
class HSDonHangScreen final : public vx::hotel::OrderListView {
    Q_OBJECT
public:
    explicit HSDonHangScreen(QWidget *parent = nullptr);
};

// The daily order summary, for the acting user (lower-cased; the session's
// user when empty).
class HSDonHangDailyScreen final : public vx::hotel::OrderListView {
    Q_OBJECT
public:
    explicit HSDonHangDailyScreen(const QString &username, QWidget *parent = nullptr);
    QString username() const { return m_username; }

private:
    QString m_username;
};

// The import-order summary, for the acting user as the daily summary takes it.
class HSDonHangXNKDailyScreen final : public vx::hotel::OrderListView {
    Q_OBJECT
public:
    explicit HSDonHangXNKDailyScreen(const QString &username, QWidget *parent = nullptr);
    QString username() const { return m_username; }

private:
    QString m_username;
};
