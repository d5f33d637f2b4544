// The all-projects monthly summary: the "Tất cả" mode and its row cap, the
// all-projects sheet driven through the screen, the range export and the
// payroll table it opens.
#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QTest>

#include "core/detach.h"

#include "core/xlsx_reader.h"
#include "projects/payroll/attendance_rows.h"
#include "projects/payroll/projectworkerautoCL.h"
#include "projects/payroll/projectworkerautoCLThang.h"
#include "payroll_screen_fixture.h"
#include "support/program_font.h"
#include "support/whole_texts.h"
#include "ui/search_pick_dialog.h"

using vx::test::PayrollScreenTest;
using vx::test::Reply;
using vx::test::run;

namespace {

// Fixture for the monthly summary. June 2024 holds 70 rows over projects A and B, more than the 50
// that "Tất cả" shows, while C has a single row, in May. The month's projects, the row cap and the
// range's edges can therefore be told apart by counting.
class SummaryScreenTest : public PayrollScreenTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first: the backend, the database helpers and the share recorder
        // used below come from it.
        PayrollScreenTest::SetUp();
        // Goes in before any screen is opened, so that the screens' pauses, such as the one after
        // typing in the project search, run on the scaled delay.
        vx::Delay::setCurrent(std::make_shared<vx::ScaledDelay>(100.0));
        // The backend names only C. A and B reach the project list through their stored rows,
        // which is why the first test expects all three.
        backend.on("GET", "/projectgs/.*", Reply::json(R"(["C"])"));
        // Inserted out of order: the loads order them.
        days("B", "W5", 10);
        days("B", "W4", 15);
        days("B", "W3", 15);
        days("A", "W2", 15);
        days("A", "W1", 15);
        // The one row outside June. It puts 2024-05 in the month list, and because it lies on 31
        // May a range that starts there takes in a row of a project that June does not have.
        putSheet({ { "UID", "may" }, { "BoPhan", "C" }, { "MaNV", "W9" }, { "Ngay", "2024-05-31" },
            { "CongThuongChu", "X" }, { "PhanLoai", "1" } });
        putStaff("W1", "Nguyễn Văn A");
    }
    void days(const QString &bp, const QString &maNV, int n)
    {
        // Counts down, so that even within one worker the rows go in with the latest day first.
        // The UID joins project, worker and day: A, W2 and day 15 give "AW215".
        for (int d = n; d >= 1; --d)
            putSheet({ { "UID", QString(bp + maNV + QString::number(d)) }, { "BoPhan", bp },
                { "MaNV", maNV }, { "Ngay", QString("2024-06-%1").arg(d, 2, 10, QChar('0')) },
                { "CongThuongChu", "X" }, { "PhanLoai", "1" }, { "HoTro", 2 } });
    }
    ProjectWorkerAutoCL *openSummary()
    {
        return open(new ProjectWorkerAutoCL("Tòa X", "congluong"));
    }
    // An index past the last share gives an empty file name through value(), so the open fails and
    // the expectation reports it instead of the test reading out of bounds.
    vx::XlsxSheet sharedSheet(int i)
    {
        QFile f(share->shares.value(i).files.value(0));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return vx::XlsxWorkbook::fromBytes(f.readAll()).sheets.value(0);
    }
};

} // namespace

