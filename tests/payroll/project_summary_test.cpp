// The project monthly summary: its lists, selection, sections and the
// automatic-leave confirmation.
#include <gtest/gtest.h>

#include "payroll_b_fixture.h"
#include "projects/payroll/attendance_rows.h"
#include "projects/payroll/projectworkerauto.h"
#include "projects/payroll/projectworkerphep.h"
#include "projects/payroll/projectworkerpc.h"
#include "platform/registry.h"
#include "support/fake_share_sheet.h"
#include "ui/search_pick_dialog.h"

#include <QFileInfo>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

using payroll_b::PayrollBTest;
using vx::test::Reply;
using vx::test::run;

namespace {

// Fixture that pins the date and the backend's project names around the monthly screen. Tests seed
// stored rows with sheet() and worker names with bio(), open the screen, wait until isLoading()
// drops, then read its accessors. Rows must be seeded before openScreen(), since pushing the
// screen starts the load.
class ProjectSummaryTest : public PayrollBTest {
protected:
    void SetUp() override
    {
        // The base runs first, so the date and the reply below are laid on top of what it
        // prepares.
        PayrollBTest::SetUp();
        // Makes 2026-03 the current month; the expected month lists contain it even where no
        // seeded row falls in March.
        clock->set(QDateTime(QDate(2026, 3, 12), QTime(10, 0)));
        backend.on("GET", "/projectgs/.*", Reply::json(R"(["Tòa A","Bệnh viện"])"));
    }
    // Returns while the first load may still be running, so callers wait before reading lists or
    // rows.
    ProjectWorkerAuto *openScreen(const QString &project)
    {
        openNavigator();
        auto *screen = new ProjectWorkerAuto(project, "giamsat1");
        nav->push(screen);
        return screen;
    }
};

} // namespace

TEST(PayrollAttendanceRows, LoadedRowForm)
{
    // Figures come as double, int and string, and both the day code and NgoaiGiox2 are absent, so
    // one row covers conversion as well as defaults.
    const QVariantMap row { { "UID", "u1" }, { "Ngay", "2026-03-02T00:00:00.000" },
        { "MaNV", "VX01" }, { "PhanLoai", "1" }, { "NgoaiGioThuong", 2.0 }, { "HoTro", 4 },
        { "CongLe", 1.5 }, { "PartTime", "3" } };
    const auto d = vx::payroll::toDailyRow(row, "giamsat1", "Tòa A", QTime(8, 5, 9));
    // Eight fields go in and 18 come out: the conversion supplies the remaining ones.
    EXPECT_EQ(d.size(), 18);
    EXPECT_EQ(d.value("Gio"), "08:05:09");
    EXPECT_EQ(d.value("NguoiDung"), "giamsat1");
    EXPECT_EQ(d.value("BoPhan"), "Tòa A");
    EXPECT_EQ(d.value("MaBP"), "Tòa A");
    // A missing code becomes "Ro", the marker the summary rules treat as no entry; a missing
    // figure becomes "0".
    EXPECT_EQ(d.value("CongThuongChu"), "Ro");
    EXPECT_EQ(d.value("NgoaiGioThuong"), "2");
    EXPECT_EQ(d.value("HoTro"), "4");
    EXPECT_EQ(d.value("CongLe"), "1.5");
    EXPECT_EQ(d.value("PartTime"), "3");
    EXPECT_EQ(d.value("NgoaiGiox2"), "0");
}

