/*
 * Shows the home screen: one page at a time, a bottom bar of tabs, and a row of role buttons
 * floating over the bar. The role code from UserState decides which tabs and buttons appear,
 * through two lookup tables. Every change of tab goes through redraw, which swaps the page if
 * needed, rebuilds both rows of buttons and ends by placing the floating parts. Those parts are
 * outside the layout, so they are placed again on show, on resize and when the button row's own
 * layout changes. Role buttons don't switch tabs; they push a separate screen onto a navigator.
 */
#include "shell/home_tabs.h"

#include <QAbstractButton>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QMap>
#include <QPointer>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/navigator.h"
#include "maps/map_project.h"
#include "news/vxai_screen.h"
#include "shell/projectrouter.h"
#include "projects/director/projectdirector.h"
#include "projects/director/projectdirector2.h"
#include "screens/intro_screen.h"
#include "screens/webview_screen.h"
#include "ui/corner_ribbon.h"
#include "ui/tinted_icon.h"
#include "session/user_state.h"

Q_LOGGING_CATEGORY(lcHome, "vx.home")

namespace {

// Tab index or button key → role codes that see it; empty or missing: everyone.
const QMap<int, QStringList> &tabVisibility()
{
    static const QMap<int, QStringList> table{
        {0, {}},
        {1, {"1", "2", "4"}},
        {2, {"1", "2", "4"}},
        {3, {"1", "2", "4"}},
    };
    return table;
}

const QMap<QString, QStringList> &buttonVisibility()
{
    static const QMap<QString, QStringList> table{
        {"admin", {"2"}},
        {"saban", {"2"}},
        {"airport", {"2"}},
    };
    return table;
}

template<class Key>
bool shownFor(const QMap<Key, QStringList> &table, const Key &key, const QString &queryType)
{
    // value() returns an empty list for an unknown key, so an entry left out of a table is shown
    // to everyone. With the tables above, role "0" gets tab 0 and no role buttons, role "1" gets
    // all four tabs but no role buttons, and role "2" gets everything.
    const QStringList roles = table.value(key);
    return roles.isEmpty() || roles.contains(queryType);
}

const QColor TabColour(0x9E, 0x9E, 0x9E);
const QColor SelectedTabColour(0x21, 0x96, 0xF3);
constexpr int RoleButtonSize = 86;
constexpr int RoleButtonGap = 10;

QString iconPath(const char *name)
{
    return QStringLiteral(":/assets/shell_icons/%1.svg").arg(QLatin1String(name));
}

QIcon tabIcon(int index)
{
    static const char *const names[] = { "folder", "globe", "robot", "home" };
    // The index is clamped to the name table, so an index above 3 would get the "home" icon
    // instead of reading past the end.
    return vx::ui::tintedIcon(
        iconPath(names[std::clamp(index, 0, 3)]), TabColour, QSize(24, 24), SelectedTabColour);
}

QIcon buttonIcon(const QString &key)
{
    // Any key other than the first two gets the airplane. A new role button therefore needs its
    // own case here, besides entries in roleButtons() and buttonVisibility() and a branch in
    // openRoleButton().
    const char *name = key == QLatin1String("admin") ? "admin_panel"
        : key == QLatin1String("saban")              ? "map"
                                                     : "airplane";
    return vx::ui::tintedIcon(iconPath(name), Qt::white, QSize(35, 35));
}

} // namespace

const QList<HomeTabs::TabInfo> &HomeTabs::tabs()
{
    // Each index must equal the entry's place in this list, because redraw looks labels up with
    // tabs()[index]. The same numbers select the icon, the visibility entry and the page in
    // buildPage.
    static const QList<TabInfo> list{
        {0, QStringLiteral("Dự án")},
        {1, QStringLiteral("Công việc")},
        {2, QStringLiteral("VX AI")},
        {3, QStringLiteral("Hướng dẫn")},
    };
    return list;
}

const QList<HomeTabs::RoleButtonInfo> &HomeTabs::roleButtons()
{
    static const QList<RoleButtonInfo> list{
        {QStringLiteral("admin"), QStringLiteral("Quản trị"), QColor(Qt::red)},
        {QStringLiteral("saban"), QStringLiteral("Sa bàn"), QColor(0x4C, 0xAF, 0x50)},
        {QStringLiteral("airport"), QStringLiteral("Sân bay\nT1"), QColor(0x00, 0x63, 0xB3)},
    };
    return list;
}

QList<int> HomeTabs::visibleTabs(const QString &queryType)
{
    QList<int> out;
    for (const auto &tab : tabs())
        if (shownFor(tabVisibility(), tab.index, queryType))
            out << tab.index;
    return out;
}

QStringList HomeTabs::visibleRoleButtons(const QString &queryType)
{
    QStringList out;
    for (const auto &button : roleButtons())
        if (shownFor(buttonVisibility(), button.key, queryType))
            out << button.key;
    return out;
}

