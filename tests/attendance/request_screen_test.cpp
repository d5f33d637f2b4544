// The absence, leave and overtime screens offscreen, with the fake date
// picker: the dialogs' date rules and checks, the cards' buttons, and every
// write with its message and its local row.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <gtest/gtest.h>

#include "attendance/chamcongvang.h"
#include "attendance_fixture.h"
#include "core/detach.h"
#include "ui/date_picker.h"
#include "support/window_input.h"

using namespace vx::attendance;
using namespace vx::test;
using vx::data::ChamCongVangNghiTcaModel;
using vx::data::DateTime;
using vx::ui::DatePickerDialog;

namespace {

// Drives a request screen on a navigator against a scripted backend and the local database, and
// checks what was sent, shown and stored. The fixture replaces the date picker with a hook that
// records its arguments in a shared list and answers from a queue, so a test fills the queue
// before it starts a pick. The usual path is to insert rows, open the screen, act through a
// dialog, a card or a handler, wait on the screen's counters, then compare the request, the snack
// bar and the row. Rows go in before the screen opens, because its first load reads them.
struct PickerCall {
    QDate first, last, initial;
    bool operator==(const PickerCall &) const = default;
};

// Builds a request row with whole-day bounds. Passing std::nullopt as the value leaves the day
// value absent, which differs from 0.0: the edit dialog reads an absent value as one day.
ChamCongVangNghiTcaModel screenRequest(const char *uid, const char *user, const char *approver,
    const char *state, QDate from, QDate to, std::optional<double> value, const char *kind = "Nghỉ",
    const char *truongHop = "Nghỉ phép")
{
    ChamCongVangNghiTcaModel r;
    // A null uid leaves the field at its default. Such a row has an empty uid in the list, so
    // cardsIn prints its card as ":".
    if (uid)
        r.uid = QString::fromUtf8(uid);
    r.nguoiDung = QString::fromUtf8(user);
    r.phanLoai = QString::fromUtf8(kind);
    r.ngayBatDau = DateTime::localMidnight(from);
    r.ngayKetThuc = DateTime::localMidnight(to);
    r.truongHop = QString::fromUtf8(truongHop);
    r.nguoiDuyet = QString::fromUtf8(approver);
    r.trangThai = QString::fromUtf8(state);
    r.giaTriNgay = value;
    // The note is derived from the uid, so a test can predict it in a request body: "u1" gives
    // "Ghi chú u1".
    r.ghiChu = QStringLiteral("Ghi chú %1").arg(uid ? uid : "");
    return r;
}

class RequestScreenTest : public AttendanceTest {
protected:
    void SetUp() override
    {
        AttendanceTest::SetUp();
        // The hook captures this fixture and is set through a static function, so TearDown has to
        // remove it before the fixture goes away.
        DatePickerDialog::setOverride([this](QDate first, QDate last, QDate initial) {
            calls.append({ first, last, initial });
            // An empty queue answers like a dismissed picker. A test that wants a dismissal at a
            // certain step can queue std::nullopt itself.
            return answers.isEmpty() ? std::nullopt : answers.takeFirst();
        });
        // Default replies let writes succeed. A test that registers the same method and path again
        // gets its own reply instead, as the tests with a 500 or a held reply do.
        backend.on("POST", "/chamconglsphep", Reply::json(R"({"ok":true})"));
        backend.on("PUT", "/chamconglsphep/.*", Reply::json(R"({"ok":true})"));
        backend.on("DELETE", "/chamconglsphep/.*", Reply::json(R"({"ok":true})"));
    }
    void TearDown() override
    {
        // An empty function takes the hook out, so that no later test calls into a destroyed
        // fixture.
        DatePickerDialog::setOverride({});
        AttendanceTest::TearDown();
    }
    // Pushes a screen and returns once its first load has ended, so callers can read its lists at
    // once and count later loads from one.
    ChamCongRequestScreen *openRequests(
        ChamCongScreenType type, const QString &role = QStringLiteral("VX-RD"))
    {
        // The window is opened once per test. A second call pushes another screen on top of the
        // first, which stays alive below it.
        if (!nav)
            openWindow();
        auto *screen
            = new ChamCongRequestScreen(AttendanceUser, role, QStringLiteral("ql.tay"), type);
        nav->push(screen);
        EXPECT_TRUE(
            waitUntil([&] { return screen->loadsFinished() >= 1 && !screen->isLoading(); }));
        return screen;
    }
    // The cast gives null when the top route is not a dialog of type D, so the result also serves
    // as the test for "no dialog is open".
    template <class D = ChamCongRequestDialog> D *topDialog()
    {
        return qobject_cast<D *>(nav->widgetOf(nav->topRoute()));
    }
    ChamCongRequestDialog *openAdd(ChamCongRequestScreen *screen)
    {
        // The task is detached instead of run to its end, because the test has to work on the
        // dialog while the task is still waiting for it.
        vx::detach(screen->_showAddNewEntryDialog());
        EXPECT_TRUE(waitUntil([&] { return topDialog() != nullptr; }));
        return topDialog();
    }
    // The record is handed straight to the handler, so it need not be visible in the current list.
    // Callers insert the same record first, so that the write finds its row.
    ChamCongRequestDialog *openEdit(
        ChamCongRequestScreen *screen, const ChamCongVangNghiTcaModel &r)
    {
        vx::detach(screen->_handleEdit(r));
        EXPECT_TRUE(waitUntil([&] { return topDialog() != nullptr; }));
        return topDialog();
    }
    // The count runs from the opening of the screen, so callers pass a running total, not the
    // writes of the last step. Waiting for the load to end as well makes the lists fit to read. A
    // surplus write that comes later goes unnoticed here, so tests against double writes wait a
    // little longer themselves.
    void waitWrites(ChamCongRequestScreen *screen, int n)
    {
        EXPECT_TRUE(
            waitUntil([&] { return screen->writesFinished() == n && !screen->isLoading(); }));
    }
    // Each painted card of a tab as "uid:buttons".
    QStringList cardsIn(ChamCongRequestScreen *screen, bool approvalList)
    {
        RequestListModel *model = screen->listModel(approvalList);
        QStringList out;
        for (int i = 0; i < model->rowCount(); ++i) {
            const QModelIndex at = model->index(i);
            // A card with buttons reads "m1:Xóa,Sửa", left button first; a card without any reads
            // "m2:".
            out << at.data(RequestListModel::UidRole).toString() + ":"
                    + at.data(RequestListModel::ButtonsRole).toStringList().join(",");
        }
        return out;
    }
    // Gives the first row with this uid, or -1 when there is none, which a caller must rule out
    // before using it as a row.
    int rowOf(ChamCongRequestScreen *screen, bool approvalList, const QString &uid)
    {
        RequestListModel *model = screen->listModel(approvalList);
        for (int i = 0; i < model->rowCount(); ++i)
            if (model->index(i).data(RequestListModel::UidRole).toString() == uid)
                return i;
        return -1;
    }
    // A tap on the card's heading, away from its buttons.
    void tapCard(ChamCongRequestScreen *screen, bool approvalList, int row)
    {
        QListView *view = screen->listView(approvalList);
        // The card must lie inside the viewport before it is clicked, and pending events are
        // handled before its rectangle is read, since scrolling moves it.
        view->scrollTo(view->model()->index(row, 0));
        QCoreApplication::processEvents();
        const QRect at = view->visualRect(view->model()->index(row, 0));
        // The click goes to the viewport, because item views take their mouse events there and
        // visualRect is in its coordinates.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at.topLeft() + QPoint(60, 20));
    }
    // Where the card's painted button `which` (0 left, 1 right) is drawn.
    QPoint buttonAt(ChamCongRequestScreen *screen, bool approvalList, int row, int which)
    {
        // The delegate itself supplies the rectangle, so the click follows the painted place. Ask
        // for it after tapCard: scrolling and expanding both change the card's rectangle, and an
        // earlier point would be stale.
        QListView *view = screen->listView(approvalList);
        return RequestCardDelegate::buttonRect(
            view->visualRect(view->model()->index(row, 0)), which)
            .center();
    }

