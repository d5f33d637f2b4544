/*
 * Checks the planning screen at three levels: the plain rule functions, the screen driven against
 * a fake backend, and the same screen against a demo server process. The screen fixture points the
 * settings at its backend, fixes the clock and signs a user in before a test builds the screen;
 * its teardown undoes these shared settings, because the navigator root, clock and picker override
 * outlive a single test. Most screen tests set the GET answer first, open the screen, await a load
 * and then compare rows, labels, snack bar text and recorded requests. Network work and dialog
 * closing finish later, so results are awaited or polled instead of read straight after a click.
 */
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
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
#include <QThread>
#include <QToolButton>
#include <QToolTip>
#include <atomic>
#include <gtest/gtest.h>

#include "core/http.h"
#include "core/navigator.h"
#include "data/db_helper.h"
#include "platform/linux/json_preferences.h"
#include "projects/planning/plan_entry_dialog.h"
#include "projects/planning/plan_rules.h"
#include "projects/planning/plan_table_cells.h"
#include "projects/planning/projectplan.h"
#include "session/user_credentials.h"
#include "support/child_run.h"
#include "support/demo_backend_process.h"
#include "support/double_click.h"
#include "support/fake_backend.h"
#include "support/test_env.h"
#include "ui/date_range_picker.h"
#include "ui/day_calendar.h"
#include "ui/multi_select_dialog.h"
#include "ui/searchable_dropdown.h"
#include "ui/share_chip_dialog.h"

using namespace vx::test;
using vx::planning::Plan;

namespace {

// Goes through Plan::fromMap, so the rules see a plan parsed from the backend's keys. The defaults
// describe a plan that needs no decision: "Không" with "Đồng ý".
Plan planOf(const QString &author, const QString &ngay, const QString &share = {},
    const QString &phatSinh = QStringLiteral("Không"),
    const QString &xetDuyet = QStringLiteral("Đồng ý"))
{
    return Plan::fromMap(
        QVariantMap { { "NguoiDung", author }, { "Ngay", ngay }, { "ChiaSe", share },
            { "Nhom", "Kế hoạch" }, { "PhatSinh", phatSinh }, { "XetDuyet", xetDuyet } });
}

// One row as the backend lists it. The group decides whether the screen keeps it: with the default
// it counts as a plan, while a row given "Báo cáo" is dropped on load.
QJsonObject planRow(const QString &uid, const QString &author, const QString &ngay,
    const QString &share, const QString &phatSinh, const QString &xetDuyet,
    const QString &nhom = QStringLiteral("Kế hoạch"))
{
    return QJsonObject { { "UID", uid }, { "Ngay", ngay }, { "Gio", "08:00" },
        { "NguoiDung", author }, { "BoPhan", "Tòa A" }, { "ChiaSe", share }, { "PhanLoai", "Sáng" },
        { "MoTaChung", "- Họp GS" }, { "Nhom", nhom }, { "PhatSinh", phatSinh },
        { "XetDuyet", xetDuyet } };
}

} // namespace

TEST(PlanRules, MembershipOrderRangeDecisionsAndTints)
{
    const QString me = QStringLiteral("abc");
    // Six plans, one selection each way. The share list is split at commas without trimming and
    // compared with case, so "a, abc" and "ABC" both miss the user "abc". The user's own plan also
    // names him in its share list, yet it must show up under mine and not a second time under
    // shared.
    const QList<Plan> plans = {
        planOf("x", "2024-05-01T00:00:00.000Z", "a, abc"), // " abc" is not abc
        planOf("y", "2024-05-05T00:00:00.000Z", "q,abc"),
        planOf("abc", "2024-05-03T00:00:00.000Z", "abc,q"), // own: only under mine
        planOf("z", "2024-05-06T00:00:00.000Z", "abc"),
        planOf("y", "2024-05-01T00:00:00.000Z", "abc"),
        planOf("w", "2024-05-02T00:00:00.000Z", "ABC"),
    };
    const QList<Plan> mine = vx::planning::planSelection(plans, me, true);
    ASSERT_EQ(mine.size(), 1);
    EXPECT_EQ(mine[0].nguoiDung, "abc");
    const QList<Plan> shared = vx::planning::planSelection(plans, me, false);
    QStringList order;
    // Author and day are joined into one string, so that a single comparison covers both which
    // plans were picked and their order; "y" appears twice and only the day tells the two apart.
    for (const Plan &p : shared)
        order << p.nguoiDung + "@" + vx::planning::planDay(p).toString("dd");
    EXPECT_EQ(order, QStringList({ "z@06", "y@05", "y@01" })); // newest first
    EXPECT_EQ(vx::planning::planAuthors(shared), QStringList({ "z", "y" }));

    // Both ends belong to the range: of the days 6, 5 and 1 May, the 5th and the 1st stay and the
    // 6th falls out, which leaves two.
    vx::planning::PlanFilter range { std::nullopt, QDate(2024, 5, 1), QDate(2024, 5, 5) };
    EXPECT_EQ(vx::planning::planFiltered(shared, range).size(), 2);
    EXPECT_EQ(vx::planning::planRangeText(range), "01/05 - 05/05");
    EXPECT_EQ(vx::planning::planRangeText({}), "Chọn ngày");
    // One end alone filters nothing.
    EXPECT_EQ(
        vx::planning::planFiltered(shared, { std::nullopt, QDate(2024, 5, 6), {} }).size(), 3);
    // Author and range apply together. Moving the start to 2 May drops y's plan of the 1st, so
    // only y's plan of the 5th is left.
    range.author = QStringLiteral("y");
    range.start = QDate(2024, 5, 2);
    EXPECT_EQ(vx::planning::planFiltered(shared, range).size(), 1);

    // A decision is due only for "Có" together with exactly "Chưa duyệt". The tint depends on the
    // status alone: alpha 26 of 255 is a faint wash of about a tenth, and 0 leaves the row
    // uncoloured.
    struct Case {
        QString phatSinh, xetDuyet;
        bool decide;
        int alpha;
    };
    // The last case differs from the first only in its small first letter, and that is enough to
    // lose the decision: statuses are compared with case.
    for (const Case &c : { Case { "Có", "Chưa duyệt", true, 0 },
             Case { "Không", "Chưa duyệt", false, 0 }, Case { "Có", "Đồng ý", false, 26 },
             Case { "Có", "Từ chối", false, 26 }, Case { "Có", "chưa duyệt", false, 0 } }) {
        const Plan p = planOf("x", "2024-05-01", "abc", c.phatSinh, c.xetDuyet);
        EXPECT_EQ(vx::planning::planNeedsDecision(p), c.decide) << c.xetDuyet.toStdString();
        EXPECT_EQ(vx::planning::planStatusTint(c.xetDuyet).alpha(), c.alpha);
    }
    // Alpha cannot tell approval from refusal, since both have 26, so the colour channels are
    // checked as well.
    EXPECT_GT(vx::planning::planStatusTint("Đồng ý").green(), 150);
    EXPECT_GT(vx::planning::planStatusTint("Từ chối").red(), 200);

    // The first template goes into an empty text and gets no line break before it; the second
    // starts a new line.
    EXPECT_EQ(vx::planning::planAppendTemplate(
                  vx::planning::planAppendTemplate("", "Họp GS"), "Đào tạo GS"),
        "- Họp GS\n- Đào tạo GS");
    // The user's text is kept as typed, blanks and closing line break included. A line break is
    // still added before the template, so a text that already ends in one gets an empty line in
    // between.
    EXPECT_EQ(vx::planning::planAppendTemplate("  x \n", "A"), "  x \n\n- A");
}

