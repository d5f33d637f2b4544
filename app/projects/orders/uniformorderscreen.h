#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include "projects/orders/uniform_store.h"

class QStackedWidget;
namespace vx::projects {
class CardListView;
struct CardRow;
}

// The department's uniform orders by month; `boPhan` is the department.
class UniformOrderScreen final : public QWidget {
    Q_OBJECT
public:
    explicit UniformOrderScreen(QString boPhan, QWidget *parent = nullptr);
    QString boPhan() const { return m_boPhan; }

    bool isLoading() const { return m_loading; }
    QList<vx::uniforms::UniformMonth> groups() const { return m_groups; }
    // The month headings and order cards, painted rows of one model.
    vx::projects::CardListView *list() const { return m_list; }

    QCoro::Task<> loadOrders();
    // Reads the order's lines and opens its detail dialog.
    QCoro::Task<> showOrderDetails(DongPhucModel order);
    // The new-order page; the list reloads when it created an order.
    QCoro::Task<> createOrder();

Q_SIGNALS:
    void ordersLoaded();

private:
    void redraw();
    static vx::projects::CardRow cardOf(const DongPhucModel &order);
    void openCard(const QString &uid);

    QString m_boPhan;
    bool m_loading = true;
    QList<vx::uniforms::UniformMonth> m_groups;
    QStackedWidget *m_stack;
    vx::projects::CardListView *m_list;
};
