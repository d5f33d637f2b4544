// Dialogs on a desktop of two screens side by side: the suite's 1600 x 1200
// screen and a 1024 x 768 one to its right (fixtures/offscreen_two_screens.json).
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "core/navigator.h"

namespace {

class TwoScreens : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::screens().size(), 2)
            << "runs on the two-screen desktop its CTest cases set up";
        nav = new vx::Navigator(new QWidget);
        window.setCentralWidget(nav);
        window.setGeometry(100, 100, 900, 700);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // A dialog of one label, shown over the window as every screen shows one.
    QDialog *showDialog()
    {
        auto *dialog = new QDialog;
        auto *layout = new QVBoxLayout(dialog);
        label = new QLabel(QStringLiteral("Đang tải dữ liệu..."), dialog);
        layout->addWidget(label);
        nav->showDialog(dialog);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        QCoreApplication::processEvents();
        return dialog;
    }

    static QScreen *second() { return QGuiApplication::screens().at(1); }

    QMainWindow window;
    vx::Navigator *nav = nullptr;
    QLabel *label = nullptr;
};

// Moved to the second screen by the user, a dialog stays there when it
// changes its size, and stays wholly on that screen.
TEST_F(TwoScreens, ADialogMovedToTheOtherScreenStaysThereWhenItResizes)
{
    QDialog *dialog = showDialog();
    EXPECT_EQ(dialog->screen(), QGuiApplication::primaryScreen());

    dialog->move(second()->geometry().topLeft() + QPoint(200, 150));
    QCoreApplication::processEvents();
    ASSERT_EQ(dialog->screen(), second());

    const struct {
        const char *what;
        QSize size;
    } cases[] = { { "a little larger", QSize(400, 300) },
        { "larger than the screen", QSize(1500, 1000) } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        dialog->resize(c.size);
        QCoreApplication::processEvents();
        EXPECT_EQ(dialog->screen(), second());
        EXPECT_TRUE(second()->availableGeometry().contains(dialog->frameGeometry()))
            << dialog->frameGeometry().x() << "," << dialog->frameGeometry().y() << " "
            << dialog->frameGeometry().width() << "x" << dialog->frameGeometry().height();
    }
}

// A dialog opened over a window on the second screen opens there, centred.
TEST_F(TwoScreens, ADialogOpensOnTheScreenOfItsWindow)
{
    window.move(second()->geometry().topLeft() + QPoint(50, 20));
    window.resize(800, 600);
    QCoreApplication::processEvents();
    ASSERT_EQ(window.screen(), second());
    QDialog *dialog = showDialog();
    EXPECT_EQ(dialog->screen(), second());
    const QRect over(window.mapToGlobal(QPoint(0, 0)), window.size());
    // Centred over it, give or take the frame the window system adds.
    EXPECT_LE((dialog->frameGeometry().center() - over.center()).manhattanLength(), 12);
}

} // namespace
