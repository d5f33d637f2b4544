#pragma once

#include <QCoroTask>
#include <QList>

#include "data/column_map.h"
#include "data/models/reports_models.h"

namespace vx::data {

// Table operations on taskhistory, baocao, interaction and hinhanhzalo;
// DBHelper inherits them.
class ReportsTables {
public:
    // One transaction; when it fails, every record is retried on its own and
    // the ones that still fail are logged and skipped. Never throws for the
    // inserts.
    QCoro::Task<> batchInsertTaskHistory(QList<TaskHistoryModel> records);
    QCoro::Task<> insertTaskHistory(TaskHistoryModel record);

    QCoro::Task<QList<BaocaoModel>> getAllBaocao();
    // baocao has no key: the same report twice is two rows.
    QCoro::Task<> insertBaocao(BaocaoModel record);

    // All rows or none.
    QCoro::Task<> batchInsertInteraction(QList<InteractionModel> records);
    // The manager's download: clears and fills interaction in one
    // transaction. Convert the objects first (readDownloaded with
    // InteractionModel::fromBackend), so a bad object leaves the old rows.
    QCoro::Task<> replaceInteraction(QList<InteractionModel> records);

    QCoro::Task<QList<HinhAnhZaloModel>> getAllHinhAnhZalo();
    QCoro::Task<qint64> updateHinhAnhZalo(QString uid, ColumnMap values);
    QCoro::Task<> batchInsertHinhAnhZalo(QList<HinhAnhZaloModel> records);
};

} // namespace vx::data
