// The start of the program in a real window on an X server, and the window's
// close button under the sign-in dialog. The offscreen platform hides both:
// it paints and exposes every widget at once and has no window manager's
// close request. Each check runs as a child process on a private Xvfb.
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <functional>
#include <sys/uio.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include "core/running_writes.h"
#include "shell/version_check.h"
#include "platform/registry.h"
#include "platform/window_manager.h"
#include "shell/startup.h"
#include "signin_fixture.h"
#include "support/child_run.h"
#include "ui/barrier_dialog.h"

using namespace vx::test;
using vx::platform::Registry;
using vx::platform::WindowManager;

namespace {

// What a window manager sends when the user presses a window's close button
// (or Alt+F4): WM_DELETE_WINDOW in a WM_PROTOCOLS client message.
void requestClose(QWidget *window)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_NE(x11, nullptr);
    xcb_connection_t *c = x11->connection();
    // libxcb is already loaded by the platform plugin, though not into the
    // global namespace.
    void *lib = dlopen("libxcb.so.1", RTLD_NOW);
    ASSERT_NE(lib, nullptr);
    auto internAtom = reinterpret_cast<xcb_intern_atom_cookie_t (*)(
        xcb_connection_t *, uint8_t, uint16_t, const char *)>(dlsym(lib, "xcb_intern_atom"));
    auto atomReply = reinterpret_cast<xcb_intern_atom_reply_t *(*)(xcb_connection_t *,
        xcb_intern_atom_cookie_t, xcb_generic_error_t **)>(dlsym(lib, "xcb_intern_atom_reply"));
    auto sendEvent = reinterpret_cast<xcb_void_cookie_t (*)(xcb_connection_t *, uint8_t,
        xcb_window_t, uint32_t, const char *)>(dlsym(lib, "xcb_send_event"));
    auto flush = reinterpret_cast<int (*)(xcb_connection_t *)>(dlsym(lib, "xcb_flush"));
    ASSERT_TRUE(internAtom && atomReply && sendEvent && flush);
    auto atom = [&](const char *name) {
        xcb_intern_atom_reply_t *reply
            = atomReply(c, internAtom(c, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : 0;
        free(reply);
        return a;
    };
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window->winId());
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    sendEvent(c, 0, event.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
    flush(c);
}

// Runs `then` once, on the turn after `watched` has received an event of
// `type` (so after the receiver has acted on it).
class AfterEvent final : public QObject {
public:
    AfterEvent(QObject *watched, QEvent::Type type, std::function<void()> then)
        : m_type(type), m_then(std::move(then))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == m_type && !m_fired) {
            m_fired = true;
            QTimer::singleShot(0, this, m_then);
        }
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void()> m_then;
    bool m_fired = false;
};

// Runs `then` once `condition` holds, looking at it on every turn of the loop.
void whenTrue(std::function<bool()> condition, std::function<void()> then)
{
    auto *look = new QTimer(qApp);
    QObject::connect(look, &QTimer::timeout, look, [look, condition, then] {
        if (!condition())
            return;
        look->stop();
        look->deleteLater();
        then();
    });
    look->start(0);
}

// Another program on the same X server: its own connection and window,
// which takes the input focus.
class OtherProgram final {
public:
    OtherProgram()
    {
        m_c = xcb_connect(qgetenv("DISPLAY").constData(), nullptr);
        if (!m_c || xcb_connection_has_error(m_c))
            return;
        xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        m_window = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 200, 100, 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_map_window(m_c, m_window);
        focus(m_c);
        xcb_set_input_focus(m_c, XCB_INPUT_FOCUS_POINTER_ROOT, m_window, XCB_CURRENT_TIME);
        focus(m_c);
    }
    ~OtherProgram()
    {
        if (m_c)
            xcb_disconnect(m_c);
    }
    bool ready() const { return m_c && !xcb_connection_has_error(m_c) && m_window; }

    // Changes a property of `target` (the program's window): the program then
    // knows the server's time of now, newer than the focus change, so that a
    // focus request of its own would not lose to that change by its age.
    xcb_atom_t touch(xcb_window_t target)
    {
        const char name[] = "VX_TEST_TOUCH";
        xcb_intern_atom_reply_t *reply
            = xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, sizeof name - 1, name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : 0;
        free(reply);
        const uint32_t value = 1;
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, target, atom, XCB_ATOM_CARDINAL, 32, 1, &value);
        xcb_flush(m_c);
        return atom;
    }
    xcb_window_t window() const { return m_window; }

