#pragma once

#include "projects/director/director_screen.h"

// The first director dashboard: the history of /historybaocao2/.
class ProjectDirectorScreen final : public DirectorScreen {
    Q_OBJECT
public:
    explicit ProjectDirectorScreen(QWidget *parent = nullptr);
};
