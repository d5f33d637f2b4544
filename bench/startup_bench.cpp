// Start-up weight of Runner against a minimal Qt Widgets window on one X
// server (its own Xvfb when there is no display), in alternating runs:
//  - the time from exec to the first mapped top-level window of the process;
//  - the resident memory (a) on the sign-in screen with its background video
//    playing, and (b) signed in, after the Guide tab has opened its web view.
// Runner talks to the demo backend, started here on a free port, with a
// settings file and data folders of its own under a temporary folder.
//
//   startup_bench [--pairs N] [--settle MS] [--no-webview] [--shots DIR] [--keep]
//                 [--runner PATH] [--backend PATH]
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
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <functional>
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
#include "user_state.h"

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
    bool keep = false;
    QString shots;
    std::string runner = VX_RUNNER_PATH;
    std::string minimal = VX_MINIMAL_PATH;
    std::string backend = VX_BACKEND_PATH;
    std::string demoData = VX_DEMO_DATA;
};

// ---------------------------------------------------------------- processes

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
        // Without a window manager, top-level windows are the root's children.
        XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
        XSync(m_display, False);
        m_netWmPid = XInternAtom(m_display, "_NET_WM_PID", False);
    }

    const std::string &name() const { return m_name; }
    Display *display() const { return m_display; }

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

    QRect geometry(Window w)
    {
        XWindowAttributes a {};
        XGetWindowAttributes(m_display, w, &a);
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates(m_display, w, DefaultRootWindow(m_display), 0, 0, &x, &y, &child);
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
    double helpersMiB = 0;
    bool ok = false;
};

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
        return {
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

    void makeProfile(const std::string &profile, bool signedIn)
    {
        const QString base = QString::fromStdString(m_root + "/" + profile);
        QDir().mkpath(base + QStringLiteral("/config/vxgroup"));
        QDir().mkpath(base + QStringLiteral("/data"));
        QDir().mkpath(base + QStringLiteral("/cache"));
        const QString url = QStringLiteral("http://127.0.0.1:%1").arg(m_port);
        QJsonObject settings {
            { QStringLiteral("backend_url"), url },
            { QStringLiteral("storage_url"), QString(url + QStringLiteral("/bucket")) },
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

    Sample measureMinimal(bool counted);
    Sample measureSignIn(bool counted);
    Sample measureGuide(bool counted);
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
    Child m_backend;
    int m_port = 0;
    std::string m_signinKey, m_clientKey;
};

Sample Bench::measureMinimal(bool counted)
{
    Sample s;
    m_x.drain();
    const auto t0 = Clock::now();
    Child c = spawn({ m_options.minimal }, environmentFor("minimal"), m_root + "/minimal.log");
    if (m_x.waitForMap(c.pid, 20000)) {
        s.firstMapMs = msSince(t0);
        sleepMs(m_options.settleMs);
        s.residentMiB = residentMiB(c.pid);
        s.ok = s.residentMiB > 0;
        if (counted)
            shot("minimal");
    }
    stop(c);
    return s;
}

Sample Bench::measureSignIn(bool counted)
{
    Sample s;
    m_x.drain();
    const auto t0 = Clock::now();
    Child c = spawn({ m_options.runner }, environmentFor("signin"), m_root + "/signin.log");
    if (m_x.waitForMap(c.pid, 20000)) {
        s.firstMapMs = msSince(t0);
        // The background video starts after the first frame; then let it play.
        const bool video = waitFor([&] { return mapsContain(c.pid, "libmpv"); }, 15000);
        sleepMs(m_options.settleMs);
        s.residentMiB = residentMiB(c.pid);
        s.ok = video && s.residentMiB > 0;
        if (!video)
            std::fprintf(stderr, "startup_bench: the sign-in screen never opened its video\n");
        if (counted)
            shot("signin");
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
        // Tap "Hướng dẫn", the last of the four tabs of the bottom bar, until
        // the web view exists (the restored session shows the tabs a moment
        // after the first frame).
        bool opened = false;
        for (int attempt = 0; attempt < 20 && !opened && alive(c.pid); ++attempt) {
            sleepMs(750);
            const QRect g = m_x.geometry(*window);
            const int barLeft = g.left() + 8 + 16, barWidth = g.width() - 16 - 32;
            m_x.click(barLeft + barWidth * 7 / 8, g.bottom() - 34);
            opened = waitFor([&] { return mapsContain(c.pid, "libVxWebEngine"); }, 750);
        }
        if (opened) {
            if (counted)
                shot("guide-opened");
            sleepMs(m_options.settleMs + 2000); // Chromium's helpers start and draw the page
            s.residentMiB = residentMiB(c.pid);
            s.helpersMiB = groupHelpersMiB(c.pid);
            s.ok = s.residentMiB > 0;
            if (counted)
                shot("guide");
        } else {
            std::fprintf(stderr, "startup_bench: the Guide tab did not open its web view\n");
        }
    }
    stop(c);
    return s;
}

int Bench::run()
{
    for (const std::string &exe : { m_options.runner, m_options.minimal, m_options.backend })
        if (access(exe.c_str(), X_OK) != 0)
            die("missing program " + exe);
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
    makeProfile("minimal", false);
    makeProfile("signin", false);
    makeProfile("guide", true);
    std::printf(
        "display %s, demo backend on port %d, %d alternating pairs (+1 warm-up), settle %d ms\n",
        m_x.name().c_str(), m_port, m_options.pairs, m_options.settleMs);

    std::vector<double> minMap, minMem, runMap, runMem, guideMem, guideHelpers;
    for (int pair = 0; pair <= m_options.pairs; ++pair) {
        const bool counted = pair > 0; // the first pair fills caches and makes the database
        Sample m, r;
        if (pair % 2 == 0) {
            m = measureMinimal(counted);
            r = measureSignIn(counted);
        } else {
            r = measureSignIn(counted);
            m = measureMinimal(counted);
        }
        if (!m.ok || !r.ok)
            die("a run failed (logs in " + m_root + ", keep them with --keep)");
        if (counted) {
            minMap.push_back(m.firstMapMs);
            minMem.push_back(m.residentMiB);
            runMap.push_back(r.firstMapMs);
            runMem.push_back(r.residentMiB);
        }
        std::printf("  %s  minimal %6.0f ms %6.1f MiB | Runner %6.0f ms %6.1f MiB\n",
            counted ? "     " : "(warm)", m.firstMapMs, m.residentMiB, r.firstMapMs, r.residentMiB);
        std::fflush(stdout);
    }
    if (m_options.webView) {
        const int guideRuns = std::max(1, m_options.pairs / 2);
        for (int i = 0; i <= guideRuns; ++i) {
            const Sample g = measureGuide(i > 0);
            if (!g.ok)
                die("the Guide tab run failed (logs in " + m_root + ", keep them with --keep)");
            if (i > 0) {
                guideMem.push_back(g.residentMiB);
                guideHelpers.push_back(g.helpersMiB);
            }
            std::printf("  %s  Guide tab with its web view: Runner %6.1f MiB, helpers %6.1f MiB\n",
                i > 0 ? "     " : "(warm)", g.residentMiB, g.helpersMiB);
            std::fflush(stdout);
        }
    }

    const double mMap = median(minMap), rMap = median(runMap);
    const double mMem = median(minMem), rMem = median(runMem);
    const double mapTarget = 1.5 * mMap + 100.0;
    std::printf("\nmedians of %d runs each\n", m_options.pairs);
    std::printf("%-44s %9s %9s %7s\n", "figure", "Runner", "minimal", "ratio");
    std::printf("%-44s %6.0f ms %6.0f ms %6.2fx   (target <= %.0f ms: %s)\n",
        "exec to first mapped window", rMap, mMap, rMap / mMap, mapTarget,
        rMap <= mapTarget ? "met" : "missed");
    std::printf("%-44s %5.1f MiB %5.1f MiB %6.2fx   (target <= 2.50x: %s)\n",
        "resident, sign-in screen, video playing", rMem, mMem, rMem / mMem,
        rMem <= 2.5 * mMem ? "met" : "missed");
    if (!guideMem.empty()) {
        const double gMem = median(guideMem);
        std::printf("%-44s %5.1f MiB %5.1f MiB %6.2fx   (+ %.0f MiB in web-engine helpers)\n",
            "resident, Guide tab with its web view", gMem, mMem, gMem / mMem, median(guideHelpers));
    }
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
        else if (a == "--shots")
            options.shots = QString::fromStdString(next());
        else if (a == "--keep")
            options.keep = true;
        else if (a == "--runner")
            options.runner = next();
        else if (a == "--backend")
            options.backend = next();
        else
            die("unknown option " + a
                + " (use --pairs N, --settle MS, --no-webview, --shots DIR, --keep, --runner PATH, "
                  "--backend PATH)");
    }
    signal(SIGPIPE, SIG_IGN);
    return Bench(std::move(options)).run();
}
