/*
 * Gives a payroll test a database under a controlled clock and settings, with helpers that fill
 * tables and drive dialogs. SetUp installs the clock and the settings; a test that needs a
 * navigator calls openNavigator before it opens screens. The insert helpers wait for their
 * database task, so the rows are there when they return. TearDown clears the shared root, clock
 * and delay, so that one test leaves none of them to the next.
 */
#pragma once

// The database, the fake backend, a navigator in the test window and a fixed
// clock, for the payroll screens and their operations.
#include <QApplication>
#include <QJsonObject>
#include <QPointer>
#include <QPushButton>

#include "core/http.h"
#include "core/navigator.h"
#include "support/db_test_support.h"
#include "support/fake_backend.h"

namespace payroll_b {

class PayrollBTest : public vx::test::OpenDbTest {
protected:
    void SetUp() override
    {
        OpenDbTest::SetUp();
        clock = std::make_shared<vx::test::FixedClock>(
            QDateTime(QDate(2026, 3, 28), QTime(17, 45, 10)));
        vx::Clock::setCurrent(clock);
        settings = QJsonObject { { "backend_url", backend.baseUrl() },
            { "client_signing_key", "khoa_thu_nghiem" }, { "admin_override_code", "kelp7318" } };
        useSettings(settings);
    }
    void TearDown() override
    {
        if (nav)
            vx::Navigator::setRoot(nullptr);
        // The QPointer is null when openNavigator was not called or the window has already deleted
        // the navigator; deleting null does nothing.
        delete nav.data();
        QCoreApplication::processEvents();
        vx::http::resetConnections();
        vx::Clock::setCurrent(nullptr);
        vx::Delay::setCurrent(nullptr);
        OpenDbTest::TearDown();
    }
    // The window owns the navigator as its central widget. The returned pointer ends with TearDown
    // at the latest.
    vx::Navigator *openNavigator()
    {
        nav = new vx::Navigator(new QWidget);
        window().setCentralWidget(nav);
        window().resize(1280, 800);
        window().show();
        vx::Navigator::setRoot(nav);
        return nav;
    }
    // Polls until a visible widget has this object name, first among the top-level windows, then
    // inside the test window, where a match replaces an earlier one. Returns null when ms runs
    // out.
    QWidget *dialogNamed(const QString &name, int ms = vx::test::DefaultWaitMs)
    {
        QWidget *found = nullptr;
        vx::test::waitUntil(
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
    // False when the dialog does not show in time or has no such button. True means that the click
    // was delivered, not that the work it started is finished.
    bool click(const QString &dialog, const QString &button)
    {
        QWidget *d = dialogNamed(dialog);
        if (!d)
            return false;
        auto *b = d->findChild<QPushButton *>(button);
        if (!b)
            return false;
        b->click();
        return true;
    }
    void exec(const QString &sql, const QVariantList &args = {})
    {
        vx::test::run(db().rawQuery(sql, args));
    }
    // A time-sheet row of chamcongcn.
    void sheet(const QString &uid, const QString &maNV, const QString &boPhan, const QString &day,
        const QString &code, const QVariant &phanLoai = QStringLiteral("1"),
        const QVariant &hoTro = 0, const QVariant &maBP = QVariant())
    {
        vx::test::run(db().insert("chamcongcn",
            QVariantMap { { "UID", uid }, { "Ngay", QString(day + "T00:00:00.000") },
                { "MaNV", maNV }, { "BoPhan", boPhan }, { "MaBP", maBP },
                { "CongThuongChu", code }, { "PhanLoai", phanLoai }, { "HoTro", hoTro },
                { "NguoiDung", "giamsat1" } }));
    }
    void bio(const QString &maNV, const QVariant &soThang, const QVariant &name = QVariant())
    {
        exec("INSERT INTO staffbio (UID, MaNV, Ho_ten, So_thang) VALUES (?, ?, ?, ?)",
            { QString("bio-" + maNV), maNV, name, soThang });
    }

    vx::test::FakeBackend backend;
    QPointer<vx::Navigator> nav;
    std::shared_ptr<vx::test::FixedClock> clock;
    QJsonObject settings;
};

} // namespace payroll_b
