/*
 * Checks the manager's detail screen ProjectViewScreen: its report, staff and latest-record tabs,
 * its staff sheet and its form for new interactions. Tests write rows straight into SQLite, open
 * the screen for a day and a department, wait until loading has ended and compare the screen's
 * rows with what its lists show. A fake backend supplies the supervisors and receives saved
 * interactions. Further tests compare the bulk reads with simpler reads of the same data, and
 * check that lists paint their rows without a widget for each and keep card heights right when
 * filters or widths change. Rows, and any reply a test needs at opening, must be in place before
 * openView().
 */
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <algorithm>

#include "core/clock.h"
#include "core/detach.h"
#include "manager_test_support.h"
#include "projects/card_list.h"
#include "projects/manager/detail_group_list.h"
#include "projects/manager/manager_detail.h"
#include "projects/manager/projectviewscreen.h"
#include "ui/barrier_dialog.h"
#include "ui/page_header.h"

using namespace vx::test;

namespace {

// The day the screen is opened for. It differs from the day of the fixed clock, so a test can tell
// the viewed day from today.
const QString Day = QStringLiteral("2024-05-02");

// Builds on ManagerScreenTest for the window, database, backend and navigator, and adds the seeded
// data and the steps that open the screen and its form.
class DetailTest : public ManagerScreenTest {
protected:
    void SetUp() override
    {
        ManagerScreenTest::SetUp();
        // The form stamps what it saves with this clock. 2024-06-03 09:05:30 becomes the day
        // "2024-06-03" and the hour "09:05", without seconds.
        vx::Clock::setCurrent(
            std::make_shared<FixedClock>(QDateTime(QDate(2024, 6, 3), QTime(9, 5, 30))));
    }

    // Two projects, three workers (one without a profile), the day's reports
    // and interactions, and staffing records of which the newest counts.
    void seed()
    {
        // Reports name a person by profile UID and a project by code, whereas interactions hold
        // the project's name. T3 matches neither a profile nor a project, NV9 has no profile, and
        // T4 and I3 lie on the day before. V3 is NV1's newest record but belongs to another
        // project than the one NV1 is listed under. Many expected lists below rest on these gaps.
        db().exec(QStringLiteral(
            "INSERT INTO projectlist (BoPhan, MaBP) VALUES ('Kho A', 'KA'), ('Tòa A/B', 'TB');"
            "INSERT INTO staffbio (UID, MaNV, Ho_ten, SDT) VALUES"
            " ('u1', 'NV1', 'Phạm Thị Lan', '0901'), ('u2', 'NV2', 'Lê Văn Nam', NULL);"
            "INSERT INTO stafflist (UID, MaNV, VT, BoPhan) VALUES"
            " ('W1', 'NV1', 'Sảnh', 'KA'), ('W2', 'NV2', 'Kho', 'TB'), ('W3', 'NV9', NULL, 'KA');"
            "INSERT INTO taskhistory (UID, NguoiDung, KetQua, Ngay, Gio, ChiTiet, BoPhan, PhanLoai)"
            " VALUES"
            " ('T1', 'u1', '✔️', '2024-05-02T00:00:00.000', '08:00', 'Sàn sạch', 'KA', 'Vệ "
            "sinh'),"
            " ('T2', 'u2', NULL, '2024-05-02T00:00:00.000', '10:30', NULL, 'TB', 'An toàn'),"
            " ('T3', 'zz', '❌', '2024-05-02T00:00:00.000', '09:15', 'Thiếu biển', 'XX', NULL),"
            " ('T4', 'u1', '✔️', '2024-05-01T00:00:00.000', '11:00', 'Hôm qua', 'KA', 'Vệ "
            "sinh');"
            "INSERT INTO vthistory (UID, Ngay, Gio, NhanVien, BoPhan, TrangThai) VALUES"
            " ('V1', '2024-05-01', '07:00', 'NV1', 'KA', 'Nghỉ'),"
            " ('V2', '2024-05-02', '07:00', 'NV1', 'KA', 'Đang làm việc'),"
            " ('V3', '2024-05-03', '07:00', 'NV1', 'TB', 'Thiếu'),"
            " ('V4', '2024-05-02', '06:00', 'NV2', 'TB', 'Active');"
            "INSERT INTO interaction (UID, Ngay, Gio, BoPhan, NoiDung, ChuDe, GiamSat, PhanLoai)"
            " VALUES ('I1', '2024-05-02', '10:00', 'Kho A', 'Gặp BQL', 'Khác', 'gs1', 'ready'),"
            " ('I2', '2024-05-02', '15:00', 'Tòa A/B', 'Kiểm tra', 'An toàn', 'gs2', 'done'),"
            " ('I3', '2024-05-01', '15:00', 'Kho A', 'Cũ', 'Khác', 'gs1', 'ready');"));
    }

    ProjectViewScreen *openView(std::optional<QString> date, std::optional<QString> department)
    {
        // A plain home page lies below the screen, so a test can pop the view and open another
        // one.
        auto *home = new QWidget;
        nav = new vx::Navigator(home);
        window().setCentralWidget(nav);
        window().resize(1000, 800);
        vx::Navigator::setRoot(nav);
        window().show();
        auto *view = new ProjectViewScreen(std::move(date), std::move(department));
        nav->push(view);
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and cannot stand
        // in a function that returns a pointer.
        EXPECT_TRUE(waitUntil([&] { return !view->isLoading(); }));
        return view;
    }
    InteractionForm *openForm(ProjectViewScreen *view)
    {
        // The form is created by the view, which hands it out through form(); it is returned once
        // it is visible, so clicks and entries reach a shown widget.
        view->showInteractionForm();
        InteractionForm *form = view->form();
        EXPECT_TRUE(form);
        EXPECT_TRUE(waitUntil([&] { return form->isVisible(); }));
        return form;
    }
    static QStringList values(const QList<QVariantMap> &rows, const char *key)
    {
        QStringList out;
        for (const QVariantMap &row : rows)
            out << row.value(QLatin1String(key), QStringLiteral("<none>")).toString();
        return out;
    }
    // Collects the labels by object name in the whole tree below root, so nested rows are found as
    // well.
    static QStringList texts(QWidget *root, const char *name)
    {
        QStringList out;
        for (QLabel *label : root->findChildren<QLabel *>(QLatin1String(name)))
            out << label->text();
        return out;
    }
};

} // namespace

