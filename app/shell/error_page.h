#pragma once

#include <QWidget>

// The one page shown when start-up fails: what went wrong and a button that
// ends the program.
class ErrorPage final : public QWidget {
    Q_OBJECT
public:
    explicit ErrorPage(const QString &errorText, QWidget *parent = nullptr);
};
