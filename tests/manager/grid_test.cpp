/*
 * Drives the project manager's tile grid through a live navigator and checks its layout by window
 * width, the page behind each tile and the access codes on the last two. open() shows the grid
 * with page factories that build blank widgets and log their name and arguments in `opened`, so
 * that list tells what a tap led to. Coded tiles go through gate(), which taps and waits for the
 * dialog, then confirm(), which types and presses the button. Taps run detached, so the tests wait
 * on conditions instead.
 */
#include <QDialog>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/detach.h"
#include "core/navigator.h"
#include "core/settings.h"
#include "projects/manager/projectmanager.h"
#include "support/test_env.h"
#include "ui/page_header.h"

using namespace vx::test;

namespace {

class GridTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Two different codes, so that a test can show one tile's code failing on the other.
        useSettings(QJsonObject { { "backend_url", "http://127.0.0.1:9" },
            { "manager_access_code", "2468" }, { "manager_admin_code", "thu9ma123" } });
    }
    void TearDown() override
    {
        // The static root is cleared first so that it does not point at a deleted navigator. nav
        // is a QPointer: if the navigator has already gone, this deletes null, which does nothing.
        vx::Navigator::setRoot(nullptr);
        delete nav.data();
        QCoreApplication::processEvents();
        AppTest::TearDown();
    }

    // The grid on a navigator; its tiles make recording pages.
    ProjectManager *open()
    {
        auto *home = new QWidget;
        nav = new vx::Navigator(home);
        window().setCentralWidget(nav);
        window().resize(1000, 800);
        vx::Navigator::setRoot(nav);
        window().show();
        auto *grid = new ProjectManager;
        ProjectManager::Pages pages;
        // The factories copy this lambda and with it the fixture pointer, so they must not run
        // once the fixture is gone.
        const auto page = [this](QString what) {
            opened << what;
            auto *w = new QWidget;
            w->setObjectName(what);
            return w;
        };
        pages.dongPhucManager = [=] { return page("DongPhucManager()"); };
        pages.projectWorker2 = [=](const QString &p) { return page("ProjectWorker2(" + p + ")"); };
        pages.projectOrder2 = [=](const QString &t) { return page("ProjectOrder2(" + t + ")"); };
        pages.projectManagement = [=] { return page("ProjectManagement()"); };
        // An absent code is logged as "none", which tells it from an empty string.
        pages.projectPlan = [=](const std::optional<QString> &code) {
            return page("ProjectPlan(" + code.value_or("none") + ")");
        };
        pages.projectMachine = [=] { return page("ProjectMachine()"); };
        pages.projectWorkerAutoCL = [=](const QString &p, const QString &u) {
            return page("ProjectWorkerAutoCL(" + p + "," + u + ")");
        };
        pages.projectWorkerAdmin
            = [=](const QString &t) { return page("ProjectWorkerAdmin(" + t + ")"); };
        grid->setPages(pages);
        nav->push(grid);
        QCoreApplication::processEvents();
        return grid;
    }
    // Null when the top route is an ordinary page, because the cast fails.
    QDialog *topDialog() const { return qobject_cast<QDialog *>(nav->widgetOf(nav->topRoute())); }
    // Taps the tile and waits for the access-code dialog.
    QDialog *gate(ProjectManager *grid, int index)
    {
        // Detached because the dialog it brings up is answered later, by the caller.
        vx::detach(grid->tap(index));
        // EXPECT, since a fatal ASSERT needs a function returning void. After a time-out the
        // result may be null or another dialog.
        EXPECT_TRUE(waitUntil(
            [&] { return topDialog() && topDialog()->objectName() == "accessCodeDialog"; }));
        return topDialog();
    }
    void confirm(QDialog *dialog, const QString &typed)
    {
        auto *field = dialog->findChild<QLineEdit *>("accessCodeField");
        // keyClicks() adds to the text already there, so an earlier try would be joined to the new
        // one. An empty `typed` leaves the field blank.
        field->clear();
        QTest::keyClicks(field, typed);
        dialog->findChild<QPushButton *>("confirmButton")->click();
        QCoreApplication::processEvents();
    }

    QPointer<vx::Navigator> nav;
    QStringList opened;
};

} // namespace

