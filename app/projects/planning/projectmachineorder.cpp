/*
 * Builds and runs the machine booking form: a page with a day field, a note, the chosen lines and
 * the available machines. The lists m_machines and m_lines plus the flag m_busy hold the state,
 * and redraw() derives the visible page, the cards and the submit buttons from them. Each change
 * therefore updates the state first and calls redraw() after. Loading, day picking and booking are
 * coroutines started through vx::detach, and each checks after its wait that the form still
 * exists. Booking runs from submitOrder(), through its confirmation dialog, to processOrder(),
 * which reports success and closes the page's route.
 */
#include "projects/planning/projectmachineorder.h"

#include <QAction>
#include <QBoxLayout>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>

#include "core/clock.h"
#include "core/detach.h"
#include "core/dialog_hold.h"
#include "core/navigator.h"
#include "ui/barrier_dialog.h"
#include "ui/busy_ring.h"
#include "ui/date_picker.h"
#include "ui/page_header.h"
#include "session/user_credentials.h"
#include "ui/plain_label.h"

namespace {

// The same green as #4CAF50 in the style sheets below, needed here as a QColor for the snack bar.
const QColor kOrderGreen(0x4C, 0xAF, 0x50);

// Day and month carry no leading zeros: day 5 of month 3 starts as 5/3, then comes the four-digit
// year.
QString orderDayText(QDate day)
{
    return day.toString(QStringLiteral("d/M/yyyy"));
}

// Reads vx::Clock, as orderTomorrow() does, so the picker's first day and its initial day come
// from one time source.
QDate orderToday()
{
    return vx::Clock::current().now().date();
}

QDate orderTomorrow()
{
    return vx::Clock::current().now().addSecs(24 * 3600).date();
}

QLabel *orderBold(const QString &text, QWidget *parent)
{
    auto *l = vx::ui::plainLabel(text, parent);
    l->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px;"));
    return l;
}

// One card of a machine or a booking line: name, "Loại: " type, and on the
// right a count and a button.
QWidget *orderCard(const QString &name, const QString &type, const QString &count,
    QToolButton *button, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("orderCard"));
    // The selector names the object because QLabel derives from QFrame: a plain QFrame rule would
    // draw the border around the labels inside the card too.
    card->setStyleSheet(QStringLiteral(
        "QFrame#orderCard { background: white; border: 1px solid #E0E0E0; border-radius: 8px; }"));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 8, 8, 8);
    auto *texts = new QVBoxLayout;
    auto *nameLabel = vx::ui::plainLabel(name, card);
    nameLabel->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600;"));
    auto *typeLabel = vx::ui::plainLabel(QStringLiteral("Loại: ") + type, card);
    typeLabel->setStyleSheet(QStringLiteral("font-size: 13px; color: #616161;"));
    texts->addWidget(nameLabel);
    texts->addWidget(typeLabel);
    row->addLayout(texts, 1);
    auto *countLabel = vx::ui::plainLabel(count, card);
    countLabel->setObjectName(QStringLiteral("countLabel"));
    countLabel->setStyleSheet(QStringLiteral("font-size: 14px;"));
    row->addWidget(countLabel);
    button->setParent(card);
    row->addWidget(button);
    return card;
}

// Empties a layout until takeAt(0) returns null. Deleting a layout item does not delete its
// widget, so the widget is disposed of separately.
void orderClear(QVBoxLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // The widget lives on until the event loop runs its deferred delete. Hiding it keeps
            // it from showing beside the new cards, and the property lets shownTexts() skip it in
            // the meantime.
            w->setProperty("machineGone", true);
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

} // namespace

