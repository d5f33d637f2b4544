#pragma once

#include <QString>
#include <QWidget>

// The project's daily time sheet; `boPhan` is the project shown first.
class ProjectWorker final : public QWidget {
    Q_OBJECT
public:
    explicit ProjectWorker(QString boPhan, QWidget *parent = nullptr);
    QString boPhan() const { return m_boPhan; }

private:
    QString m_boPhan;
};
