#pragma once

#include <QCoroTask>
#include <QNetworkReply>

#include "core/http.h"

// The transport of the writes. Qt's network access sends a request a second
// time by itself when the connection closes while it waits for the answer,
// and no attribute turns that off; a write that reached the backend before
// the connection dropped would then be stored twice. The writes go out on
// libcurl instead, each on a connection of its own that is never reused, so
// nothing retries them: a lost answer is a NetworkError that says the request
// may have arrived.
namespace vx::http::detail {

// The header lines Qt's network access sends for `request`, in its order:
// Host first, then the caller's, then Content-Length, then the ones it adds
// when the caller did not give them.
Headers wireHeaders(const Request &request);

// The transport failure in words of our own: Qt's error strings name the
// address, and the address may carry encrypted credentials.
QString describeFailure(QNetworkReply::NetworkError error);

// Sends `request` once and gives the answer. The silence bound counts bytes
// both ways; `request.deadline` bounds the whole exchange. Throws
// NetworkError in describeFailure's words.
QCoro::Task<Response> sendOnce(const Request &request, std::chrono::milliseconds silence);

} // namespace vx::http::detail
