/*
 * Runs the map editor screen: a tab of floor cards, a tab with a preview of floors and zones, and
 * the create, change and delete operations behind them. State lives in the members, and redraw()
 * rebuilds both tabs from them, so a handler changes members first and redraws afterwards. Writes
 * go to the backend, then into the local table under its lock, and then the affected rows are read
 * again through DBHelper. The operations are coroutines that may outlast the screen; they hold a
 * QPointer to it and test that before touching members after a wait.
 */
#include "maps/map_floor.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "core/running_writes.h"
#include "data/db_helper.h"
#include "data/table_lock.h"
#include "maps/map_backend.h"
#include "maps/map_geometry.h"
#include "maps/map_widgets.h"
#include "maps/maps_async.h"
#include "maps/maps_log.h"
#include "ui/page_header.h"
#include "ui/plain_label.h"
#include "ui/remote_image.h"

namespace vx::maps {
namespace {

QFont floorFont(int px, bool bold = false)
{
    QFont f;
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

QString quotedName(const std::optional<QString> &name)
{
    return QStringLiteral("\"") + name.value_or(QStringLiteral("Không tên")) + QStringLiteral("\"");
}

} // namespace
} // namespace vx::maps

// Builds the widgets once, draws the empty state, then starts two independent reads. Either may
// finish first; the preview appears when both the map and at least one floor are there.
MapFloorScreen::MapFloorScreen(QString mapUID, QString tenBanDo, QWidget *parent)
    : QWidget(parent)
    , m_mapUID(std::move(mapUID))
    , m_tenBanDo(std::move(tenBanDo))
{
    using namespace vx::maps;
    setObjectName(QStringLiteral("MapFloorScreen"));
    QBoxLayout *body = nullptr;
    vx::ui::addPageHeader(this, QStringLiteral("Sửa bản đồ: ") + m_tenBanDo, &body);
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("tabs"));
    m_tabs->addTab(
        glyphIcon(QStringLiteral("☰"), QColor(0x42, 0x42, 0x42)), QStringLiteral("Tầng"));
    m_tabs->addTab(
        glyphIcon(QStringLiteral("▦"), QColor(0x42, 0x42, 0x42)), QStringLiteral("Khu vực"));
    m_tabs->setExpanding(true);
    body->addWidget(m_tabs);

    // redraw() relies on the order of the pages: 0 is the busy page, 1 the content.
    m_body = new QStackedWidget(this);
    auto *busyPage = new QWidget(m_body);
    auto *bl = new QVBoxLayout(busyPage);
    bl->addStretch(1);
    bl->addWidget(busyBar(busyPage));
    m_busyStatus = vx::ui::plainLabel({}, busyPage);
    m_busyStatus->setObjectName(QStringLiteral("busyStatus"));
    m_busyStatus->setAlignment(Qt::AlignCenter);
    bl->addWidget(m_busyStatus);
    bl->addStretch(1);
    m_body->addWidget(busyPage);

    auto *content = new QWidget(m_body);
    auto *cl = new QVBoxLayout(content);
    cl->setContentsMargins(0, 0, 0, 0);
    m_statusLine = vx::ui::plainLabel({}, content);
    m_statusLine->setObjectName(QStringLiteral("statusText"));
    QFont italic = floorFont(14);
    italic.setItalic(true);
    m_statusLine->setFont(italic);
    m_statusLine->setContentsMargins(16, 8, 16, 0);
    m_statusLine->hide();
    cl->addWidget(m_statusLine);
    // The pages must be added in the order of the tabs, as the tab index is used directly as the
    // page index.
    m_pages = new QStackedWidget(content);
    cl->addWidget(m_pages, 1);

    auto *scroll = new QScrollArea(m_pages);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_floorsPage = new QWidget(scroll);
    m_floorsList = new QVBoxLayout(m_floorsPage);
    // The bottom margin of 80 is the add button's 56 plus its distance of 24 from the edge, so the
    // last card can be scrolled clear of it.
    m_floorsList->setContentsMargins(16, 16, 16, 80);
    scroll->setWidget(m_floorsPage);
    m_pages->addWidget(scroll);

