#include "core/navigator.h"

#include "core/dialog_hold.h"
#include "core/dialog_placement.h"
#include "ui/message_bar.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <coroutine>

namespace vx {
namespace {
QPointer<Navigator> &rootSlot()
{
    static QPointer<Navigator> root;
    return root;
}

std::vector<Navigator *> &liveNavigators()
{
    static std::vector<Navigator *> list;
    return list;
}

Navigator *nearestAncestorNavigator(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (auto *nav = qobject_cast<Navigator *>(const_cast<QWidget *>(w)))
            return nav;
    return nullptr;
}

bool isBackKey(const QKeyEvent *key)
{
    if (key->key() == Qt::Key_Back)
        return true;
    const auto mods = key->modifiers() & ~Qt::KeypadModifier;
    return key->key() == Qt::Key_Left && mods == Qt::AltModifier;
}

// Alt+Left and the mouse's back button, wherever the focus or the pointer
// is: one filter on the application serves every navigator, so nested
// navigators need no competing shortcuts. The innermost navigator around the
// event's widget goes back; when it has nothing to pop, the one around it.
class BackGestureFilter final : public QObject {
public:
    static void ensureInstalled()
    {
        static QPointer<BackGestureFilter> filter;
        if (!filter && qApp) {
            filter = new BackGestureFilter(qApp);
            qApp->installEventFilter(filter);
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const auto type = event->type();
        if (type == QEvent::KeyPress) {
            if (!isBackKey(static_cast<QKeyEvent *>(event)))
                return false;
        } else if (type == QEvent::MouseButtonPress) {
            if (static_cast<QMouseEvent *>(event)->button() != Qt::BackButton)
                return false;
        } else if (type == QEvent::MouseButtonRelease) {
            // The press went back; its release belongs to nothing.
            if (static_cast<QMouseEvent *>(event)->button() != Qt::BackButton || !m_swallowRelease)
                return false;
            m_swallowRelease = false;
            return true;
        } else {
            return false;
        }
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget)
            return false;
        const bool handled = goBackFrom(widget);
        if (handled && type == QEvent::MouseButtonPress)
            m_swallowRelease = true;
        return handled;
    }

private:
    using QObject::QObject;

    static bool goBackFrom(QWidget *widget)
    {
        Navigator *nav = nearestAncestorNavigator(widget);
        if (!nav) {
            // Outside any navigator: the window itself has the focus, or a
            // dialog window does. Only a navigator of that very window goes
            // back, so a dialog never pops the page under it.
            QWidget *window = widget->window();
            if (Navigator *root = Navigator::root(); root && root->window() == window) {
                nav = root;
            } else {
                for (Navigator *candidate : liveNavigators())
                    if (candidate->window() == window) {
                        nav = candidate;
                        break;
                    }
                while (nav && nearestAncestorNavigator(nav->parentWidget()))
                    nav = nearestAncestorNavigator(nav->parentWidget());
            }
        }
        for (; nav; nav = nearestAncestorNavigator(nav->parentWidget()))
            if (nav->goBack())
                return true;
        return false;
    }

