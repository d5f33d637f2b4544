/*
 * Converts between map positions in metres, fractions of a floor and widget pixels, and turns the
 * stored text of zone points and colours into drawable values and back. A drawing area is first
 * fitted to the frame's aspect ratio; floor boxes and zone points are then scaled by that same
 * frame and area, so they line up. Text that cannot be read is logged or quietly replaced by an
 * empty list, zero or a default colour, while converting a fraction on a floor without a size
 * throws. The functions keep no state between calls, so the frame, floor and area must be passed
 * in consistently.
 */
#include "maps/map_geometry.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "core/errors.h"
#include "data/record_rules.h"
#include "maps/maps_log.h"

namespace vx::maps {

using data::MapFloorModel;
using data::MapZoneModel;

// Length and height fall back separately: one that the map lacks keeps the value a fresh MapFrame
// starts with.
MapFrame MapFrame::of(const std::optional<data::MapListModel> &map)
{
    MapFrame f;
    if (map && map->chieuDaiMet)
        f.length = *map->chieuDaiMet;
    if (map && map->chieuCaoMet)
        f.height = *map->chieuCaoMet;
    return f;
}

// Takes the full width first and switches to the full height only if the result is too tall. A 100
// x 50 frame in 400 x 150 first gives 400 x 200, then 300 x 150.
QSizeF fitMapArea(QSizeF available, const MapFrame &frame)
{
    const double aspect = frame.length / frame.height;
    double w = available.width();
    double h = w / aspect;
    if (h > available.height()) {
        h = available.height();
        w = aspect * h;
    }
    return { w, h };
}

namespace {
struct Placement {
    double offX, offY, len, hei;
};

// A floor without offsets sits at the frame's origin, and one without a size covers the whole
// frame length or height.
Placement placementOf(const MapFloorModel &floor, const MapFrame &frame)
{
    return { floor.offsetX.value_or(0.0), floor.offsetY.value_or(0.0),
        floor.chieuDaiMet.value_or(frame.length), floor.chieuCaoMet.value_or(frame.height) };
}
} // namespace

QRectF floorBox(const MapFloorModel &floor, const MapFrame &frame, QSizeF area)
{
    const Placement p = placementOf(floor, frame);
    return { p.offX / frame.length * area.width(), p.offY / frame.height * area.height(),
        p.len / frame.length * area.width(), p.hei / frame.height * area.height() };
}

// The result is relative to the floor's own corner, not the map's, because the offset is
// subtracted, but the scale is the frame's. With a 100 m frame 400 px wide and a floor at offset
// 10, x = 30 m gives 80 px; floorBox puts that floor's left edge at 40 px.
QPointF metreToPixel(QPointF metres, const MapFloorModel &floor, const MapFrame &frame, QSizeF area)
{
    const Placement p = placementOf(floor, frame);
    return { (metres.x() - p.offX) / frame.length * area.width(),
        (metres.y() - p.offY) / frame.height * area.height() };
}

// The fraction is of the floor's own size, and the offset is added to reach map metres: 0.5 on a
// 40 m long floor at offset 10 is 30 m. A missing size throws here instead of falling back to the
// frame as placementOf does.
QPointF fractionToMetre(QPointF fraction, const MapFloorModel &floor)
{
    if (!floor.chieuDaiMet || !floor.chieuCaoMet)
        throw FormatError(QStringLiteral("Tầng chưa có chiều dài hoặc chiều cao"));
    return { fraction.x() * *floor.chieuDaiMet + floor.offsetX.value_or(0.0),
        fraction.y() * *floor.chieuCaoMet + floor.offsetY.value_or(0.0) };
}

QList<QPointF> readZonePoints(
    const MapZoneModel &zone, const MapFloorModel &floor, const MapFrame &frame, QSizeF area)
{
    const QString text = zone.cacDiemMoc.value_or(QStringLiteral("[]"));
    try {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError)
            throw FormatError(error.errorString());
        if (!doc.isArray())
            throw FormatError(QStringLiteral("the point list is not a JSON array"));
        QList<QPointF> metres;
        for (const QJsonValue &element : doc.array()) {
            // Elements that are no object or lack a coordinate are skipped, but a coordinate of
            // the wrong type rejects the whole list.
            if (!element.isObject())
                continue;
            const QJsonObject o = element.toObject();
            if (!o.contains(QLatin1String("x")) || !o.contains(QLatin1String("y")))
                continue;
            const QJsonValue x = o.value(QLatin1String("x")), y = o.value(QLatin1String("y"));
            if (!x.isDouble() || !y.isDouble())
                throw FormatError(QStringLiteral("a coordinate is not a number"));
            metres.append({ x.toDouble(), y.toDouble() });
        }
        // Fewer than three usable points enclose no area, so the zone counts as having no outline.
        // A zone with no stored text ends here too, through the "[]" default, without a log line.
        if (metres.size() < 3)
            return {};
        QList<QPointF> pixels;
        pixels.reserve(metres.size());
        for (const QPointF &m : metres)
            pixels.append(metreToPixel(m, floor, frame, area));
        return pixels;
    } catch (const Error &e) {
        qCInfo(lcMaps).noquote() << QStringLiteral("Error processing zone points for ")
                + zone.zoneUID.value_or(QStringLiteral("null")) + QStringLiteral(": ")
                + e.message();
        return {};
    }
}