    m_zonesPage = new QWidget(m_pages);
    auto *zl = new QVBoxLayout(m_zonesPage);
    zl->setContentsMargins(16, 12, 16, 12);
    m_zonesEmpty = centredText(QString(), m_zonesPage);
    zl->addWidget(m_zonesEmpty, 1);
    m_previewHolder = new QWidget(m_zonesPage);
    auto *pl = new QVBoxLayout(m_previewHolder);
    pl->setContentsMargins(0, 0, 0, 0);
    m_previewTitle = vx::ui::plainLabel({}, m_previewHolder);
    m_previewTitle->setFont(floorFont(16, true));
    pl->addWidget(m_previewTitle);
    pl->addWidget(vx::ui::plainLabel(QStringLiteral("Chọn tầng để hiển thị:"), m_previewHolder));
    m_chipRow = new QWidget(m_previewHolder);
    // The layout installs itself on the row; rebuildZonesTab fetches it from there and casts it
    // back to QHBoxLayout.
    new QHBoxLayout(m_chipRow);
    m_chipRow->layout()->setContentsMargins(0, 0, 0, 0);
    pl->addWidget(m_chipRow);
    m_view = new PanZoomView(m_previewHolder);
    m_view->setObjectName(QStringLiteral("preview"));
    m_scene = new EditorMapScene(this);
    m_view->setScene(m_scene);
    connect(m_scene, &EditorMapScene::zoneTapped, this,
        [this](const vx::data::MapZoneModel &zone) { showZoneDetails(zone); });
    pl->addWidget(m_view, 1);
    zl->addWidget(m_previewHolder, 1);
    m_pages->addWidget(m_zonesPage);
    m_body->addWidget(content);
    body->addWidget(m_body, 1);
    m_body->setCurrentIndex(1);

    // Lies in no layout, since it floats above the pages; resizeEvent places it.
    m_add = new QToolButton(this);
    m_add->setObjectName(QStringLiteral("addButton"));
    m_add->setText(QStringLiteral("+"));
    m_add->setFixedSize(56, 56);
    m_add->setStyleSheet(QStringLiteral(
        "QToolButton{background:#1e88e5;color:white;border-radius:28px;font-size:28px;}"));
    connect(m_add, &QToolButton::clicked, this, [this] { pressAdd(); });
    // Connected after the tabs were added: the first addTab already emits currentChanged, when
    // m_pages did not exist yet.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int i) {
        m_pages->setCurrentIndex(i);
        redraw();
    });

    redraw();
    detach(loadMapData());
    detach(loadFloors());
}

int MapFloorScreen::currentTab() const
{
    return m_tabs->currentIndex();
}
void MapFloorScreen::setCurrentTab(int tab)
{
    m_tabs->setCurrentIndex(tab);
}

// True from the moment the strip is shown, which is one event-loop turn before the animation
// itself starts.
bool MapFloorScreen::isTabAnimating() const
{
    return m_slideStrip && m_slideStrip->isVisible();
}

void MapFloorScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Keeps 24 pixels to the right and bottom edges: at a width of 400 the left edge is 400 - 56 -
    // 24 = 320.
    m_add->move(width() - m_add->width() - 24, height() - m_add->height() - 24);
    m_add->raise();
}

// Sets both values before the redraw, which shows the status on the busy page while busy and on
// the line above the content otherwise. An empty status hides that line. It touches members, so
// after a wait the caller has to test self first.
void MapFloorScreen::setBusy(bool busy, const QString &status)
{
    m_busy = busy;
    m_status = status;
    redraw();
}

void MapFloorScreen::snack(const QString &text, bool error)
{
    if (auto *nav = vx::Navigator::of(this)) {
        if (error)
            nav->showSnackBar(text, QColor(0xE5, 0x39, 0x35));
        else
            nav->showSnackBar(text);
    }
}

// Ends the busy state, so the content returns with the error on its status line, and repeats the
// error in a snack bar under the operation's own prefix.
void MapFloorScreen::fail(const QString &snackPrefix, const QString &error)
{
    setBusy(false, QStringLiteral("Lỗi: ") + error);
    snack(snackPrefix + error, true);
}

// Rebuilds cards and chips from the members, so pointers to them must not be kept across a call.
// The add button is raised again to stay above the pages, and redrawn is emitted last, when the
// widgets match the state.
void MapFloorScreen::redraw()
{
    m_busyStatus->setText(m_status);
    m_body->setCurrentIndex(m_busy ? 0 : 1);
    m_statusLine->setText(m_status);
    m_statusLine->setVisible(!m_busy && !m_status.isEmpty());
    m_add->setToolTip(currentTab() == FloorsTab ? QStringLiteral("Thêm tầng mới")
                                                : QStringLiteral("Thêm khu vực mới"));
    rebuildFloorsTab();
    rebuildZonesTab();
    m_add->raise();
    Q_EMIT redrawn();
}

