#pragma once

#include <QString>
#include <QWidget>

// Supply order list; `title` is the department text the approving side passes ("QLDV").
class ProjectOrder2 final : public QWidget {
    Q_OBJECT
public:
    explicit ProjectOrder2(QString title, QWidget *parent = nullptr);
    QString title() const { return m_title; }

private:
    QString m_title;
};
