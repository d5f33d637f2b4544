// The check-in rules without a screen: nearest point and range, the role
// reply and the approver table, the day record of each half (goldens worked
// out by hand from the shift 08:00-17:00, 480 minutes, value 1.0), the
// automatic check-in's choice and the history's months.
#include <gtest/gtest.h>

#include "attendance/attendance_settings.h"
#include "attendance/chamcong_logic.h"
#include "core/errors.h"
#include "attendance_fixture.h"

using namespace vx::attendance;
using vx::data::ChamCongModel;
using vx::test::attendanceList;
using vx::test::attendanceMap;

namespace {

// The position is optional because a point without one is a case of its own. The kind matters for
// the 24-hour test, where it picks the row of the schedule.
ChamCongModel rulesPoint(std::optional<QString> dinhVi, QString kind = QStringLiteral("Công thường"))
{
    ChamCongModel p;
    p.nguoiDung = QStringLiteral("nv.an");
    p.phanLoai = kind;
    p.tenGoi = QStringLiteral("Văn phòng");
    p.dinhVi = std::move(dinhVi);
    return p;
}

const QByteArray RulesShift
    = R"([{"GioBatDau":"08:00","GioKetThuc":"17:00","SoPhut":480,"SoCong":1.0}])";

// Distance and range flag are set by hand and do not depend on each other: with inRange false the
// distance is still 445.28. The record is left unset, which means a day without a check-in; tests
// that complete a day must fill it in.
SubmissionInput rulesInput(QString half, QTime at, bool inRange = true)
{
    SubmissionInput in;
    in.half = std::move(half);
    in.username = QStringLiteral("nv.an");
    in.approver = QStringLiteral("duyet.ks");
    in.point = rulesPoint(QStringLiteral("0,0.004"));
    in.distance = 445.28;
    in.inRange = inRange;
    in.latitude = 0.0;
    in.longitude = 0.0;
    in.now = QDateTime(QDate(2024, 5, 15), at);
    in.schedule = attendanceList(RulesShift);
    return in;
}

// A missing key or a value that is not text throws here, so the test fails at the field concerned
// instead of comparing with an empty string.
QString rulesText(const nlohmann::ordered_json &o, const char *key)
{
    return QString::fromStdString(o.at(key).get<std::string>());
}

// The ordered JSON type keeps the order in which keys were added, so comparing this list checks
// the order as well as the presence of the fields.
QStringList rulesKeys(const nlohmann::ordered_json &o)
{
    QStringList out;
    for (const auto &[key, value] : o.items())
        out << QString::fromStdString(key);
    return out;
}

} // namespace

TEST(AttendanceRules, NearestPointSkipsUnreadablePositionsAndKeepsTheEarlierOfATie)
{
    // Four ways a position cannot be read: missing, three parts, a part that is no number, and a
    // single part.
    const QList<ChamCongModel> odd { rulesPoint(std::nullopt), rulesPoint(QStringLiteral("1,2,3")),
        rulesPoint(QStringLiteral("a,1")), rulesPoint(QStringLiteral("0")) };
    // With nothing readable the index stays empty and the distance infinite, and the status has a
    // text of its own for that.
    const Nearest none = findNearest(odd, 0, 0);
    EXPECT_FALSE(none.index);
    EXPECT_TRUE(std::isinf(none.distance));
    EXPECT_EQ(rangeStatus(none), "Không tìm thấy điểm chấm công nào");

    QList<ChamCongModel> points = odd;
    points << rulesPoint(QStringLiteral(" 0 , 0.004 "));
    const Nearest spaced = findNearest(points, 0, 0);
    // Spaces around the numbers are accepted. The index is 4 because it counts the unreadable
    // points too: it refers to the list passed in, not to a filtered one. One degree is about
    // 111,319.5 metres here, so 0.004 degrees gives 445.28.
    ASSERT_EQ(spaced.index, 4);
    EXPECT_NEAR(spaced.distance, 445.28, 0.01);

    // 0.004 degrees north and 0.004 degrees east of 0,0 are the same distance.
    const QList<ChamCongModel> tie { rulesPoint(QStringLiteral("9,9")),
        rulesPoint(QStringLiteral("0.004,0")), rulesPoint(QStringLiteral("0,0.004")) };
    // The far point at 9,9 comes first and must be replaced; the second point of the tie must not
    // replace the first. That needs a strict comparison, since "not farther" would return 2.
    EXPECT_EQ(findNearest(tie, 0, 0).index, 1);
}