    QList<PickerCall> calls;
    // Taken from the front, one for each opening of the picker.
    QList<std::optional<QDate>> answers;
};

} // namespace

TEST_F(RequestScreenTest, TheAddDialogPullsTheEndAlongAndSavesTheKindsDayValue)
{
    ChamCongRequestScreen *screen = openRequests(ChamCongScreenType::nghi);
    ChamCongRequestDialog *dialog = openAdd(screen);
    EXPECT_EQ(dialog->monthRange(), std::make_pair(QDate(2024, 5, 1), QDate(2024, 5, 31)));

    // With no start chosen, the end has no lower bound, so the dialog shows a message and does not
    // open the picker.
    run(dialog->pickEnd());
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(nav->lastSnackBarText(), "Vui lòng chọn ngày bắt đầu trước");

    // One pick: which line is pressed, what the picker answers, the bounds and initial day it must
    // be given, and both dates afterwards.
    struct Step {
        bool start;
        std::optional<QDate> answer;
        PickerCall asked;
        QDate startAfter, endAfter;
    };
    const QDate d1(2024, 5, 1), d31(2024, 5, 31);
    // The steps build on each other. Start 10 sets an empty end to 10; end 12 is picked from a
    // range that begins at the start. Start 11 leaves the end at 12, since 11 is not after it, but
    // start 14 pulls the end to 14. The last pick is dismissed and changes nothing. Each start
    // pick opens on the 15th, whatever start is already set.
    const Step steps[] = {
        { true, QDate(2024, 5, 10), { d1, d31, QDate(2024, 5, 15) }, QDate(2024, 5, 10),
            QDate(2024, 5, 10) },
        { false, QDate(2024, 5, 12), { QDate(2024, 5, 10), d31, QDate(2024, 5, 10) },
            QDate(2024, 5, 10), QDate(2024, 5, 12) },
        { true, QDate(2024, 5, 11), { d1, d31, QDate(2024, 5, 15) }, QDate(2024, 5, 11),
            QDate(2024, 5, 12) },
        { true, QDate(2024, 5, 14), { d1, d31, QDate(2024, 5, 15) }, QDate(2024, 5, 14),
            QDate(2024, 5, 14) },
        { false, std::nullopt, { QDate(2024, 5, 14), d31, QDate(2024, 5, 14) }, QDate(2024, 5, 14),
            QDate(2024, 5, 14) },
    };
    for (const Step &s : steps) {
        // Cleared at each step, so that the size check below counts this pick alone.
        calls.clear();
        answers = { s.answer };
        run(s.start ? dialog->pickStart() : dialog->pickEnd());
        ASSERT_EQ(calls.size(), 1);
        EXPECT_EQ(calls[0], s.asked);
        EXPECT_EQ(dialog->startDate(), s.startAfter);
        EXPECT_EQ(dialog->endDate(), s.endAfter);
    }
    EXPECT_EQ(dialog->findChild<QPushButton *>("startLine")->text(), "📅  14/05/2024");

    // Both dates are set but no case is chosen yet, so the save is refused, the dialog stays open
    // and nothing reaches the backend.
    dialog->save();
    EXPECT_EQ(nav->lastSnackBarText(), "Vui lòng điền đầy đủ thông tin");
    EXPECT_EQ(topDialog(), dialog);
    EXPECT_TRUE(backend.requestsTo("/chamconglsphep.*").isEmpty());

    dialog->chooseCase(QStringLiteral("Nghỉ ốm"));
    dialog->findChild<QPlainTextEdit *>("noteField")->setPlainText("Sốt");
    savePng(dialog, "attendance_request_add.png");
    dialog->save();
    EXPECT_TRUE(waitUntil([&] { return topDialog() == nullptr; }));
    waitWrites(screen, 1);
    const QList<RecordedRequest> sent = backend.requestsTo("/chamconglsphep");
    ASSERT_EQ(sent.size(), 1);
    const QVariantMap body = attendanceMap(sent[0].body);
    EXPECT_EQ(body.value("TruongHop"), "Nghỉ ốm");
    // The dialog has no part in this value here: the approver follows from the role VX-RD that
    // openRequests passes by default.
    EXPECT_EQ(body.value("NguoiDuyet"), "duyet.rd");
    EXPECT_EQ(body.value("NgayBatDau"), "2024-05-14T00:00:00.000");
    // Compared as raw text, because a parsed map would not tell 0.0 from 0. The body must carry
    // the value as a decimal and as its last field.
    EXPECT_TRUE(sent[0].body.endsWith(R"("GiaTriNgay":0.0})"));
    EXPECT_EQ(nav->lastSnackBarText(), "Đã tạo báo nghỉ mới thành công");
    ASSERT_EQ(screen->myRecords().size(), 1);
    EXPECT_EQ(screen->myRecords()[0].ghiChu, "Sốt");
    EXPECT_EQ(count("ChamCongVangNghiTca"), 1);
}

