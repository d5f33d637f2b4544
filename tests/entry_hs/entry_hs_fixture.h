/*
 * Sets up the state that order-entry tests share: fixed settings, clock, random draws and
 * signed-in user, and a navigator shown in the test window. A test first stores its rows, then
 * opens the wizard on the navigator and works it through clicks, with the helpers waiting on the
 * wizard's state or on the dialog on top. The clock, the random source and the navigator root are
 * installed through static setters, so teardown takes them out again. The model builders are
 * public and static, which lets plain tests use them without the fixture.
 */
#pragma once

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QPushButton>
#include <QTest>
#include <deque>

#include "core/clock.h"
#include "core/navigator.h"
#include "data/column_map.h"
#include "hotel/entry/card_list.h"
#include "hotel/entry/entry_widgets.h"
#include "hotel/entry/hs_donhangmoi.h"
#include "hotel/entry/hs_donhangmoi_steps.h"
#include "hotel/entry/order_goods.h"
#include "hotel/entry/order_goods_dialogs.h"
#include "support/db_test_support.h"
#include "session/user_credentials.h"

namespace vx::test {

// Random bytes in pairs that draw the whole numbers asked for: an order
// number suffix s comes from the pair (0, s - 10), a line id's number n from
// (n / 256, n % 256). With nothing queued every draw gives its lowest value.
class EntryScriptedRandom final : public RandomSource {
public:
    QByteArray bytes(int count) override
    {
        QByteArray out(count, '\0');
        // Only a two-byte request uses up a queued number, sent high byte first: 2345 goes out as
        // 9 and 41, as 9 * 256 + 41 = 2345. Other sizes get zeros and leave the queue alone.
        if (count == 2 && !pairs.empty()) {
            out[0] = char(pairs.front() >> 8);
            out[1] = char(pairs.front() & 0xFF);
            pairs.pop_front();
        }
        return out;
    }
    // Takes s from 10 to 99: suffix(47) queues 37, which a draw from 10 to 99 turns back into 47.
    void suffix(int s) { pairs.push_back(s - 10); }
    // Public so that a test can queue raw values up to 65535, including those a draw must reject;
    // the front goes first.
    std::deque<int> pairs;
};

// The order wizard over the test's own database, in a window with a
// navigator. "Now" is 5 March 2024, 10:15:30; the signed-in user is nv.sg.
class EntryHsTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The user tables are arrays of pairs because their order matters: a lookup takes the
        // first entry contained in the user name, and "nv.sg" contains "sg" too. A JSON object
        // would sort its keys.
        useSettings(QJsonObject { { "backend_url", "http://127.0.0.1:9" },
            { "hotelOrderBranchByUser",
                QJsonArray { QJsonArray { "nv.sg", "SG" }, QJsonArray { "sg", "DN" },
                    QJsonArray { "kho.hn", "HN" } } },
            { "hotelOrderPrefixByUser",
                QJsonArray { QJsonArray { "nv.sg", "SG2" }, QJsonArray { "sg", "SG3" } } },
            { "hotelQuoteUsers", QJsonArray { "nv.sg", "kho.hn", "Khác" } } });
        clock = std::make_shared<FixedClock>(QDateTime(QDate(2024, 3, 5), QTime(10, 15, 30)));
        Clock::setCurrent(clock);
        // The fixture keeps its own pointer so that a test can queue draws after the source is
        // installed.
        random = std::make_shared<EntryScriptedRandom>();
        RandomSource::setCurrent(random);
        signIn(QStringLiteral("nv.sg"));
        home = new QWidget;
        nav = new Navigator(home);
        window().setCentralWidget(nav);
        window().resize(1000, 760);
        // Shown for real, since clickCardButton() refuses a card list that is not visible.
        window().show();
        Navigator::setRoot(nav);
    }
    void TearDown() override
    {
        // Cleared before the delete, so the static root does not point at a destroyed navigator.
        Navigator::setRoot(nullptr);
        delete nav.data();
        // Runs the events still queued while the scripted clock and random source are in place.
        QCoreApplication::processEvents();
        RandomSource::setCurrent(nullptr);
        Clock::setCurrent(nullptr);
        DbTest::TearDown();
    }

    void signIn(const QString &user)
    {
        UserCredentials *credentials = await(UserCredentials::instance());
        await(credentials->setCredentials(user, QStringLiteral("matkhau")));
    }

public:
    // An argument left out stays absent, which is not the same as an empty text. The project
    // telephone comes before the second one.
    static data::KhachHangModel customer(const QString &uid, std::optional<QString> name,
        std::optional<QString> address = {}, std::optional<QString> sdtDuAn = {},
        std::optional<QString> phone = {}, std::optional<QString> taxCode = {})
    {
        data::KhachHangModel c;
        c.uid = uid;
        c.tenDuAn = name;
        c.diaChi = address;
        c.sdtDuAn = sdtDuAn;
        c.soDienThoai = phone;
        c.maSoThue = taxCode;
        return c;
    }