TEST(AttendanceRules, RangeEndsAt555MetresAndTheAutomaticCheckInFiresOnEnteringOnly)
{
    struct Case {
        const char *position;
        double metres;
        bool in;
    };
    // Two real positions on either side of the limit: 0.004985 degrees is 554.93 metres and 0.005
    // degrees is 556.60.
    for (const Case &c : { Case { "0,0.004985", 554.93, true }, Case { "0,0.005", 556.60, false } }) {
        const Nearest n = findNearest({ rulesPoint(QString::fromLatin1(c.position)) }, 0, 0);
        EXPECT_NEAR(n.distance, c.metres, 0.01) << c.position;
        EXPECT_EQ(n.inRange(), c.in) << c.position;
    }
    // The exact limit is hard to hit with coordinates, so the distance is set directly. 555.0
    // still counts as inside and 555.01 does not, although the status text shows both as 555.
    Nearest edge;
    edge.index = 0;
    edge.distance = 555.0;
    EXPECT_TRUE(edge.inRange());
    edge.distance = 555.01;
    EXPECT_FALSE(edge.inRange());
    EXPECT_EQ(rangeStatus(edge), "Ngoài phạm vi chấm công (555m)");

    // out, in, in, out, in: the automatic check-in fires twice.
    RangeWatch watch;
    QList<bool> fired;
    for (bool in : { false, true, true, false, true })
        fired << watch.update(in);
    EXPECT_EQ(fired, (QList<bool> { false, true, false, false, true }));

    // The card rounds, the status truncates.
    EXPECT_EQ(distanceText(600.7), "601 mét");
    edge.distance = 600.7;
    EXPECT_EQ(rangeStatus(edge), "Ngoài phạm vi chấm công (600m)");
    EXPECT_EQ(distanceText(std::nullopt), "N/A mét");
}

// The approver lookups read the settings, so these tests need the fixture, while the tests on
// plain TEST pass in all their data themselves.
class AttendanceRoleTest : public vx::test::AttendanceTest {};

TEST_F(AttendanceRoleTest, TheRoleReplyIsReadEitherWayAndTheApproverKeyIsExact)
{
    // From a JSON object the role is taken as it stands, with its leading space, and null gives an
    // empty role. A plain text reply is trimmed instead. A quoted JSON string is not unwrapped and
    // keeps its quotes.
    EXPECT_EQ(readRole(R"({"Role":"VX-KS"})"), "VX-KS");
    EXPECT_EQ(readRole(R"({"Role":" VX-RD"})"), " VX-RD");
    EXPECT_EQ(readRole(R"({"Role":null})"), "");
    EXPECT_EQ(readRole("  VX-RD\n"), "VX-RD");
    EXPECT_EQ(readRole("\"VX-RD\""), "\"VX-RD\"");

    EXPECT_EQ(approverOf("VX-RD"), "duyet.rd");
    EXPECT_EQ(approverOf("DV-Lan"), "to.lan");
    // The key must match exactly, without trimming or a change of case. With a role read as "
    // VX-RD" above, the lookup therefore finds nothing. determineApprover, used for requests, does
    // normalise the role first.
    EXPECT_FALSE(approverOf(" VX-RD"));
    EXPECT_FALSE(approverOf("vx-rd"));
    // This check goes by the names in the table, not by the role codes: "to.lan" counts because
    // "DV-Lan" points to that name.
    EXPECT_TRUE(isApprover("to.lan"));
    EXPECT_FALSE(isApprover("nv.an"));
    EXPECT_EQ(defaultApprover(), "duyet.rd");
}