HomeTabs::HomeTabs(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("homeTabs"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *body = new QWidget(this);
    m_bodyLayout = new QVBoxLayout(body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(body, 1);

    auto *barHolder = new QWidget(this);
    m_barHolder = barHolder;
    auto *holderLayout = new QHBoxLayout(barHolder);
    holderLayout->setContentsMargins(8, 4, 8, 4);
    m_bar = new QFrame(barHolder);
    m_bar->setObjectName(QStringLiteral("bottomBar"));
    // The selectors match the object name set just above, so renaming the bar would drop its
    // styling. The :checked rule is what marks the current tab's text.
    m_bar->setStyleSheet(QStringLiteral(
        "QFrame#bottomBar { background: white; border-radius: 30px; }"
        "QFrame#bottomBar QToolButton { border: none; color: #9E9E9E; padding: 4px 12px; "
        "font-size: 12px; }"
        "QFrame#bottomBar QToolButton:checked { color: #2196F3; font-size: 14px; }"));
    auto *shadow = new QGraphicsDropShadowEffect(m_bar);
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 50));
    m_bar->setGraphicsEffect(shadow);
    m_barLayout = new QHBoxLayout(m_bar);
    m_barLayout->setContentsMargins(16, 4, 16, 4);
    holderLayout->addWidget(m_bar);
    layout->addWidget(barHolder);

    // The role buttons float over the page, centred on the bar's top edge.
    m_buttonRow = new QWidget(this);
    m_buttonRow->setObjectName(QStringLiteral("roleButtons"));
    m_buttonLayout = new QHBoxLayout(m_buttonRow);
    m_buttonLayout->setContentsMargins(0, 0, 0, 0);
    m_buttonLayout->setSpacing(0);
    // The row is placed by hand: it follows its own size hint whenever that changes.
    m_buttonRow->installEventFilter(this);

    m_ribbon = new vx::ui::CornerRibbon(QStringLiteral("VX GROUP"), QColor(0xF4, 0x36, 0x36), this);
    // Must come last: redraw fills the layouts made above and calls placeOverlays, which uses the
    // bar holder, the button row and the ribbon.
    redraw();
}

void HomeTabs::setSelectedIndex(int index)
{
    m_selectedIndex = index;
    redraw();
}

void HomeTabs::selectPosition(int position)
{
    // Positions count only the shown tabs. The click arrives through a queued call, and the bar
    // may have been rebuilt with fewer tabs by then, so the range is checked again.
    if (position < 0 || position >= m_shownTabs.size())
        return;
    setSelectedIndex(m_shownTabs[position]);
}

QWidget *HomeTabs::buildPage(int index) const
{
    // The page is made without a parent; redraw hands it to the body layout, which gives it one.
    // An unknown index yields a blank page rather than null, so the caller can add the result
    // unchecked.
    switch (index) {
    case 0: return new ProjectRouter(UserState::instance());
    case 1: return new WebViewScreen;
    case 2: return new VXAIScreen;
    case 3: return new IntroScreen(UserState::instance().currentUser());
    default: return new QWidget;
    }
}