    bool m_swallowRelease = false;
};
} // namespace

Navigator::Navigator(QWidget *home, QWidget *parent)
    : QWidget(parent), m_stack(new QStackedWidget), m_messages(new ui::MessageBar(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    liveNavigators().push_back(this);
    BackGestureFilter::ensureInstalled();
    dialog_hold::ensureInstalled();
    if (home)
        add(home, false);
}

Navigator::~Navigator()
{
    std::erase(liveNavigators(), this);
    // Pages and dialogs go while the navigator is still whole, the top one
    // first (dialogs are separate windows and would stay otherwise): a page
    // that closes a route of its own from its destructor then finds no route
    // left to close, instead of a list already destroyed.
    std::vector<Route> routes;
    routes.swap(m_routes);
    for (auto it = routes.rbegin(); it != routes.rend(); ++it)
        delete it->widget.data();
    // Pages already closed whose deletion is still queued go now too, for the
    // same reason: later, in ~QWidget, this is no longer a navigator.
    const QList<QWidget *> closed = m_stack->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *page : closed)
        delete page;
}

RouteHandle Navigator::add(QWidget *widget, bool dialog)
{
    Route route { m_nextId++, widget, dialog, m_routes.empty() ? 0 : m_routes.back().id };
    m_routes.push_back(route);
    if (!dialog) {
        m_stack->addWidget(widget);
        showTopPage();
    }
    Q_EMIT routesChanged();
    return RouteHandle{route.id};
}

RouteHandle Navigator::push(QWidget *page) { return add(page, false); }

RouteHandle Navigator::showDialog(QDialog *dialog)
{
    // Modal over the window beneath it: the top dialog when one is up, so the
    // toolkit holds that dialog too, not only the main window.
    if (dialog->windowType() == Qt::Widget || dialog->property(DrawnInsideWindow).toBool()) {
        // Drawn inside the window it covers (the sign-in): no window of its
        // own, and never inside a dialog that happens to be up (the version
        // prompt), whose window it would fill and whose buttons it would hide.
        dialog->setParent(window(), Qt::Widget);
    } else {
        dialog->setParent(dialog_hold::parentFor(window()), dialog->windowFlags() | Qt::Dialog);
        dialog->setWindowModality(Qt::WindowModal);
    }
    const RouteHandle handle = add(dialog, true);
    connect(dialog, &QDialog::finished, this, [this, handle](int code) {
        close(handle, code);
    });
    if (dialog->isWindow())
        dialog_placement::keepOnScreen(dialog);
    dialog->show();
    return handle;
}

void Navigator::showTopPage()
{
    for (auto it = m_routes.rbegin(); it != m_routes.rend(); ++it)
        if (!it->dialog && it->widget) {
            m_stack->setCurrentWidget(it->widget);
            return;
        }
}

namespace {
// A dialog opened over `dialog` is its child (modal over it): when `dialog`
// closes first, the other stays, over the window beneath.
void keepDialogsOpenedOver(QWidget *dialog)
{
    const QObjectList children = dialog->children();
    for (QObject *o : children) {
        auto *child = qobject_cast<QDialog *>(o);
        if (!child || !child->isWindow())
            continue;
        const bool shown = child->isVisible();
        child->setParent(dialog->parentWidget(), child->windowFlags());
        if (shown)
            child->show();
    }
}
} // namespace

void Navigator::discard(std::size_t index, const QVariant &result)
{
    Route route = m_routes[index];
    m_routes.erase(m_routes.begin() + std::ptrdiff_t(index));
    if (route.widget) {
        QWidget *widget = route.widget;
        if (route.dialog) {
            keepDialogsOpenedOver(widget);
            widget->disconnect(this);
            widget->hide();
        } else {
            m_stack->removeWidget(widget);
        }
        widget->deleteLater();
    }
    showTopPage();
    Q_EMIT routeClosed(route.id, result);
    Q_EMIT routesChanged();
}

bool Navigator::pop(const QVariant &result)
{
    if (m_routes.size() <= 1)
        return false;
    discard(m_routes.size() - 1, result);
    return true;
}

bool Navigator::close(RouteHandle route, const QVariant &result)
{
    for (std::size_t i = 0; i < m_routes.size(); ++i)
        if (m_routes[i].id == route.id) {
            if (i == 0 && !m_routes[i].dialog)
                return false; // the home page stays
            discard(i, result);
            return true;
        }
    return false;
}

RouteHandle Navigator::replace(RouteHandle route, QWidget *page)
{
    for (std::size_t i = 0; i < m_routes.size(); ++i) {
        if (m_routes[i].id != route.id)
            continue;
        Route old = m_routes[i];
        const Route fresh { m_nextId++, page, false, old.opener };
        m_routes[i] = fresh;
        m_stack->insertWidget(int(i), page);
        if (old.widget) {
            if (!old.dialog)
                m_stack->removeWidget(old.widget);
            old.widget->hide();
            old.widget->deleteLater();
        }
        showTopPage();
        Q_EMIT routeClosed(old.id, {});
        Q_EMIT routesChanged();
        return RouteHandle{fresh.id};
    }
    page->deleteLater();
    return {};
}

void Navigator::popToHome()
{
    while (pop()) {
    }
}

bool Navigator::goBack()
{
    if (m_routes.empty() || m_routes.back().dialog)
        return false;
    const Route &top = m_routes.back();
    const bool isHome = m_routes.size() == 1;
    if (top.widget) {
        // The page's own back action first (its header, which may confirm
        // leaving): the shallowest handler of this navigator's top page, not
        // one of a page inside a nested navigator.
        QList<QWidget *> level { top.widget.data() };
        while (!level.isEmpty()) {
            QList<QWidget *> next;
            for (QWidget *w : level) {
                auto *handler = dynamic_cast<BackHandler *>(w);
                if (handler && w->isVisibleTo(top.widget))
                    return handler->handleBack();
                if (qobject_cast<Navigator *>(w))
                    continue;
                next += w->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
            }
            level = std::move(next);
        }
    }
    if (isHome)
        return false;
    discard(m_routes.size() - 1, {});
    return true;
}

RouteHandle Navigator::openerOf(RouteHandle route) const
{
    for (const auto &r : m_routes)
        if (r.id == route.id)
            return isOpen(RouteHandle { r.opener }) ? RouteHandle { r.opener } : RouteHandle {};
    return {};
}

bool Navigator::isOpen(RouteHandle route) const
{
    for (const auto &r : m_routes)
        if (r.id == route.id)
            return true;
    return false;
}

RouteHandle Navigator::homeRoute() const
{
    return m_routes.empty() ? RouteHandle{} : RouteHandle{m_routes.front().id};
}

RouteHandle Navigator::topRoute() const
{
    return m_routes.empty() ? RouteHandle{} : RouteHandle{m_routes.back().id};
}

RouteHandle Navigator::routeOf(const QWidget *widget) const
{
    // The innermost route: a dialog opened over a dialog is its child.
    for (const QWidget *w = widget; w; w = w->parentWidget())
        for (const auto &r : m_routes)
            if (w == r.widget)
                return RouteHandle{r.id};
    return {};
}

QWidget *Navigator::widgetOf(RouteHandle route) const
{
    for (const auto &r : m_routes)
        if (r.id == route.id)
            return r.widget;
    return nullptr;
}

int Navigator::dialogCount() const
{
    int n = 0;
    for (const auto &r : m_routes)
        n += r.dialog ? 1 : 0;
    return n;
}

namespace {

// Waits for one route to close and wakes its coroutine once, on the next turn
// of the event loop (the navigator announces a close from inside it). A
// signal awaiter that queues a wake-up per emission would wake the coroutine
// twice when two routes close in one turn: the second time after it ended.
class RouteClosing {
public:
    RouteClosing(Navigator *navigator, quint64 id) : m_navigator(navigator), m_id(id) { }

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        m_connection = QObject::connect(m_navigator, &Navigator::routeClosed, m_navigator,
            [this, waiting](quint64 id, const QVariant &value) {
                if (id != m_id)
                    return;
                QObject::disconnect(m_connection);
                m_value = value;
                QMetaObject::invokeMethod(
                    qApp, [waiting] { waiting.resume(); }, Qt::QueuedConnection);
            });
    }
    QVariant await_resume() { return m_value; }

private:
    Navigator *m_navigator;
    quint64 m_id;
    QMetaObject::Connection m_connection;
    QVariant m_value;
};

} // namespace

