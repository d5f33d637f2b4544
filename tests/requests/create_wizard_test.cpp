/*
 * Drives the request wizard from place and inspectors, through the schedule and its confirmation
 * dialog, to the details and the send, and checks what the user sees on the way. The fixture pins
 * the time zone and clock, fills the account table and opens the screen; the tests then call the
 * screen's handlers or click its widgets and read back entries, snack bars, dialogs and recorded
 * backend requests. A step is left only when its own checks pass, so the calls have to follow the
 * order of the steps. Dialog waits, replies and deletions finish through the event loop, which is
 * why the tests pump it before they look at the result.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

#include "data/db_helper.h"
#include "projects/card_list.h"
#include "projects/requests/projectmanagement4moi.h"
#include "requests_fixture.h"
#include "support/double_click.h"
#include "ui/barrier_dialog.h"
#include "ui/busy_ring.h"
#include "ui/multi_select_dialog.h"
#include "support/whole_texts.h"

namespace vx::test {
namespace {

using requests::CreateWorkRequestScreen;

BriskoTaiKhoanModel wizardAccount(const char *name, const char *kind, const char *place,
    const char *address, const char *active = "Active")
{
    BriskoTaiKhoanModel a;
    a.taiKhoan = QString::fromUtf8(name);
    a.phanLoai = QString::fromUtf8(kind);
    a.diaDiem = QString::fromUtf8(place);
    // An empty address leaves diaChi unassigned instead of storing an empty string, so a row can
    // stand for a place whose address is not known.
    if (*address)
        a.diaChi = QString::fromUtf8(address);
    a.dinhVi = QStringLiteral("12.2,109.1");
    // The account's state travels in `admin`. "Locked" here is what keeps an otherwise fitting
    // inspector out of the eligible list.
    a.admin = QString::fromUtf8(active);
    return a;
}

// The seeded rows give "Sảnh E" a technician, two usable inspectors and a locked one, and "Cầu 13"
// a single inspector without an address. Expected names, places and addresses in the tests all
// rest on these rows and their order.
class CreateWizardTest : public RequestsTest {
protected:
    void SetUp() override
    {
        // The zone comes first, because local times built later are read in it; tzset() makes the
        // C library take up the changed variable. At seven hours ahead of UTC, early morning local
        // time still belongs to the previous UTC day.
        qputenv("TZ", "Asia/Ho_Chi_Minh");
        tzset();
        RequestsTest::SetUp();
        // 06:59 local on 15 May = 23:59 UTC on 14 May.
        clock->set(QDateTime(QDate(2024, 5, 15), QTime(6, 59)));
        signInAs(QStringLiteral("dichvu4"));
        // Each row tests one rule: kt1 has the wrong kind but the first address, nt2 another
        // accepted kind, nt3 a locked state and nt4 another place.
        for (const auto &a : { wizardAccount("kt1", "Kỹ thuật", "Sảnh E", "1 Đường A"),
                 wizardAccount("nt1", "Nghiệm thu", "Sảnh E", "9 Đường B"),
                 wizardAccount("nt2", "Trưởng nghiệm thu", "Sảnh E", ""),
                 wizardAccount("nt3", "Nghiệm thu", "Sảnh E", "", "Locked"),
                 wizardAccount("nt4", "Nghiệm thu", "Cầu 13", "") })
            await(db().insertBriskoTaiKhoan(a));
        screen = new CreateWorkRequestScreen;
        // A plain widget serves as the home route, so that the wizard has something beneath it
        // when it closes after a successful send.
        showHome(new QWidget);
        nav->push(screen);
        await(screen->open());
    }
    void TearDown() override
    {
        // The base fixture is taken down while the zone is still set. Only then is TZ dropped and
        // reread, so that later tests in this process do not inherit it.
        RequestsTest::TearDown();
        qunsetenv("TZ");
        tzset();
    }
    // QPointer turns null when the widget is destroyed, so a test may still ask about the screen
    // after it has closed itself.
    QPointer<CreateWorkRequestScreen> screen;

    // Looks through the whole window and skips hidden dialogs, so one that was closed but not yet
    // deleted is not taken for the current one. Gives null when none is open; callers assert on
    // that before clicking.
    ui::BarrierDialog *shownConfirmation()
    {
        for (auto *d : window().findChildren<ui::BarrierDialog *>(QStringLiteral("ConfirmationDialog")))
            if (d->isVisible())
                return d;
        return nullptr;
    }

    // Location, inspector and a day tomorrow, then through the confirmation to the last step.
    void reachDetails(const char *location)
    {
        // The place goes first because choosing one clears the ticked inspectors; the other order
        // would leave step 0 without an inspector.
        screen->_onLocationSelected(QString::fromUtf8(location));
        screen->_toggleUserSelection(screen->eligibleInspectors().first());
        screen->continueStep();
        // Days are handed over as midnight UTC, the form the schedule tests use too. 16 May lies
        // after the fixture's clock, so the check on past days lets it through.
        const QDateTime tomorrow(QDate(2024, 5, 16), QTime(0, 0), Qt::UTC);
        screen->_onDaySelected(tomorrow, tomorrow);
        screen->continueStep();
        ui::BarrierDialog *dialog = shownConfirmation();
        // A failed ASSERT returns from this helper only; the calling test carries on after it.
        ASSERT_NE(dialog, nullptr);
        click(dialog->findChild<QPushButton *>(QStringLiteral("confirmGo")));
        ASSERT_EQ(screen->currentStep(), 2);
        screen->findChild<QPlainTextEdit *>(QStringLiteral("descriptionEdit"))
            ->setPlainText(QStringLiteral("Lau kính"));
        screen->findChild<QLineEdit *>(QStringLiteral("areaEdit"))->setText(QStringLiteral("Tầng 1"));
        screen->findChild<QLineEdit *>(QStringLiteral("requirementEdit"))
            ->setText(QStringLiteral("Sạch"));
    }
};

// Compares the full text and asks for visibility, which in Qt depends on the parents too, so a
// message on a step that is not showing does not count.
bool wizardErrorShown(QWidget *screen, const QString &text)
{
    for (QLabel *l : screen->findChildren<QLabel *>())
        if (l->text() == text && l->isVisible())
            return true;
    return false;
}

TEST_F(CreateWizardTest, LocationsInspectorsAndAddress)
{
    // Four accounts share "Sảnh E" but it is listed once, and "Cầu 13" comes first although its
    // row was inserted last.
    EXPECT_EQ(screen->locationOptions(), (QStringList { "Cầu 13", "Sảnh E" }));
    screen->_onLocationSelected(QStringLiteral("Sảnh E"));
    QStringList names;
    for (const auto &a : screen->eligibleInspectors())
        names << *a.taiKhoan;
    // kt1 falls out by kind, nt3 by its locked state and nt4 by place.
    EXPECT_EQ(names, (QStringList { "nt1", "nt2" }));
    // The address comes from kt1, the first row of the place, although that account is no
    // inspector.
    EXPECT_EQ(screen->entries().address, QStringLiteral("1 Đường A"));
    // No address at the new place: the old one stays.
    screen->_onLocationSelected(QStringLiteral("Cầu 13"));
    EXPECT_EQ(screen->entries().address, QStringLiteral("1 Đường A"));
    EXPECT_TRUE(screen->entries().inspectors.isEmpty());
}

TEST_F(CreateWizardTest, ScheduleRulesAndStepChecks)
{
    // Nothing has been chosen yet, so the first step refuses to move on and says what it needs.
    screen->continueStep();
    EXPECT_EQ(
        nav->lastSnackBarText(), QStringLiteral("Vui lòng chọn địa điểm và người nghiệm thu"));
    screen->_onLocationSelected(QStringLiteral("Sảnh E"));
    screen->_toggleUserSelection(screen->eligibleInspectors().first());
    screen->continueStep();
    ASSERT_EQ(screen->currentStep(), 1);

    // Midnight UTC on 15 May is 07:00 local time. At 07:01 the chosen start is one minute in the
    // past and is refused; at 06:59 it is one minute ahead and is accepted.
    const QDateTime today(QDate(2024, 5, 15), QTime(0, 0), Qt::UTC);
    screen->_onDaySelected(today, today);
    clock->set(QDateTime(QDate(2024, 5, 15), QTime(7, 1)));
    screen->continueStep();
    EXPECT_EQ(
        nav->lastSnackBarText(), QStringLiteral("Ngày bắt đầu không thể trước ngày hiện tại"));
    // The refusal comes before the confirmation is built, so no dialog may be open here.
    EXPECT_EQ(nav->dialogCount(), 0);
    clock->set(QDateTime(QDate(2024, 5, 15), QTime(6, 59)));
    screen->continueStep();
    EXPECT_EQ(nav->dialogCount(), 1);
    // Closes the confirmation without agreeing to it, so the wizard stays on the schedule step for
    // the next checks.
    nav->pop();

    screen->setRepetition(requests::ManyTimesRepetition);
    // With many days allowed, each tap adds a day or takes it out again. The taps are 18 May, 16
    // May, 20 May and 20 May, which leaves 16 and 18 May, kept in date order and not in tap order.
    const QDateTime later = today.addDays(3);
    screen->_onDaySelected(later, later);
    screen->_onDaySelected(today.addDays(1), today);
    screen->_onDaySelected(later.addDays(2), later);
    screen->_onDaySelected(later.addDays(2), later); // tapped again: removed
    EXPECT_EQ(screen->entries().chosenDays, (QList<QDateTime> { today.addDays(1), later }));
    // The end follows the last day still chosen, 18 May, and not the removed 20 May.
    EXPECT_EQ(screen->entries().endDay, later);
    screen->findChild<QAbstractButton *>(QStringLiteral("workers3"))->click();
    // Two days times three workers make six jobs.
    EXPECT_EQ(screen->jobCount(), 6);

    // Going back to a single day keeps the earliest chosen one, 16 May, as both start and end.
    screen->setRepetition(requests::OneTimeRepetition);
    EXPECT_EQ(screen->entries().startDay, today.addDays(1));
    EXPECT_EQ(screen->entries().endDay, today.addDays(1));
}

TEST_F(CreateWizardTest, DescriptionMatchingVolumeAndFailedSend)
{
    screen->_toggleCustomDescription();
    // Typing "thang" in lower case is enough to find "TVS Thang bộ", and the hint then counts the
    // areas known for it.
    screen->findChild<QPlainTextEdit *>(QStringLiteral("descriptionEdit"))
        ->setPlainText(QStringLiteral("thang"));
    EXPECT_EQ(screen->findChild<QLabel *>(QStringLiteral("areaHint"))->text(),
        QStringLiteral("Có 10 khu vực gợi ý cho \"TVS Thang bộ\""));

    screen->_onLocationSelected(QStringLiteral("Sảnh E"));
    screen->_toggleUserSelection(screen->eligibleInspectors().first());
    screen->findChild<QLineEdit *>(QStringLiteral("areaEdit"))->setText(QStringLiteral("Tầng 1"));
    screen->findChild<QLineEdit *>(QStringLiteral("requirementEdit"))
        ->setText(QStringLiteral("Sạch"));
    auto *volume = screen->findChild<QLineEdit *>(QStringLiteral("volumeEdit"));
    // A fraction is refused as a volume, and the refusal happens before anything goes to the
    // backend.
    volume->setText(QStringLiteral("2.5"));
    await(screen->_submitWorkRequest());
    EXPECT_EQ(backend.count(), 0);
    auto errors = screen->findChildren<QLabel *>();
    bool shown = false;
    for (QLabel *l : errors)
        shown = shown || l->text() == QStringLiteral("Vui lòng nhập số");
    EXPECT_TRUE(shown);

    // A minus sign and surrounding spaces pass the number check. The entry keeps the text as
    // typed, spaces included, as the last check on it shows.
    volume->setText(QStringLiteral(" -5 "));
    backend.on("POST", "/cleanyeucaumoi/", Reply::text("bận", 503));
    // The id is noted before the send so that the retry can be shown to reuse it. A new id would
    // turn one request, sent twice, into two.
    const QString id = screen->requestId();
    await(screen->_submitWorkRequest());
    EXPECT_EQ(backend.requestsTo("/cleanyeucaumoi/").size(), 1);
    // The body of the reply ends the line, and the snack bar puts its own prefix before the whole
    // of it.
    EXPECT_EQ(screen->errorLine(), QStringLiteral("Lỗi khi gửi yêu cầu: Lỗi khi gửi yêu cầu: bận"));
    EXPECT_EQ(nav->lastSnackBarText(), QStringLiteral("Lỗi: ") + screen->errorLine());
    EXPECT_EQ(screen->requestId(), id);
    EXPECT_EQ(screen->entries().volume, QStringLiteral(" -5 "));

    // These replies take over for the second try. The request itself goes through while its job is
    // refused, which still counts as created: the user is told how many jobs failed and the wizard
    // closes.
    backend.on("POST", "/cleanyeucaumoi/", Reply::text("ok"));
    backend.on("POST", "/cleancongviecmoi/", Reply::text("no", 500));
    await(screen->_submitWorkRequest());
    EXPECT_TRUE(backend.requestsTo("/cleanyeucaumoi/").last().body.contains(id.toUtf8()));
    EXPECT_EQ(
        nav->lastSnackBarText(), QStringLiteral("Đã tạo yêu cầu, 1 công việc bị máy chủ từ chối"));
    QCoreApplication::processEvents();
    // Depending on whether the deletion has run, the screen is either gone or merely off its
    // route; both mean it closed.
    EXPECT_TRUE(screen.isNull() || nav->routeOf(screen).isNull());
}

TEST_F(CreateWizardTest, BothDialogsCloseOnATapOutside)
{
    screen->_onLocationSelected(QStringLiteral("Sảnh E"));
    screen->_toggleUserSelection(screen->eligibleInspectors().first());
    screen->continueStep();
    const QDateTime tomorrow(QDate(2024, 5, 16), QTime(0, 0), Qt::UTC);
    screen->_onDaySelected(tomorrow, tomorrow);
    screen->continueStep();
    ui::BarrierDialog *confirm = shownConfirmation();
    ASSERT_NE(confirm, nullptr);
    ASSERT_TRUE(confirm->barrier());
    // A point near the corner of the barrier lies outside the dialog's own panel.
    QTest::mouseClick(confirm->barrier(), Qt::LeftButton, {}, QPoint(3, 3));
    // The dialog's wait resumes from the event loop: let it end before the next dialog.
    QCoreApplication::processEvents();
    ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));
    // Dismissing the dialog is not agreement, so the schedule step stays current.
    EXPECT_EQ(screen->currentStep(), 1);

    screen->continueStep();
    confirm = shownConfirmation();
    ASSERT_NE(confirm, nullptr);
    // Every label of the summary whole ("Số người thực hiện:", "Số công việc sẽ tạo:").
    ASSERT_TRUE(QTest::qWaitForWindowExposed(confirm));
    EXPECT_EQ(vx::test::cutLabels(confirm), QStringList());
    click(confirm->findChild<QPushButton *>(QStringLiteral("confirmGo")));
    ASSERT_EQ(screen->currentStep(), 2);
    click(screen->findChild<QPushButton *>(QStringLiteral("equipment0")));
    ui::MultiSelectDialog *pick = nullptr;
    // The lookup runs inside the wait and stores its find in `pick`, so the pointer is set as soon
    // as the wait succeeds.
    ASSERT_TRUE(waitUntil([&] { return (pick = window().findChild<ui::MultiSelectDialog *>()); }));
    pick->optionBox(QStringLiteral("Máy hút bụi"))->click();
    EXPECT_EQ(pick->choice(), QStringList { QStringLiteral("Máy hút bụi") });
    // The option is ticked inside the dialog at this point, but a tap outside discards it: the
    // screen's list of machines has to stay empty.
    QTest::mouseClick(pick->barrier(), Qt::LeftButton, {}, QPoint(3, 3));
    QCoreApplication::processEvents();
    ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));
    EXPECT_TRUE(screen->entries().machines.isEmpty());
}

TEST_F(CreateWizardTest, TheSubmitButtonStaysDisabledWithItsRingWhileSending)
{
    reachDetails("Sảnh E");
    // Shared with the reply handler, which has to run on another thread: its sleep would otherwise
    // hold up the event loop that this test needs to reach the release.
    std::atomic<bool> release { false };
    backend.on("POST", "/cleanyeucaumoi/", [&](const RecordedRequest &) {
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return Reply::text("ok");
    });
    backend.on("POST", "/cleancongviecmoi/", Reply::text("ok"));
    bool done = false;
    // The task is started without awaiting it, since it cannot finish before `release` is set
    // further down. Awaiting it here would never return.
    QCoro::connect(screen->_submitWorkRequest(), nav.data(), [&] { done = true; });
    // Once the backend has recorded the request, the send is under way and held there, so the busy
    // look of the button can be checked without a race.
    ASSERT_TRUE(waitUntil([&] { return !backend.requestsTo("/cleanyeucaumoi/").isEmpty(); }));
    auto *submit = screen->findChild<QPushButton *>(QStringLiteral("continue2"));
    ASSERT_NE(submit, nullptr);
    EXPECT_TRUE(submit->isVisible());
    EXPECT_FALSE(submit->isEnabled());
    auto *ring = submit->findChild<ui::BusyRing *>();
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->isVisible());
    auto *sending = submit->findChild<QLabel *>(QStringLiteral("submitBusyText"));
    ASSERT_NE(sending, nullptr);
    EXPECT_TRUE(sending->isVisible());
    EXPECT_EQ(sending->text(), QStringLiteral("Đang gửi..."));
    EXPECT_GE(submit->width(), sending->width() + ring->width());
    QCoreApplication::processEvents();
    // The picture takes in a margin around the button, wider on the right, so that content running
    // over its edge would be seen.
    submit->parentWidget()
        ->grab(submit->geometry().adjusted(-40, -12, 160, 12))
        .save(QStringLiteral(VX_BINARY_DIR "/requests_wizard_sending.png"));
    // The handler refers to `release` on this stack frame, so it is let go and waited for before
    // the test returns.
    release = true;
    ASSERT_TRUE(waitUntil([&] { return done; }));
}

TEST_F(CreateWizardTest, AMissingAddressIsToldOnTheLastStepAndMarkedOnTheFirst)
{
    // The first account of "Cầu 13" has no address, and none was typed.
    reachDetails("Cầu 13");
    await(screen->_submitWorkRequest());
    EXPECT_EQ(backend.count(), 0);
    EXPECT_EQ(nav->lastSnackBarText(), QStringLiteral("Vui lòng nhập địa chỉ"));
    // Only a field of the first step is missing, so the wizard goes back there, where the user can
    // fill it in.
    EXPECT_EQ(screen->currentStep(), 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(wizardErrorShown(screen, QStringLiteral("Vui lòng nhập địa chỉ")));

    // With a field of the last step also missing, the user stays there and hears of both.
    screen->continueStep();
    screen->continueStep();
    ui::BarrierDialog *confirm = shownConfirmation();
    ASSERT_NE(confirm, nullptr);
    click(confirm->findChild<QPushButton *>(QStringLiteral("confirmGo")));
    screen->findChild<QLineEdit *>(QStringLiteral("areaEdit"))->clear();
    await(screen->_submitWorkRequest());
    EXPECT_EQ(screen->currentStep(), 2);
    // The snack bar speaks for the step out of sight, while the label marks the empty field on
    // this one.
    EXPECT_EQ(nav->lastSnackBarText(), QStringLiteral("Vui lòng nhập địa chỉ"));
    EXPECT_TRUE(wizardErrorShown(screen, QStringLiteral("Vui lòng nhập khu vực thực hiện")));
    EXPECT_EQ(backend.count(), 0);
}

// The inspectors of a place are painted rows: as many widgets for five as for
// five hundred; a tap ticks or unticks once (a double click too), Space and
// Enter do the same on the current row, and a name is drawn as typed.
TEST_F(CreateWizardTest, TheInspectorListHoldsNoWidgetPerRowAndATapTicksOnce)
{
    QList<qsizetype> widgets;
    for (const int count : { 5, 500 }) {
        // Each round has a place of its own, "Kho 5" or "Kho 500", so its list holds exactly the
        // rows of that round.
        const QByteArray place = "Kho " + QByteArray::number(count);
        for (int i = 0; i < count; ++i) {
            // The first name carries markup, to show that it is drawn as plain text.
            const QByteArray name = i == 0 ? QByteArray("<b>gs0</b>") : "gs" + QByteArray::number(i);
            await(db().insertBriskoTaiKhoan(wizardAccount(name.constData(), "Nghiệm thu", place.constData(), "")));
        }
        QPointer<CreateWorkRequestScreen> wizard = new CreateWorkRequestScreen;
        nav->push(wizard);
        await(wizard->open());
        wizard->_onLocationSelected(QString::fromUtf8(place));
        QCoreApplication::processEvents();
        // Replaced widgets wait in the queue as deferred deletions, which processEvents() alone
        // may leave there. They are flushed so that the count holds live widgets only.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        widgets << wizard->findChildren<QWidget *>().size();
        if (count == 5)
            wizard->grab().save(QStringLiteral("/tmp/h2/wizard_inspectors.png"));
        auto *list = wizard->findChild<projects::PaintedRowsView *>(QStringLiteral("inspectorList"));
        ASSERT_TRUE(list);
        ASSERT_EQ(list->rowCount(), count);
        if (count == 5) {
            EXPECT_EQ(list->rowText(0), "<b>gs0</b>\nNghiệm thu\n☐");
            // Were both presses of the double click to toggle, row 1 would end up unticked again.
            doubleClick(list->viewport(), list->rowRect(1).center());
            EXPECT_EQ(wizard->entries().inspectors, QStringList { "gs1" });
            EXPECT_EQ(list->rowText(1), "gs1\nNghiệm thu\n☑");
            // The first click ticks row 0 and the second unticks row 1, which leaves the marked-up
            // name alone.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(0).center());
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(1).center());
            EXPECT_EQ(wizard->entries().inspectors, QStringList { "<b>gs0</b>" });
            list->setFocus();
            list->setCurrentIndex(list->model()->index(3, 0));
            // Three keys on row 3 tick, untick and tick again, so gs3 ends up chosen.
            QTest::keyClick(list, Qt::Key_Space);
            QTest::keyClick(list, Qt::Key_Return);
            QTest::keyClick(list, Qt::Key_Return);
            EXPECT_EQ(wizard->entries().inspectors, (QStringList { "<b>gs0</b>", "gs3" }));
            wizard->grab().save(QStringLiteral("/tmp/h2/wizard_inspectors_ticked.png"));
            // Choosing a place again starts with no one ticked.
            wizard->_onLocationSelected(QStringLiteral("Sảnh E"));
            wizard->_onLocationSelected(QStringLiteral("Kho 5"));
            EXPECT_TRUE(wizard->entries().inspectors.isEmpty());
            EXPECT_EQ(list->rowText(3), "gs3\nNghiệm thu\n☐");
        }
        nav->pop();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(widgets[0], widgets[1]);
}

TEST_F(CreateWizardTest, APlaceWithoutInspectorsSaysSoAndTakesNoTap)
{
    // A technician makes the place appear in the list without giving it an inspector.
    await(db().insertBriskoTaiKhoan(wizardAccount("kt9", "Kỹ thuật", "Kho trống", "")));
    // The screen was opened before this row existed, so it is opened again to read it.
    await(screen->open());
    screen->_onLocationSelected(QStringLiteral("Kho trống"));
    QCoreApplication::processEvents();
    screen->grab().save(QStringLiteral("/tmp/h2/wizard_no_inspectors.png"));
    auto *list = screen->findChild<projects::PaintedRowsView *>(QStringLiteral("inspectorList"));
    ASSERT_TRUE(list);
    // The message is itself a row of the list, hence a count of one and not zero. Mouse and
    // keyboard can both reach it, and neither may turn it into an inspector.
    ASSERT_EQ(list->rowCount(), 1);
    EXPECT_EQ(list->rowText(0), QStringLiteral("Không có người dùng phù hợp ở địa điểm này"));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(0).center());
    list->setFocus();
    list->setCurrentIndex(list->model()->index(0, 0));
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_TRUE(screen->entries().inspectors.isEmpty());
}

} // namespace
} // namespace vx::test
