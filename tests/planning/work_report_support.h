/*
 * Fixture that shows a ProjectWorkReport inside a Navigator for a test to drive. SetUp replaces
 * process-wide services (clock, random source, file picker), signs in and registers default
 * replies. Opening the screen starts its loads, so replies and seeded projects meant for them must
 * be in place before open(), which then waits in settle(). TearDown drops the global root before
 * the widgets go and the HTTP connections after them.
 */
#pragma once

// The work-report screen on a navigator against the fake backend: signed in
// as abc on Wednesday 8 May 2024, 08:05:30 local time, ids drawn from a
// counting random source, a fake photo picker.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <memory>

#include "core/clock.h"
#include "core/http.h"
#include "core/navigator.h"
#include "data/db_helper.h"
#include "platform/channels.h"
#include "platform/registry.h"
#include "projects/planning/projectworkreport.h"
#include "support/db_test_support.h"
#include "support/fake_backend.h"
#include "support/fake_file_picker.h"
#include "ui/date_picker.h"
#include "session/user_credentials.h"

namespace vx::test {

// Department and description are built from the uid, so rows can be told apart by text: uid "7"
// gives "Dự án 7" and "Mô tả 7".
inline QJsonObject workReportRow(const QString &uid, const QString &author, const QString &ngay,
    const QString &gio, const QString &share, const QString &topic = QStringLiteral("Họp GS"),
    const QString &nhom = QStringLiteral("Báo cáo"))
{
    return QJsonObject { { "UID", uid }, { "Ngay", ngay }, { "Gio", gio }, { "NguoiDung", author },
        { "BoPhan", QString("Dự án " + uid) }, { "ChiaSe", share }, { "PhanLoai", topic },
        { "MoTaChung", QString("Mô tả " + uid) }, { "Nhom", nhom } };
}

class WorkReportTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // One project maps to a single string and the other to an array, so both shapes of the
        // recipients setting are present.
        useSettings(QJsonObject { { "backend_url", backend.baseUrl() },
            { "client_signing_key", "khoa_thu_nghiem" },
            { "work_report_share_recipients",
                QJsonObject {
                    { "VX-QA", "qa_lead" }, { "VX-DV", QJsonArray { "dv1", "dv2" } } } } });
        clock = std::make_shared<FixedClock>(QDateTime(QDate(2024, 5, 8), QTime(8, 5, 30)));
        vx::Clock::setCurrent(clock);
        random = std::make_shared<CountingRandom>();
        vx::RandomSource::setCurrent(random);
        picker = std::make_shared<FakeFilePicker>();
        vx::platform::Registry::instance().add(vx::platform::channel::FilePicker, picker);
        UserCredentials *credentials = await(UserCredentials::instance());
        await(credentials->setCredentials(QStringLiteral("abc"), QStringLiteral("matkhau")));
        backend.on("GET", "/userlist", Reply::json(R"(["a","b","c"])"));
        // An empty array with status 200 is the default reply, so a test that registers no rows
        // gets an empty list.
        answer({});
    }
    void TearDown() override
    {
        vx::ui::DatePickerDialog::setOverride({});
        // The root is cleared first, so nothing can reach the navigator through it during or after
        // the delete. If open() never ran, nav is null and the delete does nothing.
        vx::Navigator::setRoot(nullptr);
        delete nav.data();
        QCoreApplication::processEvents();
        vx::http::resetConnections();
        DbTest::TearDown();
    }
    // The screen, shown (which starts its opening loads), the loads finished.
    ProjectWorkReport *open(std::optional<QString> code = QStringLiteral("VX-QA"))
    {
        screen = new ProjectWorkReport(QStringLiteral("Tất cả"), std::move(code));
        nav = new vx::Navigator(screen);
        window().setCentralWidget(nav);
        window().resize(1100, 860);
        vx::Navigator::setRoot(nav);
        window().show();
        settle();
        return screen;
    }
    void settle()
    {
        // The wait also ends when the screen is destroyed meanwhile; the QPointer then reads null
        // instead of dangling.
        QPointer<ProjectWorkReport> watched(screen);
        waitUntil([&] { return !watched || !watched->isSyncing(); });
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    void answer(const QJsonArray &rows, int status = 200)
    {
        backend.on("GET", "/userbaocao/.*",
            Reply::json(QJsonDocument(rows).toJson(QJsonDocument::Compact), status));
    }
    void seedProjects(const QStringList &names)
    {
        QList<vx::data::ProjectListModel> rows;
        // The second field derives from the name: "Alpha" is stored with "MA-Alpha".
        for (const QString &name : names)
            rows.append(vx::data::ProjectListModel { name, QString("MA-" + name) });
        run(db().batchInsertProjectList(rows));
    }
    // The default null name matches widgets of any object name. The result is null when no match
    // is visible.
    template <class T = QWidget> T *shown(const QString &name = {})
    {
        for (T *w : window().findChildren<T *>(name))
            if (w->isVisible())
                return w;
        return nullptr;
    }
    void grab(QWidget *widget, const QString &name)
    {
        QCoreApplication::processEvents();
        widget->grab().save(QStringLiteral(VX_BINARY_DIR "/") + name);
    }

    FakeBackend backend;
    std::shared_ptr<FixedClock> clock;
    std::shared_ptr<CountingRandom> random;
    std::shared_ptr<FakeFilePicker> picker;
    // These become null by themselves when Qt destroys the widgets, which settle() and TearDown
    // rely on.
    QPointer<vx::Navigator> nav;
    QPointer<ProjectWorkReport> screen;
};

} // namespace vx::test
