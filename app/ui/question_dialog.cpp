/*
 * Builds question dialogs, runs them through a navigator as coroutines and turns the closing code
 * into an answer. The yes/no question is a thin layer over the three-way one, which builds its
 * dialog, hands it to the runner and waits for the result. Buttons carry the codes, and 0 is kept
 * for a dialog that closed without an answer, so a button that must be told apart needs another
 * code. Snack messages share only the lookup of the navigator.
 */
#include "ui/question_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/navigator.h"
#include "ui/barrier_dialog.h"
#include "ui/plain_label.h"

namespace vx::ui {

// The strings come by value because a coroutine can outlive the caller's expression: once it
// waits, references to temporaries would dangle.
QCoro::Task<bool> askQuestion(
    QWidget *context, QString objectName, QString title, QString text, QString no, QString yes)
{
    const int answer = co_await askChoice(context, objectName, title, text, no, yes);
    co_return answer == 2;
}

BarrierDialog *makeQuestionDialog(QWidget *over, const QString &objectName, const QString &title,
    const QString &text, const QList<QuestionButton> &buttons)
{
    auto *dialog = new BarrierDialog(over ? over->window() : nullptr);
    dialog->setObjectName(objectName);
    dialog->setWindowTitle(title);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    // Questions name customers, goods and files: shown as written.
    auto *heading = plainLabel(title, dialog);
    heading->setObjectName(QStringLiteral("questionTitle"));
    QFont f = heading->font();
    f.setPixelSize(18);
    f.setBold(true);
    heading->setFont(f);
    column->addWidget(heading);
    auto *body = plainLabel(text, dialog);
    body->setObjectName(QStringLiteral("questionText"));
    body->setWordWrap(true);
    column->addWidget(body);
    // A long text widens the card (up to 560) to about three lines, rather
    // than running down a narrow card line after line.
    const int margins = column->contentsMargins().left() + column->contentsMargins().right();
    // One third of the unwrapped width plus some slack gives about three lines. With margins of
    // 48, a 900 pixel text asks for 300 + 24 + 48 = 372; an 1800 pixel one asks for 672 and is
    // held at 560.
    const int advance = body->fontMetrics().horizontalAdvance(text);
    const int headingAdvance = heading->fontMetrics().horizontalAdvance(title);
    const int wanted = qMax(advance / 3 + 24, headingAdvance) + margins;
    dialog->setMinimumWidth(qBound(360, wanted, 560));
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    for (const QuestionButton &b : buttons) {
        auto *button = new QPushButton(b.text, dialog);
        button->setObjectName(b.objectName);
        button->setFlat(b.flat);
        if (b.background.isValid())
            button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white;"
                                                 " padding: 6px 16px; border-radius: 4px; }")
                                      .arg(b.background.name()));
        // Copied out of the loop, since the click comes long after the caller's list may be gone.
        const int code = b.code;
        QObject::connect(button, &QPushButton::clicked, dialog, [dialog, code] { dialog->done(code); });
        row->addWidget(button);
    }
    column->addLayout(row);
    return dialog;
}

QCoro::Task<int> runQuestionDialog(QWidget *context, BarrierDialog *dialog)
{
    QPointer<Navigator> nav = context ? Navigator::of(context) : nullptr;
    if (!nav)
        nav = Navigator::root();
    if (!nav) {
        // No navigator took the dialog over, so it must be deleted here.
        delete dialog;
        co_return 0;
    }
    const RouteHandle route = nav->showDialog(dialog);
    // The coroutine rests here until the route ends; a route that ends without a value gives an
    // invalid variant, read as 0.
    const QVariant result = co_await nav->result(route);
    co_return result.isValid() ? result.toInt() : 0;
}

QCoro::Task<int> askChoice(
    QWidget *context, QString objectName, QString title, QString text, QString no, QString yes)
{
    const QList<QuestionButton> buttons { { QStringLiteral("answerNo"), no, 1, QColor(), true },
        { QStringLiteral("answerYes"), yes, 2, QColor(), true } };
    // Must come before the dialog is made: runQuestionDialog would fall back on the root navigator
    // and ask anyway. Only a null context is meant to reach the root.
    if (context && !Navigator::of(context))
        co_return 0;
    QWidget *over = context;
    if (!over && Navigator::root())
        over = Navigator::root()->window();
    BarrierDialog *dialog = makeQuestionDialog(over, objectName, title, text, buttons);
    const int code = co_await runQuestionDialog(context, dialog);
    co_return code == 1 || code == 2 ? code : 0;
}

void showScreenSnack(const QWidget *context, const QString &text, SnackTone tone)
{
    if (!context)
        return;
    // Unlike a question, a message has no fallback to the root navigator: without one around its
    // screen it is not shown.
    Navigator *nav = Navigator::of(context);
    if (!nav)
        return;
    QColor background(0x32, 0x32, 0x32);
    switch (tone) {
    case SnackTone::Failure:
        background = QColor(0xD3, 0x2F, 0x2F);
        break;
    case SnackTone::Success:
        background = QColor(0x38, 0x8E, 0x3C);
        break;
    case SnackTone::Warning:
        background = QColor(0xF5, 0x7C, 0x00);
        break;
    case SnackTone::Plain:
        break;
    }
    // Bound to its screen: a message still waiting when the screen closes is dropped.
    nav->showSnackBar(text, background, 4000, context);
}

} // namespace vx::ui
