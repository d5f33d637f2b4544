#include "ui/barrier_dialog.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

#include "core/dialog_hold.h"
#include "core/navigator.h"

namespace vx::ui {
namespace {

class Barrier final : public QWidget {
public:
    Barrier(QWidget *covered, BarrierDialog *dialog) : QWidget(covered), m_dialog(dialog)
    {
        setObjectName(QStringLiteral("dialogBarrier"));
        setAttribute(Qt::WA_StyledBackground);
        setStyleSheet(QStringLiteral("QWidget#dialogBarrier { background: rgba(0, 0, 0, 90); }"));
        setGeometry(covered->rect());
        dialog_hold::markBarrier(this, dialog);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        event->accept();
        if (m_dialog)
            m_dialog->reject();
    }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }
    // The second click of a double click only dismisses through its press.
    void mouseDoubleClickEvent(QMouseEvent *event) override { event->accept(); }

private:
    QPointer<BarrierDialog> m_dialog;
};

} // namespace

BarrierDialog::BarrierDialog(QWidget *parent) : QDialog(parent) {}

BarrierDialog::~BarrierDialog() { removeBarrier(); }

void BarrierDialog::setVisible(bool visible)
{
    if (visible && !isVisible()) {
        // The barrier blocks the window instead of the toolkit's modality;
        // the application's hold keeps every lower dialog from input too.
        setWindowModality(Qt::NonModal);
        dialog_hold::markHolding(this);
        removeBarrier();
        if (QWidget *p = parentWidget()) {
            m_covered = p->window();
            m_barrier = new Barrier(m_covered, this);
            m_covered->installEventFilter(this);
            m_barrier->show();
            m_barrier->raise();
        }
    } else if (!visible) {
        removeBarrier();
    }
    QDialog::setVisible(visible);
}

void BarrierDialog::reject()
{
    if (m_dismissible)
        QDialog::reject();
}

bool BarrierDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_covered && m_barrier && event->type() == QEvent::Resize)
        m_barrier->setGeometry(m_covered->rect());
    return QDialog::eventFilter(watched, event);
}

void BarrierDialog::removeBarrier()
{
    if (m_covered)
        m_covered->removeEventFilter(this);
    // The barrier may be the one handling the click that closes the dialog.
    if (m_barrier) {
        m_barrier->hide();
        m_barrier->deleteLater();
    }
    m_barrier = nullptr;
    m_covered = nullptr;
}

void showNotice(const QWidget *from, const QString &text, bool error)
{
    Navigator *nav = from ? Navigator::of(from) : Navigator::root();
    if (!nav)
        return;
    nav->showSnackBar(text, error ? QColor(0xD3, 0x2F, 0x2F) : QColor(0x38, 0x8E, 0x3C));
}

} // namespace vx::ui
