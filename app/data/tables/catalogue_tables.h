#pragma once

#include <QCoroTask>
#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <optional>

#include "data/models/catalogue_models.h"

namespace vx::data {

// dshang has no key: a second insert of the same uid adds a row and the
// look-ups return the first match in table order.
class CatalogueTables {
public:
    // Empty on any failure, one unreadable row included.
    QCoro::Task<QList<DSHangModel>> getAllDSHang();
    QCoro::Task<std::optional<DSHangModel>> getDSHangByUID(QString uid);
    QCoro::Task<qint64> insertDSHang(DSHangModel model);
    QCoro::Task<qint64> updateDSHang(DSHangModel model);
    QCoro::Task<> clearDSHangTable();
    QCoro::Task<QList<QVariantMap>> getAllProducts();

    // Drop-down lists of the product search, sorted; empty on failure.
    QCoro::Task<QStringList> getAllBrands();
    QCoro::Task<QStringList> getProductNamesByBrand(QString brand);
    QCoro::Task<QStringList> getAllProductNames();

    // The catalogue row of a batch's product reference: uid or sku ignoring
    // the case of A-Z, then MaNhapKho exactly; null when none (or on failure).
    QCoro::Task<std::optional<QVariantMap>> getProductDetailsByMaHangID(QString maHangID);
    // The row under lower-camel-case keys; columns the row lacks are left out.
    QVariantMap normalizeProductFields(const QVariantMap &product) const;
};

} // namespace vx::data