TEST_F(ProjectSummaryTest, BackendDownFutureMonthAndUnknownNames)
{
    // Changes a copy of the settings so that requests go to a local port where no server is
    // expected. The project names must then come from the stored rows.
    QJsonObject down = settings;
    down["backend_url"] = "http://127.0.0.1:1";
    useSettings(down);
    sheet("a1", "VX01", "Tòa A", "2026-02-03", "X");
    sheet("a2", "VX02", "Tòa A", "2026-04-01", "X");
    sheet("a3", "VX01", "Kho C", "2026-01-09", "X");
    bio("VX02", 20, "Trần Thị Bình");
    ProjectWorkerAuto *screen = openScreen("Tòa A");
    // isLoading() alone could be false before the load has begun; a filled month list shows that
    // it has finished.
    ASSERT_TRUE(vx::test::waitUntil([&] { return !screen->isLoading() && !screen->monthList().isEmpty(); }));
    // "Bệnh viện" exists just in the stubbed reply, so its absence shows that the backend was not
    // reached.
    EXPECT_EQ(screen->projectList(), (QStringList { "Kho C", "Tòa A" }));
    // The future month stays first; the current month is added in its place.
    EXPECT_EQ(screen->monthList(), (QStringList { "2026-04", "2026-03", "2026-02", "2026-01" }));
    EXPECT_EQ(screen->selectedMonth(), "2026-04");
    // Of the three rows, a2 alone matches both Tòa A and April, although the month list also takes
    // in January from Kho C.
    ASSERT_EQ(screen->attendanceData().size(), 1);
    EXPECT_EQ(screen->staffNames().value("VX02"), "Trần Thị Bình");

    screen->pickMonth("2026-02");
    ASSERT_TRUE(vx::test::waitUntil([&] { return !screen->isLoading(); }));
    // VX01 has a row but no bio, so the name falls back to a placeholder.
    EXPECT_EQ(screen->staffNames().value("VX01"), "???");
    EXPECT_EQ(screen->findChild<QLabel *>("summaryHeading")->text(), "Chế độ xem dữ liệu - Tòa A");
    window().resize(1400, 900);
    QCoreApplication::processEvents();
    screen->grab().save(QStringLiteral(VX_BINARY_DIR "/summary.png"));
}

TEST_F(ProjectSummaryTest, CurrentMonthHeadsAndUnionWithBackend)
{
    sheet("a1", "VX01", "Kho C", "2026-02-03", "X");
    ProjectWorkerAuto *screen = openScreen("");
    ASSERT_TRUE(vx::test::waitUntil([&] { return !screen->isLoading() && !screen->monthList().isEmpty(); }));
    // Kho C is known from a stored row and the other two from the reply; the result is one sorted
    // list.
    EXPECT_EQ(screen->projectList(), (QStringList { "Bệnh viện", "Kho C", "Tòa A" }));
    EXPECT_EQ(screen->monthList(), (QStringList { "2026-03", "2026-02" }));
    EXPECT_EQ(screen->selectedMonth(), "2026-03");
    // March is selected because it is the current month, yet the seeded row is from February.
    EXPECT_TRUE(screen->attendanceData().isEmpty());
}

TEST_F(ProjectSummaryTest, SlowFirstLoadIsOvertaken)
{
    // The project list is held until the user has picked.
    auto projects = std::make_shared<vx::test::ReplyGate>();
    // The reply stays back until the gate opens, which keeps the first load unfinished for as long
    // as the test needs.
    backend.on("GET", "/projectgs/.*", Reply::json(R"(["Tòa A"])").heldBy(projects));
    sheet("a1", "VX01", "Tòa A", "2026-03-03", "X");
    sheet("b1", "VX02", "Tòa A", "2026-02-03", "X");
    ProjectWorkerAuto *screen = openScreen("Tòa A");
    // The user picks February while the first load still waits for the project list.
    screen->pickMonth("2026-02");
    // Opening the gate after the pick lets the older load finish last. If it still applied its own
    // default, the month would return to 2026-03 and the row would be VX01's.
    projects->open();
    ASSERT_TRUE(vx::test::waitUntil([&] { return !screen->isLoading() && !screen->monthList().isEmpty(); }));
    EXPECT_EQ(screen->selectedMonth(), "2026-02");
    ASSERT_EQ(screen->attendanceData().size(), 1);
    EXPECT_EQ(screen->attendanceData()[0].value("MaNV"), "VX02");
}

