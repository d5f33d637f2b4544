/*
 * Drives the plan reply dialogs and the two plan screens through their widgets and checks the
 * exact requests they post, the messages they show and when a list is reloaded. Each fixture signs
 * a user in, puts a screen inside a navigator in the test window and lets a backend answer: first
 * a scripted fake, at the end a separate demo process. Replies, appointments and edited or new
 * plans go to the same path, so tests tell them apart by arrival order or by body. Settings,
 * clock, navigator root and date picker override are global state, which is why teardown resets
 * them in a fixed order.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QUuid>
#include <QWidget>
#include <gtest/gtest.h>

#include "core/detach.h"
#include "core/http.h"
#include "core/navigator.h"
#include "data/db_helper.h"
#include "platform/linux/json_preferences.h"
#include "projects/planning/plan_entry_dialog.h"
#include "projects/planning/plan_table_cells.h"
#include "projects/planning/plan_reply_dialog.h"
#include "projects/planning/plan_rules.h"
#include "projects/planning/projectplan.h"
#include "projects/planning/projectplan2.h"
#include "support/demo_backend_process.h"
#include "support/fake_backend.h"
#include "support/test_env.h"
#include "ui/date_picker.h"
#include "ui/share_chip_dialog.h"
#include "session/user_credentials.h"

using namespace vx::test;
using vx::planning::Plan;

namespace {

// Builds one plan in the shape the list request returns. Callers vary author, share list and the
// two state fields, as these decide which table a row lands in and whether it can be edited; time,
// department and text stay fixed so that expected bodies can quote them.
QJsonObject replyPlanRow(const QString &uid, const QString &author, const QString &ngay,
    const QString &share, const QString &phatSinh, const QString &xetDuyet)
{
    return QJsonObject { { "UID", uid }, { "Ngay", ngay }, { "Gio", "08:00" },
        { "NguoiDung", author }, { "BoPhan", "P" }, { "ChiaSe", share }, { "PhanLoai", "Chiều" },
        { "MoTaChung", "D" }, { "Nhom", "Kế hoạch" }, { "PhatSinh", phatSinh },
        { "XetDuyet", xetDuyet } };
}

// Signed in as abc on Wednesday 8 May 2024, 20:00 local time.
class PlanReplyTest : public AppTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, then the settings, since signing in below already needs
        // the backend address and the signing key.
        AppTest::SetUp();
        useSettings(QJsonObject { { "backend_url", backend.baseUrl() },
            { "client_signing_key", "khoa_thu_nghiem" },
            { "plan_share_recipients", QJsonObject { { "VX-DV", "truongdv" } } } });
        // Literal dates in the tests follow from this instant: a reply is stamped
        // 2024-05-08T20:00:00.000 and the default appointment, 24 hours later, falls on 9 May. It
        // must be set before a dialog is built.
        clock = std::make_shared<FixedClock>(QDateTime(QDate(2024, 5, 8), QTime(20, 0)));
        vx::Clock::setCurrent(clock);
        UserCredentials *credentials = await(UserCredentials::instance());
        await(credentials->setCredentials(QStringLiteral("abc"), QStringLiteral("matkhau")));
        // Screens that load plans get an empty list by default. A test that needs rows registers
        // the same pattern again, and the later handler is the one that answers.
        backend.on("GET", "/userbaocao/.*", Reply::json("[]"));
    }
    void TearDown() override
    {
        // The override is static and would otherwise reach the next test.
        vx::ui::DatePickerDialog::setOverride({});
        // The root is cleared before the navigator is deleted, so the static pointer does not
        // outlive its object. In a test that opened no screen nav is null, and deleting null does
        // nothing.
        vx::Navigator::setRoot(nullptr);
        delete nav.data();
        // Runs what is still queued while the fake backend and the fixed clock are in place.
        QCoreApplication::processEvents();
        vx::http::resetConnections();
        vx::Clock::setCurrent(nullptr);
        AppTest::TearDown();
    }
    // Wraps the screen in a navigator and shows it in the test window. The window takes ownership
    // of the navigator through setCentralWidget; the root must be set before dialogs or messages
    // are requested. Returning the screen with its own type lets callers use its accessors
    // directly.
    template <class Screen> Screen *open(Screen *screen)
    {
        nav = new vx::Navigator(screen);
        window().setCentralWidget(nav);
        window().resize(1200, 900);
        vx::Navigator::setRoot(nav);
        window().show();
        return screen;
    }
    // Finds the first visible widget of a type, with a null name matching every name. Hidden
    // widgets are skipped because a closed dialog can stay in the tree for a while, so a null
    // result means "none on screen" and can be polled to wait for closing.
    template <class T = QWidget> T *shown(const QString &name = {})
    {
        for (T *w : window().findChildren<T *>(name))
            if (w->isVisible())
                return w;
        return nullptr;
    }
    // The default share text has blanks and an empty entry on purpose: " a , ,b " must reach the
    // dialog as the list a, b and the request as "a,b".
    Plan plan(const QString &share = QStringLiteral(" a , ,b "))
    {
        return Plan::fromMap(QVariantMap { { "UID", "K1" }, { "Ngay", "2024-03-05T00:00:00.000Z" },
            { "NguoiDung", "q" }, { "BoPhan", "P" }, { "ChiaSe", share }, { "MoTaChung", "D" },
            { "Nhom", "Kế hoạch" }, { "PhatSinh", "Có" }, { "XetDuyet", "Chưa duyệt" } });
    }
    // Shows the full reply dialog over a calendar screen and counts its completion callback in the
    // caller's variable, which must live as long as the dialog.
    ReportDialogContent *openReply(int *callbacks)
    {
        auto *screen = open(new ProjectPlan());
        Q_UNUSED(screen)
        auto *dialog = new ReportDialogContent(plan(), [callbacks] { ++*callbacks; });
        nav->showDialog(dialog);
        QCoreApplication::processEvents();
        return dialog;
    }
    // Replies and appointments both arrive here, in the order they were received.
    QList<RecordedRequest> posts() { return backend.requestsTo("/submitplan"); }

    FakeBackend backend;
    std::shared_ptr<FixedClock> clock;
    // Becomes null by itself if the window deletes the navigator first, so teardown cannot delete
    // it twice.
    QPointer<vx::Navigator> nav;
};

// Compared byte for byte, so key order and the missing blanks count as well as the values. The day
// inside the text is the plan's own (5 March), while "ngay" is the moment of sending (8 May,
// 20:00).
const QByteArray ReplyBody
    = R"({"nguoiDung":"abc","ngay":"2024-05-08T20:00:00.000","boPhan":"P",)"
      R"("phanLoai":"Phản hồi kế hoạch","moTaChung":"Báo cáo kế hoạch ngày 05/03/2024 về dự án P: D",)"
      R"("giaiPhapChung":"Thay máy","chiaSe":"a,b","nhom":"Báo cáo","phatSinh":"Có",)"
      R"("xetDuyet":"Chưa duyệt","hinhAnh":""})";

} // namespace

// Checks the precision of the time stamp, which takes microseconds since the epoch and writes
// three fraction digits or six.
TEST(PlanReplyBody, NgayCarriesMicrosecondsOnlyWhenTheyAreNotZero)
{
    // 20:00:00.120 in microseconds. Adding 456 gives .120456 and adding 7 gives .120007, padded
    // with zeros; adding 0 leaves the microsecond part empty, so the fraction stops at .120.
    const qint64 at
        = QDateTime(QDate(2024, 5, 8), QTime(20, 0, 0, 120)).toMSecsSinceEpoch() * 1000;
    struct Case {
        qint64 micros;
        const char *ngay;
    };
    for (const Case &c : { Case { 0, "2024-05-08T20:00:00.120" },
             Case { 456, "2024-05-08T20:00:00.120456" }, Case { 7, "2024-05-08T20:00:00.120007" } }) {
        const Plan plan = Plan::fromMap(QVariantMap { { "BoPhan", "P" } });
        const nlohmann::ordered_json body
            = vx::planning::planReplyBody(plan, "abc", "x", "", at + c.micros);
        EXPECT_EQ(body["ngay"], c.ngay) << c.micros;
    }
}

// Follows a plain reply from the opening state through the refused blank text to one accepted
// post, including the request headers.
TEST_F(PlanReplyTest, ReplyWithoutAppointmentByteForByte)
{
    prefs().setStringList("userList", { "a", "b", "c" });
    // The 200 ms delay keeps the request in flight long enough to see the button disabled and to
    // click it a second time.
    backend.on("POST", "/submitplan", [](const RecordedRequest &) {
        Reply r = Reply::json("{}");
        r.delayMs = 200;
        return r;
    });
    int callbacks = 0;
    ReportDialogContent *dialog = openReply(&callbacks);
    EXPECT_FALSE(dialog->isDismissible());
    EXPECT_EQ(dialog->shareList(), QStringList({ "a", "b" }));
    // The saved user list arrives after the dialog is shown, so it is polled. Its three names
    // become the options, while the selection stays at the plan's a and b.
    ASSERT_TRUE(waitUntil([&] { return dialog->savedUserList().size() == 3; }));
    EXPECT_EQ(dialog->shareField()->options(), QStringList({ "a", "b", "c" }));
    EXPECT_TRUE(dialog->solutionError()->isVisible());
    EXPECT_EQ(dialog->solutionError()->text(), "Vui lòng nhập giải pháp");
    EXPECT_FALSE(dialog->appointmentBox()->isVisible());

    // Blanks only: the message, nothing posted.
    dialog->solutionEdit()->setPlainText(" \n  ");
    // The inline error and the submit check differ: blanks are enough to hide the error label, but
    // submitting trims the text first and refuses it when nothing is left.
    EXPECT_FALSE(dialog->solutionError()->isVisible());
    EXPECT_FALSE(await(dialog->submitReport()));
    EXPECT_EQ(nav->lastSnackBarText(), "Vui lòng nhập giải pháp");
    EXPECT_TRUE(posts().isEmpty());

    dialog->solutionEdit()->setPlainText("  Thay máy \n");
    // Success may delete the dialog, so it is watched through a guarded pointer; either deletion
    // or hiding counts as closed. The raw pointer must not be used after the wait.
    QPointer<ReportDialogContent> watched(dialog);
    dialog->sendButton()->click();
    EXPECT_FALSE(dialog->sendButton()->isEnabled());
    dialog->sendButton()->click(); // disabled: one post
    ASSERT_TRUE(waitUntil([&] { return !watched || !watched->isVisible(); }));
    const auto sent = posts();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].body, ReplyBody);
    EXPECT_EQ(sent[0].header("Content-Type"), "application/json");
    // Counts the header instead of just reading it, so a default value sent next to the explicit
    // one would fail the test. Header names are compared without case, as HTTP treats them.
    int accepts = 0;
    for (const auto &[name, value] : sent[0].headers)
        if (name.compare("Accept", Qt::CaseInsensitive) == 0) {
            ++accepts;
            EXPECT_EQ(value, "application/json");
        }
    EXPECT_EQ(accepts, 1);
    EXPECT_TRUE(sent[0].header("Authorization").startsWith("Bearer "));
    EXPECT_EQ(nav->lastSnackBarText(), "Phản hồi đã được gửi thành công");
    // The callback may still be queued when the dialog disappears, so the queue is run before
    // counting.
    QCoreApplication::processEvents();
    EXPECT_EQ(callbacks, 1);
}

// Covers how the appointment part gets its text, its day and its share list, and the second
// request that results.
TEST_F(PlanReplyTest, AppointmentSwitchDayAndBody)
{
    backend.on("POST", "/submitplan", Reply::json("{}"));
    int callbacks = 0;
    ReportDialogContent *dialog = openReply(&callbacks);
    EXPECT_EQ(dialog->appointmentDay(), QDate(2024, 5, 9)); // now + 24 h
    EXPECT_EQ(dialog->dayButton()->text(), "9/5/2024");

    // Off: the content is left; on with a solution: the solution replaces it.
    dialog->solutionEdit()->setPlainText(" Thay máy ");
    // The first switch-on copies the solution untrimmed; trimming happens when the request is
    // built.
    dialog->appointmentSwitch()->setChecked(true);
    EXPECT_TRUE(dialog->appointmentBox()->isVisible());
    EXPECT_EQ(dialog->contentEdit()->toPlainText(), " Thay máy ");
    dialog->contentEdit()->setPlainText("Kiểm tra lại");
    dialog->appointmentSwitch()->setChecked(false);
    EXPECT_EQ(dialog->contentEdit()->toPlainText(), "Kiểm tra lại");
    // Each switch-on copies a non-empty solution again, so text typed into the content earlier is
    // overwritten.
    dialog->appointmentSwitch()->setChecked(true);
    EXPECT_EQ(dialog->contentEdit()->toPlainText(), " Thay máy ");
    // On with an empty solution keeps the content.
    dialog->solutionEdit()->clear();
    dialog->appointmentSwitch()->setChecked(false);
    dialog->contentEdit()->setPlainText("giữ");
    dialog->appointmentSwitch()->setChecked(true);
    EXPECT_EQ(dialog->contentEdit()->toPlainText(), "giữ");

    // The picker: today to 1 January 2030, from the appointment day.
    QDate first, last, initial;
    // Replaces the modal picker, which would block the test, and records the range and start day
    // it is given. The returned day acts as the user's choice.
    vx::ui::DatePickerDialog::setOverride([&](QDate f, QDate l, QDate i) {
        first = f;
        last = l;
        initial = i;
        return std::optional<QDate>(QDate(2024, 5, 20));
    });
    await(dialog->pickDay());
    EXPECT_EQ(first, QDate(2024, 5, 8));
    EXPECT_EQ(last, QDate(2030, 1, 1));
    EXPECT_EQ(initial, QDate(2024, 5, 9));
    EXPECT_EQ(dialog->dayButton()->text(), "20/5/2024");
    // An empty optional stands for a cancelled picker; the day chosen before must stay.
    vx::ui::DatePickerDialog::setOverride(
        [](QDate, QDate, QDate) { return std::optional<QDate>(); });
    await(dialog->pickDay());
    EXPECT_EQ(dialog->appointmentDay(), QDate(2024, 5, 20));

    // An empty content sends the trimmed solution.
    dialog->solutionEdit()->setPlainText(" Thay máy ");
    dialog->contentEdit()->setPlainText("  \n");
    // Replaces the initial a and b. The new selection must show up in both requests, not just in
    // the reply.
    dialog->shareField()->setSelection({ "a", "c" });
    QCoreApplication::processEvents();
    // Leaves a picture in the build directory for looking at; no check depends on it.
    dialog->grab().save(QStringLiteral(VX_BINARY_DIR "/plan_reply.png"));
    EXPECT_TRUE(await(dialog->submitReport()));
    const auto sent = posts();
    // The reply is posted first and the appointment second, so the indexes below are fixed.
    ASSERT_EQ(sent.size(), 2);
    const QJsonObject reply = QJsonDocument::fromJson(sent[0].body).object();
    EXPECT_EQ(reply.value("chiaSe").toString(), "a,c");
    const QByteArray appointment = sent[1].body;
    const QJsonObject a = QJsonDocument::fromJson(appointment).object();
    // The id is random, so it is read back from the request, checked to be a version 4 UUID and
    // then inserted into the expected bytes.
    const QString uid = a.value("uid").toString();
    EXPECT_EQ(QUuid::fromString(uid).version(), QUuid::Random);
    // The day is the picked one, written as a bare date, while "gio" is the clock's 20:00. The
    // solution takes the place of the blank content, trimmed.
    EXPECT_EQ(appointment,
        QByteArray(R"({"uid":")") + uid.toUtf8()
            + R"(","ngay":"2024-05-20","gio":"20:00","nguoiDung":"abc","boPhan":"P",)"
              R"("chiaSe":"a,c","phanLoai":"Cả ngày","moTaChung":"Thay máy","nhom":"Kế hoạch",)"
              R"("phatSinh":"Có","xetDuyet":"Chưa duyệt"})");
    EXPECT_EQ(sent[1].header("Content-Type"), "application/json");
    EXPECT_EQ(sent[1].header("Accept"), "*/*"); // only the reply asks for JSON
    EXPECT_EQ(nav->lastSnackBarText(), "Phản hồi và hẹn xử lý đã được gửi thành công");
    EXPECT_EQ(callbacks, 1);
}