// Builds all widgets once; later changes only replace the cards in the two box layouts. The title,
// the first redraw and the load come last because they use the widgets made before them.
ProjectMachineOrder::ProjectMachineOrder(QString boPhan, QWidget *parent)
    : QWidget(parent)
    , m_boPhan(std::move(boPhan))
{
    setObjectName(QStringLiteral("ProjectMachineOrder"));
    QBoxLayout *body = nullptr;
    vx::ui::PageHeader *header = vx::ui::addPageHeader(this, QString(), &body);
    m_orderButton = new QPushButton(QStringLiteral("Đặt hàng"), this);
    m_orderButton->setObjectName(QStringLiteral("orderButton"));
    m_orderButton->setCursor(Qt::PointingHandCursor);
    m_orderButton->setStyleSheet(QStringLiteral(
        "QPushButton { background: white; color: #4CAF50; font-weight: bold; font-size: 14px;"
        " border: none; border-radius: 4px; padding: 6px 12px; }"));
    header->addWidget(m_orderButton);
    connect(m_orderButton, &QPushButton::clicked, this, [this] { submitOrder(); });

    m_stack = new QStackedWidget(this);
    body->addWidget(m_stack, 1);
    auto *busyPage = new QWidget(m_stack);
    auto *bl = new QVBoxLayout(busyPage);
    bl->addStretch();
    bl->addWidget(new vx::ui::BusyRing(40, busyPage), 0, Qt::AlignCenter);
    bl->addStretch();
    // Page 0 is the busy ring and page 1 the form. redraw() and shownTexts() use these numbers, so
    // the two addWidget calls on m_stack must keep their order.
    m_stack->addWidget(busyPage);

    auto *scroll = new QScrollArea(m_stack);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *form = new QWidget(scroll);
    form->setObjectName(QStringLiteral("orderForm"));
    auto *fl = new QVBoxLayout(form);
    // The floating button reaches 76 px up from the bottom edge (56 high plus a 20 gap), so a
    // bottom margin of 88 lets the last card scroll clear of it.
    fl->setContentsMargins(16, 16, 16, 88);
    fl->setSpacing(10);
    m_heading = orderBold(QStringLiteral("Đặt máy móc cho bộ phận: ") + m_boPhan, form);
    m_heading->setWordWrap(true);
    fl->addWidget(m_heading);

    m_day = new QLineEdit(form);
    m_day->setObjectName(QStringLiteral("dayField"));
    m_day->setReadOnly(true);
    m_day->setPlaceholderText(QStringLiteral("Ngày cần sử dụng"));
    m_day->setToolTip(QStringLiteral("Ngày cần sử dụng"));
    m_day->setStyleSheet(QStringLiteral("padding: 8px; font-size: 14px;"));
    // QLineEdit has no clicked signal, so eventFilter() watches the field for taps that open the
    // day picker.
    m_day->installEventFilter(this);
    auto *dayLabel = vx::ui::plainLabel(QStringLiteral("Ngày cần sử dụng"), form);
    dayLabel->setStyleSheet(QStringLiteral("font-size: 13px; color: #616161;"));
    fl->addWidget(dayLabel);
    auto *dayRow = new QHBoxLayout;
    dayRow->addWidget(m_day, 1);
    auto *calendar = new QToolButton(form);
    calendar->setObjectName(QStringLiteral("calendarButton"));
    calendar->setText(QStringLiteral("\U0001F4C5"));
    calendar->setStyleSheet(QStringLiteral("font-size: 18px; border: none;"));
    dayRow->addWidget(calendar);
    fl->addLayout(dayRow);
    connect(calendar, &QToolButton::clicked, this, [this] { vx::detach(selectDate()); });

    auto *noteLabel = vx::ui::plainLabel(QStringLiteral("Ghi chú"), form);
    noteLabel->setStyleSheet(QStringLiteral("font-size: 13px; color: #616161;"));
    fl->addWidget(noteLabel);
    m_note = new QPlainTextEdit(form);
    m_note->setObjectName(QStringLiteral("noteField"));
    m_note->setPlaceholderText(QStringLiteral("Ghi chú"));
    m_note->setStyleSheet(QStringLiteral("font-size: 14px;"));
    // Room for three lines of text plus 24 px: a line spacing of 17 gives 17 * 3 + 24 = 75.
    m_note->setFixedHeight(QFontMetrics(m_note->font()).lineSpacing() * 3 + 24);
    fl->addWidget(m_note);

    m_linesHeading = orderBold(QString(), form);
    fl->addWidget(m_linesHeading);
    m_linesBox = new QWidget(form);
    m_linesLayout = new QVBoxLayout(m_linesBox);
    m_linesLayout->setContentsMargins(0, 0, 0, 0);
    fl->addWidget(m_linesBox);
    fl->addWidget(orderBold(QStringLiteral("Máy móc có sẵn"), form));
    m_machinesBox = new QWidget(form);
    m_machinesLayout = new QVBoxLayout(m_machinesBox);
    m_machinesLayout->setContentsMargins(0, 0, 0, 0);
    fl->addWidget(m_machinesBox);
    fl->addStretch();
    scroll->setWidget(form);
    m_stack->addWidget(scroll);

    // A child of the page itself and in no layout, so it floats over the stack and
    // placeFloatingButton() has to position it.
    m_floating = new QToolButton(this);
    m_floating->setObjectName(QStringLiteral("submitFloating"));
    m_floating->setText(QStringLiteral("\u2713"));
    m_floating->setFixedSize(56, 56);
    m_floating->setCursor(Qt::PointingHandCursor);
    m_floating->setStyleSheet(QStringLiteral("QToolButton { background: #4CAF50; color: white;"
                                             " border-radius: 28px; font-size: 26px; }"));
    auto *shadow = new QGraphicsDropShadowEffect(m_floating);
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 3);
    m_floating->setGraphicsEffect(shadow);
    connect(m_floating, &QToolButton::clicked, this, [this] { submitOrder(); });

    // There may be no current user; the title then ends after its dash. Otherwise the title
    // follows every change the user object signals.
    if (UserCredentials *user = UserCredentials::current())
        connect(user, &UserCredentials::changed, this, [this] { updateTitle(); });
    updateTitle();

    m_day->setText(orderDayText(orderTomorrow()));
    // This first redraw needs the stack, both box layouts and the floating button to exist
    // already.
    redraw();
    // A QCoro task runs at once up to its first suspension, so m_busy is set and the busy page is
    // selected before the constructor returns.
    vx::detach(loadAvailableMachines());
}

