#include "data/tables/catalogue_tables.h"

#include "data/db_helper.h"
#include "data/tables/tables_c_support.h"

namespace vx::data {

namespace {

// The goods screen may hand over flags in any form; the table gets booleans.
ColumnMap dsHangWithBooleanFlags(ColumnMap map)
{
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
    QStringList out;
    for (const QVariantMap &row : rows) {
        const QVariant v = row.value(column);
        if (value::isText(v) && !v.toString().isEmpty())
            out << v.toString();
    }
    return out;
}

QVariant dsHangUidOf(const DSHangModel &m) { return m.uid ? QVariant(*m.uid) : QVariant(); }

} // namespace

QCoro::Task<QList<DSHangModel>> CatalogueTables::getAllDSHang()
{
    try {
        const auto rows = co_await DBHelper::instance().rawQuery(QStringLiteral("SELECT * FROM dshang"));
        tc::log(QStringLiteral("Raw database query result for DSHang: %1 items").arg(rows.size()));
        if (!rows.isEmpty()) {
            tc::log(QStringLiteral("First raw item: ") + tc::rowText(rows.first()));
            tc::log(QStringLiteral("Keys in first item: ") + tc::listText(rows.first().keys()));
        }
        co_return readRecords<DSHangModel>(rows);
    } catch (const std::exception &e) {
        tc::log(QStringLiteral("Error getting all DSHang: ") + tc::describe(e));
    }
    co_return QList<DSHangModel>{};
}

QCoro::Task<std::optional<DSHangModel>> CatalogueTables::getDSHangByUID(QString uid)
{
    const auto rows =
        co_await DBHelper::instance().rawQuery(QStringLiteral("SELECT * FROM DSHang WHERE UID = ?"), tc::args(uid));
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return DSHangModel::fromMap(rows.first());
}

QCoro::Task<qint64> CatalogueTables::insertDSHang(DSHangModel model)
{
    co_return co_await DBHelper::instance().insert(QStringLiteral("DSHang"), dsHangWithBooleanFlags(model.toMap()),
                                                   Conflict::None);
}

QCoro::Task<qint64> CatalogueTables::updateDSHang(DSHangModel model)
{
    co_return co_await DBHelper::instance().update(QStringLiteral("DSHang"), dsHangWithBooleanFlags(model.toMap()),
                                                   QStringLiteral("UID = ?"), tc::args(dsHangUidOf(model)));
}

QCoro::Task<> CatalogueTables::clearDSHangTable()
{
    co_await DBHelper::instance().clearTable(QStringLiteral("dshang"));
}

QCoro::Task<QList<QVariantMap>> CatalogueTables::getAllProducts()
{
    co_return co_await DBHelper::instance().rawQuery(QStringLiteral("SELECT * FROM dshang"));
}

QCoro::Task<QStringList> CatalogueTables::getAllBrands()
{
    try {
        const auto rows = co_await DBHelper::instance().rawQuery(
            QStringLiteral("SELECT DISTINCT ThuongHieu FROM dshang WHERE ThuongHieu IS NOT NULL AND ThuongHieu != '' "
                           "ORDER BY ThuongHieu"));
        tc::log(QStringLiteral("Raw brand results from DB: %1 brands").arg(rows.size()));
        if (!rows.isEmpty())
            tc::log(QStringLiteral("Sample brand fields: ") + tc::listText(rows.first().keys()));
        const QStringList brands = dsHangNonEmptyTexts(rows, QStringLiteral("ThuongHieu"));
        for (const QString &b : brands)
            tc::log(QStringLiteral("Brand added: ") + b);
        tc::log(QStringLiteral("Final brand list: ") + brands.join(QStringLiteral(", ")));
        co_return brands;
    } catch (const std::exception &e) {
        tc::log(QStringLiteral("Error loading brands: ") + tc::describe(e));
    }
    co_return QStringList{};
}

QCoro::Task<QStringList> CatalogueTables::getProductNamesByBrand(QString brand)
{
    try {
        tc::log(QStringLiteral("Querying products for brand: ") + brand);
        const auto rows = co_await DBHelper::instance().rawQuery(
            QStringLiteral("SELECT DISTINCT TenSanPham FROM dshang WHERE ThuongHieu = ? AND TenSanPham IS NOT NULL "
                           "AND TenSanPham != '' ORDER BY TenSanPham"),
            tc::args(brand));
        tc::log(QStringLiteral("Raw product results for brand %1: %2 products").arg(brand).arg(rows.size()));
        const QStringList names = dsHangNonEmptyTexts(rows, QStringLiteral("TenSanPham"));
        for (const QString &n : names)
            tc::log(QStringLiteral("Product added for brand %1: %2").arg(brand, n));
        tc::log(QStringLiteral("Final product list for brand %1: %2").arg(brand, names.join(QStringLiteral(", "))));
        co_return names;
    } catch (const std::exception &e) {
        tc::log(QStringLiteral("Error loading product names: ") + tc::describe(e));
    }
    co_return QStringList{};
}

QCoro::Task<QStringList> CatalogueTables::getAllProductNames()
{
    try {
        const auto rows = co_await DBHelper::instance().rawQuery(
            QStringLiteral("SELECT DISTINCT TenSanPham FROM dshang WHERE TenSanPham IS NOT NULL AND TenSanPham != '' "
                           "ORDER BY TenSanPham"));
        tc::log(QStringLiteral("Raw all products results from DB: %1 products").arg(rows.size()));
        const QStringList names = dsHangNonEmptyTexts(rows, QStringLiteral("TenSanPham"));
        tc::log(QStringLiteral("Final all products list count: %1").arg(names.size()));
        if (!names.isEmpty())
            tc::log(QStringLiteral("Sample products: ") + names.mid(0, 5).join(QStringLiteral(", ")) +
                QStringLiteral("..."));
        co_return names;
    } catch (const std::exception &e) {
        tc::log(QStringLiteral("Error loading all product names: ") + tc::describe(e));
    }
    co_return QStringList{};
}

QCoro::Task<std::optional<QVariantMap>> CatalogueTables::getProductDetailsByMaHangID(QString maHangID)
{
    try {
        DBHelper &db = DBHelper::instance();
        tc::log(QStringLiteral("=== getProductDetailsByMaHangID for: ") + maHangID + QStringLiteral(" ==="));
        tc::log(QStringLiteral("Trying case-insensitive match for uid or sku..."));
        const auto rows = co_await db.rawQuery(
            QStringLiteral("SELECT * FROM dshang WHERE LOWER(uid) = LOWER(?) OR LOWER(sku) = LOWER(?) LIMIT 1"),
            tc::args(maHangID, maHangID));
        tc::log(QStringLiteral("Found %1 matches with case-insensitive query").arg(rows.size()));
        if (!rows.isEmpty()) {
            const QVariantMap &row = rows.first();
            tc::log(QStringLiteral("Product found: ") + tc::show(row.value(QStringLiteral("TenSanPham"))) +
                QStringLiteral(" (Brand: ") + tc::show(row.value(QStringLiteral("ThuongHieu"))) + QStringLiteral(")"));
            tc::log(QStringLiteral("Product details:"));
            for (const auto &[column, key] : dsHangColumnKeys())
                if (row.contains(column))
                    tc::log(column + QStringLiteral(": ") + tc::show(row.value(column)));
            co_return row;
        }

        tc::log(QStringLiteral("Trying exact match for maHangID..."));
        const auto exact = co_await db.rawQuery(QStringLiteral("SELECT * FROM dshang WHERE MaNhapKho = ? LIMIT 1"),
                                                tc::args(maHangID));
        if (!exact.isEmpty()) {
            tc::log(QStringLiteral("Found product by exact MaNhapKho match"));
            co_return exact.first();
        }

        tc::log(QStringLiteral("No product found. Checking sample products in database..."));
        const auto samples = co_await db.rawQuery(QStringLiteral("SELECT * FROM dshang LIMIT 3"));
        if (samples.isEmpty()) {
            tc::log(QStringLiteral("No products found in database"));
        } else {
            tc::log(QStringLiteral("Sample products in database:"));
            for (const QVariantMap &p : samples)
                tc::log(QStringLiteral("uid: ") + tc::show(p.value(QStringLiteral("uid"))) + QStringLiteral(", sku: ") +
                    tc::show(p.value(QStringLiteral("sku"))) + QStringLiteral(", tenSanPham: ") +
                    tc::show(p.value(QStringLiteral("TenSanPham"))));
        }
        const auto count = co_await db.rawQuery(QStringLiteral("SELECT COUNT(*) as count FROM dshang"));
        tc::log(QStringLiteral("Total products in database: %1").arg(tc::firstCount(count)));
        tc::log(QStringLiteral("No product found for maHangID: ") + maHangID);
    } catch (const std::exception &e) {
        tc::log(QStringLiteral("Error getting product details by maHangID: ") + tc::describe(e));
        tc::log(QStringLiteral("Stack trace: ") + tc::traceOf("getProductDetailsByMaHangID"));
    }
    co_return std::nullopt;
}

QVariantMap CatalogueTables::normalizeProductFields(const QVariantMap &product) const
{
    tc::log(QStringLiteral("Original product keys: ") + tc::listText(product.keys()));
    QVariantMap out;
    for (const auto &[column, key] : dsHangColumnKeys()) {
        auto it = product.constFind(column);
        if (it == product.constEnd()) {
            const QString lower = column.toLower();
            for (it = product.constBegin(); it != product.constEnd(); ++it)
                if (it.key().toLower() == lower)
                    break;
        }
        if (it != product.constEnd())
            out.insert(key, it.value());
    }
    tc::log(QStringLiteral("Normalized product fields:"));
    tc::log(QStringLiteral("- tenSanPham: ") + tc::show(out.value(QStringLiteral("tenSanPham"))));
    tc::log(QStringLiteral("- thuongHieu: ") + tc::show(out.value(QStringLiteral("thuongHieu"))));
    tc::log(QStringLiteral("- phanLoai1: ") + tc::show(out.value(QStringLiteral("phanLoai1"))));
    return out;
}

} // namespace vx::data