TEST(PlanRules, TemplatesByDepartmentCode)
{
    // The lists are checked by length, first and last entry, so adding, removing or moving an
    // entry at either end has to be matched here.
    EXPECT_EQ(vx::planning::planTemplates(QStringLiteral("VX-CSKH")).size(), 21);
    const QStringList dv = vx::planning::planTemplates(QStringLiteral("VX-DV"));
    ASSERT_EQ(dv.size(), 26);
    EXPECT_EQ(dv.first(), "Làm thầu");
    EXPECT_EQ(dv.last(), "Yêu cầu cung cấp đồng phục ban đầu");
    // These six codes get lists of the same length with the same ends.
    for (const char *code : { "VX-RD", "VX-KT", "VX-NS", "VX-TD", "VX-HS", "VX-KS" }) {
        const QStringList office = vx::planning::planTemplates(QString::fromLatin1(code));
        ASSERT_EQ(office.size(), 11) << code;
        EXPECT_EQ(office.first(), "Công việc khác");
        EXPECT_EQ(office.last(), "Họp, gặp trực tiếp KH");
    }
    // Codes are matched whole and with case. An unknown code, a small-letter one and no code at
    // all give an empty list instead of a fallback.
    EXPECT_TRUE(vx::planning::planTemplates(QStringLiteral("VX-QA")).isEmpty());
    EXPECT_TRUE(vx::planning::planTemplates(QStringLiteral("vx-dv")).isEmpty());
    EXPECT_TRUE(vx::planning::planTemplates(std::nullopt).isEmpty());
    EXPECT_TRUE(vx::planning::planTemplates(QStringLiteral("office")).isEmpty());
}

// The day of a plan sent as midnight UTC, and the day sent for a tapped
// day, in the time zone the parent gives.
TEST(PlanDayChild, KeepsTheCalendarDay)
{
    // Skipped in an ordinary run: the result matters only under a time zone set for the whole
    // process, which DayKeysAreTheSameEastAndWestOfUtc provides by starting this test as a child.
    if (!inChildRun())
        GTEST_SKIP();
    const Plan p = planOf("x", "2024-05-01T00:00:00.000Z");
    EXPECT_EQ(vx::planning::planDay(p), QDate(2024, 5, 1));
    // A conversion to local time would move one of the two plans to another day: 23:30 UTC is
    // 06:30 on 2 May in Ho Chi Minh City, and midnight UTC is still 30 April in New York. The
    // written day has to win in both.
    const Plan late = planOf("x", "2024-05-01T23:30:00.000Z");
    EXPECT_EQ(vx::planning::planDay(late), QDate(2024, 5, 1));
    EXPECT_EQ(vx::planning::planByDay({ p, late }).value(QDate(2024, 5, 1)).size(), 2);
    // The way back follows the same rule: the tapped day is written out as midnight UTC with its
    // date unchanged. Converting local midnight instead would send 30 April, 17:00, from a zone
    // seven hours ahead.
    vx::planning::PlanDraft draft;
    draft.day = QDate(2024, 5, 1);
    EXPECT_EQ(vx::planning::planBody(draft, "u")["ngay"], "2024-05-01T00:00:00.000Z");
}

TEST(PlanRules, DayKeysAreTheSameEastAndWestOfUtc)
{
    // One zone ahead of UTC and two behind it, so a shift in either direction shows up. The
    // child's output is added to the failure message, since its own expectations are not reported
    // here.
    for (const char *zone : { "Asia/Ho_Chi_Minh", "America/New_York", "Pacific/Honolulu" }) {
        QProcessEnvironment env;
        env.insert(QStringLiteral("TZ"), QString::fromLatin1(zone));
        const ChildResult r
            = runTestInChild(QStringLiteral("PlanDayChild.KeepsTheCalendarDay"), env);
        EXPECT_EQ(r.exitCode, 0) << zone << "\n" << r.output.toStdString();
    }
}

namespace {

// The calendar on a navigator, signed in as abc, on Wednesday 8 May 2024.
class PlanScreenTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // The recipients come in both accepted shapes, a single string and an array; the tests for
        // VX-QA and VX-DV each rely on one of them.
        useSettings(QJsonObject { { "backend_url", backend.baseUrl() },
            { "client_signing_key", "khoa_thu_nghiem" },
            { "plan_share_recipients",
                QJsonObject {
                    { "VX-QA", "qa_lead" }, { "VX-DV", QJsonArray { "dv1", "dv2" } } } } });
        // With today fixed on Wednesday the 8th, the running week's Monday is the 6th, the first
        // day on which a plan may be made. The dates in the fixture rows and the calendar test are
        // built around this.
        clock = std::make_shared<FixedClock>(QDateTime(QDate(2024, 5, 8), QTime(20, 0)));
        vx::Clock::setCurrent(clock);
        UserCredentials *credentials = await(UserCredentials::instance());
        await(credentials->setCredentials(QStringLiteral("abc"), QStringLiteral("matkhau")));
    }
    void TearDown() override
    {
        // Goes first because tests install pickers that capture their own local variables by
        // reference, and those are gone once the test body has ended.
        vx::ui::DateRangePickerDialog::setOverride({});
        // The root is cleared before the navigator is deleted, so the global pointer never refers
        // to a deleted object. A test that opened no screen leaves `nav` null, and deleting null
        // does nothing.
        vx::Navigator::setRoot(nullptr);
        delete nav.data();
        QCoreApplication::processEvents();
        vx::http::resetConnections();
        vx::Clock::setCurrent(nullptr);
        AppTest::TearDown();
    }
    // Builds the screen as the root route and gives it a fixed window size, which keeps cell
    // positions and text wrapping steady. A second call in the same test installs a new navigator
    // and points `nav` at it, so a screen from an earlier call should no longer be used.
    ProjectPlan *open(std::optional<QString> code = std::nullopt, bool shown = false)
    {
        auto *screen = new ProjectPlan(std::move(code));
        nav = new vx::Navigator(screen);
        window().setCentralWidget(nav);
        window().resize(1200, 900);
        vx::Navigator::setRoot(nav);
        if (shown)
            window().show();
        return screen;
    }
    // Answers every later GET of the plan list, whichever user the path names. Calling it again
    // replaces the earlier answer, which tests use to change what the next load sees.
    void answer(const QJsonArray &rows, int status = 200)
    {
        backend.on("GET", "/userbaocao/.*",
            Reply::json(QJsonDocument(rows).toJson(QJsonDocument::Compact), status));
    }
    // Closed routes are deleted later: only a shown dialog counts.
    template <class T = QWidget> T *shown(const QString &name = {})
    {
        // An empty name matches every widget of the type. The first visible match is returned, and
        // null means none is on screen, which is how tests wait for a dialog to close.
        for (T *w : window().findChildren<T *>(name))
            if (w->isVisible())
                return w;
        return nullptr;
    }
    // Looks the dialog up anew on every call, so it turns null once the dialog is closed; a
    // pointer kept from before must not be used after that.
    vx::planning::PlanEntryDialog *entryDialog() { return shown<vx::planning::PlanEntryDialog>(); }
    QJsonArray fixture()
    {
        // Seven plans and one report row. M1 and M2 belong to the user; M1 also names him in its
        // share list. S1 waits for a decision, S2 is approved, S3 refused, and S4 has an open
        // status but is "Không", so nothing is to be decided. N1 is a plan that reaches neither
        // table because of the blank before "abc", and B1 is dropped for its group.
        return QJsonArray {
            planRow("M1", "abc", "2024-05-08T00:00:00.000Z", "abc,q", "Không", "Đồng ý"),
            planRow("M2", "abc", "2024-05-09T00:00:00.000Z", "", "Có", "Chưa duyệt"),
            planRow("S1", "q", "2024-05-08T00:00:00.000Z", "abc", "Có", "Chưa duyệt"),
            planRow("S2", "q", "2024-05-08T00:00:00.000Z", "x,abc", "Có", "Đồng ý"),
            planRow("S3", "r", "2024-05-08T00:00:00.000Z", "abc", "Có", "Từ chối"),
            planRow("S4", "r", "2024-05-08T00:00:00.000Z", "abc", "Không", "Chưa duyệt"),
            planRow("N1", "q", "2024-05-10T00:00:00.000Z", "x, abc", "Có", "Chưa duyệt"),
            planRow("B1", "q", "2024-05-08T00:00:00.000Z", "abc", "Có", "Chưa duyệt", "Báo cáo"),
        };
    }

    FakeBackend backend;
    std::shared_ptr<FixedClock> clock;
    // Turns null by itself when the navigator is destroyed elsewhere, so TearDown cannot delete it
    // twice.
    QPointer<vx::Navigator> nav;
};

} // namespace