    // The window that has the input focus, once every request `c` has made
    // is done (the reply comes after them).
    static xcb_window_t focus(xcb_connection_t *c)
    {
        xcb_get_input_focus_reply_t *reply
            = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
        const xcb_window_t w = reply ? reply->focus : 0;
        free(reply);
        return w;
    }

private:
    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_window = 0;
};

// Sees the change of one property on the program's side of the connection.
class PropertySeen final : public QAbstractNativeEventFilter {
public:
    PropertySeen() { qApp->installNativeEventFilter(this); }
    ~PropertySeen() override { qApp->removeNativeEventFilter(this); }
    xcb_atom_t atom = 0;
    bool seen = false;

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY
            && static_cast<const xcb_property_notify_event_t *>(message)->atom == atom)
            seen = true;
        return false;
    }
};

// The pointer as a user moves and presses it: input the X server makes
// itself (its XTEST extension), from a client of its own, which the server
// hands to the program as it would a mouse's.
class FakePointer final {
public:
    FakePointer() : m_c(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_c))
            return;
        static constexpr char Name[] = "XTEST";
        xcb_query_extension_reply_t *reply = xcb_query_extension_reply(
            m_c, xcb_query_extension(m_c, uint16_t(strlen(Name)), Name), nullptr);
        m_ready = reply && reply->present;
        free(reply);
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
    }
    ~FakePointer() { xcb_disconnect(m_c); }
    FakePointer(const FakePointer &) = delete;
    FakePointer &operator=(const FakePointer &) = delete;

    bool ready() const { return m_ready; }

    void click(QPoint global)
    {
        fake(XCB_MOTION_NOTIFY, 0, global);
        fake(XCB_BUTTON_PRESS, 1, global);
        fake(XCB_BUTTON_RELEASE, 1, global);
        free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
    }

private:
    // XTEST's FakeInput request.
    struct FakeInput {
        uint8_t major;
        uint8_t minor;
        uint16_t length;
        uint8_t type;
        uint8_t detail;
        uint8_t pad0[2];
        uint32_t time;
        uint32_t root;
        uint8_t pad1[8];
        int16_t rootX;
        int16_t rootY;
        uint8_t pad2[7];
        uint8_t deviceId;
    };
    static_assert(sizeof(FakeInput) == 36);

    void fake(uint8_t type, uint8_t detail, QPoint at)
    {
        static xcb_extension_t xtest { "XTEST", 0 };
        static const xcb_protocol_request_t request { 2, &xtest, 2, 1 };
        FakeInput in {};
        in.type = type;
        in.detail = detail;
        in.time = XCB_CURRENT_TIME;
        in.root = m_root;
        in.rootX = int16_t(at.x());
        in.rootY = int16_t(at.y());
        iovec parts[4];
        parts[2].iov_base = &in;
        parts[2].iov_len = sizeof in;
        parts[3].iov_base = nullptr;
        parts[3].iov_len = 0;
        xcb_send_request(m_c, 0, parts + 2, &request);
        xcb_flush(m_c);
    }

    xcb_connection_t *m_c;
    xcb_window_t m_root = 0;
    bool m_ready = false;
};

// What the X server shows on its screen (the root window's picture, which a
// compositing manager draws into), from a client of its own.
QImage screenPicture()
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    QImage picture;
    if (!xcb_connection_has_error(c)) {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        xcb_get_image_reply_t *reply = xcb_get_image_reply(c,
            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0, screen->width_in_pixels,
                screen->height_in_pixels, ~0u),
            nullptr);
        // A 24-bit screen's pixels are 32 bits each.
        if (reply && reply->depth == 24
            && xcb_get_image_data_length(reply) == screen->width_in_pixels * screen->height_in_pixels * 4)
            picture = QImage(xcb_get_image_data(reply), screen->width_in_pixels,
                screen->height_in_pixels, QImage::Format_RGB32)
                          .copy();
        free(reply);
    }
    xcb_disconnect(c);
    return picture;
}

