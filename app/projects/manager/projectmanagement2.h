#pragma once

#include <QWidget>

// The manager's dashboard (role "2").
class ProjectManagement2 final : public QWidget {
    Q_OBJECT
public:
    explicit ProjectManagement2(QWidget *parent = nullptr);
};