TEST_F(DetailTest, TheDaysReportsCarryTheirNamesNewestFirstAndTheFiltersAct)
{
    seed();
    ProjectViewScreen *view = openView(Day, "Tất cả");
    EXPECT_EQ(view->findChild<vx::ui::PageHeader *>()->title(), "Chi tiết Tất cả");
    // Sorted by hour, latest first: T2 at 10:30, T3 at 09:15, T1 at 08:00. T4 is missing because
    // it belongs to the day before.
    EXPECT_EQ(values(view->reportRows(), "UID"), (QStringList { "T2", "T3", "T1" }));
    // T3's user "zz" has no profile and its project "XX" is not listed. The report still appears,
    // just without the three joined values.
    EXPECT_EQ(values(view->reportRows(), "StaffName"),
        (QStringList { "Lê Văn Nam", "<none>", "Phạm Thị Lan" }));
    EXPECT_EQ(values(view->reportRows(), "StaffCode"), (QStringList { "NV2", "<none>", "NV1" }));
    EXPECT_EQ(
        values(view->reportRows(), "ProjectName"), (QStringList { "Tòa A/B", "<none>", "Kho A" }));

    QComboBox *box = view->categoryBox();
    QStringList categories;
    for (int i = 0; i < box->count(); ++i)
        categories << box->itemText(i);
    // The entry for all categories comes first, then each category of the day. T3 has none and
    // adds no entry.
    EXPECT_EQ(categories, (QStringList { "Tất cả", "An toàn", "Vệ sinh" }));
    // A report without KetQua is an issue and stays with the chip on.
    view->issuesChip()->click();
    // T2 has no result and T3 has a cross, so both count as issues; T1 with its check mark is
    // hidden.
    EXPECT_EQ(values(view->shownReports(), "UID"), (QStringList { "T2", "T3" }));
    view->chooseCategory(QStringLiteral("Vệ sinh"));
    // The two filters apply together: the one report in this category is T1, which is no issue, so
    // nothing remains until the chip is turned off.
    EXPECT_TRUE(view->shownReports().isEmpty());
    view->setIssuesOnly(false);
    EXPECT_EQ(values(view->shownReports(), "UID"), (QStringList { "T1" }));
    // An unset category removes that filter, so the cards checked below cover the three reports
    // again.
    view->chooseCategory(std::nullopt);
    QCoreApplication::processEvents();
    // The cards fall back to BoPhan, "No details" and NguoiDung.
    QWidget *tab = view->tabs()->widget(0);
    auto *list = tab->findChild<vx::projects::CardListView *>("reportList");
    ASSERT_TRUE(list);
    // Painted rows: no widget per report.
    EXPECT_TRUE(list->viewport()->findChildren<QWidget *>().isEmpty());
    // The texts of all cards are joined into one string, so the fallbacks can be looked up without
    // fixing the card or line that holds them.
    QStringList shown, icons;
    for (const vx::projects::CardRow &row : list->rows()) {
        for (const auto &line : row.lines)
            shown << line.text;
        icons << row.leadingName;
    }
    const QString all = shown.join('|');
    EXPECT_TRUE(all.contains("No details")) << all.toStdString();
    EXPECT_TRUE(all.contains("zz - 09:15")) << all.toStdString();
    EXPECT_TRUE(all.contains("XX")) << all.toStdString();
    // T1 is the one finished report; T2 and T3 carry the issue icon.
    EXPECT_EQ(icons.count("doneIcon"), 1);
    EXPECT_EQ(icons.count("issueIcon"), 2);

    // A tap opens a card's details below its lines, a second closes them.
    QCoreApplication::processEvents();
    // The closed rectangle is kept both for comparing heights and as the place to click. Its
    // centre still lies on the card when it is open, since the details are added below.
    const QRect closed = list->cardRect(0);
    ASSERT_TRUE(closed.isValid());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, closed.center());
    QCoreApplication::processEvents();
    EXPECT_TRUE(list->rows()[0].expanded);
    EXPECT_GT(list->cardRect(0).height(), closed.height());
    // The first seven characters are the label "Vị trí:" with its colon, which makes the position
    // the last detail line.
    EXPECT_EQ(list->rows()[0].body.last().text.left(7), "Vị trí:");
    list->grab().save(QString(VX_BINARY_DIR) + "/manager_report_list.png");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, closed.center());
    QCoreApplication::processEvents();
    EXPECT_FALSE(list->rows()[0].expanded);
    EXPECT_EQ(list->cardRect(0).height(), closed.height());
}