// True while a compositing manager runs on the display named.
bool composites(const QString &display)
{
    xcb_connection_t *c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    bool owned = false;
    if (!xcb_connection_has_error(c)) {
        static constexpr char Name[] = "_NET_WM_CM_S0";
        xcb_intern_atom_reply_t *atom
            = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(Name)), Name), nullptr);
        if (atom) {
            xcb_get_selection_owner_reply_t *owner = xcb_get_selection_owner_reply(
                c, xcb_get_selection_owner(c, atom->atom), nullptr);
            owned = owner && owner->owner != XCB_NONE;
            free(owner);
        }
        free(atom);
    }
    xcb_disconnect(c);
    return owned;
}

// The program's start-up in the test window: the real steps that show the
// window, build the root and wait for the first frame.
class RealWindowChild : public SignInTest {
protected:
    void SetUp() override
    {
        if (!inChildRun())
            GTEST_SKIP() << "runs in a child process on Xvfb";
        SignInTest::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        // A loading timer of 500 s: whatever happens here happens without it.
        setTimeScale(0.01);
    }

    // The start's version notice, for a version that is the newest.
    VersionDialog *showVersionNotice()
    {
        vx::version::CheckResult result;
        result.current = result.server = QStringLiteral("1.0.4");
        result.fetched = true;
        auto *notice = new VersionDialog(result);
        nav().showDialog(notice);
        return notice;
    }

    void start()
    {
        StartupSteps s = defaultStartupSteps();
        s.loadSettings = nullptr;
        s.settle = nullptr;
        s.loadFileCache = nullptr;
        s.openDatabase = nullptr;
        auto build = s.buildRoot;
        s.buildRoot = [this, build] {
            QWidget *root = build();
            m_app = qobject_cast<MyApp *>(root);
            MainScreen::setSignedInPageFactory([] {
                auto *page = new QWidget;
                page->setObjectName("tabs");
                return page;
            });
            return root;
        };
        s.checkVersion = [this]() -> QCoro::Task<> {
            ++versionChecks;
            co_return;
        };
        ASSERT_TRUE(await(runStartup(s)));
        ASSERT_NE(m_app.data(), nullptr);
    }

    int versionChecks = 0;
};

} // namespace

TEST_F(RealWindowChild, FreshStartShowsTheSignInDialogAtOnce)
{
    start();
    MainScreen *s = screen();
    ASSERT_TRUE(waitUntil([&] { return s->hasStarted() && nav().dialogCount() == 1; }))
        << "no sign-in dialog before the loading timer";
    EXPECT_NE(s->loginDialog(), nullptr);
    EXPECT_TRUE(s->loginDialog()->isVisible());
    ASSERT_TRUE(waitUntil([&] { return versionChecks > 0; }));
    QTest::qWait(200); // observing only: no second check may come
    EXPECT_EQ(versionChecks, 1);
}

TEST_F(RealWindowChild, AStoredSessionIsRestoredWithoutADialog)
{
    const QJsonObject user { { "username", "quanly2" }, { "name", "Trần Thị Bích Ngọc" },
        { "employee_id", "VX0202" }, { "cham_cong", "N/A" }, { "queryType", "2" } };
    prefs().setString("current_user", UserState::userJson(user));
    prefs().setBool("is_authenticated", true);
    start();
    MainScreen *s = screen();
    ASSERT_TRUE(waitUntil([&] { return s->hasStarted(); })) << "the restore never started";
    EXPECT_TRUE(s->isAuthenticated());
    EXPECT_FALSE(s->isLoadingTimerActive());
    EXPECT_EQ(nav().dialogCount(), 0);
    ASSERT_NE(s->signedInPage(), nullptr);
    EXPECT_EQ(s->signedInPage()->objectName(), "tabs");
    EXPECT_TRUE(waitUntil([&] { return versionChecks == 1; }));
}

