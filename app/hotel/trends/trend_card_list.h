#pragma once

// The product cards of the trend screen's lists, painted by one delegate
// over one model.

#include <QAbstractListModel>
#include <QHash>
#include <QListView>
#include <QPixmap>
#include <QStyledItemDelegate>

#include "hotel/trends/trend_run.h"

namespace vx::hotel::trends {

// The product cards of one list: one model, one painted delegate, no
// widget per card. A left click anywhere on a card, or Enter, Return or
// Space on the current one, emits `tapped` with that card's record.
class TrendCardModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { ProductIdRole = Qt::UserRole + 1 };
    TrendCardModel(QList<ProductTrendResult> records, bool overall, bool intervals,
        QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    const ProductTrendResult &record(int row) const { return m_records.at(row); }
    bool overall() const { return m_overall; }
    // The mini chart of a card, as drawn.
    TrendChartModel chartModel(int row) const;

    // The texts a card shows, in the order drawn.
    struct Texts {
        QString name, category, brand; // brand empty on a branch's card
        TrendChip chip;
        QString average, forecast, stock;
        QString recommendation;
    };
    Texts texts(int row) const;

private:
    QList<ProductTrendResult> m_records;
    bool m_overall;
    bool m_intervals;
};

class TrendCardDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The card's own rectangle inside its row (the row holds the gaps).
    static QRect cardRect(const QRect &row, int rowIndex, int rowCount);

Q_SIGNALS:
    void tapped(int row);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;

private:
    // Heights by row for one card width; a new width measures again.
    mutable QHash<int, int> m_heights;
    mutable int m_heightsWidth = -1;
    mutable QPixmap m_icon;
};

class TrendCardListView final : public QListView {
    Q_OBJECT
public:
    TrendCardListView(const QList<ProductTrendResult> &records, bool overall, bool intervals,
        QWidget *parent = nullptr);
    TrendCardModel *cards() const { return m_model; }
    // The card of `row` in viewport coordinates.
    QRect cardRect(int row) const;

Q_SIGNALS:
    void tapped(const vx::hotel::trends::ProductTrendResult &record);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    TrendCardModel *m_model;
    TrendCardDelegate *m_delegate;
};

} // namespace vx::hotel::trends