QCoro::Task<QVariant> Navigator::result(RouteHandle route)
{
    if (!isOpen(route))
        co_return QVariant{};
    const QVariant value = co_await RouteClosing(this, route.id);
    co_return value;
}

void Navigator::showSnackBar(const QString &text, int milliseconds)
{
    showSnackBar(text, QColor(0x32, 0x32, 0x32), milliseconds);
}

void Navigator::showSnackBar(
    const QString &text, const QColor &background, int milliseconds, const QWidget *screen)
{
    m_lastSnack = text;
    m_lastSnackColor = background;
    m_messages->post(text, background, milliseconds, screen);
}

bool Navigator::isFailureColor(const QColor &color) { return ui::MessageBar::isFailure(color); }

QString Navigator::shownSnackBarText() const { return m_messages->shownText(); }

QWidget *Navigator::topDialog() const
{
    for (auto it = m_routes.rbegin(); it != m_routes.rend(); ++it)
        if (it->dialog && it->widget && it->widget->isVisible())
            return it->widget;
    return nullptr;
}

Navigator *Navigator::of(const QWidget *widget)
{
    if (Navigator *nav = nearestAncestorNavigator(widget))
        return nav;
    // A dialog route is parented to the window: its navigator is the one
    // holding that dialog, else the root one.
    if (widget) {
        const QWidget *dialog = widget->window();
        for (Navigator *nav : liveNavigators())
            for (const auto &r : nav->m_routes)
                if (r.dialog && r.widget == dialog)
                    return nav;
    }
    return root();
}

Navigator *Navigator::root() { return rootSlot(); }
void Navigator::setRoot(Navigator *navigator) { rootSlot() = navigator; }

} // namespace vx
