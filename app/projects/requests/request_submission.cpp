/*
 * Turns the wizard's entries into one request row and its job rows, posts them to the backend and
 * then stores them in the local database. Both builders work from the same entries, so the request
 * id ties the jobs to their request. The order is fixed: the request must be accepted before a job
 * is sent, and the local tables are locked and written only after the posts. A refused request
 * ends the submission with an error, while refused jobs are collected in the outcome.
 */
#include "projects/requests/request_submission.h"

#include <QSet>

#include "core/backend_url.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/http.h"
#include "core/running_writes.h"
#include "data/db_helper.h"
#include "data/table_lock.h"
#include "projects/requests/requests_log.h"

namespace vx::requests {
namespace {

const QByteArray CreateRequestPath = QByteArrayLiteral("/cleanyeucaumoi/");
const QByteArray CreateJobPath = QByteArrayLiteral("/cleancongviecmoi/");
const QString ListSeparator = QStringLiteral(", ");

// Joins the parts without padding, so 5 March 2024 gives "532024". Different dates can share a
// code: 11 January and 1 November 2024 both give "1112024", which generateTaskRecords resolves.
QString submissionShortDay(QDate d)
{
    return QString::number(d.day()) + QString::number(d.month()) + QString::number(d.year());
}

// The unused first parameter makes a caller show that it holds a RunningWrite. Path and body are
// taken by value so that the coroutine keeps its own copies while suspended.
QCoro::Task<http::Response> postSubmissionJson(
    const RunningWrite &, QByteArray path, QByteArray body)
{
    http::Headers headers { { QByteArrayLiteral("Content-Type"),
        QByteArrayLiteral("application/json") } };
    const QUrl url = backendUrl(path);
    http::Response reply = co_await http::post(url, body, headers, http::NoTimeout);
    co_return reply;
}

} // namespace

QString generateRandomID()
{
    // The clock counts microseconds; dividing by 1000 leaves milliseconds.
    const qint64 ms = Clock::current().microsecondsSinceEpoch() / 1000;
    const QString digits = QString::number(ms);
    const QByteArray bytes = RandomSource::current().bytes(4);
    quint32 value = 0;
    // Folds the four bytes into one number, first byte highest. The quint8 cast keeps a byte above
    // 127 from being sign-extended and overwriting the higher bits.
    for (char b : bytes)
        value = (value << 8) | quint8(b);
    // The remainder is padded to four digits, so 42 becomes "0042" and the id keeps its length of
    // twelve characters.
    return QStringLiteral("YC") + digits.right(6)
        + QStringLiteral("%1").arg(value % 10000, 4, 10, QLatin1Char('0'));
}

QList<QDateTime> scheduledDays(const WorkRequestEntries &entries)
{
    // Any repetition text other than the one-time one takes the chosen days; if that list is
    // empty, the request gets no jobs.
    if (entries.repetition == OneTimeRepetition)
        return { entries.startDay };
    return entries.chosenDays;
}

QList<BriskoCongViecModel> generateTaskRecords(const WorkRequestEntries &entries)
{
    QList<BriskoCongViecModel> jobs;
    QHash<QString, QDate> codeOwners; // short day code -> the date that took it
    const QString empty = QString(QLatin1String(""));
    for (const QDateTime &day : scheduledDays(entries)) {
        const QDate date = day.date();
        QString code = submissionShortDay(date);
        const auto owner = codeOwners.constFind(code);
        // If 11 January 2024 already owns "1112024", 1 November finds another owner and becomes
        // "01112024". The first date keeps the short code, so the order of the days decides which
        // one gets the long form.
        if (owner != codeOwners.cend() && *owner != date)
            code = date.toString(QStringLiteral("ddMMyyyy"));
        else
            codeOwners.insert(code, date);
        // Slots count from 1, so two workers on 5 March 2024 get ids ending in "_532024_1" and
        // "_532024_2". A count below 1 yields no jobs.
        for (int n = 1; n <= entries.workerCount; ++n) {
            BriskoCongViecModel job;
            job.lichLamViecID = entries.requestId + QLatin1Char('_') + code + QLatin1Char('_')
                + QString::number(n);
            job.giaoViecID = entries.requestId;
            job.ngay = data::DateTime { day };
            job.nguoiThucHien = empty;
            job.xacNhan = QStringLiteral("Chưa có");
            job.qrCode = empty;
            job.mocBatDau = empty;
            job.hinhAnhTruoc = empty;
            job.mocKetThuc = empty;
            job.hinhAnhSau = empty;
            job.thucHienDanhGia = 0;
            job.moTaThucHien = empty;
            job.khachHang = empty;
            job.khachHangDanhGia = 0;
            job.thoiGianDanhGia = empty;
            job.khachHangMoTa = empty;
            job.khachHangChupAnh = empty;
            job.trangThai = empty;
            jobs.append(job);
        }
    }
    return jobs;
}

BriskoYeuCauModel buildRequestRecord(const WorkRequestEntries &e)
{
    const QString empty = QString(QLatin1String(""));
    BriskoYeuCauModel r;
    r.giaoViecID = e.requestId;
    r.nguoiTao = e.username;
    // Lists are stored as one text, so two inspectors "an" and "binh" become "an, binh".
    r.nguoiNghiemThu = e.inspectors.join(ListSeparator);
    r.diaDiem = e.location;
    r.diaChi = e.address;
    r.dinhVi = e.position;
    r.lapLai = e.repetition;
    r.ngayBatDau = data::DateTime { e.startDay };
    r.ngayKetThuc = data::DateTime { e.endDay };
    r.hinhThucNghiemThu = e.acceptanceMode;
    r.moTaCongViec = e.description;
    r.soNguoiThucHien = e.workerCount;
    r.khuVucThucHien = e.area;
    // "250" is stored as 250, while "abc" cannot be parsed and becomes 100.
    r.khoiLuongCongViec = data::value::parseWholeNumber(e.volume).value_or(100);
    r.yeuCauCongViec = e.requirement;
    r.thoiGianBatDau = e.startTime;
    r.thoiGianKetThuc = e.endTime;
    r.loaiMaySuDung = e.machines.join(ListSeparator);
    r.congCuSuDung = e.tools.join(ListSeparator);
    r.hoaChatSuDung = e.chemicals.join(ListSeparator);
    r.ghiChu = e.notes;
    r.xacNhan = QStringLiteral("Chờ xác nhận");
    r.chiDinh = empty;
    r.huongDan = empty;
    r.nhomThucHien = empty;
    r.caNhanThucHien = empty;
    r.listNguoiThucHien = empty;
    return r;
}

// The entries are taken by value because the caller's object may be gone by the time the coroutine
// resumes after a network wait.
QCoro::Task<SubmissionOutcome> submitWorkRequest(WorkRequestEntries entries)
{
    // The request, its jobs and their local rows, whatever happens to the form.
    const RunningWrite running;
    const BriskoYeuCauModel request = buildRequestRecord(entries);
    const QList<BriskoCongViecModel> jobs = generateTaskRecords(entries);

    const QByteArray requestBody = request.toMap().toJsonBytes();
    // This post is awaited before any job goes out. A status other than 200 throws here, before a
    // job is sent or a local row written.
    const http::Response reply
        = co_await postSubmissionJson(running, CreateRequestPath, requestBody);
    if (reply.status != 200) {
        qCWarning(lcRequests).noquote()
            << "Request" << entries.requestId << "refused:" << reply.status << reply.text();
        throw Error(QStringLiteral("Lỗi khi gửi yêu cầu: ") + reply.text());
    }

    SubmissionOutcome outcome;
    // Jobs go out one at a time in list order. A refusal is logged and its id kept, the loop goes
    // on, and the job still gets its local row below.
    for (const BriskoCongViecModel &job : jobs) {
        const QByteArray jobBody = job.toMap().toJsonBytes();
        const http::Response jobReply
            = co_await postSubmissionJson(running, CreateJobPath, jobBody);
        if (jobReply.status != 200) {
            qCWarning(lcRequests).noquote() << "Job" << job.lichLamViecID.value_or(QString())
                                            << "refused:" << jobReply.status << jobReply.text();
            outcome.refusedJobIds.append(job.lichLamViecID.value_or(QString()));
        }
    }

    // Both locks are taken in one call, after the network traffic, and held until the coroutine
    // returns. They cover the row checks and the inserts together, so another holder of these
    // locks cannot add the same row in between.
    const data::TableLocks locks = co_await data::lockTables(
        { QStringLiteral("Brisko_YeuCau"), QStringLiteral("Brisko_CongViec") });
    auto &db = data::DBHelper::instance();
    // A download the rows waited for may have brought them already.
    const auto key = [](const std::optional<QString> &id) {
        // An absent id becomes an invalid QVariant rather than an empty text.
        return id ? QVariant(*id) : QVariant();
    };
    // A row that is already there is left as it stands; only missing rows are inserted.
    const bool requestThere = co_await data::holdsRow(
        QStringLiteral("Brisko_YeuCau"), QStringLiteral("GiaoViecID"), key(request.giaoViecID));
    if (!requestThere)
        co_await db.insertBriskoYeuCau(request);
    for (const BriskoCongViecModel &job : jobs) {
        const bool jobThere = co_await data::holdsRow(
            QStringLiteral("Brisko_CongViec"), QStringLiteral("LichLamViecID"), key(job.lichLamViecID));
        if (!jobThere)
            co_await db.insertBriskoCongViec(job);
    }
    co_return outcome;
}

} // namespace vx::requests
