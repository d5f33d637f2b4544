#include <QFile>
#include <QMainWindow>
#include <QSet>

#include "platform/file_picker.h"
#include "platform/linux/facility_module.h"
#include "platform/linux/linux_facilities.h"
#include "platform/printer.h"
#include "platform/registry.h"
#include "platform/scanner.h"
#include "support/test_env.h"

using namespace vx::platform;

namespace {

QByteArray maps()
{
    QFile file(QStringLiteral("/proc/self/maps"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool loaded(const char *library)
{
    return maps().contains(library);
}

class FacilityModules : public vx::test::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        Registry::instance().clear();
    }
    void TearDown() override
    {
        Registry::instance().clear();
        AppTest::TearDown();
    }
};

// Printing (the print dialog, Qt PDF), the camera and the code scanner (Qt
// Multimedia, zxing-cpp) and the speech engine live in modules of their own
// beside libApp: registering the facilities loads none of them (the sign-in
// screen uses none), the first use of each facility loads its module.
TEST_F(FacilityModules, RegisteringLoadsNoneEachLoadsWithItsFacilitysFirstUse)
{
    QMainWindow window;
    registerLinuxFacilities(&window);
    for (const char *library : { "libVxCamera", "libQt6Multimedia", "libZXing", "libVxPrinting",
             "libQt6PrintSupport", "libQt6Pdf", "libVxSpeech", "libQt6TextToSpeech" })
        EXPECT_FALSE(loaded(library)) << library;

    ASSERT_NE(Registry::find<Scanner>(), nullptr);
    EXPECT_TRUE(loaded("libVxCamera"));
    EXPECT_TRUE(loaded("libZXing"));
    EXPECT_TRUE(loaded("libQt6Multimedia"));
    EXPECT_FALSE(loaded("libVxPrinting"));
    // The picker comes from the same module. Neither opens a window yet.
    EXPECT_NE(Registry::find<FilePicker>(), nullptr);

    ASSERT_NE(Registry::find<Printer>(), nullptr);
    EXPECT_TRUE(loaded("libVxPrinting"));
    EXPECT_TRUE(loaded("libQt6Pdf"));
    EXPECT_FALSE(loaded("libVxSpeech"));

    // The engine itself would wait for speech-dispatcher: only its module's entry is looked up.
    QString openError;
    EXPECT_NE(facilityModuleEntry(QStringLiteral("libVxSpeech"), "vx_create_text_to_speech", &openError),
        nullptr);
    EXPECT_EQ(openError, QString());
    EXPECT_TRUE(loaded("libVxSpeech"));

    // The modules bind to the libApp.so already there (the suite's), not to a second one.
    QSet<QByteArray> libApps;
    for (const QByteArray &line : maps().split('\n'))
        if (line.endsWith("/libApp.so"))
            libApps.insert(line.mid(line.indexOf('/')));
    EXPECT_EQ(libApps.size(), 1) << libApps.values().join(' ').toStdString();
}

} // namespace
