#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include "core/navigator.h"
#include "projects/planning/machine_catalogue.h"
#include "projects/planning/projectmachineorder.h"
#include "support/cancelled_release.h"
#include "support/test_env.h"
#include "ui/date_picker.h"

using namespace vx::test;

namespace {

// The clock stands at 4 March 2026, so the form's default day, tomorrow, is the 5th. Clock, delay,
// picker override and root navigator are shared settings outside the fixture, so TearDown has to
// undo them for the next test.
class MachineOrderTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        clock = std::make_shared<FixedClock>(QDateTime(QDate(2026, 3, 4), QTime(10, 0)));
        vx::Clock::setCurrent(clock);
        vx::Delay::setCurrent(std::make_shared<vx::ScaledDelay>(100));
    }
    // The order matters. The picker override goes first because it may refer to locals of a
    // finished test. The navigator, and the form in it, is deleted while the test clock and delay
    // are still in place; these are reset only afterwards.
    void TearDown() override
    {
        vx::ui::DatePickerDialog::setOverride({});
        vx::Navigator::setRoot(nullptr);
        delete nav.data();
        QCoreApplication::processEvents();
        vx::Delay::setCurrent(nullptr);
        vx::Clock::setCurrent(nullptr);
        AppTest::TearDown();
    }
    // The form is busy right after it is pushed, so this waits until it is ready. The navigator
    // starts with a plain home widget, which makes the form the second entry in the stack.
    ProjectMachineOrder *open()
    {
        nav = new vx::Navigator(new QWidget);
        window().setCentralWidget(nav);
        window().resize(420, 800);
        auto *form = new ProjectMachineOrder(QStringLiteral("Tất cả"));
        route = nav->push(form);
        EXPECT_TRUE(form->isBusy());
        EXPECT_TRUE(waitUntil([form] { return !form->isBusy(); }));
        return form;
    }
    // For each machine, the free count plus the quantities booked in the lines must equal the
    // catalogue's count. With three of the first machine booked, 0 + 3 = 3; after the line is
    // deleted, 3 + 0 = 3. Machines are matched by position, so the form must keep the catalogue's
    // order.
    static void expectInvariant(const ProjectMachineOrder *form)
    {
        const auto catalogue = vx::machines::machineCatalogue();
        for (int i = 0; i < catalogue.size(); ++i) {
            int booked = 0;
            for (const auto &line : form->lines())
                if (line.id == catalogue[i].id)
                    booked += line.quantity;
            EXPECT_EQ(form->machines()[i].available + booked, catalogue[i].available)
                << catalogue[i].name.toStdString();
        }
    }

    std::shared_ptr<FixedClock> clock;
    // Guarded because the window takes the navigator as its central widget and could delete it
    // first; deleting a null pointer in TearDown does no harm.
    QPointer<vx::Navigator> nav;
    vx::RouteHandle route;
};

} // namespace

TEST_F(MachineOrderTest, AddingAndRemovingKeepTheCountsWhole)
{
    ProjectMachineOrder *form = open();
    QStringList names;
    for (const auto &m : form->machines())
        names << m.name;
    EXPECT_EQ(names,
        QStringList({ "Máy cắt cỏ công nghiệp", "Máy thổi lá cầm tay", "Máy phun rửa áp lực",
            "Máy hút bụi công nghiệp", "Máy đánh bóng sàn" }));
    // Tomorrow by the fixed clock, written without leading zeros.
    EXPECT_EQ(form->dayOfUse(), "5/3/2026");
    EXPECT_TRUE(form->shownTexts().contains("Chưa có máy móc nào được chọn"));
    EXPECT_TRUE(form->shownTexts().contains("Máy móc đã chọn (0)"));
    EXPECT_TRUE(form->shownTexts().contains("Đặt máy móc cho bộ phận: Tất cả"));
    EXPECT_TRUE(form->orderButton()->isHidden());
    EXPECT_TRUE(form->floatingButton()->isHidden());

    // Nothing to book: refused with a notice, no dialog.
    EXPECT_EQ(form->submitOrder(), nullptr);
    EXPECT_EQ(nav->lastSnackBarText(), "Vui lòng chọn ít nhất một máy móc");

    // Repeated adds raise the quantity of one line and do not create new ones. The third click
    // uses up the stock and disables the button, and a click on a disabled button does nothing.
    for (int k = 0; k < 4; ++k) // the fourth finds none free
        form->addButton(0)->click();
    ASSERT_EQ(form->lines().size(), 1);
    EXPECT_EQ(form->lines()[0].quantity, 3);
    EXPECT_EQ(form->machines()[0].available, 0);
    EXPECT_FALSE(form->addButton(0)->isEnabled());
    EXPECT_TRUE(form->shownTexts().contains("SL: 3"));
    EXPECT_TRUE(form->shownTexts().contains("Còn: 0"));
    // The number in brackets counts lines, not pieces: three pieces of one machine show as 1.
    EXPECT_TRUE(form->shownTexts().contains("Máy móc đã chọn (1)"));
    EXPECT_FALSE(form->shownTexts().contains("Chưa có máy móc nào được chọn"));
    EXPECT_FALSE(form->orderButton()->isHidden());
    EXPECT_FALSE(form->floatingButton()->isHidden());

    // One click exhausts this machine, so its button is disabled at once.
    form->addButton(4)->click();
    EXPECT_FALSE(form->addButton(4)->isEnabled());
    EXPECT_EQ(form->lines().size(), 2);
    expectInvariant(form);

    window().show();
    QCoreApplication::processEvents();
    // The folder must exist, since saving an image does not create it.
    QDir().mkpath(VX_BINARY_DIR "/screenshots");
    window().grab().save(VX_BINARY_DIR "/screenshots/machine_order.png");

    // A line of 3 goes whole and frees all 3.
    form->deleteButton(0)->click();
    ASSERT_EQ(form->lines().size(), 1);
    EXPECT_EQ(form->lines()[0].id, "5");
    EXPECT_EQ(form->machines()[0].available, 3);
    EXPECT_TRUE(form->addButton(0)->isEnabled());
    EXPECT_TRUE(form->shownTexts().contains("Còn: 3"));
    expectInvariant(form);
}

