// The message bar of a navigator: where it is drawn, that clicks pass through
// it, its order, its bound queue and its screens; the write guard's end.
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <gtest/gtest.h>

#include "core/clock.h"
#include "core/dialog_hold.h"
#include "core/navigator.h"
#include "support/covered_controls.h"
#include "support/held_delay.h"
#include "support/program_font.h"
#include "support/test_env.h"
#include "ui/message_bar.h"
#include "ui/question_dialog.h"
#include "ui/write_guard.h"

namespace {

using vx::ui::MessageBar;
using vx::test::HeldDelay;

const QColor Red(0xD3, 0x2F, 0x2F);
const QColor Green(0x38, 0x8E, 0x3C);

// Every 4-second message waits for the test to end it; the short turn of a
// message that waited passes in a few milliseconds.
class MessageBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MessageBar::setDelay(delay);
        nav = new vx::Navigator(new QWidget);
        window.setCentralWidget(nav);
        window.resize(640, 480);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QObject::connect(nav->messageBar(), &MessageBar::shown, nav,
            [this](const QString &text, const QColor &) { seen << text; });
    }
    void TearDown() override { MessageBar::setDelay(nullptr); }

    // Ends the message on screen now, as its full time would.
    void endShown()
    {
        const QString was = nav->shownSnackBarText();
        ASSERT_GT(HeldDelay::fireParkedTimers(nav), 0) << "no message is waiting for its time";
        ASSERT_TRUE(vx::test::waitUntil([&] { return nav->shownSnackBarText() != was; }));
    }
    // Ends every message, first to last.
    void drain()
    {
        while (!nav->shownSnackBarText().isEmpty())
            endShown();
    }
    MessageBar *bar() const { return nav->messageBar(); }

    std::shared_ptr<HeldDelay> delay = std::make_shared<HeldDelay>(std::chrono::seconds(4), 100.0);
    QMainWindow window;
    vx::Navigator *nav = nullptr;
    QStringList seen;
};

