// A guarded number field takes what its form can hold and refuses, with its
// reason, a character of no number and a number past its range, typed or
// pasted.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "core/number_entry.h"
#include "support/window_input.h"
#include "ui/number_field.h"

namespace ne = vx::numentry;

// Checks the entry rule twice: first typingFault() and faultText() as plain functions over a table
// of texts, then the guard on live line edits fed with key presses and pastes. After an input the
// widget tests look at the text left in the field and at the refused signals a QSignalSpy has
// caught, whose first argument is the reason. Keys need an active window and a focused field, so
// these tests show and activate the window, wait for it, and set the focus before typing.
TEST(NumberEntry, FaultsOfTypedTexts)
{
    // The second member decides whether a sign may be typed: "-5" is a fault for price, while
    // amount takes a lone "-". A plus goes with the whole form only: "+7" passes for amount and
    // "+2" fails for quantity.
    const ne::Rule price { ne::Form::Whole, false };
    const ne::Rule amount { ne::Form::Whole, true };
    const ne::Rule quantity { ne::Form::Decimal, true };
    struct Case {
        const char *text;
        ne::Rule rule;
        ne::Fault fault;
    };
    // Unfinished texts such as "-", "." and "1." must pass, because a user types through them on
    // the way to a number. The limit is on the value, not the count of digits: leading zeros pass,
    // while 9007199254740991.9 is already too large. Blanks are a fault here even around a number,
    // so the trimming of a paste, tested further down, is not the work of typingFault().
    const QList<Case> cases {
        { "", price, ne::Fault::None },
        { "0", price, ne::Fault::None },
        { "9007199254740991", price, ne::Fault::None },
        { "0009007199254740991", price, ne::Fault::None },
        { "9007199254740992", price, ne::Fault::TooLarge },
        { "99999999999999999999", price, ne::Fault::TooLarge },
        { "abc", price, ne::Fault::NotANumber },
        { "12a", price, ne::Fault::NotANumber },
        { "-5", price, ne::Fault::NotANumber },
        { "1.5", price, ne::Fault::NotANumber },
        { "1 000", price, ne::Fault::NotANumber },
        { "-", amount, ne::Fault::None },
        { "+7", amount, ne::Fault::None },
        { "-9007199254740991", amount, ne::Fault::None },
        { "-9007199254740992", amount, ne::Fault::TooLarge },
        { "5-", amount, ne::Fault::NotANumber },
        { "0.5", quantity, ne::Fault::None },
        { "1.", quantity, ne::Fault::None },
        { ".", quantity, ne::Fault::None },
        { "-.5", quantity, ne::Fault::None },
        { "0,5", quantity, ne::Fault::NotANumber },
        { "1.2.3", quantity, ne::Fault::NotANumber },
        { "1.500.000", quantity, ne::Fault::NotANumber },
        { "1..", quantity, ne::Fault::NotANumber },
        { "-2", quantity, ne::Fault::None },
        { "+2", quantity, ne::Fault::NotANumber },
        { "1e3", quantity, ne::Fault::NotANumber },
        { "inf", quantity, ne::Fault::NotANumber },
        { "9007199254740991", quantity, ne::Fault::None },
        { "9007199254740991.9", quantity, ne::Fault::TooLarge },
        { "99999999999999999999", quantity, ne::Fault::TooLarge },
        { "99999999999999999999.5", quantity, ne::Fault::TooLarge },
        { " 12 ", price, ne::Fault::NotANumber },
    };
    // One line checks the whole table, so the text is printed to tell which row failed; EXPECT
    // lets the remaining rows run.
    for (const Case &c : cases)
        EXPECT_EQ(ne::typingFault(QString::fromLatin1(c.text), c.rule), c.fault) << c.text;
    EXPECT_EQ(ne::faultText(ne::Fault::NotANumber), QStringLiteral("Vui lòng nhập số hợp lệ"));
    EXPECT_EQ(ne::faultText(ne::Fault::TooLarge), QStringLiteral("Giá trị quá lớn"));
    // QString compares null and empty as equal, so this only asks that no fault has no words.
    EXPECT_EQ(ne::faultText(ne::Fault::None), QString());
}

