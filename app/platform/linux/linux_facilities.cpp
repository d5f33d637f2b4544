#include "platform/linux/linux_facilities.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QMainWindow>
#include <QStandardPaths>
#include <dlfcn.h>

#include "platform/channels.h"
#include "platform/linux/desktop_facilities.h"
#include "platform/linux/dialog_file_picker.h"
#include "platform/linux/json_preferences.h"
#include "platform/linux/keychain_secure_store.h"
#include "platform/linux/linux_paths.h"
#include "platform/linux/linux_window_manager.h"
#include "platform/linux/mpv_video.h"
#include "platform/registry.h"

using namespace vx::platform;

namespace {
std::shared_ptr<Facility> notYet(const char *what)
{
    return std::make_shared<UnavailableFacility>(QString::fromUtf8(what));
}

// The embedded web view and the web-view window, from the WebEngine module
// beside this library; unavailable, with the reason, when it cannot be opened.
std::pair<std::shared_ptr<Facility>, std::shared_ptr<Facility>> loadWebViews()
{
#ifdef VX_HAVE_WEBENGINE
    using Create = void (*)(const QString &, std::shared_ptr<Facility> *, std::shared_ptr<Facility> *);
    if (!QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts)) {
        // Chromium would crash on its first page without it.
        auto missing = notYet("Qt WebEngine cần Qt::AA_ShareOpenGLContexts đặt trước khi tạo QApplication");
        return {missing, missing};
    }
    Dl_info self{};
    dladdr(reinterpret_cast<void *>(&vx::platform::registerLinuxFacilities), &self);
    // Never unloaded: the facilities' code lives in it.
    QLibrary module(QFileInfo(QString::fromLocal8Bit(self.dli_fname)).absolutePath()
                    + QStringLiteral("/libVxWebEngine"));
    if (!module.load()) {
        auto missing = std::make_shared<UnavailableFacility>(
            QStringLiteral("không mở được Qt WebEngine: ") + module.errorString());
        return {missing, missing};
    }
    if (auto create = reinterpret_cast<Create>(module.resolve("vx_create_webengine_facilities"))) {
        std::shared_ptr<Facility> view, windows;
        create(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), &view, &windows);
        return {view, windows};
    }
    auto broken = notYet("mô-đun Qt WebEngine của bản này bị hỏng");
    return {broken, broken};
#else
    auto missing = notYet("bản này được dựng không có Qt WebEngine");
    return {missing, missing};
#endif
}
} // namespace

void vx::platform::registerLinuxFacilities(QMainWindow *window)
{
    auto &r = Registry::instance();
    auto paths = std::make_shared<LinuxPaths>();
    namespace c = channel;
    auto video = std::make_shared<MpvEngine>();
    const auto [webView, webWindows] = loadWebViews();

    r.add(c::WebViewWindow, webWindows);
    r.add(c::DeviceInfo, notYet("thông tin thiết bị chưa có trên bản này"));
    r.add(c::FilePicker, std::make_shared<DialogFilePicker>(window));
    r.add(c::WebView, webView);
    r.add(c::TextToSpeech, notYet("đọc văn bản chưa có trên bản này"));
    r.add(c::Geolocation, notYet("định vị không có trên máy tính để bàn"));
    r.add(c::MediaLibraries, std::make_shared<MpvMediaLibraries>(video));
    r.add(c::VideoOutput, std::make_shared<MpvVideoOutput>(video));
    r.add(c::Scanner, notYet("quét mã chưa có trên bản này"));
    r.add(c::PackageInfo, std::make_shared<BuildPackageInfo>());
    r.add(c::Paths, paths);
    r.add(c::Printing, notYet("in ấn chưa có trên bản này"));
    r.add(c::Brightness, notYet("độ sáng màn hình không điều chỉnh được trên máy này"));
    r.add(c::Displays, std::make_shared<ScreenDisplayInfo>());
    r.add(c::Share, notYet("chia sẻ tệp chưa có trên bản này"));
    r.add(c::Preferences, std::make_shared<JsonPreferences>(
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
}
