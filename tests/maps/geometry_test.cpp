/*
 * Checks the map code's geometry, colour and text helpers, then its zone painters. The helpers are
 * called directly with small tables of input and expected result. The painters draw into a 100 ×
 * 100 image, from which single pixels are read back. Positions pass from fractions to metres to
 * pixels, with the frame, the floor and the pixel area handed to each call. One case runs in a
 * child process, because it needs a cap on memory.
 */
#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/errors.h"
#include "maps/map_geometry.h"
#include "maps/zone_painters.h"
#include "support/child_run.h"

using namespace vx::maps;
using vx::data::MapFloorModel;
using vx::data::MapListModel;
using vx::data::MapZoneModel;

TEST(MapGeometry, MapAreaFitAndFloorBoxes)
{
    // The frame is 2:1, so the tighter side of the available space decides: 1000 × 400 is limited
    // by its height to 800 × 400, and 1000 × 800 by its width to 1000 × 500.
    const MapFrame frame = MapFrame::of(MapListModel {}); // no sizes: 1200 × 600
    EXPECT_EQ(fitMapArea({ 1000, 400 }, frame), QSizeF(800, 400));
    EXPECT_EQ(fitMapArea({ 1000, 800 }, frame), QSizeF(1000, 500));

    const QSizeF area(800, 400);
    EXPECT_EQ(floorBox(MapFloorModel {}, frame, area), QRectF(0, 0, 800, 400));
    MapFloorModel half;
    // At 800 pixels for 1200 metres a metre is two thirds of a pixel: offset 600 gives x = 400 and
    // length 300 gives width 200. The height is left unset, so the box takes the frame's full
    // height.
    half.offsetX = 600;
    half.chieuDaiMet = 300;
    EXPECT_EQ(floorBox(half, frame, area), QRectF(400, 0, 200, 400));
    // A corner at the floor's own offset is the box's left edge: never shifted twice.
    EXPECT_EQ(metreToPixel({ 600, 150 }, half, frame, area), QPointF(0, 100));
}

TEST(MapGeometry, FractionsBecomeMetresOnlyOnAFloorWithItsOwnSize)
{
    // The floor's offset is added after scaling: x fraction 1 gives 10 + 1 × 40 = 50. The y offset
    // is unset and adds nothing.
    MapFloorModel floor;
    floor.chieuDaiMet = 40;
    floor.chieuCaoMet = 20;
    floor.offsetX = 10;
    EXPECT_EQ(fractionToMetre({ 1, 0 }, floor), QPointF(50, 0));
    EXPECT_EQ(fractionToMetre({ 0, 1 }, floor), QPointF(10, 20));
    // One missing side is enough to throw, even for the fraction (0, 0), whose result would not
    // depend on the size.
    floor.chieuCaoMet.reset();
    EXPECT_THROW(fractionToMetre({ 0, 0 }, floor), vx::FormatError);
}

TEST(MapGeometry, ZonePointListsReadWhatTheyCan)
{
    const MapFrame frame { 100, 100 };
    const MapFloorModel floor;
    const QSizeF area(100, 100);
    // The expected count is 0 or at least three: a list with fewer than three usable corners gives
    // no corners at all, so the last row's two good ones yield 0 and not 2.
    struct Case {
        std::optional<QString> text;
        qsizetype points;
    } cases[] = {
        { std::nullopt, 0 },
        { QString(""), 0 },
        { QString("[]"), 0 },
        { QString("{\"x\":1}"), 0 },
        // Three good corners, one without y and a bare number: the two are dropped.
        { QString("[{\"x\":1,\"y\":1},{\"x\":9,\"y\":1},{\"x\":1},7,{\"x\":5,\"y\":9}]"), 3 },
        // A string coordinate spoils the whole zone.
        { QString("[{\"x\":\"1\",\"y\":1},{\"x\":9,\"y\":1},{\"x\":5,\"y\":9}]"), 0 },
        { QString("[{\"x\":1,\"y\":1},{\"x\":9,\"y\":1}]"), 0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.value_or("<none>").toStdString());
        MapZoneModel zone;
        zone.zoneUID = QString("z");
        zone.cacDiemMoc = c.text;
        EXPECT_EQ(readZonePoints(zone, floor, frame, area).size(), c.points);
    }
    // Whole numbers are written with ".0" and 0.1 in its short form, with x before y. The text is
    // compared exactly, so a change of number format or key order fails here.
    EXPECT_EQ(writeZonePoints({ { 10, 0 }, { 12.5, 3 }, { 0.1, 9.25 } }),
        "[{\"x\":10.0,\"y\":0.0},{\"x\":12.5,\"y\":3.0},{\"x\":0.1,\"y\":9.25}]");
}

