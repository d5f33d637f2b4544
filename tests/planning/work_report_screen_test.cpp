/*
 * Exercises the work report screen from its topic lists up to its dialogs. The plain tests call
 * the topic and row functions directly. The fixture tests script a backend's replies, open the
 * page and read the outcome from the database, the preferences, the snack bar and the widgets.
 * Projects and replies are set before open(), because opening already runs a first download that
 * fills the tables. Later downloads are awaited or waited for, since their replies arrive after
 * the call that starts them.
 */
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "core/detach.h"
#include "planning/work_report_support.h"
#include "platform/linux/json_preferences.h"
#include "projects/planning/projectplan.h"
#include "projects/planning/work_report_dialog.h"
#include "projects/planning/work_report_range_dialog.h"
#include "projects/planning/work_report_topics.h"
#include "ui/busy_ring.h"
#include "ui/remote_image.h"
#include "ui/searchable_dropdown.h"

using namespace vx::test;
using vx::data::BaocaoModel;

// Checks each code's list by its size and its two ends, so an added, dropped or moved first or
// last topic shows up here and the table below has to change with it.
TEST(WorkReportTopics, ListsPerCodeAndIcons)
{
    // code is optional because a user may have none; that case is expected to give the same list
    // as a code that is not known.
    struct Case {
        std::optional<QString> code;
        int count;
        QString first;
        QString last;
    };
    // The codes are matched exactly: "vx-dv" in lower case is treated as unknown and passes only
    // because the fallback is the same 32 topics as "VX-DV".
    const Case cases[] = {
        { "VX-DV", 32, "Kiểm tra dự án", "Yêu cầu cung cấp đồng phục ban đầu" },
        { "VX-CSKH", 28, "Ý kiến KH", "Đối thủ cạnh tranh" },
        { "VX-NS", 7, "Hồ sơ", "Khác" },
        { "VX-RD", 10, "Họp", "Chung" },
        { "VX-QA", 4, "Báo cáo", "Đề xuất" },
        { "VX-KT", 4, "Báo cáo", "Đề xuất" },
        { "VX-TD", 7, "Tuyển dụng", "Kế hoạch" },
        { "VX-HS", 17, "Vướng mắc Đề xuất", "Khác" },
        { "VX-KS", 17, "Vướng mắc Đề xuất", "Khác" },
        // No list of its own, or no code: the services department's.
        { "VX-DVV", 32, "Kiểm tra dự án", "Yêu cầu cung cấp đồng phục ban đầu" },
        { "vx-dv", 32, "Kiểm tra dự án", "Yêu cầu cung cấp đồng phục ban đầu" },
        { std::nullopt, 32, "Kiểm tra dự án", "Yêu cầu cung cấp đồng phục ban đầu" },
    };
    for (const Case &c : cases) {
        const QStringList topics = vx::planning::workReportTopics(c.code);
        const std::string label = c.code.value_or("none").toStdString();
        // This has to stop the test rather than just record a failure: first() and last() below
        // must not be called on an empty list.
        ASSERT_EQ(topics.size(), c.count) << label;
        EXPECT_EQ(topics.first(), c.first) << label;
        EXPECT_EQ(topics.last(), c.last) << label;
        // removeDuplicates() edits the list in place and returns how many entries it removed, so
        // it runs on a copy and 0 means that no topic is listed twice.
        QStringList unique = topics;
        EXPECT_EQ(unique.removeDuplicates(), 0) << label;
    }
    // Size and ends could agree by chance, so the pairs of codes that share a list are compared
    // topic by topic.
    EXPECT_EQ(vx::planning::workReportTopics("VX-KT"), vx::planning::workReportTopics("VX-QA"));
    EXPECT_EQ(vx::planning::workReportTopics("VX-KS"), vx::planning::workReportTopics("VX-HS"));
    // Nine codes own a list: the first nine cases above. The fallback cases, "VX-DVV" among them,
    // must not be counted.
    EXPECT_EQ(vx::planning::workReportTopicCodes().size(), 9);

    EXPECT_EQ(vx::planning::workReportIconCount(), 51);
    // The first three icons end in U+FE0F, the variation selector that asks for the emoji form. It
    // is invisible in an editor, so these are spelled as escapes; without it the strings would not
    // compare equal.
    const std::pair<QString, QString> icons[] = {
        { "Phản hồi kế hoạch", QString::fromUtf8("\u26A0\uFE0F") },
        { "Hợp đồng không ổn định", QString::fromUtf8("\u26A0\uFE0F") },
        { "Nghiệm thu", QString::fromUtf8("\u2714\uFE0F") },
        { "Kiểm tra dự án", "🔍" },
        { "Kiểm soát chất lượng DV", "✅" },
        { "CV Khác", "📋" },
        { "Giải quyết sự vụ CN, GS", "⚡" },
        { "Tương tác: Vật tư", "📄" }, // not in the table
        { "", "📄" },
    };
    for (const auto &[topic, icon] : icons)
        EXPECT_EQ(vx::planning::workReportTopicIcon(topic), icon) << topic.toStdString();
}

