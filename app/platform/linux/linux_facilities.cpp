#include "platform/linux/linux_facilities.h"

#include <QCoreApplication>
#include <QDir>
#include <QMainWindow>
#include <QOpenGLContext>
#include <QPointer>
#include <QStandardPaths>
#include <QSurfaceFormat>
#include <optional>

#include "platform/channels.h"
#include "platform/linux/desktop_facilities.h"
#include "platform/linux/dialog_share_sheet.h"
#include "platform/linux/facility_module.h"
#include "platform/linux/json_preferences.h"
#include "platform/linux/keychain_secure_store.h"
#include "platform/linux/linux_paths.h"
#include "platform/linux/linux_window_manager.h"
#include "platform/linux/mpv_sound_effect.h"
#include "platform/linux/mpv_video.h"
#include "platform/registry.h"
#include "platform/vibration.h"

#ifdef VX_HAVE_WEBENGINE
// Qt's own setter of the global shared context (exported by QtGui, declared
// in its private headers).
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);
#endif

using namespace vx::platform;

namespace {
std::shared_ptr<Facility> notYet(const char *what)
{
    return std::make_shared<UnavailableFacility>(QString::fromUtf8(what));
}

#ifdef VX_HAVE_WEBENGINE
// Qt WebEngine draws through the application's global shared OpenGL context.
// Qt makes that context in the QApplication when Qt::AA_ShareOpenGLContexts
// is set beforehand, which loads the OpenGL driver (with Mesa's LLVM, some
// 60 MiB) into every run; made here instead, only runs that show a web page
// pay for it. Made as Qt makes it, kept for the rest of the run.
void provideGlobalShareContext()
{
    if (QOpenGLContext::globalShareContext())
        return;
    auto *context = new QOpenGLContext;
    context->setFormat(QSurfaceFormat::defaultFormat());
    context->create();
    qt_gl_set_global_share_context(context);
}
#endif

// The embedded web view and the web-view window, from the WebEngine module
// beside this library; unavailable, with the reason, when it cannot be opened.
// The module pulls in Qt WebEngine (well over 100 MiB of libraries), so it is
// opened when the first web view or web-view window is asked for, never at
// registration; both facilities share the one opening.
class WebViewModule {
public:
    using Pair = std::pair<std::shared_ptr<Facility>, std::shared_ptr<Facility>>;

    explicit WebViewModule(QString dataRoot)
        : m_dataRoot(std::move(dataRoot))
    {
    }

    const Pair &facilities()
    {
        if (!m_loaded)
            m_loaded = load();
        return *m_loaded;
    }

private:
    Pair load() const
    {
#ifdef VX_HAVE_WEBENGINE
        using Create
            = void (*)(const QString &, std::shared_ptr<Facility> *, std::shared_ptr<Facility> *);
        provideGlobalShareContext();
        QString openError;
        void *entry = facilityModuleEntry(
            QStringLiteral("libVxWebEngine"), "vx_create_webengine_facilities", &openError);
        if (!openError.isEmpty()) {
            auto missing = std::make_shared<UnavailableFacility>(
                QStringLiteral("không mở được Qt WebEngine: ") + openError);
            return { missing, missing };
        }
        if (auto create = reinterpret_cast<Create>(entry)) {
            std::shared_ptr<Facility> view, windows;
            create(m_dataRoot, &view, &windows);
            if (view && windows)
                return { view, windows };
        }
        auto broken = notYet("mô-đun Qt WebEngine của bản này bị hỏng");
        return { broken, broken };
#else
        auto missing = notYet("bản này được dựng không có Qt WebEngine");
        return { missing, missing };
#endif
    }

    QString m_dataRoot;
    std::optional<Pair> m_loaded;
};
} // namespace

void vx::platform::registerLinuxFacilities(QMainWindow *window)
{
    auto &r = Registry::instance();
    auto paths = std::make_shared<LinuxPaths>();
    namespace c = channel;
    auto video = std::make_shared<MpvEngine>();
    // The data folder is named now, while the application's name is the host's.
    auto webViews = std::make_shared<WebViewModule>(
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));

    r.addOnFirstUse(c::WebViewWindow, [webViews] { return webViews->facilities().second; });
    r.add(c::DeviceInfo, notYet("thông tin thiết bị chưa có trên bản này"));
    // The camera (Qt Multimedia) and zxing-cpp load with the first picker or scanner.
    r.addOnFirstUse(c::FilePicker, [window = QPointer<QWidget>(window)] {
        return facilityFromModule(QStringLiteral("libVxCamera"), "vx_create_file_picker", window);
    });
    r.addOnFirstUse(c::WebView, [webViews] { return webViews->facilities().first; });
    // Connecting to speech-dispatcher waits for the daemon: done when first spoken.
    r.addOnFirstUse(c::TextToSpeech, [] {
        return facilityFromModule(QStringLiteral("libVxSpeech"), "vx_create_text_to_speech", nullptr);
    });
    r.add(c::Geolocation, notYet("định vị không có trên máy tính để bàn"));
    r.add(c::MediaLibraries, std::make_shared<MpvMediaLibraries>(video));
    r.add(c::VideoOutput, std::make_shared<MpvVideoOutput>(video));
    r.addOnFirstUse(c::Scanner, [window = QPointer<QWidget>(window)] {
        return facilityFromModule(QStringLiteral("libVxCamera"), "vx_create_scanner", window);
    });
    r.add(c::PackageInfo, std::make_shared<BuildPackageInfo>());
    r.add(c::Paths, paths);
    // The print dialog and Qt PDF load with the first print.
    r.addOnFirstUse(c::Printing, [window = QPointer<QWidget>(window)] {
        return facilityFromModule(QStringLiteral("libVxPrinting"), "vx_create_printer", window);
    });
    r.add(c::Brightness, notYet("độ sáng màn hình không điều chỉnh được trên máy này"));
    r.add(c::Displays, std::make_shared<ScreenDisplayInfo>());
    r.add(c::Share, std::make_shared<DialogShareSheet>(window));
    r.add(c::Preferences,
        std::make_shared<JsonPreferences>(
            QDir(paths->configDir()).filePath(QStringLiteral("preferences.json"))));
    r.add(c::SpeechToText, notYet("nhận dạng giọng nói tiếng Việt không có trên máy này"));
    r.add(c::SqliteAccess, notYet("cơ sở dữ liệu dùng thư viện SQLite trực tiếp"));
    r.add(c::SqliteLibrary, notYet("thư viện SQLite được liên kết sẵn"));
    r.add(c::UrlLauncher, std::make_shared<DesktopUrlLauncher>());
    r.add(c::VideoPlayer, std::make_shared<MpvVideoPlayer>(video));
    r.add(c::KeepAwake, notYet("giữ màn hình sáng không có trên máy này"));
    r.add(c::WindowManager, std::make_shared<LinuxWindowManager>(window));

    r.add(c::SecureStore, std::make_shared<KeychainSecureStore>());
    r.add(c::Clipboard, std::make_shared<QtClipboard>());
    r.add(c::Vibration, std::make_shared<NoVibration>());
    r.add(c::SoundEffect, std::make_shared<MpvSoundEffects>(video));
}
