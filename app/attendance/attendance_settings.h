#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The attendance module's staff lists. They are deployment data, read from
// the settings file (README, settings table); nothing here names a person.
namespace vx::attendance {

namespace setting {
// Object: department or service-team code -> the approver's user name.
inline constexpr auto Approvers = "attendance_approvers";
// Text: the approver of a submission that finds none at all.
inline constexpr auto DefaultApprover = "attendance_default_approver";
// Text: the request screens' approver when no code matches and none was handed down.
inline constexpr auto FallbackApprover = "attendance_fallback_approver";
// Texts: the second-level approvers of the request screens (first group, general).
inline constexpr auto SecondLevelApproverFirstGroup = "attendance_second_level_approver_first_group";
inline constexpr auto SecondLevelApprover = "attendance_second_level_approver";
// Lists of user names of the hub's two extra buttons.
inline constexpr auto DriverManagerUsers = "driverManagerUsers";
inline constexpr auto MonthlySummaryUsers = "monthlySummaryUsers";
// Object: manager's user name -> ordered list of drivers' user names.
inline constexpr auto DriversByManager = "driversByManager";
// Object: user name -> list of branch codes; list: users who may choose every branch.
inline constexpr auto BranchAccessByUser = "branchAccessByUser";
inline constexpr auto AllBranchUsers = "allBranchUsers";
// Text: the user whose monthly calculations write diagnostics to the console.
inline constexpr auto DiagnosticsUser = "attendance_diagnostics_user";
// Text: the year from whose March on the backend holds the monthly data.
inline constexpr auto MonthlyDataFromYear = "attendance_monthly_data_from_year";
} // namespace setting

// The approver of the entry whose code equals `role` exactly (case and blanks
// count), or none.
std::optional<QString> approverOf(const QString &role);
// Whether `username` approves at least one entry of the table.
bool isApprover(const QString &username);
// The default approver; empty when the deployment sets none.
QString defaultApprover();
// Whether the table holds `code` as a code.
bool hasCode(const QString &code);

} // namespace vx::attendance