// Leaves the busy state alone, as loadFloors uses it at the same time. On failure m_map stays as
// it was, and while it is empty the zones tab says that there is no map data.
QCoro::Task<> MapFloorScreen::loadMapData()
{
    QPointer<MapFloorScreen> self(this);
    try {
        auto map = co_await vx::data::DBHelper::instance().getMapListByUID(m_mapUID);
        if (!self)
            co_return;
        m_map = std::move(map);
        m_scene->setMap(m_map);
        redraw();
    } catch (const std::exception &) {
        qCInfo(lcMaps).noquote() << QStringLiteral("Error loading map data: ")
                + vx::describeError(std::current_exception());
        if (self)
            snack(QStringLiteral("Lỗi khi tải dữ liệu bản đồ"), true);
    }
}

// Replaces the floor list and resets what depends on it: floors with an id become shown, and their
// zones are read anew. A failure keeps the old list, is put on the status line and does not reach
// the caller.
QCoro::Task<> MapFloorScreen::loadFloors()
{
    QPointer<MapFloorScreen> self(this);
    setBusy(true, QStringLiteral("Đang tải danh sách tầng..."));
    try {
        auto floors = co_await vx::data::DBHelper::instance().getMapFloorsByMapUID(m_mapUID);
        if (!self)
            co_return;
        vx::maps::sortFloors(floors);
        m_floors = std::move(floors);
        m_shown.clear();
        QStringList uids;
        for (const auto &f : m_floors)
            if (f.floorUID) {
                m_shown.insert(*f.floorUID);
                uids.append(*f.floorUID);
            }
        m_zones.clear();
        // With its token gone, a zone read still on its way discards its result.
        m_zoneReads.clear();
        setBusy(false, QString());
        readZones(uids);
    } catch (const std::exception &) {
        const QString error = vx::describeError(std::current_exception());
        qCInfo(lcMaps).noquote() << QStringLiteral("Error loading floors: ") + error;
        if (self)
            setBusy(false, QStringLiteral("Lỗi tải dữ liệu: ") + error);
    }
}

void MapFloorScreen::rebuildFloorsTab()
{
    using namespace vx::maps;
    // The cards are made anew on each call, together with the stretch at the end, so clearing
    // comes first or they would pile up.
    clearLayout(m_floorsList);
    if (m_floors.isEmpty()) {
        auto *icon = centredText(QStringLiteral("⧄"), m_floorsPage);
        icon->setFont(floorFont(64));
        icon->setStyleSheet(QStringLiteral("color:#bdbdbd"));
        m_floorsList->addStretch(1);
        m_floorsList->addWidget(icon);
        m_floorsList->addWidget(
            centredText(QStringLiteral("Chưa có tầng nào. Hãy thêm tầng mới!"), m_floorsPage));
        m_floorsList->addStretch(1);
        return;
    }
    for (const vx::data::MapFloorModel &floor : m_floors) {
        auto *card = new ClickableRow(m_floorsPage);
        card->setObjectName(QStringLiteral("floorCard"));
        card->setProperty("floorUID", floor.floorUID.value_or(QString()));
        card->setStyleSheet(QStringLiteral(
            "#floorCard{background:white;border:1px solid #e0e0e0;border-radius:8px;}"));
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(12, 8, 8, 8);
        auto *thumb = new vx::ui::RemoteImageView(card);
        thumb->setObjectName(QStringLiteral("thumbnail"));
        thumb->setFixedSize(50, 50);
        thumb->setFit(vx::ui::RemoteImageView::Fit::Cover);
        thumb->setCornerRadius(6);
        if (floor.hinhAnhTang && !floor.hinhAnhTang->isEmpty())
            thumb->setAddress(*floor.hinhAnhTang);
        else
            thumb->setImage(QImage()); // the grey square with its mark
        row->addWidget(thumb);
        auto *texts = new QVBoxLayout;
        auto *name = vx::ui::plainLabel(floor.tenTang.value_or(QStringLiteral("Tầng không tên")), card);
        name->setFont(floorFont(16, true));
        texts->addWidget(name);
        auto *sizes = vx::ui::plainLabel(QStringLiteral("Kích thước: ") + sizeText(floor.chieuDaiMet)
                + QStringLiteral("m x ") + sizeText(floor.chieuCaoMet) + QStringLiteral("m"), card);
        sizes->setObjectName(QStringLiteral("floorSize"));
        auto *place = vx::ui::plainLabel(QStringLiteral("Vị trí: Offset X:") + sizeText(floor.offsetX)
                + QStringLiteral(", Y:") + sizeText(floor.offsetY), card);
        place->setObjectName(QStringLiteral("floorOffset"));
        texts->addWidget(sizes);
        texts->addWidget(place);
        row->addLayout(texts, 1);
        auto *edit = new QToolButton(card);
        edit->setObjectName(QStringLiteral("editFloor"));
        edit->setIcon(glyphIcon(QStringLiteral("✎"), QColor(0x1E, 0x88, 0xE5)));
        auto *remove = new QToolButton(card);
        remove->setObjectName(QStringLiteral("deleteFloor"));
        remove->setIcon(glyphIcon(QStringLiteral("🗑"), QColor(0xE5, 0x39, 0x35)));
        row->addWidget(edit);
        row->addWidget(remove);
        // The handlers carry copies of the record: a reload replaces m_floors, while a dialog
        // opened from here may still need the old values.
        connect(edit, &QToolButton::clicked, this, [this, floor] { showEditFloorDialog(floor); });
        connect(remove, &QToolButton::clicked, this, [this, floor] { confirmDeleteFloor(floor); });
        const QString uid = floor.floorUID.value_or(QString());
        connect(card, &ClickableRow::clicked, this, [this, uid] { selectFloorCard(uid); });
        m_floorsList->addWidget(card);
    }
    m_floorsList->addStretch(1);
}