TEST_F(PlanScreenTest, CalendarOpensFromThisWeeksMondayOnly)
{
    answer({});
    ProjectPlan *screen = open(std::nullopt, true);
    vx::ui::DayCalendar *calendar = screen->calendar();
    // The calendar starts at the Monday of the fixed week, not at today and not at the first of
    // the month, although it opens in month format.
    EXPECT_EQ(calendar->firstDay(), QDate(2024, 5, 6));
    EXPECT_EQ(calendar->lastDay(), QDate(2030, 12, 31));
    EXPECT_EQ(calendar->format(), vx::ui::DayCalendar::Format::Month);
    ASSERT_NE(calendar->dayButton(QDate(2024, 5, 5)), nullptr);
    EXPECT_FALSE(calendar->dayButton(QDate(2024, 5, 5))->isEnabled());

    // Both days lie before today, the 8th, but inside the running week, so a plan may still be
    // made for them.
    for (const QDate day : { QDate(2024, 5, 6), QDate(2024, 5, 7) }) {
        QToolButton *button = calendar->dayButton(day);
        ASSERT_TRUE(button && button->isEnabled());
        button->click();
        ASSERT_TRUE(waitUntil([&] { return entryDialog() != nullptr; }));
        EXPECT_EQ(screen->selectedDay(), day);
        EXPECT_EQ(entryDialog()->draft().day, day);
        // The dialog has to be gone before the next round, or the wait for a dialog would be met
        // at once by the old one, with the old day in its draft.
        entryDialog()->reject();
        ASSERT_TRUE(waitUntil([&] { return entryDialog() == nullptr; }));
    }
    EXPECT_TRUE(calendar->dayButton(QDate(2024, 5, 7))->isChecked());

    // A disabled day's button does nothing; a tap that still arrives is refused.
    calendar->dayButton(QDate(2024, 5, 5))->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(entryDialog(), nullptr);
    // Calls the handler directly, past the disabled button. The screen checks the day again
    // itself: it shows a message, opens nothing and leaves the selection on the 7th.
    screen->tapDay(QDate(2024, 5, 5));
    EXPECT_EQ(nav->lastSnackBarText(), "Không thể tạo kế hoạch cho thời gian đã qua");
    EXPECT_EQ(entryDialog(), nullptr);
    EXPECT_EQ(screen->selectedDay(), QDate(2024, 5, 7));
}

TEST_F(PlanScreenTest, TablesFromTheDownload)
{
    answer(fixture());
    ProjectPlan *screen = open();
    await(screen->loadPlans());

    // The user's name is part of the path, and exactly one signed request is expected for one
    // load.
    const auto sent = backend.requestsTo("/userbaocao/.*");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].target, "/userbaocao/abc");
    EXPECT_TRUE(sent[0].header("Authorization").startsWith("Bearer "));

    EXPECT_EQ(screen->plans().size(), 7); // the report row is no plan
    QStringList mine;
    for (const Plan &p : screen->mineRows())
        mine << p.uid;
    // Newest first: M2 is of the 9th, M1 of the 8th.
    EXPECT_EQ(mine, QStringList({ "M2", "M1" }));
    QStringList shared;
    for (const Plan &p : screen->sharedRows())
        shared << p.uid;
    // All four are of the same day, so their order among themselves is not part of this check and
    // is sorted away.
    shared.sort();
    EXPECT_EQ(shared, QStringList({ "S1", "S2", "S3", "S4" })); // "x, abc" misses abc

    // Dots: five plans on the 8th, shown as four; none for the report row's day alone.
    EXPECT_EQ(screen->calendar()->dayButton(QDate(2024, 5, 8))->property("markers").toInt(), 4);
    EXPECT_EQ(screen->calendar()->dayButton(QDate(2024, 5, 9))->property("markers").toInt(), 1);
    // N1 stands in neither table but still gets its dot: the dots count all downloaded plans, not
    // the rows shown to this user.
    EXPECT_EQ(screen->calendar()->dayButton(QDate(2024, 5, 10))->property("markers").toInt(), 1);
    EXPECT_EQ(screen->calendar()->dayButton(QDate(2024, 5, 11))->property("markers").toInt(), 0);

    QTableView *table = screen->sharedTable();
    QAbstractItemModel *model = table->model();
    ASSERT_EQ(model->rowCount(), 4);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "Người dùng");
    EXPECT_EQ(model->headerData(8, Qt::Horizontal).toString(), "Xét duyệt");
    // The two tables have different columns, so a column index of one cannot be used for the
    // other.
    EXPECT_EQ(screen->mineTable()->model()->columnCount(), 7);
    const auto cell = [](QAbstractItemModel *m, int r, int c, int role = Qt::DisplayRole) {
        return m->index(r, c).data(role);
    };
    for (int r = 0; r < model->rowCount(); ++r) {
        const Plan p = screen->sharedRows().at(r);
        EXPECT_EQ(cell(model, r, 1).toString(), p.nguoiDung);
        EXPECT_EQ(cell(model, r, 2).toString(), "08/05/2024");
        using Cells = vx::planning::PlanTableCells;
        // Only S1 is both "Có" and "Chưa duyệt". The buttons are painted areas inside a cell and
        // not widgets, so an empty rectangle is what "no button" looks like, and the model's role
        // has to agree with it.
        const bool buttons = cell(model, r, 8, vx::planning::PlanDecisionRole).toBool();
        EXPECT_EQ(buttons, p.uid == "S1") << p.uid.toStdString();
        EXPECT_EQ(!screen->sharedCells()->areaRect(r, Cells::Approve).isEmpty(), buttons);
        EXPECT_EQ(!screen->sharedCells()->areaRect(r, Cells::Reject).isEmpty(), buttons);
        // Approved and refused rows carry their faint colour; S1 and S4, still undecided, stay
        // clear whether or not they show buttons.
        const QColor tint = cell(model, r, 3, Qt::BackgroundRole).value<QBrush>().color();
        if (p.uid == "S2")
            EXPECT_EQ(tint, QColor(0x4C, 0xAF, 0x50, 26));
        else if (p.uid == "S3")
            EXPECT_EQ(tint, QColor(0xF4, 0x43, 0x36, 26));
        else
            EXPECT_EQ(tint.alpha(), 0) << p.uid.toStdString();
        // The mark in the first column is 2 for "Có" and 1 otherwise, whatever the status is.
        EXPECT_EQ(
            cell(model, r, 0, vx::planning::PlanMarkRole).toInt(), p.phatSinh == "Có" ? 2 : 1);
    }
    // M1 is approved and would be tinted in the shared table; the user's own table stays
    // uncoloured for every status.
    QAbstractItemModel *mineModel = screen->mineTable()->model();
    for (int r = 0; r < mineModel->rowCount(); ++r)
        EXPECT_EQ(cell(mineModel, r, 2, Qt::BackgroundRole).value<QBrush>().color().alpha(), 0);
    using Cells = vx::planning::PlanTableCells;
    const QRect reply = screen->sharedCells()->areaRect(0, Cells::Reply);
    ASSERT_FALSE(reply.isEmpty());
    EXPECT_EQ(Cells::areaText(Cells::Reply), "Trả lời");
    // The reply area has no widget of its own, so its tooltip must come from the event's position.
    // The event is sent, not posted, so it has been handled by the time the text is read.
    QHelpEvent hover(
        QEvent::ToolTip, reply.center(), table->viewport()->mapToGlobal(reply.center()));
    QCoreApplication::sendEvent(table->viewport(), &hover);
    EXPECT_EQ(QToolTip::text(), "Phản hồi kế hoạch");
    QToolTip::hideText();

    // A refused download keeps the tables and says nothing.
    answer({}, 500);
    await(screen->loadPlans());
    EXPECT_EQ(screen->plans().size(), 7);
    EXPECT_EQ(model->rowCount(), 4);
    EXPECT_EQ(nav->lastSnackBarText(), "");
    // An answer that is no list is reported and keeps them too.
    // So do one that is no list, and a list without one row.
    for (const QByteArray &reply : { QByteArray("{\"a\":1}"), QByteArray("{}"),
             QByteArray(R"({"message": "x"})"), QByteArray(R"("text")"), QByteArray("42"),
             QByteArray("[{}]"), QByteArray(R"([{"message": "x"}])") }) {
        SCOPED_TRACE(reply.toStdString());
        // Empties the last message, so that each round's error must come from its own reply and
        // not from the one before.
        nav->showSnackBar(QString());
        backend.on("GET", "/userbaocao/.*", Reply::json(reply));
        await(screen->loadPlans());
        EXPECT_TRUE(nav->lastSnackBarText().startsWith("Error loading plans: "));
        EXPECT_EQ(screen->plans().size(), 7);
    }
    // An empty list holds no plans.
    backend.on("GET", "/userbaocao/.*", Reply::json("[]"));
    await(screen->loadPlans());
    EXPECT_TRUE(screen->plans().isEmpty());
}