// Walks one dialog through three submits: the reply refused, the reply accepted but the
// appointment refused, then the appointment alone. The state kept in the dialog between submits is
// what prevents a second reply.
TEST_F(PlanReplyTest, RefusedReplyThenRefusedAppointmentAndItsRetry)
{
    int callbacks = 0;
    ReportDialogContent *dialog = openReply(&callbacks);
    dialog->solutionEdit()->setPlainText("Thay máy");
    dialog->appointmentSwitch()->setChecked(true);

    backend.on("POST", "/submitplan", Reply::json("{\"error\":\"x\"}", 500));
    EXPECT_FALSE(await(dialog->submitReport()));
    EXPECT_EQ(nav->lastSnackBarText(),
        "Lỗi khi gửi phản hồi: Exception: Server returned 500: {\"error\":\"x\"}");
    EXPECT_EQ(posts().size(), 1); // no appointment after a refused reply
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->sendButton()->isEnabled());
    EXPECT_EQ(dialog->solutionEdit()->toPlainText(), "Thay máy");

    // The reply goes through, the appointment does not.
    backend.clearRequests();
    // Both requests share a path, so the handler picks its answer by the first key: an appointment
    // body starts with "uid", a reply body does not.
    backend.on("POST", "/submitplan", [](const RecordedRequest &request) {
        return request.body.startsWith("{\"uid\"") ? Reply::json("{}", 500) : Reply::json("{}");
    });
    EXPECT_FALSE(await(dialog->submitReport()));
    EXPECT_EQ(nav->lastSnackBarText(),
        "Lỗi khi gửi phản hồi: Exception: Phản hồi đã gửi nhưng lỗi tạo hẹn: 500");
    // This flag makes the next submit skip the reply. The callback is held back until the
    // appointment has gone through too.
    EXPECT_TRUE(dialog->replySent());
    EXPECT_EQ(callbacks, 0);

    // Again: the appointment alone, with the same id.
    backend.on("POST", "/submitplan", Reply::json("{}"));
    EXPECT_TRUE(await(dialog->submitReport()));
    const auto sent = posts();
    // Counted since the last clearing: the accepted reply, the refused appointment and its repeat.
    ASSERT_EQ(sent.size(), 3);
    int replies = 0;
    QStringList uids;
    for (const RecordedRequest &r : sent) {
        const QJsonObject o = QJsonDocument::fromJson(r.body).object();
        if (o.value("nhom").toString() == "Báo cáo")
            ++replies;
        else
            uids << o.value("uid").toString();
    }
    EXPECT_EQ(replies, 1);
    ASSERT_EQ(uids.size(), 2);
    // The id must survive the failed try; making a new one on each submit would break this.
    EXPECT_EQ(uids[0], uids[1]);
    EXPECT_EQ(nav->lastSnackBarText(), "Phản hồi và hẹn xử lý đã được gửi thành công");
    EXPECT_EQ(callbacks, 1);

    // No connection: the error's text, the dialog stays.
    int more = 0;
    ReportDialogContent *other = new ReportDialogContent(plan(), [&more] { ++more; });
    nav->showDialog(other);
    other->solutionEdit()->setPlainText("x");
    // Points the backend address at a local port where no server is expected. The error text comes
    // from the network layer, so only its fixed prefix is compared below.
    useSettings(QJsonObject {
        { "backend_url", "http://127.0.0.1:1" }, { "client_signing_key", "khoa_thu_nghiem" } });
    EXPECT_FALSE(await(other->submitReport()));
    EXPECT_TRUE(nav->lastSnackBarText().startsWith("Lỗi khi gửi phản hồi: "));
    EXPECT_EQ(more, 0);
    other->cancelButton()->click();
}

