// The table download's path given any JSON list: the reply read straight into
// a table's rows (tableRowsFromJson, the record's row reader) and the rows
// stored into the program's own tables (TableRows::store, an in-memory SQLite
// database made from the schema), against the records read from the tree
// decoder's maps and written by their fields into the same table. Both ways
// refuse the same lists (vx::FormatError), store or fail to store alike
// (vx::DbError), and store the same cells; nothing crashes, trips a sanitizer
// or throws anything else.
//
// Every table reads each input; one of them, chosen by the input, stores it
// (a store and its read-back cost as much as all the reading).
//
// A body that is not a list is read as the list of that one element, as in
// record_fuzz, whose seeds serve here too.
#include <QByteArray>
#include <QDebug>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <typeinfo>

#include "core/clock.h"
#include "core/errors.h"
#include "core/json_variant.h"
#include "data/checklist.h"
#include "data/models/attendance_models.h"
#include "data/models/catalogue_models.h"
#include "data/models/contract_costs_models.h"
#include "data/models/contracts_models.h"
#include "data/models/customers_models.h"
#include "data/models/hotel_orders_models.h"
#include "data/models/maps_models.h"
#include "data/models/news_models.h"
#include "data/models/orders_models.h"
#include "data/models/reports_models.h"
#include "data/models/requests_models.h"
#include "data/models/staff_models.h"
#include "data/models/timesheet_models.h"
#include "data/models/warehouse_models.h"
#include "data/schema.h"
#include "data/sqlite.h"
#include "data/tables/downloaded_list.h"
#include "data/tables/table_rows.h"
#include "fuzz_support.h"

using namespace vx::data;
using vx::fuzz::broken;

// TableRows::store shares its source with replaceTables, which opens the
// program's database through DBHelper, whose first open seeds the checklist
// from its workbook (and brings the session's file access with it). Here the
// tables live in a database of their own, never opened through DBHelper.
QCoro::Task<> ChecklistInitializer::initializeChecklistTable(vx::sqlite::Database &)
{
    broken("the database helper opened the program's database");
    co_return;
}