// A plain message gives way at once when nothing waits; a red one stays its
// whole time whatever follows, and those behind it come in the order they
// came, each one seen, even when another arrives during one's turn.
TEST_F(MessageBarTest, MessagesComeInOrderOfArrivalAndARedStaysItsWholeTime)
{
    nav->showSnackBar(QStringLiteral("Đang tải"));
    nav->showSnackBar(QStringLiteral("Đã tải xong"), Green);
    EXPECT_EQ(nav->shownSnackBarText(), QStringLiteral("Đã tải xong"));

    nav->showSnackBar(QStringLiteral("R"), Red);
    nav->showSnackBar(QStringLiteral("A"));
    nav->showSnackBar(QStringLiteral("B"), Green);
    // The dialog's opening and closing move the bar; its time goes on.
    auto *dialog = new QDialog;
    dialog->resize(300, 200);
    const vx::RouteHandle route = nav->showDialog(dialog);
    ASSERT_TRUE(vx::test::waitUntil([&] { return bar()->host() == dialog; }));
    nav->close(route);
    ASSERT_TRUE(vx::test::waitUntil([&] { return bar()->host() == nav; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(nav->shownSnackBarText(), QStringLiteral("R"));
    EXPECT_EQ(bar()->waitingTexts(), QStringList({ "A", "B" }));

    endShown();
    EXPECT_EQ(nav->shownSnackBarText(), QStringLiteral("A"));
    // C arrives during A's turn: it waits behind B.
    nav->showSnackBar(QStringLiteral("C"));
    EXPECT_EQ(nav->shownSnackBarText(), QStringLiteral("A"));
    ASSERT_TRUE(vx::test::waitUntil([&] { return nav->shownSnackBarText() == QStringLiteral("C"); }));
    drain();
    EXPECT_EQ(seen, QStringList({ "Đang tải", "Đã tải xong", "R", "A", "B", "C" }));
    EXPECT_EQ(nav->lastSnackBarText(), QStringLiteral("C"));
}

// A plain message that had to wait keeps its short turn once shown, even when
// a newer one comes while nothing else waits.
TEST_F(MessageBarTest, AMessageThatWaitedKeepsItsTurn)
{
    // The waited turn is held until the test lets it pass.
    MessageBar::setDelay(
        std::make_shared<HeldDelay>(std::chrono::milliseconds(MessageBar::WaitedTurnMs), 1.0));
    nav->showSnackBar(QStringLiteral("Lỗi khi lưu"), Red, MessageBar::WaitedTurnMs);
    nav->showSnackBar(QStringLiteral("A"));
    ASSERT_EQ(HeldDelay::fireParkedTimers(nav), 1);
    ASSERT_TRUE(vx::test::waitUntil([&] { return nav->shownSnackBarText() == QStringLiteral("A"); }));
    nav->showSnackBar(QStringLiteral("B"));
    QCoreApplication::processEvents();
    EXPECT_EQ(nav->shownSnackBarText(), QStringLiteral("A"));
    EXPECT_EQ(bar()->waitingTexts(), QStringList({ "B" }));
    ASSERT_EQ(HeldDelay::fireParkedTimers(nav), 1);
    ASSERT_TRUE(vx::test::waitUntil([&] { return nav->shownSnackBarText() == QStringLiteral("B"); }));
    EXPECT_EQ(seen, QStringList({ "Lỗi khi lưu", "A", "B" }));
}

// A message is as wide as its text where the window has room: one line, no
// word pair broken over two; in a narrow window it wraps within it.
TEST_F(MessageBarTest, AMessageIsWideEnoughForItsText)
{
    const vx::test::ProgramFont font;
    const QString texts[] = {
        QStringLiteral("Nhập kho thành công"),
        QStringLiteral("Cập nhật hồ sơ nhân sự thành công"),
        QStringLiteral("Đã tạo yêu cầu công việc thành công"),
    };
    auto *dialog = new QDialog;
    dialog->resize(360, 200);
    const vx::RouteHandle route = nav->showDialog(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    for (QWidget *host : { static_cast<QWidget *>(dialog), static_cast<QWidget *>(nav) }) {
        for (const QString &text : texts) {
            nav->showSnackBar(text, Green);
            ASSERT_TRUE(vx::test::waitUntil([&] { return bar()->host() == host && bar()->label(); }));
            QLabel *label = bar()->label();
            // As high as the text on one line.
            EXPECT_EQ(label->height(), label->heightForWidth(4000)) << text.toStdString();
            EXPECT_LE(label->width(), host->width()) << text.toStdString();
            if (host == dialog)
                dialog->grab().save(QStringLiteral(VX_BINARY_DIR "/screenshots/message_in_dialog.png"));
        }
        if (host == dialog)
            nav->close(route);
    }
}

// A chooser opened from a dialog (it is that dialog's child window) lies
// above it: a message goes on the chooser, not under it.
TEST_F(MessageBarTest, AMessageGoesOnAChooserOpenedFromADialog)
{
    auto *dialog = new QDialog;
    dialog->resize(300, 200);
    const vx::RouteHandle route = nav->showDialog(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    auto *chooser = new QDialog(vx::dialog_hold::parentFor(&window));
    ASSERT_EQ(chooser->parentWidget(), dialog);
    chooser->resize(200, 120);
    chooser->open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(chooser));
    nav->showSnackBar(QStringLiteral("Đã lưu"));
    ASSERT_TRUE(vx::test::waitUntil([&] { return bar()->host() == chooser; }));
    chooser->done(0);
    delete chooser;
    nav->showSnackBar(QStringLiteral("Đã gửi"));
    ASSERT_TRUE(vx::test::waitUntil([&] { return bar()->host() == dialog; }));
    nav->close(route);
}

// However many messages come behind a red one, a few wait: repeats are
// merged, failures are kept over plain news, and the newest are kept.
TEST_F(MessageBarTest, AThousandMessagesLeaveABoundedQueue)
{
    struct Case {
        const char *name;
        std::function<std::pair<QString, QColor>(int)> message;
        QStringList waiting;
    };
    const auto name = [](int i) { return QStringLiteral("m%1").arg(i); };
    const Case cases[] = {
        { "plain", [&](int i) { return std::pair(name(i), QColor()); }, { "m998", "m999", "m1000" } },
        { "every tenth red",
            [&](int i) { return std::pair(name(i), i % 10 == 0 ? Red : QColor()); },
            { "m980", "m990", "m1000" } },
        { "one red said again", [&](int) { return std::pair(QStringLiteral("Lỗi"), Red); }, {} },
        { "one text said again", [&](int) { return std::pair(QStringLiteral("Chờ"), QColor()); },
            { "Chờ" } },
    };
    for (const Case &c : cases) {
        drain();
        seen.clear();
        nav->showSnackBar(QStringLiteral("Lỗi"), Red);
        for (int i = 1; i <= 1000; ++i) {
            const auto [text, colour] = c.message(i);
            if (colour.isValid())
                nav->showSnackBar(text, colour);
            else
                nav->showSnackBar(text);
        }
        EXPECT_LE(bar()->waitingTexts().size(), MessageBar::MaxWaiting) << c.name;
        EXPECT_EQ(bar()->waitingTexts(), c.waiting) << c.name;
        EXPECT_EQ(nav->shownSnackBarText(), QStringLiteral("Lỗi")) << c.name;
        drain();
        // A repeat of the message on screen shows it anew: one run apiece.
        seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
        EXPECT_EQ(seen, QStringList { QStringLiteral("Lỗi") } + c.waiting) << c.name;
    }
}

// A message that waits while its screen (a page, a dialog) closes is
// dropped; those of the screens still open and of the navigator come.
TEST_F(MessageBarTest, AMessageOfAClosedScreenIsNeverShown)
{
    auto *page = new QLabel(QStringLiteral("trang"));
    const vx::RouteHandle pageRoute = nav->push(page);
    auto *dialog = new QDialog;
    auto *field = new QPushButton(dialog);
    const vx::RouteHandle dialogRoute = nav->showDialog(dialog);
    auto *kept = new QLabel(QStringLiteral("trang 2"));
    nav->push(kept);

    nav->showSnackBar(QStringLiteral("Lỗi khi tải dữ liệu"), Red);
    vx::ui::showScreenSnack(page, QStringLiteral("của trang"), vx::ui::SnackTone::Success);
    vx::ui::showScreenSnack(field, QStringLiteral("của hộp thoại"), vx::ui::SnackTone::Failure);
    vx::ui::showScreenSnack(kept, QStringLiteral("của trang còn mở"), vx::ui::SnackTone::Plain);
    nav->close(dialogRoute);
    nav->close(pageRoute);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    nav->showSnackBar(QStringLiteral("của navigator"));
    drain();
    EXPECT_EQ(seen, QStringList({ "Lỗi khi tải dữ liệu", "của trang còn mở", "của navigator" }));

    // A screen that has closed already, telling what it did, speaks for its
    // opener: its message comes even once the screen is gone.
    auto *closing = new QLabel;
    nav->close(nav->push(closing));
    nav->showSnackBar(QStringLiteral("Lỗi"), Red);
    vx::ui::showScreenSnack(closing, QStringLiteral("Đã lưu"), vx::ui::SnackTone::Success);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    endShown();
    EXPECT_EQ(nav->shownSnackBarText(), QStringLiteral("Đã lưu"));
}

// A red message over a dialog is drawn inside the dialog's own window, moves
// with it, and a click on it reaches the button under it. When the dialog
// closes, the message goes on in the window beneath for the rest of its time.
TEST_F(MessageBarTest, ARedMessageOverADialogLetsAClickThroughToTheButtonUnderIt)
{
    auto *dialog = new QDialog;
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(0, 0, 0, 0);
    auto *button = new QPushButton(QStringLiteral("Lưu"), dialog);
    button->setMinimumHeight(160);
    column->addWidget(button);
    dialog->resize(420, 160);
    int presses = 0;
    QObject::connect(button, &QPushButton::clicked, dialog, [&] { ++presses; });
    const vx::RouteHandle route = nav->showDialog(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));

    nav->showSnackBar(QStringLiteral("<b>Lỗi</b> khi lưu"), Red);
    QLabel *label = bar()->label();
    ASSERT_TRUE(label);
    EXPECT_FALSE(label->isWindow());
    EXPECT_EQ(label->window(), dialog);
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text(), QStringLiteral("<b>Lỗi</b> khi lưu"));
    const QString dir = QDir::tempPath() + QStringLiteral("/vx_message_bar");
    QDir().mkpath(dir);
    dialog->grab().save(dir + QStringLiteral("/red_over_dialog.png"));

    // The click goes to the window the window system finds at that point.
    const QPoint onBar = label->mapToGlobal(label->rect().center());
    EXPECT_EQ(QGuiApplication::topLevelAt(onBar), dialog->windowHandle());
    QWindow *target = QGuiApplication::topLevelAt(onBar);
    ASSERT_TRUE(target);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFromGlobal(onBar));
    EXPECT_EQ(presses, 1);

    const QPoint before = label->mapToGlobal(QPoint());
    dialog->move(dialog->pos() + QPoint(40, 30));
    QCoreApplication::processEvents();
    EXPECT_EQ(label->mapToGlobal(QPoint()), before + QPoint(40, 30));

    nav->close(route);
    ASSERT_TRUE(vx::test::waitUntil([&] { return bar()->label() && bar()->label()->window() == &window; }));
    EXPECT_EQ(nav->shownSnackBarText(), QStringLiteral("<b>Lỗi</b> khi lưu"));
    EXPECT_EQ(bar()->label()->parentWidget(), nav);
    EXPECT_TRUE(bar()->label()->isVisible());
}

// A message lies over no enabled control of its window: on a page whose only
// button sits where the bar goes, it comes just above the button; a disabled
// button does not move it from its place at the bottom.
TEST_F(MessageBarTest, AMessageCoversNoEnabledControlOfThePage)
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->addStretch(1);
    auto *move = new QPushButton(QStringLiteral("Chuyển lô hàng về đây"), page);
    move->setMinimumHeight(48);
    column->addWidget(move);
    nav->push(page);
    QCoreApplication::processEvents();
    const QRect button(move->mapTo(nav, QPoint()), move->size());
    const auto barRect = [this] { return bar()->label()->geometry(); };

    nav->showSnackBar(QStringLiteral("Đã chuyển lô hàng thành công"), Green);
    ASSERT_TRUE(bar()->label());
    EXPECT_TRUE(bar()->label()->isVisible());
    EXPECT_EQ(vx::test::controlsUnderMessage(bar()), QStringList());
    EXPECT_LT(barRect().bottom(), button.top());
    EXPECT_GT(barRect().bottom(), button.top() - 24);
    const QString dir = QDir::tempPath() + QStringLiteral("/vx_message_bar");
    QDir().mkpath(dir);
    window.grab().save(dir + QStringLiteral("/over_no_button.png"));

    move->setEnabled(false);
    nav->showSnackBar(QStringLiteral("Đang tải"));
    ASSERT_TRUE(bar()->label());
    EXPECT_EQ(barRect().bottom(), nav->height() - 24 - 1);
    EXPECT_TRUE(barRect().intersects(button));
}

