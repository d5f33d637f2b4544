#include "core/dialog_hold.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QInputMethodQueryEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleHints>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <utility>

namespace vx::dialog_hold {
namespace {

bool isModalDialog(const QObject *o)
{
    auto *dialog = qobject_cast<const QDialog *>(o);
    return dialog && dialog->isWindow() && dialog->windowModality() != Qt::NonModal;
}

// `inner` is `outer` or lies in it, its windows' parents included.
bool within(const QWidget *inner, const QWidget *outer)
{
    for (const QWidget *w = inner; w; w = w->parentWidget())
        if (w == outer)
            return true;
    return false;
}

// The release the hold is sending to a press under way, while it is sent.
// The toolkit passes a copy on to the parents of a widget that ignores it: the
// copies keep its time stamp.
const QMouseEvent *s_cancelledRelease = nullptr;

class HoldFilter final : public QObject {
public:
    static HoldFilter *instance()
    {
        static QPointer<HoldFilter> filter;
        if (!filter && qApp) {
            filter = new HoldFilter(qApp);
            qApp->installEventFilter(filter);
            QObject::connect(qApp, &QGuiApplication::focusWindowChanged, filter,
                [f = filter.data()](QWindow *) { f->activateTop(false); });
        }
        return filter;
    }

    // `beneath`: the window under a dialog that has just closed;
    // `wasActive`: the program had the focus when it closed.
    void queueActivation(QWidget *beneath, bool wasActive)
    {
        if (beneath)
            m_beneath = beneath;
        m_activeAtClose = m_activeAtClose || wasActive;
        if (m_activationQueued)
            return;
        m_activationQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_activationQueued = false;
            activateTop(std::exchange(m_activeAtClose, false));
        });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            notePress(watched, static_cast<QMouseEvent *>(event));
            return m_pendingDrop || m_dropping ? dropsSecondClick(watched, event) : false;
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
            return m_dropping ? dropsSecondClick(watched, event) : false;
        case QEvent::InputMethod:
        case QEvent::InputMethodQuery:
            // The input method commits to the focus widget of the focus
            // window, which the window manager may have made a covered one:
            // the toolkit's modality does not look at it.
            return heldInputMethod(watched, event);
        case QEvent::Show:
            if (!event->spontaneous() && isModalDialog(watched))
                shown(static_cast<QWidget *>(watched));
            return false;
        case QEvent::Hide:
            if (!event->spontaneous() && isModalDialog(watched))
                hidden(static_cast<QWidget *>(watched));
            return false;
        default:
            return false;
        }
    }

private:
    using QObject::QObject;

    void notePress(QObject *watched, const QMouseEvent *press)
    {
        // The filter sees a press once for each widget it propagates to: the
        // first is the one pressed.
        if (press->timestamp() != m_pressTime || !m_pressed) {
            m_pressed = qobject_cast<QWidget *>(watched);
            m_pressButton = press->button();
        }
        m_pressTime = press->timestamp();
        m_pressPos = press->globalPosition().toPoint();
        m_pressClock.start();
    }

    void shown(QWidget *dialog)
    {
        const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
        m_pendingDrop = m_pressClock.isValid() && m_pressClock.elapsed() <= interval;
        m_dropFor = dialog;
        m_dropTime = m_pressTime;
        m_dropPos = m_pressPos;
        m_dropping = false;
        closeCoveredPopups(dialog);
        releaseCoveredPress(dialog);
    }

    void hidden(QWidget *dialog)
    {
        // A dialog opened over this one is its child: it stays, over the
        // window beneath, whichever way this one closes (even deleted).
        const QObjectList children = dialog->children();
        for (QObject *o : children) {
            auto *child = qobject_cast<QDialog *>(o);
            if (!child || !child->isWindow() || !child->isVisible())
                continue;
            child->setParent(dialog->parentWidget(), child->windowFlags());
            child->show();
        }
        if (dialog == m_dropFor) {
            m_pendingDrop = false;
            m_dropping = false;
        }
        // Still focused while it hides when the program had the focus.
        queueActivation(dialog->parentWidget(), ownWindowFocused());
    }

    // The window that has the focus is one of the program's widgets' (a
    // covered one included); none has it while another program is active.
    static bool ownWindowFocused()
    {
        QWindow *focus = QGuiApplication::focusWindow();
        if (!focus)
            return false;
        const QWidgetList windows = QApplication::topLevelWidgets();
        return std::any_of(windows.begin(), windows.end(),
            [focus](const QWidget *w) { return w->windowHandle() == focus; });
    }

    static void closeCoveredPopups(QWidget *dialog)
    {
        QWidget *last = nullptr;
        while (QWidget *popup = QApplication::activePopupWidget()) {
            if (popup == last || within(popup, dialog))
                break;
            last = popup;
            popup->close();
        }
    }

    void releaseCoveredPress(QWidget *dialog)
    {
        if (!m_pressed || QGuiApplication::mouseButtons() == Qt::NoButton
            || within(m_pressed, dialog))
            return;
        // Outside the widget, so that a button pressed is not clicked; the
        // widgets that act on a release wherever it lies ask
        // isCancelledRelease.
        const QPoint local(-1, -1);
        QMouseEvent release(QEvent::MouseButtonRelease, local, m_pressed->mapToGlobal(local),
            m_pressButton, QGuiApplication::mouseButtons() & ~m_pressButton,
            QGuiApplication::keyboardModifiers());
        release.setTimestamp(m_pressTime);
        QPointer<QWidget> pressed = m_pressed;
        m_pressed = nullptr;
        const QMouseEvent *outer = std::exchange(s_cancelledRelease, &release);
        QCoreApplication::sendEvent(pressed, &release);
        s_cancelledRelease = outer;
    }

    bool heldInputMethod(QObject *watched, QEvent *event)
    {
        auto *target = qobject_cast<QWidget *>(watched);
        if (!target || !topHolder() || !isHeldBack(target))
            return false;
        if (event->type() == QEvent::InputMethodQuery) {
            // Nothing to edit here.
            auto *query = static_cast<QInputMethodQueryEvent *>(event);
            if (query->queries() & Qt::ImEnabled)
                query->setValue(Qt::ImEnabled, false);
            query->accept();
        }
        return true;
    }

