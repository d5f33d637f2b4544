#pragma once

#include <QWidget>

// The second director dashboard.
class ProjectDirector2Screen final : public QWidget {
    Q_OBJECT
public:
    explicit ProjectDirector2Screen(QWidget *parent = nullptr);
};
