#include "ui/message_bar.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <chrono>

#include "core/clock.h"
#include "core/dialog_hold.h"
#include "core/navigator.h"
#include "core/running_writes.h"
#include "ui/barrier_dialog.h"

namespace vx::ui {
namespace {

// A navigator and the navigators around it, innermost first.
template <class F> void forEachNavigatorOut(Navigator *nav, F &&f)
{
    for (QWidget *w = nav; w; w = w->parentWidget())
        if (auto *n = qobject_cast<Navigator *>(w))
            f(n);
}

std::shared_ptr<Delay> &delaySlot()
{
    static std::shared_ptr<Delay> delay;
    return delay;
}

// A message is read by a person: its time is not shortened with the rest of
// a test's timers unless the test asks for it.
std::chrono::milliseconds scaled(int milliseconds)
{
    const std::chrono::milliseconds nominal(qMax(0, milliseconds));
    return delaySlot() ? delaySlot()->scaled(nominal) : nominal;
}

} // namespace

MessageBar::MessageBar(Navigator *navigator)
    : QObject(navigator)
    , m_nav(navigator)
    , m_firmTimer(new QTimer(this))
    , m_endTimer(new QTimer(this))
{
    m_firmTimer->setSingleShot(true);
    m_endTimer->setSingleShot(true);
    connect(m_firmTimer, &QTimer::timeout, this, &MessageBar::firmEnded);
    connect(m_endTimer, &QTimer::timeout, this, &MessageBar::ended);
    // The top window changes when a dialog opens or closes, a file chooser
    // comes up, or another window takes the focus: the bar follows.
    connect(navigator, &Navigator::routesChanged, this, [this] {
        if (m_current)
            placeLater();
    });
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] {
        if (m_current)
            placeLater();
    });
}

MessageBar::~MessageBar()
{
    // A bar drawn in another window (a dialog) does not go with the navigator.
    if (m_label && m_label->parentWidget() != m_nav)
        delete m_label.data();
}

bool MessageBar::isFailure(const QColor &color)
{
    const QColor hsv = color.toHsv();
    const int hue = hsv.hsvHue();
    return hue >= 0 && (hue <= 15 || hue >= 345) && hsv.hsvSaturation() >= 128
        && hsv.value() >= 100;
}

void MessageBar::setDelay(std::shared_ptr<Delay> delay) { delaySlot() = std::move(delay); }

QString MessageBar::shownText() const { return m_current ? m_current->text : QString(); }

QColor MessageBar::shownColor() const { return m_current ? m_current->background : QColor(); }

QStringList MessageBar::waitingTexts() const
{
    QStringList out;
    for (const Message &m : m_waiting)
        out << m.text;
    return out;
}

void MessageBar::post(
    const QString &text, const QColor &background, int milliseconds, const QWidget *screen)
{
    // Once the end has begun the window only waits for its writes: what
    // they or anything else would say is not shown.
    if (isEnding())
        return;
    Message message { text, background, milliseconds, isFailure(background), 0, nullptr };
    if (screen) {
        // Bound to the screen's route while it is open; a screen already
        // closing speaks for the navigator (its opener tells what it did).
        const RouteHandle route = m_nav->routeOf(screen);
        if (!route.isNull() && m_nav->isOpen(route)) {
            message.route = route.id;
            message.screen = screen;
        }
    }
    if (m_current && sameAs(*m_current, message)) {
        // Said again: shown anew for its whole time, as one message.
        if (m_waiting.empty()) {
            m_endTimer->start(scaled(milliseconds));
            Q_EMIT shown(m_current->text, m_current->background);
        }
        return;
    }
    // A plain message on screen gives way at once to a newer one when none
    // waits between them, unless it is firm: a failure, or one that waited,
    // during its short turn.
    if (!m_current || (!m_firm && m_waiting.empty())) {
        display(std::move(message), false);
        return;
    }
    enqueue(std::move(message));
}

bool MessageBar::closed(const Message &message) const
{
    return message.route != 0 && (!message.screen || !m_nav->isOpen(RouteHandle { message.route }));
}

bool MessageBar::sameAs(const Message &a, const Message &b) const
{
    return a.text == b.text && a.background == b.background;
}

void MessageBar::enqueue(Message message)
{
    std::erase_if(m_waiting, [this](const Message &m) { return closed(m); });
    for (const Message &m : m_waiting)
        if (sameAs(m, message))
            return;
    m_waiting.push_back(std::move(message));
    while (int(m_waiting.size()) > MaxWaiting) {
        // Failures are kept over plain news; among equals the oldest goes.
        auto plain = std::find_if(
            m_waiting.begin(), m_waiting.end(), [](const Message &m) { return !m.failure; });
        m_waiting.erase(plain != m_waiting.end() ? plain : m_waiting.begin());
    }
}

void MessageBar::showNext()
{
    while (!m_waiting.empty() && closed(m_waiting.front()))
        m_waiting.pop_front();
    if (m_waiting.empty())
        return;
    Message next = std::move(m_waiting.front());
    m_waiting.pop_front();
    display(std::move(next), true);
}

