/*
 * Gives a test a working warehouse screen over its own data. SetUp writes the settings with the
 * permission table and registers the scanner before any screen exists. A test then adds its rows
 * and calls openScreen, which puts the screen on a Navigator and waits out the first load, so rows
 * added after that show only once the screen reloads. The dialog and snack bar helpers read from
 * that navigator, and TearDown unhooks and deletes it before the base class finishes.
 */
#pragma once

// The warehouse screen's tests: their own database, a navigator in a window,
// a permission table, a fake scanner, and helpers that add orders,
// warehouses and areas.

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include "core/detach.h"
#include "core/http.h"
#include "core/navigator.h"
#include "hotel/warehouse/hs_kho.h"
#include "platform/registry.h"
#include "support/db_test_support.h"
#include "support/fake_scanner.h"

namespace vx::test {

// Both rights default to true, so an entry with only a name and a position may import and export.
inline QJsonObject staff(const QString &name, const QString &position, bool in = true, bool out = true)
{
    return { { "name", name }, { "position", position }, { "canImport", in }, { "canExport", out } };
}

// Entries of the permission table of these tests.
inline QJsonObject khoPermissions()
{
    // kho1 has both rights here and nhap1 may only import; kho1 is also listed under SG.
    const QJsonArray hn { staff("kho1", "Quản lý kho"), staff("nhap1", "TEST", true, false) };
    return { { "HN", hn }, { "HN2", hn },
        { "SG", QJsonArray { staff("kho1", "TEST"), staff("b", "TEST"), staff("c", "TEST"), staff("d", "TEST"),
                    staff("e", "Quản lý kho"), staff("f", "Quản lý kho") } },
        { "default", QJsonArray { staff("admin", "Quản trị viên") } } };
}

class KhoTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        useSettings(QJsonObject { { "backend_url", QStringLiteral("http://127.0.0.1:9") },
            { "warehousePermissions", khoPermissions() } });
        scanner = std::make_shared<FakeScanner>();
        platform::Registry::instance().add(platform::channel::Scanner, scanner);
    }
    void TearDown() override
    {
        // nav is null when the test opened no screen. The root is cleared before the delete so
        // that it does not go on pointing at a deleted navigator; deleting a null pointer does
        // nothing.
        if (nav)
            Navigator::setRoot(nullptr);
        delete nav.data();
        QCoreApplication::processEvents();
        vx::http::resetConnections();
        DbTest::TearDown();
    }

    struct Order {
        QString soPhieu;
        QVariant trangThai; // invalid: absent
        QVariant branch; // invalid: absent
        QString customer = QStringLiteral("Khách sạn Hoa Sen");
        QString creator = QStringLiteral("kinhdoanh1");
    };
    void addOrder(const Order &o)
    {
        QVariantMap row { { "soPhieu", QVariant(o.soPhieu) }, { "tenKhachHang", QVariant(o.customer) },
            { "nguoiTao", QVariant(o.creator) }, { "ngay", QVariant(QStringLiteral("2026-03-14")) } };
        if (o.trangThai.isValid())
            row.insert("trangThai", o.trangThai);
        // The branch is stored in the column thoiGianDatHang, whatever that name suggests.
        if (o.branch.isValid())
            row.insert("thoiGianDatHang", o.branch);
        run(db().insert(QStringLiteral("donhang"), row));
    }
    void addLine(const QString &soPhieu, const QString &uid, const QString &name, double qty, const QString &unit)
    {
        run(db().insert(QStringLiteral("chitietdon"),
            QVariantMap { { "uid", QVariant(uid) }, { "soPhieu", QVariant(soPhieu) }, { "tenHang", QVariant(name) },
                { "maHang", QVariant(uid + "-M") }, { "soLuongYeuCau", QVariant(qty) }, { "donViTinh", QVariant(unit) } }));
    }
    void addWarehouse(const QVariant &kho, const QVariant &name, const QStringList &areas = {})
    {
        QVariantMap row;
        if (kho.isValid())
            row.insert("khoHangID", kho);
        if (name.isValid())
            row.insert("tenKho", name);
        run(db().insert(QStringLiteral("kho"), row));
        // Unlike the warehouse row, an area row carries khoHangID even when kho is invalid.
        for (const QString &a : areas)
            run(db().insert(QStringLiteral("khuvuckho"), QVariantMap { { "khuVucKhoID", QVariant(a) }, { "khoHangID", kho } }));
    }

    // The screen on a navigator in a window, its first load done.
    warehouse::HSKhoScreen *openScreen(const QString &user = QStringLiteral("kho1"))
    {
        auto *screen = new warehouse::HSKhoScreen(user);
        nav = new Navigator(screen);
        window().setCentralWidget(nav);
        window().resize(1000, 760);
        window().show();
        Navigator::setRoot(nav);
        EXPECT_TRUE(waitUntil([&] { return !screen->isBusy(); }));
        return screen;
    }
    // Null while the topmost route is of another type, so callers can poll it until their dialog
    // has opened. It needs a navigator, hence openScreen first.
    template<class W> W *topDialog()
    {
        return qobject_cast<W *>(nav->widgetOf(nav->topRoute()));
    }
    QString snack() const { return nav ? nav->lastSnackBarText() : QString(); }
    QColor snackColour() const { return nav ? nav->lastSnackBarColor() : QColor(); }

    // Clicks inside the card of `row` at the place of `action`.
    void clickCard(warehouse::HSKhoScreen *screen, int row, warehouse::CardAction action)
    {
        QListView *list = screen->orderList();
        const QRect card = list->visualRect(list->model()->index(row, 0));
        // The place comes from the delegate's own geometry, and both rectangles are in viewport
        // coordinates, which is why the click goes to the viewport and not to the list.
        const QPoint at = warehouse::OrderCardDelegate::actionRect(card, action).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    }
    static QStringList numbers(const QList<data::DonHangModel> &orders)
    {
        QStringList out;
        // An order without a number still takes a place in the list, as "-".
        for (const auto &o : orders)
            out << o.soPhieu.value_or(QStringLiteral("-"));
        return out;
    }
    void shot(QWidget *w, const QString &name) { w->grab().save(root() + QStringLiteral("/wh1-") + name + ".png"); }

    std::shared_ptr<FakeScanner> scanner;
    QPointer<Navigator> nav;
};

} // namespace vx::test
