#pragma once

#include <QString>
#include <QWidget>

// The monthly summary of one project (the empty text: none chosen);
// `username` goes on to its allowance and automatic-leave screens.
class ProjectWorkerAuto final : public QWidget {
    Q_OBJECT
public:
    ProjectWorkerAuto(QString project, QString username, QWidget *parent = nullptr);
    QString project() const { return m_project; }
    QString username() const { return m_username; }

private:
    QString m_project;
    QString m_username;
};
