#pragma once

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QString>

class QWidget;

namespace vx::ui {
class BarrierDialog;
}

namespace vx::payroll {

// One button of a payroll question: the code it closes the dialog with.
struct PayrollDialogButton {
    QString objectName;
    QString text;
    int code = 0;
    QColor background; // invalid: the plain style
};

// A dialog with a bold title, a wrapped text and a row of buttons, not yet shown.
vx::ui::BarrierDialog *makePayrollQuestion(QWidget *over, const QString &objectName,
    const QString &title, const QString &text, const QList<PayrollDialogButton> &buttons);

// Shows the dialog over `over`'s navigator and gives the code of the button
// that closed it; 0 when it was dismissed otherwise or there is no navigator.
QCoro::Task<int> runPayrollDialog(QWidget *over, vx::ui::BarrierDialog *dialog);

// The standard "Hủy" (0) / "Tiếp tục" (1) question.
QCoro::Task<bool> askPayrollContinue(QWidget *over, QString objectName, QString title, QString text);

// A snack bar over `from`'s navigator (red, green, orange, blue or default).
void payrollSnack(const QWidget *from, const QString &text, const QColor &background = QColor());

inline const QColor kPayrollRed { 0xF4, 0x43, 0x36 };
inline const QColor kPayrollGreen { 0x4C, 0xAF, 0x50 };
inline const QColor kPayrollOrange { 0xFF, 0x98, 0x00 };
inline const QColor kPayrollBlue { 0x21, 0x96, 0xF3 };

} // namespace vx::payroll