TEST(AttendanceRules, ANewCheckInCountsItsLatenessAndLeavesTheOtherHalfOpen)
{
    // No record is passed, so the result is a new day, with a UID made of the user name and the
    // check-in time in milliseconds.
    const DayRecord late = buildDayRecord(rulesInput(StartHalf, QTime(8, 20)));
    EXPECT_FALSE(late.existing);
    EXPECT_EQ(late.uid, "nv.an_" + QString::number(QDateTime(QDate(2024, 5, 15), QTime(8, 20)).toMSecsSinceEpoch()));
    // The check-out half is left out except for its approver, which is there as an empty text.
    // Both image fields are present from the start, also empty.
    EXPECT_EQ(rulesKeys(late.object),
        QStringList({ "UID", "NguoiDung", "Ngay", "BatDau", "PhanLoaiBatDau", "DiemChamBatDau",
            "DinhViBatDau", "KhoangCachBatDau", "HopLeBatDau", "TrangThaiBatDau", "NguoiDuyetBatDau",
            "GioLamBatDau", "DiMuonBatDau", "NguoiDuyetKetThuc", "Ngay2", "HinhAnhBatDau",
            "HinhAnhKetThuc" }));
    // 08:20 against a start of 08:00 gives 20 minutes, written as a number. The distance 445.28 is
    // stored as the whole number 445, and the coordinates keep their decimals as "0.0,0.0".
    EXPECT_EQ(QString::fromStdString(late.object.dump()),
        QStringLiteral(R"({"UID":"%1","NguoiDung":"nv.an","Ngay":"2024-05-15","BatDau":"08:20:00",)"
                       R"("PhanLoaiBatDau":"Công thường","DiemChamBatDau":"Văn phòng",)"
                       R"("DinhViBatDau":"0.0,0.0","KhoangCachBatDau":445,"HopLeBatDau":"Hợp lệ",)"
                       R"("TrangThaiBatDau":"OK","NguoiDuyetBatDau":"duyet.ks","GioLamBatDau":"08:00:00",)"
                       R"("DiMuonBatDau":20,"NguoiDuyetKetThuc":"","Ngay2":"2024-05-15",)"
                       R"("HinhAnhBatDau":"","HinhAnhKetThuc":""})")
            .arg(late.uid));

    // Thirty minutes early counts as 0, not as -30, so it cannot offset lateness in the other
    // half. Being out of range does not stop the record; it is marked as a wrong position and
    // "NOK".
    const DayRecord early = buildDayRecord(rulesInput(StartHalf, QTime(7, 30), false));
    EXPECT_EQ(early.object["DiMuonBatDau"], 0);
    EXPECT_EQ(rulesText(early.object, "HopLeBatDau"), "Sai vị trí");
    EXPECT_EQ(rulesText(early.object, "TrangThaiBatDau"), "NOK");
}