TEST_F(PlanScreenTest, SharedTabFilters)
{
    answer(QJsonArray {
        planRow("A", "q", "2024-05-01T00:00:00.000Z", "abc", "Không", "Đồng ý"),
        planRow("B", "r", "2024-05-05T00:00:00.000Z", "abc", "Không", "Đồng ý"),
        planRow("C", "q", "2024-05-06T00:00:00.000Z", "abc", "Không", "Đồng ý"),
    });
    ProjectPlan *screen = open();
    await(screen->loadPlans());
    EXPECT_EQ(screen->totalLabel()->text(), "Tổng số: 3");
    // "Tất cả" plus one entry per author: q has two plans but is listed once.
    ASSERT_EQ(screen->authorBox()->count(), 3);
    EXPECT_EQ(screen->authorBox()->itemText(0), "Tất cả");
    EXPECT_EQ(screen->authorBox()->itemText(1), "q"); // newest first: C's author
    EXPECT_EQ(screen->rangeChip()->text(), "Chọn ngày");
    EXPECT_EQ(screen->clearFilterButton()->toolTip(), "Xóa bộ lọc");

    std::optional<vx::ui::DateRange> offered;
    QDate first, last;
    // Stands in for the picker dialog: it records the limits and the starting range the screen
    // offers, and answers with 1 to 5 May as if the user had chosen it.
    vx::ui::DateRangePickerDialog::setOverride(
        [&](QDate f, QDate l, std::optional<vx::ui::DateRange> initial) {
            first = f;
            last = l;
            offered = initial;
            return std::optional<vx::ui::DateRange>({ QDate(2024, 5, 1), QDate(2024, 5, 5) });
        });
    screen->rangeChip()->click();
    // The choice arrives after the click has returned, so the chip's new text is polled for.
    ASSERT_TRUE(waitUntil([&] { return screen->rangeChip()->text() == "01/05 - 05/05"; }));
    EXPECT_EQ(first, QDate(2020, 1, 1));
    EXPECT_EQ(last, QDate(2030, 1, 1));
    EXPECT_FALSE(offered);
    EXPECT_EQ(screen->totalLabel()->text(), "Tổng số: 2");
    EXPECT_EQ(screen->authorBox()->count(), 3); // authors come from the whole tab

    // Setting the index in code does not emit activated(), which Qt keeps for a user's choice, so
    // the signal is sent by hand.
    screen->authorBox()->setCurrentIndex(2);
    Q_EMIT screen->authorBox()->activated(2);
    EXPECT_EQ(screen->filter().author, QStringLiteral("r"));
    // Both filters hold at once: the range leaves A and B, and the author r leaves only B.
    EXPECT_EQ(screen->totalLabel()->text(), "Tổng số: 1");
    EXPECT_EQ(screen->sharedRows().first().uid, "B");

    // Cancelling the picker changes nothing; it starts from the current range.
    vx::ui::DateRangePickerDialog::setOverride(
        [&](QDate, QDate, std::optional<vx::ui::DateRange> initial) {
            offered = initial;
            return std::optional<vx::ui::DateRange>();
        });
    await(screen->pickDateRange());
    ASSERT_TRUE(offered);
    EXPECT_EQ(offered->first, QDate(2024, 5, 1));
    EXPECT_EQ(screen->rangeChip()->text(), "01/05 - 05/05");

    // One click resets author and range together; otherwise the total would not return to three.
    screen->clearFilterButton()->click();
    EXPECT_EQ(screen->totalLabel()->text(), "Tổng số: 3");
    EXPECT_EQ(screen->rangeChip()->text(), "Chọn ngày");
    EXPECT_EQ(screen->authorBox()->currentIndex(), 0);
}

TEST_F(PlanScreenTest, DecisionPostsAndReloads)
{
    answer(fixture());
    backend.on("POST", "/submitplanchange", Reply::json("{}"));
    ProjectPlan *screen = open(std::nullopt, true);
    await(screen->loadPlans());
    QTableView *table = screen->sharedTable();
    screen->tabs()->setCurrentIndex(1);
    // The row is found by uid, because plans of the same day have no order a test should count on.
    int row = -1;
    for (int r = 0; r < table->model()->rowCount(); ++r)
        if (screen->sharedRows().at(r).uid == "S1")
            row = r;
    ASSERT_GE(row, 0);
    // Forgets the first load, so that the next GET counted is the reload after the decision.
    backend.clearRequests();
    // A double click on the painted "Đồng ý" sends one decision, the row not opened.
    using Cells = vx::planning::PlanTableCells;
    vx::test::doubleClick(
        table->viewport(), screen->sharedCells()->areaRect(row, Cells::Approve).center());
    // The reload follows a successful post, so its arrival shows the post is through. The short
    // wait after it gives a second post, from the second click, time to turn up before the posts
    // are counted.
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("/userbaocao/.*").size() == 1; }));
    QTest::qWait(50);
    const auto posts = backend.requestsTo("/submitplanchange");
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(nav->dialogCount(), 0);
    EXPECT_EQ(posts[0].body, QByteArray(R"({"uid":"S1","xetDuyet":"Đồng ý"})"));
    EXPECT_EQ(posts[0].header("Content-Type"), "application/json");
    EXPECT_TRUE(posts[0].hasHeader("Authorization"));
    EXPECT_EQ(nav->lastSnackBarText(), "Đã cập nhật trạng thái");

    // Refused: nothing shown, no reload.
    backend.on("POST", "/submitplanchange", Reply::json("{}", 500));
    backend.clearRequests();
    // A copy, because the row is used again for later updates and must not depend on the screen's
    // own list.
    const vx::planning::Plan s1 = screen->sharedRows().at(row);
    nav->showSnackBar(QString());
    await(screen->updatePlanStatus(s1, "Từ chối"));
    EXPECT_EQ(backend.requestsTo("/submitplanchange").first().body,
        QByteArray(R"({"uid":"S1","xetDuyet":"Từ chối"})"));
    // Lets queued events run, so that a reload started by mistake would have had its chance to
    // appear before the list is checked for being empty.
    QCoreApplication::processEvents();
    EXPECT_TRUE(backend.requestsTo("/userbaocao/.*").isEmpty());
    EXPECT_EQ(nav->lastSnackBarText(), "");

    // No connection.
    useSettings(QJsonObject {
        { "backend_url", "http://127.0.0.1:1" }, { "client_signing_key", "khoa_thu_nghiem" } });
    // A reply with an error status stays silent, as above, but a request that never gets a reply
    // is reported with "Lỗi: " and its cause.
    await(screen->updatePlanStatus(s1, "Từ chối"));
    EXPECT_TRUE(nav->lastSnackBarText().startsWith("Lỗi: "))
        << nav->lastSnackBarText().toStdString();
}