TEST_F(DetailTest, ADepartmentOrAnUnsetDayNarrowsTheRows)
{
    seed();
    // A single department asks for its supervisors while opening, so this route must exist before
    // openView().
    backend.on("GET", "/gsbp/.*", Reply::json("[]"));
    ProjectViewScreen *view = openView(Day, "KA");
    EXPECT_EQ(values(view->reportRows(), "UID"), (QStringList { "T1" }));
    // W3 has no profile but is still listed, so staff rows do not depend on a matching profile.
    EXPECT_EQ(values(view->staffRows(), "UID"), (QStringList { "W1", "W3" }));
    nav->pop();

    view = openView(std::nullopt, "Tất cả");
    // Without a day there are no reports and no interaction history, but staff do not belong to a
    // day and are listed in full.
    EXPECT_TRUE(view->reportRows().isEmpty());
    EXPECT_EQ(values(view->staffRows(), "UID"), (QStringList { "W1", "W2", "W3" }));
    InteractionForm *form = openForm(view);
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->historyRows().isEmpty());
}

TEST_F(DetailTest, GroupsCountTheirStaffedMembersAndTakeTheBadgeColour)
{
    // 9 of 10, 3 of 4 and 2 of 3 members staffed on their latest record.
    QString sql;
    // Runs on across the three projects, so the seventeen workers and their records have distinct
    // ids.
    int n = 0;
    for (const auto &[project, members, staffed] :
        { std::tuple { "P1", 10, 9 }, std::tuple { "P2", 4, 3 }, std::tuple { "P3", 3, 2 } })
        for (int i = 0; i < members; ++i) {
            ++n;
            // Each worker has an older record that says they are working, and a newer one that
            // decides. Counting any record instead of the latest would make each group look fully
            // staffed.
            sql += QStringLiteral(
                "INSERT INTO stafflist (UID, MaNV, BoPhan) VALUES ('W%1', 'M%1', '%2');"
                "INSERT INTO vthistory (UID, Ngay, Gio, NhanVien, BoPhan, TrangThai)"
                " VALUES ('O%1', '2024-05-01', '07:00', 'M%1', '%2', 'Đang làm việc'),"
                " ('N%1', '2024-05-02', '07:00', 'M%1', '%2', '%3');")
                       .arg(n)
                       .arg(QLatin1String(project))
                       .arg(i < staffed ? QStringLiteral("Đang làm việc") : QStringLiteral("Nghỉ"));
        }
    db().exec(sql);
    ProjectViewScreen *view = openView(Day, "Tất cả");
    vx::manager::DetailGroupList *list = view->staffList();
    ASSERT_TRUE(list);
    EXPECT_TRUE(view->tabs()->widget(1)->isAncestorOf(list));
    QStringList seen;
    // The badge holds its two parts on separate lines; the break is replaced so that title, counts
    // and colour compare as one text.
    for (const auto &group : list->groups())
        seen << group.title + ": " + QString(group.badge).replace('\n', " / ") + " " + group.badgeColour.name();
    // The shares are 90, 75 and about 67 percent, one for each of the three badge colours.
    EXPECT_EQ(seen,
        (QStringList { "P1: 9 đủ / 10 nhân viên #d2ebff", "P2: 3 đủ / 4 nhân viên #ffeccf",
            "P3: 2 đủ / 3 nhân viên #ffd2cf" }));
    view->tabs()->setCurrentIndex(1);
    QCoreApplication::processEvents();
    window().grab().save(QStringLiteral(VX_BINARY_DIR "/manager_detail_staff_tab.png"));
}

TEST_F(DetailTest, LatestRecordsAndTheStaffSheet)
{
    seed();
    ProjectViewScreen *view = openView(Day, "Tất cả");
    // NV1's newest record at its own project, not the later one elsewhere.
    ASSERT_EQ(view->latestRecords().size(), 2);
    EXPECT_EQ(view->latestRecords()[0].first, "NV1");
    // V1 is older and V3, though newer, was made at project TB, while NV1 is listed under KA, so
    // V2 is the one that counts.
    EXPECT_EQ(view->latestRecords()[0].second.value("UID"), "V2");
    EXPECT_EQ(view->latestRecords()[1].second.value("UID"), "V4");
    // Green only for "Active": "Đang làm việc" shows the warning.
    vx::manager::DetailGroupList *records = view->recordList();
    ASSERT_TRUE(records);
    EXPECT_TRUE(view->tabs()->widget(2)->isAncestorOf(records));
    QStringList groups, badges, icons, lines;
    for (const auto &group : records->groups()) {
        groups << group.title;
        badges << group.badge;
        for (const auto &item : group.items) {
            icons << item.icon;
            lines << item.title + " | " + item.lines.join(" | ");
        }
    }
    EXPECT_EQ(groups, (QStringList { "Kho A", "Tòa A/B" }));
    EXPECT_EQ(badges, (QStringList { "1 nhân viên", "1 nhân viên" }));
    // NV1 is "Đang làm việc" and gets the issue icon, NV2 is "Active" and gets the done icon. This
    // differs from the staff badges, which count "Đang làm việc" as staffed.
    EXPECT_EQ(icons, (QStringList { "issueIcon", "doneIcon" }));
    EXPECT_EQ(lines,
        (QStringList { "Phạm Thị Lan | Mã NV: NV1 | Trạng thái: Đang làm việc | Thời gian: 02/05/2024 07:00",
            "Lê Văn Nam | Mã NV: NV2 | Trạng thái: Active | Thời gian: 02/05/2024 06:00" }));

    // A worker without a profile: "Unknown" and nothing opens.
    const int dialogs = nav->dialogCount();
    // Row 2 is W3, whose code NV9 has no profile to show.
    view->showStaffDetails(view->staffRows()[2]);
    EXPECT_EQ(nav->dialogCount(), dialogs);
    view->showStaffDetails(view->staffRows()[1]);
    ASSERT_EQ(nav->dialogCount(), dialogs + 1);
    auto *sheet = qobject_cast<QWidget *>(nav->widgetOf(nav->topRoute()));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->findChild<QLabel *>("sheetTitle")->text(), "Lê Văn Nam");
    const QStringList rows = texts(sheet, "infoRow");
    EXPECT_EQ(rows.size(), 32);
    // The sheet mixes both tables: code from the profile, position and department from the staff
    // row. Values that are not stored, like the phone number of NV2, are shown as "N/A".
    EXPECT_EQ(rows.mid(0, 4),
        (QStringList { "Mã NV: NV2", "Chức vụ: N/A", "Vị trí: Kho", "Bộ phận: TB" }));
    EXPECT_TRUE(rows.contains("Điện thoại: N/A"));
    auto *card = qobject_cast<vx::ui::BarrierDialog *>(sheet);
    ASSERT_TRUE(card);
    // The sheet takes nine tenths of the window, cut to whole pixels: 720 for a height of 800.
    EXPECT_EQ(card->cardRect().height(), int(window().height() * 0.9));
}

