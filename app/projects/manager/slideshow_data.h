#pragma once

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

#include "data/models/reports_models.h"

// What the report-image slideshow downloads and reads: the user's report
// history into table taskhistory, and the reports whose photos it shows.
namespace vx::manager {

inline constexpr auto SlideshowHistoryPath = "/historybaocao2/";
inline constexpr auto LastImageSyncKey = "lastImageSync";
// A download is due when the last one is strictly older than this.
inline constexpr qint64 SlideshowSyncAgeMs = 1800000;

// now − last > SlideshowSyncAgeMs
bool slideshowSyncDue(qint64 nowMs, qint64 lastSyncMs);
// The stored lastImageSync, 0 when missing.
qint64 lastImageSync();

// An http(s) address naming a .jpg, .jpeg, .png, .gif or .webp file.
bool isValidSlideImage(const data::TaskHistoryModel &report);

// GET /historybaocao2/<user> (no bearer token), every element converted
// before the table is touched, then taskhistory replaced in one transaction
// and lastImageSync stamped. Throws HttpError ("Exception: Failed to sync
// data: <status>") for a status other than 200, FormatError for a body that
// is not an array of reports, DbError; the table and the stamp then stay.
// Returns the number of reports written.
QCoro::Task<int> downloadSlideshowHistory(QString username);

struct SlideshowReports {
    QList<data::TaskHistoryModel> all; // every report, newest first
    QList<data::TaskHistoryModel> slides; // those with a photo to show
};
// Ordered by Ngay, then Gio, both descending as text.
QCoro::Task<SlideshowReports> loadSlideshowReports();

struct ResultChip {
    QString text;
    QColor color;
};
ResultChip resultChip(const std::optional<QString> &ketQua);

} // namespace vx::manager