// Keeps the order of the points, which defines the outline, in the form readZonePoints accepts.
// Coordinates must be finite: the JSON library writes NaN and infinity as null, which
// readZonePoints rejects.
QString writeZonePoints(const QList<QPointF> &metres)
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const QPointF &p : metres) {
        nlohmann::ordered_json o;
        o["x"] = p.x();
        o["y"] = p.y();
        list.push_back(std::move(o));
    }
    return QString::fromStdString(list.dump());
}

QColor withOpacity(QRgb rgb, double opacity)
{
    QColor c = QColor::fromRgb(rgb);
    // Rounds to the nearest step, so 0.3 becomes alpha 77. The opacity must lie between 0 and 1.
    c.setAlpha(int(std::lround(opacity * 255.0)));
    return c;
}

namespace {
constexpr QRgb DefaultBlue = 0x2196F3;

bool isHex(QStringView digits)
{
    for (QChar c : digits)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return false;
    return !digits.isEmpty();
}
} // namespace

// Accepts "#" with six digits, drawn at opacity 0.3, or eight digits whose last two are alpha. The
// flag longDiagnostic changes only the log line, not the colour.
QColor parseZoneColor(const std::optional<QString> &text, bool longDiagnostic)
{
    const QString t = text.value_or(DefaultZoneColorText);
    if (!t.startsWith(QLatin1Char('#')))
        return withOpacity(DefaultBlue, 0.3);
    const QStringView digits = QStringView(t).mid(1);
    if (digits.size() != 6 && digits.size() != 8)
        return withOpacity(DefaultBlue, 0.3);
    if (!isHex(digits)) {
        QString line
            = QStringLiteral("Error parsing color: FormatException: Invalid radix-16 number");
        if (longDiagnostic)
            line += QStringLiteral(" for color string: ") + t;
        qCInfo(lcMaps).noquote() << line;
        return withOpacity(DefaultBlue, 0.3);
    }
    const QRgb rgb = digits.left(6).toUInt(nullptr, 16);
    if (digits.size() == 6)
        return withOpacity(rgb, 0.3);
    const int aa = int(digits.mid(6).toUInt(nullptr, 16));
    // The stored alpha is scaled so that even a full one stays see-through: "#FF0000FF" gives red
    // at 0.6, which is alpha 153.
    return withOpacity(rgb, aa / 255.0 * 0.6);
}

QString writeColorText(const QColor &color)
{
    // Padding to eight digits keeps the last six as red, green and blue even when alpha is 0.
    // Alpha is dropped, so parseZoneColor reads the text back at opacity 0.3.
    const QString argb = QStringLiteral("%1").arg(color.rgba(), 8, 16, QLatin1Char('0')).toLower();
    return QLatin1Char('#') + argb.right(6);
}

QColor parseListColor(const std::optional<QString> &text)
{
    const QColor grey(0x9E9E9E);
    if (!text || text->isEmpty())
        return grey;
    if (text->startsWith(QLatin1Char('#'))) {
        // The prefix makes a six-digit colour opaque: "#4CAF50" becomes FF4CAF50. With eight
        // digits the prefix is shifted out and the text's own first two digits are the alpha,
        // whereas parseZoneColor takes alpha from the last two.
        const QString digits = QStringLiteral("FF") + text->mid(1);
        if (!isHex(digits))
            return grey;
        // Only the low 32 bits count, so longer texts need no big number.
        quint32 value = 0;
        for (QChar c : digits)
            value = (value << 4) | quint32(QString(c).toUInt(nullptr, 16));
        return QColor::fromRgba(value);
    }
    static const QHash<QString, QRgb> names {
        { QStringLiteral("red"), 0xF44336 },
        { QStringLiteral("green"), 0x4CAF50 },
        { QStringLiteral("blue"), 0x2196F3 },
        { QStringLiteral("yellow"), 0xFFEB3B },
        { QStringLiteral("orange"), 0xFF9800 },
        { QStringLiteral("purple"), 0x9C27B0 },
        { QStringLiteral("pink"), 0xE91E63 },
        { QStringLiteral("brown"), 0x795548 },
        { QStringLiteral("grey"), 0x9E9E9E },
        { QStringLiteral("gray"), 0x9E9E9E },
        { QStringLiteral("black"), 0x000000 },
        { QStringLiteral("white"), 0xFFFFFF },
    };
    const auto it = names.constFind(text->toLower());
    return it == names.constEnd() ? grey : QColor::fromRgb(*it);
}

