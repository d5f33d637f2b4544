#pragma once

#include "data/models/requests_models.h"

class QWidget;

namespace vx::requests {

// The administrator's confirmation of a waiting request: cancel it, or
// confirm it with instructions and an assignment (a group, chosen workers
// with their jobs, or no one in particular), sent to the backend as whole
// records. Opens the first dialog over `context` and returns at once; works
// on copies of `request` and writes nothing locally.
void showConfirmationDialog(QWidget *context, const BriskoYeuCauModel &request);

} // namespace vx::requests
