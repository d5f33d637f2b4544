/*
 * Test bed for the news module: it records the module's console lines and replaces the backend,
 * clock, delays, players and vibrator by fakes before a test builds its widgets. A test registers
 * its answers, then showPanel() opens a panel and settle() polls until downloads, warm-up and
 * drawing have come to rest, so that requests can be counted from a quiet state. Tear-down removes
 * the widgets first, then the connections, then what the base class set up.
 */
#pragma once

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QPointer>
#include <QStringList>
#include <memory>

#include "core/clock.h"
#include "core/detach.h"
#include "core/http.h"
#include "core/navigator.h"
#include "news/news_section.h"
#include "news/news_store.h"
#include "platform/registry.h"
#include "support/db_test_support.h"
#include "support/fake_backend.h"
#include "support/fake_vibration.h"
#include "support/fake_video.h"

namespace vx::test {

// The news module's console lines (category "vx.news") while alive.
class NewsLog {
public:
    NewsLog() { s_previous = qInstallMessageHandler(&NewsLog::handle); }
    ~NewsLog() { qInstallMessageHandler(s_previous); }
    QStringList lines() const
    {
        // The copy is made under the lock, so callers can walk through it while other threads log.
        QMutexLocker lock(&s_mutex);
        return s_lines;
    }
    // Matches a whole line, whereas count() compares only the beginning.
    bool has(const QString &line) const { return lines().contains(line); }
    int count(const QString &start) const
    {
        int n = 0;
        for (const QString &l : lines())
            n += l.startsWith(start) ? 1 : 0;
        return n;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &ctx, const QString &msg)
    {
        // The category can be null, and the QByteArray makes this a comparison of text, not of
        // pointers.
        if (ctx.category && QByteArray(ctx.category) == "vx.news") {
            QMutexLocker lock(&s_mutex);
            s_lines << msg;
        }
        // Outside the lock's scope, so the earlier handler never runs while the mutex is held.
        if (s_previous)
            s_previous(type, ctx, msg);
    }
    // Static because a Qt message handler is a plain function and has no object to keep state in.
    static inline QMutex s_mutex;
    static inline QStringList s_lines;
    static inline QtMessageHandler s_previous = nullptr;
};

// A signed-in "lan", the fake backend as the main backend, a fixed local
// clock (TZ of the tests), fake players and a vibrator, delays 50 × faster.
class NewsTest : public OpenDbTest {
protected:
    void SetUp() override
    {
        // The base set-up goes first, as the settings, preferences and database used below build
        // on it.
        OpenDbTest::SetUp();
        useSettings(QJsonObject{{"backend_url", backend.baseUrl()}});
        prefs().setString("username", "lan");
        clock = std::make_shared<FixedClock>(QDateTime(QDate(2024, 5, 3), QTime(9, 30, 15)));
        Clock::setCurrent(clock);
        // A five-second wait, for example, takes 100 ms.
        Delay::setCurrent(std::make_shared<ScaledDelay>(50));
        video = installFakeVideo();
        platform::Registry::instance().add(platform::channel::Vibration, vibration);
        // Default answers; a test changes one by registering the same route again. /vxgroupnews
        // has none here, so tests that open a panel give their own.
        backend.on("GET", "/vxgroupcomment", Reply::json("[]"));
        backend.on("POST", "/vxgrouplike", Reply::json(R"({"status":"ok"})", 201));
        backend.on("POST", "/coingain/.*", Reply::json(R"({"soLuong":2,"tongTien":20})"));
    }
    void TearDown() override
    {
        // The navigator is null when no panel was shown or the test has deleted it already;
        // deleting null does nothing. The root is cleared first so that it never points to a
        // destroyed navigator.
        if (nav)
            Navigator::setRoot(nullptr);
        delete nav.data();
        QCoreApplication::processEvents();
        http::resetConnections();
        OpenDbTest::TearDown();
    }

    // The panel in a shown window under a root navigator; waits for its
    // opening steps (download decision and first drawing) to settle.
    NewsSection *showPanel(std::function<double()> draw = {})
    {
        auto *panel = new NewsSection;
        // Set before the window is shown, because the opening itself may already ask for a draw.
        if (draw)
            panel->setSyncDraw(std::move(draw));
        nav = new Navigator(panel);
        window().setCentralWidget(nav);
        window().resize(420, 900);
        window().show();
        Navigator::setRoot(nav);
        settle(panel);
        return panel;
    }

    // Until no download, warm-up or activity download runs and the feed is drawn.
    void settle(NewsSection *panel)
    {
        // A timeout here ends settle() only: the failure is recorded, and the caller goes on.
        ASSERT_TRUE(waitUntil([&] {
            return panel->isOpened() && !panel->isLoading() && !panel->isPreloading()
                && !news::newsCommentsSyncRunning() && panel->feedDraws() > 0 && backend.allAnswered();
        }));
        // The drawing seen so far may be older than the last data. One more is given 200 ms to
        // appear, and its absence is no failure.
        const int draws = panel->feedDraws();
        QCoreApplication::processEvents();
        if (panel->feedDraws() == draws)
            waitUntil([&] { return panel->feedDraws() > draws; }, 200);
    }

    // One post as the backend sends it.
    static QJsonObject post(const QString &id, const QString &date, QJsonValue likes = 0, QJsonObject extra = {})
    {
        // likes is a JSON value so that a test can also send null.
        QJsonObject p{{"newsID", id},   {"tieuDe", QString("Tin " + id)}, {"socialURL", QJsonValue()},
                      {"hinhAnh", QJsonValue()}, {"baiViet", QString("Nội dung " + id)}, {"ngay", date},
                      {"logo", QJsonValue()},    {"tomTat", QString("Tóm tắt " + id)},   {"tacGia", "VX Group"},
                      {"likeCount", likes},      {"commentCount", 0}};
        // insert() replaces an existing key, so extra can override the defaults as well as add
        // fields.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            p.insert(it.key(), it.value());
        return p;
    }
    static QByteArray list(const QList<QJsonObject> &objects)
    {
        QJsonArray array;
        for (const QJsonObject &o : objects)
            array.append(o);
        return QJsonDocument(array).toJson(QJsonDocument::Compact);
    }

    // An unknown id gives an empty map, so a check on one of its fields fails instead of reading
    // past the rows.
    QVariantMap storedPost(const QString &id)
    {
        const auto rows = select("SELECT * FROM News WHERE NewsID = ?", {id});
        return rows.isEmpty() ? QVariantMap() : rows.first();
    }

    FakeBackend backend;
    NewsLog log;
    std::shared_ptr<FixedClock> clock;
    FakeVideo video;
    // Shared with the platform registry, so a test can read here what was played through the
    // channel.
    std::shared_ptr<FakeVibration> vibration = std::make_shared<FakeVibration>();
    // Guarded because tests may delete the navigator themselves between two panels.
    QPointer<Navigator> nav;
};

} // namespace vx::test
