/*
 * Tests how the director screens pick their report rows: the query built from range, department
 * and topic, the lists and rows loaded from the local tables, and the department chosen at the
 * start. The fixture seeds reports around the edges of one month, and results are reduced to their
 * UIDs so that content and order are compared together. "Tất cả" stands for no filter. Loads end
 * later than the call that starts them, so a test awaits them or waits for the expected number of
 * rows before it reads.
 */
#include "director/director_test_support.h"
#include "projects/director/projectdirector.h"
#include "projects/director/projectdirector2.h"

using namespace vx::test;

namespace {

class DirectorFiltersTest : public DirectorTest {
protected:
    // R1 and R4 lie just outside May 2024, R2 and R3 on its first and last day. R5 has a date that
    // does not read and a NULL topic, R4 an empty topic, and R3 a topic with trailing blanks.
    void seedReports()
    {
        db().exec(QStringLiteral(
            "INSERT INTO taskhistory (UID, TaskID, Ngay, Gio, BoPhan, PhanLoai) VALUES"
            " ('R1', 'T', '2024-04-30T23:59:00.000', '1', 'A', 'Vệ sinh'),"
            " ('R2', 'T', '2024-05-01T00:00:00.000', '1', 'A', 'Vệ sinh'),"
            " ('R3', 'T', '2024-05-31T23:59:59.000', '1', 'B', 'An toàn  '),"
            " ('R4', 'T', '2024-06-01T00:00:00.000', '1', 'A', ''),"
            " ('R5', 'T', 'không phải ngày', '1', 'A', NULL),"
            " ('R6', 'T', '2024-05-15T08:00:00.000', '1', 'B', 'Vệ sinh')"));
    }
    QStringList uids(const QList<QVariantMap> &rows)
    {
        QStringList out;
        for (const QVariantMap &row : rows)
            out << row.value("UID").toString();
        return out;
    }
};

} // namespace

TEST_F(DirectorFiltersTest, QueryBindsItsArgumentsInOrderAndIncludesBothEnds)
{
    // args lists the bound values in placeholder order: start, end, then department and topic,
    // each present only when it filters.
    struct Case {
        const char *boPhan, *phanLoai;
        QVariantList args;
        QStringList rows;
    };
    const QString all = DirectorScreen::all();
    const QList<Case> cases {
        { "Tất cả", "Tất cả", { "2024-05-01", "2024-05-31" }, { "R2", "R3", "R6" } },
        { "B", "Tất cả", { "2024-05-01", "2024-05-31", "B" }, { "R3", "R6" } },
        { "Tất cả", "Vệ sinh", { "2024-05-01", "2024-05-31", "Vệ sinh" }, { "R2", "R6" } },
        { "B", "Vệ sinh", { "2024-05-01", "2024-05-31", "B", "Vệ sinh" }, { "R6" } },
    };
    seedReports();
    for (const Case &c : cases) {
        // The end day counts in full. R3 is stored as 2024-05-31T23:59:59.000, which as text sorts
        // after the bound "2024-05-31", so a plain comparison of the two texts would lose it.
        const auto q = vx::director::historyQuery("2024-05-01", "2024-05-31",
            QString::fromUtf8(c.boPhan), QString::fromUtf8(c.phanLoai));
        EXPECT_EQ(q.args, c.args) << c.boPhan << c.phanLoai;
        EXPECT_FALSE(q.sql.contains("ORDER BY"));
        EXPECT_EQ(uids(db().query(q.sql, q.args)), c.rows) << c.boPhan << c.phanLoai;
    }
}

