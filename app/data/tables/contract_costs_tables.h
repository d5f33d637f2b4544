/*
 * Gives seven kinds of contract cost line the same set of database operations. CostLineTable
 * writes the operations once for a model type, and ContractCostsTables exposes them under a
 * separate name per table, each method only choosing the model and handing its argument on.
 * Neither type holds any state, so calls share nothing here but the database behind them. The
 * template bodies live in the .cpp file, which is why the header declares the instantiations as
 * extern.
 */
#pragma once

#include <QCoroTask>
#include <QList>
#include <QVariantList>

#include "data/models/contract_costs_models.h"

namespace vx::data {

// The operations every cost-line table has, for line M in its table M::Table.
// No key anywhere: every insert adds a row, and update and delete by uid
// reach every row holding it. The replace is the download's: every object is
// converted before the table is touched, then it is cleared and filled in one
// transaction.
template <class M> struct CostLineTable {
    // Arguments are taken by value because these are coroutines: the frame then owns the list and
    // it stays valid across every co_await, even if the caller's copy is gone.
    static QCoro::Task<> batchInsert(QList<M> records);
    // Removes the lines of all contracts, not of a single one.
    static QCoro::Task<> clear();
    // As the table is cleared as part of the replacement, an empty download leaves it empty.
    static QCoro::Task<> replace(QVariantList downloaded);
    // A contract without lines gives an empty list. The query sets no ORDER BY, so callers that
    // need an order must sort.
    static QCoro::Task<QList<M>> byContract(QString hopDongID);
    // Passing the same record twice leaves two lines with the same uid, which byContract then both
    // returns.
    static QCoro::Task<qint64> insert(M record);
    // Rows are found by the uid inside the record, so a line must be given its uid before it can
    // be updated.
    static QCoro::Task<qint64> update(M record);
    static QCoro::Task<qint64> remove(QString uid);
};

// These lines stop each including file from instantiating the template itself. A new line model
// needs an entry here and a matching one in the .cpp file.
extern template struct CostLineTable<LinkVatTuModel>;
extern template struct CostLineTable<LinkDinhKyModel>;
extern template struct CostLineTable<LinkLeTetTCModel>;
extern template struct CostLineTable<LinkPhuCapModel>;
extern template struct CostLineTable<LinkNgoaiGiaoModel>;
extern template struct CostLineTable<LinkMayMocModel>;
extern template struct CostLineTable<LinkLuongModel>;

// DBHelper's operations on the seven cost-line tables, under their own names.
class ContractCostsTables {
public:
    // This method and those below are plain functions, not coroutines: they return the task made
    // by CostLineTable, and the caller awaits that one. QCoro tasks start when called, so work
    // begins before the co_await. The move hands the list over without copying it.
    QCoro::Task<> batchInsertLinkVatTus(QList<LinkVatTuModel> records)
    {
        return CostLineTable<LinkVatTuModel>::batchInsert(std::move(records));
    }
    QCoro::Task<> clearLinkVatTuTable() { return CostLineTable<LinkVatTuModel>::clear(); }
    // Prefer this over a clear followed by a batch insert when refreshing from a download: those
    // are two separate steps, and a failure between them leaves the table empty.
    QCoro::Task<> replaceLinkVatTus(QVariantList downloaded)
    {
        return CostLineTable<LinkVatTuModel>::replace(std::move(downloaded));
    }
    QCoro::Task<QList<LinkVatTuModel>> getLinkVatTusByContract(QString hopDongID)
    {
        return CostLineTable<LinkVatTuModel>::byContract(std::move(hopDongID));
    }
    QCoro::Task<qint64> insertLinkVatTu(LinkVatTuModel record)
    {
        return CostLineTable<LinkVatTuModel>::insert(std::move(record));
    }
    QCoro::Task<qint64> updateLinkVatTu(LinkVatTuModel record)
    {
        return CostLineTable<LinkVatTuModel>::update(std::move(record));
    }
    // Two lines that share a uid are both deleted by one call.
    QCoro::Task<qint64> deleteLinkVatTu(QString uid)
    {
        return CostLineTable<LinkVatTuModel>::remove(std::move(uid));
    }

