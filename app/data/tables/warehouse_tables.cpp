/*
 * Reads and writes the warehouse tables: warehouses, their areas and places, batches, stock and
 * stock transactions. The plain operations run one statement each through the shared DBHelper and
 * let its exceptions reach the caller, while the lookups with console lines catch them and answer
 * with an empty result. The batch views step SQLite statements directly and fill records without a
 * map per row. The full view starts from getLoHangByKhoID, reads the catalogue and the places once
 * each, and joins them to the batches in memory.
 */
#include "data/tables/warehouse_tables.h"

#include <QHash>
#include <QLoggingCategory>

#include "data/db_helper.h"
#include "data/stored_records.h"
#include "data/record.h"
#include "data/record_rules.h"
#include "data/sqlite.h"
#include "data/tables/table_support.h"

Q_DECLARE_LOGGING_CATEGORY(lcDbTables)
// The full batch view's trace of each batch that misses its catalogue product
// or its location record: thousands of lines for one search, so it is off
// unless the logging rules turn it on ("vx.db.batches.info=true").
Q_LOGGING_CATEGORY(lcBatchTrace, "vx.db.batches", QtWarningMsg)

namespace vx::data {


// ---------------------------------------------------------------- kho

QCoro::Task<QList<KhoModel>> WarehouseTables::getAllKho()
{
    co_return co_await rawQueryRecords<KhoModel>(QStringLiteral("SELECT * FROM kho"));
}

// The id is taken by value so that the coroutine holds its own copy across the co_await; a
// reference could dangle once the caller has moved on. The same goes for the other parameters
// here.
QCoro::Task<std::optional<KhoModel>> WarehouseTables::getKhoById(QString khoHangID)
{
    co_return ops::firstRecord<KhoModel>(
        co_await DBHelper::instance().query(QStringLiteral("kho"), QStringLiteral("khoHangID = ?"), ops::args(khoHangID)));
}

QCoro::Task<> WarehouseTables::insertKho(KhoModel model)
{
    co_await DBHelper::instance().insert(QStringLiteral("kho"), model.toMap());
}

// The model supplies both the new column values and the key in the WHERE clause. An id changed in
// the model therefore looks for a row with the new id, not the old one, and a NULL id matches
// nothing, because "= NULL" is never true in SQL. The other update methods here work the same way.
QCoro::Task<> WarehouseTables::updateKho(KhoModel model)
{
    co_await DBHelper::instance().update(QStringLiteral("kho"), model.toMap(), QStringLiteral("khoHangID = ?"),
                                         ops::args(ops::optText(model.khoHangID)));
}

// ---------------------------------------------------------------- khuvuckho

QCoro::Task<QList<KhuVucKhoModel>> WarehouseTables::getKhuVucKhoByKhoID(QString khoHangID)
{
    DBHelper &db = DBHelper::instance();
    ops::log(QStringLiteral("Querying khuvuckho for khoHangID: ") + khoHangID);
    // This reads the whole table for the console line only; the result comes from the filtered
    // statement that follows.
    const auto all = co_await db.rawQuery(QStringLiteral("SELECT * FROM khuvuckho"));
    ops::log(QStringLiteral("All records in khuvuckho: ") + ops::rowsText(all));
    const auto rows =
        co_await db.rawQuery(QStringLiteral("SELECT * FROM khuvuckho WHERE khoHangID = ?"), ops::args(khoHangID));
    ops::log(QStringLiteral("Found %1 matching records for khoHangID: %2").arg(rows.size()).arg(khoHangID));
    for (qsizetype i = 0; i < rows.size(); ++i)
        ops::log(QStringLiteral("Record %1: %2").arg(i).arg(ops::rowText(rows[i])));
    co_return readRecords<KhuVucKhoModel>(rows);
}

QCoro::Task<qint64> WarehouseTables::getKhuVucKhoCount()
{
    co_return ops::firstCount(co_await DBHelper::instance().rawQuery(QStringLiteral("SELECT COUNT(*) as count FROM khuvuckho")));
}

QCoro::Task<> WarehouseTables::clearKhuVucKhoTable()
{
    co_await DBHelper::instance().clearTable(QStringLiteral("khuvuckho"));
}

// ---------------------------------------------------------------- khuvuckhochitiet

QCoro::Task<std::optional<KhuVucKhoChiTietModel>> WarehouseTables::getKhuVucKhoChiTietByChiTietID(QString chiTietID)
{
    try {
        // SQLite matches table and column names without regard to case, so KhuVucKhoChiTiet here
        // and khuvuckhochitiet in the statements below are one table. Text values compared with
        // "=" do keep their case by default.
        const auto rows = co_await DBHelper::instance().rawQuery(
            QStringLiteral("SELECT * FROM KhuVucKhoChiTiet WHERE chiTietID = ? LIMIT 1"), ops::args(chiTietID));
        co_return ops::firstRecord<KhuVucKhoChiTietModel>(rows);
    } catch (const std::exception &e) {
        // Both texts go in with a single arg call. Chained calls would let a "%2" inside the id be
        // taken for the next placeholder.
        ops::log(QStringLiteral("Error getting KhuVucKhoChiTiet by chiTietID %1: %2").arg(chiTietID, ops::describe(e)));
    }
    // A failed read gives the caller the same empty answer as an unknown id; only the console line
    // tells the two apart.
    co_return std::nullopt;
}

QCoro::Task<qint64> WarehouseTables::getKhuVucKhoChiTietCount()
{
    co_return ops::firstCount(
        co_await DBHelper::instance().rawQuery(QStringLiteral("SELECT COUNT(*) as count FROM khuvuckhochitiet")));
}

QCoro::Task<> WarehouseTables::clearKhuVucKhoChiTietTable()
{
    co_await DBHelper::instance().rawQuery(QStringLiteral("DELETE FROM khuvuckhochitiet"));
    ops::log(QStringLiteral("Cleared KhuVucKhoChiTiet table"));
}

// ---------------------------------------------------------------- lohang

QCoro::Task<QList<LoHangModel>> WarehouseTables::getAllLoHang()
{
    co_return co_await queryTableRecords<LoHangModel>(QStringLiteral("lohang"));
}

QCoro::Task<std::optional<LoHangModel>> WarehouseTables::getLoHangById(QString loHangID)
{
    co_return ops::firstRecord<LoHangModel>(
        co_await DBHelper::instance().query(QStringLiteral("lohang"), QStringLiteral("loHangID = ?"), ops::args(loHangID)));
}

// Takes the product's batches whatever quantity is left, used-up ones included;
// getLoHangByMaHangAndKho is the variant that filters on stock.
QCoro::Task<QList<LoHangModel>> WarehouseTables::getLoHangForProduct(QString maHangID, QString khoHangID)
{
    co_return readRecords<LoHangModel>(co_await DBHelper::instance().rawQuery(
        QStringLiteral("SELECT * FROM lohang WHERE MaHangID = ? AND KhoHangID = ?"), ops::args(maHangID, khoHangID)));
}

// Only batches with stock left: a quantity of 0 is dropped, and so is a NULL one, since "NULL > 0"
// is not true in SQL.
QCoro::Task<QList<LoHangModel>> WarehouseTables::getLoHangByMaHangAndKho(QString maHangID, QString khoHangID)
{
    co_return readRecords<LoHangModel>(co_await DBHelper::instance().rawQuery(
        QStringLiteral("SELECT * FROM LoHang WHERE maHangID = ? AND khoHangID = ? AND soLuongHienTai > 0"),
        ops::args(maHangID, khoHangID)));
}

QCoro::Task<QList<LoHangModel>> WarehouseTables::getLoHangByKhuVucKhoID(QString khuVucKhoID)
{
    try {
        const auto rows = co_await DBHelper::instance().rawQuery(
            QStringLiteral("SELECT * FROM lohang WHERE khuVucKhoID = ?"), ops::args(khuVucKhoID));
        ops::log(QStringLiteral("Found %1 lô hàng for khuVucKhoID: %2").arg(rows.size()).arg(khuVucKhoID));
        // The conversion sits inside the try as well, so an exception from one row turns the whole
        // answer into an empty list, not a partial one.
        co_return readRecords<LoHangModel>(rows);
    } catch (const std::exception &e) {
        ops::log(QStringLiteral("Error querying LoHang: ") + ops::describe(e));
    }
    co_return QList<LoHangModel>{};
}

QCoro::Task<> WarehouseTables::insertLoHang(LoHangModel model)
{
    co_await DBHelper::instance().insert(QStringLiteral("lohang"), model.toMap());
}

QCoro::Task<> WarehouseTables::updateLoHang(LoHangModel model)
{
    co_await DBHelper::instance().update(QStringLiteral("lohang"), model.toMap(), QStringLiteral("loHangID = ?"),
                                         ops::args(ops::optText(model.loHangID)));
}

QCoro::Task<> WarehouseTables::clearLoHangTable()
{
    co_await DBHelper::instance().clearTable(QStringLiteral("lohang"));
    ops::log(QStringLiteral("DBHelper: Cleared all records from lohang table."));
}

// ---------------------------------------------------------------- tonkho

QCoro::Task<QList<TonKhoModel>> WarehouseTables::getAllTonKho()
{
    co_return co_await queryTableRecords<TonKhoModel>(QStringLiteral("tonkho"));
}

// Reads the same table as getAllTonKho but hands the rows over as plain column maps, without
// turning them into records.
QCoro::Task<QList<QVariantMap>> WarehouseTables::getAllStockLevels()
{
    co_return co_await DBHelper::instance().rawQuery(QStringLiteral("SELECT * FROM tonkho"));
}

QCoro::Task<std::optional<TonKhoModel>> WarehouseTables::getTonKhoById(QString tonKhoID)
{
    co_return ops::firstRecord<TonKhoModel>(
        co_await DBHelper::instance().query(QStringLiteral("tonkho"), QStringLiteral("tonKhoID = ?"), ops::args(tonKhoID)));
}

QCoro::Task<> WarehouseTables::insertTonKho(TonKhoModel model)
{
    co_await DBHelper::instance().insert(QStringLiteral("tonkho"), model.toMap());
}

QCoro::Task<> WarehouseTables::updateTonKho(TonKhoModel model)
{
    co_await DBHelper::instance().update(QStringLiteral("tonkho"), model.toMap(), QStringLiteral("tonKhoID = ?"),
                                         ops::args(ops::optText(model.tonKhoID)));
}

// ---------------------------------------------------------------- giaodikhkho

QCoro::Task<QList<GiaoDichKhoModel>> WarehouseTables::getAllGiaoDichKho()
{
    co_return co_await queryTableRecords<GiaoDichKhoModel>(QStringLiteral("giaodikhkho"));
}

QCoro::Task<std::optional<GiaoDichKhoModel>> WarehouseTables::getGiaoDichKhoById(QString giaoDichID)
{
    co_return ops::firstRecord<GiaoDichKhoModel>(
        co_await DBHelper::instance().query(QStringLiteral("giaodikhkho"), QStringLiteral("giaoDichID = ?"), ops::args(giaoDichID)));
}

QCoro::Task<QList<GiaoDichKhoModel>> WarehouseTables::getTransactionsByBatchIds(QStringList loHangIDs)
{
    DBHelper &db = DBHelper::instance();
    // The database is awaited before the empty check, so an empty id list still waits for it but
    // runs no statement.
    co_await db.database();
    if (loHangIDs.isEmpty())
        co_return QList<GiaoDichKhoModel>{};
    QStringList marks;
    QVariantList args;
    // One mark per id keeps the ids out of the SQL text: three ids give "IN (?,?,?)" and three
    // arguments in the same order. A repeated id does no harm, as IN returns a matching row once.
    // The number of ids has to stay within SQLite's limit on bound parameters.
    for (const QString &id : loHangIDs) {
        marks << QStringLiteral("?");
        args << id;
    }
    const auto rows = co_await db.rawQuery(QStringLiteral("SELECT * FROM giaodikhkho WHERE loHangID IN (") +
                                               marks.join(QLatin1Char(',')) +
                                               QStringLiteral(") ORDER BY ngay DESC, gio DESC"),
                                           args);
    co_return readRecords<GiaoDichKhoModel>(rows);
}

QCoro::Task<> WarehouseTables::insertGiaoDichKho(GiaoDichKhoModel model)
{
    co_await DBHelper::instance().insert(QStringLiteral("giaodikhkho"), model.toMap());
}

QCoro::Task<> WarehouseTables::updateGiaoDichKho(GiaoDichKhoModel model)
{
    co_await DBHelper::instance().update(QStringLiteral("giaodikhkho"), model.toMap(), QStringLiteral("giaoDichID = ?"),
                                         ops::args(ops::optText(model.giaoDichID)));
}

// ---------------------------------------------------------------- batch views

namespace {

// The batches of a statement over lohang, read straight into records as each
// row's map would read: a map per row first costs more than the read. The
// first row that does not read is kept with its failure; the rest are counted.
struct BatchRows {
    // Holds only the rows before the first one that did not read, so it is complete only while
    // unread is null. With five rows of which the third fails, batches has 2 entries, count is 5
    // and unreadAt is 2.
    QList<LoHangModel> batches;
    // The first row as a map, for the sample lines on the console. It is filled even when that row
    // does not read as a record.
    QVariantMap first;
    // Counts the rows stepped over, whether or not they could be read.
    qsizetype count = 0;
    // Zero-based position of the failed row, or -1 when all rows read.
    qsizetype unreadAt = -1;
    QVariantMap unreadRow;
    std::exception_ptr unread;
};

// Expects a statement that is bound but not yet stepped. A failure to read a field is kept in the
// result, whereas a failure of the statement itself leaves as an exception. Callers rely on this
// difference: getAllLoHangByKhoID tries its next statement only for the second kind.
BatchRows readBatchRows(sqlite::Statement &st)
{
    QVariantMap columns; // as a row's map would name them
    for (int i = 0; i < st.columnCount(); ++i)
        columns.insert(st.columnName(i), i);
    const Fields<LoHangModel> &fields = LoHangModel::fields();
    // The column index for each field, in the order of fields, resolved once so that no name has
    // to be looked up per row. A field without a column gets -1. Validity decides this, not the
    // number, because index 0 is a real column.
    std::vector<int> at;
    at.reserve(fields.size());
    for (const Field<LoHangModel> &f : fields) {
        const QVariant column = f.caseTolerant() ? lookupCaseTolerant(columns, f.key()) : columns.value(f.key());
        at.push_back(column.isValid() ? column.toInt() : -1);
    }
    BatchRows out;
    while (st.step()) {
        // The count goes up before anything is converted, so a row that fails below is still
        // included in it.
        if (out.count++ == 0)
            out.first = st.row();
        // After a failure the loop goes on stepping just to complete the count; no further rows
        // are converted.
        if (out.unread)
            continue;
        try {
            LoHangModel batch {};
            // A field whose column is absent is given a null value, so its own reading rule
            // decides whether that is acceptable. The batch joins the list only after its last
            // field, so a half-filled one never gets in.
            for (size_t i = 0; i < fields.size(); ++i)
                fields[i].readValue(batch, at[i] >= 0 ? st.column(at[i]) : QVariant());
            out.batches.append(std::move(batch));
        } catch (...) {
            out.unread = std::current_exception();
            // The count already includes this row, hence the minus one: a failure on the third row
            // gives 3 - 1 = 2. The row is copied now because the next step replaces it.
            out.unreadAt = out.count - 1;
            out.unreadRow = st.row();
        }
    }
    return out;
}

} // namespace

QCoro::Task<QList<LoHangModel>> WarehouseTables::getLoHangByKhoID(QString khoHangID)
{
    try {
        ops::log(QStringLiteral("=== getLoHangByKhoID for warehouse: ") + khoHangID + QStringLiteral(" ==="));
        // The statement is run on the database handle directly instead of through rawQuery, which
        // returns a map for each row.
        sqlite::Database *base = co_await DBHelper::instance().database();
        sqlite::Statement st(base->handle(), QStringLiteral("SELECT * FROM lohang WHERE khoHangID = ?"));
        st.bind(1, khoHangID);
        BatchRows read = readBatchRows(st);
        ops::log(QStringLiteral("Found %1 batches for khoHangID: %2").arg(read.count).arg(khoHangID));
        if (read.count > 0) {
            ops::log(QStringLiteral("Sample batch data:"));
            ops::log(QStringLiteral("loHangID: ") + ops::show(read.first.value(QStringLiteral("loHangID"))));
            ops::log(QStringLiteral("maHangID: ") + ops::show(read.first.value(QStringLiteral("maHangID"))));
            ops::log(QStringLiteral("khuVucKhoID: ") + ops::show(read.first.value(QStringLiteral("khuVucKhoID"))));
        }
        // The kept failure is raised only now, after the count and the sample row are on the
        // console. It ends in the catch below, so one unreadable row empties the whole answer.
        if (read.unread)
            std::rethrow_exception(read.unread);
        // The list is a member of a local, which a plain co_return would copy; std::move hands it
        // over.
        co_return std::move(read.batches);
    } catch (const std::exception &e) {
        ops::log(QStringLiteral("Error loading batches for warehouse: ") + ops::describe(e));
    }
    co_return QList<LoHangModel>{};
}

// Gives the batches of one warehouse like getLoHangByKhoID, but sorted by ngayNhap in descending
// order, with simpler statements to fall back on and more detail on the console. An exception
// again ends in an empty list.
QCoro::Task<QList<LoHangModel>> WarehouseTables::getAllLoHangByKhoID(QString khoHangID)
{
    DBHelper &db = DBHelper::instance();
    try {
        ops::log(QStringLiteral("=== DB QUERY getAllLoHangByKhoID ==="));
        ops::log(QStringLiteral("Getting all batches for warehouse: ") + khoHangID);
        const auto info = co_await db.rawQuery(QStringLiteral("PRAGMA table_info(LoHang)"));
        QStringList columns;
        for (const QVariantMap &c : info)
            columns << ops::show(c.value(QStringLiteral("name")));
        ops::log(QStringLiteral("LoHang table columns: ") + ops::listText(columns));

        // Each fallback only runs when the statement before it failed. The
        // rows go straight into records: the transfer list waits for them.
        sqlite::Database *base = co_await db.database();
        // Each call prepares a statement of its own, so a failed attempt leaves nothing behind for
        // the next one. The lambda runs to its end without suspending, which keeps its captured
        // references valid.
        const auto readWhere = [&](const QString &sql) {
            sqlite::Statement st(base->handle(), sql);
            st.bind(1, khoHangID);
            return readBatchRows(st);
        };
        BatchRows read;
        // Separates a statement that ran from one that failed. Zero rows count as success and do
        // not start a fallback. The fallbacks hang on this flag instead of sitting in the catch
        // blocks, because co_await is not allowed inside a handler and the last fallback needs it.
        bool done = false;
        try {
            read = readWhere(QStringLiteral("SELECT * FROM LoHang WHERE khoHangID = ? ORDER BY ngayNhap DESC"));
            ops::log(QStringLiteral("Query with khoHangID successful: %1 results").arg(read.count));
            done = true;
        } catch (const std::exception &e) {
            ops::log(QStringLiteral("Query with khoHangID failed: ") + ops::describe(e));
        }
        if (!done) {
            try {
                read = readWhere(QStringLiteral("SELECT * FROM LoHang WHERE KhoHangID = ? ORDER BY ngayNhap DESC"));
                ops::log(QStringLiteral("Query with KhoHangID successful: %1 results").arg(read.count));
                done = true;
            } catch (const std::exception &e) {
                ops::log(QStringLiteral("Query with KhoHangID also failed: ") + ops::describe(e));
            }
        }
        if (!done) {
            // Up to ten of the warehouse ids that do occur in the table go to the console, to be
            // compared with the one asked for.
            const auto ids = co_await db.rawQuery(QStringLiteral("SELECT DISTINCT khoHangID FROM LoHang LIMIT 10"));
            QStringList values;
            for (const QVariantMap &r : ids)
                values << ops::show(r.value(QStringLiteral("khoHangID")));
            ops::log(QStringLiteral("Available warehouse IDs: ") + ops::listText(values));
            // The last attempt drops the ORDER BY, so it can still work when ngayNhap is what made
            // the others fail; the rows then come in no promised order. No inner try surrounds it,
            // so its failure goes to the outer catch.
            read = readWhere(QStringLiteral("SELECT * FROM LoHang WHERE khoHangID = ?"));
            ops::log(QStringLiteral("Simple query successful: %1 results").arg(read.count));
        }

        ops::log(QStringLiteral("Found %1 batches in database for warehouse %2").arg(read.count).arg(khoHangID));
        // With no match, up to five rows of any warehouse are printed, which shows what the stored
        // ids look like.
        if (read.count == 0) {
            const auto sample = co_await db.rawQuery(QStringLiteral("SELECT * FROM LoHang LIMIT 5"));
            ops::log(QStringLiteral("Sample LoHang records:"));
            for (const QVariantMap &r : sample)
                ops::log(QStringLiteral("  Record: ") + ops::rowText(r));
        }
        // The kept exception is raised here to get at its message. Once the row's position and
        // data are logged, it is thrown on to the outer catch, so the caller receives an empty
        // list and not the batches read before it.
        if (read.unread) {
            try {
                std::rethrow_exception(read.unread);
            } catch (const std::exception &e) {
                ops::log(QStringLiteral("Error creating LoHangModel from record %1: %2").arg(read.unreadAt).arg(ops::describe(e)));
                ops::log(QStringLiteral("Record data: ") + ops::rowText(read.unreadRow));
                throw;
            }
        }
        const QList<LoHangModel> batches = std::move(read.batches);
        // At most the first three batches are printed, however long the list is.
        for (qsizetype i = 0; i < batches.size() && i < 3; ++i) {
            const LoHangModel &b = batches[i];
            ops::log(QStringLiteral("Batch %1: %2 - %3 - Warehouse: %4 - Qty: %5")
                    .arg(i)
                    .arg(ops::show(ops::optText(b.loHangID)), ops::show(ops::optText(b.maHangID)), ops::show(ops::optText(b.khoHangID)),
                         ops::show(ops::optDecimal(b.soLuongHienTai))));
        }
        co_return batches;
    } catch (const std::exception &e) {
        ops::log(QStringLiteral("Error in getAllLoHangByKhoID: ") + ops::describe(e));
        ops::log(QStringLiteral("Stack trace: ") + ops::traceOf("getAllLoHangByKhoID"));
    }
    co_return QList<LoHangModel>{};
}

QCoro::Task<QList<KhuVucKhoChiTietModel>> WarehouseTables::getKhuVucKhoChiTietByKhuVucKhoID(QString khuVucKhoID)
{
    try {
        ops::log(QStringLiteral("=== getKhuVucKhoChiTietByKhuVucKhoID for: ") + khuVucKhoID + QStringLiteral(" ==="));
        const auto rows = co_await DBHelper::instance().rawQuery(
            QStringLiteral("SELECT * FROM khuvuckhochitiet WHERE khuVucKhoID = ?"), ops::args(khuVucKhoID));
        ops::log(QStringLiteral("Found %1 location details with exact match").arg(rows.size()));
        if (!rows.isEmpty())
            co_return readRecords<KhuVucKhoChiTietModel>(rows);
        // This only writes to the console. The answer stays empty even if the diagnosis finds the
        // id in a different case.
        co_await diagnoseMissingKhuVucKhoID(khuVucKhoID);
    } catch (const std::exception &e) {
        ops::log(QStringLiteral("Error getting location details: ") + ops::describe(e));
        ops::log(QStringLiteral("Stack trace: ") + ops::traceOf("getKhuVucKhoChiTietByKhuVucKhoID"));
    }
    co_return QList<KhuVucKhoChiTietModel>{};
}

// Counts the id in the batches, the areas and the places, so that the console shows where the
// chain breaks. For example, counts of 4, 1 and 0 mean that batches use the id and the area
// exists, but no place is recorded for it.
QCoro::Task<> WarehouseTables::diagnoseMissingKhuVucKhoID(QString khuVucKhoID)
{
    DBHelper &db = DBHelper::instance();
    try {
        ops::log(QString());
        ops::log(QStringLiteral("======= DIAGNOSING MISSING KHUVUCKHOID: ") + khuVucKhoID + QStringLiteral(" ======="));
        const QVariantList args{khuVucKhoID};
        const qint64 inBatches = ops::firstCount(
            co_await db.rawQuery(QStringLiteral("SELECT COUNT(*) as count FROM lohang WHERE khuVucKhoID = ?"), args));
        ops::log(QStringLiteral("Found %1 records in LoHang with khuVucKhoID = %2").arg(inBatches).arg(khuVucKhoID));
        const qint64 inAreas = ops::firstCount(
            co_await db.rawQuery(QStringLiteral("SELECT COUNT(*) as count FROM khuvuckho WHERE khuVucKhoID = ?"), args));
        ops::log(QStringLiteral("Found %1 records in KhuVucKho with khuVucKhoID = %2").arg(inAreas).arg(khuVucKhoID));
        const qint64 inPlaces = ops::firstCount(co_await db.rawQuery(
            QStringLiteral("SELECT COUNT(*) as count FROM khuvuckhochitiet WHERE khuVucKhoID = ?"), args));
        ops::log(QStringLiteral("Found %1 records in KhuVucKhoChiTiet with khuVucKhoID = %2").arg(inPlaces).arg(khuVucKhoID));
        const auto distinct =
            co_await db.rawQuery(QStringLiteral("SELECT DISTINCT khuVucKhoID FROM khuvuckhochitiet LIMIT 10"));
        ops::log(QStringLiteral("Sample distinct khuVucKhoID values in KhuVucKhoChiTiet:"));
        for (const QVariantMap &r : distinct)
            ops::log(QStringLiteral("- ") + ops::show(r.value(QStringLiteral("khuVucKhoID"))));
        // Only worth trying when the exact comparison found nothing. An id asked for as "kv01" and
        // stored as "KV01" gives 0 above but 1 here, and the stored spelling is then printed.
        if (inPlaces == 0) {
            ops::log(QStringLiteral("Checking for case-insensitive matches..."));
            const auto matches = co_await db.rawQuery(
                QStringLiteral("SELECT * FROM khuvuckhochitiet WHERE LOWER(khuVucKhoID) = LOWER(?)"), args);
            ops::log(QStringLiteral("Found %1 records with case-insensitive match").arg(matches.size()));
            if (!matches.isEmpty())
                ops::log(QStringLiteral("Case-sensitive ID in database: ") +
                    ops::show(matches.first().value(QStringLiteral("khuVucKhoID"))));
        }
        ops::log(QStringLiteral("======= END DIAGNOSIS ======="));
        ops::log(QString());
    } catch (const std::exception &e) {
        // Errors stop here, so a failed diagnosis does not disturb the lookup that called it.
        ops::log(QStringLiteral("Error during diagnosis: ") + ops::describe(e));
    }
}

namespace {

// What the full batch view knows of the catalogue and the locations, read
// once per view instead of per batch.
struct BatchViewCatalogue {
    // LOWER(uid) and LOWER(sku) as SQLite folds them, and MaNhapKho as
    // stored: the first row (by rowid) that has each.
    QHash<QString, qint64> byFolded;
    QHash<QString, qint64> byCode;
};

struct BatchViewPlaces {
    struct Place {
        qint64 rowid = 0;
        QString text; // the parts joined, empty when there are none
    };
    QHash<QString, Place> byId;         // chiTietID: the first row
    QHash<QString, QString> areaFirst;  // khuVucKhoID: the first row's text (traced only)
    QHash<QString, qsizetype> areaRows; // khuVucKhoID: how many rows
};

// Where the statement names `column` as a row's map would find it (the last
// of equal names), or -1.
int batchViewColumn(const sqlite::Statement &st, const QString &column)
{
    int at = -1;
    for (int i = 0; i < st.columnCount(); ++i)
        if (st.columnName(i) == column)
            at = i;
    return at;
}

// The row's columns from `first` on, as Statement::row gives them.
QVariantMap batchViewRow(const sqlite::Statement &st, int first)
{
    QVariantMap out;
    for (int i = first; i < st.columnCount(); ++i)
        out.insert(st.columnName(i), st.column(i));
    return out;
}

// A column's value when SQLite stores it as text (what "= ?" with a text can equal).
std::optional<QString> batchViewText(const sqlite::Statement &st, int column)
{
    // A column of -1, meaning the statement has no such name, is treated like a NULL value.
    // Neither these nor numbers become lookup keys.
    const QVariant v = column >= 0 ? st.column(column) : QVariant();
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    return v.toString();
}

} // namespace

// Produces one BatchInfo per batch, in the order getLoHangByKhoID returns them. The catalogue and
// the places are each read under their own try, so if one fails the batches still come back, with
// fallback product fields or just the area id as location. Reading both tables up front replaces
// several statements per batch.
QCoro::Task<QList<BatchInfo>> WarehouseTables::getFullBatchesInfo(QString khoHangID)
{
    DBHelper &db = DBHelper::instance();
    // The per-batch trace is only worth building when someone reads it.
    const bool tracing = lcBatchTrace().isInfoEnabled();
    try {
        QList<BatchInfo> result;
        ops::log(QStringLiteral("==== getFullBatchesInfo starting for khoHangID: ") + khoHangID + QStringLiteral(" ===="));
        // getLoHangByKhoID catches its own errors, so an empty list here can mean a failed read as
        // well as a warehouse without batches.
        QList<LoHangModel> batches = co_await getLoHangByKhoID(khoHangID);
        ops::log(QStringLiteral("Found %1 batches in warehouse %2").arg(batches.size()).arg(khoHangID));

        // This block serves the console only, and its separate try keeps an error in it from
        // stopping the view. It runs before the empty check, so a warehouse without batches prints
        // it too.
        try {
            ops::log(QStringLiteral("===== DIAGNOSING KhuVucKhoChiTiet TABLE ====="));
            // The table name is compared as a stored value here, which is case-sensitive, unlike a
            // name used in FROM. LOWER on both sides finds the table however it was spelled when
            // it was created.
            const auto tables = co_await db.rawQuery(
                QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND LOWER(name) = LOWER(?)"),
                ops::args(QStringLiteral("KhuVucKhoChiTiet")));
            const bool exists = !tables.isEmpty();
            ops::log(QStringLiteral("KhuVucKhoChiTiet table exists: ") +
                ops::show(QVariant(exists)));
            if (exists) {
                const auto info = co_await db.rawQuery(QStringLiteral("PRAGMA table_info(KhuVucKhoChiTiet)"));
                ops::log(QStringLiteral("KhuVucKhoChiTiet columns:"));
                for (const QVariantMap &c : info)
                    ops::log(ops::show(c.value(QStringLiteral("name"))) + QStringLiteral(" (") +
                        ops::show(c.value(QStringLiteral("type"))) + QStringLiteral(")"));
                const qint64 count =
                    ops::firstCount(co_await db.rawQuery(QStringLiteral("SELECT COUNT(*) as count FROM KhuVucKhoChiTiet")));
                ops::log(QStringLiteral("KhuVucKhoChiTiet record count: %1").arg(count));
                if (count > 0) {
                    const auto sample = co_await db.rawQuery(QStringLiteral("SELECT * FROM KhuVucKhoChiTiet LIMIT 3"));
                    ops::log(QStringLiteral("Sample KhuVucKhoChiTiet records:"));
                    for (const QVariantMap &r : sample)
                        ops::log(ops::rowText(r));
                    const auto ids =
                        co_await db.rawQuery(QStringLiteral("SELECT DISTINCT khuVucKhoID FROM KhuVucKhoChiTiet LIMIT 10"));
                    ops::log(QStringLiteral("Sample distinct khuVucKhoID values:"));
                    for (const QVariantMap &r : ids)
                        ops::log(QStringLiteral("- ") + ops::show(r.value(QStringLiteral("khuVucKhoID"))));
                }
            }
        } catch (const std::exception &e) {
            ops::log(QStringLiteral("Error diagnosing KhuVucKhoChiTiet table: ") + ops::describe(e));
        }
        // Leaves before the catalogue and the places are read in full for nothing.
        if (batches.isEmpty())
            co_return result;
        sqlite::Database *base = co_await db.database();

        // Products: the batch's item code against every catalogue row's uid
        // and sku, folded by SQLite's LOWER as a per-batch statement would,
        // else its MaNhapKho exactly; the first row in table order wins.
        QHash<QString, QVariantMap> productOf; // by item code
        try {
            BatchViewCatalogue catalogue;
            {
                sqlite::Statement st(base->handle(), QStringLiteral("SELECT rowid, LOWER(uid), LOWER(sku), MaNhapKho FROM dshang"));
                while (st.step()) {
                    const qint64 rowid = st.column(0).toLongLong();
                    // Columns 1 and 2 are the folded uid and sku and share one table; column 3 is
                    // MaNhapKho, kept apart because it must match exactly. If row 5 has uid "SP01"
                    // and sku "AB", then "sp01" and "ab" both lead to 5. A later row with uid "ab"
                    // changes nothing, as a key already present is not replaced.
                    for (int i : { 1, 2, 3 }) {
                        QHash<QString, qint64> &keys = i == 3 ? catalogue.byCode : catalogue.byFolded;
                        if (const std::optional<QString> key = batchViewText(st, i); key && !keys.contains(*key))
                            keys.insert(*key, rowid);
                    }
                }
            }
            // Item code to catalogue rowid, with -1 for a code that matches nothing. Storing the
            // misses too means that a code shared by many batches is resolved once.
            QHash<QString, qint64> rowOfCode;
            // The code has to be folded by the same LOWER as the keys. SQLite's built-in one
            // changes only ASCII letters and leaves "Đ" alone, while QString::toLower would give
            // "đ" and miss the key.
            const std::shared_ptr<sqlite::Statement> fold = base->cached(QStringLiteral("SELECT LOWER(?)"));
            for (const LoHangModel &batch : batches) {
                // A batch without an item code is looked up under an empty one. The join loop
                // below makes the same substitution, and the two must stay alike for the keys to
                // meet.
                const QString code = batch.maHangID.value_or(QString());
                if (rowOfCode.contains(code))
                    continue;
                // SQLite refuses to bind to a statement that has been stepped and not reset. The
                // second reset, after the folded text has been taken out, leaves the cached
                // statement ready for its next user.
                fold->reset();
                fold->bind(1, code);
                const std::optional<QString> folded = fold->step() ? batchViewText(*fold, 0) : std::nullopt;
                fold->reset();
                qint64 rowid = -1;
                // A uid or sku match is preferred, and MaNhapKho is tried only without one. So
                // "ab1" finds a row with uid "AB1", but "n1" does not find one whose MaNhapKho is
                // "N1".
                if (auto it = folded ? catalogue.byFolded.constFind(*folded) : catalogue.byFolded.constEnd();
                    it != catalogue.byFolded.constEnd())
                    rowid = *it;
                else if (auto exact = catalogue.byCode.constFind(code); exact != catalogue.byCode.constEnd())
                    rowid = *exact;
                rowOfCode.insert(code, rowid);
            }
            // Keyed by rowid, so two codes that lead to the same product, one by uid and one by
            // sku, share a single normalised row.
            QHash<qint64, QVariantMap> rows;
            for (qint64 rowid : std::as_const(rowOfCode))
                if (rowid >= 0)
                    rows.insert(rowid, {});
            if (!rows.isEmpty()) {
                // The second pass builds maps only for the rows that some batch needs. Column 0 is
                // the rowid added for this lookup, so the product's own columns start at 1.
                sqlite::Statement st(base->handle(), QStringLiteral("SELECT rowid, * FROM dshang"));
                while (st.step())
                    if (auto it = rows.find(st.column(0).toLongLong()); it != rows.end())
                        *it = db.normalizeProductFields(batchViewRow(st, 1));
            }
            // Codes without a match are left out, so a failed find in productOf is what marks a
            // missing product below.
            for (auto it = rowOfCode.constBegin(); it != rowOfCode.constEnd(); ++it)
                if (*it >= 0)
                    productOf.insert(it.key(), rows.value(*it));
        } catch (const std::exception &e) {
            // After an error no product is used at all, and the batches fall back to the fields
            // built in the join loop.
            productOf.clear();
            ops::log(QStringLiteral("Error getting product details by maHangID: ") + ops::describe(e));
            ops::log(QStringLiteral("Stack trace: ") + ops::traceOf("getFullBatchesInfo"));
        }

        // Locations: the batch's place id against chiTietID; a miss looks
        // at the area column for the console only.
        BatchViewPlaces places;
        // Stays false if the scan below breaks off. The places gathered up to then are ignored,
        // and the batches show their area id instead.
        bool placesRead = false;
        try {
            sqlite::Statement st(base->handle(), QStringLiteral("SELECT rowid, * FROM KhuVucKhoChiTiet"));
            // The indexes count the leading rowid, so they can be passed to st.column as they are.
            // A missing column gives -1 and is read as having no value.
            const int id = batchViewColumn(st, QStringLiteral("chiTietID"));
            const int area = batchViewColumn(st, QStringLiteral("khuVucKhoID"));
            int parts[5];
            const char *names[5] = { "tang", "phong", "ke", "tangKe", "gio" };
            for (int i = 0; i < 5; ++i)
                parts[i] = batchViewColumn(st, QString::fromLatin1(names[i]));
            while (st.step()) {
                const qint64 rowid = st.column(0).toLongLong();
                // Areas are counted before the place id is checked, so rows with a missing or
                // repeated chiTietID count as well. The row's text is built only for the trace, as
                // it is costly to make for each area.
                if (const std::optional<QString> areaId = batchViewText(st, area)) {
                    if (tracing && !places.areaFirst.contains(*areaId))
                        places.areaFirst.insert(*areaId, ops::rowText(batchViewRow(st, 1)));
                    ++places.areaRows[*areaId];
                }
                const std::optional<QString> placeId = batchViewText(st, id);
                if (!placeId || places.byId.contains(*placeId))
                    continue;
                QStringList text;
                // Parts without text are skipped, so no stray commas appear. With tang "2", phong
                // empty, ke "A", tangKe "3" and gio NULL, the text becomes "2, A, Tầng kệ: 3".
                for (int i = 0; i < 5; ++i) {
                    const QVariant v = parts[i] >= 0 ? st.column(parts[i]) : QVariant();
                    if (!ops::hasText(v))
                        continue;
                    if (i == 3)
                        text << QStringLiteral("Tầng kệ: ") + value::textForm(v);
                    else if (i == 4)
                        text << QStringLiteral("Giỏ: ") + value::textForm(v);
                    else
                        text << value::textForm(v);
                }
                // A place without parts is stored too, with an empty text, so the join can tell a
                // bare record from a missing one.
                places.byId.insert(*placeId, { rowid, text.join(QStringLiteral(", ")) });
            }
            placesRead = true;
        } catch (const std::exception &e) {
            ops::log(QStringLiteral("Error querying location: ") + ops::describe(e));
        }

        qsizetype withProduct = 0, withPlace = 0;
        result.reserve(batches.size());
        // The reference is not const because each batch is moved into the result. After the loop
        // the list still has its size, but its entries must not be read.
        for (LoHangModel &batch : batches) {
            // Only a batch that misses something is traced one by one.
            QStringList trace;
            QVariantMap product;
            const auto found = productOf.constFind(batch.maHangID.value_or(QString()));
            if (found != productOf.constEnd()) {
                product = *found;
                ++withProduct;
            } else {
                // Without a catalogue row the item code itself serves as the product name, so the
                // batch can still be recognised, and the brand reads "Không xác định".
                product = {
                    {QStringLiteral("tenSanPham"), ops::optText(batch.maHangID)},
                    {QStringLiteral("thuongHieu"), QStringLiteral("Không xác định")},
                    {QStringLiteral("donVi"), QString()},
                    {QStringLiteral("phanLoai1"), QString()},
                    {QStringLiteral("xuatXu"), QString()},
                    {QStringLiteral("moTa"), QString()},
                };
                if (tracing)
                    trace << QStringLiteral("No product found for maHangID: ") + batch.maHangID.value_or(QString());
            }

            // The default location, for instance "Khu vực: KV01". It stands when the batch has no
            // place id, when the places could not be read, or when the matching record is missing
            // or has no parts.
            QString location = QStringLiteral("Khu vực: ") + batch.khuVucKhoID.value_or(QString());
            if (batch.khuVucKhoID && placesRead) {
                const QString &place = *batch.khuVucKhoID;
                if (auto it = places.byId.constFind(place); it != places.byId.constEnd()) {
                    if (!it->text.isEmpty()) {
                        // Only a record that gives a text is counted, so the total printed at the
                        // end leaves out places without parts.
                        location = it->text;
                        ++withPlace;
                    } else if (tracing) {
                        trace << QStringLiteral("No location parts found in record");
                    }
                } else if (tracing) {
                    // Despite the wording of the lines below, no query runs here; the count and
                    // the sample row were gathered during the scan above, and an unknown area
                    // gives 0.
                    const qsizetype inArea = places.areaRows.value(place);
                    trace << QStringLiteral("No location record found for khuVucKhoID: ") + place
                          << QStringLiteral("Trying query on table khuvuckhochitiet...")
                          << QStringLiteral("Lowercase query result count: %1").arg(inArea);
                    if (inArea > 0)
                        trace << QStringLiteral("Found location record with lowercase table name: ")
                                + places.areaFirst.value(place);
                }
            }
            // The lines are gathered only while tracing is on, so otherwise nothing is printed.
            // This has to stay ahead of the append, which moves the batch and its loHangID away.
            if (!trace.isEmpty()) {
                qCInfo(lcBatchTrace).noquote() << QString();
                qCInfo(lcBatchTrace).noquote()
                    << QStringLiteral("--- Processing batch: ") + ops::show(ops::optText(batch.loHangID)) + QStringLiteral(" ---");
                for (const QString &line : std::as_const(trace))
                    qCInfo(lcBatchTrace).noquote() << line;
            }
            // Moved, not copied: a copy touches every text of the batch.
            result.append(BatchInfo{std::move(batch), std::move(product), std::move(location)});
        }
        ops::log(QStringLiteral("Joined %1 batches: %2 with a catalogue product, %3 with a location record")
                     .arg(batches.size())
                     .arg(withProduct)
                     .arg(withPlace));
        co_return result;
    } catch (const std::exception &e) {
        // Reached by errors outside the inner try blocks, such as a failure to get the database.
        // The result built so far is dropped in favour of an empty list.
        ops::log(QStringLiteral("Error getting full batch info: ") + ops::describe(e));
    }
    co_return QList<BatchInfo>{};
}

} // namespace vx::data
