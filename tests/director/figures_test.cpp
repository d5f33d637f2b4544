/*
 * Checks the figures that ReportFigures works out from a list of report rows, with no database or
 * window involved. Each row is a QVariantMap keyed by column name, built by a small helper and
 * handed to the constructor; the tests then compare totals, rates and the topic, day and
 * department lists with values counted by hand. Whether a row is an issue hangs on KetQua, and
 * whether that issue is solved hangs on GiaiPhap. The order of entries in a list is part of what
 * is compared.
 */
#include <gtest/gtest.h>

#include <QVariantMap>

#include "core/report_figures.h"

using vx::CategoryEntry;
using vx::DailyReportEntry;
using vx::DepartmentPerformance;
using vx::ReportFigures;

namespace {

// U+2714 followed by the variation selector U+FE0F, written as escapes so that the selector can be
// seen. The mark without it counts as an issue.
const QString Check = QString::fromUtf16(u"\u2714\uFE0F");

// A report row; a null QVariant stands for a NULL column, an absent key too.
QVariantMap report(const QVariant &mark, const QVariant &solution = QVariant(),
    const QVariant &topic = QStringLiteral("T"), const QVariant &department = QStringLiteral("A"),
    const QString &day = QStringLiteral("2024-05-01T00:00:00.000"))
{
    // UID and Ngay are in every row; the other four keys are inserted only for a valid QVariant.
    // An empty string is valid and gets its key, so a test can tell "" from an absent column.
    QVariantMap row { { "UID", "u" }, { "Ngay", day } };
    if (mark.isValid())
        row.insert("KetQua", mark);
    if (solution.isValid())
        row.insert("GiaiPhap", solution);
    if (topic.isValid())
        row.insert("PhanLoai", topic);
    if (department.isValid())
        row.insert("BoPhan", department);
    return row;
}

} // namespace

TEST(DirectorFigures, EmptyListGivesZerosAndTheTwoResolutionEntries)
{
    const ReportFigures f;
    EXPECT_EQ(f.totalReports(), 0);
    EXPECT_EQ(f.uniqueProjects(), 0);
    EXPECT_EQ(f.issuesCount(), 0);
    // No issues means a rate of 0.0 and not a division by zero.
    EXPECT_EQ(f.issueResolutionRate(), 0.0);
    EXPECT_TRUE(f.phanLoaiStats().isEmpty());
    EXPECT_TRUE(f.issuePhanLoaiStats().isEmpty());
    EXPECT_TRUE(f.dailyReportStats().isEmpty());
    EXPECT_TRUE(f.projectPerformanceStats().isEmpty());
    // Both entries exist even without rows, solved first, so that at(0) and at(1) can be read
    // without a size check.
    EXPECT_EQ(f.issueResolutionStats(),
        (QList<CategoryEntry> { { "Đã giải quyết", 0 }, { "Chưa giải quyết", 0 } }));
}

TEST(DirectorFigures, OnlyTheExactCheckMarkIsNoIssue)
{
    // Check marks only, one with a solution: no issue, nothing solved.
    const ReportFigures clean(
        { report(Check), report(Check, " giải pháp "), report(Check, {}, {}, "B") });
    EXPECT_EQ(clean.issuesCount(), 0);
    EXPECT_EQ(clean.issueResolutionRate(), 0.0);
    EXPECT_TRUE(clean.issuePhanLoaiStats().isEmpty());
    EXPECT_EQ(clean.issueResolutionStats().at(0).value, 0);
    EXPECT_EQ(clean.issueResolutionStats().at(1).value, 0);
    // A department without issues has the success rate 1.0, while the overall resolution rate
    // without issues is 0.0: the two are different ratios.
    for (const DepartmentPerformance &d : clean.projectPerformanceStats()) {
        EXPECT_EQ(d.issues, 0);
        EXPECT_EQ(d.successRate, 1.0);
    }
    for (const DailyReportEntry &d : clean.dailyReportStats())
        EXPECT_EQ(d.issues, 0);

    // The bare U+2714, an empty text, NULL and the mark between spaces.
    const QString before = QStringLiteral(" ") + Check;
    const QString after = Check + QStringLiteral(" ");
    const QList<QVariant> marks { QString(QChar(0x2714)), QString(""), QVariant(), before, after };
    for (const QVariant &mark : marks) {
        QVariantMap row = report(mark);
        // report() leaves the key out for an invalid QVariant, so a null QString is put in here to
        // stand for a NULL column with its key present.
        if (!mark.isValid())
            row.insert("KetQua", QVariant(QMetaType::fromType<QString>()));
        EXPECT_EQ(ReportFigures({ row }).issuesCount(), 1) << mark.toString().toStdString();
    }
    EXPECT_EQ(ReportFigures({ report(QVariant()) }).issuesCount(), 1); // column absent
}

