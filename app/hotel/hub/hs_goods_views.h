/*
 * Maps rows on display to entries of lists that the screen owns, so filtering or reordering needs
 * just a new list of positions. Each model borrows its source through setRows and holds the
 * positions by value, and has to be filled before a row accessor is called. Free functions build
 * the card texts apart from the delegates, which announce requests through signals that carry a
 * row number.
 */
#pragma once

// The goods and stock cards: list models over the screen's own lists and
// delegates that paint only the cards in view.

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include "hotel/hub/hs_goods.h"

namespace vx::hotel {

class GoodsListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    // `items` stays owned by the caller and must outlive the next refill.
    void setRows(const QList<data::DSHangModel> *items, QList<int> shown);
    // The row picks a position in m_shown, and that position picks the item: with m_shown {4, 0},
    // row 0 gives item 4. The result refers into the caller's list, so don't keep it across a
    // change of that list.
    const data::DSHangModel &item(int row) const { return m_items->at(m_shown.at(row)); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    const QList<data::DSHangModel> *m_items = nullptr;
    // Positions in m_items, not copies. They must be replaced together with the list, or they
    // would point at other entries.
    QList<int> m_shown;
};

class StockListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setRows(const StockList *stock, QList<int> shown);
    const data::TonKhoModel &row(int r) const { return m_stock->rows().at(m_shown.at(r)); }
    // Uses the same shown position as row(), so both answers concern one stock line.
    const data::DSHangModel *product(int r) const { return m_stock->product(m_shown.at(r)); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    // Null until the first setRows, so row() and product() need that call first.
    const StockList *m_stock = nullptr;
    QList<int> m_shown;
};

// The texts of a goods card.
struct GoodsCardText {
    QString title, origin, category;
};
GoodsCardText goodsCardText(const data::DSHangModel &item);

// The texts of a stock card.
struct StockCardText {
    QString title, code, warehouse, quantity, reserve, unit;
};
StockCardText stockCardText(const data::TonKhoModel &row, const data::DSHangModel *product);

class GoodsCardDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int CardHeight = 92;
    using QStyledItemDelegate::QStyledItemDelegate;
    void setEditor(bool editor) { m_editor = editor; }
    // Where a card's "Sửa hàng" button sits.
    static QRect editButtonRect(const QRect &card);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;

Q_SIGNALS:
    void detailsRequested(int row);
    void editRequested(int row);

private:
    bool m_editor = false;
};

class StockCardDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int CardHeight = 88;
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;

Q_SIGNALS:
    void detailsRequested(int row);
};

} // namespace vx::hotel