// Covers the way from a click in the shared table to the dialog, and the reload once the reply is
// accepted.
TEST_F(PlanReplyTest, CalendarRowOpensTheReplyAndReloadsAfterIt)
{
    backend.on("GET", "/userbaocao/.*",
        Reply::json(QJsonDocument(QJsonArray { replyPlanRow("S1", "q", "2024-03-05T00:00:00.000Z",
                                      "abc", "Có", "Chưa duyệt") })
                        .toJson(QJsonDocument::Compact)));
    backend.on("POST", "/submitplan", Reply::json("{}"));
    auto *screen = open(new ProjectPlan());
    await(screen->loadPlans());
    // Reply is an area painted inside the table, not a widget, so the click goes to the viewport
    // at the centre of the area's rectangle for row 0.
    QTest::mouseClick(screen->sharedTable()->viewport(), Qt::LeftButton, {},
        screen->sharedCells()->areaRect(0, vx::planning::PlanTableCells::Reply).center());
    auto *dialog = shown<ReportDialogContent>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->shareList(), QStringList({ "abc" }));
    // Drops the first load from the record, so the single list request awaited below can only be
    // the reload.
    backend.clearRequests();
    dialog->solutionEdit()->setPlainText("ok");
    dialog->sendButton()->click();
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("/userbaocao/.*").size() == 1; }));
    EXPECT_EQ(shown<ReportDialogContent>(), nullptr);
}

