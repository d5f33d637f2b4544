#pragma once

// A list of headings and text cards painted by one delegate: the lists of
// the project modules that grow with the data show their rows through it,
// so a list of thousands makes no widget per row and a filter only refills
// the model.

#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QListView>
#include <QMargins>
#include <QPixmap>
#include <QString>
#include <QStyledItemDelegate>
#include <functional>
#include <vector>

namespace vx::projects {

// One line of text in a card, drawn as plain text.
struct CardLine {
    QString text;
    int pixelSize = 14;
    bool bold = false;
    QColor colour = QColor(0x21, 0x21, 0x21);
    bool wrap = false;
    // Names the line for tests and accessibility ("orderTitle").
    QString name = {};
};

struct CardRow {
    enum Kind { Heading, Card };
    Kind kind = Card;
    // What a tap on the card reports.
    QString id = {};
    QList<CardLine> lines = {};
    // A text drawn at the right, centred (a chevron, a tag).
    CardLine trailing = {};
    QColor background = Qt::white;
    QColor border = {};
    int borderWidth = 0;
    int radius = 8;
    QMargins padding = QMargins(16, 10, 12, 10);
    int lineSpacing = 2;
    // An icon at the left of the lines, at the top, and its name.
    QPixmap leading = {};
    QString leadingName = {};
    // Lines under the card's own, shown while the card is expanded; a tap
    // on a card that has them opens or closes it.
    QList<CardLine> body = {};
    bool expanded = false;
};

class CardListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { KindRole = Qt::UserRole + 1, IdRole };
    using QAbstractListModel::QAbstractListModel;

    void setRows(QList<CardRow> rows);
    const QList<CardRow> &rows() const { return m_rows; }
    const CardRow &row(int r) const { return m_rows.at(r); }
    void setExpanded(int row, bool expanded);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // Heights measured at `width`; a new width or new rows measure again.
    int cachedHeight(int row, int width) const;
    void storeHeight(int row, int width, int height) const;

private:
    QList<CardRow> m_rows;
    mutable std::vector<int> m_heights;
    mutable int m_measuredWidth = -1;
    bool m_measuring = false;
};

class CardListView;

class CardDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CardDelegate(CardListView *view);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The height of `row` drawn `width` pixels wide, the gap below excluded.
    static int rowHeight(const CardRow &row, int width);

private:
    CardListView *m_view;
};

// The view: rows from setRows, a tap on a card emits cardTapped with its id.
class CardListView : public QListView {
    Q_OBJECT
public:
    explicit CardListView(QWidget *parent = nullptr);
    void setRows(QList<CardRow> rows);
    const QList<CardRow> &rows() const { return m_model->rows(); }
    CardListModel *cardModel() const { return m_model; }
    // Where row `row` is drawn, in the viewport's coordinates.
    QRect cardRect(int row) const;
    // Space at the left and right of the rows, and below each row.
    void setSpacing(int inset, int gap);
    // Space above the first row and below the last.
    void setEnds(int top, int bottom) { setViewportMargins(0, top, 0, bottom); }
    int inset() const { return m_inset; }
    int gap() const { return m_gap; }

Q_SIGNALS:
    void cardTapped(const QString &id);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    CardListModel *m_model;
    int m_inset = 16;
    int m_gap = 8;
};

} // namespace vx::projects

namespace vx::projects {

// A list whose rows the screen draws itself: one model row per shown row,
// the height and the drawing of a row from the screen, and taps reported
// with the name of the painted hit area under the pointer (the empty name
// for the row itself). A double click counts as one tap; Enter or Space on
// the current row taps the row, or its last area. While the view is
// disabled (a write holds it) it is drawn veiled and takes no taps.
class PaintedRowsView : public QListView {
    Q_OBJECT
public:
    struct Area {
        QString name;
        QRect rect;
        QString toolTip = {};
    };

    explicit PaintedRowsView(QWidget *parent = nullptr);

    // The screen's hooks; `rect` is where the row is drawn, in the viewport.
    std::function<int(int row, int width)> rowHeight;
    std::function<void(QPainter &painter, int row, const QRect &rect, bool hovered)> paintRow;
    // The row's hit areas, first match first; a point inside the row but in
    // none of them is the row itself, unless `rowTaps` is false.
    std::function<QList<Area>(int row, const QRect &rect)> areas;
    // The row's texts for accessibility (and tests).
    std::function<QString(int row)> rowText;
    bool rowTaps = true;
    // Optional: a cheap height for a row not measured yet. With it, a row is
    // measured with `rowHeight` only when it is about to be shown or
    // scrolled to, once per width; the others are laid out at their
    // estimate. Rows measured taller or shorter push the rows below them, so
    // what shows does not move, and a list scrolled to its end stays there.
    std::function<int(int row, int width)> estimatedHeight;

    void setRowCount(int count);
    int rowCount() const;
    QRect rowRect(int row) const;
    // Where area `name` of `row` is drawn, in the viewport; empty when the row has none.
    QRect areaRect(int row, const QString &name) const;
    // Drop the measured heights (new width, changed rows) and lay out again.
    void relayoutRows();
    // The same for one row whose content changed.
    void relayoutRow(int row);
    // Whether `row` was measured at the current width (always true without
    // `estimatedHeight`).
    bool isRowMeasured(int row) const;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

protected:
    void updateGeometries() override;
    void verticalScrollbarValueChanged(int value) override;

Q_SIGNALS:
    void tapped(int row, const QString &area);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    // The row and area under `pos`; row -1 for none.
    std::pair<int, QString> hitAt(const QPoint &pos, QString *toolTip = nullptr) const;
    // The height the layout gives `row` at `width`: measured, or its estimate.
    int laidOutHeight(int row, int width) const;
    // Measures `row` if it was not; true when that moved the rows below it.
    bool measureRow(int row);
    // Measures the rows the viewport shows, laying out again until they hold.
    void measureShownRows();

    class Model;
    class Delegate;
    Model *m_model;
    std::pair<int, QString> m_pressed { -1, {} };
    bool m_swallowRelease = false;
    // With `estimatedHeight`: the heights measured at m_measuredWidth, -1 where not.
    mutable std::vector<int> m_measured;
    mutable int m_measuredWidth = -1;
    bool m_measuring = false;
};

} // namespace vx::projects

// Drawing pieces the painted rows share.
namespace vx::projects::paint {
QFont font(int pixelSize, bool bold = false, bool italic = false);
// A rounded pill holding `text`: its size with the padding, and its drawing.
QSize pillSize(const QString &text, const QFont &font, int padX, int padY);
void pill(QPainter &p, const QRect &rect, const QString &text, const QFont &font, const QColor &fg,
    const QColor &bg, int radius);
// `text` wrapped into at most `maxLines` lines of `width`, the last cut with
// "…" when the text goes on; the height it takes, and its drawing.
int textHeight(const QString &text, const QFont &font, int width, int maxLines);
QStringList lines(const QString &text, const QFont &font, int width, int maxLines);
int text(QPainter &p, const QRect &rect, const QString &text, const QFont &font, const QColor &colour,
    int maxLines, Qt::Alignment align = Qt::AlignLeft);
} // namespace vx::projects::paint
