/*
 * Lets the user see zones on floor plans, draw a new one, and read or act on an existing one. The
 * scene paints map, floors and zones in its own coordinates and answers taps with the same
 * geometry, searched from the top down. Pictures come from detached coroutines that trigger a
 * repaint on arrival. In the add dialog, the dialog holds the points and colour, the drawing area
 * reports presses as fractions of its size, and refresh() brings the controls in line. Outcomes
 * leave the dialogs as signals or result codes; nothing is stored here.
 */
#include "maps/zone_editor.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "core/errors.h"
#include "core/navigator.h"
#include "maps/maps_async.h"
#include "maps/zone_painters.h"
#include "ui/remote_image.h"
#include "ui/plain_label.h"

namespace vx::maps {

using data::MapFloorModel;
using data::MapZoneModel;

namespace {
// Loads a picture and hands it to `done` if the owner still lives. The parameters are taken by
// value because the coroutine runs on after its caller has returned, when references to the
// caller's variables would dangle.
QCoro::Task<> fetchInto(QPointer<QObject> owner, QString address, std::function<void(QImage)> done)
{
    QImage image;
    // Any failure is swallowed and leaves the image null, so `done` still runs and a null image is
    // the one sign of failure. No caller has to handle an exception from a detached task.
    try {
        image = co_await ui::loadRemoteImage(address);
    } catch (...) {
    }
    // Checked after the wait, since the owner may have been destroyed meanwhile. The callbacks
    // capture a raw `this`, which is valid only while this pointer is set.
    if (owner)
        done(image);
}

QFont pixelFont(int px, bool bold = false)
{
    QFont f;
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}
} // namespace

// ---------------------------------------------------------------- scene

void EditorMapScene::setMap(const std::optional<data::MapListModel> &map)
{
    m_map = map;
    m_frame = MapFrame::of(map);
    // The drawn area depends on the frame as well as the view size, so the size already known is
    // applied again. This also emits changed(), which is why there is no emit here.
    setViewSize(m_view);
}

EditorMapScene::EditorMapScene(QObject *parent)
    : MapScene(parent)
    , m_ring(new SceneRing(this))
{
}

void EditorMapScene::setFloors(QList<MapFloorModel> floors,
    QHash<QString, QList<MapZoneModel>> zones, QSet<QString> reading)
{
    m_floors = std::move(floors);
    m_zones = std::move(zones);
    m_reading = std::move(reading);
    // Must come after the three members are replaced, because ringFloors() reads the new floors
    // and the new reading set.
    m_ring->setRunning(!ringFloors().isEmpty());
    Q_EMIT changed();
}

// Gives the floors being read that are also in the floor list. A UID in m_reading without a listed
// floor has no box to paint a ring in, so it must not keep the timer running and the scene
// repainting.
QSet<QString> EditorMapScene::ringFloors() const
{
    QSet<QString> out;
    for (const MapFloorModel &f : m_floors)
        if (f.floorUID && m_reading.contains(*f.floorUID))
            out.insert(*f.floorUID);
    return out;
}

void EditorMapScene::setSelectedFloor(const std::optional<QString> &floorUID)
{
    m_selectedFloor = floorUID;
    Q_EMIT changed();
}

void EditorMapScene::setSelectedZone(const std::optional<QString> &zoneUID)
{
    m_selectedZone = zoneUID;
    Q_EMIT changed();
}

void EditorMapScene::setViewSize(QSizeF size)
{
    m_view = size;
    m_area = fitMapArea(size, m_frame);
    Q_EMIT changed();
}

void EditorMapScene::requestImage(const QString &address)
{
    // paint() calls this on every repaint, so an address is entered in m_requested before its
    // fetch starts and is asked for once per scene. Without that, each repaint during a slow load,
    // such as those of the turning ring, would start another fetch.
    if (address.isEmpty() || m_requested.contains(address))
        return;
    m_requested.insert(address);
    QPointer<QObject> self(this);
    detach(fetchInto(self, address, [this, address](QImage image) {
        m_images.insert(address, image);
        Q_EMIT changed();
    }));
}

QImage EditorMapScene::imageOf(const std::optional<QString> &address) const
{
    // A missing entry and a failed load both give a null image, so painting treats "not here yet"
    // and "could not be read" alike.
    return address ? m_images.value(*address) : QImage();
}

// Gives an empty rectangle when no floor has this UID, so a caller has to be ready for a box
// without size.
QRectF EditorMapScene::floorBoxOf(const QString &floorUID) const
{
    for (const MapFloorModel &f : m_floors)
        if (f.floorUID == floorUID)
            return floorBox(f, m_frame, m_area);
    return {};
}

void EditorMapScene::paint(QPainter &p)
{
    const QRectF area(QPointF(), m_area);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath frame;
    frame.addRoundedRect(area, 6, 6);
    // The outer save holds the state without the rounded clip. Everything down to the matching
    // restore is cut to the map's frame, including floors that reach past its edge.
    p.save();
    p.setClipPath(frame);
    p.fillRect(area, Qt::white);
    if (m_map && m_map->hinhAnhBanDo && !m_map->hinhAnhBanDo->isEmpty()) {
        requestImage(*m_map->hinhAnhBanDo);
        const QImage image = imageOf(m_map->hinhAnhBanDo);
        // The inner save keeps the 20 percent opacity to the map picture; the floors and zones
        // after it are painted at full strength. Light grey stands in while there is no picture.
        p.save();
        p.setOpacity(0.2);
        if (image.isNull())
            p.fillRect(area, QColor(0xE0, 0xE0, 0xE0));
        else
            p.drawImage(area, image);
        p.restore();
    }
    // List order is stacking order: a later floor covers an earlier one where they overlap.
    // zoneAt() walks the same lists backwards, so a change of order here has to be made there too.
    for (const MapFloorModel &floor : m_floors) {
        const QRectF box = floorBox(floor, m_frame, m_area);
        // Two empty optionals compare equal, so without the first test a floor that has no UID
        // would show as selected whenever nothing is selected. The zone test below guards against
        // the same case.
        const bool selected = m_selectedFloor && floor.floorUID == m_selectedFloor;
        p.fillRect(box, QColor(255, 255, 255, 178));
        if (floor.hinhAnhTang && !floor.hinhAnhTang->isEmpty()) {
            requestImage(*floor.hinhAnhTang);
            const QImage plan = imageOf(floor.hinhAnhTang);
            if (!plan.isNull())
                p.drawImage(box, plan);
        }
        // The ring takes 80 percent of the box's shorter side, up to 28 pixels: a 30 by 20 box
        // gets a ring of 16, a 200 by 100 box gets 28.
        if (floor.floorUID && m_reading.contains(*floor.floorUID))
            m_ring->paint(p, box.center(), std::min(28.0, std::min(box.width(), box.height()) * 0.8));
        p.save();
        // Zone points are relative to the floor's corner, so the origin moves there and the clip
        // is given as a rectangle starting at 0,0. IntersectClip keeps the frame's rounded clip in
        // force; a plain setClipRect would replace it.
        p.translate(box.topLeft());
        p.setClipRect(QRectF(QPointF(), box.size()), Qt::IntersectClip);
        for (const MapZoneModel &zone : m_zones.value(floor.floorUID.value_or(QString()))) {
            const PointList points = makePointList(readZonePoints(zone, floor, m_frame, m_area));
            const ZoneClipper clipper(points);
            const ZoneAreaPainter painter(points, parseZoneColor(zone.mauSac, true),
                m_selectedZone && zone.zoneUID == m_selectedZone, false);
            // Saved per zone, because each zone narrows the clip further. Without the restore, the
            // next zone would show only where it overlaps this one.
            p.save();
            p.setClipPath(clipper.getClip(box.size()), Qt::IntersectClip);
            painter.paint(p, box.size());
            p.restore();
            // The selected zone's outline and marks show over the clip's edge too.
            if (painter.isSelected())
                painter.paint(p, box.size());
        }
        p.restore();
        p.setPen(selected ? QPen(QColor(0x21, 0x96, 0xF3), 2) : QPen(QColor(0x9E, 0x9E, 0x9E), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(box);
        const QString name = floor.tenTang.value_or(QString());
        p.setFont(pixelFont(11));
        // Only the size of this rectangle is used: the text's bounds plus 8 in width and 4 in
        // height. The band itself sits 4 pixels in from the floor's top left corner.
        const QRectF textBox = QFontMetricsF(p.font()).boundingRect(name).adjusted(-4, -2, 4, 2);
        QRectF band(box.topLeft() + QPointF(4, 4), textBox.size());
        p.fillRect(band, QColor(0, 0, 0, 178));
        p.setPen(Qt::white);
        p.drawText(band, Qt::AlignCenter, name);
    }
    p.restore();
    p.setPen(QPen(QColor(0xBD, 0xBD, 0xBD), 1));
    p.setBrush(Qt::NoBrush);
    // Drawn after the restore, because the clip follows this same path and would cut off the outer
    // half of the line.
    p.drawPath(frame);
}

// Finds the zone seen at a scene point, or nothing when the point lies outside the map area or on
// no zone.
std::optional<MapZoneModel> EditorMapScene::zoneAt(QPointF scenePoint) const
{
    if (!QRectF(QPointF(), m_area).contains(scenePoint))
        return std::nullopt;
    // Backwards through the floors and then through each floor's zones, so the one painted last,
    // on top, wins. A floor that is hit but has no zone at the point does not end the search; the
    // floors beneath it are still tried.
    for (auto f = m_floors.crbegin(); f != m_floors.crend(); ++f) {
        const QRectF box = floorBox(*f, m_frame, m_area);
        if (!box.contains(scenePoint))
            continue;
        const QPointF local = scenePoint - box.topLeft();
        const QList<MapZoneModel> zones = m_zones.value(f->floorUID.value_or(QString()));
        for (auto z = zones.crbegin(); z != zones.crend(); ++z) {
            // Built from the same points as the clip in paint(), and tested in the floor's own
            // coordinates, so the area that reacts is the area that was filled.
            const ZoneClipper clipper(makePointList(readZonePoints(*z, *f, m_frame, m_area)));
            if (clipper.contains(local))
                return *z;
        }
    }
    return std::nullopt;
}

void EditorMapScene::tap(QPointF scenePoint)
{
    if (const auto zone = zoneAt(scenePoint))
        Q_EMIT zoneTapped(*zone);
}

// ---------------------------------------------------------------- drawing area

ZoneDrawingArea::ZoneDrawingArea(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("drawingArea"));
    setMinimumSize(200, 150);
}

void ZoneDrawingArea::setPlan(const std::optional<QString> &address)
{
    // Without an address the plan stays null and m_planFailed is not set, so the area paints plain
    // white. Grey appears only after a fetch has come back without a picture.
    if (!address || address->isEmpty())
        return;
    QPointer<QObject> self(this);
    detach(fetchInto(self, *address, [this](QImage image) {
        m_plan = image;
        m_planFailed = image.isNull();
        update();
    }));
}

void ZoneDrawingArea::setDrawing(bool drawing)
{
    m_drawing = drawing;
    update();
}

void ZoneDrawingArea::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath rounded;
    rounded.addRoundedRect(r, 8, 8);
    p.save();
    p.setClipPath(rounded);
    p.fillRect(r, Qt::white);
    if (!m_plan.isNull())
        p.drawImage(QRectF(rect()), m_plan);
    else if (m_planFailed)
        p.fillRect(r, QColor(0xEE, 0xEE, 0xEE));
    QList<QPointF> pixels;
    // Points are kept as fractions of the widget, so the shape follows when the dialog is resized.
    // A point (0.25, 0.5) lands on (100, 150) in a 400 by 300 area and on (200, 300) at 800 by
    // 600.
    for (const QPointF &f : m_points)
        pixels.append({ f.x() * width(), f.y() * height() });
    ZoneAreaPainter(makePointList(pixels), m_color, false, true).paint(p, size());
    // While drawing is off, a light veil and a prompt lie over the plan and the points already
    // set, which stay visible beneath. The prompt is painted twice, first dark and one pixel lower
    // right, as a shadow that keeps the white text readable on a pale plan.
    if (!m_drawing) {
        p.fillRect(rect(), QColor(0, 0, 0, 26));
        p.setPen(Qt::white);
        p.setFont(pixelFont(48));
        p.drawText(QRectF(rect()).adjusted(0, 0, 0, -40), Qt::AlignCenter, QStringLiteral("✋"));
        p.setFont(pixelFont(16, true));
        const QRectF textRect = QRectF(rect()).adjusted(0, 60, 0, 0);
        p.setPen(QColor(0, 0, 0, 110));
        p.drawText(textRect.translated(1, 1), Qt::AlignCenter,
            QStringLiteral("Nhấn BẮT ĐẦU VẼ để bắt đầu vẽ khu vực"));
        p.setPen(Qt::white);
        p.drawText(
            textRect, Qt::AlignCenter, QStringLiteral("Nhấn BẮT ĐẦU VẼ để bắt đầu vẽ khu vực"));
    }
    p.restore();
    p.setPen(m_drawing ? QPen(QColor(0x4C, 0xAF, 0x50), 2) : QPen(QColor(0x9E, 0x9E, 0x9E), 1));
    p.drawPath(rounded);
}

void ZoneDrawingArea::mousePressEvent(QMouseEvent *event)
{
    // Presses count only in drawing mode. The size tests keep the divisions below from dividing by
    // zero.
    if (!m_drawing || event->button() != Qt::LeftButton || width() <= 0 || height() <= 0)
        return;
    Q_EMIT pressed({ event->position().x() / width(), event->position().y() / height() });
}

// ---------------------------------------------------------------- add-zone dialog

const QList<QRgb> &AddZoneDialog::swatches()
{
    // The values hold no alpha of their own; the opacity is added where a swatch is used. The
    // index ties an entry to its button in m_swatches, and refresh() relies on both having the
    // same order and length.
    static const QList<QRgb> list { 0xF44336, 0x4CAF50, 0x2196F3, 0xFFEB3B, 0x9C27B0, 0xFF9800,
        0xE91E63, 0x009688 };
    return list;
}

AddZoneDialog::AddZoneDialog(MapFloorModel floor, QWidget *parent)
    : BarrierDialog(parent)
    , m_floor(std::move(floor))
    , m_color(withOpacity(0x2196F3, 0.5))
{
    setObjectName(QStringLiteral("AddZoneDialog"));
    // Dismissal is switched off for the dialog's whole life, so the close button and a successful
    // create each switch it back on just before they end the dialog. Another way out would need
    // the same step.
    setDismissible(false);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 16, 20, 16);
    auto *top = new QHBoxLayout;
    auto *title = vx::ui::plainLabel(QStringLiteral("Thêm khu vực mới cho ") + m_floor.tenTang.value_or(QString()), this);
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setFont(pixelFont(18, true));
    top->addWidget(title, 1);
    auto *close = new QPushButton(QStringLiteral("✕"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setFlat(true);
    connect(close, &QPushButton::clicked, this, [this] {
        setDismissible(true);
        reject();
    });
    top->addWidget(close);
    outer->addLayout(top);

    auto *columns = new QHBoxLayout;
    auto *left = new QWidget(this);
    left->setFixedWidth(300);
    auto *l = new QVBoxLayout(left);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(vx::ui::plainLabel(QStringLiteral("Tên khu vực"), left));
    m_name = new QLineEdit(left);
    m_name->setObjectName(QStringLiteral("tenKhuVuc"));
    m_name->setPlaceholderText(QStringLiteral("Tên khu vực"));
    l->addWidget(m_name);
    m_nameError = vx::ui::plainLabel(QStringLiteral("Vui lòng nhập tên khu vực"), left);
    m_nameError->setStyleSheet(QStringLiteral("color:#d32f2f;font-size:12px"));
    m_nameError->hide();
    l->addWidget(m_nameError);
    l->addWidget(vx::ui::plainLabel(QStringLiteral("Chọn màu cho khu vực:"), left));
    auto *grid = new QGridLayout;
    for (int i = 0; i < swatches().size(); ++i) {
        auto *swatch = new QPushButton(left);
        swatch->setObjectName(QStringLiteral("swatch%1").arg(i));
        swatch->setFixedSize(32, 32);
        // Captured by value in the click handler, since this variable is gone once the loop moves
        // on. refresh() works out the same colour again to find the chosen swatch.
        const QColor c = withOpacity(swatches()[i], 0.3);
        connect(swatch, &QPushButton::clicked, this, [this, c] {
            m_color = c;
            refresh();
        });
        m_swatches << swatch;
        grid->addWidget(swatch, 0, i);
    }
    l->addLayout(grid);
    m_count = vx::ui::plainLabel({}, left);
    m_count->setObjectName(QStringLiteral("pointCount"));
    m_count->setFont(pixelFont(14, true));
    l->addWidget(m_count);
    m_draw = new QPushButton(left);
    m_draw->setObjectName(QStringLiteral("drawButton"));
    // m_area does not exist yet at this point. The handler reads the member when clicked, by which
    // time the constructor has created it.
    connect(m_draw, &QPushButton::clicked, this, [this] {
        m_area->setDrawing(!m_area->isDrawing());
        refresh();
    });
    l->addWidget(m_draw);
    m_removeLast = new QPushButton(QStringLiteral("✕  Xóa điểm cuối"), left);
    m_removeLast->setObjectName(QStringLiteral("removeLast"));
    m_removeLast->setStyleSheet(
        QStringLiteral("QPushButton{background:#e53935;color:white;padding:6px}QPushButton:"
                       "disabled{background:#e0e0e0;color:#9e9e9e}"));
    connect(m_removeLast, &QPushButton::clicked, this, [this] {
        // removeLast() must not be called on an empty list. refresh() also disables the button
        // then, but the handler does not depend on that.
        if (!m_points.isEmpty())
            m_points.removeLast();
        refresh();
    });
    l->addWidget(m_removeLast);
    m_clear = new QPushButton(QStringLiteral("🧹  Xóa tất cả điểm"), left);
    m_clear->setObjectName(QStringLiteral("clearAll"));
    m_clear->setStyleSheet(
        QStringLiteral("QPushButton{background:#b71c1c;color:white;padding:6px}QPushButton:"
                       "disabled{background:#e0e0e0;color:#9e9e9e}"));
    connect(m_clear, &QPushButton::clicked, this, [this] {
        m_points.clear();
        refresh();
    });
    l->addWidget(m_clear);
    l->addStretch(1);
    m_create = new QPushButton(QStringLiteral("TẠO KHU VỰC"), left);
    m_create->setObjectName(QStringLiteral("createZone"));
    m_create->setStyleSheet(QStringLiteral(
        "QPushButton{background:#1e88e5;color:white;font-weight:bold;padding:10px}"));
    connect(m_create, &QPushButton::clicked, this, [this] { tryCreate(); });
    l->addWidget(m_create);
    columns->addWidget(left);

    auto *right = new QVBoxLayout;
    m_mode = vx::ui::plainLabel({}, this);
    m_mode->setObjectName(QStringLiteral("drawMode"));
    // This line carries markup, bold and a coloured span, so it needs rich text. It is filled only
    // from fixed strings in refresh(); no zone or floor name goes into it.
    m_mode->setTextFormat(Qt::RichText);
    right->addWidget(m_mode);
    m_area = new ZoneDrawingArea(this);
    m_area->setPlan(m_floor.hinhAnhTang);
    // The area does not add the point itself. The dialog appends it to its own list and refresh()
    // hands the list back, so the drawn shape, the count and the button states come from one
    // source.
    connect(m_area, &ZoneDrawingArea::pressed, this, [this](QPointF f) {
        m_points.append(f);
        refresh();
    });
    right->addWidget(m_area, 1);
    m_hint = vx::ui::plainLabel(QStringLiteral("Nhấn vào bản đồ để tạo các điểm. Cần tối thiểu 3 điểm để tạo khu vực."), this);
    QFont it = pixelFont(13);
    it.setItalic(true);
    m_hint->setFont(it);
    right->addWidget(m_hint);
    columns->addLayout(right, 1);
    outer->addLayout(columns, 1);

    // Takes 90 percent of the parent window's width and 85 percent of its height, so 1000 by 800
    // gives 900 by 680. Without a parent the layout decides the size.
    if (parent && parent->window())
        resize(int(parent->window()->width() * 0.9), int(parent->window()->height() * 0.85));
    // Has to come last: it touches nearly every control made above, the drawing area included, and
    // gives the empty labels their first text.
    refresh();
}

QString AddZoneDialog::nameError() const
{
    // isHidden() tells whether the label itself was hidden, even while the dialog is not on
    // screen. isVisible() would be false then and make a real error look like none.
    return m_nameError->isHidden() ? QString() : m_nameError->text();
}

// Brings the controls in line with the colour, the points and the drawing mode. Each handler that
// changes one of these calls it afterwards, and a new handler must do so too.
void AddZoneDialog::refresh()
{
    for (int i = 0; i < m_swatches.size(); ++i) {
        const QColor c = withOpacity(swatches()[i], 0.3);
        // The comparison includes alpha, so a swatch is marked only when m_color has both its
        // colour and the 0.3 opacity that a click on it sets.
        const bool chosen = c.rgba() == m_color.rgba();
        m_swatches[i]->setProperty("chosen", chosen);
        m_swatches[i]->setStyleSheet(
            QStringLiteral("QPushButton{background:rgba(%1,%2,%3,%4);border-radius:6px;border:%5}")
                .arg(c.red())
                .arg(c.green())
                .arg(c.blue())
                .arg(c.alpha())
                .arg(chosen ? QStringLiteral("2px solid black") : QStringLiteral("none")));
    }
    m_count->setText(QStringLiteral("Số điểm đã chọn: %1").arg(m_points.size()));
    const bool drawing = m_area->isDrawing();
    m_draw->setText(drawing ? QStringLiteral("✎̸  Dừng vẽ") : QStringLiteral("✎  Bắt đầu vẽ"));
    m_removeLast->setEnabled(!m_points.isEmpty());
    m_clear->setEnabled(!m_points.isEmpty());
    m_mode->setText(
        QStringLiteral("<b>Vẽ khu vực trên bản đồ: %1</b>")
            .arg(drawing ? QStringLiteral("<span style='color:#43a047'>ĐANG VẼ</span>")
                         : QStringLiteral("<span style='color:black'>CHỌN BẮT ĐẦU VẼ</span>")));
    m_hint->setVisible(drawing);
    m_area->setColor(m_color);
    m_area->setPoints(m_points);
}

// Ends the dialog and reports the new zone if it has a name and at least three points; otherwise
// it returns false and the dialog stays open with its input kept.
bool AddZoneDialog::tryCreate()
{
    const bool named = !m_name->text().isEmpty();
    // Set before the point check, so that a missing name and too few points are both reported by
    // one click. The call also clears an old error once a name has been typed.
    m_nameError->setVisible(!named);
    if (m_points.size() < 3) {
        if (auto *nav = Navigator::of(parentWidget() ? parentWidget() : this))
            nav->showSnackBar(QStringLiteral("Cần ít nhất 3 điểm để tạo khu vực"));
        return false;
    }
    if (!named)
        return false;
    // Collected before the dialog ends and emitted after accept(), so a listener that opens
    // something else finds this dialog already finished.
    ZoneInput input { m_name->text(), m_color, m_points };
    setDismissible(true);
    accept();
    Q_EMIT confirmed(input);
    return true;
}

// ---------------------------------------------------------------- details

ZoneDetailsDialog::ZoneDetailsDialog(MapZoneModel zone, QWidget *parent)
    : BarrierDialog(parent)
{
    setObjectName(QStringLiteral("ZoneDetailsDialog"));
    setMinimumWidth(420);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 20, 24, 16);
    auto *title = vx::ui::plainLabel(zone.tenKhuVuc.value_or(QStringLiteral("Khu vực không tên")), this);
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setFont(pixelFont(20, true));
    outer->addWidget(title);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *c = new QVBoxLayout(content);
    c->setContentsMargins(0, 0, 0, 0);
    // Labels made here also go into m_labels, in the order they are shown, and contentText() is
    // built from that list. A label added without it would be on screen but absent from the text.
    const auto add = [&](const QString &text, const QFont &font, const QString &style = {}) {
        auto *label = vx::ui::plainLabel(text, content);
        label->setFont(font);
        if (!style.isEmpty())
            label->setStyleSheet(style);
        m_labels << label;
        c->addWidget(label);
        return label;
    };
    add(QStringLiteral("Thông tin khu vực:"), pixelFont(14, true));
    // Shows the stored text as it is, or the default's text when there is none, while the square
    // beside it shows what parseZoneColor() makes of the same field.
    const QString colorText = zone.mauSac.value_or(DefaultZoneColorText);
    auto *colorRow = new QHBoxLayout;
    auto *colorLabel = vx::ui::plainLabel(QStringLiteral("Màu sắc: "), content);
    m_labels << colorLabel;
    colorRow->addWidget(colorLabel);
    // Left out of m_labels on purpose of its empty text: it would only add a blank line to
    // contentText().
    auto *square = vx::ui::plainLabel({}, content);
    square->setObjectName(QStringLiteral("colorSquare"));
    square->setFixedSize(20, 20);
    const QColor color = parseZoneColor(zone.mauSac);
    square->setStyleSheet(
        QStringLiteral("background:rgba(%1,%2,%3,%4);border:1px solid black;border-radius:3px")
            .arg(color.red())
            .arg(color.green())
            .arg(color.blue())
            .arg(color.alpha()));
    colorRow->addWidget(square);
    auto *colorValue = vx::ui::plainLabel(QStringLiteral(" ") + colorText, content);
    m_labels << colorValue;
    colorRow->addWidget(colorValue);
    colorRow->addStretch(1);
    c->addLayout(colorRow);
    add(QStringLiteral("Số điểm: %1").arg(pointsCount(zone.cacDiemMoc)), pixelFont(14));
    add(QStringLiteral("Zone UID: ") + zone.zoneUID.value_or(QStringLiteral("N/A")), pixelFont(12),
        QStringLiteral("color:#757575"));
    add(QStringLiteral("Floor UID: ") + zone.floorUID.value_or(QStringLiteral("N/A")),
        pixelFont(12), QStringLiteral("color:#757575"));
    if (zone.cacDiemMoc && !zone.cacDiemMoc->isEmpty()) {
        add(QStringLiteral("Dữ liệu điểm:"), pixelFont(14, true));
        QStringList lines = formatPointsData(*zone.cacDiemMoc).split(QLatin1Char('\n'));
        // At most five lines are shown. Eight lines become the first five with an ellipsis at the
        // end of the fifth; exactly five stay as they are.
        if (lines.size() > 5) {
            lines = lines.mid(0, 5);
            lines.last() += QStringLiteral("…");
        }
        QFont mono(QStringLiteral("DejaVu Sans Mono"));
        // If the named font is not installed, the hint asks for another fixed-width one.
        mono.setStyleHint(QFont::Monospace);
        mono.setPixelSize(12);
        auto *data = add(
            lines.join(QLatin1Char('\n')), mono, QStringLiteral("background:#eeeeee;padding:8px"));
        data->setObjectName(QStringLiteral("pointData"));
    }
    c->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *closeButton = new QPushButton(QStringLiteral("Đóng"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    auto *edit = new QPushButton(QStringLiteral("Sửa"), this);
    edit->setObjectName(QStringLiteral("editButton"));
    edit->setStyleSheet(QStringLiteral("color:#1e88e5"));
    auto *remove = new QPushButton(QStringLiteral("Xóa"), this);
    remove->setObjectName(QStringLiteral("deleteButton"));
    remove->setStyleSheet(QStringLiteral("color:#e53935"));
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    // Edit and delete both end the dialog as rejected, like the close button, so the result code
    // cannot tell them apart; a caller has to listen for the signals. The dialog is ended first so
    // that the follow-up does not open on top of it.
    connect(edit, &QPushButton::clicked, this, [this] {
        reject();
        Q_EMIT editRequested();
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        reject();
        Q_EMIT deleteRequested();
    });
    buttons->addWidget(closeButton);
    buttons->addWidget(edit);
    buttons->addWidget(remove);
    outer->addLayout(buttons);
}

// Joins the recorded labels one per line, so the colour's caption and its value come out as two
// lines. The title is not among them.
QString ZoneDetailsDialog::contentText() const
{
    QStringList texts;
    for (const QLabel *l : m_labels)
        texts << l->text();
    return texts.join(QLatin1Char('\n'));
}

// Builds the dialog and returns it without showing it; the caller opens it and reads the answer
// from accepted or rejected. The parent owns it, so with a null parent the caller has to delete
// it.
ui::BarrierDialog *confirmationDialog(
    const QString &title, const QString &message, const QString &confirmText, QWidget *parent)
{
    auto *dialog = new ui::BarrierDialog(parent);
    dialog->setObjectName(QStringLiteral("ConfirmDialog"));
    dialog->setMinimumWidth(380);
    auto *l = new QVBoxLayout(dialog);
    l->setContentsMargins(24, 20, 24, 16);
    auto *t = vx::ui::plainLabel(title, dialog);
    t->setFont(pixelFont(20, true));
    l->addWidget(t);
    auto *m = vx::ui::plainLabel(message, dialog);
    m->setObjectName(QStringLiteral("message"));
    m->setWordWrap(true);
    l->addWidget(m);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Hủy"), dialog);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto *confirm = new QPushButton(confirmText, dialog);
    confirm->setObjectName(QStringLiteral("confirmButton"));
    confirm->setStyleSheet(QStringLiteral("color:#e53935"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    l->addLayout(buttons);
    return dialog;
}

} // namespace vx::maps