TEST_F(DetailTest, AllDepartmentsAskForTheFormsDepartmentAndFetchItsSupervisorsOnce)
{
    seed();
    // The number among the names checks that an element which is not a text is turned into one,
    // here "7", and not dropped.
    backend.on("GET", "/gsbp/.*", Reply::json(R"(["gs1", "gs2", 7])"));
    ProjectViewScreen *view = openView(Day, "Tất cả");
    // With all departments in view there is no single department to ask about, so nothing is sent
    // until the form chooses one.
    EXPECT_EQ(backend.count(), 0);
    InteractionForm *form = openForm(view);
    ASSERT_TRUE(form->departmentBox());
    EXPECT_EQ(view->formDepartmentChoices(), (QStringList { "Kho A", "Tòa A/B" }));
    ASSERT_TRUE(waitUntil([&] { return form->historyRows().size() == 2; }));
    // The history covers both departments on the viewed day, latest hour first; I3 from the day
    // before is left out.
    EXPECT_EQ(values(form->historyRows(), "UID"), (QStringList { "I2", "I1" }));

    view->chooseFormDepartment("Tòa A/B");
    ASSERT_TRUE(waitUntil([&] { return view->supervisors().size() == 3; }));
    EXPECT_EQ(form->supervisorBox()->count(), 3);
    EXPECT_EQ(form->supervisorBox()->itemText(2), "7");
    view->chooseFormDepartment("Kho A");
    ASSERT_TRUE(waitUntil([&] { return backend.count() == 2; }));
    // This department was already fetched, so its supervisors must come from what the view kept
    // and the count must stay at two.
    view->chooseFormDepartment("Tòa A/B");
    QTest::qWait(50); // observing only: a third request would be on its way by now
    const QList<RecordedRequest> sent = backend.requestsTo("/gsbp/.*");
    ASSERT_EQ(sent.size(), 2);
    // The department travels by name as one path segment in UTF-8: "ò" becomes %C3%B2, the space
    // %20 and the slash %2F.
    EXPECT_EQ(sent[0].requestLine, "GET /gsbp/T%C3%B2a%20A%2FB HTTP/1.1");
    EXPECT_TRUE(sent[0].hasHeader("Authorization"));
    EXPECT_EQ(view->formDepartment(), "Tòa A/B");
}

TEST_F(DetailTest, OneDepartmentFetchesItsSupervisorsAtOpeningAndIgnoresARefusal)
{
    backend.on("GET", "/gsbp/.*", Reply::text("no", 500));
    ProjectViewScreen *view = openView(Day, "Kho A");
    ASSERT_TRUE(waitUntil([&] { return backend.count() == 1; }));
    // The request alone is not enough: the refusal must have been sent before its effect on the
    // screen can be checked.
    ASSERT_TRUE(waitUntil([&] { return backend.allAnswered(); }));
    QTest::qWait(30); // the refusal reaches the screen; it must change nothing
    EXPECT_TRUE(view->supervisors().isEmpty());
    InteractionForm *form = openForm(view);
    // The department is given by the view, so the form has no box to choose it.
    EXPECT_FALSE(form->departmentBox());
    // The failed fetch is silent: no message is shown and the list of supervisors just stays
    // empty.
    EXPECT_EQ(nav->lastSnackBarText(), "");
}

