/*
 * Lets the user tick several options in a dialog and hands back the chosen texts. The rows are
 * painted rather than built from widgets: a delegate draws each one through the style, the list
 * view turns clicks and keys into a row number, and the dialog decides what that does to its
 * choice. The choice list is the one source of truth; after each change sync() copies it to the
 * model, to the check boxes made on request and to the count on the confirm button. A coroutine
 * wraps it all, showing the dialog through the navigator and waiting for its route to end.
 */
#include "ui/multi_select_dialog.h"

#include <QAbstractListModel>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <memory>

#include "core/navigator.h"
#include "ui/plain_label.h"

namespace vx::ui {

// Each row drawn as the tick box it stands for, in the column a box layout
// gave the boxes (the style's child margins, the view's spacing).
class TickBoxDelegate final : public QStyledItemDelegate {
public:
    explicit TickBoxDelegate(TickListView *view)
        : QStyledItemDelegate(view)
        , m_view(view)
    {
    }

    int margin() const
    {
        return m_view->style()->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, m_view);
    }
    // The gap between two rows is split between them, the odd pixel going to the upper row: a
    // spacing of 5 gives 3 below one row and 2 above the next. The outer edges of the first and
    // last rows take the layout margin instead.
    int top(int row) const { return row == 0 ? margin() : m_view->m_spacing / 2; }
    int bottom(int row) const
    {
        return row == m_view->model()->rowCount() - 1 ? margin()
                                                       : m_view->m_spacing - m_view->m_spacing / 2;
    }

    // Painting, measuring and hit testing all build their option here, so that what is drawn and
    // what reacts to a click agree.
    QStyleOptionButton boxOption(const QModelIndex &index, const QRect &rect) const
    {
        QStyleOptionButton opt;
        opt.initFrom(m_view);
        opt.rect = rect;
        // The style reads '&' as a shortcut mark; a name shows as written.
        opt.text = plainShortcutText(index.data(Qt::DisplayRole).toString());
        // initFrom() copies the state of the whole view; left in, focus or hover on the list would
        // light up every row. They are set again below for the one row concerned.
        opt.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver | QStyle::State_Sunken);
        opt.state |= index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On
                                                                            : QStyle::State_Off;
        if (m_view->hasFocus() && m_view->currentIndex() == index)
            opt.state |= QStyle::State_HasFocus;
        if (m_view->isEnabled() && m_view->m_hovered == index.row()) {
            opt.state |= QStyle::State_MouseOver;
            // A pressed row looks sunken only while the pointer is still on it, as releasing
            // elsewhere does not tick it.
            if (m_view->m_pressed == index.row())
                opt.state |= QStyle::State_Sunken;
        }
        return opt;
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // A box is as tall as its lines: measured once per number of lines.
        const QString text = index.data(Qt::DisplayRole).toString();
        const int lines = int(text.count(QLatin1Char('\n'))) + 1;
        // operator[] inserts 0 for a line count not met before, so 0 means not measured yet.
        // "a\nb" is stored under 2.
        int &height = m_heights[lines];
        if (height == 0) {
            const QStyleOptionButton opt = boxOption(index, QRect());
            const QSize size = m_view->style()
                                   ->itemTextRect(opt.fontMetrics, QRect(), Qt::TextShowMnemonic,
                                       false, opt.text)
                                   .size();
            height = m_view->style()
                         ->sizeFromContents(QStyle::CT_CheckBox, &opt, size, m_view)
                         .height();
        }
        // The row's gaps are added outside the cached height, so a new spacing or another last row
        // leaves the cache valid.
        return { m_view->viewport()->width(), height + top(index.row()) + bottom(index.row()) };
    }

    QStyleOptionButton boxAt(const QModelIndex &index, const QRect &rowRect) const
    {
        const int row = index.row();
        return boxOption(index, rowRect.adjusted(margin(), top(row), -margin(), -bottom(row)));
    }

    // Where a click ticks the box, as a tick box takes it: its mark and text.
    QRect clickRect(const QModelIndex &index) const
    {
        // visualRect() is in viewport coordinates, as are the mouse positions compared with this
        // rectangle.
        const QStyleOptionButton opt = boxAt(index, m_view->visualRect(index));
        return m_view->style()->subElementRect(QStyle::SE_CheckBoxClickRect, &opt, m_view);
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QStyleOptionButton opt = boxAt(index, option.rect);
        m_view->style()->drawControl(QStyle::CE_CheckBox, &opt, p, m_view);
    }

private:
    TickListView *m_view;
    // Box height by number of text lines, without gaps; mutable because the const sizeHint() fills
    // it.
    mutable QHash<int, int> m_heights;
};

