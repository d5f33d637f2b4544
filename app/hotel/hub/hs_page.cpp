/*
 * Shows the hotel hub page: a sidebar with a video or still picture, the user's name and the menu,
 * beside a pane that holds one screen at a time, and runs the data syncs. The constructor builds
 * the widgets before anything reads them, then a zero timer starts the daily check and the entry
 * sync. Menu clicks go through navigateToScreen to PaneHost, which keeps the current widget while
 * its kind stays the same. The sync runs are static coroutines holding a guarded pointer to the
 * page, so they can finish after it is gone. Their progress goes through setStatus into m_status,
 * and refresh copies that to the progress dialog.
 */
#include "hotel/hub/hs_page.h"
#include "ui/plain_label.h"

#include <QDateTime>
#include <QLabel>
#include <QLoggingCategory>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/prefs.h"
#include "core/settings.h"
#include "hotel/hub/hs_dshang.h"
#include "hotel/hub/hs_khachhang.h"
#include "hotel/warehouse/hs_kho2.h"
#include "hotel/hub/hs_pane_screens.h"
#include "hotel/hub/hs_sync.h"
#include "platform/preferences.h"
#include "platform/registry.h"
#include "platform/url_launcher.h"
#include "platform/vibration.h"
#include "platform/video.h"
#include "projects/manager/projectmanagement2.h"
#include "ui/barrier_dialog.h"
#include "ui/elided_label.h"
#include "ui/page_header.h"
#include "ui/video_view.h"

Q_LOGGING_CATEGORY(lcHotelHub, "vx.hotel.hub")

using vx::platform::Registry;

