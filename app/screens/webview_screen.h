#pragma once

#include <QWidget>

// The "Công việc" tab's launcher.
class WebViewScreen final : public QWidget {
    Q_OBJECT
public:
    explicit WebViewScreen(QWidget *parent = nullptr);
};
