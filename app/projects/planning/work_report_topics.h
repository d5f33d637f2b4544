#pragma once

// The work-report screen's fixed lists and rules: the topics each department
// reports on, the icon shown before a topic, the department's default share
// recipients (a setting) and the rows of its two tabs.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "data/models/reports_models.h"

namespace vx::planning {

// The department whose topics a missing or unknown code gets.
inline const QString WorkReportFallbackCode = QStringLiteral("VX-DV");
// The topic that shows the assessment boxes in the report dialog.
inline const QString WorkReportInspectionTopic = QStringLiteral("Kiểm tra dự án");
// Setting: department code -> the user name(s) a new work report starts shared with.
inline constexpr auto WorkReportShareSetting = "work_report_share_recipients";

// The topics of the code, else those of VX-DV (also for no code).
QStringList workReportTopics(const std::optional<QString> &departmentCode);
// The department codes that have a list of their own.
QStringList workReportTopicCodes();
// The icon before a topic: "📄" for a topic without one.
QString workReportTopicIcon(const QString &topic);
// The number of topics that have an icon of their own.
int workReportIconCount();
// The setting's recipients for the code, compared exactly; none for no code
// or another code.
QStringList workReportDefaultRecipients(const std::optional<QString> &departmentCode);

// The work reports (group "Báo cáo") of a tab: "Của tôi" the user's own,
// otherwise the others' whose "ChiaSe" names the user exactly; newest "Ngay"
// first, then the later "Gio" (as text).
QList<vx::data::BaocaoModel> workReportRows(
    const QList<vx::data::BaocaoModel> &reports, const QString &user, bool mine);

} // namespace vx::planning
