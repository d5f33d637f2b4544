#include "platform/linux/linux_window_manager.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>
#include <QWindowStateChangeEvent>

namespace vx::platform {

LinuxWindowManager::LinuxWindowManager(QMainWindow *window) : m_window(window)
{
    if (m_window)
        m_window->installEventFilter(this);
}

bool LinuxWindowManager::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving the maximised state returns to the opening size and place, also
    // where no window manager restores it (Xvfb, offscreen).
    // The type first: the filter also sees the window's last events while it
    // is destroyed, when it is no longer a QMainWindow to compare with.
    if (event->type() == QEvent::WindowStateChange && m_normalGeometry.isValid()
        && watched == static_cast<QObject *>(m_window.data())) {
        const auto old = static_cast<QWindowStateChangeEvent *>(event)->oldState();
        const auto now = m_window->windowState();
        if ((old & Qt::WindowMaximized) && !(now & (Qt::WindowMaximized | Qt::WindowMinimized
                                                    | Qt::WindowFullScreen))) {
            const QRect normal = m_normalGeometry;
            QTimer::singleShot(0, m_window, [w = m_window, normal] {
                if (w && w->windowState() == Qt::WindowNoState)
                    w->setGeometry(normal);
            });
        }
    }
    return QObject::eventFilter(watched, event);
}

void LinuxWindowManager::ensureInitialized()
{
    if (m_window)
        m_window->setWindowTitle(QStringLiteral("VX GROUP"));
}

void LinuxWindowManager::waitUntilReadyToShow(const WindowOptions &options,
                                              std::function<void()> ready)
{
    if (!m_window)
        return;
    m_window->setMinimumSize(options.minimumSize);
    QRect geometry(QPoint(0, 0), options.size);
    if (options.centred) {
        const QScreen *screen = m_window->screen() ? m_window->screen()
                                                   : QGuiApplication::primaryScreen();
        if (screen)
            geometry.moveCenter(screen->availableGeometry().center());
    }
    m_window->setGeometry(geometry);
    m_normalGeometry = geometry;
    // A transparent top-level needs a compositor; X servers without one paint
    // it black, so the window keeps the toolkit's opaque background and the
    // content paints over it.
    Qt::WindowFlags flags = m_window->windowFlags();
    flags.setFlag(Qt::Tool, options.skipTaskbar);
    m_window->setWindowFlags(flags);
    QTimer::singleShot(0, m_window, [ready = std::move(ready)] {
        if (ready)
            ready();
    });
}

void LinuxWindowManager::show()
{
    if (m_window)
        m_window->show();
}

void LinuxWindowManager::focus()
{
    if (!m_window)
        return;
    m_window->raise();
    m_window->activateWindow();
}

void LinuxWindowManager::maximize()
{
    if (m_window)
        m_window->showMaximized();
}

bool LinuxWindowManager::isMaximized() const
{
    return m_window && (m_window->windowState() & Qt::WindowMaximized);
}

void LinuxWindowManager::setContent(QWidget *content)
{
    if (!m_window)
        return;
    QWidget *old = m_window->takeCentralWidget();
    m_window->setCentralWidget(content);
    if (old)
        old->deleteLater();
}

QWidget *LinuxWindowManager::content() const
{
    return m_window ? m_window->centralWidget() : nullptr;
}

QWidget *LinuxWindowManager::window() const { return m_window; }

} // namespace vx::platform
