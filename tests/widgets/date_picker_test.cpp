/*
 * Exercises the date picker alone and, together with the range and time pickers, over a real main
 * window. The first cases build the dialog directly and read its date, result and picked signal.
 * The others go through the static pick(), whose task is either waited for to get the answer or
 * detached so that the test can act while the dialog is up. Windowed cases reach the open dialog
 * through the navigator, then pop it and wait until it is gone before opening the next. The
 * override is shared by the whole process, so the case that sets it also clears it.
 */
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

#include "core/detach.h"
#include "core/navigator.h"
#include "support/program_dialog.h"
#include "support/test_env.h"
#include "ui/date_picker.h"
#include "ui/date_range_picker.h"
#include "ui/day_calendar.h"
#include "ui/message_bar.h"
#include "ui/time_picker.h"

namespace {

TEST(DatePickerTest, InitialDayIsClampedIntoTheRange)
{
    const QDate first(2020, 1, 1);
    const QDate last(2024, 5, 31);
    // Both bounds belong to the range, and the outside days miss it by just one: 2019-12-31
    // becomes 2020-01-01, and 2024-06-01 becomes 2024-05-31.
    struct Case {
        QDate initial;
        QDate expected;
    } cases[] = {
        { QDate(2023, 3, 14), QDate(2023, 3, 14) },
        { QDate(2019, 12, 31), first },
        { QDate(2024, 6, 1), last },
    };
    for (const Case &c : cases) {
        vx::ui::DatePickerDialog dialog(first, last, c.initial);
        EXPECT_EQ(dialog.date(), c.expected) << c.initial.toString(Qt::ISODate).toStdString();
        // The calendar must focus the clamped day as well, not just the dialog report it.
        EXPECT_EQ(dialog.calendar()->focusedDay(), c.expected);
    }
}

TEST(DatePickerTest, TappedDayIsHandedOutOnOkAndCancelHandsOutNothing)
{
    vx::ui::DatePickerDialog dialog(QDate(2024, 5, 1), QDate(2024, 5, 31), QDate(2024, 5, 10));
    // A default QDate is invalid, so it stays invalid until the signal delivers a day.
    QDate picked;
    QObject::connect(&dialog, &vx::ui::DatePickerDialog::picked, [&](QDate d) { picked = d; });
    // The 20th differs from the initial 10th, so the date read below can only come from the tap.
    QToolButton *day = dialog.calendar()->dayButton(QDate(2024, 5, 20));
    ASSERT_NE(day, nullptr);
    day->click();
    EXPECT_EQ(dialog.date(), QDate(2024, 5, 20));
    EXPECT_FALSE(picked.isValid()) << "a tap alone does not confirm";
    dialog.findChild<QPushButton *>("dateOk")->click();
    EXPECT_EQ(picked, QDate(2024, 5, 20));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    // A fresh dialog is needed because the first one already holds an accepted result.
    vx::ui::DatePickerDialog other(QDate(2024, 5, 1), QDate(2024, 5, 31), QDate(2024, 5, 10));
    QDate none;
    QObject::connect(&other, &vx::ui::DatePickerDialog::picked, [&](QDate d) { none = d; });
    other.findChild<QPushButton *>("dateCancel")->click();
    EXPECT_FALSE(none.isValid());
    EXPECT_EQ(other.result(), QDialog::Rejected);
}

TEST(DatePickerTest, OverrideAnswersInPlaceOfTheDialog)
{
    QDate seenFirst, seenLast, seenInitial;
    // The answer, 2021-02-03, differs from the initial 2022-01-01, so returning the initial day
    // would not pass. The captured locals must outlive this override.
    vx::ui::DatePickerDialog::setOverride([&](QDate f, QDate l, QDate i) -> std::optional<QDate> {
        seenFirst = f;
        seenLast = l;
        seenInitial = i;
        return QDate(2021, 2, 3);
    });
    auto task = vx::ui::DatePickerDialog::pick(
        nullptr, QDate(2020, 1, 1), QDate(2024, 1, 1), QDate(2022, 1, 1));
    const std::optional<QDate> answer = QCoro::waitFor(task);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, QDate(2021, 2, 3));
    EXPECT_EQ(seenFirst, QDate(2020, 1, 1));
    EXPECT_EQ(seenLast, QDate(2024, 1, 1));
    EXPECT_EQ(seenInitial, QDate(2022, 1, 1));

    vx::ui::DatePickerDialog::setOverride(
        [](QDate, QDate, QDate) -> std::optional<QDate> { return std::nullopt; });
    // An empty optional is how a caller learns that the picker was dismissed.
    auto dismissed = vx::ui::DatePickerDialog::pick(
        nullptr, QDate(2020, 1, 1), QDate(2024, 1, 1), QDate(2022, 1, 1));
    EXPECT_FALSE(QCoro::waitFor(dismissed).has_value());
    // The tests below look for a real dialog on the navigator, so the override must not stay in
    // place.
    vx::ui::DatePickerDialog::setOverride({});
}

