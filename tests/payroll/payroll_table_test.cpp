// The monthly payroll table: the editing cut-off, the cell texts, the
// apply-to-all prompt and the save as the backend receives it.
#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <atomic>
#include <thread>

#include "support/double_click.h"
#include "core/clock.h"
#include "projects/payroll/payroll_workbooks.h"
#include "projects/payroll/projectworkerautoCLThang.h"
#include "ui/flow_layout.h"
#include "payroll_screen_fixture.h"

using vx::test::PayrollScreenTest;
using vx::test::Reply;
using vx::test::run;

namespace {

// A stored row of May 2024 with 24 standard days. Columns that are not listed, such as the
// advances, stay null in the database, which several tests rely on for empty cells and for zeros
// in the upload.
QVariantMap monthlyRow(const char *uid, const char *maNV, const char *bp, QVariantMap extra = {})
{
    QVariantMap r { { "UID", uid }, { "NgayCapNhat", "2024-06-01T00:00:00.000" },
        { "GiaiDoan", "2024-05-01T00:00:00.000" }, { "MaNV", maNV }, { "BoPhan", bp },
        { "MaBP", bp }, { "CongChuanToiDa", 24 }, { "Tong_Cong", 13.5 }, { "TongLuong", 1500000 } };
    // Entries of extra replace a default of the same name or add a new column.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        r[it.key()] = it.value();
    return r;
}

class PayrollTableTest : public PayrollScreenTest {
protected:
    // Two rows in A and one in B let the tests tell one project from all of them. Only W1 gets a
    // staff name. The clock of the base stands at 5 June 2024, three days before May closes, so
    // editing is open unless a test moves the clock.
    void SetUp() override
    {
        PayrollScreenTest::SetUp();
        putMonthly(monthlyRow("a1", "W1", "A"));
        putMonthly(monthlyRow("a2", "W2", "A", { { "MucLuongThang", 5000000 } }));
        putMonthly(monthlyRow("b1", "W3", "B"));
        putStaff("W1", "Nguyễn Văn A");
    }
    ProjectWorkerAutoCLThang *openTable(const QString &project)
    {
        return open(new ProjectWorkerAutoCLThang(project, "congluong", "2024-05"));
    }
    // Finds a column by its key, so the tests do not depend on the order of the table. An unknown
    // key gives -1, which makes an invalid model index.
    static int column(const QString &key)
    {
        const auto &cols = vx::payroll::payrollColumns();
        for (int i = 0; i < cols.size(); ++i)
            if (cols[i].key == key)
                return i;
        return -1;
    }
    // Opens the editor of a cell as a user would and returns it, or null if none was opened. The
    // cell is scrolled into view first, and the events are processed so that the editor exists
    // before it is looked up.
    QLineEdit *editCell(ProjectWorkerAutoCLThang *s, int row, const QString &key)
    {
        QTableView *t = s->table();
        t->scrollTo(t->model()->index(row, column(key)));
        t->edit(t->model()->index(row, column(key)));
        QCoreApplication::processEvents();
        return t->findChild<QLineEdit *>("cellEditor");
    }
};

} // namespace

