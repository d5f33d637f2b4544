#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <functional>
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
#include "data/checklist.h"
#include "maps/pan_zoom_view.h"
#include "projects/manager/projecttimeline2.h"
#include "projects/supervision/task_report_dialog.h"
#include "support/double_click.h"
#include "support/test_env.h"
#include "support/window_input.h"
#include "ui/barrier_dialog.h"
#include "ui/plain_label.h"
#include "ui/tap_frame.h"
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

// Neither the page nor a dialog under another dialog takes a click, a key or
// the input method's text, even when the window manager activates it; once
// the upper one closes, the lower one takes the keys without a click.
TEST_F(DialogHoldTest, ADialogHoldsThePageAndEveryDialogBeneathIt)
{
    auto *lower = new QDialog;
    auto lowerForm = makeForm(lower);
    nav->showDialog(lower);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(lower));
    auto *upper = new vx::ui::BarrierDialog;
    auto upperForm = makeForm(upper);
    nav->showDialog(upper);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(upper));
    QCoreApplication::processEvents();
    EXPECT_EQ(upper->parentWidget(), lower);
    EXPECT_EQ(vx::dialog_hold::topHolder(), upper);

    for (Form *held : { page.get(), lowerForm.get() }) {
        held->edit->setFocus();
        vx::test::windowClick(held->button);
        QWindow *heldWindow = held->widget->window()->windowHandle();
        vx::test::typeKeys(QStringLiteral("abc"), heldWindow);
        vx::test::typeKey(Qt::Key_Space, heldWindow);
        // The window manager may give the focus to a covered window.
        heldWindow->requestActivate();
        QCoreApplication::processEvents();
        vx::test::commitText(QStringLiteral("xin chào"));
        EXPECT_EQ(held->presses, 0);
        EXPECT_EQ(held->edit->text(), QString());
        EXPECT_TRUE(vx::dialog_hold::isHeldBack(held->button));
    }
    EXPECT_TRUE(vx::test::waitUntil([&] { return QApplication::activeWindow() == upper; }));
    vx::test::windowClick(upperForm->button);
    upperForm->edit->setFocus();
    upperForm->edit->clear();
    vx::test::typeKeys(QStringLiteral("ok"));
    vx::test::commitText(QStringLiteral(" chào"));
    EXPECT_EQ(upperForm->presses, 1);
    EXPECT_EQ(upperForm->edit->text(), QStringLiteral("ok chào"));

    // Escape closes the upper one; the lower one then has the keys.
    vx::test::typeKey(Qt::Key_Escape);
    ASSERT_TRUE(vx::test::waitUntil([&] { return nav->dialogCount() == 1; }));
    ASSERT_TRUE(vx::test::waitUntil([&] { return QApplication::activeWindow() == lower; }));
    lowerForm->edit->setFocus();
    vx::test::typeKeys(QStringLiteral("abc"));
    EXPECT_EQ(lowerForm->edit->text(), QStringLiteral("abc"));
    vx::test::windowClick(lowerForm->button);
    EXPECT_EQ(lowerForm->presses, 1);
    vx::test::windowClick(page->button);
    EXPECT_EQ(page->presses, 0);
    vx::test::typeKey(Qt::Key_Escape);
    ASSERT_TRUE(vx::test::waitUntil([&] { return nav->dialogCount() == 0; }));
    vx::test::windowClick(page->button);
    EXPECT_EQ(page->presses, 1);
}