TEST(SummaryScreenRules, RangePresetAndLoadedRow)
{
    // The preset runs from the first of the month to 30 days later, whatever the month's length: 1
    // February 2023 plus 30 days is 3 March, in the leap year 2024 it is 2 March, and only a
    // 31-day month ends on its own last day.
    const std::tuple<const char *, QDate, QDate> cases[] = {
        { "2023-02", QDate(2023, 2, 1), QDate(2023, 3, 3) },
        { "2024-02", QDate(2024, 2, 1), QDate(2024, 3, 2) },
        { "2024-05", QDate(2024, 5, 1), QDate(2024, 5, 31) },
        { "2024-04", QDate(2024, 4, 1), QDate(2024, 5, 1) },
    };
    for (const auto &[month, start, end] : cases) {
        const auto preset = ProjectWorkerAutoCL::rangePreset(month);
        ASSERT_TRUE(preset) << month;
        EXPECT_EQ(preset->first, start) << month;
        EXPECT_EQ(preset->second, end) << month;
    }
    // An empty month gives no preset at all rather than an invalid pair of dates.
    EXPECT_FALSE(ProjectWorkerAutoCL::rangePreset(""));

    // Only a few fields are given, so the row shows what fills the rest: a null day code becomes
    // "Ro", an absent PhanLoai an empty text and an absent amount "0". The project passed in fills
    // both BoPhan and MaBP, and the numbers come out as text.
    const auto row = vx::payroll::toDailyRow(
        { { "UID", "u" }, { "Ngay", "2024-06-01" }, { "NgoaiGioThuong", 1.5 }, { "HoTro", 8 },
            { "CongThuongChu", QVariant() } },
        "congluong", "A", QTime(7, 5, 9));
    EXPECT_EQ(row.size(), 18);
    EXPECT_EQ(row.value("Gio"), "07:05:09");
    EXPECT_EQ(row.value("NguoiDung"), "congluong");
    EXPECT_EQ(row.value("BoPhan"), "A");
    EXPECT_EQ(row.value("MaBP"), "A");
    EXPECT_EQ(row.value("CongThuongChu"), "Ro");
    EXPECT_EQ(row.value("PhanLoai"), "");
    EXPECT_EQ(row.value("NgoaiGioThuong"), "1.5");
    EXPECT_EQ(row.value("HoTro"), "8");
    EXPECT_EQ(row.value("CongLe"), "0");
}

TEST_F(SummaryScreenTest, OpensOnAllWithTheNoticeAndFiftyRows)
{
    // Must live as long as the test, since the check for cut labels below depends on the text size
    // in force while the labels are laid out.
    const vx::test::ProgramFont programFont;
    auto *s = openSummary();
    EXPECT_EQ(s->selectedProject(), "Tất cả");
    EXPECT_EQ(s->projectList(), (QStringList { "Tất cả", "A", "B", "C" }));
    EXPECT_EQ(s->monthList(), (QStringList { "2024-06", "2024-05" }));
    EXPECT_EQ(s->selectedMonth(), "2024-06");
    EXPECT_TRUE(s->findChild<QWidget *>("allNotice")->isVisible());
    EXPECT_FALSE(s->findChild<QWidget *>("sectionsArea")->isVisible());
    grab(s, "summary_all");
    // The notice's lines whole, its blue hint too, at the window's width and
    // narrower, in the program's text size.
    for (const int width : { 1280, 900, 700, 480 }) {
        SCOPED_TRACE(width);
        s->window()->resize(width, 800);
        // Lets the resize reach the layout; without it the labels would be measured at the
        // previous width.
        QCoreApplication::processEvents();
        EXPECT_EQ(vx::test::cutLabels(s->findChild<QWidget *>("allNotice")), QStringList());
    }
    // The month drop-down paints one month green: the one under the pointer.
    {
        auto *combo = s->findChild<QComboBox *>("monthSelector");
        combo->showPopup();
        QAbstractItemView *view = combo->view();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
        // Starts with row 1 because row 0 is the selected month. If the selection were painted
        // green as well, the first pass would find two green rows, and the second pass shows that
        // the colour leaves row 1 again.
        for (const int hovered : { 1, 0 }) {
            SCOPED_TRACE(hovered);
            QTest::mouseMove(view->viewport(), view->visualRect(view->model()->index(hovered, 0)).center());
            QCoreApplication::processEvents();
            const QImage shot = view->viewport()->grab().toImage();
            QList<int> green;
            for (int r = 0; r < view->model()->rowCount(); ++r) {
                const QRect at = view->visualRect(view->model()->index(r, 0));
                // Samples the row near its left edge at mid height, where the background shows
                // rather than the month's text.
                if (QColor(shot.pixel(at.left() + 2, at.center().y())) == QColor(0x43, 0xA0, 0x47))
                    green << r;
            }
            EXPECT_EQ(green, QList<int> { hovered });
        }
        view->window()->grab().save(QDir::tempPath() + "/t22/summary_month_popup.png");
        combo->hidePopup();
    }
    const auto &rows = s->attendanceData();
    // 70 rows exist and 50 are kept in the order project, worker, day: W1 fills 0-14, W2 15-29, W3
    // 30-44 and the first five days of W4 45-49. W5 falls wholly behind the cap.
    ASSERT_EQ(rows.size(), 50);
    EXPECT_EQ(rows[0].value("UID"), "AW11");
    EXPECT_EQ(rows[29].value("UID"), "AW215");
    EXPECT_EQ(rows[30].value("UID"), "BW31");
    EXPECT_EQ(rows[49].value("UID"), "BW45");
    // Names only of the workers among the 50 rows, "???" without a profile.
    const auto names = s->staffNames();
    EXPECT_EQ(names.size(), 4);
    EXPECT_EQ(names.value("W1"), "Nguyễn Văn A");
    EXPECT_EQ(names.value("W4"), "???");
    EXPECT_FALSE(names.contains("W5"));

    // The project search narrows the list one (scaled) second after typing stops.
    vx::ui::SearchPickDialog *pick
        = s->findChild<vx::ui::SearchPickBox *>("projectSelector")->openDialog();
    pick->searchField()->setText("b");
    // Read straight after typing: the list must still hold all four entries, which proves that the
    // filter waits. The lower-case "b" then finds "B", so case does not matter.
    EXPECT_EQ(pick->shownItems().size(), 4);
    ASSERT_TRUE(vx::test::waitUntil([&] { return pick->shownItems().size() == 1; }));
    EXPECT_EQ(pick->shownItems(), QStringList { "B" });
    pick->reject();

    s->selectProject("B");
    ASSERT_TRUE(vx::test::waitUntil([&] { return !s->isLoading(); }));
    // All of B's rows: 15 for W3, 15 for W4 and 10 for W5, the worker that the cap had hidden.
    EXPECT_EQ(s->attendanceData().size(), 40);
    EXPECT_TRUE(s->findChild<QWidget *>("sectionsArea")->isVisible());
    grab(s, "summary_project");
}

