/*
 * Checks the daily view's two tables, reports counted by day and department and staffing by post
 * and day, together with the helpers that word their cells. Most tests write rows first and then
 * call openView, which returns once the load is done, so the models can be read at once. One test
 * goes through the dashboard instead and waits for the load that showing the view starts.
 */
#include <QHeaderView>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>

#include "daily_export_support.h"
#include "projects/manager/manager_daily.h"
#include "projects/manager/projectdailyview.h"
#include "support/program_font.h"

using namespace vx::test;
using vx::manager::formatKetQua;
using vx::manager::formatStatus;

namespace {

QStringList headings(QTableView *table)
{
    QStringList out;
    for (int c = 0; c < table->model()->columnCount(); ++c)
        out << table->model()->headerData(c, Qt::Horizontal).toString();
    return out;
}

// Reads the model, not the painted cells, and turns numbers into text, so a count of 3 compares as
// "3".
QStringList rowTexts(QTableView *table, int row)
{
    QStringList out;
    for (int c = 0; c < table->model()->columnCount(); ++c)
        out << table->model()->index(row, c).data().toString();
    return out;
}

int rows(QTableView *table)
{
    return table->model()->rowCount();
}

int columns(QTableView *table)
{
    return table->model()->columnCount();
}

class DailyViewTest : public ManagerTablesTest {
protected:
    // Awaits the load itself, so the window need not be shown. An unset optional stands for a
    // choice not made, and "Tất cả" takes in all departments. May be called again within a test;
    // each call opens the manager screen anew and pushes another view.
    ProjectDailyView *openView(
        std::optional<QString> start, std::optional<QString> end, std::optional<QString> department)
    {
        open(false);
        auto *view = new ProjectDailyView(start, end, department);
        nav->push(view);
        await(view->loadAllData());
        return view;
    }
};

} // namespace

// The second value is added after " / " and the third after " + ", and a null or empty one is
// skipped along with its separator. The separator does not depend on what comes before it, so a
// lone third value gives " + An".
TEST(ManagerDailyTexts, StatusAndResultWords)
{
    const QVariant none;
    const struct {
        QVariant trangThai, phuongAn, hoTro;
        const char *text;
    } statuses[] = {
        { "Đang làm việc", "", none, "Đang làm việc" },
        { "Nghỉ", "Tăng ca", none, "Nghỉ / Tăng ca" },
        { "Nghỉ", none, "An", "Nghỉ + An" },
        { none, "", "An", " + An" },
        { "Nghỉ", "Tăng ca", "An", "Nghỉ / Tăng ca + An" },
        { "", none, "", "" },
        { none, none, none, "" },
    };
    for (const auto &c : statuses)
        EXPECT_EQ(formatStatus(c.trangThai, c.phuongAn, c.hoTro), QString::fromUtf8(c.text))
            << c.text;

    // The three known marks become words; anything else, such as "OK", passes through unchanged,
    // and a null gives an empty text.
    const struct {
        QVariant mark;
        const char *word;
    } marks[] = {
        { Check, "Đạt" },
        { "❌", "Không làm" },
        { "⚠️", "Chưa tốt" },
        { "OK", "OK" },
        { QString::fromUtf16(u"\u2714"), "\u2714" }, // a bare mark is no pass
        { none, "" },
    };
    for (const auto &c : marks)
        EXPECT_EQ(formatKetQua(c.mark), QString::fromUtf8(c.word)) << c.word;
}

// 2024 is a leap year, so the first list must contain 29 February. Equal ends give one day, not
// none.
TEST(ManagerDailyTexts, DayListIncludesBothEndsAndIsEmptyWhenReversedOrUnset)
{
    EXPECT_EQ(vx::manager::dayList(QString("2024-02-28"), QString("2024-03-01")),
        (QStringList { "2024-02-28", "2024-02-29", "2024-03-01" }));
    EXPECT_EQ(vx::manager::dayList(QString("2024-05-03"), QString("2024-05-03")),
        (QStringList { "2024-05-03" }));
    EXPECT_TRUE(vx::manager::dayList(QString("2024-05-04"), QString("2024-05-03")).isEmpty());
    EXPECT_TRUE(vx::manager::dayList(std::nullopt, QString("2024-05-03")).isEmpty());
}

