/*
 * Reads and writes orders, their lines and their deliveries through DBHelper. The readers differ
 * in strictness: the list of all orders drops a row that raises FormatError, while a line whose
 * quantity does not read fails the whole call. Lines refer to their order by soPhieu, which is
 * also the key for finding an order and its deliveries. Two methods hand out raw rows instead of
 * records, so their callers see the stored values without these checks.
 */
#include "data/tables/hotel_orders_tables.h"

#include "data/db_helper.h"
#include "data/tables/table_support.h"
#include "core/errors.h"

namespace vx::data {

namespace {

// An order row that does not read (digit-only text in a DATE or DATETIME
// column comes back from SQLite as a number, which a text field refuses) is
// left out with a console line: one such order must not empty every list and
// figure that reads all orders.
QList<DonHangModel> readOrders(const QList<QVariantMap> &rows)
{
    // May come out shorter than rows, so a caller cannot take its size as the number of stored
    // orders.
    QList<DonHangModel> out;
    out.reserve(rows.size());
    for (const QVariantMap &row : rows) {
        try {
            // The try stands inside the loop, so a failure costs one row and the loop goes on.
            // Only FormatError is caught; any other exception ends the whole read.
            out.append(DonHangModel::fromMap(row));
        } catch (const FormatError &e) {
            ops::log(QStringLiteral("Skipping unreadable donhang row ") + value::textForm(row.value(QStringLiteral("soPhieu")))
                     + QStringLiteral(": ") + e.message());
        }
    }
    return out;
}

// A line's quantities are read strictly: a stored "5,5" is not a number and
// fails the read, so no screen shows it as 0 or sends it back as null.
ChiTietDonModel readLine(const QVariantMap &row)
{
    // The record is filled first and the three quantities are then replaced by strict readings of
    // the raw row. They have to come from row, not from line, because a value already converted no
    // longer shows what was stored.
    ChiTietDonModel line = readStoredRow<ChiTietDonModel>(row, QStringLiteral("chitietdon"));
    line.soLuongYeuCau = rules::decimalFromText.read(row.value(QStringLiteral("soLuongYeuCau")),
                                                     QStringLiteral("soLuongYeuCau"));
    line.soLuongThucGiao = rules::decimalFromText.read(row.value(QStringLiteral("soLuongThucGiao")),
                                                       QStringLiteral("soLuongThucGiao"));
    line.soLuongKhachNhan = rules::decimalFromText.read(row.value(QStringLiteral("soLuongKhachNhan")),
                                                        QStringLiteral("soLuongKhachNhan"));
    return line;
}

QList<ChiTietDonModel> readLines(const QList<QVariantMap> &rows)
{
    // Nothing is caught here, unlike in readOrders: one line with a bad quantity ends the read,
    // and the caller gets the exception instead of a list with a line missing.
    QList<ChiTietDonModel> out;
    out.reserve(rows.size());
    for (const QVariantMap &row : rows)
        out.append(readLine(row));
    return out;
}

} // namespace

QCoro::Task<QList<DonHangModel>> HotelOrdersTables::getAllDonHang()
{
    const auto rows = co_await DBHelper::instance().query(QStringLiteral("donhang"));
    co_return readOrders(rows);
}

QCoro::Task<std::optional<DonHangModel>> HotelOrdersTables::getDonHangBySoPhieu(QString soPhieu)
{
    const auto rows = co_await DBHelper::instance().query(QStringLiteral("donhang"), QStringLiteral("soPhieu = ?"),
                                                          ops::args(soPhieu));
    // No row means the order is not stored, which is told apart from a failed read by the empty
    // optional. With several rows of one soPhieu the first one returned is used.
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return readStoredRow<DonHangModel>(rows.first(), QStringLiteral("donhang"));
}

QCoro::Task<> HotelOrdersTables::updateDonHangStatus(QString soPhieu, QString trangThai)
{
    // The map holds one column, and the update writes just the columns it is given. Passing a
    // whole model here would overwrite the rest of the order as well.
    ColumnMap status;
    status.append(QStringLiteral("trangThai"), trangThai);
    co_await DBHelper::instance().update(QStringLiteral("donhang"), std::move(status),
                                         QStringLiteral("soPhieu = ?"), ops::args(soPhieu));
}

QCoro::Task<> HotelOrdersTables::clearDonHangTable()
{
    co_await DBHelper::instance().clearTable(QStringLiteral("donhang"));
}

QCoro::Task<QList<ChiTietDonModel>> HotelOrdersTables::getChiTietDonBySoPhieu(QString soPhieu)
{
    // An unknown soPhieu and an order without lines look the same to the caller: both give an
    // empty list.
    const auto rows = co_await DBHelper::instance().query(QStringLiteral("chitietdon"),
                                                          QStringLiteral("soPhieu = ?"), ops::args(soPhieu));
    co_return readLines(rows);
}

QCoro::Task<QList<ChiTietDonModel>> HotelOrdersTables::getAllChiTietDon()
{
    const auto rows = co_await DBHelper::instance().query(QStringLiteral("chitietdon"));
    co_return readLines(rows);
}

QCoro::Task<QList<ChiTietDonModel>> HotelOrdersTables::getChiTietDonOfOrders(QStringList soPhieus)
{
    // Needed because of the slicing: within one IN list a repeated number does no harm, but the
    // same number at positions 0 and 600 would fall into two slices and its lines would be
    // returned twice.
    soPhieus.removeDuplicates();
    QList<ChiTietDonModel> out;
    // Bound in slices: a statement takes a limited number of parameters.
    constexpr qsizetype slice = 500;
    // With 1200 numbers from takes the values 0, 500 and 1000, and mid cuts the last slice to the
    // 200 that are left. An empty list never enters the loop, so no statement with an empty IN
    // list is run.
    for (qsizetype from = 0; from < soPhieus.size(); from += slice) {
        const QStringList part = soPhieus.mid(from, slice);
        QStringList marks;
        QVariantList args;
        marks.reserve(part.size());
        args.reserve(part.size());
        for (const QString &number : part) {
            // One mark for each bound value: three numbers give IN (?,?,?) and three entries in
            // args. The two lists must grow together or the binding no longer fits the statement.
            marks << QStringLiteral("?");
            args << number;
        }
        // rowid sorts the lines within one slice; the slices themselves are appended in the order
        // of soPhieus.
        const QString sql = QStringLiteral("SELECT * FROM chitietdon WHERE soPhieu IN (")
                            + marks.join(QLatin1Char(',')) + QStringLiteral(") ORDER BY rowid");
        const auto rows = co_await DBHelper::instance().rawQuery(sql, args);
        out.append(readLines(rows));
    }
    co_return out;
}

QCoro::Task<QList<QVariantMap>> HotelOrdersTables::getCompletedOrderItems()
{
    // The comparison also drops lines whose soLuongYeuCau is NULL, since NULL > 0 is not true in
    // SQL. The rows do not pass through readLine, so the quantities arrive as stored.
    co_return co_await DBHelper::instance().rawQuery(
        QStringLiteral("SELECT * FROM chitietdon WHERE duyet = ? AND soLuongYeuCau > 0 AND idHang IS NOT NULL"),
        ops::args(QStringLiteral("Hoàn thành")));
}

QCoro::Task<QStringList> HotelOrdersTables::getAllBranches()
{
    const auto rows = co_await DBHelper::instance().rawQuery(
        QStringLiteral("SELECT DISTINCT chiNhanh FROM chitietdon WHERE chiNhanh IS NOT NULL"));
    QStringList out;
    for (const QVariantMap &row : rows) {
        const QString branch = value::textForm(row.value(QStringLiteral("chiNhanh")));
        // DISTINCT compares stored values, and two different ones can share a text, such as the
        // number 5 and the text "5". The check runs on the converted text for that reason.
        if (!branch.isEmpty() && !out.contains(branch))
            out << branch;
    }
    co_return out;
}

QCoro::Task<> HotelOrdersTables::clearChiTietDonTable()
{
    co_await DBHelper::instance().clearTable(QStringLiteral("chitietdon"));
    ops::log(QStringLiteral("DBHelper: Cleared all records from chitietdon table."));
}

QCoro::Task<qint64> HotelOrdersTables::insertGiaoHang(ColumnMap values)
{
    co_return co_await DBHelper::instance().insert(QStringLiteral("GiaoHang"), std::move(values), Conflict::None);
}

QCoro::Task<qint64> HotelOrdersTables::insertGiaoHang(QVariantMap values)
{
    co_return co_await DBHelper::instance().insert(QStringLiteral("GiaoHang"), values, Conflict::None);
}

QCoro::Task<> HotelOrdersTables::updateGiaoHang(GiaoHangModel model)
{
    // The model supplies both the new values and the UID that picks the row. The table has no key,
    // so if several rows carry this UID they are all updated.
    co_await DBHelper::instance().update(QStringLiteral("giaohang"), model.toMap(), QStringLiteral("UID = ?"),
                                         ops::args(ops::optText(model.uid)));
}

QCoro::Task<std::optional<GiaoHangModel>> HotelOrdersTables::getGiaoHangByUID(QString uid)
{
    const auto rows =
        co_await DBHelper::instance().query(QStringLiteral("giaohang"), QStringLiteral("UID = ?"), ops::args(uid));
    if (rows.isEmpty())
        co_return std::nullopt;
    // The row carries the capitalised columns; read it under the record's keys,
    // or every field would come back empty. Ngay (DATE) and Gio (TIME) give
    // digit-only text back as numbers: read as their text.
    co_return GiaoHangModel::fromMap(GiaoHangModel::keysFromRow(
        storedRowForRecord<GiaoHangModel>(rows.first(), QStringLiteral("giaohang"))));
}

QCoro::Task<QList<QVariantMap>> HotelOrdersTables::getGiaoHangBySoPhieu(QString soPhieu)
{
    // Ngay decides first; Gio only orders deliveries of the same day.
    co_return co_await DBHelper::instance().rawQuery(
        QStringLiteral("SELECT * FROM GiaoHang WHERE SoPhieu = ? ORDER BY Ngay DESC, Gio DESC"), ops::args(soPhieu));
}

} // namespace vx::data