TEST(AttendanceRules, CompletingADayGivesItsValueLatenessAndPenalty)
{
    // The check-in half as stored. Its 20 minutes of lateness are taken from the record when the
    // day is completed, which is why the last case below still totals 20 without a schedule.
    const QByteArray startedLate = R"({"UID":"d1","NguoiDung":"nv.an","Ngay":"2024-05-15",
        "BatDau":"08:20:00","PhanLoaiBatDau":"Công thường","HopLeBatDau":"Hợp lệ","DiMuonBatDau":20,
        "NguoiDuyetBatDau":"duyet.ks","KetThuc":""})";
    struct Case {
        const char *name;
        QByteArray record;
        QTime out;
        bool inRange;
        bool schedule;
        qint64 early, total;
        double value;
    };
    // First case: leaving at 16:30 is 30 minutes before 17:00, and with the stored 20 that makes
    // 50. From 08:20 to 16:30 is 490 minutes, held at a full day of 1.0, so lateness does not
    // lower the value. Each half out of range takes off 0.5, giving 0.5 and then 0.0. One hour is
    // 60/480 = 0.125, raised to 0.5; two penalties would take it below zero, and it is held at
    // 0.0.
    const QList<Case> cases {
        { "late in, early out", startedLate, QTime(16, 30), true, true, 30, 50, 1.0 },
        { "out of range at check-out", startedLate, QTime(16, 30), false, true, 30, 50, 0.5 },
        { "both halves out of range",
            QByteArray(startedLate).replace(R"("HopLeBatDau":"Hợp lệ")", R"("HopLeBatDau":"Sai vị trí")"),
            QTime(16, 30), false, true, 30, 50, 0.0 },
        { "an hour's work is worth half a day",
            QByteArray(startedLate).replace("08:20:00", "08:00:00").replace(R"("DiMuonBatDau":20)", R"("DiMuonBatDau":0)"),
            QTime(9, 0), true, true, 480, 480, 0.5 },
        { "an hour fully penalised",
            QByteArray(startedLate).replace("08:20:00", "08:00:00").replace(R"("DiMuonBatDau":20)", R"("DiMuonBatDau":0)")
                .replace(R"("HopLeBatDau":"Hợp lệ")", R"("HopLeBatDau":"Sai vị trí")"),
            QTime(9, 0), false, true, 480, 480, 0.0 },
        { "no schedule", startedLate, QTime(16, 30), true, false, 0, 20, 0.0 },
    };
    for (const Case &c : cases) {
        SubmissionInput in = rulesInput(EndHalf, c.out, c.inRange);
        in.record = attendanceMap(c.record);
        // Without a schedule there is no shift end to measure against and no standard value, so
        // the early minutes and the day's value are both 0.
        if (!c.schedule)
            in.schedule.reset();
        const DayRecord r = buildDayRecord(in);
        // Completing a day must keep the stored UID; a fresh one would make a second record of the
        // same day.
        EXPECT_TRUE(r.existing) << c.name;
        EXPECT_EQ(r.uid, "d1") << c.name;
        EXPECT_EQ(r.object["DiMuonKetThuc"], c.early) << c.name;
        EXPECT_EQ(r.object["TongDiMuonNgay"], c.total) << c.name;
        // The type is checked apart from the value, because get<double>() would accept an integer
        // 1 as well. The value has to be written as a decimal number even when it is whole.
        EXPECT_TRUE(r.object["TongCongNgay"].is_number_float()) << c.name;
        EXPECT_DOUBLE_EQ(r.object["TongCongNgay"].get<double>(), c.value) << c.name;
        // The comparison starts at the fourth key. The check-in's lateness follows the check-out's
        // own fields because the total needs both, and no check-in time is among the keys from
        // there on.
        EXPECT_EQ(rulesKeys(r.object).mid(3),
            QStringList({ "KetThuc", "PhanLoaiKetThuc", "DiemChamKetThuc", "DinhViKetThuc",
                "KhoangCachKetThuc", "HopLeKetThuc", "TrangThaiKetThuc", "NguoiDuyetKetThuc",
                "GioLamKetThuc", "DiMuonKetThuc", "DiMuonBatDau", "TongDiMuonNgay", "TongCongNgay",
                "NguoiDuyetBatDau", "Ngay2", "HinhAnhBatDau", "HinhAnhKetThuc" }))
            << c.name;
    }

    // The check-in of a day already checked out: the earlier time stays.
    SubmissionInput again = rulesInput(StartHalf, QTime(8, 40));
    again.record = attendanceMap(R"({"UID":"d2","Ngay":"2024-05-15","BatDau":"08:20:00",
        "KetThuc":"16:30:00","PhanLoaiKetThuc":"Công thường","HopLeKetThuc":"Hợp lệ","DiMuonKetThuc":30})");
    const DayRecord second = buildDayRecord(again);
    EXPECT_EQ(rulesText(second.object, "BatDau"), "08:20:00");
    EXPECT_EQ(second.object["DiMuonBatDau"], 20);
    EXPECT_EQ(second.object["TongDiMuonNgay"], 50);
    EXPECT_DOUBLE_EQ(second.object["TongCongNgay"].get<double>(), 1.0);
    // The record names no approver for the check-out, so the one of the current submission is
    // filled in.
    EXPECT_EQ(rulesText(second.object, "NguoiDuyetKetThuc"), "duyet.ks");
    // The thirteen keys before these belong to the identity and the check-in half. Since the day
    // is already checked out, its stored lateness, the total and the value follow.
    EXPECT_EQ(rulesKeys(second.object).mid(13, 4),
        QStringList({ "DiMuonKetThuc", "TongDiMuonNgay", "TongCongNgay", "NguoiDuyetKetThuc" }));

    // The other half's lateness past its range counts as no number: the
    // day's total is this half's own, not a wrapped sum.
    for (const char *late : { "1e300", "99999999999999999999", "\"99999999999999999999\"" }) {
        SubmissionInput over = rulesInput(StartHalf, QTime(8, 40));
        over.record = attendanceMap(QByteArray(R"({"UID":"d2","Ngay":"2024-05-15","BatDau":"08:20:00",
        "KetThuc":"16:30:00","PhanLoaiKetThuc":"Công thường","HopLeKetThuc":"Hợp lệ","DiMuonKetThuc":)")
            + late + "}");
        const DayRecord r = buildDayRecord(over);
        EXPECT_EQ(r.object["DiMuonKetThuc"], 0) << late;
        EXPECT_EQ(r.object["TongDiMuonNgay"], 20) << late;
    }
}