// One set of rows is read as several users, to pin down which tab a report falls in and in what
// order. A row belongs to "mine" by its author and to "shared" by an entry of its share list, and
// plans are in neither.
TEST(WorkReportTopics, TabsByAuthorExactShareGroupAndTime)
{
    // Builds the model through fromMap(). The topic is fixed, as it plays no part in the choice of
    // tab; the group defaults to a report, so only the plan rows have to name theirs.
    const auto row
        = [](const QString &uid, const QString &author, const QString &ngay, const QString &gio,
              const QString &share, const QString &nhom = QStringLiteral("Báo cáo")) {
              return BaocaoModel::fromMap(
                  workReportRow(uid, author, ngay, gio, share, "Họp GS", nhom).toVariantMap());
          };
    const QList<BaocaoModel> reports {
        row("M1", "abc", "2024-05-07", "09:00", "abc,q"), // names the user too: mine only
        row("M2", "abc", "2024-05-08", "01:00", ""),
        row("M3", "abc", "2024-05-07", "14:30", ""),
        row("P1", "abc", "2024-05-09", "10:00", "", "Kế hoạch"),
        row("S1", "q", "2024-05-06", "08:00", "abc,b"),
        row("S2", "q", "2024-05-06", "09:00", "b, abc"), // " abc" is not abc
        row("S3", "q", "2024-05-06", "10:00", "x, b,abc"),
        row("S4", "q", "2024-05-06", "11:00", "ABC"),
        row("S5", "q", "2024-05-06", "12:00", "abc", "Kế hoạch"),
        row("S6", "q", "2024-05-06", "13:00", ""),
    };
    // Reduces the rows to their ids in the order given, so that one comparison checks both the
    // choice of rows and their sorting.
    const auto uids = [](const QList<BaocaoModel> &rows) {
        QStringList out;
        for (const BaocaoModel &r : rows)
            out << r.uid;
        return out;
    };
    // Newest first, by date and then by time: M2 leads although its 01:00 is the earliest hour,
    // because its day is later; M3 at 14:30 then precedes M1 at 09:00. P1 has the latest date but
    // is a plan.
    EXPECT_EQ(uids(vx::planning::workReportRows(reports, "abc", true)),
        QStringList({ "M2", "M3", "M1" }));
    // Shares are split at commas without trimming and compared with case. "x, b,abc" holds "abc"
    // and matches, "b, abc" holds " abc" and does not, and neither does "ABC". M1 names abc too
    // but is left out because abc wrote it.
    EXPECT_EQ(
        uids(vx::planning::workReportRows(reports, "abc", false)), QStringList({ "S3", "S1" }));
    // The same rule from the other side: S2 starts with "b" and counts, while S3 holds " b" with a
    // leading space and does not.
    EXPECT_EQ(uids(vx::planning::workReportRows(reports, "b", false)), QStringList({ "S2", "S1" }));
    EXPECT_EQ(uids(vx::planning::workReportRows(reports, " abc", false)), QStringList({ "S2" }));
    // The S rows are q's own, so only M1, written by abc and shared with "abc,q", is shared with
    // q.
    EXPECT_EQ(uids(vx::planning::workReportRows(reports, "q", false)), QStringList({ "M1" }));
}

