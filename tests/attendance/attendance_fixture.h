/*
 * Gives the attendance tests a repeatable world: a fixed time and time zone, scripted random
 * draws, a fake server, file picker and video, and a real window to show screens in. SetUp
 * installs these as the process-wide clock, random source, delay and platform services, and keeps
 * shared pointers to several of them so that a test can steer what the screens read. A test
 * registers its answers with the serve helpers, then opens a screen, which creates the window on
 * first use and pushes the screen on one shared navigator. TearDown takes the navigator away
 * before the connections and the database go.
 */
#pragma once

#include <QDir>
#include <cmath>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QPointer>
#include <QTest>
#include <nlohmann/json.hpp>

#include "attendance/chamcong.h"
#include "core/http.h"
#include "core/json_variant.h"
#include "core/navigator.h"
#include "platform/channels.h"
#include "platform/linux/json_preferences.h"
#include "platform/registry.h"
#include "shell/location_scope.h"
#include "support/db_test_support.h"
#include "support/fake_backend.h"
#include "support/fake_file_picker.h"
#include "support/fake_video.h"
#include "support/qt_printers.h"
#include "support/test_env.h"

namespace vx::test {

// Uniform draws for every 4-byte request, in order, then `rest`; other
// requests (multipart boundaries) get counting bytes.
class AttendanceDraws final : public RandomSource {
public:
    QByteArray bytes(int count) override
    {
        // The size of the request tells the two uses apart, so a boundary made between two draws
        // uses up nothing from the list.
        if (count != 4) {
            QByteArray out;
            // The counter runs on from call to call, so two boundaries in one test differ: a first
            // request for 3 bytes gives "abc", the next one "def".
            for (int i = 0; i < count; ++i)
                out.append(char('a' + (next++ % 26)));
            return out;
        }
        // Draws are used up from the front; a test that lists too few falls through to rest
        // without an error.
        const double d = draws.isEmpty() ? rest : draws.takeFirst();
        // Rounded up, so that 0.40 reads as 0.40 and not just below it.
        const quint32 n = quint32(std::min(4294967295.0, std::ceil(d * 4294967296.0)));
        // The most significant byte goes first: 0.5 gives n = 2147483648 and the bytes 80 00 00 00
        // in hex. The cap above matters for a draw of 1.0, which would give 4294967296, one more
        // than 32 bits hold.
        QByteArray out(4, '\0');
        for (int i = 0; i < 4; ++i)
            out[i] = char((n >> (8 * (3 - i))) & 0xFF);
        return out;
    }
    QList<double> draws;
    double rest = 0.99; // no photo, no history at opening
    int next = 0;
};

inline QVariantMap attendanceMap(const QByteArray &json)
{
    return vx::json::decode(json).toMap();
}

inline QVariantList attendanceList(const QByteArray &json)
{
    return vx::json::decode(json).toList();
}

// The keys of a JSON object text, in order.
inline QStringList attendanceKeys(const QByteArray &json)
{
    QStringList out;
    // ordered_json keeps the keys as they stand in the text, where QJsonObject would sort them.
    // Text that is no valid JSON throws and so fails the test.
    const auto parsed = nlohmann::ordered_json::parse(json.toStdString());
    for (const auto &[key, value] : parsed.items())
        out << QString::fromStdString(key);
    return out;
}

inline const QString AttendanceUser = QStringLiteral("nv.an");
// A weekday: Wednesday 15 May 2024.
inline const QDate AttendanceToday(2024, 5, 15);

class AttendanceTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Local times must be UTC+7 on whatever machine runs the tests, since the expected record
        // ids are milliseconds worked out from Hanoi time. tzset makes the C library read the
        // changed variable.
        qputenv("TZ", "Asia/Ho_Chi_Minh");
        tzset();
        useSettings(QJsonObject {
            { "backend_url", backend.baseUrl() },
            { "client_signing_key", "khoa_thu_nghiem" },
            { "attendance_approvers",
                QJsonObject { { "VX-RD", "duyet.rd" }, { "VX-KS", "duyet.ks" },
                    { "DV-Lan", "to.lan" } } },
            { "attendance_default_approver", "duyet.rd" },
            { "attendance_fallback_approver", "du.phong" },
            { "attendance_second_level_approver_first_group", "cap2.nhom1" },
            { "attendance_second_level_approver", "cap2.chung" },
        });
        prefs().setString("username", AttendanceUser);
        // Time stands still at 08:20, so times written into records and preferences can be
        // compared as exact texts.
        clock = std::make_shared<FixedClock>(QDateTime(AttendanceToday, QTime(8, 20)));
        Clock::setCurrent(clock);
        random = std::make_shared<AttendanceDraws>();
        RandomSource::setCurrent(random);
        Delay::setCurrent(std::make_shared<ScaledDelay>(50));
        picker = std::make_shared<FakeFilePicker>();
        platform::Registry::instance().add(platform::channel::FilePicker, picker);
        video = installFakeVideo();
    }
    void TearDown() override
    {
        // The root is cleared while the navigator still exists, so that nothing finds a deleted
        // one through it. A test that opened no window skips this, and deleting the null pointer
        // below does nothing.
        if (nav)
            Navigator::setRoot(nullptr);
        delete nav.data();
        // Runs what the deletion left in the event queue before the connections and the database
        // are taken down.
        QCoreApplication::processEvents();
        http::resetConnections();
        DbTest::TearDown();
    }

    // A JPEG in the test's folder, as the camera would give it.
    QString jpeg(const QString &name = QStringLiteral("selfie.jpg"))
    {
        QImage image(32, 24, QImage::Format_RGB32);
        image.fill(QColor(0x42, 0x85, 0xF4));
        const QString path = QDir(root()).filePath(name);
        image.save(path, "JPG", 70);
        return path;
    }

    // Points at the given positions, answered by GET /chamcong/<user>.
    void servePoints(const QStringList &positions, const QString &kind = QStringLiteral("Công thường"))
    {
        QJsonArray list;
        // Names count from 1 in the order given, so two positions become "Điểm 1" and "Điểm 2"; an
        // empty list is answered as "[]".
        int i = 0;
        for (const QString &p : positions)
            list.append(QJsonObject { { "NguoiDung", AttendanceUser }, { "PhanLoai", kind },
                { "TenGoi", QStringLiteral("Điểm %1").arg(++i) }, { "DinhVi", p } });
        backend.on("GET", "/chamcong/.*",
            Reply::json(QJsonDocument(list).toJson(QJsonDocument::Compact)));
    }

    // The day's records, the schedule and the two writes.
    void serveDay(const QByteArray &todays = "[]",
        const QByteArray &schedule
        = R"([{"GioBatDau":"08:00","GioKetThuc":"17:00","SoPhut":480,"SoCong":1.0}])")
    {
        // The date part is required, so this answers /chamcongls/nv.an/2024-05-15 but not the
        // whole history at /chamcongls/nv.an.
        backend.on("GET", R"(/chamcongls/[^/]+/\d{4}-\d{2}-\d{2})", Reply::json(todays));
        backend.on("GET", "/chamconggio/.*", Reply::json(schedule));
        backend.on("POST", "/chamcongmoi", Reply::json(R"({"photoUrl":"http://127.0.0.1:9/p.jpg"})"));
        backend.on("POST", "/chamcongupdate/.*", Reply::json(R"({"photoUrl":null})"));
    }

    void openWindow()
    {
        // The window takes ownership of the navigator when it becomes the central widget. The
        // window is really shown because isVisible() is false for each child of a hidden one.
        nav = new Navigator(new QWidget);
        window().setCentralWidget(nav);
        window().resize(480, 1000);
        window().show();
        Navigator::setRoot(nav);
    }

    // The screen as the launcher opens it, once its user-info step ended.
    ChamCongScreen *openScreen()
    {
        if (!nav)
            openWindow();
        const QJsonObject user { { "username", AttendanceUser } };
        // The scope is handed a function that builds the screen, and the screen is then fetched
        // back from the scope. The user is captured by value, so the function does not depend on
        // this call's locals.
        auto *scope = new LocationScope([user](QWidget *s) { return new ChamCongScreen(user, s); });
        nav->push(scope);
        auto *screen = qobject_cast<ChamCongScreen *>(scope->page());
        // EXPECT and not ASSERT, because ASSERT needs a function without a return value; after a
        // timeout the screen is still returned.
        EXPECT_TRUE(waitUntil([&] { return screen->userInfoDone() && screen->historyLoadsStarted() >= 0; }));
        return screen;
    }

    void savePng(QWidget *w, const QString &name)
    {
        // Lets pending layout and paint events run first, so that the picture shows the final
        // state.
        QCoreApplication::processEvents();
        w->grab().save(QStringLiteral(VX_BINARY_DIR "/") + name);
    }

    FakeBackend backend;
    std::shared_ptr<FixedClock> clock;
    std::shared_ptr<AttendanceDraws> random;
    std::shared_ptr<FakeFilePicker> picker;
    FakeVideo video;
    // Turns null by itself when the window deletes the navigator. The open helpers test it, so a
    // second screen is stacked on the first in the same window.
    QPointer<Navigator> nav;
};

} // namespace vx::test