TEST_F(DetailTest, SavingSendsTheObjectTextAsAJsonStringOnce)
{
    backend.on("GET", "/gsbp/.*", Reply::json(R"(["gs \"một\""])"));
    // The reply is delayed by 150 ms so that the second click and the direct call fall into the
    // time when the first save is still running.
    backend.on("POST", "/tuongtacmoi", [](const RecordedRequest &) {
        Reply reply = Reply::json("{}");
        reply.delayMs = 150;
        return reply;
    });
    ProjectViewScreen *view = openView(Day, "Kho A");
    // The supervisor has to be loaded before the form can choose it.
    ASSERT_TRUE(waitUntil([&] { return view->supervisors().size() == 1; }));
    InteractionForm *form = openForm(view);

    // Nothing missing may be sent.
    form->chooseTopic("An toàn");
    form->chooseSupervisor("gs \"một\"");
    // Topic and supervisor are set but the content is not, so the save must stop at its check and
    // send nothing.
    vx::test::await(form->save());
    EXPECT_EQ(nav->lastSnackBarText(), "Vui lòng điền đầy đủ thông tin");
    EXPECT_EQ(backend.requestsTo("/tuongtacmoi").size(), 0);

    // Blanks count as content; a second tap while the first runs sends nothing.
    form->setContent("  ");
    // Created after the rejected attempt, so the spy counts just the save that is really sent.
    QSignalSpy finished(form, &InteractionForm::saveFinished);
    form->saveButton()->click();
    form->saveButton()->click();
    // The call bypasses the button, so it tests the guard inside save() and not just a disabled
    // button.
    vx::detach(form->save());
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
    QTest::qWait(200); // observing only: no second post may come
    const QList<RecordedRequest> sent = backend.requestsTo("/tuongtacmoi");
    ASSERT_EQ(sent.size(), 1);
    // The object is turned into text and that text is sent as a JSON string, so quotes are escaped
    // twice. The supervisor gs "một" is written gs \"một\" in the object text and gs \\\"một\\\"
    // in the body. Day and hour come from the fixed clock, not from the viewed day.
    EXPECT_EQ(sent[0].body,
        QByteArray(R"("{\"Ngay\":\"2024-06-03\",\"Gio\":\"09:05\",\"NguoiDung\":\"abc\",)"
                   R"(\"BoPhan\":\"Kho A\",\"NoiDung\":\"  \",\"ChuDe\":\"An toàn\",)"
                   R"(\"GiamSat\":\"gs \\\"một\\\"\",\"PhanLoai\":\"ready\"}")"));
    EXPECT_EQ(sent[0].header("Content-Type"), "application/json");
    EXPECT_EQ(nav->lastSnackBarText(), "Đã thêm tương tác mới");
    // After success the form closes and the view gives up its pointer to it.
    EXPECT_TRUE(waitUntil([&] { return !view->form(); }));
}

TEST_F(DetailTest, ARefusedSaveShowsTheBodyAndKeepsTheEntries)
{
    backend.on("GET", "/gsbp/.*", Reply::json(R"(["gs1"])"));
    backend.on("POST", "/tuongtacmoi", Reply::text("Thiếu quyền", 403));
    ProjectViewScreen *view = openView(Day, "Kho A");
    ASSERT_TRUE(waitUntil([&] { return view->supervisors().size() == 1; }));
    InteractionForm *form = openForm(view);
    form->chooseTopic("Khác");
    form->chooseSupervisor("gs1");
    form->setContent("Nội dung");
    QSignalSpy finished(form, &InteractionForm::saveFinished);
    form->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
    // The message carries the body of the refusal and not its status code 403.
    EXPECT_EQ(nav->lastSnackBarText(), "Lỗi: Exception: Failed to add interaction: Thiếu quyền");
    // The form stays open with its entries and an enabled button, so the user can try again
    // without typing anew.
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->contentField()->toPlainText(), "Nội dung");
    EXPECT_EQ(form->topic(), "Khác");
    EXPECT_EQ(form->supervisor(), "gs1");
    EXPECT_TRUE(form->saveButton()->isEnabled());
}

namespace {

// `workers` workers in two projects, each with a profile and a record.
void seedWorkers(vx::sqlite::Database &db, int workers)
{
    // Even numbers go to KA and odd ones to TB; multiples of three are "Active", the others "Đang
    // làm việc". With six workers KA holds 0, 2 and 4, of whom 2 and 4 count as staffed.
    QString sql = QStringLiteral("INSERT INTO projectlist (BoPhan, MaBP) VALUES ('Kho A', 'KA'), ('Tòa B', 'TB');");
    for (int i = 0; i < workers; ++i)
        sql += QStringLiteral("INSERT INTO stafflist (UID, MaNV, VT, BoPhan) VALUES ('W%1', 'M%1', 'VT%1', '%2');"
                              "INSERT INTO staffbio (UID, MaNV, Ho_ten) VALUES ('B%1', 'M%1', 'Người %1');"
                              "INSERT INTO vthistory (UID, Ngay, Gio, NhanVien, BoPhan, TrangThai)"
                              " VALUES ('V%1', '2024-05-02', '07:00', 'M%1', '%2', '%3');")
                   .arg(i)
                   .arg(i % 2 ? QStringLiteral("TB") : QStringLiteral("KA"))
                   .arg(i % 3 ? QStringLiteral("Đang làm việc") : QStringLiteral("Active"));
    // The statements are gathered and run in one call, which spares a separate call for each
    // worker when 500 are seeded.
    db.exec(sql);
}

} // namespace

TEST_F(DetailTest, TheStaffTabsHoldNoWidgetPerGroupOrMember)
{
    // One list of widget counts per round, with one number per tab; the two rounds are compared at
    // the end.
    QList<QList<qsizetype>> widgets;
    for (int workers : { 5, 500 }) {
        SCOPED_TRACE(workers);
        // The second round reuses the ids of the first, so the earlier rows have to go before
        // seeding.
        db().exec(QStringLiteral("DELETE FROM projectlist; DELETE FROM stafflist; DELETE FROM staffbio;"
                                 " DELETE FROM vthistory;"));
        seedWorkers(db(), workers);
        ProjectViewScreen *view = openView(Day, "Tất cả");
        QList<qsizetype> counts;
        for (vx::manager::DetailGroupList *list : { view->staffList(), view->recordList() }) {
            ASSERT_TRUE(list);
            ASSERT_EQ(list->groups().size(), 2);
            // Closed groups would hide their members and prove little, so both are opened: two
            // headers plus one row for each worker.
            for (int g = 0; g < 2; ++g)
                list->setExpanded(g, true);
            EXPECT_EQ(list->rowCount(), 2 + workers);
            EXPECT_EQ(list->groups()[0].items.size() + list->groups()[1].items.size(), workers);
        }
        for (int tab = 0; tab < 3; ++tab) {
            view->tabs()->setCurrentIndex(tab);
            QCoreApplication::processEvents();
            counts << view->tabs()->widget(tab)->findChildren<QWidget *>().size();
        }
        widgets << counts;
        // Pictures are saved for the small round alone.
        if (workers == 5) {
            view->tabs()->setCurrentIndex(1);
            QCoreApplication::processEvents();
            window().grab().save(QString(VX_BINARY_DIR) + "/manager_detail_staff_open.png");
            view->tabs()->setCurrentIndex(2);
            QCoreApplication::processEvents();
            window().grab().save(QString(VX_BINARY_DIR) + "/manager_detail_records_open.png");
        }
        nav->pop();
        QCoreApplication::processEvents();
    }
    // The counts for 5 and for 500 workers must match on each tab; a single widget per group
    // member would make them differ by hundreds.
    EXPECT_EQ(widgets[0], widgets[1]);
}

TEST_F(DetailTest, TapsOpenAGroupAndAMembersSheetOnceAndTheRecordsStayUntappable)
{
    seedWorkers(db(), 6);
    ProjectViewScreen *view = openView(Day, "Tất cả");
    view->tabs()->setCurrentIndex(1);
    QCoreApplication::processEvents();
    vx::manager::DetailGroupList *list = view->staffList();
    ASSERT_TRUE(list);
    // Groups start closed, so the two headers are the only rows.
    EXPECT_EQ(list->rowCount(), 2);
    // Three workers in KA, of whom 2 and 4 are "Đang làm việc" and count as staffed; worker 0 is
    // "Active" and does not.
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), "Kho A 2 đủ 3 nhân viên");

    // The header opens and closes its group; the first group's members come
    // in the rows' order, with their position, name, code and latest record.
    const QRect header = list->areaRect(list->headerRow(0), "header");
    ASSERT_TRUE(header.isValid());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, header.center());
    QCoreApplication::processEvents();
    ASSERT_TRUE(list->groups()[0].expanded);
    // Two headers and the three opened members of KA.
    EXPECT_EQ(list->rowCount(), 5);
    // Item 1 is the second worker of KA, number 2, because the odd numbers belong to the other
    // group.
    EXPECT_EQ(list->model()->index(list->itemRow(0, 1), 0).data().toString(),
        "Người 2\nMNV: M2\nĐang làm việc - 2024-05-02");
    EXPECT_EQ(list->groups()[0].items[1].circle, "VT2");
    // The second header moves down with the opened members: row 0 is the first header, rows 1 to 3
    // are members, row 4 is the next header.
    EXPECT_EQ(list->headerRow(1), 4);

    // A tap on a member, single or double, opens its sheet once.
    const int dialogs = nav->dialogCount();
    const QRect member = list->areaRect(list->itemRow(0, 1), "member");
    ASSERT_TRUE(member.isValid());
    // The second round adds a double click after the first one. The extra presses must not stack a
    // second sheet over the first.
    for (bool twice : { false, true }) {
        SCOPED_TRACE(twice);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, member.center());
        if (twice)
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, member.center());
        QCoreApplication::processEvents();
        ASSERT_EQ(nav->dialogCount(), dialogs + 1);
        auto *sheet = qobject_cast<QWidget *>(nav->widgetOf(nav->topRoute()));
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->findChild<QLabel *>("sheetTitle")->text(), "Người 2");
        if (!twice)
            sheet->grab().save(QString(VX_BINARY_DIR) + "/manager_detail_sheet.png");
        // The sheet is closed between the rounds, and the count returns to its start value, so the
        // next tap is measured from the same point.
        nav->pop();
        QCoreApplication::processEvents();
        ASSERT_EQ(nav->dialogCount(), dialogs);
    }
    // The gap between two members is no tap; the header closes the group.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(member.center().x(), member.bottom() + 3));
    // The point lies three pixels below the member's area, so it tests that the tap area ends with
    // the member and does not fill the row.
    QCoreApplication::processEvents();
    EXPECT_EQ(nav->dialogCount(), dialogs);
    // The header's earlier rectangle can be used again, because it is the top row and does not
    // move when its members appear.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, header.center());
    QCoreApplication::processEvents();
    EXPECT_FALSE(list->groups()[0].expanded);
    EXPECT_EQ(list->rowCount(), 2);

    // The records open by their header too, and their items take no tap.
    view->tabs()->setCurrentIndex(2);
    QCoreApplication::processEvents();
    vx::manager::DetailGroupList *records = view->recordList();
    ASSERT_TRUE(records);
    QTest::mouseClick(records->viewport(), Qt::LeftButton, {},
        records->areaRect(records->headerRow(1), "header").center());
    QCoreApplication::processEvents();
    ASSERT_TRUE(records->groups()[1].expanded);
    const int item = records->itemRow(1, 0);
    // The records group writes the day as 02/05/2024, whereas the staff group shows it as it is
    // stored.
    EXPECT_EQ(records->model()->index(item, 0).data().toString(),
        "Người 1\nMã NV: M1\nTrạng thái: Đang làm việc\nThời gian: 02/05/2024 07:00");
    QTest::mouseClick(records->viewport(), Qt::LeftButton, {}, records->rowRect(item).center());
    QCoreApplication::processEvents();
    EXPECT_EQ(nav->dialogCount(), dialogs);
    // A record has no member area, which is why the click on its row opens nothing.
    EXPECT_TRUE(records->areaRect(item, "member").isNull());
}

