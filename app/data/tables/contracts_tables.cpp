/*
 * Stores and reads contracts in the LinkHopDong table and derives reports from them: contracts
 * about to end, a month's revenue, costs and profit, and row counts for the contract and cost
 * tables. All access goes through the DBHelper singleton, and rows become LinkHopDongModel records
 * on the way out. Nothing is caught here, so failures reach the caller.
 */
#include "data/tables/contracts_tables.h"

#include "core/clock.h"
#include "data/db_helper.h"
#include "data/tables/download_rows.h"
#include "data/tables/table_support.h"

using vx::data::ColumnMap;
namespace ops = vx::data::ops;

namespace contractOps {

// Used by the writing calls only; the SELECT statements below spell the name out, so a rename must
// cover both.
const QString Table = QStringLiteral("LinkHopDong");

// The order here is the order of the result of getAllLinkTableCounts.
const char *const CountedTables[] = {"LinkHopDong", "LinkVatTu",     "LinkDinhKy", "LinkLeTetTC",
                                     "LinkPhuCap",  "LinkNgoaiGiao", "LinkMayMoc", "LinkLuong"};

// Cuts an ISO text at its T: "2024-03-05T14:30:00" has it at index 10, which leaves "2024-03-05".
QString dayOf(const QDateTime &at)
{
    const QString iso = at.toString(Qt::ISODate);
    return iso.left(iso.indexOf(QLatin1Char('T')));
}

} // namespace contractOps

QCoro::Task<> vx::data::ContractsTables::batchInsertLinkHopDongs(QList<LinkHopDongModel> records)
{
    co_await vx::data::DBHelper::instance().databaseBatchInsert(contractOps::Table, ops::rowsOf(records), /*logCount=*/true);
}

QCoro::Task<> vx::data::ContractsTables::clearLinkHopDongTable()
{
    co_await vx::data::DBHelper::instance().clearTable(contractOps::Table);
    ops::log("Cleared LinkHopDong table");
}

QCoro::Task<> vx::data::ContractsTables::replaceLinkHopDongs(QVariantList downloaded)
{
    // All objects are converted before the table is touched, so an exception here keeps the old
    // contracts.
    const QList<ColumnMap> rows = vx::data::downloadedRows<LinkHopDongModel>(downloaded);
    co_await vx::data::DBHelper::instance().replaceTable(contractOps::Table, rows);
    ops::log(QStringLiteral("Replaced LinkHopDong with %1 records").arg(rows.size()));
}

QCoro::Task<QList<LinkHopDongModel>> vx::data::ContractsTables::getAllLinkHopDongs()
{
    const auto rows = co_await vx::data::DBHelper::instance().rawQuery(QStringLiteral("SELECT * FROM LinkHopDong"));
    ops::log("=== DATABASE RAW DATA ===");
    // The smaller of 3 and the row count keeps the index within a short result.
    for (qsizetype i = 0; i < std::min<qsizetype>(3, rows.size()); ++i)
        ops::log(QStringLiteral("Raw map %1: ").arg(i) + ops::rowText(rows[i]));
    ops::log("========================");

    QList<LinkHopDongModel> out;
    out.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        out.append(LinkHopDongModel::fromMap(rows[i]));
        if (i < 3) {
            // The reference points into the list and is used only before the next append.
            const LinkHopDongModel &m = out.last();
            ops::log(QStringLiteral("=== MODEL %1 ===").arg(i));
            ops::log("Map: " + ops::rowText(rows[i]));
            ops::log("Model TenHopDong: " + m.tenHopDong.value_or(QStringLiteral("null")));
            ops::log("Model Thang: " + m.thang.value_or(QStringLiteral("null")));
            ops::log("===============");
        }
    }
    co_return out;
}

QCoro::Task<QList<LinkHopDongModel>> vx::data::ContractsTables::getExpiringContracts()
{
    const QDateTime now = vx::Clock::current().now().toLocalTime();
    // 2,592,000 seconds are 30 days of 86,400, so from 2024-01-10 the range runs to 2024-02-09.
    // BETWEEN includes both ends, and comparing as text works because ISO days sort like dates.
    // Contracts without an end date never match.
    const QVariantList args{contractOps::dayOf(now), contractOps::dayOf(now.addSecs(2'592'000))};
    const auto rows = co_await vx::data::DBHelper::instance().rawQuery(
        QStringLiteral("SELECT * FROM LinkHopDong WHERE thoiHanKetthuc BETWEEN ? AND ?"), args);
    co_return vx::data::readRecords<LinkHopDongModel>(rows);
}

QCoro::Task<vx::data::MonthlySummary> vx::data::ContractsTables::getMonthlySummary(QString thang)
{
    vx::data::DBHelper &db = DBHelper::instance();
    const QVariantList args{thang};
    const auto rows = co_await db.rawQuery(QStringLiteral("SELECT * FROM LinkHopDong WHERE thang = ?"), args);

    MonthlySummary summary;
    summary.month = thang;
    summary.contracts = vx::data::readRecords<LinkHopDongModel>(rows);

    // A missing cost counts as 0: leaving the whole row out would drop its
    // other costs and overstate the month's profit.
    const auto totals = co_await db.rawQuery(
        QStringLiteral("SELECT COUNT(*) AS contractCount,"
                       " COALESCE(SUM(doanhThuDangThucHien), 0) AS totalRevenue,"
                       " COALESCE(SUM(COALESCE(chiPhiGiamSat, 0) + COALESCE(chiPhiVatLieu, 0)"
                       " + COALESCE(chiPhiCVDinhKy, 0) + COALESCE(chiPhiLeTetTCa, 0)"
                       " + COALESCE(chiPhiPhuCap, 0) + COALESCE(chiPhiNgoaiGiao, 0)"
                       " + COALESCE(chiPhiMayMoc, 0) + COALESCE(chiPhiLuong, 0)), 0) AS totalCosts"
                       " FROM LinkHopDong WHERE thang = ?"),
        args);
    // An aggregate without GROUP BY gives one row even for a month with no contracts; its SUMs are
    // then NULL, which the outer COALESCE turns into 0. For one contract with revenue 1000 and
    // costs 300, NULL and 200, totalCosts is 500 and the profit 500.
    if (!totals.isEmpty()) {
        const QVariantMap &t = totals.first();
        summary.contractCount = t.value(QStringLiteral("contractCount")).toLongLong();
        summary.totalRevenue = t.value(QStringLiteral("totalRevenue")).toLongLong();
        summary.totalCosts = t.value(QStringLiteral("totalCosts")).toLongLong();
    }
    // Negative when the costs exceed the revenue.
    summary.netProfit = summary.totalRevenue - summary.totalCosts;
    co_return summary;
}

QCoro::Task<QList<std::pair<QString, qint64>>> vx::data::ContractsTables::getAllLinkTableCounts()
{
    QList<std::pair<QString, qint64>> out;
    for (const char *name : contractOps::CountedTables) {
        const QString table = QString::fromLatin1(name);
        // The name is joined into the SQL because it cannot be bound. Tables are counted one after
        // another, and an exception in one loses the whole list.
        const qint64 n = co_await ops::count(QStringLiteral("SELECT COUNT(*) as count FROM ") + table);
        out.append({table, n});
    }
    co_return out;
}
