// The approval of abnormal check-ins against the fake backend: the download
// into an empty table (and on "Làm mới"), the selection and the filters, the
// halves a card shows, and the decisions with what the backend receives.
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "attendance/chamcongduyet.h"
#include "attendance_fixture.h"
#include "core/detach.h"
#include "support/replies_without_a_record.h"

using namespace vx::attendance;
using namespace vx::test;

namespace {

// Drives the approval screen as one approver, with a fake backend answering over HTTP and a local
// table that the tests read back directly. These seven days are the usual download. Opening the
// screen fills the empty ChamCongLS table from them, and the list is then built from the table. A
// decision goes out as a POST, and only a successful reply changes the local row. Work on the
// screen is asynchronous, so the tests wait on its running counts of finished loads and decisions
// before they check the request log, the table and the list.
const QByteArray ApprovalDays = R"([
 {"UID":"k1","NguoiDung":"nv.binh","Ngay":"2024-05-10T00:00:00.000","BatDau":"08:10:00",
  "PhanLoaiBatDau":"Chấm bất thường","HopLeBatDau":"Sai vị trí","TrangThaiBatDau":"Chưa xem",
  "NguoiDuyetBatDau":"nv.an","KetThuc":"17:00:00","PhanLoaiKetThuc":"Công thường",
  "HopLeKetThuc":"Hợp lệ","TrangThaiKetThuc":"OK","NguoiDuyetKetThuc":"nv.an","TongCongNgay":1.0},
 {"UID":"k2","NguoiDung":"nv.cuong","Ngay":"2024-04-03","PhanLoaiBatDau":"Chấm bất thường",
  "NguoiDuyetBatDau":"duyet.ks","TrangThaiBatDau":"Chưa xem","NguoiDuyetKetThuc":"nv.an",
  "TrangThaiKetThuc":"Chưa xem","KetThuc":"16:00:00","TongCongNgay":1.0},
 {"UID":"k3","NguoiDung":"nv.binh","Ngay":"2023-12-20","PhanLoaiKetThuc":"Chấm bất thường",
  "NguoiDuyetBatDau":"NV.AN","TrangThaiBatDau":"Chưa xem","NguoiDuyetKetThuc":"Nv.An","TrangThaiKetThuc":"Chưa xem"},
 {"UID":"k4","NguoiDung":"nv.an","Ngay":"2024-05-09","PhanLoaiBatDau":"Công thường",
  "NguoiDuyetBatDau":"duyet.ks","TrangThaiBatDau":"OK"},
 {"UID":"k5","NguoiDung":"nv.dung","Ngay":"2024-01-05","PhanLoaiBatDau":"Chấm bất thường",
  "NguoiDuyetBatDau":"nv.an","TrangThaiBatDau":"Chưa xem"},
 {"UID":"k6","NguoiDung":"nv.binh","Ngay":"2024-05-11","PhanLoaiBatDau":"Chấm bất thường",
  "NguoiDuyetBatDau":"nv.an","TrangThaiBatDau":"Đồng ý","NguoiDuyetKetThuc":"nv.an","TrangThaiKetThuc":"Từ chối",
  "TongCongNgay":0.5},
 {"UID":"k7","NguoiDung":"nv.binh","Ngay":"2024-05-12","PhanLoaiBatDau":"Chấm bất thường",
  "NguoiDuyetBatDau":"nv.an","TrangThaiBatDau":"Chưa xem","NguoiDuyetKetThuc":"nv.an","TrangThaiKetThuc":"Đồng ý",
  "TongCongNgay":0.8}
])";