TEST_F(DetailTest, EachWorkersLatestRecordIsTheOneTheirOwnReadGives)
{
    // NV1 is listed in two projects, W9 has no code and NV10 never gets a record, so replacing,
    // skipping and finding nothing are each covered.
    db().exec(QStringLiteral(
        "INSERT INTO projectlist (BoPhan, MaBP) VALUES ('Kho A', 'KA'), ('Tòa A/B', 'TB');"
        "INSERT INTO stafflist (UID, MaNV, BoPhan) VALUES"
        " ('W1', 'NV1', 'KA'), ('W2', 'NV2', 'KA'), ('W3', 'NV3', 'KA'), ('W4', 'NV4', 'KA'),"
        " ('W5', 'NV5', 'KA'), ('W6', 'NV6', 'KA'), ('W7', 'NV1', 'TB'), ('W8', 'NV8', 'TB'),"
        " ('W9', NULL, 'KA'), ('W10', 'NV10', 'TB')"));
    // Day, hour and worker are QVariants so that each record can hold a text, a number, a blob or
    // NULL. The order between these kinds is what the cases are about.
    const struct {
        const char *uid;
        QVariant ngay, gio, who;
        const char *where;
    } records[] = {
        // Same day and hour: the first stored wins.
        { "A1", "2024-05-02", "07:00", "NV1", "KA" },
        { "A2", "2024-05-02", "07:00", "NV1", "KA" },
        // The worker's records at another project count there only.
        { "A3", "2024-05-09", "07:00", "NV1", "TB" },
        // A text day sorts after any number; numbers by value, NULL first.
        { "B1", "2024-05-01", "06:00", "NV2", "KA" },
        { "B2", qlonglong(20240509), "09:00", "NV2", "KA" },
        { "C1", qlonglong(20240501), "23:00", "NV3", "KA" },
        { "C2", 20240501.5, "07:00", "NV3", "KA" },
        { "C3", QVariant(), "23:59", "NV3", "KA" },
        // Digit-only hours are stored as numbers: any text hour is later.
        { "D1", "2024-05-02", "0730", "NV4", "KA" },
        { "D2", "2024-05-02", "07:00", "NV4", "KA" },
        { "D3", "2024-05-02", QVariant(), "NV4", "KA" },
        // Text by its bytes: "ư" after ASCII, lower case after upper case.
        { "E1", "2024-05-02", "Ngay", "NV5", "KA" },
        { "E2", "2024-05-02", "ngay", "NV5", "KA" },
        { "E3", "2024-05-02", "Nưa", "NV5", "KA" },
        // Codes match as exact text; a blob code never does.
        { "F1", "2024-05-02", "07:00", "nv6", "KA" },
        { "F2", "2024-05-02", "07:00", "NV6 ", "KA" },
        { "F3", "2024-05-01", "07:00", "NV6", "KA" },
        { "G1", "2024-05-03", "07:00", QByteArray("NV8"), "TB" },
        { "G2", "2024-05-01", "07:00", "NV8", "TB" },
        { "H1", "2024-05-01", "07:00", QVariant(), "KA" },
    };
    // The values are bound as parameters, which carries their type into the database; written into
    // the SQL text, the blob code would need its own notation.
    for (const auto &r : records)
        db().execute(QStringLiteral("INSERT INTO vthistory (UID, Ngay, Gio, NhanVien, BoPhan, TrangThai)"
                                    " VALUES (?, ?, ?, ?, ?, 'Đang làm việc')"),
            { r.uid, r.ngay, r.gio, r.who, r.where });

    // Shortens each pair to "code=UID", so that a failure names the record that was picked.
    const auto uids = [](const QList<QPair<QString, QVariantMap>> &latest) {
        QStringList out;
        for (const auto &[code, record] : latest)
            out << code + "=" + record.value("UID").toString();
        return out;
    };
    // For all departments NV1 yields A3: the TB row W7 comes after the KA row W1 and replaces its
    // result. With KA alone it is A1, the first stored of two equal records. NV3 yields C2 because
    // 20240501.5 is greater than 20240501, and NV5 yields E2 because a lower-case "n" sorts after
    // an upper-case one.
    const struct {
        const char *department;
        QStringList expected;
    } views[] = {
        { "Tất cả",
            { "NV1=A3", "NV2=B1", "NV3=C2", "NV4=D2", "NV5=E2", "NV6=F3", "NV8=G2" } },
        { "KA", { "NV1=A1", "NV2=B1", "NV3=C2", "NV4=D2", "NV5=E2", "NV6=F3" } },
    };
    for (const auto &v : views) {
        backend.on("GET", "/gsbp/.*", Reply::json("[]"));
        ProjectViewScreen *view = openView(Day, QString::fromUtf8(v.department));
        EXPECT_EQ(uids(view->latestRecords()), v.expected) << v.department;
        // Against each worker's own read, in the staff list's order, a
        // later row of the same code taking the earlier one's place.
        QList<QPair<QString, QVariantMap>> own;
        for (const QVariantMap &row : view->staffRows()) {
            // Null columns are absent from the rows, so a worker without a code, such as W9, is
            // recognised by the missing key.
            if (!row.contains("MaNV") || !row.contains("BoPhan"))
                continue;
            const QString code = row.value("MaNV").toString();
            const auto latest = await(vx::manager::loadLatestPosition(code, row.value("BoPhan").toString()));
            // A worker without any record, such as NV10, adds nothing, which matches the missing
            // entry in the list of the view.
            if (!latest)
                continue;
            // A code seen before keeps its place and takes the new record, so the order is that of
            // the first appearance while the value is that of the last.
            const auto at = std::find_if(own.begin(), own.end(), [&](const auto &e) { return e.first == code; });
            if (at != own.end())
                at->second = *latest;
            else
                own.append({ code, *latest });
        }
        // Compares the complete records and their order, not just the UIDs as above.
        EXPECT_EQ(view->latestRecords(), own) << v.department;
        nav->pop();
    }
}

