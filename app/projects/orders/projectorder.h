/*
 * Declares a list widget whose longer work, loading orders, loading departments and raising a
 * draft, runs in coroutines, with ordersLoaded and draftSaved as its signals to the outside.
 */
#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "data/models/orders_models.h"

class QComboBox;
class QDialog;
class QLabel;
class QStackedWidget;
namespace vx::orders {
class OrderListView;
}

// The ordering side's supply order list; `boPhan` is the project department
// whose drafts it creates.
class ProjectOrder final : public QWidget {
    Q_OBJECT
public:
    explicit ProjectOrder(QString boPhan, QWidget *parent = nullptr);
    QString boPhan() const { return m_boPhan; }

    QList<OrderModel> orders() const { return m_orders; }
    QStringList departments() const { return m_departments; }
    QString chosenDepartment() const { return m_chosen; }
    bool isLoading() const { return m_loading; }
    vx::orders::OrderListView *listView() const { return m_list; }

    QCoro::Task<> loadOrders();
    QCoro::Task<> loadDepartments();
    // Asks for the norm, then opens the "Tạo đơn" dialog.
    QCoro::Task<> createNewOrder();

Q_SIGNALS:
    void ordersLoaded();
    void draftSaved();

private:
    // The arguments arrive by value so that they live in the coroutine's frame; a reference could
    // dangle once it suspends. The dialog comes as a QPointer, which turns null if the dialog is
    // destroyed meanwhile, so test it after each co_await.
    QCoro::Task<> saveDraft(QPointer<QDialog> dialog, QVariantMap norm, QDateTime now, QString kind,
                            QString issue, QString note);
    void redraw();

    QString m_boPhan;
    QString m_username;
    QString m_chosen;
    QList<OrderModel> m_orders;
    QStringList m_departments;
    bool m_loading = false;
    bool m_saving = false;
    // These pointers have no initialiser, unlike the two flags above, so the constructor must set
    // them before anything reads them.
    QComboBox *m_departmentBox;
    QStackedWidget *m_stack;
    QLabel *m_empty;
    vx::orders::OrderListView *m_list;
};
