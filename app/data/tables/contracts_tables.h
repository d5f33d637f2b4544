#pragma once

#include <QCoroTask>
#include <QList>
#include <QVariantList>
#include <utility>

#include "data/models/contracts_models.h"

namespace vx::data {

// The figures of one month of contracts.
struct MonthlySummary {
    QString month;
    qint64 contractCount = 0;
    qint64 totalRevenue = 0;
    qint64 totalCosts = 0;
    qint64 netProfit = 0; // totalRevenue - totalCosts
    QList<LinkHopDongModel> contracts;
};

// DBHelper's operations on the contract table LinkHopDong (no key: every
// insert adds a row).
class ContractsTables {
public:
    QCoro::Task<> batchInsertLinkHopDongs(QList<LinkHopDongModel> records);
    QCoro::Task<> clearLinkHopDongTable();
    // The download's way in: every object is converted first, then the
    // table's rows are replaced in one transaction, so a bad object or a
    // failed write leaves the table as it was.
    QCoro::Task<> replaceLinkHopDongs(QVariantList downloaded);

    QCoro::Task<QList<LinkHopDongModel>> getAllLinkHopDongs();
    // Contracts whose term ends between today and 30 days from now, both
    // days included (compared as yyyy-MM-dd text).
    QCoro::Task<QList<LinkHopDongModel>> getExpiringContracts();
    QCoro::Task<MonthlySummary> getMonthlySummary(QString thang);
    // The eight contract tables with their row counts, LinkHopDong first.
    QCoro::Task<QList<std::pair<QString, qint64>>> getAllLinkTableCounts();
};

} // namespace vx::data