TEST_F(DirectorFiltersTest, OpeningLoadsListsRangeAndRowsFromTheLocalTables)
{
    seedReports();
    db().exec(QStringLiteral("INSERT INTO projectlist (BoPhan, MaBP) VALUES"
                             " ('B', 'b1'), ('A', 'a1'), ('B', 'b2')"));
    auto *screen = open<ProjectDirectorScreen>(false);
    // Each load is awaited before the next. The range load comes last and also fills the rows
    // checked below.
    await(screen->loadBoPhanList());
    await(screen->loadPhanLoaiList());
    await(screen->loadDateRange());
    // Department B has two codes in projectlist but is listed once, and the names are sorted after
    // "Tất cả".
    EXPECT_EQ(screen->boPhanList(), (QStringList { "Tất cả", "A", "B" }));
    // "" and NULL never listed, trailing blanks kept, database order.
    EXPECT_EQ(screen->phanLoaiList(), (QStringList { "Tất cả", "Vệ sinh", "An toàn  " }));
    // The range runs from the earliest to the latest readable day, cut to the date. R5 takes no
    // part in it and is missing from the rows too.
    EXPECT_EQ(screen->startDate(), "2024-04-30");
    EXPECT_EQ(screen->endDate(), "2024-06-01");
    EXPECT_EQ(uids(screen->taskHistoryData()), (QStringList { "R1", "R2", "R3", "R4", "R6" }));
    EXPECT_EQ(screen->selectedBoPhan(), "Tất cả"); // the first screen never moves it

    screen->setSelectedPhanLoai("Vệ sinh");
    // The setter starts a reload and returns, so the old five rows may still be there right after
    // it.
    ASSERT_TRUE(waitUntil([&] { return screen->taskHistoryData().size() == 3; }));
    EXPECT_EQ(uids(screen->taskHistoryData()), (QStringList { "R1", "R2", "R6" }));
}

TEST_F(DirectorFiltersTest, WithoutDatedRowsTheRangeStaysUnset)
{
    db().exec(QStringLiteral("INSERT INTO taskhistory (UID, TaskID, Ngay, Gio) VALUES"
                             " ('R5', 'T', 'không phải ngày', '1')"));
    auto *screen = open<ProjectDirectorScreen>(false);
    await(screen->loadDateRange());
    // With no readable date the start is unset, and no rows are loaded although the table holds
    // one.
    EXPECT_FALSE(screen->startDate());
    EXPECT_TRUE(screen->taskHistoryData().isEmpty());
}

TEST(DirectorPreselection, MovesOnlyFromAll)
{
    struct Case {
        QString selected;
        QStringList list;
        QString configured, expected;
    };
    // A selection other than "Tất cả" stays. From "Tất cả" the configured department wins if it is
    // listed, otherwise the entry after "Tất cả" is taken: with "Kho A" configured and A, B
    // listed, the result is A. A list with nothing but "Tất cả" leaves the selection alone.
    const QList<Case> cases {
        { "Tất cả", { "Tất cả" }, "Kho A", "Tất cả" },
        { "Tất cả", { "Tất cả", "A", "B" }, "Kho A", "A" },
        { "Tất cả", { "Tất cả", "A", "Kho A" }, "Kho A", "Kho A" },
        { "Tất cả", { "Tất cả", "A", "B" }, "", "A" },
        { "B", { "Tất cả", "A", "Kho A" }, "Kho A", "B" },
        { "B", { "Tất cả", "A" }, "Kho A", "B" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(vx::director::preselectedDepartment(c.selected, c.list, c.configured), c.expected)
            << c.selected.toStdString() << " " << c.list.join(',').toStdString();
}

TEST_F(DirectorFiltersTest, Director2SelectsTheConfiguredDepartment)
{
    settings(QJsonObject { { "preselectedBoPhan", "Kho A" } });
    db().exec(QStringLiteral("INSERT INTO projectlist (BoPhan, MaBP) VALUES ('B', 'b'), ('A', 'a')"));
    auto *screen = open<ProjectDirector2Screen>(false);
    await(screen->loadBoPhanList());
    EXPECT_EQ(screen->selectedBoPhan(), "A"); // not listed: the first department
    db().exec(QStringLiteral("INSERT INTO projectlist (BoPhan, MaBP) VALUES ('Kho A', 'k')"));
    await(screen->loadBoPhanList());
    EXPECT_EQ(screen->selectedBoPhan(), "A"); // a selection other than "Tất cả" stays
    // Going back to "Tất cả" lets the next list load choose again, and by now "Kho A" is listed.
    screen->setSelectedBoPhan("Tất cả");
    await(screen->loadBoPhanList());
    EXPECT_EQ(screen->selectedBoPhan(), "Kho A");
}
