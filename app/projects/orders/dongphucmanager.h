#pragma once

#include <QWidget>

// The approver's uniform orders, grouped by month and by status.
class DongPhucManager final : public QWidget {
    Q_OBJECT
public:
    explicit DongPhucManager(QWidget *parent = nullptr);
};
