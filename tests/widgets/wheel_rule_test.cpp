// The wheel over a form in a scrolling page scrolls the page; a drop-down,
// spin box or slider takes it only once it has the focus.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

#include "support/window_wheel.h"
#include "ui/wheel_rule.h"

namespace {

// Puts a drop-down, a spin box and a slider through the same steps, using a table that gives each
// a maker and a reader of its value as a number. The fixture installs the wheel rule and builds
// the page; a test then sends one wheel notch and sees whether the control's value or the page's
// scroll bar has moved. Focus is set explicitly before a notch over a control, since it decides
// who gets the wheel.
struct Control {
    const char *name;
    std::function<QWidget *(QWidget *)> make;
    std::function<int(QWidget *)> value;
};

const QList<Control> &controls()
{
    static const QList<Control> list {
        { "drop-down",
            [](QWidget *parent) {
                auto *box = new QComboBox(parent);
                box->addItems({ "KH Truyền thống", "KH Chăm sóc lại", "KH Mới", "KH Khác" });
                // The controls start away from the ends of their range, here at 1 of 0 to 3, so a
                // notch in either direction would show as a change.
                box->setCurrentIndex(1);
                return box;
            },
            [](QWidget *w) { return static_cast<QComboBox *>(w)->currentIndex(); } },
        { "spin box",
            [](QWidget *parent) {
                auto *box = new QSpinBox(parent);
                box->setRange(0, 100);
                box->setValue(50);
                return box;
            },
            [](QWidget *w) { return static_cast<QSpinBox *>(w)->value(); } },
        { "slider",
            [](QWidget *parent) {
                auto *slider = new QSlider(Qt::Horizontal, parent);
                slider->setRange(0, 100);
                slider->setValue(50);
                return slider;
            },
            [](QWidget *w) { return static_cast<QSlider *>(w)->value(); } },
    };
    return list;
}

class WheelRuleTest : public ::testing::Test {
protected:
    // Runs before each test, so one run of the program may install the rule on the same
    // application several times.
    void SetUp() override { vx::ui::installWheelRule(qApp); }

    // A window whose page scrolls: a text field, the control, then a long
    // empty stretch.
    QWidget *scrollingPage(const Control &c)
    {
        // Replacing the window deletes the one before it with all its children, so a control kept
        // from an earlier call is no longer valid.
        window = std::make_unique<QWidget>();
        window->resize(420, 320);
        auto *outer = new QVBoxLayout(window.get());
        scroll = new QScrollArea(window.get());
        scroll->setWidgetResizable(true);
        outer->addWidget(scroll);
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        field = new QLineEdit(page);
        column->addWidget(field);
        column->addSpacing(60);
        QWidget *control = c.make(page);
        column->addWidget(control);
        // Makes the page far taller than the 320 pixel window; without it the scroll bar would
        // have no range to move in.
        column->addSpacing(2000);
        // The page was made without a parent; the scroll area takes ownership of it here.
        scroll->setWidget(page);
        show();
        return control;
    }
    // A function of its own because ASSERT_TRUE returns without a value, which scrollingPage()
    // could not do. A failed wait leaves only this function.
    void show()
    {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Owns everything on the page; the two pointers below only refer into it.
    std::unique_ptr<QWidget> window;
    QScrollArea *scroll = nullptr;
    QLineEdit *field = nullptr;
};

TEST_F(WheelRuleTest, AnUnfocusedChoiceLeavesTheWheelToThePageAndAFocusedOneTakesIt)
{
    for (const Control &c : controls()) {
        SCOPED_TRACE(c.name);
        QWidget *control = scrollingPage(c);
        field->setFocus();
        QScrollBar *bar = scroll->verticalScrollBar();
        // From the top, any value above 0 later proves that the page has moved.
        ASSERT_EQ(bar->value(), 0);
        const int before = c.value(control);

        vx::test::wheelNotch(control);
        EXPECT_EQ(c.value(control), before);
        EXPECT_GT(bar->value(), 0) << "the page scrolls";
        EXPECT_FALSE(control->hasFocus()) << "the wheel does not focus it";

        // Tab from the text field focuses it: now it takes the wheel, the page stays.
        QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
        // The control was created right after the text field, so it comes next in the tab order.
        ASSERT_TRUE(control->hasFocus());
        // The first notch has already moved the page, so the second is measured from here and not
        // from 0.
        const int scrolled = bar->value();
        vx::test::wheelNotch(control);
        EXPECT_NE(c.value(control), before);
        EXPECT_EQ(bar->value(), scrolled);
    }
}

TEST_F(WheelRuleTest, OutsideAScrollingPageTheChoiceKeepsTheWheel)
{
    for (const Control &c : controls()) {
        SCOPED_TRACE(c.name);
        window = std::make_unique<QWidget>();
        auto *column = new QVBoxLayout(window.get());
        field = new QLineEdit(window.get());
        column->addWidget(field);
        QWidget *control = c.make(window.get());
        column->addWidget(control);
        show();
        field->setFocus();
        const int before = c.value(control);
        // The text field still has the focus, yet the control must take the notch: with no
        // scrolling page around it, the wheel has nothing else to move.
        vx::test::wheelNotch(control);
        EXPECT_NE(c.value(control), before);
    }
}

TEST_F(WheelRuleTest, TheScrollBarsOfAPageStillTakeTheWheel)
{
    // Any control will do, as the notch goes to the scroll bar itself; the returned widget is not
    // needed.
    scrollingPage(controls().first());
    QScrollBar *bar = scroll->verticalScrollBar();
    vx::test::wheelNotch(bar);
    EXPECT_GT(bar->value(), 0);
}

} // namespace