TEST_F(DetailTest, AfterEveryFilterChangeEachCardIsAsTallAsItsTexts)
{
    seed();
    // T5 has a text long enough to wrap, so its card height depends on the width, which the short
    // seeded texts hardly show. It also brings the reports of the day to four, three of them
    // issues.
    db().exec(QStringLiteral(
        "INSERT INTO taskhistory (UID, NguoiDung, KetQua, Ngay, Gio, ChiTiet, BoPhan, PhanLoai) VALUES"
        " ('T5', 'u2', '❌', '2024-05-02T00:00:00.000', '07:45', 'Kính cửa sảnh còn vệt nước, thảm lối vào"
        " bị ướt, biển báo sàn trơn chưa đặt, cần xử lý trước giờ khách đến', 'TB', 'An toàn')"));
    ProjectViewScreen *view = openView(Day, "Tất cả");
    auto *list = view->tabs()->widget(0)->findChild<vx::projects::CardListView *>("reportList");
    ASSERT_TRUE(list);
    QCoreApplication::processEvents();
    // An open card is taller; after a filter change it shows closed again.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->cardRect(0).center());
    QCoreApplication::processEvents();
    ASSERT_TRUE(list->rows()[0].expanded);
    // The steps change filter and width together and separately, and return to earlier settings,
    // so a height kept from another row set or another width would show up.
    const struct {
        bool issuesOnly;
        int windowWidth;
    } steps[] = { { true, 1000 }, { false, 1000 }, { true, 1000 }, { true, 520 }, { false, 520 }, { false, 1000 } };
    for (const auto &step : steps) {
        window().resize(step.windowWidth, 800);
        QCoreApplication::processEvents();
        // The resize has been processed before the filter changes, so the new rows are laid out
        // for the new width.
        view->setIssuesOnly(step.issuesOnly);
        QCoreApplication::processEvents();
        // Cards are inset on both sides, so the width their texts wrap in is the viewport less
        // twice the inset.
        const int width = list->viewport()->width() - 2 * list->inset();
        // The issues are T2, T3 and T5; without the filter T1 joins them.
        ASSERT_EQ(list->rows().size(), step.issuesOnly ? 3 : 4);
        for (int i = 0; i < list->rows().size(); ++i) {
            EXPECT_FALSE(list->rows()[i].expanded);
            // The laid-out height is compared with one computed afresh for the same row and width.
            EXPECT_EQ(list->cardRect(i).height(), vx::projects::CardDelegate::rowHeight(list->rows()[i], width))
                << step.issuesOnly << " " << step.windowWidth << " row " << i;
        }
    }
}

