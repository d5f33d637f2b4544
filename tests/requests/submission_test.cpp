/*
 * Checks the path from a filled-in work request to the rows and messages it produces. The sample
 * entries are expanded into one job per day and worker slot, or handed to the submission, which
 * posts the request first and its jobs afterwards. The submission tests read back both what the
 * fake backend received and what the local database holds, so sending and storing are checked
 * separately. The suggestion table and the id generator are tested without a backend; the latter
 * replaces the global clock and random source and must put them back.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "core/errors.h"
#include "projects/requests/request_submission.h"
#include "projects/requests/work_suggestions.h"
#include "requests_fixture.h"

namespace vx::test {
namespace {

using requests::WorkRequestEntries;
using requests::WorkSuggestionsData;

// Pins the size and contents of the suggestion table, so an accidental edit to any description or
// area is likely to change one of the counts.
TEST(WorkSuggestions, TableCountsOrderAndExactKeys)
{
    const QStringList descriptions = WorkSuggestionsData::workDescriptions();
    ASSERT_EQ(descriptions.size(), 56);
    int entries = 0;
    QSet<QString> distinct;
    QMap<QString, int> zones;
    for (const QString &d : descriptions)
        for (const QString &a : WorkSuggestionsData::getAreasForWork(d)) {
            ++entries;
            distinct.insert(a);
            // The zone is the text before the first hyphen: "Cách ly AB-Kính lửng CL1" counts
            // toward "Cách ly AB".
            ++zones[a.section(QLatin1Char('-'), 0, 0)];
        }
    // The same area may be listed under several descriptions, which is why 139 entries hold only
    // 94 distinct texts.
    EXPECT_EQ(entries, 139);
    EXPECT_EQ(distinct.size(), 94);
    // The three zone counts add up to all the entries, 60 + 38 + 41 = 139, so no area falls
    // outside these zones.
    EXPECT_EQ(zones.value(QStringLiteral("Cách ly AB")), 60);
    EXPECT_EQ(zones.value(QStringLiteral("Công cộng AB")), 38);
    EXPECT_EQ(zones.value(QStringLiteral("KHU SẢNH E")), 41);
    EXPECT_EQ(descriptions.mid(0, 3), (QStringList { "ANSC", "Băng tải hành lý tầng 1", "CL E" }));
    // With 56 descriptions, mid(54) returns the last two. The ones starting with Đ come after
    // those starting with plain Latin letters.
    EXPECT_EQ(descriptions.mid(54), (QStringList { "Đánh sàn chậm", "Đảo hành lý" }));

    const QStringList glass = WorkSuggestionsData::getAreasForWork(QStringLiteral("Kính"));
    ASSERT_EQ(glass.size(), 5);
    EXPECT_EQ(glass.first(), QStringLiteral("Cách ly AB-Kính lửng CL1"));
    // Lookup takes the key exactly as given: a different case or a leading space finds nothing,
    // and the result is an empty list, not an error.
    EXPECT_TRUE(WorkSuggestionsData::getAreasForWork(QStringLiteral("kính")).isEmpty());
    EXPECT_TRUE(WorkSuggestionsData::getAreasForWork(QStringLiteral(" Kính")).isEmpty());
    EXPECT_EQ(WorkSuggestionsData::getAreasForWork(QStringLiteral("TVS thang bộ")),
        WorkSuggestionsData::getAreasForWork(QStringLiteral("TVS Thang bộ")));

    // Changing a returned list must not reach the table, so a caller may edit its own copy freely.
    QStringList copy = WorkSuggestionsData::workDescriptions();
    copy[0] = QStringLiteral("changed");
    EXPECT_EQ(WorkSuggestionsData::workDescriptions().first(), QStringLiteral("ANSC"));
    // Unlike the exact lookup, this search ignores case and accepts a match inside the text.
    EXPECT_EQ(WorkSuggestionsData::firstMatching(QStringLiteral("thang")),
        QStringLiteral("TVS Thang bộ"));
}

// Replaces randomness with the fixed bytes 00 00 0E A1. Taking them from the right keeps the
// low-order end, so a request for two bytes gets 0E A1; at most four are available.
class FixedBytes final : public RandomSource {
public:
    QByteArray bytes(int count) override { return QByteArray::fromHex("00000EA1").right(count); }
};

// Three workers on two chosen days make six jobs, the number the later tests count on. The 17th
// lies between start and end but is not chosen, so it must get no job.
WorkRequestEntries sampleEntries()
{
    WorkRequestEntries e;
    e.requestId = QStringLiteral("YC1234560042");
    e.username = QStringLiteral("dichvu4");
    e.inspectors = { QStringLiteral("giamsat1"), QStringLiteral("giamsat2") };
    e.location = QStringLiteral("Sảnh E");
    e.address = QStringLiteral("12 Trần Phú");
    e.repetition = requests::ManyTimesRepetition;
    const QDateTime d1(QDate(2024, 5, 16), QTime(0, 0), Qt::UTC);
    const QDateTime d2(QDate(2024, 5, 18), QTime(0, 0), Qt::UTC);
    e.startDay = d1;
    e.endDay = d2;
    e.chosenDays = { d1, d2 };
    // The trailing space is deliberate input: it has to reach the request body unchanged, while
    // the padded volume below is sent as the number 250.
    e.description = QStringLiteral("Kính ");
    e.workerCount = 3;
    e.area = QStringLiteral("Tầng 1");
    e.volume = QStringLiteral(" 250 ");
    e.requirement = QStringLiteral("Sạch");
    e.startTime = QStringLiteral("08:00");
    e.endTime = QStringLiteral("17:00");
    e.tools = { QStringLiteral("Chổi sơn"), QStringLiteral("Dao nội") };
    return e;
}

TEST(RequestIds, ClockAndRandomGiveTheId)
{
    auto clock
        = std::make_shared<FixedClock>(QDateTime::fromMSecsSinceEpoch(1715742000123, Qt::UTC));
    Clock::setCurrent(clock);
    RandomSource::setCurrent(std::make_shared<FixedBytes>());
    // 1715742000123 ms -> "000123"; 0x0EA1 = 3745.
    EXPECT_EQ(requests::generateRandomID(), QStringLiteral("YC0001233745"));
    // The replacements are global and would otherwise leak into later tests. The check above is an
    // EXPECT, so these lines run even when it fails.
    Clock::setCurrent(nullptr);
    RandomSource::setCurrent(nullptr);
}

// A job id joins the request id, the day without zero padding and a slot counted from 1 for each
// day. 16 May 2024 becomes 1652024, so its second slot ends in _1652024_2.
TEST(JobGeneration, DaysTimesSlotsOneTimeAndCollidingDays)
{
    WorkRequestEntries e = sampleEntries();
    QStringList ids;
    for (const BriskoCongViecModel &j : requests::generateTaskRecords(e))
        ids << *j.lichLamViecID + QLatin1Char('@') + j.ngay->toDay();
    EXPECT_EQ(ids,
        (QStringList { "YC1234560042_1652024_1@2024-05-16", "YC1234560042_1652024_2@2024-05-16",
            "YC1234560042_1652024_3@2024-05-16", "YC1234560042_1852024_1@2024-05-18",
            "YC1234560042_1852024_2@2024-05-18", "YC1234560042_1852024_3@2024-05-18" }));

    // A one-time request covers a single day even though two chosen days are still set: two
    // workers give two jobs, not four.
    e.repetition = requests::OneTimeRepetition;
    e.workerCount = 2;
    const auto once = requests::generateTaskRecords(e);
    ASSERT_EQ(once.size(), 2);
    EXPECT_EQ(*once[1].lichLamViecID, QStringLiteral("YC1234560042_1652024_2"));

    e.repetition = requests::ManyTimesRepetition;
    e.workerCount = 1;
    // Without padding, 11 January and 1 November 2025 both become 1112025. The first keeps that
    // form and the second is padded to 01112025, which keeps the ids distinct.
    e.chosenDays = { QDateTime(QDate(2025, 1, 11), QTime(0, 0), Qt::UTC),
        QDateTime(QDate(2025, 11, 1), QTime(0, 0), Qt::UTC) };
    const auto pair = requests::generateTaskRecords(e);
    ASSERT_EQ(pair.size(), 2);
    EXPECT_EQ(*pair[0].lichLamViecID, QStringLiteral("YC1234560042_1112025_1"));
    EXPECT_EQ(*pair[1].lichLamViecID, QStringLiteral("YC1234560042_01112025_1"));
}

class SubmissionTest : public RequestsTest { };

// One worker on two days gives two jobs. Comparing whole bodies also pins key order, number versus
// text, and which empty fields are null rather than "".
TEST_F(SubmissionTest, BodiesAreSentByteForByteThenStored)
{
    backend.on("POST", "/cleanyeucaumoi/", Reply::text("ok"));
    backend.on("POST", "/cleancongviecmoi/", Reply::text("ok"));
    WorkRequestEntries e = sampleEntries();
    e.workerCount = 1;
    const auto outcome = await(requests::submitWorkRequest(e));
    EXPECT_TRUE(outcome.refusedJobIds.isEmpty());

    const auto posted = backend.requestsTo("/cleanyeucaumoi/");
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0].header("Content-Type"), QByteArray("application/json"));
    EXPECT_EQ(QString::fromUtf8(posted[0].body),
        QStringLiteral(
            "{\"GiaoViecID\":\"YC1234560042\",\"NguoiTao\":\"dichvu4\",\"NguoiNghiemThu\":"
            "\"giamsat1, "
            "giamsat2\",\"DiaDiem\":\"Sảnh E\",\"DiaChi\":\"12 Trần "
            "Phú\",\"DinhVi\":null,\"LapLai\":"
            "\"Nhiều lần\",\"NgayBatDau\":\"2024-05-16\",\"NgayKetThuc\":\"2024-05-18\","
            "\"HinhThucNghiemThu\":\"Tự động\",\"MoTaCongViec\":\"Kính \",\"SoNguoiThucHien\":1,"
            "\"KhuVucThucHien\":\"Tầng 1\",\"KhoiLuongCongViec\":250,\"YeuCauCongViec\":\"Sạch\","
            "\"ThoiGianBatDau\":\"08:00\",\"ThoiGianKetThuc\":\"17:00\",\"LoaiMaySuDung\":\"\","
            "\"CongCuSuDung\":\"Chổi sơn, Dao "
            "nội\",\"HoaChatSuDung\":\"\",\"GhiChu\":\"\",\"XacNhan\":"
            "\"Chờ xác "
            "nhận\",\"ChiDinh\":\"\",\"HuongDan\":\"\",\"NhomThucHien\":\"\",\"CaNhanThucHien\":"
            "\"\",\"ListNguoiThucHien\":\"\"}"));
    const auto jobs = backend.requestsTo("/cleancongviecmoi/");
    ASSERT_EQ(jobs.size(), 2);
    // The second job sent is the one for the 18th, so jobs go out in day order, and its slot
    // number starts again at 1.
    EXPECT_EQ(QString::fromUtf8(jobs[1].body),
        QStringLiteral("{\"LichLamViecID\":\"YC1234560042_1852024_1\",\"GiaoViecID\":"
                       "\"YC1234560042\",\"Ngay\":"
                       "\"2024-05-18\",\"NguoiThucHien\":\"\",\"XacNhan\":\"Chưa "
                       "có\",\"QRcode\":\"\",\"MocBatDau\":"
                       "\"\",\"HinhAnhTruoc\":\"\",\"MocKetThuc\":\"\",\"HinhAnhSau\":\"\","
                       "\"ThucHienDanhGia\":0,"
                       "\"MoTaThucHien\":\"\",\"KhachHang\":\"\",\"KhachHangDanhGia\":0,"
                       "\"ThoiGianDanhGia\":\"\","
                       "\"KhachHangMoTa\":\"\",\"KhachHangChupAnh\":\"\",\"TrangThai\":\"\"}"));
    EXPECT_EQ(sql("SELECT COUNT(*) AS n FROM Brisko_YeuCau").value(0).value("n").toInt(), 1);
    EXPECT_EQ(sql("SELECT COUNT(*) AS n FROM Brisko_CongViec").value(0).value("n").toInt(), 2);
}

TEST_F(SubmissionTest, RefusalsAndTransportErrors)
{
    // A refused request: its body in the failure, nothing sent after it, nothing stored.
    backend.on("POST", "/cleanyeucaumoi/", Reply::text("hỏng", 500));
    try {
        await(requests::submitWorkRequest(sampleEntries()));
        // Reached only if no exception was thrown. FAIL also returns from the test, so the later
        // steps do not run on top of a wrong state.
        FAIL() << "no failure";
    } catch (const vx::Error &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Lỗi khi gửi yêu cầu: hỏng"));
    }
    EXPECT_TRUE(backend.requestsTo("/cleancongviecmoi/").isEmpty());
    EXPECT_EQ(sql("SELECT COUNT(*) AS n FROM Brisko_YeuCau").value(0).value("n").toInt(), 0);

    // A refused job is still stored, and its id comes back.
    backend.on("POST", "/cleanyeucaumoi/", Reply::text("ok"));
    // The reply depends on the job id in the body, so exactly one of the six jobs is refused and
    // the others are accepted.
    backend.on("POST", "/cleancongviecmoi/", [](const RecordedRequest &r) {
        return r.body.contains("_1652024_2") ? Reply::text("no", 409) : Reply::text("ok");
    });
    const auto outcome = await(requests::submitWorkRequest(sampleEntries()));
    EXPECT_EQ(outcome.refusedJobIds, QStringList { "YC1234560042_1652024_2" });
    // All six jobs are stored, the refused one included; the earlier failed attempt added none.
    EXPECT_EQ(sql("SELECT COUNT(*) AS n FROM Brisko_CongViec").value(0).value("n").toInt(), 6);

    // The backend goes away after the request: failure, nothing more stored.
    backend.clearRequests();
    // The rows of the previous step stay in the database, so an unchanged count means that the
    // failing submission added no jobs.
    const int jobsBefore = 6;
    backend.on("POST", "/cleancongviecmoi/", [](const RecordedRequest &) {
        Reply r = Reply::text("late");
        r.delayMs = 0;
        return r;
    });
    WorkRequestEntries e = sampleEntries();
    // Points the client at a local port where no server is expected to listen. The error then
    // comes from the connection itself, not from a reply with a failure status.
    useSettings(QJsonObject { { "backend_url", QStringLiteral("http://127.0.0.1:1") } });
    EXPECT_THROW(await(requests::submitWorkRequest(e)), vx::Error);
    EXPECT_EQ(
        sql("SELECT COUNT(*) AS n FROM Brisko_CongViec").value(0).value("n").toInt(), jobsBefore);
}

} // namespace
} // namespace vx::test