TEST_F(SummaryScreenTest, AllProjectsSheetOfOneProjectRestoresIt)
{
    auto *s = openSummary();
    s->selectProject("A");
    ASSERT_TRUE(vx::test::waitUntil([&] { return !s->isLoading(); }));
    // Runs the export to its end before going on, which works here because no dialog has to be
    // answered on the way.
    vx::test::run(s->exportExcelAllProjects());
    ASSERT_EQ(share->shares.size(), 1);
    const auto sheet = sharedSheet(0);
    // Three rows stand above the data, so the first worker is at index 3, and 5 means just W1 and
    // W2. With A selected the sheet leaves B out.
    ASSERT_EQ(sheet.rowCount(), 5);
    EXPECT_EQ(sheet.cell(3, 0).toString(), "A");
    EXPECT_EQ(sheet.cell(3, 1).toString(), "W1");
    EXPECT_EQ(sheet.cell(3, 3).toString(), "15");
    EXPECT_EQ(sheet.cell(4, 1).toString(), "W2");
    // The export must hand the screen back as it found it: the same project, its 30 rows and no
    // busy state.
    EXPECT_EQ(s->selectedProject(), "A");
    EXPECT_EQ(s->attendanceData().size(), 30);
    EXPECT_FALSE(s->isLoading());
}