TEST_F(GridTest, ColumnsAndTileShapeFollowTheWindowWidth)
{
    struct Case {
        int width, columns;
        double aspect;
    };
    // Both sides of each break: 800 is the last width with 2 columns, 1200 the last with 3.
    for (const Case c : { Case { 800, 2, 1.0 }, Case { 801, 3, 1.5 }, Case { 1200, 3, 1.5 },
             Case { 1201, 5, 1.5 } }) {
        EXPECT_EQ(ProjectManager::columnsFor(c.width), c.columns) << c.width;
        EXPECT_EQ(ProjectManager::aspectFor(c.width), c.aspect) << c.width;
    }
    ProjectManager *grid = open();
    EXPECT_EQ(grid->columns(), 3); // built at first show, for the 1000-wide window
    grid->buildGrid(800);
    EXPECT_EQ(grid->columns(), 2);
    // Height is width over aspect: 200 / 1.0 = 200 here, and 300 / 1.5 = 200 after the rebuild at
    // 1201.
    EXPECT_EQ(grid->tileWidget(0)->heightForWidth(200), 200);
    auto *layout = qobject_cast<QGridLayout *>(grid->tileWidget(0)->parentWidget()->layout());
    ASSERT_TRUE(layout);
    int row = 0, column = 0, rs = 0, cs = 0;
    layout->getItemPosition(layout->indexOf(grid->tileWidget(7)), &row, &column, &rs, &cs);
    // Tiles fill row by row: index 7 in 2 columns gives row 7 / 2 = 3, column 7 % 2 = 1; in 5
    // columns it gives row 1, column 2.
    EXPECT_EQ(std::pair(row, column), std::pair(3, 1));
    grid->buildGrid(1201);
    EXPECT_EQ(grid->tileWidget(0)->heightForWidth(300), 200);
    layout = qobject_cast<QGridLayout *>(grid->tileWidget(0)->parentWidget()->layout());
    layout->getItemPosition(layout->indexOf(grid->tileWidget(7)), &row, &column, &rs, &cs);
    EXPECT_EQ(std::pair(row, column), std::pair(1, 2));

    QStringList labels;
    for (const auto &tile : grid->tiles())
        labels << tile.label;
    EXPECT_EQ(labels,
        (QStringList { "QL Đơn đồng phục", "Kiểm tra chấm công", "QL Đơn vật tư", "Giao diện GS",
            "Kế hoạch", "Quản lý máy móc", "\u2699\uFE0F Công lương \u2699\uFE0F", "Admin" }));
    EXPECT_EQ(grid->findChild<vx::ui::PageHeader *>()->title(), "Quản lý hệ thống");
}

