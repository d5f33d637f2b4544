#pragma once

#include <QCoroTask>
#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <optional>

#include "data/models/warehouse_models.h"

namespace vx::data {

// One row of the full batch view: the batch, its product's fields under
// lower-camel-case keys and a readable location text.
struct BatchInfo {
    LoHangModel batch;
    QVariantMap product;
    QString location;

    bool operator==(const BatchInfo &) const = default;
};

// None of these tables has a key: the same id can stand in several rows;
// look-ups by id give the first in table order, updates change them all.
class WarehouseTables {
public:
    // Warehouses (kho)
    QCoro::Task<QList<KhoModel>> getAllKho();
    QCoro::Task<std::optional<KhoModel>> getKhoById(QString khoHangID);
    QCoro::Task<> insertKho(KhoModel model);
    QCoro::Task<> updateKho(KhoModel model);

    // Areas (khuvuckho)
    QCoro::Task<QList<KhuVucKhoModel>> getKhuVucKhoByKhoID(QString khoHangID);
    QCoro::Task<qint64> getKhuVucKhoCount();
    QCoro::Task<> clearKhuVucKhoTable();

    // Storage locations (khuvuckhochitiet)
    // Null when none, and on any failure.
    QCoro::Task<std::optional<KhuVucKhoChiTietModel>> getKhuVucKhoChiTietByChiTietID(QString chiTietID);
    QCoro::Task<qint64> getKhuVucKhoChiTietCount();
    QCoro::Task<> clearKhuVucKhoChiTietTable();

    // Batches (lohang)
    QCoro::Task<QList<LoHangModel>> getAllLoHang();
    QCoro::Task<std::optional<LoHangModel>> getLoHangById(QString loHangID);
    // Whatever their quantity.
    QCoro::Task<QList<LoHangModel>> getLoHangForProduct(QString maHangID, QString khoHangID);
    // Only the batches that still hold stock.
    QCoro::Task<QList<LoHangModel>> getLoHangByMaHangAndKho(QString maHangID, QString khoHangID);
    // Empty on any failure.
    QCoro::Task<QList<LoHangModel>> getLoHangByKhuVucKhoID(QString khuVucKhoID);
    QCoro::Task<> insertLoHang(LoHangModel model);
    QCoro::Task<> updateLoHang(LoHangModel model);
    QCoro::Task<> clearLoHangTable();

    // Stock levels (tonkho)
    QCoro::Task<QList<TonKhoModel>> getAllTonKho();
    QCoro::Task<QList<QVariantMap>> getAllStockLevels();
    QCoro::Task<std::optional<TonKhoModel>> getTonKhoById(QString tonKhoID);
    QCoro::Task<> insertTonKho(TonKhoModel model);
    QCoro::Task<> updateTonKho(TonKhoModel model);

    // Transactions (giaodikhkho)
    QCoro::Task<QList<GiaoDichKhoModel>> getAllGiaoDichKho();
    QCoro::Task<std::optional<GiaoDichKhoModel>> getGiaoDichKhoById(QString giaoDichID);
    // Newest date, then newest time, first.
    QCoro::Task<QList<GiaoDichKhoModel>> getTransactionsByBatchIds(QStringList loHangIDs);
    QCoro::Task<> insertGiaoDichKho(GiaoDichKhoModel model);
    QCoro::Task<> updateGiaoDichKho(GiaoDichKhoModel model);

    // Batch views: they catch their own failures and give empty results.
    QCoro::Task<QList<LoHangModel>> getLoHangByKhoID(QString khoHangID);
    // Newest receipt first.
    QCoro::Task<QList<LoHangModel>> getAllLoHangByKhoID(QString khoHangID);
    QCoro::Task<QList<KhuVucKhoChiTietModel>> getKhuVucKhoChiTietByKhuVucKhoID(QString khuVucKhoID);
    // Console trace only.
    QCoro::Task<> diagnoseMissingKhuVucKhoID(QString khuVucKhoID);
    QCoro::Task<QList<BatchInfo>> getFullBatchesInfo(QString khoHangID);
};

} // namespace vx::data
