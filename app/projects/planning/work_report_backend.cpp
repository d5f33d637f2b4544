/*
 * Builds and sends work reports and fetches what the report screen needs from the server. A draft
 * becomes a field list in workReportFields(), which workReportSubmit() sends as a multipart form
 * with an optional photo; workReportAppointmentBody() makes the JSON that
 * workReportSubmitAppointment() sends. workReportDownloadReports() replaces the local table
 * baocao, and the user list is returned without being stored. Failures leave the coroutines as
 * exceptions, and the submissions and the user list treat any status other than 200 as one.
 */
#include "projects/planning/work_report_backend.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "core/backend_url.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/http.h"
#include "core/json_variant.h"
#include "data/db_helper.h"
#include "data/json_list.h"
#include "data/record.h"
#include "data/table_lock.h"
#include "data/tables/table_download.h"
#include "data/tables/table_rows.h"
#include "projects/planning/plan_backend.h"
#include "projects/planning/plan_rules.h"
#include "session/http_client.h"

Q_LOGGING_CATEGORY(lcWorkReport, "vx.planning.workreport")

namespace vx::planning {

// Empties the draft in place, so all who share the same object see it cleared.
void WorkReportDraft::clear()
{
    project.reset();
    topic.reset();
    share.clear();
    photo.reset();
    for (QString &box : boxes)
        box.clear();
}

// The position is the link to the draft: key i names the text in boxes[i]. Reordering one without
// the other would send texts under the wrong fields.
const std::array<const char *, WorkReportBoxCount> &workReportBoxKeys()
{
    static const std::array<const char *, WorkReportBoxCount> keys { "moTaChung", "giaiPhapChung",
        "danhGiaNS", "giaiPhapNS", "danhGiaCL", "giaiPhapCL", "danhGiaVT", "giaiPhapVT",
        "danhGiaYKienKhachHang", "giaiPhapYKienKhachHang", "danhGiaMayMoc", "giaiPhapMayMoc" };
    return keys;
}

// No box is sent empty: "  abc " becomes "abc", while a blank text becomes a single dot.
QString workReportBoxValue(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QStringLiteral(".") : trimmed;
}

WorkReportFields workReportFields(
    const WorkReportDraft &draft, const QString &user, const QString &uid, const QDateTime &now)
{
    // Day and time come from the same local moment, so they cannot disagree around midnight: 18:30
    // UTC in a zone seven hours ahead gives the next day and 01:30.
    const QDateTime local = now.toLocalTime();
    WorkReportFields fields;
    fields.append({ QStringLiteral("uid"), uid });
    fields.append({ QStringLiteral("ngay"), local.toString(QStringLiteral("yyyy-MM-dd")) });
    fields.append({ QStringLiteral("gio"), local.toString(QStringLiteral("HH:mm")) });
    fields.append({ QStringLiteral("nguoiDung"), user });
    // This field carries the chosen project and phanLoai the topic; either is sent as an empty
    // text when unset.
    fields.append({ QStringLiteral("boPhan"), draft.project.value_or(QString()) });
    fields.append({ QStringLiteral("chiaSe"), draft.share.join(QLatin1Char(',')) });
    fields.append({ QStringLiteral("phanLoai"), draft.topic.value_or(QString()) });
    for (int i = 0; i < WorkReportBoxCount; ++i)
        fields.append({ QString::fromLatin1(workReportBoxKeys()[std::size_t(i)]),
            workReportBoxValue(draft.boxes[std::size_t(i)]) });
    fields.append({ QStringLiteral("nhom"), WorkReportGroupName });
    fields.append({ QStringLiteral("phatSinh"), PlanPlanned });
    fields.append({ QStringLiteral("xetDuyet"), PlanWaiting });
    return fields;
}

namespace {

QByteArray workReportQuotedName(const QString &name)
{
    // A quote or a line break would end the header value early.
    QByteArray bytes = name.toUtf8();
    // A file named a"b.jpg is sent as a%22b.jpg.
    bytes.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return bytes;
}

} // namespace

// Each part is a boundary line, its headers, an empty line and the value; the photo comes last as
// raw bytes. The values are not searched for the boundary, so the caller must pick one that does
// not occur in them.
QByteArray workReportFormBody(const QByteArray &boundary, const WorkReportFields &fields,
    const std::optional<WorkReportPhoto> &photo)
{
    QByteArray body;
    for (const auto &[name, value] : fields) {
        body += "--" + boundary + "\r\n";
        body += "Content-Disposition: form-data; name=\"" + workReportQuotedName(name)
            + "\"\r\n\r\n";
        body += value.toUtf8() + "\r\n";
    }
    if (photo) {
        body += "--" + boundary + "\r\n";
        body += "Content-Disposition: form-data; name=\"image\"; filename=\""
            + workReportQuotedName(photo->fileName) + "\"\r\n";
        body += "Content-Type: application/octet-stream\r\n\r\n";
        body += photo->bytes + "\r\n";
    }
    // The two dashes after the boundary mark the end of the form; without them the last part has
    // no proper end.
    body += "--" + boundary + "--\r\n";
    return body;
}

// Project and share list come from the draft, so build this before the draft is cleared. Day and
// content come from the appointment and the time from the caller. All values are texts, which
// workReportSubmitAppointment() relies on when it logs them.
nlohmann::ordered_json workReportAppointmentBody(const WorkReportAppointment &appointment,
    const WorkReportDraft &draft, const QString &user, const QString &gio)
{
    const auto utf8 = [](const QString &s) { return s.toStdString(); };
    // The ordered type keeps the keys as inserted; the plain one would sort them.
    nlohmann::ordered_json body;
    body["uid"] = utf8(appointment.uid);
    body["ngay"] = utf8(appointment.day.toString(QStringLiteral("yyyy-MM-dd")));
    body["gio"] = utf8(gio);
    body["nguoiDung"] = utf8(user);
    body["boPhan"] = utf8(draft.project.value_or(QString()));
    body["chiaSe"] = utf8(draft.share.join(QLatin1Char(',')));
    body["phanLoai"] = "Cả ngày";
    body["moTaChung"] = utf8(workReportBoxValue(appointment.content));
    body["nhom"] = utf8(PlanGroupName);
    body["phatSinh"] = utf8(PlanUnplanned);
    body["xetDuyet"] = utf8(PlanWaiting);
    return body;
}

QCoro::Task<QStringList> workReportFetchUserList()
{
    const QUrl url = vx::backendUrl("/userlist");
    const vx::http::Response response = co_await AuthenticatedHttpClient::get(url);
    if (response.status != 200)
        throw vx::HttpError(
            response.status, response.body, QStringLiteral("Exception: Failed to load user list"));
    const QVariant decoded = vx::json::decode(response.body);
    if (decoded.metaType().id() != QMetaType::QVariantList)
        throw vx::FormatError(QStringLiteral("Danh sách người dùng không đúng định dạng."),
            QStringLiteral("the user list is not a list"));
    QStringList names;
    for (const QVariant &name : decoded.toList()) {
        // The type is checked because toString() would quietly turn a number into text. One wrong
        // element rejects the whole list, while an empty list is returned as it is.
        if (name.metaType().id() != QMetaType::QString)
            throw vx::FormatError(QStringLiteral("the user list holds a value that is not a text"));
        names << name.toString();
    }
    co_return names;
}

// The user is taken by value, since the coroutine may wait for the lock before it reads the name.
QCoro::Task<int> workReportDownloadReports(QString user)
{
    // Taken before the request and held until the coroutine ends, so the fetch and the replacement
    // happen under one lock.
    const vx::data::TableLock lock = co_await vx::data::lockTable(QStringLiteral("baocao"));
    const QByteArray body = co_await planFetchRows(
        user.toLower(), QStringLiteral("Exception: Failed to load reports"));
    QByteArray list;
    try {
        list = vx::data::listReply(body);
    } catch (const vx::FormatError &e) {
        throw vx::FormatError(
            QStringLiteral("Danh sách báo cáo không đúng định dạng."), e.detail());
    }
    // Every element is read before the table is touched; the reports carry no
    // key, so a list none of whose elements holds a report field keeps them.
    std::vector<vx::data::TableRows> tables;
    tables.push_back(
        vx::data::tableRowsFromReply<vx::data::BaocaoModel>(list, QStringLiteral("baocao"), {}));
    // Counted before the move, after which the contents of tables can no longer be relied on.
    const int count = int(tables.front().rowCount());
    co_await vx::data::replaceTables(std::move(tables));
    co_return count;
}

QCoro::Task<vx::data::BaocaoModel> workReportSubmit(
    const vx::RunningWrite &, WorkReportFields fields, std::optional<QString> photoPath)
{
    std::optional<WorkReportPhoto> photo;
    // The photo is read first, so an unreadable file fails before a token is made or anything is
    // sent.
    if (photoPath) {
        QFile file(*photoPath);
        if (!file.open(QIODevice::ReadOnly))
            throw vx::Error(
                QStringLiteral("Không đọc được ảnh ") + QFileInfo(*photoPath).fileName());
        photo = WorkReportPhoto { QFileInfo(*photoPath).fileName(), file.readAll() };
    }
    qCInfo(lcWorkReport).noquote() << "Submitting report with fields:";
    for (const auto &[key, value] : fields)
        qCInfo(lcWorkReport).noquote() << key + QStringLiteral(": ") + value;

    // Twelve random bytes give 24 hex digits, which makes a clash with the photo's bytes very
    // unlikely.
    const QByteArray boundary = "----vxworkreport" + vx::RandomSource::current().bytes(12).toHex();
    const HttpClientAuthentication::TokenResult token
        = co_await HttpClientAuthentication::generateToken();
    vx::http::Request request;
    request.method = "POST";
    request.url = vx::backendUrl("/baocaocongviec");
    // The boundary named here must be the one used in the body, and the timestamp must come from
    // the same result as the token.
    request.headers = { { "Content-Type", "multipart/form-data; boundary=" + boundary },
        { "Authorization", "Bearer " + token.token.toUtf8() },
        { "X-Timestamp", token.timestamp.toUtf8() } };
    request.body = workReportFormBody(boundary, fields, photo);
    // A large photo on a slow connection can take long, so no time limit cuts the upload short.
    request.timeout = vx::http::NoTimeout;
    const vx::http::Response response = co_await vx::http::send(std::move(request));
    qCInfo(lcWorkReport).noquote() << "Server response: " + response.text();
    if (response.status != 200)
        throw vx::HttpError(response.status, response.body,
            QStringLiteral("Exception: Failed to submit report: ")
                + QString::number(response.status));
    // The server has already answered 200 here, so an error from this point on does not mean that
    // the report was refused. The model returned is built from the reply, not from the fields
    // sent.
    const QVariant decoded = vx::json::decode(response.body);
    if (decoded.metaType().id() != QMetaType::QVariantMap)
        throw vx::FormatError(QStringLiteral("Máy chủ trả về báo cáo không đúng định dạng."),
            QStringLiteral("the stored report is not a JSON object"));
    co_return vx::data::BaocaoModel::fromMap(decoded.toMap());
}

// The body is taken by value and lives in the coroutine across the wait; running is only a
// reference, so the caller must keep it alive until this finishes.
QCoro::Task<> workReportSubmitAppointment(
    const vx::RunningWrite &running, nlohmann::ordered_json body)
{
    qCInfo(lcWorkReport).noquote() << "Submitting task with data:";
    for (const auto &[key, value] : body.items())
        qCInfo(lcWorkReport).noquote() << QString::fromStdString(key) + QStringLiteral(": ")
                + QString::fromStdString(value.get<std::string>());
    const vx::http::Response response = co_await planSubmit(running, body);
    qCInfo(lcWorkReport).noquote() << "Server response for task: " + response.text();
    // The message says that the report was sent but the appointment failed, so this belongs after
    // a successful workReportSubmit().
    if (response.status != 200)
        throw vx::HttpError(response.status, response.body,
            QStringLiteral("Exception: Báo cáo đã gửi nhưng lỗi tạo hẹn: ")
                + QString::number(response.status));
}

} // namespace vx::planning
