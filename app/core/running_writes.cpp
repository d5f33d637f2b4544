#include "core/running_writes.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <utility>
#include <vector>
#include <xcb/xcb.h>

#include "core/process.h"
#include "core/x11_atoms.h"

Q_LOGGING_CATEGORY(lcEnd, "vx.end")

namespace vx {
namespace {

struct Waiter {
    QPointer<QObject> context;
    std::function<void()> then;
};

int &count()
{
    static int n = 0;
    return n;
}

std::vector<Waiter> &waiters()
{
    static std::vector<Waiter> list;
    return list;
}

void wakeWaiters()
{
    std::vector<Waiter> woken;
    woken.swap(waiters());
    for (Waiter &w : woken)
        if (w.context)
            // Out of the finishing write's own frame first; a write begun
            // meanwhile is waited for as well.
            QTimer::singleShot(0, w.context.data(),
                [context = w.context, then = std::move(w.then)]() mutable {
                    if (count() > 0)
                        waiters().push_back({ context, std::move(then) });
                    else
                        then();
                });
}

QPointer<QWidget> &mainWindow()
{
    static QPointer<QWidget> window;
    return window;
}

bool &endingFlag()
{
    static bool ending = false;
    return ending;
}

} // namespace

RunningWrite::RunningWrite()
{
    if (endingFlag() && count() == 0) {
        qCInfo(lcEnd) << "A write was refused: the program is ending";
        throw WritesClosed();
    }
    ++count();
}

WritesClosed::WritesClosed()
    : Error(QString(), QStringLiteral("The program is ending: no new write begins"))
{
}

RunningWrite::~RunningWrite()
{
    if (--count() == 0)
        wakeWaiters();
}

int runningWrites() { return count(); }

void afterRunningWrites(QObject *context, std::function<void()> then)
{
    waiters().push_back({ context, std::move(then) });
    if (count() == 0)
        wakeWaiters();
}

void NoRunningWrites::await_suspend(std::coroutine_handle<> waiting)
{
    // The application lives as long as the event loop that resumes it.
    afterRunningWrites(QCoreApplication::instance(), [waiting] { waiting.resume(); });
}

namespace {

// The window's busy state while the program waits for its writes: the page
// dimmed beneath a card with the notice and a turning arc. It covers the
// window and takes its clicks; the window's other contents are disabled, so
// no key or shortcut starts new work.
class EndingNotice final : public QWidget {
public:
    static constexpr char Name[] = "vxEndingNotice";
    static constexpr char Text[] = "Đang lưu dữ liệu, vui lòng chờ...";

    explicit EndingNotice(QWidget *window) : QWidget(window)
    {
        setObjectName(QLatin1String(Name));
        setAttribute(Qt::WA_NoMousePropagation);
        setFocusPolicy(Qt::StrongFocus);
        window->installEventFilter(this);
        connect(&m_turn, &QTimer::timeout, this, [this] {
            m_angle = (m_angle + 30) % 360;
            update(card());
        });
        m_turn.start(80);
        setGeometry(window->rect());
    }

