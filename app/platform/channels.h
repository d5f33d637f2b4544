/*
 * Holds one fixed string name for each host facility, which interfaces such as Clipboard and
 * FilePicker expose as their static Channel constant instead of repeating the literal. HostOrder
 * lists the names from WebViewWindow to WindowManager in the order they are declared here;
 * SecureStore and Clipboard stay out of it, so a walk over that array does not meet them. Its size
 * is written out, so a new entry needs the 23 raised as well: a missing raise does not compile,
 * while a raise without an entry leaves a null pointer at the end.
 */
#pragma once

#include <array>

namespace vx::platform::channel {

// Channel names under which the host registers each facility.
inline constexpr auto WebViewWindow = "vx/webview_window";
inline constexpr auto DeviceInfo = "vx/device_info";
inline constexpr auto FilePicker = "vx/file_picker";
inline constexpr auto WebView = "vx/webview";
inline constexpr auto TextToSpeech = "vx/text_to_speech";
inline constexpr auto Geolocation = "vx/geolocation";
inline constexpr auto MediaLibraries = "vx/media_libraries";
inline constexpr auto VideoOutput = "vx/video_output";
inline constexpr auto Scanner = "vx/scanner";
inline constexpr auto PackageInfo = "vx/package_info";
inline constexpr auto Paths = "vx/paths";
inline constexpr auto Printing = "vx/printing";
inline constexpr auto Brightness = "vx/brightness";
inline constexpr auto Displays = "vx/displays";
inline constexpr auto Share = "vx/share";
inline constexpr auto Preferences = "vx/preferences";
inline constexpr auto SpeechToText = "vx/speech_to_text";
inline constexpr auto SqliteAccess = "vx/sqlite_access";
inline constexpr auto SqliteLibrary = "vx/sqlite_library";
inline constexpr auto UrlLauncher = "vx/url_launcher";
inline constexpr auto VideoPlayer = "vx/video_player";
inline constexpr auto KeepAwake = "vx/keep_awake";
inline constexpr auto WindowManager = "vx/window_manager";
// Beyond the desktop host's list: facilities the shell needs on every platform.
inline constexpr auto SecureStore = "vx/secure_store";
inline constexpr auto Clipboard = "vx/clipboard";

// The host's registration order.
inline constexpr std::array<const char *, 23> HostOrder = {
    WebViewWindow, DeviceInfo,    FilePicker, WebView,     TextToSpeech, Geolocation,
    MediaLibraries, VideoOutput,  Scanner,    PackageInfo, Paths,        Printing,
    Brightness,    Displays,      Share,      Preferences, SpeechToText, SqliteAccess,
    SqliteLibrary, UrlLauncher,   VideoPlayer, KeepAwake,  WindowManager};

} // namespace vx::platform::channel