namespace {

// Runs the department screen on top of the reply fixture, with the same user, clock and recipient
// setting.
class DepartmentPlanTest : public PlanReplyTest {
protected:
    // Three plans of the signed-in user, one per decision state, and one of another author shared
    // with that user. Only the last belongs in the shared table, and each row is a separate case
    // of the edit rule.
    QJsonArray rows()
    {
        return QJsonArray {
            replyPlanRow("M1", "abc", "2024-05-10T00:00:00.000Z", "truongdv", "Có", "Chưa duyệt"),
            replyPlanRow("M2", "abc", "2024-05-11T00:00:00.000Z", "truongdv", "Có", "Từ chối"),
            replyPlanRow("M3", "abc", "2024-05-12T00:00:00.000Z", "truongdv", "Không", "Đồng ý"),
            replyPlanRow("S1", "q", "2024-05-10T00:00:00.000Z", "abc", "Có", "Chưa duyệt"),
        };
    }
    // Handlers are registered before the screen exists, so any request it makes while opening is
    // answered. The POST handler accepts everything; a test that wants a refusal must replace it
    // after this call.
    ProjectPlan2 *openDepartment()
    {
        backend.on("GET", "/userbaocao/.*",
            Reply::json(QJsonDocument(rows()).toJson(QJsonDocument::Compact)));
        backend.on("POST", "/submitplan", Reply::json("{}"));
        auto *screen = open(new ProjectPlan2(QStringLiteral("VX-QA")));
        await(screen->loadPlans());
        return screen;
    }
    // Returns a copy, so tests may change fields without touching the screen. An unknown id gives
    // a default plan instead of failing.
    Plan row(ProjectPlan *screen, const QString &uid)
    {
        for (const Plan &p : screen->plans())
            if (p.uid == uid)
                return p;
        return {};
    }
};

} // namespace