TEST(PayrollTableRules, CutOffAndCellTexts)
{
    // December 2023 closes in the next year: midnight at the start of 8 January is still open, one
    // millisecond later is not. January at that later moment is open, because its own limit lies
    // in February. A month text that cannot be read counts as closed.
    const QDateTime eighth(QDate(2024, 1, 8), QTime(0, 0));
    struct Case {
        const char *month;
        QDateTime now;
        bool open;
    } cases[] = { { "2023-12", eighth, true }, { "2023-12", eighth.addMSecs(1), false },
        { "2023-12", QDateTime(QDate(2023, 12, 1), QTime(0, 0)), true },
        { "2024-01", eighth.addMSecs(1), true }, { "abc", eighth, false }, { "", eighth, false } };
    for (const Case &c : cases)
        EXPECT_EQ(ProjectWorkerAutoCLThang::editingOpen(c.month, c.now), c.open)
            << c.month << " " << c.now.toString(Qt::ISODateWithMs).toStdString();

    // Money columns get grouped thousands and at most two decimals without padding: 1234.567
    // becomes 1,234.57 and 2500000.5 keeps its single digit. Other numbers stay ungrouped, as the
    // 1000 of Tuan_1va2 shows. Null gives an empty text, and a text that is no number passes
    // through unchanged.
    struct Text {
        const char *key;
        QVariant value;
        const char *shown;
    } texts[] = { { "TongLuong", 1500000, "1,500,000" }, { "Tong_Cong", 13.5, "13.5" },
        { "UngLan1", 1234.567, "1,234.57" }, { "MucLuongThang", 2500000.5, "2,500,000.5" },
        { "Khac", "abc", "abc" }, { "TruyThu", QVariant(), "" }, { "ThanhToan3", -1200, "-1,200" },
        { "CongChuanToiDa", 26, "26" }, { "MaNV", "W1", "W1" }, { "Tuan_1va2", 1000, "1000" } };
    for (const Text &t : texts)
        EXPECT_EQ(ProjectWorkerAutoCLThang::displayText(t.key, t.value), t.shown) << t.key;
}

// The header's month list reads as the summary screen's: every month dark on
// white, the one under the pointer white on green (the combo's own white
// text is no colour for its list).
TEST_F(PayrollTableTest, TheMonthListReadsDarkOnWhiteWithTheHoveredMonthGreen)
{
    auto *s = openTable("A");
    auto *combo = s->findChild<QComboBox *>("monthSelector");
    ASSERT_NE(combo, nullptr);
    // One row is hovered and at least one other must be left to check the plain colours.
    ASSERT_GE(combo->count(), 2);
    combo->showPopup();
    QAbstractItemView *view = combo->view();
    // The pointer move and the picture mean something only once the popup is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    const int hovered = 1;
    QTest::mouseMove(view->viewport(), view->visualRect(view->model()->index(hovered, 0)).center());
    QCoreApplication::processEvents();
    const QImage shot = view->viewport()->grab().toImage();
    for (int r = 0; r < view->model()->rowCount(); ++r) {
        SCOPED_TRACE(r);
        const QRect at = view->visualRect(view->model()->index(r, 0));
        // Taken two pixels from the left edge at half height, where the item is expected to show
        // background and no letters.
        const QColor background(shot.pixel(at.left() + 2, at.center().y()));
        EXPECT_EQ(background, r == hovered ? QColor(0x43, 0xA0, 0x47) : QColor(Qt::white));
        // The text: the pixel of the item that differs most from its background.
        int contrast = 0;
        for (int y = at.top(); y <= at.bottom(); ++y)
            for (int x = at.left(); x <= at.right(); ++x)
                contrast = std::max(contrast, std::abs(qGray(shot.pixel(x, y)) - qGray(background.rgb())));
        EXPECT_GT(contrast, 100);
    }
    view->window()->grab().save(QStringLiteral(VX_BINARY_DIR "/payroll_table_month_list.png"));
    combo->hidePopup();
}

TEST_F(PayrollTableTest, CutOffClosesButtonsBannerAndSave)
{
    // May 2024 closes at midnight of 8 June. The first pass stands exactly on the limit and is
    // still open, the second is one millisecond past it.
    for (qint64 late : { 0, 1 }) {
        clock->set(QDateTime(QDate(2024, 6, 8), QTime(0, 0)).addMSecs(late));
        auto *s = openTable("A");
        const bool open = late == 0;
        EXPECT_EQ(s->canEdit(), open);
        for (const char *b : { "saveButton", "autoButton", "autoAllButton" })
            EXPECT_EQ(s->findChild<QPushButton *>(b)->isEnabled(), open) << b;
        // The exports only read, so they stay enabled after the cut-off.
        EXPECT_TRUE(s->findChild<QPushButton *>("excelButton")->isEnabled());
        EXPECT_TRUE(s->findChild<QPushButton *>("excelAllButton")->isEnabled());
        EXPECT_EQ(s->findChild<QWidget *>("editClosedBanner")->isVisible(), !open);
        EXPECT_EQ(s->findChild<QLabel *>("heading")->text(), "Tổng hợp tháng - A");
        if (!open) {
            grab(s, "payroll_table_closed");
            // Goes past the disabled buttons and calls the screen directly: the edit and the save
            // must refuse on their own and not rely on the buttons.
            s->cellChanged("a1", "UngLan1", "5");
            vx::test::run(s->saveData());
            EXPECT_EQ(nav->lastSnackBarText(),
                "Không thể chỉnh sửa dữ liệu sau ngày 8 của tháng tiếp theo");
            EXPECT_TRUE(backend.requestsTo("/chamcongcnthangsua").isEmpty());
        }
        // Each pass needs a screen opened under its own time, so the old one is removed before the
        // clock moves.
        nav->pop();
        QCoreApplication::processEvents();
    }
}

