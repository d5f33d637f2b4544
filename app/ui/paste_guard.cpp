/*
 * Watches the application's events and swallows a paste into a multi-line editor when the
 * clipboard has no format to offer. Keys are matched on the editor, mouse buttons on its viewport.
 * One guard serves the application, remembered in installedGuard.
 */
#include "ui/paste_guard.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace vx::ui {
namespace {

bool isMultiLineEditor(const QObject *o)
{
    return qobject_cast<const QPlainTextEdit *>(o) || qobject_cast<const QTextEdit *>(o);
}

// The editor whose text area `o` is: the middle button's events reach the
// viewport, not the editor.
bool isMultiLineViewport(const QObject *o)
{
    const QObject *parent = o->parent();
    if (!parent || !isMultiLineEditor(parent))
        return false;
    // The cast holds because both editor classes derive from QAbstractScrollArea.
    return static_cast<const QAbstractScrollArea *>(parent)->viewport() == o;
}

bool offersNothing(QClipboard::Mode mode)
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData(mode);
    return !data || data->formats().isEmpty();
}

class PasteGuard final : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning true drops the event, false lets it go on. The filter sees every object's events,
    // so the clipboard is asked last.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            return isMultiLineEditor(watched)
                && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste)
                && offersNothing(QClipboard::Clipboard);
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            // Press, release and double click are all dropped, so the editor gets no part of such
            // a click.
            return static_cast<QMouseEvent *>(event)->button() == Qt::MiddleButton
                && isMultiLineViewport(watched) && QGuiApplication::clipboard()->supportsSelection()
                && offersNothing(QClipboard::Selection);
        default:
            return false;
        }
    }
};

// The guard is a child of the application and dies with it; the QPointer then reads null, and a
// later application can be given a new one.
QPointer<PasteGuard> &installedGuard()
{
    static QPointer<PasteGuard> guard;
    return guard;
}

} // namespace

void installPasteGuard(QApplication *app)
{
    if (!app || installedGuard())
        return;
    auto *guard = new PasteGuard(app);
    app->installEventFilter(guard);
    installedGuard() = guard;
}

bool pasteGuardInstalled()
{
    return !installedGuard().isNull();
}

} // namespace vx::ui
