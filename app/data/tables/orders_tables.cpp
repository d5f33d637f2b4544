/*
 * Reads and writes orders, their lines, items and norms, as well as uniform orders and their
 * lines. Whole-table reads and batch inserts go through the two templates in orderOps, while
 * single rows go straight to DBHelper with the columns of toMap. insertChiTietDP is the exception:
 * it builds its own statement so that a line already stored is kept, then logs counts. Several
 * methods are plain functions that return the task of a template, so their arguments have to be
 * moved or copied into it.
 */
#include "data/tables/orders_tables.h"

#include "data/db_helper.h"
#include "data/stored_records.h"
#include "data/tables/table_support.h"

using vx::data::ColumnMap;
namespace ops = vx::data::ops;

namespace orderOps {

// These strings are built before main starts. A static object in another file that calls these
// methods from its constructor may run before they exist.
const QString Orders = QStringLiteral("orders");
const QString OrderChiTiet = QStringLiteral("orderchitiet");
const QString OrderMatHang = QStringLiteral("ordermathang");
const QString OrderDinhMuc = QStringLiteral("orderdinhmuc");
const QString DongPhuc = QStringLiteral("dongphuc");
const QString ChiTietDP = QStringLiteral("chitietdp");

// Both parameters are taken by value on purpose: the wrappers below return this task and end while
// it may still be running, so a reference to their arguments would dangle. The records become rows
// before the transactional insert is called.
template<class M>
QCoro::Task<> batchInsert(QString table, QList<M> records)
{
    co_await vx::data::DBHelper::instance().transactionalBatchInsert(table, ops::rowsOf(records));
}

// Without where the whole table is read. The arguments are held by value for the same reason as in
// batchInsert, since getOrderChiTietByOrderId passes temporaries.
template<class M>
QCoro::Task<QList<M>> queryAll(QString table, std::optional<QString> where = std::nullopt,
                               std::optional<QVariantList> args = std::nullopt)
{
    co_return co_await vx::data::queryTableRecords<M>(table, where, args);
}

// Double quotes make SQLite read the text as a name, so a column called like an SQL keyword still
// works.
QString quoted(const QString &identifier) { return QLatin1Char('"') + identifier + QLatin1Char('"'); }

} // namespace orderOps

// ---------------------------------------------------------------- orders

QCoro::Task<QList<OrderModel>> vx::data::OrdersTables::getAllOrders() { return orderOps::queryAll<OrderModel>(orderOps::Orders); }

QCoro::Task<std::optional<OrderModel>> vx::data::OrdersTables::getOrderByOrderId(QString orderId)
{
    const QVariantList args{orderId};
    const auto rows = co_await vx::data::DBHelper::instance().query(orderOps::Orders, QStringLiteral("OrderID = ?"), args);
    co_return ops::firstRecord<OrderModel>(rows);
}

QCoro::Task<QList<OrderModel>> vx::data::OrdersTables::getOrdersByDateRangeAndDetails(vx::data::DateTime from,
                                                                            vx::data::DateTime to,
                                                                            std::optional<QString> boPhan,
                                                                            std::optional<QString> nguoiDung)
{
    // BETWEEN includes both ends and compares Ngay with the toIso texts of from and to. A from
    // later than to finds nothing.
    QString sql = QStringLiteral("SELECT * FROM Orders WHERE Ngay BETWEEN ? AND ?");
    QVariantList args{from.toIso(), to.toIso()};
    // Each condition adds its mark and its value in the same step, because marks are bound by
    // position. With only nguoiDung given, the three marks receive from, to and nguoiDung. An
    // absent filter leaves its column free, whereas a filter that is present but empty still has
    // to match.
    if (boPhan) {
        sql += QStringLiteral(" AND BoPhan = ?");
        args << *boPhan;
    }
    if (nguoiDung) {
        sql += QStringLiteral(" AND NguoiDung = ?");
        args << *nguoiDung;
    }
    co_return co_await vx::data::rawQueryRecords<OrderModel>(sql, args);
}

QCoro::Task<> vx::data::OrdersTables::insertOrder(OrderModel order)
{
    const ColumnMap row = order.toMap();
    co_await vx::data::DBHelper::instance().insert(orderOps::Orders, row);
}

QCoro::Task<qint64> vx::data::OrdersTables::updateOrder(QString orderId, ColumnMap values)
{
    const QVariantList args{orderId};
    // Just the columns in values are written, so a caller can change one field without loading the
    // order first.
    co_return co_await vx::data::DBHelper::instance().update(orderOps::Orders, values, QStringLiteral("OrderID = ?"), args);
}

// The list is moved into the task, so this function may return before the insert has finished.
QCoro::Task<> vx::data::OrdersTables::batchInsertOrders(QList<OrderModel> orders) { return orderOps::batchInsert(orderOps::Orders, std::move(orders)); }

// ---------------------------------------------------------------- order lines

QCoro::Task<QList<OrderChiTietModel>> vx::data::OrdersTables::getOrderChiTietByOrderId(QString orderId)
{
    // The where text has one mark, so the list holds exactly one value.
    return orderOps::queryAll<OrderChiTietModel>(orderOps::OrderChiTiet, QStringLiteral("OrderID = ?"), QVariantList{orderId});
}

QCoro::Task<> vx::data::OrdersTables::insertOrderChiTiet(OrderChiTietModel line)
{
    const ColumnMap row = line.toMap();
    co_await vx::data::DBHelper::instance().insert(orderOps::OrderChiTiet, row);
}

