/*
 * Turns a worker's job rows into the lists, status words and colours of the dashboard, and sends
 * the start and finish of a job to the backend. The reading half is pure: jobs, requests and `now`
 * come in as arguments, and the day tests go through workerMidnight. In the writing half,
 * startedJob and finishedJob build the new row, the body functions turn rows into JSON, and
 * postTaskProgress sends the result. submitTaskCompletion uploads the photo before it builds the
 * body, because the body carries the photo's address. No local table is written here, and failures
 * reach the caller as exceptions.
 */
#include "projects/requests/worker_tasks.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/backend_url.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/http.h"
#include "core/json_variant.h"
#include "core/settings.h"
#include "data/db_helper.h"
#include "data/record_rules.h"
#include "projects/requests/request_board.h"
#include "projects/requests/requests_log.h"

namespace vx::requests {
namespace {

const QByteArray WorkerProgressPath = QByteArrayLiteral("/cleancongviecxong");
const QByteArray WorkerUploadFolder = QByteArrayLiteral("/upload-to-folder/worker_images/");

// The job's day as its local midnight (the table holds only the date).
std::optional<QDateTime> workerMidnight(const BriskoCongViecModel &job)
{
    // A missing date and an invalid one give the same answer, so the callers have a single "no
    // day" case to handle.
    if (!job.ngay || !job.ngay->isValid())
        return std::nullopt;
    return QDateTime(job.ngay->at.date(), QTime(0, 0));
}

// Absent text becomes "", so the key stays a JSON string. workerTextOrNull is the counterpart that
// keeps absence visible as null.
std::string workerText(const std::optional<QString> &value)
{
    return value.value_or(QString()).toStdString();
}

// Used for the photo addresses, where null means no address and stays distinct from an empty one.
nlohmann::ordered_json workerTextOrNull(const std::optional<QString> &value)
{
    if (!value)
        return nullptr;
    return value->toStdString();
}

QByteArray workerQuotedName(const QString &fileName)
{
    // Quotes and line breaks would end the header value early.
    QByteArray name = fileName.toUtf8();
    // The name a"b.jpg is sent as a%22b.jpg. A percent sign already in the name stays as it is.
    name.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return name;
}

} // namespace

// The first rule that matches wins, so the finished word outranks whatever the time marks say. The
// day is compared as its midnight: at 08:05 on 9 May, a job dated 9 May without a start mark is
// already past the Missed test.
QString getTaskStatus(const BriskoCongViecModel &job, const QDateTime &now)
{
    if (job.xacNhan && *job.xacNhan == worker::FinishedWord)
        return worker::Done;
    if (job.mocBatDau && !job.mocBatDau->isEmpty() && !job.mocKetThuc)
        return worker::Doing;
    const std::optional<QDateTime> day = workerMidnight(job);
    if (!day)
        return worker::ToDo;
    if (*day < now && !job.mocBatDau)
        return worker::Missed;
    return worker::ToDo;
}

QColor workerStatusColour(const QString &status)
{
    if (status == worker::Done)
        return colour::Green;
    if (status == worker::Doing)
        return colour::Orange;
    if (status == worker::ToDo)
        return colour::Blue;
    if (status == worker::Missed)
        return colour::Red;
    // Reached by a word outside the four.
    return colour::Grey;
}

QColor workerCardBackground(const QString &status)
{
    if (status == worker::Done)
        return QColor(0xE8, 0xF5, 0xE9);
    if (status == worker::Doing)
        return QColor(0xFF, 0xF3, 0xE0);
    if (status == worker::Missed)
        return QColor(0xFF, 0xEB, 0xEE);
    return QColor(Qt::white);
}

QList<BriskoCongViecModel> workerJobsOf(
    const QList<BriskoCongViecModel> &all, const QString &username)
{
    QList<BriskoCongViecModel> mine;
    for (const BriskoCongViecModel &job : all)
        if (job.nguoiThucHien && *job.nguoiThucHien == username)
            mine.append(job);
    std::stable_sort(
        mine.begin(), mine.end(), [](const BriskoCongViecModel &a, const BriskoCongViecModel &b) {
            const std::optional<QDateTime> da = workerMidnight(a), db = workerMidnight(b);
            // True just when a has a day and b has none. Two undated jobs give false both ways,
            // which the strict weak ordering of std::stable_sort requires, and so they keep their
            // table order.
            if (!da || !db)
                return da.has_value() && !db.has_value();
            return *da < *db;
        });
    return mine;
}

// The keys are what groupedTodayTasks looks up with a job's giaoViecID. QHash::insert overwrites,
// which is how the later of two rows with one id wins.
QHash<QString, BriskoYeuCauModel> workerRequestMap(const QList<BriskoYeuCauModel> &all)
{
    QHash<QString, BriskoYeuCauModel> map;
    for (const BriskoYeuCauModel &request : all)
        if (request.giaoViecID)
            map.insert(*request.giaoViecID, request);
    return map;
}

QList<WorkerStatusGroup> groupedTodayTasks(const QList<BriskoCongViecModel> &jobs,
    const QHash<QString, BriskoYeuCauModel> &requests, const QDateTime &now)
{
    // The four groups exist before a job is looked at, so a status without jobs still comes back,
    // as an empty group in its place.
    QList<WorkerStatusGroup> groups { { worker::Doing, {} }, { worker::ToDo, {} },
        { worker::Done, {} }, { worker::Missed, {} } };
    for (const BriskoCongViecModel &job : jobs) {
        const std::optional<QDateTime> day = workerMidnight(job);
        // Today's midnight is not after `now`, so today's jobs pass: at 08:05 on 9 May a job of 9
        // May stays and one of 10 May is skipped. Undated jobs are skipped here and in
        // upcomingTasks alike.
        if (!day || *day > now)
            continue;
        const QString status = getTaskStatus(job, now);
        for (WorkerStatusGroup &group : groups)
            if (group.status == status)
                group.jobs.append(job);
    }
    auto startText = [&requests](const BriskoCongViecModel &job) {
        const auto it = requests.constFind(job.giaoViecID.value_or(QString()));
        // The lookup of a job without an id uses an empty key, so the id is tested again: a
        // request stored under empty text must not lend its time to that job.
        if (!job.giaoViecID || it == requests.cend())
            return QString();
        return it->thoiGianBatDau.value_or(QString());
    };
    for (WorkerStatusGroup &group : groups)
        std::stable_sort(group.jobs.begin(), group.jobs.end(),
            [&startText](const BriskoCongViecModel &a, const BriskoCongViecModel &b) {
                // Times are compared as text, so the order follows the clock for zero-padded
                // hours: "08:00" comes before "13:30", while "9:00" comes after it.
                return startText(a) < startText(b);
            });
    return groups;
}

QList<BriskoCongViecModel> upcomingTasks(
    const QList<BriskoCongViecModel> &jobs, const QDateTime &now)
{
    QList<BriskoCongViecModel> out;
    for (const BriskoCongViecModel &job : jobs) {
        const std::optional<QDateTime> day = workerMidnight(job);
        // The mere presence of a start mark takes a job off this list, even when the mark is empty
        // text.
        if (day && *day > now && !job.mocBatDau)
            out.append(job);
    }
    return out;
}

QList<WorkerDayGroup> upcomingByDay(const QList<BriskoCongViecModel> &upcoming)
{
    QList<WorkerDayGroup> groups;
    for (const BriskoCongViecModel &job : upcoming) {
        // The date is read without a test, so each job passed in must have one. The output of
        // upcomingTasks meets this.
        const QDate day = job.ngay->at.date();
        auto it = std::find_if(
            groups.begin(), groups.end(), [day](const WorkerDayGroup &g) { return g.day == day; });
        if (it == groups.end()) {
            groups.append({ day, QStringLiteral("Ngày ") + workerShortDay(job.ngay), {} });
            // Appending can move the list's storage and invalidate `it`, so the iterator is taken
            // again, now at the new last group.
            it = groups.end() - 1;
        }
        it->jobs.append(job);
    }
    // The groups stand in the order their days were first met, which need not be ascending.
    std::stable_sort(groups.begin(), groups.end(),
        [](const WorkerDayGroup &a, const WorkerDayGroup &b) { return a.day < b.day; });
    return groups;
}

QString workerShortDay(const std::optional<data::DateTime> &day)
{
    if (!day || !day->isValid())
        return QStringLiteral("N/A");
    const QDate d = day->at.date();
    return QStringLiteral("%1/%2/%3").arg(d.day()).arg(d.month()).arg(d.year());
}

QString workerLongDay(const std::optional<data::DateTime> &day)
{
    if (!day || !day->isValid())
        return QStringLiteral("N/A");
    return day->at.date().toString(QStringLiteral("dd/MM/yyyy"));
}

// Replaces the first "T" of the ISO text with a space; text without one is returned unchanged.
QString workerTimeMark(qint64 microsecondsSinceEpoch)
{
    QString text = localIsoTimestamp(microsecondsSinceEpoch);
    const qsizetype t = text.indexOf(QLatin1Char('T'));
    if (t >= 0)
        text[t] = QLatin1Char(' ');
    return text;
}

QByteArray taskStartBody(const BriskoCongViecModel &job, const QString &username,
    const QString &code, const QString &startMark, const std::optional<QString> &beforeUrl)
{
    // ordered_json keeps keys in the order they are added, whereas nlohmann::json would sort them
    // by name. Moving a line therefore changes the body sent.
    nlohmann::ordered_json body;
    body["lichLamViecID"] = workerText(job.lichLamViecID);
    body["giaoViecID"] = workerText(job.giaoViecID);
    body["nguoiThucHien"] = username.toStdString();
    body["qrCode"] = code.toStdString();
    body["mocBatDau"] = startMark.toStdString();
    body["hinhAnhTruoc"] = workerTextOrNull(beforeUrl);
    return QByteArray::fromStdString(body.dump());
}

BriskoCongViecModel startedJob(const BriskoCongViecModel &job, const QString &username,
    const QString &code, const QString &startMark, const std::optional<QString> &beforeUrl)
{
    BriskoCongViecModel row = job;
    row.nguoiThucHien = username;
    row.xacNhan = worker::StartedWord;
    row.qrCode = code;
    row.mocBatDau = startMark;
    row.hinhAnhTruoc = beforeUrl;
    // The finish fields are emptied, so a row that held an earlier finish does not mix it with the
    // new start. With its end mark gone and a non-empty start mark, getTaskStatus reads the row as
    // Doing.
    row.mocKetThuc.reset();
    row.hinhAnhSau.reset();
    row.thucHienDanhGia.reset();
    row.moTaThucHien.reset();
    return row;
}

BriskoCongViecModel finishedJob(const BriskoCongViecModel &job, const QString &username,
    const QString &endMark, int rating, const QString &description)
{
    BriskoCongViecModel row = job;
    row.nguoiThucHien = username;
    row.xacNhan = worker::FinishedWord;
    row.mocKetThuc = endMark;
    // Left empty until submitTaskCompletion has the uploaded photo's address. The start mark, code
    // and before photo are carried over from `job`.
    row.hinhAnhSau.reset();
    row.thucHienDanhGia = rating;
    row.moTaThucHien = description;
    return row;
}

QByteArray taskCompletionBody(const BriskoCongViecModel &f)
{
    nlohmann::ordered_json body;
    body["lichLamViecID"] = workerText(f.lichLamViecID);
    body["giaoViecID"] = workerText(f.giaoViecID);
    body["nguoiThucHien"] = workerText(f.nguoiThucHien);
    body["qrCode"] = workerText(f.qrCode);
    body["mocBatDau"] = workerText(f.mocBatDau);
    body["mocKetThuc"] = workerText(f.mocKetThuc);
    // The rating travels as text: 5 is sent as "5", and a missing rating as "".
    body["thucHienDanhGia"]
        = f.thucHienDanhGia ? QString::number(*f.thucHienDanhGia).toStdString() : std::string();
    body["moTaThucHien"] = workerText(f.moTaThucHien);
    body["hinhAnhTruoc"] = workerTextOrNull(f.hinhAnhTruoc);
    body["hinhAnhSau"] = workerTextOrNull(f.hinhAnhSau);
    return QByteArray::fromStdString(body.dump());
}

QUrl workerImageUploadUrl(const QString &name)
{
    const QString base
        = Settings::current().requireText(QString::fromLatin1(setting::ImageUploadUrl));
    // The name holds backend data (the job id): one segment, whatever it holds.
    return http::join(base, WorkerUploadFolder + http::encodeComponent(name));
}

// With boundary X the form reads --X, the part's headers, an empty line, the bytes unchanged, then
// --X--. The empty line ends the headers and the trailing dashes end the form.
QByteArray workerImageForm(
    const QByteArray &boundary, const QString &fileName, const QByteArray &bytes)
{
    QByteArray body;
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"image\"; filename=\""
        + workerQuotedName(fileName) + "\"\r\n";
    body += "Content-Type: application/octet-stream\r\n\r\n";
    body += bytes;
    body += "\r\n--" + boundary + "--\r\n";
    return body;
}

// The path and name are taken by value: a coroutine's frame keeps its own copies across the wait,
// but would keep no more than the reference to a caller's string.
QCoro::Task<QString> uploadWorkerImage(const RunningWrite &, QString filePath, QString name)
{
    try {
        QFile file(filePath);
        if (!file.open(QIODevice::ReadOnly))
            throw Error(
                QStringLiteral("Exception: Cannot read the picture file: ") + file.errorString());
        const QByteArray bytes = file.readAll();
        const QString fileName = filePath.section(QLatin1Char('/'), -1);
        // Twelve random bytes give 24 hex digits, so the boundary is very unlikely to occur inside
        // the picture, where it would cut the part short.
        const QByteArray boundary = "----vxworker" + RandomSource::current().bytes(12).toHex();
        http::Request request;
        request.method = "POST";
        request.url = workerImageUploadUrl(name);
        request.headers = { { "Content-Type", "multipart/form-data; boundary=" + boundary } };
        request.body = workerImageForm(boundary, fileName, bytes);
        request.timeout = http::NoTimeout;
        const http::Response reply = co_await http::send(std::move(request));
        if (reply.status != 200)
            throw HttpError(reply.status, reply.body,
                QStringLiteral("Exception: Failed to upload image. Status code: %1, Response: %2")
                    .arg(reply.status)
                    .arg(reply.text()));
        QVariant decoded;
        try {
            decoded = json::decode(reply.body);
        } catch (const Error &e) {
            throw FormatError(QStringLiteral("FormatException: ") + e.message());
        }
        // A reply that is valid JSON but no object turns into an empty map, so it ends in the same
        // "no URL" error as an object without the key.
        const QVariant url = decoded.toMap().value(QStringLiteral("imageUrl"));
        if (data::value::isNull(url))
            throw Error(
                QStringLiteral("Exception: Image upload succeeded but no URL was returned"));
        co_return data::value::textForm(url);
    } catch (...) {
        // Logged here and passed on. Under submitTaskCompletion the same failure is logged a
        // second time with that function's own text.
        qCWarning(lcRequests).noquote()
            << "Error uploading image: " + describeError(std::current_exception());
        throw;
    }
}

QCoro::Task<> postTaskProgress(const RunningWrite &, QByteArray body, QString refusal)
{
    const http::Headers headers { { QByteArrayLiteral("Content-Type"),
        QByteArrayLiteral("application/json") } };
    const QUrl url = backendUrl(WorkerProgressPath);
    const http::Response reply = co_await http::post(url, body, headers, http::NoTimeout);
    if (reply.status != 200)
        throw HttpError(reply.status, reply.body,
            QStringLiteral("Exception: ") + refusal + QString::number(reply.status));
}

// A failed upload ends the call before the post, so the backend is not told of the finish. When
// the post fails after a good upload, the picture has already been sent, and another attempt sends
// it again under the same name.
QCoro::Task<BriskoCongViecModel> submitTaskCompletion(
    const RunningWrite &running, BriskoCongViecModel finished, std::optional<QString> afterPhoto)
{
    try {
        if (afterPhoto && QFileInfo::exists(*afterPhoto)) {
            // Job id A17 gives the upload name A17_after.
            const QString name
                = finished.lichLamViecID.value_or(QString()) + QStringLiteral("_after");
            const QString url = co_await uploadWorkerImage(running, *afterPhoto, name);
            finished.hinhAnhSau = url;
        }
        const QByteArray body = taskCompletionBody(finished);
        co_await postTaskProgress(
            running, body, QStringLiteral("Failed to submit task completion. Status code: "));
    } catch (...) {
        qCWarning(lcRequests).noquote()
            << "Error submitting task completion: " + describeError(std::current_exception());
        throw;
    }
    co_return finished;
}

} // namespace vx::requests