// Runs a picker's wait to its end without keeping its answer.
template <class T> QCoro::Task<> answerDropped(QCoro::Task<T> task)
{
    // A task can be moved but not copied. As a parameter it lives in this coroutine's frame, which
    // keeps the picker's wait alive until it finishes.
    co_await std::move(task);
}

// The pickers are the program's dialogs: laid over the window with the page
// dimmed, modal over it, no minimise or maximise buttons.
TEST(DatePickerTest, ThePickersOpenAsTheProgramsDialogsOverTheWindow)
{
    QMainWindow window;
    auto *home = new QWidget;
    auto *nav = new vx::Navigator(home);
    window.setCentralWidget(nav);
    window.resize(900, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QDate first(2026, 1, 1), last(2026, 12, 31), day(2026, 12, 17);
    const struct {
        const char *name;
        // Deferred in a function so that each picker opens in its own round of the loop.
        std::function<void()> open;
    } pickers[] = {
        { "DatePickerDialog",
            [&] { vx::detach(answerDropped(vx::ui::DatePickerDialog::pick(home, first, last, day))); } },
        { "DateRangePickerDialog",
            [&] {
                vx::detach(answerDropped(
                    vx::ui::DateRangePickerDialog::pick(home, first, last, vx::ui::DateRange { day, day })));
            } },
        { "TimePickerDialog",
            [&] { vx::detach(answerDropped(vx::ui::TimePickerDialog::pick(home, QTime(8, 30)))); } },
    };
    for (const auto &picker : pickers) {
        SCOPED_TRACE(picker.name);
        picker.open();
        // Read with no event processing in between: pick() has to show its dialog before it first
        // suspends.
        QWidget *dialog = nav->topDialog();
        ASSERT_TRUE(dialog);
        EXPECT_STREQ(dialog->metaObject()->className(), (std::string("vx::ui::") + picker.name).c_str());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        vx::test::expectProgramDialog(dialog, &window);
        nav->pop();
        // Otherwise the next round could find this dialog still on top.
        ASSERT_TRUE(vx::test::waitUntil([&] { return !nav->topDialog(); }));
    }
}

// A message shown while the picker is up never lies over its last row or its
// buttons, whatever room the window leaves around the card.
TEST(DatePickerTest, AMessageLeavesThePickersButtonsAndLastRowClear)
{
    QMainWindow window;
    auto *home = new QWidget;
    auto *nav = new vx::Navigator(home);
    window.setCentralWidget(nav);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const int heights[] = { 900, 380, 340 };
    for (const int height : heights) {
        SCOPED_TRACE(height);
        window.resize(700, height);
        // Lets the new window size take effect before the picker is placed over it.
        QCoreApplication::processEvents();
        vx::detach(answerDropped(vx::ui::DatePickerDialog::pick(
            home, QDate(2026, 1, 1), QDate(2026, 12, 31), QDate(2026, 12, 17))));
        auto *dialog = qobject_cast<vx::ui::DatePickerDialog *>(nav->topDialog());
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        nav->showSnackBar(QStringLiteral("Vui lòng chọn ngày trong tháng này"));
        // Beside the card, on the dimmed layer; over it, in the card.
        ASSERT_TRUE(vx::test::waitUntil([&] {
            QLabel *bar = nav->messageBar()->label();
            return bar && bar->isVisible()
                && (bar->parentWidget() == dialog->barrier() || bar->window() == dialog);
        }));
        QCoreApplication::processEvents();
        QLabel *label = nav->messageBar()->label();
        // The label may belong to the main window or to the card's own window, so the rectangles
        // are compared in global coordinates.
        const QRect bar(label->mapToGlobal(QPoint(0, 0)), label->size());
        const auto global = [](const QWidget *w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
        for (const char *name : { "dateOk", "dateCancel" }) {
            auto *button = dialog->findChild<QPushButton *>(name);
            ASSERT_TRUE(button);
            EXPECT_FALSE(bar.intersects(global(button))) << name;
        }
        // The picker opens on 17 December, so the 31st lies in the last row of the month shown.
        QToolButton *lastDay = dialog->calendar()->dayButton(QDate(2026, 12, 31));
        ASSERT_TRUE(lastDay);
        EXPECT_FALSE(bar.intersects(global(lastDay)));
        nav->pop();
        ASSERT_TRUE(vx::test::waitUntil([&] { return !nav->topDialog(); }));
    }
}

} // namespace
