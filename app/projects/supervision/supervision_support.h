#pragma once

// What the supervisor's screens share: backend addresses, the plain JSON
// post, reading downloaded JSON, and the staffing-record rules.

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QCoroTask>
#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/backend_url.h"
#include "core/detach.h"
#include "core/http.h"
#include "core/running_writes.h"
#include "data/column_map.h"
#include "data/record.h"

Q_DECLARE_LOGGING_CATEGORY(lcSupervision)
// Whole profiles and raw reply bodies; off unless QT_LOGGING_RULES turns it on.
Q_DECLARE_LOGGING_CATEGORY(lcSupervisionDump)

namespace vx::supervision {

// The worker statuses, in the order every chooser offers them.
inline const QStringList &statuses()
{
    static const QStringList list { QStringLiteral("Đang làm việc"), QStringLiteral("Nghỉ"),
        QStringLiteral("Đi hỗ trợ"), QStringLiteral("Thiếu") };
    return list;
}
inline const QString AtWork = QStringLiteral("Đang làm việc");

// Snack-bar backgrounds of failures and successes.
inline const QColor Red { 0xF4, 0x43, 0x36 };
inline const QColor Green { 0x4C, 0xAF, 0x50 };

using vx::backendUrl;
using vx::detach;
// `prefix` followed by the user name as one encoded path segment. An empty
// user name throws (a request for "/stafflist/" alone would ask for everybody).
QByteArray userPath(const char *prefix, const QString &user);

// POST with Content-Type application/json and no authentication headers. The
// caller holds the running write of its operation up to its local write.
QCoro::Task<vx::http::Response> postJson(
    const vx::RunningWrite &, QByteArray encodedPath, nlohmann::ordered_json body);

// "Exception: Server returned <status>" as an HttpError.
[[noreturn]] void throwServerReturned(const vx::http::Response &response);

// A single reply as JSON; throws FormatError when it is not JSON.
QVariant decodeJson(const QByteArray &body);
// Lists are read by the streaming reader (data/json_list.h); a reply that is
// no list fails first with this module's texts: "FormatException" when it is
// not JSON, "TypeError" when it is JSON of another kind.
void requireJsonList(const QByteArray &body);

// Rows to write for downloaded records, from their field list.
template <class M> QList<vx::data::ColumnMap> rowsFor(const QList<M> &records)
{
    QList<vx::data::ColumnMap> rows;
    rows.reserve(records.size());
    for (const M &r : records)
        rows.append(vx::data::writeRecord(r));
    return rows;
}

// Microseconds since the epoch of a stored local time; nullopt when unreadable.
std::optional<qint64> microsecondsOf(const QString &isoLocal);
// Whether the project data must be downloaded: never downloaded, unreadable,
// or 7 or more whole days (truncated) old. A time in the future is fresh.
bool projectDataIsStale(const std::optional<QString> &lastSync, qint64 nowMicros);

// The project names of a /projectgs/ reply: each element's text form, no
// empties, first occurrence kept, sorted by UTF-16 code units. Throws when
// the body is not a JSON array.
QStringList projectNames(const QByteArray &body);

// The newest staffing row: latest Ngay as a moment, then greatest Gio text.
std::optional<QVariantMap> newestStaffing(const QList<QVariantMap> &rows);

// The newest staffing row of every worker at `project`, by the worker's code
// (NhanVien, compared as text as the table compares it), read in one query.
// Workers without a row at the project are absent.
QCoro::Task<QHash<QString, QVariantMap>> newestStaffingByWorker(QString project);

// The staffing record's Gio: "HH:mm" of the moment.
QString hourMinute(const QDateTime &at);

} // namespace vx::supervision
