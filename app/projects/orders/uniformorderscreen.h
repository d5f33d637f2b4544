#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include "projects/orders/uniform_store.h"

class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

// The department's uniform orders by month; `boPhan` is the department.
class UniformOrderScreen final : public QWidget {
    Q_OBJECT
public:
    explicit UniformOrderScreen(QString boPhan, QWidget *parent = nullptr);
    QString boPhan() const { return m_boPhan; }

    bool isLoading() const { return m_loading; }
    QList<vx::uniforms::UniformMonth> groups() const { return m_groups; }

    QCoro::Task<> loadOrders();
    // Reads the order's lines and opens its detail dialog.
    QCoro::Task<> showOrderDetails(DongPhucModel order);
    // The new-order page; the list reloads when it created an order.
    QCoro::Task<> createOrder();

Q_SIGNALS:
    void ordersLoaded();

private:
    void redraw();
    QWidget *buildCard(const DongPhucModel &order, QWidget *parent);

    QString m_boPhan;
    bool m_loading = true;
    QList<vx::uniforms::UniformMonth> m_groups;
    QStackedWidget *m_stack;
    QScrollArea *m_scroll;
};