TEST_F(PayrollTableTest, AllProjectsTableAndEmptyMonth)
{
    auto *s = openTable("Tất cả");
    ASSERT_EQ(s->monthlyData().size(), 3);
    EXPECT_EQ(s->monthlyData()[2].value("UID").toString(), "b1");
    // The backend lists only A, so B comes from the stored rows. The entry for all projects stands
    // first.
    EXPECT_EQ(s->projectList(), (QStringList { "Tất cả", "A", "B" }));
    // June is the month of the clock and is offered although it has no rows; May comes from the
    // rows. The newest month stands first.
    EXPECT_EQ(s->monthList(), (QStringList { "2024-06", "2024-05" }));
    QAbstractItemModel *m = s->table()->model();
    EXPECT_EQ(m->columnCount(), 30);
    EXPECT_EQ(m->headerData(29, Qt::Horizontal).toString(), "Debug");
    // The name is not part of the monthly row; it is found through the worker code in staffbio.
    EXPECT_EQ(m->data(m->index(0, column("TenNV"))).toString(), "Nguyễn Văn A");
    EXPECT_EQ(m->data(m->index(0, column("TongLuong"))).toString(), "1,500,000");
    // The seeded row has no first advance, and a null is shown as an empty cell, not as 0.
    EXPECT_EQ(m->data(m->index(0, column("UngLan1"))).toString(), "");
    grab(s, "payroll_table_all");

    // The current month has no rows yet.
    s->selectMonth("2024-06");
    ASSERT_TRUE(vx::test::waitUntil([&] { return !s->isLoading(); }));
    EXPECT_TRUE(s->monthlyData().isEmpty());
    EXPECT_TRUE(s->findChild<QLabel *>("emptyText")->isVisible());
    EXPECT_TRUE(s->findChild<QPushButton *>("createNewButton")->isVisible());
    // Without rows there is nothing to export, so this button is disabled here for another reason
    // than the cut-off.
    EXPECT_FALSE(s->findChild<QPushButton *>("excelButton")->isEnabled());
}