void MessageBar::display(Message message, bool waited)
{
    dropLabel();
    const int milliseconds = message.milliseconds;
    // A failure is firm for its whole time; a plain message that waited keeps
    // a short turn before those behind it, one that came straight gives way.
    m_firm = message.failure || waited;
    m_current = std::move(message);
    m_endTimer->start(scaled(milliseconds));
    if (!m_current->failure && waited)
        m_firmTimer->start(scaled(qMin(milliseconds, WaitedTurnMs)));
    else
        m_firmTimer->stop();
    place();
    // Once more after the layouts the message's cause set in motion (a form
    // showing its faults, a page coming back): it keeps off their controls.
    placeLater();
    Q_EMIT shown(m_current->text, m_current->background);
}

void MessageBar::firmEnded()
{
    if (!m_current || m_current->failure)
        return;
    m_firm = false;
    showNext();
}

void MessageBar::ended()
{
    m_current.reset();
    m_firm = false;
    m_firmTimer->stop();
    dropLabel();
    showNext();
}

QWidget *MessageBar::topWindow() const
{
    QWidget *dialog = nullptr;
    forEachNavigatorOut(m_nav, [&](Navigator *n) {
        if (!dialog)
            dialog = n->topDialog();
    });
    if (!dialog && Navigator::root())
        dialog = Navigator::root()->topDialog();
    // A modal window that is no dialog route of these navigators (a file
    // chooser, a dialog of a nested navigator) lies above them all.
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal != dialog && modal->isVisible()) {
        // The window itself is a route, not merely inside one: a chooser
        // opened from a dialog is that dialog's child.
        const auto routeItself = [modal](const Navigator *n) {
            const RouteHandle route = n->routeOf(modal);
            return !route.isNull() && n->widgetOf(route) == modal;
        };
        bool isRoute = false;
        forEachNavigatorOut(m_nav, [&](Navigator *n) { isRoute = isRoute || routeItself(n); });
        if (Navigator::root())
            isRoute = isRoute || routeItself(Navigator::root());
        if (!isRoute)
            dialog = modal;
    }
    if (!dialog || dialog->window() == m_nav->window())
        return m_nav;
    // A card smaller than the window it dims: the bar lies beside it, on the
    // dimmed layer over that window (barTop).
    const auto *barrier = qobject_cast<const BarrierDialog *>(dialog->window());
    if (barrier && barrier->barrier() && barrier->cardRect() != barrier->barrier()->rect())
        return barrier->barrier();
    return dialog->window();
}

namespace {

constexpr int Gap = 24;
// The room kept between the bar and a control it keeps off.
constexpr int ControlMargin = 8;

// The bar's top in `host` by the window alone: at the bottom of the window,
// unless that covers the card of a dialog laid over the window (its last row,
// its buttons); then in the dimmed part below the card where it fits, else
// above the card, over at most the card's top (its title) and never its
// buttons. A card that fills the window keeps the bar at its bottom.
int windowBarTop(const QWidget *host, int barHeight)
{
    const int bottom = qMax(0, host->height() - barHeight - Gap);
    const auto *dialog = qobject_cast<const BarrierDialog *>(
        host->property(dialog_hold::BarrierFor).value<QObject *>());
    if (!dialog || !dialog->coversParent())
        return bottom;
    const QRect card = dialog->cardRect();
    if (bottom >= card.bottom() + 1 || card.top() <= 0)
        return bottom;
    const int below = host->height() - card.bottom() - 1;
    if (below >= barHeight + 8)
        return card.bottom() + 1 + (below - barHeight) / 2;
    return qMax(0, (card.top() - barHeight) / 2);
}

// What a person clicks or types into.
bool isControl(const QWidget *w)
{
    if (qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QComboBox *>(w)
        || qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
        || qobject_cast<const QAbstractSlider *>(w) || qobject_cast<const QTabBar *>(w))
        return true;
    if (const auto *text = qobject_cast<const QPlainTextEdit *>(w))
        return !text->isReadOnly();
    if (const auto *text = qobject_cast<const QTextEdit *>(w))
        return !text->isReadOnly();
    return false;
}

// The visible parts, in `host`'s coordinates, of the enabled controls drawn
// in `host` (not those of other windows, nor the bar itself).
QList<QRect> controlRects(const QWidget *host, const QWidget *bar)
{
    QList<QRect> out;
    const QRect area = host->rect();
    for (const QWidget *w : host->findChildren<QWidget *>()) {
        if (w == bar || !isControl(w) || !w->isVisible() || !w->isEnabled()
            || w->window() != host->window())
            continue;
        // Clipped by the scroll areas and frames around it.
        const QRect shown = w->visibleRegion().boundingRect();
        if (shown.isEmpty())
            continue;
        const QRect inHost(w->mapTo(host, shown.topLeft()), shown.size());
        if (inHost.intersects(area))
            out << inHost.intersected(area);
    }
    return out;
}

// The bar's top in `host`: where the window puts it (windowBarTop), unless a
// control of the window's own lies under it there (the only button of a
// page, a tab of the bottom bar); then the nearest place up or down where it
// covers none, keeping off a dialog's card where it can. Where every place
// covers one, the window's own place: the bar lets clicks through.
int barTop(const QWidget *host, const QRect &bar, const QWidget *label)
{
    const int preferred = windowBarTop(host, bar.height());
    QList<QRect> controls;
    const int left = bar.left();
    const int right = bar.right();
    for (const QRect &r : controlRects(host, label))
        if (r.right() >= left - ControlMargin && r.left() <= right + ControlMargin)
            controls << r.adjusted(0, -ControlMargin, 0, ControlMargin);
    const auto covers = [&](int top) {
        const QRect at(left, top, bar.width(), bar.height());
        return std::any_of(controls.cbegin(), controls.cend(),
            [&](const QRect &r) { return r.intersects(at); });
    };
    if (!covers(preferred))
        return preferred;
    QRect card;
    if (const auto *dialog = qobject_cast<const BarrierDialog *>(host);
        dialog && dialog->coversParent())
        card = dialog->cardRect();
    const int lowest = qMax(0, host->height() - bar.height());
    QList<int> places;
    for (const QRect &r : std::as_const(controls))
        places << r.top() - bar.height() << r.bottom() + 1;
    std::optional<int> best;
    bool bestOnCard = true;
    for (const int top : std::as_const(places)) {
        if (top < 0 || top > lowest || covers(top))
            continue;
        const bool onCard = card.intersects(QRect(left, top, bar.width(), bar.height()));
        const bool nearer = best && std::abs(top - preferred) < std::abs(*best - preferred);
        if (!best || (bestOnCard && !onCard) || (bestOnCard == onCard && nearer)) {
            best = top;
            bestOnCard = onCard;
        }
    }
    return best.value_or(preferred);
}

} // namespace

