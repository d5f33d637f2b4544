/*
 * Gives the warehouse tests two ways to make the same data: location objects in memory for the
 * layout functions, and rows in a test database for the whole screen. Both go through one
 * conversion, so an absent value means the same in each. A screen test adds its warehouses, spots
 * and batches first and then opens the map, which loads them and is hosted by a navigator in the
 * test window. Tear-down takes that navigator away before the database it may still use.
 */
#pragma once

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include "core/clock.h"
#include "core/detach.h"
#include "core/http.h"
#include "core/navigator.h"
#include "hotel/warehouse/hs_kho2.h"
#include "support/db_test_support.h"
#include "support/fake_backend.h"

namespace vx::test {

// A location row as the map reads it: id, floor, room, shelf, level, position, fill.
struct MapSpot {
    QString id, floor, room, shelf;
    QVariant level; // invalid: absent
    QString position;
    QVariant fill;  // invalid: absent
    QString size = QStringLiteral("10-6");
};

// Empty text and invalid variants leave the optional unset instead of storing an empty value, so
// tests can tell absent from blank. The size is the exception: it is set even when empty.
inline warehouse::LocationRef mapSpot(const MapSpot &s)
{
    auto l = std::make_shared<warehouse::Location>();
    l->chiTietID = s.id;
    l->khuVucKhoID = s.floor;
    if (!s.room.isEmpty())
        l->phong = s.room;
    if (!s.shelf.isEmpty())
        l->ke = s.shelf;
    if (s.level.isValid())
        l->tangKe = s.level.toString();
    if (!s.position.isEmpty())
        l->viTri = s.position;
    if (s.fill.isValid())
        l->dungTich = s.fill.toLongLong();
    l->tangSize = s.size;
    return l;
}

// The test's own database with a warehouse or two, a fake backend as main
// backend, the signed-in user "kho1" listed as editor of "HN".
class MapTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The fake backend is a member, so it already exists here and can give its address before
        // a screen is made.
        useSettings(QJsonObject { { "backend_url", backend.baseUrl() },
            { "warehouseMapEditors",
                QJsonObject { { "HN", QJsonArray { "kho1", "quanly2" } }, { "SG", QJsonArray { "quanly2" } } } } });
        prefs().setString(QStringLiteral("username"), QStringLiteral("kho1"));
    }
    void TearDown() override
    {
        Delay::setCurrent(nullptr);
        // The global root is cleared before the navigator is deleted, so it is not left pointing
        // at a dead widget.
        if (nav)
            Navigator::setRoot(nullptr);
        // The QPointer turns null if the window has already destroyed the navigator, and deleting
        // null does nothing. The events still queued then run while the database is there.
        delete nav.data();
        QCoreApplication::processEvents();
        vx::http::resetConnections();
        DbTest::TearDown();
    }

    // An empty floor list gives a warehouse with no areas.
    void addWarehouse(const QString &kho, const QStringList &floors)
    {
        run(db().insert(QStringLiteral("kho"), QVariantMap { { "khoHangID", kho }, { "tenKho", QString("Kho " + kho) } }));
        for (const QString &f : floors)
            run(db().insert(QStringLiteral("khuvuckho"), QVariantMap { { "khuVucKhoID", f }, { "khoHangID", kho } }));
    }
    void addSpot(const MapSpot &s)
    {
        // Reusing the in-memory conversion keeps one rule for absent values: an unset optional
        // leaves its column out of the insert.
        const warehouse::LocationRef l = mapSpot(s);
        QVariantMap row { { "chiTietID", s.id }, { "khuVucKhoID", s.floor }, { "tangSize", s.size } };
        if (l->phong)
            row.insert("phong", *l->phong);
        if (l->ke)
            row.insert("ke", *l->ke);
        if (l->tangKe)
            row.insert("tangKe", *l->tangKe);
        if (l->viTri)
            row.insert("viTri", *l->viTri);
        if (l->dungTich)
            row.insert("dungTich", *l->dungTich);
        run(db().insert(QStringLiteral("khuvuckhochitiet"), row));
    }
    void addBatch(const QString &id, const QString &item, const QString &kho, const QVariant &place, double qty,
        const QString &date, const QString &status = QStringLiteral("Bình thường"))
    {
        // The quantity fills both the current and the initial amount, so such a batch starts out
        // untouched.
        QVariantMap row { { "loHangID", id }, { "maHangID", item }, { "khoHangID", kho }, { "soLuongHienTai", qty },
            { "soLuongBanDau", qty }, { "ngayNhap", date }, { "trangThai", status } };
        // An invalid place leaves the column out, which makes a batch without a location.
        if (place.isValid())
            row.insert("khuVucKhoID", place);
        run(db().insert(QStringLiteral("lohang"), row));
    }

    // The screen on a navigator in a window of the given size, loaded.
    warehouse::HSKho2Screen *openMap(QSize size = { 1280, 800 })
    {
        auto *screen = new warehouse::HSKho2Screen;
        nav = new Navigator(screen);
        window().setCentralWidget(nav);
        window().resize(size);
        window().show();
        Navigator::setRoot(nav);
        // A load that never ends is recorded as a failure, yet the screen is still returned and
        // the test goes on.
        EXPECT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
        return screen;
    }
    template<class W> W *top()
    {
        // Gives null when the top route shows another kind of widget, so callers can also use it
        // to check which page is open.
        return qobject_cast<W *>(nav->widgetOf(nav->topRoute()));
    }
    void screenshot(const QString &name)
    {
        QDir().mkpath(QStringLiteral(VX_BINARY_DIR "/screenshots"));
        window().grab().save(QStringLiteral(VX_BINARY_DIR "/screenshots/") + name + QStringLiteral(".png"));
    }
    void screenshotOf(QWidget *w, const QString &name)
    {
        QDir().mkpath(QStringLiteral(VX_BINARY_DIR "/screenshots"));
        w->grab().save(QStringLiteral(VX_BINARY_DIR "/screenshots/") + name + QStringLiteral(".png"));
    }

    FakeBackend backend;
    QPointer<Navigator> nav;
};

} // namespace vx::test