TEST_F(PlanScreenTest, NewPlanBodyByteForByteThenReloadAndClose)
{
    // Inserted in reverse order on purpose: the screen has to offer the names sorted and preselect
    // the first of them, "Tòa A".
    await(vx::data::DBHelper::instance().batchInsertProjectList(
        { { QStringLiteral("Tòa B"), QStringLiteral("B") },
            { QStringLiteral("Tòa A"), QStringLiteral("A") } }));
    // dv2 is a default recipient for VX-DV but is left out here, so the dialog starts with a
    // selected name that its list of options does not contain.
    prefs().setStringList("userList", { "dv1", "u2", "u3" });
    answer({});
    backend.on("POST", "/submitplan", [](const RecordedRequest &) {
        Reply r = Reply::json("{}");
        // Holds the reply back long enough for the disabled button and the second save() call to
        // be checked while the first save still runs.
        r.delayMs = 300;
        return r;
    });
    ProjectPlan *screen = open(QStringLiteral("VX-DV"), true);
    // The project list is read in the background; tapping a day earlier could open the dialog
    // without a preselected project.
    ASSERT_TRUE(waitUntil([&] { return screen->selectedProject().has_value(); }));
    EXPECT_EQ(screen->selectedProject(), QStringLiteral("Tòa A"));
    screen->tapDay(QDate(2024, 5, 9));
    vx::planning::PlanEntryDialog *dialog = entryDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Tạo kế hoạch mới");
    EXPECT_TRUE(dialog->isDismissible());
    EXPECT_EQ(dialog->timeSlotBox()->currentText(), "Sáng");
    EXPECT_EQ(dialog->timeSlotBox()->count(), 4);
    EXPECT_EQ(dialog->projectBox()->value(), "Tòa A");
    EXPECT_EQ(dialog->projectBox()->items(), QStringList({ "Tòa A", "Tòa B" }));
    EXPECT_EQ(dialog->shareField()->selection(), QStringList({ "dv1", "dv2" }));
    EXPECT_EQ(dialog->shareField()->options(), QStringList({ "dv1", "u2", "u3" }));
    ASSERT_EQ(dialog->templateButtons().size(), 26);
    EXPECT_TRUE(dialog->plannedButton()->isChecked());

    dialog->projectBox()->showOverlay();
    EXPECT_EQ(dialog->projectBox()->searchField()->placeholderText(), "Tìm kiếm dự án...");
    EXPECT_LE(dialog->projectBox()->panel()->height(), 350);
    dialog->projectBox()->hideOverlay();
    // Sends the dropdown's signal directly instead of clicking an entry, so this covers the
    // dialog's handling of a choice and not the overlay itself.
    Q_EMIT dialog->projectBox()->picked("Tòa B");
    dialog->timeSlotBox()->setCurrentText("Tối");

    // "Thêm" twice on an empty text, then blanks of the user's own.
    dialog->templateButtons().at(13)->click(); // Họp GS
    dialog->templateButtons().at(15)->click(); // Đào tạo GS
    EXPECT_EQ(dialog->detailEdit()->toPlainText(), "- Họp GS\n- Đào tạo GS");
    // These closing blanks must reach the backend untouched; the expected body below ends the text
    // with two blanks and a line break.
    dialog->detailEdit()->setPlainText(dialog->detailEdit()->toPlainText() + "  \n");

    // A chip's tap removes its name; the dialog's choice replaces the list.
    dialog->shareField()->chip("dv2")->click();
    EXPECT_EQ(dialog->shareField()->selection(), QStringList({ "dv1" }));
    dialog->shareField()->chooseButton()->click();
    vx::ui::MultiSelectDialog *pick = nullptr;
    // The dialog opens after the click has returned. The assignment inside the condition keeps the
    // pointer that finally ends the wait.
    ASSERT_TRUE(
        waitUntil([&] { return (pick = window().findChild<vx::ui::MultiSelectDialog *>()); }));
    pick->optionBox("u3")->click();
    pick->confirmButton()->click();
    ASSERT_TRUE(waitUntil([&] { return dialog->shareField()->selection().size() == 2; }));
    // The dialog starts from the current selection, so ticking u3 adds it to dv1 and the confirmed
    // list is both of them.
    EXPECT_EQ(dialog->shareField()->selection(), QStringList({ "dv1", "u3" }));
    // Being unplanned is what turns the body below into "Có" with "Chưa duyệt"; a planned entry is
    // sent as "Không" with "Đồng ý" and needs no decision.
    dialog->unplannedButton()->click();

    // The screen's own first load may still be on its way: counted once it has arrived.
    ASSERT_TRUE(waitUntil([] { return vx::http::requestsInFlight() == 0; }));
    const int gets = int(backend.requestsTo("/userbaocao/.*").size());
    dialog->saveButton()->click();
    // The button is disabled before the click returns, with no pass through the event loop in
    // between, and that closes the gap for a second click.
    EXPECT_FALSE(dialog->saveButton()->isEnabled());
    dialog->saveButton()->click(); // disabled: no second post
    EXPECT_FALSE(await(dialog->save())); // nor a direct call while it runs
    // A successful save closes and destroys the dialog. From here only the guarded pointer may be
    // looked at, since `dialog` dangles after the wait.
    QPointer<vx::planning::PlanEntryDialog> watched(dialog);
    ASSERT_TRUE(waitUntil([&] { return !watched; }));
    const auto posts = backend.requestsTo("/submitplan");
    ASSERT_EQ(posts.size(), 1);
    // The whole body is compared as bytes, so the order of the keys counts. It is not
    // alphabetical, which a QJsonObject would make it. In the raw string, \n stands for the two
    // characters of JSON's escape.
    EXPECT_EQ(posts[0].body,
        QByteArray(R"({"nguoiDung":"abc","ngay":"2024-05-09T00:00:00.000Z","boPhan":"Tòa B",)"
                   R"("phanLoai":"Tối","moTaChung":"- Họp GS\n- Đào tạo GS  \n","chiaSe":"dv1,u3",)"
                   R"("nhom":"Kế hoạch","phatSinh":"Có","xetDuyet":"Chưa duyệt"})"));
    EXPECT_EQ(posts[0].header("Content-Type"), "application/json");
    EXPECT_TRUE(posts[0].hasHeader("X-Timestamp"));
    // The reload ran before the message.
    EXPECT_EQ(backend.requestsTo("/userbaocao/.*").size(), gets + 1);
    EXPECT_EQ(nav->lastSnackBarText(), "Kế hoạch đã được lưu thành công");
}