TEST_F(RealWindowChild, TheWindowClosesUnderTheSignInDialogWhichRefusesToClose)
{
    start();
    MainScreen *s = screen();
    ASSERT_TRUE(
        waitUntil([&] { return s->loginDialog() && s->loginDialog()->isVisible(); }));
    QPointer<LoginDialog> dialog = s->loginDialog();
    const vx::RouteHandle route = s->loginRoute();

    // As the host runs it: the program ends when its last window closes.
    QApplication::setQuitOnLastWindowClosed(true);
    bool dialogStayed = false;
    // Once the dialog has had its close request and refused it.
    const AfterEvent refused(dialog, QEvent::Close, [&] {
        dialogStayed = dialog && dialog->isVisible() && nav().isOpen(route);
        requestClose(&window());
    });
    QTimer::singleShot(0, [&] { requestClose(dialog); });
    QTimer::singleShot(30000, [] { QCoreApplication::exit(7); });
    const int code = QApplication::exec();
    EXPECT_TRUE(dialogStayed) << "the close request closed the sign-in dialog";
    EXPECT_EQ(code, 0) << "the program did not end when its window was closed";
    EXPECT_FALSE(window().isVisible());
}

// The loading timer's new sign-in while another program has the focus: the
// sign-in dialog is brought back, but the focus stays with the other program.
TEST_F(RealWindowChild, TheSignInDialogTakesNoFocusFromAnotherProgram)
{
    start();
    MainScreen *s = screen();
    ASSERT_TRUE(
        waitUntil([&] { return s->loginDialog() && s->loginDialog()->isVisible(); }));
    s->loginDialog()->usernameField()->setText(QStringLiteral("quanly2"));
    const QPointer<LoginDialog> first = s->loginDialog();
    OtherProgram other;
    ASSERT_TRUE(other.ready());
    ASSERT_TRUE(waitUntil([] { return QGuiApplication::applicationState() != Qt::ApplicationActive; }))
        << "the program did not learn that it lost the focus";
    PropertySeen touched;
    touched.atom = other.touch(xcb_window_t(window().winId()));
    ASSERT_TRUE(waitUntil([&] { return touched.seen; }));

    auto *loading = s->findChild<QTimer *>(QStringLiteral("loadingTimer"));
    ASSERT_NE(loading, nullptr);
    loading->start(0);
    // The forced sign-in empties the fields, then brings the dialog back.
    ASSERT_TRUE(waitUntil([&] { return s->usernameText().isEmpty(); }));
    ASSERT_TRUE(s->loginDialog() && s->loginDialog()->isVisible());
    EXPECT_EQ(s->loginDialog(), first.data()) << "not the dialog that was up";
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_NE(x11, nullptr);
    xcb_flush(x11->connection());
    EXPECT_EQ(OtherProgram::focus(x11->connection()), other.window())
        << "the sign-in dialog took the focus from the other program";
    EXPECT_NE(QGuiApplication::applicationState(), Qt::ApplicationActive);
}

// The version notice over the sign-in on a real X server, where nothing
// composites: its card is a window of its own and the sign-in dims itself
// under it. A real click on the dimmed sign-in (which the toolkit holds
// back) closes the notice, and reaches nothing of the sign-in.
TEST_F(RealWindowChild, AClickOnTheDimmedSignInClosesTheVersionNotice)
{
    start();
    MainScreen *s = screen();
    ASSERT_TRUE(waitUntil([&] { return s->loginDialog() && s->loginDialog()->isVisible(); }));
    QPointer<VersionDialog> notice = showVersionNotice();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(notice));
    QCoreApplication::processEvents();
    ASSERT_TRUE(notice->isDismissible());
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != &window() && w->isVisible())
            EXPECT_LT(w->width() * w->height(), window().width() * window().height() / 4)
                << w->metaObject()->className();
    ASSERT_TRUE(notice->barrier());
    EXPECT_EQ(notice->barrier()->parentWidget(), &window());

    // The link "Quên / Đặt lại mật khẩu" lies beside the card.
    QWidget *link = s->loginDialog()->forgotPasswordLink();
    const QPoint at = link->mapToGlobal(link->rect().center());
    ASSERT_FALSE(notice->frameGeometry().contains(at));
    FakePointer pointer;
    ASSERT_TRUE(pointer.ready()) << "the X server has no XTEST";
    pointer.click(at);
    EXPECT_TRUE(waitUntil([&] { return !notice || !notice->isVisible(); }))
        << "the click beside the card did not close the notice";
    QTest::qWait(100); // observing only: the click must not open anything
    EXPECT_EQ(s->passwordDialog(), nullptr) << "the click reached the sign-in";
    EXPECT_EQ(nav().dialogCount(), 1);
    // With the notice gone, the same click reaches the sign-in.
    pointer.click(at);
    EXPECT_TRUE(waitUntil([&] { return s->passwordDialog() != nullptr; }));
}

