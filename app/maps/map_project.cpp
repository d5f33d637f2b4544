/*
 * Shows the stored site maps as expandable cards and downloads the map tables when the last
 * completed download was not today. A tap on a map or floor and a step of the download both lead
 * to reload(), which reads the map list and rebuilds the cards from m_expanded and
 * m_expandedFloors. An open card then reads its floors, and an open floor its zones, in coroutines
 * of their own that fill a layout already on screen. Since the screen or a card can vanish during
 * a wait, these coroutines check their QPointers before they touch a widget again.
 */
#include "maps/map_project.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

#include "core/clock.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "core/prefs.h"
#include "data/db_helper.h"
#include "maps/map_floor.h"
#include "maps/map_geometry.h"
#include "maps/map_report.h"
#include "maps/map_sync.h"
#include "maps/map_widgets.h"
#include "maps/maps_async.h"
#include "maps/maps_log.h"
#include "platform/preferences.h"
#include "ui/page_header.h"
#include "ui/remote_image.h"
#include "ui/plain_label.h"

namespace vx::maps {
namespace {

const QString NoMapName = QStringLiteral("Bản đồ");

// Both parts are escaped because the label renders rich text: a name such as "A<B" would otherwise
// be read as the start of a tag. One arg() call fills in both values, so a "%2" inside the first
// is not replaced by the second.
QLabel *infoLine(const QString &glyph, const QString &text, QWidget *parent)
{
    auto *label = vx::ui::plainLabel(QStringLiteral("<span style='color:#9e9e9e'>%1</span>&nbsp;&nbsp;%2")
                                 .arg(glyph.toHtmlEscaped(), text.toHtmlEscaped()), parent);
    label->setTextFormat(Qt::RichText);
    QFont f = label->font();
    f.setPixelSize(14);
    label->setFont(f);
    return label;
}

} // namespace
} // namespace vx::maps

MapProjectScreen::MapProjectScreen(QString username, QWidget *parent)
    : QWidget(parent)
    , m_username(std::move(username))
{
    setObjectName(QStringLiteral("MapProjectScreen"));
    QBoxLayout *body = nullptr;
    auto *header = vx::ui::addPageHeader(this, QStringLiteral("Bản đồ dự án"), &body);
    m_syncButton
        = header->addAction(vx::maps::syncIcon(false), QStringLiteral("Đồng bộ dữ liệu bản đồ"));
    m_syncButton->setObjectName(QStringLiteral("syncButton"));
    connect(m_syncButton, &QToolButton::clicked, this, [this] { vx::maps::detach(syncData()); });

    m_statusLabel = vx::ui::plainLabel({}, this);
    m_statusLabel->setObjectName(QStringLiteral("statusText"));
    QFont italic = m_statusLabel->font();
    italic.setItalic(true);
    italic.setPixelSize(14);
    m_statusLabel->setFont(italic);
    m_statusLabel->setContentsMargins(16, 8, 16, 0);
    m_statusLabel->hide();
    body->addWidget(m_statusLabel);

    // While the list is read again its cards stay; this thin bar above them
    // shows the read (its slot keeps its height, so the cards do not jump).
    m_rereadBar = vx::maps::busyBar(this);
    m_rereadBar->setObjectName(QStringLiteral("listRereadIndicator"));
    QSizePolicy keep = m_rereadBar->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_rereadBar->setSizePolicy(keep);
    m_rereadBar->setFixedHeight(4);
    m_rereadBar->hide();
    body->addWidget(m_rereadBar);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_listHolder = new QWidget(scroll);
    m_list = new QVBoxLayout(m_listHolder);
    m_list->setContentsMargins(16, 16, 16, 16);
    m_list->setSpacing(12);
    scroll->setWidget(m_listHolder);
    body->addWidget(scroll, 1);

    // A QCoro task runs at once up to its first real wait, so both calls need the label, the bar
    // and m_list built above. The read comes first so that stored maps can appear while a download
    // is still going on.
    vx::maps::detach(reload());
    vx::maps::detach(checkAndSync());
}

void MapProjectScreen::setStatus(const QString &text)
{
    m_status = text;
    m_statusLabel->setText(text);
    m_statusLabel->setVisible(!text.isEmpty());
}