TEST_F(WorkReportTest, OpeningFillsChoicesDefaultsAndTables)
{
    // Seeded out of order on purpose: the page must sort the names, and its default project is the
    // first after sorting, not the first stored.
    seedProjects({ "Tòa nhà B", "Khách sạn A" });
    // Two own reports, one shared report and one plan, so the stored count (4) differs from what
    // the tabs show (2 and 1).
    answer({ workReportRow("R1", "abc", "2024-05-07T00:00:00.000", "09:00", "", "Kiểm tra dự án"),
        workReportRow("R2", "abc", "2024-05-07T00:00:00.000", "16:45", "", "Tương tác: Vật tư"),
        workReportRow("S1", "q", "2024-05-06T00:00:00.000", "08:00", "abc,b", "Nghiệm thu"),
        workReportRow("K1", "abc", "2024-05-09T00:00:00.000", "08:00", "", "Sáng", "Kế hoạch") });
    ProjectWorkReport *page = open("VX-QA");

    EXPECT_EQ(page->topicList(), vx::planning::workReportTopics("VX-QA"));
    EXPECT_EQ(page->draft().share, QStringList({ "qa_lead" }));
    EXPECT_EQ(page->projects(), QStringList({ "Khách sạn A", "Tòa nhà B" }));
    EXPECT_EQ(page->draft().project, "Khách sạn A");
    EXPECT_EQ(page->projectBox()->value(), "Khách sạn A");
    // The project is preset but the topic is not, so the topic is the one choice that still holds
    // the create button back; picking it below enables the button.
    EXPECT_FALSE(page->draft().topic.has_value());
    EXPECT_EQ(page->topicBox()->currentIndex(), -1);
    EXPECT_FALSE(page->createReportButton()->isEnabled());
    page->selectTopic("Đề xuất");
    EXPECT_EQ(page->topicBox()->currentText(), "Đề xuất");
    EXPECT_TRUE(page->createReportButton()->isEnabled());
    EXPECT_EQ(page->savedUserList(), QStringList({ "a", "b", "c" }));

    // The download is in the table and in the tabs, plan rows stored but not shown.
    EXPECT_EQ(count("baocao"), 4);
    EXPECT_EQ(page->reports().size(), 4);
    QAbstractItemModel *mine = page->table(true)->model();
    const auto text
        = [](QAbstractItemModel *m, int r, int c) { return m->index(r, c).data().toString(); };
    ASSERT_EQ(mine->rowCount(), 2);
    // The cell joins the day of the date field with the separate time field; the midnight carried
    // in "2024-05-07T00:00:00.000" must not show. R2 at 16:45 stands above R1 at 09:00.
    EXPECT_EQ(text(mine, 0, 0), "2024-05-07 16:45");
    EXPECT_EQ(text(mine, 0, 1), "Dự án R2");
    // A topic without an icon of its own still gets the default one, set before the text with two
    // spaces.
    EXPECT_EQ(text(mine, 0, 2), "📄  Tương tác: Vật tư");
    EXPECT_EQ(text(mine, 1, 2), "🔍  Kiểm tra dự án");
    EXPECT_EQ(text(mine, 0, 3), "abc");
    EXPECT_EQ(text(mine, 0, 4), "Chi tiết");
    EXPECT_EQ(mine->index(0, 4).data(Qt::ForegroundRole).value<QBrush>().color(),
        QColor(0x1E, 0x88, 0xE5));
    // "Chi tiết" is text painted by the view, not a button set into the cell. The row count can
    // then grow without adding widgets, and a tap has to be taken from the table itself.
    EXPECT_EQ(page->table(true)->indexWidget(mine->index(0, 4)), nullptr);
    QAbstractItemModel *shared = page->table(false)->model();
    ASSERT_EQ(shared->rowCount(), 1);
    EXPECT_EQ(text(shared, 0, 2), QString::fromUtf8("\u2714\uFE0F  Nghiệm thu"));
    EXPECT_EQ(page->tabs()->tabText(0), "Của tôi");
    EXPECT_EQ(page->tabs()->tabText(1), "Được chia sẻ");
    EXPECT_EQ(page->createReportButton()->text(), "Tạo\nbáo cáo");
    EXPECT_EQ(page->createPlanButton()->text(), "Tạo\nkế hoạch");
    EXPECT_EQ(page->summaryButton()->text(), "Tổng\nhợp");
    EXPECT_EQ(page->syncButton()->toolTip(), "Đồng bộ");
    grab(&window(), "work_report_screen.png");

    // The project menu: at most 350 high, its own hint, narrowed ignoring case.
    page->projectBox()->showOverlay();
    ASSERT_TRUE(page->projectBox()->searchField());
    EXPECT_EQ(page->projectBox()->searchField()->placeholderText(), "Tìm kiếm dự án...");
    page->projectBox()->searchField()->setText("tòa");
    EXPECT_EQ(page->projectBox()->filteredItems(), QStringList({ "Tòa nhà B" }));
    EXPECT_LE(page->projectBox()->panel()->height(), 350);
    page->projectBox()->hideOverlay();
}

