/*
 * Exercises the supervision screen against a local database, a fake backend and a fixed clock. The
 * fixture seeds staff, profiles, staffing records and task reports first, because the screen reads
 * them when it opens. Each fixture test then opens the screen, acts on it through clicks, window
 * sizes or direct calls, and checks what its workers, painted faces, dialogs and sent requests
 * show. Adding a row to the fixture shifts the worker counts, face indexes and row totals the
 * tests expect. The last test needs no screen and checks the text breaking of painted cards alone.
 */
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "core/clock.h"
#include "data/column_map.h"
#include "platform/linux/json_preferences.h"
#include "projects/card_list.h"
#include "supervision_fixture.h"
#include "support/double_click.h"
#include "ui/elided_label.h"
#include "ui/page_header.h"
#include "session/user_credentials.h"

using namespace vx::test;
using vx::data::ColumnMap;
using vx::data::DBHelper;

namespace {

// Builds a staff row of Tower. The place is a QVariant so that a row can store null, as S2 does to
// get the badge "NA".
ColumnMap staff(const QString &uid, const QString &code, const QVariant &vt)
{
    return { { "UID", uid }, { "MaNV", code }, { "NguoiDung", "giamsat1" }, { "VT", vt },
        { "BoPhan", Tower } };
}

// Builds one staffing record. The day is always stored at midnight and the hour goes apart into
// "Gio", so "2024-05-10" with "07:30" stores "2024-05-10T00:00:00.000", and two records of one day
// differ only by "Gio".
ColumnMap staffing(const QString &uid, const QString &code, const QString &day, const QString &gio,
    const QString &status, const QString &project = Tower)
{
    return { { "UID", uid }, { "NguoiDung", "giamsat1" },
        { "Ngay", QString(day + "T00:00:00.000") }, { "Gio", gio }, { "BoPhan", project },
        { "ViTri", "Sảnh chính" }, { "NhanVien", code }, { "TrangThai", status },
        { "HoTro", "Kho" }, { "PhuongAn", "" } };
}

// Gives each test the same start: four workers of Tower, five staffing records of which one
// belongs to another project, and three task reports.
class ScreenTest : public SupervisionTest {
protected:
    void SetUp() override
    {
        SupervisionTest::SetUp();
        // Fixes "today" as 10 May 2024 for the report count, and gives the quick status record its
        // exact time, "2024-05-10T14:05:06.789" and "14:05".
        clock = std::make_shared<FixedClock>(QDateTime(QDate(2024, 5, 10), QTime(14, 5, 6, 789)));
        vx::Clock::setCurrent(clock);
        // About 30 hours before the fixed clock. With this stored, the first test expects opening
        // the screen to send no request at all.
        prefs().setString("lastProjectSync", "2024-05-09T08:00:00.000");
        // The raw strings supply the opening and closing bracket and quote, so the cached value is
        // a JSON array holding just Tower. That makes Tower the selected project on opening.
        prefs().setString("update_response4", QString(R"([")" + Tower + R"("])"));

        insert("stafflist", staff("S1", "CN001", "Sảnh chính"));
        // CN002 has no place, no profile and no staffing record, so it covers the fallback for
        // each of these.
        insert("stafflist", staff("S2", "CN002", QVariant()));
        insert("stafflist", staff("S3", "CN003", "Nhà vệ sinh tầng 1"));
        insert("stafflist", staff("S4", "CN004", "Sảnh chính"));
        insert("staffbio", { { "UID", "H1" }, { "MaNV", "CN001" }, { "Ho_ten", "Phạm Thị Hoa" } });
        insert("staffbio", { { "UID", "H3" }, { "MaNV", "CN003" }, { "Ho_ten", "Lê Thị Mai" } });
        insert("staffbio", { { "UID", "H4" }, { "MaNV", "CN004" }, { "Ho_ten", "" } });
        // CN001: the later record says off; the other project's newer one does not count.
        insert("vthistory", staffing("V1", "CN001", "2024-05-08", "09:00", "Đang làm việc"));
        insert("vthistory", staffing("V2", "CN001", "2024-05-10", "07:30", "Nghỉ"));
        insert("vthistory",
            staffing("V3", "CN001", "2024-05-10", "10:00", "Thiếu", "Bệnh viện Đa khoa An Bình"));
        // CN003 is at work by its record and CN004 is away on support, so the count of those at
        // work takes CN003 and leaves CN004 out.
        insert("vthistory", staffing("V4", "CN003", "2024-05-09", "08:00", "Đang làm việc"));
        insert("vthistory", staffing("V5", "CN004", "2024-05-09", "08:00", "Đi hỗ trợ"));
        // Only the date decides what is today's report: T2 at 23:59 counts although the clock
        // stands at 14:05, and T3 of the day before does not. The first pair spells out its type,
        // which the braced ones after it take over.
        for (const auto &[uid, day] : { std::pair { "T1", "2024-05-10T08:00:00.000" },
                 { "T2", "2024-05-10T23:59:00.000" }, { "T3", "2024-05-09T08:00:00.000" } })
            insert("taskhistory",
                { { "UID", uid }, { "TaskID", "CL-1" }, { "Ngay", day }, { "Gio", "08:00" },
                    { "BoPhan", Tower } });
    }