// Changes the flag, the button and its icon together. The flag is what syncData() tests to refuse
// a second run; the disabled button stops clicks, but not the call from checkAndSync().
void MapProjectScreen::setSyncing(bool syncing)
{
    m_syncing = syncing;
    m_syncButton->setEnabled(!syncing);
    m_syncButton->setIcon(vx::maps::syncIcon(syncing));
}

QCoro::Task<> MapProjectScreen::checkAndSync()
{
    QString last;
    try {
        // A missing key and a read that throws both leave the text empty. Empty text cannot equal
        // today's date, so both cases lead to a download.
        last = vx::prefs::store()
                   .getString(QString::fromLatin1(vx::maps::LastMapSyncDateKey))
                   .value_or(QString());
    } catch (const std::exception &) {
        qCInfo(lcMaps).noquote() << QStringLiteral("Error reading last map sync date: ")
                + vx::describeError(std::current_exception());
    }
    // Must have the same format that syncData() stores, because the two dates are compared as
    // text.
    const QString today = vx::Clock::current().now().date().toString(QStringLiteral("yyyy-MM-dd"));
    if (last != today)
        co_await syncData();
}

// Runs one download and shows its steps in the status line. The flag is set before the first
// co_await, so a second call made during the wait finds it and returns.
QCoro::Task<> MapProjectScreen::syncData()
{
    if (m_syncing)
        co_return;
    QPointer<MapProjectScreen> self(this);
    setSyncing(true);
    setStatus(QStringLiteral("Đang đồng bộ dữ liệu..."));
    const QString username = m_username;
    bool completed = false;
    QString failure;
    try {
        // Called by the download with a text to show. The list is read again at that point too, so
        // tables already written show up before the download is complete. It holds a QPointer
        // because the download can outlive the screen; false means that the screen is gone.
        std::function<bool(const QString &)> status = [self](const QString &text) {
            if (!self)
                return false;
            self->setStatus(text);
            vx::maps::detach(self->reload());
            return true;
        };
        completed = co_await vx::maps::runMapDownload(username, std::move(status));
        // The date is stored before the check for a closed screen, so a download that completes
        // after the user has left still counts for today. One that throws or returns false leaves
        // the old date, and the next checkAndSync() tries again.
        if (completed)
            vx::prefs::setString(QString::fromLatin1(vx::maps::LastMapSyncDateKey),
                vx::Clock::current().now().date().toString(QStringLiteral("yyyy-MM-dd")));
    } catch (const std::exception &) {
        failure = vx::describeError(std::current_exception());
        qCInfo(lcMaps).noquote() << QStringLiteral("Error syncing map data: ") + failure;
    }
    if (!self)
        co_return;
    vx::Navigator *nav = vx::Navigator::of(this);
    if (!failure.isEmpty()) {
        setStatus(QStringLiteral("Lỗi đồng bộ: ") + failure);
        if (nav)
            nav->showSnackBar(
                QStringLiteral("Lỗi đồng bộ dữ liệu: ") + failure, QColor(0xE5, 0x39, 0x35));
    } else if (completed) {
        setStatus(QStringLiteral("Đồng bộ hoàn tất"));
        if (nav)
            nav->showSnackBar(
                QStringLiteral("Đồng bộ dữ liệu bản đồ thành công"), QColor(0x43, 0xA0, 0x47));
    }
    setSyncing(false);
    co_await reload();
}

QCoro::Task<> MapProjectScreen::reload()
{
    QPointer<MapProjectScreen> self(this);
    // Number of this read. If read 5 is still waiting when read 6 starts, it comes back to find
    // m_generation at 6 and returns without touching the list or the flags, which are left to read
    // 6. Otherwise a slow old result could overwrite a newer one.
    const quint64 generation = ++m_generation;
    m_readingList = true;
    // The count is 0 at first and after an error or an empty result, when there are no cards worth
    // keeping, so a busy ring takes the list's place.
    if (m_cardCount == 0) {
        vx::maps::clearLayout(m_list);
        auto *ring = vx::maps::busyBar(m_listHolder);
        ring->setObjectName(QStringLiteral("listBusyIndicator"));
        ring->setMaximumWidth(240);
        m_list->addStretch(1);
        m_list->addWidget(ring, 0, Qt::AlignHCenter);
        m_list->addStretch(1);
    } else {
        m_rereadBar->show();
    }
    QList<vx::data::MapListModel> maps;
    QString error;
    try {
        maps = co_await vx::data::DBHelper::instance().getAllMapLists();
    } catch (const std::exception &) {
        error = vx::describeError(std::current_exception());
    }
    if (!self || generation != m_generation)
        co_return;
    m_readingList = false;
    m_rereadBar->hide();
    vx::maps::clearLayout(m_list);
    // Reset here so that the error and empty branches leave it at 0; the last branch sets it
    // again.
    m_cardCount = 0;
    if (!error.isEmpty()) {
        m_list->addWidget(vx::maps::centredText(QStringLiteral("Lỗi: ") + error, m_listHolder));
    } else if (maps.isEmpty()) {
        m_list->addWidget(
            vx::maps::centredText(QStringLiteral("Không có dữ liệu bản đồ"), m_listHolder), 1);
    } else {
        for (const vx::data::MapListModel &map : maps)
            m_list->addWidget(buildCard(map));
        m_cardCount = int(maps.size());
        m_list->addStretch(1);
    }
    Q_EMIT reloaded();
}

