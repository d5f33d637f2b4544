/*
 * Gives record tests a fixture with direct SQL access beside the DBHelper under test. Tests write
 * through db(), which returns tasks to be finished with run or await, and check the outcome with
 * select and count on the raw connection.
 */
#pragma once

#include <QEventLoop>
#include <QMutex>
#include <QStringList>
#include <exception>
#include <optional>

#include "data/db_helper.h"
#include "data/sqlite.h"
#include "records_a/fixture.h"
#include "support/db_log.h"
#include "support/test_env.h"

// Must stay in QString's own namespace, the global one, for GoogleTest to find it.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace records_a {

// Runs a task to completion; a failing task rethrows here.
using vx::test::await;
template<class T>
T run(QCoro::Task<T> &&task)
{
    return await(std::move(task));
}
inline void run(QCoro::Task<> &&task) { await(std::move(task)); }

using DbLines = vx::test::DbLog;

class RecordsDbTest : public vx::test::AppTest {
protected:
    vx::data::DBHelper &db() { return vx::data::DBHelper::instance(); }
    vx::sqlite::Database &raw() { return *vx::test::await(db().database()); }
    QList<QVariantMap> select(const QString &sql, const QVariantList &args = {})
    {
        return raw().query(sql, args);
    }
    qint64 count(const QString &table)
    {
        return select(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table)
            .first()
            .value("n")
            .toLongLong();
    }
    // Makes SQLite refuse any row of `table` whose `column` holds `value`.
    void refuse(const QString &table, const QString &column, const QString &value)
    {
        // The trigger is named after the table, so a second refusal on the same table fails.
        raw().execute(
            QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE INSERT ON %1 WHEN NEW.%2 = '%3' "
                           "BEGIN SELECT RAISE(ABORT, 'row refused'); END")
                .arg(table, column, value));
    }
    // Built with the fixture object, so it is already listening before SetUp.
    DbLines log;
};

} // namespace records_a