TEST_F(RequestScreenTest, TheEditDialogClampsItsPickerAndMovesTheSliderWithTheCase)
{
    // The request lies in April while the picker offers May, and it has no day value. Both force
    // the edit dialog to fill in something usable.
    const ChamCongVangNghiTcaModel april = screenRequest("u1", "nv.an", "duyet.rd", "Chưa xem",
        QDate(2024, 4, 20), QDate(2024, 4, 21), std::nullopt);
    run(db().insertChamCongVangNghiTca(april));
    ChamCongRequestScreen *screen = openRequests(ChamCongScreenType::vang);
    ChamCongRequestDialog *dialog = openEdit(screen, april);
    EXPECT_EQ(dialog->dayValue(), 1.0);
    EXPECT_EQ(dialog->findChild<QLabel *>("dayValueText")->text(), "1 ngày");

    answers = { QDate(2024, 5, 3) };
    run(dialog->pickStart());
    ASSERT_EQ(calls.size(), 1);
    // The old start, 20 April, is before the first allowed day, so the picker opens on 1 May
    // instead of a day outside its range.
    EXPECT_EQ(calls[0], (PickerCall { QDate(2024, 5, 1), QDate(2024, 5, 31), QDate(2024, 5, 1) }));
    EXPECT_EQ(dialog->endDate(), QDate(2024, 5, 3)); // the old end lay before the new start

    dialog->chooseCase(QStringLiteral("Vắng sáng"));
    // Choosing a case moves the value and the slider together. The slider counts half days:
    // position 1 is 0.5 and position 0 is 0.
    EXPECT_EQ(dialog->dayValue(), 0.5);
    EXPECT_EQ(dialog->findChild<QSlider *>("dayValueSlider")->value(), 1);
    EXPECT_EQ(dialog->findChild<QLabel *>("dayValueText")->text(), "1/2 ngày");
    // Moving the slider after the case overrides the case's own 0.5, and the later save must send
    // this 0.0.
    dialog->findChild<QSlider *>("dayValueSlider")->setValue(0);
    EXPECT_EQ(dialog->dayValue(), 0.0);
    EXPECT_EQ(dialog->findChild<QLabel *>("dayValueText")->text(), "0 ngày");
    savePng(dialog, "attendance_request_edit.png");

    // Replaces the fixture's successful reply, so the update is refused by the server.
    backend.on("PUT", "/chamconglsphep/.*", Reply::json("{}", 500));
    dialog->save();
    waitWrites(screen, 1);
    const QList<RecordedRequest> sent = backend.requestsTo("/chamconglsphep/u1");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].method, "PUT");
    // The whole body is compared, so an added field or a changed order fails too. Status and
    // approver are not part of an edit.
    EXPECT_EQ(sent[0].body,
        R"({"NgayBatDau":"2024-05-03T00:00:00.000","NgayKetThuc":"2024-05-03T00:00:00.000",)"
        R"("TruongHop":"Vắng sáng","GhiChu":"Ghi chú u1","GiaTriNgay":0.0})");
    // Refused: written locally all the same.
    EXPECT_EQ(nav->lastSnackBarText(), "Đã cập nhật cục bộ, không thể đồng bộ với máy chủ");
    const QVariantMap row = select("SELECT * FROM ChamCongVangNghiTca").value(0);
    EXPECT_EQ(row.value("TruongHop"), "Vắng sáng");
    EXPECT_EQ(row.value("GiaTriNgay").toDouble(), 0.0);
    // The fields an edit does not send keep their stored values in the local row.
    EXPECT_EQ(row.value("TrangThai"), "Chưa xem");
    EXPECT_EQ(row.value("NguoiDuyet"), "duyet.rd");
}