// Gives the tests the usual backend replies, an opened screen and three views of a day: its
// painted card, its listed record and its stored row.
class ApprovalTest : public AttendanceTest {
protected:
    void SetUp() override
    {
        AttendanceTest::SetUp();
        // Paths are regular expressions, hence the escaped dot. Tests register the same path again
        // to change the reply, and rely on the later registration winning.
        backend.on("GET", R"(/chamcongls/nv\.an)", Reply::json(ApprovalDays));
        backend.on("POST", "/chamcongupdate/.*", Reply::json(R"({"success":true})"));
    }
    // Returns the screen once its first load has ended, whether it succeeded or failed. A second
    // call in one test reuses the window and pushes a new screen.
    ChamCongDuyetScreen *openApproval()
    {
        if (!nav)
            openWindow();
        auto *screen = new ChamCongDuyetScreen(AttendanceUser);
        nav->push(screen);
        // An ASSERT can't be used in a function that returns a value, so a timeout is recorded as
        // a failure and the test still goes on with the screen.
        EXPECT_TRUE(waitUntil([&] { return screen->loadsFinished() >= 1 && !screen->loading(); }));
        return screen;
    }
    // Keeps the order of the records, so comparisons check sorting too. A record without a UID
    // becomes an empty string rather than being dropped.
    static QStringList uidsOf(const QList<vx::data::ChamCongLSModel> &records)
    {
        QStringList out;
        for (const auto &r : records)
            out << r.uid.value_or(QString());
        return out;
    }
    // What the painted card of a day shows: its halves and its buttons.
    struct Card {
        bool startHalf = false, endHalf = false, buttons = false;
    };
    // Reads the model's roles, because the cards are painted and have no widgets to look up. Gives
    // nullopt when the list is hidden or has no such day, so callers assert the result before
    // using it.
    std::optional<Card> cardOf(ChamCongDuyetScreen *screen, const QString &uid)
    {
        if (!screen->listView()->isVisible())
            return std::nullopt;
        auto *model = screen->listModel();
        for (int i = 0; i < model->rowCount(); ++i) {
            const QModelIndex at = model->index(i);
            if (at.data(ApprovalListModel::UidRole).toString() == uid)
                return Card { at.data(ApprovalListModel::StartHalfRole).toBool(),
                    at.data(ApprovalListModel::EndHalfRole).toBool(),
                    at.data(ApprovalListModel::WaitingRole).toBool() };
        }
        return std::nullopt;
    }
    // Finds the record as the screen holds it, which is what a decision is called with. An unknown
    // uid gives a default record that has no UID.
    vx::data::ChamCongLSModel listed(ChamCongDuyetScreen *screen, const QString &uid)
    {
        for (const auto &r : screen->listedRecords())
            if (r.uid == uid)
                return r;
        return {};
    }
    // Reads the stored row past the screen, so a test can tell a changed table from a changed
    // display. With no match the map is empty and its values read as null.
    QVariantMap row(const QString &uid)
    {
        return select("SELECT * FROM ChamCongLS WHERE UID = ?", { uid }).value(0);
    }
};

} // namespace

TEST_F(ApprovalTest, DownloadsIntoAnEmptyTableAndListsTheApproversDays)
{
    ChamCongDuyetScreen *screen = openApproval();
    EXPECT_EQ(backend.requestsTo(R"(/chamcongls/nv\.an)").size(), 1);
    EXPECT_EQ(count("ChamCongLS"), 7);
    // Newest day first. k4 is stored but not listed, since its only approver is duyet.ks. k3 is
    // listed although its approvers are written NV.AN and Nv.An, so listing ignores case where the
    // halves below don't.
    EXPECT_EQ(uidsOf(screen->shownRecords()), QStringList({ "k7", "k6", "k1", "k2", "k5", "k3" }));
    // nv.an is absent because the choices come from the listed days, and that user's only day is
    // k4.
    EXPECT_EQ(screen->availableUsers(), QStringList({ "nv.binh", "nv.cuong", "nv.dung" }));
    // The months sort downwards as text, not as dates, which puts 12/2023 before 05/2024.
    EXPECT_EQ(
        screen->availableMonths(), QStringList({ "12/2023", "05/2024", "04/2024", "01/2024" }));

    // Halves by exact approver: both, the end only, none (case differs).
    const auto k1 = cardOf(screen, "k1");
    ASSERT_TRUE(k1);
    EXPECT_TRUE(k1->startHalf);
    EXPECT_TRUE(k1->endHalf);
    // One undecided half is enough for the buttons: k1's start is still "Chưa xem" while its end
    // is already "OK".
    EXPECT_TRUE(k1->buttons);
    const auto k2 = cardOf(screen, "k2");
    ASSERT_TRUE(k2);
    EXPECT_FALSE(k2->startHalf);
    EXPECT_TRUE(k2->endHalf);
    const auto k3 = cardOf(screen, "k3");
    ASSERT_TRUE(k3);
    EXPECT_FALSE(k3->startHalf);
    EXPECT_FALSE(k3->endHalf);
    EXPECT_FALSE(k3->buttons);
    ASSERT_TRUE(cardOf(screen, "k6"));
    // Both halves of k6 are decided, one accepted and one rejected, so nothing is left to press.
    EXPECT_FALSE(cardOf(screen, "k6")->buttons);
    EXPECT_TRUE(screen->findChildren<QPushButton *>("approveButton").isEmpty()); // painted
    for (int i = 0; i < 3; ++i) // the cards' queued show and the layout after it
        QCoreApplication::processEvents();
    savePng(&window(), "attendance_approval.png");

    screen->selectMonth(QStringLiteral("05/2024"));
    EXPECT_EQ(uidsOf(screen->shownRecords()), QStringList({ "k7", "k6", "k1" }));
    screen->selectUser(QStringLiteral("nv.cuong"));
    // The two filters apply together: nv.cuong's only day, k2, is in April, so May leaves nothing.
    // Clearing the month below brings it back while the user filter stays.
    EXPECT_TRUE(screen->shownRecords().isEmpty());
    EXPECT_TRUE(screen->findChild<QWidget *>("approvalEmpty")->isVisible());
    screen->selectMonth(std::nullopt);
    EXPECT_EQ(uidsOf(screen->shownRecords()), QStringList({ "k2" }));

    // A later opening reads the local rows.
    nav->pop();
    openApproval();
    // Still the one request of the first opening: a table that already has rows is not downloaded
    // again.
    EXPECT_EQ(backend.requestsTo(R"(/chamcongls/nv\.an)").size(), 1);
}

