#pragma once

#include <QAbstractButton>
#include <QCoreApplication>
#include <QJsonObject>
#include <QTest>
#include <memory>

#include "core/clock.h"
#include "core/http.h"
#include "core/navigator.h"
#include "data/db_helper.h"
#include "platform/linux/json_preferences.h"
#include "support/fake_backend.h"
#include "support/fake_video.h"
#include "support/test_env.h"
#include "session/user_credentials.h"

namespace vx::test {

// The area against the fake backend: a real database in the test's folder,
// a fixed clock at 10:00, timers a hundred times faster, a fake video engine
// and a window with a root navigator.
class RequestsTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        useSettings(QJsonObject { { "backend_url", backend.baseUrl() } });
        clock = std::make_shared<FixedClock>(QDateTime(QDate(2024, 5, 15), QTime(10, 0)));
        Clock::setCurrent(clock);
        Delay::setCurrent(std::make_shared<ScaledDelay>(100));
        video = installFakeVideo();
    }
    void TearDown() override
    {
        if (nav)
            Navigator::setRoot(nullptr);
        delete nav.data();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        data::DBHelper::instance().releaseConnectionForTests();
        http::resetConnections();
        AppTest::TearDown();
    }

    // A job and a request an earlier download left (CU_1, YCCU).
    void storeEarlierJobAndRequest()
    {
        BriskoCongViecModel job;
        job.lichLamViecID = QStringLiteral("CU_1");
        await(db().insertBriskoCongViec(job));
        BriskoYeuCauModel request;
        request.giaoViecID = QStringLiteral("YCCU");
        await(db().insertBriskoYeuCau(request));
    }

    // The remembered user of the session, as sign-in leaves it.
    void signInAs(const QString &username)
    {
        prefs().setString(QStringLiteral("username"), username);
        await(UserCredentials::instance());
    }

    Navigator *showHome(QWidget *home, QSize size = QSize(1280, 800))
    {
        nav = new Navigator(home);
        window().setCentralWidget(nav);
        window().resize(size);
        window().show();
        Navigator::setRoot(nav);
        return nav;
    }
    QWidget *top() const { return nav ? nav->widgetOf(nav->topRoute()) : nullptr; }

    static void click(QAbstractButton *button)
    {
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    data::DBHelper &db() { return data::DBHelper::instance(); }
    QList<QVariantMap> sql(const QString &statement) { return await(db().rawQuery(statement)); }
    QString pref(const char *key)
    {
        return prefs().getString(QString::fromLatin1(key)).value_or(QStringLiteral("<none>"));
    }

    FakeBackend backend;
    std::shared_ptr<FixedClock> clock;
    FakeVideo video;
    QPointer<Navigator> nav;
};

} // namespace vx::test
