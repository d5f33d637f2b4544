/*
 * Reads check-in points, day records and schedules from the backend and sends one half of a
 * working day to it. A submission in submitHalf looks up the record the half belongs to, then the
 * schedule, lets buildDayRecord work out the object, and posts it as JSON or, with a photo, as a
 * multipart form. Addresses are built by backendUrl. The look-ups give an empty optional on a
 * status other than 200 and throw on a body of the wrong shape, while syncTeamCheckIns turns its
 * failures into false. Points come from the local table first, under a table lock.
 */
#include "attendance/chamcong_backend.h"

#include <QFile>
#include <QFileInfo>

#include "core/clock.h"
#include "core/errors.h"
#include "core/http.h"
#include "core/json_variant.h"
#include "core/settings.h"
#include "data/db_helper.h"
#include "data/table_lock.h"
#include "data/record_rules.h"
#include "data/tables/table_download.h"
#include "data/tables/table_rows.h"
#include "session/http_client.h"

Q_LOGGING_CATEGORY(lcAttendance, "vx.attendance")

namespace vx::attendance {

namespace {

// Only the outer list is checked. An element that is no object passes here and reads as an empty
// map when the pick functions call toMap() on it.
QVariantList checkInListReply(const QByteArray &body)
{
    const QVariant decoded = vx::json::decode(body);
    if (decoded.typeId() != QMetaType::QVariantList)
        throw vx::FormatError(QStringLiteral("Dữ liệu nhận được không phải danh sách."),
            QStringLiteral("unexpected reply: not a list"));
    return decoded.toList();
}

// The records of a list reply by the reply rule: a reply that is not a list
// fails, and so does a list none of whose objects is a record (one carrying
// `key`; for records without a key, one carrying any of M's fields).
template <class M> QList<M> usableRecords(const QByteArray &body, const QStringList &key)
{
    const QByteArray list = vx::data::listReply(body);
    const vx::data::RecordPlan<M> plan;
    const vx::data::UsableElement usable = vx::data::UsableElement::of<M>(plan.keys, key);
    QList<M> out;
    qsizetype usableCount = 0;
    const qsizetype elements = vx::data::json::readObjects(
        list, plan.keys, [&](qsizetype, const vx::data::json::ObjectView &object) {
            // Each object is kept, even one without the key. The count only decides, after the
            // loop, whether the reply as a whole is refused.
            out.append(plan.read(object));
            if (usable(object))
                ++usableCount;
        });
    vx::data::requireUsableElement(elements, usableCount);
    return out;
}

vx::http::Headers checkInJsonHeaders()
{
    return { { "Content-Type", "application/json" } };
}

// A quote would end the quoted filename early and a line break would end the header line, so
// `a"b.jpg` is sent as `a%22b.jpg` and breaks become spaces.
QString checkInFormName(QString name)
{
    return name.replace(u'"', QStringLiteral("%22")).replace(u'\r', u' ').replace(u'\n', u' ');
}

} // namespace

QUrl backendUrl(const char *path, const QStringList &segments)
{
    QByteArray encoded(path);
    for (int i = 0; i < segments.size(); ++i) {
        if (segments[i].isEmpty())
            throw vx::Error(QStringLiteral("Empty name in the address"));
        // The paths that take segments already end in "/", so a separator goes only between
        // segments: "/chamcongls/" with u1 and a day gives "/chamcongls/u1/<day>". Encoding each
        // segment on its own keeps a slash inside a name from opening a further segment.
        if (i > 0)
            encoded += '/';
        encoded += vx::http::encodeComponent(segments[i]);
    }
    return vx::http::join(Settings::current().requireText(QString::fromLatin1(vx::setting::BackendUrl)),
        encoded);
}

QCoro::Task<std::optional<QString>> fetchRole(QString username)
{
    const QUrl url = backendUrl(path::MyRole, { username });
    const auto response = co_await AuthenticatedHttpClient::get(url);
    if (response.status != 200)
        co_return std::nullopt;
    co_return readRole(response.body);
}

QCoro::Task<QList<ChamCongModel>> fetchPoints(QString username)
{
    try {
        const QUrl url = backendUrl(path::Points, { username });
        const auto response = co_await AuthenticatedHttpClient::get(url);
        if (response.status != 200) {
            qCInfo(lcAttendance).noquote() << response.text();
            throw vx::HttpError(response.status, response.body,
                QStringLiteral("Failed to load check-in locations: %1").arg(response.status));
        }
        QList<ChamCongModel> points = usableRecords<ChamCongModel>(response.body, {});
        if (points.isEmpty())
            qCInfo(lcAttendance) << "WARNING: No locations returned for this user";
        co_return points;
    } catch (...) {
        // Logged and thrown on unchanged, so loadPoints and other callers still see the original
        // exception.
        qCInfo(lcAttendance).noquote() << "Exception in _fetchCheckInLocationsFromServer: "
                + vx::describeError(std::current_exception());
        throw;
    }
}

QCoro::Task<QList<ChamCongModel>> loadPoints(QString username)
{
    // C++ does not allow co_await inside a catch handler, so the handler only sets this flag and
    // the second fetch runs after it.
    bool failed = false;
    QList<ChamCongModel> points;
    try {
        // The lock lives until the try block ends, so the read, the fetch and the insert happen
        // under it as one step. It is released before the retry below.
        const vx::data::TableLock lock = co_await vx::data::lockTable(QStringLiteral("ChamCong"));
        auto &db = vx::data::DBHelper::instance();
        points = co_await db.getChamCongByNguoiDung(username);
        // An empty local result does not tell "not downloaded yet" from "no points", so a user
        // without points is asked for again on each call.
        if (points.isEmpty()) {
            points = co_await fetchPoints(username);
            co_await db.batchInsertChamCong(points);
        }
    } catch (...) {
        failed = true;
    }
    // An exception from this second fetch is not caught and reaches the caller.
    if (failed)
        points = co_await fetchPoints(username);
    co_return points;
}

QCoro::Task<std::optional<QVariantList>> fetchDayRecords(QString username, QDate day)
{
    const QUrl url = backendUrl(path::History, { username, day.toString(QStringLiteral("yyyy-MM-dd")) });
    const auto response = co_await AuthenticatedHttpClient::get(url);
    if (response.status != 200)
        co_return std::nullopt;
    co_return checkInListReply(response.body);
}

QCoro::Task<std::optional<QVariantList>> fetchSchedule(QString username, QString dayType)
{
    const QUrl url = backendUrl(path::Schedule, { username, dayType });
    const auto response = co_await AuthenticatedHttpClient::get(url);
    if (response.status != 200)
        co_return std::nullopt;
    co_return checkInListReply(response.body);
}

QCoro::Task<HistoryReply> fetchHistory(QString username)
{
    const QUrl url = backendUrl(path::History, { username });
    const auto response = co_await AuthenticatedHttpClient::get(url);
    // The status is carried out with the records, so an empty list on 200 can be told from a
    // refused request.
    HistoryReply out;
    out.status = response.status;
    if (response.status == 200) {
        out.records = usableRecords<ChamCongLSModel>(response.body, { QStringLiteral("UID") });
        sortNewestFirst(out.records);
    }
    co_return out;
}

// The RunningWrite is not read here; taking it as a parameter obliges the caller to have one
// before the sync can start.
QCoro::Task<bool> syncTeamCheckIns(const RunningWrite &, QString teamCode, QString username)
{
    qCInfo(lcAttendance).noquote() << "Starting team check-ins sync for team: " + teamCode;
    try {
        const QDate today = vx::Clock::current().now().date();
        // The address names the first day of the current month: called on the 17th, it still sends
        // the 1st.
        const QDate first(today.year(), today.month(), 1);
        const QUrl url
            = backendUrl(path::TeamSync, { teamCode, first.toString(QStringLiteral("yyyy-MM-dd")) });
        nlohmann::ordered_json body;
        body["teamCode"] = teamCode.toStdString();
        body["requestor"] = username.toStdString();
        body["syncTimestamp"]
            = vx::localIsoTimestamp(vx::Clock::current().microsecondsSinceEpoch()).toStdString();
        body["writeToTable"] = "ChamCongLS";
        const QByteArray encoded = QByteArray::fromStdString(body.dump());
        const auto response = co_await vx::http::post(url, encoded, checkInJsonHeaders());
        if (response.status != 200) {
            qCInfo(lcAttendance).noquote() << "Team check-ins sync failed for team: " + teamCode
                    + " - Status: " + QString::number(response.status);
            qCInfo(lcAttendance).noquote() << "Response: " + response.text();
            co_return false;
        }
        // A 200 reply that decodes to something other than an object gives an empty map, so the
        // three counts read as 0 and the result is false. A body that does not decode goes to the
        // catch.
        const QVariantMap reply = vx::json::decode(response.body).toMap();
        const qint64 processed = safeParseInt(reply.value(QStringLiteral("recordsProcessed")));
        const qint64 added = safeParseInt(reply.value(QStringLiteral("recordsAdded")));
        const qint64 updated = safeParseInt(reply.value(QStringLiteral("recordsUpdated")));
        qCInfo(lcAttendance).noquote()
            << "Team check-ins sync completed successfully for team: " + teamCode;
        qCInfo(lcAttendance).noquote() << QStringLiteral("Processed: %1, Added: %2, Updated: %3")
                                              .arg(processed)
                                              .arg(added)
                                              .arg(updated);
        // Processed rows alone do not count: 40 processed with 0 added and 0 updated gives false.
        co_return added >= 1 || updated >= 1;
    } catch (...) {
        qCInfo(lcAttendance).noquote() << "Error syncing team check-ins for team: " + teamCode
                + " - " + vx::describeError(std::current_exception());
        co_return false;
    }
}

// The boundary must not occur in the photo or in a field value, since nothing here checks for it.
// Each part is "--" and the boundary, its headers, an empty line and the content; the values come
// as text from formFields, in the object's own order.
QByteArray dayRecordForm(const QByteArray &boundary, const nlohmann::ordered_json &object,
    const QByteArray &photo, const QString &fileName)
{
    QByteArray body;
    for (const auto &[name, value] : formFields(object)) {
        body += "--" + boundary + "\r\n";
        body += "Content-Disposition: form-data; name=\"" + name.toUtf8() + "\"\r\n\r\n";
        body += value.toUtf8() + "\r\n";
    }
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"photo\"; filename=\""
        + checkInFormName(fileName).toUtf8() + "\"\r\n";
    body += "Content-Type: image/jpeg\r\n\r\n";
    body += photo;
    // The leading line break belongs to the delimiter and not to the photo, and the trailing "--"
    // marks the end of the form.
    body += "\r\n--" + boundary + "--\r\n";
    return body;
}

QCoro::Task<SubmitOutcome> submitHalf(const RunningWrite &, SubmitRequest in)
{
    SubmitOutcome out;
    // The clock is read once, before the first wait. A slow look-up thus does not move the
    // recorded time, and the day, its type and "yesterday" agree even when midnight passes
    // meanwhile.
    const QDateTime now = vx::Clock::current().now();
    const QDate today = now.date();
    const QString type = dayType(today);
    const bool post24G = in.point.phanLoai.value_or(QString()) == kind::Post24G;

    std::optional<QVariantMap> record;
    // The end of a 24G shift may fall on the day after its start. Begun on the 3rd at 18:00 and
    // ended on the 4th at 06:00, it is not in the list of the 4th, so the list of the 3rd is
    // searched next.
    if (in.half == EndHalf && post24G) {
        std::optional<QVariantList> todays = co_await fetchDayRecords(in.username, today);
        if (todays)
            record = pickOpen24G(*todays);
        if (!record) {
            const QDate yesterday = today.addDays(-1);
            std::optional<QVariantList> earlier = co_await fetchDayRecords(in.username, yesterday);
            if (earlier)
                record = pickOpen24G(*earlier);
        }
        // Stops before anything is sent: without a record buildDayRecord would make a new one
        // holding an end and no start.
        if (!record) {
            out.status = QStringLiteral("Không tìm thấy ca làm 24G nào để chấm giờ ra");
            co_return out;
        }
    } else {
        std::optional<QVariantList> todays = co_await fetchDayRecords(in.username, today);
        if (todays && !todays->isEmpty())
            record = pickRecord(*todays, post24G);
    }

    // A missing schedule does not stop the submission. The half is sent without shift times, and a
    // day value worked out from it is 0.
    std::optional<QVariantList> schedule = co_await fetchSchedule(in.username, type);

    SubmissionInput input;
    input.half = in.half;
    input.username = in.username;
    input.approver = in.approver;
    input.point = in.point;
    input.distance = in.distance;
    input.inRange = in.inRange;
    input.abnormal = in.abnormal;
    input.latitude = in.latitude;
    input.longitude = in.longitude;
    input.now = now;
    input.record = record;
    input.schedule = schedule;
    const DayRecord day = buildDayRecord(input);
    const QByteArray json = QByteArray::fromStdString(day.object.dump());
    qCInfo(lcAttendance).noquote() << "Final checkInData being sent: " + QString::fromUtf8(json);

    // An existing record is updated under its own UID in the address; otherwise the new UID
    // travels only inside the object.
    const QUrl url = day.existing ? backendUrl(path::Update, { day.uid }) : backendUrl(path::Create);
    vx::http::Response response;
    if (!in.photoPath) {
        response = co_await vx::http::post(url, json, checkInJsonHeaders());
    } else {
        // The photo is read whole before the request is made, so an unreadable file throws with
        // nothing sent.
        QFile file(*in.photoPath);
        if (!file.open(QIODevice::ReadOnly))
            throw vx::Error(QStringLiteral("Cannot read the photo: ") + file.errorString());
        const QByteArray photo = file.readAll();
        // Twelve random bytes give 24 hex digits, 37 characters with the prefix, within the 70
        // that multipart allows. The randomness is what makes a clash with the photo's bytes
        // improbable.
        const QByteArray boundary
            = "----vxcheckin" + vx::RandomSource::current().bytes(12).toHex();
        vx::http::Request request;
        request.method = "POST";
        request.url = url;
        request.headers = { { "Content-Type", "multipart/form-data; boundary=" + boundary } };
        request.body = dayRecordForm(boundary, day.object, photo, QFileInfo(*in.photoPath).fileName());
        response = co_await vx::http::send(std::move(request));
    }
    if (response.status == 200) {
        out.sent = true;
        out.status = QStringLiteral("Chấm công thành công");
        // The reply body matters only for a photo, where it may carry the stored address; without
        // a photo the status alone decides.
        if (in.photoPath) {
            const QVariant reply = vx::json::decode(response.body);
            if (reply.typeId() != QMetaType::QVariantMap)
                throw vx::FormatError(QStringLiteral("Unexpected reply: not an object"));
            const QVariant photoUrl = reply.toMap().value(QStringLiteral("photoUrl"));
            if (!vx::data::value::isNull(photoUrl))
                out.photoUrl = vx::data::value::textForm(photoUrl);
        }
    } else {
        out.status = QStringLiteral("Lỗi chấm công: %1\n").arg(response.status) + NetworkAdvice;
    }
    qCInfo(lcAttendance) << "==== CHECK-IN PROCESS COMPLETE ====";
    co_return out;
}

} // namespace vx::attendance
