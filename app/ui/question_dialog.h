#pragma once

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QString>

class QWidget;

namespace vx::ui {

class BarrierDialog;

// One button of a question dialog: the code it closes the dialog with.
struct QuestionButton {
    QString objectName;
    QString text;
    int code = 0;
    QColor background = {}; // invalid: the plain style
    bool flat = false;
};

// A dialog with a bold title, a wrapped text and a row of buttons on the
// right, not yet shown.
BarrierDialog *makeQuestionDialog(QWidget *over, const QString &objectName, const QString &title,
    const QString &text, const QList<QuestionButton> &buttons);

// Shows the dialog over the navigator of `context` (else the root one) and
// gives the code of the button that closed it; 0 when it was dismissed
// otherwise or there is no navigator.
QCoro::Task<int> runQuestionDialog(QWidget *context, BarrierDialog *dialog);

// Asks a question in a dialog over the window of `context` with two text
// buttons, `no` on the left and `yes` on the right. True only for `yes`:
// closing the dialog any other way (barrier, escape) counts as no, and so
// does a context without a navigator.
QCoro::Task<bool> askQuestion(QWidget *context, QString objectName, QString title, QString text,
    QString no, QString yes);

// The same dialog, telling the answers apart: 2 for `yes`, 1 for `no`, 0
// when it was closed otherwise.
QCoro::Task<int> askChoice(QWidget *context, QString objectName, QString title, QString text,
    QString no, QString yes);

// The snack bar of the screen `context`, shown only while it is open (one still
// waiting its turn when the screen closes is dropped): red for failures, green
// for success, orange for warnings, else the default colour.
enum class SnackTone { Plain, Failure, Success, Warning };
void showScreenSnack(const QWidget *context, const QString &text, SnackTone tone);

} // namespace vx::ui
