/*
 * Fixture for record tests that work through the DBHelper singleton. Tasks from db() run to
 * completion with run, and sql reads rows back through the same helper, so both share one
 * connection.
 */
#pragma once

#include <QEventLoop>
#include <QStringList>
#include <exception>
#include <optional>

#include "data/db_helper.h"
#include "support/db_log.h"
#include "support/test_env.h"

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace vx::test::recc {

using DbLines = vx::test::DbLog;

// Runs a task to completion; a failing task rethrows here.
using vx::test::await;
template<class T>
T run(QCoro::Task<T> &&task)
{
    return await(std::move(task));
}
inline void run(QCoro::Task<> &&task) { await(std::move(task)); }

class RecordsDbTest : public AppTest {
protected:
    // The connection goes first, so that AppTest cleans up with the database no longer open.
    void TearDown() override
    {
        data::DBHelper::instance().releaseConnectionForTests();
        AppTest::TearDown();
    }
    data::DBHelper &db() { return data::DBHelper::instance(); }
    QList<QVariantMap> sql(const QString &statement, const QVariantList &args = {})
    {
        return run(db().rawQuery(statement, args));
    }
};

} // namespace vx::test::recc
