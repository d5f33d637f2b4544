#pragma once

#include <QDialog>
#include <QPointer>

namespace vx::ui {

// A dialog over a dimmed barrier that covers its parent window. A click on the
// barrier, the escape key and the window's close button dismiss it, unless it
// is made non-dismissible; then only the dialog's own actions close it.
//
// (A window-modal dialog cannot see clicks outside it: the toolkit drops
// them before any filter. The barrier takes their place.)
class BarrierDialog : public QDialog {
    Q_OBJECT
public:
    explicit BarrierDialog(QWidget *parent = nullptr);
    ~BarrierDialog() override;

    void setDismissible(bool dismissible) { m_dismissible = dismissible; }
    bool isDismissible() const { return m_dismissible; }
    // The widget covering the parent window while the dialog is shown.
    QWidget *barrier() const { return m_barrier; }

    void setVisible(bool visible) override;
    // Ignored when not dismissible (escape, close button, barrier clicks).
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void removeBarrier();

    bool m_dismissible = true;
    QPointer<QWidget> m_barrier;
    QPointer<QWidget> m_covered;
};

// A short notice at the bottom of the window of `from`: red for errors,
// green for success.
void showNotice(const QWidget *from, const QString &text, bool error);

} // namespace vx::ui