void MapFloorScreen::rebuildZonesTab()
{
    using namespace vx::maps;
    const bool noMap = !m_map.has_value();
    const bool noFloors = m_floors.isEmpty();
    m_zonesEmpty->setText(noMap ? QStringLiteral("Không có dữ liệu bản đồ")
                                : QStringLiteral("Không có tầng nào để hiển thị"));
    m_zonesEmpty->setVisible(noMap || noFloors);
    m_previewHolder->setVisible(!noMap && !noFloors);
    if (noMap || noFloors)
        return;
    m_previewTitle->setText(QStringLiteral("Xem trước bản đồ ") + m_tenBanDo);
    clearLayout(m_chipRow->layout());
    for (const vx::data::MapFloorModel &floor : m_floors) {
        const QString uid = floor.floorUID.value_or(QString());
        auto *chip
            = new QPushButton(floor.tenTang.value_or(QStringLiteral("Không tên")), m_chipRow);
        chip->setObjectName(QStringLiteral("floorChip"));
        chip->setProperty("floorUID", uid);
        chip->setCheckable(true);
        // m_shown decides the state. A click flips the chip by itself, but tapFloorChip then
        // redraws and the chips are set from m_shown again.
        chip->setChecked(m_shown.contains(uid));
        chip->setStyleSheet(
            QStringLiteral("QPushButton{border:1px solid #bdbdbd;border-radius:14px;padding:4px "
                           "12px;background:white}"
                           "QPushButton:checked{background:#bbdefb;border-color:#1e88e5}"));
        connect(chip, &QPushButton::clicked, this, [this, uid] { tapFloorChip(uid); });
        m_chipRow->layout()->addWidget(chip);
    }
    static_cast<QHBoxLayout *>(m_chipRow->layout())->addStretch(1);
    m_scene->setSelectedFloor(m_selectedFloor);
    m_scene->setSelectedZone(m_selectedZone);
    showPreviewFloors();
}

// Sorts the floors to show into finished and pending. With A and B shown, C not, and B being read,
// the scene gets floors A and B, zones for A, and B marked as reading. A pending floor gets no
// zone entry, and a floor without an id is left out.
void MapFloorScreen::showPreviewFloors()
{
    QList<vx::data::MapFloorModel> shown;
    QHash<QString, QList<vx::data::MapZoneModel>> zones;
    QSet<QString> reading;
    for (const auto &f : m_floors) {
        if (!f.floorUID || !m_shown.contains(*f.floorUID))
            continue;
        shown.append(f);
        if (m_zoneReads.contains(*f.floorUID))
            reading.insert(*f.floorUID);
        else
            zones.insert(*f.floorUID, m_zones.value(*f.floorUID));
    }
    m_scene->setFloors(shown, zones, reading);
}

// Issues the tokens first, then draws the floors as reading, then starts the reads. A read
// compares its token with m_zoneReads, so the entry must exist before it starts. If floor A is
// read as 4 and again as 5, the answer to 4 meets 5 and is dropped.
void MapFloorScreen::readZones(const QStringList &floorUIDs)
{
    for (const QString &uid : floorUIDs)
        m_zoneReads.insert(uid, ++m_zoneToken);
    showPreviewFloors();
    for (const QString &uid : floorUIDs)
        vx::maps::detach(readFloorZones(uid, m_zoneReads.value(uid)));
}

