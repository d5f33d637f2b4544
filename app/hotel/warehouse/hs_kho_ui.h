#pragma once

// Small building blocks the warehouse screen's dialogs share: cards, headings,
// label/value rows, coloured buttons and the dialog's size on its window.

#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QListView>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

class QDialog;
class QEvent;
class QPainter;
class QRect;
class QFrame;
class QLabel;
class QPushButton;
class QWidget;

namespace vx::warehouse::kui {

// The screen's message and accent colours.
inline const QColor Red { 0xD3, 0x2F, 0x2F };
inline const QColor Green { 0x38, 0x8E, 0x3C };
inline const QColor Orange { 0xF5, 0x7C, 0x00 };
inline const QColor Blue { 0x1E, 0x88, 0xE5 };
inline const QColor DarkBlue { 0x15, 0x65, 0xC0 };
inline const QColor DarkGreen { 0x2E, 0x7D, 0x32 };

// A white card with a thin grey border and rounded corners.
QFrame *card(QWidget *parent, const QString &objectName = {});
// A left-button release on a painted card: the row less its spacing below.
bool isCardTap(const QEvent *event, const QRect &row, int spacing);

// A bold heading in the given pixel size and colour.
QLabel *heading(const QString &text, QWidget *parent, int pixelSize = 15, const QColor &colour = QColor(0x21, 0x21, 0x21));
// A plain text in the given style sheet.
QLabel *text(const QString &text, QWidget *parent, const QString &style = {});
// A label shown as plain text in the given pixel size, bold or not.
QLabel *sizedLabel(const QString &text, QWidget *parent, int pixelSize = 13, bool bold = false);
// The label in bold grey in a column `labelWidth` wide, the value beside it
// in dark text, 4 pixels above and below.
QWidget *infoRow(const QString &label, const QString &value, int labelWidth, QWidget *parent);
// A bold label above its field.
QWidget *labelled(const QString &label, QWidget *field, QWidget *parent);
// A filled push button.
QPushButton *filledButton(const QString &text, const QString &objectName, const QColor &colour, QWidget *parent);
// A coloured band with a white bold centred title.
QLabel *titleBand(const QString &title, const QColor &colour, QWidget *parent);
// At most `maxWidth` wide and `heightShare` of the window of `over` high.
void fitToWindow(QDialog *dialog, const QWidget *over, int maxWidth, double heightShare);

// A list view as tall as all its rows, for a list inside a page that scrolls
// as a whole: no scroll bars of its own, the wheel goes to the page. Rows are
// painted by its delegate, so a long list holds no widget per row.
class FitListView final : public QListView {
    Q_OBJECT
public:
    explicit FitListView(QWidget *parent = nullptr);
    void setModel(QAbstractItemModel *model) override;
    // Sets the height to that of the rows; the model's changes call it too.
    void fit();

protected:
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};

// A list of painted cards within a page: no frame, selection or sideways
// scrolling, scrolled by the pixel, on the page's background. `batched`
// lays cards of differing heights out a batch at a time, so the first
// screenful paints before the rest is measured.
QListView *cardListView(QWidget *parent, const QString &objectName, bool batched = false);

// The rows a list shows: positions in records that outlive the model's use of them.
template <class Row> class ShownRowsModel : public QAbstractListModel {
public:
    explicit ShownRowsModel(QObject *parent = nullptr) : QAbstractListModel(parent) { }
    void setRows(const QList<Row> *rows, QList<qsizetype> shown)
    {
        beginResetModel();
        assignRows(rows, std::move(shown));
        endResetModel();
    }
    const Row &rowAt(int row) const { return (*m_rows)[m_shown[row]]; }
    const QList<qsizetype> &shown() const { return m_shown; }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() || !m_rows ? 0 : int(m_shown.size());
    }

protected:
    // Within a reset of a model that changes more than its rows.
    void assignRows(const QList<Row> *rows, QList<qsizetype> shown)
    {
        m_rows = rows;
        m_shown = std::move(shown);
    }

private:
    const QList<Row> *m_rows = nullptr;
    QList<qsizetype> m_shown;
};

// A painted card's size in a list that gives it the whole width: its
// height, `height(model, row)`, and the spacing below it.
template <class Model, class Height> QSize cardSizeHint(const QModelIndex &index, int spacing, Height height)
{
    const auto *model = qobject_cast<const Model *>(index.model());
    if (!model || index.row() < 0 || index.row() >= model->rowCount())
        return { 1, 1 };
    return { 1, height(*model, index.row()) + spacing };
}

// Enter, Return or Space on the view's current row calls `act` with that
// row, as a tap on it would.
void onRowKey(QAbstractItemView *view, std::function<void(int)> act);

// Text elided to `width` in the painter's font, drawn in `rect`.
void drawElided(QPainter *painter, const QRect &rect, int flags, const QString &text);
// A rounded chip for `text` in the painter's font: `padding` either side of
// the text, `height` high, its left edge at `left`, centred on `centreY`.
QRect chipRect(const QPainter *painter, const QString &text, int left, int centreY, int padding = 8, int height = 20);
// Paints a chip in that rectangle: the fill, an optional border, the text centred.
void drawChip(QPainter *painter, const QRect &rect, const QString &text, const QColor &textColour, const QColor &fill,
    const QColor &border = QColor());

// The entries of a drop-down that picks by text but must keep each entry's
// id: every text is made unique (a repeated text gets its id, or a running
// number, in brackets), so two warehouses of one name, or none, stay apart.
class PickEntries {
public:
    // Each entry: the text it would show and its id.
    explicit PickEntries(const QList<std::pair<QString, QString>> &entries = {});
    const QStringList &texts() const { return m_texts; }
    // The id of a shown text, none for a text that is not an entry.
    std::optional<QString> idOf(const QString &text) const;
    // The text of the first entry with that id, empty when none has it.
    QString textOf(const QString &id) const;

private:
    QStringList m_texts;
    QStringList m_ids;
};

} // namespace vx::warehouse::kui