    // Fits only tests that leave the staff list as seeded; a test that adds staff before opening
    // calls open() itself. The check is an EXPECT because a fatal ASSERT cannot be used in a
    // function that returns a value.
    ProjectManagement *openWithWorkers(QSize size = QSize(1280, 800))
    {
        ProjectManagement *screen = open(size);
        EXPECT_EQ(screen->workers().size(), 4);
        return screen;
    }

    // Finds a worker by code and returns the first match. An unknown code gives an empty map,
    // which then reads like a worker without a status, so check the number of workers as well.
    static QVariantMap worker(ProjectManagement *s, const QString &code)
    {
        for (const QVariantMap &w : s->workers())
            if (w.value("MaNV") == code)
                return w;
        return {};
    }

    // Each step tolerates a missing value: an invalid "vt_status" becomes an empty map, and that
    // gives an empty text. The result is therefore empty for a worker without a record.
    static QString statusOf(ProjectManagement *s, const QString &code)
    {
        return worker(s, code).value("vt_status").toMap().value("TrangThai").toString();
    }

    // Kept so that a test can make the same clock current again later, as the quick status test
    // does.
    std::shared_ptr<FixedClock> clock;
};

} // namespace

TEST_F(ScreenTest, WorkersCarryTheirNameAndNewestStatusAndTheCountsAgree)
{
    ProjectManagement *screen = openWithWorkers();
    // Opening shows everything from the local tables, so the backend must not have been asked.
    EXPECT_EQ(backend.count(), 0);
    EXPECT_EQ(screen->selectedProject(), Tower);
    EXPECT_EQ(vx::ui::pageHeaderOf(screen->findChild<QPushButton *>("syncButton"))->title(),
        "Dự án của GIAMSAT1");

    EXPECT_EQ(worker(screen, "CN001").value("Ho_ten"), "Phạm Thị Hoa");
    EXPECT_EQ(worker(screen, "CN002").value("Ho_ten"), "❓❓❓");
    EXPECT_EQ(worker(screen, "CN004").value("Ho_ten"), "❓❓❓"); // a profile without a name
    EXPECT_EQ(statusOf(screen, "CN001"), "Nghỉ");
    // Without a record the value is invalid, not an empty map. Other checks here rely on that
    // difference.
    EXPECT_FALSE(worker(screen, "CN002").value("vt_status").isValid());
    EXPECT_EQ(worker(screen, "CN002").value("Ho_ten"), "❓❓❓");

    // At work: CN002 (no record) and CN003; today's reports: T1 and T2.
    EXPECT_TRUE(waitUntil([&] {
        return screen->countsText() == "Số CN đang làm: 2 / Số báo cáo hôm nay: 2";
    })) << screen->countsText().toStdString();

    vx::supervision::WorkerBoardView *view = screen->workerView();
    ASSERT_NE(view, nullptr);
    ASSERT_FALSE(view->isGrid());
    // The lists are gathered in the order of the faces. CN002 has no status line and is skipped
    // there, so three lines stand beside four badges and four codes.
    QStringList lines, badges, codes;
    for (const auto &face : view->faces()) {
        if (!face.statusLine.isEmpty())
            lines << face.statusLine;
        badges << face.badge;
        codes << face.code;
    }
    // The line joins the status, the day as dd/MM/yy and the "HoTro" value: V2 gives "Nghỉ",
    // 10/05/24 and "Kho".
    EXPECT_EQ(lines,
        QStringList({ "Nghỉ từ 10/05/24 bởi Kho", "Đang làm việc từ 09/05/24 bởi Kho",
            "Đi hỗ trợ từ 09/05/24 bởi Kho" }));
    // The badge is the staff row's own "VT" in capitals, not the "ViTri" of the staffing record:
    // CN003's record says "Sảnh chính", yet its badge names the other place.
    EXPECT_EQ(badges, QStringList({ "SẢNH CHÍNH", "NA", "NHÀ VỆ SINH TẦNG 1", "SẢNH CHÍNH" }));
    EXPECT_EQ(codes, QStringList({ "Mã NV: CN001", "Mã NV: CN002", "Mã NV: CN003", "Mã NV: CN004" }));
    QCoreApplication::processEvents();
    screen->grab().save(QStringLiteral(VX_BINARY_DIR "/supervision_list.png"));
}