TEST_F(PayrollTableTest, ApplyToAllReachesOneProjectOnce)
{
    // The question comes only after a delay, which this scales for the test. The base TearDown
    // removes it again.
    vx::Delay::setCurrent(std::make_shared<vx::ScaledDelay>(50.0));
    auto *s = openTable("Tất cả");
    // Held in a QPointer because the dialog may take the focus, which can close and delete the
    // editor while the test still refers to it.
    QPointer<QLineEdit> editor = editCell(s, 0, "CongChuanToiDa");
    ASSERT_TRUE(editor);
    editor->clear();
    // Sends two keystrokes. The first already counts as a change, but the question that follows
    // quotes the finished 26.
    QTest::keyClicks(editor, "26");
    EXPECT_TRUE(s->modifiedRows().contains("a1"));
    ASSERT_TRUE(dialogNamed("applyToAllDialog"));
    EXPECT_EQ(dialogText("applyToAllDialog"),
        "Bạn có muốn áp dụng giá trị \"26\" cho trường \"Công chuẩn tối đa\" của tất cả nhân "
        "viên thuộc bộ phận \"A\" không?");
    grab(s, "payroll_apply_prompt");
    ASSERT_TRUE(clickIn("applyToAllDialog", "yesButton"));
    // The value given to the colleagues is written as a decimal, so 26 comes back as 26.0, also in
    // the cell where it was typed.
    ASSERT_TRUE(vx::test::waitUntil([&] { return s->cellText("a2", "CongChuanToiDa") == "26.0"; }));
    EXPECT_EQ(s->cellText("a1", "CongChuanToiDa"), "26.0");
    // The open editor shows the new value (unless focus moved away and closed it).
    EXPECT_TRUE(!editor || editor->text() == "26.0");
    // B is on screen too but is not the department of the edited row, so it keeps its 24 and is
    // not marked as changed.
    EXPECT_EQ(s->cellText("b1", "CongChuanToiDa"), "24");
    EXPECT_EQ(s->modifiedRows(), (QSet<QString> { "a1", "a2" }));
    EXPECT_EQ(nav->lastSnackBarText(),
        "Đã áp dụng giá trị cho tất cả nhân viên thuộc bộ phận \"A\"");

    // Within 2 s of the first keystroke nothing more is scheduled; at 2 s it is.
    clock->advance(1999);
    // The clock stood still while typing, so this change comes 1999 ms after the first key. The
    // negative check waits its full 300 ms.
    s->cellChanged("a1", "CongChuanToiDa", "27");
    EXPECT_FALSE(dialogNamed("applyToAllDialog", 300));
    clock->advance(1);
    // Now exactly 2000 ms have passed and a question would be allowed, so only the text itself can
    // prevent it. The direct call also goes round the editor, which would not accept the letter.
    s->cellChanged("a1", "CongChuanToiDa", "x");
    EXPECT_FALSE(dialogNamed("applyToAllDialog", 300)); // not a number: no question
    // Opens the time window again, so that the missing question is owed to the field and not to
    // the waiting time.
    clock->advance(2000);
    s->cellChanged("a1", "GhiChu", "5");
    EXPECT_FALSE(dialogNamed("applyToAllDialog", 300)); // not an apply-to-all field

    // A new load drops the unsaved marks.
    s->selectProject("B");
    // The marks are checked only when the load is over, as it is the load that drops them.
    ASSERT_TRUE(vx::test::waitUntil([&] { return !s->isLoading(); }));
    EXPECT_TRUE(s->modifiedRows().isEmpty());
    EXPECT_EQ(s->cellText("b1", "CongChuanToiDa"), "24");
}

// A number cell refuses, as it is typed, what is no decimal (the grouping
// commas of money, a letter).
TEST_F(PayrollTableTest, ANumberCellRefusesWhatIsNoNumberAsItIsTyped)
{
    auto *s = openTable("A");
    QPointer<QLineEdit> editor = editCell(s, 0, "UngLan1");
    ASSERT_TRUE(editor);
    editor->clear();
    // Sent key by key: both commas and the letter are refused one at a time and the digits around
    // them stay, which leaves 1500000.
    QTest::keyClicks(editor, "1,500,000x");
    EXPECT_EQ(editor->text(), "1500000");
    // cellText gives the plain number as typed, without the grouping that the table shows for
    // money.
    EXPECT_EQ(s->cellText("a1", "UngLan1"), "1500000");
    EXPECT_EQ(nav->lastSnackBarText(), "Vui lòng nhập số hợp lệ");
}

// A double click on "Lưu" sends the changed rows once; the toolbar's other
// writing buttons are held meanwhile.
TEST_F(PayrollTableTest, ADoubleClickOnSaveSendsOnce)
{
    auto *s = openTable("A");
    s->cellChanged("a1", "UngLan1", "1500000");
    backend.on("POST", "/chamcongcnthangsua", Reply::json(R"({"ok":true})"));
    // Clears what opening the screen has sent, so that the count below starts at the click.
    backend.clearRequests();
    auto *save = s->findChild<QPushButton *>("saveButton");
    auto *excel = s->findChild<QPushButton *>("excelButton");
    ASSERT_TRUE(save && excel);
    vx::test::doubleClick(save);
    // Checked right after the clicks, while the save is still under way. Afterwards the wait ends
    // only when the save button is free again and loading is over, so a second request would have
    // had time to arrive.
    EXPECT_FALSE(excel->isEnabled());
    ASSERT_TRUE(vx::test::waitUntil([&] { return save->isEnabled() && !s->isLoading(); }));
    EXPECT_EQ(backend.requestsTo("/chamcongcnthangsua").size(), 1);
}