public:
    // `closing`: a dialog of the program closed while the program had the
    // focus, which the window beneath takes back. Otherwise, with no window
    // of the program active, another program has the focus: it keeps it.
    void activateTop(bool closing)
    {
        QWidget *beneath = m_beneath;
        m_beneath = nullptr;
        QWidget *top = topHolder();
        if (!top)
            top = beneath && beneath->isVisible() ? beneath->window() : nullptr;
        if (!top || (!closing && !ownWindowFocused()))
            return;
        QWidget *active = QApplication::activeWindow();
        if (active && active->isVisible() && !isHeldBack(active))
            return;
        top->activateWindow();
    }

private:

    bool dropsSecondClick(QObject *watched, QEvent *event)
    {
        auto *target = qobject_cast<QWidget *>(watched);
        if (!target || !m_dropFor || !within(target, m_dropFor))
            return false;
        const QEvent::Type type = event->type();
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_dropping) {
            if (type == QEvent::MouseButtonRelease && mouse->buttons() == Qt::NoButton)
                m_dropping = false;
            return type != QEvent::MouseMove || mouse->buttons() != Qt::NoButton;
        }
        m_pendingDrop = false;
        const auto *hints = QGuiApplication::styleHints();
        const quint64 gap = mouse->timestamp() - m_dropTime;
        const QPoint moved = mouse->globalPosition().toPoint() - m_dropPos;
        if (gap > quint64(hints->mouseDoubleClickInterval())
            || moved.manhattanLength() > hints->mouseDoubleClickDistance())
            return false;
        m_dropping = true;
        return true;
    }

    QPointer<QWidget> m_pressed;
    Qt::MouseButton m_pressButton = Qt::NoButton;
    quint64 m_pressTime = 0;
    QPoint m_pressPos;
    QElapsedTimer m_pressClock;
    // The dialog that may still see the second click of its opening double click.
    QPointer<QWidget> m_dropFor;
    quint64 m_dropTime = 0;
    QPoint m_dropPos;
    bool m_pendingDrop = false;
    bool m_dropping = false;
    bool m_activationQueued = false;
    bool m_activeAtClose = false;
    QPointer<QWidget> m_beneath;
};

} // namespace

void ensureInstalled() { HoldFilter::instance(); }

bool isCancelledRelease(const QMouseEvent *event)
{
    return event && s_cancelledRelease && event->type() == QEvent::MouseButtonRelease
        && event->timestamp() == s_cancelledRelease->timestamp()
        && event->button() == s_cancelledRelease->button();
}

QWidget *topHolder()
{
    QWidget *top = QApplication::activeModalWidget();
    return top && top->isVisible() ? top : nullptr;
}

QWidget *parentFor(QWidget *window)
{
    QWidget *top = topHolder();
    return top ? top : window;
}

bool isHeldBack(const QWidget *widget)
{
    QWidget *top = topHolder();
    if (!top || !widget)
        return false;
    const QWidget *window = widget->window();
    const Qt::WindowType type = window->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen)
        return false;
    if (within(window, top))
        return false;
    if (top->windowModality() == Qt::ApplicationModal)
        return true;
    // A window-modal dialog holds the windows it is parented to, at any depth.
    for (const QWidget *w = top->parentWidget(); w; w = w->parentWidget())
        if (w->window() == window)
            return true;
    return false;
}

} // namespace vx::dialog_hold
