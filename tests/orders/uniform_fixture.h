/*
 * Runs uniform-order screens and dialogs in a window against a local test database and a fake HTTP
 * backend. A test stores its rows first, then calls open(), which makes a fresh navigator the root
 * and pushes the screen that reads them. From there it presses buttons or painted rows and
 * compares the recorded requests, the stored rows and the shown texts. SetUp must have run before
 * any of this, because it provides the server address, the user and the time; TearDown takes the
 * navigator down before it resets the clock and the connections.
 */
#pragma once

// What the uniform-order tests share: the fake backend answering the four
// uniform endpoints, a signed-in supervisor, a fixed clock (10 May 2024),
// and the local rows of orders, lines, staff and profiles.

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "core/clock.h"
#include "core/http.h"
#include "core/navigator.h"
#include "projects/card_list.h"
#include "data/db_helper.h"
#include "projects/orders/orderdetailsdialog.h"
#include "projects/orders/uniform_store.h"
#include "projects/orders/uniformorderscreen.h"
#include "support/db_test_support.h"
#include "support/fake_backend.h"
#include "ui/date_picker.h"
#include "session/user_credentials.h"

namespace vx::test {

class UniformTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The backend address and the username are set before the credentials are awaited, so that
        // they load with both in place.
        useSettings(QJsonObject {
            { "backend_url", backend.baseUrl() }, { "client_signing_key", "khoa_thu_nghiem" } });
        prefs().setString("username", "giamsat1");
        await(UserCredentials::instance());
        // The time stands still during a test, so a test may compute an expected value from
        // clock->now() after the action that used it.
        clock = std::make_shared<FixedClock>(QDateTime(QDate(2024, 5, 10), QTime(9, 30)));
        vx::Clock::setCurrent(clock);
        // Default answers for the four paths. A test that needs a failing, slow or held reply
        // calls on() again for the same path.
        for (const char *p :
            { "/dongphucmoi", "/dongphuccapnhat", "/chitietdpmoi", "/chitietdpxoa" })
            backend.on("POST", p, Reply::text("OK"));
    }
    void TearDown() override
    {
        // Drops any date picker override a test has set, so it does not reach the next test.
        vx::ui::DatePickerDialog::setOverride({});
        if (nav)
            vx::Navigator::setRoot(nullptr);
        // The root was cleared first, so it does not point at a deleted navigator. Deleting null
        // is harmless here when a test opened no screen.
        delete nav.data();
        // Lets events queued by the deletion run while the fixed clock and the database are still
        // there.
        QCoreApplication::processEvents();
        vx::Clock::setCurrent(nullptr);
        vx::http::resetConnections();
        DbTest::TearDown();
    }

    // Without a month, thang stays unset. The receiving date is 20 May 2024 whatever month is
    // passed.
    static DongPhucModel order(const QString &uid, std::optional<QDate> month,
        std::optional<QString> status, const QString &dept = QStringLiteral("Tòa A"))
    {
        DongPhucModel o;
        o.uid = uid;
        o.nguoiDung = QStringLiteral("giamsat1");
        o.boPhan = dept;
        o.phanLoai = QStringLiteral("Thay thế");
        o.thoiGianNhan = vx::data::DateTime::localMidnight(QDate(2024, 5, 20));
        o.trangThai = status;
        if (month)
            o.thang = vx::data::DateTime::localMidnight(*month);
        return o;
    }
    void store(const DongPhucModel &o) { run(db().insertDongPhuc(o)); }
    // Code and name derive from the uid: "L1" gives "CN-L1" and "Tên L1". The other garments stay
    // unset.
    void storeLine(const QString &uid, const QString &orderUID,
        std::optional<QString> shirt = std::nullopt,
        std::optional<QString> shirtSize = std::nullopt)
    {
        ChiTietDPModel l;
        l.uid = uid;
        l.orderUID = orderUID;
        l.maCN = QString("CN-" + uid);
        l.ten = QString("Tên " + uid);
        l.loaiAo = shirt;
        l.sizeAo = shirtSize;
        run(db().insertChiTietDP(l));
    }
    // A gender of nullopt leaves out the staffbio row, which makes an employee without a profile.
    // Without `issued`, NgayCapDP is stored as null.
    void staff(const QString &maNV, const QString &dept, std::optional<QString> gender,
        QVariant issued = QVariant())
    {
        run(db().insert(QStringLiteral("stafflist"),
            vx::data::ColumnMap { { "UID", QString("SL-" + maNV) }, { "MaNV", maNV },
                { "NguoiDung", "giamsat1" }, { "VT", "Sảnh" }, { "BoPhan", dept } }));
        if (gender)
            run(db().insert(QStringLiteral("staffbio"),
                vx::data::ColumnMap { { "UID", QString("HS-" + maNV) }, { "MaNV", maNV },
                    { "Ho_ten", QString("Người " + maNV) }, { "Gioi_tinh", *gender },
                    { "NgayCapDP", issued } }));
    }
    // A missing uid fails the test, but a default order is returned so that the caller can run on
    // to its own checks.
    DongPhucModel stored(const QString &uid)
    {
        for (const DongPhucModel &o : run(db().getAllDongPhuc()))
            if (o.uid == uid)
                return o;
        ADD_FAILURE() << "no order " << uid.toStdString();
        return {};
    }

    // The window takes ownership of the navigator as its central widget. The root is set before
    // the push, so the screen already finds it when it is shown.
    template <class S> S *open(S *screen)
    {
        nav = new vx::Navigator(new QWidget);
        window().setCentralWidget(nav);
        window().resize(1100, 800);
        window().show();
        vx::Navigator::setRoot(nav);
        nav->push(screen);
        return screen;
    }
    // A draft "A" of two lines, its details open over the loaded list;
    // each change the dialog reports counts in `changes`.
    OrderDetailsDialog *openTwoLineDraft(int &changes)
    {
        // `changes` is captured by reference and must outlive the dialog.
        store(order("A", QDate(2024, 5, 1), QString("Nháp")));
        storeLine("L1", "A");
        storeLine("L2", "A");
        auto *list = open(new UniformOrderScreen("Tòa A"));
        EXPECT_TRUE(waitUntil([list] { return !list->isLoading(); }));
        auto *d = new OrderDetailsDialog(
            stored("A"), run(vx::uniforms::linesOfOrder("A")), [&changes] { ++changes; });
        nav->showDialog(d);
        return d;
    }
    QWidget *top() const { return nav->widgetOf(nav->topRoute()); }
    template <class W> W *topAs() const { return qobject_cast<W *>(top()); }
    static void click(QWidget *w, const QString &name)
    {
        auto *b = w->findChild<QPushButton *>(name);
        ASSERT_TRUE(b) << name.toStdString();
        b->click();
    }
    // The JSON text a request carried as one JSON string, parsed.
    static QJsonObject innerObject(const RecordedRequest &r)
    {
        // QJsonDocument holds just an array or an object at the top level, so the bare string is
        // wrapped in brackets and read back as element 0.
        const QJsonDocument outer = QJsonDocument::fromJson("[" + r.body + "]");
        EXPECT_TRUE(outer.array().at(0).isString()) << r.body.constData();
        return QJsonDocument::fromJson(outer.array().at(0).toString().toUtf8()).object();
    }
    // Keeps the text unparsed, so key order can be compared; a QJsonObject would sort the keys.
    static QString innerText(const RecordedRequest &r)
    {
        return QJsonDocument::fromJson("[" + r.body + "]").array().at(0).toString();
    }
    // A null name matches labels of any name.
    static QStringList labelsOf(const QWidget *w, const QString &name)
    {
        QStringList out;
        for (const QLabel *l : w->findChildren<QLabel *>(name))
            out << l->text();
        return out;
    }

    // The texts of the painted lines called `name`, row after row.
    static QStringList cardTexts(const vx::projects::CardListView *view, const QString &name)
    {
        QStringList out;
        for (const vx::projects::CardRow &r : view->rows()) {
            for (const vx::projects::CardLine &l : r.lines)
                if (l.name == name)
                    out << l.text;
            if (r.trailing.name == name)
                out << r.trailing.text;
        }
        return out;
    }
    // The pointer leads into `row`, so the row must outlive it. The trailing line is tried after
    // the others; null means no line has the name.
    static const vx::projects::CardLine *lineOf(const vx::projects::CardRow &row, const QString &name)
    {
        for (const vx::projects::CardLine &l : row.lines)
            if (l.name == name)
                return &l;
        return row.trailing.name == name ? &row.trailing : nullptr;
    }
    // A tap on the middle of a painted row, scrolled into view first.
    static void tapRow(vx::projects::CardListView *view, int row)
    {
        // Scrolling comes first because cardRect() is taken in viewport coordinates: a click
        // outside the viewport would miss the row.
        view->scrollTo(view->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->cardRect(row).center());
    }
    static int rowOf(const vx::projects::CardListView *view, const QString &id)
    {
        for (int i = 0; i < view->rows().size(); ++i)
            if (view->rows()[i].id == id)
                return i;
        ADD_FAILURE() << "no row " << id.toStdString();
        return -1;
    }

    FakeBackend backend;
    // Becomes null by itself when the window deletes the navigator, which makes the check and the
    // delete in TearDown valid in either case.
    QPointer<vx::Navigator> nav;
    std::shared_ptr<FixedClock> clock;
};

} // namespace vx::test