// The staffing of all workers is read at once; each worker must still get
// exactly the record a read of that worker's own rows picks.
TEST_F(ScreenTest, EveryWorkersStatusIsTheOneTheirOwnRecordsGive)
{
    const struct {
        const char *uid;
        // A QVariant, so that the table can also hold a number (W9) and a null (W11) as the code.
        QVariant code;
        const char *day;
        const char *gio;
        const char *status;
        // Rows that leave this out belong to Tower; W13 and W14 name another project, whose
        // records must be ignored.
        QString project = Tower;
    } records[] = {
        // Same moment and hour: the first stored wins.
        { "W1", "CN010", "2024-05-10", "08:00", "Nghỉ" },
        { "W2", "CN010", "2024-05-10", "08:00", "Thiếu" },
        // Same day: the greater hour wins, whatever the order stored.
        { "W3", "CN011", "2024-05-10", "09:00", "Đi hỗ trợ" },
        { "W4", "CN011", "2024-05-10", "07:00", "Nghỉ" },
        // An unreadable day loses to any readable one.
        { "W5", "CN012", "không rõ", "23:00", "Thiếu" },
        { "W6", "CN012", "2024-01-01", "01:00", "Nghỉ" },
        // Codes compare as exact text.
        { "W7", "cn013", "2024-05-10", "08:00", "Nghỉ" },
        { "W8", "CN013 ", "2024-05-10", "08:00", "Nghỉ" },
        { "W9", qlonglong(777), "2024-05-09", "08:00", "Đi hỗ trợ" },
        { "W10", "", "2024-05-09", "08:00", "Thiếu" },
        { "W11", QVariant(), "2024-05-11", "08:00", "Nghỉ" },
        // Another project's newer record does not count.
        { "W12", "CN014", "2024-05-08", "08:00", "Nghỉ" },
        { "W13", "CN014", "2024-05-11", "08:00", "Thiếu", "Bệnh viện Đa khoa An Bình" },
        { "W14", "CN015", "2024-05-11", "08:00", "Thiếu", "Bệnh viện Đa khoa An Bình" },
    };
    // The time is appended to whatever day the row gives, so W5 stores a text that does not start
    // with a date and cannot be read as one.
    for (const auto &r : records)
        insert("vthistory",
            { { "UID", r.uid }, { "NguoiDung", "giamsat1" },
                { "Ngay", QString(QString::fromUtf8(r.day) + "T00:00:00.000") }, { "Gio", r.gio },
                { "BoPhan", r.project }, { "ViTri", "Sảnh chính" }, { "NhanVien", r.code },
                { "TrangThai", QString::fromUtf8(r.status) }, { "HoTro", "Kho" }, { "PhuongAn", "" } });
    // The worker code here is "CN013", while the records carry "cn013" and "CN013 " with a
    // trailing space, so neither may be matched. The text "777" must still find the record whose
    // code was inserted as a number.
    for (const char *code : { "CN010", "CN011", "CN012", "CN013", "777", "CN014", "CN015" })
        insert("stafflist", staff(QString("X") + code, code, "Kho"));
    // A worker with a null code. W11, whose code is null too, is newer than W10, so matching null
    // with null would give "Nghỉ" where "Thiếu" is expected.
    insert("stafflist", staff("X-", QString(), "Kho"));

    ProjectManagement *screen = open(QSize(1280, 800));
    // Four workers from the fixture, seven codes from the loop and the one without a code make 12.
    ASSERT_TRUE(waitUntil([&] { return screen->workers().size() == 12; }));
    // An empty expectation means no record counts for that worker. For CN011, W3 wins over W4
    // because 09:00 is later than 07:00 on the same day; CN015 has only a record of the other
    // project.
    const QString expected[][2] = { { "CN001", "Nghỉ" }, { "CN002", "" }, { "CN010", "Nghỉ" },
        { "CN011", "Đi hỗ trợ" }, { "CN012", "Nghỉ" }, { "CN013", "" }, { "777", "Đi hỗ trợ" },
        { "CN014", "Nghỉ" }, { "CN015", "" } };
    for (const auto &[code, status] : expected)
        EXPECT_EQ(statusOf(screen, code), status) << code.toStdString();
    EXPECT_EQ(worker(screen, "CN010").value("vt_status").toMap().value("UID"), "W1");

    // Against each worker's own read of the table.
    for (const QVariantMap &w : screen->workers()) {
        const QString code = w.value("MaNV").toString();
        // The reference result: only this worker's rows of Tower are read, and the newest is
        // picked from them. Any change to the joint read must keep agreeing with it.
        const auto own = vx::supervision::newestStaffing(await(DBHelper::instance().query(
            "vthistory", QStringLiteral("NhanVien = ? AND BoPhan = ?"), QVariantList { code, Tower })));
        // When the worker has no rows the reference is an invalid QVariant, which must equal the
        // invalid "vt_status" of the screen.
        EXPECT_EQ(w.value("vt_status"), own ? QVariant(*own) : QVariant()) << code.toStdString();
    }
    EXPECT_EQ(statusOf(screen, ""), "Thiếu"); // the worker without a code matches an empty one
}

