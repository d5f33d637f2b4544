#include "core/dialog_hold.h"

#include <QAbstractNativeEventFilter>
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
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <xcb/xcb.h>

#include "core/x11_atoms.h"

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

// `target` is `dialog`, lies in it, or is its dimmed layer over a window
// beneath it.
bool holds(const QWidget *target, const QWidget *dialog)
{
    if (within(target, dialog))
        return true;
    for (const QWidget *w = target; w && !w->isWindow(); w = w->parentWidget())
        if (w->property(BarrierFor).value<QObject *>() == dialog)
            return true;
    return false;
}

// The widget whose window `window` is.
QWidget *widgetOf(const QWindow *window)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    const auto it = std::find_if(windows.begin(), windows.end(),
        [window](const QWidget *w) { return w->windowHandle() == window; });
    return it != windows.end() ? *it : nullptr;
}

// The release the hold is sending to a press under way, while it is sent.
// The toolkit passes a copy on to the parents of a widget that ignores it: the
// copies keep its time stamp.
const QMouseEvent *s_cancelledRelease = nullptr;

template <class T> using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

// The pointer as the X server reports it (core events, and XInput 2's that
// the toolkit selects when the server has them), handed to the hold before
// the toolkit drops what it holds back. Only while a dialog is up.
class X11Pointer final : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        // Once a press on the layer closed its dialog, the moves and the
        // release of that press are still the layer's.
        if ((!topHolder() && m_buttons == Qt::NoButton) || type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        const uint8_t kind = event->response_type & 0x7f;
        if (kind == XCB_BUTTON_PRESS || kind == XCB_BUTTON_RELEASE || kind == XCB_MOTION_NOTIFY) {
            // The three share one layout.
            const auto *e = reinterpret_cast<const xcb_button_press_event_t *>(event);
            const QEvent::Type t = kind == XCB_BUTTON_PRESS ? QEvent::MouseButtonPress
                : kind == XCB_BUTTON_RELEASE                ? QEvent::MouseButtonRelease
                                                            : QEvent::MouseMove;
            return pass(e->event, t, QPointF(e->event_x, e->event_y),
                kind == XCB_MOTION_NOTIFY ? 0 : e->detail, e->time, modifiersOf(e->state));
        }
        if (kind != XCB_GE_GENERIC || !isInput(reinterpret_cast<const GenericEvent *>(event)->extension))
            return false;
        const auto *e = reinterpret_cast<const DeviceEvent *>(event);
        enum { Press = 4, Release = 5, Motion = 6 };
        if (e->eventType != Press && e->eventType != Release && e->eventType != Motion)
            return false;
        const QEvent::Type t = e->eventType == Press ? QEvent::MouseButtonPress
            : e->eventType == Release                ? QEvent::MouseButtonRelease
                                                     : QEvent::MouseMove;
        return pass(e->event, t, QPointF(e->eventX / 65536.0, e->eventY / 65536.0),
            e->eventType == Motion ? 0 : e->detail, e->time, QGuiApplication::keyboardModifiers());
    }