TEST(MapGeometry, TheTwoColourRulesSideBySide)
{
    // The two rules read the same text differently. In "#3388FF80" the zone rule takes the last
    // two digits as alpha, the list rule the first two, which gives alpha 0x33 and red 0x88. The
    // list rule also knows colour names and puts FF before shorter hex text, so "#12345" becomes
    // FF12345, with alpha 0x0F.
    struct Case {
        std::optional<QString> text;
        QRgb zone; // ARGB of the editor's and report's rule
        QRgb list; // ARGB of the map list's dot
    } cases[] = {
        { QString("#3388FF80"), 0x4D3388FF, 0x3388FF80 },
        { std::nullopt, 0x4D3388FF, 0xFF9E9E9E },
        { QString("#3388FF"), 0x4D3388FF, 0xFF3388FF },
        { QString("#f44336"), 0x4DF44336, 0xFFF44336 },
        { QString("#F44336"), 0x4DF44336, 0xFFF44336 },
        { QString("red"), 0x4D2196F3, 0xFFF44336 },
        { QString("Red"), 0x4D2196F3, 0xFFF44336 },
        { QString("teal"), 0x4D2196F3, 0xFF9E9E9E },
        { QString("#12345"), 0x4D2196F3, 0x0FF12345 },
        { QString("#GGGGGG"), 0x4D2196F3, 0xFF9E9E9E },
        { QString("#zz"), 0x4D2196F3, 0xFF9E9E9E },
        { QString(""), 0x4D2196F3, 0xFF9E9E9E },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.value_or("<none>").toStdString());
        // rgba() includes the alpha byte, so the opacity each rule chooses is compared along with
        // the colour.
        EXPECT_EQ(parseZoneColor(c.text).rgba(), c.zone);
        EXPECT_EQ(parseListColor(c.text).rgba(), c.list);
    }
    // Opacity 0.3 and 128/255 × 0.6 both give the alpha byte 77 (76.5 rounds away from zero).
    EXPECT_EQ(parseZoneColor(QString("#f4433680")).alpha(), 77);
    // 0.5 × 255 is 127.5, which rounds up to 128.
    EXPECT_EQ(withOpacity(0x2196F3, 0.5).alpha(), 128);

    // Writing drops the alpha, so a zone's opacity does not survive a round trip through the text;
    // even a fully transparent colour keeps its six digits.
    EXPECT_EQ(writeColorText(withOpacity(0xF44336, 0.3)), "#f44336");
    EXPECT_EQ(writeColorText(QColor::fromRgba(0x00123456)), "#123456");
}

TEST(MapGeometry, EvenOddTestOnTheSquare)
{
    const QList<QPointF> square { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } };
    // The edges are half open: x = 0 and y = 0 belong to the square, x = 10 and y = 10 do not. Two
    // zones that share an edge therefore do not both claim a point on it.
    const struct {
        QPointF p;
        bool inside;
    } cases[] = { { { 5, 5 }, true }, { { 0, 5 }, true }, { { 10, 5 }, false }, { { 5, 0 }, true },
        { { 5, 10 }, false }, { { -1, 5 }, false } };
    for (const auto &c : cases)
        EXPECT_EQ(evenOddContains(c.p, square), c.inside) << c.p.x() << "," << c.p.y();
}

namespace {
// A five-pointed star as one self-crossing polygon around (50, 50).
QList<QPointF> star()
{
    QList<QPointF> points;
    for (int i = 0; i < 5; ++i) {
        // Each step turns by 144°, so it skips one tip, and five steps make two full turns. The
        // outline therefore winds twice round the centre: a winding fill covers it, while the
        // even-odd rule leaves it out. The first tip is at (50, 5), the top, as y grows downwards.
        const double a = -M_PI / 2 + i * 4 * M_PI / 5;
        points.append({ 50 + 45 * std::cos(a), 50 + 45 * std::sin(a) });
    }
    return points;
}

QImage painted(const std::function<void(QPainter &)> &paint)
{
    QImage image(100, 100, QImage::Format_ARGB32);
    // A new QImage has undefined pixels; clearing them means that any alpha read back comes from
    // the painter under test.
    image.fill(Qt::transparent);
    QPainter p(&image);
    paint(p);
    return image;
}
} // namespace

