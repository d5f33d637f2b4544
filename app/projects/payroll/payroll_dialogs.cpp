#include "projects/payroll/payroll_dialogs.h"

#include "core/navigator.h"
#include "ui/barrier_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vx::payroll {

vx::ui::BarrierDialog *makePayrollQuestion(QWidget *over, const QString &objectName,
    const QString &title, const QString &text, const QList<PayrollDialogButton> &buttons)
{
    auto *dialog = new vx::ui::BarrierDialog(over ? over->window() : nullptr);
    dialog->setObjectName(objectName);
    dialog->setWindowTitle(title);
    dialog->setMinimumWidth(360);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    auto *heading = new QLabel(title, dialog);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    QFont f = heading->font();
    f.setPixelSize(18);
    f.setBold(true);
    heading->setFont(f);
    column->addWidget(heading);
    auto *body = new QLabel(text, dialog);
    body->setObjectName(QStringLiteral("dialogText"));
    body->setWordWrap(true);
    column->addWidget(body);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    for (const PayrollDialogButton &b : buttons) {
        auto *button = new QPushButton(b.text, dialog);
        button->setObjectName(b.objectName);
        if (b.background.isValid())
            button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white;"
                                                 " padding: 6px 16px; border-radius: 4px; }")
                                      .arg(b.background.name()));
        const int code = b.code;
        QObject::connect(button, &QPushButton::clicked, dialog, [dialog, code] { dialog->done(code); });
        row->addWidget(button);
    }
    column->addLayout(row);
    return dialog;
}

QCoro::Task<int> runPayrollDialog(QWidget *over, vx::ui::BarrierDialog *dialog)
{
    QPointer<vx::Navigator> nav = over ? vx::Navigator::of(over) : nullptr;
    if (!nav)
        nav = vx::Navigator::root();
    if (!nav) {
        delete dialog;
        co_return 0;
    }
    const vx::RouteHandle route = nav->showDialog(dialog);
    const QVariant result = co_await nav->result(route);
    co_return result.isValid() ? result.toInt() : 0;
}

QCoro::Task<bool> askPayrollContinue(QWidget *over, QString objectName, QString title, QString text)
{
    const QList<PayrollDialogButton> buttons { { QStringLiteral("cancelButton"),
                                                   QStringLiteral("Hủy"), 0, QColor() },
        { QStringLiteral("continueButton"), QStringLiteral("Tiếp tục"), 1, QColor() } };
    vx::ui::BarrierDialog *dialog = makePayrollQuestion(over, objectName, title, text, buttons);
    const int code = co_await runPayrollDialog(over, dialog);
    co_return code == 1;
}

void payrollSnack(const QWidget *from, const QString &text, const QColor &background)
{
    vx::Navigator *nav = from ? vx::Navigator::of(from) : nullptr;
    if (!nav)
        return;
    if (background.isValid())
        nav->showSnackBar(text, background);
    else
        nav->showSnackBar(text);
}

} // namespace vx::payroll
