#pragma once

#include <QString>
#include <QWidget>

// Machine booking; `boPhan` filters the bookings by department ("Tất cả": every one).
class ProjectMachineOrder final : public QWidget {
    Q_OBJECT
public:
    explicit ProjectMachineOrder(QString boPhan, QWidget *parent = nullptr);
    QString boPhan() const { return m_boPhan; }

private:
    QString m_boPhan;
};
