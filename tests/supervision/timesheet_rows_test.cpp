#include "data/json_list.h"
#include "data/models/timesheet_models.h"
#include "data/tables/table_rows.h"
#include "projects/supervision/parallel_convert.h"
#include "stored_cells.h"
#include "support/held_pool.h"
#include "support/replies_without_a_record.h"
#include "support/test_env.h"

using namespace vx::test;
using vx::data::ChamCongCNModel;

namespace {

// Time sheets that all read, awkwardly: whole numbers as decimals (26.0)
// and as texts ("26", "0730", "1,5"), -0.0, 1e21 and numbers beyond 64 bits,
// bools, null and missing keys, escapes, combining marks and Vietnamese text,
// UTC, offset and local days, a repeated key, a key in the wrong case, and a
// code that replaces an earlier row.
const char *const AwkwardSheets = R"([
  {"UID":"CC1","Ngay":"2024-05-03T00:00:00.000Z","Gio":"17:00:00","NguoiDung":"giamsat1",
   "BoPhan":"Tòa nhà VX Tower","MaBP":"VXT","PhanLoai":"1","MaNV":"CN001","CongThuongChu":"X",
   "NgoaiGioThuong":1.5,"NgoaiGioKhac":0,"NgoaiGiox15":"2","NgoaiGiox2":null,"HoTro":26.0,
   "PartTime":26,"PartTimeSang":"26","PartTimeChieu":"1,5","CongLe":26.0},
  {"UID":"CC2","Ngay":"2024-05-03","Gio":"0730","NguoiDung":"l\u1ebb \u0065\u0302",
   "BoPhan":"tab\tquote\" back\\ \u00e9 \ud83d\ude00","MaBP":"ẞ","PhanLoai":"",
   "NgoaiGioThuong":-0.0,"NgoaiGioKhac":1e21,"NgoaiGiox15":123456789012345678901234,
   "NgoaiGiox2":" 2.5 ","HoTro":true,"PartTime":"0730","PartTimeSang":-7,
   "PartTimeChieu":18446744073709551615,"CongLe":"1e-7"},
  {"UID":"CC3","Ngay":"2024-05-03 14:05:00.123456+02:00","uid":"lower","MaNV":"a","MaNV":"b",
   "Gio":"a\\\"b\\","MaBP":"\\",
   "ngoaigiothuong":5,"HoTro":"abc","PartTime":12.5,"CongLe":false},
  {"UID":"CC4","Ngay":null,"Gio":null,"CongThuongChu":"Nguyễn Văn Ánh","HoTro":-0.0},
  {"UID":"CC1","Ngay":"2024-05-04T07:30:00","MaNV":"thay hàng cũ","NgoaiGioThuong":"3"}
])";

// Lists that do not read, each for a different rule, with the object that
// fails after others that read (its texts come before the failing value).
const char *const FailingSheets[] = {
    R"([{"UID":"A"},{"UID":"B","Gio":"07:00","NgoaiGiox15":"1,5"}])",
    R"([{"UID":"A"},{"UID":"B","BoPhan":"x","CongLe":"x"}])",
    R"([{"UID":"A"},{"UID":"B","Gio":730}])",
    R"([{"UID":"A"},{"UID":"B","Ngay":"2024-13-40"}])",
    R"([{"UID":"A"},{"UID":7,"Gio":"07:00"}])",
    R"([{"UID":"A"},{"UID":"B","NguoiDung":{"ten":"x"}}])",
    R"([{"UID":"A"},{"UID":"B"})",
    "không phải json",
};

struct Reading {
    StoredCells cells;
    std::optional<QString> error;
    QString problem;
};

} // namespace

class SupervisionTimesheetRows : public AppTest {
protected:
    vx::sqlite::Database &db() { return *await(vx::data::DBHelper::instance().database()); }

    void SetUp() override
    {
        AppTest::SetUp();
        // A row that only a store of new rows would remove.
        ChamCongCNModel old;
        old.uid = QStringLiteral("OLD");
        await(vx::data::DBHelper::instance().insert(QStringLiteral("chamcongcn"), old.toMap()));
    }

    Reading stored(vx::supervision::ConvertedRows converted)
    {
        if (!converted.error) {
            std::vector<vx::data::TableRows> tables;
            tables.push_back(std::move(converted.rows));
            await(vx::data::replaceTables(std::move(tables)));
        }
        return { storedCells(
                     db(), QStringLiteral("chamcongcn"), vx::data::columnNames<ChamCongCNModel>()),
            converted.error, converted.problem };
    }

    // The way before: a record per object, then the record written.
    Reading byRecords(const QByteArray &body)
    {
        vx::supervision::ConvertedRows out;
        out.rows = vx::data::TableRows(
            QStringLiteral("chamcongcn"), vx::data::columnNames<ChamCongCNModel>());
        vx::data::ListOptions options;
        options.extraKeys = QStringList { QStringLiteral("UID") };
        const vx::data::RecordPlan<ChamCongCNModel> plan(options);
        const int uidSlot = plan.keys.slotOf(QStringLiteral("UID"));
        try {
            vx::data::json::readObjects(
                body, plan.keys, [&](qsizetype i, const vx::data::json::ObjectView &object) {
                    try {
                        out.rows.addRecord(plan.read(object));
                    } catch (const vx::Error &) {
                        out.problem = vx::supervision::elementProblem(i, object.value(uidSlot));
                        throw;
                    }
                });
        } catch (const vx::Error &e) {
            out.error = e.message();
        }
        return stored(std::move(out));
    }

