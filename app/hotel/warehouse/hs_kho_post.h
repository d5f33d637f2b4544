#pragma once

// The warehouse's record uploads: one JSON record a POST.

#include <QByteArray>
#include <QCoroTask>
#include <chrono>

#include "core/http.h"

namespace vx::warehouse {

// One POST of a JSON record to `path`. `limit` bounds a silence as well as
// the whole answer, so a trickling answer ends too. Throws when no answer
// came in time or at all.
QCoro::Task<vx::http::Response> postRecord(QByteArray path, QByteArray body, std::chrono::milliseconds limit);

} // namespace vx::warehouse