TEST(ZonePainters, TheStarIsFilledAtItsCentreButTheReportHitTestLeavesItOut)
{
    const PointList points = makePointList(star());
    const QColor red(255, 0, 0, 200);
    const QImage editor = painted([&](QPainter &p) {
        ZoneAreaPainter(points, red, false, false).paint(p, { 100, 100 });
    });
    const QImage report = painted([&](QPainter &p) {
        ReportZoneAreaPainter(points, red).paint(p, { 100, 100 });
    });
    EXPECT_GT(qAlpha(editor.pixel(50, 50)), 150);
    EXPECT_GT(qAlpha(report.pixel(50, 50)), 150);
    EXPECT_TRUE(ZoneClipper(points).contains({ 50, 50 }));
    EXPECT_FALSE(ReportZoneAreaPainter(points, red).hitTest({ 50, 50 }));
    // (50, 10) lies in the top tip, which the outline goes round only once, so the even-odd test
    // counts it as inside.
    EXPECT_TRUE(ReportZoneAreaPainter(points, red).hitTest({ 50, 10 }));

    // Two points: nothing hits, even on the segment; no points: empty clip.
    const PointList two = makePointList({ { 0, 0 }, { 10, 10 } });
    EXPECT_FALSE(ReportZoneAreaPainter(two, red).hitTest({ 5, 5 }));
    EXPECT_TRUE(ZoneClipper(makePointList({})).getClip({}).isEmpty());
}

TEST(ZonePainters, DrawingShowsDotsAndLinesAPlainZoneOnlyItsFill)
{
    // The half-transparent fill and the opaque red markers can be told apart by a single pixel.
    const QColor fill(0, 0, 255, 77);
    const auto markers = [&](QList<QPointF> pts, bool selected, bool drawing) {
        const QImage image = painted([&](QPainter &p) {
            ZoneAreaPainter(makePointList(pts), fill, selected, drawing).paint(p, { 100, 100 });
        });
        return image;
    };
    const QRgb red = 0xFFF44336;
    // One point while drawing: one red dot.
    EXPECT_EQ(markers({ { 20, 20 } }, false, true).pixel(20, 20), red);
    // Two points: the red line between them, no closing edge.
    const QImage two = markers({ { 20, 20 }, { 80, 20 } }, false, true);
    EXPECT_EQ(two.pixel(50, 20), red);
    // Three points: fill, dots and the closing edge.
    const QImage three = markers({ { 20, 20 }, { 80, 20 }, { 20, 80 } }, false, true);
    // (20, 50) lies halfway between the third corner and the first, so only the closing edge can
    // colour it.
    EXPECT_EQ(three.pixel(20, 50), red);
    // (35, 35) is inside the triangle but 15 pixels from its two nearest edges, so no line or dot
    // adds to the fill's alpha.
    EXPECT_EQ(qAlpha(three.pixel(35, 35)), 77);
    // Neither selected nor drawing: no markers whatever the number of points.
    const QImage plain = markers({ { 20, 20 }, { 80, 20 }, { 20, 80 } }, false, false);
    EXPECT_NE(plain.pixel(20, 20), red);
    EXPECT_EQ(qAlpha(plain.pixel(35, 35)), 77);

    // Painters compare their point lists by identity, not by value: two lists that both hold (1,
    // 1) still ask for a repaint.
    const PointList shared = makePointList({ { 1, 1 } });
    EXPECT_FALSE(ZoneAreaPainter(shared, fill, false, false)
                     .shouldRepaint(ZoneAreaPainter(shared, fill, false, false)));
    EXPECT_TRUE(ZoneAreaPainter(makePointList({ { 1, 1 } }), fill, false, false)
                    .shouldRepaint(ZoneAreaPainter(shared, fill, false, false)));
}

