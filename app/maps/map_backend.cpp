/*
 * Sends the map editor's floor and zone writes to the backend as plain HTTP requests. The calls
 * share a path: backendUrl builds the address from the BackendUrl setting, the request is awaited,
 * a status other than 200 is turned into an error by refuseMapCall, and failures of the transport
 * are logged and passed on. The unnamed RunningWrite parameter is not read here; it obliges the
 * caller to hold one for the length of the call. The other arguments are taken by value because
 * the coroutine may outlive the call expression.
 */
#include "maps/map_backend.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/clock.h"
#include "core/errors.h"
#include "core/http.h"
#include "core/settings.h"
#include "maps/maps_log.h"

namespace vx::maps {

namespace {

[[noreturn]] void refuseMapCall(const QString &message)
{
    throw Error(QStringLiteral("Exception: ") + message);
}

http::Headers mapJsonHeaders()
{
    return { { "Content-Type", "application/json" } };
}

} // namespace

QUrl backendUrl(const QString &path)
{
    const QString base = Settings::current().requireText(QString::fromLatin1(setting::BackendUrl));
    return http::join(base, path.toUtf8());
}

// The prefix is joined as it stands and must end in a slash; just the segment is encoded. Without
// the test an empty id would address "/mapfloor/" itself.
QUrl backendUrl(const QString &prefix, const QString &segment, const QString &what)
{
    if (segment.isEmpty())
        refuseMapCall(QStringLiteral("Thiếu ") + what);
    const QString base = Settings::current().requireText(QString::fromLatin1(setting::BackendUrl));
    return http::join(base, prefix.toUtf8() + http::encodeComponent(segment));
}

QByteArray multipartBody(const QByteArray &boundary, const QString &fileName,
    const QByteArray &fileContentType, const QByteArray &fileBytes, const QString &floorUID)
{
    // Quotes and line breaks would end the header value early.
    QByteArray name = fileName.toUtf8();
    // A name such as a"b.png is sent as a%22b.png; the inserted codes hold none of the characters
    // replaced after them.
    name.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    QByteArray body;
    // The line break before a later boundary belongs to the delimiter, not to the data before it,
    // so the file's bytes arrive unchanged. With boundary B the body runs: --B, file part, --B,
    // floorUID part, --B--; the two dashes at the end close it.
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"file\"; filename=\"" + name + "\"\r\n";
    body += "Content-Type: " + fileContentType + "\r\n\r\n";
    body += fileBytes;
    body += "\r\n--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"floorUID\"\r\n\r\n";
    body += floorUID.toUtf8();
    body += "\r\n--" + boundary + "--\r\n";
    return body;
}

QCoro::Task<QString> uploadFloorImage(const RunningWrite &, QString filePath, QString floorUID)
{
    const QString prefix = QStringLiteral("Error uploading image: ");
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        qCInfo(lcMaps).noquote() << prefix + file.errorString();
        throw Error(QStringLiteral("Không đọc được tệp hình ảnh: ") + file.errorString());
    }
    const QByteArray bytes = file.readAll();
    const QFileInfo info(filePath);
    // Twelve random bytes give 24 hex digits, so the boundary has 33 characters, within the 70
    // that multipart allows, and is very unlikely to occur in the file.
    const QByteArray boundary = "----vxmap" + RandomSource::current().bytes(12).toHex();
    http::Request request;
    request.method = "POST";
    request.url = backendUrl(QStringLiteral("/upload"));
    request.headers = { { "Content-Type", "multipart/form-data; boundary=" + boundary } };
    // The type is taken from the last suffix: plan.png becomes image/png. The boundary must be the
    // one named in the header above.
    request.body = multipartBody(
        boundary, info.fileName(), "image/" + info.suffix().toUtf8(), bytes, floorUID);
    http::Response response;
    try {
        response = co_await http::send(std::move(request));
    } catch (const std::exception &) {
        qCInfo(lcMaps).noquote() << prefix + describeError(std::current_exception());
        throw;
    }
    // Other success codes, such as 201, are refused too.
    if (response.status != 200) {
        qCInfo(lcMaps).noquote() << prefix + QStringLiteral("status %1").arg(response.status);
        refuseMapCall(QStringLiteral("Failed to upload image: %1").arg(response.status));
    }
    // A reply that is no JSON object yields an empty object, hence an undefined url, and ends in
    // the same refusal as a missing one.
    const QJsonValue url
        = QJsonDocument::fromJson(response.body).object().value(QLatin1String("url"));
    if (url.isNull() || url.isUndefined()) {
        qCInfo(lcMaps).noquote() << prefix + QStringLiteral("no url in the reply");
        refuseMapCall(QStringLiteral("No image URL returned from server"));
    }
    // The variant step also turns a number into text; toString() on the JSON value itself would
    // give an empty text.
    co_return url.toVariant().toString();
}

