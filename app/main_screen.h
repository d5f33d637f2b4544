#pragma once

#include <QWidget>

// The home page: the sign-in background while the session is being
// established, then the tabs of the signed-in user's role.
class MainScreen final : public QWidget {
    Q_OBJECT
public:
    explicit MainScreen(QWidget *parent = nullptr);
};