// With no projects there is no default project, so a chosen topic alone must not allow a report.
// The unknown code still gets the fallback topics, but no default recipients.
TEST_F(WorkReportTest, CodeWithoutListAndEmptyProjects)
{
    ProjectWorkReport *page = open("VX-DVV");
    EXPECT_EQ(page->topicList().size(), 32);
    EXPECT_TRUE(page->draft().share.isEmpty());
    EXPECT_TRUE(page->projects().isEmpty());
    EXPECT_FALSE(page->draft().project.has_value());
    page->selectTopic("Kiểm tra dự án");
    EXPECT_FALSE(page->createReportButton()->isEnabled());
    // Called directly, past the disabled button: the dialog function has to refuse by itself and
    // return null when the project is missing.
    EXPECT_EQ(page->_showReportDialog(), nullptr);
    EXPECT_EQ(page->table(true)->model()->rowCount(), 0);
    EXPECT_EQ(page->table(true)->model()->columnCount(), 5);
}

// R1 has every optional part the test looks for, while R2 is built without a photo or a staff
// assessment, so the two dialogs show which sections appear only when filled.
TEST_F(WorkReportTest, DetailsDialogShowsPhotoOrItsFailureAndInspectionOnly)
{
    answer({ [] {
                QJsonObject r = workReportRow(
                    "R1", "abc", "2024-05-07T00:00:00.000", "09:00", "a,b", "Kiểm tra dự án");
                r["GiaiPhapChung"] = "GP";
                r["DanhGiaNS"] = "NS tốt";
                r["GiaiPhapNS"] = "Giữ nguyên";
                r["DanhGiaCL"] = "không hiện";
                // The photo has to fail to load for this test, so the address points at the local
                // machine on a port where nothing is expected to answer.
                r["HinhAnh"] = "http://127.0.0.1:9/none.jpg";
                return r;
            }(),
        workReportRow("R2", "abc", "2024-05-07T00:00:00.000", "08:00", "", "Họp GS") });
    ProjectWorkReport *page = open();
    const QList<BaocaoModel> rows = page->tabRows(true);
    ASSERT_EQ(rows.size(), 2);

    // A tap on the row's painted "Chi tiết" opens the report.
    QTableView *mine = page->table(true);
    ASSERT_EQ(mine->model()->rowCount(), 2);
    // Dialogs are counted relative to this value, so the wait below sees the one opened by the
    // click whatever was counted before.
    const int before = nav->dialogCount();
    // visualRect() is in viewport coordinates, so the click must go to the viewport and not to the
    // table, whose origin also takes in the headers. Row 0 is R1, as 09:00 sorts above 08:00.
    QTest::mouseClick(mine->viewport(), Qt::LeftButton, {},
        mine->visualRect(mine->model()->index(0, 4)).center());
    ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == before + 1; }));
    QWidget *dialog = nav->widgetOf(nav->topRoute());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->objectName(), "WorkReportDetails");
    QStringList texts;
    for (QLabel *label : dialog->findChildren<QLabel *>())
        texts << label->text();
    for (const QString &text : { "Chi tiết báo cáo", "Mô tả chung:", "Mô tả R1",
             "Giải pháp chung:", "GP", "Đánh giá nhân sự:", "NS tốt",
             "Giải pháp nhân sự:", "Giữ nguyên", "Người tạo: abc", "Chia sẻ với: a,b" })
        EXPECT_TRUE(texts.contains(text)) << text.toStdString();
    // The row carries this text in DanhGiaCL, so its absence shows that the dialog leaves the
    // field out even when it is filled.
    EXPECT_FALSE(texts.contains("không hiện"));
    auto *photo = dialog->findChild<vx::ui::RemoteImageView *>();
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->height(), 200);
    // Loading ends after the dialog is shown, so the state is waited for. The view exists and has
    // its height of 200 before that, which keeps the layout from depending on the outcome.
    ASSERT_TRUE(
        waitUntil([&] { return photo->state() == vx::ui::RemoteImageView::State::Failed; }));
    grab(dialog, "work_report_details.png");
    EXPECT_TRUE(qobject_cast<vx::ui::BarrierDialog *>(dialog)->isDismissible());
    dialog->findChild<QPushButton *>("workReportDetailsClose")->click();
    QCoreApplication::processEvents();

    QWidget *plain = page->_showReportDetails(rows.at(1));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->findChild<vx::ui::RemoteImageView *>(), nullptr);
    texts.clear();
    for (QLabel *label : plain->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_FALSE(texts.contains("Đánh giá nhân sự:"));
    // The recipients follow the prefix in the same label, so an exact match on the list could miss
    // it; joining the texts turns this into a search for the prefix anywhere.
    EXPECT_FALSE(texts.join('|').contains("Chia sẻ với: "));
}

