#pragma once

#include <QString>
#include <QWidget>

// The day timeline of task reports per project; `username` (lower case) is
// whose report history it downloads.
class ProjectTimeline final : public QWidget {
    Q_OBJECT
public:
    explicit ProjectTimeline(QString username, QWidget *parent = nullptr);
    QString username() const { return m_username; }

private:
    QString m_username;
};