// Casts a ray towards larger x and flips the answer at each edge it crosses. In a square from 0 to
// 10, the point (5, 5) crosses only the edge at x = 10, so it is inside. An empty polygon contains
// nothing.
bool evenOddContains(QPointF point, const QList<QPointF> &polygon)
{
    bool inside = false;
    const qsizetype n = polygon.size();
    for (qsizetype i = 0, j = n - 1; i < n; j = i++) {
        const double xi = polygon[i].x(), yi = polygon[i].y();
        const double xj = polygon[j].x(), yj = polygon[j].y();
        // Comparing with > on both ends counts a vertex at the ray's height for just one of two
        // edges passing through it. It also skips horizontal edges, so the division below never
        // has a zero divisor.
        if ((yi > point.y()) != (yj > point.y())) {
            const double xCross = (xj - xi) * (point.y() - yi) / (yj - yi) + xi;
            if (point.x() < xCross)
                inside = !inside;
        }
    }
    return inside;
}

QString sizeText(std::optional<double> value)
{
    return data::value::decimalText(value.value_or(0.0));
}

namespace {
std::optional<qint64> firstNumber(const std::optional<QString> &name)
{
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    const auto m = digits.match(name.value_or(QString()));
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 n = m.captured().toLongLong(&ok);
    // A run too long for a number still orders after every shorter one.
    return ok ? n : std::numeric_limits<qint64>::max();
}
} // namespace

bool floorComesBefore(const MapFloorModel &a, const MapFloorModel &b)
{
    const auto na = firstNumber(a.tenTang), nb = firstNumber(b.tenTang);
    // Numbers are compared by value, higher first: "Tầng 10" comes before "Tầng 2", which a plain
    // text comparison would reverse.
    if (na && nb)
        return *na > *nb;
    return a.tenTang.value_or(QString()).compare(b.tenTang.value_or(QString())) > 0;
}

void sortFloors(QList<MapFloorModel> &floors)
{
    std::stable_sort(floors.begin(), floors.end(), floorComesBefore);
}

// Counts all array elements, including those readZonePoints would skip, so the count can exceed
// the corners drawn. Missing or empty text is 0 without a log line.
int pointsCount(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return 0;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) {
        qCInfo(lcMaps).noquote() << QStringLiteral("Error parsing points: ")
                + (error.error != QJsonParseError::NoError ? error.errorString()
                                                           : QStringLiteral("not a list"));
        return 0;
    }
    return int(doc.array().size());
}

namespace {

// `value` as dump(2) writes it, appended to `out` until `out` passes `limit`
// bytes: the whole pretty text grows with the square of the nesting (each
// level indents every line below it), and only its start is shown.
void appendPretty(
    const nlohmann::ordered_json &value, size_t indent, std::string &out, size_t limit)
{
    // Empty arrays and objects also go through dump, which writes them as "[]" or "{}" on one
    // line.
    if (!value.is_structured() || value.empty()) {
        out += value.dump();
        return;
    }
    const bool object = value.is_object();
    out += object ? "{\n" : "[\n";
    // The limit is checked between elements, so one long value can overshoot it. Once it is
    // passed, the remaining elements are left out and the brackets are still closed.
    for (auto it = value.begin(); it != value.end() && out.size() <= limit; ++it) {
        if (it != value.begin())
            out += ",\n";
        out.append(indent + 2, ' ');
        if (object) {
            // The key goes through dump to be quoted and escaped.
            out += nlohmann::ordered_json(it.key()).dump();
            out += ": ";
        }
        appendPretty(it.value(), indent + 2, out, limit);
    }
    out += '\n';
    out.append(indent, ' ');
    out += object ? '}' : ']';
}

} // namespace

QString formatPointsData(const QString &text)
{
    try {
        const auto value = nlohmann::ordered_json::parse(text.toStdString());
        std::string start;
        // 200 characters are at most 600 bytes of UTF-8.
        appendPretty(value, 0, start, 600);
        const QString pretty = QString::fromStdString(start);
        // Text that appendPretty cut short has over 600 bytes and hence more than 200 characters,
        // so it cannot be returned here as if it were complete.
        if (pretty.size() <= 200)
            return pretty;
        return pretty.left(200) + QStringLiteral("...");
    } catch (const std::exception &e) {
        qCInfo(lcMaps).noquote() << QStringLiteral("Error formatting points data: ")
                + QString::fromUtf8(e.what());
        return QStringLiteral("Invalid JSON data");
    }
}

} // namespace vx::maps