// The recipient setting is keyed by another code than the VX-QA used here, yet the screen must
// still offer the services templates and that recipient.
TEST_F(DepartmentPlanTest, ServicesDepartmentWhateverTheCode)
{
    // Inserted with B before A: the entry dialog starts on "Tòa A" and has "Tòa B" at index 1,
    // which shows that the list is sorted.
    await(vx::data::DBHelper::instance().batchInsertProjectList(
        { { QStringLiteral("Tòa B"), QStringLiteral("B") },
            { QStringLiteral("Tòa A"), QStringLiteral("A") } }));
    prefs().setStringList("userList", { "x", "y" });
    ProjectPlan2 *screen = openDepartment();
    EXPECT_EQ(screen->boPhan(), "VX-QA");
    EXPECT_TRUE(screen->isDepartmentPlan());
    EXPECT_EQ(screen->templates().size(), 26);
    EXPECT_EQ(screen->defaultShare(), QStringList({ "truongdv" }));
    EXPECT_TRUE(screen->savedUserList().isEmpty());
    EXPECT_TRUE(screen->findChild<QWidget *>("planFilterBar")->isHidden());

    // The check-box column leads; no red mark; no tint on the mine tab.
    QTableView *shared = screen->sharedTable();
    QAbstractItemModel *model = shared->model();
    // One of the four rows, the one by another author.
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->columnCount(), 10);
    EXPECT_EQ(model->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_EQ(model->index(0, 1).data(vx::planning::PlanMarkRole).toInt(), 0);
    EXPECT_TRUE(model->index(0, 9).data(vx::planning::PlanDecisionRole).toBool()); // the decision buttons
    EXPECT_FALSE(screen->sharedCells()->areaRect(0, vx::planning::PlanTableCells::Approve).isEmpty());
    // A tap anywhere on the box's cell, the box itself included, opens the
    // details and leaves the box unticked.
    const QRect cell = shared->visualRect(model->index(0, 0));
    // Clicks every 4 pixels across the left part of the cell, from 2 up to at most 34 pixels in.
    // In a wide cell that is eight clicks, at offsets 2, 6 and so on to 30, which crosses the box
    // as well as the space beside it.
    for (int x = cell.left() + 2; x < std::min(cell.right(), cell.left() + 34); x += 4) {
        QTest::mouseClick(shared->viewport(), Qt::LeftButton, {}, QPoint(x, cell.center().y()));
        EXPECT_EQ(model->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked)) << x;
        ASSERT_TRUE(waitUntil([&] { return shown("PlanDetailsDialog") != nullptr; })) << x;
        // Closes the details after every click but the last, whose dialog stays open for the check
        // after the loop.
        if (x + 4 < std::min(cell.right(), cell.left() + 34)) {
            qobject_cast<QDialog *>(shown("PlanDetailsDialog"))->reject();
            ASSERT_TRUE(waitUntil([&] { return shown("PlanDetailsDialog") == nullptr; }));
        }
    }
    // The row belongs to another author, so the details offer no edit button.
    EXPECT_EQ(shown("PlanDetailsDialog")->findChild<QPushButton *>("planDetailsEdit"), nullptr);
    qobject_cast<QDialog *>(shown("PlanDetailsDialog"))->reject();
    ASSERT_TRUE(waitUntil([&] { return shown("PlanDetailsDialog") == nullptr; }));
    screen->grab().save(QStringLiteral(VX_BINARY_DIR "/plan2_screen.png"));

    // A new plan: plain project list, no share field, always the recipient.
    ASSERT_TRUE(waitUntil([&] { return screen->selectedProject().has_value(); }));
    screen->tapDay(QDate(2024, 5, 9));
    auto *entry = shown<vx::planning::PlanEntryDialog>();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->projectBox(), nullptr);
    ASSERT_NE(entry->plainProjectBox(), nullptr);
    EXPECT_EQ(entry->plainProjectBox()->currentText(), "Tòa A");
    EXPECT_EQ(entry->shareField(), nullptr);
    EXPECT_EQ(entry->templateButtons().size(), 26);
    entry->plainProjectBox()->setCurrentIndex(1);
    // QComboBox emits activated only for user input, not for setCurrentIndex, so the signal is
    // sent by hand to reach code that listens for a choice.
    Q_EMIT entry->plainProjectBox()->activated(1);
    EXPECT_TRUE(await(entry->save()));
    // A tapped day is posted as midnight with a Z. A plan not marked as unplanned ("Không") goes
    // out already approved.
    EXPECT_EQ(posts().last().body,
        QByteArray(R"({"nguoiDung":"abc","ngay":"2024-05-09T00:00:00.000Z","boPhan":"Tòa B",)"
                   R"("phanLoai":"Sáng","moTaChung":"","chiaSe":"truongdv",)"
                   R"("nhom":"Kế hoạch","phatSinh":"Không","xetDuyet":"Đồng ý"})"));
}