TEST_F(ScreenTest, GridColoursByStatusAndColumnsByTheWindowsShape)
{
    // Gives CN002 a name too long for two lines of a tile; without this profile it would show the
    // question marks.
    insert("staffbio",
        { { "UID", "H2" }, { "MaNV", "CN002" },
            { "Ho_ten", "Nguyễn Thị Phương Thảo Hoàng Ngọc Bích Trâm Anh Khánh Linh" } });
    ProjectManagement *screen = openWithWorkers();
    click(screen->findChild<QPushButton *>("gridToggle"));
    EXPECT_EQ(screen->findChild<QPushButton *>("gridToggle")->text(), "Xếp dạng thường");
    QCoreApplication::processEvents();
    vx::supervision::WorkerBoardView *view = screen->workerView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->isGrid());
    ASSERT_EQ(view->faces().size(), 4);
    QStringList colours, labels;
    for (const auto &face : view->faces()) {
        colours << face.colour.name();
        labels << face.tileStatus;
    }
    // The second and third tiles carry the same label but not the same colour: CN002, without a
    // record, counts as at work yet is painted grey, while CN003's stored status paints green.
    EXPECT_EQ(colours, QStringList({ "#3f51b5", "#9e9e9e", "#4caf50", "#03a9f4" }));
    EXPECT_EQ(labels, QStringList({ "Nghỉ", "Đang làm việc", "Đang làm việc", "Đi hỗ trợ" }));
    // Six columns leave the four workers on one row, so the last tile has the same top as the
    // first.
    EXPECT_EQ(screen->gridColumns(), 6);
    EXPECT_EQ(view->workerRect(3).y(), view->workerRect(0).y());
    EXPECT_NEAR(double(view->workerRect(0).width()) / view->workerRect(0).height(), 1.2, 0.02);
    // A long name takes two lines, the second cut with "…".
    const int nameWidth = view->workerRect(1).width() - 12;
    const QFont nameFont = vx::projects::paint::font(12);
    const QStringList lines = vx::projects::paint::lines(view->faces()[1].name, nameFont, nameWidth, 2);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026))) << lines[1].toStdString();
    // Two lines are a maximum: a name that fits stays on one line and is not cut.
    EXPECT_EQ(vx::projects::paint::lines(view->faces()[0].name, nameFont, nameWidth, 2),
        QStringList { "Phạm Thị Hoa" });
    screen->grab().save(QStringLiteral(VX_BINARY_DIR "/supervision_grid.png"));

    window().resize(600, 900);
    QCoreApplication::processEvents();
    // The new layout may come after the events handled above, so the test waits for the fourth
    // tile to drop to a second row. With three columns, index 3 is the first tile of that row.
    EXPECT_TRUE(waitUntil([&] { return view->workerRect(3).y() > view->workerRect(0).y(); }));
    EXPECT_EQ(screen->gridColumns(), 3);
    EXPECT_EQ(view->workerRect(2).y(), view->workerRect(0).y());
    EXPECT_NEAR(double(view->workerRect(0).width()) / view->workerRect(0).height(), 1.0, 0.02);

    // A tap on a tile opens the quick status change of its worker.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->workerRect(2).center());
    ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 1; }));
    // Tile 2 is CN003, so the title must carry that worker's name.
    EXPECT_EQ(nav->widgetOf(nav->topRoute())->findChild<QLabel *>("quickStatusTitle")->text(),
        "Chọn trạng thái cho Lê Thị Mai");
}