namespace {

// Success, Failure and Info colour the snack bars by result; Info marks a run that ended without
// error but found nothing new to store.
const QColor Success(0x38, 0x8E, 0x3C);
const QColor Failure(0xD3, 0x2F, 0x2F);
const QColor Info(0x19, 0x76, 0xD2);
const QColor HeaderBlue(0x0D, 0x47, 0xA1);

// An invalid time would format as empty text, so the runs call this only on the success path,
// after their finish time has been set.
QString hhmm(const QDateTime &t) { return t.toString(QStringLiteral("HH:mm")); }

// Icons here are text characters, so their size is set through the font in pixels. The label
// belongs to the given parent.
QLabel *glyph(const QString &text, int pixelSize, QWidget *parent)
{
    auto *label = vx::ui::plainLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// The two gradient colours of each menu tile, in menu order.
const QList<std::pair<QColor, QColor>> &tileColours()
{
    // Paired with hubMenu by index in buildSidebar. Both lists hold nine entries; a menu entry
    // added without a colour pair here would be read past the end of this list.
    static const QList<std::pair<QColor, QColor>> colours = {
        {QColor(0x42, 0xA5, 0xF5), QColor(0x15, 0x65, 0xC0)},
        {QColor(0x66, 0xBB, 0x6A), QColor(0x2E, 0x7D, 0x32)},
        {QColor(0xFF, 0xA7, 0x26), QColor(0xEF, 0x6C, 0x00)},
        {QColor(0xAB, 0x47, 0xBC), QColor(0x6A, 0x1B, 0x9A)},
        {QColor(0x26, 0xC6, 0xDA), QColor(0x00, 0x83, 0x8F)},
        {QColor(0xEC, 0x40, 0x7A), QColor(0xAD, 0x14, 0x57)},
        {QColor(0xFF, 0xCA, 0x28), QColor(0xF5, 0x7F, 0x17)},
        {QColor(0x78, 0x90, 0x9C), QColor(0x37, 0x47, 0x4F)},
        {QColor(0x8D, 0x6E, 0x63), QColor(0x4E, 0x34, 0x2E)},
    };
    return colours;
}

} // namespace

namespace vx::hotel {

const QList<MenuEntry> &hubMenu()
{
    // The order here is the order on screen and also selects the tile colours. Each routeKey must
    // match a branch in navigateToScreen, otherwise the click ends at the blank panel.
    static const QList<MenuEntry> menu = {
        {QStringLiteral("Đơn hàng của tôi"), QStringLiteral("🛍"), QStringLiteral("donhang")},
        {QStringLiteral("Tổng hợp đơn hàng"), QStringLiteral("📅"), QStringLiteral("tonghop")},
        {QStringLiteral("DS hàng & tồn kho"), QStringLiteral("📦"), QStringLiteral("tonkho")},
        {QStringLiteral("Xuất, nhập kho"), QStringLiteral("⇄"), QStringLiteral("xuatnhap")},
        {QStringLiteral("Tra cứu kho"), QStringLiteral("🔍"), QStringLiteral("tracuu")},
        {QStringLiteral("XNK đặt hàng"), QStringLiteral("🏷"), QStringLiteral("xnk")},
        {QStringLiteral("★ Chỉ số KD ★"), QStringLiteral("📈"), QStringLiteral("stat")},
        {QStringLiteral("Báo cáo công việc"), QStringLiteral("📰"), QStringLiteral("baocaocongviec")},
        {QStringLiteral("DS khách hàng"), QStringLiteral("📚"), QStringLiteral("dskhachhang")},
    };
    return menu;
}

PaneHost::PaneHost(QWidget *parent) : QWidget(parent), m_layout(new QVBoxLayout(this))
{
    // The style selector names this object, so the white background does not cascade into the
    // screens placed inside. A plain QWidget subclass paints a style sheet background only with
    // WA_StyledBackground set.
    setObjectName(QStringLiteral("hubPane"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#hubPane { background: white; }"));
    m_layout->setContentsMargins(0, 0, 0, 0);
}

// Swaps the pane's content. The kind string is the identity of the content: asking for the kind
// already shown returns without calling make, so that screen keeps its state. The factory must
// return a widget, which the pane then owns.
void PaneHost::show(const QString &kind, const std::function<QWidget *()> &make)
{
    // m_current is tested as well as the kind, so the same kind is built afresh when no widget
    // stands in the pane, as on the first call.
    if (m_current && kind == m_kind)
        return;
    if (m_current) {
        m_layout->removeWidget(m_current);
        // Deleted at once rather than through the event loop, so two screens never share the pane.
        // For the same reason show must not be called from a handler that is still running inside
        // the current widget.
        delete m_current.data();
    }
    m_kind = kind;
    m_current = make();
    m_current->setParent(this);
    m_layout->addWidget(m_current);
    m_current->show();
}

} // namespace vx::hotel

// The order matters: buildLayout creates m_video, m_pane and the labels that initializeVideo,
// showInPane and refresh use without a null test. The user name is loaded first, so the closing
// refresh can show it.
HSPage::HSPage(std::optional<QJsonObject> userData, QWidget *parent)
    : QWidget(parent), m_userData(std::move(userData))
{
    setObjectName(QStringLiteral("HSPage"));
    loadUserInfo();
    buildLayout();
    initializeVideo();
    playVibrationPattern();
    showInPane(QStringLiteral("blank"), [this] { return blankPanel(); });
    refresh();
    // The runs start once the page stands on its navigator, where their
    // dialogs and messages appear.
    QTimer::singleShot(0, this, [this] {
        // Both runs are detached and neither waits for the other. The page is the timer's context
        // object, so if it is destroyed before the timer fires, no run starts.
        vx::detach(checkAndPerformDailySync());
        vx::detach(syncDonHangAndChiTietOnEnter());
    });
}

// The progress dialog is shown by the navigator, so the page closes it on its way out. A run still
// in progress can't do this later, since closeProgress returns at once when its page pointer is
// null.
HSPage::~HSPage()
{
    if (m_progressNav && !m_progress.isNull())
        m_progressNav->close(m_progress);
}

// Takes the name from the data passed in, or from the stored credentials when the "username" key
// is absent. A key that is present but empty, or not a string, gives an empty name without falling
// back, and the status then reports the missing user.
void HSPage::loadUserInfo()
{
    try {
        if (m_userData && m_userData->contains(QStringLiteral("username")))
            m_username = m_userData->value(QStringLiteral("username")).toString();
        else
            m_username = vx::hotel::credentialsUser();
        if (m_username.isEmpty())
            m_status = QStringLiteral("Lỗi: Không tìm thấy thông tin người dùng");
    } catch (...) {
        qCWarning(lcHotelHub).noquote()
            << "Error loading user info: " + vx::describeError(std::current_exception());
        m_status = QStringLiteral("Lỗi: Không thể tải thông tin người dùng");
    }
}

// Starts the sidebar video. m_videoReady turns true only in the opened handler, so while the video
// is loading, or if it fails to open, refresh keeps the still picture in its place.
void HSPage::initializeVideo()
{
    try {
        auto &engine = Registry::get<vx::platform::VideoPlayer>();
        m_player = engine.createPlayer(vx::platform::MediaPlayer::Options {.muted = true, .loop = true}, this);
        // The handlers are connected before open is called, so an early opened or failed signal is
        // not missed. Looping and zero volume are set again here, just before playback starts.
        connect(m_player, &vx::platform::MediaPlayer::opened, this, [this] {
            m_player->setLooping(true);
            m_player->setVolume(0);
            m_player->play();
            m_videoReady = true;
            refresh();
        });
        connect(m_player, &vx::platform::MediaPlayer::failed, this, [](const QString &error) {
            qCWarning(lcHotelHub).noquote() << "Video initialization error: " + error;
        });
        m_video->setPlayer(m_player);
        m_player->open(QUrl(QString::fromLatin1(VideoAsset)), false);
    } catch (...) {
        // A page without a video is still usable, so the error is only logged and the constructor
        // carries on.
        qCWarning(lcHotelHub).noquote()
            << "Video initialization error: " + vx::describeError(std::current_exception());
    }
}

// Plays a greeting pattern where the device has a vibrator; without one it returns quietly.
void HSPage::playVibrationPattern()
{
    try {
        auto vibration = Registry::find<vx::platform::Vibration>();
        if (!vibration || !vibration->hasVibrator())
            return;
        // The two lists are read in step and must keep the same length, 14 entries each. Even
        // positions have strength 0 and are the pauses, odd positions are the pulses: the pattern
        // starts with a pause of 0, then 100 at strength 200, then a pause of 50. The last pulse
        // is the longest and strongest, 250 at 255.
        static const QList<int> durations = {0, 100, 50, 100, 50, 100, 50, 150, 50, 100, 50, 200, 50, 250};
        static const QList<int> intensities = {0, 200, 0, 200, 0, 200, 0, 220, 0, 220, 0, 230, 0, 255};
        vibration->play(durations, intensities);
    } catch (...) {
        // A vibrator that fails changes nothing else.
    }
}

// Gives the widget behind the progress route kept in m_progress, or null when no such route is
// held.
QWidget *HSPage::progressDialog() const
{
    return m_progressNav && !m_progress.isNull() ? m_progressNav->widgetOf(m_progress) : nullptr;
}

// ---------------------------------------------------------------- layout

void HSPage::buildLayout()
{
    // addPageHeader hands back the layout below the header through body; the row with the sidebar
    // and the pane goes there.
    QBoxLayout *body = nullptr;
    vx::ui::PageHeader *header = vx::ui::addPageHeader(this, QStringLiteral("Hotel Supply Dashboard"), &body);
    header->setColors(HeaderBlue, Qt::white);
    // The action starts a coroutine, and a click handler can't await it, so the task is detached.
    // The coroutine handles its own errors and reports them on the page.
    header->addWidget(buildActionButton(QStringLiteral("💡"), QStringLiteral(" Sơ đồ kho"),
        QStringLiteral("syncMapButton"), [this] { vx::detach(syncKhuVucKhoChiTietData()); }));
    header->addWidget(buildActionButton(QStringLiteral("🏪"), QStringLiteral(" DS Hàng, Tồn kho"),
        QStringLiteral("syncKhoButton"), [this] { vx::detach(checkVersionAndSyncKhoData()); }));
    header->addWidget(buildActionButton(QStringLiteral("🔄"), QStringLiteral(" Đơn, Chi tiết đơn"),
        QStringLiteral("syncOrdersButton"), [this] { vx::detach(checkVersionAndSyncData()); }));

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The sidebar gets no stretch because resizeEvent fixes its width; the pane takes the rest of
    // the row.
    m_sidebar = buildSidebar();
    row->addWidget(m_sidebar);
    m_pane = new vx::hotel::PaneHost(this);
    row->addWidget(m_pane, 1);
    body->addLayout(row, 1);
}

// Builds a header button from two child labels, so that the round badge and the caption can be
// styled separately. Mouse presses on the labels pass through to the button, so the whole area is
// clickable.
QWidget *HSPage::buildActionButton(
    const QString &icon, const QString &label, const QString &objectName, std::function<void()> action)
{
    auto *button = new QPushButton(this);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 4px 8px; }"
                                         "QPushButton:hover { background: rgba(255,255,255,30); border-radius: 18px; }"));
    auto *layout = new QHBoxLayout(button);
    layout->setContentsMargins(6, 2, 10, 2);
    layout->setSpacing(4);
    auto *badge = glyph(icon, 16, button);
    badge->setFixedSize(30, 30);
    badge->setStyleSheet(QStringLiteral("background: rgba(255,255,255,50); border-radius: 15px;"));
    layout->addWidget(badge);
    auto *text = new QLabel(label, button);
    text->setObjectName(QStringLiteral("actionLabel"));
    QFont font = text->font();
    font.setPixelSize(14);
    font.setBold(true);
    text->setFont(font);
    text->setStyleSheet(QStringLiteral("color: #FFEB3B;"));
    layout->addWidget(text);
    // QPushButton computes its size hint from its own text and icon, both empty here, and ignores
    // a layout set on it. Without this minimum the badge and caption could be cut off.
    button->setMinimumSize(layout->sizeHint());
    connect(button, &QPushButton::clicked, this, std::move(action));
    return button;
}

