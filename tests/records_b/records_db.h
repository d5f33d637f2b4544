#pragma once

#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QMutex>
#include <exception>
#include <optional>

#include "data/db_helper.h"
#include "support/db_log.h"
#include "support/test_env.h"

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace vx::test {

// Runs a task to completion; a failing task rethrows here.
using vx::test::await;
template<class T>
T run(QCoro::Task<T> &&task)
{
    return await(std::move(task));
}
inline void run(QCoro::Task<> &&task) { await(std::move(task)); }

// The database layer's console lines while alive.
using ConsoleLines = DbLog;

// A fresh database file in the test's own folder.
class RecordsDbTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        run(data::DBHelper::instance().database());
    }
    void TearDown() override
    {
        data::DBHelper::instance().releaseConnectionForTests();
        AppTest::TearDown();
    }
    static data::DBHelper &db() { return data::DBHelper::instance(); }

    // One object per table, as the backend sends it.
    static QVariantMap fixture(const char *family, const char *table)
    {
        QFile f(QStringLiteral(VX_FIXTURES_DIR "/%1.json").arg(QLatin1String(family)));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << family;
        return QJsonDocument::fromJson(f.readAll()).toVariant().toMap().value(QLatin1String(table)).toMap();
    }
    QList<QVariantMap> rows(const QString &sql, QVariantList args = {})
    {
        return run(db().rawQuery(sql, std::move(args)));
    }
    qint64 count(const QString &table)
    {
        return rows(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table).first().value("n").toLongLong();
    }
};

} // namespace vx::test