TickListView::TickListView(QWidget *parent)
    : QListView(parent)
{
    setItemDelegate(new TickBoxDelegate(this));
    // Ticks live in the model's check state, so the view's own selection plays no part.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Row widths come from the viewport, so a resize has to lay the rows out again.
    setResizeMode(QListView::Adjust);
    // Without tracking, move events come only with a button held and hover would not show.
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    // The boxes sat on the window's colour.
    viewport()->setBackgroundRole(QPalette::Window);
}

void TickListView::setBoxSpacing(int spacing)
{
    m_spacing = std::max(0, spacing);
    scheduleDelayedItemsLayout();
}

// Without a model, or for a row outside it, the answer is false: an invalid index gives an empty
// value, which reads as unchecked.
bool TickListView::isTicked(int row) const
{
    return model() && model()->index(row, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

// Only reports the row; the tick changes when the receiver updates the model.
void TickListView::tap(int row)
{
    if (!isEnabled() || !model() || row < 0 || row >= model()->rowCount())
        return;
    Q_EMIT tapped(row);
}

// The row a point acts on: the whole row when m_wholeRow is set, otherwise only the box's mark and
// text. The cast relies on the delegate set in the constructor staying in place.
QModelIndex TickListView::boxAt(const QPoint &point) const
{
    const QModelIndex at = indexAt(point);
    if (!at.isValid() || m_wholeRow)
        return at;
    auto *delegate = static_cast<TickBoxDelegate *>(itemDelegate());
    return delegate->clickRect(at).contains(point) ? at : QModelIndex();
}

void TickListView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex at = boxAt(event->position().toPoint());
    // Another button, or a press beside the boxes, stores -1, which no valid row equals on
    // release.
    m_pressed = event->button() == Qt::LeftButton && at.isValid() ? at.row() : -1;
    if (at.isValid())
        setCurrentIndex(at);
    setFocus(Qt::MouseFocusReason);
    viewport()->update();
    event->accept();
}

// A box's double click is two clicks, each ticking or unticking it.
void TickListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    mousePressEvent(event);
}

void TickListView::mouseReleaseEvent(QMouseEvent *event)
{
    const QModelIndex at = boxAt(event->position().toPoint());
    // Cleared before tap(), so the row is no longer pressed whatever the receiver does. Press on
    // row 3 and release on row 4 ticks neither.
    const int pressed = std::exchange(m_pressed, -1);
    viewport()->update();
    event->accept();
    if (event->button() == Qt::LeftButton && at.isValid() && at.row() == pressed)
        tap(pressed);
}

void TickListView::mouseMoveEvent(QMouseEvent *event)
{
    const QModelIndex at = boxAt(event->position().toPoint());
    const int hovered = at.isValid() ? at.row() : -1;
    if (hovered != m_hovered) {
        m_hovered = hovered;
        viewport()->update();
    }
    event->accept();
}

void TickListView::leaveEvent(QEvent *event)
{
    m_hovered = -1;
    viewport()->update();
    QListView::leaveEvent(event);
}

void TickListView::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Select)
        && currentIndex().isValid()) {
        tap(currentIndex().row());
        event->accept();
        return;
    }
    // Other keys, such as the arrows that move the current row, keep the list view's handling.
    QListView::keyPressEvent(event);
}

// The options and whether each is ticked; the dialog's choice decides.
class MultiSelectOptionsModel final : public QAbstractListModel {
public:
    MultiSelectOptionsModel(const QStringList &options, QObject *parent)
        : QAbstractListModel(parent)
        , m_options(options)
        , m_ticked(options.size(), false)
    {
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_options.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_options.size())
            return {};
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return m_options.at(index.row());
        case Qt::CheckStateRole:
            return m_ticked.at(index.row()) ? Qt::Checked : Qt::Unchecked;
        default:
            return {};
        }
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        // Checkable for the style and accessibility, but there is no setData(): ticks change
        // through setTicked() alone.
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::NoItemFlags;
    }

    // Matches by text, so equal options tick together and entries that are no option are ignored.
    // Options A, B, C with the choice C give false, false, true. One signal covers the whole
    // range, and none is sent when nothing changed.
    void setTicked(const QStringList &choice)
    {
        const QSet<QString> ticked(choice.begin(), choice.end());
        bool changed = false;
        for (qsizetype i = 0; i < m_options.size(); ++i) {
            const bool on = ticked.contains(m_options.at(i));
            changed = changed || on != m_ticked.at(i);
            m_ticked[i] = on;
        }
        if (changed && !m_options.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(m_options.size()) - 1), { Qt::CheckStateRole });
    }

private:
    QStringList m_options;
    QList<bool> m_ticked;
};