void HomeTabs::redraw()
{
    const QString queryType = UserState::instance().queryType();
    m_shownTabs = visibleTabs(queryType);
    // indexOf gives -1 when the role may not see the selected tab, and the first shown tab is
    // highlighted instead. With role "0" and tab 2 selected, the shown list is {0}, so position 0
    // and page 0 are used. m_selectedIndex itself stays 2, so tab 2 returns on a redraw under a
    // role that may see it.
    m_highlighted = std::max(0, int(m_shownTabs.indexOf(m_selectedIndex)));

    // Only the highlighted page exists: leaving a tab discards its page (before
    // the new one is made); staying on it keeps the page as it is.
    const int pageIndex = m_shownTabs.value(m_highlighted, 0);
    if (!m_page || pageIndex != m_pageIndex) {
        delete m_page.data();
        m_page = buildPage(pageIndex);
        m_pageIndex = pageIndex;
        m_bodyLayout->addWidget(m_page);
    }

    // takeAt only detaches the item from the layout; the button and the item must each be deleted,
    // or old buttons would stay behind in the bar.
    while (QLayoutItem *item = m_barLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int position = 0; position < m_shownTabs.size(); ++position) {
        const int index = m_shownTabs[position];
        auto *button = new QToolButton(m_bar);
        button->setObjectName(QStringLiteral("tab%1").arg(index));
        button->setText(tabs()[index].label);
        button->setIcon(tabIcon(index));
        button->setIconSize(QSize(24, 24));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setCheckable(true);
        button->setChecked(position == m_highlighted);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        connect(button, &QToolButton::clicked, this, [this, position] {
            // Rebuilding removes the button that was pressed: finish the click first.
            QMetaObject::invokeMethod(this, [this, position] { selectPosition(position); },
                                      Qt::QueuedConnection);
        });
        m_barLayout->addWidget(button);
    }

    while (QLayoutItem *item = m_buttonLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_shownButtons = visibleRoleButtons(queryType);
    // The airport button needs a gap on its left only when another button precedes it. With all
    // three shown, each holder is 96 wide (86 plus 10) and 96 high, so the row measures 288 by 96.
    const bool firstTwoShown =
        m_shownButtons.contains(QLatin1String("admin")) || m_shownButtons.contains(QLatin1String("saban"));
    for (const auto &info : roleButtons()) {
        if (!m_shownButtons.contains(info.key))
            continue;
        auto *holder = new QWidget(m_buttonRow);
        auto *holderLayout = new QHBoxLayout(holder);
        if (info.key == QLatin1String("airport"))
            holderLayout->setContentsMargins(
                firstTwoShown ? RoleButtonGap : 0, 0, 0, RoleButtonGap);
        else
            holderLayout->setContentsMargins(0, 0, RoleButtonGap, RoleButtonGap);
        auto *button = new QToolButton(holder);
        button->setObjectName(QStringLiteral("role_%1").arg(info.key));
        button->setText(info.label);
        button->setIcon(buttonIcon(info.key));
        button->setIconSize(QSize(35, 35));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setFixedSize(RoleButtonSize, RoleButtonSize);
        button->setStyleSheet(
            QStringLiteral("QToolButton { background: %1; color: white; border: none; "
                           "border-radius: 25px; font-size: 16px; padding: 0px; }")
                .arg(info.colour.name()));
        auto *shadow = new QGraphicsDropShadowEffect(button);
        shadow->setBlurRadius(8);
        shadow->setOffset(0, 3);
        button->setGraphicsEffect(shadow);
        const QString key = info.key;
        connect(button, &QToolButton::clicked, this, [this, key] { openRoleButton(key); });
        holderLayout->addWidget(button);
        m_buttonLayout->addWidget(holder);
        // A child made in a visible row is hidden until shown: the layout
        // would leave it out of the row's size, and the row would shrink to
        // nothing on every redraw after the first.
        holder->show();
    }
    m_buttonRow->setVisible(!m_shownButtons.isEmpty());
    placeOverlays();
}

void HomeTabs::placeOverlays()
{
    if (m_buttonRow->layout())
        m_buttonRow->layout()->activate();
    // The row is centred across the page and straddles the bar's top edge. With a width of 400, a
    // row of 288 by 96 and the bar holder starting at 600, it lands at x = 56 and y = 552. The
    // size hint is read after activating the layout, so that freshly rebuilt buttons are counted.
    const QSize row = m_buttonRow->sizeHint();
    const int barTop = m_barHolder->geometry().top();
    m_buttonRow->setGeometry(
        (width() - row.width()) / 2, barTop - row.height() / 2, row.width(), row.height());
    m_buttonRow->raise();
    m_ribbon->move(width() - m_ribbon->width(), 0);
    // Raised after the row, so the ribbon stays on top should the two overlap.
    m_ribbon->raise();
}

QList<QAbstractButton *> HomeTabs::barButtons() const
{
    QList<QAbstractButton *> out;
    for (int i = 0; i < m_barLayout->count(); ++i)
        if (auto *b = qobject_cast<QAbstractButton *>(m_barLayout->itemAt(i)->widget()))
            out << b;
    return out;
}

QAbstractButton *HomeTabs::roleButton(const QString &key) const
{
    // The search goes down through the holders. Only buttons shown for the current role exist, so
    // the result is null for the others.
    return m_buttonRow->findChild<QAbstractButton *>(QStringLiteral("role_%1").arg(key));
}

void HomeTabs::openRoleButton(const QString &key)
{
    QWidget *page = nullptr;
    if (key == QLatin1String("admin"))
        page = new ProjectDirectorScreen;
    else if (key == QLatin1String("saban"))
        page = new MapProjectScreen(UserState::instance().currentUserValue(QStringLiteral("username")));
    else if (key == QLatin1String("airport"))
        page = new ProjectDirector2Screen;
    if (!page)
        return;
    // The root navigator is preferred; the one around this widget is the fallback. With neither,
    // nothing takes over the page made above, so it is deleted here.
    vx::Navigator *nav = vx::Navigator::root();
    if (!nav)
        nav = vx::Navigator::of(this);
    if (!nav) {
        qCWarning(lcHome) << "no navigator to open" << key;
        delete page;
        return;
    }
    nav->push(page);
}

bool HomeTabs::eventFilter(QObject *watched, QEvent *event)
{
    // The row's layout requests this when its contents change, and the row must then be resized
    // and centred again. The event is only observed: it still goes on to the base class.
    if (watched == m_buttonRow && event->type() == QEvent::LayoutRequest)
        placeOverlays();
    return QWidget::eventFilter(watched, event);
}

void HomeTabs::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Back from a pushed page: the page may have been rebuilt meanwhile.
    placeOverlays();
}

void HomeTabs::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The bar's place follows from the layout, which settles after the resize.
    if (layout())
        layout()->activate();
    placeOverlays();
}
