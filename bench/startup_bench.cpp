// Start-up weight of Runner on one X server (its own Xvfb when there is no
// display), in alternating runs, each figure against the bare program that
// uses the same libraries for the same thing:
//  - exec to the first mapped top-level window, against a minimal Qt window;
//  - the sign-in screen with its clip playing, against bare_player (the same
//    clip from a local file through the same video library and options);
//  - the sign-in screen without its clip (the bucket answers 404), against the
//    minimal window, on the bench's own server once more with a compositing
//    manager (xcompmgr) running, the breakdown per mapping printed both times;
//  - signed in, the Guide tab with its web view open, against bare_webview
//    (one web view showing the same page).
// Memory is the resident set and its private part (Private_Clean +
// Private_Dirty of smaps_rollup). Where an aim is missed, the mappings that
// make the difference are listed. Runner talks to the demo backend, started
// here on a free port, with a settings file and data folders of its own under
// a temporary folder.
//
//   startup_bench [--pairs N] [--settle MS] [--no-webview] [--no-compositor] [--shots DIR] [--smaps DIR]
//                 [--keep] [--runner PATH] [--backend PATH]
//
// --smaps keeps the last counted run's /proc/PID/smaps of each program (and
// the list of its threads) for a closer look at a breakdown.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <functional>
#include <map>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/linux/json_preferences.h"
#include "session/user_state.h"

// Last: Xlib defines macros (None, Bool, Status) that Qt's headers use as names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Process groups started here and not yet stopped: a failure ends them too.
std::vector<pid_t> &started()
{
    static std::vector<pid_t> pids;
    return pids;
}

[[noreturn]] void die(const std::string &what)
{
    std::fprintf(stderr, "startup_bench: %s\n", what.c_str());
    for (pid_t pid : started())
        kill(-pid, SIGKILL);
    std::exit(1);
}

struct Options {
    int pairs = 5;
    int settleMs = 3000;
    bool webView = true;
    bool compositor = true;
    bool keep = false;
    QString shots;
    std::string smaps;
    std::string runner = VX_RUNNER_PATH;
    std::string minimal = VX_MINIMAL_PATH;
    std::string barePlayer = VX_BARE_PLAYER_PATH;
    std::string bareWebView = VX_BARE_WEBVIEW_PATH;
    std::string backend = VX_BACKEND_PATH;
    std::string demoData = VX_DEMO_DATA;
};

// ---------------------------------------------------------------- processes

constexpr char CompositorPath[] = "/usr/bin/xcompmgr";

struct Child {
    pid_t pid = -1;
};

