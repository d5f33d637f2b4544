#pragma once

// Widgets and notices the supply-order screens share.

#include <QColor>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <optional>

#include "core/navigator.h"
#include "projects/orders/order_lines.h"

class QVBoxLayout;

namespace vx::orders {

inline const QColor NoticeRed{0xE5, 0x39, 0x35};
inline const QColor NoticeOrange{0xFB, 0x8C, 0x00};

// A snack bar at the bottom of the window of `from`; default background
// without a colour.
void notify(const QWidget *from, const QString &text, std::optional<QColor> background = std::nullopt);

// The month-grouped order cards of both lists.
class OrderListView final : public QScrollArea {
    Q_OBJECT
public:
    explicit OrderListView(QWidget *parent = nullptr);
    void setGroups(const QList<MonthGroup> &groups);
    QStringList headings() const { return m_headings; }
    // Order ids in the order shown.
    QStringList shownIds() const { return m_ids; }

Q_SIGNALS:
    void orderOpened(const QString &orderId);

private:
    QWidget *m_content;
    QVBoxLayout *m_column;
    QStringList m_headings;
    QStringList m_ids;
};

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
