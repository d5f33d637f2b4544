/*
 * Fetches one user's report history from the backend into the local taskhistory table and reads it
 * back as the lists a slideshow needs. The download converts the whole reply first, then replaces
 * the table, then stamps the time, so the stamp stands for a completed replacement. Loading works
 * from the local table alone and does not itself ask the backend for anything. The small functions
 * beside them decide when a new download is due, which reports have a usable picture, and how a
 * stored result is worded and coloured.
 */
#include "projects/manager/slideshow_data.h"

#include <QLoggingCategory>
#include <chrono>

#include "core/backend_url.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/http.h"
#include "core/prefs.h"
#include "data/db_helper.h"
#include "data/json_list.h"
#include "data/table_lock.h"
#include "data/tables/list_fetch.h"
#include "data/tables/table_download.h"
#include "data/tables/table_rows.h"
#include "platform/preferences.h"
#include "projects/manager/manager_history.h"
#include "projects/manager/project_name_filter.h"

namespace vx::manager {
namespace {

// A connection on which nothing moves for this long is given up, so a dead
// link cannot hold the slideshow's download flag for the rest of the run.
constexpr std::chrono::milliseconds SlideshowIdleLimit { 120000 };

QList<data::TaskHistoryModel> slideshowRecords(const QList<QVariantMap> &rows)
{
    QList<data::TaskHistoryModel> out;
    out.reserve(rows.size());
    for (const QVariantMap &row : rows)
        out << data::TaskHistoryModel::fromMap(row);
    return out;
}

} // namespace

// An age of exactly 1800000 ms is not yet due, 1800001 is. A stamp later than nowMs gives a
// negative age and is not due either.
bool slideshowSyncDue(qint64 nowMs, qint64 lastSyncMs)
{
    return nowMs - lastSyncMs > SlideshowSyncAgeMs;
}

// The fallback of 0 makes slideshowSyncDue answer true for a present-day clock, so a device
// without a stamp counts as due.
qint64 lastImageSync()
{
    return prefs::store().getInt(QLatin1String(LastImageSyncKey)).value_or(0);
}

bool isValidSlideImage(const data::TaskHistoryModel &report)
{
    if (!report.hinhAnh || report.hinhAnh->trimmed().isEmpty())
        return false;
    const QString lower = report.hinhAnh->toLower();
    if (!lower.startsWith(QLatin1String("http")))
        return false;
    for (const char *ending : { ".jpg", ".jpeg", ".png", ".gif", ".webp" })
        if (lower.contains(QLatin1String(ending)))
            return true;
    return false;
}

QCoro::Task<int> downloadSlideshowHistory(QString username)
{
    const QByteArray path = QByteArray(SlideshowHistoryPath) + http::encodeComponent(username);
    const QUrl url = backendUrl(path);
    // The lock is a local of the coroutine and so spans the request, the replacement and the
    // stamp.
    const vx::data::TableLock lock = co_await vx::data::lockTable(QStringLiteral("taskhistory"));
    data::FetchRule fetch;
    fetch.anonymous = true;
    fetch.timeout = SlideshowIdleLimit;
    fetch.only200 = true;
    fetch.refusedText = [](const http::Response &response) {
        return QStringLiteral("Exception: Failed to sync data: %1").arg(response.status);
    };
    const QByteArray body = co_await data::fetchList(url, fetch);
    QByteArray list;
    // The parse error is replaced by a message fit for the user, while the original detail travels
    // on in the new exception.
    try {
        list = data::listReply(body);
    } catch (const FormatError &e) {
        throw FormatError(
            QStringLiteral("Lịch sử báo cáo tải về không phải một mảng JSON"), e.detail());
    }
    // Every object read before the table is touched; a list of which no
    // element carries a UID keeps the table and the stamp.
    std::vector<data::TableRows> tables;
    tables.push_back(data::tableRowsFromReply<data::TaskHistoryModel>(
        list, QStringLiteral("taskhistory"), { QStringLiteral("UID") }));
    // Counted before the move below, after which tables no longer holds the rows.
    const int count = int(tables.front().rowCount());
    co_await data::replaceTables(std::move(tables));
    // The stamp comes last: a failure further up throws past it, so the old stamp stays and the
    // download remains due. If storing the stamp itself fails, the new rows are already in the
    // table although the caller gets an exception.
    const qint64 now = Clock::current().now().toMSecsSinceEpoch();
    if (!prefs::store().setInt(QLatin1String(LastImageSyncKey), now))
        throw Error(QStringLiteral("Không lưu được thời điểm đồng bộ hình ảnh"));
    co_return count;
}

QCoro::Task<SlideshowReports> loadSlideshowReports()
{
    auto &db = data::DBHelper::instance();
    const QString allSql = QStringLiteral("SELECT * FROM taskhistory ORDER BY Ngay DESC, Gio DESC");
    const QList<QVariantMap> allRows = co_await db.rawQuery(allSql);
    SlideshowReports out;
    out.all = slideshowRecords(allRows);
    // The query drops null and empty pictures, and the loop below applies the checks on the
    // address and the department. Both queries sort alike, so the slides keep the order of the
    // full list.
    const QString photoSql
        = QStringLiteral("SELECT * FROM taskhistory WHERE HinhAnh IS NOT NULL AND HinhAnh != '' "
                         "ORDER BY Ngay DESC, Gio DESC");
    const QList<QVariantMap> photoRows = co_await db.rawQuery(photoSql);
    for (const data::TaskHistoryModel &report : slideshowRecords(photoRows))
        if (isValidSlideImage(report) && !hideProjectInSlideshow(report.boPhan))
            out.slides << report;
    co_return out;
}

// Symbols are compared whole, including the U+FE0F that follows two of them. A value that matches
// none is shown as stored, in grey, and a missing one gives an empty grey chip.
ResultChip resultChip(const std::optional<QString> &ketQua)
{
    const QColor grey(0x75, 0x75, 0x75);
    if (!ketQua)
        return { QString(), grey };
    if (*ketQua == QStringLiteral("\u2714\uFE0F"))
        return { QStringLiteral("Đạt"), QColor(0x43, 0xA0, 0x47) };
    if (*ketQua == QStringLiteral("\u274C"))
        return { QStringLiteral("Không làm"), QColor(0xE5, 0x39, 0x35) };
    if (*ketQua == QStringLiteral("\u26A0\uFE0F"))
        return { QStringLiteral("Chưa tốt"), QColor(0xFB, 0x8C, 0x00) };
    return { *ketQua, grey };
}

} // namespace vx::manager
