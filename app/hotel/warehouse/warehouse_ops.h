#pragma once

// What the warehouse map sends to the backend: a location's fill level and a
// batch's move onto a shelf. Neither writes a local table.

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <exception>

#include "core/http.h"
#include "hotel/warehouse/hs_kho2_layout.h"

namespace vx::warehouse {

inline constexpr std::chrono::milliseconds AisleTimeout { 10000 };
inline constexpr std::chrono::milliseconds TransferTimeout { 15000 };

// POST /hotelaisle/<chiTietID> with the location's record and the new level;
// the status answered. Throws NetworkError when no answer came in time.
QCoro::Task<int> postFillLevel(Location location, qint64 dungTich);

// POST /chuyenlohang/<loHangID>/<chiTietID>, no body. Throws NetworkError
// when no answer came in time.
QCoro::Task<vx::http::Response> postTransfer(QString loHangID, QString chiTietID);

// The heading of a failed move's message by the kind of failure.
QString transferFailureHeading(const std::exception_ptr &error);

} // namespace vx::warehouse