TEST_F(RequestScreenTest, OvertimeHoursReadWithADotOnly)
{
    const ChamCongVangNghiTcaModel r = screenRequest("t1", "nv.an", "duyet.rd", "Chưa xem",
        QDate(2024, 5, 6), QDate(2024, 5, 6), 8.0, "Tăng ca", "8");
    run(db().insertChamCongVangNghiTca(r));
    ChamCongRequestScreen *screen = openRequests(ChamCongScreenType::tangCa);
    ASSERT_EQ(screen->myRecords().size(), 1);
    ChamCongRequestDialog *dialog = openEdit(screen, r);
    auto *hours = dialog->findChild<QLineEdit *>("hoursField");
    ASSERT_NE(hours, nullptr);
    EXPECT_EQ(hours->text(), "8.0");
    // Overtime is typed as hours, so this form of the dialog has no day slider.
    EXPECT_EQ(dialog->findChild<QSlider *>(), nullptr);

    // A decimal comma does not count as a number: the save is refused and the dialog stays open
    // with the text to correct.
    hours->setText("7,5");
    dialog->save();
    EXPECT_EQ(nav->lastSnackBarText(), "Vui lòng nhập số giờ hợp lệ");
    EXPECT_EQ(topDialog(), dialog);
    // Spaces around the number are accepted when saving, though the field keeps them as typed.
    hours->setText(" 7.5 ");
    dialog->chooseCase(QStringLiteral("12")); // a case of hours leaves the field alone
    EXPECT_EQ(hours->text(), " 7.5 ");
    dialog->save();
    waitWrites(screen, 1);
    const QList<RecordedRequest> sent = backend.requestsTo("/chamconglsphep/t1");
    ASSERT_EQ(sent.size(), 1);
    // The case and the hours are independent: case "12" is sent next to a value of 7.5.
    EXPECT_TRUE(
        sent[0].body.endsWith(R"("TruongHop":"12","GhiChu":"Ghi chú t1","GiaTriNgay":7.5})"));
    EXPECT_EQ(screen->myRecords()[0].giaTriNgay, 7.5);
    EXPECT_EQ(nav->lastSnackBarText(), "Đã cập nhật báo tăng ca thành công");
}

