/*
 * Declares a searchable order list that keeps everything loaded in one list and what is on display
 * in a second, with two flags for search mode and loading.
 */
#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include "data/models/orders_models.h"

class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;
namespace vx::orders {
class OrderListView;
}
namespace vx::ui {
class PageHeader;
}

// The approving side's supply order list: every order that is not a draft,
// with a search; `title` is the department text it is opened with ("QLDV").
class ProjectOrder2 final : public QWidget {
    Q_OBJECT
public:
    explicit ProjectOrder2(QString title, QWidget *parent = nullptr);
    QString title() const { return m_title; }

    // Both accessors return a QList by value, a cheap shared copy, so what a caller holds does not
    // follow later reloads or filtering.
    QList<OrderModel> allOrders() const { return m_all; }
    QList<OrderModel> shownOrders() const { return m_shown; }
    bool inSearchMode() const { return m_searching; }
    vx::orders::OrderListView *listView() const { return m_list; }
    QLineEdit *searchField() const { return m_search; }
    QLabel *emptyLabel() const { return m_empty; }
    QLabel *resultBar() const { return m_results; }

    QCoro::Task<> loadOrders();
    void toggleSearch();
    void filterOrders(const QString &text);

Q_SIGNALS:
    void ordersLoaded();

private:
    void redraw();

    QString m_title;
    QList<OrderModel> m_all;
    // Taken from m_all in the same order, either whole or narrowed by filterOrders.
    QList<OrderModel> m_shown;
    // Flipped only by toggleSearch, which keeps the field, the title and the refresh button in
    // step with it.
    bool m_searching = false;
    bool m_loading = false;
    vx::ui::PageHeader *m_header;
    QLineEdit *m_search;
    QToolButton *m_searchButton;
    QToolButton *m_refreshButton;
    QLabel *m_results;
    QStackedWidget *m_stack;
    QLabel *m_emptyIcon;
    QLabel *m_empty;
    vx::orders::OrderListView *m_list;
};