TEST_F(PayrollTableTest, SaveSendsChangedRowsAndStoresThem)
{
    auto *s = openTable("A");
    // A number the user mistyped is refused, naming the worker and the column.
    s->cellChanged("a1", "UngLan1", "1,500,000");
    vx::test::run(s->saveData());
    EXPECT_EQ(nav->lastSnackBarText(),
        "Giá trị không hợp lệ ở cột \"Ứng lần 1\" của nhân viên W1: \"1,500,000\" (chỉ nhập số, "
        "không dùng dấu phân cách)");
    EXPECT_TRUE(backend.requestsTo("/chamcongcnthangsua").isEmpty());

    s->cellChanged("a1", "UngLan1", "1500000");
    s->cellChanged("a1", "GhiChu", "ghi \"chú\"");
    // An emptied amount is not left out: a2 had 5,000,000 and must end at 0, both in the upload
    // and in the table.
    s->cellChanged("a2", "MucLuongThang", "");
    s->cellChanged("a2", "CongChuanToiDa", "26.0");

    backend.on("POST", "/chamcongcnthangsua", Reply::text("máy chủ bận", 500));
    vx::test::run(s->saveData());
    EXPECT_EQ(nav->lastSnackBarText(), "Lỗi khi cập nhật dữ liệu: 500 - máy chủ bận");
    // After a refusal the marks stay, so the user can save again without typing everything anew.
    EXPECT_EQ(s->modifiedRows(), (QSet<QString> { "a1", "a2" }));
    // Still null: the local table is written only after the backend has accepted the rows. A
    // generation run works the other way round and stores first.
    EXPECT_TRUE(
        select("SELECT UngLan1 FROM ChamCongCNThang WHERE UID = 'a1'")[0].value("UngLan1").isNull());

    backend.on("POST", "/chamcongcnthangsua", Reply::json(R"({"ok":true})"));
    backend.clearRequests();
    vx::test::run(s->saveData());
    const auto sent = backend.requestsTo("/chamcongcnthangsua");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].header("Content-Type"), "application/json");
    EXPECT_TRUE(sent[0].header("Authorization").startsWith("Bearer "));
    // Both rows carry all the editable fields, not only the changed ones, then worker and
    // department. Values that exist are written as decimals, such as the untouched 24.0 of a1,
    // while null and emptied amounts become a plain 0. Totals such as Tong_Cong are not sent. The
    // text is compared whole, so the order of the members counts too.
    EXPECT_EQ(sent[0].body.toStdString(),
        R"([{"UID":"a1","GhiChu":"ghi \"chú\"","CongChuanToiDa":24.0,"UngLan1":1500000.0,)"
        R"("UngLan2":0,"ThanhToan3":0,"TruyLinh":0,"TruyThu":0,"Khac":0,"MucLuongThang":0,)"
        R"("MucLuongNgoaiGio":0,"MucLuongNgoaiGio2":0,"MaNV":"W1","BoPhan":"A"},)"
        R"({"UID":"a2","GhiChu":"","CongChuanToiDa":26.0,"UngLan1":0,"UngLan2":0,)"
        R"("ThanhToan3":0,"TruyLinh":0,"TruyThu":0,"Khac":0,"MucLuongThang":0,)"
        R"("MucLuongNgoaiGio":0,"MucLuongNgoaiGio2":0,"MaNV":"W2","BoPhan":"A"}])");
    EXPECT_EQ(nav->lastSnackBarText(), "Lưu dữ liệu thành công");
    EXPECT_TRUE(s->modifiedRows().isEmpty());
    const auto rows = select("SELECT UID, NgayCapNhat, UngLan1, GhiChu, MucLuongThang, "
                             "CongChuanToiDa FROM ChamCongCNThang ORDER BY UID");
    // The date comes from the fixed clock and is stored without a time, unlike the seeded value.
    EXPECT_EQ(rows[0].value("NgayCapNhat").toString(), "2024-06-05");
    EXPECT_EQ(rows[0].value("UngLan1").toLongLong(), 1500000);
    EXPECT_EQ(rows[0].value("GhiChu").toString(), "ghi \"chú\"");
    EXPECT_EQ(rows[1].value("MucLuongThang").toLongLong(), 0);
    EXPECT_EQ(rows[1].value("CongChuanToiDa").toLongLong(), 26);
    EXPECT_EQ(rows[2].value("NgayCapNhat").toString(), "2024-06-01T00:00:00.000"); // b1 untouched
    EXPECT_EQ(s->cellText("a1", "UngLan1"), "1500000");

    // Nothing changed since: no request.
    backend.clearRequests();
    // The successful save cleared the marks, so this one finds no rows to send and says so.
    vx::test::run(s->saveData());
    EXPECT_EQ(nav->lastSnackBarText(), "Không có dữ liệu nào thay đổi");
    EXPECT_TRUE(backend.requestsTo("/chamcongcnthangsua").isEmpty());
}

