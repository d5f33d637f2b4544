#pragma once

// The monthly attendance workbook: the result sheet of every exported user's
// day figures and copies of three downloaded lists.

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

#include "attendance/chamcongthang_data.h"

namespace vx::attendance {

// The late fee of one day's lateness (minutes).
double lateFee(double lateness);

// "attendance_data_<month>_<branch>.xlsx"; characters that would make a
// folder of the branch become "_".
QString monthlyWorkbookName(const QString &month, const QString &branch);
QString monthlyShareText(const QString &month, const QString &branch);

// The seven rows of one exported user, day values indexed by day - 1.
struct MonthUserRows {
    QString user;
    MonthUser info;
    std::vector<double> chamCong, vangNghi, tangCa, diMuon, fee, soPhep, tongCong;
};

// Every figure of the result sheet from one pass over each list: the users
// of the downloads that the lookup knows (check-ins first, then requests, in
// order of first appearance), and for each the values the calculations give
// for each day of the month, first matches first as they do.
class MonthDayIndex {
public:
    // `month` is "yyyy-MM"; an unreadable month throws vx::Error.
    MonthDayIndex(const MonthlyAttendanceData &data, const MonthUserLookup &lookup,
        const QString &month);

    int days() const { return int(m_dates.size()); }
    QDate date(int day) const { return m_dates[size_t(day - 1)]; }
    const std::vector<MonthUserRows> &users() const { return m_users; }

private:
    std::vector<QDate> m_dates;
    std::vector<MonthUserRows> m_users;
};

// Builds and writes the workbook to `path` (replacing a file there).
// `diagnosticsSetting` names the user whose figures go to the console when
// exported; else the last exported user. Throws vx::Error on any failure.
void writeMonthlyWorkbook(const MonthlyAttendanceData &data, const QString &month,
    const QString &path, const QString &diagnosticsSetting = {});

} // namespace vx::attendance
