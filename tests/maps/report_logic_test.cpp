/*
 * Checks the rules behind the map report without opening a screen: dates, zone area, the dots'
 * look and movement, the half-day download rule, the conversion of downloaded reports and the
 * order of positions. The current time and the random numbers are passed in, so each result can be
 * worked out by hand. Cases are mostly tables of input and expected output.
 */
#include <QJsonDocument>
#include <cmath>
#include <gtest/gtest.h>

#include "maps/map_report_dialogs.h"
#include "maps/map_report_logic.h"
#include "maps_fixture.h"

using namespace vx::maps;

namespace {

// Answers the given numbers in turn, then repeats the last one.
class ScriptedRandom final : public DotRandom {
public:
    explicit ScriptedRandom(QList<double> values)
        : m_values(std::move(values))
    {
    }
    double next() override
    {
        ++calls;
        // The index is held at the last entry, so a list of just 0.0 answers 0.0 for ever. An
        // empty list would give index -1, for which QList::value returns 0.0.
        return m_values.value(std::min<qsizetype>(m_index++, m_values.size() - 1));
    }
    int calls = 0;

private:
    QList<double> m_values;
    qsizetype m_index = 0;
};

const QList<QPointF> rectangle { { 0, 0 }, { 10, 0 }, { 10, 4 }, { 0, 4 } };
// Only a sliver near the bounding box's diagonal: the box's corners miss.
const QList<QPointF> sliver { { 0, 0 }, { 10, 10 }, { 10, 9.9 } };

} // namespace