TEST_F(ProjectSummaryTest, LeaveConfirmationAndPickerDelay)
{
    vx::Delay::setCurrent(std::make_shared<vx::ScaledDelay>(10));
    sheet("a1", "VX01", "Tòa A", "2026-03-03", "X");
    ProjectWorkerAuto *screen = openScreen("Tòa A");
    ASSERT_TRUE(vx::test::waitUntil([&] { return !screen->isLoading(); }));

    bool done = false;
    // The coroutine is started without blocking, because it cannot finish until the test itself
    // answers the dialog and closes the page that follows.
    QCoro::connect(screen->generateAutomaticLeave(), screen, [&] { done = true; });
    QWidget *dialog = dialogNamed("autoLeaveConfirm");
    ASSERT_NE(dialog, nullptr);
    const QString text = dialog->findChild<QLabel *>("questionText")->text();
    EXPECT_EQ(text.split('\n').size(), 6);
    EXPECT_TRUE(text.endsWith("5.Thời gian xử lý tự động có thể hơi lâu tuỳ vào số lượng NV Tiếp tục?"));
    ASSERT_TRUE(click("autoLeaveConfirm", "answerYes"));
    ASSERT_TRUE(vx::test::waitUntil([&] { return qobject_cast<ProjectWorkerPhep *>(nav->widgetOf(nav->topRoute())); }));
    // The flow is still suspended while the leave page is on top: the screen stays in its loading
    // state until pop() lets the coroutine end.
    EXPECT_TRUE(screen->isLoading());
    nav->pop();
    ASSERT_TRUE(vx::test::waitUntil([&] { return done; }));
    EXPECT_FALSE(screen->isLoading());

    // The project search narrows the list one (scaled) second after typing.
    vx::ui::SearchPickDialog *pick = screen->projectPicker()->openDialog();
    EXPECT_EQ(pick->shownItems(), (QStringList { "Bệnh viện", "Tòa A" }));
    pick->searchField()->setText("tòa");
    // Read straight after typing, the list is still unfiltered; the filter acts after the delay.
    // Lower-case "tòa" then matches "Tòa A", so case is ignored.
    EXPECT_EQ(pick->shownItems().size(), 2);
    ASSERT_TRUE(vx::test::waitUntil([&] { return pick->shownItems().size() == 1; }));
    EXPECT_EQ(pick->shownItems(), (QStringList { "Tòa A" }));
    pick->reject();

    screen->openAllowances();
    EXPECT_NE(qobject_cast<ProjectWorkerPC *>(nav->widgetOf(nav->topRoute())), nullptr);
}

TEST_F(ProjectSummaryTest, BothExportsGoToTheShareSheet)
{
    auto share = std::make_shared<vx::test::FakeShareSheet>();
    // Registered before the exports so that their files land in the fake, where they can be
    // inspected.
    vx::platform::Registry::instance().add(vx::platform::channel::Share, share);
    sheet("a1", "VX01", "Tòa A", "2026-03-03", "X");
    bio("VX01", 20, "Nguyễn Văn An");
    ProjectWorkerAuto *screen = openScreen("Tòa A");
    ASSERT_TRUE(vx::test::waitUntil([&] { return !screen->isLoading() && !screen->attendanceData().isEmpty(); }));
    // run() finishes the first export before the second starts, which fixes the order: shares[0]
    // is the workbook and shares[1] the PDF.
    run(screen->exportExcel());
    run(screen->exportPdf());
    // The size checks are assertions because the lines after them index into these lists.
    ASSERT_EQ(share->shares.size(), 2);
    ASSERT_EQ(share->shares[0].files.size(), 1);
    ASSERT_EQ(share->shares[1].files.size(), 1);
    EXPECT_TRUE(share->shares[0].files[0].endsWith(".xlsx"));
    EXPECT_TRUE(share->shares[1].files[0].endsWith(".pdf"));
    EXPECT_GT(QFileInfo(share->shares[1].files[0]).size(), 1000);
    EXPECT_FALSE(screen->isLoading());
}
