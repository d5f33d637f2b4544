#pragma once

#include <QString>
#include <QWidget>

// Supply order list; `boPhan` is the project department whose orders it creates.
class ProjectOrder final : public QWidget {
    Q_OBJECT
public:
    explicit ProjectOrder(QString boPhan, QWidget *parent = nullptr);
    QString boPhan() const { return m_boPhan; }

private:
    QString m_boPhan;
};
