#pragma once

#include <QString>
#include <QWidget>

// The administrators' daily time sheet of any project and month; `text` is
// the chosen project it opens with ("01/2022" from the management grid).
class ProjectWorkerAdmin final : public QWidget {
    Q_OBJECT
public:
    explicit ProjectWorkerAdmin(QString text, QWidget *parent = nullptr);
    QString text() const { return m_text; }

private:
    QString m_text;
};
