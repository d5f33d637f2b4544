/*
 * Sends the warehouse map's two changes as POST requests and words the failure of a move. Both
 * senders build their request through one helper that sets the time limits, then suspend until the
 * answer arrives. An HTTP error status is returned like any other answer, so callers must check
 * it.
 */
#include "hotel/warehouse/warehouse_ops.h"

#include "core/backend_url.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/running_writes.h"

namespace vx::warehouse {

namespace {
// A whole bound as well as a silence bound: a trickling answer ends too.
vx::http::Request boundedPost(QUrl url, std::chrono::milliseconds limit)
{
    // The limit passes through the current Delay, and both bounds take the scaled value.
    vx::http::Request request;
    request.method = "POST";
    request.url = std::move(url);
    request.timeout = vx::Delay::current().scaled(limit);
    request.deadline = request.timeout;
    return request;
}
} // namespace

QCoro::Task<int> postFillLevel(Location location, qint64 dungTich)
{
    // Lives in the coroutine frame, so it spans the wait for the answer and is released on return
    // or on an exception.
    const vx::RunningWrite running;
    const QByteArray path = "/hotelaisle/" + vx::http::encodeComponent(location.chiTietID.value_or(QString()));
    vx::http::Request request = boundedPost(vx::backendUrl(path), AisleTimeout);
    request.headers = { { "Content-Type", "application/json" } };
    request.body = aisleBody(location, dungTich);
    const vx::http::Response response = co_await vx::http::send(std::move(request));
    co_return response.status;
}

QCoro::Task<vx::http::Response> postTransfer(QString loHangID, QString chiTietID)
{
    const vx::RunningWrite running;
    // The ids are encoded separately and joined afterwards, which keeps the slash between them a
    // path separator.
    const QByteArray path = "/chuyenlohang/" + vx::http::encodeComponent(loHangID) + '/'
        + vx::http::encodeComponent(chiTietID);
    vx::http::Request request = boundedPost(vx::backendUrl(path), TransferTimeout);
    request.headers = { { "Content-Type", "application/json" }, { "Accept", "application/json" } };
    const vx::http::Response response = co_await vx::http::send(std::move(request));
    co_return response;
}

QString transferFailureHeading(const std::exception_ptr &error)
{
    // Rethrowing is the way to learn the type held by the pointer, which must not be null. Other
    // types fall through to the general heading.
    try {
        std::rethrow_exception(error);
    } catch (const vx::NetworkError &e) {
        // The transport names a time-out in its own words.
        if (e.message().startsWith(QStringLiteral("Hết thời gian chờ")))
            return QStringLiteral("Hết thời gian chờ kết nối");
        return QStringLiteral("Lỗi kết nối mạng");
    } catch (const vx::FormatError &) {
        return QStringLiteral("Lỗi định dạng dữ liệu");
    } catch (...) {
    }
    return QStringLiteral("Lỗi kết nối");
}

} // namespace vx::warehouse