TEST_F(RequestScreenTest, CardsAndTheirButtonsByStatusUidAndTab)
{
    const QDate d(2024, 5, 2);
    // Each row differs in what decides its place or buttons: status, uid, sender, approver, month
    // or kind. "s1" is sent and approved by the same user, "o1" is in April, and "v1" is of
    // another kind.
    QList<ChamCongVangNghiTcaModel> rows = {
        screenRequest("m1", "nv.an", "duyet.rd", "Chưa xem", d, QDate(2024, 5, 4), 0.5),
        screenRequest("m2", "nv.an", "duyet.rd", "Đồng ý", d, d, 1.0),
        screenRequest(nullptr, "nv.an", "duyet.rd", "Chưa xem", d, d, 1.0),
        screenRequest("a1", "nv.binh", "nv.an", "Chưa xem", d, d, std::nullopt),
        screenRequest("a2", "nv.binh", "nv.an", "", d, d, 1.0),
        screenRequest("s1", "nv.an", "nv.an", "Chưa xem", d, d, 1.0),
        screenRequest(
            "o1", "nv.an", "duyet.rd", "Chưa xem", QDate(2024, 4, 2), QDate(2024, 4, 2), 1.0),
        screenRequest("v1", "nv.an", "duyet.rd", "Chưa xem", d, d, 1.0, "Vắng", "Vắng sáng"),
    };
    for (const auto &r : rows)
        run(db().insertChamCongVangNghiTca(r));
    ChamCongRequestScreen *screen = openRequests(ChamCongScreenType::nghi);
    EXPECT_EQ(screen->availableUsers(), QStringList({ "nv.an", "nv.binh" }));

    // Own requests get buttons only while pending and only with a uid, so the approved "m2" and
    // the row without a uid have none. "o1" and "v1" are filtered out by month and kind.
    EXPECT_EQ(cardsIn(screen, false), QStringList({ "m1:Xóa,Sửa", "m2:", ":", "s1:Xóa,Sửa" }));
    // "s1" shows up here too, with the approver's buttons. The empty status of "a2" does not count
    // as pending, so it has no buttons and reads "Chưa xác định".
    EXPECT_EQ(cardsIn(screen, true), QStringList({ "a1:Từ chối,Đồng ý", "a2:", "s1:Từ chối,Đồng ý" }));
    RequestListModel *mine = screen->listModel(false);
    // The value is per day: 2 to 4 May is three days, and 3 x 0.5 gives 1.5.
    EXPECT_EQ(mine->index(0).data(RequestListModel::TotalRole).toString(), "Tổng: 1.5 ngày");
    EXPECT_EQ(mine->index(0).data(Qt::DisplayRole).toString(), "02/05/2024 - 04/05/2024");
    EXPECT_EQ(mine->index(0).data(RequestListModel::CaseRole).toString(), "Trường hợp: Nghỉ phép");
    EXPECT_EQ(screen->listModel(true)->index(1).data(RequestListModel::StatusRole).toString(),
        "Chưa xác định");

    // Details open with a tap, and grow the card; Enter closes it again.
    QListView *view = screen->listView(false);
    EXPECT_TRUE(view->isVisible());
    const int closedHeight = view->visualRect(mine->index(0)).height();
    EXPECT_FALSE(mine->isExpanded(0));
    tapCard(screen, false, 0);
    EXPECT_TRUE(mine->isExpanded(0));
    // The view lays its rows out again after the card has expanded, so events are handled before
    // the new height is read.
    QCoreApplication::processEvents();
    EXPECT_GT(view->visualRect(mine->index(0)).height(), closedHeight + 60);
    tapCard(screen, false, 2); // a card without buttons opens too
    EXPECT_TRUE(mine->isExpanded(2));
    savePng(&window(), "attendance_request_list.png");
    // Card 0 is still open although card 2 was opened after it. Return acts on the current row, so
    // that row is set first.
    view->setCurrentIndex(mine->index(0));
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_FALSE(mine->isExpanded(0));

    // Another employee empties the own list; "Tất cả" months shows April too.
    screen->selectUser(QStringLiteral("nv.binh"));
    // The opening load was the first and the change of user makes the second.
    EXPECT_TRUE(waitUntil([&] { return screen->loadsFinished() == 2 && !screen->isLoading(); }));
    EXPECT_TRUE(screen->myRecords().isEmpty());
    EXPECT_EQ(screen->approvalRecords().size(), 2);
    auto *myPage = screen->findChild<QStackedWidget *>("myList");
    ASSERT_NE(myPage, nullptr);
    // The label is looked up inside the stack's current page, so it is found only if the empty
    // page is the one shown.
    ASSERT_NE(myPage->currentWidget()->findChild<QLabel *>("emptyText"), nullptr);
    EXPECT_EQ(myPage->currentWidget()->findChild<QLabel *>("emptyText")->text(),
        "Bạn chưa có báo nghỉ nào");
    screen->selectUser(std::nullopt);
    screen->selectMonth(std::nullopt);
    // Clearing the user and clearing the month each start a load, which brings the total from 2 to
    // 4.
    EXPECT_TRUE(waitUntil([&] { return screen->loadsFinished() == 4 && !screen->isLoading(); }));
    // The five are "m1", "m2", the row without a uid, "s1" and now "o1" from April. "v1" stays
    // out, because the kind still filters.
    EXPECT_EQ(screen->myRecords().size(), 5);
}

TEST_F(RequestScreenTest, WritesReportTheBackendsAnswerAndAlwaysWriteLocally)
{
    ChamCongRequestScreen *screen = openRequests(ChamCongScreenType::vang);
    struct Case {
        int status; // 0: unreachable
        const char *message;
    };
    // The unreachable case stands last, since it points the settings away from the scripted
    // backend and nothing after it would arrive there.
    const Case cases[] = {
        { 200, "Đã tạo báo vắng mới thành công" },
        { 500, "Đã lưu cục bộ, không thể đồng bộ với máy chủ" },
        { 0, "Đã lưu cục bộ, không thể đồng bộ với máy chủ" },
    };
    int writes = 0;
    for (const Case &c : cases) {
        if (c.status == 0) {
            // The approver entry is given along with the new backend, so the screen's role still
            // has an approver in these settings.
            QJsonObject values { { "backend_url", "http://127.0.0.1:9" },
                { "client_signing_key", "k" },
                { "attendance_approvers", QJsonObject { { "VX-RD", "duyet.rd" } } } };
            useSettings(values);
        } else {
            backend.on("POST", "/chamconglsphep", Reply::json("{}", c.status));
        }
        // The minute is the number of writes so far, so the three requests are made at 9:00, 9:01
        // and 9:02.
        clock->set(QDateTime(AttendanceToday, QTime(9, writes)));
        run(screen->_saveNewEntry(QDate(2024, 5, 2), QDate(2024, 5, 2), "Vắng cả ngày", ""));
        // The counter goes up here and then serves as the expected number of rows: one more for
        // each case, whatever the server answered.
        waitWrites(screen, ++writes);
        EXPECT_EQ(nav->lastSnackBarText(), QString::fromUtf8(c.message)) << c.status;
        EXPECT_EQ(count("ChamCongVangNghiTca"), writes);
    }
    EXPECT_EQ(screen->myRecords().size(), 3);
    // The value comes from the case "Vắng cả ngày", a full day; the call itself passes none.
    EXPECT_EQ(select("SELECT GiaTriNgay FROM ChamCongVangNghiTca")
                  .value(0)
                  .value("GiaTriNgay")
                  .toDouble(),
        1.0);
}

