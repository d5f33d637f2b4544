/*
 * Reads and writes the goods catalogue in the dshang table through the DBHelper singleton. Writes
 * turn two flags into booleans first; reads come back as DSHangModel records, raw column maps or
 * sorted text lists. The full record list, the drop-down lists and the detail look-up catch
 * standard exceptions, log them and return an empty result, while the other database calls let
 * them reach the caller. SQLite ignores case in table names, so DSHang and dshang are one table.
 * Raw rows can then go through normalizeProductFields, which needs no database.
 */
#include "data/tables/catalogue_tables.h"

#include "data/db_helper.h"
#include "data/tables/table_support.h"

namespace vx::data {

namespace {

// The goods screen may hand over flags in any form; the table gets booleans.
ColumnMap dsHangWithBooleanFlags(ColumnMap map)
{
    // A flag that is absent or null stays that way, so "not given" is not turned into false. For
    // the rest the type is tested before toBool, which keeps Qt's own conversion of text and
    // numbers out: only a real boolean true stays true.
    for (const char *key : {"CoThoiHan", "HangTieuHao"}) {
        const QString k = QString::fromLatin1(key);
        if (map.contains(k) && !value::isNull(map.value(k))) {
            const QVariant v = map.value(k);
            map.insert(k, value::isBool(v) && v.toBool());
        }
    }
    return map;
}

QStringList dsHangNonEmptyTexts(const QList<QVariantMap> &rows, const QString &column)
{
    // The queries already filter out NULL and '', but SQLite columns can hold values of another
    // type than declared. Such a value is dropped here, not converted. Row order is kept, so the
    // sorting done in SQL survives.
    QStringList out;
    for (const QVariantMap &row : rows) {
        const QVariant v = row.value(column);
        if (value::isText(v) && !v.toString().isEmpty())
            out << v.toString();
    }
    return out;
}

// A model without a uid gives a null QVariant. In SQL, UID = NULL is true for no row, so an update
// with it changes nothing.
QVariant dsHangUidOf(const DSHangModel &m) { return m.uid ? QVariant(*m.uid) : QVariant(); }

} // namespace

QCoro::Task<QList<DSHangModel>> CatalogueTables::getAllDSHang()
{
    try {
        const auto rows = co_await DBHelper::instance().rawQuery(QStringLiteral("SELECT * FROM dshang"));
        ops::log(QStringLiteral("Raw database query result for DSHang: %1 items").arg(rows.size()));
        // first() must not be called on an empty list, hence the test before the two sample lines.
        if (!rows.isEmpty()) {
            ops::log(QStringLiteral("First raw item: ") + ops::rowText(rows.first()));
            ops::log(QStringLiteral("Keys in first item: ") + ops::listText(rows.first().keys()));
        }
        // The conversion stays inside the try, so a row that cannot be read ends in the catch
        // below like a failed query.
        co_return readRecords<DSHangModel>(rows);
    } catch (const std::exception &e) {
        ops::log(QStringLiteral("Error getting all DSHang: ") + ops::describe(e));
    }
    // Reached only after the catch. An empty table leaves through the co_return above, so a caller
    // sees the same empty list in both cases and only the log tells them apart.
    co_return QList<DSHangModel>{};
}

// There is no catch here, unlike in getAllDSHang: a failed query or conversion reaches whoever
// awaits the task.
QCoro::Task<std::optional<DSHangModel>> CatalogueTables::getDSHangByUID(QString uid)
{
    const auto rows =
        co_await DBHelper::instance().rawQuery(QStringLiteral("SELECT * FROM DSHang WHERE UID = ?"), ops::args(uid));
    co_return ops::firstRecord<DSHangModel>(rows);
}

QCoro::Task<qint64> CatalogueTables::insertDSHang(DSHangModel model)
{
    co_return co_await DBHelper::instance().insert(QStringLiteral("DSHang"), dsHangWithBooleanFlags(model.toMap()),
                                                   Conflict::None);
}

// The WHERE takes the uid from the model itself, so this call cannot give a row a new uid. As
// dshang has no key, rows sharing the uid are all overwritten.
QCoro::Task<qint64> CatalogueTables::updateDSHang(DSHangModel model)
{
    co_return co_await DBHelper::instance().update(QStringLiteral("DSHang"), dsHangWithBooleanFlags(model.toMap()),
                                                   QStringLiteral("UID = ?"), ops::args(dsHangUidOf(model)));
}

QCoro::Task<> CatalogueTables::clearDSHangTable()
{
    co_await DBHelper::instance().clearTable(QStringLiteral("dshang"));
}

QCoro::Task<QList<QVariantMap>> CatalogueTables::getAllProducts()
{
    // The rows skip DSHangModel, so one that the model could not read still comes through, under
    // the column names of the table.
    co_return co_await DBHelper::instance().rawQuery(QStringLiteral("SELECT * FROM dshang"));
}

QCoro::Task<QStringList> CatalogueTables::getAllBrands()
{
    try {
        // Duplicates and order are settled in SQL; the code after it only filters and logs.
        const auto rows = co_await DBHelper::instance().rawQuery(
            QStringLiteral("SELECT DISTINCT ThuongHieu FROM dshang WHERE ThuongHieu IS NOT NULL AND ThuongHieu != '' "
                           "ORDER BY ThuongHieu"));
        ops::log(QStringLiteral("Raw brand results from DB: %1 brands").arg(rows.size()));
        if (!rows.isEmpty())
            ops::log(QStringLiteral("Sample brand fields: ") + ops::listText(rows.first().keys()));
        const QStringList brands = dsHangNonEmptyTexts(rows, QStringLiteral("ThuongHieu"));
        for (const QString &b : brands)
            ops::log(QStringLiteral("Brand added: ") + b);
        ops::log(QStringLiteral("Final brand list: ") + brands.join(QStringLiteral(", ")));
        co_return brands;
    } catch (const std::exception &e) {
        ops::log(QStringLiteral("Error loading brands: ") + ops::describe(e));
    }
    co_return QStringList{};
}

QCoro::Task<QStringList> CatalogueTables::getProductNamesByBrand(QString brand)
{
    // The brand is compared with plain equality and bound as a parameter, so quotes in a brand
    // name cannot break the statement.
    try {
        ops::log(QStringLiteral("Querying products for brand: ") + brand);
        const auto rows = co_await DBHelper::instance().rawQuery(
            QStringLiteral("SELECT DISTINCT TenSanPham FROM dshang WHERE ThuongHieu = ? AND TenSanPham IS NOT NULL "
                           "AND TenSanPham != '' ORDER BY TenSanPham"),
            ops::args(brand));
        // Both values go in through one arg call, which fills the markers in a single pass. With
        // two chained calls, a brand containing "%2" would have its own text replaced by the
        // count.
        ops::log(QStringLiteral("Raw product results for brand %1: %2 products").arg(brand, QString::number(rows.size())));
        const QStringList names = dsHangNonEmptyTexts(rows, QStringLiteral("TenSanPham"));
        for (const QString &n : names)
            ops::log(QStringLiteral("Product added for brand %1: %2").arg(brand, n));
        ops::log(QStringLiteral("Final product list for brand %1: %2").arg(brand, names.join(QStringLiteral(", "))));
        co_return names;
    } catch (const std::exception &e) {
        ops::log(QStringLiteral("Error loading product names: ") + ops::describe(e));
    }
    co_return QStringList{};
}

QCoro::Task<QStringList> CatalogueTables::getAllProductNames()
{
    try {
        const auto rows = co_await DBHelper::instance().rawQuery(
            QStringLiteral("SELECT DISTINCT TenSanPham FROM dshang WHERE TenSanPham IS NOT NULL AND TenSanPham != '' "
                           "ORDER BY TenSanPham"));
        ops::log(QStringLiteral("Raw all products results from DB: %1 products").arg(rows.size()));
        const QStringList names = dsHangNonEmptyTexts(rows, QStringLiteral("TenSanPham"));
        ops::log(QStringLiteral("Final all products list count: %1").arg(names.size()));
        // mid(0, 5) copes with shorter lists: three names give three, twelve give the first five.
        if (!names.isEmpty())
            ops::log(QStringLiteral("Sample products: ") + names.mid(0, 5).join(QStringLiteral(", ")) +
                QStringLiteral("..."));
        co_return names;
    } catch (const std::exception &e) {
        ops::log(QStringLiteral("Error loading all product names: ") + ops::describe(e));
    }
    co_return QStringList{};
}

// Works in stages: uid or sku without regard to case, then MaNhapKho, then log lines describing
// what the table holds. The first stage that finds a row ends the call.
QCoro::Task<std::optional<QVariantMap>> CatalogueTables::getProductDetailsByMaHangID(QString maHangID)
{
    try {
        DBHelper &db = DBHelper::instance();
        ops::log(QStringLiteral("=== getProductDetailsByMaHangID for: ") + maHangID + QStringLiteral(" ==="));
        ops::log(QStringLiteral("Trying case-insensitive match for uid or sku..."));
        // One query covers both columns, so uid has no priority over sku: if one row matches by
        // uid and another by sku, LIMIT 1 keeps whichever SQLite meets first. For example, "ab-1"
        // finds a row whose sku is "AB-1".
        const auto rows = co_await db.rawQuery(
            QStringLiteral("SELECT * FROM dshang WHERE LOWER(uid) = LOWER(?) OR LOWER(sku) = LOWER(?) LIMIT 1"),
            ops::args(maHangID, maHangID));
        ops::log(QStringLiteral("Found %1 matches with case-insensitive query").arg(rows.size()));
        if (!rows.isEmpty()) {
            const QVariantMap &row = rows.first();
            ops::log(QStringLiteral("Product found: ") + ops::show(row.value(QStringLiteral("TenSanPham"))) +
                QStringLiteral(" (Brand: ") + ops::show(row.value(QStringLiteral("ThuongHieu"))) + QStringLiteral(")"));
            ops::log(QStringLiteral("Product details:"));
            // Only the column half of each pair is used here; the contains test keeps columns
            // missing from the row out of the log instead of showing them as null.
            for (const auto &[column, key] : dsHangColumnKeys())
                if (row.contains(column))
                    ops::log(column + QStringLiteral(": ") + ops::show(row.value(column)));
            co_return row;
        }

        ops::log(QStringLiteral("Trying exact match for maHangID..."));
        const auto exact = co_await db.rawQuery(QStringLiteral("SELECT * FROM dshang WHERE MaNhapKho = ? LIMIT 1"),
                                                ops::args(maHangID));
        if (!exact.isEmpty()) {
            ops::log(QStringLiteral("Found product by exact MaNhapKho match"));
            co_return exact.first();
        }

        // From here on the queries only feed the log and cannot change the answer. If one of them
        // throws, the catch still leads to the same nullopt.
        ops::log(QStringLiteral("No product found. Checking sample products in database..."));
        const auto samples = co_await db.rawQuery(QStringLiteral("SELECT * FROM dshang LIMIT 3"));
        if (samples.isEmpty()) {
            ops::log(QStringLiteral("No products found in database"));
        } else {
            ops::log(QStringLiteral("Sample products in database:"));
            for (const QVariantMap &p : samples)
                ops::log(QStringLiteral("uid: ") + ops::show(p.value(QStringLiteral("uid"))) + QStringLiteral(", sku: ") +
                    ops::show(p.value(QStringLiteral("sku"))) + QStringLiteral(", tenSanPham: ") +
                    ops::show(p.value(QStringLiteral("TenSanPham"))));
        }
        const auto count = co_await db.rawQuery(QStringLiteral("SELECT COUNT(*) as count FROM dshang"));
        ops::log(QStringLiteral("Total products in database: %1").arg(ops::firstCount(count)));
        ops::log(QStringLiteral("No product found for maHangID: ") + maHangID);
    } catch (const std::exception &e) {
        ops::log(QStringLiteral("Error getting product details by maHangID: ") + ops::describe(e));
        ops::log(QStringLiteral("Stack trace: ") + ops::traceOf("getProductDetailsByMaHangID"));
    }
    co_return std::nullopt;
}

QVariantMap CatalogueTables::normalizeProductFields(const QVariantMap &product) const
{
    ops::log(QStringLiteral("Original product keys: ") + ops::listText(product.keys()));
    QVariantMap out;
    for (const auto &[column, key] : dsHangColumnKeys()) {
        // The exact column name is tried first, and only then a scan that ignores case. With
        // column "TenSanPham", a map that carries "tenSanPham" is therefore still found.
        // QVariantMap is sorted by key, so if several spellings are present the scan takes the
        // first in key order.
        auto it = product.constFind(column);
        if (it == product.constEnd()) {
            const QString lower = column.toLower();
            for (it = product.constBegin(); it != product.constEnd(); ++it)
                if (it.key().toLower() == lower)
                    break;
        }
        // The iterator still stands at constEnd when neither search matched, and then the key is
        // not created.
        if (it != product.constEnd())
            out.insert(key, it.value());
    }
    ops::log(QStringLiteral("Normalized product fields:"));
    ops::log(QStringLiteral("- tenSanPham: ") + ops::show(out.value(QStringLiteral("tenSanPham"))));
    ops::log(QStringLiteral("- thuongHieu: ") + ops::show(out.value(QStringLiteral("thuongHieu"))));
    ops::log(QStringLiteral("- phanLoai1: ") + ops::show(out.value(QStringLiteral("phanLoai1"))));
    return out;
}

} // namespace vx::data
