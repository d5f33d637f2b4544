/*
 * Request addresses, JSON posts, reply checks and the choice of the newest staffing row are
 * handled here by free functions that keep no state of their own. Failures leave as exceptions:
 * FormatError for an unusable user name or body, HttpError for a status the caller rejects. The
 * staleness test and the staffing comparison both read stored times through microsecondsOf, but
 * treat an unreadable one differently: the first calls the data stale, the second ranks the row as
 * oldest.
 */
#include "projects/supervision/supervision_support.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonParseError>
#include <algorithm>

#include "core/errors.h"
#include "core/settings.h"
#include "data/db_helper.h"
#include "data/json_list.h"
#include "data/record_rules.h"

Q_LOGGING_CATEGORY(lcSupervision, "vx.supervision")
Q_LOGGING_CATEGORY(lcSupervisionDump, "vx.supervision.dump", QtInfoMsg)

namespace vx::supervision {

QByteArray userPath(const char *prefix, const QString &user)
{
    // Trimming serves the test only; a name with outer spaces is encoded with them.
    if (user.trimmed().isEmpty())
        throw vx::FormatError(QStringLiteral("Chưa có tên người dùng: vui lòng đăng nhập lại"));
    return QByteArray(prefix) + vx::http::encodeComponent(user);
}

// The path and body are taken by value so that the coroutine owns them while it is suspended. The
// running write is only a reference, so the caller must keep it alive until the task has finished.
QCoro::Task<vx::http::Response> postJson(
    const vx::RunningWrite &, QByteArray encodedPath, nlohmann::ordered_json body)
{
    const QUrl url = backendUrl(encodedPath);
    const vx::http::Headers headers { { "Content-Type", "application/json" } };
    // dump throws on a string that is not valid UTF-8, so such a body fails before anything is
    // sent.
    std::optional<QByteArray> bytes = QByteArray::fromStdString(body.dump());
    co_return co_await vx::http::post(url, std::move(bytes), headers);
}

void throwServerReturned(const vx::http::Response &response)
{
    throw vx::HttpError(response.status, response.body,
        QStringLiteral("Exception: Server returned %1").arg(response.status));
}

QVariant decodeJson(const QByteArray &body)
{
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        throw vx::FormatError(QStringLiteral("FormatException: %1 (offset %2)")
                                  .arg(error.errorString())
                                  .arg(error.offset));
    if (doc.isArray())
        return doc.array().toVariantList();
    if (doc.isObject())
        return doc.object().toVariantMap();
    return {};
}

void requireJsonList(const QByteArray &body)
{
    if (vx::data::json::opensList(body))
        return;
    // Not a list: an error reply or a stray object, read whole for its text.
    decodeJson(body);
    // Reached only when decodeJson did not throw, so the body parsed as JSON, for example {"a":1}.
    // Text that is not JSON has already left with its parse error and offset.
    throw vx::FormatError(QStringLiteral("Dữ liệu tải về không phải danh sách JSON."),
        QStringLiteral("TypeError: the reply is not a JSON list"));
}

std::optional<qint64> microsecondsOf(const QString &isoLocal)
{
    const auto parsed = vx::data::value::parseIso(isoLocal);
    if (!parsed || !parsed->isValid())
        return std::nullopt;
    // QDateTime stops at milliseconds, so the parsed remainder is added separately: 1500 ms and a
    // remainder of 250 give 1500250.
    return parsed->at.toMSecsSinceEpoch() * 1000 + parsed->microsecond;
}

bool projectDataIsStale(const std::optional<QString> &lastSync, qint64 nowMicros)
{
    if (!lastSync)
        return true;
    const auto then = microsecondsOf(*lastSync);
    if (!then)
        return true;
    constexpr qint64 MicrosPerDay = 86'400'000'000LL;
    // An age of 604,799,999,999 microseconds divides to 6 and is still fresh; one more microsecond
    // gives 7 and is stale. A future time gives zero or a negative count.
    const qint64 days = (nowMicros - *then) / MicrosPerDay; // truncates toward zero
    return days >= 7;
}

QStringList projectNames(const QByteArray &body)
{
    requireJsonList(body);
    const QVariantList items = vx::data::json::readValues(body);
    QStringList names;
    for (const QVariant &item : items) {
        const QString name = vx::data::value::textForm(item);
        // The comparison is case-sensitive, so names differing only in case both stay.
        if (!name.isEmpty() && !names.contains(name))
            names << name;
    }
    // QString's operator< compares UTF-16 code units, as the backend's order does.
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<QVariantMap> newestStaffing(const QList<QVariantMap> &rows)
{
    std::optional<QVariantMap> best;
    qint64 bestAt = 0;
    QString bestGio;
    for (const QVariantMap &row : rows) {
        // A missing or unreadable Ngay gets the lowest possible moment and loses to any readable
        // one. If no row has a readable Ngay, Gio alone decides.
        const qint64 at = microsecondsOf(row.value(QStringLiteral("Ngay")).toString())
                              .value_or(std::numeric_limits<qint64>::min());
        const QString gio = row.value(QStringLiteral("Gio")).toString();
        // The first row is taken whatever its time; without that test an unreadable one would lose
        // to the initial 0. Both comparisons are strict, so on a full tie the earlier row stays:
        // of 08:00, 09:30 and 09:30 at one moment, the second wins. Gio is compared as text, which
        // follows the clock for the zero-padded form hourMinute writes.
        if (!best || at > bestAt || (at == bestAt && gio > bestGio)) {
            best = row;
            bestAt = at;
            bestGio = gio;
        }
    }
    return best;
}

QCoro::Task<QHash<QString, QVariantMap>> newestStaffingByWorker(QString project)
{
    // In the table's own order, so that of two records at the same moment the
    // same one wins as when each worker's rows were read alone.
    const QVariantList args { project };
    const QList<QVariantMap> rows = co_await vx::data::DBHelper::instance().rawQuery(
        QStringLiteral("SELECT * FROM vthistory WHERE BoPhan = ? ORDER BY rowid"), args);
    QHash<QString, QList<QVariantMap>> groups;
    for (const QVariantMap &row : rows) {
        // A code matches a worker only as text: a null or a blob never does.
        const QVariant who = row.value(QStringLiteral("NhanVien"));
        if (who.typeId() == QMetaType::QString)
            groups[who.toString()].append(row);
    }
    QHash<QString, QVariantMap> newest;
    newest.reserve(groups.size());
    // The hash visits workers in no fixed order, which is harmless: each group keeps its rows in
    // query order, and only that order settles ties.
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        if (auto row = newestStaffing(it.value()))
            newest.insert(it.key(), std::move(*row));
    co_return newest;
}

QString hourMinute(const QDateTime &at)
{
    return at.toString(QStringLiteral("HH:mm"));
}

} // namespace vx::supervision