// A failed read is logged and counts as a floor without zones, so the floor does not stay marked
// as reading.
QCoro::Task<> MapFloorScreen::readFloorZones(QString floorUID, quint64 token)
{
    QPointer<MapFloorScreen> self(this);
    std::optional<QList<vx::data::MapZoneModel>> zones;
    try {
        zones = co_await vx::data::DBHelper::instance().getMapZonesByFloorUID(floorUID);
    } catch (const std::exception &) {
        qCInfo(lcMaps).noquote() << QStringLiteral("Error loading zones: ")
                + vx::describeError(std::current_exception());
    }
    // A later read of the same floor supersedes this one.
    if (!self || m_zoneReads.value(floorUID) != token)
        co_return;
    // The token goes before the preview is drawn, since showPreviewFloors takes its presence to
    // mean pending.
    m_zoneReads.remove(floorUID);
    m_zones.insert(floorUID, zones.value_or(QList<vx::data::MapZoneModel>()));
    showPreviewFloors();
}

void MapFloorScreen::pressAdd()
{
    if (currentTab() == FloorsTab)
        showAddFloorDialog();
    else
        showAddZoneDialog();
}

// Selects the floor and moves to the zones tab. floorUID belongs to the clicked card's handler and
// redraws replace the cards, so it is copied into the member first.
void MapFloorScreen::selectFloorCard(const QString &floorUID)
{
    m_selectedFloor = floorUID;
    const bool switching = currentTab() != ZonesTab && m_pages->isVisible();
    QPixmap from;
    // The picture has to be taken before the tab changes, while the floors page is still the
    // current one.
    if (switching)
        from = m_pages->currentWidget()->grab();
    setCurrentTab(ZonesTab);
    // The tab change redraws too, but it emits nothing when the zones tab is already current.
    redraw();
    if (switching)
        slideToZones(from);
}