TEST_F(PlanScreenTest, TapOutsideDuringSaveStillReloadsAndReports)
{
    answer({});
    // Set on the backend's thread: the post arrived; the answer waits for `release`.
    std::atomic<bool> stored = false;
    std::atomic<bool> release = false;
    backend.on("POST", "/submitplan", [&stored, &release](const RecordedRequest &) {
        stored = true;
        // The handler waits for the test, but for 20 seconds at most, so a test that stops early
        // does not leave the backend's thread waiting for good.
        QElapsedTimer held;
        held.start();
        while (!release && held.elapsed() < 20000)
            QThread::msleep(5);
        return Reply::json("{}");
    });
    // The list holds K1 only once the post has arrived, so one plan on the screen proves that a
    // load ran after the save and not before it.
    backend.on("GET", "/userbaocao/.*", [&stored](const RecordedRequest &) {
        const QJsonArray rows = stored
            ? QJsonArray { planRow("K1", "abc", "2024-05-09T00:00:00.000Z", "", "Không", "Đồng ý") }
            : QJsonArray {};
        return Reply::json(QJsonDocument(rows).toJson(QJsonDocument::Compact));
    });
    ProjectPlan *screen = open(std::nullopt, true);
    // The first load must have asked before the save; otherwise it could fetch K1 itself and pass
    // for the reload.
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("/userbaocao/.*").size() == 1; }));
    screen->tapDay(QDate(2024, 5, 9));
    vx::planning::PlanEntryDialog *dialog = entryDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->saveButton()->click();
    // Waiting for the post to arrive fixes the order of events: the dialog is closed while the
    // save is truly under way, neither before it was sent nor after it was answered.
    ASSERT_TRUE(waitUntil([&] { return stored.load(); }));
    dialog->reject(); // the barrier's tap outside
    ASSERT_TRUE(waitUntil([&] { return entryDialog() == nullptr; }));
    // The answer is let go only after the dialog has gone, so the reload and the message must come
    // from code that no longer needs the dialog.
    release = true;
    ASSERT_TRUE(waitUntil([&] { return screen->plans().size() == 1; }));
    EXPECT_EQ(screen->mineRows().size(), 1);
    EXPECT_EQ(screen->plansByDay().value(QDate(2024, 5, 9)).size(), 1);
    ASSERT_TRUE(
        waitUntil([&] { return nav->lastSnackBarText() == "Kế hoạch đã được lưu thành công"; }));
    EXPECT_EQ(backend.requestsTo("/submitplan").size(), 1);
}

TEST_F(PlanScreenTest, BareDialogSendsNullProjectAndFailedSaveKeepsValues)
{
    answer({});
    backend.on("POST", "/submitplan", Reply::json("{}", 500));
    ProjectPlan *screen = open(std::nullopt, true);
    // Without a department code there are no templates and no default recipients, and the dialog
    // then has to open with both parts empty.
    EXPECT_TRUE(screen->templates().isEmpty());
    EXPECT_TRUE(screen->defaultShare().isEmpty());
    screen->tapDay(QDate(2024, 5, 8));
    vx::planning::PlanEntryDialog *dialog = entryDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->templateButtons().isEmpty());
    EXPECT_TRUE(dialog->shareField()->selection().isEmpty());
    EXPECT_TRUE(dialog->shareField()->options().isEmpty());
    dialog->detailEdit()->setPlainText(" giữ nguyên ");

    // On a refused save the dialog stays open with its text and an enabled button, so the user can
    // try again without typing anything twice.
    EXPECT_FALSE(await(dialog->save()));
    EXPECT_EQ(nav->lastSnackBarText(), "Lỗi khi lưu kế hoạch: Exception: Failed to save plan");
    EXPECT_EQ(entryDialog(), dialog);
    EXPECT_TRUE(dialog->saveButton()->isEnabled());
    EXPECT_EQ(dialog->detailEdit()->toPlainText(), " giữ nguyên ");
    const auto posts = backend.requestsTo("/submitplan");
    ASSERT_EQ(posts.size(), 1);
    // With no project chosen the key is sent as null, not left out and not as an empty text,
    // whereas an empty share list is sent as "". The blanks around the detail are kept.
    EXPECT_EQ(posts[0].body,
        QByteArray(R"({"nguoiDung":"abc","ngay":"2024-05-08T00:00:00.000Z","boPhan":null,)"
                   R"("phanLoai":"Sáng","moTaChung":" giữ nguyên ","chiaSe":"",)"
                   R"("nhom":"Kế hoạch","phatSinh":"Không","xetDuyet":"Đồng ý"})"));

    // The clear button empties the share list; a tap outside closes the dialog.
    dialog->shareField()->setSelection({ "a" });
    dialog->shareField()->clearButton()->click();
    EXPECT_TRUE(dialog->shareField()->selection().isEmpty());
    EXPECT_EQ(dialog->shareField()->clearButton()->toolTip(), "Xoá chia sẻ");
    dialog->reject();
    ASSERT_TRUE(waitUntil([&] { return entryDialog() == nullptr; }));
}

TEST_F(PlanScreenTest, QaCodeSharesWithItsRecipientWithoutTemplates)
{
    answer({});
    ProjectPlan *screen = open(QStringLiteral("VX-QA"));
    // A recipient given as a single string becomes a list of one name.
    EXPECT_EQ(screen->defaultShare(), QStringList { "qa_lead" });
    EXPECT_TRUE(screen->templates().isEmpty());
    // Opens a second screen with a code that has no entry in the settings; it gets no default
    // recipients instead of those of another code.
    EXPECT_TRUE(open(QStringLiteral("VX-XX"))->defaultShare().isEmpty());
}

TEST_F(PlanScreenTest, DetailsDialogAndLook)
{
    answer(fixture());
    ProjectPlan *screen = open(std::nullopt, true);
    await(screen->loadPlans());
    screen->tabs()->setCurrentIndex(1);
    QCoreApplication::processEvents();
    // The pictures saved in this test are for looking at; nothing compares them.
    screen->grab().save(QStringLiteral(VX_BINARY_DIR "/plan_screen.png"));

    const Plan s1 = screen->sharedRows().first();
    QWidget *details = screen->showPlanDetailsDialog(s1);
    ASSERT_NE(details, nullptr);
    QCoreApplication::processEvents();
    // The labels are found by object name, "planDetail_" followed by the caption, so changing a
    // caption also changes what this lookup needs.
    EXPECT_EQ(details->findChild<QLabel *>("planDetail_Chia sẻ với")->text(), s1.chiaSe);
    EXPECT_EQ(details->findChild<QLabel *>("planDetail_Ngày")->text(), "08/05/2024");
    details->grab().save(QStringLiteral(VX_BINARY_DIR "/plan_details.png"));
    details->findChild<QPushButton *>("planDetailsReply")->click();
    // Both conditions are checked in one poll: replying opens the report dialog and closes the
    // details, and the test relies on neither coming first.
    ASSERT_TRUE(waitUntil([&] {
        return shown("ReportDialogContent") != nullptr && shown("PlanDetailsDialog") == nullptr;
    }));

    screen->tapDay(QDate(2024, 5, 9));
    ASSERT_NE(entryDialog(), nullptr);
    QCoreApplication::processEvents();
    entryDialog()->grab().save(QStringLiteral(VX_BINARY_DIR "/plan_entry.png"));
}