Child spawn(const std::vector<std::string> &argv, const std::vector<std::string> &env,
    const std::string &logFile, int keepFd = -1)
{
    const pid_t pid = fork();
    if (pid < 0)
        die("fork failed");
    if (pid == 0) {
        setpgid(0, 0); // its own group: helper processes go with it
        for (const std::string &e : env) {
            const auto eq = e.find('=');
            if (eq == std::string::npos)
                unsetenv(e.c_str());
            else
                setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
        }
        const int out = open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        for (int fd = 3; fd < 1024; ++fd)
            if (fd != keepFd)
                close(fd);
        std::vector<char *> args;
        for (const std::string &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    setpgid(pid, pid);
    started().push_back(pid);
    return { pid };
}

bool alive(pid_t pid)
{
    return waitpid(pid, nullptr, WNOHANG) == 0;
}

// Ends the child's process group (the child and what it started).
void stop(Child &child)
{
    if (child.pid <= 0)
        return;
    kill(-child.pid, SIGTERM);
    for (int i = 0; i < 40 && alive(child.pid); ++i)
        sleepMs(50);
    if (alive(child.pid)) {
        kill(-child.pid, SIGKILL);
        waitpid(child.pid, nullptr, 0);
    }
    // Stragglers of the group (web-engine helpers) once their parent is gone.
    kill(-child.pid, SIGKILL);
    std::erase(started(), child.pid);
    child.pid = -1;
}

std::string readFile(const std::string &path)
{
    std::string out;
    if (FILE *f = std::fopen(path.c_str(), "r")) {
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            out.append(buf, n);
        std::fclose(f);
    }
    return out;
}

// VmRSS in MiB; 0 when the process is gone.
double residentMiB(pid_t pid)
{
    const std::string status = readFile("/proc/" + std::to_string(pid) + "/status");
    const auto at = status.find("VmRSS:");
    return at == std::string::npos ? 0.0 : std::atof(status.c_str() + at + 6) / 1024.0;
}

// Private_Clean + Private_Dirty in MiB: what the process holds that no other shares.
double privateMiB(pid_t pid)
{
    const std::string rollup = readFile("/proc/" + std::to_string(pid) + "/smaps_rollup");
    double kib = 0;
    for (const char *key : { "Private_Clean:", "Private_Dirty:" })
        if (const auto at = rollup.find(key); at != std::string::npos)
            kib += std::atof(rollup.c_str() + at + std::strlen(key));
    return kib / 1024.0;
}

// Resident and private MiB per mapping (by file, or the kind of anonymous memory).
struct Mapped {
    double resident = 0;
    double privateMiB = 0;
};
using Breakdown = std::map<std::string, Mapped>;

Breakdown breakdownOf(pid_t pid)
{
    Breakdown out;
    const std::string smaps = readFile("/proc/" + std::to_string(pid) + "/smaps");
    std::string current;
    size_t pos = 0;
    while (pos < smaps.size()) {
        size_t end = smaps.find('\n', pos);
        if (end == std::string::npos)
            end = smaps.size();
        const std::string line = smaps.substr(pos, end - pos);
        pos = end + 1;
        const auto colon = line.find(':');
        const bool header = !line.empty() && std::isxdigit(static_cast<unsigned char>(line[0]))
            && line.find('-') < line.find(' ') && (colon == std::string::npos || colon > line.find(' '));
        if (header) {
            // address perms offset dev inode [path]
            int fields = 0;
            size_t i = 0;
            while (i < line.size() && fields < 5) {
                while (i < line.size() && line[i] != ' ')
                    ++i;
                while (i < line.size() && line[i] == ' ')
                    ++i;
                ++fields;
            }
            current = i < line.size() ? line.substr(i) : "[anonymous]";
            if (const auto slash = current.rfind('/'); slash != std::string::npos && current[0] == '/')
                current = current.substr(slash + 1);
            continue;
        }
        if (line.rfind("Rss:", 0) == 0)
            out[current].resident += std::atof(line.c_str() + 4) / 1024.0;
        else if (line.rfind("Private_Clean:", 0) == 0)
            out[current].privateMiB += std::atof(line.c_str() + 14) / 1024.0;
        else if (line.rfind("Private_Dirty:", 0) == 0)
            out[current].privateMiB += std::atof(line.c_str() + 14) / 1024.0;
    }
    return out;
}

// The resident memory of the rest of the process group (the web engine's
// helper processes), summed.
double groupHelpersMiB(pid_t leader)
{
    double total = 0;
    DIR *proc = opendir("/proc");
    if (!proc)
        return 0;
    while (dirent *e = readdir(proc)) {
        const pid_t pid = pid_t(std::atoi(e->d_name));
        if (pid <= 0 || pid == leader)
            continue;
        if (getpgid(pid) == leader)
            total += residentMiB(pid);
    }
    closedir(proc);
    return total;
}

bool mapsContain(pid_t pid, const char *name)
{
    return readFile("/proc/" + std::to_string(pid) + "/maps").find(name) != std::string::npos;
}

bool waitFor(const std::function<bool()> &condition, int timeoutMs, int stepMs = 25)
{
    const auto t0 = Clock::now();
    while (msSince(t0) < timeoutMs) {
        if (condition())
            return true;
        sleepMs(stepMs);
    }
    return condition();
}

int freePort()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0
        || getsockname(s, reinterpret_cast<sockaddr *>(&a), &len) != 0)
        die("no free port");
    const int port = ntohs(a.sin_port);
    close(s);
    return port;
}

bool accepts(int port)
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    close(s);
    return ok;
}

std::string randomText(const char *alphabet, int n)
{
    std::string out;
    const int size = int(std::strlen(alphabet));
    for (int i = 0; i < n; ++i)
        out += alphabet[QRandomGenerator::global()->bounded(size)];
    return out;
}

// ---------------------------------------------------------------- X server

class XServer {
public:
    ~XServer()
    {
        if (m_display)
            XCloseDisplay(m_display);
        stop(m_xvfb);
    }

