/*
 * Turns checklist times, form input, photos and filled reports into what the report form shows and
 * sends. Times become minutes, are compared with the clock and order the checklist. Form input is
 * checked into a list of messages, and two photos can be joined into one PNG. A report starts in
 * newReport, which stamps it, and leaves through postReport as JSON or postReportWithPhoto as a
 * multipart form. Nothing is kept between calls; time and randomness come from the current clock
 * and random source, and bad times, undecodable pictures and replies other than 200 end in
 * exceptions.
 */
#include "projects/supervision/task_report_support.h"

#include <QBuffer>
#include <QPainter>
#include <algorithm>

#include "core/clock.h"
#include "core/errors.h"
#include "core/uuid.h"
#include "projects/supervision/supervision_support.h"

namespace vx::supervision {

namespace {

// Takes the whole time as well as the part, so that the error names the text the bad part came
// from.
int readTimePart(const QString &part, const QString &whole)
{
    bool ok = false;
    const int value = part.toInt(&ok, 10);
    if (!ok)
        throw vx::FormatError(
            QStringLiteral("FormatException: Invalid radix-10 number (at character 1) %1 in %2")
                .arg(part, whole));
    return value;
}

} // namespace

// Only the first two parts count: "07:30:15" gives 7 * 60 + 30 = 450 and the seconds are dropped.
// An empty text splits into one part and throws.
int parseTimeToMinutes(const QString &time)
{
    const QStringList parts = time.split(QLatin1Char(':'));
    if (parts.size() < 2)
        throw vx::FormatError(QStringLiteral("RangeError: no minutes in the time %1").arg(time));
    return readTimePart(parts.at(0), time) * 60 + readTimePart(parts.at(1), time);
}

// A negative result means the start has passed. At 14:00 a start of 08:00 gives -360, which stays.
int getTimeDifference(const QString &now, const QString &start)
{
    int diff = parseTimeToMinutes(start) - parseTimeToMinutes(now);
    // More than twelve hours back is read as tomorrow: at 23:00 a start of 01:00 gives 60 - 1380 =
    // -1320, which becomes 120. There is no opposite step, so at 01:00 a start of 23:00 stays
    // 1320.
    if (diff < -720)
        diff += 1440;
    return diff;
}

// Ascending order puts tasks begun within the last twelve hours first, then the coming ones. Only
// an absent START falls back to midnight; an empty one throws.
void sortByStart(QList<ChecklistModel> &tasks, const QString &now)
{
    const QString midnight = QStringLiteral("00:00");
    // Each key is read once; a bad START throws before the list moves.
    QList<std::pair<int, ChecklistModel>> keyed;
    keyed.reserve(tasks.size());
    for (const ChecklistModel &t : std::as_const(tasks))
        keyed.append({ getTimeDifference(now, t.start.value_or(midnight)), t });
    // Stable, so tasks with the same difference keep the order they came in.
    std::stable_sort(
        keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (qsizetype i = 0; i < keyed.size(); ++i)
        tasks[i] = keyed.at(i).second;
}

// "08:00 - 09:00 - 10:00" gives "08:00" and "10:00". Without a "-" both values are the whole text,
// and "08:00-" gives an empty end, not an absent one.
std::pair<std::optional<QString>, std::optional<QString>> splitTimeRange(const QString &text)
{
    if (text.isEmpty())
        return { std::nullopt, std::nullopt };
    const qsizetype first = text.indexOf(QLatin1Char('-'));
    const qsizetype last = text.lastIndexOf(QLatin1Char('-'));
    const QString start = first < 0 ? text : text.left(first);
    const QString end = last < 0 ? text : text.mid(last + 1);
    return { start.trimmed(), end.trimmed() };
}

QString checklistSummary(const ChecklistModel &task)
{
    const QString null = QStringLiteral("null");
    return task.start.value_or(null) + QLatin1Char('-') + task.end.value_or(null) + QLatin1Char('-')
        + task.task.value_or(null);
}

bool isEquipmentTopic(bool isTopicReport, const QString &task)
{
    return isTopicReport
        && (task == QStringLiteral("Máy móc") || task == QStringLiteral("Xe/Giỏ đồ"));
}

// The checks are independent, so one call can return several messages.
QStringList validationMessages(const ReportInput &in)
{
    QStringList out;
    if (in.nguoiDung.trimmed().isEmpty())
        out << QStringLiteral("Không thể xác định người dùng");
    if (in.boPhan.trimmed().isEmpty())
        out << QStringLiteral("Không thể xác định dự án");
    if (in.viTri.trimmed().isEmpty())
        out << QStringLiteral(
            "Vui lòng cập nhật thông tin vị trí (VT) của nhân viên trước khi báo cáo");
    if (!in.result)
        out << QStringLiteral("Vui lòng chọn kết quả");
    const bool problem = in.result && (*in.result == ResultWarning || *in.result == ResultFailed);
    // An equipment topic has its own photo check, and the general one is in the else branch, so a
    // missing photo is reported once. A warning on "Máy móc" with no photo, code or solution gives
    // three messages here: photo, QR and solution.
    if (isEquipmentTopic(in.isTopicReport, in.task)) {
        if (!in.hasFirstPhoto)
            out << QStringLiteral("Vui lòng chụp ảnh cho báo cáo này");
        if (in.qr.isEmpty())
            out << QStringLiteral("Vui lòng quét mã QR cho báo cáo này");
    } else if ((problem || (in.result == ResultDone && in.photoRequiredForDone))
        && !in.hasFirstPhoto) {
        out << QStringLiteral("Vui lòng chụp ảnh");
    }
    if (problem && in.solution.isEmpty())
        out << QStringLiteral("Vui lòng nhập giải pháp");
    return out;
}

// Follows the same results as the general photo check in validationMessages; change both together,
// or the form could demand a photo while hiding its section.
bool photoSectionShown(const std::optional<QString> &result, bool photoRequiredForDone)
{
    if (!result)
        return false;
    return *result == ResultWarning || *result == ResultFailed
        || (*result == ResultDone && photoRequiredForDone);
}

double drawUniform()
{
    const QByteArray b = vx::RandomSource::current().bytes(4);
    quint32 n = 0;
    for (int i = 0; i < 4 && i < b.size(); ++i)
        n = (n << 8) | quint8(b.at(i));
    // The divisor is 2^32, one more than the largest n, so 1.0 is never reached. Bytes 80 00 00 00
    // give 0.5.
    return double(n) / 4294967296.0;
}

// Pictures are not scaled. One of 400x300 and one of 200x101 give 603x300, with the second at x =
// 403 and y = (300 - 101) / 2 = 99.
QImage joinPictures(const QByteArray &first, const QByteArray &second)
{
    const QImage a = QImage::fromData(first);
    const QImage b = QImage::fromData(second);
    if (a.isNull() || b.isNull())
        throw vx::FormatError(QStringLiteral("Exception: Failed to decode images"));
    const int w1 = a.width(), h1 = a.height(), w2 = b.width(), h2 = b.height();
    const int height = std::max(h1, h2);
    QImage out(w1 + w2 + 3, height, QImage::Format_RGB888);
    out.fill(Qt::white);
    QPainter p(&out);
    // Transparent parts of a picture let the white fill show through; the RGB888 result has no
    // alpha of its own.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawImage(QPoint(0, (height - h1) / 2), a);
    p.fillRect(QRect(w1, 0, 3, height), Qt::black);
    p.drawImage(QPoint(w1 + 3, (height - h2) / 2), b);
    // Painting must be finished before the image is handed back.
    p.end();
    return out;
}

QByteArray joinedPng(const QByteArray &first, const QByteArray &second)
{
    const QImage joined = joinPictures(first, second);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!joined.save(&buffer, "PNG"))
        throw vx::Error(QStringLiteral("Exception: Failed to encode the joined image"));
    return bytes;
}

// The report is taken by value, so clearing hinhAnh leaves the caller's copy as it was. The
// running write is a reference and must outlive the awaited task.
QCoro::Task<> postReport(const vx::RunningWrite &running, vx::data::TaskHistoryModel report)
{
    report.hinhAnh.reset();
    const QByteArray path("/taskhistory");
    const auto response = co_await postJson(running, path, report.toMap().toJson());
    if (response.status != 200)
        throwServerReturned(response);
}

namespace {

// A name such as a"b.png becomes a%22b.png; other characters stay as UTF-8.
QByteArray quotedFormName(const QString &name)
{
    // Quotes and line breaks would end the header value early.
    QByteArray bytes = name.toUtf8();
    bytes.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return bytes;
}

} // namespace

// Each part is a boundary line, its headers, an empty line and the content, with CRLF line ends.
// Missing values are sent as empty text rather than left out, and hinhAnh is not among the text
// fields because the file itself takes that name.
QByteArray reportFormBody(const QByteArray &boundary, const vx::data::TaskHistoryModel &r,
    const QByteArray &photo, const QString &fileName)
{
    const QString ngay = r.ngay.toIso();
    const std::pair<const char *, QString> fields[] = {
        { "UID", r.uid },
        { "NguoiDung", r.nguoiDung.value_or(QString()) },
        { "TaskID", r.taskId },
        { "KetQua", r.ketQua.value_or(QString()) },
        { "Ngay", ngay },
        { "Gio", r.gio },
        { "ChiTiet", r.chiTiet.value_or(QString()) },
        { "ChiTiet2", r.chiTiet2.value_or(QString()) },
        { "ViTri", r.viTri.value_or(QString()) },
        { "BoPhan", r.boPhan.value_or(QString()) },
        { "PhanLoai", r.phanLoai.value_or(QString()) },
        { "GiaiPhap", r.giaiPhap.value_or(QString()) },
    };
    QByteArray body;
    for (const auto &[name, value] : fields) {
        body += "--" + boundary + "\r\n";
        body += QByteArray("Content-Disposition: form-data; name=\"") + name + "\"\r\n\r\n";
        body += value.toUtf8() + "\r\n";
    }
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"HinhAnh\"; filename=\""
        + quotedFormName(fileName) + "\"\r\n";
    body += "Content-Type: application/octet-stream\r\n\r\n";
    body += photo;
    // The two dashes after the boundary mark the end of the whole form.
    body += "\r\n--" + boundary + "--\r\n";
    return body;
}

QCoro::Task<std::optional<QString>> postReportWithPhoto(
    const vx::RunningWrite &, vx::data::TaskHistoryModel report, QByteArray photo, QString fileName)
{
    // The same boundary goes into the header and the body, since the receiver splits the body by
    // it. Twelve random bytes make it unlikely to occur inside the photo.
    const QByteArray boundary = "----vxreport" + vx::RandomSource::current().bytes(12).toHex();
    vx::http::Request request;
    request.method = "POST";
    request.url = backendUrl(QByteArray("/taskhistory"));
    request.headers = { { "Content-Type", "multipart/form-data; boundary=" + boundary } };
    request.body = reportFormBody(boundary, report, photo, fileName);
    request.timeout = vx::http::NoTimeout;
    const auto response = co_await vx::http::send(std::move(request));
    qCInfo(lcSupervision).noquote() << "Server response for image upload: " + response.text();
    // Decoded before the status is looked at, so the order of these two steps decides which error
    // a failed reply raises.
    const QVariant decoded = decodeJson(response.body);
    if (response.status != 200)
        throw vx::HttpError(response.status, response.body,
            QStringLiteral("Exception: Server returned %1: %2")
                .arg(response.status)
                .arg(response.text()));
    std::optional<QString> url;
    const QVariant value = decoded.toMap().value(QStringLiteral("imageUrl"));
    // A null imageUrl is no error: the result is then absent, and the caller has to allow for
    // that.
    if (!vx::data::value::isNull(value))
        url = vx::data::value::textForm(value);
    qCInfo(lcSupervision).noquote()
        << "Image uploaded successfully, URL: " + url.value_or(QStringLiteral("null"));
    co_return url;
}

vx::data::TaskHistoryModel newReport()
{
    // The clock is read once, so Ngay and Gio cannot fall on different sides of a minute.
    const qint64 micros = vx::Clock::current().microsecondsSinceEpoch();
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(micros / 1000, Qt::LocalTime);
    vx::data::TaskHistoryModel r;
    r.uid = vx::newUuid();
    // QDateTime holds milliseconds only, so the remainder is kept beside it: 5123456 microseconds
    // split into 5123 ms and 456.
    r.ngay = vx::data::DateTime { at, int(micros % 1000) };
    r.gio = hourMinute(at);
    return r;
}

} // namespace vx::supervision
