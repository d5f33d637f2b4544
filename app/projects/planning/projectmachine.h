#pragma once

#include <QWidget>

// The machine-issue overview over the local task reports of "Máy móc".
class ProjectMachine final : public QWidget {
    Q_OBJECT
public:
    explicit ProjectMachine(QWidget *parent = nullptr);
};
