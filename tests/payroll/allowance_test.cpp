// The allowance editor: the money formatter, value equality, the upload
// body and the screen's saves, marks and discard dialogs.
#include <gtest/gtest.h>

#include "payroll_b_fixture.h"
#include "projects/payroll/payroll_allowance.h"
#include "projects/payroll/projectworkerpc.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

using payroll_b::PayrollBTest;
using vx::payroll::AllowanceTableModel;
using vx::payroll::CurrencyInputFormatter;
using vx::test::RecordedRequest;
using vx::test::Reply;
using vx::test::run;

// Checks allowance editing at two levels. The plain tests run tables of inputs through the money
// formatter, the parser, the value comparison and the month list, with no screen. The fixture
// tests seed four ChamCongCNThang rows and a recorded backend, open ProjectWorkerPC on a navigator
// and drive it through edits, saves, dialogs and a sync. They then compare the screen, the
// database and the posted body, because an edit can reach one of these and not the others.
// Coroutines are connected to a done flag, and the flag has to be set before the results are read.
TEST(PayrollAllowanceRules, FormatterTable)
{
    // Typed text and the text it should turn into. Old separators are dropped and the digits
    // grouped again from the right, so one more digit after "1.500.000" gives 15000001 and then
    // "15.000.001". A lone "-" stays, which lets a negative amount be started. Twenty digits do
    // not fit a qint64 and stay as typed, and so does a minus between digits.
    const QList<QPair<QString, QString>> cases {
        { "1500000", "1.500.000" },
        { "-1500000", "-1.500.000" },
        { "1.500.0001", "15.000.001" },
        { "--5", "-5" },
        { "abc", "" },
        { "-", "-" },
        { "12-3", "12-3" },
        { "0", "0" },
        { "007", "7" },
        { "99999999999999999999", "99999999999999999999" },
        { "", "" },
    };
    // The first argument is the same "x" for every pair, so the expected text follows from the
    // typed text alone.
    for (const auto &[typed, shown] : cases)
        EXPECT_EQ(CurrencyInputFormatter::formatEditUpdate("x", typed), shown) << typed.toStdString();
    // Text with no digits counts as 0, but a minus between digits gives no value at all. The
    // screen relies on this difference: a 0 is stored, while a missing value makes the save
    // refuse.
    const QList<QPair<QString, std::optional<qint64>>> parsed {
        { "1.500.000", 1500000 }, { "-1.500.000", -1500000 }, { "", 0 }, { "-", 0 },
        { "12-3", std::nullopt }, { "abc", 0 },
    };
    for (const auto &[typed, value] : parsed)
        EXPECT_EQ(vx::payroll::parseAllowanceMoney(typed), value) << typed.toStdString();
}

TEST(PayrollAllowanceRules, Equality)
{
    using vx::payroll::allowanceValuesEqual;
    // Null, "" and 0 are three different values here, so filling a missing field with a zero or an
    // empty class counts as a change. Only null against null is equal.
    struct Case {
        QVariant current, next;
        bool equal;
    } cases[] = {
        { QVariant(), QVariant::fromValue(qint64(0)), false },
        { QVariant(), QString(""), false },
        { QString(""), QVariant::fromValue(qint64(0)), false },
        { QString(""), QString(""), true },
        { QVariant(), QVariant(), true },
        { QVariant::fromValue(qint64(1500000)), QVariant::fromValue(qint64(1500000)), true },
        { QVariant::fromValue(qint64(5)), QVariant::fromValue(qint64(6)), false },
        { 1500000.0, QVariant::fromValue(qint64(1500000)), false }, // "1500000.0" vs "1500000"
        { QString("A"), QString("A"), true },
        { QString("A"), QString("B"), false },
    };
    // The message prints both values, since the loop does not otherwise tell which pair failed.
    // Null and "" print alike.
    for (const auto &c : cases)
        EXPECT_EQ(allowanceValuesEqual(c.current, c.next), c.equal)
            << c.current.toString().toStdString() << " / " << c.next.toString().toStdString();
    // The list runs backwards from the month of the given date and crosses the year: February 2026
    // is followed by 2026-01 and 2025-12. With twelve entries it reaches 2025-03.
    EXPECT_EQ(vx::payroll::allowanceMonthList(QDate(2026, 2, 14)).mid(0, 3),
        (QStringList { "2026-02", "2026-01", "2025-12" }));
    EXPECT_EQ(vx::payroll::allowanceMonthList(QDate(2026, 2, 14)).size(), 12);
}

