#pragma once

#include <QString>
#include <QWidget>

// The monthly attendance summary with its all-projects mode; `username` is
// the account whose projects it downloads.
class ProjectWorkerAutoCL final : public QWidget {
    Q_OBJECT
public:
    ProjectWorkerAutoCL(QString project, QString username, QWidget *parent = nullptr);
    QString project() const { return m_project; }
    QString username() const { return m_username; }

private:
    QString m_project;
    QString m_username;
};
