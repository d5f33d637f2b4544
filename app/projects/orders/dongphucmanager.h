#pragma once

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include "projects/orders/uniform_store.h"

class QStackedWidget;
namespace vx::projects {
class CardListView;
struct CardRow;
}

// The approver's uniform orders, grouped by month and by status.
class DongPhucManager final : public QWidget {
    Q_OBJECT
public:
    explicit DongPhucManager(QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    QList<vx::uniforms::UniformMonth> groups() const { return m_groups; }
    // The month entries, status headings and order cards, painted rows of
    // one model; a month's rows follow its entry while it is open.
    vx::projects::CardListView *list() const { return m_list; }
    bool isMonthExpanded(const QString &key) const { return m_expanded.contains(key); }
    void setMonthExpanded(const QString &key, bool expanded);
    void setAllMonthsExpanded(bool expanded);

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
    vx::projects::CardRow monthRow(const vx::uniforms::UniformMonth &month) const;
    static void appendStatusGroup(
        QList<vx::projects::CardRow> &rows, const QList<DongPhucModel> &orders, const QString &status);
    static vx::projects::CardRow orderCard(const DongPhucModel &order);
    void tapCard(const QString &id);

    bool m_loading = true;
    QList<vx::uniforms::UniformMonth> m_groups;
    QSet<QString> m_expanded;
    QSet<QString> m_deciding;
    QStackedWidget *m_stack;
    vx::projects::CardListView *m_list;
};
