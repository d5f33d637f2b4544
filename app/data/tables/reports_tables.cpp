/*
 * Stores and reads report records in taskhistory, baocao, interaction and hinhanhzalo through the
 * shared DBHelper. Writes turn the records into column maps and hand them to one of its insert,
 * replace or update calls, while reads come back as typed records through queryTableRecords. The
 * class holds no state of its own. batchInsertTaskHistory catches write failures itself; from the
 * other methods an exception travels to the awaiting caller.
 */
#include "data/tables/reports_tables.h"

#include "data/db_helper.h"
#include "data/stored_records.h"
#include "data/tables/table_support.h"

namespace vx::data {

namespace reports_sql {

const QString TaskHistory = QStringLiteral("taskhistory");
const QString Baocao = QStringLiteral("baocao");
const QString Interaction = QStringLiteral("interaction");
const QString HinhAnhZalo = QStringLiteral("hinhanhzalo");
const QString ByUid = QStringLiteral("UID = ?");

} // namespace reports_sql

QCoro::Task<> ReportsTables::batchInsertTaskHistory(QList<TaskHistoryModel> records)
{
    DBHelper &db = DBHelper::instance();
    // Awaited outside the try, so a failure to open the database reaches the caller instead of
    // starting the row-by-row retry.
    co_await db.database();
    // C++ forbids co_await inside a catch handler, so the handler only keeps the text and the
    // retry below runs after it.
    std::optional<QString> failure;
    try {
        co_await db.transactionalBatchInsert(reports_sql::TaskHistory, ops::rowsOf(records));
    } catch (const std::exception &e) {
        failure = ops::describe(e);
    }
    if (!failure)
        co_return;
    ops::log(QStringLiteral("Error in batch insert task history: ") + *failure);

    // Outside any transaction: whatever can be written is.
    for (const TaskHistoryModel &record : records) {
        // With three records of which one is refused, the batch stores none, then this loop stores
        // two and logs the third.
        std::optional<QString> rowFailure;
        try {
            co_await db.insert(reports_sql::TaskHistory, record.toMap());
        } catch (const std::exception &e) {
            rowFailure = ops::describe(e);
        }
        if (rowFailure)
            ops::log(QStringLiteral("Error inserting individual record: ") + *rowFailure);
    }
}

QCoro::Task<> ReportsTables::insertTaskHistory(TaskHistoryModel record)
{
    co_await DBHelper::instance().insert(reports_sql::TaskHistory, record.toMap());
}

QCoro::Task<QList<BaocaoModel>> ReportsTables::getAllBaocao()
{
    co_return co_await queryTableRecords<BaocaoModel>(reports_sql::Baocao);
}

QCoro::Task<> ReportsTables::insertBaocao(BaocaoModel record)
{
    co_await DBHelper::instance().insert(reports_sql::Baocao, record.toMap(), Conflict::None);
}

QCoro::Task<> ReportsTables::batchInsertInteraction(QList<InteractionModel> records)
{
    co_await DBHelper::instance().databaseBatchInsert(
        reports_sql::Interaction, ops::rowsOf(records));
}

QCoro::Task<> ReportsTables::replaceInteraction(QList<InteractionModel> records)
{
    co_await DBHelper::instance().replaceTable(reports_sql::Interaction, ops::rowsOf(records));
}

QCoro::Task<QList<HinhAnhZaloModel>> ReportsTables::getAllHinhAnhZalo()
{
    co_return co_await queryTableRecords<HinhAnhZaloModel>(reports_sql::HinhAnhZalo);
}

// The parameters are taken by value so that the coroutine owns them while it is suspended.
QCoro::Task<qint64> ReportsTables::updateHinhAnhZalo(QString uid, ColumnMap values)
{
    const QVariantList args { uid };
    co_return co_await DBHelper::instance().update(
        reports_sql::HinhAnhZalo, std::move(values), reports_sql::ByUid, args);
}

QCoro::Task<> ReportsTables::batchInsertHinhAnhZalo(QList<HinhAnhZaloModel> records)
{
    // The record has no column map of its own: the row is its nine fields.
    co_await DBHelper::instance().transactionalBatchInsert(
        reports_sql::HinhAnhZalo, ops::rowsOf(records));
}

} // namespace vx::data