TEST(AttendanceRules, AbnormalModeWaitsForTheApproverWithoutLatenessOrPenalty)
{
    // By the usual rules this check-in would be 20 minutes late and "NOK". Abnormal mode replaces
    // the kind with its own, waits for the approver and counts no lateness.
    SubmissionInput in = rulesInput(StartHalf, QTime(8, 20), false);
    in.abnormal = true;
    const DayRecord start = buildDayRecord(in);
    EXPECT_EQ(rulesText(start.object, "PhanLoaiBatDau"), "Chấm bất thường");
    EXPECT_EQ(rulesText(start.object, "TrangThaiBatDau"), "Chưa xem");
    EXPECT_EQ(start.object["DiMuonBatDau"], 0);

    SubmissionInput end = rulesInput(EndHalf, QTime(16, 30), false);
    end.abnormal = true;
    // The stored half is abnormal and at a wrong position too. Under the ordinary rules two halves
    // out of range would cost the whole day, so a value of 1.0 shows that the penalty is not
    // applied.
    end.record = attendanceMap(R"({"UID":"d3","Ngay":"2024-05-15","BatDau":"08:20:00",
        "PhanLoaiBatDau":"Chấm bất thường","HopLeBatDau":"Sai vị trí","DiMuonBatDau":0})");
    const DayRecord done = buildDayRecord(end);
    EXPECT_EQ(rulesText(done.object, "PhanLoaiKetThuc"), "Chấm bất thường");
    EXPECT_EQ(rulesText(done.object, "TrangThaiKetThuc"), "Chưa xem");
    EXPECT_EQ(done.object["DiMuonKetThuc"], 0);
    EXPECT_EQ(done.object["TongDiMuonNgay"], 0);
    // 490 minutes as they are, held at the full day, no penalty.
    EXPECT_DOUBLE_EQ(done.object["TongCongNgay"].get<double>(), 1.0);
}