QWidget *HSPage::buildSidebar()
{
    auto *side = new QWidget(this);
    side->setObjectName(QStringLiteral("hubSidebar"));
    side->setAttribute(Qt::WA_StyledBackground);
    side->setStyleSheet(QStringLiteral("QWidget#hubSidebar { background: #F5F8FC; border-right: 1px solid #DDE3EA; }"));
    auto *layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    m_video = new vx::ui::VideoView(side);
    m_video->setObjectName(QStringLiteral("hubVideo"));
    m_video->setHeightFollowsVideo(true);
    // The video starts hidden and the picture label below it fills the spot; refresh shows one or
    // the other according to m_videoReady.
    m_video->hide();
    layout->addWidget(m_video);
    m_picture = new QLabel(side);
    m_picture->setObjectName(QStringLiteral("hubPicture"));
    m_picture->setFixedHeight(120);
    m_picture->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_picture);

    auto *welcome = new QFrame(side);
    welcome->setObjectName(QStringLiteral("welcomePanel"));
    welcome->setStyleSheet(QStringLiteral("QFrame#welcomePanel { background: white; border: 1px solid #DDE3EA; border-radius: 8px; }"));
    auto *w = new QVBoxLayout(welcome);
    w->setContentsMargins(8, 8, 8, 8);
    w->setSpacing(4);
    auto *hello = new QLabel(QStringLiteral("Chào mừng đến với Hotel Supply"), welcome);
    hello->setAlignment(Qt::AlignCenter);
    hello->setWordWrap(true);
    w->addWidget(hello);
    // Created empty; refresh fills it from m_username. It is a plain label because the name is
    // data and must not be read as markup.
    m_nameLabel = vx::ui::plainLabel(QString(), welcome);
    m_nameLabel->setObjectName(QStringLiteral("hubUserName"));
    m_nameLabel->setAlignment(Qt::AlignCenter);
    QFont bold = m_nameLabel->font();
    bold.setBold(true);
    bold.setPixelSize(15);
    m_nameLabel->setFont(bold);
    w->addWidget(m_nameLabel);
    m_syncedAt = new QLabel(welcome);
    m_syncedAt->setObjectName(QStringLiteral("hubSyncedAt"));
    m_syncedAt->setAlignment(Qt::AlignCenter);
    QFont small = m_syncedAt->font();
    small.setPixelSize(11);
    m_syncedAt->setFont(small);
    m_syncedAt->setStyleSheet(QStringLiteral("color: #607D8B;"));
    w->addWidget(m_syncedAt);
    // Captures by reference, which is fine because the lambda is called only within this method.
    // It adds each button to the welcome panel in call order and returns it for connecting.
    const auto sideButton = [&](const QString &icon, const QString &text, const QString &name) {
        auto *b = new QPushButton(icon + QLatin1Char(' ') + text, welcome);
        b->setObjectName(name);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(QStringLiteral("QPushButton { background: #1565C0; color: white; border: none;"
                                        " border-radius: 6px; padding: 6px; }"));
        w->addWidget(b);
        return b;
    };
    connect(sideButton(QStringLiteral("▦"), QStringLiteral("Tra cứu đơn"), QStringLiteral("scanButton")),
        &QPushButton::clicked, this, [this] { openScan(); });
    // Uses the same route key as the warehouse menu entry, so that entry is highlighted too.
    connect(sideButton(QStringLiteral("🛒"), QStringLiteral("Vào kho hàng"), QStringLiteral("warehouseButton")),
        &QPushButton::clicked, this, [this] { navigateToScreen(QStringLiteral("xuatnhap")); });
    auto *hint = new QLabel(QStringLiteral("Bấm nút đồng bộ (góc phải trên) để lấy dữ liệu mới"), welcome);
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignCenter);
    hint->setFont(small);
    hint->setStyleSheet(QStringLiteral("color: #90A4AE;"));
    w->addWidget(hint);
    auto *welcomeRow = new QHBoxLayout;
    welcomeRow->setContentsMargins(6, 0, 6, 0);
    welcomeRow->addWidget(welcome);
    layout->addLayout(welcomeRow);

    auto *scroll = new QScrollArea(side);
    scroll->setObjectName(QStringLiteral("hubMenu"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *list = new QWidget(scroll);
    list->setObjectName(QStringLiteral("hubMenuList"));
    list->setStyleSheet(QStringLiteral("QWidget#hubMenuList { background: transparent; }"));
    auto *entries = new QVBoxLayout(list);
    entries->setContentsMargins(6, 0, 6, 6);
    entries->setSpacing(2);
    const auto &menu = vx::hotel::hubMenu();
    for (int i = 0; i < menu.size(); ++i) {
        const vx::hotel::MenuEntry &entry = menu[i];
        auto *button = new QPushButton(list);
        button->setObjectName(QStringLiteral("menu_") + entry.routeKey);
        // refresh compares this property with m_routeKey to find the entry to highlight.
        button->setProperty("routeKey", entry.routeKey);
        button->setCursor(Qt::PointingHandCursor);
        auto *b = new QHBoxLayout(button);
        b->setContentsMargins(6, 4, 6, 4);
        b->setSpacing(8);
        auto *tile = glyph(entry.icon, 16, button);
        tile->setFixedSize(32, 32);
        // Relies on tileColours being as long as the menu. The references stay valid because the
        // list is a function static.
        const auto &[from, to] = tileColours()[i];
        tile->setStyleSheet(QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2);"
                                           " border-radius: 8px; color: white;")
                                .arg(from.name(), to.name()));
        b->addWidget(tile);
        auto *title = new vx::ui::ElidedLabel(entry.title, 2, button);
        title->setObjectName(QStringLiteral("menuTitle"));
        b->addWidget(title, 1);
        // As with the header buttons, the child layout does not count in the button's own size
        // hint, so the row height is set by hand and the fixed vertical policy keeps the rows from
        // stretching.
        button->setMinimumHeight(44);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // The key is captured by value because entry is a loop variable and the click comes long
        // after the loop has ended.
        connect(button, &QPushButton::clicked, this,
            [this, key = entry.routeKey] { navigateToScreen(key); });
        entries->addWidget(button);
        // Kept so that refresh can restyle the entries without searching the widget tree.
        m_menuButtons << button;
    }
    entries->addStretch();
    scroll->setWidget(list);
    layout->addWidget(scroll, 1);
    return side;
}

