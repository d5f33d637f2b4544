#pragma once

#include <QWidget>

// The entry page of the cleaning work-request area (role "4", and the
// launcher's "VX Brisko").
class ProjectManagement4 final : public QWidget {
    Q_OBJECT
public:
    explicit ProjectManagement4(QWidget *parent = nullptr);
};
