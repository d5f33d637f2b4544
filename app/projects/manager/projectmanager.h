#pragma once

#include <QString>
#include <QWidget>

// The managers' grid of administrative screens.
class ProjectManager final : public QWidget {
    Q_OBJECT
public:
    explicit ProjectManager(QWidget *parent = nullptr);
};
