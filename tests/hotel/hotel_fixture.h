/*
 * Puts the hotel screen tests on controlled ground: settings, time and vibration are replaced on
 * top of the database and window that the base class supplies. SetUp points both hosts at the one
 * fake backend, then fixes the clock and registers the recorder, before a test builds its first
 * screen. A test passes its bottom widget to showHome, which makes the root navigator that pages,
 * dialogs and messages go through. TearDown removes the navigator first, while connections and
 * database still exist.
 */
#pragma once

#include <QDir>
#include <QJsonObject>
#include <QTest>

#include "core/clock.h"
#include "core/http.h"
#include "core/navigator.h"
#include "hotel/hub/hs_sync.h"
#include "platform/registry.h"
#include "support/db_test_support.h"
#include "support/fake_backend.h"
#include "support/fake_vibration.h"

namespace vx::test {

// A fake backend serving as main backend and web host, the test's own
// database, a clock standing at a known moment and a vibrator that records.
class HubTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        useSettings(QJsonObject {{"backend_url", backend.baseUrl()},
            {"web_host_url", QString(backend.baseUrl() + "/web")},
            {"client_signing_key", "khoa_thu_nghiem"},
            {"hotel_store_url", "https://store.example.vn/vx-hotel"}});
        // A stamp written during a test therefore reads "2024-05-10 09:41:07", and "today" is
        // 2024-05-10.
        clock = std::make_shared<FixedClock>(QDateTime(QDate(2024, 5, 10), QTime(9, 41, 7)));
        Clock::setCurrent(clock);
        vibration = std::make_shared<FakeVibration>();
        platform::Registry::instance().add(platform::channel::Vibration, vibration);
    }
    void TearDown() override
    {
        // The root is cleared before the delete so that it never points at a destroyed navigator.
        // A test that made none, or deleted it itself, leaves this pointer null.
        if (nav)
            Navigator::setRoot(nullptr);
        delete nav.data();
        QCoreApplication::processEvents();
        vx::http::resetConnections();
        DbTest::TearDown();
    }

    Navigator *showHome(QWidget *home)
    {
        nav = new Navigator(home);
        window().setCentralWidget(nav);
        window().resize(1280, 800);
        window().show();
        Navigator::setRoot(nav);
        return nav;
    }
    void screenshot(const QString &name)
    {
        QDir().mkpath(QStringLiteral(VX_BINARY_DIR "/screenshots"));
        window().grab().save(QStringLiteral(VX_BINARY_DIR "/screenshots/") + name + QStringLiteral(".png"));
    }
    QStringList column(const QString &sql)
    {
        QStringList out;
        // The map is sorted by column name, so queries given here should select a single column.
        for (const QVariantMap &row : select(sql))
            out << row.first().toString();
        return out;
    }
    // A missing key reads as an empty string, so a comparison with "" also holds for a stamp never
    // written.
    QString pref(const char *key) { return prefs().getString(QString::fromLatin1(key)).value_or(QString()); }

    FakeBackend backend;
    QPointer<Navigator> nav;
    std::shared_ptr<FixedClock> clock;
    std::shared_ptr<FakeVibration> vibration;
};

} // namespace vx::test
