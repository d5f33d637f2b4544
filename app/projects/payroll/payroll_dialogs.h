#pragma once

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QString>

#include "ui/question_dialog.h"

class QWidget;

namespace vx::payroll {

// The payroll screens' questions are the shared question dialog.
using PayrollDialogButton = vx::ui::QuestionButton;

inline vx::ui::BarrierDialog *makePayrollQuestion(QWidget *over, const QString &objectName,
    const QString &title, const QString &text, const QList<PayrollDialogButton> &buttons)
{
    return vx::ui::makeQuestionDialog(over, objectName, title, text, buttons);
}

inline QCoro::Task<int> runPayrollDialog(QWidget *over, vx::ui::BarrierDialog *dialog)
{
    return vx::ui::runQuestionDialog(over, dialog);
}

// The standard "Hủy" (0) / "Tiếp tục" (1) question.
QCoro::Task<bool> askPayrollContinue(QWidget *over, QString objectName, QString title, QString text);

// A snack bar over `from`'s navigator (red, green, orange, blue or default).
void payrollSnack(const QWidget *from, const QString &text, const QColor &background = QColor());

inline const QColor kPayrollRed { 0xF4, 0x43, 0x36 };
inline const QColor kPayrollGreen { 0x4C, 0xAF, 0x50 };
inline const QColor kPayrollOrange { 0xFF, 0x98, 0x00 };
inline const QColor kPayrollBlue { 0x21, 0x96, 0xF3 };

} // namespace vx::payroll