// A day without a record repeats the last one before it, and a day before the first record stays
// empty. For Kho A/Sảnh the 1st is empty, the 3rd repeats the 2nd, and on the 4th 09:30 wins over
// 07:00.
TEST_F(DailyViewTest, StaffingCarriesTheEarlierDayAndTheLatestTimeDecides)
{
    // Kho A/Sảnh: the 2nd and the 4th of four days; two records on the 4th.
    staffing({ "2024-05-02", "08:00", "Kho A", "Sảnh", "Nghỉ", "Tăng ca" });
    // Has a status of its own, so taking the earlier record of the day by mistake would show in
    // the table.
    staffing({ "2024-05-04", "07:00", "Kho A", "Sảnh", "Thiếu" });
    staffing({ "2024-05-04", "09:30", "Kho A", "Sảnh", "Đang làm việc" });
    // Kho A/Bếp from the 3rd; Kho B beside it; one outside the range.
    staffing({ "2024-05-03", "08:00", "Kho A", "Bếp", "Nghỉ", QVariant(), "An" });
    staffing({ "2024-05-01", "08:00", "Kho B", "Cổng", "Đang làm việc" });
    // Lies one day after the range; the 4th must still show the status carried from the 1st.
    staffing({ "2024-05-05", "08:00", "Kho B", "Cổng", "Nghỉ" });

    ProjectDailyView *view = openView(QString("2024-05-01"), QString("2024-05-04"), "Tất cả");
    EXPECT_FALSE(view->isLoading());
    QTableView *table = view->personnelTable();
    // Two fixed columns, then one for each day of the range, whether or not it has records.
    EXPECT_EQ(headings(table),
        (QStringList {
            "Bộ phận", "Vị trí", "2024-05-01", "2024-05-02", "2024-05-03", "2024-05-04" }));
    ASSERT_EQ(rows(table), 3);
    EXPECT_EQ(
        rowTexts(table, 0), (QStringList { "Kho A", "Bếp", "", "", "Nghỉ + An", "Nghỉ + An" }));
    EXPECT_EQ(rowTexts(table, 1),
        (QStringList { "Kho A", "Sảnh", "", "Nghỉ / Tăng ca", "Nghỉ / Tăng ca", "Đang làm việc" }));
    EXPECT_EQ(rowTexts(table, 2),
        (QStringList {
            "Kho B", "Cổng", "Đang làm việc", "Đang làm việc", "Đang làm việc", "Đang làm việc" }));
    EXPECT_EQ(view->tabs()->tabText(0), "Báo cáo");
    EXPECT_EQ(view->tabs()->tabText(1), "Nhân sự");

    window().resize(900, 500);
    window().show();
    view->tabs()->setCurrentIndex(1);
    QCoreApplication::processEvents();
    view->grab().save(QString(VX_BINARY_DIR) + "/manager_daily_personnel.png");

    // One department only.
    ProjectDailyView *kho = openView(QString("2024-05-01"), QString("2024-05-04"), "Kho B");
    // The same rows and days with one department chosen: both posts of Kho A drop out.
    ASSERT_EQ(kho->personnelRows().size(), 1);
    EXPECT_EQ(kho->personnelRows().first().viTri, "Cổng");
}