TEST_F(RequestScreenTest, DecisionsAndDeletes)
{
    const QDate d(2024, 5, 2);
    run(db().insertChamCongVangNghiTca(
        screenRequest("a1", "nv.binh", "nv.an", "Chưa xem", d, d, 1.0)));
    run(db().insertChamCongVangNghiTca(
        screenRequest("a2", "nv.binh", "nv.an", "Chưa xem", d, d, 1.0)));
    run(db().insertChamCongVangNghiTca(
        screenRequest("m1", "nv.an", "duyet.rd", "Chưa xem", d, d, 1.0)));
    ChamCongRequestScreen *screen = openRequests(ChamCongScreenType::nghi);

    run(screen->_handleApproval("a1", true));
    waitWrites(screen, 1);
    EXPECT_EQ(nav->lastSnackBarText(), "Đã duyệt báo nghỉ và đồng bộ với máy chủ");
    run(screen->_handleApproval("a2", false));
    waitWrites(screen, 2);
    EXPECT_EQ(nav->lastSnackBarText(), "Đã từ chối báo nghỉ và đồng bộ với máy chủ");
    EXPECT_EQ(nav->lastSnackBarColor(), QColor(0xD3, 0x2F, 0x2F));
    // The pattern takes in "a1" and "a2", and the order of the result is the order in which the
    // decisions were sent.
    const QList<RecordedRequest> puts = backend.requestsTo("/chamconglsphep/a.");
    ASSERT_EQ(puts.size(), 2);
    // A decision sends the status alone, so the other fields of the request are not part of the
    // update.
    EXPECT_EQ(puts[0].body, R"({"TrangThai":"Đồng ý"})");
    EXPECT_EQ(puts[1].body, R"({"TrangThai":"Từ chối"})");
    EXPECT_EQ(select("SELECT TrangThai FROM ChamCongVangNghiTca WHERE UID = 'a2'")
                  .value(0)
                  .value("TrangThai"),
        "Từ chối");

    // The delete asks first: dismissed, then cancelled, nothing is sent.
    const QString m1 = QStringLiteral("m1");
    // An empty string stands for closing the question without a button; otherwise it is the object
    // name of the button to press.
    for (const char *answer : { "", "answerNo" }) {
        // Detached, because the handler waits for an answer that the test gives further down.
        vx::detach(screen->_handleDelete(m1));
        ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 1; }));
        QWidget *confirm = nav->widgetOf(nav->topRoute());
        if (*answer)
            confirm->findChild<QPushButton *>(QString::fromLatin1(answer))->click();
        else
            qobject_cast<QDialog *>(confirm)->reject();
        ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));
        // The asking task hears of the close through a queued call: let it end.
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(backend.requestsTo("/chamconglsphep/m1").isEmpty());
    EXPECT_EQ(count("ChamCongVangNghiTca"), 3);

    vx::detach(screen->_handleDelete(m1));
    ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 1; }));
    savePng(nav->widgetOf(nav->topRoute()), "attendance_request_delete.png");
    nav->widgetOf(nav->topRoute())->findChild<QPushButton *>("answerYes")->click();
    // Two decisions and this delete make three. The dismissed and the cancelled question must not
    // have counted as writes.
    waitWrites(screen, 3);
    const QList<RecordedRequest> deletes = backend.requestsTo("/chamconglsphep/m1");
    ASSERT_EQ(deletes.size(), 1);
    EXPECT_EQ(deletes[0].method, "DELETE");
    EXPECT_EQ(nav->lastSnackBarText(), "Đã xóa báo nghỉ và đồng bộ với máy chủ");
    EXPECT_EQ(count("ChamCongVangNghiTca"), 2);
    EXPECT_TRUE(screen->myRecords().isEmpty());
}

TEST_F(RequestScreenTest, TheRoleIsFetchedOnlyWhenNoneWasHandedDown)
{
    // The lookup is made to fail, so the second screen shows which role is used when the server
    // gives none.
    backend.on("GET", "/myrole/.*", Reply::text("", 404));
    ChamCongRequestScreen *given = openRequests(ChamCongScreenType::vang, QStringLiteral("VX-KS"));
    EXPECT_EQ(given->effectiveUserRole(), "VX-KS");
    // Checked before the second screen opens, since that one does send the request.
    EXPECT_TRUE(backend.requestsTo("/myrole/.*").isEmpty());

    // An empty role means that none was handed down, which makes the screen look it up.
    ChamCongRequestScreen *fetched = openRequests(ChamCongScreenType::vang, QString());
    // The role arrives on its own, apart from the list load that openRequests waits for. It is set
    // even though the server answers 404, and then reads VX-RD.
    EXPECT_TRUE(waitUntil([&] { return fetched->fetchedUserRole().has_value(); }));
    EXPECT_EQ(fetched->effectiveUserRole(), "VX-RD");
    EXPECT_EQ(backend.requestsTo("/myrole/nv.an").size(), 1);
    EXPECT_EQ(fetched->_determineApprover(fetched->effectiveUserRole()), "duyet.rd");
}