TEST(AttendanceRules, A24HourCheckOutAfterMidnightCompletesYesterdaysShift)
{
    // An open day of the ordinary kind is not picked, even though its check-out is empty.
    const QVariantList todays = attendanceList(R"([{"UID":"x","PhanLoaiBatDau":"Công thường","KetThuc":""}])");
    EXPECT_FALSE(pickOpen24G(todays));
    // The first row is of the right kind but already checked out, so the search has to go on to
    // the second. A null check-out counts as open.
    const QVariantList yesterday = attendanceList(
        R"([{"UID":"closed","PhanLoaiBatDau":"Chấm 24G","KetThuc":"06:00:00"},
            {"UID":"u24","Ngay":"2024-05-14T00:00:00.000","BatDau":"18:00:00","PhanLoaiBatDau":"Chấm 24G",
             "HopLeBatDau":"Hợp lệ","KetThuc":null,"NguoiDuyetBatDau":"duyet.ks"}])");
    const auto open = pickOpen24G(yesterday);
    ASSERT_TRUE(open);

    SubmissionInput in = rulesInput(EndHalf, QTime(6, 30));
    // The point's kind selects the matching row of the schedule. Measured against the ordinary
    // shift in the first row, the check-out would have the wrong end time and the wrong length.
    in.point = rulesPoint(QStringLiteral("0,0.004"), kind::Post24G);
    in.record = open;
    in.schedule = attendanceList(
        R"([{"GioBatDau":"08:00","GioKetThuc":"17:00","SoPhut":480,"SoCong":1.0,"PhanLoai":"Công thường"},
            {"GioBatDau":"18:00","GioKetThuc":"06:00","SoPhut":720,"SoCong":1.0,"PhanLoai":"Chấm 24G"}])");
    const DayRecord r = buildDayRecord(in);
    EXPECT_TRUE(r.existing);
    EXPECT_EQ(r.uid, "u24");
    // The record stays on the day the shift began, with the time part of the stored date cut off,
    // while the second date is the day of the check-out.
    EXPECT_EQ(rulesText(r.object, "Ngay"), "2024-05-14");
    EXPECT_EQ(rulesText(r.object, "Ngay2"), "2024-05-15");
    EXPECT_EQ(rulesText(r.object, "KetThuc"), "06:30:00");
    // The shift ends at 06:00 on the next day, so 06:30 is not early. The stored record carries no
    // lateness for the check-in, which counts as 0 in the total.
    EXPECT_EQ(r.object["DiMuonKetThuc"], 0);
    EXPECT_EQ(r.object["TongDiMuonNgay"], 0);
    // 18:00 to 06:30 is 750 minutes of a 720-minute shift: a full day.
    EXPECT_DOUBLE_EQ(r.object["TongCongNgay"].get<double>(), 1.0);
}

TEST(AttendanceRules, TheDayValueHoldsAStandardBelowHalfADay)
{
    // The arguments are the minutes worked, the minutes of the shift, the standard value and the
    // number of halves out of range. 490 of 480 minutes is held at the standard.
    EXPECT_DOUBLE_EQ(dayValue(490, 480, 1.0, 0), 1.0);
    EXPECT_DOUBLE_EQ(dayValue(60, 480, 1.0, 0), 0.5);
    // 300/480 is 0.625, and one penalty of 0.5 leaves 0.125. The lower limit of half a day is thus
    // not applied again after the penalty.
    EXPECT_DOUBLE_EQ(dayValue(300, 480, 1.0, 1), 0.125);
    // A shift of zero minutes gives 0 and must be caught before the division.
    EXPECT_DOUBLE_EQ(dayValue(60, 0, 1.0, 0), 0.0);
    // A schedule row without SoCong at an ordinary point: the standard, 0.
    EXPECT_DOUBLE_EQ(dayValue(490, 480, 0.0, 0), 0.0);
    // The standard is below the lower limit of half a day. The standard wins, so the result is 0.4
    // and not 0.5.
    EXPECT_DOUBLE_EQ(dayValue(240, 480, 0.4, 0), 0.4);

    // The same rule through the whole record: 510 minutes worked, but with no standard in the
    // schedule row the day is worth 0.
    SubmissionInput in = rulesInput(EndHalf, QTime(16, 30));
    in.schedule = attendanceList(R"([{"GioBatDau":"08:00","GioKetThuc":"17:00","SoPhut":480}])");
    in.record = attendanceMap(R"({"UID":"d4","Ngay":"2024-05-15","BatDau":"08:00:00","HopLeBatDau":"Hợp lệ"})");
    EXPECT_DOUBLE_EQ(buildDayRecord(in).object["TongCongNgay"].get<double>(), 0.0);
}