TEST_F(SummaryScreenTest, RangeExportCancelledAndAsExcel)
{
    // The export waits for two dialogs in turn, so it is started detached; running it to its end
    // here would block before the test could click anything.
    auto *s = openSummary();
    // "Hủy" in the format dialog: nothing exported, the month's rows again.
    vx::detach(s->selectPeriodAndExport());
    auto *picker = qobject_cast<vx::payroll::PayrollRangeDialog *>(dialogNamed("payrollRangeDialog"));
    ASSERT_TRUE(picker);
    // The picker opens on the selected month's preset, 1 June plus 30 days, hence 1 July.
    EXPECT_EQ(picker->start(), QDate(2024, 6, 1));
    EXPECT_EQ(picker->end(), QDate(2024, 7, 1));
    picker->setStart(QDate(2024, 6, 3));
    picker->setEnd(QDate(2024, 6, 4));
    grab(picker, "summary_range_picker");
    ASSERT_TRUE(clickIn("payrollRangeDialog", "rangeSave"));
    ASSERT_TRUE(dialogNamed("exportFormatDialog"));
    EXPECT_EQ(dialogText("exportFormatDialog"), "Giai đoạn: 03/06/2024 - 04/06/2024");
    // The range is already applied and its rows are loaded while the format dialog is still open.
    // Cancelling therefore has something to undo.
    EXPECT_TRUE(s->rules().rangeInForce());
    EXPECT_EQ(s->attendanceData().size(), 10); // two days of five workers
    ASSERT_TRUE(clickIn("exportFormatDialog", "formatCancel"));
    // Waits for both: the range flag switched off and the month's rows loaded again. Checking the
    // rows after the flag alone could still meet the two-day set.
    ASSERT_TRUE(vx::test::waitUntil([&] { return !s->rules().useCustomRange && !s->isLoading(); }));
    EXPECT_FALSE(s->rules().customStartDate.isValid());
    EXPECT_EQ(s->attendanceData().size(), 50);
    EXPECT_TRUE(share->shares.isEmpty());

    // "Excel" with "Tất cả": the month's projects, each with the range's rows.
    vx::detach(s->selectPeriodAndExport());
    picker = qobject_cast<vx::payroll::PayrollRangeDialog *>(dialogNamed("payrollRangeDialog"));
    ASSERT_TRUE(picker);
    // Starts a day before June so that C's row of 31 May lies inside the range.
    picker->setStart(QDate(2024, 5, 31));
    picker->setEnd(QDate(2024, 6, 2));
    ASSERT_TRUE(clickIn("payrollRangeDialog", "rangeSave"));
    ASSERT_TRUE(clickIn("exportFormatDialog", "formatExcel"));
    ASSERT_TRUE(vx::test::waitUntil([&] { return share->shares.size() == 1 && !s->isLoading(); }));
    const auto sheet = sharedSheet(0);
    // Three heading rows and five workers. W9 of project C is absent although its day is in the
    // range, because the projects come from the selected month and C has no row in June.
    ASSERT_EQ(sheet.rowCount(), 8);
    const QStringList workers { "W1", "W2", "W3", "W4", "W5" };
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(sheet.cell(3 + i, 0).toString(), i < 2 ? "A" : "B");
        EXPECT_EQ(sheet.cell(3 + i, 1).toString(), workers[i]);
        EXPECT_EQ(sheet.cell(3 + i, 3).toString(), "2") << i; // the range's two days
    }
    ASSERT_TRUE(vx::test::waitUntil([&] { return !s->rules().useCustomRange; }));
    EXPECT_EQ(s->selectedProject(), "Tất cả");
}

TEST_F(SummaryScreenTest, MonthlyTableOpensOnTheChoice)
{
    auto *s = openSummary();
    s->findChild<QPushButton *>("monthlyButton")->click();
    // The table is the page now on top of the navigator. The cast gives null for any other page,
    // and the assertion stops the test before the pointer is used.
    auto *table = qobject_cast<ProjectWorkerAutoCLThang *>(nav->widgetOf(nav->topRoute()));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->selectedProject(), "Tất cả");
    EXPECT_EQ(table->username(), "congluong");
    EXPECT_EQ(table->selectedMonth(), "2024-06");
    ASSERT_TRUE(vx::test::waitUntil([&] { return table->isInitialized(); }));
}

TEST_F(SummaryScreenTest, OneSilentDownloadPerOpeningAndHour)
{
    // The first answer is an error, set before the screen opens because opening already sends the
    // request.
    backend.on("GET", "/chamcongcnthangfull", Reply::text("bận", 500));
    auto downloads = [&] { return backend.requestsTo("/chamcongcnthangfull").size(); };
    // Sends the event straight to the widget. It serves as the occasion on which the screen looks
    // again whether a download is due.
    auto localeChange = [](QWidget *w) {
        QEvent e(QEvent::LocaleChange);
        QCoreApplication::sendEvent(w, &e);
    };
    auto *s = openSummary();
    ASSERT_TRUE(vx::test::waitUntil([&] { return downloads() == 1; }));
    // A failed silent download leaves no time and no message: the next occasion tries again.
    QCoreApplication::processEvents();
    EXPECT_FALSE(s->lastSyncTime());
    EXPECT_NE(nav->lastSnackBarText(), "Lỗi khi đồng bộ dữ liệu: 500");
    backend.on("GET", "/chamcongcnthangfull", Reply::json("[]"));
    localeChange(s);
    ASSERT_TRUE(vx::test::waitUntil([&] { return s->lastSyncTime().has_value(); }));
    EXPECT_EQ(downloads(), 2);
    EXPECT_EQ(s->syncStats().value("lastUpdate").toString(), "Chưa có dữ liệu");
    EXPECT_EQ(s->syncStats().value("monthRecords").toInt(), 0);
    EXPECT_FALSE(s->isLoading());

    // Within the hour nothing more; after it, once again.
    clock->advance(59 * 60 * 1000 + 59 * 1000);
    localeChange(s);
    QTest::qWait(100); // observing only: a download here would also upset the count below
    EXPECT_EQ(downloads(), 2);
    clock->advance(1000);
    localeChange(s);
    ASSERT_TRUE(vx::test::waitUntil([&] { return downloads() == 3; }));

    // A new opening downloads again at once.
    nav->pop();
    // The hour belongs to the open screen, not to the program: the new one downloads although the
    // clock has not moved since the third request.
    auto *again = openSummary();
    ASSERT_TRUE(vx::test::waitUntil([&] { return downloads() == 4; }));
    ASSERT_TRUE(vx::test::waitUntil([&] { return again->lastSyncTime().has_value(); }));
}