// Checks who may edit, then what an edit posts. Saving sends the plan as a new one, so the body
// carries no id.
TEST_F(DepartmentPlanTest, EditOnlyOwnUndecidedOrRejectedPlansPostedAsNewForTheScreensDay)
{
    ProjectPlan2 *screen = openDepartment();
    struct Case {
        const char *uid;
        bool editable;
    };
    // M1 is undecided and M2 rejected, both the user's own; M3 is approved and S1 belongs to
    // someone else, so these two have no edit button.
    for (const Case &c :
        { Case { "M1", true }, Case { "M2", true }, Case { "M3", false }, Case { "S1", false } }) {
        QWidget *details = screen->showPlanDetailsDialog(row(screen, c.uid));
        ASSERT_NE(details, nullptr);
        EXPECT_EQ(details->findChild<QPushButton *>("planDetailsEdit") != nullptr, c.editable)
            << c.uid;
        qobject_cast<QDialog *>(details)->reject();
        QCoreApplication::processEvents();
    }

    // Before any day was tapped (the current local time), then after another
    // day was tapped (that day): never the plan's own day, never its id.
    for (const bool tapped : { false, true }) {
        if (tapped) {
            screen->tapDay(QDate(2024, 5, 20));
            auto *fresh = shown<vx::planning::PlanEntryDialog>();
            ASSERT_NE(fresh, nullptr);
            // Tapping a day also opens an empty entry dialog. It has to be gone before the edit
            // starts, or shown() could return it in place of the edit dialog.
            fresh->reject();
            ASSERT_TRUE(
                waitUntil([&] { return shown<vx::planning::PlanEntryDialog>() == nullptr; }));
        }
        QWidget *details = screen->showPlanDetailsDialog(row(screen, "M2"));
        details->findChild<QPushButton *>("planDetailsEdit")->click();
        vx::planning::PlanEntryDialog *edit = nullptr;
        // The assignment inside the condition keeps the dialog found by the last poll.
        ASSERT_TRUE(waitUntil([&] { return (edit = shown<vx::planning::PlanEntryDialog>()); }));
        EXPECT_EQ(edit->windowTitle(), "Chi tiết kế hoạch");
        EXPECT_EQ(edit->detailEdit()->toPlainText(), "D");
        EXPECT_EQ(edit->timeSlotBox()->currentText(), "Chiều");
        EXPECT_EQ(edit->plainProjectBox()->currentText(), "P");
        EXPECT_TRUE(edit->unplannedButton()->isChecked());
        edit->detailEdit()->setPlainText("D2");
        backend.clearRequests();
        EXPECT_TRUE(await(edit->save()));
        ASSERT_EQ(posts().size(), 1);
        // Without a tap the clock's local time is used, with milliseconds and no Z; after a tap it
        // is that day's midnight. The plan's own 11 May appears in neither.
        const QByteArray ngay = tapped ? "2024-05-20T00:00:00.000Z" : "2024-05-08T20:00:00.000";
        // The rejected plan returns to undecided when it is saved again, since it is still marked
        // as unplanned.
        EXPECT_EQ(posts()[0].body,
            QByteArray(R"({"nguoiDung":"abc","ngay":")") + ngay
                + R"(","boPhan":"P","phanLoai":"Chiều","moTaChung":"D2","chiaSe":"truongdv",)"
                  R"("nhom":"Kế hoạch","phatSinh":"Có","xetDuyet":"Chưa duyệt"})")
            << tapped;
    }
}