TEST_F(DetailTest, TheDetailReadsGiveEveryStoredValueAndLeaveOutOnlyTheNullColumns)
{
    // Empty texts, zero, whole and decimal numbers and a blob stay; NULLs go.
    db().exec(QStringLiteral(
        "INSERT INTO projectlist (BoPhan, MaBP) VALUES ('', 'KA');"
        "INSERT INTO stafflist (UID, MaNV, VT, BoPhan) VALUES ('W1', 'NV1', '', 'KA'), ('W2', NULL, NULL, 'ZZ');"
        "INSERT INTO taskhistory (UID, NguoiDung, KetQua, Ngay, Gio, ChiTiet, BoPhan) VALUES"
        " ('T1', 'u1', NULL, '2024-05-02T00:00:00.000', '08:00', '', 'KA'),"
        " ('T2', 'nobody', '✔️', '2024-05-02', NULL, NULL, 'ZZ');"));
    // Bound parameters keep the number, the decimal and the blob in their own types. The blob's
    // length is given because it begins with a zero byte, where a plain C string would end.
    db().execute(QStringLiteral("INSERT INTO staffbio (UID, MaNV, Ho_ten, So_thang, Tuoi, SDT, Ghi_chu)"
                                " VALUES (?, ?, ?, ?, ?, ?, ?)"),
        { "u1", "NV1", "", qlonglong(0), 41.5, QByteArray("\x00\x01", 2), QVariant() });
    // The reference for the reads: runs a plain query and removes the null columns, since the
    // reads under test leave them out instead of returning null values.
    const auto stored = [&](const QString &sql) {
        QList<QVariantMap> rows = db().query(sql);
        // Erasing returns the following entry, so the iterator advances in just one of the two
        // branches and no column is skipped.
        for (QVariantMap &row : rows)
            for (auto it = row.begin(); it != row.end();)
                it = it.value().isNull() ? row.erase(it) : std::next(it);
        return rows;
    };
    const QList<QVariantMap> profiles = await(vx::manager::loadDetailProfiles());
    EXPECT_EQ(profiles, stored("SELECT * FROM staffbio ORDER BY rowid"));
    ASSERT_EQ(profiles.size(), 1);
    EXPECT_EQ(profiles[0].value("Ho_ten"), QString(""));
    EXPECT_EQ(profiles[0].value("So_thang"), qlonglong(0));
    EXPECT_FALSE(profiles[0].contains("Ghi_chu"));
    // An unset department means all staff. W2 belongs to the unlisted project "ZZ"; the outer join
    // keeps its row, and its ProjectName is null and so left out.
    EXPECT_EQ(await(vx::manager::loadDetailStaff(std::nullopt)),
        stored("SELECT s.*, p.BoPhan AS ProjectName FROM stafflist s LEFT JOIN projectlist p ON p.MaBP = s.BoPhan"
               " ORDER BY s.rowid"));
    const QList<QVariantMap> reports = await(vx::manager::loadDetailReports(Day, std::nullopt));
    // T1 stores its day with a time and T2 without one, and both must be found for the same day.
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(reports[0].value("ChiTiet"), QString(""));
    EXPECT_EQ(reports[0].value("StaffName"), QString(""));
    EXPECT_EQ(reports[0].value("ProjectName"), QString(""));
    // T2 has neither hour nor details, and its user and project match nothing, so these keys must
    // be missing altogether and not merely hold null.
    for (const char *absent : { "Gio", "ChiTiet", "StaffName", "StaffCode", "ProjectName" })
        EXPECT_FALSE(reports[1].contains(absent)) << absent;
}
