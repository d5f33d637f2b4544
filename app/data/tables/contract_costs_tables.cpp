#include "data/tables/contract_costs_tables.h"

#include <QLoggingCategory>

#include "data/db_helper.h"
#include "data/tables/download_rows.h"

Q_LOGGING_CATEGORY(lcCostTables, "vx.db")

using vx::data::ColumnMap;

namespace costOps {

void log(const QString &line) { qCInfo(lcCostTables).noquote() << line; }

template<class M>
QCoro::Task<> batchInsert(QString table, QList<M> records)
{
    QList<ColumnMap> rows;
    rows.reserve(records.size());
    for (const M &r : records)
        rows.append(r.toMap());
    co_await vx::data::DBHelper::instance().databaseBatchInsert(table, rows, /*logCount=*/true);
}

QCoro::Task<> clear(QString table)
{
    co_await vx::data::DBHelper::instance().clearTable(table);
    costOps::log(QStringLiteral("Cleared %1 table").arg(table));
}

// Converts every downloaded object before the table is touched, then clears
// and fills it in one transaction.
template<class M>
QCoro::Task<> replace(QString table, QVariantList downloaded)
{
    const QList<ColumnMap> rows = vx::data::downloadedRows<M>(downloaded);
    co_await vx::data::DBHelper::instance().replaceTable(table, rows);
    costOps::log(QStringLiteral("Replaced %1 with %2 records").arg(table).arg(rows.size()));
}

template<class M>
QCoro::Task<QList<M>> linesOf(QString table, QString hopDongID)
{
    const QVariantList args{hopDongID};
    const auto rows =
        co_await vx::data::DBHelper::instance().rawQuery(QStringLiteral("SELECT * FROM %1 WHERE hopDongID = ?").arg(table), args);
    co_return vx::data::readRecords<M>(rows);
}

template<class M>
QCoro::Task<qint64> insertOne(QString table, M record)
{
    const ColumnMap row = record.toMap();
    co_return co_await vx::data::DBHelper::instance().insert(table, row);
}

template<class M>
QCoro::Task<qint64> updateOne(QString table, M record)
{
    const ColumnMap row = record.toMap();
    const QVariantList args{record.uid ? QVariant(*record.uid) : QVariant()};
    co_return co_await vx::data::DBHelper::instance().update(table, row, QStringLiteral("uid = ?"), args);
}

QCoro::Task<qint64> deleteOne(QString table, QString uid)
{
    const QVariantList args{uid};
    co_return co_await vx::data::DBHelper::instance().deleteRows(table, QStringLiteral("uid = ?"), args);
}

} // namespace costOps

// ---------------------------------------------------------------- LinkVatTu

QCoro::Task<> vx::data::ContractCostsTables::batchInsertLinkVatTus(QList<LinkVatTuModel> records)
{
    return costOps::batchInsert(QStringLiteral("LinkVatTu"), std::move(records));
}
QCoro::Task<> vx::data::ContractCostsTables::clearLinkVatTuTable() { return costOps::clear(QStringLiteral("LinkVatTu")); }
QCoro::Task<> vx::data::ContractCostsTables::replaceLinkVatTus(QVariantList downloaded)
{
    return costOps::replace<LinkVatTuModel>(QStringLiteral("LinkVatTu"), std::move(downloaded));
}
QCoro::Task<QList<LinkVatTuModel>> vx::data::ContractCostsTables::getLinkVatTusByContract(QString hopDongID)
{
    return costOps::linesOf<LinkVatTuModel>(QStringLiteral("LinkVatTu"), std::move(hopDongID));
}
QCoro::Task<qint64> vx::data::ContractCostsTables::insertLinkVatTu(LinkVatTuModel record)
{
    return costOps::insertOne(QStringLiteral("LinkVatTu"), std::move(record));
}
QCoro::Task<qint64> vx::data::ContractCostsTables::updateLinkVatTu(LinkVatTuModel record)
{
    return costOps::updateOne(QStringLiteral("LinkVatTu"), std::move(record));
}
QCoro::Task<qint64> vx::data::ContractCostsTables::deleteLinkVatTu(QString uid) { return costOps::deleteOne(QStringLiteral("LinkVatTu"), std::move(uid)); }

// ---------------------------------------------------------------- LinkDinhKy

