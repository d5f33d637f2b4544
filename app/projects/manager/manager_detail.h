#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QPair>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/running_writes.h"

// The reads and the two requests of the manager's detail view. A department
// of none means every department ("Tất cả"). Rows carry no entry for a NULL
// column: a missing value and an absent one read alike.
namespace vx::manager {

inline constexpr auto SupervisorsPath = "/gsbp/";
inline constexpr auto NewInteractionPath = "/tuongtacmoi";

// Every stafflist row in table order, each with ProjectName (the projectlist
// name of its BoPhan code) when there is one; of one department when given.
QCoro::Task<QList<QVariantMap>> loadDetailStaff(std::optional<QString> department);
// Every staffbio row, in table order.
QCoro::Task<QList<QVariantMap>> loadDetailProfiles();
// The day's task reports (none for an unset day), newest first, each with
// StaffName, StaffCode (the profile whose UID is NguoiDung) and ProjectName.
QCoro::Task<QList<QVariantMap>> loadDetailReports(
    std::optional<QString> day, std::optional<QString> department);
// A worker's latest vthistory row at a project, or none.
QCoro::Task<std::optional<QVariantMap>> loadLatestPosition(QString maNV, QString boPhan);
// The latest vthistory row of every worker and project at once (of one
// department when given), keyed by (NhanVien, BoPhan): for each key the row
// loadLatestPosition gives, from one read of the table.
using LatestPositions = QHash<QPair<QString, QString>, QVariantMap>;
QCoro::Task<LatestPositions> loadLatestPositions(std::optional<QString> department);
// The day's interactions (none for an unset day), newest first.
QCoro::Task<QList<QVariantMap>> loadDetailInteractions(
    std::optional<QString> day, std::optional<QString> department);

// The supervisors of a department (GET /gsbp/ + the department as one
// encoded segment). None when the backend answers other than 200; throws on
// a network failure or a body that is not a JSON array.
QCoro::Task<std::optional<QStringList>> fetchSupervisors(QString baseUrl, QString department);

struct NewInteraction {
    QString ngay; // yyyy-MM-dd
    QString gio; // HH:mm
    QString nguoiDung;
    QString boPhan;
    QString noiDung;
    QString chuDe;
    QString giamSat;
};
// The interaction as the backend's ordered object, PhanLoai "ready".
nlohmann::ordered_json interactionJson(const NewInteraction &interaction);
// POST /tuongtacmoi: the object's JSON text sent as a JSON string. A status
// other than 200 throws HttpError "Exception: Failed to add interaction: <body>".
// The caller holds the running write of the save.
QCoro::Task<> postInteraction(const RunningWrite &, QString baseUrl, NewInteraction interaction);

} // namespace vx::manager
