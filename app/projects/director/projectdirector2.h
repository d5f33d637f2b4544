#pragma once

#include "projects/director/director_screen.h"

// The second director dashboard: the history of /historybaocao3/, and a
// department selected by itself (the preselectedBoPhan setting).
class ProjectDirector2Screen final : public DirectorScreen {
    Q_OBJECT
public:
    explicit ProjectDirector2Screen(QWidget *parent = nullptr);
};
