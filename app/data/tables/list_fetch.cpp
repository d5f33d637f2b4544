/*
 * Sends one GET as its FetchRule describes and gives back the body, or throws HttpError with the
 * status, the body and a readable text.
 */
#include "data/tables/list_fetch.h"

#include "core/errors.h"
#include "session/http_client.h"

namespace vx::data {

QCoro::Task<QByteArray> fetchList(QUrl url, FetchRule rule)
{
    vx::http::Response response;
    if (rule.anonymous) {
        // The fallback differs by client: DefaultTimeout here, NoTimeout for the signed-in request
        // below.
        response = co_await vx::http::get(
            std::move(url), rule.headers, rule.timeout.value_or(vx::http::DefaultTimeout));
    } else {
        response = co_await AuthenticatedHttpClient::get(
            std::move(url), rule.headers, rule.timeout.value_or(vx::http::NoTimeout));
    }
    const bool accepted = rule.only200 ? response.status == 200 : response.isSuccess();
    if (!accepted) {
        const QString text = rule.refusedText
            ? rule.refusedText(response)
            : QStringLiteral("Tải danh sách thất bại (HTTP %1)").arg(response.status);
        throw vx::HttpError(response.status, response.body, text);
    }
    // The move is spelled out because a member of a local is not moved by itself on return.
    co_return std::move(response.body);
}

} // namespace vx::data
