#pragma once

// Day-by-day figures of the manager's views over the local tables: the day
// list of a range, the reports per day and department, and the staffing
// grid (one status text per position and day). The daily summary view and
// the statistics workbook both read them.

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace vx::manager {

// The department choice of the manager's views: "Tất cả" for every
// department, a BoPhan, or unset (nothing matches).
using DepartmentChoice = std::optional<QString>;

// Every day from start to end, both included, as "yyyy-MM-dd"; none when
// either is unset or unreadable, or start is after end.
QStringList dayList(const std::optional<QString> &start, const std::optional<QString> &end);

// TrangThai and PhuongAn, those present and not empty, joined by " / ";
// then " + " and HoTro when HoTro is present and not empty.
QString formatStatus(const QVariant &trangThai, const QVariant &phuongAn, const QVariant &hoTro);

// The word of a report's result mark: "Đạt", "Không làm", "Chưa tốt", any
// other value unchanged, "" when missing.
QString formatKetQua(const QVariant &ketQua);

struct DailyReportRow {
    QString date;
    QVariant boPhan;
    int reportCount = 0;
    // Present marks other than "✔️"; of those, the ones without a solution.
    int issueCount = 0;
    int unresolvedCount = 0;
};

// Reports of the range grouped by day and BoPhan: day descending, then BoPhan.
QCoro::Task<QList<DailyReportRow>> loadDailyReports(
    std::optional<QString> start, std::optional<QString> end, DepartmentChoice department);

struct StaffingRow {
    QVariant boPhan;
    QVariant viTri;
    // One text per day of the day list: the status of the day's latest
    // record, else the text of the nearest earlier day ("" before the first).
    QStringList statuses;
};

// Every BoPhan and ViTri pair with records in the range, ordered by BoPhan
// then ViTri, folded from one ordered read of vthistory.
QCoro::Task<QList<StaffingRow>> loadStaffingGrid(
    std::optional<QString> start, std::optional<QString> end, DepartmentChoice department);

} // namespace vx::manager