// What the user sees of the version notice over the sign-in, on a real X
// server with or without a compositing manager: the sign-in's window dimmed
// all around the card (its own pixels at the dim's strength, never black or
// a stale picture), and the card as the notice paints it.
TEST_F(RealWindowChild, TheSignInShowsDimmedAroundTheVersionNotice)
{
    start();
    MainScreen *s = screen();
    ASSERT_TRUE(waitUntil([&] { return s->loginDialog() && s->loginDialog()->isVisible(); }));
    // The sign-in as the screen shows it once its frames stop changing (they
    // reach the screen through the compositor, when one runs).
    QImage before;
    ASSERT_TRUE(waitUntil([&] {
        const QImage first = screenPicture();
        QTest::qWait(100);
        before = screenPicture();
        return !before.isNull() && before == first;
    }));
    QPointer<VersionDialog> notice = showVersionNotice();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(notice));
    const QRect page = window().geometry();
    const QRect card = notice->frameGeometry();
    ASSERT_TRUE(page.contains(card));

    // Beside the card, on every side: the page's own pixel, dimmed. On the
    // card: the card as it paints itself, undimmed.
    const double kept = 1.0 - 90.0 / 255.0;
    const QList<QPoint> beside { { page.left() + 4, page.top() + 4 },
        { page.right() - 4, page.bottom() - 4 }, { card.left() - 6, card.center().y() },
        { card.right() + 6, card.center().y() }, { card.center().x(), card.top() - 6 },
        { card.center().x(), card.bottom() + 6 } };
    const QImage own = notice->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const auto faults = [&](const QImage &seen) {
        QStringList out;
        for (const QPoint &at : beside) {
            const QColor was = before.pixelColor(at), now = seen.pixelColor(at);
            const auto near = [kept](int a, int b) { return std::abs(int(a * kept) - b) <= 6; };
            if (!near(was.red(), now.red()) || !near(was.green(), now.green())
                || !near(was.blue(), now.blue()))
                out << QStringLiteral("%1,%2 was %3, now %4")
                           .arg(at.x())
                           .arg(at.y())
                           .arg(was.name(), now.name());
        }
        int same = 0, total = 0;
        for (int y = 2; y < own.height() - 2; y += 7)
            for (int x = 2; x < own.width() - 2; x += 7, ++total)
                same += seen.pixel(card.topLeft() + QPoint(x, y)) == own.pixel(x, y) ? 1 : 0;
        if (same <= total * 9 / 10)
            out << QStringLiteral("%1 of %2 of the card's pixels as painted").arg(same).arg(total);
        return out;
    };
    QImage after;
    EXPECT_TRUE(waitUntil([&] {
        after = screenPicture();
        return faults(after).isEmpty();
    })) << faults(after).join(QStringLiteral("; ")).toStdString();
    if (qEnvironmentVariableIsSet("VX_TEST_SAVE_SHOTS"))
        after.copy(page).save(qEnvironmentVariable("VX_TEST_SAVE_SHOTS") + QStringLiteral("/notice_")
            + (composites(QString::fromLocal8Bit(qgetenv("DISPLAY"))) ? "composited" : "plain")
            + QStringLiteral(".png"));
}

