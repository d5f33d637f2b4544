#pragma once

// The dashboards' lists that grow with the data: the sales dashboard's
// brand and product figure rows and counted orders, and the import/export
// commitment rows, each one model and a delegate that paints its rows (no
// widget per row).

#include <QAbstractListModel>
#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <QStyledItemDelegate>
#include <functional>

#include "data/models/hotel_orders_models.h"
#include "hotel/trends/hs_xuhuongxnk.h"

class QListView;
class QTableView;

namespace vx::hotel::trends {

struct KdFigureRowData {
    QString name;
    double revenue = 0;
    double quantity = 0;
    double average = 0;
};

// One brand or product per row: its name (display role) and its three
// figure lines ("Doanh thu: …", "Tổng SP bán: … sp", "Giá TB: …").
class KdFigureModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { LinesRole = Qt::UserRole + 1 };
    explicit KdFigureModel(QList<KdFigureRowData> rows, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    static QStringList figureLines(const KdFigureRowData &row);
    QStringList names() const;

private:
    QList<KdFigureRowData> m_rows;
};

// The name in bold on the left, the three lines right-aligned on the right,
// a divider under every row but the last.
class KdFigureDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static int rowHeight();
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// A list of the rows as tall as all of them: the page scrolls, not the list.
QListView *kdFigureList(
    const QList<KdFigureRowData> &rows, const QString &name, QWidget *parent = nullptr);

// The counted orders: "Mã Đơn", "Khách hàng", "Người tạo", "TG hoàn thành",
// "Tổng cộng" and the information mark of "Xem chi tiết".
class KdOrdersModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int DetailsColumn = 5;
    explicit KdOrdersModel(QList<vx::data::DonHangModel> orders, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    const vx::data::DonHangModel &order(int row) const { return m_orders.at(row); }

private:
    QList<vx::data::DonHangModel> m_orders;
};

// Paints the blue round "i" of the details column.
class KdDetailsMarkDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static constexpr int Diameter = 22;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// The table, as tall as its rows; a click on a row's mark calls `details`.
QTableView *kdOrdersTable(const QList<vx::data::DonHangModel> &orders,
    std::function<void(const vx::data::DonHangModel &)> details, QWidget *parent = nullptr);

// The import/export commitment rows: "Mã Đơn", "Sản phẩm" (name, a line
// break, "(brand)"), "Người bán", the committed day and quantity, the three
// months' sales under headers naming each month, and the row's rate in bold
// in its colour.
class XnkItemsModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int RateColumn = 8;
    XnkItemsModel(QList<XNKItemData> rows, QString selectedMonth, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<XNKItemData> m_rows;
    QStringList m_headers;
};

// The table, two text lines to a row and as tall as its rows.
QTableView *xnkItemsTable(
    const QList<XNKItemData> &rows, const QString &selectedMonth, QWidget *parent = nullptr);

} // namespace vx::hotel::trends
