#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include "core/report_figures.h"
#include "ui/chart_models.h"

namespace vx::director {

// The director analytics' charts: what each draws of the report figures.

inline constexpr auto TopicChartTitle = "Chủ đề báo cáo";
inline constexpr auto ResolutionChartTitle = "Tỉ lệ vấn đề được giải quyết";
inline constexpr auto IssueTopicChartTitle = "Phân loại vấn đề";
inline constexpr auto DailyChartTitle = "Báo cáo theo ngày";
inline constexpr auto PerformanceChartTitle = "Hiệu suất theo bộ phận";
inline constexpr int DailyChartDays = 30;
inline constexpr int DailyLabelEvery = 5;
inline constexpr int PerformanceGroups = 10;

// The pie's palette, chosen by its title.
QList<QColor> piePalette(const QString &title);
const QColor &reportsLineColour();
const QColor &issuesLineColour();
const QColor &totalBarColour();
const QColor &issuesBarColour();

vx::ui::PieChartModel pieChartModel(
    const QString &title, const QList<vx::CategoryEntry> &series, const QString &chartKey);
// The last 30 days at x = 0…n−1, labels "MM/dd" under every fifth position.
vx::ui::LineChartModel lineChartModel(const QList<vx::DailyReportEntry> &series);
// The first 10 departments: total and issues side by side.
vx::ui::BarChartModel barChartModel(const QList<vx::DepartmentPerformance> &series);
// "MM/dd" of a stored Ngay text ("" when it holds no day).
QString monthDayText(const QString &ngay);

// The cards; an empty series gives an empty placeholder of no size.
QWidget *buildPieChart(const QString &title, const QList<vx::CategoryEntry> &series,
    const QString &chartKey, QWidget *parent = nullptr);
QWidget *buildLineChart(const QList<vx::DailyReportEntry> &series, QWidget *parent = nullptr);
QWidget *buildBarChart(const QList<vx::DepartmentPerformance> &series, QWidget *parent = nullptr);
QWidget *buildLegendItem(const QColor &colour, const QString &label, QWidget *parent = nullptr);

} // namespace vx::director
