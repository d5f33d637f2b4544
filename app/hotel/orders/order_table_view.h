#pragma once

// The table view of the user's order list: seven columns, 50-pixel rows and
// a row of icon buttons per order. The status badge and the buttons are
// painted by a delegate and the buttons are hit areas of the row, so the table
// holds no widget per order.

#include <QList>
#include <QRgb>
#include <QString>
#include <QTableWidget>
#include <functional>

class QTimer;

#include "data/models/hotel_orders_models.h"

namespace vx::hotel {

class OrderListController;

enum class TableActionKind { Edit, Delete, Send, Pxk, Pyc, Qr, Approve, Details };

struct TableAction {
    TableActionKind kind;
    QString toolTip;
    QRgb colour;
    bool enabled = true;
    bool spinner = false; // the approve button while its order is in flight
    friend bool operator==(const TableAction &, const TableAction &) = default;
};

// `held`: a write on the order is on its way; its write buttons show disabled.
QList<TableAction> tableRowActions(const OrderListController &list, const data::DonHangModel &order,
                                   bool held = false);

// Positions of `orders` newest `ngay` first; orders without a readable date
// come after the dated ones, in list order among themselves.
QList<int> tableOrder(const QList<data::DonHangModel> &orders);

class OrderTableView final : public QTableWidget {
    Q_OBJECT
public:
    using Press = std::function<void(TableActionKind, const data::DonHangModel &)>;
    OrderTableView(OrderListController &list, Press press, QWidget *parent = nullptr);

    // Whether a write holds the order now (its write buttons paint disabled).
    void setHeldCheck(std::function<bool(const QString &number)> held) { m_held = std::move(held); }

    void rebuild();
    // In-flight changes: the rows are painted again with their buttons now.
    void refresh();

    const data::DonHangModel &orderAt(int row) const { return m_orders.at(row); }
    // The buttons of a row as they are painted now, and where each is in the
    // viewport (an invalid rect when the row is out of view).
    QList<TableAction> actionsOf(int row) const;
    QRect actionRect(int row, int index) const;
    // The status badge's box in the viewport (its text is the row's item).
    QRect badgeRect(int row) const;

    static constexpr int RowHeight = 50;
    static constexpr int ButtonSize = 32;

    // Where the buttons of an actions cell sit, and where the badge sits in a
    // status cell; shared by the painting and the hit test.
    static QRect actionRectIn(const QRect &cell, int index);
    static QRect badgeRectIn(const QRect &cell);
    int spinnerAngle() const { return m_spinnerAngle; }
    // The button under the mouse in the actions cell at `cell`, or -1.
    int hoveredAction(const QRect &cell) const;

protected:
    bool viewportEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    int actionIndexAt(const QPoint &at, int *row) const;
    void updateSpinner();
    void setHover(int row, int index);

    OrderListController &m_list;
    Press m_press;
    std::function<bool(const QString &)> m_held;
    QList<data::DonHangModel> m_orders;
    QTimer *m_spinner;
    int m_spinnerAngle = 0;
    // The release that ends a double click is not a second press.
    bool m_skipRelease = false;
    int m_pressRow = -1;
    int m_pressIndex = -1;
    int m_hoverRow = -1;
    int m_hoverIndex = -1;
};

} // namespace vx::hotel