// Returned without a parent; PaneHost::show adopts it, so a caller using it elsewhere must take
// ownership.
QWidget *HSPage::blankPanel()
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("blankPanel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("QWidget#blankPanel { background: #F5F5F5; }"));
    auto *layout = new QVBoxLayout(panel);
    layout->addStretch();
    layout->addWidget(glyph(QStringLiteral("🏨"), 72, panel));
    auto *line = new QLabel(QStringLiteral("Chọn một chức năng từ menu bên trái"), panel);
    QFont font = line->font();
    font.setPixelSize(20);
    font.setBold(true);
    line->setFont(font);
    line->setAlignment(Qt::AlignCenter);
    layout->addWidget(line);
    auto *sub = new QLabel(QStringLiteral("Vui lòng chọn một mục từ danh sách bên trái để bắt đầu"), panel);
    sub->setAlignment(Qt::AlignCenter);
    sub->setStyleSheet(QStringLiteral("color: #757575;"));
    layout->addWidget(sub);
    layout->addStretch();
    return panel;
}

// A placeholder naming the requested feature. Like blankPanel it has no parent until the pane
// takes it.
QWidget *HSPage::comingSoonPanel(const QString &feature)
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("comingSoonPanel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("QWidget#comingSoonPanel { background: #F5F5F5; }"));
    auto *layout = new QVBoxLayout(panel);
    layout->addStretch();
    layout->addWidget(glyph(QStringLiteral("🚧"), 72, panel));
    auto *title = new QLabel(QStringLiteral("Tính năng đang phát triển"), panel);
    QFont font = title->font();
    font.setPixelSize(20);
    font.setBold(true);
    title->setFont(font);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto *sentence = new QLabel(QStringLiteral("Tính năng \"") + feature
            + QStringLiteral("\" đang được phát triển và sẽ sớm được ra mắt."),
        panel);
    sentence->setObjectName(QStringLiteral("comingSoonText"));
    sentence->setAlignment(Qt::AlignCenter);
    sentence->setWordWrap(true);
    sentence->setStyleSheet(QStringLiteral("color: #757575;"));
    layout->addWidget(sentence);
    layout->addStretch();
    return panel;
}

void HSPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The sidebar takes 15 percent of the page width in integer arithmetic: 1200 gives 180, while
    // 5 gives 75 / 100 = 0, which qMax raises to 1. It is set before refresh, which crops the
    // picture to the sidebar's width.
    m_sidebar->setFixedWidth(qMax(1, event->size().width() * 15 / 100));
    refresh();
}

// Redraws what depends on the page's state: video or picture, user name, time text, menu highlight
// and the progress text. It can be called repeatedly, and a change to m_username, m_routeKey,
// m_videoReady or m_status becomes visible only through it.
void HSPage::refresh()
{
    m_video->setVisible(m_videoReady);
    m_picture->setVisible(!m_videoReady);
    if (!m_videoReady) {
        const QPixmap picture(QString::fromLatin1(PictureAsset));
        const QSize box(qMax(1, m_sidebar->width()), 120);
        if (!picture.isNull()) {
            QPixmap cropped(box);
            cropped.fill(Qt::transparent);
            QPainter p(&cropped);
            // Scales the picture to cover the box and centres it, so the overflow is cut evenly.
            // With a 180 by 120 box and a 400 by 200 picture the scaled size is 240 by 120, and it
            // is drawn at x = (180 - 240) / 2 = -30, losing 30 pixels on each side.
            const QSize scaled = picture.size().scaled(box, Qt::KeepAspectRatioByExpanding);
            p.drawPixmap(QRect(QPoint((box.width() - scaled.width()) / 2, (box.height() - scaled.height()) / 2), scaled),
                picture);
            m_picture->setPixmap(cropped);
        }
    }
    m_nameLabel->setText(m_username);
    const QDateTime now = vx::Clock::current().now();
    m_syncedAt->setText(QStringLiteral("Đồng bộ lúc ") + now.toString(QStringLiteral("HH:mm")) + QLatin1Char('\n')
        + now.toString(QStringLiteral("dd/MM/yyyy")));
    for (QPushButton *button : std::as_const(m_menuButtons)) {
        // A route key without a menu entry, such as "scan", matches no button and leaves the whole
        // menu unhighlighted.
        const bool on = button->property("routeKey").toString() == m_routeKey;
        button->setStyleSheet(on ? QStringLiteral("QPushButton { background: #E3F2FD; border: 1px solid #64B5F6;"
                                                  " border-radius: 8px; text-align: left; }")
                                 : QStringLiteral("QPushButton { background: transparent; border: 1px solid transparent;"
                                                  " border-radius: 8px; text-align: left; }"
                                                  "QPushButton:hover { background: #EEF3F8; }"));
        if (auto *title = button->findChild<vx::ui::ElidedLabel *>(QStringLiteral("menuTitle"))) {
            QFont font = title->font();
            font.setBold(on);
            font.setPixelSize(13);
            title->setFont(font);
            title->setStyleSheet(on ? QStringLiteral("color: #0D47A1;") : QStringLiteral("color: #263238;"));
        }
    }
    // Mirrors m_status into the progress dialog, which is how the text given to setStatus during a
    // run reaches the user.
    if (m_progressStatus)
        m_progressStatus->setText(m_status);
}

// ---------------------------------------------------------------- routes

void HSPage::showInPane(const QString &kind, const std::function<QWidget *()> &make)
{
    m_pane->show(kind, make);
}

// Turns a route key into a factory and a kind, then lets the pane decide whether to build.
// Choosing the entry already open therefore creates nothing. An unknown key shows the blank panel.
void HSPage::navigateToScreen(const QString &routeKey)
{
    m_routeKey = routeKey;
    // Copied into the factories, so a screen receives the name held at the time of the click.
    const QString user = m_username;
    QString kind;
    std::function<QWidget *()> make;
    if (routeKey == QLatin1String("donhang")) {
        make = [] { return new HSDonHangScreen; };
        kind = QStringLiteral("HSDonHangScreen");
    } else if (routeKey == QLatin1String("tonghop")) {
        make = [user] { return new HSDonHangDailyScreen(user); };
        kind = QStringLiteral("HSDonHangDailyScreen");
    } else if (routeKey == QLatin1String("tonkho")) {
        make = [] { return new HSDSHangScreen; };
        kind = QStringLiteral("HSDSHangScreen");
    } else if (routeKey == QLatin1String("xuatnhap")) {
        make = [user] { return new HSKhoScreen(user); };
        kind = QStringLiteral("HSKhoScreen");
    } else if (routeKey == QLatin1String("tracuu")) {
        make = [] { return new vx::warehouse::HSKho2Screen; };
        kind = QStringLiteral("HSKho2Screen");
    } else if (routeKey == QLatin1String("xnk")) {
        make = [user] { return new HSDonHangXNKDailyScreen(user); };
        kind = QStringLiteral("HSDonHangXNKDailyScreen");
    } else if (routeKey == QLatin1String("dutru") || routeKey == QLatin1String("chiso")) {
        const QString feature = routeKey == QLatin1String("dutru") ? QStringLiteral("Dự trù mặt hàng")
                                                                   : QStringLiteral("Chỉ số tháng của tôi");
        make = [this, feature] { return comingSoonPanel(feature); };
        // The feature name is part of the kind. With a common kind, going from one unfinished
        // feature to another would leave the first one's text in the pane.
        kind = QStringLiteral("comingSoon:") + feature;
    } else if (routeKey == QLatin1String("stat")) {
        make = [] { return new HSStatScreen; };
        kind = QStringLiteral("HSStatScreen");
    } else if (routeKey == QLatin1String("baocaocongviec")) {
        make = [] { return new ProjectManagement2; };
        kind = QStringLiteral("ProjectManagement2");
    } else if (routeKey == QLatin1String("dskhachhang")) {
        make = [] { return new HSKhachHangScreen; };
        kind = QStringLiteral("HSKhachHangScreen");
    } else {
        make = [this] { return blankPanel(); };
        kind = QStringLiteral("blank");
    }
    showInPane(kind, make);
    refresh();
}