// Opening has already run one sync, so the first half checks its requests and results without
// starting another.
TEST_F(WorkReportTest, SyncStoresUsersThenReplacesReports)
{
    ProjectWorkReport *page = open();
    EXPECT_EQ(nav->lastSnackBarText(), "Đồng bộ thành công");
    EXPECT_EQ(nav->lastSnackBarColor(), vx::planning::WorkReportGreen);
    EXPECT_EQ(prefs().getStringList("userList"), QStringList({ "a", "b", "c" }));
    const auto got = backend.requestsTo("/userbaocao/.*");
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].requestLine, "GET /userbaocao/abc HTTP/1.1");
    EXPECT_TRUE(got[0].header("Authorization").startsWith("Bearer "));
    EXPECT_FALSE(got[0].header("X-Timestamp").isEmpty());
    EXPECT_TRUE(backend.requestsTo("/userlist")[0].header("Authorization").startsWith("Bearer "));

    // A second download replaces the rows: none kept from the first.
    run(db().insertBaocao(BaocaoModel::fromMap(
        workReportRow("OLD", "abc", "2024-01-01", "07:00", "").toVariantMap())));
    answer({ workReportRow("N1", "abc", "2024-05-08", "07:00", ""),
        workReportRow("N2", "q", "2024-05-08", "07:00", "abc") });
    await(page->_syncData());
    settle();
    EXPECT_EQ(count("baocao"), 2);
    ASSERT_EQ(page->reports().size(), 2);
    EXPECT_EQ(page->reports().at(0).uid, "N1");
    EXPECT_EQ(page->table(true)->model()->rowCount(), 1);
    EXPECT_EQ(page->table(false)->model()->rowCount(), 1);
}