QString ProjectMachineOrder::title() const
{
    const UserCredentials *user = UserCredentials::current();
    return QStringLiteral("Đặt máy móc - ") + (user ? user->username().toUpper() : QString());
}

// Finds the header from m_stack, so it can only run once the stack exists and sits in the page
// body.
void ProjectMachineOrder::updateTitle()
{
    if (vx::ui::PageHeader *header = vx::ui::pageHeaderOf(m_stack))
        header->setTitle(title());
}

QString ProjectMachineOrder::dayOfUse() const
{
    return m_day->text();
}

QCoro::Task<> ProjectMachineOrder::loadAvailableMachines()
{
    // The page can be destroyed during the wait. The QPointer lives in the coroutine frame and
    // turns null then, so it must be checked before any member is touched.
    QPointer<ProjectMachineOrder> self(this);
    m_busy = true;
    redraw();
    co_await vx::Delay::current().wait(std::chrono::seconds(1));
    if (!self)
        co_return;
    m_machines = vx::machines::machineCatalogue();
    m_busy = false;
    redraw();
}

void ProjectMachineOrder::addMachine(int index)
{
    // The list is empty until the load ends, so every index is rejected before that.
    if (index < 0 || index >= m_machines.size())
        return;
    // The helper works on both lists and looks the machine up by id; the cards are rebuilt only
    // when it returns true.
    if (vx::machines::addMachine(m_machines, m_lines, m_machines[index].id))
        redraw();
}

void ProjectMachineOrder::removeMachine(int position)
{
    if (vx::machines::removeMachine(m_machines, m_lines, position))
        redraw();
}

QCoro::Task<> ProjectMachineOrder::selectDate()
{
    QPointer<ProjectMachineOrder> self(this);
    // The picker gets today as its first day and the day 30 days later as its last, and opens on
    // tomorrow, which lies between them.
    const QDate today = orderToday();
    const QDate last = today.addDays(30);
    const QDate initial = orderTomorrow();
    std::optional<QDate> day = co_await vx::ui::DatePickerDialog::pick(this, today, last, initial);
    // An empty result means no day was chosen, and the field keeps its former text.
    if (!self || !day)
        co_return;
    m_day->setText(orderDayText(*day));
    redraw();
}