void HSPage::openScan()
{
    // This key belongs to no menu entry, so opening the scan screen clears the highlight.
    m_routeKey = QStringLiteral("scan");
    const QString user = m_username;
    showInPane(QStringLiteral("HSScanScreen"), [user] { return new HSScanScreen(user); });
    refresh();
}

// ---------------------------------------------------------------- runs

void HSPage::setStatus(const Self &self, const QString &text)
{
    // The page may have been destroyed while a run was waiting. Testing here lets the runs report
    // each step without checking for themselves.
    if (!self)
        return;
    self->m_status = text;
    self->refresh();
}

void HSPage::notify(const Self &self, const QString &text, const QColor &colour, int ms)
{
    if (!self)
        return;
    // The message is dropped when the page stands on no navigator.
    if (vx::Navigator *nav = vx::Navigator::of(self))
        nav->showSnackBar(text, colour, ms);
}

// Opens the progress dialog and returns its handle, which the run keeps and passes to
// closeProgress. A null handle means nothing was opened, and closeProgress accepts it.
vx::RouteHandle HSPage::openProgress(const Self &self)
{
    if (!self)
        return {};
    vx::Navigator *nav = vx::Navigator::of(self);
    // A hub already closed (its deletion still pending) goes on with its
    // downloads but shows nothing more.
    if (!nav || nav->routeOf(self).isNull())
        return {};
    auto *dialog = new vx::ui::BarrierDialog(self);
    dialog->setObjectName(QStringLiteral("syncProgressDialog"));
    // The user can't close it; the run does when it ends, or the page's destructor.
    dialog->setDismissible(false);
    dialog->setMinimumWidth(360);
    auto *layout = new QVBoxLayout(dialog);
    auto *title = new QLabel(QStringLiteral("🧡 Đang đồng bộ dữ liệu"), dialog);
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    font.setPixelSize(18);
    font.setBold(true);
    title->setFont(font);
    layout->addWidget(title);
    auto *bar = new QProgressBar(dialog);
    // A range of 0 to 0 makes QProgressBar show a busy animation, since the runs report no
    // percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    layout->addWidget(bar);
    auto *status = vx::ui::plainLabel(self->m_status, dialog);
    status->setObjectName(QStringLiteral("syncProgressStatus"));
    status->setAlignment(Qt::AlignCenter);
    status->setWordWrap(true);
    layout->addWidget(status);
    // These members describe the most recently opened dialog; an earlier run still holds its own
    // handle.
    self->m_progressStatus = status;
    self->m_progressNav = nav;
    self->m_progress = nav->showDialog(dialog);
    return self->m_progress;
}

void HSPage::closeProgress(const Self &self, vx::RouteHandle &route)
{
    // Closed by its own handle, once: whatever else has opened over it stays.
    if (route.isNull() || !self)
        return;
    if (self->m_progressNav)
        self->m_progressNav->close(route);
    // Cleared only when it still names this route. If run A opened its dialog and run B then
    // opened another, m_progress names B's; when A ends, its own dialog closes and B's handle
    // stays.
    if (self->m_progress == route)
        self->m_progress = {};
    route = {};
}

// These members are not coroutines themselves. They pass a guarded pointer and a copy of the user
// name to static ones, so no coroutine frame holds a raw this or a reference into a page that may
// be deleted during a wait.
QCoro::Task<> HSPage::checkVersionAndSyncData() { return ordersGroup(Self(this), m_username); }
QCoro::Task<> HSPage::checkVersionAndSyncKhoData() { return warehouseGroup(Self(this)); }
QCoro::Task<> HSPage::syncKhuVucKhoChiTietData() { return mapDetails(Self(this)); }
QCoro::Task<> HSPage::checkAndPerformDailySync() { return dailyCheck(Self(this), m_username); }
QCoro::Task<> HSPage::syncDonHangAndChiTietOnEnter() { return onEnter(Self(this), m_username); }
QCoro::Task<> HSPage::checkForUpdates() { return updateCheck(Self(this)); }

