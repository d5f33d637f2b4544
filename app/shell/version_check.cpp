/*
 * Fetches the published version number, compares it with the installed one and shows a dialog with
 * the verdict. checkAppVersion drives it: fetch fills a CheckResult, a newer installed version
 * ends the check silently for the user, and otherwise a VersionDialog goes to the root navigator
 * and is awaited. A failed download is not an error to the caller; it leaves fetched false, and
 * the dialog then says that the check could not be made. The forced flag decides whether the
 * dialog can be closed at all.
 */
#include "shell/version_check.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/errors.h"
#include "core/http.h"
#include "core/navigator.h"
#include "core/settings.h"
#include "platform/package_info.h"
#include "platform/registry.h"
#include "platform/url_launcher.h"
#include "ui/plain_label.h"

Q_LOGGING_CATEGORY(lcVersion, "vx.version")

using vx::platform::Registry;

namespace vx::version {
namespace {

constexpr std::chrono::milliseconds FetchTimeout{5000};

// Splits at the dots and throws FormatError at the first part that is not a plain number. Empty
// parts are kept by the split and so are refused: "1..2" fails, and so does an empty text.
QList<quint64> parts(const QString &version)
{
    // The pattern is needed beside the conversion, because toULongLong ignores surrounding
    // whitespace and would accept " 5".
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    QList<quint64> out;
    for (const QString &part : version.split(QLatin1Char('.'))) {
        bool ok = digits.match(part).hasMatch();
        // The conversion writes ok again, so a run of digits too large for 64 bits also ends in
        // the exception instead of counting as 0.
        const quint64 value = ok ? part.toULongLong(&ok, 10) : 0;
        if (!ok)
            throw FormatError(QStringLiteral("\"%1\" is not a whole number").arg(part));
        out << value;
    }
    return out;
}

QString installer(const char *file)
{
    return vx::http::join(Settings::current().requireText(QString::fromLatin1(setting::StorageUrl)),
                          QByteArray("DocumentApp/") + file)
        .toString();
}

} // namespace

// Uses the same parser as compare, so a text accepted here cannot make compare throw. One part is
// enough: "7" passes, "v1.0" does not.
bool isDottedVersion(const QString &text)
{
    try {
        parts(text);
        return true;
    } catch (const FormatError &) {
        return false;
    }
}

Comparison compare(const QString &current, const QString &server)
{
    QList<quint64> a = parts(current);
    QList<quint64> b = parts(server);
    while (a.size() < 3)
        a << 0;
    while (b.size() < 3)
        b << 0;
    while (a.size() < b.size())
        a << 0;
    while (b.size() < a.size())
        b << 0;

    int order = 0;
    for (int i = 0; i < a.size() && order == 0; ++i)
        order = a[i] > b[i] ? 1 : (a[i] < b[i] ? -1 : 0);

    Comparison result;
    if (order > 0) {
        result.newer = true;
    } else if (order < 0) {
        // Behind by six or more minor or patch steps, or by any major step.
        auto behindBySix = [](quint64 mine, quint64 theirs) { return theirs > mine && theirs - mine > 5; };
        // A lower part counts only when those before it are equal. From 1.0.5, version 1.0.10 is
        // five steps ahead and optional, 1.0.11 is six and forced; 1.9.0 to 2.0.0 is forced, 1.4.9
        // to 1.5.0 is not. A difference in a fourth part alone does not force.
        result.forced = a[0] < b[0] || (a[0] == b[0] && behindBySix(a[1], b[1]))
                        || (a[0] == b[0] && a[1] == b[1] && behindBySix(a[2], b[2]));
    }
    return result;
}

QCoro::Task<CheckResult> fetch()
{
    CheckResult result;
    // Read outside the try blocks, so a failure here reaches the caller; checkAppVersion logs it
    // and shows no dialog.
    result.current = Registry::get<platform::PackageInfo>().version();

    try {
        const QUrl url = vx::http::join(
            Settings::current().requireText(QString::fromLatin1(setting::WebHostUrl)), VersionFilePath);
        // Five seconds in all, not five without a byte.
        vx::http::Request request;
        request.url = url;
        request.timeout = Delay::current().scaled(FetchTimeout);
        request.deadline = request.timeout;
        request.write = false;
        const auto response = co_await vx::http::send(std::move(request));
        if (response.status == 200) {
            // Trimmed because the dialog compares the two versions as text: a line break at the
            // end of the file would make equal versions look different.
            const QString body = QString::fromUtf8(response.body).trimmed();
            // Anything but a version (an error page served with 200, say) tells us nothing.
            if (isDottedVersion(body)) {
                // Server and fetched are set together. On any other path server keeps its
                // "Unknown" default, which the dialog displays.
                result.server = body;
                result.fetched = true;
            } else {
                qCWarning(lcVersion).noquote()
                    << "Error fetching version: the version file holds no version";
            }
        }
    } catch (const std::exception &e) {
        qCWarning(lcVersion).noquote() << "Error fetching version: " + vx::describeError(e);
    }

    if (result.fetched) {
        // The published text has already passed the parser, so only the installed version can fail
        // here. An installed "1.0.5-beta" leaves newer and forced false while fetched stays true,
        // and the dialog offers an optional update.
        try {
            const Comparison c = compare(result.current, result.server);
            result.newer = c.newer;
            result.forced = c.forced;
        } catch (const std::exception &e) {
            qCWarning(lcVersion).noquote() << "Error comparing versions: " + vx::describeError(e);
        }
    }
    co_return result;
}

QString macInstallerUrl() { return installer("VXGROUPmac.zip"); }
QString windowsInstallerUrl() { return installer("VXGROUPwin.zip"); }

} // namespace vx::version