TEST(DirectorFigures, SolvedNeedsANonBlankSolution)
{
    const ReportFigures f({
        report("❌", " a "), // solved
        report("❌", " \n\t "), // blank: unsolved
        report("⚠️"), // no solution: unsolved
        report("❌", ""), // unsolved
    });
    EXPECT_EQ(f.issueResolutionStats(),
        (QList<CategoryEntry> { { "Đã giải quyết", 1 }, { "Chưa giải quyết", 3 } }));
    // One solved issue of four: 1 / 4 = 0.25, which a double holds exactly, so plain equality is
    // enough.
    EXPECT_EQ(f.issueResolutionRate(), 0.25);

    QList<QVariantMap> eight { report("❌", "ok") };
    for (int i = 0; i < 7; ++i)
        eight << report("❌");
    // The ninth row has a solution but is no issue, so it counts neither above nor below the line:
    // 1 / 8 = 0.125, not 1 / 9 or 2 / 9.
    eight << report(Check, "not an issue");
    EXPECT_EQ(ReportFigures(eight).issueResolutionRate(), 0.125);
}

TEST(DirectorFigures, TopicsKeepFirstSeenOrderAndMissingIsKhac)
{
    const ReportFigures order(
        { report(Check, {}, "B"), report("❌", {}, "A"), report("❌", {}, "B") });
    EXPECT_EQ(order.phanLoaiStats(), (QList<CategoryEntry> { { "B", 2 }, { "A", 1 } }));
    // Each list has its own first-seen order. B opens the full list with a row that is no issue,
    // so among the issues A comes first.
    EXPECT_EQ(order.issuePhanLoaiStats(), (QList<CategoryEntry> { { "A", 1 }, { "B", 1 } }));

    const ReportFigures keys({ report("❌", {}, QVariant()), report("❌", {}, ""),
        report("❌", {}, "Khác"), report("❌", {}, "") });
    // An absent topic joins the rows that really say "Khác", giving 2; an empty topic stays an
    // entry of its own, also 2.
    EXPECT_EQ(keys.phanLoaiStats(), (QList<CategoryEntry> { { "Khác", 2 }, { "", 2 } }));
}

TEST(DirectorFigures, DaysAreTheStoredTextsInCodeUnitOrder)
{
    const ReportFigures f({
        report(Check, {}, "T", "A", "2024-05-02T00:00:00.000"),
        report("❌", {}, "T", "A", "2024-05-01T08:30:00.000"),
        report(Check, {}, "T", "A", "2024-05-01T00:00:00.000"),
        report("❌", {}, "T", "A", "2024-05-02T00:00:00.000"),
    });
    // The key is the whole stored text, so 00:00 and 08:30 of the same day are two entries. The
    // numbers are reports, then issues.
    EXPECT_EQ(f.dailyReportStats(),
        (QList<DailyReportEntry> { { "2024-05-01T00:00:00.000", 1, 0 },
            { "2024-05-01T08:30:00.000", 1, 1 }, { "2024-05-02T00:00:00.000", 2, 1 } }));
}

TEST(DirectorFigures, DepartmentsByTotalStableAndCaseSensitive)
{
    QList<QVariantMap> rows {
        report(Check, {}, "T", "kho a"), report("❌", {}, "T", "Kho A"),
        report("❌", "xong", "T", "Kho A"), report("❌", {}, "T", "Kho A"),
        report(Check, {}, "T", "Kho A"), report(Check, {}, "T", "B"),
        report("❌", " ", "T", QVariant()), // no department: grouped under ""
    };
    const ReportFigures f(rows);
    EXPECT_EQ(f.uniqueProjects(), 3); // "kho a", "Kho A", "B"; a row without one is none
    const QList<DepartmentPerformance> stats = f.projectPerformanceStats();
    ASSERT_EQ(stats.size(), 4);
    // Four reports, three issues: (4 - 3) / 4 = 0.25. The issue solved with "xong" does not raise
    // this rate; it shows in solvedCount() instead.
    EXPECT_EQ(stats.at(0), (DepartmentPerformance { "Kho A", 4, 3, 0.25 }));
    // Equal totals keep the order in which they were first met.
    EXPECT_EQ(stats.at(1).name, "kho a");
    EXPECT_EQ(stats.at(2).name, "B");
    EXPECT_EQ(stats.at(3), (DepartmentPerformance { "", 1, 1, 0.0 }));
    EXPECT_EQ(f.solvedCount("Kho A"), 1);
    EXPECT_EQ(f.solvedCount("kho a"), 0);
    EXPECT_EQ(f.solvedCount(""), 0);
}