// The short dialog is looser than the full one: it accepts an empty solution, trims nothing and
// shows no message on failure.
TEST_F(DepartmentPlanTest, ShortReplySendsAsTypedAndRefusalIsSilent)
{
    ProjectPlan2 *screen = openDepartment();
    Plan s1 = row(screen, "S1");
    // Unlike the full dialog, which rebuilds the list, this one must pass the text on with the
    // blank after the comma.
    s1.chiaSe = QStringLiteral("abc, x");
    backend.on("POST", "/submitplan", Reply::json("{}", 500));
    auto *dialog = qobject_cast<vx::planning::PlanShortReplyDialog *>(screen->showReportDialog(s1));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isDismissible());
    EXPECT_EQ(dialog->findChild<QLabel *>("replySummary")->text(),
        "Báo cáo kế hoạch ngày 10/05/2024 về dự án P: D");
    // Empties the last message first, so finding it still empty after the refusal proves that none
    // was shown.
    nav->showSnackBar(QString());
    EXPECT_FALSE(await(dialog->submit()));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(nav->lastSnackBarText(), "");
    const auto sent = posts();
    ASSERT_EQ(sent.size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(sent[0].body).object();
    EXPECT_EQ(body.value("giaiPhapChung").toString(), "");
    EXPECT_EQ(body.value("chiaSe").toString(), "abc, x");
    // The same eleven keys as the full reply, so an empty solution is sent as an empty value and
    // not left out.
    EXPECT_EQ(body.keys().size(), 11);
    EXPECT_EQ(sent[0].header("Accept"), "*/*");

    backend.on("POST", "/submitplan", Reply::json("{}"));
    dialog->solutionEdit()->setPlainText(" giữ ");
    // Leaves the accepted post at index 0 and makes the list request awaited at the end count as
    // the reload.
    backend.clearRequests();
    QPointer<QWidget> watched(dialog);
    EXPECT_TRUE(await(dialog->submit()));
    EXPECT_EQ(QJsonDocument::fromJson(posts()[0].body).object().value("giaiPhapChung").toString(),
        " giữ ");
    EXPECT_EQ(nav->lastSnackBarText(), "Phản hồi đã được gửi thành công");
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("/userbaocao/.*").size() == 1; }));
}