// An issue needs a mark other than a pass, and it stays unresolved while the solution is missing
// or blank. Kho B on the 1st has three reports: a pass, a missing mark and a cross with blanks,
// which gives 3, 1 and 1.
TEST_F(DailyViewTest, ReportsCountByDayAndDepartmentWithMissingMarksAsReportsOnly)
{
    report({ "2024-05-01", "Kho B", Check }); // a pass without a solution: report only
    report({ "2024-05-01", "Kho B", QVariant() }); // a missing mark: report only
    report({ "2024-05-01", "Kho B", "❌", "   " }); // blanks: issue, unresolved
    report({ "2024-05-01", "Kho A", "⚠️", " Đã thay " }); // issue, solved
    report({ "2024-05-02", "Kho A", "❌" });
    report({ "2024-05-03", "Kho A", "❌" }); // after the range

    ProjectDailyView *view = openView(QString("2024-05-01"), QString("2024-05-02"), "Tất cả");
    QTableView *table = view->dailyTable();
    EXPECT_EQ(headings(table),
        (QStringList { "Ngày", "Bộ phận", "Số báo cáo", "Số vấn đề", "Vấn đề chưa giải quyết" }));
    ASSERT_EQ(rows(table), 3);
    // Newest day first, and departments by name within a day.
    EXPECT_EQ(rowTexts(table, 0), (QStringList { "2024-05-02", "Kho A", "1", "1", "1" }));
    EXPECT_EQ(rowTexts(table, 1), (QStringList { "2024-05-01", "Kho A", "1", "1", "0" }));
    EXPECT_EQ(rowTexts(table, 2), (QStringList { "2024-05-01", "Kho B", "3", "1", "1" }));
    // Counts are numbers (they sort as numbers).
    EXPECT_EQ(table->model()->index(2, 2).data().metaType().id(), QMetaType::Int);

    ProjectDailyView *one = openView(QString("2024-05-01"), QString("2024-05-02"), "Kho B");
    // Kho B has reports on the 1st alone; a day without reports gets no row.
    ASSERT_EQ(one->dailyRows().size(), 1);
    EXPECT_EQ(one->dailyRows().first().boPhan, "Kho B");
}

TEST_F(DailyViewTest, EveryHeadingShowsWhole)
{
    const ProgramFont programFont;
    report({ "2024-05-01", "Kho A", "❌" });
    staffing({ "2024-05-01", "08:00", "Kho A", "Sảnh", "Nghỉ" });
    ProjectDailyView *view = openView(QString("2024-05-01"), QString("2024-05-01"), "Tất cả");
    window().resize(1000, 500);
    window().show();
    // Each tab is brought to the front and its events are run before measuring, so that its column
    // widths have been laid out.
    for (int tab : { 0, 1 }) {
        view->tabs()->setCurrentIndex(tab);
        QCoreApplication::processEvents();
        QTableView *table = tab == 0 ? view->dailyTable() : view->personnelTable();
        QHeaderView *header = table->horizontalHeader();
        // The headings are bold with 6 pixels of padding on each side.
        QFont bold = header->font();
        bold.setBold(true);
        for (int c = 0; c < columns(table); ++c) {
            const QString heading = table->model()->headerData(c, Qt::Horizontal).toString();
            // 12 is the padding on both sides together, 6 + 6.
            EXPECT_GE(table->columnWidth(c), QFontMetrics(bold).horizontalAdvance(heading) + 12)
                << heading.toStdString();
        }
        view->grab().save(QString(VX_BINARY_DIR) + (tab == 0 ? "/manager_daily_reports.png"
                                                              : "/manager_daily_staff.png"));
    }
}

// The staffing table has two fixed columns plus one per day: no days for unset or reversed dates
// give 2, one day without a department gives 3. The report table keeps its five headings whatever
// the dates are.
TEST_F(DailyViewTest, UnsetOrReversedChoicesLeaveOnlyTheHeadings)
{
    report({ "2024-05-01", "Kho A", "❌" });
    staffing({ "2024-05-01", "08:00", "Kho A", "Sảnh", "Nghỉ" });
    const struct {
        std::optional<QString> start, end, department;
        int personnelColumns;
    } cases[] = {
        { std::nullopt, std::nullopt, QString("Tất cả"), 2 },
        { QString("2024-05-02"), QString("2024-05-01"), QString("Tất cả"), 2 },
        { QString("2024-05-01"), QString("2024-05-01"), std::nullopt, 3 },
    };
    for (const auto &c : cases) {
        ProjectDailyView *view = openView(c.start, c.end, c.department);
        EXPECT_FALSE(view->isLoading());
        EXPECT_EQ(rows(view->dailyTable()), 0);
        EXPECT_EQ(columns(view->dailyTable()), 5);
        EXPECT_EQ(rows(view->personnelTable()), 0);
        EXPECT_EQ(columns(view->personnelTable()), c.personnelColumns);
    }
}

