/*
 * Tests the export of work reports to a workbook, from the grouping keys and the period filter
 * through the written sheets to the flow that ends in the share sheet. The workbook tests write a
 * file and read it back, so they check what is stored. The flow tests run the range dialog, the
 * writing and the sharing against a fixed clock, a scripted date picker and a share sheet that
 * records its calls. Picker, share channel, root navigator and clock are global state, which the
 * fixture or the test has to set before the export starts.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "core/detach.h"
#include "core/export_folder.h"
#include "core/navigator.h"
#include "core/xlsx_reader.h"
#include "platform/channels.h"
#include "platform/registry.h"
#include "projects/planning/work_report_export.h"
#include "projects/planning/work_report_range_dialog.h"
#include "support/fake_share_sheet.h"
#include "support/test_env.h"
#include "ui/date_picker.h"

using namespace vx::test;
using vx::planning::BaocaoModel;

namespace {

// A report row as the screen loads it; `fields` adds or replaces columns.
BaocaoModel workReport(const QString &ngay, const QString &user, const QString &project,
    const QString &solution, const QVariantMap &fields = {})
{
    // The UID is made of date and user, so tests that compare UIDs pass their own. The default
    // `Nhom` "Báo cáo" is what lets a row count as a work report.
    QVariantMap row { { "UID", QString("R-" + ngay + user) }, { "Ngay", ngay }, { "Gio", "08:00" },
        { "NguoiDung", user }, { "BoPhan", project }, { "PhanLoai", "Họp GS" },
        { "MoTaChung", "Mô tả" }, { "GiaiPhapChung", solution }, { "Nhom", "Báo cáo" } };
    // insert() replaces the value of a key that is already there, which is how a caller overrides
    // a default.
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        row.insert(it.key(), it.value());
    return BaocaoModel::fromMap(row);
}

// Keeps the order of the list, so a comparison also checks the order.
QStringList workReportUids(const QList<BaocaoModel> &reports)
{
    QStringList out;
    for (const BaocaoModel &r : reports)
        out << r.uid;
    return out;
}

// Every cell of a row as text; absent cells are "".
QStringList sheetRow(const vx::XlsxSheet &sheet, int row)
{
    // A row past the end gives an empty list, so a missing row shows up as a failed comparison
    // instead of a read out of range.
    QStringList out;
    if (row < sheet.rowCount())
        for (const QVariant &cell : sheet.rows[row])
            out << (cell.isValid() ? cell.toString() : QString());
    return out;
}

QList<QStringList> sheetRows(const vx::XlsxSheet &sheet)
{
    QList<QStringList> out;
    for (int r = 0; r < sheet.rowCount(); ++r)
        out << sheetRow(sheet, r);
    return out;
}

vx::XlsxWorkbook readWorkbook(const QString &path)
{
    QFile file(path);
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and do not
    // compile in a function that returns one. If opening fails, the test is marked as failed and
    // the reading goes on.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return vx::XlsxWorkbook::fromBytes(file.readAll());
}

QStringList sheetNames(const vx::XlsxWorkbook &book)
{
    QStringList out;
    for (const vx::XlsxSheet &sheet : book.sheets)
        out << sheet.name;
    return out;
}

// The tests below pick sheets by their place here: 1 to 3 are the day, week and month summaries, 4
// the details, 5 the employee grid.
const QStringList WorkReportSheets { "Sheet1", "Tổng hợp ngày", "Tổng hợp tuần", "Tổng hợp tháng",
    "Chi tiết báo cáo", "Tổng hợp theo NV" };

} // namespace

// ---------------------------------------------------------------- pure parts

TEST(WorkReportKeys, DayWeekMonthAndDetailDateText)
{
    // Worked by hand; the tests run in Asia/Ho_Chi_Minh (UTC+7).
    const struct {
        // The week is the number of whole days since 1 January divided by 7, rounded up, and not
        // the ISO week. 1 January gives 0 even at 23:59, 8 January is 7 days on and gives 1, 9
        // January is 8 days on and gives 2. In the text a missing fraction becomes ".000", while
        // six digits stay six.
        const char *ngay, *day, *week, *month, *text;
    } cases[] = {
        { "2024-01-01T00:00:00.000", "2024-01-01", "2024-W0", "2024-01",
            "2024-01-01 00:00:00.000" },
        { "2024-01-01T23:59:00", "2024-01-01", "2024-W0", "2024-01", "2024-01-01 23:59:00.000" },
        { "2024-01-02T08:00:00", "2024-01-02", "2024-W1", "2024-01", "2024-01-02 08:00:00.000" },
        { "2024-01-08T23:30:00", "2024-01-08", "2024-W1", "2024-01", "2024-01-08 23:30:00.000" },
        { "2024-01-09T00:00:00", "2024-01-09", "2024-W2", "2024-01", "2024-01-09 00:00:00.000" },
        // 129 days after 1 January; ceil(129 / 7) = 19.
        { "2024-05-09T00:00:00.000", "2024-05-09", "2024-W19", "2024-05",
            "2024-05-09 00:00:00.000" },
        { "2024-05-09T08:30:15.123456", "2024-05-09", "2024-W19", "2024-05",
            "2024-05-09 08:30:15.123456" },
        // 365 days in a leap year: week 53.
        { "2024-12-31T12:00:00", "2024-12-31", "2024-W53", "2024-12", "2024-12-31 12:00:00.000" },
        // A UTC value keeps its text and its "Z"; it is grouped by its local day.
        { "2024-05-09T00:00:00.000Z", "2024-05-09", "2024-W19", "2024-05",
            "2024-05-09 00:00:00.000Z" },
        { "2024-04-30T20:00:00Z", "2024-05-01", "2024-W18", "2024-05", "2024-04-30 20:00:00.000Z" },
    };
    for (const auto &c : cases) {
        // The date goes through fromMap first, so the cases cover the reading of the text as well
        // as the keys.
        const BaocaoModel r = workReport(c.ngay, "lan", "A", "");
        EXPECT_EQ(vx::planning::workReportDayKey(r.ngay), c.day) << c.ngay;
        EXPECT_EQ(vx::planning::workReportWeekKey(r.ngay), c.week) << c.ngay;
        EXPECT_EQ(vx::planning::workReportMonthKey(r.ngay), c.month) << c.ngay;
        EXPECT_EQ(vx::planning::workReportDateText(r.ngay), c.text) << c.ngay;
    }
}

TEST(WorkReportPeriod, LocalDaysFromStartToEndOfWorkReportsOnly)
{
    // The rows are out of date order on purpose: the result must keep the order of the input, with
    // "mid" before "first".
    const QList<BaocaoModel> reports {
        workReport("2024-05-15T09:00:00", "a", "P", "", { { "UID", "mid" } }),
        workReport("2024-05-01T00:00:00", "a", "P", "", { { "UID", "first" } }),
        workReport("2024-06-02T00:00:00", "a", "P", "", { { "UID", "june" } }),
        workReport(
            "2024-05-15T00:00:00", "a", "P", "", { { "UID", "plan" }, { "Nhom", "Kế hoạch" } }),
        workReport("2024-05-16T00:00:00", "a", "P", "", { { "UID", "nogroup" }, { "Nhom", "" } }),
        // The afternoon before the start and the first hour after the end stay out.
        workReport("2024-04-30T15:00:00", "a", "P", "", { { "UID", "eve" } }),
        workReport("2024-06-01T00:00:00", "a", "P", "", { { "UID", "after" } }),
        workReport("2024-05-31T23:59:59.999", "a", "P", "", { { "UID", "last" } }),
        // 03:00 on 1 May local time.
        workReport("2024-04-30T20:00:00Z", "a", "P", "", { { "UID", "utc" } }),
        workReport("2024-05-20T10:00:00", "a", "P", "",
            { { "UID", "reply" }, { "PhanLoai", "Phản hồi kế hoạch" } }),
    };
    // `Nhom` alone decides what a work report is: "plan" and "nogroup" drop out, while "reply"
    // stays although its `PhanLoai` speaks of a plan. The end day counts in full, up to
    // 23:59:59.999.
    EXPECT_EQ(workReportUids(vx::planning::workReportsOfPeriod(
                  reports, QDate(2024, 5, 1), QDate(2024, 5, 31))),
        (QStringList { "mid", "first", "last", "utc", "reply" }));
    // With equal start and end the period is that one day; "plan" has the same date and still
    // stays out.
    EXPECT_EQ(workReportUids(vx::planning::workReportsOfPeriod(
                  reports, QDate(2024, 5, 15), QDate(2024, 5, 15))),
        (QStringList { "mid" }));
    // Swapped days give an empty result; they are not put in order.
    EXPECT_TRUE(vx::planning::workReportsOfPeriod(reports, QDate(2024, 5, 31), QDate(2024, 5, 1))
                    .isEmpty());
}

TEST(WorkReportFileName, DaysAndLocalTimeStamp)
{
    EXPECT_EQ(vx::planning::workReportFileName(QDate(2024, 5, 1), QDate(2024, 5, 31),
                  QDateTime(QDate(2024, 6, 1), QTime(10, 15, 30))),
        "BaoCaoCongViec_2024-05-01_2024-05-31_20240601_101530.xlsx");
    // A UTC "now" is written in local time (UTC+7 here).
    EXPECT_EQ(vx::planning::workReportFileName(QDate(2024, 1, 2), QDate(2024, 1, 9),
                  QDateTime(QDate(2024, 1, 9), QTime(20, 5, 7), Qt::UTC)),
        "BaoCaoCongViec_2024-01-02_2024-01-09_20240110_030507.xlsx");
}

class WorkReportWorkbookTest : public AppTest {
protected:
    vx::XlsxWorkbook write(const QList<BaocaoModel> &reports)
    {
        const QString path = QDir(root()).filePath("book.xlsx");
        // The file is complete once this returns, since it is opened for reading right after.
        vx::planning::writeWorkReportWorkbook(reports, path);
        return readWorkbook(path);
    }
};

TEST_F(WorkReportWorkbookTest, SummariesInFirstSeenOrderAndTheEmployeeGrid)
{
    // 3 May comes before 1 May here, and the day summary below keeps that order instead of
    // sorting.
    const vx::XlsxWorkbook book = write({
        workReport("2024-05-03T09:00:00", "lan", "A", "Đã thay máy"),
        workReport("2024-05-01T08:00:00", "binh", "A", ""),
        workReport("2024-05-03T14:00:00", "lan", "B", ""),
    });
    ASSERT_EQ(sheetNames(book), WorkReportSheets);
    EXPECT_EQ(book.sheets[0].rowCount(), 0);

    // On 3 May lan reports on A and B, hence two projects, and one of the two reports has a
    // solution: "1/2". On 1 May the single report has none: "0/1".
    EXPECT_EQ(sheetRows(book.sheets[1]),
        (QList<QStringList> { { "Ngày", "Số dự án", "Đã xử lý" }, { "2024-05-03", "2", "1/2" },
            { "2024-05-01", "1", "0/1" } }));
    // The week and the month take in the three reports together. A appears twice but counts as one
    // project, so the result is 2 projects and "1/3".
    EXPECT_EQ(sheetRows(book.sheets[2]),
        (QList<QStringList> { { "Tuần", "Số dự án", "Đã xử lý" }, { "2024-W18", "2", "1/3" } }));
    EXPECT_EQ(sheetRows(book.sheets[3]),
        (QList<QStringList> { { "Tháng", "Số dự án", "Đã xử lý" }, { "2024-05", "2", "1/3" } }));
    for (int s = 1; s <= 3; ++s) {
        // sheetRows turns cells into text and would hide their type. The project count must be
        // stored as a number and the ratio as text.
        EXPECT_EQ(book.sheets[s].cell(1, 1).metaType().id(), QMetaType::LongLong) << s;
        EXPECT_EQ(book.sheets[s].cell(1, 2).metaType().id(), QMetaType::QString) << s;
    }

    // Days ascending across, employees ascending down; "n/p/u" counts the
    // reports without a solution; a day without reports stays empty.
    const vx::XlsxSheet &grid = book.sheets[5];
    // On 3 May lan has 2 reports on 2 projects, 1 of them without a solution: "2/2/1".
    EXPECT_EQ(sheetRows(grid),
        (QList<QStringList> { { "Nhân viên", "2024-05-01", "2024-05-03" }, { "binh", "1/1/1" },
            { "lan", "", "2/2/1" } }));
    // sheetRow gives "" for an absent cell and for an empty text alike; this check tells them
    // apart.
    EXPECT_FALSE(grid.cell(2, 1).isValid());
}

TEST_F(WorkReportWorkbookTest, WeekRowsOfEarlyJanuary)
{
    const vx::XlsxWorkbook book = write({
        workReport("2024-01-09T10:00:00", "a", "P", "x"),
        workReport("2024-01-01T10:00:00", "a", "P", ""),
        workReport("2024-01-02T10:00:00", "a", "Q", "x"),
        workReport("2024-01-08T10:00:00", "a", "P", ""),
    });
    // The order follows the input: 9 January opens W2, 1 January W0, 2 January W1. The report of 8
    // January then joins W1, which ends with the projects Q and P and one solution in two reports.
    EXPECT_EQ(sheetRows(book.sheets[2]),
        (QList<QStringList> { { "Tuần", "Số dự án", "Đã xử lý" }, { "2024-W2", "1", "1/1" },
            { "2024-W0", "1", "0/1" }, { "2024-W1", "2", "1/2" } }));
}

TEST_F(WorkReportWorkbookTest, DetailRowHoldsEveryColumnInItsPlace)
{
    // Each column gets a value of its own, so two swapped columns would show up in the row
    // comparison.
    const BaocaoModel full = workReport("2024-05-09T00:00:00.000", "lan", "Kho A", "gc",
        { { "Gio", "07:05" }, { "PhanLoai", "Kiểm tra dự án" }, { "MoTaChung", "mt" },
            { "DanhGiaNS", "dns" }, { "GiaiPhapNS", "gns" }, { "DanhGiaCL", "dcl" },
            { "GiaiPhapCL", "gcl" }, { "DanhGiaVT", "dvt" }, { "GiaiPhapVT", "gvt" },
            { "DanhGiaYKienKhachHang", "dkh" }, { "GiaiPhapYKienKhachHang", "gkh" },
            { "DanhGiaMayMoc", "dmm" }, { "GiaiPhapMayMoc", "gmm" }, { "ChiaSe", "binh,an" },
            { "HinhAnh", "https://anh/1.jpg" } });
    const BaocaoModel utc = workReport("2024-05-10T03:04:05.678Z", "binh", "Kho B", "");
    const vx::XlsxWorkbook book = write({ full, utc });
    const vx::XlsxSheet &detail = book.sheets[4];
    EXPECT_EQ(sheetRow(detail, 0),
        (QStringList { "Ngày", "Giờ", "Người dùng", "Bộ phận", "Phân loại", "Mô tả chung",
            "Giải pháp chung", "Đánh giá NS", "Giải pháp NS", "Đánh giá CL", "Giải pháp CL",
            "Đánh giá VT", "Giải pháp VT", "Đánh giá YKKH", "Giải pháp YKKH", "Đánh giá máy móc",
            "Giải pháp máy móc", "Chia sẻ với", "Hình ảnh" }));
    EXPECT_EQ(sheetRow(detail, 1),
        (QStringList { "2024-05-09 00:00:00.000", "07:05", "lan", "Kho A", "Kiểm tra dự án", "mt",
            "gc", "dns", "gns", "dcl", "gcl", "dvt", "gvt", "dkh", "gkh", "dmm", "gmm", "binh,an",
            "https://anh/1.jpg" }));
    // Rows follow the input after the header, so the second report is in row 2. The "Z" and the
    // milliseconds are kept, with no shift to local time.
    EXPECT_EQ(detail.cell(2, 0), "2024-05-10 03:04:05.678Z");
    EXPECT_EQ(detail.cell(2, 2), "binh");
    EXPECT_EQ(detail.rowCount(), 3);
    // Text everywhere: a time or a date is never turned into a number.
    EXPECT_EQ(detail.cell(1, 1).metaType().id(), QMetaType::QString);
}

// ---------------------------------------------------------------- the flow

namespace {

// The work-report screen stand-in at 10:15:30 on 1 June 2024, with a share sheet that records.
class WorkReportFlowTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        clock = std::make_shared<FixedClock>(QDateTime(QDate(2024, 6, 1), QTime(10, 15, 30)));
        vx::Clock::setCurrent(clock);
        // The registry and the fixture share the same object, so a test can script its answer and
        // read what was handed to it.
        vx::platform::Registry::instance().add(vx::platform::channel::Share, share);
        screen = new QWidget;
        nav = new vx::Navigator(screen);
        window().setCentralWidget(nav);
        window().resize(900, 700);
        vx::Navigator::setRoot(nav);
        // isVisible() of a child widget is true only while its window is shown too, and both
        // helpers below rely on it.
        window().show();
    }
    void TearDown() override
    {
        // The override set by a test captures local variables by reference, and these are gone by
        // now, so it must not stay installed.
        vx::ui::DatePickerDialog::setOverride({});
        // Cleared before the navigator is deleted, so that the root does not point at a dead
        // widget.
        vx::Navigator::setRoot(nullptr);
        delete nav.data();
        QCoreApplication::processEvents();
        vx::Clock::setCurrent(nullptr);
        AppTest::TearDown();
    }
    QList<BaocaoModel> reports() const
    {
        // For May two of the four count: the one of 2 May with a solution and the one of 20 May
        // without. The second row is a plan and the last lies on 1 June.
        return {
            workReport("2024-05-02T09:00:00", "lan", "A", "xong"),
            workReport("2024-05-15T00:00:00", "lan", "A", "", { { "Nhom", "Kế hoạch" } }),
            workReport("2024-05-20T10:00:00", "binh", "B", ""),
            workReport("2024-06-01T08:00:00", "binh", "B", ""),
        };
    }
    QStringList exportedFiles() const { return QDir(vx::exports::folder()).entryList(QDir::Files); }
    vx::planning::WorkReportRangeDialog *rangeDialog()
    {
        // A closed dialog may still be a child of the window until it is deleted, so just a
        // visible one counts as open.
        for (auto *d : window().findChildren<vx::planning::WorkReportRangeDialog *>())
            if (d->isVisible())
                return d;
        return nullptr;
    }
    bool spinnerShown()
    {
        // Goes by visibility like rangeDialog(), so a hidden spinner that still exists does not
        // count.
        for (auto *w : window().findChildren<QWidget *>("workReportExportProgress"))
            if (w->isVisible())
                return true;
        return false;
    }

    std::shared_ptr<FixedClock> clock;
    std::shared_ptr<FakeShareSheet> share = std::make_shared<FakeShareSheet>();
    // Goes away with the navigator, so a test that deletes `nav` early must not use it afterwards.
    QWidget *screen = nullptr;
    QPointer<vx::Navigator> nav;
};

const QColor WorkReportTestRed(0xF4, 0x43, 0x36);

} // namespace

TEST_F(WorkReportFlowTest, MayIsWrittenIntoTheExportFolderAndShared)
{
    // Starts as true, so the test also fails if the share callback is never run. The spinner has
    // to be gone before the share sheet opens.
    bool spinnerDuringShare = true;
    share->onShare = [&] { spinnerDuringShare = spinnerShown(); };
    await(
        vx::planning::generateWorkReport(screen, reports(), QDate(2024, 5, 1), QDate(2024, 5, 31)));

    ASSERT_EQ(share->shares.size(), 1);
    EXPECT_EQ(share->shares[0].text, "Báo cáo công việc");
    ASSERT_EQ(share->shares[0].files.size(), 1);
    const QFileInfo file(share->shares[0].files[0]);
    EXPECT_EQ(file.fileName(), "BaoCaoCongViec_2024-05-01_2024-05-31_20240601_101530.xlsx");
    EXPECT_EQ(file.absolutePath(), QFileInfo(vx::exports::folder()).absoluteFilePath());
    // The mask leaves just the read bits of group and others; both must be off, so the exported
    // file is not readable for other users.
    EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    EXPECT_FALSE(spinnerDuringShare);
    EXPECT_FALSE(spinnerShown());
    EXPECT_TRUE(nav->lastSnackBarText().isEmpty());

    const vx::XlsxWorkbook book = readWorkbook(file.absoluteFilePath());
    EXPECT_EQ(sheetNames(book), WorkReportSheets);
    // The plan and the June report stay out.
    EXPECT_EQ(sheetRows(book.sheets[1]),
        (QList<QStringList> { { "Ngày", "Số dự án", "Đã xử lý" }, { "2024-05-02", "1", "1/1" },
            { "2024-05-20", "1", "0/1" } }));
    // The header and the two reports of May.
    EXPECT_EQ(book.sheets[4].rowCount(), 3);
}

TEST_F(WorkReportFlowTest, NoReportOfThePeriodGivesTheMessageAndNoFile)
{
    const struct {
        QDate start, end;
    } cases[] = {
        { QDate(2024, 5, 21), QDate(2024, 5, 31) }, // only the plan and nothing else
        { QDate(2024, 5, 31), QDate(2024, 5, 1) }, // end before start
    };
    for (const auto &c : cases) {
        // Clears the message, so the second case cannot pass on the text left by the first.
        nav->showSnackBar(QString());
        await(vx::planning::generateWorkReport(screen, reports(), c.start, c.end));
        EXPECT_EQ(nav->lastSnackBarText(), "Không có báo cáo trong khoảng thời gian này")
            << c.start.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(nav->lastSnackBarColor(), WorkReportTestRed);
        EXPECT_FALSE(spinnerShown());
    }
    EXPECT_TRUE(share->shares.isEmpty());
    EXPECT_TRUE(exportedFiles().isEmpty());
}

TEST_F(WorkReportFlowTest, AFailedShareIsReportedInRed)
{
    // Makes the fake share sheet fail with this text, which must appear unchanged behind the
    // prefix of the message.
    share->failure = QStringLiteral("không mở được bảng chia sẻ");
    await(
        vx::planning::generateWorkReport(screen, reports(), QDate(2024, 5, 1), QDate(2024, 5, 31)));
    EXPECT_EQ(nav->lastSnackBarText(), "Lỗi tạo báo cáo: không mở được bảng chia sẻ");
    EXPECT_EQ(nav->lastSnackBarColor(), WorkReportTestRed);
    EXPECT_FALSE(spinnerShown());
}

TEST_F(WorkReportFlowTest, RangeDialogPickersAndConfirmation)
{
    struct Asked {
        QDate first, last, initial;
    };
    QList<Asked> asked;
    std::optional<QDate> answer;
    // Stands in for the calendar: it records the range and the opening day it was asked for, and
    // returns whatever `answer` holds at that moment. An unset `answer` means that the user
    // cancelled.
    vx::ui::DatePickerDialog::setOverride([&](QDate f, QDate l, QDate i) {
        asked << Asked { f, l, i };
        return answer;
    });
    auto *dialog = new vx::planning::WorkReportRangeDialog;
    nav->showDialog(dialog);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->windowTitle(), "Chọn khoảng thời gian");
    EXPECT_EQ(dialog->startText()->text(), "Chưa chọn");
    EXPECT_EQ(dialog->endText()->text(), "Chưa chọn");
    dialog->grab().save(QDir(root()).filePath("range_dialog_empty.png"));
    dialog->grab().save(root() + "/t38_range_dialog_empty.png");

    // Without a start the end picker runs from 2020 and opens at today.
    const QDate today(2024, 6, 1);
    // Called directly and awaited, so the cancelled pick is over before the checks.
    await(dialog->pickEnd());
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].first, QDate(2020, 1, 1));
    EXPECT_EQ(asked[0].last, today);
    EXPECT_EQ(asked[0].initial, today);
    EXPECT_EQ(dialog->endText()->text(), "Chưa chọn"); // cancelled

    // "Xác nhận" with a day missing keeps the dialog open.
    EXPECT_FALSE(dialog->confirm());
    EXPECT_EQ(nav->lastSnackBarText(), "Vui lòng chọn ngày bắt đầu và kết thúc");
    EXPECT_EQ(nav->lastSnackBarColor(), WorkReportTestRed);
    EXPECT_TRUE(dialog->isVisible());
    QTest::qWait(50); // only for the picture: the snack bar drawn
    window().grab().save(QDir(root()).filePath("range_missing_day.png"));
    window().grab().save(root() + "/t38_range_missing_day.png");

    // From here the picker gives this day. The override answers at once, so the checks after the
    // click need no wait.
    answer = QDate(2024, 5, 1);
    QTest::mouseClick(dialog->startEntry(), Qt::LeftButton);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1].first, QDate(2020, 1, 1));
    EXPECT_EQ(asked[1].last, today);
    EXPECT_EQ(asked[1].initial, today);
    EXPECT_EQ(dialog->startText()->text(), "2024-05-01");
    // A start alone is not enough; the dialog refuses and stays open.
    EXPECT_FALSE(dialog->confirm());
    EXPECT_TRUE(dialog->isVisible());

    answer = QDate(2024, 5, 31);
    QTest::mouseClick(dialog->endEntry(), Qt::LeftButton);
    ASSERT_EQ(asked.size(), 3);
    // Once a start is chosen it becomes the lower limit of the end picker and the day it opens at,
    // so an earlier end is not on offer.
    EXPECT_EQ(asked[2].first, QDate(2024, 5, 1));
    EXPECT_EQ(asked[2].last, today);
    EXPECT_EQ(asked[2].initial, QDate(2024, 5, 1));
    EXPECT_EQ(dialog->endText()->text(), "2024-05-31");
    dialog->grab().save(root() + "/t38_range_dialog_chosen.png");

    // A tap outside or escape does not close it.
    QTest::mouseClick(dialog->barrier(), Qt::LeftButton);
    // reject() is what QDialog calls for the escape key, so this covers the key without sending
    // it.
    dialog->reject();
    EXPECT_TRUE(dialog->isVisible());

    QPointer<vx::planning::WorkReportRangeDialog> alive(dialog);
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    // Closing may hide the dialog or delete it as well; the QPointer lets both count and avoids
    // touching a deleted object.
    EXPECT_TRUE(!alive || !alive->isVisible());
}

TEST_F(WorkReportFlowTest, FromTheDialogToTheShareAndBackToUnsetDays)
{
    std::optional<QDate> answer;
    vx::ui::DatePickerDialog::setOverride([&](QDate, QDate, QDate) { return answer; });

    // "Hủy": nothing written, nothing shared.
    QCoro::Task<> cancelled = vx::planning::showWorkReportExport(screen, reports());
    // The export is still waiting at this point; the dialog is its first stop and is found through
    // the window.
    ASSERT_TRUE(waitUntil([&] { return rangeDialog() != nullptr; }));
    answer = QDate(2024, 5, 1);
    QTest::mouseClick(rangeDialog()->startEntry(), Qt::LeftButton);
    // A day was chosen before cancelling, so the second opening can show that it was not kept.
    QTest::mouseClick(rangeDialog()->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return rangeDialog() == nullptr; }));
    // The dialog can vanish before the coroutine has finished, so the task itself is awaited
    // before the share list is checked.
    ASSERT_TRUE(waitUntil([&] { return cancelled.isReady(); }));
    EXPECT_TRUE(share->shares.isEmpty());

    // A new opening starts unset; May is exported.
    vx::detach(vx::planning::showWorkReportExport(screen, reports()));
    ASSERT_TRUE(waitUntil([&] { return rangeDialog() != nullptr; }));
    // Looked up again, because the dialog of the cancelled run is closed.
    vx::planning::WorkReportRangeDialog *dialog = rangeDialog();
    EXPECT_EQ(dialog->startText()->text(), "Chưa chọn");
    EXPECT_EQ(dialog->endText()->text(), "Chưa chọn");
    // `answer` still holds 1 May from the cancelled run, which serves as the start here.
    QTest::mouseClick(dialog->startEntry(), Qt::LeftButton);
    answer = QDate(2024, 5, 31);
    QTest::mouseClick(dialog->endEntry(), Qt::LeftButton);
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return share->shares.size() == 1; }));
    // value(0) gives an empty string for an empty list, so a share without files fails the
    // comparison instead of crashing.
    EXPECT_EQ(QFileInfo(share->shares[0].files.value(0)).fileName(),
        "BaoCaoCongViec_2024-05-01_2024-05-31_20240601_101530.xlsx");
    // The share is recorded while the export is still running, so the end of spinner and dialog is
    // waited for.
    EXPECT_TRUE(waitUntil([&] { return !spinnerShown() && rangeDialog() == nullptr; }));
}

TEST_F(WorkReportFlowTest, AScreenClosedWhileWritingSharesNothing)
{
    QCoro::Task<> writing
        = vx::planning::generateWorkReport(screen, reports(), QDate(2024, 5, 1), QDate(2024, 5, 31));
    // Deletes the screen while the export is still held in `writing`, as when the user leaves in
    // the middle of it.
    delete nav.data();
    // The widget was deleted along with the navigator, so the pointer is cleared.
    screen = nullptr;
    // The workbook is still finished in the export folder; nobody is asked to share it.
    EXPECT_TRUE(waitUntil([&] {
        const QStringList files = exportedFiles();
        // The size is checked too, because a file can exist before its content has been written.
        return files.size() == 1
            && QFileInfo(QDir(vx::exports::folder()).filePath(files[0])).size() > 0;
    }));
    // The task must come to its end without the screen; just then does an empty share list prove
    // that no share follows.
    ASSERT_TRUE(waitUntil([&] { return writing.isReady(); }));
    EXPECT_TRUE(share->shares.isEmpty());
}
