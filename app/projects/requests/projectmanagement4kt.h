#pragma once

#include <QWidget>

// The dashboard of a cleaning-service worker: the jobs assigned to the user.
class WorkerDashboard final : public QWidget {
    Q_OBJECT
public:
    explicit WorkerDashboard(QWidget *parent = nullptr);
};