TEST_F(RequestScreenTest, AWriteUnderWayFinishesWhenItsScreenCloses)
{
    // The reply is held until the gate opens, which keeps the write unfinished while the screen is
    // closed.
    auto gate = std::make_shared<ReplyGate>();
    backend.on("POST", "/chamconglsphep", Reply::json("{}").heldBy(gate));
    ChamCongRequestScreen *screen = openRequests(ChamCongScreenType::nghi);
    const QDate day(2024, 5, 6);
    // The detached save goes on after the call returns. As named locals its arguments last until
    // the test ends, so references to them would stay valid.
    const QString truongHop = QStringLiteral("Nghỉ bù");
    const QString note;
    vx::detach(screen->_saveNewEntry(day, day, truongHop, note));
    // The request must have left before the screen closes; otherwise the test would not cover a
    // write that is under way.
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("/chamconglsphep").size() == 1; }));
    QPointer<ChamCongRequestScreen> watch(screen);
    nav->pop();
    // Carries out the pending deletion now, so the guarded pointer can prove that the screen is
    // gone before the reply is released.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(watch.isNull());
    gate->open();
    // waitWrites needs a living screen, so the row in the database is the sign that the write has
    // finished.
    EXPECT_TRUE(waitUntil([&] { return count("ChamCongVangNghiTca") == 1; }));
}

TEST_F(RequestScreenTest, TheListsHoldNoWidgetPerRow)
{
    const QDate d(2024, 5, 2);
    int inserted = 0;
    QList<int> widgets;
    // The numbers are totals, not batch sizes: "inserted" carries over, so the second round adds
    // 495 rows to the first 5.
    for (int rows : { 5, 500 }) {
        QList<ChamCongVangNghiTcaModel> batch;
        for (; inserted < rows; ++inserted) {
            // Kept in a variable, because constData points into it and the record is built from
            // that pointer. Odd numbers become own requests and even ones requests to approve, so
            // 5 rows split into 2 and 3.
            const QByteArray uid = QByteArray::number(inserted);
            batch.append(screenRequest(uid.constData(), inserted % 2 ? "nv.an" : "nv.binh",
                inserted % 2 ? "duyet.rd" : "nv.an", "Chưa xem", d, d, 1.0));
        }
        run(db().batchInsertChamCongVangNghiTca(batch));
        ChamCongRequestScreen *screen = openRequests(ChamCongScreenType::nghi);
        EXPECT_EQ(screen->listModel(false)->rowCount() + screen->listModel(true)->rowCount(), rows);
        // Both tabs are shown, expanded and painted before counting, so widgets made only at that
        // point would be counted too.
        for (int tab : { 0, 1 }) {
            screen->setCurrentTab(tab);
            tapCard(screen, tab == 1, 0);
            screen->listView(tab == 1)->repaint();
        }
        widgets << int(screen->findChildren<QWidget *>().size());
        nav->pop();
    }
    // A hundred times the rows must leave the number of widgets unchanged.
    EXPECT_EQ(widgets[0], widgets[1]);
}

TEST_F(RequestScreenTest, APaintedButtonDoesWhatItsButtonDidAndWritesOnce)
{
    const QDate d(2024, 5, 2);
    for (const auto &r : {
             screenRequest("m1", "nv.an", "duyet.rd", "Chưa xem", d, d, 1.0),
             screenRequest("a1", "nv.binh", "nv.an", "Chưa xem", d, d, 1.0),
             screenRequest("a2", "nv.binh", "nv.an", "Chưa xem", d, d, 1.0),
         })
        run(db().insertChamCongVangNghiTca(r));
    ChamCongRequestScreen *screen = openRequests(ChamCongScreenType::nghi);

    // "Sửa" opens the edit dialog of its card; nothing is written.
    tapCard(screen, false, 0);
    // Button 1 is the right one, "Sửa"; a click on button 0 would ask about deleting instead.
    QTest::mouseClick(screen->listView(false)->viewport(), Qt::LeftButton, {},
        buttonAt(screen, false, 0, 1));
    ASSERT_TRUE(waitUntil([&] { return topDialog() != nullptr; }));
    EXPECT_TRUE(topDialog()->isEdit());
    EXPECT_EQ(topDialog()->truongHop(), "Nghỉ phép");
    topDialog()->reject();
    ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));

    // The decisions, each double-clicked: one write apiece.
    struct Case {
        const char *uid;
        int which;
        const char *body, *state, *message;
    };
    const Case cases[] = {
        { "a1", 1, R"({"TrangThai":"Đồng ý"})", "Đồng ý", "Đã duyệt báo nghỉ và đồng bộ với máy chủ" },
        { "a2", 0, R"({"TrangThai":"Từ chối"})", "Từ chối",
            "Đã từ chối báo nghỉ và đồng bộ với máy chủ" },
    };
    int writes = 0;
    // The approval list has to be the current tab before its cards are measured and clicked.
    screen->setCurrentTab(1);
    for (const Case &c : cases) {
        const QString uid = QString::fromLatin1(c.uid);
        const int row = rowOf(screen, true, uid);
        ASSERT_GE(row, 0);
        tapCard(screen, true, row);
        if (writes == 0)
            savePng(&window(), "attendance_request_approval.png");
        const QPoint at = buttonAt(screen, true, row, c.which);
        QWidget *viewport = screen->listView(true)->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
        // Follows the single click at once on the same point, so the button gets further presses
        // that must not start a second write.
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
        waitWrites(screen, ++writes);
        // Gives a surplus write time to arrive; without the pause the size check could pass too
        // early.
        QTest::qWait(50);
        const QList<RecordedRequest> sent = backend.requestsTo("/chamconglsphep/" + uid);
        ASSERT_EQ(sent.size(), 1) << c.uid;
        EXPECT_EQ(sent[0].method, "PUT");
        EXPECT_EQ(sent[0].body, QByteArray(c.body));
        EXPECT_EQ(nav->lastSnackBarText(), QString::fromUtf8(c.message));
        EXPECT_EQ(select("SELECT TrangThai FROM ChamCongVangNghiTca WHERE UID = '" + uid + "'")
                      .value(0)
                      .value("TrangThai"),
            QString::fromUtf8(c.state));
    }
    // Once decided, the cards stay in the list but lose their buttons.
    EXPECT_EQ(cardsIn(screen, true), QStringList({ "a1:", "a2:" }));

    // "Xóa", double-clicked: one question, and one delete once it is answered.
    screen->setCurrentTab(0);
    tapCard(screen, false, 0);
    QWidget *viewport = screen->listView(false)->viewport();
    const QPoint del = buttonAt(screen, false, 0, 0);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, del);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, del);
    ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 1; }));
    // Leaves time for a second question to open, since the wait above ends as soon as there is
    // one.
    QTest::qWait(50);
    EXPECT_EQ(nav->dialogCount(), 1);
    nav->widgetOf(nav->topRoute())->findChild<QPushButton *>("answerYes")->click();
    waitWrites(screen, ++writes);
    QTest::qWait(50);
    const QList<RecordedRequest> deletes = backend.requestsTo("/chamconglsphep/m1");
    ASSERT_EQ(deletes.size(), 1);
    EXPECT_EQ(deletes[0].method, "DELETE");
    EXPECT_EQ(count("ChamCongVangNghiTca"), 2);
    EXPECT_TRUE(cardsIn(screen, false).isEmpty());
}

