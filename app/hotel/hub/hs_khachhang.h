#pragma once

#include <QWidget>

// The signed-in user's customer list.
class HSKhachHangScreen final : public QWidget {
    Q_OBJECT
public:
    explicit HSKhachHangScreen(QWidget *parent = nullptr);
};
