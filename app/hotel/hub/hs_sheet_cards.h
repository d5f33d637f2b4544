#pragma once

// The stock detail sheet's batch and transaction cards: one model over the
// rows the sheet was opened with and one delegate that paints each card.

#include <QAbstractListModel>
#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QStyledItemDelegate>
#include <optional>

#include "data/models/warehouse_models.h"

namespace vx::hotel {

// A text painted in its colour.
struct CardText {
    QString text;
    QColor colour;
    bool present() const { return !text.isEmpty(); }
};

// What a batch card shows, line by line; an absent part has an empty text.
struct BatchCardText {
    CardText id, status, initial, current, received, shelf, note, updated, area;
};
BatchCardText batchCardText(const data::LoHangModel &batch, const QDateTime &now);

// What a transaction card shows; an absent part has an empty text.
struct TransactionCardText {
    CardText arrow, kind, when, code, batch, quantity, actual, user, status, note;
};
TransactionCardText transactionCardText(const data::GiaoDichKhoModel &move);

// A card's height measured from its texts, as painted in a list `width`
// wide in `font` (the gaps between cards included).
int batchCardHeight(const BatchCardText &card, const QFont &font, int width);
int transactionCardHeight(const TransactionCardText &card, const QFont &font, int width);

// Both models answer Qt::DisplayRole with the card's first line and
// CardTextRole with one text per part, "-" for an absent one, each followed
// by a space and its colour's name.
inline constexpr int CardTextRole = Qt::UserRole + 1;

// What the sheet's card delegate asks of its model: a card's height without
// building every card, and a card's drawing inside its frame.
class SheetCardModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    virtual int cardHeight(int row, const QFont &font, int width) const = 0;
    virtual void paintCard(QPainter *painter, const QRect &card, const QFont &font, int row) const = 0;
};

class BatchCardModel final : public SheetCardModel {
    Q_OBJECT
public:
    BatchCardModel(
        QList<data::LoHangModel> batches, const QDateTime &now, QObject *parent = nullptr);
    // Made when first asked for: the first cards show before the rest are read.
    const BatchCardText &card(int row) const;
    // The same height as batchCardHeight(card(row), ...), worked out from
    // which parts the card has without building its texts.
    int cardHeight(int row, const QFont &font, int width) const override;
    void paintCard(QPainter *painter, const QRect &card, const QFont &font, int row) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<data::LoHangModel> m_batches;
    QDateTime m_now;
    mutable QList<std::optional<BatchCardText>> m_cards;
    // Which optional parts each card has (-1: not yet known), and the
    // heights of each set of parts at m_font and m_width.
    mutable QList<qint8> m_parts;
    mutable QHash<int, int> m_partHeights;
    mutable QFont m_font;
    mutable int m_width = -1;
};

class TransactionCardModel final : public SheetCardModel {
    Q_OBJECT
public:
    explicit TransactionCardModel(QList<data::GiaoDichKhoModel> moves, QObject *parent = nullptr);
    const TransactionCardText &card(int row) const;
    // As transactionCardHeight(card(row), ...); only a note is measured.
    int cardHeight(int row, const QFont &font, int width) const override;
    void paintCard(QPainter *painter, const QRect &card, const QFont &font, int row) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<data::GiaoDichKhoModel> m_moves;
    mutable QList<std::optional<TransactionCardText>> m_cards;
    // Each card's height at m_font and m_width (-1: not yet measured).
    mutable QList<int> m_heights;
    mutable QHash<int, int> m_partHeights;
    mutable QFont m_font;
    mutable int m_width = -1;
};

// Both lists' delegate: each card in its frame, as tall as its model says.
class SheetCardDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace vx::hotel
