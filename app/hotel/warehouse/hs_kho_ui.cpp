/*
 * Builds the styled widgets, list views and painting helpers of the warehouse dialogs, and maps
 * drop-down texts back to ids. The widget builders hand back a new child of the given parent,
 * which owns it. A list that shows all its rows follows its model: a structural change leads to a
 * new measuring and a new fixed height. The painting helpers measure with the painter's current
 * font, so the font must be set before a chip's rectangle is computed and stay the same until it
 * is drawn. The drop-down entries are made unique once, on construction, and looked up by position
 * afterwards.
 */
#include "hotel/warehouse/hs_kho_ui.h"

#include <QHash>
#include <QSet>

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include "ui/plain_label.h"

namespace vx::warehouse::kui {

namespace {

class RowKeyFilter final : public QObject {
public:
    // The view is also the parent, so the filter is deleted with it and its pointer to the view
    // stays valid for as long as the filter lives.
    RowKeyFilter(QAbstractItemView *view, std::function<void(int)> act) : QObject(view), m_view(view), m_act(std::move(act)) { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_view || event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        const QModelIndex current = m_view->currentIndex();
        // Other keys, and a view without a current row, fall through to the view's own handling.
        if ((key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space) || !current.isValid())
            return false;
        m_act(current.row());
        // Consumes the key, so the view does not act on it a second time.
        return true;
    }

private:
    QAbstractItemView *m_view;
    std::function<void(int)> m_act;
};

} // namespace

QFrame *card(QWidget *parent, const QString &objectName)
{
    auto *frame = new QFrame(parent);
    // The name is also the selector in the style sheet, which keeps the border off the widgets
    // inside the card. Renaming the frame later would lose the style.
    const QString name = objectName.isEmpty() ? QStringLiteral("khoCard") : objectName;
    frame->setObjectName(name);
    frame->setStyleSheet(QStringLiteral("#%1 { background: white; border: 1px solid #E0E0E0; border-radius: 8px; }")
                             .arg(name));
    return frame;
}

bool isCardTap(const QEvent *event, const QRect &row, int spacing)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto *mouse = static_cast<const QMouseEvent *>(event);
    // With a row 100 high at y 0 and a spacing of 8, y 0 to 91 counts as the card and 92 to 99 as
    // the gap.
    return mouse->button() == Qt::LeftButton
        && row.adjusted(0, 0, 0, -spacing).contains(mouse->position().toPoint());
}

QLabel *heading(const QString &text, QWidget *parent, int pixelSize, const QColor &colour)
{
    auto *label = vx::ui::plainLabel(text, parent);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    f.setBold(true);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color: %1; border: none; background: transparent;").arg(colour.name()));
    return label;
}

QLabel *text(const QString &value, QWidget *parent, const QString &style)
{
    auto *label = vx::ui::plainLabel(value, parent);
    label->setWordWrap(true);
    // The caller's style comes last, so it can override these two. It must be bare declarations
    // without a selector, since it is appended to a bare list.
    label->setStyleSheet(QStringLiteral("border: none; background: transparent; ") + style);
    return label;
}

QLabel *sizedLabel(const QString &text, QWidget *parent, int pixelSize, bool bold)
{
    auto *label = vx::ui::plainLabel(text, parent);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    label->setFont(f);
    return label;
}

QWidget *infoRow(const QString &label, const QString &value, int labelWidth, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("infoRow"));
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(0, 4, 0, 4);
    auto *name = text(label, row, QStringLiteral("color: #616161; font-weight: bold; font-size: 14px;"));
    name->setObjectName(QStringLiteral("infoLabel"));
    // A fixed width lines up the values of stacked rows; a longer label wraps, and the top
    // alignment keeps it level with the first line of a wrapped value.
    name->setFixedWidth(labelWidth);
    name->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *shown = text(value, row, QStringLiteral("color: #212121; font-size: 14px;"));
    shown->setObjectName(QStringLiteral("infoValue"));
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->addWidget(name);
    l->addWidget(shown, 1);
    return row;
}

QWidget *labelled(const QString &label, QWidget *field, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    col->addWidget(heading(label, box, 14));
    // Adding the field to the layout makes the box its parent, whatever parent it was created
    // with.
    col->addWidget(field);
    return box;
}

QPushButton *filledButton(const QString &value, const QString &objectName, const QColor &colour, QWidget *parent)
{
    auto *b = new QPushButton(value, parent);
    b->setObjectName(objectName);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px;"
                                    " padding: 8px 16px; font-size: 14px; }"
                                    " QPushButton:disabled { background: #BDBDBD; }")
                         .arg(colour.name()));
    return b;
}

QLabel *titleBand(const QString &title, const QColor &colour, QWidget *parent)
{
    auto *band = vx::ui::plainLabel(title, parent);
    band->setObjectName(QStringLiteral("titleBand"));
    band->setAlignment(Qt::AlignCenter);
    band->setMinimumHeight(52);
    band->setStyleSheet(QStringLiteral("#titleBand { background: %1; color: white; font-size: 18px; font-weight: bold;"
                                       " border-top-left-radius: 12px; border-top-right-radius: 12px; }")
                            .arg(colour.name()));
    return band;
}

void fitToWindow(QDialog *dialog, const QWidget *over, int maxWidth, double heightShare)
{
    const QWidget *window = over ? over->window() : nullptr;
    // Without a window the size is reckoned from 1280 x 800: a maximum width of 600 and a share of
    // 0.5 give 600 x 400. In a window 500 wide the same call gives 468, leaving 32 pixels free.
    const QSize area = window ? window->size() : QSize(1280, 800);
    dialog->resize(std::min(maxWidth, area.width() - 32), int(area.height() * heightShare));
}