// The list's card opens the profile, its person icon the status dialog and
// its check icon the task report, each once on a double click; neither
// presentation makes a widget per worker.
TEST_F(ScreenTest, PaintedWorkerButtonsOpenTheirDialogsAndNoWidgetIsMadePerWorker)
{
    ProjectManagement *screen = openWithWorkers();
    vx::supervision::WorkerBoardView *view = screen->workerView();
    ASSERT_NE(view, nullptr);
    // The board as its user sees it: the view made by the last load is shown
    // (a queued call), laid out in the window, and its rows laid out at the
    // view's width; until then its buttons are not where they are drawn.
    ASSERT_TRUE(waitUntil([&] { return view->isVisible(); }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    view->doItemsLayout();
    // Pairs each clickable part with the class name of the dialog it must open.
    const struct {
        const char *button;
        const char *dialog;
    } cases[] = { { "status", "StaffStatusDialog" }, { "report", "TaskReportDialog" }, { "card", "StaffDetailDialog" } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        // The card has no button rectangle of its own. Its edges are trimmed, 60 on the left and
        // 100 on the right, so that the centre to click lies on the card's body and not on an
        // icon.
        const QRect at = QString(c.button) == "card"
            ? view->workerRect(2).adjusted(60, 0, -100, 0)
            : view->buttonRect(2, QString::fromLatin1(c.button));
        ASSERT_FALSE(at.isEmpty());
        // The click is sent straight to the viewport and would arrive even if another widget
        // covered it, so this first makes sure that the point is really visible there.
        ASSERT_EQ(QApplication::widgetAt(view->viewport()->mapToGlobal(at.center())), view->viewport());
        vx::test::doubleClick(view->viewport(), at.center());
        // Waits for at least one dialog, then handles pending events before counting. Waiting for
        // exactly one could succeed before a second dialog from the same double click had opened.
        ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() >= 1; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(nav->dialogCount(), 1);
        EXPECT_STREQ(nav->widgetOf(nav->topRoute())->metaObject()->className(), c.dialog);
        // Closes the dialog so that the next case starts from zero; otherwise its wait would end
        // at once on the old one.
        static_cast<QDialog *>(nav->widgetOf(nav->topRoute()))->reject();
        ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));
    }

    QList<qsizetype> widgets;
    // Kept across the rounds: the first adds rows 0 to 4 and the second only 5 to 499, so no UID
    // is inserted twice.
    int made = 0;
    for (const int count : { 5, 500 }) {
        for (; made < count; ++made)
            insert("stafflist", staff(QStringLiteral("X%1").arg(made), QStringLiteral("CX%1").arg(made), "Kho"));
        await(screen->loadStaffForProject(Tower));
        QCoreApplication::processEvents();
        // The sizes are stored as list and grid for 5, then list and grid for 500. Indexes 0 and 2
        // are thus the two lists, and 1 and 3 the two grids.
        for (const bool grid : { false, true }) {
            screen->setGrid(grid);
            QCoreApplication::processEvents();
            // At least, not exactly, because the fixture's four workers are there too.
            ASSERT_GE(screen->workerView()->faces().size(), count);
            widgets << screen->findChildren<QWidget *>().size();
        }
    }
    EXPECT_EQ(widgets[0], widgets[2]);
    EXPECT_EQ(widgets[1], widgets[3]);
}