// Returns without waiting for an answer; the booking itself starts from the confirm button's
// handler. With no lines it shows a hint, if there is a navigator, and returns nullptr.
QDialog *ProjectMachineOrder::submitOrder()
{
    vx::Navigator *nav = vx::Navigator::of(this);
    if (m_lines.isEmpty()) {
        if (nav)
            nav->showSnackBar(QStringLiteral("Vui lòng chọn ít nhất một máy móc"));
        return nullptr;
    }
    // Without a navigator the page is the parent and the dialog is shown directly; otherwise it
    // starts without a parent and is handed to the navigator.
    auto *dialog = new vx::ui::BarrierDialog(nav ? nullptr : this);
    dialog->setObjectName(QStringLiteral("confirmOrder"));
    dialog->setWindowTitle(QStringLiteral("Xác nhận đặt máy móc"));
    dialog->setMinimumWidth(320);
    auto *l = new QVBoxLayout(dialog);
    auto *heading = vx::ui::plainLabel(QStringLiteral("Xác nhận đặt máy móc"), dialog);
    heading->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 18px;"));
    l->addWidget(heading);
    // The number counts booking lines, not units: two lines with quantities 3 and 1 ask about 2
    // kinds of machine.
    auto *question = vx::ui::plainLabel(QStringLiteral("Bạn muốn đặt %1 loại máy cho bộ phận %2?")
                                    .arg(m_lines.size())
                                    .arg(m_boPhan), dialog);
    question->setObjectName(QStringLiteral("confirmText"));
    question->setWordWrap(true);
    question->setStyleSheet(QStringLiteral("font-size: 14px;"));
    l->addWidget(question);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("Hủy"), dialog);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto *ok = new QPushButton(QStringLiteral("Xác nhận"), dialog);
    ok->setObjectName(QStringLiteral("confirmButton"));
    ok->setStyleSheet(
        QStringLiteral("QPushButton { background: #4CAF50; color: white; border: none;"
                       " border-radius: 4px; padding: 8px 16px; }"));
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    l->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QPointer<ProjectMachineOrder> self(this);
    // The dialog is the context object, so the connection ends with it. The page may be gone
    // before the dialog, hence the guarded pointer instead of a captured this.
    connect(ok, &QPushButton::clicked, dialog, [dialog, self] {
        dialog->accept();
        if (self)
            vx::detach(self->processOrder());
    });
    if (nav)
        nav->showDialog(dialog);
    else
        dialog->show();
    return dialog;
}

QCoro::Task<> ProjectMachineOrder::processOrder()
{
    // The submit actions stay on screen during the pause; only the first
    // confirmation completes the booking and closes the form.
    if (m_ordered)
        co_return;
    // Set before the co_await: if it were set afterwards, a second confirmation within the two
    // seconds would pass the check as well.
    m_ordered = true;
    QPointer<ProjectMachineOrder> self(this);
    m_busy = true;
    redraw();
    co_await vx::Delay::current().wait(std::chrono::seconds(2));
    if (!self)
        co_return;
    // The form page comes back first, because the page stays open when there is no navigator or
    // when it is the home route.
    m_busy = false;
    redraw();
    vx::Navigator *nav = vx::Navigator::of(this);
    if (!nav)
        co_return;
    nav->showSnackBar(QStringLiteral("Đặt máy móc thành công"), kOrderGreen);
    // Closing comes last, and no member is used after it. A page without a route, or one that is
    // the home route, is left open.
    const vx::RouteHandle route = nav->routeOf(this);
    if (!route.isNull() && route != nav->homeRoute())
        nav->close(route);
}

// The pointer is good only until the next redraw(), which replaces all the buttons; an index out
// of range gives nullptr.
QToolButton *ProjectMachineOrder::addButton(int index) const
{
    return index >= 0 && index < m_addButtons.size() ? m_addButtons[index] : nullptr;
}

QToolButton *ProjectMachineOrder::deleteButton(int position) const
{
    return position >= 0 && position < m_deleteButtons.size() ? m_deleteButtons[position] : nullptr;
}

// Reads the form page even while the busy page is in front.
QStringList ProjectMachineOrder::shownTexts() const
{
    QStringList out;
    const QWidget *form = m_stack->widget(1);
    for (const QLabel *label : form->findChildren<QLabel *>()) {
        bool gone = false;
        // orderClear() marks only the widget it took from the layout, so a label inside a
        // discarded card is recognised through its parents. The walk starts at the label itself
        // because the "nothing chosen" label is marked directly.
        for (const QWidget *w = label; w && w != form; w = w->parentWidget())
            gone = gone || w->property("machineGone").toBool();
        if (!gone && !label->text().isEmpty())
            out << label->text();
    }
    return out;
}