// The result is copied into m_result because the button handlers need it after the constructor has
// returned.
VersionDialog::VersionDialog(const vx::version::CheckResult &result, QWidget *parent)
    : BarrierDialog(parent), m_result(result)
{
    setObjectName(QStringLiteral("versionDialog"));
    setWindowTitle(QStringLiteral("Thông tin phiên bản"));
    // For a forced update BarrierDialog::reject then does nothing, so a press beside the card does
    // not close it. accept() is not held back by this, which is why openInstaller and the close
    // button test forced themselves.
    setDismissible(!result.forced);
    // As wide as the shared question dialog: a wrapped status alone asks for
    // half its line ("… phiên bản mới / nhất.").
    setMinimumWidth(360);

    auto *layout = new QVBoxLayout(this);
    auto *title = vx::ui::plainLabel(QStringLiteral("Thông tin phiên bản"), this);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPixelSize(20);
    title->setFont(titleFont);
    layout->addWidget(title);

    auto *current = vx::ui::plainLabel(QStringLiteral("Phiên bản hiện tại: ") + result.current, this);
    current->setObjectName(QStringLiteral("currentVersion"));
    layout->addWidget(current);
    auto *server = vx::ui::plainLabel(QStringLiteral("Phiên bản mới nhất: ") + result.server, this);
    server->setObjectName(QStringLiteral("serverVersion"));
    layout->addWidget(server);

    auto *status = vx::ui::plainLabel(statusText(), this);
    status->setObjectName(QStringLiteral("versionStatus"));
    status->setWordWrap(true);
    QString style;
    // These branches follow the same order as statusText; a new state has to be added to both, or
    // colour and wording drift apart.
    if (!result.fetched)
        style = QStringLiteral("color: orange;");
    else if (result.current == result.server)
        style = QStringLiteral("color: green;");
    else if (!result.forced)
        style = QStringLiteral("color: red; font-weight: bold;");
    else
        style = QStringLiteral("color: #8B0000; font-weight: bold;");
    status->setStyleSheet(style);
    layout->addWidget(status);

    if (result.forced) {
        auto *box = vx::ui::plainLabel(QStringLiteral("Phiên bản của bạn quá cũ. Vui lòng cập nhật để tiếp tục sử dụng ứng dụng."), this);
        box->setObjectName(QStringLiteral("forcedNotice"));
        box->setWordWrap(true);
        box->setStyleSheet(QStringLiteral("border: 1px solid red; padding: 8px; color: red;"));
        layout->addWidget(box);
    }

    // Needs a fetched version as well as a difference, since "Unknown" differs from every real
    // version and would bring up the buttons after a failed check.
    if (result.fetched && result.current != result.server) {
        auto *mac = new QPushButton(QStringLiteral("Tải bản macOS"), this);
        mac->setObjectName(QStringLiteral("downloadMac"));
        connect(mac, &QPushButton::clicked, this, [this] { openInstaller(vx::version::macInstallerUrl()); });
        layout->addWidget(mac);
        auto *win = new QPushButton(QStringLiteral("Tải bản Windows"), this);
        win->setObjectName(QStringLiteral("downloadWindows"));
        connect(win, &QPushButton::clicked, this,
                [this] { openInstaller(vx::version::windowsInstallerUrl()); });
        layout->addWidget(win);
    }
    if (!result.forced) {
        auto *close = new QPushButton(QStringLiteral("Đóng"), this);
        close->setObjectName(QStringLiteral("closeButton"));
        connect(close, &QPushButton::clicked, this, &QDialog::accept);
        layout->addWidget(close);
    }
}

// The unfetched case has to come first, because server then holds the placeholder and the
// comparison after it would report an update.
QString VersionDialog::statusText() const
{
    if (!m_result.fetched)
        return QStringLiteral("Không thể kiểm tra phiên bản mới nhất.");
    if (m_result.current == m_result.server)
        return QStringLiteral("Ứng dụng đã là phiên bản mới nhất.");
    if (!m_result.forced)
        return QStringLiteral("Cần cập nhật phiên bản mới!");
    return QStringLiteral("Phiên bản quá cũ! Cần cập nhật ngay!");
}

// A launch that fails is only logged. An optional dialog closes either way, while a forced one
// stays open, so its buttons can be used again.
void VersionDialog::openInstaller(const QString &url)
{
    try {
        auto &launcher = Registry::get<vx::platform::UrlLauncher>();
        if (!launcher.launch(QUrl(url), vx::platform::UrlLauncher::Mode::ExternalApplication))
            qCWarning(lcVersion).noquote() << "Error launching URL: could not open" << url;
    } catch (const std::exception &e) {
        qCWarning(lcVersion).noquote() << "Error launching URL: " + vx::describeError(e);
    }
    if (!m_result.forced)
        accept();
}

// Exceptions derived from std::exception end here as a log line, so they do not reach the code
// that started the check.
QCoro::Task<> checkAppVersion()
{
    try {
        const vx::version::CheckResult result = co_await vx::version::fetch();
        if (result.newer) {
            qCInfo(lcVersion).noquote() << "Current version (" + result.current
                                               + ") is newer than server version (" + result.server
                                               + "). No update dialog shown.";
            co_return;
        }
        vx::Navigator *nav = vx::Navigator::root();
        // Thrown only to reach the handler below, which logs it like any other failure of the
        // check.
        if (!nav)
            throw vx::Error(QStringLiteral("the navigator is not ready"));
        const vx::RouteHandle route = nav->showDialog(new VersionDialog(result));
        // Keeps the coroutine suspended until the dialog's route has a result; for a forced update
        // that wait is not ended by the dialog's own buttons.
        co_await nav->result(route);
    } catch (const std::exception &e) {
        qCWarning(lcVersion).noquote() << "Error checking version: " + vx::describeError(e);
    }
}