TEST_F(ScreenTest, QuickStatusPostsTheRecordPlainAndKeepsItOnlyWhenAccepted)
{
    ProjectManagement *screen = openWithWorkers();
    // Makes the new record's UID predictable. The bytes count up from 00 to 0f, and the version
    // and variant bits of a random UUID turn 06 into 46 and 08 into 88.
    auto random = std::make_shared<CountingRandom>();
    vx::Clock::setCurrent(clock);
    vx::RandomSource::setCurrent(random);
    // The first attempt is refused, to show that nothing is kept when the server does not accept
    // the record.
    backend.on("POST", "/vthistory", Reply::text("lỗi", 500));

    screen->openQuickStatus(worker(screen, "CN002"));
    auto *dialog = nav->widgetOf(nav->topRoute());
    ASSERT_EQ(dialog->objectName(), "quickStatusDialog");
    EXPECT_EQ(dialog->findChild<QLabel *>("quickStatusTitle")->text(), "Chọn trạng thái cho ❓❓❓");
    QFrame *missing = nullptr;
    for (auto *option : dialog->findChildren<QFrame *>("statusOption"))
        if (option->property("status") == "Thiếu")
            missing = option;
    ASSERT_NE(missing, nullptr);
    QTest::mouseClick(missing, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return nav->lastSnackBarText().startsWith("Lỗi"); }));
    EXPECT_EQ(nav->lastSnackBarText(), "Lỗi khi cập nhật: Exception: Server returned 500");
    // Still the five seeded records: the refused one was not stored, and the worker shown on the
    // screen keeps no status either.
    EXPECT_EQ(rows("vthistory"), 5);
    EXPECT_FALSE(worker(screen, "CN002").value("vt_status").isValid());

    const auto sent = backend.requestsTo("/vthistory");
    ASSERT_EQ(sent.size(), 1);
    // The body is compared byte for byte, so the order of the fields and the lack of spaces count
    // as well as the values.
    EXPECT_EQ(sent[0].body,
        QString(
            R"({"UID":"00010203-0405-4607-8809-0a0b0c0d0e0f","Ngay":"2024-05-10T14:05:06.789",)"
            R"("Gio":"14:05","NguoiDung":"giamsat1","BoPhan":"Tòa nhà VX Tower","ViTri":"",)"
            R"("NhanVien":"CN002","TrangThai":"Thiếu","HoTro":"","PhuongAn":"Cập nhật nhanh từ chế độ lưới"})")
            .toUtf8());
    EXPECT_EQ(sent[0].header("Content-Type"), "application/json");
    EXPECT_FALSE(sent[0].hasHeader("Authorization"));

    backend.on("POST", "/vthistory", Reply::text("OK"));
    // Calls the change directly instead of going through the dialog, and waits for it to end, so
    // the row count and the status can be read right after.
    await(screen->quickStatusChange(worker(screen, "CN002"), "Thiếu"));
    EXPECT_EQ(rows("vthistory"), 6);
    EXPECT_EQ(statusOf(screen, "CN002"), "Thiếu");
    EXPECT_EQ(nav->lastSnackBarText(), "Đã cập nhật trạng thái thành công");
}

