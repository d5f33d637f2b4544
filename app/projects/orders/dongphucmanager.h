#pragma once

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include "projects/orders/uniform_store.h"

class QScrollArea;
class QStackedWidget;

// The approver's uniform orders, grouped by month and by status.
class DongPhucManager final : public QWidget {
    Q_OBJECT
public:
    explicit DongPhucManager(QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    QList<vx::uniforms::UniformMonth> groups() const { return m_groups; }

    QCoro::Task<> loadOrders();
    QCoro::Task<> showOrderDetails(DongPhucModel order);
    // Posts the decision and stores the decided order; a second decision on
    // the same order while the first is on its way is ignored.
    QCoro::Task<> updateOrderStatus(DongPhucModel order, QString status);
    QCoro::Task<> logTable();

Q_SIGNALS:
    void ordersLoaded();
    void decisionEnded();

private:
    void redraw();
    QWidget *buildMonth(const vx::uniforms::UniformMonth &month, QWidget *parent);
    QWidget *buildStatusGroup(
        const QList<DongPhucModel> &orders, const QString &status, QWidget *parent);
    QWidget *buildOrderCard(const DongPhucModel &order, QWidget *parent);

    bool m_loading = true;
    QList<vx::uniforms::UniformMonth> m_groups;
    QSet<QString> m_expanded;
    QSet<QString> m_deciding;
    QStackedWidget *m_stack;
    QScrollArea *m_scroll;
};