TEST(NumberField, RefusesTypedAndPastedTextsItCannotHoldAndSaysWhy)
{
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *field = new QLineEdit(&window);
    column->addWidget(field);
    // The returned guard is what emits refused, so the spy is attached to it before the first key.
    auto *guard = vx::ui::guardNumberField(field, ne::Rule { ne::Form::Whole, false });
    QSignalSpy refused(guard, &vx::ui::NumberFieldGuard::refused);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();

    vx::test::typeKeys(QStringLiteral("12abc3"));
    EXPECT_EQ(field->text(), QStringLiteral("123"));
    // Each of a, b and c is refused by itself, giving three signals; the 3 after them is still
    // taken, which leaves 123.
    ASSERT_EQ(refused.size(), 3);
    EXPECT_EQ(refused.at(0).at(0).toString(), QStringLiteral("Vui lòng nhập số hợp lệ"));

    // Digit by digit up to the last whole number a double holds exactly.
    field->clear();
    // Emptied after the field is cleared, so the count below covers only the keys that follow.
    refused.clear();
    // Seventeen keys: the first sixteen build 9007199254740991, and the last 9 would carry it past
    // the limit, so it alone is refused.
    vx::test::typeKeys(QStringLiteral("90071992547409919"));
    EXPECT_EQ(field->text(), QStringLiteral("9007199254740991"));
    ASSERT_EQ(refused.size(), 1);
    EXPECT_EQ(refused.at(0).at(0).toString(), QStringLiteral("Giá trị quá lớn"));

    // A paste is taken whole or not at all.
    field->clear();
    refused.clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("99999999999999999999"));
    // The shortcut goes to the window, which passes it to the focused field, so it takes the route
    // of a real key press.
    QTest::keyClick(window.windowHandle(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QString());
    ASSERT_EQ(refused.size(), 1);
    EXPECT_EQ(refused.at(0).at(0).toString(), QStringLiteral("Giá trị quá lớn"));
    QGuiApplication::clipboard()->setText(QStringLiteral("1500000"));
    QTest::keyClick(window.windowHandle(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral("1500000"));
    // The spy was not cleared in between: the count stays at one because the accepted paste adds
    // no refusal.
    EXPECT_EQ(refused.size(), 1);
}

// A decimal field (a quantity) refuses a second point and a "," as they are
// typed, with its reason; a number pasted with blanks around it is taken
// without them, in either form.
TEST(NumberField, RefusesASecondPointAndACommaAndTrimsAPastedNumber)
{
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *quantity = new QLineEdit(&window);
    auto *price = new QLineEdit(&window);
    column->addWidget(quantity);
    column->addWidget(price);
    auto *guard = vx::ui::guardNumberField(quantity, ne::Rule { ne::Form::Decimal, true });
    vx::ui::guardNumberField(price, ne::Rule { ne::Form::Whole, false });
    QSignalSpy refused(guard, &vx::ui::NumberFieldGuard::refused);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    quantity->setFocus();
    // Only the second point is dropped. The three zeros after it are still taken, so 1.500 grows
    // to 1.500000 with a single refusal.
    vx::test::typeKeys(QStringLiteral("1.500.000"));
    EXPECT_EQ(quantity->text(), QStringLiteral("1.500000"));
    EXPECT_EQ(refused.size(), 1);
    quantity->clear();
    vx::test::typeKeys(QStringLiteral("0,5"));
    EXPECT_EQ(quantity->text(), QStringLiteral("05"));
    // This total includes the refusal from the text before: one for the point, one for the comma.
    ASSERT_EQ(refused.size(), 2);
    for (const QList<QVariant> &said : refused)
        EXPECT_EQ(said.at(0).toString(), QStringLiteral("Vui lòng nhập số hợp lệ"));

    // Blanks, tabs and line ends are dropped only at the ends of a paste. A blank or a second
    // point inside makes the whole paste fail, so " 1 2 " leaves the field empty rather than
    // holding 12.
    const struct {
        QLineEdit *field;
        const char *pasted;
        const char *taken;
    } pastes[] = {
        { price, " 12 ", "12" },
        { price, "\t1500000\n", "1500000" },
        { price, " 1 2 ", "" },
        { quantity, "  2.5", "2.5" },
        { quantity, " 1.5.0 ", "" },
    };
    for (const auto &p : pastes) {
        // Each paste starts from an empty field, so the expected text is exactly what the paste
        // brought in.
        p.field->clear();
        p.field->setFocus();
        QGuiApplication::clipboard()->setText(QString::fromLatin1(p.pasted));
        QTest::keyClick(window.windowHandle(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(p.field->text(), QString::fromLatin1(p.taken)) << p.pasted;
    }
    // The caret stays after what was pasted.
    price->setFocus();
    price->setText(QStringLiteral("7"));
    // With the caret before the 7, pasting " 12" must give 127 and leave the caret at 2. A caret
    // moved by the raw length of the paste would stand at 3.
    price->setCursorPosition(0);
    QGuiApplication::clipboard()->setText(QStringLiteral(" 12"));
    QTest::keyClick(window.windowHandle(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(price->text(), QStringLiteral("127"));
    EXPECT_EQ(price->cursorPosition(), 2);

    // A stored text that is no number is taken apart key by key; nothing is
    // added to it.
    price->setText(QStringLiteral("1.500.000"));
    // setText() leaves the caret at the end, so Backspace takes the last zero. The deletion must
    // go through although what remains is still no number; otherwise such a text could not be
    // removed by keys.
    QTest::keyClick(window.windowHandle(), Qt::Key_Backspace);
    EXPECT_EQ(price->text(), QStringLiteral("1.500.00"));
    // This key would restore 1.500.000, which is no whole number, so it is refused.
    vx::test::typeKeys(QStringLiteral("0"));
    EXPECT_EQ(price->text(), QStringLiteral("1.500.00"));
}