TEST_F(ApprovalTest, DecisionsSendTheUsersHalvesAndLowerARejectedDay)
{
    ChamCongDuyetScreen *screen = openApproval();
    struct Case {
        const char *uid;
        bool accept;
        const char *body;
        const char *startState, *endState;
        // An invalid QVariant means the column must still be NULL.
        QVariant value; // the local TongCongNgay afterwards
        const char *message;
    };
    // A rejection touches only the approver's own halves. k1 has both, so its 1.0 falls to 0.0 and
    // its "OK" end is overwritten. k2 has only the end, so 1.0 falls to 0.5 and the start stays
    // "Chưa xem". Accepting k7 sends no TongCongNgay and leaves 0.8 as it was.
    const Case cases[] = {
        { "k1", false,
            R"({"UID":"k1","NguoiDung":"nv.binh","Ngay":"2024-05-10T00:00:00.000","TrangThaiBatDau":"Từ chối","TrangThaiKetThuc":"Từ chối","TongCongNgay":0.0})",
            "Từ chối", "Từ chối", 0.0, "Đã từ chối" },
        { "k2", false,
            R"({"UID":"k2","NguoiDung":"nv.cuong","Ngay":"2024-04-03T00:00:00.000","TrangThaiKetThuc":"Từ chối","TongCongNgay":0.5})",
            "Chưa xem", "Từ chối", 0.5, "Đã từ chối" },
        { "k5", false,
            R"({"UID":"k5","NguoiDung":"nv.dung","Ngay":"2024-01-05T00:00:00.000","TrangThaiBatDau":"Từ chối","TongCongNgay":0.0})",
            "Từ chối", "", QVariant(), "Đã từ chối" },
        { "k7", true,
            R"({"UID":"k7","NguoiDung":"nv.binh","Ngay":"2024-05-12T00:00:00.000","TrangThaiBatDau":"Đồng ý","TrangThaiKetThuc":"Đồng ý"})",
            "Đồng ý", "Đồng ý", 0.8, "Đã phê duyệt" },
    };
    int done = 0;
    for (const Case &c : cases) {
        const QString uid = QString::fromLatin1(c.uid);
        // Empties the log so that the single request expected below belongs to this case alone.
        backend.clearRequests();
        vx::detach(screen->_updateApprovalStatus(listed(screen, uid), c.accept));
        // The count runs on over the screen's life, so each case waits for one more than the cases
        // before it.
        ASSERT_TRUE(waitUntil([&] { return screen->decisionsFinished() == done + 1; })) << c.uid;
        ++done;
        const QList<RecordedRequest> sent = backend.requestsTo("/chamcongupdate/.*");
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].requestLine, "POST /chamcongupdate/" + uid + " HTTP/1.1");
        EXPECT_EQ(sent[0].header("Content-Type"), "application/json");
        EXPECT_FALSE(sent[0].hasHeader("Authorization"));
        // Compared byte for byte, so the order of the keys and the date format count: k2's day
        // arrived as "2024-04-03" and is sent with its midnight time.
        EXPECT_EQ(sent[0].body, QByteArray(c.body));
        const QVariantMap r = row(uid);
        EXPECT_EQ(r.value("TrangThaiBatDau").toString(), QString::fromUtf8(c.startState)) << c.uid;
        EXPECT_EQ(r.value("TrangThaiKetThuc").toString(), QString::fromUtf8(c.endState)) << c.uid;
        if (c.value.isValid())
            EXPECT_DOUBLE_EQ(r.value("TongCongNgay").toDouble(), c.value.toDouble()) << c.uid;
        else
            EXPECT_TRUE(r.value("TongCongNgay").isNull()) << c.uid;
        EXPECT_EQ(nav->lastSnackBarText(), QString::fromUtf8(c.message));
        // Reloaded from the local table: the decided halves lose their buttons.
        EXPECT_EQ(listed(screen, uid).trangThaiBatDau.value_or(QString()),
            QString::fromUtf8(c.startState));
    }
    // The log was last cleared before k7's decision, so this shows that its reload made no new
    // download.
    EXPECT_EQ(backend.requestsTo(R"(/chamcongls/.*)").size(), 0);
}