// The guard's end follows what the screen last said of the widget: one the
// screen disabled during the write stays disabled, one it enabled is
// enabled; during the write it is disabled whatever the screen says.
TEST(WriteGuardEnd, FollowsTheScreensOwnLastWord)
{
    enum Say { Nothing, Disable, Enable, DisableThenEnable, EnableThenDisable };
    struct Case {
        bool enabledAtPress;
        Say during;
        bool nested;
        bool enabledAfter;
    };
    const Case cases[] = {
        { true, Nothing, false, true },
        { true, Disable, false, false },
        { true, Disable, true, false },
        { true, EnableThenDisable, false, false },
        { false, Nothing, false, false },
        { false, Enable, false, true },
        { false, DisableThenEnable, true, true },
    };
    for (const Case &c : cases) {
        const std::string at = std::to_string(&c - cases);
        QWidget host;
        auto *save = new QPushButton(&host);
        save->setEnabled(c.enabledAtPress);
        {
            vx::ui::WriteGuard hold { save };
            std::optional<vx::ui::WriteGuard> inner;
            if (c.nested)
                inner.emplace(std::initializer_list<QWidget *> { save });
            switch (c.during) {
            case Nothing:
                break;
            case Disable:
                save->setEnabled(false);
                break;
            case Enable:
                save->setEnabled(true);
                break;
            case DisableThenEnable:
                save->setEnabled(false);
                save->setEnabled(true);
                break;
            case EnableThenDisable:
                save->setEnabled(true);
                save->setEnabled(false);
                break;
            }
            EXPECT_FALSE(save->isEnabled()) << at;
            inner.reset();
            EXPECT_FALSE(save->isEnabled()) << at;
            EXPECT_TRUE(vx::ui::isHeld(save)) << at;
        }
        EXPECT_EQ(save->isEnabled(), c.enabledAfter) << at;
        EXPECT_FALSE(vx::ui::isHeld(save)) << at;
    }

    // A widget held under a disabled parent follows the parent once given back.
    QWidget parent;
    auto *child = new QPushButton(&parent);
    {
        vx::ui::WriteGuard hold { child };
        parent.setEnabled(false);
        parent.setEnabled(true);
        EXPECT_FALSE(child->isEnabled());
        parent.setEnabled(false);
    }
    EXPECT_FALSE(child->isEnabled());
    parent.setEnabled(true);
    EXPECT_TRUE(child->isEnabled());
}

} // namespace