namespace {

class DemoPlanTest : public PlanScreenTest {
protected:
    // The base fixture runs in full first, so its backend, clock and user are then replaced one by
    // one. The fixed clock has to go because the test plans for the real current day, which the
    // screen would otherwise compare with May 2024.
    void SetUp() override
    {
        PlanScreenTest::SetUp();
        base = startDemoBackend(demo, { "--client-key", "khoa_thu_nghiem" });
        // A fatal failure here makes GoogleTest skip the test body but still run TearDown, which
        // therefore has to cope with a server that did not start.
        ASSERT_FALSE(base.isEmpty());
        useSettings(
            QJsonObject { { "backend_url", base }, { "client_signing_key", "khoa_thu_nghiem" } });
        vx::Clock::setCurrent(nullptr);
        await(UserCredentials::current()->setCredentials("quanly2", "matkhau2"));
    }
    // Connections are dropped while the server is still alive, then the process is killed and
    // waited for, and the base fixture cleans up last.
    void TearDown() override
    {
        vx::http::resetConnections();
        demo.kill();
        demo.waitForFinished();
        PlanScreenTest::TearDown();
    }
    QString base;
    QProcess demo;
};

} // namespace

TEST_F(DemoPlanTest, ManagerPlansADayAndApprovesASharedItem)
{
    // A plain request without the signed-in user's headers is turned away, so the loads below
    // succeed only because the screen signs its own.
    EXPECT_EQ(await(vx::http::get(QUrl(base + "/userbaocao/quanly2"))).status, 401);
    ProjectPlan *screen = open();
    await(screen->loadPlans());
    // These counts rest on the demo server's starting data: two plans of this user and two shared
    // ones waiting for a decision.
    EXPECT_EQ(screen->mineRows().size(), 2);
    int waiting = 0;
    for (const Plan &p : screen->sharedRows())
        waiting += vx::planning::planNeedsDecision(p) ? 1 : 0;
    EXPECT_EQ(waiting, 2);

    // Today is never before the running week's Monday, so the tap is accepted on whichever day the
    // test runs.
    const QDate today = QDate::currentDate();
    screen->tapDay(today);
    ASSERT_NE(entryDialog(), nullptr);
    entryDialog()->detailEdit()->setPlainText("- Họp GS");
    EXPECT_TRUE(await(entryDialog()->save()));
    // save() returns only after the reload, so the third plan can be read at once without polling.
    EXPECT_EQ(screen->mineRows().size(), 3);
    EXPECT_GE(screen->plansByDay().value(today).size(), 1);

    // Keeps the last waiting plan, as a copy, because the rows it came from are replaced by the
    // reload.
    Plan item;
    for (const Plan &p : screen->sharedRows())
        if (vx::planning::planNeedsDecision(p))
            item = p;
    await(screen->updatePlanStatus(item, "Đồng ý"));
    // The new status shows once the reloaded rows are in. The plan is looked up by uid each time,
    // and a poll that does not find it counts as not yet.
    ASSERT_TRUE(waitUntil([&] {
        for (const Plan &p : screen->sharedRows())
            if (p.uid == item.uid)
                return p.xetDuyet == "Đồng ý";
        return false;
    }));
}

TEST(PlanRangePicker, TapsMakeARangeAndAStartAloneIsOneDay)
{
    vx::ui::DateRangePickerDialog picker(QDate(2020, 1, 1), QDate(2030, 1, 1), std::nullopt);
    // Nothing can be saved until a start has been tapped.
    EXPECT_FALSE(picker.saveButton()->isEnabled());
    std::optional<vx::ui::DateRange> got;
    QObject::connect(&picker, &vx::ui::DateRangePickerDialog::picked,
        [&](QDate s, QDate e) { got = vx::ui::DateRange(s, e); });
    picker.tap(QDate(2024, 5, 5));
    picker.tap(QDate(2024, 5, 1)); // earlier: starts again
    EXPECT_EQ(picker.start(), QDate(2024, 5, 1));
    EXPECT_FALSE(picker.end().isValid());
    // With only a start tapped, the range handed out ends on the same day, although end() itself
    // stays invalid.
    picker.saveButton()->click();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->second, QDate(2024, 5, 1));
    // Saving does not reset the picker, so this later tap completes the range begun on the 1st.
    picker.tap(QDate(2024, 5, 5));
    picker.saveButton()->click();
    EXPECT_EQ(*got, vx::ui::DateRange(QDate(2024, 5, 1), QDate(2024, 5, 5)));
    picker.tap(QDate(2024, 5, 9)); // a full range: the next tap starts a new one
    EXPECT_EQ(picker.start(), QDate(2024, 5, 9));
    EXPECT_FALSE(picker.end().isValid());
}

TEST_F(PlanScreenTest, ThePlanTablesHoldNoWidgetPerRow)
{
    // Loads n plans into each table on a new screen and returns how many widgets the two tables
    // hold. One "M" and one "S" row per step keeps both tables at n rows.
    const auto widgetsWith = [this](int n) {
        QJsonArray rows;
        for (int i = 0; i < n; ++i) {
            rows.append(planRow(
                QString("M%1").arg(i), "abc", "2024-05-08T00:00:00.000Z", "q", "Có", "Chưa duyệt"));
            rows.append(planRow(QString("S%1").arg(i), "q", "2024-05-08T00:00:00.000Z", "abc",
                "Không", "Chưa duyệt"));
        }
        answer(rows);
        // Removes the screen of the previous round at once, so none of its widgets are left when
        // the next one is built; on the first round `nav` is null.
        delete nav.data();
        ProjectPlan *screen = open(std::nullopt, true);
        await(screen->loadPlans());
        EXPECT_EQ(screen->sharedTable()->model()->rowCount(), n);
        EXPECT_EQ(screen->mineTable()->model()->rowCount(), n);
        // One model over the plans, not an item per cell.
        EXPECT_EQ(screen->sharedTable()->model(), screen->sharedModel());
        EXPECT_EQ(screen->mineTable()->model(), screen->mineModel());
        // Forces a paint right away, so that widgets created only while rows are being drawn would
        // be counted too.
        screen->repaint();
        // The calendar above changes with the days' plans, not with the rows.
        return screen->mineTable()->findChildren<QWidget *>().size()
            + screen->sharedTable()->findChildren<QWidget *>().size();
    };
    // One after the other: the order of two arguments is unspecified.
    const auto few = widgetsWith(5);
    // Sixty times the rows must give the same number of widgets. If cells ever get real buttons,
    // this is the check that fails.
    const auto many = widgetsWith(300);
    EXPECT_EQ(few, many);
}

namespace {

// A table's column widths and row heights.
struct PlanTableSizes {
    QList<int> widths;
    QList<int> heights;
    // Compares both lists value by value, so one column or row that is a single pixel off makes
    // the sizes differ.
    bool operator==(const PlanTableSizes &) const = default;
};

PlanTableSizes planTableSizes(const QTableView *t)
{
    PlanTableSizes s;
    for (int c = 0; c < t->model()->columnCount(); ++c)
        s.widths << t->columnWidth(c);
    for (int r = 0; r < t->model()->rowCount(); ++r)
        s.heights << t->rowHeight(r);
    return s;
}

// Found by GoogleTest when a comparison fails, so the message lists the actual widths and heights.
std::ostream &operator<<(std::ostream &out, const PlanTableSizes &s)
{
    out << "widths";
    for (int w : s.widths)
        out << ' ' << w;
    out << " heights";
    for (int h : s.heights)
        out << ' ' << h;
    return out;
}

} // namespace

