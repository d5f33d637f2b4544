#include "platform/linux/linux_facilities.h"

#include <QDir>
#include <QMainWindow>

#include "platform/channels.h"
#include "platform/linux/desktop_facilities.h"
#include "platform/linux/json_preferences.h"
#include "platform/linux/keychain_secure_store.h"
#include "platform/linux/linux_paths.h"
#include "platform/linux/linux_window_manager.h"
#include "platform/registry.h"

using namespace vx::platform;

namespace {
std::shared_ptr<Facility> notYet(const char *what)
{
    return std::make_shared<UnavailableFacility>(QString::fromUtf8(what));
}
} // namespace

void vx::platform::registerLinuxFacilities(QMainWindow *window)
{
    auto &r = Registry::instance();
    auto paths = std::make_shared<LinuxPaths>();
    namespace c = channel;

    r.add(c::WebViewWindow, notYet("cửa sổ trình duyệt nhúng chưa có trên bản này"));
    r.add(c::DeviceInfo, notYet("thông tin thiết bị chưa có trên bản này"));
    r.add(c::FilePicker, notYet("hộp thoại chọn tệp chưa có trên bản này"));
    r.add(c::WebView, notYet("trình duyệt nhúng chưa có trên bản này"));
    r.add(c::TextToSpeech, notYet("đọc văn bản chưa có trên bản này"));
    r.add(c::Geolocation, notYet("định vị không có trên máy tính để bàn"));
    r.add(c::MediaLibraries, notYet("thư viện phát video chưa có trên bản này"));
    r.add(c::VideoOutput, notYet("phát video chưa có trên bản này"));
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
    r.add(c::VideoPlayer, notYet("trình phát video chưa có trên bản này"));
    r.add(c::KeepAwake, notYet("giữ màn hình sáng không có trên máy này"));
    r.add(c::WindowManager, std::make_shared<LinuxWindowManager>(window));

    r.add(c::SecureStore, std::make_shared<KeychainSecureStore>());
    r.add(c::Clipboard, std::make_shared<QtClipboard>());
}