namespace {

class FixedClock final : public vx::Clock {
public:
    QDateTime now() const override { return QDateTime(QDate(2024, 5, 1), QTime(7, 30), Qt::UTC); }
};
class FixedRandom final : public vx::RandomSource {
public:
    QByteArray bytes(int count) override { return QByteArray(count, '\x5a'); }
};

vx::sqlite::Database &database()
{
    static const std::unique_ptr<vx::sqlite::Database> db = [] {
        auto opened = vx::sqlite::Database::open(QStringLiteral(":memory:"));
        for (const TableSchema &t : schemaTables())
            opened->exec(QString::fromUtf8(t.createSql));
        return opened;
    }();
    return *db;
}

// Every cell of the table as SQLite quotes it (its kind with its value), in
// rowid order.
QStringList storedCells(const QString &table, const QStringList &columns)
{
    QStringList cells;
    for (const QString &c : columns)
        cells << QStringLiteral("quote(%1)").arg(vx::sqlite::quoteIdentifier(c));
    QStringList out;
    for (const QVariantMap &row :
        database().query(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                             .arg(cells.join(','), vx::sqlite::quoteIdentifier(table)))) {
        QStringList values;
        for (const QString &cell : cells)
            values << row.value(cell).toString();
        out << values.join('|');
    }
    return out;
}

// The rows stored into a table that held none, and taken out again; nullopt
// when the store failed (a constraint of the table).
std::optional<QStringList> stored(const TableRows &rows)
{
    vx::sqlite::Database &db = database();
    db.exec(QStringLiteral("SAVEPOINT fuzz"));
    std::optional<QStringList> out;
    try {
        if (rows.store(db) != rows.rowCount())
            broken("the store counts other rows than it was given");
        out = storedCells(rows.table(), rows.columns());
    } catch (const vx::DbError &) {
    }
    db.exec(QStringLiteral("ROLLBACK TO fuzz"));
    db.exec(QStringLiteral("RELEASE fuzz"));
    return out;
}

template <class M>
void readOne(
    const char *table, const QByteArray &body, const std::optional<QVariant> &tree, bool store)
{
    std::optional<TableRows> got;
    try {
        got = tableRowsFromJson<M>(body, QString::fromLatin1(table));
    } catch (const vx::FormatError &) {
    }
    std::optional<QList<M>> records;
    try {
        if (!tree || tree->typeId() != QMetaType::QVariantList)
            throw vx::FormatError(QStringLiteral("not a list"));
        records = readDownloaded<M>(tree->toList());
    } catch (const vx::FormatError &) {
    }
    if (got.has_value() != records.has_value())
        broken(got ? "only the row reader reads the list" : "only fromMap reads the list");
    if (!got)
        return;
    TableRows want(QString::fromLatin1(table), columnNames<M>());
    for (const M &r : *records)
        want.addRecord(r);
    if (got->rowCount() != want.rowCount())
        broken("the two ways read different numbers of rows");
    if (!store)
        return;
    const std::optional<QStringList> gotCells = stored(*got);
    const std::optional<QStringList> wantCells = stored(want);
    if (gotCells.has_value() != wantCells.has_value())
        broken(gotCells ? "only the row reader's rows store" : "only the records' rows store");
    if (gotCells && *gotCells != *wantCells) {
        qWarning() << typeid(M).name() << *gotCells << *wantCells;
        broken("the two ways store different cells");
    }
}

template <class M> struct In {
    const char *table;
};

template <class... M>
void readAll(
    const QByteArray &body, const std::optional<QVariant> &tree, size_t stores, In<M>... tables)
{
    size_t i = 0;
    (readOne<M>(tables.table, body, tree, i++ == stores % sizeof...(M)), ...);
}

template <class... M> void checkTables(In<M>... tables)
{
    // Every record's columns are the table's: an empty store names a column
    // the table lacks.
    (TableRows(QString::fromLatin1(tables.table), columnNames<M>()).store(database()), ...);
}

#define VX_FUZZ_TABLES                                                                             \
    In<ChamCongCNModel> { "chamcongcn" }, In<ChamCongCNThangModel> { "ChamCongCNThang" },          \
        In<ChamCongModel> { "ChamCong" }, In<ChamCongLSModel> { "ChamCongLS" },                    \
        In<ChamCongVangNghiTcaModel> { "ChamCongVangNghiTca" }, In<StaffbioModel> { "staffbio" },  \
        In<StaffListModel> { "stafflist" }, In<PositionListModel> { "positionlist" },              \
        In<VTHistoryModel> { "vthistory" }, In<TaskHistoryModel> { "taskhistory" },                \
        In<BaocaoModel> { "baocao" }, In<HinhAnhZaloModel> { "hinhanhzalo" },                      \
        In<BriskoYeuCauModel> { "Brisko_YeuCau" }, In<BriskoCongViecModel> { "Brisko_CongViec" },  \
        In<BriskoTaiKhoanModel> { "Brisko_TaiKhoan" }, In<LinkHopDongModel> { "LinkHopDong" },     \
        In<LinkVatTuModel> { "LinkVatTu" }, In<LinkDinhKyModel> { "LinkDinhKy" },                  \
        In<LinkLeTetTCModel> { "LinkLeTetTC" }, In<LinkPhuCapModel> { "LinkPhuCap" },              \
        In<LinkNgoaiGiaoModel> { "LinkNgoaiGiao" }, In<LinkMayMocModel> { "LinkMayMoc" },          \
        In<LinkLuongModel> { "LinkLuong" }, In<OrderModel> { "orders" },                           \
        In<OrderChiTietModel> { "orderchitiet" }, In<OrderMatHangModel> { "ordermathang" },        \
        In<OrderDinhMucModel> { "orderdinhmuc" }, In<DongPhucModel> { "dongphuc" },                \
        In<ChiTietDPModel> { "chitietdp" }, In<NewsModel> { "news" },                              \
        In<NewsActivityModel> { "newsactivity" }, In<CoinModel> { "Coin" },                        \
        In<CoinRateModel> { "CoinRate" }, In<DonHangModel> { "donhang" },                          \
        In<ChiTietDonModel> { "chitietdon" }, In<GiaoHangModel> { "giaohang" },                    \
        In<KhachHangModel> { "KhachHang" }, In<KhachHangContactModel> { "KhachHangContact" },      \
        In<DSHangModel> { "dshang" }, In<KhoModel> { "kho" }, In<KhuVucKhoModel> { "khuvuckho" },  \
        In<KhuVucKhoChiTietModel> { "khuvuckhochitiet" }, In<LoHangModel> { "lohang" },            \
        In<TonKhoModel> { "tonkho" }, In<GiaoDichKhoModel> { "giaodikhkho" },                      \
        In<MapListModel> { "Map_List" }, In<MapFloorModel> { "Map_Floor" },                        \
        In<MapZoneModel> { "Map_Zone" }, In<MapPositionModel>                                      \
    {                                                                                              \
        "Map_Position"                                                                             \
    }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = [] {
        vx::Clock::setCurrent(std::make_shared<FixedClock>());
        vx::RandomSource::setCurrent(std::make_shared<FixedRandom>());
        try {
            checkTables(VX_FUZZ_TABLES);
        } catch (const vx::DbError &e) {
            qWarning() << e.message();
            broken("a record's columns are not its table's");
        }
        return true;
    }();
    (void)ready;
    QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    if (!json::opensList(body))
        body = "[" + body + "]";
    std::optional<QVariant> tree;
    try {
        tree = vx::json::decode(body);
    } catch (const vx::FormatError &) {
    }
    // FNV-1a: the same input always stores into the same table.
    quint32 hash = 2166136261u;
    for (const char c : body)
        hash = (hash ^ quint8(c)) * 16777619u;
    readAll(body, tree, hash, VX_FUZZ_TABLES);
    return 0;
}
