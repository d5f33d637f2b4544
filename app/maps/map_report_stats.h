/*
 * Declares a wrapping layout, a card that shows one figure, and a panel that stacks such cards in
 * a scrolling list. The panel's owner adds the cards, sets their values and reacts to the panel's
 * signals, which carry no data.
 */
#pragma once

// The panel of today's statistics beside the report map, and the small
// widgets of the report map's screen.

#include <QColor>
#include <QLayout>
#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace vx::maps {

// Children laid out left to right, wrapping onto new lines.
class ReportChipFlow final : public QLayout {
public:
    explicit ReportChipFlow(QWidget *parent, int spacing = 8);
    ~ReportChipFlow() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    // QList::value() gives null past the end, which is how QLayout expects a walk over its items
    // to finish.
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    // A dry run of the wrapping at this width that moves nothing, so the parent layout can reserve
    // the height.
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect &rect) override;

private:
    int arrange(const QRect &rect, bool apply) const;
    // Owned by the layout until takeAt() hands an item to its caller.
    QList<QLayoutItem *> m_items;
    int m_spacing;
};

class MapReportStatCard final : public QWidget {
    Q_OBJECT
public:
    MapReportStatCard(
        const QColor &color, const QString &glyph, const QString &title, QWidget *parent = nullptr);
    void setValue(const QString &value);
    QString value() const;
    QString title() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_title;
    QLabel *m_value;
};

class MapReportStatsPanel final : public QWidget {
    Q_OBJECT
public:
    explicit MapReportStatsPanel(QWidget *parent = nullptr);

    MapReportStatCard *addCard(const QColor &color, const QString &glyph, const QString &title);
    QList<MapReportStatCard *> cards() const { return m_cards; }
    QToolButton *closeButton() const { return m_close; }
    QPushButton *refreshButton() const { return m_refresh; }
    QScrollArea *cardList() const { return m_scroll; }
    // The pull-to-refresh mark while a pulled load runs.
    void setPulling(bool pulling);
    bool isPulling() const { return m_pulling; }

Q_SIGNALS:
    void closeRequested();
    void refreshRequested();
    // The panel does not show its mark by itself; the receiver calls setPulling(true), and false
    // once its load has ended.
    void pulledDown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // In the order added. The cards are children of m_cardHolder; this list does not own them.
    QList<MapReportStatCard *> m_cards;
    QWidget *m_cardHolder;
    QScrollArea *m_scroll;
    QToolButton *m_close;
    QPushButton *m_refresh;
    QWidget *m_pullMark;
    bool m_pulling = false;
};

} // namespace vx::maps