TEST(AttendanceRules, ConversionsOfBackendValues)
{
    EXPECT_EQ(safeParseInt(QVariant()), 0);
    EXPECT_EQ(safeParseInt(qint64(30)), 30);
    // A number is cut towards zero, but a text with a fraction, as in "15.5" below, is refused and
    // gives 0 instead of 15.
    EXPECT_EQ(safeParseInt(12.7), 12);
    EXPECT_EQ(safeParseInt(QStringLiteral("15")), 15);
    EXPECT_EQ(safeParseInt(QStringLiteral("15.5")), 0);
    // An empty or unreadable text gives the default passed in, so the caller decides what a
    // missing value means.
    EXPECT_DOUBLE_EQ(parseDouble(QStringLiteral(""), 1.0), 1.0);
    EXPECT_DOUBLE_EQ(parseDouble(QStringLiteral("0.75")), 0.75);
    EXPECT_DOUBLE_EQ(parseDouble(QStringLiteral("x"), 2.0), 2.0);
    // A count the backend sends past what the field holds is refused as a
    // text that is not a number would be: 0, never a wrapped 64-bit value.
    const std::pair<QVariant, qint64> counts[] = {
        { 1e300, 0 },
        { -1e300, 0 },
        { 1e20, 0 },
        { std::numeric_limits<double>::infinity(), 0 },
        { std::numeric_limits<double>::quiet_NaN(), 0 },
        { QStringLiteral("99999999999999999999"), 0 },
        { QStringLiteral("9007199254740992"), 0 },
        { qint64(9223372036854775807), 0 },
        { quint64(18446744073709551615ULL), 0 },
        { QStringLiteral("9007199254740991"), 9007199254740991 },
        { 9007199254740991.0, 9007199254740991 },
        { -4503599627370495.5, -4503599627370495 },
        { -12.7, -12 },
    };
    // The limit is 9007199254740991, or 2^53 - 1, up to which a double holds whole numbers
    // exactly. That value passes as text and as a number, and one more gives 0, even for types
    // that could hold it. Negative fractions are cut towards zero as well: -12.7 gives -12.
    for (const auto &[in, out] : counts)
        EXPECT_EQ(safeParseInt(in), out) << vx::data::value::textForm(in).toStdString();
    EXPECT_EQ(parseDateTime("2024-05-15", "08:20"), QDateTime(QDate(2024, 5, 15), QTime(8, 20)));
    // The date has to come without a time part here. A stored date that carries one goes through
    // recordDate, which accepts it.
    EXPECT_THROW(parseDateTime("2024-05-15T00:00:00", "08:20"), vx::FormatError);
    EXPECT_EQ(recordDate(QStringLiteral("2024-05-14T00:00:00.000")), QDate(2024, 5, 14));
    // Text that is no date throws instead of giving an invalid date that later calculations would
    // carry along.
    EXPECT_THROW(recordDate(QStringLiteral("hôm qua")), vx::FormatError);
    // A Friday, a Saturday and a Sunday: the working days share one code, and the two weekend days
    // have one each.
    EXPECT_EQ(dayType(QDate(2024, 5, 17)), "T2T6");
    EXPECT_EQ(dayType(QDate(2024, 5, 18)), "T7");
    EXPECT_EQ(dayType(QDate(2024, 5, 19)), "CN");
    // A whole number keeps its ".0", which is where the "0.0,0.0" in the day record's position
    // comes from.
    EXPECT_EQ(decimalText(0.0), "0.0");
    EXPECT_EQ(decimalText(0.004985), "0.004985");
    EXPECT_EQ(decimalText(106.6297), "106.6297");
}

