#pragma once

// The check-in screen's backend calls and the submission of one half. None
// of them touches a widget: a submission that has started runs to its end
// when its screen closes.

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <optional>

#include "attendance/chamcong_logic.h"
#include "core/running_writes.h"

Q_DECLARE_LOGGING_CATEGORY(lcAttendance)

namespace vx::attendance {

namespace path {
inline constexpr auto MyRole = "/myrole/";
inline constexpr auto Points = "/chamcong/";
inline constexpr auto History = "/chamcongls/";
inline constexpr auto Schedule = "/chamconggio/";
inline constexpr auto Create = "/chamcongmoi";
inline constexpr auto Update = "/chamcongupdate/";
inline constexpr auto TeamSync = "/chamconglsnhomwrite/";
} // namespace path

// backend_url + path + the segments, each percent-encoded and joined by "/".
// An empty segment throws vx::Error: "/chamcongls/" alone would list everyone.
QUrl backendUrl(const char *path, const QStringList &segments = {});

// The role on a 200 reply (readRole), none on any other status.
QCoro::Task<std::optional<QString>> fetchRole(QString username);

// GET /chamcong/<user>: the points; a status other than 200 throws HttpError
// "Failed to load check-in locations: <status>"; a reply that is no list throws.
QCoro::Task<QList<ChamCongModel>> fetchPoints(QString username);
// The points of the local table, else fetched and stored (once); when the
// local read, the fetch or the store fails, fetched again and not stored.
QCoro::Task<QList<ChamCongModel>> loadPoints(QString username);

// GET /chamcongls/<user>/<yyyy-MM-dd>: the day's records on a 200 reply.
QCoro::Task<std::optional<QVariantList>> fetchDayRecords(QString username, QDate day);
// GET /chamconggio/<user>/<day type>: the schedule rows on a 200 reply.
QCoro::Task<std::optional<QVariantList>> fetchSchedule(QString username, QString dayType);

struct HistoryReply {
    int status = 0;
    QList<ChamCongLSModel> records; // newest first, on 200
};
// GET /chamcongls/<user>.
QCoro::Task<HistoryReply> fetchHistory(QString username);

// POST /chamconglsnhomwrite/<code>/<first of month>; whether the backend
// reports added or updated rows. Failures are logged and give false.
QCoro::Task<bool> syncTeamCheckIns(const RunningWrite &, QString teamCode, QString username);

struct SubmitRequest {
    QString half;
    QString username;
    QString approver; // after the fallback
    ChamCongModel point;
    std::optional<double> distance;
    bool inRange = false;
    bool abnormal = false;
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<QString> photoPath;
};

struct SubmitOutcome {
    bool sent = false;      // the backend answered 200
    QString status;         // the screen's message
    std::optional<QString> photoUrl;
};

// Steps from the record look-up to the send. Throws on a network failure or
// a reply of another shape; the caller words the error. The caller holds the
// running write from its start.
QCoro::Task<SubmitOutcome> submitHalf(const RunningWrite &, SubmitRequest request);

// The multipart body: every key as a text field, then the photo under "photo".
QByteArray dayRecordForm(const QByteArray &boundary, const nlohmann::ordered_json &object,
    const QByteArray &photo, const QString &fileName);

inline const QString NetworkAdvice
    = QStringLiteral("❌Thử dùng wifi/4G khác vì có thể mạng của bạn có vấn đề❌");

} // namespace vx::attendance
