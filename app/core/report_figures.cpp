/*
 * Turns report rows into counts, rates and grouped statistics, computed afresh from the held rows
 * on each call. One test on KetQua decides whether a row is an issue, and the solved test builds
 * on it, so the totals, rates and breakdowns agree with each other. The grouped figures share one
 * technique: a hash maps a text to its entry's position in the output list, which keeps first-seen
 * order unless a sort follows. Nothing here alters the rows, so the figures can be asked for in
 * any order.
 */
#include "core/report_figures.h"

#include <QSet>
#include <algorithm>

namespace vx {
namespace {

// Checks the stored type, not convertibility: a number is not text here, though toString() would
// give one.
bool reportValueIsText(const QVariant &value)
{
    return value.isValid() && !value.isNull() && value.metaType().id() == QMetaType::QString;
}

} // namespace

QString ReportFigures::checkMark()
{
    return QString::fromUtf16(u"\u2714\uFE0F");
}

bool ReportFigures::isIssue(const QVariantMap &row)
{
    const QVariant mark = row.value(QStringLiteral("KetQua"));
    return !(reportValueIsText(mark) && mark.toString() == checkMark());
}

bool ReportFigures::isSolved(const QVariantMap &row)
{
    // A passed row is never solved, even with a solution filled in, so solved issues cannot
    // outnumber issues.
    if (!isIssue(row))
        return false;
    const QVariant solution = row.value(QStringLiteral("GiaiPhap"));
    return reportValueIsText(solution) && !solution.toString().trimmed().isEmpty();
}

QString ReportFigures::percentText(int value, int total)
{
    if (total <= 0)
        return QStringLiteral("0.0%");
    // Tenths of a percent, rounded in whole numbers so 37.5 and 12.25 never
    // drift through binary fractions.
    const qint64 numerator = qint64(value) * 1000;
    // Adding half the divisor before dividing rounds halves up: 1 of 16 gives (2000 + 16) / 32 =
    // 63 tenths, so 6.25 becomes "6.3%". Working on the magnitude makes negative values round the
    // same way.
    const qint64 magnitude = (2 * std::abs(numerator) + total) / (2 * qint64(total));
    const qint64 tenths = numerator < 0 ? -magnitude : magnitude;
    // Kept apart from the digits because -5 tenths divided by 10 is 0, which would lose the minus
    // of "-0.5%".
    const QString sign = tenths < 0 ? QStringLiteral("-") : QString();
    return QStringLiteral("%1%2.%3%")
        .arg(sign)
        .arg(std::abs(tenths) / 10)
        .arg(std::abs(tenths) % 10);
}

int ReportFigures::uniqueProjects() const
{
    QSet<QString> projects;
    for (const QVariantMap &row : m_rows) {
        const QVariant project = row.value(QStringLiteral("BoPhan"));
        // Stricter than departmentOf(): a value of another type is skipped here but still forms a
        // group in projectPerformanceStats().
        if (reportValueIsText(project))
            projects.insert(project.toString());
    }
    return int(projects.size());
}

int ReportFigures::issuesCount() const
{
    int count = 0;
    for (const QVariantMap &row : m_rows)
        count += isIssue(row) ? 1 : 0;
    return count;
}

QList<QVariantMap> ReportFigures::issues() const
{
    QList<QVariantMap> out;
    for (const QVariantMap &row : m_rows)
        if (isIssue(row))
            out << row;
    return out;
}

QList<QVariantMap> ReportFigures::recentIssues(int limit) const
{
    QList<QVariantMap> out;
    for (const QVariantMap &row : m_rows) {
        // Tested before appending, so a limit of zero or less gives an empty list.
        if (out.size() >= limit)
            break;
        if (isIssue(row))
            out << row;
    }
    return out;
}

QList<CategoryEntry> ReportFigures::countByTopic(const QList<QVariantMap> &rows)
{
    QList<CategoryEntry> out;
    // Holds positions rather than pointers, which stay valid when the growing list reallocates.
    QHash<QString, qsizetype> index;
    for (const QVariantMap &row : rows) {
        const QVariant topic = row.value(QStringLiteral("PhanLoai"));
        const QString name
            = topic.isValid() && !topic.isNull() ? topic.toString() : otherCategory();
        const auto found = index.constFind(name);
        if (found != index.cend()) {
            ++out[*found].value;
        } else {
            index.insert(name, out.size());
            out.append({ name, 1 });
        }
    }
    return out;
}

QList<CategoryEntry> ReportFigures::phanLoaiStats() const
{
    return countByTopic(m_rows);
}

QList<CategoryEntry> ReportFigures::issuePhanLoaiStats() const
{
    return countByTopic(issues());
}

QList<CategoryEntry> ReportFigures::issueResolutionStats() const
{
    int solved = 0;
    int unsolved = 0;
    for (const QVariantMap &row : m_rows) {
        if (!isIssue(row))
            continue;
        if (isSolved(row))
            ++solved;
        else
            ++unsolved;
    }
    return { { solvedName(), solved }, { unsolvedName(), unsolved } };
}

double ReportFigures::issueResolutionRate() const
{
    int issues = 0;
    int solved = 0;
    for (const QVariantMap &row : m_rows) {
        if (!isIssue(row))
            continue;
        ++issues;
        solved += isSolved(row) ? 1 : 0;
    }
    // Without issues the division would be 0 / 0, which is NaN.
    return issues == 0 ? 0.0 : double(solved) / double(issues);
}

QString ReportFigures::departmentOf(const QVariantMap &row)
{
    const QVariant department = row.value(QStringLiteral("BoPhan"));
    return department.isValid() && !department.isNull() ? department.toString() : QString();
}

QList<DailyReportEntry> ReportFigures::dailyReportStats() const
{
    QList<DailyReportEntry> out;
    QHash<QString, qsizetype> index;
    for (const QVariantMap &row : m_rows) {
        const QVariant day = row.value(QStringLiteral("Ngay"));
        const QString text = day.isValid() && !day.isNull() ? day.toString() : QString();
        auto found = index.constFind(text);
        if (found == index.cend()) {
            // The size before the append is the position the new entry is about to take, so the
            // insert must come first.
            found = index.insert(text, out.size());
            out.append({ text, 0, 0 });
        }
        DailyReportEntry &entry = out[*found];
        ++entry.reports;
        entry.issues += isIssue(row) ? 1 : 0;
    }
    // QString's operator< compares UTF-16 code units, without locale.
    std::sort(out.begin(), out.end(),
        [](const DailyReportEntry &a, const DailyReportEntry &b) { return a.date < b.date; });
    return out;
}

QList<DepartmentPerformance> ReportFigures::projectPerformanceStats() const
{
    QList<DepartmentPerformance> out;
    QHash<QString, qsizetype> index;
    for (const QVariantMap &row : m_rows) {
        const QString name = departmentOf(row);
        auto found = index.constFind(name);
        if (found == index.cend()) {
            found = index.insert(name, out.size());
            out.append({ name, 0, 0, 1.0 });
        }
        DepartmentPerformance &entry = out[*found];
        ++entry.total;
        entry.issues += isIssue(row) ? 1 : 0;
    }
    // An entry exists only because a row created it, so total is at least 1. With 4 reports and 1
    // issue the rate is 0.75.
    for (DepartmentPerformance &entry : out)
        entry.successRate = 1.0 - double(entry.issues) / double(entry.total);
    std::stable_sort(
        out.begin(), out.end(), [](const DepartmentPerformance &a, const DepartmentPerformance &b) {
            return a.total > b.total;
        });
    return out;
}

int ReportFigures::solvedCount(const QString &department) const
{
    int count = 0;
    // An empty department matches the rows without a BoPhan too, as in projectPerformanceStats().
    for (const QVariantMap &row : m_rows)
        count += departmentOf(row) == department && isSolved(row) ? 1 : 0;
    return count;
}

} // namespace vx