QCoro::Task<qint64> vx::data::OrdersTables::updateOrderChiTiet(QString uid, ColumnMap values)
{
    const QVariantList args{uid};
    co_return co_await vx::data::DBHelper::instance().update(orderOps::OrderChiTiet, values, QStringLiteral("UID = ?"), args);
}

QCoro::Task<qint64> vx::data::OrdersTables::deleteOrderChiTiet(QString uid)
{
    const QVariantList args{uid};
    // Removes the line by its own UID; the order it belongs to is left as it is, even when this
    // was its last line.
    co_return co_await vx::data::DBHelper::instance().deleteRows(orderOps::OrderChiTiet, QStringLiteral("UID = ?"), args);
}

QCoro::Task<> vx::data::OrdersTables::batchInsertOrderChiTiet(QList<OrderChiTietModel> lines)
{
    return orderOps::batchInsert(orderOps::OrderChiTiet, std::move(lines));
}

// ---------------------------------------------------------------- items and norms

QCoro::Task<QList<OrderMatHangModel>> vx::data::OrdersTables::getAllOrderMatHang()
{
    return orderOps::queryAll<OrderMatHangModel>(orderOps::OrderMatHang);
}

QCoro::Task<> vx::data::OrdersTables::batchInsertOrderMatHang(QList<OrderMatHangModel> items)
{
    return orderOps::batchInsert(orderOps::OrderMatHang, std::move(items));
}

QCoro::Task<> vx::data::OrdersTables::batchInsertOrderDinhMuc(QList<OrderDinhMucModel> norms)
{
    return orderOps::batchInsert(orderOps::OrderDinhMuc, std::move(norms));
}

// ---------------------------------------------------------------- uniforms

QCoro::Task<QList<DongPhucModel>> vx::data::OrdersTables::getAllDongPhuc() { return orderOps::queryAll<DongPhucModel>(orderOps::DongPhuc); }

QCoro::Task<> vx::data::OrdersTables::insertDongPhuc(DongPhucModel order)
{
    const ColumnMap row = order.toMap();
    co_await vx::data::DBHelper::instance().insert(orderOps::DongPhuc, row);
}

QCoro::Task<> vx::data::OrdersTables::batchInsertDongPhuc(QList<DongPhucModel> orders)
{
    return orderOps::batchInsert(orderOps::DongPhuc, std::move(orders));
}

QCoro::Task<QList<ChiTietDPModel>> vx::data::OrdersTables::getChiTietDPByOrderUID(QString orderUID)
{
    ops::log("Querying items for order: " + orderUID);
    const QVariantList args{orderUID};
    // An order without lines gives an empty list, with the log showing 0 items.
    const auto rows =
        co_await vx::data::DBHelper::instance().rawQuery(QStringLiteral("SELECT * FROM chitietdp WHERE OrderUID = ?"), args);
    ops::log(QStringLiteral("Found %1 items in database").arg(rows.size()));
    co_return vx::data::readRecords<ChiTietDPModel>(rows);
}

// Stores one uniform line unless it is already there, and reports an error to the caller after
// logging it. OR IGNORE also skips a row that breaks a NOT NULL or CHECK constraint, so returning
// normally does not prove that a row was added.
QCoro::Task<> vx::data::OrdersTables::insertChiTietDP(ChiTietDPModel line)
{
    vx::data::DBHelper &db = DBHelper::instance();
    ops::log("Inserting ChiTietDP with OrderUID: " + line.orderUID);
    const ColumnMap row = line.toMap();
    ops::log("Current item details: " + QString::fromUtf8(row.toJsonBytes()));
    try {
        QStringList columns, marks;
        QVariantList values;
        // Columns, marks and values grow in step, so the n-th mark stands for the n-th column. A
        // row with columns a and b gives ("a", "b") and (?, ?).
        for (const auto &[column, value] : row) {
            columns << orderOps::quoted(column);
            marks << QStringLiteral("?");
            values << value;
        }
        // A line already stored under this UID stays as it is.
        co_await db.rawQuery(QStringLiteral("INSERT OR IGNORE INTO chitietdp (%1) VALUES (%2)")
                                 .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                             values);
        // The counts serve only the log: a total that has not grown hints that the insert was
        // ignored. They stand inside the try, so a failing count is also thrown to the caller,
        // although the line may already be stored by then.
        const qint64 total = co_await ops::count(QStringLiteral("SELECT COUNT(*) as count FROM chitietdp"), {});
        ops::log(QStringLiteral("Total records in table after insert: %1").arg(total));
        const QVariantList orderArgs{line.orderUID};
        const qint64 ofOrder = co_await ops::count(
            QStringLiteral("SELECT COUNT(*) as count FROM chitietdp WHERE OrderUID = ?"), orderArgs);
        ops::log(QStringLiteral("Records for this order after insert: %1").arg(ofOrder));
    } catch (const std::exception &e) {
        // The caller must know the line may not be stored.
        ops::log("Error during insert: " + QString::fromUtf8(e.what()));
        // A bare throw passes on the original exception with its own type, so a caller can still
        // catch it specifically.
        throw;
    }
}

QCoro::Task<> vx::data::OrdersTables::batchInsertChiTietDP(QList<ChiTietDPModel> lines)
{
    // Does not use the INSERT OR IGNORE of insertChiTietDP: what happens to a line that is already
    // stored is up to transactionalBatchInsert.
    return orderOps::batchInsert(orderOps::ChiTietDP, std::move(lines));
}