TEST_F(PlanScreenTest, EveryFilterShowsWhatTheFilterRuleGivesAndAnIdleRedrawKeepsTheRows)
{
    // Dates on, just inside and just outside the range's ends; a midnight in
    // another zone keeps its own day; an author without a name.
    answer(QJsonArray {
        planRow("M1", "abc", "2024-05-06T00:00:00.000Z", "", "Có", "Chưa duyệt"),
        planRow("A", "q", "2024-05-04T23:59:59.000Z", "abc", "Không", "Đồng ý"),
        planRow("B", "r", "2024-05-05T00:00:00.000Z", "abc", "Có", "Chưa duyệt"),
        planRow("C", "", "2024-05-07T00:00:00.000Z", "abc", "Không", "Từ chối"),
        planRow("D", "q", "2024-05-10T00:00:00.000+07:00", "abc", "Có", "Chưa duyệt"),
        planRow("E", "q", "2024-05-11T00:00:00.000Z", "abc", "Không", "Đồng ý"),
        planRow("F", "", "2024-05-10T12:00:00.000Z", "x,abc", "Có", "Đồng ý"),
        planRow("G", "r", "2024-05-07T00:00:00.000Z", "abc", "Không", "Chưa duyệt"),
    });
    ProjectPlan *screen = open();
    await(screen->loadPlans());
    // The expected rows are worked out from the same download by the plain rule functions, so the
    // screen is tested against the rule and not against lists written by hand.
    const QList<Plan> shared = vx::planning::planSelection(screen->plans(), "abc", false);
    ASSERT_EQ(shared.size(), 7);
    const QDate start(2024, 5, 5), end(2024, 5, 10);
    // An empty author is a filter of its own and picks C and F, while no author at all lets
    // everyone through. The range of 5 to 10 May keeps B, C, D, F and G: A misses it by one second
    // and E by a day. The last case filters nothing, which leaves the screen ready for the checks
    // after the loop.
    const vx::planning::PlanFilter cases[] = {
        { "q", {}, {} },
        { "", {}, {} },
        { std::nullopt, start, end },
        { "q", start, end },
        { "", start, end },
        { std::nullopt, start, start },
        { std::nullopt, QDate(2024, 5, 12), QDate(2024, 5, 20) },
        { "nobody", {}, {} },
        { std::nullopt, {}, {} },
    };
    QAbstractItemModel *model = screen->sharedTable()->model();
    int resets = 0;
    QObject::connect(model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    for (const vx::planning::PlanFilter &f : cases) {
        const std::string label = f.author.value_or("(all)").toStdString() + " "
            + f.start.value_or(QDate()).toString("dd/MM").toStdString();
        // Starts each case from an unfiltered tab, since a case without dates never touches the
        // range and would otherwise inherit the one before.
        screen->clearFilters();
        if (f.start) {
            // The range is set through the picker as a user would do it, so the override returns
            // the dates of the current case.
            vx::ui::DateRangePickerDialog::setOverride(
                [&](QDate, QDate, std::optional<vx::ui::DateRange>) {
                    return std::optional<vx::ui::DateRange>({ *f.start, *f.end });
                });
            await(screen->pickDateRange());
        }
        screen->setAuthorFilter(f.author);
        QStringList want, got;
        for (const Plan &p : vx::planning::planFiltered(shared, f))
            want << p.uid;
        for (const Plan &p : screen->sharedRows())
            got << p.uid;
        EXPECT_EQ(got, want) << label;
        // Stops here on a wrong count, because the loop below reads the model and sharedRows() by
        // the same index.
        ASSERT_EQ(model->rowCount(), want.size()) << label;
        for (int r = 0; r < model->rowCount(); ++r)
            EXPECT_EQ(model->index(r, 1).data().toString(), screen->sharedRows().at(r).nguoiDung)
                << label;
        EXPECT_EQ(screen->totalLabel()->text(), "Tổng số: " + QString::number(want.size()))
            << label;
    }
    EXPECT_EQ(screen->sharedRows().size(), 7);

    // The same filter again, or a change that picks the same rows, shows them as they are.
    resets = 0;
    // Both models are watched from here on: a reset drops a view's selection and costs a new
    // layout, so it should happen only when rows really change.
    QAbstractItemModel *mine = screen->mineTable()->model();
    int mineResets = 0;
    QObject::connect(mine, &QAbstractItemModel::modelReset, [&] { ++mineResets; });
    screen->clearFilters();
    screen->setAuthorFilter(std::nullopt);
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(mineResets, 0);
    screen->setAuthorFilter("q");
    // From seven rows to q's three is a real change, and it is made with a single reset.
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(mineResets, 0) << "a filter of the shared tab leaves mine alone";
    // A new read shows its rows, even when they are the same.
    await(screen->loadPlans());
    // A load resets both tables without comparing old and new rows, unlike a filter; with the
    // reset from the author filter, the shared table is then at two.
    EXPECT_EQ(mineResets, 1);
    EXPECT_EQ(resets, 2);
}

TEST_F(PlanScreenTest, TheTablesFitTheirTextsAsQtsFitOverEveryCellWould)
{
    // Long details that wrap at the column's cap, one with a line break, one
    // with an emoji; a decision only far down the list; a wide author name.
    QJsonArray rows;
    for (int i = 0; i < 60; ++i) {
        QJsonObject mine = planRow(QString("M%1").arg(i), "abc", "2024-05-08T00:00:00.000Z", "",
            i % 2 ? "Có" : "Không", "Đồng ý");
        // The widest author and the only row with decision buttons stand far down the list, so
        // sizes measured from the first screenful alone would come out too narrow.
        QJsonObject other = planRow(QString("S%1").arg(i),
            i == 41 ? "Nguyễn Thị Phương Thảo WWW" : "q", "2024-05-08T00:00:00.000Z", "abc",
            i == 47 ? "Có" : "Không", i == 47 ? "Chưa duyệt" : "Đồng ý");
        const QString detail = i % 9 == 4
            ? QString("- Kiểm tra vệ sinh tầng %1, hành lang, sảnh chính, thang máy và khu vực để "
                      "xe của tòa nhà;"
                      " sau đó họp với quản lý tòa nhà về lịch trực ca đêm, vật tư còn thiếu và"
                      " các phản ánh của khách thuê trong tuần")
                  .arg(i)
            : i == 13 ? QStringLiteral("- Họp GS\n- Gặp khách\n- Giao ca\n- Báo cáo")
            : i == 22 ? QStringLiteral("- Giao 🌸 hoa")
                      : QString("- Việc %1").arg(i);
        mine["MoTaChung"] = detail;
        other["MoTaChung"] = detail;
        rows << mine << other;
    }
    answer(rows);
    ProjectPlan *screen = open(std::nullopt, true);
    await(screen->loadPlans());
    QCoreApplication::processEvents();
    screen->tabs()->setCurrentIndex(1);
    QCoreApplication::processEvents();
    screen->sharedTable()->grab().save("/tmp/plan_fitted_shared.png");
    for (QTableView *t : { screen->mineTable(), screen->sharedTable() }) {
        // Holds only while the tables use their PlanTableModel directly; with a proxy model in
        // between, this cast would be wrong.
        auto *model = static_cast<vx::planning::PlanTableModel *>(t->model());
        ASSERT_EQ(model->rowCount(), 60);
        // Taken before Qt's own fitting below overwrites the sizes that the screen has set.
        const PlanTableSizes fitted = planTableSizes(t);
        t->resizeColumnsToContents();
        // The cap has to come between the two Qt calls: row heights depend on where the detail
        // wraps, and so on its final width.
        t->setColumnWidth(
            model->detailColumn(), std::min(t->columnWidth(model->detailColumn()), 320));
        t->resizeRowsToContents();
        EXPECT_EQ(fitted, planTableSizes(t)) << t->objectName().toStdString();
        // The long details need more than 320 pixels, so the column must end up exactly at the
        // cap; this also shows that the cap was really put to use.
        EXPECT_EQ(fitted.widths[model->detailColumn()], 320);
        EXPECT_GT(fitted.heights[4], fitted.heights[0]) << "a wrapped detail takes two lines";
        EXPECT_GT(fitted.heights[13], fitted.heights[0]) << "a broken detail takes two lines";
    }
}