    void open(const std::string &logFile)
    {
        const char *existing = std::getenv("DISPLAY");
        if (existing && *existing) {
            m_name = existing;
        } else {
            int fds[2];
            if (pipe(fds) != 0)
                die("pipe failed");
            m_xvfb = spawn({ "/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                               "1600x900x24", "-nolisten", "tcp" },
                {}, logFile, fds[1]);
            close(fds[1]);
            std::string number;
            char c;
            pollfd p { fds[0], POLLIN, 0 };
            while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
                number += c;
            close(fds[0]);
            if (number.empty())
                die("Xvfb did not start (see " + logFile + ")");
            m_name = ":" + number;
        }
        m_display = XOpenDisplay(m_name.c_str());
        if (!m_display)
            die("cannot open display " + m_name);
        XSetErrorHandler(&XServer::onError);
        // Without a window manager, top-level windows are the root's children.
        XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
        XSync(m_display, False);
        m_netWmPid = XInternAtom(m_display, "_NET_WM_PID", False);
    }

    const std::string &name() const { return m_name; }
    Display *display() const { return m_display; }
    // True for the X server this bench started (not the desktop's).
    bool ownServer() const { return m_xvfb.pid > 0; }

    // True while a compositing manager runs on the screen (it owns the
    // selection _NET_WM_CM_S0, which the program reads too).
    bool composites()
    {
        const Atom cm = XInternAtom(m_display, "_NET_WM_CM_S0", False);
        return XGetSelectionOwner(m_display, cm) != None;
    }

    void drain()
    {
        XSync(m_display, False);
        while (XPending(m_display)) {
            XEvent e;
            XNextEvent(m_display, &e);
        }
    }

    // The first top-level window of `pid` that gets mapped, or nothing.
    std::optional<Window> waitForMap(pid_t pid, int timeoutMs)
    {
        const auto t0 = Clock::now();
        const int fd = ConnectionNumber(m_display);
        while (msSince(t0) < timeoutMs) {
            while (XPending(m_display)) {
                XEvent e;
                XNextEvent(m_display, &e);
                if (e.type == MapNotify && !e.xmap.override_redirect
                    && windowPid(e.xmap.window) == pid)
                    return e.xmap.window;
            }
            pollfd p { fd, POLLIN, 0 };
            poll(&p, 1, 20);
            if (!alive(pid))
                return std::nullopt;
        }
        return std::nullopt;
    }

    // Moves and sizes a top-level window as a window manager would.
    void place(Window w, const QRect &area)
    {
        XMoveResizeWindow(m_display, w, area.x(), area.y(), unsigned(area.width()),
            unsigned(area.height()));
        XSync(m_display, False);
    }

    // Empty when the window is gone.
    QRect geometry(Window w)
    {
        XWindowAttributes a {};
        if (!XGetWindowAttributes(m_display, w, &a))
            return {};
        int x = 0, y = 0;
        Window child;
        if (!XTranslateCoordinates(m_display, w, DefaultRootWindow(m_display), 0, 0, &x, &y, &child))
            return {};
        return QRect(x, y, a.width, a.height);
    }

    bool click(int x, int y)
    {
        using Motion = int (*)(Display *, int, int, int, unsigned long);
        using Button = int (*)(Display *, unsigned int, Bool, unsigned long);
        static void *xtst = dlopen("libXtst.so.6", RTLD_NOW);
        if (!xtst)
            return false;
        static auto motion = reinterpret_cast<Motion>(dlsym(xtst, "XTestFakeMotionEvent"));
        static auto button = reinterpret_cast<Button>(dlsym(xtst, "XTestFakeButtonEvent"));
        if (!motion || !button)
            return false;
        motion(m_display, -1, x, y, 0);
        button(m_display, 1, True, 0);
        button(m_display, 1, False, 30);
        XFlush(m_display);
        return true;
    }

    void shot(const QString &file)
    {
        const Window root = DefaultRootWindow(m_display);
        XWindowAttributes a {};
        XGetWindowAttributes(m_display, root, &a);
        XImage *img = XGetImage(
            m_display, root, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
        if (!img)
            return;
        QImage out(a.width, a.height, QImage::Format_RGB32);
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                out.setPixel(x, y, QRgb(XGetPixel(img, x, y)) | 0xff000000u);
        XDestroyImage(img);
        out.save(file);
    }

private:
    // A window the walk looks at can be destroyed by its program between two
    // calls (the web engine's short-lived windows): its BadWindow answers mean
    // "gone", never the end of the run. Any other error ends it as Xlib's own
    // handler would.
    static int onError(Display *display, XErrorEvent *error)
    {
        if (error->error_code == BadWindow)
            return 0;
        char text[256] = {};
        XGetErrorText(display, error->error_code, text, sizeof text);
        std::fprintf(stderr, "X error: %s (request %d)\n", text, int(error->request_code));
        std::exit(1);
    }

    pid_t windowPid(Window w)
    {
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char *data = nullptr;
        pid_t pid = -1;
        if (XGetWindowProperty(m_display, w, m_netWmPid, 0, 1, False, XA_CARDINAL, &type, &format,
                &count, &after, &data)
                == Success
            && data && count == 1 && format == 32)
            pid = pid_t(*reinterpret_cast<unsigned long *>(data));
        if (data)
            XFree(data);
        return pid;
    }

    Child m_xvfb;
    std::string m_name;
    Display *m_display = nullptr;
    Atom m_netWmPid = None;
};

// ---------------------------------------------------------------- figures

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Sample {
    double firstMapMs = 0;
    double residentMiB = 0;
    double privateMiB = 0;
    double helpersMiB = 0;
    Breakdown mappings;
    bool ok = false;
};

// The medians of one program's counted runs, with its last run's mappings.
struct Figures {
    std::vector<double> firstMap, resident, privateMem, helpers;
    Breakdown mappings;

    void add(const Sample &s)
    {
        firstMap.push_back(s.firstMapMs);
        resident.push_back(s.residentMiB);
        privateMem.push_back(s.privateMiB);
        helpers.push_back(s.helpersMiB);
        mappings = s.mappings;
    }
};

// How one program waits before its memory is read, once its window is mapped.
enum class Settle { Plain, Video, WebView };

class Bench {
public:
    explicit Bench(Options options)
        : m_options(std::move(options))
    {
        if (!m_dir.isValid())
            die("no temporary folder");
        m_dir.setAutoRemove(!m_options.keep);
        m_root = m_dir.path().toStdString();
    }

    int run();

private:
    std::vector<std::string> environmentFor(const std::string &profile)
    {
        const std::string base = m_root + "/" + profile;
        // Chromium refuses to start its sandbox as root (as in a container):
        // both web views, Runner's and the bare one, then run without it.
        const std::string chromiumFlags = geteuid() == 0 ? "QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox"
                                                         : "QTWEBENGINE_CHROMIUM_FLAGS";
        return {
            chromiumFlags,
            "DISPLAY=" + m_x.name(),
            "WAYLAND_DISPLAY",
            "QT_QPA_PLATFORM=xcb",
            "XDG_CONFIG_HOME=" + base + "/config",
            "XDG_DATA_HOME=" + base + "/data",
            "XDG_CACHE_HOME=" + base + "/cache",
            // Never the user's own keyring: the bench signs out and clears entries.
            "DBUS_SESSION_BUS_ADDRESS=unix:path=" + m_root + "/no-bus",
        };
    }

    std::string backendUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }

    // `bucket` is where the program's stored files are read from.
    void makeProfile(const std::string &profile, bool signedIn, const std::string &bucket)
    {
        const QString base = QString::fromStdString(m_root + "/" + profile);
        QDir().mkpath(base + QStringLiteral("/config/vxgroup"));
        QDir().mkpath(base + QStringLiteral("/data"));
        QDir().mkpath(base + QStringLiteral("/cache"));
        const QString url = QString::fromStdString(backendUrl());
        QJsonObject settings {
            { QStringLiteral("backend_url"), url },
            { QStringLiteral("storage_url"), QString(url + QString::fromStdString(bucket)) },
            { QStringLiteral("web_host_url"), QString(url + QStringLiteral("/web")) },
            { QStringLiteral("image_upload_url"), QString(url + QStringLiteral("/images")) },
            { QStringLiteral("signin_key"), QString::fromStdString(m_signinKey) },
            { QStringLiteral("client_signing_key"), QString::fromStdString(m_clientKey) },
        };
        QFile file(base + QStringLiteral("/config/vxgroup/settings.json"));
        if (!file.open(QIODevice::WriteOnly))
            die("cannot write settings");
        file.write(QJsonDocument(settings).toJson());
        file.close();
        if (signedIn) {
            // A stored session: the program restores it without asking the backend.
            vx::platform::JsonPreferences prefs(
                base + QStringLiteral("/config/vxgroup/preferences.json"));
            prefs.setString(QString::fromLatin1(vx::pref::CurrentUser),
                QStringLiteral(
                    "{\"username\":\"giamsat1\",\"name\":\"Nguyễn Văn An\","
                    "\"employee_id\":\"VX0101\",\"cham_cong\":\"\",\"queryType\":\"1\"}"));
            prefs.setBool(QString::fromLatin1(vx::pref::IsAuthenticated), true);
        }
    }

    Sample measure(const char *what, const std::vector<std::string> &argv,
        const std::string &profile, Settle settle, bool counted);
    Sample measureGuide(bool counted);
    void read(Sample &s, pid_t pid, int extraSettleMs, const char *what)
    {
        sleepMs(m_options.settleMs + extraSettleMs);
        s.residentMiB = residentMiB(pid);
        s.privateMiB = privateMiB(pid);
        s.helpersMiB = groupHelpersMiB(pid);
        s.mappings = breakdownOf(pid);
        s.ok = s.residentMiB > 0;
        if (!m_options.smaps.empty())
            keepSmaps(pid, what);
    }
    void keepSmaps(pid_t pid, const char *what)
    {
        const std::string proc = "/proc/" + std::to_string(pid);
        std::string threads;
        if (DIR *tasks = opendir((proc + "/task").c_str())) {
            while (dirent *e = readdir(tasks))
                if (e->d_name[0] != '.')
                    threads += readFile(proc + "/task/" + e->d_name + "/comm");
            closedir(tasks);
        }
        const std::string base = m_options.smaps + "/" + what;
        for (const auto &[suffix, text] :
            { std::pair { ".smaps", readFile(proc + "/smaps") }, { ".threads", threads } })
            if (FILE *f = std::fopen((base + suffix).c_str(), "w")) {
                std::fwrite(text.data(), 1, text.size(), f);
                std::fclose(f);
            }
    }
    void shot(const char *what)
    {
        if (!m_options.shots.isEmpty())
            m_x.shot(
                QDir(m_options.shots).filePath(QString::fromLatin1(what) + QStringLiteral(".png")));
    }

    Options m_options;
    QTemporaryDir m_dir;
    std::string m_root;
    XServer m_x;
    // Where Runner's window lies once mapped (the bare programs are given the same).
    std::optional<QRect> m_runnerArea;
    Child m_backend;
    int m_port = 0;
    std::string m_signinKey, m_clientKey;
};

Sample Bench::measure(const char *what, const std::vector<std::string> &argv,
    const std::string &profile, Settle settle, bool counted)
{
    Sample s;
    m_x.drain();
    const auto t0 = Clock::now();
    Child c = spawn(argv, environmentFor(profile), m_root + "/" + what + ".log");
    if (const auto window = m_x.waitForMap(c.pid, 20000)) {
        s.firstMapMs = msSince(t0);
        // Without a window manager "maximised" changes nothing: Runner opens
        // at its own size and the bare programs at their content's (a few
        // hundred pixels). Each bare program gets the area of Runner's window,
        // as a window manager maximising both would give them the same.
        if (argv.front() == m_options.runner) {
            if (const QRect area = m_x.geometry(*window); !area.isEmpty())
                m_runnerArea = area;
        } else if (m_runnerArea)
            m_x.place(*window, *m_runnerArea);
        bool ready = true;
        if (settle == Settle::Video) {
            // The sign-in clip starts after the first frame; then let it play.
            ready = waitFor([&] { return mapsContain(c.pid, "libmpv"); }, 15000);
            if (!ready)
                std::fprintf(stderr, "startup_bench: %s never opened its video\n", what);
        }
        if (ready)
            read(s, c.pid, settle == Settle::WebView ? 2000 : 0, what);
        if (counted)
            shot(what);
    }
    stop(c);
    return s;
}

Sample Bench::measureGuide(bool counted)
{
    Sample s;
    m_x.drain();
    const auto t0 = Clock::now();
    Child c = spawn({ m_options.runner }, environmentFor("guide"), m_root + "/guide.log");
    const auto window = m_x.waitForMap(c.pid, 20000);
    if (window) {
        s.firstMapMs = msSince(t0);
        if (const QRect area = m_x.geometry(*window); !area.isEmpty())
            m_runnerArea = area;
        // Tap "Hướng dẫn", the last of the four tabs of the bottom bar, until
        // the web view exists (the restored session shows the tabs a moment
        // after the first frame).
        bool opened = false;
        for (int attempt = 0; attempt < 20 && !opened && alive(c.pid); ++attempt) {
            sleepMs(750);
            const QRect g = m_x.geometry(*window);
            if (g.isEmpty())
                continue;
            const int barLeft = g.left() + 8 + 16, barWidth = g.width() - 16 - 32;
            m_x.click(barLeft + barWidth * 7 / 8, g.bottom() - 34);
            opened = waitFor([&] { return mapsContain(c.pid, "libVxWebEngine"); }, 750);
        }
        if (opened) {
            read(s, c.pid, 2000, "guide"); // Chromium's helpers start and draw the page
            if (counted)
                shot("guide");
        } else {
            std::fprintf(stderr, "startup_bench: the Guide tab did not open its web view\n");
        }
    }
    stop(c);
    return s;
}

void printBreakdown(const char *left, const Figures &a, const char *right, const Figures &b)
{
    struct Row {
        std::string name;
        Mapped a, b;
    };
    std::vector<Row> rows;
    for (const auto &[name, m] : a.mappings)
        rows.push_back({ name, m, b.mappings.count(name) ? b.mappings.at(name) : Mapped {} });
    for (const auto &[name, m] : b.mappings)
        if (!a.mappings.count(name))
            rows.push_back({ name, {}, m });
    std::sort(rows.begin(), rows.end(), [](const Row &x, const Row &y) {
        return (x.a.resident - x.b.resident) > (y.a.resident - y.b.resident);
    });
    std::printf("    where %s's resident memory differs from %s's (MiB, largest first):\n", left,
        right);
    std::printf("    %-40s %9s %9s %9s %9s\n", "mapping", "resident", "private", "bare res",
        "bare priv");
    int shown = 0;
    for (const Row &r : rows) {
        if (shown++ == 15 || r.a.resident - r.b.resident < 0.5)
            break;
        std::printf("    %-40.40s %9.1f %9.1f %9.1f %9.1f\n", r.name.c_str(), r.a.resident,
            r.a.privateMiB, r.b.resident, r.b.privateMiB);
    }
}

// One comparison line per memory figure; the mappings where an aim is missed.
void compare(const char *figure, const char *left, const Figures &a, const char *right,
    const Figures &b, double residentAim, double privateAim, bool breakdown = false)
{
    const double ra = median(a.resident), rb = median(b.resident);
    const double pa = median(a.privateMem), pb = median(b.privateMem);
    const bool residentMet = ra <= residentAim * rb;
    const bool privateMet = privateAim <= 0 || pa <= privateAim * pb;
    std::printf("%s\n", figure);
    std::printf("  resident  %7.1f MiB vs %7.1f MiB  %5.2fx  (aim <= %.2fx: %s)\n", ra, rb, ra / rb,
        residentAim, residentMet ? "met" : "missed");
    if (privateAim > 0)
        std::printf("  private   %7.1f MiB vs %7.1f MiB  %5.2fx  (aim <= %.2fx: %s)\n", pa, pb,
            pa / pb, privateAim, privateMet ? "met" : "missed");
    else
        std::printf("  private   %7.1f MiB vs %7.1f MiB  %5.2fx\n", pa, pb, pa / pb);
    const double ha = median(a.helpers), hb = median(b.helpers);
    if (ha > 0 || hb > 0)
        std::printf("  + helper processes %7.1f MiB vs %7.1f MiB\n", ha, hb);
    if (breakdown || !residentMet || !privateMet)
        printBreakdown(left, a, right, b);
}

int Bench::run()
{
    std::vector<std::string> programs
        = { m_options.runner, m_options.minimal, m_options.barePlayer, m_options.backend };
    if (m_options.webView && !m_options.bareWebView.empty())
        programs.push_back(m_options.bareWebView);
    for (const std::string &exe : programs)
        if (access(exe.c_str(), X_OK) != 0)
            die("missing program " + exe);
    const std::string clip = m_options.demoData + "/appdesktop.mp4";
    if (access(clip.c_str(), R_OK) != 0)
        die("missing clip " + clip);
    m_x.open(m_root + "/xvfb.log");
    m_port = freePort();
    m_signinKey = randomText("0123456789", 32);
    m_clientKey = "vx_" + randomText("abcdefghijklmnopqrstuvwxyz", 4) + "_"
        + randomText("abcdefghijklmnopqrstuvwxyz", 7);
    m_backend = spawn({ m_options.backend, "--port", std::to_string(m_port), "--signin-key",
                          m_signinKey, "--client-key", m_clientKey, "--data", m_options.demoData },
        {}, m_root + "/backend.log");
    if (!waitFor([&] { return accepts(m_port); }, 10000))
        die("the demo backend did not start");
    makeProfile("minimal", false, "/bucket");
    makeProfile("signin", false, "/bucket");
    makeProfile("signin-noclip", false, "/no-such-bucket");
    makeProfile("guide", true, "/bucket");
    std::printf(
        "display %s, demo backend on port %d, %d alternating rounds (+1 warm-up), settle %d ms\n",
        m_x.name().c_str(), m_port, m_options.pairs, m_options.settleMs);

    struct Program {
        const char *name;
        std::vector<std::string> argv;
        std::string profile;
        Settle settle;
        Figures figures;
    };
    std::vector<Program> round = {
        { "minimal", { m_options.minimal }, "minimal", Settle::Plain, {} },
        { "signin", { m_options.runner }, "signin", Settle::Video, {} },
        { "bare_player", { m_options.barePlayer, clip }, "minimal", Settle::Video, {} },
        { "signin-noclip", { m_options.runner }, "signin-noclip", Settle::Plain, {} },
    };
    for (int pass = 0; pass <= m_options.pairs; ++pass) {
        const bool counted = pass > 0; // the first round fills caches and makes the databases
        std::vector<size_t> order(round.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = pass % 2 == 0 ? i : order.size() - 1 - i;
        std::printf("  %s", counted ? "     " : "(warm)");
        for (size_t i : order) {
            Program &p = round[i];
            const Sample s = measure(p.name, p.argv, p.profile, p.settle, counted);
            if (!s.ok)
                die(std::string("a run of ") + p.name + " failed (logs in " + m_root
                    + ", keep them with --keep)");
            if (counted)
                p.figures.add(s);
            std::printf(" %s %.0f ms %.1f/%.1f MiB |", p.name, s.firstMapMs, s.residentMiB,
                s.privateMiB);
        }
        std::printf("\n");
        std::fflush(stdout);
    }

    // The same pair again with a compositing manager on the bench's own
    // server: the program's dialogs then blend their card's corners instead
    // of shaping their window, and nothing else may grow.
    Figures minimalComposited, noClipComposited;
    const bool composited = m_options.compositor && m_x.ownServer()
        && access(CompositorPath, X_OK) == 0;
    if (composited) {
        Child compositor = spawn({ CompositorPath }, { "DISPLAY=" + m_x.name() },
            m_root + "/compositor.log");
        if (!waitFor([&] { return m_x.composites(); }, 5000))
            die(std::string(CompositorPath) + " did not start (see " + m_root + "/compositor.log)");
        for (int pass = 0; pass <= m_options.pairs; ++pass) {
            const bool counted = pass > 0;
            std::printf("  %s  composited", counted ? "     " : "(warm)");
            const auto one = [&](const char *name, const std::string &exe, const char *profile,
                                 Figures &into) {
                const Sample s = measure(name, { exe }, profile, Settle::Plain, counted);
                if (!s.ok)
                    die(std::string("a composited run of ") + name + " failed (logs in " + m_root
                        + ", keep them with --keep)");
                if (counted)
                    into.add(s);
                std::printf(" %s %.1f/%.1f MiB |", name, s.residentMiB, s.privateMiB);
            };
            if (pass % 2 == 0) {
                one("minimal", m_options.minimal, "minimal", minimalComposited);
                one("signin-noclip", m_options.runner, "signin-noclip", noClipComposited);
            } else {
                one("signin-noclip", m_options.runner, "signin-noclip", noClipComposited);
                one("minimal", m_options.minimal, "minimal", minimalComposited);
            }
            std::printf("\n");
            std::fflush(stdout);
        }
        stop(compositor);
    }

    Figures guide, bareWeb;
    const bool web = m_options.webView && !m_options.bareWebView.empty();
    if (web) {
        const std::string page = backendUrl() + "/web/demo/groupintro";
        const int guideRuns = std::max(1, m_options.pairs / 2);
        for (int i = 0; i <= guideRuns; ++i) {
            Sample g, b;
            auto bare = [&] {
                return measure("bare_webview", { m_options.bareWebView, page }, "minimal",
                    Settle::WebView, i > 0);
            };
            if (i % 2 == 0) {
                g = measureGuide(i > 0);
                b = bare();
            } else {
                b = bare();
                g = measureGuide(i > 0);
            }
            if (!g.ok || !b.ok)
                die("a web view run failed (logs in " + m_root + ", keep them with --keep)");
            if (i > 0) {
                guide.add(g);
                bareWeb.add(b);
            }
            std::printf("  %s  Guide tab %.1f/%.1f MiB (+%.1f helpers) | bare_webview %.1f/%.1f "
                        "MiB (+%.1f helpers)\n",
                i > 0 ? "     " : "(warm)", g.residentMiB, g.privateMiB, g.helpersMiB,
                b.residentMiB, b.privateMiB, b.helpersMiB);
            std::fflush(stdout);
        }
    }

    const Figures &minimal = round[0].figures, &signIn = round[1].figures,
                  &player = round[2].figures, &noClip = round[3].figures;
    const double mMap = median(minimal.firstMap), rMap = median(signIn.firstMap);
    std::printf("\nmedians of %d runs each (resident / private)\n\n", m_options.pairs);
    std::printf("exec to first mapped window, sign-in screen vs minimal window\n");
    std::printf("  %7.0f ms vs %7.0f ms  %5.2fx  (aim <= 1.50x: %s)\n", rMap, mMap, rMap / mMap,
        rMap <= 1.5 * mMap ? "met" : "missed");
    compare("1. sign-in screen, clip playing, vs bare_player", "sign-in", signIn, "bare_player",
        player, 1.25, 1.5);
    compare("2. sign-in screen, no clip (bucket 404), vs minimal window, nothing compositing",
        "sign-in", noClip, "minimal", minimal, 2.0, 0, true);
    if (composited)
        compare("2b. the same with a compositing manager (xcompmgr)", "sign-in", noClipComposited,
            "minimal", minimalComposited, 2.0, 0, true);
    else
        std::printf("2b. with a compositing manager: skipped (%s)\n",
            !m_options.compositor ? "--no-compositor"
                : !m_x.ownServer() ? "the desktop's display is not the bench's to change"
                                   : "no xcompmgr here");
    if (web)
        compare("3. Guide tab with its web view vs bare_webview", "Guide tab", guide,
            "bare_webview", bareWeb, 1.25, 0);
    else
        std::printf("3. Guide tab: skipped (no web engine in this build, or --no-webview)\n");
    if (m_options.keep)
        std::printf("logs kept in %s\n", m_root.c_str());
    stop(m_backend);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc)
                die("missing value after " + a);
            return argv[++i];
        };
        if (a == "--pairs")
            options.pairs = std::max(1, std::stoi(next()));
        else if (a == "--settle")
            options.settleMs = std::max(0, std::stoi(next()));
        else if (a == "--no-webview")
            options.webView = false;
        else if (a == "--no-compositor")
            options.compositor = false;
        else if (a == "--shots")
            options.shots = QString::fromStdString(next());
        else if (a == "--smaps")
            options.smaps = next();
        else if (a == "--keep")
            options.keep = true;
        else if (a == "--runner")
            options.runner = next();
        else if (a == "--backend")
            options.backend = next();
        else
            die("unknown option " + a
                + " (use --pairs N, --settle MS, --no-webview, --no-compositor, --shots DIR, --smaps DIR, --keep, --runner PATH, "
                  "--backend PATH)");
    }
    signal(SIGPIPE, SIG_IGN);
    return Bench(std::move(options)).run();
}