// The range offered is today to 30 days ahead, 4 March to 3 April. The suggested day stays the 5th
// on the second call, although the 20th had been chosen by then.
TEST_F(MachineOrderTest, TheDayPickerAlwaysOpensAtTomorrow)
{
    ProjectMachineOrder *form = open();
    QList<std::tuple<QDate, QDate, QDate>> asked;
    // The override reads this variable by reference, so changing it between calls changes the
    // reply. An empty value stands for a cancelled picker, which must leave the chosen day alone.
    std::optional<QDate> answer = QDate(2026, 3, 20);
    vx::ui::DatePickerDialog::setOverride([&](QDate f, QDate l, QDate i) {
        asked.append({ f, l, i });
        return answer;
    });
    await(form->selectDate());
    EXPECT_EQ(form->dayOfUse(), "20/3/2026");
    answer = std::nullopt;
    await(form->selectDate());
    EXPECT_EQ(form->dayOfUse(), "20/3/2026");
    ASSERT_EQ(asked.size(), 2);
    for (const auto &[first, last, initial] : asked) {
        EXPECT_EQ(first, QDate(2026, 3, 4));
        EXPECT_EQ(last, QDate(2026, 4, 3));
        EXPECT_EQ(initial, QDate(2026, 3, 5));
    }
}

// The day field opens the picker on a tap; a press that a dialog's arrival
// cancels, or one released off the field, opens nothing.
TEST_F(MachineOrderTest, TheDayPickerOpensOnATapOnly)
{
    ProjectMachineOrder *form = open();
    window().show();
    int asked = 0;
    // Counts the openings and answers as cancelled, so no real dialog comes up to block the test.
    vx::ui::DatePickerDialog::setOverride([&](QDate, QDate, QDate) -> std::optional<QDate> {
        ++asked;
        return std::nullopt;
    });
    auto *day = form->findChild<QWidget *>(QStringLiteral("dayField"));
    ASSERT_NE(day, nullptr);
    pressUnderADialog(day);
    pressAndReleaseOff(day);
    // Pending events are handled before the check, so an opening that was merely queued would
    // still be counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, 0);
    windowClick(day);
    EXPECT_TRUE(waitUntil([&] { return asked == 1; }));
}

// The question names the number of lines: three pieces of one machine and two of another are asked
// about as 2 kinds.
TEST_F(MachineOrderTest, ConfirmationCountsLinesAndClosesTheFormOnce)
{
    ProjectMachineOrder *form = open();
    for (int k = 0; k < 3; ++k)
        form->addMachine(1);
    form->addMachine(2);
    form->addMachine(2);

    QDialog *ask = form->submitOrder();
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->findChild<QLabel *>("confirmText")->text(),
        "Bạn muốn đặt 2 loại máy cho bộ phận Tất cả?");
    window().show();
    QCoreApplication::processEvents();
    window().grab().save(VX_BINARY_DIR "/screenshots/machine_order_confirm.png");
    ask->findChild<QPushButton *>("cancelButton")->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(nav->dialogCount(), 0);
    // Cancelling must change nothing: the lines stay, the form is not busy and its route is still
    // open.
    EXPECT_EQ(form->lines().size(), 2);
    EXPECT_FALSE(form->isBusy());
    EXPECT_TRUE(nav->isOpen(route));

    // The signal reports other routes too, so only closings that carry the form's own id are
    // added.
    int closes = 0;
    QObject::connect(nav.data(), &vx::Navigator::routeClosed, nav.data(),
        [&](quint64 id, const QVariant &) { closes += id == route.id; });
    QPointer<ProjectMachineOrder> alive(form);
    form->orderButton()->click();
    QDialog *first = nullptr;
    // The cancelled dialog may still exist as a hidden child under the same name, so the visible
    // one is picked.
    for (QDialog *d : window().findChildren<QDialog *>("confirmOrder"))
        if (d->isVisible())
            first = d;
    ASSERT_TRUE(first);
    first->findChild<QPushButton *>("confirmButton")->click();
    EXPECT_TRUE(form->isBusy());
    // The title bar's button is still there during the pause.
    EXPECT_FALSE(form->orderButton()->isHidden());
    // A second confirmation during the pause puts two acceptances in flight. Only one may close
    // the form; another close would hit the home page, which the depth of 1 rules out.
    QDialog *second = form->submitOrder();
    ASSERT_TRUE(second);
    second->findChild<QPushButton *>("confirmButton")->click();
    ASSERT_TRUE(waitUntil([&] { return !alive; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_EQ(nav->lastSnackBarText(), "Đặt máy móc thành công");
    EXPECT_EQ(nav->lastSnackBarColor(), QColor(0x4C, 0xAF, 0x50));
    // Let a second pause run out too: still one close, nothing else on the stack.
    waitUntil([] { return false; }, 100);
    EXPECT_EQ(closes, 1);
}
