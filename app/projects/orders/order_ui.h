#pragma once

// Widgets and notices the supply-order screens share.

#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QListView>
#include <QPointer>
#include <QString>
#include <optional>

#include "core/navigator.h"
#include "projects/card_list.h"
#include "projects/orders/order_lines.h"
#include "ui/multi_select_dialog.h"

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

// The lines a removal may take: each a painted tick box with the line's name
// over its quantity and amount, rows of one model. A click on a row, or
// Space on the current one, ticks or unticks it; a chooser that is disabled
// (held while the removal runs) paints its boxes disabled and takes no tick.
class RemovalLinesModel final : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setLines(const QList<OrderChiTietModel> &lines);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // The ticked lines' ids, in the lines' order.
    QStringList tickedUids() const;

private:
    struct Row {
        QString uid;
        QString text;
        bool ticked = false;
    };
    QList<Row> m_rows;
};

class RemovalChooser final : public vx::ui::TickListView {
    Q_OBJECT
public:
    explicit RemovalChooser(const QList<OrderChiTietModel> &lines, QWidget *parent = nullptr);
    RemovalLinesModel *lines() const { return m_model; }
    QStringList tickedUids() const { return m_model->tickedUids(); }
    // Ticks or unticks as a click would (nothing while disabled).
    void toggle(int row);
    // A line's text as its box shows it: name, then "SL: …".
    static QString lineText(const OrderChiTietModel &line);

private:
    RemovalLinesModel *m_model;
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
