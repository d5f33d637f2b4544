#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>
#include <optional>

class LauncherVideo;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;
class NewsSection;
class FloatingDraggableIcon;

// One entry of the launcher.
struct LauncherItem {
    QString icon; // asset path
    QString name; // label, and the key the item is routed by
    QString link; // a link key of a module screen, or a web address
    int tab = 0;  // 0 "Ứng dụng", 1 "Quản trị"
    std::optional<QStringList> userAccess;
};

// The "Công việc" tab: the launcher into the modules and into the company's
// web and social-media pages, beside the news panel, under the floating
// assistant icon.
class WebViewScreen final : public QWidget {
    Q_OBJECT
public:
    explicit WebViewScreen(QWidget *parent = nullptr);
    ~WebViewScreen() override;

    // The built-in table, in screen order. Web addresses come from the settings.
    static QList<LauncherItem> builtInItems();
    // Items of `tab` the user may see, in table order.
    static QList<LauncherItem> filterItems(const QList<LauncherItem> &items, const QString &username, int tab);
    // Landscape, or wider than 992: the two-column layout.
    static bool useHorizontalLayout(QSize window);
    // Links opened in the services' own applications rather than a web-view window.
    static QStringList externalDomains();
    // Whether `link`'s host is one of `domains` or below one of them
    // ("m.facebook.com" for "facebook.com"); the rest of the link is not looked at.
    static bool isExternalLink(const QUrl &link, const QStringList &domains);

    // Opens a web address in a window of its own titled `title`; where no
    // web-view window exists, the "Error" dialog says so.
    static void showWebViewDialog(QWidget *context, const QString &url, const QString &title);

    QList<LauncherItem> items() const { return m_items; }
    QList<LauncherItem> filteredGridItems(const QString &username, int tab) const
    {
        return filterItems(m_items, username, tab);
    }
    void handleUrlOpen(const QString &link, const QString &name);
    void openCustomers();

    bool isHorizontal() const { return m_horizontal; }
    QString shownUserName() const { return m_userName; }
    LauncherVideo *video() const { return m_video; }
    QTabBar *tabs() const { return m_tabs; }
    NewsSection *news() const { return m_news; }
    FloatingDraggableIcon *floatingIcon() const { return m_icon; }
    QWidget *overlay() const { return m_overlay; }
    // The names listed under `tab`, or the sign-in message shown in their place.
    QStringList listedNames(int tab) const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadUserInfo();
    void rebuild();
    QWidget *buildAppBar();
    QWidget *buildWelcomeSection(bool vertical);
    QWidget *buildList(int tab);
    QWidget *buildListItem(const LauncherItem &item);
    void placeOverlay();
    void fitWelcome();
    void push(QWidget *page);

    QList<LauncherItem> m_items;
    QString m_userName;
    bool m_horizontal = true;
    bool m_built = false;
    int m_tabIndex = 0;

    LauncherVideo *m_video = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_launcherLayout = nullptr;
    QPointer<QTabBar> m_tabs;
    QPointer<QStackedWidget> m_lists;
    QPointer<QWidget> m_welcome;
    NewsSection *m_news = nullptr;
    QWidget *m_overlay = nullptr;
    FloatingDraggableIcon *m_icon = nullptr;
};
