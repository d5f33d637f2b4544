/*
 * Filters every event of the application so that a wheel turn over an unfocused combo box, spin
 * box or slider in a scroll area goes on to its parents and leaves the value alone. The
 * application owns the one filter object. A QPointer remembers it: a second install finds it and
 * returns, and the pointer turns null by itself once the application has destroyed the filter.
 */
#include "ui/wheel_rule.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPointer>
#include <QScrollBar>

namespace vx::ui {
namespace {

bool choosesByWheel(const QObject *o)
{
    // A scroll bar is a QAbstractSlider too, so it is excluded here and keeps scrolling without
    // the focus.
    return qobject_cast<const QComboBox *>(o) || qobject_cast<const QAbstractSpinBox *>(o)
        || (qobject_cast<const QAbstractSlider *>(o) && !qobject_cast<const QScrollBar *>(o));
}

bool insideScrollingPage(const QWidget *w)
{
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea *>(p))
            return true;
        // Tested after the cast, so a window that is itself a scroll area still counts, while one
        // behind a dialog does not.
        if (p->isWindow())
            break;
    }
    return false;
}

class WheelRule final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Wheel && type != QEvent::Polish) || !watched->isWidgetType()
            || !choosesByWheel(watched))
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (type == QEvent::Polish) {
            // With the toolkit's wheel focus the first notch would focus the
            // widget, and the next ones would change it.
            if (widget->focusPolicy() == Qt::WheelFocus)
                widget->setFocusPolicy(Qt::StrongFocus);
            return false;
        }
        if (widget->hasFocus() || !insideScrollingPage(widget))
            return false;
        // Left unhandled, the wheel goes on to the parents, the page's
        // scroll area among them.
        event->ignore();
        return true;
    }
};

QPointer<WheelRule> &installedRule()
{
    static QPointer<WheelRule> rule;
    return rule;
}

} // namespace

void installWheelRule(QApplication *app)
{
    if (!app || installedRule())
        return;
    auto *rule = new WheelRule(app);
    app->installEventFilter(rule);
    installedRule() = rule;
}

bool wheelRuleInstalled()
{
    return !installedRule().isNull();
}

} // namespace vx::ui