protected:
    void addCustomers(const QList<data::KhachHangModel> &customers)
    {
        for (const auto &c : customers)
            run(db().insertKhachHang(c));
    }
    void addContact(const QString &customerUid, std::optional<QString> name,
        std::optional<QString> title = {}, std::optional<QString> phone = {})
    {
        data::KhachHangContactModel c;
        // The counter gives each contact of a test its own id: LH-1, LH-2 and so on. The
        // customer's uid goes into boPhan, which ties the two together.
        c.uid = QStringLiteral("LH-") + QString::number(++m_contacts);
        c.boPhan = customerUid;
        c.hoTen = name;
        c.chucDanh = title;
        c.soDienThoai = phone;
        run(db().insertKhachHangContact(c));
    }

public:
    static data::DSHangModel product(const QString &uid, const QString &code, const QString &name,
        std::optional<QString> sku = {}, std::optional<QString> unit = {},
        std::optional<QString> picture = {})
    {
        data::DSHangModel p;
        p.uid = uid;
        p.maNhapKho = code;
        p.tenSanPham = name;
        p.sku = sku;
        p.donVi = unit;
        p.hinhAnh = picture;
        return p;
    }

protected:
    void addProducts(const QList<data::DSHangModel> &products)
    {
        for (const auto &p : products)
            run(db().insertDSHang(p));
    }
    void addOrder(const data::ColumnMap &values)
    {
        run(db().insert(QStringLiteral("donhang"), values));
    }

    // The wizard pushed on the navigator, once its customers are loaded.
    HSDonHangMoiScreen *openWizard(bool isEdit = false, std::optional<QString> soPhieu = {})
    {
        auto *wizard = new HSDonHangMoiScreen(isEdit, std::move(soPhieu));
        nav->push(wizard);
        // EXPECT, because ASSERT cannot be used in a function that returns a value; after a
        // timeout the wizard is returned all the same.
        EXPECT_TRUE(waitUntil([&] { return !wizard->state()._isLoading; }));
        return wizard;
    }
    // Presses a kind button ("orderForecast", "orderQuote", "orderNormal")
    // on the card of the customer at `index`.
    void chooseCustomer(HSDonHangMoiScreen *wizard, int index, const QString &button)
    {
        // The list follows the order of the buttons on the card: "orderNormal" becomes button 2.
        // Reordering it would press another button.
        const QStringList kinds { "orderForecast", "orderQuote", "orderNormal" };
        ASSERT_TRUE(kinds.contains(button));
        ASSERT_TRUE(clickCardButton(wizard->view()->customerCards(), index, int(kinds.indexOf(button))));
        ASSERT_TRUE(waitUntil(
            [&] { return wizard->state()._currentStep == 1 && !wizard->state()._isLoading; }));
    }
    // A real click on a painted card's button (or, with -1, on the card
    // away from its buttons); false when the card is not shown.
    static bool clickCardButton(hotel::entry::CardList *cards, int index, int button)
    {
        if (!cards || !cards->isVisible() || index >= cards->rowCount())
            return false;
        // Scrolling comes before the rectangles are read, because they are in viewport coordinates
        // and move with the list.
        cards->scrollTo(cards->model()->index(index, 0));
        QCoreApplication::processEvents();
        QRect area = button >= 0 ? cards->buttonRect(index, button) : cards->cardRect(index);
        // Cuts the area off 4 pixels before the first button. With a card from x = 0 and that
        // button at 300, the right edge is 296 and the click lands at 148.
        if (button < 0 && !cards->row(index).buttons.isEmpty())
            area.setRight(cards->buttonRect(index, 0).left() - 4);
        if (!area.isValid() || !cards->viewport()->rect().contains(area.center()))
            return false;
        QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, area.center());
        return true;
    }
    // What a painted card shows: its title, then its lines.
    static QStringList cardTexts(hotel::entry::CardList *cards, int index)
    {
        const hotel::entry::CardRow row = cards->row(index);
        return QStringList(row.title) + row.lines;
    }
    QWidget *topDialog() const
    {
        // Without the count check the top route could be a page such as the wizard.
        return nav->dialogCount() ? nav->widgetOf(nav->topRoute()) : nullptr;
    }
    template <class T> T *waitForDialog()
    {
        T *found = nullptr;
        waitUntil([&] {
            // The cast gives null both for no dialog and for one of another type, so the wait goes
            // on in either case; after a timeout the caller gets null and has to check it.
            found = qobject_cast<T *>(topDialog());
            return found != nullptr;
        });
        return found;
    }
    void screenshot(QWidget *w, const QString &name)
    {
        // Let queued shows and layout requests land before the picture.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        // Saving a picture does not create directories, so the path is made first.
        QDir().mkpath(QStringLiteral(VX_BINARY_DIR "/screenshots"));
        w->grab().save(
            QStringLiteral(VX_BINARY_DIR "/screenshots/") + name + QStringLiteral(".png"));
    }

    std::shared_ptr<FixedClock> clock;
    std::shared_ptr<EntryScriptedRandom> random;
    QWidget *home = nullptr;
    // Guarded, so it turns null if the navigator is destroyed elsewhere, and the delete in
    // TearDown() then does nothing.
    QPointer<Navigator> nav;
    int m_contacts = 0;
};

} // namespace vx::test