TEST_F(PayrollTableTest, GenerationRunsFromTheTable)
{
    backend.on("DELETE", "/chamcongcnthangxoa", Reply::json(R"({"ok":true})"));
    // Three worked days for W1 in A and nothing for the other workers of the seeded rows.
    for (int d = 1; d <= 3; ++d)
        putSheet({ { "UID", QString("t%1").arg(d) }, { "BoPhan", "A" }, { "MaNV", "W1" },
            { "Ngay", QString("2024-05-0%1").arg(d) }, { "CongThuongChu", "X" },
            { "PhanLoai", "1" } });
    auto *s = openTable("A");
    s->findChild<QPushButton *>("autoButton")->click();
    ASSERT_TRUE(clickIn("generationConfirm", "continueButton"));
    ASSERT_TRUE(vx::test::waitUntil(
        [&] { return nav->lastSnackBarText().startsWith("Cập nhật thành công"); }));
    // W1 in A keeps its row and is updated. a2 and b1 have no sheets in May and are both deleted,
    // b1 although only A was chosen, since deletions reach over all projects.
    EXPECT_EQ(nav->lastSnackBarText(), "Cập nhật thành công: 0 mới, 1 cập nhật, 2 xóa");
    ASSERT_TRUE(vx::test::waitUntil([&] { return !s->isLoading(); }));
    // The wait before this lets the reload after the run finish; the remaining row then shows 3
    // days from the 3 sheets instead of the seeded 13.5.
    ASSERT_EQ(s->monthlyData().size(), 1);
    EXPECT_EQ(s->monthlyData()[0].value("Tong_Cong").toDouble(), 3);
    // Both deletions travel in one request.
    EXPECT_EQ(backend.requestsTo("/chamcongcnthangxoa").size(), 1);
}