QCoro::Task<> HSPage::ordersGroup(Self self, QString user)
{
    vx::RouteHandle progress = openProgress(self);
    // The exception is kept rather than handled in the catch block, so that success and failure
    // share one place that closes the dialog before any message appears.
    std::exception_ptr failure;
    QDateTime finished;
    try {
        setStatus(self, QStringLiteral("Đang kiểm tra cập nhật..."));
        // Returns only when an update dialog, if one was shown, has closed, so the order sync does
        // not start under it. updateCheck catches its own errors, so a failed version look-up does
        // not stop the sync.
        co_await updateCheck(self);
        setStatus(self, QStringLiteral("Đang đồng bộ đơn hàng..."));
        co_await vx::hotel::syncDonHang(user);
        setStatus(self, QStringLiteral("Đang đồng bộ chi tiết đơn..."));
        co_await vx::hotel::syncChiTietDon(user);
        // One moment serves both the stored stamps and the success message. The stamps are written
        // after both syncs have returned: if the details fail, the orders' stamp stays at its old
        // value too.
        finished = vx::Clock::current().now();
        const QString stamp = vx::hotel::stampText(finished);
        vx::prefs::setString(QString::fromLatin1(vx::hotel::stamp::DonHang), stamp);
        vx::prefs::setString(QString::fromLatin1(vx::hotel::stamp::ChiTietDon), stamp);
    } catch (...) {
        failure = std::current_exception();
    }
    closeProgress(self, progress);
    if (failure) {
        const QString text = vx::describeError(failure);
        qCWarning(lcHotelHub).noquote() << "Error in checkVersionAndSyncData: " + text;
        setStatus(self, QStringLiteral("Lỗi đồng bộ: ") + text);
        notify(self, QStringLiteral("Lỗi đồng bộ: ") + text, Failure, 3000);
        co_return;
    }
    setStatus(self, QStringLiteral("Đồng bộ thành công lúc ") + hhmm(finished));
    notify(self, QStringLiteral("Đồng bộ thành công"), Success, 2000);
}

// Runs the seven warehouse syncs one after another, each announced by its status text. The first
// exception skips the rest.
QCoro::Task<> HSPage::warehouseGroup(Self self)
{
    vx::RouteHandle progress = openProgress(self);
    std::exception_ptr failure;
    QDateTime finished;
    try {
        setStatus(self, QStringLiteral("Đang đồng bộ danh sách hàng..."));
        co_await vx::hotel::syncDSHang();
        setStatus(self, QStringLiteral("Đang đồng bộ giao dịch kho..."));
        co_await vx::hotel::syncGiaoDichKho();
        setStatus(self, QStringLiteral("Đang đồng bộ giao hàng..."));
        co_await vx::hotel::syncGiaoHang();
        setStatus(self, QStringLiteral("Đang đồng bộ kho..."));
        co_await vx::hotel::syncKho();
        setStatus(self, QStringLiteral("Đang đồng bộ khu vực kho..."));
        co_await vx::hotel::syncKhuVucKho();
        setStatus(self, QStringLiteral("Đang đồng bộ lô hàng..."));
        co_await vx::hotel::syncLoHang();
        setStatus(self, QStringLiteral("Đang đồng bộ tồn kho..."));
        co_await vx::hotel::syncTonKho();
        finished = vx::Clock::current().now();
        const QString stamp = vx::hotel::stampText(finished);
        namespace s = vx::hotel::stamp;
        // All seven tables get the same stamp, and only after the last sync. If the fourth throws,
        // the first three have already run but their stamps stay unchanged.
        for (const char *key : {s::DSHang, s::GiaoDichKho, s::GiaoHang, s::Kho, s::KhuVucKho, s::LoHang, s::TonKho})
            vx::prefs::setString(QString::fromLatin1(key), stamp);
    } catch (...) {
        failure = std::current_exception();
    }
    closeProgress(self, progress);
    if (failure) {
        const QString text = vx::describeError(failure);
        qCWarning(lcHotelHub).noquote() << "Error in checkVersionAndSyncKhoData: " + text;
        setStatus(self, QStringLiteral("Lỗi đồng bộ: ") + text);
        notify(self, QStringLiteral("Lỗi đồng bộ: ") + text, Failure, 3000);
        co_return;
    }
    setStatus(self, QStringLiteral("Đồng bộ dữ liệu kho thành công lúc ") + hhmm(finished));
    notify(self, QStringLiteral("Đồng bộ dữ liệu kho thành công"), Success, 2000);
}