TEST_F(GridTest, OpenTilesShowOnlyTheSpinnerThenTheirPage)
{
    ProjectManager *grid = open();
    for (int i = 0; i < 6; ++i) {
        QElapsedTimer timer;
        timer.start();
        // No event loop turn lies between this and the check below, so the spinner must be up when
        // detach() returns.
        vx::detach(grid->tap(i));
        // The spinner at once, never the access-code dialog.
        ASSERT_TRUE(topDialog());
        EXPECT_EQ(topDialog()->objectName(), "openingProgress");
        topDialog()->reject();
        EXPECT_TRUE(topDialog()); // cannot be dismissed
        // `opened` grows through the loop, so tile i is done when it holds i + 1 entries.
        ASSERT_TRUE(waitUntil([&] { return opened.size() == i + 1; }));
        // 95 leaves 5 ms of slack under the 100 ms opening delay.
        EXPECT_GE(timer.elapsed(), 95);
        EXPECT_EQ(nav->dialogCount(), 0);
        nav->pop();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(opened,
        (QStringList { "DongPhucManager()", "ProjectWorker2(QLDV)", "ProjectOrder2(QLDV)",
            "ProjectManagement()", "ProjectPlan(none)", "ProjectMachine()" }));
}

TEST_F(GridTest, GatedTilesOpenOnlyWithTheirOwnCodeTypedExactly)
{
    ProjectManager *grid = open();
    // Tile 7 wants the default code, tile 8 the "Admin" code.
    for (const auto &[tile, right, wrong] :
        { std::tuple { 6, QString("2468"), QString("thu9ma123") },
            std::tuple { 7, QString("thu9ma123"), QString("2468") } }) {
        QDialog *dialog = gate(grid, tile);
        ASSERT_TRUE(dialog);
        auto *field = dialog->findChild<QLineEdit *>("accessCodeField");
        EXPECT_EQ(field->echoMode(), QLineEdit::Password);
        EXPECT_EQ(field->placeholderText(), "Mật khẩu");
        EXPECT_TRUE(field->text().isEmpty());
        EXPECT_FALSE(field->hasFocus());
        // The wrong code is the one that opens the other tile. The padded forms show that input is
        // compared untrimmed.
        for (const QString &typed : QStringList { wrong, right + " ", " " + right, QString() }) {
            confirm(dialog, typed);
            EXPECT_EQ(nav->lastSnackBarText(), "Sai mật khẩu!") << typed.toStdString();
            EXPECT_EQ(topDialog(), dialog) << typed.toStdString();
            EXPECT_EQ(field->text(), typed);
        }
        // Enter confirms nothing; escape does not close it.
        field->setText(right);
        // The right code is already in the field, so a page would open if Enter counted as
        // confirming.
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClick(dialog, Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_EQ(topDialog(), dialog);
        EXPECT_TRUE(opened.isEmpty());
        confirm(dialog, right);
        ASSERT_TRUE(waitUntil([&] { return opened.size() == 1; }));
        nav->pop();
        // The second tile's checks expect no entry before confirming and exactly one after.
        opened.clear();
        QCoreApplication::processEvents();
    }

    // The next tap asks again, with an empty field; "Hủy" opens nothing.
    QDialog *dialog = gate(grid, 6);
    EXPECT_TRUE(dialog->findChild<QLineEdit *>("accessCodeField")->text().isEmpty());
    dialog->findChild<QPushButton *>("cancelButton")->click();
    QTest::qWait(150); // past the 100 ms opening; observing only
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(nav->dialogCount(), 0);
}

TEST_F(GridTest, TheArgumentsOfTheGatedTiles)
{
    ProjectManager *grid = open();
    confirm(gate(grid, 6), "2468");
    ASSERT_TRUE(waitUntil([&] { return opened.size() == 1; }));
    nav->pop();
    confirm(gate(grid, 7), "thu9ma123");
    ASSERT_TRUE(waitUntil([&] { return opened.size() == 2; }));
    EXPECT_EQ(opened,
        (QStringList { "ProjectWorkerAutoCL(Tất cả,congluong)", "ProjectWorkerAdmin(01/2022)" }));
}

TEST_F(GridTest, ACodeMissingFromTheSettingsKeepsItsTileLocked)
{
    useSettings(QJsonObject { { "backend_url", "http://127.0.0.1:9" } });
    ProjectManager *grid = open();
    for (int tile : { 6, 7 }) {
        QDialog *dialog = gate(grid, tile);
        // The empty entry matters most: a missing code read as an empty string would equal it and
        // unlock the tile.
        for (const QString &typed : { QString(), QString("2468"), QString("thu9ma123") }) {
            confirm(dialog, typed);
            EXPECT_EQ(nav->lastSnackBarText(), "Sai mật khẩu!");
            EXPECT_EQ(topDialog(), dialog);
        }
        dialog->findChild<QPushButton *>("cancelButton")->click();
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(opened.isEmpty());
}
