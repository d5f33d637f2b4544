#include "ui/question_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/navigator.h"
#include "ui/barrier_dialog.h"

namespace vx::ui {

QCoro::Task<bool> askQuestion(
    QWidget *context, QString objectName, QString title, QString text, QString no, QString yes)
{
    const int answer = co_await askChoice(context, objectName, title, text, no, yes);
    co_return answer == 2;
}

QCoro::Task<int> askChoice(
    QWidget *context, QString objectName, QString title, QString text, QString no, QString yes)
{
    Navigator *nav = context ? Navigator::of(context) : Navigator::root();
    if (!nav)
        co_return 0;
    QWidget *over = context ? context->window() : nav->window();
    auto *dialog = new BarrierDialog(over);
    dialog->setObjectName(objectName);
    dialog->setWindowTitle(title);
    dialog->setMinimumWidth(360);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    auto *heading = new QLabel(title, dialog);
    heading->setObjectName(QStringLiteral("questionTitle"));
    QFont f = heading->font();
    f.setPixelSize(18);
    f.setBold(true);
    heading->setFont(f);
    column->addWidget(heading);
    auto *body = new QLabel(text, dialog);
    body->setObjectName(QStringLiteral("questionText"));
    body->setWordWrap(true);
    column->addWidget(body);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *noButton = new QPushButton(no, dialog);
    noButton->setObjectName(QStringLiteral("answerNo"));
    noButton->setFlat(true);
    auto *yesButton = new QPushButton(yes, dialog);
    yesButton->setObjectName(QStringLiteral("answerYes"));
    yesButton->setFlat(true);
    QObject::connect(noButton, &QPushButton::clicked, dialog, [dialog] { dialog->done(1); });
    QObject::connect(yesButton, &QPushButton::clicked, dialog, [dialog] { dialog->done(2); });
    row->addWidget(noButton);
    row->addWidget(yesButton);
    column->addLayout(row);
    QPointer<Navigator> guard(nav);
    const RouteHandle route = nav->showDialog(dialog);
    const QVariant result = co_await guard->result(route);
    const int code = result.isValid() ? result.toInt() : 0;
    co_return code == 1 || code == 2 ? code : 0;
}

void showScreenSnack(const QWidget *context, const QString &text, SnackTone tone)
{
    if (!context)
        return;
    Navigator *nav = Navigator::of(context);
    if (!nav)
        return;
    switch (tone) {
    case SnackTone::Failure:
        nav->showSnackBar(text, QColor(0xD3, 0x2F, 0x2F));
        break;
    case SnackTone::Success:
        nav->showSnackBar(text, QColor(0x38, 0x8E, 0x3C));
        break;
    case SnackTone::Warning:
        nav->showSnackBar(text, QColor(0xF5, 0x7C, 0x00));
        break;
    case SnackTone::Plain:
        nav->showSnackBar(text);
        break;
    }
}

} // namespace vx::ui
