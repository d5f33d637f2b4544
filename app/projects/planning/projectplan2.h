#pragma once

#include <QString>
#include <QWidget>

// The work-plan calendar of the signed-in user's projects; `boPhan` is the department the menu
// opens it for.
class ProjectPlan2 final : public QWidget {
    Q_OBJECT
public:
    explicit ProjectPlan2(QString boPhan, QWidget *parent = nullptr);
    QString boPhan() const { return m_boPhan; }

private:
    QString m_boPhan;
};
