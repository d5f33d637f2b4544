#pragma once

// The zones tab of the map editor: the preview scene with floors and
// zones, the add-zone dialog with its drawing area, and the zone details.

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QSet>
#include <optional>

#include "data/models/maps_models.h"
#include "maps/map_geometry.h"
#include "maps/pan_zoom_view.h"
#include "ui/barrier_dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace vx::maps {

// The map area with the shown floors and their zones, in scene pixels.
class EditorMapScene final : public MapScene {
    Q_OBJECT
public:
    explicit EditorMapScene(QObject *parent = nullptr);

    void setMap(const std::optional<data::MapListModel> &map);
    // The floors to draw, in drawing order, each with its zones; the boxes of
    // `reading` show a progress ring in place of their zones.
    void setFloors(QList<data::MapFloorModel> floors,
        QHash<QString, QList<data::MapZoneModel>> zones, QSet<QString> reading = {});
    // Floors drawn with a ring (their zones are still being read).
    QSet<QString> ringFloors() const;
    void setSelectedFloor(const std::optional<QString> &floorUID);
    void setSelectedZone(const std::optional<QString> &zoneUID);

    void setViewSize(QSizeF size) override;
    void paint(QPainter &painter) override;
    void tap(QPointF scenePoint) override;

    QSizeF areaSize() const { return m_area; }
    QRectF floorBoxOf(const QString &floorUID) const;
    MapFrame frame() const { return m_frame; }
    // The topmost zone whose outline holds the scene point.
    std::optional<data::MapZoneModel> zoneAt(QPointF scenePoint) const;

Q_SIGNALS:
    void zoneTapped(vx::data::MapZoneModel zone);

private:
    void requestImage(const QString &address);
    QImage imageOf(const std::optional<QString> &address) const;

    std::optional<data::MapListModel> m_map;
    MapFrame m_frame;
    QSizeF m_view;
    QSizeF m_area;
    QList<data::MapFloorModel> m_floors;
    QHash<QString, QList<data::MapZoneModel>> m_zones;
    QSet<QString> m_reading;
    SceneRing *m_ring;
    std::optional<QString> m_selectedFloor;
    std::optional<QString> m_selectedZone;
    QHash<QString, QImage> m_images;
    QSet<QString> m_requested;
};

// The drawing area of the add-zone dialog: presses add corner fractions.
class ZoneDrawingArea final : public QWidget {
    Q_OBJECT
public:
    explicit ZoneDrawingArea(QWidget *parent = nullptr);

    void setPlan(const std::optional<QString> &address);
    void setDrawing(bool drawing);
    void setPoints(QList<QPointF> fractions)
    {
        m_points = std::move(fractions);
        update();
    }
    void setColor(QColor color)
    {
        m_color = color;
        update();
    }
    bool isDrawing() const { return m_drawing; }

Q_SIGNALS:
    void pressed(QPointF fraction);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QImage m_plan;
    bool m_planFailed = false;
    bool m_drawing = false;
    QList<QPointF> m_points;
    QColor m_color;
};

struct ZoneInput {
    QString name;
    QColor color;
    QList<QPointF> fractions;
};

class AddZoneDialog final : public ui::BarrierDialog {
    Q_OBJECT
public:
    // The eight swatches, in order.
    static const QList<QRgb> &swatches();

    AddZoneDialog(data::MapFloorModel floor, QWidget *parent = nullptr);

    QLineEdit *nameField() const { return m_name; }
    ZoneDrawingArea *drawingArea() const { return m_area; }
    QPushButton *drawButton() const { return m_draw; }
    QPushButton *removeLastButton() const { return m_removeLast; }
    QPushButton *clearButton() const { return m_clear; }
    QPushButton *createButton() const { return m_create; }
    QList<QPushButton *> swatchButtons() const { return m_swatches; }
    QColor chosenColor() const { return m_color; }
    QList<QPointF> points() const { return m_points; }
    QString nameError() const;
    const data::MapFloorModel &floor() const { return m_floor; }

    // Validates; closes and emits confirmed when the zone can be made.
    bool tryCreate();

Q_SIGNALS:
    void confirmed(vx::maps::ZoneInput input);

private:
    void refresh();

    data::MapFloorModel m_floor;
    QColor m_color;
    QList<QPointF> m_points;
    bool m_validated = false;

    QLineEdit *m_name = nullptr;
    QLabel *m_nameError = nullptr;
    QLabel *m_count = nullptr;
    QLabel *m_mode = nullptr;
    QLabel *m_hint = nullptr;
    QPushButton *m_draw = nullptr;
    QPushButton *m_removeLast = nullptr;
    QPushButton *m_clear = nullptr;
    QPushButton *m_create = nullptr;
    QList<QPushButton *> m_swatches;
    ZoneDrawingArea *m_area = nullptr;
};

class ZoneDetailsDialog final : public ui::BarrierDialog {
    Q_OBJECT
public:
    explicit ZoneDetailsDialog(data::MapZoneModel zone, QWidget *parent = nullptr);
    QString contentText() const;

Q_SIGNALS:
    void editRequested();
    void deleteRequested();

private:
    QList<QLabel *> m_labels;
};

// A confirmation with "Hủy" and a red confirm button.
ui::BarrierDialog *confirmationDialog(
    const QString &title, const QString &message, const QString &confirmText, QWidget *parent);

} // namespace vx::maps