// A tap on the dimmed area is the barrier dialog's own: it dismisses the
// dialog and nothing reaches the window beneath.
TEST_F(DialogHoldTest, TheDimmedAreaIsTheDialogsOwnWindow)
{
    auto *dialog = new vx::ui::BarrierDialog;
    auto form = makeForm(dialog);
    dialog->resize(240, 120);
    nav->showDialog(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_TRUE(dialog->isWindow());
    EXPECT_EQ(dialog->geometry(), QRect(window.mapToGlobal(QPoint(0, 0)), window.size()));
    EXPECT_EQ(dialog->cardRect().size(), QSize(240, 120));
    EXPECT_TRUE(dialog->rect().contains(dialog->cardRect()));
    const QString shot = QDir::temp().filePath(QStringLiteral("vx_barrier_dialog.png"));
    dialog->grab().save(shot);

    // Where the page's button lies, under the dimmed area.
    const QPoint over = page->button->mapTo(&window, QPoint(8, page->button->height() / 2));
    ASSERT_FALSE(dialog->cardRect().contains(over));
    QTest::mouseClick(dialog->windowHandle(), Qt::LeftButton, {}, over);
    ASSERT_TRUE(vx::test::waitUntil([&] { return nav->dialogCount() == 0; }));
    EXPECT_EQ(page->presses, 0);
}

// The page beneath stays in sight around the card, dimmed, with or without a
// compositing manager (offscreen nothing composites: the dialog paints it).
TEST_F(DialogHoldTest, ThePageShowsDimmedAroundTheCard)
{
    page->widget->setAutoFillBackground(true);
    QPalette palette = page->widget->palette();
    palette.setColor(QPalette::Window, QColor(40, 160, 220));
    page->widget->setPalette(palette);
    page->edit->setText(QStringLiteral("Kho HN2"));
    QCoreApplication::processEvents();
    const QImage bare = window.grab().toImage();
    auto *dialog = new vx::ui::BarrierDialog;
    makeForm(dialog);
    dialog->resize(240, 120);
    nav->showDialog(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    QCoreApplication::processEvents();
    const QImage shot = dialog->grab().toImage();
    QDir().mkpath(QStringLiteral(VX_BINARY_DIR "/screenshots"));
    shot.save(QStringLiteral(VX_BINARY_DIR "/screenshots/barrier_dialog_dimmed.png"));
    ASSERT_EQ(shot.size(), bare.size());
    const QRect card = dialog->cardRect();
    const QPoint points[] = {
        { 20, 20 },
        { bare.width() - 20, bare.height() - 20 },
        page->edit->mapTo(&window, QPoint(6, page->edit->height() / 2)),
        page->button->mapTo(&window, QPoint(6, page->button->height() / 2)),
    };
    for (const QPoint &at : points) {
        ASSERT_FALSE(card.contains(at));
        const QColor was = bare.pixelColor(at);
        const QColor now = shot.pixelColor(at);
        // Black at 90/255 over the page.
        EXPECT_EQ(now.alpha(), 255) << at.x() << "," << at.y();
        EXPECT_NEAR(now.red(), was.red() * 165 / 255, 3) << at.x() << "," << at.y();
        EXPECT_NEAR(now.green(), was.green() * 165 / 255, 3) << at.x() << "," << at.y();
        EXPECT_NEAR(now.blue(), was.blue() * 165 / 255, 3) << at.x() << "," << at.y();
    }
    EXPECT_EQ(shot.pixelColor(card.topLeft() + QPoint(2, 2)), dialog->palette().window().color());
}

// Where nothing composites, the dimmed page beneath is the dialog's own
// picture of it: it follows what the page draws after the dialog opened (a
// video's next frame, the sign-in laid over it), dimmed like the rest.
TEST_F(DialogHoldTest, ThePageBeneathStaysLiveUnderTheDim)
{
    page->widget->setAutoFillBackground(true);
    auto paint = [&](const QColor &colour) {
        QPalette palette = page->widget->palette();
        palette.setColor(QPalette::Window, colour);
        page->widget->setPalette(palette);
    };
    paint(QColor(40, 160, 220));
    auto *dialog = new vx::ui::BarrierDialog;
    makeForm(dialog);
    dialog->resize(240, 120);
    nav->showDialog(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    QCoreApplication::processEvents();
    const QPoint corner(20, 20);
    ASSERT_FALSE(dialog->cardRect().contains(corner));
    const QColor colours[] = { QColor(220, 60, 40), QColor(30, 200, 90) };
    for (const QColor &colour : colours) {
        paint(colour);
        const QColor dimmed(colour.red() * 165 / 255, colour.green() * 165 / 255, colour.blue() * 165 / 255);
        EXPECT_TRUE(vx::test::waitUntil([&] {
            const QColor now = dialog->grab().toImage().pixelColor(corner);
            return qAbs(now.red() - dimmed.red()) <= 3 && qAbs(now.green() - dimmed.green()) <= 3
                && qAbs(now.blue() - dimmed.blue()) <= 3;
        })) << colour.name().toStdString();
    }
}

// A press under way when a dialog appears is released: the pressed widget
// does not stay pressed (a scroll-bar arrow would go on scrolling) and is not
// clicked either.
TEST_F(DialogHoldTest, APressUnderWayIsReleasedWhenADialogOpens)
{
    auto *bar = new QScrollBar(Qt::Horizontal, page->widget);
    bar->setRange(0, 100);
    page->widget->layout()->addWidget(bar);
    QCoreApplication::processEvents();
    const QRect handle = [&] {
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = Qt::Horizontal;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->value();
        option.sliderValue = bar->value();
        option.pageStep = bar->pageStep();
        option.singleStep = bar->singleStep();
        return bar->style()->subControlRect(
            QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
    }();
    const struct {
        QWidget *pressed;
        QPoint at;
        std::function<bool()> down;
    } cases[] = {
        { page->button, {}, [&] { return page->button->isDown(); } },
        { bar, handle.center(), [&] { return bar->isSliderDown(); } },
    };
    for (const auto &c : cases) {
        vx::test::windowPress(c.pressed, c.at);
        ASSERT_TRUE(c.down());
        auto *dialog = new vx::ui::BarrierDialog;
        dialog->resize(100, 60);
        nav->showDialog(dialog);
        QCoreApplication::processEvents();
        EXPECT_FALSE(c.down()) << c.pressed->metaObject()->className();
        vx::test::windowRelease(c.pressed, c.at);
        dialog->close();
        ASSERT_TRUE(vx::test::waitUntil([&] { return nav->dialogCount() == 0; }));
    }
    EXPECT_EQ(page->presses, 0);
}

namespace {
class CountingScene final : public vx::maps::MapScene {
public:
    using MapScene::MapScene;
    void setViewSize(QSizeF) override {}
    void paint(QPainter &) override {}
    void tap(QPointF) override { ++taps; }
    int taps = 0;
};
} // namespace

// The release sent to a press under way reaches a card, a page or a scene,
// each of which acts on a release wherever it lies: none takes it as a tap
// or a swipe.
TEST_F(DialogHoldTest, TheReleaseOfAPressUnderWayIsNoTap)
{
    auto *cards = new vx::supervision::TaskCardList(page->widget);
    ChecklistModel task;
    task.taskId = QStringLiteral("T1");
    task.task = QStringLiteral("Lau kính sảnh");
    cards->setTasks({ task });
    cards->setFixedHeight(120);
    int tapped = 0;
    QObject::connect(cards, &vx::projects::PaintedRowsView::tapped, cards, [&] { ++tapped; });

    QList<vx::data::TaskHistoryModel> reports(2);
    reports[0].uid = QStringLiteral("H0");
    reports[1].uid = QStringLiteral("H1");
    auto *pager = new SlidePager(page->widget);
    pager->setReports(&reports);
    pager->setFixedHeight(160);
    int turned = 0;
    QObject::connect(pager, &SlidePager::pageTurned, pager, [&] { ++turned; });

    int frameTaps = 0;
    auto *frame = new vx::ui::TapFrame([&] { ++frameTaps; }, page->widget);
    frame->setFixedHeight(60);

    auto *map = new vx::maps::PanZoomView(page->widget);
    auto *scene = new CountingScene(map);
    map->setScene(scene);
    map->setFixedHeight(120);
    for (QWidget *w : std::initializer_list<QWidget *> { cards, pager, map, frame })
        page->widget->layout()->addWidget(w);
    QCoreApplication::processEvents();

    const struct {
        QWidget *pressed;
        QPoint at;
    } cases[] = {
        { cards->viewport(), cards->cardRect(0).center() },
        // Far from the left edge: a release at the edge would be a swipe.
        { pager, QPoint(pager->width() - 20, pager->height() / 2) },
        { map, map->rect().center() },
        { frame, frame->rect().center() },
    };
    for (const auto &c : cases) {
        vx::test::windowPress(c.pressed, c.at);
        auto *dialog = new vx::ui::BarrierDialog;
        dialog->resize(100, 60);
        nav->showDialog(dialog);
        QCoreApplication::processEvents();
        vx::test::windowRelease(c.pressed, c.at);
        dialog->close();
        ASSERT_TRUE(vx::test::waitUntil([&] { return nav->dialogCount() == 0; }));
    }
    EXPECT_EQ(tapped, 0);
    EXPECT_EQ(turned, 0);
    EXPECT_EQ(pager->page(), 0);
    EXPECT_EQ(scene->taps, 0);
    EXPECT_EQ(cards->offset(0), 0);
    EXPECT_EQ(frameTaps, 0);
    // Without a dialog they still take their taps.
    vx::test::windowClick(cards->viewport(), cards->cardRect(0).center());
    vx::test::windowClick(map);
    vx::test::windowClick(frame);
    EXPECT_TRUE(vx::test::waitUntil([&] { return tapped == 1; }));
    EXPECT_EQ(scene->taps, 1);
    EXPECT_EQ(frameTaps, 1);
}

// Another program's window (here a window of no widget) activated while a
// dialog is up keeps the focus, and keeps it when the dialog closes.
TEST_F(DialogHoldTest, AnotherProgramKeepsTheFocusWhileADialogIsUp)
{
    auto *dialog = new vx::ui::BarrierDialog;
    makeForm(dialog);
    dialog->resize(240, 120);
    nav->showDialog(dialog);
    ASSERT_TRUE(vx::test::waitUntil([&] { return QApplication::activeWindow() == dialog; }));
    QWindow other;
    other.resize(200, 100);
    other.show();
    other.requestActivate();
    ASSERT_TRUE(vx::test::waitUntil([&] { return QGuiApplication::focusWindow() == &other; }));
    const auto settle = [] {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QTest::qWait(10);
        }
    };
    settle();
    EXPECT_EQ(QGuiApplication::focusWindow(), &other);
    EXPECT_EQ(QApplication::activeWindow(), nullptr);
    dialog->close();
    ASSERT_TRUE(vx::test::waitUntil([&] { return nav->dialogCount() == 0; }));
    settle();
    EXPECT_EQ(QGuiApplication::focusWindow(), &other);
}

// A drop-down of the page open when a dialog appears closes: it would take
// the keys and change the page's choice under the dialog.
TEST_F(DialogHoldTest, ACoveredWindowsDropDownClosesWhenADialogOpens)
{
    auto *combo = new QComboBox(page->widget);
    combo->addItems({ QStringLiteral("KH Truyền thống"), QStringLiteral("KH Chăm sóc lại") });
    page->widget->layout()->addWidget(combo);
    QCoreApplication::processEvents();
    combo->showPopup();
    ASSERT_TRUE(vx::test::waitUntil([&] { return combo->view()->isVisible(); }));
    auto *dialog = new vx::ui::BarrierDialog;
    dialog->resize(100, 60);
    nav->showDialog(dialog);
    QCoreApplication::processEvents();
    EXPECT_FALSE(combo->view()->isVisible());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    vx::test::typeKey(Qt::Key_Down);
    vx::test::typeKey(Qt::Key_Return);
    EXPECT_EQ(combo->currentIndex(), 0);
}

// Minimising and restoring the window shows and hides its widgets again
// (spontaneously): the top dialog stays the one that takes input.
TEST_F(DialogHoldTest, MinimiseAndRestoreKeepTheTopDialogOnTop)
{
    auto *lower = new QDialog;
    auto lowerForm = makeForm(lower);
    nav->showDialog(lower);
    auto *upper = new vx::ui::BarrierDialog;
    auto upperForm = makeForm(upper);
    nav->showDialog(upper);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(upper));
    window.showMinimized();
    QCoreApplication::processEvents();
    window.showNormal();
    lower->showNormal();
    QCoreApplication::processEvents();
    upper->activateWindow();
    QCoreApplication::processEvents();
    EXPECT_EQ(vx::dialog_hold::topHolder(), upper);
    vx::test::windowClick(lowerForm->button);
    EXPECT_EQ(lowerForm->presses, 0);
    vx::test::windowClick(upperForm->button);
    EXPECT_EQ(upperForm->presses, 1);
}

// The second click of the double click that opened a dismissible dialog lands
// on its dimmed area: the dialog stays, and a later tap there still dismisses it.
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
    vx::test::doubleClick(page->button);
    QCoreApplication::processEvents();
    EXPECT_EQ(opened, 1);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());

    QTest::mouseClick(dialog->windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    QCoreApplication::processEvents();
    EXPECT_TRUE(!dialog || !dialog->isVisible());
}

namespace {
// A dialog that grows in its show event, after it was placed at its first size.
template <class Base> class GrowingDialog final : public Base {
public:
    using Base::Base;

protected:
    void showEvent(QShowEvent *event) override
    {
        Base::showEvent(event);
        // Wider than the screen.
        this->resize(this->screen()->availableGeometry().width() + 200, 560);
    }
};
} // namespace

// Every dialog the navigator shows lies wholly on its parent window's screen,
// whatever size it takes in its show event; a barrier dialog's card too.
TEST_F(DialogHoldTest, EveryDialogLiesWhollyOnTheScreen)
{
    const QRect screen = window.screen()->availableGeometry();
    window.resize(screen.width() + 400, 580);
    QCoreApplication::processEvents();
    for (const bool barrier : { false, true }) {
        QDialog *dialog = barrier ? static_cast<QDialog *>(new GrowingDialog<vx::ui::BarrierDialog>)
                                  : new GrowingDialog<QDialog>;
        makeForm(dialog);
        dialog->resize(300, 200);
        nav->showDialog(dialog);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        QCoreApplication::processEvents();
        QRect placed = dialog->frameGeometry();
        if (barrier) {
            auto *b = static_cast<vx::ui::BarrierDialog *>(dialog);
            placed = QRect(b->mapToGlobal(b->cardRect().topLeft()), b->cardRect().size());
        }
        EXPECT_TRUE(screen.contains(placed)) << barrier << ": " << placed.x() << "," << placed.y()
                                             << " " << placed.width() << "x" << placed.height();
        EXPECT_GT(placed.width(), 300) << barrier;
        dialog->close();
        ASSERT_TRUE(vx::test::waitUntil([&] { return nav->dialogCount() == 0; }));
    }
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