TEST_F(ApprovalTest, ADoubleClickOnAPaintedButtonDecidesOnce)
{
    ChamCongDuyetScreen *screen = openApproval();
    QListView *list = screen->listView();
    auto *model = screen->listModel();
    int at7 = -1;
    for (int i = 0; i < model->rowCount(); ++i)
        if (model->index(i).data(ApprovalListModel::UidRole).toString() == "k7")
            at7 = i;
    ASSERT_GE(at7, 0);
    // The click needs a point inside the viewport, so the card is scrolled into view and pending
    // events are run before its rectangle is taken.
    list->scrollTo(model->index(at7));
    QCoreApplication::processEvents();
    // The button is only painted, so its place comes from the delegate's own geometry, in the
    // viewport coordinates that the mouse events use.
    const QPoint at = ApprovalCardDelegate::approveRect(list->visualRect(model->index(at7))).center();
    backend.clearRequests();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(waitUntil([&] { return screen->decisionsFinished() >= 1 && !screen->loading(); }));
    // Leaves time for a second decision to reach the backend; without the pause the count of one
    // could be checked too early.
    QTest::qWait(50);
    const auto sent = backend.requestsTo("/chamcongupdate/.*");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].requestLine, "POST /chamcongupdate/k7 HTTP/1.1");
    EXPECT_EQ(row("k7").value("TrangThaiBatDau").toString(), "Đồng ý");
}

TEST_F(ApprovalTest, ARefusedDecisionStoresNothing)
{
    ChamCongDuyetScreen *screen = openApproval();
    // Replaces the successful reply after the screen has loaded, so only the decision fails.
    backend.on("POST", "/chamcongupdate/.*", Reply::json("{}", 500));
    const QVariantMap before = row("k1");
    vx::detach(screen->_updateApprovalStatus(listed(screen, "k1"), false));
    ASSERT_TRUE(waitUntil([&] { return screen->decisionsFinished() == 1; }));
    EXPECT_EQ(nav->lastSnackBarText(), "Lỗi cập nhật: 500");
    // The whole row is compared, so a partial write to a column not named here would show as well.
    EXPECT_EQ(row("k1"), before);
    ASSERT_TRUE(cardOf(screen, "k1"));
    EXPECT_TRUE(cardOf(screen, "k1")->buttons);

    // No UID, or an empty one: refused before anything is sent.
    backend.clearRequests();
    for (const std::optional<QString> &uid :
        { std::optional<QString>(), std::optional<QString>(QString()) }) {
        // A copy of a day that can otherwise be decided, so the UID is the only reason left to
        // refuse it.
        vx::data::ChamCongLSModel r = listed(screen, "k1");
        r.uid = uid;
        vx::detach(screen->_updateApprovalStatus(r, true));
    }
    // One failed decision and two refused ones: a decision counts as finished even when nothing
    // was sent.
    ASSERT_TRUE(waitUntil([&] { return screen->decisionsFinished() == 3; }));
    EXPECT_TRUE(nav->lastSnackBarText().startsWith("Lỗi: "));
    EXPECT_TRUE(backend.requestsTo("/chamcongupdate/.*").isEmpty());
}

