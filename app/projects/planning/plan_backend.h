#pragma once

#include <QCoroTask>
#include <QString>
#include <nlohmann/json.hpp>

#include "core/http.h"
#include "core/running_writes.h"

// The work plans' backend calls, all through the authenticated client. Each
// returns the answer whatever its status; no connection throws.
namespace vx::planning {

// The signed-in user's name (empty before any sign-in).
QString planCurrentUser();

// GET /userbaocao/<user>: the user's report and plan rows, the body of a 200
// (data/tables/list_fetch.h); another status throws HttpError worded `refused`.
QCoro::Task<QByteArray> planFetchRows(QString user, QString refused);
// POST /submitplan with a plan (or reply) body. `acceptJson` replaces the
// client's own "Accept" with "application/json" (the reply dialog's post).
// Each write takes the running write of its operation.
QCoro::Task<vx::http::Response> planSubmit(
    const vx::RunningWrite &, nlohmann::ordered_json body, bool acceptJson = false);
// POST /submitplanchange {"uid", "xetDuyet"}: a decision on an unplanned item.
QCoro::Task<vx::http::Response> planSubmitDecision(
    const vx::RunningWrite &, QString uid, QString decision);

} // namespace vx::planning