// The user list is stored before the reports are handled, so a failure in the second step keeps
// the new users, while a failure in the first keeps the old ones. In both cases the stored reports
// must survive.
TEST_F(WorkReportTest, FailedSyncKeepsWhatItHadNotReached)
{
    ProjectWorkReport *page = open();
    // An empty message means that only the common prefix is checked, for failures whose detail is
    // not fixed here. usersSaved tells whether the run got past the user list.
    struct Case {
        const char *name;
        Reply users;
        Reply reports;
        QString message;
        bool usersSaved;
    };
    const Reply goodUsers = Reply::json(R"(["x","y"])");
    // Carries a different id from the stored row, so reports written despite a refused user list
    // would show up as "NEW" beside or instead of "KEEP".
    const Reply goodReports = Reply::json(
        QJsonDocument(QJsonArray { workReportRow("NEW", "abc", "2024-05-08", "07:00", "") })
            .toJson());
    const Case cases[] = {
        { "user list refused", Reply::json("[]", 500), goodReports,
            "Lỗi đồng bộ: Exception: Failed to load user list", false },
        { "user list not texts", Reply::json(R"(["x",1])"), goodReports, {}, false },
        { "user list not a list", Reply::json(R"({"x":1})"), goodReports, {}, false },
        { "reports refused", goodUsers, Reply::json("[]", 404),
            "Lỗi đồng bộ: Exception: Failed to load reports", true },
        { "reports not JSON", goodUsers, Reply::text("<html>"), {}, true },
        // Elements none of which is a report (one beside a report is left out).
        { "an element not an object", goodUsers, Reply::json("[5]"), {}, true },
        // No list, or a list without one report: the table keeps its rows.
        { "reports {}", goodUsers, Reply::json("{}"), {}, true },
        { "reports a notice", goodUsers, Reply::json(R"({"message": "x"})"), {}, true },
        { "reports a text", goodUsers, Reply::json(R"("text")"), {}, true },
        { "reports a number", goodUsers, Reply::json("42"), {}, true },
        { "reports [{}]", goodUsers, Reply::json("[{}]"), {}, true },
        { "reports a notice in a list", goodUsers, Reply::json(R"([{"message": "x"}])"), {}, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same users and one stored row, since an earlier case may have
        // saved "x" and "y" already. For the reply ["x",1] the whole list is refused and "old"
        // stays, rather than "x" being kept.
        prefs().setStringList("userList", { "old" });
        run(db().clearTable("baocao"));
        run(db().insertBaocao(BaocaoModel::fromMap(
            workReportRow("KEEP", "abc", "2024-01-01", "07:00", "").toVariantMap())));
        backend.on("GET", "/userlist", c.users);
        backend.on("GET", "/userbaocao/.*", c.reports);
        await(page->_syncData());
        // A failed run must also release the busy state, or the button would stay disabled and no
        // further sync could be started from it.
        EXPECT_FALSE(page->isSyncing());
        EXPECT_TRUE(page->syncButton()->isEnabled());
        EXPECT_EQ(nav->lastSnackBarColor(), vx::planning::WorkReportRed);
        EXPECT_TRUE(nav->lastSnackBarText().startsWith("Lỗi đồng bộ: "))
            << nav->lastSnackBarText().toStdString();
        if (!c.message.isEmpty())
            EXPECT_EQ(nav->lastSnackBarText(), c.message);
        EXPECT_EQ(prefs().getStringList("userList"),
            c.usersSaved ? QStringList({ "x", "y" }) : QStringList({ "old" }));
        const auto rows = select("SELECT UID FROM baocao");
        // Exactly this one row shows both that the table was not emptied ahead of a bad reply and
        // that nothing was added.
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0].value("UID").toString(), "KEEP");
    }
    // An empty list is a list of none: the table empties.
    backend.on("GET", "/userlist", goodUsers);
    backend.on("GET", "/userbaocao/.*", Reply::json("[]"));
    await(page->_syncData());
    EXPECT_EQ(nav->lastSnackBarText(), "Đồng bộ thành công");
    EXPECT_TRUE(select("SELECT UID FROM baocao").isEmpty());
}

TEST_F(WorkReportTest, TwoPressesRunOneDownloadWithTheButtonBusy)
{
    ProjectWorkReport *page = open();
    // Opening the page has already downloaded once; without clearing, the counts at the end would
    // include those requests.
    backend.clearRequests();
    // The delay keeps the download running long enough to check the busy state and to try a second
    // start before it ends.
    backend.on("GET", "/userlist", [](const RecordedRequest &) {
        Reply r = Reply::json(R"(["a"])");
        r.delayMs = 300;
        return r;
    });
    page->syncButton()->click();
    // No events are processed between the click and this check, so the busy flag has to be set
    // before the download first waits.
    EXPECT_TRUE(page->isSyncing());
    EXPECT_FALSE(page->syncButton()->isEnabled());
    EXPECT_TRUE(page->syncProgress()->isVisible());
    grab(&window(), "work_report_syncing.png");
    // The disabled button would swallow a second click, so the function is called directly: it
    // must itself return early while a sync is running. It is detached because the test goes on
    // without its result.
    vx::detach(page->_syncData()); // a second press while it runs
    ASSERT_TRUE(waitUntil([&] { return !page->isSyncing(); }));
    EXPECT_EQ(backend.requestsTo("/userlist").size(), 1);
    EXPECT_EQ(backend.requestsTo("/userbaocao/.*").size(), 1);
    EXPECT_TRUE(page->syncButton()->isVisible());
    EXPECT_FALSE(page->syncProgress()->isVisible());
}

// The plan page is reached through the navigator, and the department code has to travel with it.
TEST_F(WorkReportTest, PlanButtonOpensThePlanWithTheCode)
{
    ProjectWorkReport *page = open("VX-CSKH");
    page->createPlanButton()->click();
    QCoreApplication::processEvents();
    auto *plan = qobject_cast<ProjectPlan *>(nav->widgetOf(nav->topRoute()));
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->departmentCode(), "VX-CSKH");
}

