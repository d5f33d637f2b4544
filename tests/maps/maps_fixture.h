/*
 * Prepares the application around tests that show map widgets and takes it down again. SetUp
 * connects the fakes before any screen exists, showHome puts a navigator into the window when a
 * test needs one, and TearDown removes the widgets before the services they use.
 */
#pragma once

#include <QAbstractButton>
#include <QJsonObject>
#include <QTest>

#include "core/http.h"
#include "core/navigator.h"
#include "data/db_helper.h"
#include "platform/registry.h"
#include "support/fake_backend.h"
#include "support/fake_file_picker.h"
#include "support/test_env.h"

namespace vx::test {

// A window with a root navigator, a fake backend as main backend, the fake
// file picker and a fresh database.
class MapsTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        useSettings(QJsonObject {
            { "backend_url", backend.baseUrl() }, { "client_signing_key", "khoa_thu_nghiem" } });
        picker = std::make_shared<FakeFilePicker>();
        platform::Registry::instance().add(
            QString::fromLatin1(platform::FilePicker::Channel), picker);
        data::DBHelper::instance().releaseConnectionForTests();
    }
    void TearDown() override
    {
        // The pointer is null if no test showed a home or the window has already deleted the
        // navigator. The root is cleared first, so that it does not point to a deleted object.
        if (nav)
            Navigator::setRoot(nullptr);
        delete nav.data();
        QCoreApplication::processEvents();
        data::DBHelper::instance().releaseConnectionForTests();
        vx::http::resetConnections();
        AppTest::TearDown();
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

    QList<QVariantMap> rows(const QString &sql)
    {
        return await(data::DBHelper::instance().rawQuery(sql));
    }
    void exec(const QString &sql, QVariantList args = {})
    {
        await(data::DBHelper::instance().rawQuery(sql, std::move(args)));
    }

    static void click(QAbstractButton *button)
    {
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    FakeBackend backend;
    std::shared_ptr<FakeFilePicker> picker;
    QPointer<Navigator> nav;
};

} // namespace vx::test
