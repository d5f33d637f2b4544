#include "core/dialog_hold.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QShortcut>
#include <QStyleHints>
#include <QTimer>
#include <vector>

namespace vx::dialog_hold {
namespace {

constexpr const char *kHolding = "vxDialogHolds";
constexpr const char *kBarrierOf = "vxBarrierOf";

struct Holder {
    QPointer<QWidget> dialog;
    // The press that was under way when the dialog appeared: the first click
    // of a possible double click.
    bool openedByPress = false;
    quint64 pressTime = 0;
    QPoint pressPos;
};

bool isHoldingDialog(const QWidget *w)
{
    auto *dialog = qobject_cast<const QDialog *>(w);
    if (!dialog)
        return false;
    if (dialog->property(kHolding).toBool())
        return true;
    return dialog->isWindow() && dialog->windowModality() != Qt::NonModal;
}

bool isInputEvent(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

class HoldFilter final : public QObject {
public:
    static HoldFilter *instance()
    {
        static QPointer<HoldFilter> filter;
        if (!filter && qApp) {
            filter = new HoldFilter(qApp);
            qApp->installEventFilter(filter);
        }
        return filter;
    }

    QWidget *top()
    {
        prune();
        for (auto it = m_holders.rbegin(); it != m_holders.rend(); ++it)
            if (it->dialog && it->dialog->isVisible())
                return it->dialog;
        return nullptr;
    }

    bool heldBack(const QWidget *target)
    {
        QWidget *topDialog = top();
        if (!topDialog || !target)
            return false;
        if (target == topDialog || topDialog->isAncestorOf(target))
            return false;
        if (barrierDialogOf(target) == topDialog)
            return false;
        const QWidget *window = target->window();
        const Qt::WindowType type = window->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen)
            return false;
        for (const Holder &h : m_holders) {
            if (!h.dialog || !h.dialog->isVisible())
                continue;
            if (h.dialog != topDialog && h.dialog->window() == window)
                return true;
            if (QWidget *parent = h.dialog->parentWidget(); parent && parent->window() == window)
                return true;
        }
        return false;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::Show || type == QEvent::Hide) {
            if (auto *w = qobject_cast<QWidget *>(watched); w && isHoldingDialog(w))
                type == QEvent::Show ? shown(w) : hidden(w);
            return false;
        }
        if (type == QEvent::MouseButtonPress)
            notePress(static_cast<QMouseEvent *>(event));
        if (type == QEvent::FocusIn) {
            if (auto *w = qobject_cast<QWidget *>(watched); w && heldBack(w))
                takeFocusBack();
            return false;
        }
        if (!isInputEvent(type) || m_holders.empty())
            return false;
        QWidget *target = targetOf(watched);
        if (!target)
            return false;
        if (heldBack(target))
            return true;
        return dropsSecondClick(target, event);
    }

private:
    using QObject::QObject;

    static QWidget *targetOf(QObject *watched)
    {
        if (auto *w = qobject_cast<QWidget *>(watched))
            return w;
        // Shortcuts and actions fire for the widget they belong to.
        if (auto *shortcut = qobject_cast<QShortcut *>(watched))
            return qobject_cast<QWidget *>(shortcut->parent());
        if (auto *action = qobject_cast<QAction *>(watched))
            return qobject_cast<QWidget *>(action->parent());
        return nullptr;
    }

    static QWidget *barrierDialogOf(const QWidget *w)
    {
        for (; w; w = w->parentWidget())
            if (const QVariant of = w->property(kBarrierOf); of.isValid())
                return qobject_cast<QWidget *>(of.value<QObject *>());
        return nullptr;
    }

    void prune()
    {
        std::erase_if(m_holders, [](const Holder &h) { return !h.dialog; });
    }

    void shown(QWidget *dialog)
    {
        prune();
        std::erase_if(m_holders, [dialog](const Holder &h) { return h.dialog == dialog; });
        Holder holder;
        holder.dialog = dialog;
        const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
        if (m_lastPressClock.isValid() && m_lastPressClock.elapsed() <= interval) {
            holder.openedByPress = true;
            holder.pressTime = m_lastPressTime;
            holder.pressPos = m_lastPressPos;
        }
        m_holders.push_back(holder);
    }

    void hidden(QWidget *dialog)
    {
        std::erase_if(
            m_holders, [dialog](const Holder &h) { return !h.dialog || h.dialog == dialog; });
        if (m_holders.empty())
            m_dropping = false;
    }

    void notePress(const QMouseEvent *press)
    {
        m_lastPressTime = press->timestamp();
        m_lastPressPos = press->globalPosition().toPoint();
        m_lastPressClock.start();
    }

    bool dropsSecondClick(QWidget *target, QEvent *event)
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick
            && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove)
            return false;
        QWidget *topDialog = top();
        if (!topDialog || !(target == topDialog || topDialog->isAncestorOf(target)
                || barrierDialogOf(target) == topDialog))
            return false;
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_dropping) {
            if (type == QEvent::MouseButtonRelease && mouse->buttons() == Qt::NoButton)
                m_dropping = false;
            return type != QEvent::MouseMove || mouse->buttons() != Qt::NoButton;
        }
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick)
            return false;
        Holder &holder = m_holders.back();
        if (holder.dialog != topDialog || !holder.openedByPress)
            return false;
        holder.openedByPress = false;
        const auto *hints = QGuiApplication::styleHints();
        const quint64 gap = mouse->timestamp() - holder.pressTime;
        const QPoint moved = mouse->globalPosition().toPoint() - holder.pressPos;
        if (gap > quint64(hints->mouseDoubleClickInterval())
            || moved.manhattanLength() > hints->mouseDoubleClickDistance())
            return false;
        m_dropping = true;
        return true;
    }

    void takeFocusBack()
    {
        if (m_refocusQueued)
            return;
        m_refocusQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_refocusQueued = false;
            QWidget *topDialog = top();
            if (!topDialog)
                return;
            QWidget *focus = QApplication::focusWidget();
            if (focus && (focus == topDialog || topDialog->isAncestorOf(focus)))
                return;
            if (focus && !heldBack(focus))
                return;
            if (QWidget *inner = topDialog->focusWidget())
                inner->setFocus(Qt::OtherFocusReason);
            else
                topDialog->setFocus(Qt::OtherFocusReason);
        });
    }

    std::vector<Holder> m_holders;
    QElapsedTimer m_lastPressClock;
    quint64 m_lastPressTime = 0;
    QPoint m_lastPressPos;
    bool m_dropping = false;
    bool m_refocusQueued = false;
};

} // namespace

void ensureInstalled() { HoldFilter::instance(); }

void markHolding(QWidget *dialog)
{
    if (dialog)
        dialog->setProperty(kHolding, true);
    ensureInstalled();
}

void markBarrier(QWidget *barrier, QWidget *dialog)
{
    if (barrier)
        barrier->setProperty(kBarrierOf, QVariant::fromValue<QObject *>(dialog));
}

QWidget *topHolder()
{
    HoldFilter *filter = HoldFilter::instance();
    return filter ? filter->top() : nullptr;
}

bool isHeldBack(const QWidget *widget)
{
    HoldFilter *filter = HoldFilter::instance();
    return filter && filter->heldBack(widget);
}

} // namespace vx::dialog_hold
