#pragma once

#include <QString>
#include <QWidget>

// Today's photo reporting per project, full screen.
class ProjectProgressDashboard final : public QWidget {
    Q_OBJECT
public:
    explicit ProjectProgressDashboard(QWidget *parent = nullptr);
};