MultiSelectDialog::MultiSelectDialog(
    const QString &title, QStringList options, QStringList current, QWidget *parent)
    : BarrierDialog(parent)
    , m_options(std::move(options))
    , m_choice(std::move(current))
{
    setObjectName(QStringLiteral("MultiSelectDialog"));
    setWindowTitle(title);
    resize(420, 520);
    auto *layout = new QVBoxLayout(this);
    auto *heading = plainLabel(title, this);
    QFont f = heading->font();
    f.setPixelSize(18);
    f.setBold(true);
    heading->setFont(f);
    layout->addWidget(heading);

    auto *row = new QHBoxLayout;
    auto *all = new QPushButton(QStringLiteral("Chọn tất cả"), this);
    auto *none = new QPushButton(QStringLiteral("Bỏ chọn tất cả"), this);
    for (QPushButton *b : { all, none }) {
        b->setFlat(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(
            QStringLiteral("QPushButton { color: #1E88E5; border: none; font-size: 14px; }"));
        row->addWidget(b);
    }
    row->addStretch(1);
    layout->addLayout(row);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);

    m_model = new MultiSelectOptionsModel(m_options, this);
    m_list = new TickListView(this);
    m_list->setObjectName(QStringLiteral("multiSelectOptions"));
    m_list->setBoxSpacing(2);
    m_list->setModel(m_model);
    // A current row from the start lets Space work without a click first.
    if (!m_options.isEmpty())
        m_list->setCurrentIndex(m_model->index(0));
    // The model still holds the old tick here, so its negation is the new one.
    connect(m_list, &TickListView::tapped, this, [this](int row) {
        tick(m_options.at(row), !m_list->isTicked(row));
    });
    layout->addWidget(m_list, 1);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Hủy"), this);
    cancel->setObjectName(QStringLiteral("multiSelectCancel"));
    m_confirm = new QPushButton(this);
    m_confirm->setObjectName(QStringLiteral("multiSelectConfirm"));
    m_confirm->setDefault(true);
    actions->addWidget(cancel);
    actions->addWidget(m_confirm);
    layout->addLayout(actions);

    connect(all, &QPushButton::clicked, this, [this] { setChoice(m_options); });
    connect(none, &QPushButton::clicked, this, [this] { setChoice({}); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        // Sent before accept(), so that choose() has stored the choice by the time the dialog
        // closes.
        Q_EMIT confirmed(m_choice);
        accept();
    });
    // Applies the initial choice and gives the confirm button its text; it needs the model and the
    // button made above.
    sync();
}

void MultiSelectDialog::setChoice(QStringList choice)
{
    m_choice = std::move(choice);
    sync();
}

// A hidden check box standing for one option, made on first request and kept in step by sync();
// null for an unknown option. Clicking it goes through tick() like a tap in the list.
QCheckBox *MultiSelectDialog::optionBox(const QString &option) const
{
    if (!m_options.contains(option))
        return nullptr;
    QCheckBox *&box = m_boxes[option];
    if (!box) {
        auto *self = const_cast<MultiSelectDialog *>(this);
        box = new QCheckBox(option, self);
        box->hide();
        box->setChecked(m_choice.contains(option));
        // clicked, unlike toggled, is not emitted by setChecked(), so sync() updating the box does
        // not call tick() again.
        connect(box, &QCheckBox::clicked, self,
            [self, option](bool ticked) { self->tick(option, ticked); });
    }
    return box;
}

void MultiSelectDialog::tick(const QString &option, bool ticked)
{
    // Removing first keeps an option from being listed twice and puts a newly ticked one last:
    // ticking A in [A, B] gives [B, A]. The choice is thus in order of ticking, not of the
    // options.
    m_choice.removeAll(option);
    if (ticked)
        m_choice.append(option);
    sync();
}

void MultiSelectDialog::sync()
{
    m_model->setTicked(m_choice);
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        it.value()->setChecked(m_choice.contains(it.key()));
    // Counts the choice itself, including entries that match no option.
    m_confirm->setText(QStringLiteral("Xác nhận (%1)").arg(m_choice.size()));
}

// Gives no value when there is no navigator or the dialog ends unconfirmed; confirming with
// nothing ticked gives an empty list, which is a different answer. `over` is used only before the
// wait, so it need not outlive it.
QCoro::Task<std::optional<QStringList>> MultiSelectDialog::choose(
    QWidget *over, QString title, QStringList options, QStringList current)
{
    QPointer<Navigator> nav(Navigator::of(over));
    if (!nav)
        co_return std::nullopt;
    // Shared with the slot, so the result can still be read after the wait even if the dialog is
    // gone.
    auto picked = std::make_shared<std::optional<QStringList>>();
    auto *dialog = new MultiSelectDialog(title, std::move(options), std::move(current));
    connect(dialog, &MultiSelectDialog::confirmed, dialog,
        [picked](const QStringList &choice) { *picked = choice; });
    const RouteHandle route = nav->showDialog(dialog);
    co_await nav->result(route);
    co_return *picked;
}

} // namespace vx::ui