TEST(AttendanceRules, TheAutomaticCheckInRecordsOnlyTheMissingHalfOfAnIncompleteDay)
{
    // An empty half means that no automatic check-in is made.
    struct Case {
        const char *todays;
        double standard;
        std::optional<QString> half;
    };
    // No record at all asks for the start half, otherwise the empty half is asked for. Three
    // things stop it: both halves filled, even with a value of only 0.5; a day's value that has
    // reached the standard, also when sent as text such as "1.5"; and a standard of 0, as on a day
    // without a schedule.
    const QList<Case> cases {
        { "[]", 1.0, StartHalf },
        { R"([{"BatDau":"08:00:00","KetThuc":"","TongCongNgay":null}])", 1.0, EndHalf },
        { R"([{"BatDau":"","KetThuc":"17:00:00"}])", 1.0, StartHalf },
        { R"([{"BatDau":"08:00:00","KetThuc":"","TongCongNgay":1.0}])", 1.0, std::nullopt },
        { R"([{"BatDau":"08:00:00","KetThuc":"","TongCongNgay":"1.5"}])", 1.0, std::nullopt },
        { R"([{"BatDau":"08:00:00","KetThuc":"17:00:00","TongCongNgay":0.5}])", 1.0, std::nullopt },
        { R"([{"BatDau":"08:00:00","KetThuc":""}])", 0.0, std::nullopt },
    };
    for (const Case &c : cases)
        EXPECT_EQ(autoCheckInHalf(attendanceList(c.todays), c.standard), c.half) << c.todays;
    // The standard is read from text as well as from a number, and a missing schedule gives 0,
    // which by the cases above turns the automatic check-in off.
    EXPECT_DOUBLE_EQ(standardValueOf(attendanceList(R"([{"SoCong":"1.0"}])")), 1.0);
    EXPECT_DOUBLE_EQ(standardValueOf(std::nullopt), 0.0);
}

TEST(AttendanceRules, MonthsAreOrderedAsTextAndTheCurrentOneIsChosenWhenPresent)
{
    auto day = [](int y, int m, int d, const char *user = "nv.an") {
        vx::data::ChamCongLSModel r;
        r.ngay = vx::data::DateTime { QDateTime(QDate(y, m, d), QTime(0, 0)) };
        r.nguoiDung = QString::fromLatin1(user);
        return r;
    };
    // The records hold one without date or user and two from January 2024 by different users, out
    // of order.
    QList<vx::data::ChamCongLSModel> records { day(2024, 1, 10), day(2023, 12, 5), day(2024, 11, 1),
        vx::data::ChamCongLSModel {}, day(2024, 1, 20, "nv.binh") };
    sortNewestFirst(records);
    const QStringList months = monthOptions(records);
    // The months are sorted as text in descending order, so "12/2023" stands before "11/2024"
    // although it is older. January appears once, and the record without a date adds no month.
    EXPECT_EQ(months, QStringList({ "12/2023", "11/2024", "01/2024" }));
    // May 2024 is not in the list, so the first entry is chosen, which by the text order need not
    // be the latest month. An empty list gives no choice.
    EXPECT_EQ(chooseMonth(months, QDate(2024, 5, 15)), "12/2023");
    EXPECT_EQ(chooseMonth(months, QDate(2024, 1, 3)), "01/2024");
    EXPECT_FALSE(chooseMonth({}, QDate(2024, 1, 3)));
    // Month and user both apply here, so the January record of "nv.binh" drops out and one is
    // left.
    const auto january = filterByMonth(records, QStringLiteral("01/2024"), QStringLiteral("nv.an"));
    ASSERT_EQ(january.size(), 1);
    EXPECT_EQ(january[0].ngay->at.date(), QDate(2024, 1, 10));
    // Without a month the filter returns all five records, including the other user's and the one
    // without a date: the user name has no effect in that case.
    EXPECT_EQ(filterByMonth(records, std::nullopt, QStringLiteral("nv.an")).size(), 5);
    EXPECT_EQ(formatDate(QDate(2024, 1, 2)), "02/01/2024");
    EXPECT_EQ(formatDate(std::nullopt), "N/A");
}
