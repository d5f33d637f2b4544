/*
 * Sets up and drives the order list screens for the tests, from rows in the database to clicks on
 * a painted card. A test first adds orders and, for the user's own list, signs in; then it either
 * loads a controller alone or shows a whole screen in a navigator. Loading is asynchronous, so
 * both ways wait until the controller has finished before they return. The other helpers read
 * labels, find dialogs and turn the rectangles of cards and headers into mouse clicks. Tear-down
 * removes the navigator with its screens before the connections and the database go.
 */
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>
#include <algorithm>

#include <QDir>
#include <QScrollBar>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QtTest/QTest>

#include "core/clock.h"
#include "core/http.h"
#include "core/navigator.h"
#include "hotel/orders/order_grouped_view.h"
#include "hotel/orders/order_list_screens.h"
#include "ui/barrier_dialog.h"
#include "ui/page_header.h"
#include "data/column_map.h"
#include "hotel/orders/order_list_controller.h"
#include "support/db_test_support.h"
#include "support/fake_backend.h"
#include "session/user_credentials.h"

namespace vx::test {

// One order row as the hub's download leaves it; an invalid QVariant is NULL.
struct HsOrderRow {
    QString soPhieu;
    QVariant nguoiTao;
    QVariant trangThai;
    // Despite the column's name, the tests put a branch code such as "HN" or "SG" here.
    QVariant branch = QString(); // thoiGianDatHang
    // Lies inside the month before the fixed "now", so a row that gives no date still passes the
    // default date range of the summaries.
    QVariant ngay = QStringLiteral("2024-05-09");
    QVariant stamp = QVariant(); // thoiGianCapNhatMoiNhat
    QVariant tenKhachHang = QVariant();
    QVariant tenKhachHang2 = QVariant();
    QVariant phuongThuc = QVariant(); // phuongThucGiaoHang
};

// The order lists against the test's own database and a fake backend that
// also stands in for the app-builder service under /ab. "Now" is
// 2024-05-10 09:41:07 local time.
class OrdersHsTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The settings contain the address of the fake backend and have to be in place before a
        // test creates a controller or screen.
        useSettings(settingsWith(backend.baseUrl()));
        Clock::setCurrent(std::make_shared<FixedClock>(QDateTime(QDate(2024, 5, 10), QTime(9, 41, 7))));
    }
    void TearDown() override
    {
        // The pointer is null if the test deleted its navigator itself. The delete below then does
        // nothing, so tests may clean up early.
        if (nav)
            Navigator::setRoot(nullptr);
        delete nav.data();
        // Lets events still queued by the deleted screens run while the database exists.
        QCoreApplication::processEvents();
        vx::http::resetConnections();
        DbTest::TearDown();
    }

    // Gives each role its own users, so that a test picks a behaviour by picking a name. "kho_hn"
    // and "kho_sg" are tied to one branch each, while "kho_all" sees the daily summary without
    // such a tie. In the same way "xnk1" has a branch and "xnk2" has none but gets forecasts
    // first.
    static QJsonObject settingsWith(const QString &base)
    {
        return QJsonObject {{"backend_url", base},
            {"orderListApprovers", QJsonArray {"duyet1"}},
            {"dailySummaryUsers", QJsonArray {"kho_hn", "kho_sg", "kho_all"}},
            {"dailyBranchUsers", QJsonObject {{"HN", QJsonArray {"kho_hn"}}, {"SG", QJsonArray {"kho_sg"}}}},
            {"dailyProcessingFirstUsers", QJsonArray {"kho_sg"}},
            {"xnkSummaryUsers", QJsonArray {"xnk1", "xnk2"}},
            {"xnkBranchUsers", QJsonObject {{"HN", QJsonArray {"xnk1"}}}},
            {"xnkForecastFirstUsers", QJsonArray {"xnk2"}},
            {"appBuilderUrl", QString(base + "/ab")},
            {"appBuilderApplicationId", "app-123"},
            {"appBuilderAccessKey", "V2-ABCDE-FGHIJ-KLMNO-PQRST-UVWXY-Z0123-45678-9ABCD"},
            {"appBuilderUserName", "nv.duyet"},
            {"appBuilderPassword", "246810"}};
    }

    // Inserts the rows one at a time and waits for each, so they are stored in the given order and
    // are all there when the call returns.
    void addOrders(const QList<HsOrderRow> &rows)
    {
        for (const HsOrderRow &r : rows)
            run(db().insert("donhang",
                data::ColumnMap {{"soPhieu", r.soPhieu}, {"nguoiTao", r.nguoiTao}, {"trangThai", r.trangThai},
                    {"thoiGianDatHang", r.branch}, {"ngay", r.ngay}, {"thoiGianCapNhatMoiNhat", r.stamp},
                    {"tenKhachHang", r.tenKhachHang}, {"tenKhachHang2", r.tenKhachHang2},
                    {"phuongThucGiaoHang", r.phuongThuc}}));
    }

    // Orders `prefix`-000 … of user "an", unsent group orders of one day.
    static QList<data::ColumnMap> unsentGroupOrders(const QString &prefix, int from, int to)
    {
        QList<data::ColumnMap> rows;
        // `to` is not included: from 0 to 3 gives the numbers -000, -001 and -002. The minute
        // wraps after 60, so order 61 again gets 08:01 and dates may repeat. The rows are only
        // built here, not stored.
        for (int i = from; i < to; ++i)
            rows.append(data::ColumnMap {{"soPhieu", QString(prefix + QStringLiteral("-%1").arg(i, 3, 10, QChar('0')))},
                {"nguoiTao", "an"}, {"trangThai", "Chưa xong"}, {"thoiGianDatHang", "HN"},
                {"ngay", QStringLiteral("2024-05-09T08:%1:00").arg(i % 60, 2, 10, QChar('0'))},
                {"phuongThucGiaoHang", "VXGROUP"}});
        return rows;
    }

    // Waits for the credentials object and then for the store, so the user is in place on return.
    // It has to run before the user's own list is created.
    void signIn(const QString &user)
    {
        UserCredentials *credentials = await(UserCredentials::instance());
        await(credentials->setCredentials(user, QStringLiteral("matkhau")));
    }

    // A loaded list for `user` (signed in for the order list, handed over for the summaries).
    std::unique_ptr<hotel::OrderListController> loaded(hotel::OrderListKind kind, const QString &user)
    {
        if (kind == hotel::OrderListKind::Mine)
            signIn(user);
        auto c = std::make_unique<hotel::OrderListController>(kind, user);
        c->start();
        // start() returns before the data is there. A timeout is recorded as a failure, but the
        // controller is still handed back.
        EXPECT_TRUE(waitUntil([&] { return !c->isLoading(); }));
        return c;
    }

    // Keeps the order of the list, for tests that check sorting. An order without a number becomes
    // an empty string, so the count stays right.
    static QStringList numbers(const QList<data::DonHangModel> &orders)
    {
        QStringList out;
        for (const auto &o : orders)
            out << o.soPhieu.value_or(QString());
        return out;
    }
    // For tests that care which orders are there and not in what order.
    static QStringList sortedNumbers(const QList<data::DonHangModel> &orders)
    {
        QStringList out = numbers(orders);
        out.sort();
        return out;
    }
    // Reads the table directly, past any controller. A missing row and a NULL status both give an
    // empty string, so the result cannot tell them apart.
    QString storedStatus(const QString &number)
    {
        const auto rows = select("SELECT trangThai FROM donhang WHERE soPhieu = ?", {number});
        return rows.isEmpty() ? QString() : rows.first().value("trangThai").toString();
    }

    // `screen` as the home page of a navigator filling a window `width` wide.
    template <class Screen>
    Screen *showScreen(Screen *screen, int width, int height = 720)
    {
        nav = new Navigator(screen);
        window().setCentralWidget(nav);
        window().resize(width, height);
        window().show();
        nav->show();
        Navigator::setRoot(nav);
        // A resize takes effect only once the window system's events have run. The screen fills
        // the navigator, so its width must end up equal to the window's.
        EXPECT_TRUE(waitUntil([&] { return nav->isVisible() && screen->width() == width; }));
        EXPECT_TRUE(waitUntil([&] { return !screen->controller()->isLoading(); }));
        return screen;
    }
    // The dialog on top of the navigator, once one with this name is there.
    ui::BarrierDialog *dialogNamed(const QString &name)
    {
        // Only the top route is looked at, so a dialog covered by another is not found. The name
        // is checked again after the wait, because on a timeout `found` may hold a different
        // dialog; the caller then gets null.
        ui::BarrierDialog *found = nullptr;
        waitUntil([&] {
            found = nav ? qobject_cast<ui::BarrierDialog *>(nav->widgetOf(nav->topRoute())) : nullptr;
            return found && found->objectName() == name;
        });
        return found && found->objectName() == name ? found : nullptr;
    }
    static QString labelText(QWidget *in, const char *name)
    {
        auto *label = in->findChild<QLabel *>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<none>");
    }
    // Finds push buttons and tool buttons alike. The ASSERT leaves only this helper, so the test
    // goes on after a missing button. As usual in Qt, click() does nothing on a disabled one.
    static void press(QWidget *in, const char *name)
    {
        auto *button = in->findChild<QAbstractButton *>(QString::fromLatin1(name));
        ASSERT_TRUE(button) << name;
        button->click();
    }
    // A card of the grouped view, scrolled into view: where it is in the
    // viewport and its face (good until the list changes).
    struct ShownCard {
        hotel::OrderGroupedView *view = nullptr;
        QRect at;
        std::optional<hotel::OrderCard> face;
        explicit operator bool() const { return view && at.isValid() && face.has_value(); }
        // Reads the optional without a check, so test the card with its bool operator first.
        const hotel::OrderCard *operator->() const { return &*face; }
        // Button rectangles are relative to the card. With the card at (10, 20) and a button
        // centred on (30, 15), the point in the viewport is (40, 35).
        QPoint pointOf(hotel::CardButtonKind kind) const { return at.topLeft() + face->buttonRect(kind).center(); }
        QPoint windowPointOf(hotel::CardButtonKind kind) const
        {
            // For events sent to the window itself, which count from its corner and not from the
            // viewport's.
            return view->viewport()->mapTo(view->window(), pointOf(kind));
        }
    };
    static ShownCard cardOf(hotel::OrderListView *screen, const QString &number)
    {
        ShownCard card;
        card.view = screen->groupedView();
        // Scrolling comes first, so that the rectangle is the card's place after the scroll.
        card.at = card.view->showCard(number);
        card.face = card.view->card(number);
        return card;
    }
    static void pressCardButton(const ShownCard &card, hotel::CardButtonKind kind)
    {
        ASSERT_TRUE(card);
        ASSERT_TRUE(card->buttonRect(kind).isValid());
        // The click goes to the viewport at the button's place, because the card describes its
        // buttons as rectangles.
        QTest::mouseClick(card.view->viewport(), Qt::LeftButton, {}, card.pointOf(kind));
    }
    static void tapHeader(hotel::OrderGroupedView *view, const QString &key)
    {
        const QRect header = view->headerRect(key);
        ASSERT_TRUE(header.isValid()) << key.toStdString();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, header.center());
    }
    void saveShot(QWidget *what, const QString &name)
    {
        QDir().mkpath(QStringLiteral(VX_BINARY_DIR "/screenshots"));
        // The result of saving is not checked: a picture that cannot be written does not fail the
        // test.
        what->grab().save(QStringLiteral(VX_BINARY_DIR "/screenshots/") + name + QStringLiteral(".png"));
    }

    FakeBackend backend;
    QPointer<Navigator> nav;
};

} // namespace vx::test