TEST_F(ApprovalTest, AFailedDownloadShowsRedTextAndRefreshReplacesTheTable)
{
    // Must come before the screen opens, because opening starts the download.
    backend.on("GET", R"(/chamcongls/nv\.an)", Reply::json(R"({"error":"none"})", 404));
    ChamCongDuyetScreen *screen = openApproval();
    EXPECT_TRUE(screen->errorText().startsWith("Lỗi tải dữ liệu: "))
        << screen->errorText().toStdString();
    EXPECT_TRUE(screen->errorText().contains("404"));
    EXPECT_TRUE(screen->findChild<QWidget *>("approvalError")->isVisible());
    // The error reply leaves no row behind, so the table is still empty for the refresh that
    // follows.
    EXPECT_EQ(count("ChamCongLS"), 0);

    // "Làm mới" downloads again: the days arrive.
    backend.on("GET", R"(/chamcongls/nv\.an)", Reply::json(ApprovalDays));
    screen->findChild<QPushButton *>("reloadButton")->click();
    ASSERT_TRUE(waitUntil([&] { return screen->loadsFinished() == 2 && !screen->loading(); }));
    EXPECT_EQ(count("ChamCongLS"), 7);
    EXPECT_TRUE(screen->errorText().isEmpty());

    // A new day on the backend: "Làm mới" replaces the table (no doubles).
    QByteArray more = ApprovalDays;
    // Cuts from the closing bracket to the end, so another day can be appended and the list closed
    // again.
    more.chop(more.size() - more.lastIndexOf(']'));
    more
        += R"(,{"UID":"k8","NguoiDung":"nv.binh","Ngay":"2024-05-14","PhanLoaiBatDau":"Chấm bất thường",
      "NguoiDuyetBatDau":"nv.an","TrangThaiBatDau":"Chưa xem"}])";
    backend.on("GET", R"(/chamcongls/nv\.an)", Reply::json(more));
    screen->findChild<QPushButton *>("reloadButton")->click();
    ASSERT_TRUE(waitUntil([&] { return screen->loadsFinished() == 3 && !screen->loading(); }));
    // Eight rows, not fifteen: the seven old days were replaced, not added to.
    EXPECT_EQ(count("ChamCongLS"), 8);
    // k8 falls on 14 May, two days after k7, so it heads the newest-first list.
    EXPECT_EQ(screen->shownRecords().value(0).uid, "k8");

    // A refused refresh keeps the table and says so.
    backend.on("GET", R"(/chamcongls/nv\.an)", Reply::json("{}", 500));
    screen->findChild<QPushButton *>("reloadButton")->click();
    ASSERT_TRUE(waitUntil([&] { return screen->loadsFinished() == 4 && !screen->loading(); }));
    EXPECT_EQ(count("ChamCongLS"), 8);
    EXPECT_TRUE(screen->errorText().contains("500"));
}

TEST_F(ApprovalTest, ARefreshWhoseReplyHoldsNoDayKeepsTheTableAndSaysSo)
{
    ChamCongDuyetScreen *screen = openApproval();
    ASSERT_EQ(count("ChamCongLS"), 7);
    const QStringList listedBefore = uidsOf(screen->listedRecords());
    // Counted on from here because the number of replies tried is set by the shared helper.
    int loads = screen->loadsFinished();
    for (const auto &r : repliesWithoutARecord()) {
        SCOPED_TRACE(r.name);
        backend.on("GET", R"(/chamcongls/nv\.an)", Reply::json(r.body));
        screen->findChild<QPushButton *>("reloadButton")->click();
        ++loads;
        ASSERT_TRUE(
            waitUntil([&] { return screen->loadsFinished() == loads && !screen->loading(); }));
        // The reply is rejected before the old rows are lost, so the table and the list both stay
        // as they were while the error shows.
        EXPECT_EQ(count("ChamCongLS"), 7);
        EXPECT_TRUE(screen->errorText().startsWith("Lỗi tải dữ liệu: "))
            << screen->errorText().toStdString();
        EXPECT_TRUE(screen->findChild<QWidget *>("approvalError")->isVisible());
        EXPECT_EQ(uidsOf(screen->listedRecords()), listedBefore);
    }
    // An empty list is the backend's whole history: the refresh empties the table.
    backend.on("GET", R"(/chamcongls/nv\.an)", Reply::json("[]"));
    screen->findChild<QPushButton *>("reloadButton")->click();
    ASSERT_TRUE(
        waitUntil([&] { return screen->loadsFinished() == loads + 1 && !screen->loading(); }));
    // Unlike the replies above, a valid list with no days counts as a success, so the rows go and
    // the earlier error text is cleared.
    EXPECT_EQ(count("ChamCongLS"), 0);
    EXPECT_TRUE(screen->errorText().isEmpty());
}