// Nothing here calls loadAllData: the window is shown, the button pushes the view, and the wait
// lets the view load by itself.
TEST_F(DailyViewTest, TheDashboardOpensItWithItsChoicesAndItLoadsWhenShown)
{
    report({ "2024-05-01", "Kho A", "❌" });
    ProjectManagement2 *screen = open(false);
    screen->pickDepartment("Kho A");
    screen->pickStartDate("2024-05-01");
    screen->pickEndDate("2024-05-01");
    window().show();
    screen->barButton("Tổng hợp")->click();
    // The cast gives null if another kind of screen is on top, which the assertion below catches.
    auto *view = qobject_cast<ProjectDailyView *>(nav->widgetOf(nav->topRoute()));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->boPhan(), "Kho A");
    EXPECT_TRUE(waitUntil([&] { return !view->isLoading(); }));
    EXPECT_EQ(rows(view->dailyTable()), 1);
}

TEST_F(DailyViewTest, ALongDepartmentWrapsIntoATallerRowUntilItsColumnIsWidened)
{
    const QString longName = "Bộ phận vệ sinh và bảo dưỡng toàn bộ khu nhà hàng tầng trệt phía đông";
    staffing({ "2024-05-01", "08:00", "Kho A", "Sảnh", "Nghỉ" });
    staffing({ "2024-05-01", "08:00", longName, "Sảnh", "Nghỉ" });
    ProjectDailyView *view = openView(QString("2024-05-01"), QString("2024-05-01"), "Tất cả");
    window().resize(900, 500);
    window().show();
    view->tabs()->setCurrentIndex(1);
    QCoreApplication::processEvents();
    QTableView *table = view->personnelTable();
    ASSERT_EQ(rows(table), 2);
    // Finds the long name by its text, so the test does not depend on how the two departments
    // sort.
    const int tall = rowTexts(table, 0).at(0) == longName ? 0 : 1, plain = 1 - tall;
    ASSERT_EQ(rowTexts(table, tall).at(0), longName);
    EXPECT_GT(table->rowHeight(tall), table->rowHeight(plain));
    // Wide enough for the name on one line. Once the events have run, the row must have shrunk to
    // the height of its neighbour, which shows that rows are fitted again when a column changes.
    table->setColumnWidth(0, 1200);
    QCoreApplication::processEvents();
    EXPECT_EQ(table->rowHeight(tall), table->rowHeight(plain));
}

TEST_F(DailyViewTest, BothTablesHoldTheSameWidgetsForFiveOrFiveHundredRows)
{
    const auto widgetsFor = [&](int count) {
        // Both tables are emptied first, so the second call has exactly 500 rows and not 505.
        db().execute("DELETE FROM taskhistory");
        db().execute("DELETE FROM vthistory");
        for (int i = 0; i < count; ++i) {
            // A name of its own for each pass, since reports of one department and day would be
            // merged into a single row.
            const QString dept = QStringLiteral("Kho %1").arg(i);
            report({ "2024-05-01", dept, "❌" });
            staffing({ "2024-05-01", "08:00", dept, "Sảnh", "Nghỉ" });
        }
        ProjectDailyView *view = openView(QString("2024-05-01"), QString("2024-05-02"), "Tất cả");
        EXPECT_EQ(rows(view->dailyTable()), count);
        EXPECT_EQ(rows(view->personnelTable()), count);
        window().resize(900, 500);
        window().show();
        // Shows both tabs, so that widgets created when a table first appears are counted too.
        for (int tab : { 0, 1 }) {
            view->tabs()->setCurrentIndex(tab);
            QCoreApplication::processEvents();
        }
        // Column 3 is 2 May, which has no record, so the text there is carried from 1 May. Reading
        // the last row checks that the far end of the list is filled as well.
        EXPECT_EQ(rowTexts(view->personnelTable(), count - 1).at(3), "Nghỉ");
        return view->findChildren<QWidget *>().size();
    };
    // Taken in a statement of its own, so the small case is sure to run before the large one.
    const qsizetype few = widgetsFor(5);
    EXPECT_EQ(widgetsFor(500), few);
}