QCoro::Task<> HSPage::mapDetails(Self self)
{
    vx::RouteHandle progress = openProgress(self);
    setStatus(self, QStringLiteral("Đang đồng bộ chi tiết khu vực kho..."));
    std::exception_ptr failure;
    bool stored = false;
    QDateTime finished;
    try {
        // The result tells whether anything was stored. With false the stamp keeps its old value
        // and finished stays invalid, so the code below must leave before formatting it.
        stored = co_await vx::hotel::syncKhuVucKhoChiTiet();
        if (stored) {
            finished = vx::Clock::current().now();
            vx::prefs::setString(QString::fromLatin1(vx::hotel::stamp::KhuVucKhoChiTiet),
                vx::hotel::stampText(finished));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    closeProgress(self, progress);
    if (failure) {
        const QString text = vx::describeError(failure);
        qCWarning(lcHotelHub).noquote() << "Error syncing KhuVucKhoChiTiet data: " + text;
        notify(self, QStringLiteral("Lỗi đồng bộ chi tiết khu vực kho: ") + text, Failure, 3000);
        co_return;
    }
    if (!stored) {
        notify(self, QStringLiteral("Không có dữ liệu chi tiết khu vực kho mới"), Info, 2000);
        co_return;
    }
    setStatus(self, QStringLiteral("Đồng bộ chi tiết khu vực kho thành công lúc ") + hhmm(finished));
    notify(self, QStringLiteral("Đồng bộ chi tiết khu vực kho thành công"), Success, 2000);
}

QCoro::Task<> HSPage::dailyCheck(Self self, QString user)
{
    // Taken once, before the groups run. A run begun at 23:58 that ends after midnight stores the
    // day it began, so the next check runs the groups again for the new day.
    const QString today = vx::Clock::current().now().date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString key = QString::fromLatin1(vx::hotel::stamp::SyncDate);
    if (Registry::get<vx::platform::Preferences>().getString(key) == today)
        co_return;
    // One group after the other, so their progress dialogs do not overlap. Neither throws on a
    // failed sync, so the warehouse group still runs when the orders fail.
    co_await ordersGroup(self, user);
    co_await warehouseGroup(self);
    // Stored after the groups whatever they reported: each reports its own failure.
    try {
        vx::prefs::setString(key, today);
    } catch (...) {
        qCWarning(lcHotelHub).noquote()
            << "Error storing the sync date: " + vx::describeError(std::current_exception());
    }
}

// The quiet counterpart of ordersGroup, started each time the page opens whatever the daily check
// decides. It shows no progress dialog and writes no stamps, and a failure appears only in the
// status and the log.
QCoro::Task<> HSPage::onEnter(Self self, QString user)
{
    setStatus(self, QStringLiteral("Đang tải dữ liệu đơn hàng..."));
    std::exception_ptr failure;
    try {
        co_await vx::hotel::syncDonHang(user);
        co_await vx::hotel::syncChiTietDon(user);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        const QString text = vx::describeError(failure);
        qCWarning(lcHotelHub).noquote() << "Error syncing DonHang data on enter: " + text;
        setStatus(self, QStringLiteral("Lỗi tải dữ liệu: ") + text);
        co_return;
    }
    setStatus(self, QStringLiteral("Đã cập nhật dữ liệu đơn hàng"));
    notify(self, QStringLiteral("Đã cập nhật dữ liệu đơn hàng"), Success, 1000);
}

// ---------------------------------------------------------------- update check

namespace {

// "Cập nhật mới": optional (dismissible, with "Để sau") one build behind,
// compulsory two or more behind.
vx::ui::BarrierDialog *updateDialog(const vx::hotel::AppVersion &remote, const vx::hotel::AppVersion &local,
    qint64 behind, QWidget *parent, QPointer<HSPage> hub)
{
    auto *dialog = new vx::ui::BarrierDialog(parent);
    dialog->setObjectName(QStringLiteral("updateDialog"));
    // Expects behind to be at least 1, which updateCheck ensures. Local build 41 and remote 42
    // give 1: dismissible, with the later button. Remote 43 gives 2: neither, and the text says
    // the update is required.
    dialog->setDismissible(behind == 1);
    dialog->setMinimumWidth(380);
    auto *layout = new QVBoxLayout(dialog);
    auto *title = new QLabel(QStringLiteral("Cập nhật mới"), dialog);
    QFont font = title->font();
    font.setPixelSize(18);
    font.setBold(true);
    title->setFont(font);
    layout->addWidget(title);
    auto *text = vx::ui::plainLabel(QStringLiteral("Phiên bản mới (") + remote.toString() + QStringLiteral(") đã có sẵn.\n")
            + QStringLiteral("Phiên bản hiện tại: ") + local.toString() + QStringLiteral("\n\n")
            + (behind >= 2 ? QStringLiteral("Bạn cần cập nhật để tiếp tục sử dụng ứng dụng.")
                           : QStringLiteral("Bạn có muốn cập nhật ngay không?")),
        dialog);
    text->setObjectName(QStringLiteral("updateText"));
    text->setWordWrap(true);
    layout->addWidget(text);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    if (behind == 1) {
        auto *later = new QPushButton(QStringLiteral("Để sau"), dialog);
        later->setObjectName(QStringLiteral("laterButton"));
        QObject::connect(later, &QPushButton::clicked, dialog, &QDialog::accept);
        buttons->addWidget(later);
    }
    auto *now = new QPushButton(QStringLiteral("Cập nhật ngay"), dialog);
    now->setObjectName(QStringLiteral("updateNowButton"));
    // The hub is captured as a guarded pointer because the click may come after the page is gone.
    // With no launcher, no configured store address or an address that can't be opened, the click
    // does nothing.
    QObject::connect(now, &QPushButton::clicked, dialog, [dialog, behind, hub] {
        auto launcher = Registry::find<vx::platform::UrlLauncher>();
        const QUrl store(vx::Settings::current().text(QString::fromLatin1(vx::hotel::StorePageSetting)));
        if (!launcher || store.isEmpty() || !launcher->canLaunch(store))
            return;
        launcher->launch(store, vx::platform::UrlLauncher::Mode::ExternalApplication);
        // Only the optional dialog closes after the store has been opened; the compulsory one
        // stays up.
        if (behind == 1 && hub)
            dialog->accept();
    });
    buttons->addWidget(now);
    layout->addLayout(buttons);
    return dialog;
}

} // namespace

// Compares the installed build with the published one and waits for the user's answer when the
// published one is newer. Errors are only logged, so callers can await it without a try block.
QCoro::Task<> HSPage::updateCheck(Self self)
{
    try {
        const vx::hotel::AppVersion local = vx::hotel::installedVersion();
        const std::optional<vx::hotel::AppVersion> remote = co_await vx::hotel::fetchPublishedVersion();
        if (!remote)
            co_return;
        // Only the build numbers decide. An equal or older published build gives zero or less and
        // ends here. The page is tested again because it may have closed during the fetch.
        const qint64 behind = remote->build - local.build;
        if (behind <= 0 || !self)
            co_return;
        vx::Navigator *nav = vx::Navigator::of(self);
        if (!nav)
            co_return;
        const vx::RouteHandle route = nav->showDialog(updateDialog(*remote, local, behind, self, self));
        QPointer<vx::Navigator> guard(nav);
        // Waits until the dialog's route ends, which is what holds back ordersGroup while the
        // dialog is open.
        co_await nav->result(route);
    } catch (...) {
        qCWarning(lcHotelHub).noquote()
            << "Error checking for updates: " + vx::describeError(std::current_exception());
    }
}