    QCoro::Task<> batchInsertLinkDinhKys(QList<LinkDinhKyModel> records)
    {
        return CostLineTable<LinkDinhKyModel>::batchInsert(std::move(records));
    }
    // The template argument alone decides which table is emptied. Neither clear, replace nor
    // remove has a parameter type that depends on the model, so the compiler would accept the
    // wrong model here; take care when copying a group.
    QCoro::Task<> clearLinkDinhKyTable() { return CostLineTable<LinkDinhKyModel>::clear(); }
    QCoro::Task<> replaceLinkDinhKys(QVariantList downloaded)
    {
        return CostLineTable<LinkDinhKyModel>::replace(std::move(downloaded));
    }
    // Here the return type names the model, so a mismatch with the template argument does not
    // compile.
    QCoro::Task<QList<LinkDinhKyModel>> getLinkDinhKysByContract(QString hopDongID)
    {
        return CostLineTable<LinkDinhKyModel>::byContract(std::move(hopDongID));
    }
    QCoro::Task<qint64> insertLinkDinhKy(LinkDinhKyModel record)
    {
        return CostLineTable<LinkDinhKyModel>::insert(std::move(record));
    }
    QCoro::Task<qint64> updateLinkDinhKy(LinkDinhKyModel record)
    {
        return CostLineTable<LinkDinhKyModel>::update(std::move(record));
    }
    QCoro::Task<qint64> deleteLinkDinhKy(QString uid)
    {
        return CostLineTable<LinkDinhKyModel>::remove(std::move(uid));
    }

    QCoro::Task<> batchInsertLinkLeTetTCs(QList<LinkLeTetTCModel> records)
    {
        return CostLineTable<LinkLeTetTCModel>::batchInsert(std::move(records));
    }
    QCoro::Task<> clearLinkLeTetTCTable() { return CostLineTable<LinkLeTetTCModel>::clear(); }
    // The downloaded objects are untyped until CostLineTable turns them into rows of this model,
    // so a list meant for another table is not noticed at compile time.
    QCoro::Task<> replaceLinkLeTetTCs(QVariantList downloaded)
    {
        return CostLineTable<LinkLeTetTCModel>::replace(std::move(downloaded));
    }
    QCoro::Task<QList<LinkLeTetTCModel>> getLinkLeTetTCsByContract(QString hopDongID)
    {
        return CostLineTable<LinkLeTetTCModel>::byContract(std::move(hopDongID));
    }
    QCoro::Task<qint64> insertLinkLeTetTC(LinkLeTetTCModel record)
    {
        return CostLineTable<LinkLeTetTCModel>::insert(std::move(record));
    }
    // The record is moved into the task, so the caller's own object is untouched unless it was
    // moved in too.
    QCoro::Task<qint64> updateLinkLeTetTC(LinkLeTetTCModel record)
    {
        return CostLineTable<LinkLeTetTCModel>::update(std::move(record));
    }
    QCoro::Task<qint64> deleteLinkLeTetTC(QString uid)
    {
        return CostLineTable<LinkLeTetTCModel>::remove(std::move(uid));
    }

    QCoro::Task<> batchInsertLinkPhuCaps(QList<LinkPhuCapModel> records)
    {
        return CostLineTable<LinkPhuCapModel>::batchInsert(std::move(records));
    }
    // Affects this cost table only; the contract itself and its other kinds of cost line stay.
    QCoro::Task<> clearLinkPhuCapTable() { return CostLineTable<LinkPhuCapModel>::clear(); }
    QCoro::Task<> replaceLinkPhuCaps(QVariantList downloaded)
    {
        return CostLineTable<LinkPhuCapModel>::replace(std::move(downloaded));
    }
    QCoro::Task<QList<LinkPhuCapModel>> getLinkPhuCapsByContract(QString hopDongID)
    {
        return CostLineTable<LinkPhuCapModel>::byContract(std::move(hopDongID));
    }
    QCoro::Task<qint64> insertLinkPhuCap(LinkPhuCapModel record)
    {
        return CostLineTable<LinkPhuCapModel>::insert(std::move(record));
    }
    QCoro::Task<qint64> updateLinkPhuCap(LinkPhuCapModel record)
    {
        return CostLineTable<LinkPhuCapModel>::update(std::move(record));
    }
    // Only the uid is compared, not the contract, so a uid used under two contracts loses its
    // lines in both.
    QCoro::Task<qint64> deleteLinkPhuCap(QString uid)
    {
        return CostLineTable<LinkPhuCapModel>::remove(std::move(uid));
    }

