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
#include "support/program_dialog.h"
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
    // A click on the lower dialog lands on the upper one's dimmed layer:
    // here it closes nothing.
    upper->setDismissible(false);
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
    upper->setDismissible(true);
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

// The card is a window of its own, of the card's size; the page dims itself
// with a layer of its own window (no second window as large as it, no
// picture of it). A tap on the dimmed page is the layer's: it dismisses the
// dialog and nothing reaches the page, as the window system reports it
// (the hold gives it to the layer) and as the toolkit delivers it (dropped).
TEST_F(DialogHoldTest, TheDimmedPageIsALayerOfItsOwnWindowThatTakesTheTapBesideTheCard)
{
    auto *dialog = new vx::ui::BarrierDialog;
    auto form = makeForm(dialog);
    dialog->resize(240, 120);
    nav->showDialog(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    QCoreApplication::processEvents();
    vx::test::expectProgramDialog(dialog, &window);
    EXPECT_EQ(dialog->size(), QSize(240, 120));
    EXPECT_EQ(dialog->cardRect().size(), QSize(240, 120));
    QWidget *layer = dialog->barrier();
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->parentWidget(), &window);
    // The layer lies over everything the window holds.
    EXPECT_EQ(window.childAt(20, 20), layer);
    // No other window of the program is as large as the main one.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != &window && w->isVisible())
            EXPECT_LT(w->width() * w->height(), window.width() * window.height() / 4)
                << w->metaObject()->className();

    // Where the page's button lies, under the dimmed layer.
    const QPoint over = page->button->mapTo(&window, QPoint(8, page->button->height() / 2));
    ASSERT_FALSE(dialog->cardRect().contains(over));
    // The toolkit alone drops it.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, over);
    QCoreApplication::processEvents();
    EXPECT_EQ(nav->dialogCount(), 1);
    vx::test::windowClick(page->button, QPoint(8, page->button->height() / 2));
    ASSERT_TRUE(vx::test::waitUntil([&] { return nav->dialogCount() == 0; }));
    EXPECT_EQ(page->presses, 0);
    // The layer goes with the dialog.
    QCoreApplication::processEvents();
    EXPECT_EQ(window.findChild<QWidget *>(QStringLiteral("dialogBarrier")), nullptr);
    vx::test::windowClick(page->button);
    EXPECT_EQ(page->presses, 1);
}

// The page beneath stays in sight around the card, dimmed, and the card is
// crisp, with or without a compositing manager: the window dims itself
// (offscreen nothing composites).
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
    const QImage shot = vx::test::seenOn(&window);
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

// The dimmed page is the page itself under its layer: what it draws after
// the dialog opened (a video's next frame, the sign-in laid over it) shows
// dimmed like the rest.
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
        // A widget the page shows later lies under the layer too.
        auto *late = new QLabel(QStringLiteral("Đăng nhập"), &window);
        late->setGeometry(0, 0, 60, 60);
        late->show();
        late->raise();
        const QColor dimmed(colour.red() * 165 / 255, colour.green() * 165 / 255, colour.blue() * 165 / 255);
        EXPECT_TRUE(vx::test::waitUntil([&] {
            const QColor now = vx::test::seenOn(&window).pixelColor(corner);
            return qAbs(now.red() - dimmed.red()) <= 3 && qAbs(now.green() - dimmed.green()) <= 3
                && qAbs(now.blue() - dimmed.blue()) <= 3;
        })) << colour.name().toStdString();
        EXPECT_EQ(window.childAt(corner), dialog->barrier());
        delete late;
    }
}

// A dialog opened over a dialog dims what lies beneath it too: the page
// twice, the lower card once; its own card is crisp.
TEST_F(DialogHoldTest, ADialogOverADialogDimsWhatLiesBeneathItToo)
{
    page->widget->setAutoFillBackground(true);
    QPalette palette = page->widget->palette();
    palette.setColor(QPalette::Window, QColor(40, 160, 220));
    page->widget->setPalette(palette);
    QCoreApplication::processEvents();
    const QImage bare = window.grab().toImage();
    auto *lower = new vx::ui::BarrierDialog;
    makeForm(lower);
    lower->resize(400, 300);
    nav->showDialog(lower);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(lower));
    auto *upper = new vx::ui::BarrierDialog;
    upper->resize(160, 80);
    nav->showDialog(upper);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(upper));
    QCoreApplication::processEvents();
    EXPECT_EQ(upper->parentWidget(), lower);
    const QImage seen = vx::test::seenOn(&window);
    QDir().mkpath(QStringLiteral(VX_BINARY_DIR "/screenshots"));
    seen.save(QStringLiteral(VX_BINARY_DIR "/screenshots/barrier_dialog_over_dialog.png"));
    const auto dimmed = [](QColor c, int times) {
        for (int i = 0; i < times; ++i)
            c = QColor(c.red() * 165 / 255, c.green() * 165 / 255, c.blue() * 165 / 255);
        return c;
    };
    const auto near = [](QColor a, QColor b) {
        return qAbs(a.red() - b.red()) <= 4 && qAbs(a.green() - b.green()) <= 4
            && qAbs(a.blue() - b.blue()) <= 4;
    };
    // Both cards lie over the main window, in its coordinates.
    const QRect lowerCard = lower->cardRect();
    const QRect upperCard = upper->cardRect();
    ASSERT_TRUE(lowerCard.contains(upperCard));
    const QPoint onPage(20, 20);
    const QPoint onLower = lowerCard.topLeft() + QPoint(4, 4);
    ASSERT_FALSE(lowerCard.contains(onPage));
    ASSERT_FALSE(upperCard.contains(onLower));
    EXPECT_TRUE(near(seen.pixelColor(onPage), dimmed(bare.pixelColor(onPage), 2)))
        << seen.pixelColor(onPage).name().toStdString();
    EXPECT_TRUE(near(seen.pixelColor(onLower), dimmed(lower->palette().window().color(), 1)))
        << seen.pixelColor(onLower).name().toStdString();
    EXPECT_EQ(seen.pixelColor(upperCard.center()), upper->palette().window().color());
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
// on its dimmed layer: the dialog stays, and a later tap there still
// dismisses it.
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

    vx::test::windowClick(page->widget, QPoint(5, 5));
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
        // A barrier dialog's window is its card.
        const QRect placed = dialog->frameGeometry();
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
