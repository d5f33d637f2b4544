// A report photo handed from the director's images to the assistant: the
// conversation holds the downloaded copy until it is cleared.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

#include "core/export_folder.h"
#include "data/db_helper.h"
#include "news/assistant_fixture.h"
#include "news/floating_draggable_icon.h"
#include "projects/director/projectdirector.h"
#include "support/child_run.h"
#include "support/fake_video.h"
#include "session/user_credentials.h"

using namespace vx::test;

namespace {

// Prepares a signed-in user, a photo the fake backend can deliver and an assistant service that
// answers it, so that a hand-over can run from the director's screen to a stored conversation.
class PhotoHandOverTest : public AssistantTest {
protected:
    void SetUp() override
    {
        AssistantTest::SetUp();
        // Every service address lies under the fake backend, so whichever one the assistant picks,
        // the request is recorded here.
        QJsonArray services;
        for (const char *s : {"/s1", "/s2", "/s3"})
            services.append(QString(backend.baseUrl() + QString::fromLatin1(s)));
        useSettings(QJsonObject{{"backend_url", backend.baseUrl()},
                                {"client_signing_key", "khoa_thu_nghiem"},
                                {QString::fromLatin1(vx::assistant::ServiceUrlsSetting), services}});
        // The database helper is a single instance that outlives a test; its connection is
        // released here and again in TearDown so that none carries over to the next test.
        vx::data::DBHelper::instance().releaseConnectionForTests();
        video = installFakeVideo();
        UserCredentials *credentials = await(UserCredentials::instance());
        await(credentials->setCredentials(QStringLiteral("abc"), QStringLiteral("matkhau")));
        Reply photo;
        photo.body = writeJpeg(QDir(root()).filePath("source.jpg"));
        photo.contentType = "image/jpeg";
        backend.on("GET", "/p.jpg", photo);
        serve("generate_with_image", Reply::json(R"({"response":"Sạch, 8/10"})"));
    }
    void TearDown() override
    {
        // Objects given to deleteLater are deleted here, while the database and the base fixture
        // still exist; the base TearDown comes last, in the reverse order of SetUp.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        vx::data::DBHelper::instance().releaseConnectionForTests();
        AssistantTest::TearDown();
    }

    ProjectDirectorScreen *openDirector()
    {
        auto *screen = new ProjectDirectorScreen;
        showHome(new QWidget);
        nav->push(screen);
        return screen;
    }

    // The copies the hand-over downloaded.
    QStringList handedOver() const
    {
        // Gives bare file names, so callers join them with the export folder before they open or
        // check a file.
        return QDir(vx::exports::folder()).entryList({QStringLiteral("temp_img_*.jpg")});
    }

    FakeVideo video;
};

// Runs itself in a process of its own: the end of the program is part of it.
TEST_F(PhotoHandOverTest, TheHandedOverPhotoOutlivesTheProgramUntilTheConversationIsCleared)
{
    // The parent process only starts the child and judges its output. The passed line is checked
    // besides the exit code because a filter that matches no test also ends with 0; the name in
    // the string must follow any renaming of this test.
    if (!inChildRun()) {
        const ChildResult r = runTestInChild(QStringLiteral(
            "PhotoHandOverTest.TheHandedOverPhotoOutlivesTheProgramUntilTheConversationIsCleared"));
        EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
        EXPECT_TRUE(r.output.contains("[  PASSED  ] 1 test")) << r.output.toStdString();
        return;
    }
    auto *screen = openDirector();
    await(screen->downloadAndProcessImageWithAI(backend.baseUrl() + "/p.jpg"));
    ASSERT_TRUE(waitUntil([&] { return serviceRequests("generate_with_image").size() == 1; }));
    ASSERT_EQ(handedOver().size(), 1);
    const QString copy = QDir(vx::exports::folder()).filePath(handedOver().first());
    // The conversation must be stored with the photo's name before the program ends, or the check
    // after the quit would not be about a stored photo.
    ASSERT_TRUE(waitUntil([&] { return storedHistory().contains(handedOver().first()); }));

    // Queued before exec() because a quit has no effect until the event loop runs; the loop then
    // ends on its first turn, along with whatever is tied to the application's quitting.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    // Still shown by the stored conversation after a restart.
    EXPECT_TRUE(QFile::exists(copy));

    // A new window, built after the quit, does the clearing, so the copy has to be found without
    // the window that first received it.
    auto chat = std::make_unique<ChatWindow>([] {});
    chat->clearChatHistory();
    EXPECT_FALSE(QFile::exists(copy));
}

// Each action puts its own text before the reason, and only the last snack bar can be read, so
// each is checked right after its call. Neither address may leave a copy or reach the assistant.
TEST_F(PhotoHandOverTest, AnAddressThatIsNoWebAddressHasTheHandOversOwnError)
{
    auto *screen = openDirector();
    await(screen->downloadAndProcessImageWithAI("data:image/png;base64,AAAA"));
    EXPECT_EQ(nav->lastSnackBarText(), "Lỗi: Không thể xử lý ảnh. Exception: Failed to download image");
    await(screen->saveImageToDevice("file:///etc/hostname"));
    EXPECT_EQ(nav->lastSnackBarText(), "Lỗi: Không thể lưu ảnh. Exception: Không thể tải ảnh");
    EXPECT_TRUE(handedOver().isEmpty());
    EXPECT_TRUE(serviceRequests("generate_with_image").isEmpty());
}

} // namespace
