/*
 * Shows payroll screens in a real window and lets a test seed their tables, press dialog buttons
 * and read the outcome. SetUp has to run before a screen is opened, since it installs the clock,
 * the backend settings, the default routes and the root navigator. Rows are best put in before
 * open, which waits for the screen to finish its initialisation. TearDown removes the shared
 * objects and hands over to the database fixture last.
 */
#pragma once

// The payroll screens against a real database file, the fake backend, a
// fixed clock and a navigator in the test window.
#include <QApplication>
#include <QDir>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "core/clock.h"
#include "core/http.h"
#include "core/navigator.h"
#include "platform/registry.h"
#include "support/db_test_support.h"
#include "support/fake_backend.h"
#include "support/fake_share_sheet.h"

namespace vx::test {

class PayrollScreenTest : public OpenDbTest {
protected:
    void SetUp() override
    {
        OpenDbTest::SetUp();
        clock = std::make_shared<FixedClock>(QDateTime(QDate(2024, 6, 5), QTime(10, 0)));
        Clock::setCurrent(clock);
        useSettings(QJsonObject {
            { "backend_url", backend.baseUrl() }, { "client_signing_key", "khoa_thu" } });
        backend.on("GET", "/projectgs/.*", Reply::json(R"(["A"])"));
        backend.on("POST", "/chamcongcnthangsua", Reply::json(R"({"ok":true})"));
        platform::Registry::instance().add(platform::channel::Share, share);
        nav = new Navigator(new QWidget);
        window().setCentralWidget(nav);
        window().resize(1400, 900);
        window().show();
        Navigator::setRoot(nav);
    }
    void TearDown() override
    {
        Navigator::setRoot(nullptr);
        // The screens go while the database and the backend still exist, as work on them may still
        // refer to both.
        delete nav.data();
        QCoreApplication::processEvents();
        http::resetConnections();
        Clock::setCurrent(nullptr);
        Delay::setCurrent(nullptr);
        OpenDbTest::TearDown();
    }
    // A screen that does not initialise in time records a failure but is still returned, so the
    // test goes on with it.
    template <class W> W *open(W *screen)
    {
        nav->push(screen);
        EXPECT_TRUE(waitUntil([&] { return screen->isInitialized(); }));
        QCoreApplication::processEvents();
        return screen;
    }
    void putMonthly(const QVariantMap &row) { run(db().insert("ChamCongCNThang", row)); }
    void putSheet(const QVariantMap &row) { run(db().insert("chamcongcn", row)); }
    void putStaff(const QString &code, const QVariant &name)
    {
        run(db().rawQuery("INSERT INTO staffbio (UID, MaNV, Ho_ten) VALUES (?, ?, ?)",
            { QString("S-" + code), code, name }));
    }
    // The visible dialog of that name, once it shows.
    QWidget *dialogNamed(const QString &name, int ms = vx::test::DefaultWaitMs)
    {
        QWidget *found = nullptr;
        waitUntil(
            [&] {
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (w->objectName() == name && w->isVisible())
                        found = w;
                for (QWidget *w : window().findChildren<QWidget *>(name))
                    if (w->isVisible())
                        found = w;
                return found != nullptr;
            },
            ms);
        return found;
    }
    // False when the dialog or the button is not found. Pending events are processed after the
    // click, so work it queued has had a chance to run.
    bool clickIn(const QString &dialog, const QString &button)
    {
        QWidget *d = dialogNamed(dialog);
        if (!d)
            return false;
        auto *b = d->findChild<QPushButton *>(button);
        if (!b)
            return false;
        b->click();
        QCoreApplication::processEvents();
        return true;
    }
    // Empty when the dialog does not show and also when it has no label named questionText.
    QString dialogText(const QString &dialog)
    {
        QWidget *d = dialogNamed(dialog);
        auto *l = d ? d->findChild<QLabel *>("questionText") : nullptr;
        return l ? l->text() : QString();
    }
    // Saves a picture in the temporary folder. For null or a widget that is no window of its own,
    // the whole test window is taken.
    void grab(QWidget *w, const QString &name)
    {
        QCoreApplication::processEvents();
        QDir().mkpath(QDir::tempPath() + "/t22");
        (w && w->isWindow() ? w->grab() : window().grab())
            .save(QDir::tempPath() + "/t22/" + name + ".png");
    }

    FakeBackend backend;
    std::shared_ptr<FixedClock> clock;
    // Registered in SetUp and shared with the registry, so a test can read here what a screen
    // handed over for sharing.
    std::shared_ptr<FakeShareSheet> share = std::make_shared<FakeShareSheet>();
    QPointer<Navigator> nav;
};

} // namespace vx::test