TEST_F(PayrollTableTest, AProjectPickedDuringAGenerationRunIsTheOneShownAndExported)
{
    // W1 works in both projects, but the run for A writes only A's row; B's sheet must not create
    // one here.
    for (const QString bp : { "A", "B" })
        putSheet({ { "UID", QString("t" + bp) }, { "BoPhan", bp }, { "MaNV", "W1" },
            { "Ngay", "2024-05-02" }, { "CongThuongChu", "X" }, { "PhanLoai", "1" } });
    // Keeps B's payroll row b1 alive through the run.
    putSheet({ { "UID", "tW3" }, { "BoPhan", "B" }, { "MaNV", "W3" }, { "Ngay", "2024-05-03" },
        { "CongThuongChu", "X" }, { "PhanLoai", "1" } });
    // The upload waits until the pick has been made.
    std::atomic<bool> release { false };
    backend.on("POST", "/chamcongcnthangsua", [&](const vx::test::RecordedRequest &) {
        // The answer is held back in the handler, so the flag is atomic: the test sets it while
        // the handler is still reading it. It has to be set before the test waits for the end of
        // the run, or the upload would not return.
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return Reply::json(R"({"ok":true})");
    });
    backend.on("DELETE", "/chamcongcnthangxoa", Reply::json(R"({"ok":true})"));
    auto *s = openTable("A");
    s->findChild<QPushButton *>("autoButton")->click();
    ASSERT_TRUE(clickIn("generationConfirm", "continueButton"));
    // The request is recorded before the handler answers, so from here on the run is known to be
    // in the middle of its upload.
    ASSERT_TRUE(vx::test::waitUntil(
        [&] { return !backend.requestsTo("/chamcongcnthangsua").isEmpty(); }));
    // Picked between the start of the upload and its answer. The reload after the run must follow
    // this choice and not the project the run began with.
    s->selectProject("B");
    release = true;
    ASSERT_TRUE(vx::test::waitUntil(
        [&] { return nav->lastSnackBarText().startsWith("Cập nhật thành công") && !s->isLoading(); }));
    EXPECT_EQ(s->selectedProject(), "B");
    EXPECT_EQ(s->loadedProject(), "B");
    EXPECT_EQ(s->findChild<QLabel *>("heading")->text(), "Tổng hợp tháng - B");
    // Guards the loop below, which would pass without checking anything if the table were empty.
    ASSERT_FALSE(s->monthlyData().isEmpty());
    for (const QVariantMap &row : s->monthlyData())
        EXPECT_EQ(row.value("BoPhan").toString(), "B");

    vx::test::run(s->exportToExcel());
    // The export has to follow the project that is shown. Both the file name and the text that
    // goes with it must name B, not the A of the run.
    ASSERT_EQ(share->shares.size(), 1);
    EXPECT_TRUE(QFileInfo(share->shares[0].files.value(0)).fileName().startsWith("ChamCongThang_2024-05_B_"))
        << share->shares[0].files.value(0).toStdString();
    EXPECT_EQ(share->shares[0].text, "Chấm công tháng 2024-05 - B");
}

TEST_F(PayrollTableTest, ReadOnlyCellsCopyAndTheButtonsWrap)
{
    auto *s = openTable("A");
    QTableView *t = s->table();
    const QModelIndex total = t->model()->index(0, column("TongLuong"));
    t->setFocus();
    t->setCurrentIndex(total);
    EXPECT_TRUE(t->selectionModel()->isSelected(total));
    // Emptied first, so that a text left over from before cannot pass for the copied one.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(t, Qt::Key_C, Qt::ControlModifier);
    // The copy holds the text as shown, with its grouping, not the stored number.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "1,500,000");
    QCoreApplication::processEvents();
    window().grab().save(QStringLiteral(VX_BINARY_DIR "/payroll_table_selected.png"));

    // At the window's smallest width the five buttons take two lines, none squeezed.
    window().resize(860, 600);
    QCoreApplication::processEvents();
    auto *bar = s->findChild<QWidget *>("payrollButtons");
    int lines = 0;
    int lastTop = -1;
    // A new line is counted whenever the top of a button differs from the one before. This relies
    // on the buttons being found in the order in which they are laid out; lastTop starts at -1 so
    // that the first button opens the first line.
    for (QPushButton *b : bar->findChildren<QPushButton *>()) {
        EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
        if (b->y() != lastTop) {
            ++lines;
            lastTop = b->y();
        }
    }
    EXPECT_GE(lines, 1);
    // The count from the real positions must agree with the layout's own figure for the same
    // width. The cast holds only while the bar uses a FlowLayout.
    EXPECT_EQ(static_cast<vx::ui::FlowLayout *>(bar->layout())->lineCount(bar->width()), lines);
    window().grab().save(QStringLiteral(VX_BINARY_DIR "/payroll_table_narrow.png"));
    window().resize(520, 600);
    QCoreApplication::processEvents();
    // At 520 pixels a single line is no longer accepted, so the layout has to wrap, and the
    // buttons must still keep their preferred width.
    EXPECT_GE(static_cast<vx::ui::FlowLayout *>(bar->layout())->lineCount(bar->width()), 2);
    for (QPushButton *b : bar->findChildren<QPushButton *>())
        EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
    window().grab().save(QStringLiteral(VX_BINARY_DIR "/payroll_table_narrower.png"));
}
