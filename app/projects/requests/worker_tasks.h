#pragma once

// What the worker dashboard shows and sends, apart from its widgets: the
// user's jobs, their display status against the present moment, the today
// and upcoming lists, and the start and finish requests with the photo
// upload.

#include <QByteArray>
#include <QColor>
#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

#include "core/running_writes.h"
#include "data/models/requests_models.h"

namespace vx::requests {

namespace worker {
inline const QString Doing = QStringLiteral("Đang làm");
inline const QString ToDo = QStringLiteral("Cần làm");
inline const QString Done = QStringLiteral("Đã làm");
inline const QString Missed = QStringLiteral("Chưa làm");
// Job state words this screen writes (and, for the finished one, reads).
inline const QString StartedWord = QStringLiteral("Đang thực hiện");
inline const QString FinishedWord = QStringLiteral("Đã hoàn thành");
} // namespace worker

// The status word of a job at `now` (see the rule order in the .cpp).
QString getTaskStatus(const BriskoCongViecModel &job, const QDateTime &now);
QColor workerStatusColour(const QString &status);
QColor workerCardBackground(const QString &status);

// The jobs of exactly this worker (case-sensitive), dated ones oldest first,
// undated ones after them, each group in table order.
QList<BriskoCongViecModel> workerJobsOf(
    const QList<BriskoCongViecModel> &all, const QString &username);
// Request id -> request; rows without an id are left out, a later row wins.
QHash<QString, BriskoYeuCauModel> workerRequestMap(const QList<BriskoYeuCauModel> &all);

struct WorkerStatusGroup {
    QString status;
    QList<BriskoCongViecModel> jobs;
};
// Jobs dated today or earlier, under the four status words in their fixed
// order ("Đang làm", "Cần làm", "Đã làm", "Chưa làm"); each list ordered by
// its request's start time text, an unknown request or missing time first.
QList<WorkerStatusGroup> groupedTodayTasks(const QList<BriskoCongViecModel> &jobs,
    const QHash<QString, BriskoYeuCauModel> &requests, const QDateTime &now);
// Jobs dated after now and not started, in job-list order.
QList<BriskoCongViecModel> upcomingTasks(
    const QList<BriskoCongViecModel> &jobs, const QDateTime &now);

struct WorkerDayGroup {
    QDate day;
    QString title; // "Ngày 9/5/2025"
    QList<BriskoCongViecModel> jobs;
};
// The upcoming jobs by day, days ascending, jobs in list order within one.
QList<WorkerDayGroup> upcomingByDay(const QList<BriskoCongViecModel> &upcoming);

// "9/5/2025"; "N/A" without a date.
QString workerShortDay(const std::optional<data::DateTime> &day);
// "09/05/2025"; "N/A" without a date.
QString workerLongDay(const std::optional<data::DateTime> &day);

// Local time as "2025-05-09 08:05:12.345", three more digits of microseconds
// when they are not zero.
QString workerTimeMark(qint64 microsecondsSinceEpoch);

// The body of the start: six keys in their wire order.
QByteArray taskStartBody(const BriskoCongViecModel &job, const QString &username,
    const QString &code, const QString &startMark, const std::optional<QString> &beforeUrl);
// The local row after a start the backend accepted.
BriskoCongViecModel startedJob(const BriskoCongViecModel &job, const QString &username,
    const QString &code, const QString &startMark, const std::optional<QString> &beforeUrl);
// The finished job (after photo address still to be set).
BriskoCongViecModel finishedJob(const BriskoCongViecModel &job, const QString &username,
    const QString &endMark, int rating, const QString &description);
// The body of the finish: ten keys in their wire order.
QByteArray taskCompletionBody(const BriskoCongViecModel &finished);

// The upload address of a photo named `name`: the image_upload_url setting,
// "/upload-to-folder/worker_images/" and the name as one encoded segment.
QUrl workerImageUploadUrl(const QString &name);
// The multipart form of the upload: the file under "image".
QByteArray workerImageForm(
    const QByteArray &boundary, const QString &fileName, const QByteArray &bytes);
// Uploads the picture file and returns its address. Throws vx::Error with
// the screen's "Exception: ..." texts.
QCoro::Task<QString> uploadWorkerImage(const RunningWrite &, QString filePath, QString name);

// POST /cleancongviecxong; anything but 200 throws vx::Error with
// "Exception: " + `refusal` + the status. Each write here takes the running
// write of the start or finish it is part of.
QCoro::Task<> postTaskProgress(const RunningWrite &, QByteArray body, QString refusal);

// Uploads the after photo when its file is still there, then posts the
// finish; returns the job as sent (with the after photo's address).
QCoro::Task<BriskoCongViecModel> submitTaskCompletion(
    const RunningWrite &, BriskoCongViecModel finished, std::optional<QString> afterPhoto);

} // namespace vx::requests
