#pragma once

#include <QWidget>

// The per-project menu of the site supervisor.
class ProjectUpdateScreen final : public QWidget {
    Q_OBJECT
public:
    explicit ProjectUpdateScreen(QString boPhan, QWidget *parent = nullptr);

    QString boPhan() const { return m_boPhan; }

private:
    QString m_boPhan;
};
