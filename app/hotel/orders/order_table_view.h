#pragma once

// The table view of the user's order list: seven columns, 50-pixel rows and
// a row of icon buttons per order. The badge and button widgets of a row are
// made when the row comes into view.

#include <QList>
#include <QRgb>
#include <QString>
#include <QTableWidget>
#include <functional>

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

QList<TableAction> tableRowActions(const OrderListController &list, const data::DonHangModel &order);

// Positions of `orders` newest `ngay` first; orders without a readable date
// come after the dated ones, in list order among themselves.
QList<int> tableOrder(const QList<data::DonHangModel> &orders);

class OrderTableView final : public QTableWidget {
    Q_OBJECT
public:
    using Press = std::function<void(TableActionKind, const data::DonHangModel &)>;
    OrderTableView(OrderListController &list, Press press, QWidget *parent = nullptr);

    void rebuild();
    // In-flight changes: the made rows take their buttons again.
    void refresh();
    // Makes the badge and buttons of the rows in view.
    void buildVisibleRows();

    const data::DonHangModel &orderAt(int row) const { return m_orders.at(row); }
    QWidget *actionsOf(int row) const;

    static constexpr int RowHeight = 50;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildRow(int row);

    OrderListController &m_list;
    Press m_press;
    QList<data::DonHangModel> m_orders;
    QList<bool> m_built;
};

} // namespace vx::hotel