void MessageBar::placeLater()
{
    if (m_placing)
        return;
    m_placing = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_placing = false;
            place();
        },
        Qt::QueuedConnection);
}

void MessageBar::place()
{
    if (!m_current) {
        dropLabel();
        return;
    }
    QWidget *host = topWindow();
    if (host != m_host) {
        if (m_host)
            m_host->removeEventFilter(this);
        m_host = host;
        host->installEventFilter(this);
    }
    if (!m_label) {
        auto *label = new QLabel(host);
        label->setObjectName(QStringLiteral("snackBar"));
        // Messages carry names and texts from outside: shown as written.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        // Drawn over the window's own buttons: every click, wheel turn and
        // touch goes to what lies under it.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setFocusPolicy(Qt::NoFocus);
        label->setText(m_current->text);
        label->setStyleSheet(QStringLiteral("QLabel#snackBar { background: %1; color: white; "
                                            "padding: 12px 16px; border-radius: 4px; }")
                                 .arg(m_current->background.name().toUpper()));
        // A bar that goes with its window (a dialog closing) comes back on
        // the next top window.
        connect(label, &QObject::destroyed, this, [this] {
            if (m_current)
                placeLater();
        });
        m_label = label;
    } else if (m_label->parentWidget() != host) {
        m_label->setParent(host);
    }
    // As wide as its longest line (plus the padding), wrapped only where the
    // window is narrower.
    m_label->ensurePolished();
    const int width = host->width();
    const int room = width - 48 >= 240 ? width - 48 : qMax(1, width - 16);
    int longest = 0;
    for (const QString &line : m_current->text.split(u'\n'))
        longest = qMax(longest, m_label->fontMetrics().horizontalAdvance(line));
    int barWidth = qMin(room, longest + 2 * 16 + 4);
    m_label->setMaximumWidth(room);
    // The label lays its text out a few pixels wider than the advance (the
    // style sheet's box): it grows until nothing wraps that need not, so that
    // no last word ("thành / công") goes alone to a second line.
    const int unwrapped = m_label->heightForWidth(QWIDGETSIZE_MAX / 4);
    while (barWidth < room && m_label->heightForWidth(barWidth) > unwrapped)
        barWidth = qMin(room, barWidth + 8);
    const int barHeight = m_label->heightForWidth(barWidth);
    m_label->resize(barWidth, barHeight > 0 ? barHeight : m_label->sizeHint().height());
    const int left = (width - m_label->width()) / 2;
    m_label->move(left, barTop(host, QRect(QPoint(left, 0), m_label->size()), m_label));
    m_label->show();
    m_label->raise();
}

void MessageBar::dropLabel()
{
    if (!m_label)
        return;
    QLabel *label = m_label;
    m_label = nullptr;
    label->disconnect(this);
    label->hide();
    label->deleteLater();
}

bool MessageBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && m_current) {
        if (event->type() == QEvent::Resize)
            place();
        else if (event->type() == QEvent::Hide)
            placeLater();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vx::ui
