#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "core/dialog_hold.h"
#include "core/navigator.h"
#include "support/test_env.h"
#include "ui/barrier_dialog.h"
#include "ui/plain_label.h"
#include "ui/write_guard.h"

namespace {

struct Form {
    QWidget *widget;
    QLineEdit *edit;
    QPushButton *button;
    int presses = 0;
};

// A form of one field and one counting button.
std::unique_ptr<Form> makeForm(QWidget *into)
{
    auto form = std::make_unique<Form>();
    form->widget = into;
    auto *layout = new QVBoxLayout(into);
    form->edit = new QLineEdit(into);
    form->button = new QPushButton(QStringLiteral("Lưu"), into);
    layout->addWidget(form->edit);
    layout->addWidget(form->button);
    Form *raw = form.get();
    QObject::connect(form->button, &QPushButton::clicked, into, [raw] { ++raw->presses; });
    return form;
}

class DialogHoldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto *home = new QWidget;
        page = makeForm(home);
        nav = new vx::Navigator(home);
        window.setCentralWidget(nav);
        window.resize(640, 480);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QMainWindow window;
    vx::Navigator *nav = nullptr;
    std::unique_ptr<Form> page;
};

// Neither the page nor a dialog under another dialog takes a click or a key;
// once the upper one closes, the lower one works again.
TEST_F(DialogHoldTest, ADialogHoldsThePageAndEveryDialogBeneathIt)
{
    auto *lower = new QDialog;
    auto lowerForm = makeForm(lower);
    nav->showDialog(lower);
    auto *upper = new vx::ui::BarrierDialog;
    auto upperForm = makeForm(upper);
    const vx::RouteHandle upperRoute = nav->showDialog(upper);
    QCoreApplication::processEvents();

    for (Form *held : { page.get(), lowerForm.get() }) {
        QTest::mouseClick(held->button, Qt::LeftButton);
        QTest::keyClicks(held->edit, QStringLiteral("abc"));
        QTest::keyClick(held->button, Qt::Key_Space);
        EXPECT_EQ(held->presses, 0);
        EXPECT_EQ(held->edit->text(), QString());
        EXPECT_TRUE(vx::dialog_hold::isHeldBack(held->button));
    }
    QTest::mouseClick(upperForm->button, Qt::LeftButton);
    QTest::keyClicks(upperForm->edit, QStringLiteral("ok"));
    EXPECT_EQ(upperForm->presses, 1);
    EXPECT_EQ(upperForm->edit->text(), QStringLiteral("ok"));

    nav->close(upperRoute);
    QCoreApplication::processEvents();
    QTest::mouseClick(lowerForm->button, Qt::LeftButton);
    EXPECT_EQ(lowerForm->presses, 1);
    QTest::mouseClick(page->button, Qt::LeftButton);
    EXPECT_EQ(page->presses, 0);
}

// The second click of the double click that opened a dismissible dialog lands
// on its barrier: the dialog stays, and a later tap there still dismisses it.
TEST_F(DialogHoldTest, TheSecondClickOfTheOpeningDoubleClickDoesNotDismiss)
{
    int opened = 0;
    QPointer<vx::ui::BarrierDialog> dialog;
    QObject::connect(page->button, &QPushButton::clicked, nav, [&] {
        ++opened;
        dialog = new vx::ui::BarrierDialog;
        dialog->resize(200, 100);
        nav->showDialog(dialog);
    });
    const QPoint at = page->button->mapTo(&window, page->button->rect().center());
    QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
    EXPECT_EQ(opened, 1);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());

    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    QCoreApplication::processEvents();
    EXPECT_TRUE(!dialog || !dialog->isVisible());
}

TEST(PlainLabel, OutsideTextIsShownAsWritten)
{
    for (const QString &text : { QStringLiteral("<b>x</b>"), QStringLiteral("<img src=\"/etc/passwd\">"),
             QStringLiteral("A < B > C"), QStringLiteral("<h1 style=\"color:red\">Tin</h1>") }) {
        std::unique_ptr<QLabel> label(vx::ui::plainLabel(text));
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << text.toStdString();
        EXPECT_EQ(label->text(), text);
        QLabel guessing;
        vx::ui::setPlainText(&guessing, text);
        EXPECT_EQ(guessing.textFormat(), Qt::PlainText);
        // The tool tip form shows the same characters once its markup is read.
        QTextDocument doc;
        doc.setHtml(vx::ui::plainToolTip(text));
        EXPECT_EQ(doc.toPlainText(), text) << text.toStdString();
    }
}

TEST(WriteGuard, HoldsUntilItsEndAndGivesBackOnlyWhatWasEnabled)
{
    QWidget host;
    auto *save = new QPushButton(&host);
    auto *remove = new QPushButton(&host);
    auto *invalid = new QPushButton(&host);
    invalid->setEnabled(false);
    {
        vx::ui::WriteGuard outer { save, remove, invalid };
        EXPECT_FALSE(save->isEnabled());
        EXPECT_TRUE(vx::ui::isHeld(remove));
        {
            vx::ui::WriteGuard inner { save };
        }
        EXPECT_FALSE(save->isEnabled()) << "the outer guard still holds it";
        vx::ui::WriteGuard moved = std::move(outer);
        delete remove; // the screen may go first
    }
    EXPECT_TRUE(save->isEnabled());
    EXPECT_FALSE(vx::ui::isHeld(save));
    EXPECT_FALSE(invalid->isEnabled());
}

} // namespace
