#pragma once

#include <QCoroTask>
#include <QString>

class QWidget;

namespace vx::ui {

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

// The snack bar of the screen `context`, shown only while it exists: red for
// failures, green for success, orange for warnings, else the default colour.
enum class SnackTone { Plain, Failure, Success, Warning };
void showScreenSnack(const QWidget *context, const QString &text, SnackTone tone);

} // namespace vx::ui
