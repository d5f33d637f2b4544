#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <memory>

#include "core/http.h"
#include "core/navigator.h"
#include "news/chat_entry.h"
#include "news/chat_service.h"
#include "news/chat_window.h"
#include "platform/linux/json_preferences.h"
#include "platform/linux/linux_paths.h"
#include "platform/registry.h"
#include "support/fake_backend.h"
#include "support/fake_text_to_speech.h"
#include "support/test_env.h"

namespace vx::test {

// The three text services behind the fake backend (/s1, /s2, /s3), the query
// log on it, a recording voice and a signed-in user "abc".
class AssistantTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        QJsonArray services;
        for (const char *s : {"/s1", "/s2", "/s3"})
            services.append(QString(backend.baseUrl() + QString::fromLatin1(s)));
        useSettings(QJsonObject{{"backend_url", backend.baseUrl()},
                                {QString::fromLatin1(assistant::ServiceUrlsSetting), services}});
        backend.on("POST", "/aichat", Reply::json(R"({"ok":true})"));
        platform::Registry::instance().add(platform::channel::TextToSpeech, tts);
        prefs().setString("username", "abc");
    }
    void TearDown() override
    {
        if (nav)
            Navigator::setRoot(nullptr);
        delete nav.data();
        QCoreApplication::processEvents();
        http::resetConnections();
        AppTest::TearDown();
    }

    // A root navigator in a shown 1,280 × 800 window with `home` as its page.
    Navigator *showHome(QWidget *home)
    {
        nav = new Navigator(home);
        window().setCentralWidget(nav);
        window().resize(1280, 800);
        window().show();
        Navigator::setRoot(nav);
        QCoreApplication::processEvents();
        return nav;
    }

    // Every service answers `reply` to `path` ("generate" or "generate_with_image").
    void serve(const QString &path, const Reply &reply)
    {
        backend.on("POST", "/s[123]/" + path, reply);
    }

    QList<RecordedRequest> serviceRequests(const QString &path) const
    {
        return backend.requestsTo("/s[123]/" + path);
    }

    QString storedHistory() { return prefs().getString("chat_history").value_or("<absent>"); }

    // A small JPEG at `path`.
    static QByteArray writeJpeg(const QString &path, QColor colour = Qt::darkCyan)
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(colour);
        image.save(path, "JPEG");
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    QString tempDir() { return platform::Registry::get<platform::Paths>().temporaryDir(); }

    FakeBackend backend;
    std::shared_ptr<FakeTextToSpeech> tts = std::make_shared<FakeTextToSpeech>();
    QPointer<Navigator> nav;
};

// What an assistant entry of this reply looks like.
inline assistant::ChatEntry aiEntry(const QString &reply) { return assistant::ChatEntry::ai(reply); }

} // namespace vx::test
