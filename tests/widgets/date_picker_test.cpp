#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include "ui/date_picker.h"
#include "ui/day_calendar.h"

namespace {

TEST(DatePickerTest, InitialDayIsClampedIntoTheRange)
{
    const QDate first(2020, 1, 1);
    const QDate last(2024, 5, 31);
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
        EXPECT_EQ(dialog.calendar()->focusedDay(), c.expected);
    }
}

TEST(DatePickerTest, TappedDayIsHandedOutOnOkAndCancelHandsOutNothing)
{
    vx::ui::DatePickerDialog dialog(QDate(2024, 5, 1), QDate(2024, 5, 31), QDate(2024, 5, 10));
    QDate picked;
    QObject::connect(&dialog, &vx::ui::DatePickerDialog::picked, [&](QDate d) { picked = d; });
    QToolButton *day = dialog.calendar()->dayButton(QDate(2024, 5, 20));
    ASSERT_NE(day, nullptr);
    day->click();
    EXPECT_EQ(dialog.date(), QDate(2024, 5, 20));
    EXPECT_FALSE(picked.isValid()) << "a tap alone does not confirm";
    dialog.findChild<QPushButton *>("dateOk")->click();
    EXPECT_EQ(picked, QDate(2024, 5, 20));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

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
    auto dismissed = vx::ui::DatePickerDialog::pick(
        nullptr, QDate(2020, 1, 1), QDate(2024, 1, 1), QDate(2022, 1, 1));
    EXPECT_FALSE(QCoro::waitFor(dismissed).has_value());
    vx::ui::DatePickerDialog::setOverride({});
}

} // namespace