QCoro::Task<> vx::data::ContractCostsTables::batchInsertLinkDinhKys(QList<LinkDinhKyModel> records)
{
    return costOps::batchInsert(QStringLiteral("LinkDinhKy"), std::move(records));
}
QCoro::Task<> vx::data::ContractCostsTables::clearLinkDinhKyTable() { return costOps::clear(QStringLiteral("LinkDinhKy")); }
QCoro::Task<> vx::data::ContractCostsTables::replaceLinkDinhKys(QVariantList downloaded)
{
    return costOps::replace<LinkDinhKyModel>(QStringLiteral("LinkDinhKy"), std::move(downloaded));
}
QCoro::Task<QList<LinkDinhKyModel>> vx::data::ContractCostsTables::getLinkDinhKysByContract(QString hopDongID)
{
    return costOps::linesOf<LinkDinhKyModel>(QStringLiteral("LinkDinhKy"), std::move(hopDongID));
}
QCoro::Task<qint64> vx::data::ContractCostsTables::insertLinkDinhKy(LinkDinhKyModel record)
{
    return costOps::insertOne(QStringLiteral("LinkDinhKy"), std::move(record));
}
QCoro::Task<qint64> vx::data::ContractCostsTables::updateLinkDinhKy(LinkDinhKyModel record)
{
    return costOps::updateOne(QStringLiteral("LinkDinhKy"), std::move(record));
}
QCoro::Task<qint64> vx::data::ContractCostsTables::deleteLinkDinhKy(QString uid) { return costOps::deleteOne(QStringLiteral("LinkDinhKy"), std::move(uid)); }

// ---------------------------------------------------------------- LinkLeTetTC

QCoro::Task<> vx::data::ContractCostsTables::batchInsertLinkLeTetTCs(QList<LinkLeTetTCModel> records)
{
    return costOps::batchInsert(QStringLiteral("LinkLeTetTC"), std::move(records));
}
QCoro::Task<> vx::data::ContractCostsTables::clearLinkLeTetTCTable() { return costOps::clear(QStringLiteral("LinkLeTetTC")); }
QCoro::Task<> vx::data::ContractCostsTables::replaceLinkLeTetTCs(QVariantList downloaded)
{
    return costOps::replace<LinkLeTetTCModel>(QStringLiteral("LinkLeTetTC"), std::move(downloaded));
}
QCoro::Task<QList<LinkLeTetTCModel>> vx::data::ContractCostsTables::getLinkLeTetTCsByContract(QString hopDongID)
{
    return costOps::linesOf<LinkLeTetTCModel>(QStringLiteral("LinkLeTetTC"), std::move(hopDongID));
}
QCoro::Task<qint64> vx::data::ContractCostsTables::insertLinkLeTetTC(LinkLeTetTCModel record)
{
    return costOps::insertOne(QStringLiteral("LinkLeTetTC"), std::move(record));
}
QCoro::Task<qint64> vx::data::ContractCostsTables::updateLinkLeTetTC(LinkLeTetTCModel record)
{
    return costOps::updateOne(QStringLiteral("LinkLeTetTC"), std::move(record));
}
QCoro::Task<qint64> vx::data::ContractCostsTables::deleteLinkLeTetTC(QString uid) { return costOps::deleteOne(QStringLiteral("LinkLeTetTC"), std::move(uid)); }

// ---------------------------------------------------------------- LinkPhuCap

QCoro::Task<> vx::data::ContractCostsTables::batchInsertLinkPhuCaps(QList<LinkPhuCapModel> records)
{
    return costOps::batchInsert(QStringLiteral("LinkPhuCap"), std::move(records));
}
QCoro::Task<> vx::data::ContractCostsTables::clearLinkPhuCapTable() { return costOps::clear(QStringLiteral("LinkPhuCap")); }
QCoro::Task<> vx::data::ContractCostsTables::replaceLinkPhuCaps(QVariantList downloaded)
{
    return costOps::replace<LinkPhuCapModel>(QStringLiteral("LinkPhuCap"), std::move(downloaded));
}
QCoro::Task<QList<LinkPhuCapModel>> vx::data::ContractCostsTables::getLinkPhuCapsByContract(QString hopDongID)
{
    return costOps::linesOf<LinkPhuCapModel>(QStringLiteral("LinkPhuCap"), std::move(hopDongID));
}
QCoro::Task<qint64> vx::data::ContractCostsTables::insertLinkPhuCap(LinkPhuCapModel record)
{
    return costOps::insertOne(QStringLiteral("LinkPhuCap"), std::move(record));
}
QCoro::Task<qint64> vx::data::ContractCostsTables::updateLinkPhuCap(LinkPhuCapModel record)
{
    return costOps::updateOne(QStringLiteral("LinkPhuCap"), std::move(record));
}
QCoro::Task<qint64> vx::data::ContractCostsTables::deleteLinkPhuCap(QString uid) { return costOps::deleteOne(QStringLiteral("LinkPhuCap"), std::move(uid)); }

// ---------------------------------------------------------------- LinkNgoaiGiao

