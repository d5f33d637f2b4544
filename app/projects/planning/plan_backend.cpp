/*
 * Sends the planning screens' requests: it builds each URL and JSON body, then awaits the shared
 * fetch helper or the authenticated client. Text and JSON parameters are taken by value so that
 * they live in the coroutine frame across the suspension. The RunningWrite is only a reference, so
 * the caller must keep it alive until the post has finished.
 */
#include "projects/planning/plan_backend.h"

#include <QUrl>

#include "core/backend_url.h"
#include "data/tables/list_fetch.h"
#include "session/http_client.h"
#include "session/user_credentials.h"

namespace vx::planning {

QString planCurrentUser()
{
    const UserCredentials *credentials = UserCredentials::current();
    return credentials ? credentials->username() : QString();
}

QCoro::Task<QByteArray> planFetchRows(QString user, QString refused)
{
    // Encoding keeps a name with a slash or space within one path segment.
    const QUrl url = vx::backendUrl("/userbaocao/" + QUrl::toPercentEncoding(user));
    vx::data::FetchRule fetch;
    fetch.only200 = true;
    fetch.refusedText = [refused](const vx::http::Response &) { return refused; };
    QByteArray body = co_await vx::data::fetchList(url, fetch);
    co_return body;
}

QCoro::Task<vx::http::Response> planSubmit(
    const vx::RunningWrite &, nlohmann::ordered_json body, bool acceptJson)
{
    const QUrl url = vx::backendUrl("/submitplan");
    std::optional<JsonBody> json = JsonBody(body);
    vx::http::Headers headers { { "Content-Type", "application/json" } };
    if (acceptJson)
        vx::http::setHeader(headers, "Accept", "application/json");
    vx::http::Response response
        = co_await AuthenticatedHttpClient::post(url, std::move(json), headers);
    co_return response;
}

QCoro::Task<vx::http::Response> planSubmitDecision(
    const vx::RunningWrite &, QString uid, QString decision)
{
    // ordered_json keeps insertion order, so uid goes out before xetDuyet.
    nlohmann::ordered_json body;
    body["uid"] = uid.toStdString();
    body["xetDuyet"] = decision.toStdString();
    const QUrl url = vx::backendUrl("/submitplanchange");
    std::optional<JsonBody> json = JsonBody(body);
    const vx::http::Headers headers { { "Content-Type", "application/json" } };
    vx::http::Response response
        = co_await AuthenticatedHttpClient::post(url, std::move(json), headers);
    co_return response;
}

} // namespace vx::planning
