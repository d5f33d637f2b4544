/*
 * Sizes and positions a dialog once, then keeps it on a screen by watching its events.
 * keepOnScreen attaches a Keeper, settles the dialog's size and centres it; from then on the
 * Keeper clamps the dialog again after a resize or show, without centring it. Both paths end in
 * place, which also reads the PlacesItself property, so a dialog that sets it later is left alone
 * from then on.
 */
#include "core/dialog_placement.h"

#include <QEvent>
#include <QLayout>
#include <QScreen>
#include <QWidget>

namespace vx::dialog_placement {
namespace {

// The screen a dialog is kept on: its parent window's when it is first
// centred over it, afterwards the one it lies on (the user may have moved it
// to another screen).
QScreen *screenOf(const QWidget *dialog, bool centre)
{
    if (!centre && dialog->isVisible())
        if (QScreen *s = dialog->screen())
            return s;
    if (const QWidget *p = dialog->parentWidget())
        if (QScreen *s = p->window()->screen())
            return s;
    return dialog->screen();
}

void place(QWidget *dialog, bool centre)
{
    if (dialog->property(PlacesItself).toBool())
        return;
    QScreen *screen = screenOf(dialog, centre);
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // The frame the window system adds around the dialog, once it is known.
    const QRect frame = dialog->frameGeometry();
    const QSize extra = dialog->isVisible() ? frame.size() - dialog->size() : QSize();
    const QSize room = available.size() - extra;
    const QSize size = dialog->size().boundedTo(room);
    if (size != dialog->size())
        dialog->resize(size);
    QRect placed(dialog->pos(), dialog->size() + extra);
    if (centre) {
        const QWidget *p = dialog->parentWidget();
        const QRect over = p ? QRect(p->window()->mapToGlobal(QPoint(0, 0)), p->window()->size())
                             : available;
        placed.moveCenter(over.center());
    }
    // Right and bottom are clamped before left and top, so a rectangle too large for the screen
    // keeps its top-left corner visible. On a screen spanning x 0 to 1919, one 600 wide at x 1500
    // ends at 2099 and is moved back to x 1320.
    if (placed.right() > available.right())
        placed.moveRight(available.right());
    if (placed.bottom() > available.bottom())
        placed.moveBottom(available.bottom());
    if (placed.left() < available.left())
        placed.moveLeft(available.left());
    if (placed.top() < available.top())
        placed.moveTop(available.top());
    if (placed.topLeft() != dialog->pos())
        dialog->move(placed.topLeft());
}

class Keeper final : public QObject {
public:
    static constexpr char Name[] = "vxDialogPlacement";

    // The dialog is the parent, so the filter is destroyed with it.
    explicit Keeper(QWidget *dialog) : QObject(dialog), m_dialog(dialog)
    {
        setObjectName(QLatin1String(Name));
        dialog->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_dialog || m_placing)
            return false;
        if (event->type() == QEvent::Resize) {
            placeNow();
        } else if (event->type() == QEvent::Show && !event->spontaneous()) {
            // Once its show event is done: a dialog may size itself there.
            QMetaObject::invokeMethod(this, [this] { placeNow(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void placeNow()
    {
        // Resizing or moving inside place can send a Resize event straight back to this filter;
        // the flag keeps that from starting a nested placement.
        m_placing = true;
        place(m_dialog, false);
        m_placing = false;
    }

    QWidget *m_dialog;
    bool m_placing = false;
};

} // namespace

void keepOnScreen(QWidget *dialog)
{
    if (!dialog)
        return;
    // The object name marks a dialog that already has its Keeper, so repeated calls don't stack
    // filters.
    if (!dialog->findChild<QObject *>(QLatin1String(Keeper::Name), Qt::FindDirectChildrenOnly))
        new Keeper(dialog);
    if (dialog->property(PlacesItself).toBool())
        return;
    dialog->ensurePolished();
    if (QLayout *l = dialog->layout())
        l->activate();
    if (!dialog->testAttribute(Qt::WA_Resized))
        dialog->adjustSize();
    place(dialog, true);
}

} // namespace vx::dialog_placement
