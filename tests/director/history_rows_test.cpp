#include "data/json_list.h"
#include "director/director_test_support.h"
#include "projects/director/director_download.h"
#include "stored_cells.h"

using namespace vx::test;

namespace {

// Awkward history elements: numbers where texts belong (26 and 26.0, -0.0,
// 1e21, beyond 64 bits), bools, nested values, escapes, combining marks,
// Vietnamese text, null and missing keys, UTC and local days, days that do not
// read, repeated keys, elements that are no object, and codes that replace
// an earlier row.
const char *const AwkwardHistory = R"([
  {"UID":"A1","TaskID":26,"Gio":"08:30","Ngay":"2024-05-03","NguoiDung":"gs1","KetQua":"✔️",
   "ChiTiet":26.0,"ChiTiet2":null,"ViTri":true,"BoPhan":"Tòa nhà Sông Hồng","PhanLoai":"Vệ sinh",
   "HinhAnh":"http://x/1.jpg","GiaiPhap":""},
  null,
  {"UID":"A2","TaskID":"0730","Gio":"0830","Ngay":"2024-05-03T20:15:00.123456Z",
   "ChiTiet":"tab\tquote\" back\\ \u00e9 \ud83d\ude00","ChiTiet2":"l\u1ebb \u0065\u0302",
   "ViTri":{"b":[1,2.0],"a":null},"BoPhan":[1,"x",false],"PhanLoai":-0.0,"HinhAnh":1e21,
   "GiaiPhap":123456789012345678901234},
  "text",
  {"UID":"A3","Ngay":"x","ChiTiet":"never stored"},
  {"UID":"A4","Ngay":20240503},
  {"TaskID":5,"KetQua":false},
  {"UID":"A6","Ngay":"2024-05-03 14:05:00+02:00","uid":"lower","KetQua":"a","KetQua":"b"},
  7,
  {"UID":"A8","Ngay":null,"Gio":"","NguoiDung":"Nguyễn Văn Ánh","ChiTiet":"1,5","ChiTiet2":"26.0"},
  {"UID":"A1","Ngay":"2024-05-04","ChiTiet":"thay hàng cũ"},
  {"Ngay":"2024-05-05","KetQua":"không mã"},
  {"UID":"A12","Ngay":"2024-13-40"}
])";

const QDate HistoryRowsDay(2024, 6, 20);

struct StoredHistory {
    StoredCells rows;
    QStringList statuses;
    QStringList logs;
    int elements = 0;
    int stored = 0;
};

} // namespace

class DirectorHistoryRows : public DirectorTest {
protected:
    StoredHistory snapshot(int elements, int stored, QStringList statuses, const DirectorLog &log)
    {
        return { storedCells(db(), QStringLiteral("taskhistory"),
                     vx::data::columnNames<vx::data::TaskHistoryModel>()),
            std::move(statuses), log.matching("Error processing record #"), elements, stored };
    }

    // The way before: a record per element from the reader's maps, then the
    // records written.
    StoredHistory byRecords(const QByteArray &body)
    {
        DirectorLog log;
        QStringList statuses;
        const auto status = [&](const QString &t) { statuses << t; };
        vx::data::json::KeyPlan plan;
        for (const QString &c : vx::data::columnNames<vx::data::TaskHistoryModel>())
            plan.add(c);
        QVariantList elements;
        vx::data::json::readObjects(
            body, plan,
            [&](qsizetype, const vx::data::json::ObjectView &object) {
                elements << QVariant(object.toMap());
            },
            {}, [&](qsizetype, const QVariant &element) { elements << element; });
        auto converted = await(vx::director::convertHistory(elements, HistoryRowsDay, status, {}));
        const int stored = int(converted.records.size());
        await(vx::director::replaceHistoryInRuns(std::move(converted.records), status));
        return snapshot(converted.elements, stored, statuses, log);
    }

    // The download's way: rows straight from the reply.
    StoredHistory byRows(const QByteArray &body)
    {
        DirectorLog log;
        QStringList statuses;
        const auto status = [&](const QString &t) { statuses << t; };
        vx::director::HistoryReading reading
            = vx::director::readHistory(body, HistoryRowsDay, QStringLiteral("Lịch sử báo cáo"));
        auto converted = await(vx::director::convertHistory(std::move(reading), status, {}));
        const int stored = int(converted.rows.rowCount());
        await(vx::director::replaceHistoryInRuns(std::move(converted.rows), status));
        return snapshot(converted.elements, stored, statuses, log);
    }
};

TEST_F(DirectorHistoryRows, StoreTheSameCellsAsTheRecordsDid)
{
    const StoredHistory before = byRecords(AwkwardHistory);
    const StoredHistory now = byRows(AwkwardHistory);

    expectSameCells(now.rows, before.rows);
    EXPECT_EQ(now.elements, before.elements);
    EXPECT_EQ(now.stored, before.stored);
    EXPECT_EQ(now.statuses, before.statuses);
    EXPECT_EQ(now.logs, before.logs);

    // Not two equal mistakes: the values the conversion is known to store.
    EXPECT_EQ(now.elements, 13);
    // Ten objects, three of them with a day that does not read; two rows
    // replaced by a later one with the same code.
    EXPECT_EQ(now.stored, 7);
    EXPECT_EQ(now.rows.size(), 5);
    EXPECT_EQ(now.logs.size(), 3);
    EXPECT_TRUE(now.logs.value(0).startsWith("Error processing record #4: "))
        << now.logs.value(0).toStdString();
    const QStringList columns = vx::data::columnNames<vx::data::TaskHistoryModel>();
    const auto cell = [&](const QString &uid, const char *column) {
        return cellOf(now.rows, columns, uid, column);
    };
    EXPECT_EQ(cell("'A1'", "ChiTiet"), "'thay hàng cũ'"); // the later A1 replaced the first
    EXPECT_EQ(cell("'A1'", "TaskID"), "''");
    EXPECT_EQ(cell("'A2'", "Ngay"), "'2024-05-04T03:15:00.123456'"); // UTC read as local (+7)
    EXPECT_EQ(cell("'A2'", "ChiTiet"), QString::fromUtf8("'tab\tquote\" back\\ é 😀'"));
    EXPECT_EQ(cell("'A2'", "PhanLoai"), "'-0.0'");
    EXPECT_EQ(cell("'A6'", "KetQua"), "'b'");
    EXPECT_EQ(cell("'A8'", "Ngay"), "'2024-06-20T00:00:00.000'");
    EXPECT_EQ(cell("'A8'", "NguoiDung"), "'Nguyễn Văn Ánh'");
    EXPECT_EQ(cell("'A8'", "ChiTiet2"), "'26.0'");
    EXPECT_EQ(cell("''", "KetQua"), "'không mã'"); // two without a code: the later stays
}