    QString text() const { return QString::fromUtf8(Text); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return false;
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), QColor(0, 0, 0, 110));
        const QRect box = card();
        QPainterPath path;
        path.addRoundedRect(box, 12, 12);
        p.fillPath(path, Qt::white);
        const QRect arc(box.left() + 24, box.center().y() - 14, 28, 28);
        p.setPen(QPen(QColor(0x21, 0x96, 0xF3), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(arc, -m_angle * 16, 270 * 16);
        QFont f = font();
        f.setPixelSize(16);
        p.setFont(f);
        p.setPen(QColor(0x21, 0x21, 0x21));
        p.drawText(box.adjusted(68, 0, -20, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
    }

    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent *event) override { event->accept(); }
    void keyPressEvent(QKeyEvent *event) override { event->accept(); }
    void wheelEvent(QWheelEvent *event) override { event->accept(); }

private:
    QRect card() const
    {
        QFont f = font();
        f.setPixelSize(16);
        const int textWidth = QFontMetrics(f).horizontalAdvance(text());
        const int w = std::min(width() - 32, textWidth + 68 + 28);
        const int h = 72;
        return QRect((width() - w) / 2, (height() - h) / 2, w, h);
    }

    QTimer m_turn;
    int m_angle = 0;
};

std::vector<QPointer<QWidget>> &disabledByNotice()
{
    static std::vector<QPointer<QWidget>> list;
    return list;
}

std::vector<QPointer<QWidget>> &notices()
{
    static std::vector<QPointer<QWidget>> list;
    return list;
}

EndingNotice *noticeOn(QWidget *window)
{
    return window ? window->findChild<EndingNotice *>(QLatin1String(EndingNotice::Name), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

// The windows the program shows over its main window: dialogs, choosers.
bool isProgramWindow(const QWidget *w, const QWidget *main)
{
    return w && w != main && w->isWindow() && w->windowType() != Qt::ToolTip
        && w->windowType() != Qt::Desktop && w->objectName() != QLatin1String("snackBar");
}

void coverWithNotice(QWidget *window)
{
    if (!window || noticeOn(window))
        return;
    const QObjectList children = window->children();
    for (QObject *o : children)
        if (auto *w = qobject_cast<QWidget *>(o); w && !w->isWindow() && w->isEnabled()) {
            w->setEnabled(false);
            disabledByNotice().emplace_back(w);
        }
    auto *notice = new EndingNotice(window);
    notices().emplace_back(notice);
    notice->show();
    notice->raise();
    notice->setFocus();
}

void showNoticeOn(QWidget *window)
{
    if (!window || noticeOn(window))
        return;
    coverWithNotice(window);
    // A dialog that stays up (one that refuses Escape: a progress dialog)
    // would lie over the window's notice: it carries the notice too.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows)
        if (isProgramWindow(w, window) && w->isVisible() && w->windowType() != Qt::Popup)
            coverWithNotice(w);
}

// Once the end has begun, a window the program opens (the answer to a write
// that has just ended) does not come on screen: the toolkit announces it
// before it maps it, and a window marked so is never mapped. The end did not
// come after all: they come on screen.
class QuietWindows final : public QObject {
public:
    static QuietWindows &instance()
    {
        static QPointer<QuietWindows> filter;
        if (!filter) {
            filter = new QuietWindows(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(filter);
        }
        return *filter;
    }

    // `bringBack`: the windows kept off screen and still open come on screen;
    // otherwise they are hidden for good (the window has closed).
    void release(bool bringBack)
    {
        for (const QPointer<QWidget> &w : std::exchange(m_kept, {}))
            if (w && w->testAttribute(Qt::WA_DontShowOnScreen)) {
                const bool open = w->isVisible();
                if (open)
                    w->hide();
                w->setAttribute(Qt::WA_DontShowOnScreen, false);
                if (open && bringBack)
                    w->show();
            }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && endingFlag() && mainWindow() && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            if (isProgramWindow(w, mainWindow()) && !w->testAttribute(Qt::WA_DontShowOnScreen)) {
                qCInfo(lcEnd) << "A window opened during the end stays off screen:" << w->objectName();
                w->setAttribute(Qt::WA_DontShowOnScreen);
                m_kept.emplace_back(w);
            }
        }
        return false;
    }

private:
    using QObject::QObject;
    std::vector<QPointer<QWidget>> m_kept;
};

void beginEnding()
{
    endingFlag() = true;
    QuietWindows::instance();
}

// After the window has closed (`closed`), or when the end did not come after
// all: a window shown again (the tests do) is as it was.
void dropNotices(bool closed)
{
    for (const QPointer<QWidget> &n : std::exchange(notices(), {}))
        delete n.data();
    for (const QPointer<QWidget> &w : std::exchange(disabledByNotice(), {}))
        if (w)
            w->setEnabled(true);
    endingFlag() = false;
    QuietWindows::instance().release(!closed);
}

// The program's other windows go with the main window, in the same turn, so
// that none stays alone on the desktop until the process has ended.
void hideOtherWindows(QWidget *main)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows)
        if (isProgramWindow(w, main) && w->isVisible())
            w->hide();
}

// Every dialog up, from the top one down, gets the Escape key as the user
// would press it; a dialog that refuses Escape (a progress dialog) stays and
// goes with the window.
void closeDialogsAsEscape()
{
    for (int i = 0; i < 32; ++i) {
        QWidget *top = QApplication::activeModalWidget();
        if (!top)
            return;
        QWidget *target = top->focusWidget() ? top->focusWidget() : top;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
        QCoreApplication::sendEvent(target, &release);
        if (QApplication::activeModalWidget() == top)
            return;
    }
}

// The window manager's close request (WM_DELETE_WINDOW in a WM_PROTOCOLS
// client message) on an X server. The toolkit drops it while a modal dialog
// lies over the window; the program honours it.
class X11CloseRequests final {
public:
    bool known() const { return m_protocols != 0 && m_delete != 0; }

    void intern()
    {
        if (!known()) {
            m_protocols = x11::existingAtom("WM_PROTOCOLS");
            m_delete = x11::existingAtom("WM_DELETE_WINDOW");
        }
    }

    // The window a close request is for, or 0.
    quintptr closedWindow(const QByteArray &type, void *message) const
    {
        if (!known() || type != "xcb_generic_event_t")
            return 0;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return 0;
        const auto *client = static_cast<const xcb_client_message_event_t *>(message);
        if (client->format != 32 || client->type != m_protocols || client->data.data32[0] != m_delete)
            return 0;
        return client->window;
    }

private:
    uint32_t m_protocols = 0;
    uint32_t m_delete = 0;
};

class CloseAfterWrites final : public QObject, public QAbstractNativeEventFilter {
public:
    static constexpr char Name[] = "vxCloseAfterWrites";

    explicit CloseAfterWrites(QWidget *window) : QObject(window), m_window(window)
    {
        setObjectName(QLatin1String(Name));
        window->installEventFilter(this);
        m_x11.intern();
        if (m_x11.known())
            QCoreApplication::instance()->installNativeEventFilter(this);
    }

    ~CloseAfterWrites() override
    {
        if (m_x11.known() && QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        const quintptr target = m_x11.closedWindow(type, message);
        if (!target || !m_window || target != m_window->internalWinId()
            || !QApplication::activeModalWidget())
            return false;
        // Off the event dispatcher's own frame.
        QTimer::singleShot(0, this, [this] { requestEnd(); });
        return true;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window || event->type() != QEvent::Close || m_final)
            return false;
        if (runningWrites() == 0 && !QApplication::activeModalWidget())
            return false;
        event->ignore();
        requestEnd();
        return true;
    }

private:
    void requestEnd()
    {
        if (m_waiting)
            return;
        m_waiting = true;
        beginEnding();
        closeDialogsAsEscape();
        if (runningWrites() > 0) {
            qCInfo(lcEnd) << "The window closes once" << runningWrites() << "running writes have ended";
            showEnding();
        }
        afterRunningWrites(this, [this] {
            m_final = true;
            const bool closed = m_window->close();
            m_final = false;
            m_waiting = false;
            if (closed)
                hideOtherWindows(m_window);
            dropNotices(closed);
        });
    }

    QWidget *m_window;
    X11CloseRequests m_x11;
    bool m_waiting = false;
    bool m_final = false;
};

} // namespace

void closeAfterRunningWrites(QWidget *window)
{
    if (!window)
        return;
    mainWindow() = window;
    if (!window->findChild<QObject *>(QLatin1String(CloseAfterWrites::Name), Qt::FindDirectChildrenOnly))
        new CloseAfterWrites(window);
}

void endProgram()
{
    QWidget *window = mainWindow();
    if (window && window->isVisible())
        window->close();
    else
        exitProgram(0);
}

void showEnding()
{
    beginEnding();
    if (runningWrites() > 0)
        showNoticeOn(mainWindow());
}

void stopEnding() { dropNotices(false); }

bool isEnding() { return endingFlag(); }

} // namespace vx