QCoro::Task<> saveFloor(const RunningWrite &, data::MapFloorModel floor)
{
    const QString prefix = QStringLiteral("Error saving floor to server: ");
    // A floor without an id becomes the empty segment, which backendUrl refuses before any
    // request.
    const QUrl url = backendUrl(QStringLiteral("/mapfloor/"), floor.floorUID.value_or(QString()),
        QStringLiteral("mã tầng"));
    const QByteArray body = floor.toMap().toJsonBytes();
    const http::Headers headers = mapJsonHeaders();
    http::Response response;
    try {
        response = co_await http::post(url, body, headers);
    } catch (const std::exception &) {
        qCInfo(lcMaps).noquote() << prefix + describeError(std::current_exception());
        throw;
    }
    if (response.status != 200) {
        qCInfo(lcMaps).noquote() << prefix + QStringLiteral("status %1").arg(response.status);
        refuseMapCall(QStringLiteral("Failed to save floor: %1").arg(response.status));
    }
}

QCoro::Task<> deleteFloor(const RunningWrite &, QString floorUID)
{
    const QString prefix = QStringLiteral("Error deleting floor from server: ");
    http::Request request;
    request.method = "DELETE";
    request.url = backendUrl(QStringLiteral("/mapfloor/"), floorUID, QStringLiteral("mã tầng"));
    http::Response response;
    try {
        response = co_await http::send(std::move(request));
    } catch (const std::exception &) {
        qCInfo(lcMaps).noquote() << prefix + describeError(std::current_exception());
        throw;
    }
    if (response.status != 200) {
        qCInfo(lcMaps).noquote() << prefix + QStringLiteral("status %1").arg(response.status);
        refuseMapCall(QStringLiteral("Failed to delete floor: %1").arg(response.status));
    }
}

// One try spans address, request and status test, so the single catch logs whichever of them
// fails.
QCoro::Task<> saveZone(const RunningWrite &, data::MapZoneModel zone)
{
    const QString prefix = QStringLiteral("Error saving zone to server: ");
    try {
        const QUrl url = backendUrl(QStringLiteral("/mapzone/"), zone.zoneUID.value_or(QString()),
            QStringLiteral("mã khu vực"));
        const QByteArray body = zone.toMap().toJsonBytes();
        const http::Headers headers = mapJsonHeaders();
        const http::Response response = co_await http::post(url, body, headers);
        if (response.status != 200)
            refuseMapCall(QStringLiteral("Failed to save zone: %1").arg(response.status));
    } catch (const std::exception &) {
        qCInfo(lcMaps).noquote() << prefix + describeError(std::current_exception());
        throw;
    }
}

QCoro::Task<> deleteZone(const RunningWrite &, QString zoneUID)
{
    const QString prefix = QStringLiteral("Error deleting zone from server: ");
    try {
        http::Request request;
        request.method = "DELETE";
        request.url
            = backendUrl(QStringLiteral("/mapzone/"), zoneUID, QStringLiteral("mã khu vực"));
        const http::Response response = co_await http::send(std::move(request));
        if (response.status != 200)
            refuseMapCall(QStringLiteral("Failed to delete zone: %1").arg(response.status));
    } catch (const std::exception &) {
        qCInfo(lcMaps).noquote() << prefix + describeError(std::current_exception());
        throw;
    }
}

} // namespace vx::maps
