#pragma once

// Site-map geometry shared by the editor and the report view: the map frame
// in metres, floor boxes in pixels, the stored zone point lists and colour
// texts, and the even-odd point test.

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>

#include "data/models/maps_models.h"

namespace vx::maps {

// A map without a length counts as 1200 m long, one without a height as 600 m high.
inline constexpr double DefaultMapLength = 1200.0;
inline constexpr double DefaultMapHeight = 600.0;

struct MapFrame {
    double length = DefaultMapLength;
    double height = DefaultMapHeight;

    static MapFrame of(const std::optional<data::MapListModel> &map);
};

// The largest area of the map's proportions inside the available space.
QSizeF fitMapArea(QSizeF available, const MapFrame &frame);

// The floor's box in map-area pixels (area = the fitted W × H).
QRectF floorBox(const data::MapFloorModel &floor, const MapFrame &frame, QSizeF area);

// A point of the map frame (metres) in pixels of its floor's box.
QPointF metreToPixel(
    QPointF metres, const data::MapFloorModel &floor, const MapFrame &frame, QSizeF area);

// Fractions of a floor plan to map metres; throws FormatError for a floor
// without its own length or height.
QPointF fractionToMetre(QPointF fraction, const data::MapFloorModel &floor);

// The zone's corners in pixels of its floor's box; empty when the stored
// list does not read or holds fewer than three corners.
QList<QPointF> readZonePoints(const data::MapZoneModel &zone, const data::MapFloorModel &floor,
    const MapFrame &frame, QSizeF area);

// The stored point list as the editor writes it: [{"x":12.5,"y":3.0},...].
QString writeZonePoints(const QList<QPointF> &metres);

// The zone colour rule of the editor and the report map (translucent fills).
// `context` adds " for color string: <text>" to the console line.
inline const QString DefaultZoneColorText = QStringLiteral("#3388FF80");
QColor parseZoneColor(const std::optional<QString> &text, bool longDiagnostic = false);
// "#" and six lower-case hex digits; the alpha is dropped.
QString writeColorText(const QColor &color);
// `rgb` at opacity p, its alpha byte p × 255 rounded half away from zero.
QColor withOpacity(QRgb rgb, double opacity);

// The colour of a zone's dot in the map list: "#" + digits read as one hex
// number after "FF", its low 32 bits as ARGB; or a colour name; else grey.
QColor parseListColor(const std::optional<QString> &text);

// Even-odd test with the strict comparisons of the classic crossing rule.
bool evenOddContains(QPointF point, const QList<QPointF> &polygon);

// A size in its shortest decimal form with at least one decimal ("20.0"),
// "0.0" when absent.
QString sizeText(std::optional<double> value);

// Floors by the first number in their name, largest first; by the whole
// name, greatest first, when either has none.
bool floorComesBefore(const data::MapFloorModel &a, const data::MapFloorModel &b);
void sortFloors(QList<data::MapFloorModel> &floors);

// Details of a stored point list: its element count (0 when it does not
// read) and its text laid out with two-space indents, cut after 200 characters.
int pointsCount(const std::optional<QString> &text);
QString formatPointsData(const QString &text);

} // namespace vx::maps