private:
    struct GenericEvent {
        uint8_t responseType;
        uint8_t extension;
    };
    // XInput 2's device event as the X library hands it over (its 32-byte
    // head, the full sequence, then the rest).
    struct DeviceEvent {
        uint8_t responseType;
        uint8_t extension;
        uint16_t sequence;
        uint32_t length;
        uint16_t eventType;
        uint16_t deviceId;
        uint32_t time;
        uint32_t detail;
        uint32_t root;
        uint32_t event;
        uint32_t child;
        uint32_t fullSequence;
        int32_t rootX;
        int32_t rootY;
        int32_t eventX;
        int32_t eventY;
    };

    bool isInput(uint8_t extension)
    {
        if (m_inputOpcode < 0) {
            m_inputOpcode = 0;
            if (xcb_connection_t *c = x11::connection()) {
                static constexpr char Name[] = "XInputExtension";
                const XcbReply<xcb_query_extension_reply_t> reply(xcb_query_extension_reply(c,
                    xcb_query_extension(c, uint16_t(std::strlen(Name)), Name), nullptr), &std::free);
                if (reply && reply->present)
                    m_inputOpcode = reply->major_opcode;
            }
        }
        return m_inputOpcode > 0 && extension == m_inputOpcode;
    }

    static Qt::KeyboardModifiers modifiersOf(uint16_t state)
    {
        Qt::KeyboardModifiers m;
        if (state & XCB_MOD_MASK_SHIFT)
            m |= Qt::ShiftModifier;
        if (state & XCB_MOD_MASK_CONTROL)
            m |= Qt::ControlModifier;
        if (state & XCB_MOD_MASK_1)
            m |= Qt::AltModifier;
        return m;
    }

    static Qt::MouseButton buttonOf(uint32_t detail)
    {
        switch (detail) {
        case 1:
            return Qt::LeftButton;
        case 2:
            return Qt::MiddleButton;
        case 3:
            return Qt::RightButton;
        case 8:
            return Qt::BackButton;
        case 9:
            return Qt::ForwardButton;
        default:
            return Qt::NoButton;
        }
    }

    bool pass(uint32_t windowId, QEvent::Type type, QPointF at, uint32_t detail, uint32_t time,
        Qt::KeyboardModifiers modifiers)
    {
        if (type == QEvent::MouseMove)
            return decide(windowId, type, at, detail, time, modifiers);
        // With XInput 2 the server reports a press or a release twice, to
        // the master pointer and to the device it came from (the toolkit
        // selects both), with one time stamp: the second report gets the
        // first's answer, so that neither reaches the window beneath.
        if (type == m_lastType && time == m_lastTime && detail == m_lastDetail
            && windowId == m_lastWindow)
            return m_lastTaken;
        m_lastType = type;
        m_lastTime = time;
        m_lastDetail = detail;
        m_lastWindow = windowId;
        m_lastTaken = decide(windowId, type, at, detail, time, modifiers);
        return m_lastTaken;
    }

    bool decide(uint32_t windowId, QEvent::Type type, QPointF at, uint32_t detail, uint32_t time,
        Qt::KeyboardModifiers modifiers)
    {
        const Qt::MouseButton button = buttonOf(detail);
        // Wheel turns (buttons 4 to 7) and moves with no button are left to
        // the toolkit, which holds them back.
        if (type != QEvent::MouseMove && button == Qt::NoButton)
            return false;
        if (type == QEvent::MouseMove && m_buttons == Qt::NoButton)
            return false;
        QWindow *window = nullptr;
        for (QWindow *w : QGuiApplication::allWindows())
            if (w->handle() && w->winId() == windowId)
                window = w;
        if (!window)
            return false;
        at /= window->devicePixelRatio();
        Qt::MouseButtons buttons = m_buttons;
        if (type == QEvent::MouseButtonPress)
            buttons |= button;
        else if (type == QEvent::MouseButtonRelease)
            buttons &= ~button;
        const bool taken = deliverHeldPointer(window, type, at, button, buttons, modifiers, time);
        if (taken)
            m_buttons = buttons;
        return taken;
    }

    int m_inputOpcode = -1;
    Qt::MouseButtons m_buttons = Qt::NoButton;
    // The last press or release reported, and the answer it got.
    QEvent::Type m_lastType = QEvent::None;
    uint32_t m_lastTime = 0;
    uint32_t m_lastDetail = 0;
    uint32_t m_lastWindow = 0;
    bool m_lastTaken = false;
};

class HoldFilter final : public QObject {
public:
    static HoldFilter *instance()
    {
        static QPointer<HoldFilter> filter;
        if (!filter && qApp) {
            filter = new HoldFilter(qApp);
            qApp->installEventFilter(filter);
            if (x11::connection()) {
                static X11Pointer pointer;
                qApp->installNativeEventFilter(&pointer);
            }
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

    bool deliver(QWindow *window, QEvent::Type type, QPointF local, Qt::MouseButton button,
        Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, quint64 timestamp)
    {
        QWidget *target = nullptr;
        if (type == QEvent::MouseButtonPress) {
            QWidget *top = widgetOf(window);
            if (!top || !topHolder() || !isHeldBack(top))
                return false;
            QWidget *layer = top->childAt(local.toPoint());
            while (layer && !layer->isWindow() && !layer->property(BarrierFor).isValid())
                layer = layer->parentWidget();
            if (!layer || layer->isWindow() || layer->property(BarrierFor).value<QObject *>() != topHolder())
                return false;
            m_heldLayer = layer;
            m_heldButtons |= button;
            target = layer;
        } else if (m_heldButtons != Qt::NoButton) {
            // The moves and the release of a press the layer took are its
            // own, even once its dialog closed and the window beneath no
            // longer is held (they would act on the page there).
            if (type == QEvent::MouseButtonRelease)
                m_heldButtons &= ~button;
            target = m_heldLayer;
            if (m_heldButtons == Qt::NoButton)
                m_heldLayer = nullptr;
        } else {
            return false;
        }
        if (target) {
            const QPointF global = window->mapToGlobal(local);
            const QPointF at = target->mapFromGlobal(global);
            QMouseEvent mouse(type, at, local, global, button, buttons, modifiers);
            mouse.setTimestamp(timestamp);
            QCoreApplication::sendEvent(target, &mouse);
        }
        return true;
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
            || holds(m_pressed, dialog))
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
        if (!target || !m_dropFor || !holds(target, m_dropFor))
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
    // The layer that took a press on a held window, until its last button
    // is released.
    QPointer<QWidget> m_heldLayer;
    Qt::MouseButtons m_heldButtons = Qt::NoButton;
};

} // namespace

void ensureInstalled() { HoldFilter::instance(); }

bool deliverHeldPointer(QWindow *window, QEvent::Type type, QPointF local, Qt::MouseButton button,
    Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, quint64 timestamp)
{
    HoldFilter *filter = window ? HoldFilter::instance() : nullptr;
    return filter && filter->deliver(window, type, local, button, buttons, modifiers, timestamp);
}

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