void MapFloorScreen::slideToZones(const QPixmap &from)
{
    // A strip with both pages side by side moves left over the pages, as a
    // swipe between the tabs; the pages' own layout never sees it. The
    // zones page is pictured on the next turn, once its new chips show.
    if (m_tabSlide)
        m_tabSlide->stop();
    // A stopped animation does not emit finished, which would have removed its strip, so the old
    // strip is deleted by hand. That also cancels its pending timer call, as the strip is the
    // timer's context.
    delete m_slideStrip.data();
    auto *strip = vx::ui::plainLabel({}, m_pages);
    strip->setObjectName(QStringLiteral("tabSlide"));
    strip->setPixmap(from);
    strip->setGeometry(QRect(QPoint(0, 0), m_pages->size()));
    strip->setAutoFillBackground(true);
    strip->show();
    strip->raise();
    m_slideStrip = strip;
    QTimer::singleShot(0, strip, [this, strip, from] {
        const QPixmap to = m_zonesPage->grab();
        const QSize size = m_pages->size();
        // The pixmap is sized in device pixels and drawn in logical ones: pages of 400 x 600 at
        // ratio 2 need 1600 x 1200, and the second page is drawn at x = 400.
        const qreal ratio = from.devicePixelRatio();
        QPixmap both(QSize(size.width() * 2, size.height()) * ratio);
        both.setDevicePixelRatio(ratio);
        both.fill(palette().color(QPalette::Window));
        {
            // The block ends the painter before the pixmap is handed to the strip.
            QPainter p(&both);
            p.drawPixmap(0, 0, from);
            p.drawPixmap(size.width(), 0, to);
        }
        strip->setPixmap(both);
        strip->setGeometry(0, 0, size.width() * 2, size.height());
        auto *slide = new QPropertyAnimation(strip, "pos", this);
        slide->setDuration(300);
        slide->setEasingCurve(QEasingCurve::InOutCubic);
        slide->setStartValue(QPoint(0, 0));
        slide->setEndValue(QPoint(-size.width(), 0));
        // The strip removes itself at the end and uncovers the real zones page; the animation
        // object is deleted through DeleteWhenStopped.
        connect(slide, &QPropertyAnimation::finished, strip, &QObject::deleteLater);
        m_tabSlide = slide;
        slide->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

// A tap on a shown floor hides all of them, a tap on a hidden one shows it alone. From A, B and C
// shown, tapping B leaves none, and tapping B again leaves B. Hiding keeps m_selectedFloor, so a
// new zone still goes to that floor.
void MapFloorScreen::tapFloorChip(const QString &floorUID)
{
    if (m_shown.contains(floorUID)) {
        m_shown.clear();
    } else {
        m_shown = { floorUID };
        m_selectedFloor = floorUID;
    }
    redraw();
}

// ---------------------------------------------------------------- floors

void MapFloorScreen::showAddFloorDialog()
{
    using namespace vx::maps;
    auto *nav = vx::Navigator::of(this);
    if (!nav)
        return;
    // An absent map falls back to the default limits, so the dialog can open before the map was
    // read.
    auto *dialog = new FloorDialog(FloorLimits::of(m_map, FloorLimits::AddCap), std::nullopt, this);
    connect(dialog, &FloorDialog::confirmed, this,
        [this](const FloorInput &input) { detach(createFloor(input)); });
    nav->showDialog(dialog);
}

void MapFloorScreen::showEditFloorDialog(const vx::data::MapFloorModel &floor)
{
    using namespace vx::maps;
    auto *nav = vx::Navigator::of(this);
    if (!nav)
        return;
    // The edit cap allows wider offsets than adding: on a map of 200 x 120 the bound is 120 here
    // and 50 for a new floor.
    auto *dialog = new FloorDialog(FloorLimits::of(m_map, FloorLimits::EditCap), floor, this);
    connect(dialog, &FloorDialog::confirmed, this,
        [this, floor](const FloorInput &input) { detach(updateFloor(floor, input)); });
    nav->showDialog(dialog);
}

// Uploads the image, saves the floor on the backend and then inserts the local row, so a refused
// floor leaves no local row. When the screen closes on the way the steps still run; just the
// display is skipped.
QCoro::Task<> MapFloorScreen::createFloor(vx::maps::FloorInput input)
{
    using namespace vx::maps;
    QPointer<MapFloorScreen> self(this);
    // Milliseconds since 1970, e.g. "1714552200123". The upload carries the id, so it is fixed
    // before the first request.
    const QString floorUID = QString::number(vx::Clock::current().now().toMSecsSinceEpoch());
    // The upload, the floor and its local row, also when the screen closes meanwhile.
    const vx::RunningWrite running;
    // Copied while the screen surely exists; it is needed after the upload.
    const QString mapUID = m_mapUID;
    setBusy(true, QStringLiteral("Đang tạo tầng mới..."));
    try {
        std::optional<QString> image;
        if (input.pickedImage) {
            setBusy(true, QStringLiteral("Đang tải hình ảnh lên máy chủ..."));
            const QString path = input.pickedImage->path();
            image = co_await uploadFloorImage(running, path, floorUID);
        }
        vx::data::MapFloorModel floor { floorUID, mapUID, input.name, image, input.length,
            input.height, input.offsetX, input.offsetY };
        if (self)
            setBusy(true, QStringLiteral("Đang lưu dữ liệu tầng lên máy chủ..."));
        co_await saveFloor(running, floor);
        {
            // The lock covers just the insert and is released at the end of the block, before the
            // reload.
            const vx::data::TableLock lock
                = co_await vx::data::lockTable(QStringLiteral("Map_Floor"));
            co_await vx::data::DBHelper::instance().insertMapFloor(floor);
        }
        if (!self)
            co_return;
    } catch (const std::exception &) {
        if (self)
            fail(QStringLiteral("Lỗi khi tạo tầng mới: "),
                vx::describeError(std::current_exception()));
        co_return;
    }
    // Ends the busy state through its own setBusy(false). It reports its own failure, so the
    // success message follows either way, as the floor is saved.
    co_await loadFloors();
    if (self)
        snack(QStringLiteral("Tầng mới đã được tạo thành công"));
}

QCoro::Task<> MapFloorScreen::updateFloor(vx::data::MapFloorModel old, vx::maps::FloorInput input)
{
    using namespace vx::maps;
    QPointer<MapFloorScreen> self(this);
    const vx::RunningWrite running;
    setBusy(true, QStringLiteral("Đang cập nhật tầng..."));
    try {
        // Three outcomes: a picked file is uploaded and its address used, a kept image passes on
        // the old address, and with neither the empty value is saved, which drops the image.
        std::optional<QString> image;
        if (input.pickedImage) {
            setBusy(true, QStringLiteral("Đang tải hình ảnh lên máy chủ..."));
            const QString path = input.pickedImage->path();
            const QString uid = old.floorUID.value_or(QString());
            image = co_await uploadFloorImage(running, path, uid);
        } else if (input.keepCurrentImage) {
            image = old.hinhAnhTang;
        }
        vx::data::MapFloorModel floor { old.floorUID, old.mapUID, input.name, image, input.length,
            input.height, input.offsetX, input.offsetY };
        if (self)
            setBusy(true, QStringLiteral("Đang lưu dữ liệu tầng lên máy chủ..."));
        co_await saveFloor(running, floor);
        {
            const vx::data::TableLock lock
                = co_await vx::data::lockTable(QStringLiteral("Map_Floor"));
            co_await vx::data::DBHelper::instance().updateMapFloor(floor);
        }
        if (!self)
            co_return;
    } catch (const std::exception &) {
        if (self)
            fail(QStringLiteral("Lỗi khi cập nhật tầng: "),
                vx::describeError(std::current_exception()));
        co_return;
    }
    co_await loadFloors();
    if (self)
        snack(QStringLiteral("Tầng đã được cập nhật thành công"));
}

void MapFloorScreen::confirmDeleteFloor(const vx::data::MapFloorModel &floor)
{
    using namespace vx::maps;
    auto *nav = vx::Navigator::of(this);
    if (!nav)
        return;
    auto *dialog = confirmationDialog(QStringLiteral("Xác nhận xóa"),
        QStringLiteral("Bạn có chắc muốn xóa tầng ") + quotedName(floor.tenTang)
            + QStringLiteral("? Thao tác này không thể hoàn tác."),
        QStringLiteral("Xóa"), this);
    connect(dialog, &QDialog::accepted, this, [this, floor] { detach(deleteFloor(floor)); });
    nav->showDialog(dialog);
}

QCoro::Task<> MapFloorScreen::deleteFloor(vx::data::MapFloorModel floor)
{
    QPointer<MapFloorScreen> self(this);
    const QString uid = floor.floorUID.value_or(QString());
    const vx::RunningWrite running;
    setBusy(true, QStringLiteral("Đang xóa tầng..."));
    try {
        setBusy(true, QStringLiteral("Đang xóa tầng từ máy chủ..."));
        // Qualified because the member function of the same name would hide it.
        co_await vx::maps::deleteFloor(running, uid);
        {
            const vx::data::TableLock lock
                = co_await vx::data::lockTable(QStringLiteral("Map_Floor"));
            co_await vx::data::DBHelper::instance().deleteMapFloor(uid);
        }
        if (!self)
            co_return;
    } catch (const std::exception &) {
        if (self)
            fail(QStringLiteral("Lỗi khi xóa tầng: "), vx::describeError(std::current_exception()));
        co_return;
    }
    co_await loadFloors();
    if (!self)
        co_return;
    // Done after the reload: an id that no longer exists must not stay selected, or adding a zone
    // would look for a floor that is gone. The redraw passes the empty selection to the scene.
    if (m_selectedFloor == uid)
        m_selectedFloor.reset();
    redraw();
    snack(QStringLiteral("Tầng đã được xóa thành công"));
}

// ---------------------------------------------------------------- zones

void MapFloorScreen::showAddZoneDialog()
{
    using namespace vx::maps;
    if (!m_selectedFloor) {
        snack(QStringLiteral("Vui lòng chọn tầng trước khi thêm khu vực mới"));
        return;
    }
    // The selection is just an id, so the record is looked up in the current list, which a reload
    // may have changed.
    std::optional<vx::data::MapFloorModel> floor;
    for (const auto &f : m_floors)
        if (f.floorUID == m_selectedFloor)
            floor = f;
    if (!floor) {
        qCInfo(lcMaps).noquote() << QStringLiteral(
            "Error opening the zone dialog: Không tìm thấy tầng đã chọn");
        snack(QStringLiteral("Không tìm thấy tầng đã chọn"), true);
        return;
    }
    auto *nav = vx::Navigator::of(this);
    if (!nav)
        return;
    auto *dialog = new AddZoneDialog(*floor, this);
    // The zone goes to the floor chosen now, whatever is selected when the dialog is confirmed.
    const vx::data::MapFloorModel chosen = *floor;
    connect(dialog, &AddZoneDialog::confirmed, this,
        [this, chosen](const ZoneInput &input) { detach(createZone(chosen, input)); });
    nav->showDialog(dialog);
}

// Stores the zone and reads that one floor's zones again; the floor list has not changed, so
// loadFloors and its reset of the shown floors are not needed.
QCoro::Task<> MapFloorScreen::createZone(vx::data::MapFloorModel floor, vx::maps::ZoneInput input)
{
    using namespace vx::maps;
    QPointer<MapFloorScreen> self(this);
    const QString zoneUID
        = QStringLiteral("zone_") + QString::number(vx::Clock::current().now().toMSecsSinceEpoch());
    const vx::RunningWrite running;
    setBusy(true, QStringLiteral("Đang tạo khu vực mới..."));
    try {
        QList<QPointF> metres;
        for (const QPointF &f : input.fractions)
            metres.append(fractionToMetre(f, floor));
        const vx::data::MapZoneModel zone { zoneUID, floor.floorUID, input.name,
            writeZonePoints(metres), writeColorText(input.color) };
        setBusy(true, QStringLiteral("Đang lưu dữ liệu khu vực lên máy chủ..."));
        co_await saveZone(running, zone);
        {
            const vx::data::TableLock lock
                = co_await vx::data::lockTable(QStringLiteral("Map_Zone"));
            co_await vx::data::DBHelper::instance().insertMapZone(zone);
        }
    } catch (const std::exception &) {
        if (self)
            fail(QStringLiteral("Lỗi khi tạo khu vực mới: "),
                vx::describeError(std::current_exception()));
        co_return;
    }
    if (!self)
        co_return;
    setBusy(false, QString());
    if (floor.floorUID)
        readZones({ *floor.floorUID });
    snack(QStringLiteral("Khu vực mới đã được tạo thành công"));
}

void MapFloorScreen::showZoneDetails(const vx::data::MapZoneModel &zone)
{
    using namespace vx::maps;
    auto *nav = vx::Navigator::of(this);
    if (!nav)
        return;
    m_selectedZone = zone.zoneUID;
    m_scene->setSelectedZone(m_selectedZone);
    auto *dialog = new ZoneDetailsDialog(zone, this);
    // finished comes for accept and reject alike, so the highlight ends with the dialog however it
    // is closed.
    connect(dialog, &QDialog::finished, this, [this] {
        m_selectedZone.reset();
        m_scene->setSelectedZone(std::nullopt);
    });
    connect(dialog, &ZoneDetailsDialog::editRequested, this,
        [this] { snack(QStringLiteral("Chức năng chỉnh sửa đang được phát triển")); });
    connect(dialog, &ZoneDetailsDialog::deleteRequested, this,
        [this, zone] { confirmDeleteZone(zone); });
    nav->showDialog(dialog);
}

void MapFloorScreen::confirmDeleteZone(const vx::data::MapZoneModel &zone)
{
    using namespace vx::maps;
    auto *nav = vx::Navigator::of(this);
    if (!nav)
        return;
    auto *dialog = confirmationDialog(QStringLiteral("Xác nhận xóa"),
        QStringLiteral("Bạn có chắc muốn xóa khu vực ") + quotedName(zone.tenKhuVuc)
            + QStringLiteral("? Thao tác này không thể hoàn tác."),
        QStringLiteral("Xóa"), this);
    connect(dialog, &QDialog::accepted, this, [this, zone] { detach(deleteZone(zone)); });
    nav->showDialog(dialog);
}

// Deletes on the backend first and then the local row. A zone without an id becomes an empty text,
// which the backend call refuses, so the local table is untouched.
QCoro::Task<> MapFloorScreen::deleteZone(vx::data::MapZoneModel zone)
{
    QPointer<MapFloorScreen> self(this);
    m_selectedZone.reset();
    const vx::RunningWrite running;
    setBusy(true, QStringLiteral("Đang xóa khu vực..."));
    try {
        setBusy(true, QStringLiteral("Đang xóa khu vực từ máy chủ..."));
        const QString uid = zone.zoneUID.value_or(QString());
        co_await vx::maps::deleteZone(running, uid);
        {
            const vx::data::TableLock lock
                = co_await vx::data::lockTable(QStringLiteral("Map_Zone"));
            co_await vx::data::DBHelper::instance().deleteMapZone(uid);
        }
    } catch (const std::exception &) {
        if (self)
            fail(QStringLiteral("Lỗi khi xóa khu vực: "),
                vx::describeError(std::current_exception()));
        co_return;
    }
    if (!self)
        co_return;
    // Set ahead of setBusy, whose redraw hands the selection to the scene. The next added zone
    // then goes to the same floor.
    m_selectedFloor = zone.floorUID;
    setBusy(false, QString());
    if (zone.floorUID)
        readZones({ *zone.floorUID });
    snack(QStringLiteral("Khu vực đã được xóa thành công"));
}
