/*
 * Draws a site map floor by floor, with dots for positions wandering inside their zones, beside a
 * panel of four figures, and keeps the reports behind them up to date. Set-up reads the map, the
 * floors and the figures side by side; once the floors are known, the selected one's zones go to
 * the scene and preloadZones() fills m_dots, which two timers then move. A sync replaces the
 * stored reports and the checklist, after which refreshAfterSync() reads figures, zones and dots
 * again. State changes reach the widgets through redraw().
 */
#include "maps/map_report.h"

#include <QBoxLayout>
#include <QEasingCurve>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVariantAnimation>
#include <algorithm>
#include <chrono>

#include "core/clock.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "core/prefs.h"
#include "data/db_helper.h"
#include "data/table_lock.h"
#include "maps/map_geometry.h"
#include "maps/map_report_dialogs.h"
#include "maps/map_report_stats.h"
#include "maps/map_widgets.h"
#include "maps/maps_async.h"
#include "maps/maps_log.h"
#include "maps/pan_zoom_view.h"
#include "ui/page_header.h"
#include "ui/plain_label.h"

using vx::data::MapFloorModel;
using vx::data::MapZoneModel;
using vx::maps::detach;

namespace {

// A function-local static exists from the first call on, whatever order the program's globals are
// set up in. While it is empty, the constructor falls back to makeDotRandom().
std::function<std::unique_ptr<vx::maps::DotRandom>()> &reportRandomFactory()
{
    static std::function<std::unique_ptr<vx::maps::DotRandom>()> factory;
    return factory;
}

QString reportErrorText(const std::exception &e)
{
    if (const auto *own = dynamic_cast<const vx::Error *>(&e))
        return own->message();
    return QString::fromUtf8(e.what());
}

QString reportToday()
{
    return vx::Clock::current().now().date().toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// Affects screens created later, because the constructor asks the factory once and keeps the
// result. Passing an empty function brings back the default source.
void MapReportScreen::setDotRandomFactory(
    std::function<std::unique_ptr<vx::maps::DotRandom>()> factory)
{
    reportRandomFactory() = std::move(factory);
}

MapReportScreen::MapReportScreen(QString mapUID, QString tenBanDo, QWidget *parent)
    : QWidget(parent)
    , m_mapUID(std::move(mapUID))
    , m_tenBanDo(std::move(tenBanDo))
{
    using namespace vx::maps;
    setObjectName(QStringLiteral("MapReportScreen"));
    m_random = reportRandomFactory() ? reportRandomFactory()() : makeDotRandom();
    // The order matters: the panel's cards are added in this order, and redraw() matches card and
    // figure by index. The last text of an entry is the key by which loadHoverStats() picks the
    // query.
    m_hoverStats = {
        { QStringLiteral("Vị trí đã báo cáo/tổng"), QStringLiteral("📍"), QStringLiteral("0/0"),
            QColor(0x1E, 0x88, 0xE5), QStringLiteral("positionRatio") },
        { QStringLiteral("Người dùng báo cáo hôm nay"), QStringLiteral("👤"), QStringLiteral("0"),
            QColor(0xFB, 0x8C, 0x00), QStringLiteral("usersToday") },
        { QStringLiteral("Báo cáo máy móc"), QStringLiteral("🔧"), QStringLiteral("0"),
            QColor(0x8E, 0x24, 0xAA), QStringLiteral("machineReports") },
        { QStringLiteral("Giờ có báo cáo"), QStringLiteral("🕒"), QStringLiteral("0"),
            QColor(0x43, 0xA0, 0x47), QStringLiteral("reportHours") },
    };

    QBoxLayout *body = nullptr;
    auto *header = vx::ui::addPageHeader(this, QStringLiteral("Báo cáo: ") + m_tenBanDo, &body);
    header->setColors(QColor(0x2E, 0x7D, 0x32), Qt::white);
    // The bar's own colours, with the green gradient laid over its background.
    header->setStyleSheet(QStringLiteral(
        "#pageHeader { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #1B5E20, "
        "stop:1 #43A047); } #pageTitle { color: white; } QToolButton { color: white; border: none; "
        "}"));
    m_statsButton = header->addAction(
        glyphIcon(QStringLiteral("▮"), Qt::white), QStringLiteral("Ẩn thống kê"));
    m_statsButton->setObjectName(QStringLiteral("statsToggle"));
    m_syncButton
        = header->addAction(syncIcon(false), QStringLiteral("Đồng bộ dữ liệu báo cáo bản đồ"));
    m_syncButton->setObjectName(QStringLiteral("syncButton"));
    connect(m_statsButton, &QToolButton::clicked, this, [this] { setStatsShown(!m_statsShown); });
    connect(m_syncButton, &QToolButton::clicked, this, [this] { detach(syncMapReports()); });

    // Page 0 is the busy page and page 1 the content. redraw() selects them by number, and
    // likewise the map page of m_mapStack by index 1, so the order of the addWidget() calls has to
    // stay.
    m_body = new QStackedWidget(this);
    body->addWidget(m_body, 1);

    auto *busy = new QWidget(m_body);
    auto *bl = new QVBoxLayout(busy);
    bl->addStretch(1);
    bl->addWidget(busyBar(busy), 0, Qt::AlignHCenter);
    m_busyStatus = vx::ui::plainLabel({}, busy);
    m_busyStatus->setObjectName(QStringLiteral("busyStatus"));
    m_busyStatus->setAlignment(Qt::AlignCenter);
    bl->addWidget(m_busyStatus);
    bl->addStretch(1);
    m_body->addWidget(busy);

    auto *content = new QWidget(m_body);
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *left = new QWidget(content);
    auto *ll = new QVBoxLayout(left);
    ll->setContentsMargins(8, 6, 8, 0);
    ll->setSpacing(4);
    m_statusLine = vx::ui::plainLabel({}, left);
    m_statusLine->setObjectName(QStringLiteral("statusLine"));
    QFont italic = m_statusLine->font();
    italic.setItalic(true);
    italic.setPixelSize(12);
    m_statusLine->setFont(italic);
    m_statusLine->hide();
    ll->addWidget(m_statusLine);

    m_mapStack = new QStackedWidget(left);
    m_mapMessage = centredText(QString(), m_mapStack);
    m_mapMessage->setObjectName(QStringLiteral("mapMessage"));
    m_mapStack->addWidget(m_mapMessage);
    auto *mapPage = new QWidget(m_mapStack);
    auto *ml = new QVBoxLayout(mapPage);
    ml->setContentsMargins(0, 0, 0, 0);
    ml->setSpacing(6);
    m_mapTitle = vx::ui::plainLabel(m_tenBanDo + QStringLiteral(" / Chọn tầng để hiển thị:"), mapPage);
    m_mapTitle->setObjectName(QStringLiteral("mapTitle"));
    QFont titleFont = m_mapTitle->font();
    titleFont.setPixelSize(14);
    titleFont.setBold(true);
    m_mapTitle->setFont(titleFont);
    ml->addWidget(m_mapTitle);
    m_chips = new QWidget(mapPage);
    m_chips->setObjectName(QStringLiteral("floorChips"));
    new ReportChipFlow(m_chips);
    ml->addWidget(m_chips);
    auto *frame = new QWidget(mapPage);
    auto *fl = new QVBoxLayout(frame);
    fl->setContentsMargins(8, 8, 8, 8);
    m_view = new PanZoomView(frame);
    m_view->setObjectName(QStringLiteral("reportMapView"));
    // The scene gets the address of m_dots, not a copy. Changes to the dots therefore need no
    // hand-over, just the view update that redraw() ends with.
    m_scene = new ReportMapScene(&m_dots, this);
    m_view->setScene(m_scene);
    fl->addWidget(m_view);
    ml->addWidget(frame, 1);
    m_mapStack->addWidget(mapPage);
    ll->addWidget(m_mapStack, 1);
    row->addWidget(left, 1);

    m_panel = new MapReportStatsPanel(content);
    for (const HoverStat &s : m_hoverStats)
        m_panel->addCard(s.color, s.icon, s.title)->setValue(s.value);
    m_panel->setFixedWidth(200);
    row->addWidget(m_panel);
    m_body->addWidget(content);
    m_panelAnimation = new QVariantAnimation(this);
    m_panelAnimation->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_panelAnimation, &QVariantAnimation::valueChanged, this,
        [this](const QVariant &v) { m_panel->setFixedWidth(v.toInt()); });
    connect(m_panel, &MapReportStatsPanel::closeRequested, this, [this] { setStatsShown(false); });
    connect(m_panel, &MapReportStatsPanel::refreshRequested, this,
        [this] { detach(loadHoverStats()); });
    connect(m_panel, &MapReportStatsPanel::pulledDown, this, [this] {
        if (m_panel->isPulling())
            return;
        m_panel->setPulling(true);
        QPointer<MapReportScreen> self(this);
        // The lambda captures nothing and takes the screen as a parameter. The lambda object is
        // gone once this statement ends, so captures would dangle after the first wait, whereas
        // parameters are copied into the coroutine's frame. loadHoverStats() catches the failures
        // of its queries, so setPulling(false) is reached after an error too.
        detach([](QPointer<MapReportScreen> screen) -> QCoro::Task<> {
            co_await screen->loadHoverStats();
            if (screen)
                screen->m_panel->setPulling(false);
        }(self));
    });

    connect(m_scene, &ReportMapScene::zoneTapped, this,
        [this](const MapZoneModel &zone) { detach(showZoneInfo(zone)); });
    connect(m_scene, &ReportMapScene::dotTapped, this,
        [this](const QString &name) { detach(showPositionChecklist(name)); });

    m_stepTimer = new QTimer(this);
    m_retargetTimer = new QTimer(this);
    connect(m_stepTimer, &QTimer::timeout, this, [this] { stepDots(); });
    connect(m_retargetTimer, &QTimer::timeout, this, [this] { retargetDots(); });

    redraw();
    // Set-up runs once the caller has the screen (and tests have set their fakes).
    QTimer::singleShot(0, this, [this] { detach(setUp()); });
}

MapReportScreen::~MapReportScreen()
{
    stopDotMovement();
}

// The three loaders run side by side and are not waited for. The last sync time has to be in
// m_periods before the automatic check asks whether a download is due. m_setUpDone opens the same
// check to window activation after that, so an early activation cannot ask too soon.
QCoro::Task<> MapReportScreen::setUp()
{
    QPointer<MapReportScreen> self(this);
    detach(loadMapData());
    detach(loadFloorsThenDots());
    detach(loadHoverStats());
    m_lastSync = vx::maps::readLastSyncTime();
    m_periods.update(m_lastSync, vx::Clock::current().now());
    m_setUpDone = true;
    co_await checkAndPerformAutoSync();
}

bool MapReportScreen::event(QEvent *e)
{
    // A screen that comes back to the front checks the half-day rule again.
    if (e->type() == QEvent::WindowActivate && m_setUpDone)
        detach(checkAndPerformAutoSync());
    return QWidget::event(e);
}

// ---------------------------------------------------------------- state

void MapReportScreen::setStatus(const QString &text)
{
    // Since this method ends in redraw(), a flag that belongs to the new status, such as
    // m_loading, must be set before the call.
    m_status = text;
    Q_EMIT statusChanged(text);
    redraw();
}

void MapReportScreen::snack(const QString &text, bool error)
{
    if (auto *nav = vx::Navigator::of(this)) {
        if (error)
            nav->showSnackBar(text, QColor(0xE5, 0x39, 0x35));
        else
            nav->showSnackBar(text, QColor(0x43, 0xA0, 0x47));
    }
}

// A copy of the selected floor, or nothing when none is selected or its UID is not in the list.
// The first test also keeps a floor without a UID from matching an empty selection.
std::optional<MapFloorModel> MapReportScreen::currentFloor() const
{
    if (!m_selectedFloor)
        return std::nullopt;
    for (const MapFloorModel &f : m_floors)
        if (f.floorUID == m_selectedFloor)
            return f;
    return std::nullopt;
}

QString MapReportScreen::mapViewText() const
{
    return m_mapStack->currentWidget() == m_mapMessage ? m_mapMessage->text() : QString();
}

// Brings the widgets in line with the members and changes no state but the counter. A missing map
// is tested before missing floors, so its message wins when both are absent.
void MapReportScreen::redraw()
{
    ++m_redraws;
    m_body->setCurrentIndex(m_loading ? 0 : 1);
    m_busyStatus->setText(m_status);
    m_statusLine->setText(m_status);
    m_statusLine->setVisible(!m_status.isEmpty());
    if (!m_map) {
        m_mapMessage->setText(QStringLiteral("Không có dữ liệu bản đồ"));
        m_mapStack->setCurrentWidget(m_mapMessage);
    } else if (m_floors.isEmpty()) {
        m_mapMessage->setText(QStringLiteral("Không có tầng nào để hiển thị"));
        m_mapStack->setCurrentWidget(m_mapMessage);
    } else {
        m_mapStack->setCurrentIndex(1);
    }
    m_statsButton->setIcon(
        vx::maps::glyphIcon(m_statsShown ? QStringLiteral("▮") : QStringLiteral("▯"), Qt::white));
    m_statsButton->setToolTip(
        m_statsShown ? QStringLiteral("Ẩn thống kê") : QStringLiteral("Hiện thống kê"));
    m_syncButton->setEnabled(!m_syncing);
    m_syncButton->setIcon(vx::maps::syncIcon(m_syncing));
    const auto cards = m_panel->cards();
    for (int i = 0; i < cards.size() && i < m_hoverStats.size(); ++i)
        cards.at(i)->setValue(m_hoverStats.at(i).value);
    m_view->update();
}

void MapReportScreen::rebuildChips()
{
    auto *flow = m_chips->layout();
    vx::maps::clearLayout(flow);
    for (const MapFloorModel &floor : m_floors) {
        auto *chip = new QPushButton(floor.tenTang.value_or(QStringLiteral("Không tên")), m_chips);
        chip->setObjectName(QStringLiteral("floorChip"));
        chip->setCheckable(true);
        // Without the first test, two empty optionals would compare equal, and a floor without a
        // UID would look selected while nothing is.
        chip->setChecked(m_selectedFloor && floor.floorUID == m_selectedFloor);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(
            QStringLiteral("QPushButton{border:1px solid #BDBDBD;border-radius:14px;padding:4px "
                           "12px;background:white}"
                           "QPushButton:checked{background:#BBDEFB;border-color:#64B5F6}"));
        const QString uid = floor.floorUID.value_or(QString());
        connect(chip, &QPushButton::clicked, this, [this, uid] { handleFloorChange(uid); });
        flow->addWidget(chip);
    }
}

// Slides the panel between 200 pixels and 0. The slide starts from the present width, so a change
// of direction halfway, say at 120, goes on from 120 without a jump. A duration scaled down to
// zero sets the end width directly.
void MapReportScreen::setStatsShown(bool shown)
{
    if (m_statsShown == shown)
        return;
    m_statsShown = shown;
    const auto duration = vx::Delay::current().scaled(std::chrono::milliseconds(300));
    m_panelAnimation->stop();
    if (duration.count() <= 0) {
        m_panel->setFixedWidth(shown ? 200 : 0);
    } else {
        m_panelAnimation->setDuration(int(duration.count()));
        m_panelAnimation->setStartValue(m_panel->width());
        m_panelAnimation->setEndValue(shown ? 200 : 0);
        m_panelAnimation->start();
    }
    redraw();
}

// ---------------------------------------------------------------- loading

QCoro::Task<> MapReportScreen::loadMapData()
{
    QPointer<MapReportScreen> self(this);
    try {
        // The copy lives in the coroutine's frame, so the query's argument stays valid even if the
        // screen is destroyed during the wait.
        const QString uid = m_mapUID;
        auto map = co_await vx::data::DBHelper::instance().getMapListByUID(uid);
        if (!self)
            co_return;
        m_map = std::move(map);
        m_scene->setMap(m_map);
        redraw();
    } catch (const std::exception &e) {
        qCInfo(lcMaps).noquote() << QStringLiteral("Error loading map data: ") + reportErrorText(e);
        if (self)
            snack(QStringLiteral("Lỗi khi tải dữ liệu bản đồ"), true);
    }
}

QCoro::Task<> MapReportScreen::loadFloors()
{
    QPointer<MapReportScreen> self(this);
    // Set before setStatus(), whose redraw then shows the busy page; both ways out below clear it
    // first for the same reason.
    m_loading = true;
    setStatus(QStringLiteral("Đang tải danh sách tầng..."));
    try {
        const QString uid = m_mapUID;
        QList<MapFloorModel> floors
            = co_await vx::data::DBHelper::instance().getMapFloorsByMapUID(uid);
        if (!self)
            co_return;
        vx::maps::sortFloors(floors);
        m_floors = std::move(floors);
        // sortFloors() puts the largest number first, so with floors 1, 2 and 3 the map opens on
        // 3. A selection already made is kept. Chips and scene depend on it and therefore come
        // after.
        if (!m_floors.isEmpty() && !m_selectedFloor)
            m_selectedFloor = m_floors.first().floorUID;
        m_loading = false;
        rebuildChips();
        m_scene->setFloor(currentFloor());
        setStatus(QString());
    } catch (const std::exception &e) {
        qCInfo(lcMaps).noquote() << QStringLiteral("Error loading floors: ") + reportErrorText(e);
        if (!self)
            co_return;
        m_loading = false;
        setStatus(QStringLiteral("Lỗi tải dữ liệu: ") + reportErrorText(e));
    }
}

// loadFloors() handles its own errors, so this goes on after a failure as well; with no floors
// both later calls return early. The shown floor's zones are not waited for, so they can appear
// before the dots of the other floors are ready.
QCoro::Task<> MapReportScreen::loadFloorsThenDots()
{
    QPointer<MapReportScreen> self(this);
    co_await loadFloors();
    if (!self)
        co_return;
    detach(loadLayerZones());
    co_await preloadZones();
}

QCoro::Task<> MapReportScreen::loadLayerZones()
{
    QPointer<MapReportScreen> self(this);
    const auto floor = currentFloor();
    if (!floor)
        co_return;
    // Guards against quick floor changes: if floor A is read as number 3 and floor B as number 4,
    // a late answer for A finds 4 and is dropped, so it cannot put A's zones under B. A late
    // failure is ignored in the same way.
    const quint64 generation = ++m_layerGeneration;
    m_scene->setZonesLoading();
    const QString uid = floor->floorUID.value_or(QString());
    try {
        QList<MapZoneModel> zones
            = co_await vx::data::DBHelper::instance().getMapZonesByFloorUID(uid);
        if (!self || generation != m_layerGeneration)
            co_return;
        m_scene->setZones(uid, std::move(zones));
    } catch (const std::exception &e) {
        qCInfo(lcMaps).noquote() << QStringLiteral("Error loading zones: ") + reportErrorText(e);
        if (self && generation == m_layerGeneration)
            m_scene->setZonesFailed();
    }
}

void MapReportScreen::handleFloorChange(const QString &floorUID)
{
    // A click on a checkable button has already flipped it, so tapping the selected floor would
    // leave its chip unchecked. Building the chips again puts the mark back.
    if (m_selectedFloor == floorUID) {
        rebuildChips();
        return;
    }
    m_scene->clearCache();
    // Has to come before the calls below: currentFloor(), which feeds both the scene and
    // loadLayerZones(), goes by this member.
    m_selectedFloor = floorUID;
    rebuildChips();
    m_scene->setFloor(currentFloor());
    detach(loadLayerZones());
    redraw();
    stopDotMovement();
    startDotMovement();
    QTimer::singleShot(0, this, [this] { redraw(); });
}

// ---------------------------------------------------------------- dots

QCoro::Task<> MapReportScreen::preloadZones()
{
    using namespace vx::maps;
    QPointer<MapReportScreen> self(this);
    if (m_floors.isEmpty())
        co_return;
    const bool machineMap = m_tenBanDo.contains(QStringLiteral("VMáy"));
    auto &db = vx::data::DBHelper::instance();
    // The loop works on a copy, since m_floors may be replaced and the screen may be destroyed
    // while a query is awaited.
    const QList<MapFloorModel> floors = m_floors;
    for (const MapFloorModel &floor : floors) {
        if (!floor.floorUID)
            continue;
        const QString floorUID = *floor.floorUID;
        // The try stands inside the loop so that a floor whose queries fail is logged and the
        // remaining ones still get their dots.
        try {
            QList<MapZoneModel> zones = co_await db.getMapZonesByFloorUID(floorUID);
            if (!self)
                co_return;
            // Kept for retargetDots(), which needs the corner texts again and takes them from here
            // instead of the database.
            m_zonesOfFloors.insert(floorUID, zones);
            for (const MapZoneModel &zone : zones) {
                if (!zone.zoneUID)
                    continue;
                const QString zoneUID = *zone.zoneUID;
                const QString mapUID = m_mapUID;
                const QList<vx::data::MapPositionModel> positions
                    = co_await db.getMapPositionsByZone(floorUID, mapUID, zoneUID);
                if (!self)
                    co_return;
                const QDate today = vx::Clock::current().now().date();
                QList<QPointF> corners;
                try {
                    // A corner list that does not read costs this zone its dots but not the rest
                    // of the floor, hence a catch of its own.
                    corners = readZoneMetres(zone.cacDiemMoc);
                } catch (const vx::Error &e) {
                    qCInfo(lcMaps).noquote()
                        << QStringLiteral("Error parsing zone points: ") + e.message();
                    continue;
                }
                if (corners.size() < 3)
                    continue;
                QList<PositionDot> dots;
                for (const vx::data::MapPositionModel &position : positions) {
                    const QString viTri = position.viTri.value_or(QString());
                    const QList<QVariantMap> reports = co_await db.getReportsByPosition(viTri);
                    if (!self)
                        co_return;
                    bool reported = false, machineReport = false;
                    // The two flags differ in range: `reported` needs a report of today, while
                    // `machineReport` is set by a report of any day from the machine department.
                    for (const QVariantMap &r : reports) {
                        reported
                            = reported || isReportOfDay(r.value(QStringLiteral("Ngay")), today);
                        machineReport = machineReport
                            || r.value(QStringLiteral("BoPhan")).toString() == MachineDepartment;
                    }
                    const QString name
                        = position.viTri.value_or(QStringLiteral("Vị trí không tên"));
                    const bool machine = isMachinePosition(name, machineReport, machineMap);
                    PositionDot dot(floorUID, reported, machine,
                        randomPointInPolygon(corners, *m_random), name);
                    // The dot starts at one random point of the zone and gets a goal right away,
                    // so it can move from the first step on without waiting for the slower timer.
                    dot.setNewTarget(corners, *m_random);
                    dots.append(dot);
                }
                // The zone's list goes in complete, replacing an earlier one, so a timer that
                // fires during the waits above does not meet a half-built list.
                if (!dots.isEmpty())
                    m_dots.insert(zoneUID, dots);
            }
        } catch (const std::exception &e) {
            qCInfo(lcMaps).noquote() << QStringLiteral("Error preloading zones for floor ")
                    + floorUID + QStringLiteral(": ") + reportErrorText(e);
            if (!self)
                co_return;
        }
    }
    redraw();
    startDotMovement();
}

void MapReportScreen::startDotMovement()
{
    // Stopped first so that both timers count from now. With unscaled delays a step comes every 50
    // ms and a new goal every 3000 ms, which makes 60 steps towards one goal.
    stopDotMovement();
    const auto step = vx::Delay::current().scaled(std::chrono::milliseconds(50));
    const auto retarget = vx::Delay::current().scaled(std::chrono::milliseconds(3000));
    m_stepTimer->start(step);
    m_retargetTimer->start(retarget);
    ++m_movementStarts;
}

void MapReportScreen::stopDotMovement()
{
    if (m_stepTimer)
        m_stepTimer->stop();
    if (m_retargetTimer)
        m_retargetTimer->stop();
}

bool MapReportScreen::isMoving() const
{
    return m_stepTimer->isActive() && m_retargetTimer->isActive();
}

// Moves the dots of the selected floor one step and redraws at most once, however many moved. The
// threshold is half a unit on one axis: a step of (0.6, 0) redraws, one of (0.5, 0.5) does not.
// The result tells whether it did.
bool MapReportScreen::stepDots()
{
    if (!m_selectedFloor)
        return false;
    bool moved = false;
    for (auto it = m_dots.begin(); it != m_dots.end(); ++it) {
        for (vx::maps::PositionDot &dot : it.value()) {
            if (dot.floor() != *m_selectedFloor)
                continue;
            const QPointF before = dot.current();
            dot.updatePosition();
            const QPointF d = dot.current() - before;
            if (std::abs(d.x()) > 0.5 || std::abs(d.y()) > 0.5)
                moved = true;
        }
    }
    if (moved)
        redraw();
    return moved;
}

// Gives the dots of the selected floor new goals inside their zones. Dots on other floors keep
// their old goals, and so do those of a zone whose corners are absent, unreadable or fewer than
// three.
void MapReportScreen::retargetDots()
{
    if (!m_selectedFloor)
        return;
    const QList<MapZoneModel> zones = m_zonesOfFloors.value(*m_selectedFloor);
    for (auto it = m_dots.begin(); it != m_dots.end(); ++it) {
        // The first dot speaks for the list, because preloadZones() gives the dots of a zone the
        // same floor.
        if (it.value().isEmpty() || it.value().first().floor() != *m_selectedFloor)
            continue;
        const auto zone = std::find_if(zones.cbegin(), zones.cend(),
            [&](const MapZoneModel &z) { return z.zoneUID == it.key(); });
        if (zone == zones.cend() || !zone->cacDiemMoc)
            continue;
        QList<QPointF> corners;
        try {
            corners = vx::maps::readZoneMetres(zone->cacDiemMoc);
        } catch (const vx::Error &e) {
            qCInfo(lcMaps).noquote() << QStringLiteral("Error parsing zone points: ") + e.message();
            continue;
        }
        if (corners.size() < 3)
            continue;
        for (vx::maps::PositionDot &dot : it.value())
            dot.setNewTarget(corners, *m_random);
    }
}

// ---------------------------------------------------------------- statistics

QCoro::Task<> MapReportScreen::loadHoverStats()
{
    QPointer<MapReportScreen> self(this);
    // Set when the figures have loaded; later calls return here until refreshAfterSync() clears
    // it.
    if (m_hoverStatsLoaded)
        co_return;
    try {
        // The queries run one after the other with a redraw after each, so the cards fill in turn.
        // The last branch takes the key that the first three do not, "reportHours", whose query
        // gets no date.
        for (int i = 0; i < m_hoverStats.size(); ++i) {
            const QString type = m_hoverStats.at(i).futureType;
            const QString today = reportToday();
            QString value;
            if (type == QLatin1String("positionRatio"))
                value = co_await vx::maps::reportedPositionsRatio(today);
            else if (type == QLatin1String("usersToday"))
                value = co_await vx::maps::usersReportingToday(today);
            else if (type == QLatin1String("machineReports"))
                value = co_await vx::maps::machineReportsCount(today);
            else
                value = co_await vx::maps::reportHoursCount();
            if (!self)
                co_return;
            m_hoverStats[i].value = value;
            redraw();
        }
        // Reached when the four queries have succeeded. A failure skips it, so the next call
        // starts again from the first card; figures already read stay on show.
        m_hoverStatsLoaded = true;
    } catch (const std::exception &e) {
        qCInfo(lcMaps).noquote() << QStringLiteral("Error loading hover stats: ")
                + reportErrorText(e);
    }
}

// ---------------------------------------------------------------- downloads

QCoro::Task<> MapReportScreen::checkAndPerformAutoSync()
{
    QPointer<MapReportScreen> self(this);
    if (m_syncing)
        co_return;
    // Read before the download, so the attempt is booked on the half-day in which it began, even
    // if it ends in the next one.
    const QDateTime now = vx::Clock::current().now();
    if (!m_periods.due(now))
        co_return;
    co_await syncMapReports();
    if (!self)
        co_return;
    // Set whatever the outcome: one automatic attempt per half-day and screen.
    m_periods.markAttempted(now);
}

QCoro::Task<> MapReportScreen::syncMapReports()
{
    using namespace vx::maps;
    QPointer<MapReportScreen> self(this);
    if (m_syncing)
        co_return;
    // Set before the first co_await, so that a click, a window activation or the set-up check
    // finds it and does not start a second run.
    m_syncing = true;
    setStatus(QStringLiteral("Đang đồng bộ báo cáo bản đồ..."));
    // Captures the QPointer and not `this`, because the progress function below copies it and may
    // call it after the screen is closed.
    const auto status = [self](const QString &text) {
        if (self)
            self->setStatus(text);
    };
    bool ok = false;
    try {
        status(QStringLiteral("Đang lấy báo cáo bản đồ từ server..."));
        // Acquired before the fetch and kept until the rows are written, so another holder of this
        // lock cannot come between the two.
        vx::data::TableLock lock = co_await vx::data::lockTable(QStringLiteral("taskhistory"));
        const QByteArray body = co_await fetchMapReportsBody();
        // A screen closed meanwhile leaves the tables as they are.
        if (!self)
            co_return;
        // The reply is turned into rows before the write begins; if that throws, the stored
        // reports stay. The rows are moved into the write, so their number has to be read before
        // it.
        vx::data::TableRows rows = mapReportRows(body, vx::Clock::current().now());
        const int total = int(rows.rowCount());
        qCInfo(lcMaps).noquote() << QStringLiteral("Received %1 map reports").arg(total);
        status(QStringLiteral("Đang lưu %1 báo cáo vào cơ sở dữ liệu...").arg(total));
        // The old reports go only together with the new ones being written.
        status(QStringLiteral("Đang xóa dữ liệu cũ..."));
        const BatchProgress progress = [status](int written, int all) {
            status(QStringLiteral("Đã lưu %1/%2 báo cáo...").arg(written).arg(all));
        };
        co_await writeMapReportRows(std::move(rows), progress);
        // Released before syncChecklist() acquires the lock of its own table, so the two are not
        // held together and cannot block one another in a circle.
        lock.unlock();
        if (!self)
            co_return;
        status(QStringLiteral("Đang đồng bộ lịch công việc (checklist)..."));
        // syncChecklist() rethrows its errors, so a failure here ends the run as failed although
        // the reports are already written: no time is saved and no success message shown.
        co_await syncChecklist();
        if (!self)
            co_return;
        // Failing to save the time is just logged, because the data has arrived, and the run still
        // counts as successful. One `now` serves the date, the saved time and m_periods, so they
        // cannot fall on two sides of midnight.
        try {
            const QDateTime now = vx::Clock::current().now();
            vx::prefs::setString(QString::fromLatin1(LastMapReportSyncDateKey),
                now.date().toString(QStringLiteral("yyyy-MM-dd")));
            const QDateTime saved = saveLastSyncTime(now);
            if (self) {
                m_lastSync = saved;
                m_periods.update(m_lastSync, now);
            }
        } catch (const std::exception &e) {
            qCInfo(lcMaps).noquote()
                << QStringLiteral("Error saving last sync time: ") + reportErrorText(e);
        }
        status(QStringLiteral("Đồng bộ hoàn tất: %1 báo cáo").arg(total));
        if (self)
            snack(
                QStringLiteral("Đồng bộ dữ liệu báo cáo bản đồ thành công: %1 báo cáo").arg(total));
        ok = true;
    } catch (const std::exception &e) {
        const QString text = reportErrorText(e);
        qCInfo(lcMaps).noquote() << QStringLiteral("Error syncing map reports: ") + text;
        if (self) {
            setStatus(QStringLiteral("Lỗi đồng bộ báo cáo: ") + text);
            snack(QStringLiteral("Lỗi đồng bộ dữ liệu báo cáo: ") + text, true);
        }
    }
    // m_syncing is still set and the button disabled while this runs, so the screen cannot start
    // another download during the re-read.
    if (ok && self)
        co_await refreshAfterSync();
    if (!self)
        co_return;
    m_syncing = false;
    redraw();
    // Emitted after success and failure alike, once the flag is cleared, so a listener may start
    // another sync.
    Q_EMIT syncFinished(ok);
}

// Fetches the schedule by the map's title and stores it in the same order of lock, fetch, parse
// and write as the reports. The error is logged here, where it is known which half failed, and
// then passed on.
QCoro::Task<> MapReportScreen::syncChecklist()
{
    using namespace vx::maps;
    QPointer<MapReportScreen> self(this);
    try {
        const QString name = m_tenBanDo;
        const vx::data::TableLock lock = co_await vx::data::lockTable(QStringLiteral("checklist"));
        const QByteArray body = co_await fetchScheduleBody(name);
        vx::data::TableRows rows = scheduleRows(body);
        qCInfo(lcMaps).noquote()
            << QStringLiteral("Received %1 checklist rows").arg(rows.rowCount());
        const BatchProgress progress = [self](int written, int all) {
            if (self)
                self->setStatus(
                    QStringLiteral("Đã lưu %1/%2 lịch công việc...").arg(written).arg(all));
        };
        co_await writeScheduleRows(std::move(rows), progress);
    } catch (const std::exception &e) {
        qCInfo(lcMaps).noquote() << QStringLiteral("Error syncing checklist: ")
                + reportErrorText(e);
        throw;
    }
}

// Map and floors are not read again, since the sync writes reports and schedule. The dots are
// stopped while their lists are replaced.
QCoro::Task<> MapReportScreen::refreshAfterSync()
{
    QPointer<MapReportScreen> self(this);
    try {
        m_scene->clearCache();
        stopDotMovement();
        // Without this, loadHoverStats() would return at once and the panel would keep the old
        // figures.
        m_hoverStatsLoaded = false;
        co_await loadHoverStats();
        if (!self)
            co_return;
        detach(loadLayerZones());
        co_await preloadZones();
        if (!self)
            co_return;
        redraw();
        startDotMovement();
    } catch (const std::exception &e) {
        qCInfo(lcMaps).noquote() << QStringLiteral("Error refreshing screen after sync: ")
                + reportErrorText(e);
    }
}

// ---------------------------------------------------------------- dialogs

QCoro::Task<> MapReportScreen::showZoneInfo(MapZoneModel zone)
{
    auto *nav = vx::Navigator::of(this);
    if (!nav)
        co_return;
    auto *dialog
        = new vx::maps::ZoneInfoDialog(zone, m_selectedFloor.value_or(QString()), m_mapUID, this);
    QPointer<vx::maps::ZoneInfoDialog> guard(dialog);
    QPointer<MapReportScreen> self(this);
    // A position tapped in the dialog closes it first, so the checklist takes its place and does
    // not lie on top of it.
    connect(dialog, &vx::maps::ZoneInfoDialog::checklistRequested, this,
        [this, guard](const QString &name) {
            if (guard)
                guard->close();
            detach(showPositionChecklist(name));
        });
    connect(dialog, &vx::maps::ZoneInfoDialog::reportTapped, this,
        [this](const QVariantMap &report) { showReportDetails(report); });
    nav->showDialog(dialog);
    co_await dialog->load();
}

QCoro::Task<> MapReportScreen::showPositionChecklist(QString positionName)
{
    QPointer<MapReportScreen> self(this);
    try {
        // Both reads come before the dialog is made, so it opens complete, and a failed read leads
        // to the message below with no dialog open.
        const QList<QVariantMap> checklist = co_await vx::maps::checklistOfPosition(positionName);
        if (!self)
            co_return;
        const QList<QVariantMap> reports
            = co_await vx::data::DBHelper::instance().getReportsByPosition(positionName);
        if (!self)
            co_return;
        QStringList photos;
        for (const QVariantMap &r : reports) {
            const auto photo = vx::maps::textOf(r.value(QStringLiteral("HinhAnh")));
            if (photo && !photo->isEmpty())
                photos << *photo;
        }
        auto *nav = vx::Navigator::of(this);
        if (!nav)
            co_return;
        auto *dialog = new vx::maps::PositionChecklistDialog(positionName, checklist, photos, this);
        connect(dialog, &vx::maps::PositionChecklistDialog::imageRequested, this,
            [this](const QString &address) { openImage(address); });
        nav->showDialog(dialog);
    } catch (const std::exception &e) {
        const QString text = reportErrorText(e);
        qCInfo(lcMaps).noquote() << QStringLiteral("Error showing position checklist and images: ")
                + text;
        if (self)
            snack(QStringLiteral("Lỗi: ") + text, true);
    }
}

// Unlike the position checklist, this dialog is shown first and loads its data afterwards, so the
// tap has an answer at once.
void MapReportScreen::showReportDetails(const QVariantMap &report)
{
    auto *nav = vx::Navigator::of(this);
    if (!nav)
        return;
    auto *dialog = new vx::maps::ReportDetailsDialog(report, this);
    connect(dialog, &vx::maps::ReportDetailsDialog::imageRequested, this,
        [this](const QString &address) { openImage(address); });
    nav->showDialog(dialog);
    detach(dialog->load());
}

// Photos from the checklist and from the report details both end here. The page is created when a
// navigator is there to receive it, and it loads after it is shown.
void MapReportScreen::openImage(const QString &address)
{
    auto *nav = vx::Navigator::of(this);
    if (!nav)
        return;
    auto *page = new vx::maps::ReportImagePage(address);
    nav->push(page);
    detach(page->load());
}
