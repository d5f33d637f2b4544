#pragma once

#include <QCoroTask>
#include <QLocale>
#include <QNetworkReply>

#include "core/http.h"

// The transport under vx::http::send, on libcurl. Qt's network access sends a
// request a second time by itself when the connection closes while it waits
// for the answer (no attribute turns that off), its transfer time-out counts
// received bytes only, and it can hand a chunked answer cut by a closing
// connection over as complete. Here a write goes out once, on a connection of
// its own that is never taken up again, so nothing can resend it; the silence
// bound counts bytes both ways; an answer cut before its end is a failure.
namespace vx::http::detail {

// The header lines of `request` in the order the backend has always
// received them (Qt's network access wrote them so): Host first, then the
// caller's, then Content-Length, then the ones added when the caller did not
// give them.
Headers wireHeaders(const Request &request);

// Qt's own Accept-Language line for `locale` ("vi-VN,en,*"; "en,*" for C).
QByteArray acceptLanguageFor(const QLocale &locale);

// The proxy a request to `url` goes through, as Qt's access chose it from
// the desktop's environment: https_proxy (else http_proxy) for https,
// http_proxy for http, upper-case names too, all_proxy last; none for a
// loopback host or one that no_proxy names. Empty: straight to the host.
QByteArray proxyFor(const QUrl &url);

// `url` (encoded) with every "." and ".." path segment percent-encoded, so
// no server or gateway on the way resolves them to another resource.
QByteArray withoutDotSegments(const QByteArray &url);

// The transport failure in words of our own: a library's error strings name
// the address, and the address may carry encrypted credentials. The codes
// are Qt's network error codes, as the messages have always shown them.
QString describeFailure(QNetworkReply::NetworkError error);

// Sends `request` and gives the answer. A write goes out once and is never
// resent; a read may follow redirects and reuse a connection. `silence`
// bounds the time without a byte moving either way, `request.deadline` the
// whole exchange. Throws NetworkError, which for a write whose bytes went
// out says it may have arrived.
QCoro::Task<Response> transfer(
    const Request &request, std::chrono::milliseconds silence, bool write);

// Closes the connections kept open for later reads (tests, before their
// fake servers stop); connections in use close when their transfer ends.
void closeIdleConnections();

} // namespace vx::http::detail
