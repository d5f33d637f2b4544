#pragma once

// The database side of a test: DBHelper on a fresh file in the test's own
// folder, a few direct looks at that file, and tasks run to completion.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <memory>

#include "data/db_helper.h"
#include "data/sqlite.h"
#include "platform/linux/json_preferences.h"
#include "platform/linux/linux_paths.h"
#include "support/db_log.h"
#include "support/test_env.h"

// Readable QString output in failed assertions.
namespace vx::test {

// An XLSX file written with libxlsxwriter: one sheet per list of rows; a
// cell is a QString, a whole number, a double, a bool or invalid (no cell).
QByteArray makeWorkbook(const QList<QList<QVariantList>> &sheets, const QStringList &names = {});

// Opens a file directly, beside DBHelper's connection.
inline std::unique_ptr<sqlite::Database> openRaw(const QString &path)
{
    return sqlite::Database::open(path);
}

// Runs a task to completion; a failing task rethrows here.
template <class T> T run(QCoro::Task<T> &&task)
{
    return await(std::move(task));
}
inline void run(QCoro::Task<> &&task)
{
    await(std::move(task));
}

// DBHelper on the test's own database file, opened on first use (so a test
// can prepare the file or the reset flag first) and let go at the end.
class DbTest : public AppTest {
protected:
    void TearDown() override;
    QString dbPath() const;
    void setFlag(bool value);

    static data::DBHelper &db() { return data::DBHelper::instance(); }
    // The open connection (opening it when needed).
    sqlite::Database &raw() { return *run(db().database()); }
    QList<QVariantMap> select(const QString &sql, const QVariantList &args = {});
    qint64 count(const QString &table);
    // Makes SQLite refuse any row of `table` whose `column` holds `value`.
    void refuse(const QString &table, const QString &column, const QString &value);
};

// The same, with the database opened before the test starts: console lines
// collected in the test show only what its own operations log.
class OpenDbTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        run(db().database());
    }
};

} // namespace vx::test
