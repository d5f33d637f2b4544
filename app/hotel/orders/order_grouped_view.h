#pragma once

// The grouped card view of the order lists: one section per status key, in
// the list's section order, each with a tappable header and a grid of cards.
// A section's cards are made only once it is expanded and scrolled into view.

#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QString>

#include "hotel/orders/order_card.h"
#include "hotel/orders/order_list_controller.h"

class QVBoxLayout;

namespace vx::hotel {

class OrderListController;

struct OrderGroup {
    QString key;
    QList<int> rows; // positions in the list's filtered orders
};

// Groups `orders` by status key (missing status: "không xác định") in the
// section order of `kind`; orders keep their list order inside a group.
QList<OrderGroup> groupOrders(const QList<data::DonHangModel> &orders, OrderListKind kind);

inline const QString UnknownStatusKey = QStringLiteral("không xác định");

class OrderSection;

class OrderGroupedView final : public QScrollArea {
    Q_OBJECT
public:
    OrderGroupedView(OrderListController &list, OrderCard::Press press, QWidget *parent = nullptr);

    // Rebuilds every section from the list's filtered orders.
    void rebuild(int columns);
    // Applies the collapse flags and the in-flight state to what is built.
    void refresh();

    int columns() const { return m_columns; }
    QStringList sectionKeys() const;
    OrderSection *section(const QString &key) const;
    // Every card built so far, in section order.
    QList<OrderCard *> builtCards() const;
    // Builds the bodies of the expanded sections that are in view.
    void buildVisible();

    // Pixel gap between cells and around the grid.
    static constexpr int Gap = 8;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    OrderListController &m_list;
    OrderCard::Press m_press;
    int m_columns = 1;
    QPointer<QWidget> m_content;
    QVBoxLayout *m_sections = nullptr;
    QList<OrderSection *> m_sectionList;
};

class OrderSection final : public QWidget {
    Q_OBJECT
public:
    OrderSection(OrderListController &list, OrderGroup group, int columns, OrderCard::Press press, QWidget *parent);

    const QString &key() const { return m_group.key; }
    int count() const { return int(m_group.rows.size()); }
    QWidget *header() const { return m_header; }
    QString headerText() const;
    bool isExpanded() const { return m_expanded; }
    bool isBuilt() const { return m_built; }
    void setExpanded(bool expanded);
    void buildBody();
    QList<OrderCard *> cards() const { return m_cards; }
    void refreshCards();

private:
    void placeCards();
    bool eventFilter(QObject *watched, QEvent *event) override;

    OrderListController &m_list;
    OrderGroup m_group;
    int m_columns;
    OrderCard::Press m_press;
    QWidget *m_header;
    QWidget *m_body;
    QList<OrderCard *> m_cards;
    bool m_expanded = true;
    bool m_built = false;
};

} // namespace vx::hotel
