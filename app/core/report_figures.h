#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

namespace vx {

// One slice of a category breakdown: a name and how many rows carry it.
struct CategoryEntry {
    QString name;
    int value = 0;

    bool operator==(const CategoryEntry &) const = default;
};

// Reports and issues of one stored Ngay text.
struct DailyReportEntry {
    QString date;
    int reports = 0;
    int issues = 0;

    bool operator==(const DailyReportEntry &) const = default;
};

// Reports and issues of one department (BoPhan text).
struct DepartmentPerformance {
    QString name;
    int total = 0;
    int issues = 0;
    // 1 − issues ÷ total.
    double successRate = 1.0;

    bool operator==(const DepartmentPerformance &) const = default;
};

// Figures over a list of field reports (rows of taskhistory as column maps).
// Every figure is a plain pass over the rows, computed when asked; dashboards
// that need more figures derive from this class.
class ReportFigures {
public:
    ReportFigures() = default;
    explicit ReportFigures(QList<QVariantMap> rows)
        : m_rows(std::move(rows))
    {
    }
    virtual ~ReportFigures() = default;

    // The check mark of a passed check: U+2714 followed by U+FE0F.
    static QString checkMark();
    // Anything but exactly the check mark (missing, empty, a bare U+2714 too).
    static bool isIssue(const QVariantMap &row);
    // An issue whose GiaiPhap is present and not blank after trimming.
    static bool isSolved(const QVariantMap &row);
    // The category name of a row whose topic is missing.
    static QString otherCategory() { return QStringLiteral("Khác"); }
    static QString solvedName() { return QStringLiteral("Đã giải quyết"); }
    static QString unsolvedName() { return QStringLiteral("Chưa giải quyết"); }

    // value ÷ total × 100 with one decimal, halves away from zero, and "%";
    // "0.0%" when total is 0.
    static QString percentText(int value, int total);

    const QList<QVariantMap> &rows() const { return m_rows; }

    int totalReports() const { return int(m_rows.size()); }
    // Distinct BoPhan texts; rows without one are not a project.
    int uniqueProjects() const;
    int issuesCount() const;
    QList<QVariantMap> issues() const;
    // The first `limit` issues in the rows' order.
    QList<QVariantMap> recentIssues(int limit = 5) const;

    // Counts per PhanLoai in order of first appearance ("Khác" for a missing
    // topic; an empty text is a topic of its own).
    QList<CategoryEntry> phanLoaiStats() const;
    QList<CategoryEntry> issuePhanLoaiStats() const;
    // Always two entries: solved, then unsolved.
    QList<CategoryEntry> issueResolutionStats() const;

    // Solved issues ÷ issues; 0 without issues.
    double issueResolutionRate() const;
    // Per stored Ngay text (two texts of one day stay two entries), sorted by
    // the texts' code units.
    QList<DailyReportEntry> dailyReportStats() const;
    // Per BoPhan text (a missing one counts as ""), largest total first;
    // equal totals keep the order in which they were first met.
    QList<DepartmentPerformance> projectPerformanceStats() const;
    // Solved issues of the rows whose BoPhan text is `department`.
    int solvedCount(const QString &department) const;

protected:
    static QList<CategoryEntry> countByTopic(const QList<QVariantMap> &rows);
    static QString departmentOf(const QVariantMap &row);

    QList<QVariantMap> m_rows;
};

} // namespace vx