// One map is open at a time: another UID replaces the open one, the same UID closes it. The change
// shows when reload() has rebuilt the cards.
void MapProjectScreen::toggleMap(const QString &mapUID)
{
    if (m_expanded == mapUID)
        m_expanded.reset();
    else
        m_expanded = mapUID;
    vx::maps::detach(reload());
}

// remove() returns true when the floor was in the set, so one call both tests for an open floor
// and closes it. The set is kept when the map is closed, so its floors are open again when the map
// is.
void MapProjectScreen::toggleFloor(const QString &floorUID)
{
    if (!m_expandedFloors.remove(floorUID))
        m_expandedFloors.insert(floorUID);
    vx::maps::detach(reload());
}

QWidget *MapProjectScreen::buildCard(const vx::data::MapListModel &map)
{
    const QString uid = map.mapUID.value_or(QString());
    // A map without a UID passes the empty text to toggleMap() but does not open, because
    // map.mapUID has to hold a value here.
    const bool expanded = m_expanded && map.mapUID && *m_expanded == uid;
    auto *card = new QFrame(m_listHolder);
    card->setObjectName(QStringLiteral("mapCard"));
    card->setProperty("mapUID", uid);
    card->setStyleSheet(
        QStringLiteral("#mapCard{background:white;border:1px solid #e0e0e0;border-radius:8px;}"));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(6);

    auto *head = new vx::maps::ClickableRow(card);
    head->setObjectName(QStringLiteral("mapCardHeader"));
    auto *headLayout = new QHBoxLayout(head);
    headLayout->setContentsMargins(0, 0, 0, 0);
    auto *titles = new QVBoxLayout;
    auto *title = vx::ui::plainLabel(map.tenBanDo.value_or(QStringLiteral("Không có tên")), head);
    title->setObjectName(QStringLiteral("mapTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPixelSize(17);
    title->setFont(bold);
    auto *subtitle = vx::ui::plainLabel(map.boPhan.value_or(QStringLiteral("Không có bộ phận")), head);
    QFont small = subtitle->font();
    small.setPixelSize(14);
    subtitle->setFont(small);
    subtitle->setStyleSheet(QStringLiteral("color:#616161"));
    titles->addWidget(title);
    titles->addWidget(subtitle);
    headLayout->addLayout(titles, 1);
    auto *arrow = vx::ui::plainLabel(expanded ? QStringLiteral("▲") : QStringLiteral("▼"), head);
    arrow->setObjectName(QStringLiteral("arrow"));
    headLayout->addWidget(arrow);
    connect(head, &vx::maps::ClickableRow::clicked, this, [this, uid] { toggleMap(uid); });
    layout->addWidget(head);

    layout->addWidget(vx::maps::infoLine(QStringLiteral("☺"),
        QStringLiteral("Người tạo: ")
            + map.nguoiDung.value_or(QStringLiteral("Không có thông tin")),
        card));
    auto *sizeLine = vx::maps::infoLine(QStringLiteral("↔"),
        QStringLiteral("Kích thước: ") + vx::maps::sizeText(map.chieuDaiMet)
            + QStringLiteral("m × ") + vx::maps::sizeText(map.chieuCaoMet) + QStringLiteral("m"),
        card);
    sizeLine->setObjectName(QStringLiteral("sizeLine"));
    layout->addWidget(sizeLine);
    layout->addWidget(vx::maps::infoLine(QStringLiteral("#"),
        QStringLiteral("Mã: ") + map.mapUID.value_or(QStringLiteral("Không có mã")), card));

    // A null or empty address gets no picture area. A text that does not start with "http" gets a
    // placeholder of the same height and object name, and no load is started.
    if (map.hinhAnhBanDo && !map.hinhAnhBanDo->isEmpty()) {
        if (map.hinhAnhBanDo->startsWith(QLatin1String("http"))) {
            auto *image = new vx::ui::RemoteImageView(card);
            image->setObjectName(QStringLiteral("mapImage"));
            image->setFixedHeight(180);
            image->setFit(vx::ui::RemoteImageView::Fit::Contain);
            image->setAddress(*map.hinhAnhBanDo);
            layout->addWidget(image);
        } else {
            auto *none = vx::ui::plainLabel(QStringLiteral("Không thể hiển thị hình ảnh"), card);
            none->setObjectName(QStringLiteral("mapImage"));
            none->setAlignment(Qt::AlignCenter);
            none->setFixedHeight(180);
            layout->addWidget(none);
        }
    }

    if (expanded) {
        auto *line = new QFrame(card);
        line->setFrameShape(QFrame::HLine);
        line->setStyleSheet(QStringLiteral("color:#e0e0e0"));
        layout->addWidget(line);
        auto *buttons = new QHBoxLayout;
        auto *report = new QPushButton(QStringLiteral("📊  Xem báo cáo"), card);
        report->setObjectName(QStringLiteral("reportButton"));
        report->setStyleSheet(QStringLiteral(
            "QPushButton{background:#1e88e5;color:white;border-radius:4px;padding:8px 12px;}"));
        auto *edit = new QPushButton(QStringLiteral("✎  Sửa bản đồ"), card);
        edit->setObjectName(QStringLiteral("editButton"));
        edit->setStyleSheet(QStringLiteral(
            "QPushButton{background:#e53935;color:white;border-radius:4px;padding:8px 12px;}"));
        // Both handlers keep a copy of the map, since the list that the reference points into ends
        // with reload().
        connect(report, &QPushButton::clicked, this, [this, map] { openReport(map); });
        connect(edit, &QPushButton::clicked, this, [this, map] { openEditor(map); });
        buttons->addWidget(report);
        buttons->addWidget(edit);
        layout->addLayout(buttons);
        auto *heading = vx::ui::plainLabel(QStringLiteral("Danh sách tầng:"), card);
        QFont hb = heading->font();
        hb.setBold(true);
        hb.setPixelSize(15);
        heading->setFont(hb);
        layout->addWidget(heading);
        auto *floors = new QVBoxLayout;
        floors->setObjectName(QStringLiteral("floorList"));
        layout->addLayout(floors);
        floors->addWidget(vx::maps::busyBar(card));
        vx::maps::detach(fillFloorList(floors, uid));
    }
    return card;
}

// Parameters are taken by value because a coroutine copies those into its frame, while a reference
// to the caller's text would dangle after the first wait. A reload() can delete the card during
// the read; `into` is null then and the result is dropped.
QCoro::Task<> MapProjectScreen::fillFloorList(QPointer<QVBoxLayout> into, QString mapUID)
{
    QPointer<MapProjectScreen> self(this);
    QList<vx::data::MapFloorModel> floors;
    QString error;
    try {
        floors = co_await vx::data::DBHelper::instance().getMapFloorsByMapUID(mapUID);
    } catch (const std::exception &) {
        error = vx::describeError(std::current_exception());
    }
    if (!self || !into)
        co_return;
    // A nested layout has no widget of its own; parentWidget() gives the card it lies in, which
    // becomes the parent of the new rows.
    QWidget *owner = into->parentWidget();
    vx::maps::clearLayout(into);
    if (!error.isEmpty()) {
        into->addWidget(vx::ui::plainLabel(QStringLiteral("Lỗi tải dữ liệu tầng: ") + error, owner));
        co_return;
    }
    if (floors.isEmpty()) {
        into->addWidget(vx::ui::plainLabel(QStringLiteral("Không có tầng nào"), owner));
        co_return;
    }
    for (const vx::data::MapFloorModel &floor : floors) {
        const QString floorUID = floor.floorUID.value_or(QString());
        // A floor without a UID stays closed, even after a tap has put the empty text into the
        // set.
        const bool open = floor.floorUID && m_expandedFloors.contains(floorUID);
        auto *row = new vx::maps::ClickableRow(owner);
        row->setObjectName(QStringLiteral("floorRow"));
        row->setProperty("floorUID", floorUID);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(8, 4, 8, 4);
        auto *texts = new QVBoxLayout;
        auto *name = vx::ui::plainLabel(floor.tenTang.value_or(QStringLiteral("Tầng không tên")), row);
        auto *sizes = vx::ui::plainLabel(vx::maps::sizeText(floor.chieuDaiMet) + QStringLiteral("m x ")
                + vx::maps::sizeText(floor.chieuCaoMet) + QStringLiteral("m"), row);
        sizes->setObjectName(QStringLiteral("floorSize"));
        sizes->setStyleSheet(QStringLiteral("color:#616161"));
        texts->addWidget(name);
        texts->addWidget(sizes);
        rowLayout->addLayout(texts, 1);
        rowLayout->addWidget(vx::ui::plainLabel(open ? QStringLiteral("▲") : QStringLiteral("▼"), row));
        connect(row, &vx::maps::ClickableRow::clicked, this,
            [this, floorUID] { toggleFloor(floorUID); });
        into->addWidget(row);
        if (open) {
            auto *zones = new QVBoxLayout;
            zones->setContentsMargins(24, 0, 0, 0);
            zones->setObjectName(QStringLiteral("zoneList"));
            into->addLayout(zones);
            zones->addWidget(vx::maps::busyBar(owner));
            // Not waited for: the loop goes on to the next floor, and the zone lists fill in as
            // their reads finish.
            vx::maps::detach(fillZoneList(zones, floorUID));
        }
    }
}

// Same pattern as fillFloorList(), one level down: read, check that the screen and the layout
// still exist, then replace the busy bar by an error text, a note that there are no zones, or the
// rows. A failed read affects this floor's list alone.
QCoro::Task<> MapProjectScreen::fillZoneList(QPointer<QVBoxLayout> into, QString floorUID)
{
    QPointer<MapProjectScreen> self(this);
    QList<vx::data::MapZoneModel> zones;
    QString error;
    try {
        zones = co_await vx::data::DBHelper::instance().getMapZonesByFloorUID(floorUID);
    } catch (const std::exception &) {
        error = vx::describeError(std::current_exception());
    }
    if (!self || !into)
        co_return;
    QWidget *owner = into->parentWidget();
    vx::maps::clearLayout(into);
    if (!error.isEmpty()) {
        into->addWidget(vx::ui::plainLabel(QStringLiteral("Lỗi tải dữ liệu khu vực: ") + error, owner));
        co_return;
    }
    if (zones.isEmpty()) {
        into->addWidget(vx::ui::plainLabel(QStringLiteral("Không có khu vực nào"), owner));
        co_return;
    }
    for (const vx::data::MapZoneModel &zone : zones) {
        auto *row = new QWidget(owner);
        row->setObjectName(QStringLiteral("zoneRow"));
        auto *l = new QHBoxLayout(row);
        l->setContentsMargins(0, 2, 0, 2);
        // The colour goes through parseListColor(), not through the rule for the fills of the
        // editor and the report map, so the same stored text can give a different shade here.
        auto *dot = new vx::maps::ColorDot(vx::maps::parseListColor(zone.mauSac), 16, row);
        dot->setObjectName(QStringLiteral("zoneDot"));
        l->addWidget(dot);
        l->addWidget(
            vx::ui::plainLabel(zone.tenKhuVuc.value_or(QStringLiteral("Khu vực không tên")), row), 1);
        into->addWidget(row);
    }
}

// The screen is created after the navigator is found, so nothing is left over when there is none.
// A null UID goes on as the empty text.
void MapProjectScreen::openEditor(const vx::data::MapListModel &map)
{
    if (auto *nav = vx::Navigator::of(this))
        nav->push(new MapFloorScreen(
            map.mapUID.value_or(QString()), map.tenBanDo.value_or(vx::maps::NoMapName)));
}

void MapProjectScreen::openReport(const vx::data::MapListModel &map)
{
    if (auto *nav = vx::Navigator::of(this))
        nav->push(new MapReportScreen(
            map.mapUID.value_or(QString()), map.tenBanDo.value_or(vx::maps::NoMapName)));
}