    QCoro::Task<> batchInsertLinkNgoaiGiaos(QList<LinkNgoaiGiaoModel> records)
    {
        return CostLineTable<LinkNgoaiGiaoModel>::batchInsert(std::move(records));
    }
    QCoro::Task<> clearLinkNgoaiGiaoTable() { return CostLineTable<LinkNgoaiGiaoModel>::clear(); }
    QCoro::Task<> replaceLinkNgoaiGiaos(QVariantList downloaded)
    {
        return CostLineTable<LinkNgoaiGiaoModel>::replace(std::move(downloaded));
    }
    // Matching is by the contract's id as text, the same hopDongID the other cost tables use.
    QCoro::Task<QList<LinkNgoaiGiaoModel>> getLinkNgoaiGiaosByContract(QString hopDongID)
    {
        return CostLineTable<LinkNgoaiGiaoModel>::byContract(std::move(hopDongID));
    }
    QCoro::Task<qint64> insertLinkNgoaiGiao(LinkNgoaiGiaoModel record)
    {
        return CostLineTable<LinkNgoaiGiaoModel>::insert(std::move(record));
    }
    QCoro::Task<qint64> updateLinkNgoaiGiao(LinkNgoaiGiaoModel record)
    {
        return CostLineTable<LinkNgoaiGiaoModel>::update(std::move(record));
    }
    QCoro::Task<qint64> deleteLinkNgoaiGiao(QString uid)
    {
        return CostLineTable<LinkNgoaiGiaoModel>::remove(std::move(uid));
    }

    // Adds to what is stored and removes nothing, so repeating a batch doubles its lines.
    QCoro::Task<> batchInsertLinkMayMocs(QList<LinkMayMocModel> records)
    {
        return CostLineTable<LinkMayMocModel>::batchInsert(std::move(records));
    }
    QCoro::Task<> clearLinkMayMocTable() { return CostLineTable<LinkMayMocModel>::clear(); }
    QCoro::Task<> replaceLinkMayMocs(QVariantList downloaded)
    {
        return CostLineTable<LinkMayMocModel>::replace(std::move(downloaded));
    }
    QCoro::Task<QList<LinkMayMocModel>> getLinkMayMocsByContract(QString hopDongID)
    {
        return CostLineTable<LinkMayMocModel>::byContract(std::move(hopDongID));
    }
    QCoro::Task<qint64> insertLinkMayMoc(LinkMayMocModel record)
    {
        return CostLineTable<LinkMayMocModel>::insert(std::move(record));
    }
    // No line is created when the uid is unknown: this is an update, not an insert-or-update.
    QCoro::Task<qint64> updateLinkMayMoc(LinkMayMocModel record)
    {
        return CostLineTable<LinkMayMocModel>::update(std::move(record));
    }
    QCoro::Task<qint64> deleteLinkMayMoc(QString uid)
    {
        return CostLineTable<LinkMayMocModel>::remove(std::move(uid));
    }

    QCoro::Task<> batchInsertLinkLuongs(QList<LinkLuongModel> records)
    {
        return CostLineTable<LinkLuongModel>::batchInsert(std::move(records));
    }
    QCoro::Task<> clearLinkLuongTable() { return CostLineTable<LinkLuongModel>::clear(); }
    // As with the other groups, the wrapper catches nothing, so a failure surfaces where the task
    // is awaited.
    QCoro::Task<> replaceLinkLuongs(QVariantList downloaded)
    {
        return CostLineTable<LinkLuongModel>::replace(std::move(downloaded));
    }
    QCoro::Task<QList<LinkLuongModel>> getLinkLuongsByContract(QString hopDongID)
    {
        return CostLineTable<LinkLuongModel>::byContract(std::move(hopDongID));
    }
    QCoro::Task<qint64> insertLinkLuong(LinkLuongModel record)
    {
        return CostLineTable<LinkLuongModel>::insert(std::move(record));
    }
    QCoro::Task<qint64> updateLinkLuong(LinkLuongModel record)
    {
        return CostLineTable<LinkLuongModel>::update(std::move(record));
    }
    // The uid is looked up in this table alone; the same uid in another cost table is not
    // affected.
    QCoro::Task<qint64> deleteLinkLuong(QString uid)
    {
        return CostLineTable<LinkLuongModel>::remove(std::move(uid));
    }
};

} // namespace vx::data