// Rebuilds every card from the lists instead of patching single ones, so the button lists and the
// indexes held by the click handlers match m_machines and m_lines again.
void ProjectMachineOrder::redraw()
{
    m_stack->setCurrentIndex(m_busy ? 0 : 1);
    const bool hasLines = !m_lines.isEmpty();
    // Both submit buttons depend on the lines alone, not on m_busy.
    m_orderButton->setVisible(hasLines);
    m_floating->setVisible(hasLines);
    placeFloatingButton();

    // Old rows go at the next event loop turn: a click handler may still run in one.
    orderClear(m_linesLayout);
    orderClear(m_machinesLayout);
    m_addButtons.clear();
    m_deleteButtons.clear();

    m_linesHeading->setText(QStringLiteral("Máy móc đã chọn (%1)").arg(m_lines.size()));
    if (!hasLines) {
        auto *none = vx::ui::plainLabel(QStringLiteral("Chưa có máy móc nào được chọn"), m_linesBox);
        none->setStyleSheet(QStringLiteral("color: #9E9E9E; font-style: italic; font-size: 14px;"));
        m_linesLayout->addWidget(none);
    }
    for (int i = 0; i < m_lines.size(); ++i) {
        const vx::machines::BookingLine &line = m_lines[i];
        auto *remove = new QToolButton;
        remove->setObjectName(QStringLiteral("deleteButton"));
        remove->setText(QStringLiteral("\u2715"));
        remove->setToolTip(QStringLiteral("Xóa"));
        remove->setStyleSheet(QStringLiteral(
            "QToolButton { color: #F44336; font-size: 20px; font-weight: bold; border: none; }"));
        // The captured position stays right because a removal that succeeds redraws, and so
        // replaces, every button.
        connect(remove, &QToolButton::clicked, this, [this, i] { removeMachine(i); });
        m_linesLayout->addWidget(orderCard(
            line.name, line.type, QStringLiteral("SL: %1").arg(line.quantity), remove, m_linesBox));
        m_deleteButtons << remove;
    }
    for (int i = 0; i < m_machines.size(); ++i) {
        const vx::machines::MachineItem &m = m_machines[i];
        auto *add = new QToolButton;
        add->setObjectName(QStringLiteral("addButton"));
        add->setText(QStringLiteral("+"));
        add->setToolTip(QStringLiteral("Thêm"));
        // A machine with none left keeps its card, reading "Còn: 0", but its button cannot be
        // clicked.
        add->setEnabled(m.available > 0);
        add->setStyleSheet(QStringLiteral(
            "QToolButton { color: #4CAF50; font-size: 26px; font-weight: bold; border: none; }"
            "QToolButton:disabled { color: #BDBDBD; }"));
        connect(add, &QToolButton::clicked, this, [this, i] { addMachine(i); });
        m_machinesLayout->addWidget(orderCard(
            m.name, m.type, QStringLiteral("Còn: %1").arg(m.available), add, m_machinesBox));
        m_addButtons << add;
    }
}

bool ProjectMachineOrder::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_day && event->type() == QEvent::MouseButtonRelease) {
        // A tap on the field: not a release dragged off it, nor the one a
        // dialog's arrival cancels.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && m_day->rect().contains(mouse->position().toPoint())
            && !vx::dialog_hold::isCancelledRelease(mouse))
            vx::detach(selectDate());
    }
    // The event is passed on in any case, so the field still handles the release itself.
    return QWidget::eventFilter(watched, event);
}

void ProjectMachineOrder::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeFloatingButton();
}

// Keeps the button 20 px from the right and bottom edges: on a 400 x 700 page it goes to 400 - 56
// - 20 = 324 and 700 - 56 - 20 = 624. Raising it keeps it above the stack.
void ProjectMachineOrder::placeFloatingButton()
{
    m_floating->move(width() - m_floating->width() - 20, height() - m_floating->height() - 20);
    m_floating->raise();
}
