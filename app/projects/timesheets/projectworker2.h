#pragma once

#include <QString>
#include <QWidget>

// The reduced daily time sheet of `project` ("QLDV" from the management grid).
class ProjectWorker2 final : public QWidget {
    Q_OBJECT
public:
    explicit ProjectWorker2(QString project, QWidget *parent = nullptr);
    QString project() const { return m_project; }

private:
    QString m_project;
};
