/*
 * Feeds fixture maps, whole or with one key changed by with() or removed by without(), to the
 * report models' readers and compares what the models write back. The readers differ in
 * strictness: some refuse a missing or wrongly typed key, one accepts a record without a date, and
 * one replaces an unreadable date with the current time. The last case depends on the shared
 * clock, so that test installs a fixed one before reading and takes it out at the end. No database
 * is involved.
 */
#include <gtest/gtest.h>

#include "core/clock.h"
#include "core/errors.h"
#include "data/models/reports_models.h"
#include "support/record_fixtures.h"
#include "support/test_env.h"

using namespace vx::data;
using namespace vx::test;

TEST(ReportsModels, TaskHistoryIsTheWireBody)
{
    const QVariantMap base = fixture("reports", "taskhistory");
    const auto m = TaskHistoryModel::fromMap(base);
    // Comparing the dump as one string fixes the key order as well as the values, and keeps a null
    // HinhAnh apart from an empty GiaiPhap.
    EXPECT_EQ(m.toMap().toJson().dump(),
        R"({"UID":"TH-0001","TaskID":"CL-12","Ngay":"2024-05-01T00:00:00.000","Gio":"10:20",)"
        R"("NguoiDung":"giamsat01","KetQua":"✔️","ChiTiet":"Lau kính sảnh","ChiTiet2":"QR-SANH-01",)"
        R"("ViTri":"Sảnh tầng 1","BoPhan":"Tòa nhà Sông Hồng","PhanLoai":"map_report","HinhAnh":null,"GiaiPhap":""})");
    // The space becomes a T and all six fractional digits survive, where a date without a fraction
    // is written with three zeros.
    EXPECT_EQ(TaskHistoryModel::fromMap(with(base, "Ngay", "2024-05-01 10:20:30.123456"))
                  .toMap()
                  .value("Ngay"),
        "2024-05-01T10:20:30.123456");
    // A UTC time keeps its Z and its hour; it is not moved to local time.
    EXPECT_EQ(
        TaskHistoryModel::fromMap(with(base, "Ngay", "2024-05-01T03:20:00Z")).toMap().value("Ngay"),
        "2024-05-01T03:20:00.000Z");
    for (const char *key : { "UID", "TaskID", "Ngay", "Gio" })
        EXPECT_TRUE(readFails<TaskHistoryModel>(without(base, key))) << key;
    EXPECT_TRUE(readFails<TaskHistoryModel>(with(base, "Ngay", "01-05-2024")));
    EXPECT_TRUE(readFails<TaskHistoryModel>(with(base, "KetQua", 1)));
}

