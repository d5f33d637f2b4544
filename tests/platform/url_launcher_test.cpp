// Which addresses reach the desktop, and what the web windows do with a link.
#include <gtest/gtest.h>

#include "platform/linux/desktop_facilities.h"
#include "platform/url_launcher.h"

using vx::platform::DesktopUrlLauncher;
using vx::platform::WebNavigation;

// Each address gets two independent answers. "about:blank" and "data:" load in a web window but
// may not be launched, while "tel:" and "mailto:" are launched and handed on by the web window.
// "https:" and "tel:" have an accepted scheme with nothing after it, and both sides turn them
// down.
TEST(UrlSchemes, TheLauncherOpensWebPagesPhoneNumbersAndMailOnly)
{
    DesktopUrlLauncher launcher;
    const struct {
        const char *address;
        bool launchable;
        WebNavigation inWebWindow;
    } cases[] = {
        {"https://zalo.me/g/nhom", true, WebNavigation::Load},
        {"http://www.example.vn/a?b=c", true, WebNavigation::Load},
        {"HTTPS://WWW.EXAMPLE.VN/", true, WebNavigation::Load},
        {"tel:+84901234567", true, WebNavigation::HandOn},
        {"mailto:ho.tro@example.vn", true, WebNavigation::HandOn},
        {"about:blank", false, WebNavigation::Load},
        {"data:text/html,<p>ok</p>", false, WebNavigation::Load},
        {"file:///etc/passwd", false, WebNavigation::Refuse},
        {"javascript:alert(1)", false, WebNavigation::Refuse},
        {"vxcustom://mo-ung-dung", false, WebNavigation::Refuse},
        {"smb://may-chu/chia-se", false, WebNavigation::Refuse},
        {"ftp://example.vn/tep", false, WebNavigation::Refuse},
        {"https:", false, WebNavigation::Refuse},
        {"tel:", false, WebNavigation::Refuse},
        {"", false, WebNavigation::Refuse},
    };
    // launch() is called just for the rows marked as not launchable, so running the test does not
    // open a browser or a mail program.
    for (const auto &c : cases) {
        // QUrl lowers the scheme as it parses, so the row in capitals is judged like its
        // lower-case form. The empty text gives an empty QUrl.
        const QUrl url(QString::fromUtf8(c.address));
        EXPECT_EQ(launcher.canLaunch(url), c.launchable) << c.address;
        EXPECT_EQ(vx::platform::webNavigationFor(url), c.inWebWindow) << c.address;
        // A refused address never reaches the desktop.
        if (!c.launchable)
            EXPECT_FALSE(launcher.launch(url, DesktopUrlLauncher::Mode::ExternalApplication))
                << c.address;
    }
}
