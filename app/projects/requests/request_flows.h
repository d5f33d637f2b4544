#pragma once

#include <QCoroTask>
#include <functional>

#include "data/models/requests_models.h"

class QWidget;

namespace vx::requests {

// The screens a request dashboard opens: the request's detail sheet, the
// confirmation and assignment flow (administrators) and the creation
// wizard. Each is reached through this table so the dashboards stay apart
// from them; until those screens exist the entries show a notice or a
// titled page.
struct RequestFlows {
    std::function<void(QWidget *dashboard, const BriskoYeuCauModel &request)> showDetails;
    std::function<void(QWidget *dashboard, const BriskoYeuCauModel &request)> confirm;
    // Opens the wizard over the dashboard; true when it created a request.
    std::function<QCoro::Task<bool>(QWidget *dashboard)> createRequest;

    static RequestFlows &current();
};

} // namespace vx::requests
