#pragma once

// The one request of a list download (data/tables/table_download.h): the
// module's status rule and failure text, the client it goes through.

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>

#include "core/http.h"

namespace vx::data {

// How a step fetches its list.
struct FetchRule {
    vx::http::Headers headers;
    // Only 200 is a success (a 204 or a 206 fails too); otherwise any 2xx.
    bool only200 = false;
    // The failure's text for a refused status; the shared text when not given.
    std::function<QString(const vx::http::Response &)> refusedText;
    // A plain request without the signed-in user's token headers.
    bool anonymous = false;
    // None: the client's own.
    std::optional<std::chrono::milliseconds> timeout;
};

// GETs `url` by `rule` and gives the reply's body. A status the rule refuses
// throws HttpError, no answer throws NetworkError.
QCoro::Task<QByteArray> fetchList(QUrl url, FetchRule rule);

} // namespace vx::data
