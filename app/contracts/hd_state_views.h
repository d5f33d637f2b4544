#pragma once

#include <QString>

class QLabel;
class QPushButton;
class QStackedWidget;
class QWidget;

namespace vx::contracts {

// The loading and error pages of a contracts screen's body: a centred busy
// ring, and a red warning sign over the error text and "Thử lại".
struct StateViews {
    QWidget *busy = nullptr;
    QWidget *error = nullptr;
    QLabel *errorText = nullptr;
    QPushButton *retry = nullptr;
};

struct StateViewNames {
    QString errorView;
    QString errorText;
    QString retry;
    QString errorTextStyle; // none: the default look
};

// Adds both pages to `body`, the busy page first.
StateViews addStateViews(QStackedWidget *body, const StateViewNames &names);

} // namespace vx::contracts