    // The download's way.
    Reading byRows(const QByteArray &body)
    {
        return stored(await(vx::supervision::convertDownloadedRows<ChamCongCNModel>(
            body, QStringLiteral("chamcongcn"))));
    }
};

TEST_F(SupervisionTimesheetRows, StoreTheSameCellsAsTheRecordsDid)
{
    const Reading before = byRecords(AwkwardSheets);
    const Reading now = byRows(AwkwardSheets);
    ASSERT_FALSE(before.error) << before.error->toStdString();
    ASSERT_FALSE(now.error) << now.error->toStdString();
    expectSameCells(now.cells, before.cells);

    // Not two equal mistakes: values the rules are known to store.
    const QStringList columns = vx::data::columnNames<ChamCongCNModel>();
    const auto cell = [&](const char *uid, const char *column) {
        return cellOf(now.cells, columns, QString::fromUtf8(uid), column);
    };
    EXPECT_EQ(now.cells.size(), 4);
    EXPECT_EQ(cell("'OLD'", "UID"), "(no row)");
    EXPECT_EQ(cell("'CC1'", "MaNV"), "'thay hàng cũ'"); // the later CC1 replaced the first
    EXPECT_EQ(cell("'CC2'", "Gio"), "730"); // digit-only text in a TIME column
    EXPECT_EQ(cell("'CC2'", "BoPhan"), QString::fromUtf8("'tab\tquote\" back\\ é 😀'"));
    EXPECT_EQ(cell("'CC2'", "NguoiDung"), QString::fromUtf8("'lẻ e\u0302'"));
    EXPECT_EQ(cell("'CC2'", "PartTime"), "730");
    EXPECT_EQ(cell("'CC3'", "MaNV"), "'b'");
    EXPECT_EQ(cell("'CC3'", "Gio"), "'a\\\"b\\'"); // texts that end in escaped backslashes
    EXPECT_EQ(cell("'CC3'", "MaBP"), "'\\'");
    EXPECT_EQ(cell("'CC3'", "NgoaiGioThuong"), "NULL"); // the key in another case is not it
    EXPECT_EQ(cell("'CC4'", "CongThuongChu"), "'Nguyễn Văn Ánh'");
}

TEST_F(SupervisionTimesheetRows, FailTheListAtTheSameObjectAsTheRecordsDid)
{
    const StoredCells untouched
        = storedCells(db(), QStringLiteral("chamcongcn"), vx::data::columnNames<ChamCongCNModel>());
    for (const char *body : FailingSheets) {
        SCOPED_TRACE(body);
        const Reading before = byRecords(body);
        const Reading now = byRows(body);
        ASSERT_TRUE(before.error);
        ASSERT_TRUE(now.error);
        EXPECT_EQ(*now.error, *before.error);
        EXPECT_EQ(now.problem, before.problem);
        expectSameCells(now.cells, untouched);
    }
}

// Beside the sheets, an element that is no sheet (no object, or an object
// without a UID) is left out: the same cells as the sheets alone.
TEST_F(SupervisionTimesheetRows, LeaveOutTheElementsThatAreNoSheet)
{
    const QList<QByteArray> sheets { R"({"UID":"A","MaNV":"CN1","HoTro":1.5})",
        R"({"UID":"B","Ngay":"2024-05-03T00:00:00.000Z"})" };
    const Reading alone = byRows("[" + sheets.join(',') + "]");
    ASSERT_FALSE(alone.error);
    ASSERT_EQ(alone.cells.size(), 2);
    const QList<ReplyWithoutARecord> withoutAUid { { "a uid in lower case", R"({"uid":"C"})" },
        { "a UID of null", R"({"UID":null,"MaNV":"CN2"})" } };
    for (const auto &element : elementsWithoutARecord() + withoutAUid) {
        SCOPED_TRACE(element.name);
        const Reading now = byRows(recordsAround(sheets, element.body));
        ASSERT_FALSE(now.error) << now.error->toStdString();
        expectSameCells(now.cells, alone.cells);
    }
    // Nothing but such elements is no list of time sheets.
    const Reading none = byRows(recordsAround({}, R"({"message":"m"})"));
    ASSERT_TRUE(none.error);
    expectSameCells(none.cells, alone.cells);
}

// 20,000 sheets and more are read on the program's own workers, never on the
// toolkit's shared pool, for which the painter waits.
TEST_F(SupervisionTimesheetRows, AreReadOnTheProgramsOwnWorkers)
{
    std::optional<vx::supervision::ConvertedRows> converted;
    const PoolUse use = poolUse([&]() -> QCoro::Task<> {
        converted = co_await vx::supervision::convertDownloadedRows<ChamCongCNModel>(
            R"([{"UID":"A"}])", QStringLiteral("chamcongcn"));
    });
    EXPECT_TRUE(use.endsWithSharedPoolHeld);
    EXPECT_TRUE(use.waitsForOwnPool);
    ASSERT_TRUE(converted);
    EXPECT_FALSE(converted->error);
    EXPECT_EQ(converted->count, 1);
}