namespace {

class PayrollAllowanceTest : public PayrollBTest {
protected:
    void SetUp() override
    {
        // The clock, the backend and the database helpers used below are inherited, so the base
        // set-up runs first.
        PayrollBTest::SetUp();
        // This date picks the month that the screen opens on and the NgayCapNhat of a saved row.
        // Moving it to another month would take r1, r2 and r3 out of the first view.
        clock->set(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
        backend.on("GET", "/projectgs/.*", Reply::json(R"(["Tòa A","Kho B"])"));
        backend.on("POST", "/chamcongcnthangsua", Reply::json("{}"));
        // r1 and r2 share the first project and the current month, so they become table rows 0 and
        // 1. r3 differs by project and r4 by month, which shows that both filters work. r1 has a
        // null class and a null TruyThu to cover missing values.
        payrollRow("r1", "VX01", "Tòa A", "2026-03-01T00:00:00.000", QVariant(), 1500000, QVariant());
        payrollRow("r2", "VX02", "Tòa A", "2026-03-01T00:00:00.000", "B", -20000, 5);
        payrollRow("r3", "VX03", "Kho B", "2026-03-01T00:00:00.000", "A", 0, 0);
        payrollRow("r4", "VX01", "Tòa A", "2026-02-01T00:00:00.000", "", 0, 0);
        bio("VX01", 20, "Nguyễn Văn An");
    }
    // An empty QVariant is stored as NULL, which the tests keep apart from 0 and "". MaBP is built
    // from bp, so "Tòa A" gives the "Tòa A-BP" expected in the upload body.
    void payrollRow(const QString &uid, const QString &maNV, const QString &bp,
        const QString &giaiDoan, const QVariant &cls, const QVariant &truyLinh, const QVariant &truyThu)
    {
        exec("INSERT INTO ChamCongCNThang (UID, GiaiDoan, MaNV, BoPhan, MaBP, PhanLoaiDacBiet, "
             "TruyLinh, TruyThu) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            { uid, giaiDoan, maNV, bp, QString(bp + "-BP"), cls, truyLinh, truyThu });
    }
    // Returns once loading has ended and a project is selected, because the tests index into the
    // rows straight away. The check is an EXPECT since ASSERT cannot be used in a function that
    // returns a value.
    ProjectWorkerPC *openScreen()
    {
        openNavigator();
        auto *screen = new ProjectWorkerPC("giamsat1");
        nav->push(screen);
        EXPECT_TRUE(vx::test::waitUntil([&] { return !screen->isLoading() && screen->selectedProject(); }));
        return screen;
    }
    // An unknown uid gives an empty map, whose fields read as 0 or "".
    QVariantMap stored(const QString &uid)
    {
        return select("SELECT * FROM ChamCongCNThang WHERE UID = ?", { uid }).value(0);
    }
    // True means only that the save ran to its end, not that it succeeded. A refused amount and a
    // failed upload return true as well, so callers look at the snack bar and the marks
    // afterwards.
    bool saveAndWait(ProjectWorkerPC *screen)
    {
        bool done = false;
        QCoro::connect(screen->saveChanges(), screen, [&] { done = true; });
        return vx::test::waitUntil([&] { return done; });
    }
};

} // namespace

TEST_F(PayrollAllowanceTest, LoadsFirstProjectAndCurrentMonth)
{
    ProjectWorkerPC *screen = openScreen();
    EXPECT_EQ(screen->projectList(), (QStringList { "Tòa A", "Kho B" }));
    EXPECT_EQ(*screen->selectedProject(), "Tòa A");
    EXPECT_EQ(*screen->selectedMonth(), "2026-03");
    // Of the four seeded rows only r1 and r2 match both the project and the month.
    ASSERT_EQ(screen->allowanceData().size(), 2);
    EXPECT_EQ(screen->staffNames().value("VX01"), "Nguyễn Văn An");
    EXPECT_EQ(screen->staffNames().value("VX02"), "???");
    AllowanceTableModel *m = screen->model();
    EXPECT_EQ(m->index(0, 1).data().toString(), "Không");
    EXPECT_EQ(m->index(0, 2).data().toString(), "1500000"); // no grouping before an edit
    EXPECT_EQ(m->index(0, 3).data().toString(), "0"); // missing value
    EXPECT_EQ(m->index(1, 1).data().toString(), "B");
    const auto req = backend.requestsTo("/projectgs/.*").value(0);
    // The account given to the constructor becomes the last part of the path.
    EXPECT_EQ(req.target, "/projectgs/giamsat1");
    screen->grab().save(QStringLiteral(VX_BINARY_DIR "/allowance.png"));
}

TEST_F(PayrollAllowanceTest, EditSaveAndUploadBody)
{
    ProjectWorkerPC *screen = openScreen();
    // The stored value typed again marks nothing.
    screen->handleValueChange(0, "TruyLinh", "1.500.000");
    // The typed text reads as 1500000, which equals the loaded value, so the separators alone do
    // not make a change.
    EXPECT_FALSE(screen->hasUnsavedChanges());
    // "Không" for a missing class is a change (null differs from "").
    screen->updateRecordValue(0, "PhanLoaiDacBiet", QString(""));
    EXPECT_TRUE(screen->hasUnsavedChanges());
    // "-" and "" both read as 0. That is a change for r1, whose TruyThu was null, and for r2,
    // where it was 5.
    screen->handleValueChange(0, "TruyThu", "-");
    screen->handleValueChange(0, "TruyLinh", "2.000.000");
    screen->handleValueChange(1, "TruyThu", "");
    // Records are counted, not edits: r1 has three changed fields and still counts once.
    ASSERT_EQ(screen->modifiedRecords().size(), 2);
    EXPECT_TRUE(screen->saveIcon()->isVisible());
    screen->grab().save(QStringLiteral(VX_BINARY_DIR "/allowance-edited.png"));

    ASSERT_TRUE(saveAndWait(screen));
    EXPECT_EQ(nav->lastSnackBarText(), "Lưu thay đổi thành công");
    EXPECT_FALSE(screen->hasUnsavedChanges());
    const QVariantMap r1 = stored("r1");
    EXPECT_EQ(r1.value("TruyLinh").toLongLong(), 2000000);
    EXPECT_EQ(r1.value("TruyThu").toLongLong(), 0);
    EXPECT_EQ(r1.value("PhanLoaiDacBiet").toString(), "");
    // The save stamps the date of the test clock. This column is not part of the upload body
    // checked below.
    EXPECT_EQ(r1.value("NgayCapNhat").toString(), "2026-03-10");
    const auto posts = backend.requestsTo("/chamcongcnthangsua");
    // Both changed rows travel in one request.
    ASSERT_EQ(posts.size(), 1);
    // The comparison is byte for byte, so member order, whole numbers without a decimal point and
    // unescaped UTF-8 all matter. Unchanged fields are sent too, such as the class "B" and the
    // -20000 of r2.
    EXPECT_EQ(posts[0].body,
        QByteArray(R"([{"UID":"r1","GiaiDoan":"2026-03-01T00:00:00.000","MaNV":"VX01",)"
                   R"("BoPhan":"Tòa A","MaBP":"Tòa A-BP","PhanLoaiDacBiet":"","TruyLinh":2000000,)"
                   R"("TruyThu":0},{"UID":"r2","GiaiDoan":"2026-03-01T00:00:00.000","MaNV":"VX02",)"
                   R"("BoPhan":"Tòa A","MaBP":"Tòa A-BP","PhanLoaiDacBiet":"B","TruyLinh":-20000,)"
                   R"("TruyThu":0}])"));
    EXPECT_TRUE(posts[0].header("Authorization").startsWith("Bearer "));
    EXPECT_EQ(posts[0].header("Accept"), "*/*");

    // The first save cleared the marks, so a second one finds nothing to send.
    ASSERT_TRUE(saveAndWait(screen));
    EXPECT_EQ(nav->lastSnackBarText(), "Không có thay đổi để lưu");
}

TEST_F(PayrollAllowanceTest, FailedUploadKeepsMarksAndResends)
{
    int calls = 0;
    // This handler takes the place of the one from SetUp for the same path. The first call answers
    // 503 and later ones succeed.
    backend.on("POST", "/chamcongcnthangsua", [&](const RecordedRequest &) {
        return ++calls == 1 ? Reply::text("bận", 503) : Reply::json("{}");
    });
    ProjectWorkerPC *screen = openScreen();
    screen->handleValueChange(1, "TruyLinh", "7");
    ASSERT_TRUE(saveAndWait(screen));
    EXPECT_EQ(nav->lastSnackBarText(), "Lỗi khi đồng bộ với máy chủ: 503");
    // The local write comes before the upload, so after a failure the row is stored but still
    // marked as unsent.
    EXPECT_TRUE(screen->hasUnsavedChanges());
    EXPECT_EQ(stored("r2").value("TruyLinh").toLongLong(), 7); // the local save stands
    // No new edit is made here: the marks that were kept are enough to send the row again, with
    // the same body.
    ASSERT_TRUE(saveAndWait(screen));
    EXPECT_EQ(nav->lastSnackBarText(), "Lưu thay đổi thành công");
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(backend.requestsTo("/chamcongcnthangsua").value(1).body,
        backend.requestsTo("/chamcongcnthangsua").value(0).body);
}

TEST_F(PayrollAllowanceTest, UnreadableAmountIsRefused)
{
    ProjectWorkerPC *screen = openScreen();
    // The formatter leaves this text alone and the parser gives no value for it. The cell keeps
    // showing what was typed so that it can be corrected.
    screen->handleValueChange(1, "TruyThu", "12-3");
    EXPECT_EQ(screen->model()->index(1, 3).data().toString(), "12-3");
    ASSERT_TRUE(saveAndWait(screen));
    EXPECT_EQ(nav->lastSnackBarText(), "Số tiền không hợp lệ của VX02: 12-3");
    EXPECT_EQ(nav->lastSnackBarColor(), QColor(0xD3, 0x2F, 0x2F));
    // The refusal comes before both the database write and the request, so the old 5 remains and
    // nothing is posted.
    EXPECT_EQ(stored("r2").value("TruyThu").toLongLong(), 5);
    EXPECT_EQ(backend.requestsTo("/chamcongcnthangsua").size(), 0);
    screen->handleValueChange(1, "TruyThu", "123");
    ASSERT_TRUE(saveAndWait(screen));
    EXPECT_EQ(stored("r2").value("TruyThu").toLongLong(), 123);
}

TEST_F(PayrollAllowanceTest, DiscardDialogs)
{
    ProjectWorkerPC *screen = openScreen();
    screen->handleValueChange(0, "TruyLinh", "9");
    bool done = false;
    // The coroutine waits at the dialog, so done stays false until the button is clicked.
    QCoro::connect(screen->pickMonth("2026-02"), screen, [&] { done = true; });
    ASSERT_TRUE(click("unsavedMonth", "answerNo")); // "Hủy"
    ASSERT_TRUE(vx::test::waitUntil([&] { return done; }));
    EXPECT_EQ(*screen->selectedMonth(), "2026-03");
    EXPECT_TRUE(screen->hasUnsavedChanges());
    EXPECT_EQ(screen->allowanceData()[0].value("TruyLinh").toLongLong(), 9);

    // The flag is shared by both dialogs and has to be cleared, or the next wait would end at
    // once.
    done = false;
    QCoro::connect(screen->pickProject("Kho B"), screen, [&] { done = true; });
    ASSERT_TRUE(click("unsavedProject", "answerYes")); // "Tiếp tục"
    // Waiting for the load as well matters because the next lines read the rows of the new
    // project.
    ASSERT_TRUE(vx::test::waitUntil([&] { return done && !screen->isLoading(); }));
    EXPECT_EQ(*screen->selectedProject(), "Kho B");
    EXPECT_FALSE(screen->hasUnsavedChanges());
    ASSERT_EQ(screen->allowanceData().size(), 1);
    // The discarded 9 never reached the database.
    EXPECT_EQ(stored("r1").value("TruyLinh").toLongLong(), 1500000);

    // Back with a change: "Lưu" saves, then the screen closes.
    screen->handleValueChange(0, "TruyThu", "-4");
    // The pointer turns null when the screen is destroyed, which is how the test sees that it
    // closed.
    QPointer<ProjectWorkerPC> alive(screen);
    // The navigator is the context here, not the screen, because going back can destroy the screen
    // while the coroutine is finishing.
    QCoro::connect(screen->goBack(), nav.data(), [] {});
    ASSERT_TRUE(click("unsavedBack", "answerYes"));
    ASSERT_TRUE(vx::test::waitUntil([&] { return !alive; }));
    EXPECT_EQ(stored("r3").value("TruyThu").toLongLong(), -4);
}

TEST_F(PayrollAllowanceTest, SyncReplacesAndReloads)
{
    // The single sheet has a new UID and lies in the selected project and month, so it shows after
    // the reload. Its TruyLinh comes as the real 300000.0 and has to read back as a whole number.
    backend.on("GET", "/chamcongcnthangfull",
        Reply::json(R"([{"UID":"s1","GiaiDoan":"2026-03-01","MaNV":"VX09","BoPhan":"Tòa A",)"
                    R"("TruyLinh":300000.0,"Tong_Cong":"26"}])"));
    ProjectWorkerPC *screen = openScreen();
    // The sync overwrites this unsaved edit, so its mark has to disappear as well.
    screen->handleValueChange(0, "TruyLinh", "1");
    bool done = false;
    QCoro::connect(screen->syncData(), screen, [&] { done = true; });
    ASSERT_TRUE(click("payrollSyncConfirm", "answerYes"));
    ASSERT_TRUE(vx::test::waitUntil([&] { return done; }));
    EXPECT_EQ(nav->lastSnackBarText(), "Đồng bộ dữ liệu thành công");
    EXPECT_FALSE(screen->hasUnsavedChanges());
    ASSERT_TRUE(screen->lastSyncTime().has_value());
    ASSERT_EQ(screen->allowanceData().size(), 1);
    EXPECT_EQ(screen->allowanceData()[0].value("TruyLinh").toLongLong(), 300000);
    // One row is left of the four seeded ones plus s1: the table is replaced, not merged.
    EXPECT_EQ(count("ChamCongCNThang"), 1);
}

TEST_F(PayrollAllowanceTest, BackWithAnUnreadableAmountKeepsTheScreenAndItsEdits)
{
    ProjectWorkerPC *screen = openScreen();
    QPointer<ProjectWorkerPC> alive(screen);
    // Only an amount that does not read: back still asks.
    screen->handleValueChange(1, "TruyThu", "5-");
    EXPECT_TRUE(screen->saveIcon()->isVisible());
    bool done = false;
    QCoro::connect(screen->goBack(), nav.data(), [&] { done = true; });
    ASSERT_TRUE(click("unsavedBack", "answerYes")); // "Lưu"
    ASSERT_TRUE(vx::test::waitUntil([&] { return done; }));
    // "Lưu" tries to save, the amount is refused, and going back ends without closing the screen.
    ASSERT_TRUE(alive);
    EXPECT_EQ(nav->lastSnackBarText(), "Số tiền không hợp lệ của VX02: 5-");

    // A good edit beside the bad one. The refusal covers the whole save: the screen keeps 2000000
    // for r1, the database keeps 1500000 and nothing is posted.
    screen->handleValueChange(0, "TruyLinh", "2.000.000");
    done = false;
    QCoro::connect(screen->goBack(), nav.data(), [&] { done = true; });
    ASSERT_TRUE(click("unsavedBack", "answerYes"));
    ASSERT_TRUE(vx::test::waitUntil([&] { return done; }));
    ASSERT_TRUE(alive);
    EXPECT_TRUE(screen->hasUnsavedChanges());
    EXPECT_EQ(screen->allowanceData()[0].value("TruyLinh").toLongLong(), 2000000);
    const QModelIndex bad = screen->model()->index(1, AllowanceTableModel::TruyThuColumn);
    EXPECT_EQ(bad.data().toString(), "5-");
    EXPECT_TRUE(bad.data(AllowanceTableModel::InvalidRole).toBool());
    EXPECT_EQ(stored("r1").value("TruyLinh").toLongLong(), 1500000);
    EXPECT_EQ(backend.requestsTo("/chamcongcnthangsua").size(), 0);
    // Lets pending events run so that the picture shows the refused state.
    QCoreApplication::processEvents();
    screen->grab().save(QStringLiteral(VX_BINARY_DIR "/payroll_allowance_refused.png"));

    // Mended, the same way out saves and closes.
    screen->handleValueChange(1, "TruyThu", "7");
    QCoro::connect(screen->goBack(), nav.data(), [] {});
    ASSERT_TRUE(click("unsavedBack", "answerYes"));
    ASSERT_TRUE(vx::test::waitUntil([&] { return !alive; }));
    EXPECT_EQ(stored("r1").value("TruyLinh").toLongLong(), 2000000);
    EXPECT_EQ(stored("r2").value("TruyThu").toLongLong(), 7);
}