TEST_F(SummaryScreenTest, PdfForEveryProjectRestoresTheRows)
{
    backend.on("GET", "/chamcongcnthangfull", Reply::json("[]"));
    auto *s = openSummary();
    // Cancelled: nothing made, not busy.
    vx::detach(s->exportPdf());
    ASSERT_TRUE(dialogNamed("pdfAllConfirm"));
    // Two files, for A and B. C is not counted, as it has no rows in June.
    EXPECT_EQ(dialogText("pdfAllConfirm"), "Sẽ tạo 2 file PDF riêng biệt cho từng dự án. Tiếp tục?");
    ASSERT_TRUE(clickIn("pdfAllConfirm", "cancelButton"));
    ASSERT_TRUE(vx::test::waitUntil([&] { return !s->isLoading(); }));
    EXPECT_TRUE(share->shares.isEmpty());

    vx::detach(s->exportPdf());
    ASSERT_TRUE(clickIn("pdfAllConfirm", "continueButton"));
    ASSERT_TRUE(vx::test::waitUntil(
        [&] { return nav->lastSnackBarText() == "Đã xuất PDF cho 2 dự án"; }));
    ASSERT_EQ(share->shares.size(), 2);
    // Different file names, so the second project's PDF does not overwrite the first one's.
    EXPECT_NE(share->shares[0].files.value(0), share->shares[1].files.value(0));
    for (const auto &sh : share->shares) {
        ASSERT_EQ(sh.files.size(), 1);
        QFile pdf(sh.files[0]);
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        EXPECT_TRUE(pdf.read(5) == "%PDF-");
    }
    // The screen's own rows and names again.
    ASSERT_TRUE(vx::test::waitUntil([&] { return !s->isLoading(); }));
    // Making the PDFs goes through each project's rows, W5 among them, so both the 50 rows and the
    // name list have to be put back afterwards.
    EXPECT_EQ(s->attendanceData().size(), 50);
    EXPECT_EQ(s->attendanceData()[0].value("UID"), "AW11");
    EXPECT_FALSE(s->staffNames().contains("W5"));

    // A month without rows: the orange notice, nothing asked.
    s->selectMonth("2024-07");
    ASSERT_TRUE(vx::test::waitUntil([&] { return !s->isLoading(); }));
    vx::test::run(s->exportPdf());
    EXPECT_EQ(nav->lastSnackBarText(), "Không tìm thấy dự án nào có dữ liệu");
    EXPECT_FALSE(dialogNamed("pdfAllConfirm", 100));
    EXPECT_FALSE(s->isLoading());
}

TEST_F(SummaryScreenTest, AutomaticLeaveOpensWithThePayrollAccount)
{
    backend.on("GET", "/chamcongcnthangfull", Reply::json("[]"));
    auto *s = openSummary();
    s->findChild<QPushButton *>("leaveButton")->click();
    ASSERT_TRUE(dialogNamed("leaveConfirm"));
    EXPECT_TRUE(dialogText("leaveConfirm").startsWith("Quá trình này sẽ tự động tính toán"));
    ASSERT_TRUE(clickIn("leaveConfirm", "continueButton"));
    ASSERT_TRUE(vx::test::waitUntil(
        [&] { return nav->widgetOf(nav->topRoute())->objectName() == "ProjectWorkerPhep"; }));
    // The summary stays busy as long as the leave page is on top and is released only after that
    // page has been popped.
    EXPECT_TRUE(s->isLoading());
    nav->pop();
    ASSERT_TRUE(vx::test::waitUntil([&] { return !s->isLoading(); }));
}
