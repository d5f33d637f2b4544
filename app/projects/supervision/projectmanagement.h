#pragma once

#include <QWidget>

// The site supervisor's project page (role "1").
class ProjectManagement final : public QWidget {
    Q_OBJECT
public:
    explicit ProjectManagement(QWidget *parent = nullptr);
};