TEST(MapReportDates, NormalisationAddsOneDayAndRollsOver)
{
    const QDateTime now(QDate(2024, 3, 20), QTime(10, 0));
    // One day is added to the date in UTC: 05:00 at +07:00 on the 15th is 22:00 UTC on the 14th,
    // which gives the 15th. Days and months out of range roll over before the day is added. Text
    // that is no date comes back unchanged.
    const std::pair<const char *, const char *> cases[] = {
        { "2024-03-14T17:00:00.000Z", "2024-03-15" }, { "2024-03-14T17:00:00Z", "2024-03-15" },
        { "2024-03-15T05:00:00+07:00", "2024-03-15" }, { "14/03/2024", "2024-03-15" },
        { "31/12/2023", "2024-01-01" },
        { "32/01/2024", "2024-02-02" }, // day 32 of January is 1 February
        { "15/13/2023", "2024-01-16" }, // month 13 is January of the next year
        { "2024-03-14", "2024-03-15" }, { "2024-02-28", "2024-02-29" },
        { "2024-03-14 08:30:00", "2024-03-15" }, { "", "" }, { "abc", "abc" },
        { "aa/03/2024", "aa/03/2024" }, { "3/14", "2024-03-21" }, // two parts: now
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(normalizeDateString(QString::fromUtf8(in), now), QString::fromUtf8(out)) << in;
}

TEST(MapReportDates, TodayAndReportTimeReadTheStoredDateAsWritten)
{
    const QDate day(2024, 3, 14);
    EXPECT_TRUE(isReportOfDay(QString("2024-03-14"), day));
    EXPECT_TRUE(isReportOfDay(QString("2024-03-14T00:00:00"), day));
    // 23:30 UTC is already the next day further east, but the date is taken as written and not
    // moved to local time.
    EXPECT_TRUE(isReportOfDay(QString("2024-03-14T23:30:00.000Z"), day));
    EXPECT_FALSE(isReportOfDay(QString("2024-03-13"), day));
    EXPECT_FALSE(isReportOfDay(QString("2024-03-15"), day));
    EXPECT_FALSE(isReportOfDay(QString("abc"), day));
    EXPECT_FALSE(isReportOfDay(QVariant(), day));

    // A date that cannot be read counts as no report and does not stop the search through the
    // rest.
    const QList<QVariantMap> reports { { { "Ngay", "2024-05-09" } }, { { "Ngay", "nope" } } };
    EXPECT_FALSE(hasReportToday(reports, "2024-05-10"));
    EXPECT_TRUE(hasReportToday(
        reports + QList<QVariantMap> { { { "Ngay", "2024-05-10" } } }, "2024-05-10"));

    // The time comes only from the second value, so the 08:15 inside a date-time is not shown. A
    // time without colons is left out, an empty date gives "N/A" even beside a good time, and an
    // unreadable date is shown as it stands.
    const std::tuple<std::optional<QString>, std::optional<QString>, QString> times[] = {
        { "2024-05-10", "08:30:00", "10/05 - 08:30" },
        { "2024-05-10", "0830", "10/05" },
        { "2024-05-10T08:15:00.000Z", "", "10/05" },
        { "", "08:30:00", "N/A" },
        { std::nullopt, std::nullopt, "N/A" },
        { "10 tháng 5", "08:30:00", "10 tháng 5" },
    };
    for (const auto &[ngay, gio, expected] : times)
        EXPECT_EQ(formatReportTime(ngay, gio), expected) << ngay.value_or("null").toStdString();
}

TEST(MapReportZones, AreaIsThePolygonsOwn)
{
    // The 10 × 4 rectangle has area 40, and the triangle below, with the same sides, has half of
    // it.
    EXPECT_DOUBLE_EQ(
        zoneArea(QString(R"([{"x":0,"y":0},{"x":10,"y":0},{"x":10,"y":4},{"x":0,"y":4}])")), 40.0);
    EXPECT_DOUBLE_EQ(zoneArea(QString(R"([{"x":0,"y":0},{"x":10,"y":0},{"x":0,"y":4}])")), 20.0);
    EXPECT_EQ(zoneArea(QString(R"([{"x":0,"y":0},{"x":10,"y":0}])")), 0.0);
    EXPECT_EQ(zoneArea(QString("không phải JSON")), 0.0);
    // The three good corners would enclose an area, yet the one without y makes the result 0,
    // whereas readZonePoints would drop that corner and go on.
    EXPECT_EQ(zoneArea(QString(R"([{"x":0,"y":0},{"x":10,"y":0},{"x":10},{"x":0,"y":4}])")), 0.0);
    EXPECT_EQ(zoneArea(std::nullopt), 0.0);
}

TEST(MapReportDots, MachineAndIconRules)
{
    struct Case {
        const char *name;
        bool machineReport, machineMap;
        bool machine;
        DotIcon icon;
    };
    // Either flag makes a position a machine whatever its name. "Robot" gives the sparkles unless
    // "Máy" is also in the name, and other machines get the skate.
    const Case cases[] = {
        { "Máy chà sàn 1", false, false, true, DotIcon::IceSkate },
        { "Robot 2", false, false, true, DotIcon::Sparkles },
        { "Robot Máy", false, false, true, DotIcon::IceSkate },
        { "Sảnh A", false, false, false, DotIcon::Person },
        { "Sảnh A", true, false, true, DotIcon::IceSkate },
        { "Sảnh A", false, true, true, DotIcon::IceSkate },
    };
    for (const Case &c : cases) {
        const QString name = QString::fromUtf8(c.name);
        const bool machine = isMachinePosition(name, c.machineReport, c.machineMap);
        EXPECT_EQ(machine, c.machine) << c.name;
        EXPECT_EQ(PositionDot("f", false, machine, {}, name).icon(), c.icon) << c.name;
    }
    // The second argument alone decides the colour: green with a report of today, red without one.
    EXPECT_EQ(PositionDot("f", true, false, {}, "a").color(), QColor("#43A047"));
    EXPECT_EQ(PositionDot("f", false, false, {}, "a").color(), QColor("#E53935"));
}

TEST(MapReportDots, StepsTargetsAndStartPoints)
{
    PositionDot dot("f", false, false, { 0, 0 }, "a");
    // A target 20 metres away gives a step of 1 metre, a twentieth of the way.
    dot.setTarget({ 20, 0 });
    dot.updatePosition();
    EXPECT_DOUBLE_EQ(dot.current().x(), 1.0);

    // A hit on the first try becomes the target.
    ScriptedRandom hit({ 0.5, 0.5 });
    // Each try uses two random numbers, first for x and then for y, over the bounding box: 0.5 ×
    // 10 and 0.5 × 4 give (5, 2).
    dot.setNewTarget(rectangle, hit);
    EXPECT_EQ(dot.target(), QPointF(5, 2));

    // Ten misses: the dot rests where it is.
    ScriptedRandom miss({ 0.0 });
    dot.setTarget({ 7, 7 });
    dot.setNewTarget(sliver, miss);
    // Ten tries at two numbers each. The target was set to (7, 7) before, so a target equal to the
    // current place shows that it was really replaced.
    EXPECT_EQ(miss.calls, 20);
    EXPECT_EQ(dot.target(), dot.current());

    // Two corners: nothing changes.
    dot.setTarget({ 7, 7 });
    dot.setNewTarget({ { 0, 0 }, { 1, 1 } }, miss);
    EXPECT_EQ(dot.target(), QPointF(7, 7));

    // Fifty misses: within 5 m of a random corner (here the second).
    QList<double> values(100, 0.0);
    // After fifty tries, 0.4 picks a corner (0.4 × 3 = 1.2, so index 1, which is (10, 10)). Then
    // 0.0 shifts x by -5, and 0.999 shifts y by 9.99 - 5 = 4.99. The point may lie outside the
    // zone, as it does here.
    values << 0.4 << 0.0 << 0.999;
    ScriptedRandom fallback(values);
    const QPointF p = randomPointInPolygon(sliver, fallback);
    EXPECT_EQ(fallback.calls, 103);
    EXPECT_NEAR(p.x(), 10 - 5.0, 1e-9);
    EXPECT_NEAR(p.y(), 10 + 4.99, 1e-9);

    // With fewer than three corners this function throws, while setNewTarget above leaves the dot
    // alone.
    EXPECT_THROW(randomPointInPolygon({ { 0, 0 }, { 1, 1 } }, fallback), vx::Error);
    // The zone's points are read strictly here: one bad element, no dots.
    EXPECT_THROW(readZoneMetres(QString(R"([{"x":1,"y":1},{"x":2}])")), vx::FormatError);
    EXPECT_EQ(readZoneMetres(std::nullopt).size(), 0);
}

TEST(MapReportSync, HalfDayRule)
{
    const QDate today(2024, 3, 14);
    const auto at = [&](int h, int m, int dayOffset = 0) {
        return QDateTime(today.addDays(dayOffset), QTime(h, m));
    };
    struct Case {
        std::optional<QDateTime> last;
        QDateTime now;
        bool due;
    };
    // Noon divides the day: from 11:59 to 12:00 a download is due after one minute, but from 12:30
    // to 18:00 none is. The same half of an earlier day does not count.
    const Case cases[] = {
        { std::nullopt, at(9, 0), true },
        { at(9, 5), at(11, 30), false },
        { at(9, 5), at(12, 0), true },
        { at(11, 59), at(12, 0), true },
        { at(15, 0, -1), at(9, 0), true },
        { at(12, 30), at(18, 0), false },
    };
    for (const Case &c : cases) {
        SyncPeriods periods;
        periods.update(c.last, c.now);
        EXPECT_EQ(periods.due(c.now), c.due) << c.now.toString().toStdString();
    }
    SyncPeriods periods;
    // An attempt alone uses up the half-day, with no successful download on record.
    periods.markAttempted(at(9, 0));
    EXPECT_FALSE(periods.due(at(11, 0)));
    EXPECT_TRUE(periods.due(at(13, 0)));
}

TEST(MapReportSync, ConversionKeepsTheFirstOfEachUid)
{
    const QDateTime now(QDate(2024, 3, 14), QTime(9, 15, 30));
    const QVariantList elements = QJsonDocument::fromJson(R"([
        {"UID":"a","NguoiDung":"nv1","Ngay":"2024-03-13T17:00:00.000Z","Gio":"08:05:00","ViTri":"Sảnh A","SoLuong":3},
        {"UID":"a","NguoiDung":"khác"},
        {"UID":17,"Ngay":"14/03/2024"},
        {"NguoiDung":"không có UID"},
        {"UID":""},
        {"UID":"bad","Ngay":20240314},
        {"UID":"bad","NguoiDung":"sau lỗi"},
        "không phải đối tượng",
        {"UID":"noDate"}
    ])")
                                      .toVariant()
                                      .toList();
    // Three elements remain: "a", 17 and "noDate". Elements without a UID and those that are no
    // object are dropped. The numeric date makes the first "bad" fail, and the second is dropped
    // too, because its UID has already been seen.
    const auto rows = convertMapReports(elements, now);
    ASSERT_EQ(rows.size(), 3);
    // The columns are compared in order. The unknown field SoLuong is not carried over, and
    // missing fields such as TaskID are present as empty text.
    EXPECT_EQ(rows[0].keys(),
        (QStringList { "UID", "NguoiDung", "TaskID", "KetQua", "Ngay", "Gio", "ChiTiet", "ChiTiet2",
            "ViTri", "BoPhan", "PhanLoai", "HinhAnh", "GiaiPhap" }));
    EXPECT_EQ(rows[0].value("NguoiDung").toString(), "nv1");
    EXPECT_EQ(rows[0].value("Ngay").toString(), "2024-03-14");
    EXPECT_EQ(rows[0].value("TaskID").toString(), "");
    EXPECT_EQ(rows[0].value("PhanLoai").toString(), "map_report");
    EXPECT_EQ(rows[1].value("UID").toString(), "17");
    EXPECT_EQ(rows[1].value("Ngay").toString(), "2024-03-15");
    // A missing time is filled from the given time, without the one-day shift that the date gets.
    EXPECT_EQ(rows[1].value("Gio").toString(), "09:15:30");
    // A missing date is today's, normalised like any other.
    EXPECT_EQ(rows[2].value("UID").toString(), "noDate");
    EXPECT_EQ(rows[2].value("Ngay").toString(), "2024-03-15");
}

TEST(MapReportDialogs, PositionsWithTodaysReportComeFirstThenByName)
{
    QList<vx::data::MapPositionModel> positions;
    for (const char *name : { "b", "a", "C", "" }) {
        vx::data::MapPositionModel p;
        if (*name)
            p.viTri = QString::fromUtf8(name);
        positions << p;
    }
    QHash<QString, QList<QVariantMap>> reports;
    reports.insert("b", { { { "Ngay", "2024-05-10" } } });
    reports.insert("a", { { { "Ngay", "2024-05-09" } } });
    QStringList order;
    for (const auto &p : orderPositions(positions, reports, "2024-05-10"))
        order << p.viTri.value_or("-");
    // Only "b" has a report of the day; the one for "a" is from the day before. The rest sort by
    // character code, with the missing name as empty text, so "C" comes before "a".
    EXPECT_EQ(order, (QStringList { "b", "-", "C", "a" }));
}