// A request made while another request's write runs is stored and sent, not
// dropped after its dialog has closed: "+ Mới" opens while a decision is
// being sent, and is held from its press through the dialog to the end of
// the write the dialog hands over.
TEST_F(RequestScreenTest, ARequestSavedWhileAnotherWriteRunsIsStoredAndSent)
{
    const QDate d(2024, 5, 2);
    run(db().insertChamCongVangNghiTca(
        screenRequest("a1", "nv.binh", "nv.an", "Chưa xem", d, d, 1.0)));
    // Two separate gates hold the decision and the new request, so both writes are under way
    // together.
    auto decision = std::make_shared<ReplyGate>();
    auto creation = std::make_shared<ReplyGate>();
    backend.on("PUT", "/chamconglsphep/.*", Reply::json(R"({"ok":true})").heldBy(decision));
    backend.on("POST", "/chamconglsphep", Reply::json(R"({"ok":true})").heldBy(creation));
    ChamCongRequestScreen *screen = openRequests(ChamCongScreenType::nghi);

    screen->setCurrentTab(1);
    tapCard(screen, true, 0);
    QTest::mouseClick(
        screen->listView(true)->viewport(), Qt::LeftButton, {}, buttonAt(screen, true, 0, 1));
    // From here the decision waits at the server, and its write lasts until the gate opens near
    // the end.
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("/chamconglsphep/a1").size() == 1; }));

    auto *add = screen->findChild<QPushButton *>("newButton");
    ASSERT_TRUE(add->isEnabled());
    vx::test::windowClick(add);
    ASSERT_TRUE(waitUntil([&] { return topDialog() != nullptr; }));
    ChamCongRequestDialog *dialog = topDialog();
    EXPECT_FALSE(add->isEnabled());
    // Queued before the start line is pressed, because the picker hook answers at once.
    answers = { QDate(2024, 5, 20) };
    vx::test::windowClick(dialog->findChild<QPushButton *>("startLine"));
    // Only the start is picked. The end date follows it, so its arrival shows that the pick has
    // been taken over.
    ASSERT_TRUE(waitUntil([&] { return dialog->endDate() == QDate(2024, 5, 20); }));
    dialog->chooseCase(QStringLiteral("Nghỉ ốm"));
    vx::test::windowClick(dialog->findChild<QPushButton *>("saveButton"));
    ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));

    // The path has to match as a whole, so the decision already sent to "a1" is not counted here.
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("/chamconglsphep").size() == 1; }));
    EXPECT_FALSE(add->isEnabled()) << "held until the write it opened has ended";
    savePng(&window(), "attendance_request_new_held.png");
    // A press on the disabled button must not open a second dialog.
    vx::test::windowClick(add);
    QCoreApplication::processEvents();
    EXPECT_EQ(nav->dialogCount(), 0);
    creation->open();
    decision->open();
    // The decision and the new request both count, and the button is free again only after its own
    // write has ended.
    waitWrites(screen, 2);
    EXPECT_TRUE(add->isEnabled());
    EXPECT_EQ(backend.requestsTo("/chamconglsphep").size(), 1);
    EXPECT_EQ(attendanceMap(backend.requestsTo("/chamconglsphep")[0].body).value("TruongHop"),
        "Nghỉ ốm");
    // The new row is found by its sender, as the test does not set its uid; the other row belongs
    // to "nv.binh".
    EXPECT_EQ(select("SELECT TruongHop FROM ChamCongVangNghiTca WHERE NguoiDung = 'nv.an'")
                  .value(0)
                  .value("TruongHop"),
        "Nghỉ ốm");
    EXPECT_EQ(select("SELECT TrangThai FROM ChamCongVangNghiTca WHERE UID = 'a1'")
                  .value(0)
                  .value("TrangThai"),
        "Đồng ý");
}
