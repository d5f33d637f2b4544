/*
 * Puts the yes/no question and the short notices of the payroll screens on top of the shared
 * dialog and the navigator.
 */
#include "projects/payroll/payroll_dialogs.h"

#include "core/navigator.h"
#include "ui/barrier_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vx::payroll {

QCoro::Task<bool> askPayrollContinue(QWidget *over, QString objectName, QString title, QString text)
{
    const QList<PayrollDialogButton> buttons { { QStringLiteral("cancelButton"),
                                                   QStringLiteral("Hủy"), 0, QColor() },
        { QStringLiteral("continueButton"), QStringLiteral("Tiếp tục"), 1, QColor() } };
    vx::ui::BarrierDialog *dialog = makePayrollQuestion(over, objectName, title, text, buttons);
    // The button's number is the answer: 1 for "Tiếp tục" is a yes, and any other code counts as a
    // refusal.
    const int code = co_await runPayrollDialog(over, dialog);
    co_return code == 1;
}

void payrollSnack(const QWidget *from, const QString &text, const QColor &background)
{
    // Without a widget, or without a navigator above it, the notice is dropped silently.
    vx::Navigator *nav = from ? vx::Navigator::of(from) : nullptr;
    if (!nav)
        return;
    // The default argument QColor() is invalid, so leaving it out selects the navigator's own
    // colour.
    if (background.isValid())
        nav->showSnackBar(text, background);
    else
        nav->showSnackBar(text);
}

} // namespace vx::payroll
