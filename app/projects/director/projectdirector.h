#pragma once

#include <QWidget>

// The first director dashboard.
class ProjectDirectorScreen final : public QWidget {
    Q_OBJECT
public:
    explicit ProjectDirectorScreen(QWidget *parent = nullptr);
};