// The window manager's close button while a dialog lies over the window and
// a write is under way: the toolkit alone drops that request. The program
// closes the dialog as Escape does, shows that it is saving, and ends once
// the write has ended.
TEST_F(RealWindowChild, AWindowManagerCloseUnderADialogClosesItAndWaitsForTheWrite)
{
    openApp();
    QPointer<QDialog> dialog = new QDialog;
    dialog->resize(300, 200);
    nav().showDialog(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    auto write = std::make_shared<std::optional<vx::RunningWrite>>(std::in_place);

    QApplication::setQuitOnLastWindowClosed(true);
    bool dialogClosed = false, waited = false, busy = false;
    const auto notice = [&] {
        const auto *n = window().findChild<QWidget *>(QStringLiteral("vxEndingNotice"));
        return n && n->isVisible();
    };
    // Once the window shows that it is saving (the close request is in).
    whenTrue(notice, [&] {
        dialogClosed = !dialog || !dialog->isVisible();
        waited = window().isVisible();
        busy = notice();
        write->reset();
    });
    QTimer::singleShot(0, [&] { requestClose(&window()); });
    QTimer::singleShot(30000, [] { QCoreApplication::exit(7); });
    const int code = QApplication::exec();
    EXPECT_TRUE(dialogClosed) << "the dialog stayed over the window";
    EXPECT_TRUE(waited) << "the window closed before the write had ended";
    EXPECT_TRUE(busy) << "the window did not show that it was saving";
    EXPECT_EQ(code, 0) << "the program did not end after the write";
    EXPECT_FALSE(window().isVisible());
}

class RealWindow : public ::testing::Test {
protected:
    static void runOnXvfb(const char *childTest)
    {
        XvfbServer x;
        ASSERT_FALSE(x.display().isEmpty()) << x.error().toStdString();
        const ChildResult r = runTestInChild(
            QStringLiteral("RealWindowChild.") + QLatin1String(childTest), {}, x.display());
        EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    }
};

TEST_F(RealWindow, FreshStartShowsTheSignInDialogAtOnce)
{
    runOnXvfb("FreshStartShowsTheSignInDialogAtOnce");
}

TEST_F(RealWindow, AStoredSessionIsRestoredWithoutADialog)
{
    runOnXvfb("AStoredSessionIsRestoredWithoutADialog");
}

TEST_F(RealWindow, TheWindowClosesUnderTheSignInDialogWhichRefusesToClose)
{
    runOnXvfb("TheWindowClosesUnderTheSignInDialogWhichRefusesToClose");
}

TEST_F(RealWindow, TheSignInDialogTakesNoFocusFromAnotherProgram)
{
    runOnXvfb("TheSignInDialogTakesNoFocusFromAnotherProgram");
}

TEST_F(RealWindow, AClickOnTheDimmedSignInClosesTheVersionNotice)
{
    runOnXvfb("AClickOnTheDimmedSignInClosesTheVersionNotice");
}

TEST_F(RealWindow, TheSignInShowsDimmedAroundTheVersionNoticeWithAndWithoutACompositor)
{
    // Without a compositing manager.
    runOnXvfb("TheSignInShowsDimmedAroundTheVersionNotice");
    // With one (xcompmgr, which scripts/setup installs).
    XvfbServer x;
    ASSERT_FALSE(x.display().isEmpty()) << x.error().toStdString();
    QProcess compositor;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), x.display());
    compositor.setProcessEnvironment(env);
    compositor.setProcessChannelMode(QProcess::MergedChannels);
    // A server that has just said its number may still refuse a client for
    // a moment ("Can't open display"): the compositor is started again then.
    QByteArray said;
    for (int attempt = 0; attempt < 5 && !composites(x.display()); ++attempt) {
        if (compositor.state() != QProcess::Running) {
            compositor.start(QStringLiteral("xcompmgr"), {});
            ASSERT_TRUE(compositor.waitForStarted(10000)) << "no xcompmgr: run scripts/setup";
        }
        waitUntil([&] {
            return composites(x.display()) || compositor.state() != QProcess::Running;
        }, 10000);
        said += compositor.readAll();
        if (compositor.state() != QProcess::Running)
            QTest::qWait(200);
    }
    ASSERT_TRUE(composites(x.display())) << "xcompmgr did not start: " << said.toStdString();
    const ChildResult r = runTestInChild(
        QStringLiteral("RealWindowChild.TheSignInShowsDimmedAroundTheVersionNotice"), {}, x.display());
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    compositor.terminate();
    compositor.waitForFinished(5000);
}

TEST_F(RealWindow, AWindowManagerCloseUnderADialogClosesItAndWaitsForTheWrite)
{
    runOnXvfb("AWindowManagerCloseUnderADialogClosesItAndWaitsForTheWrite");
}
