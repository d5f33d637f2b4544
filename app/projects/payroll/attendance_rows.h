#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariantMap>

#include "projects/payroll/summary_rules.h"

namespace vx::payroll {

// A chamcongcn row as the summary rules read it: the 18 columns as texts,
// empty ones filled (Gio with `now`, NguoiDung with the user, BoPhan and
// MaBP with the project, CongThuongChu "Ro", the number columns "0").
DailyRow toDailyRow(const QVariantMap &row, const QString &username, const QString &project,
    const QTime &now);

// The rows of one project and month ("yyyy-MM"), ordered by MaNV then Ngay.
QCoro::Task<QList<DailyRow>> loadAttendanceRows(QString project, QString month, QString username);

// The months present in chamcongcn, newest first, with `currentMonth` added
// in its place when it is missing (first, unless later months have rows).
QCoro::Task<QStringList> loadAttendanceMonths(QString currentMonth);

// The projects of chamcongcn joined to `remote`, without duplicates, ascending.
QCoro::Task<QStringList> mergeLocalProjects(QStringList remote);

} // namespace vx::payroll