QCoro::Task<> vx::data::ContractCostsTables::batchInsertLinkNgoaiGiaos(QList<LinkNgoaiGiaoModel> records)
{
    return costOps::batchInsert(QStringLiteral("LinkNgoaiGiao"), std::move(records));
}
QCoro::Task<> vx::data::ContractCostsTables::clearLinkNgoaiGiaoTable() { return costOps::clear(QStringLiteral("LinkNgoaiGiao")); }
QCoro::Task<> vx::data::ContractCostsTables::replaceLinkNgoaiGiaos(QVariantList downloaded)
{
    return costOps::replace<LinkNgoaiGiaoModel>(QStringLiteral("LinkNgoaiGiao"), std::move(downloaded));
}
QCoro::Task<QList<LinkNgoaiGiaoModel>> vx::data::ContractCostsTables::getLinkNgoaiGiaosByContract(QString hopDongID)
{
    return costOps::linesOf<LinkNgoaiGiaoModel>(QStringLiteral("LinkNgoaiGiao"), std::move(hopDongID));
}
QCoro::Task<qint64> vx::data::ContractCostsTables::insertLinkNgoaiGiao(LinkNgoaiGiaoModel record)
{
    return costOps::insertOne(QStringLiteral("LinkNgoaiGiao"), std::move(record));
}
QCoro::Task<qint64> vx::data::ContractCostsTables::updateLinkNgoaiGiao(LinkNgoaiGiaoModel record)
{
    return costOps::updateOne(QStringLiteral("LinkNgoaiGiao"), std::move(record));
}
QCoro::Task<qint64> vx::data::ContractCostsTables::deleteLinkNgoaiGiao(QString uid) { return costOps::deleteOne(QStringLiteral("LinkNgoaiGiao"), std::move(uid)); }

// ---------------------------------------------------------------- LinkMayMoc

QCoro::Task<> vx::data::ContractCostsTables::batchInsertLinkMayMocs(QList<LinkMayMocModel> records)
{
    return costOps::batchInsert(QStringLiteral("LinkMayMoc"), std::move(records));
}
QCoro::Task<> vx::data::ContractCostsTables::clearLinkMayMocTable() { return costOps::clear(QStringLiteral("LinkMayMoc")); }
QCoro::Task<> vx::data::ContractCostsTables::replaceLinkMayMocs(QVariantList downloaded)
{
    return costOps::replace<LinkMayMocModel>(QStringLiteral("LinkMayMoc"), std::move(downloaded));
}
QCoro::Task<QList<LinkMayMocModel>> vx::data::ContractCostsTables::getLinkMayMocsByContract(QString hopDongID)
{
    return costOps::linesOf<LinkMayMocModel>(QStringLiteral("LinkMayMoc"), std::move(hopDongID));
}
QCoro::Task<qint64> vx::data::ContractCostsTables::insertLinkMayMoc(LinkMayMocModel record)
{
    return costOps::insertOne(QStringLiteral("LinkMayMoc"), std::move(record));
}
QCoro::Task<qint64> vx::data::ContractCostsTables::updateLinkMayMoc(LinkMayMocModel record)
{
    return costOps::updateOne(QStringLiteral("LinkMayMoc"), std::move(record));
}
QCoro::Task<qint64> vx::data::ContractCostsTables::deleteLinkMayMoc(QString uid) { return costOps::deleteOne(QStringLiteral("LinkMayMoc"), std::move(uid)); }

// ---------------------------------------------------------------- LinkLuong

QCoro::Task<> vx::data::ContractCostsTables::batchInsertLinkLuongs(QList<LinkLuongModel> records)
{
    return costOps::batchInsert(QStringLiteral("LinkLuong"), std::move(records));
}
QCoro::Task<> vx::data::ContractCostsTables::clearLinkLuongTable() { return costOps::clear(QStringLiteral("LinkLuong")); }
QCoro::Task<> vx::data::ContractCostsTables::replaceLinkLuongs(QVariantList downloaded)
{
    return costOps::replace<LinkLuongModel>(QStringLiteral("LinkLuong"), std::move(downloaded));
}
QCoro::Task<QList<LinkLuongModel>> vx::data::ContractCostsTables::getLinkLuongsByContract(QString hopDongID)
{
    return costOps::linesOf<LinkLuongModel>(QStringLiteral("LinkLuong"), std::move(hopDongID));
}
QCoro::Task<qint64> vx::data::ContractCostsTables::insertLinkLuong(LinkLuongModel record)
{
    return costOps::insertOne(QStringLiteral("LinkLuong"), std::move(record));
}
QCoro::Task<qint64> vx::data::ContractCostsTables::updateLinkLuong(LinkLuongModel record)
{
    return costOps::updateOne(QStringLiteral("LinkLuong"), std::move(record));
}
QCoro::Task<qint64> vx::data::ContractCostsTables::deleteLinkLuong(QString uid) { return costOps::deleteOne(QStringLiteral("LinkLuong"), std::move(uid)); }
