#pragma once

#include "projects/requests/request_dashboard.h"

// The request dashboard of acceptance inspectors and customers.
class CustomerDashboard final : public vx::requests::RequestDashboard {
    Q_OBJECT
public:
    explicit CustomerDashboard(QWidget *parent = nullptr);
};