TEST(MapGeometry, SizesFloorOrderAndPointDetails)
{
    EXPECT_EQ(sizeText(20.0), "20.0");
    EXPECT_EQ(sizeText(100000.0), "100000.0");
    EXPECT_EQ(sizeText(12.5), "12.5");
    EXPECT_EQ(sizeText(std::nullopt), "0.0");

    QList<MapFloorModel> floors;
    // Floors sort by number, highest first. Plain text order would put "Tầng 2" before "Tầng 10".
    for (const char *name : { "Tầng 1", "Tầng 10", "Tầng 2" }) {
        MapFloorModel f;
        f.tenTang = QString::fromUtf8(name);
        floors.append(f);
    }
    sortFloors(floors);
    EXPECT_EQ(floors[0].tenTang, QString::fromUtf8("Tầng 10"));
    EXPECT_EQ(floors[1].tenTang, QString::fromUtf8("Tầng 2"));
    EXPECT_EQ(floors[2].tenTang, QString::fromUtf8("Tầng 1"));

    EXPECT_EQ(pointsCount(std::nullopt), 0);
    // The count takes in each element of the array, even ones that readZonePoints would drop, so
    // it can exceed the number of corners drawn.
    EXPECT_EQ(pointsCount(QString("[1,{\"x\":2},3]")), 3);
    EXPECT_EQ(pointsCount(QString("nope")), 0);
    EXPECT_EQ(formatPointsData("[]"), "[]");
    EXPECT_EQ(
        formatPointsData("[{\"x\":1.5,\"y\":2}]"), "[\n  {\n    \"x\": 1.5,\n    \"y\": 2\n  }\n]");
    EXPECT_EQ(formatPointsData("{"), "Invalid JSON data");
    QStringList corners;
    // Thirty corners exceed the limit of 200 characters; the shown text is then cut to 200 plus
    // "...", hence 203.
    for (int i = 0; i < 30; ++i)
        corners << QString("{\"x\":%1.0,\"y\":%1.0}").arg(i);
    const QString longText = formatPointsData("[" + corners.join(',') + "]");
    EXPECT_EQ(longText.size(), 203);
    EXPECT_TRUE(longText.endsWith("..."));
}

// The point details show the start of the text as the pretty printer writes
// it, without writing the rest: its whole pretty text grows with the square
// of its nesting.
TEST(MapGeometry, PointDetailsShowTheStartOfThePrettyText)
{
    // Accented letters, escaped quotes, an escaped line break, literals and an empty object test
    // how each kind of value is written.
    QString many = "[";
    for (int i = 0; i < 40; ++i)
        many += QStringLiteral("%1{\"x\":%2.5,\"tên\":\"Góc \\\"%2\\\"\\n\",\"b\":[true,null,{}]}")
                    .arg(i ? "," : "")
                    .arg(i);
    many += "]";
    const QString texts[] = { "[]", "{}", "7", "\"chữ\"", "[[],{},[1,[2,[3]]]]",
        "{\"a\":{\"b\":{\"c\":[1.0,-2e-7]}}}", many, QString(150, u'[') + QString(150, u']') };
    for (const QString &text : texts) {
        SCOPED_TRACE(text.left(60).toStdString());
        // ordered_json keeps the keys as they were read; the plain json type would sort them, and
        // "b" would come before "x".
        const QString whole
            = QString::fromStdString(nlohmann::ordered_json::parse(text.toStdString()).dump(2));
        // The limit counts QString characters, not UTF-8 bytes, and a text of exactly 200 is shown
        // without dots.
        const QString shown = whole.size() <= 200 ? whole : whole.left(200) + "...";
        EXPECT_EQ(formatPointsData(text), shown);
    }
}

TEST(MapGeometry, DeeplyNestedPointDetailsShowWithoutExpanding)
{
    // The memory limit holds for a whole process, so the case runs in its own; a crash there shows
    // as a non-zero exit code here.
    const vx::test::ChildResult child
        = vx::test::runTestInChild(QStringLiteral("MapGeometryChild.DeeplyNestedPointDetails"));
    EXPECT_EQ(child.exitCode, 0) << child.output.toStdString();
}

TEST(MapGeometryChild, DeeplyNestedPointDetails)
{
    // In an ordinary run this test skips itself, so the limit below does not reach the tests that
    // follow.
    if (!vx::test::inChildRun())
        GTEST_SKIP() << "runs in the child of DeeplyNestedPointDetailsShowWithoutExpanding";
    // Pretty-printed whole, 60,000 levels (120 KB) would be 7 GB of text.
    vx::test::limitAddressSpace(qint64(3) << 30);
    const int levels = 60000;
    const QString shown = formatPointsData(QString(levels, u'[') + QString(levels, u']'));
    // Line i holds 2i spaces, a bracket and a line break, so n lines have n² + n characters. The
    // loop stops after 14 lines with 210, and the comparison takes the first 200.
    QString want;
    for (int i = 0; want.size() < 200; ++i)
        want += QString(2 * i, u' ') + "[\n";
    EXPECT_EQ(shown, want.left(200) + "...");
}