FitListView::FitListView(QWidget *parent) : QListView(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    // Lets one row's height stand for all. A list with rows of differing heights must switch this
    // off, and call fit() if it does so after the model is set.
    setUniformItemSizes(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    viewport()->setAutoFillBackground(false);
}

void FitListView::setModel(QAbstractItemModel *model)
{
    QListView::setModel(model);
    if (!model)
        return;
    // Connected after the base class has made its own connections, so the view has handled the
    // change before the height is taken. A mere dataChanged does not refit; when it alters a row's
    // height, fit() has to be called.
    connect(model, &QAbstractItemModel::modelReset, this, [this] { fit(); });
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] { fit(); });
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] { fit(); });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { fit(); });
    fit();
}

void FitListView::fit()
{
    // 20 uniform rows of 46 give 920 from a single measurement, while differing rows are measured
    // one by one. No model or no rows leaves just the frame.
    const int rows = model() ? model()->rowCount(rootIndex()) : 0;
    int height = 0;
    if (rows > 0 && uniformItemSizes())
        height = rows * sizeHintForRow(0);
    else
        for (int i = 0; i < rows; ++i)
            height += sizeHintForRow(i);
    setFixedHeight(height + 2 * frameWidth());
}

void FitListView::wheelEvent(QWheelEvent *event)
{
    // An ignored wheel event passes on to the parent, which lets the surrounding page scroll.
    event->ignore();
}

// fit() changes only the height, so the resize it causes fails the width test and does not start
// another measuring.
void FitListView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    // Rows that wrap to the width change their height with it.
    if (!uniformItemSizes() && event->size().width() != event->oldSize().width())
        fit();
}

QListView *cardListView(QWidget *parent, const QString &objectName, bool batched)
{
    auto *view = new QListView(parent);
    view->setObjectName(objectName);
    view->setFrameShape(QFrame::NoFrame);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Without selection the view still keeps a current row, which is what onRowKey acts on.
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (batched) {
        view->setLayoutMode(QListView::Batched);
        // Events are processed between batches of 200 rows, so the scroll range can still grow
        // after the first paint.
        view->setBatchSize(200);
    }
    view->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    return view;
}

void onRowKey(QAbstractItemView *view, std::function<void(int)> act)
{
    // The filter installed last sees the key first and consumes it, so a second call on the same
    // view takes over from the first.
    view->installEventFilter(new RowKeyFilter(view, std::move(act)));
}

void drawElided(QPainter *painter, const QRect &rect, int flags, const QString &text)
{
    painter->drawText(rect, flags, painter->fontMetrics().elidedText(text, Qt::ElideRight, rect.width()));
}

QRect chipRect(const QPainter *painter, const QString &text, int left, int centreY, int padding, int height)
{
    // A text 30 wide with a padding of 8 gives a chip 46 wide.
    const int width = painter->fontMetrics().horizontalAdvance(text) + 2 * padding;
    return { left, centreY - height / 2, width, height };
}

void drawChip(QPainter *painter, const QRect &rect, const QString &text, const QColor &textColour, const QColor &fill,
    const QColor &border)
{
    // The pen, brush and antialiasing set here are undone at the end, so a delegate can go on
    // painting with its own.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(border.isValid() ? QPen(border) : QPen(Qt::NoPen));
    painter->setBrush(fill);
    const qreal radius = rect.height() / 2.0;
    // The half-pixel inset centres a one-pixel border on whole pixels, keeping it sharp and inside
    // the rectangle.
    painter->drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter->setPen(textColour);
    painter->drawText(rect, Qt::AlignCenter, text);
    painter->restore();
}

PickEntries::PickEntries(const QList<std::pair<QString, QString>> &entries)
{
    // Counted before any text is built, so the first of several equal texts gets its brackets too,
    // not just the later ones.
    QHash<QString, int> uses;
    for (const auto &e : entries)
        ++uses[e.first];
    QSet<QString> taken;
    // The position among all entries, not among the equal ones: A with id 1, A without an id and B
    // become "A (1)", "A (2)" and "B".
    int n = 0;
    for (const auto &[text, id] : entries) {
        ++n;
        QString shown = text;
        if (uses.value(text) > 1)
            shown += QStringLiteral(" (") + (id.isEmpty() ? QString::number(n) : id) + u')';
        // A real name may already read like a made-up one.
        for (int more = 2; taken.contains(shown); ++more)
            shown = text + QStringLiteral(" (") + QString::number(n) + u'.' + QString::number(more) + u')';
        // Holds the final texts, against which later ones are checked. If "A (1)" is a real name
        // in first place, a repeated A with id 1 in second place becomes "A (2.2)".
        taken.insert(shown);
        m_texts << shown;
        m_ids << id;
    }
}

std::optional<QString> PickEntries::idOf(const QString &text) const
{
    // Texts are unique, so the first match is the only one. An entry with an empty id yields an
    // empty string, which differs from no entry at all.
    const qsizetype i = m_texts.indexOf(text);
    if (i < 0)
        return std::nullopt;
    return m_ids.at(i);
}

QString PickEntries::textOf(const QString &id) const
{
    // Ids may repeat, unlike texts, and then the first entry wins.
    const qsizetype i = m_ids.indexOf(id);
    return i < 0 ? QString() : m_texts.at(i);
}

} // namespace vx::warehouse::kui
