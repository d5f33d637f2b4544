#pragma once

#include "projects/requests/request_dashboard.h"

// The administrators' request dashboard: waiting requests can be confirmed
// from their cards.
class AdminDashboard final : public vx::requests::RequestDashboard {
    Q_OBJECT
public:
    explicit AdminDashboard(QWidget *parent = nullptr);
};
