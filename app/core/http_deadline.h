#pragma once

#include <QCoroTask>
#include <QUrl>
#include <chrono>

#include "core/http.h"

namespace vx::http {

// A plain GET bounded as a whole: when no complete answer has arrived after
// `deadline` the request is aborted and NetworkError is thrown. (A transfer
// time-out only measures silence, so a slow trickle would never end.)
QCoro::Task<Response> getWithDeadline(
    QUrl url, std::chrono::milliseconds deadline, Headers headers = {});

} // namespace vx::http
