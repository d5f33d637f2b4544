#pragma once

// The work plans' rules, apart from their screens: which rows are plans, the
// day a plan belongs to, who sees it in which tab, the shared tab's filters,
// the department's templates and default recipients, and the body of a new plan.

#include <QColor>
#include <QDate>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

#include "data/models/reports_models.h"

namespace vx::planning {

using Plan = vx::data::BaocaoModel;

// "Nhom" of a plan row; every other row of the answer is skipped.
inline const QString PlanGroupName = QStringLiteral("Kế hoạch");
inline const QString PlanApproved = QStringLiteral("Đồng ý");
inline const QString PlanRejected = QStringLiteral("Từ chối");
inline const QString PlanWaiting = QStringLiteral("Chưa duyệt");
inline const QString PlanUnplanned = QStringLiteral("Có");
inline const QString PlanPlanned = QStringLiteral("Không");
// The department the department plan always plans for.
inline const QString PlanDepartmentCode = QStringLiteral("VX-DV");
// The preference the work-report screen keeps its downloaded user names in.
inline constexpr auto PlanUserListPref = "userList";
// Setting: department code -> the user name(s) every new plan is shared with.
inline constexpr auto PlanShareSetting = "plan_share_recipients";

// The object of a JSON resource file; empty when it cannot be read.
QJsonObject jsonResourceObject(const QString &path);
// A JSON text or list of texts as a list (empty texts and non-texts left out).
QStringList jsonTextsOf(const QJsonValue &value);

QStringList planTimeSlots();
// The department's task templates (an empty list for no code or an unknown one).
QStringList planTemplates(const std::optional<QString> &departmentCode);
// The setting's recipients for the code, compared exactly; none otherwise.
QStringList planDefaultRecipients(const std::optional<QString> &departmentCode);

// The plans of a "/userbaocao/" answer, in answer order. Throws FormatError
// when the body is not a JSON array.
QList<Plan> planReadAnswer(const QByteArray &body);

// The calendar day of a plan: year, month and day of "Ngay" in its own time
// spec, so a midnight sent in UTC keeps its date whatever the local zone.
QDate planDay(const Plan &plan);
QMap<QDate, QList<Plan>> planByDay(const QList<Plan> &plans);
// The Monday of the week of `day`.
QDate planWeekMonday(QDate day);

// One piece of "ChiaSe", split at ",", equals the user exactly.
bool planSharedWith(const Plan &plan, const QString &user);
// "Của tôi" (mine) or "Được chia sẻ", newest "Ngay" first.
QList<Plan> planSelection(const QList<Plan> &plans, const QString &user, bool mine);
// Distinct authors in order of first appearance.
QStringList planAuthors(const QList<Plan> &plans);

struct PlanFilter {
    std::optional<QString> author;
    std::optional<QDate> start;
    std::optional<QDate> end;
};
QList<Plan> planFiltered(const QList<Plan> &plans, const PlanFilter &filter);
// The same choice as the positions in `plans` of the plans kept.
QList<int> planFilteredRows(const QList<Plan> &plans, const PlanFilter &filter);
// "Chọn ngày", or "dd/MM - dd/MM" once both ends are set.
QString planRangeText(const PlanFilter &filter);

// Rows of the shared tab: approved green, rejected red, anything else none.
QColor planStatusTint(const QString &xetDuyet);
// An unplanned item waiting for a decision.
bool planNeedsDecision(const Plan &plan);

// "Thêm": a dash line at the end of the detail text.
QString planAppendTemplate(const QString &detail, const QString &templateText);

struct PlanDraft {
    QDate day; // invalid: the current local time is sent instead
    std::optional<QString> project;
    QString timeSlot = QStringLiteral("Sáng");
    QString detail;
    QStringList share;
    QString phatSinh = PlanPlanned;
};
// The "/submitplan" body of a plan (new or edited), its nine keys in the
// backend's order.
nlohmann::ordered_json planBody(const PlanDraft &draft, const QString &user);

} // namespace vx::planning
