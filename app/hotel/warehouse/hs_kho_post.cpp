/*
 * Posts one JSON record and returns the response without looking at its status; the caller's limit
 * first goes through the current Delay scaling.
 */
#include "hotel/warehouse/hs_kho_post.h"

#include "core/backend_url.h"
#include "core/clock.h"
#include "core/running_writes.h"

namespace vx::warehouse {

QCoro::Task<vx::http::Response> postRecord(QByteArray path, QByteArray body, std::chrono::milliseconds limit)
{
    // Lives in the coroutine frame, so it lasts until the send has finished.
    const vx::RunningWrite running;
    vx::http::Request request;
    request.method = "POST";
    request.url = vx::backendUrl(path);
    request.headers = { { "Content-Type", "application/json" } };
    request.body = std::move(body);
    request.timeout = vx::Delay::current().scaled(limit);
    request.deadline = request.timeout;
    co_return co_await vx::http::send(std::move(request));
}

} // namespace vx::warehouse