TEST_F(WorkReportTest, SummaryButtonOpensTheRangeDialog)
{
    ProjectWorkReport *page = open("VX-DV");
    page->summaryButton()->click();
    vx::planning::WorkReportRangeDialog *dialog = nullptr;
    ASSERT_TRUE(vx::test::waitUntil([&] {
        // The search also returns hidden children, so only a visible dialog is taken. It is looked
        // up under the page's window rather than as the navigator's top route.
        for (auto *d : page->window()->findChildren<vx::planning::WorkReportRangeDialog *>())
            if (d->isVisible())
                dialog = d;
        return dialog != nullptr;
    }));
    dialog->cancelButton()->click();
    EXPECT_TRUE(vx::test::waitUntil([&] { return !dialog->isVisible(); }));
}

// Compares a small and a large download to show that the tables hold no widgets per row, then
// compares the page's column widths with the ones Qt works out for the same data.
TEST_F(WorkReportTest, TheTablesAreOneModelEachFittedAsQtsFitOverEveryCellAndAPickKeepsTheirRows)
{
    // Makes n own and n shared rows and opens a fresh page on them. Days cycle within 1 to 28 so
    // that each date is valid: i = 27 gives "2024-05-28" and i = 28 starts again at "2024-05-01".
    const auto openWith = [this](int n) {
        QJsonArray rows;
        for (int i = 0; i < n; ++i) {
            const QString day = QString("2024-05-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0'));
            QJsonObject mine = workReportRow(QString("M%1").arg(i), "abc", day, "07:00", "",
                i % 3 ? "Họp GS" : "Kiểm tra dự án");
            // A project name wider than its column's cap, and a wide author among short ones.
            if (i == n - 2)
                mine["BoPhan"] = "Tòa nhà văn phòng WWW Nguyễn Thị Minh Khai, quận Một, thành phố";
            rows << mine
                 << workReportRow(QString("S%1").arg(i),
                        i == n / 2 ? "Nguyễn Phương Thảo WMW" : "q", day, "08:00", "abc",
                        i % 2 ? "Nghiệm thu" : "Tương tác: Vật tư");
        }
        answer(rows);
        // The navigator of the previous page goes before the next one is opened. Deleting a null
        // pointer does nothing, so this also holds if there is none yet.
        delete nav.data();
        ProjectWorkReport *page = open();
        // An ASSERT returns without a value and cannot be used in a lambda that returns the page,
        // hence EXPECT here.
        EXPECT_TRUE(waitUntil([&] { return page->tabRows(true).size() == n; }));
        return page;
    };
    const auto widgets = [](ProjectWorkReport *page) {
        return page->table(true)->findChildren<QWidget *>().size()
            + page->table(false)->findChildren<QWidget *>().size();
    };
    // Counted at once, before the next openWith() deletes the navigator this page was opened with.
    const qsizetype few = widgets(openWith(5));
    ProjectWorkReport *page = openWith(500);
    EXPECT_EQ(widgets(page), few);
    for (bool mine : { true, false }) {
        QTableView *t = page->table(mine);
        ASSERT_EQ(t->model(), page->tableModel(mine));
        ASSERT_EQ(t->model()->rowCount(), 500);
    }
    grab(&window(), "work_report_500.png");

    // A pick in the create card or a sync step redraws the screen, not the rows.
    int resets = 0;
    for (bool mine : { true, false })
        QObject::connect(
            page->tableModel(mine), &QAbstractItemModel::modelReset, [&] { ++resets; });
    page->selectProject("Tòa nhà B");
    page->selectTopic("Đề xuất");
    page->_loadSavedUserList();
    EXPECT_EQ(resets, 0);

    for (bool mine : { true, false }) {
        QTableView *t = page->table(mine);
        // The page's widths have to be read first, because resizeColumnsToContents() below
        // overwrites them in the same view.
        QList<int> fitted;
        for (int c = 0; c < 5; ++c)
            fitted << t->columnWidth(c);
        const int defaultHeight = t->verticalHeader()->defaultSectionSize();
        t->resizeColumnsToContents();
        // The page caps the project column at 260, so Qt's own width gets the same cap before the
        // two are compared; narrower columns are left as they are.
        t->setColumnWidth(1, std::min(t->columnWidth(1), 260));
        QList<int> qt;
        for (int c = 0; c < 5; ++c)
            qt << t->columnWidth(c);
        EXPECT_EQ(fitted, qt) << mine;
        EXPECT_EQ(t->rowHeight(0), defaultHeight) << "rows keep their height";
    }
    // Shows that the cap was really reached by the long project name; otherwise the comparison
    // above could pass without testing it.
    EXPECT_EQ(page->table(true)->columnWidth(1), 260);
}