namespace {

// Uses a running backend process, so stored results can be read back through the screen instead of
// being scripted.
class DemoReplyTest : public PlanReplyTest {
protected:
    void SetUp() override
    {
        PlanReplyTest::SetUp();
        base = startDemoBackend(demo, { "--client-key", "khoa_thu_nghiem" });
        // A fatal failure here skips the rest of the setup and the test body, but the teardown
        // still runs.
        ASSERT_FALSE(base.isEmpty());
        // Replaces the fake backend's address set by the base fixture. The signing key must equal
        // the one passed to the process on its command line.
        useSettings(
            QJsonObject { { "backend_url", base }, { "client_signing_key", "khoa_thu_nghiem" },
                { "plan_share_recipients", QJsonObject { { "VX-DV", "truongdv" } } } });
        // Takes the fixed 2024 clock off again; the test below therefore compares no literal
        // dates.
        vx::Clock::setCurrent(nullptr);
        await(UserCredentials::current()->setCredentials("quanly2", "matkhau2"));
    }
    void TearDown() override
    {
        // Connections are dropped before their server is killed. Waiting for the exit keeps the
        // QProcess from being destroyed while it still runs.
        vx::http::resetConnections();
        demo.kill();
        demo.waitForFinished();
        PlanReplyTest::TearDown();
    }
    QString base;
    QProcess demo;
};

} // namespace

// Checks stored results, not request bytes: first an edit, then a reply with an appointment, both
// seen through reloaded lists.
TEST_F(DemoReplyTest, AppointmentShowsUnderMineAndAnEditIsStoredAsANewPlan)
{
    auto *screen = open(new ProjectPlan2(QStringLiteral("VX-DV")));
    await(screen->loadPlans());
    // Counts are taken from the demo data at the start, and later checks are relative to them.
    const qsizetype mine = screen->mineRows().size();
    ASSERT_GE(mine, 1);
    const qsizetype all = screen->plans().size();

    // An own plan edited: posted without its id, stored beside the old row
    // under an id of the backend's own.
    Plan own = screen->mineRows().first();
    vx::planning::PlanEntryDialog *edit = screen->showPlanDialog(own);
    ASSERT_NE(edit, nullptr);
    edit->detailEdit()->setPlainText("- Đã sửa");
    EXPECT_TRUE(await(edit->save()));
    // Read without polling, so save() must have finished reloading the list by the time it
    // completes.
    EXPECT_EQ(screen->plans().size(), all + 1);
    int edited = 0;
    for (const Plan &p : screen->plans()) {
        if (p.uid == own.uid)
            EXPECT_EQ(p.moTaChung, own.moTaChung);
        if (p.moTaChung == "- Đã sửa") {
            ++edited;
            EXPECT_NE(p.uid, own.uid);
            EXPECT_FALSE(p.uid.isEmpty());
        }
    }
    EXPECT_EQ(edited, 1);

    // A reply with an appointment, from the calendar screen.
    int callbacks = 0;
    // The callback is a plain function and cannot await the reload, so the task is detached and
    // its result is polled for below.
    auto *reply = new ReportDialogContent(screen->mineRows().first(), [&] {
        ++callbacks;
        vx::detach(screen->loadPlans());
    });
    nav->showDialog(reply);
    reply->solutionEdit()->setPlainText("Hẹn kiểm tra");
    reply->appointmentSwitch()->setChecked(true);
    EXPECT_TRUE(await(reply->submitReport()));
    EXPECT_EQ(callbacks, 1);
    // Two more than at the start: the edited copy and the appointment. The reply itself does not
    // appear among the user's plans.
    ASSERT_TRUE(waitUntil([&] { return screen->mineRows().size() == mine + 2; }));
    bool appointment = false;
    // The appointment's text is the solution, copied into the content when the switch was turned
    // on.
    for (const Plan &p : screen->mineRows())
        appointment |= p.phanLoai == "Cả ngày" && p.moTaChung == "Hẹn kiểm tra"
            && p.xetDuyet == "Chưa duyệt";
    EXPECT_TRUE(appointment);
}