TEST(ReportsModels, BaocaoNeverFailsAndDatesUnreadableReportsNow)
{
    const QDateTime now(QDate(2024, 5, 9), QTime(15, 4, 5, 678), Qt::LocalTime);
    // Must come before fromMap, because the substitute date is taken from the clock during
    // reading.
    vx::Clock::setCurrent(std::make_shared<vx::test::FixedClock>(now));
    const QVariantMap base = fixture("reports", "baocao");
    const auto m = BaocaoModel::fromMap(base);
    const ColumnMap map = m.toMap();
    ASSERT_EQ(map.size(), 23u);
    EXPECT_EQ(map.keys().mid(0, 6),
        (QStringList { "UID", "Ngay", "Gio", "NguoiDung", "BoPhan", "ChiaSe" }));
    EXPECT_EQ(map.keys().mid(20), (QStringList { "Nhom", "PhatSinh", "XetDuyet" }));
    EXPECT_EQ(map.value("Ngay").toString(), "2024-05-02T16:00:00.000");
    EXPECT_EQ(m.danhGiaMayMoc, "Máy chà sàn hỏng");

    struct Case {
        QVariant in;
        const char *ngay;
    };
    // An unusable date, be it missing, null, empty, plain text or the number 7, gives the fixed
    // 15:04:05.678. A bare day is readable and becomes its midnight, 2024-05-01T00:00:00.000.
    for (const Case &c :
        { Case { QVariant(), "2024-05-09T15:04:05.678" }, Case { Null, "2024-05-09T15:04:05.678" },
            Case { QString("abc"), "2024-05-09T15:04:05.678" },
            Case { QString(""), "2024-05-09T15:04:05.678" },
            Case { qlonglong(7), "2024-05-09T15:04:05.678" },
            Case { QString("2024-05-01"), "2024-05-01T00:00:00.000" } }) {
        QVariantMap in = base;
        // An invalid QVariant stands for an absent key, which is a different input from a key
        // holding Null.
        if (c.in.isValid())
            in.insert("Ngay", c.in);
        else
            in.remove("Ngay");
        EXPECT_EQ(BaocaoModel::fromMap(in).toMap().value("Ngay").toString(), c.ngay)
            << value::textForm(c.in).toStdString();
    }
    // The number 5 is read as the text "5", while a null ChiaSe and an absent XetDuyet both end as
    // empty text.
    const auto sparse = BaocaoModel::fromMap({ { "UID", qlonglong(5) }, { "ChiaSe", Null } });
    EXPECT_EQ(sparse.uid, "5");
    EXPECT_EQ(sparse.chiaSe, "");
    EXPECT_EQ(sparse.toMap().value("XetDuyet"), QVariant(QString("")));
    // The clock is shared state, so leaving the fixed one in place would date records in later
    // tests.
    vx::Clock::setCurrent(nullptr);
}

TEST(ReportsModels, InteractionReadsBackendObjectsAndWritesNineKeys)
{
    const QVariantMap base = fixture("reports", "interaction");
    EXPECT_EQ(InteractionModel::fromBackend(base).toMap().toJson().dump(),
        R"({"UID":"IT-0001","Ngay":"2024-05-03T00:00:00.000","Gio":"14:05","NguoiDung":"ql.minh",)"
        R"("BoPhan":"Tòa nhà Sông Hồng","GiamSat":"giamsat01","NoiDung":"Nhắc lịch trực lễ",)"
        R"("ChuDe":"Nhân sự","PhanLoai":"Gọi điện"})");
    EXPECT_THROW(InteractionModel::fromBackend(without(base, "Gio")), vx::FormatError);
    // A null date is refused here, unlike in the photo model below.
    EXPECT_THROW(InteractionModel::fromBackend(with(base, "Ngay", Null)), vx::FormatError);
    EXPECT_THROW(InteractionModel::fromBackend(with(base, "NoiDung", 3)), vx::FormatError);
}

TEST(ReportsModels, HinhAnhZaloReadingRules)
{
    const QVariantMap base = fixture("reports", "hinhanhzalo");
    const auto m = HinhAnhZaloModel::fromMap(base);
    EXPECT_EQ(written(m),
        R"({"UID":"HA-0001","Ngay":"2024-05-03T08:30:00.000","Gio":"08:30","BoPhan":"Tòa nhà Sông Hồng",)"
        R"("GiamSat":"giamsat01","NguoiDung":"Lan","HinhAnh":"https://files.example.test/zalo/ha1.jpg",)"
        R"("KhuVuc":"Sảnh","QuanTrong":"1"})");
    // An absent and a null date both leave ngay unset, but a text that is no date fails the whole
    // read.
    EXPECT_FALSE(HinhAnhZaloModel::fromMap(without(base, "Ngay")).ngay);
    EXPECT_FALSE(HinhAnhZaloModel::fromMap(with(base, "Ngay", Null)).ngay);
    EXPECT_TRUE(readFails<HinhAnhZaloModel>(with(base, "Ngay", "sáng nay")));
    EXPECT_TRUE(readFails<HinhAnhZaloModel>(without(base, "UID")));
    // Only text is accepted: the fixture's "1" reads, the number 1 does not.
    EXPECT_TRUE(readFails<HinhAnhZaloModel>(with(base, "QuanTrong", 1)));
}