TEST_F(ScreenTest, ProjectListKeepsItsSelectionAndOnlyTheChosenProjectsLoadCounts)
{
    ProjectManagement *screen = openWithWorkers();
    // The names are sorted and the repeated "X" is dropped.
    EXPECT_TRUE(screen->processProjectData(R"(["Y","X","X"])"));
    EXPECT_EQ(screen->projects(), QStringList({ "X", "Y" }));
    // The selection survives although the new list lacks Tower. The selector has no entry for it
    // then, so its placeholder shows the name instead.
    EXPECT_EQ(screen->selectedProject(), Tower);
    EXPECT_EQ(screen->findChild<QComboBox *>("projectSelector")->placeholderText(), Tower);

    // Text that is not JSON is reported as a failure, and the list checked below is still the one
    // from before.
    EXPECT_FALSE(screen->processProjectData("{không phải json"));
    EXPECT_TRUE(screen->processProjectData(""));
    EXPECT_EQ(screen->projects(), QStringList({ "X", "Y" }));

    // A load for a project that is no longer the chosen one changes nothing.
    await(screen->loadStaffForProject("X"));
    EXPECT_EQ(screen->workers().size(), 4);
    // All seeded staff belong to Tower, so choosing "X" empties the list and brings up the label
    // for no workers.
    screen->selectProject("X");
    EXPECT_TRUE(waitUntil([&] { return screen->workers().isEmpty(); }));
    EXPECT_NE(screen->findChild<QLabel *>("noWorkers"), nullptr);
}

TEST_F(ScreenTest, AnEmptyCacheShowsThePanelAndANewUserRenamesTheScreen)
{
    // Replaces the list stored by SetUp, and must do so before the screen is opened and reads it.
    prefs().setString("update_response4", "");
    ProjectManagement *screen = open();
    EXPECT_EQ(nav->lastSnackBarText(), "Không có dữ liệu dự án. Vui lòng đồng bộ.");
    EXPECT_NE(screen->findChild<QWidget *>("noProjectsPanel"), nullptr);
    EXPECT_NE(screen->findChild<QPushButton *>("retrySyncButton"), nullptr);
    EXPECT_FALSE(screen->findChild<QPushButton *>("updateProjectButton")->isEnabled());
    EXPECT_TRUE(screen->countsText().isEmpty());
    screen->grab().save(QStringLiteral(VX_BINARY_DIR "/supervision_empty.png"));

    // The open screen follows the change of user: its title is renewed without reopening, with the
    // name in capitals.
    await(UserCredentials::current()->setCredentials("GiamSat2", "x"));
    EXPECT_EQ(vx::ui::pageHeaderOf(screen->findChild<QPushButton *>("syncButton"))->title(),
        "Dự án của GIAMSAT2");
}

// A painted card breaks a stored text at its line breaks, as a label does,
// and still wraps and cuts what is too wide.
TEST(PaintedLines, BreakAtStoredLineBreaksAndWrapWhatIsTooWide)
{
    const QFont font = vx::projects::paint::font(12);
    // Wide enough that none of these short texts wraps, so that only the stored breaks split them.
    const int wide = 2000;
    struct Case {
        QString text;
        int width, maxLines;
        QStringList expected;
    };
    // A limit of 0 means no limit. An empty line is kept, also after a final break. With a limit
    // of 2, "một\nhai\nba" keeps its first line, and the rest is joined by a space into "hai ba".
    const QList<Case> cases {
        { "một dòng", wide, 0, { "một dòng" } },
        { "dòng một\ndòng hai", wide, 0, { "dòng một", "dòng hai" } },
        { "a\n\nb", wide, 0, { "a", "", "b" } },
        { "a\n", wide, 0, { "a", "" } },
        { "một\nhai\nba", wide, 2, { "một", "hai ba" } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(vx::projects::paint::lines(c.text, font, c.width, c.maxLines), c.expected) << c.text.toStdString();
    const int h = QFontMetrics(font).height();
    // The height follows the number of lines: two lines take twice the font's height.
    EXPECT_EQ(vx::projects::paint::textHeight("dòng một\ndòng hai", font, wide, 0), 2 * h);
    // This text holds no break, so at a width of 40 any second line comes from wrapping.
    const QStringList narrow = vx::projects::paint::lines("nhân viên kỹ thuật", font, 40, 0);
    EXPECT_GT(narrow.size(), 1);
}
