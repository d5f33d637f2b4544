#pragma once

// Widgets and notices the supply-order screens share.

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <optional>

#include "core/navigator.h"
#include "projects/card_list.h"
#include "projects/orders/order_lines.h"

namespace vx::orders {

inline const QColor NoticeRed{0xE5, 0x39, 0x35};
inline const QColor NoticeOrange{0xFB, 0x8C, 0x00};

// A snack bar at the bottom of the window of `from`; default background
// without a colour.
void notify(const QWidget *from, const QString &text, std::optional<QColor> background = std::nullopt);

// The month-grouped order cards of both lists, painted rows of one model.
class OrderListView final : public vx::projects::CardListView {
    Q_OBJECT
public:
    explicit OrderListView(QWidget *parent = nullptr);
    void setGroups(const QList<MonthGroup> &groups);
    QStringList headings() const;
    // Order ids in the order shown.
    QStringList shownIds() const;

Q_SIGNALS:
    void orderOpened(const QString &orderId);
};

// The painted card of one order.
vx::projects::CardRow orderCardRow(const OrderModel &o);

// A centred spinner in a modal layer that a click outside does not close,
// over the window of `over`, until close() or destruction.
class BusyLayer final {
public:
    explicit BusyLayer(QWidget *over);
    ~BusyLayer();
    void close();
    BusyLayer(const BusyLayer &) = delete;
    BusyLayer &operator=(const BusyLayer &) = delete;

private:
    QPointer<vx::Navigator> m_nav;
    vx::RouteHandle m_route;
};

} // namespace vx::orders
