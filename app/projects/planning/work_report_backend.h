#pragma once

// The work reports' backend side: the user list and report download into
// the local table, and the sending of a new report (a multipart form) with
// its optional follow-up appointment.

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QLoggingCategory>
#include <QPair>
#include <QString>
#include <QStringList>
#include <array>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/running_writes.h"
#include "data/models/reports_models.h"
#include "platform/file_picker.h"

Q_DECLARE_LOGGING_CATEGORY(lcWorkReport)

namespace vx::planning {

inline constexpr int WorkReportBoxCount = 12;
// "Nhom" of a work report; plan rows share the table with another group.
inline const QString WorkReportGroupName = QStringLiteral("Báo cáo");

// The report a user is writing, kept by the screen between openings of the
// dialog and emptied only once it was sent.
struct WorkReportDraft {
    std::optional<QString> project;
    std::optional<QString> topic;
    QStringList share;
    // The picked picture; a copy the picker made goes with the last draft
    // holding it (sent, replaced, removed, or the screen gone).
    std::optional<vx::platform::PickedImage> photo;
    std::array<QString, WorkReportBoxCount> boxes;
    // A send is running; it outlives the dialog that started it, so a dialog
    // opened meanwhile must not post the same draft again.
    bool sending = false;

    // After a send: no project, topic, share or photo, every box empty.
    void clear();
};

// The form keys of the twelve boxes, in form order.
const std::array<const char *, WorkReportBoxCount> &workReportBoxKeys();
// A box's text as sent: trimmed, "." when nothing is left.
QString workReportBoxValue(const QString &text);

using WorkReportFields = QList<QPair<QString, QString>>;
// The 22 text fields of the report form, in order; `now` is local time.
WorkReportFields workReportFields(
    const WorkReportDraft &draft, const QString &user, const QString &uid, const QDateTime &now);

struct WorkReportPhoto {
    QString fileName;
    QByteArray bytes;
};
// The multipart body: the text fields, then the photo as "image" when given.
QByteArray workReportFormBody(const QByteArray &boundary, const WorkReportFields &fields,
    const std::optional<WorkReportPhoto> &photo);

// The follow-up appointment: an unplanned all-day plan for `day`.
struct WorkReportAppointment {
    QString uid;
    QDate day;
    QString content; // as typed
};
nlohmann::ordered_json workReportAppointmentBody(const WorkReportAppointment &appointment,
    const WorkReportDraft &draft, const QString &user, const QString &gio);

// GET /userlist: every user name. Status other than 200 throws HttpError
// "Exception: Failed to load user list"; a body that is not a list of texts
// throws FormatError.
QCoro::Task<QStringList> workReportFetchUserList();
// GET /userbaocao/<user>, every object converted, then table baocao replaced
// in one transaction: on any failure the table keeps its rows. Status other
// than 200 throws HttpError "Exception: Failed to load reports". Returns the
// number of rows stored.
QCoro::Task<int> workReportDownloadReports(QString user);

// POST /baocaocongviec with both authentication headers from one token; the
// stored report of the reply. Status other than 200 throws HttpError
// "Exception: Failed to submit report: <status>"; a reply that is not a JSON
// object throws FormatError; an unreadable photo file throws vx::Error.
// Both take the running write of the report's whole send.
QCoro::Task<vx::data::BaocaoModel> workReportSubmit(
    const vx::RunningWrite &, WorkReportFields fields, std::optional<QString> photoPath);
// POST /submitplan with the appointment; status other than 200 throws
// HttpError "Exception: Báo cáo đã gửi nhưng lỗi tạo hẹn: <status>".
QCoro::Task<> workReportSubmitAppointment(const vx::RunningWrite &, nlohmann::ordered_json body);

} // namespace vx::planning
