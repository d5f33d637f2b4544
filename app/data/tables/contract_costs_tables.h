#pragma once

#include <QCoroTask>
#include <QList>
#include <QVariantList>

#include "data/models/contract_costs_models.h"

namespace vx::data {

// DBHelper's operations on the seven cost-line tables, six alike per table
// (no key anywhere: every insert adds a row, and update and delete by uid
// reach every row holding it), plus the download's replace.
class ContractCostsTables {
public:
    QCoro::Task<> batchInsertLinkVatTus(QList<LinkVatTuModel> records);
    QCoro::Task<> clearLinkVatTuTable();
    QCoro::Task<> replaceLinkVatTus(QVariantList downloaded);
    QCoro::Task<QList<LinkVatTuModel>> getLinkVatTusByContract(QString hopDongID);
    QCoro::Task<qint64> insertLinkVatTu(LinkVatTuModel record);
    QCoro::Task<qint64> updateLinkVatTu(LinkVatTuModel record);
    QCoro::Task<qint64> deleteLinkVatTu(QString uid);

    QCoro::Task<> batchInsertLinkDinhKys(QList<LinkDinhKyModel> records);
    QCoro::Task<> clearLinkDinhKyTable();
    QCoro::Task<> replaceLinkDinhKys(QVariantList downloaded);
    QCoro::Task<QList<LinkDinhKyModel>> getLinkDinhKysByContract(QString hopDongID);
    QCoro::Task<qint64> insertLinkDinhKy(LinkDinhKyModel record);
    QCoro::Task<qint64> updateLinkDinhKy(LinkDinhKyModel record);
    QCoro::Task<qint64> deleteLinkDinhKy(QString uid);

    QCoro::Task<> batchInsertLinkLeTetTCs(QList<LinkLeTetTCModel> records);
    QCoro::Task<> clearLinkLeTetTCTable();
    QCoro::Task<> replaceLinkLeTetTCs(QVariantList downloaded);
    QCoro::Task<QList<LinkLeTetTCModel>> getLinkLeTetTCsByContract(QString hopDongID);
    QCoro::Task<qint64> insertLinkLeTetTC(LinkLeTetTCModel record);
    QCoro::Task<qint64> updateLinkLeTetTC(LinkLeTetTCModel record);
    QCoro::Task<qint64> deleteLinkLeTetTC(QString uid);

    QCoro::Task<> batchInsertLinkPhuCaps(QList<LinkPhuCapModel> records);
    QCoro::Task<> clearLinkPhuCapTable();
    QCoro::Task<> replaceLinkPhuCaps(QVariantList downloaded);
    QCoro::Task<QList<LinkPhuCapModel>> getLinkPhuCapsByContract(QString hopDongID);
    QCoro::Task<qint64> insertLinkPhuCap(LinkPhuCapModel record);
    QCoro::Task<qint64> updateLinkPhuCap(LinkPhuCapModel record);
    QCoro::Task<qint64> deleteLinkPhuCap(QString uid);

    QCoro::Task<> batchInsertLinkNgoaiGiaos(QList<LinkNgoaiGiaoModel> records);
    QCoro::Task<> clearLinkNgoaiGiaoTable();
    QCoro::Task<> replaceLinkNgoaiGiaos(QVariantList downloaded);
    QCoro::Task<QList<LinkNgoaiGiaoModel>> getLinkNgoaiGiaosByContract(QString hopDongID);
    QCoro::Task<qint64> insertLinkNgoaiGiao(LinkNgoaiGiaoModel record);
    QCoro::Task<qint64> updateLinkNgoaiGiao(LinkNgoaiGiaoModel record);
    QCoro::Task<qint64> deleteLinkNgoaiGiao(QString uid);

    QCoro::Task<> batchInsertLinkMayMocs(QList<LinkMayMocModel> records);
    QCoro::Task<> clearLinkMayMocTable();
    QCoro::Task<> replaceLinkMayMocs(QVariantList downloaded);
    QCoro::Task<QList<LinkMayMocModel>> getLinkMayMocsByContract(QString hopDongID);
    QCoro::Task<qint64> insertLinkMayMoc(LinkMayMocModel record);
    QCoro::Task<qint64> updateLinkMayMoc(LinkMayMocModel record);
    QCoro::Task<qint64> deleteLinkMayMoc(QString uid);

    QCoro::Task<> batchInsertLinkLuongs(QList<LinkLuongModel> records);
    QCoro::Task<> clearLinkLuongTable();
    QCoro::Task<> replaceLinkLuongs(QVariantList downloaded);
    QCoro::Task<QList<LinkLuongModel>> getLinkLuongsByContract(QString hopDongID);
    QCoro::Task<qint64> insertLinkLuong(LinkLuongModel record);
    QCoro::Task<qint64> updateLinkLuong(LinkLuongModel record);
    QCoro::Task<qint64> deleteLinkLuong(QString uid);
};

} // namespace vx::data
