#pragma once

// The manager's statistics export: the seven-sheet workbook over the local
// tables and the one- or two-page PDF of the dashboard's figures.

#include <QByteArray>
#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/report_figures.h"
#include "projects/manager/manager_daily.h"

class QIODevice;

namespace vx::manager {

// ISO 8601 week of a day: week-based year, "-W", two-digit week (2024-W18).
QString weekNumber(const QDate &day);
// Year, "-", two-digit month (2024-05).
QString monthYear(const QDate &day);

struct ExportPeriod {
    QString dateRange;
    QString startDate;
    QString endDate;
    bool operator==(const ExportPeriod &) const = default;
};
// Weeks from the Monday on or before each cursor, cut at the end day.
QList<ExportPeriod> weeklyPeriods(const QString &start, const QString &end);
// Months from the first day of each cursor's month, cut at the end day.
QList<ExportPeriod> monthlyPeriods(const QString &start, const QString &end);

struct ExportChoice {
    std::optional<QString> startDate;
    std::optional<QString> endDate;
    DepartmentChoice department;
};

// "BaoCaoTongHop_<start>_<end>_<yyyyMMdd_HHmmss>.xlsx".
QString workbookName(const ExportChoice &choice, const QDateTime &now);
// "bao_cao_<start>_<end>.pdf".
QString pdfName(const ExportChoice &choice);

// Writes the workbook to `path`; throws when the dates are unset, a read or
// the writing fails.
QCoro::Task<> writeStatisticsWorkbook(ExportChoice choice, QString path);

// What the PDF shows: the dashboard's figures and its pies' pictures (PNG,
// empty when there is none).
struct StatisticsReport {
    QDateTime now;
    QString userName;
    ExportChoice choice;
    QStringList departments; // without "Tất cả"
    int totalReports = 0;
    int uniqueProjects = 0;
    int issuesCount = 0;
    QList<CategoryEntry> phanLoaiStats;
    QList<CategoryEntry> issueResolutionStats;
    QList<CategoryEntry> issuePhanLoaiStats;
    QByteArray phanLoaiChart;
    QByteArray issueResolutionChart;
    QByteArray issueTypeChart;
};

// Draws the report on A4 pages into the device; throws vx::Error when the
// font or the logo cannot be read or the PDF cannot be written.
void writeStatisticsPdf(const StatisticsReport &report, QIODevice *device);

} // namespace vx::manager
