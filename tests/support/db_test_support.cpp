/*
 * Lets database tests look at and prepare the database beside the code under test, through
 * DBHelper's own connection. DBHelper is a single shared instance, so TearDown() releases its
 * connection before the base class cleans up.
 */
#include "support/db_test_support.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>

#include "data/checklist.h"
#include "data/db_helper.h"
#include "platform/linux/json_preferences.h"
#include "platform/paths.h"

namespace vx::test {

void DbTest::TearDown()
{
    data::DBHelper::instance().releaseConnectionForTests();
    ChecklistInitializer::setWorkbookSource({});
    AppTest::TearDown();
}

QString DbTest::dbPath() const
{
    return QDir(m_paths->databaseDir()).filePath(QStringLiteral("app_database.db"));
}

void DbTest::setFlag(bool value)
{
    prefs().setBool(QStringLiteral("db_reset_v30"), value);
}

QList<QVariantMap> DbTest::select(const QString &sql, const QVariantList &args)
{
    return run(db().rawQuery(sql, args));
}

qint64 DbTest::count(const QString &table)
{
    // A table name cannot be a bound argument, hence the concatenation. COUNT(*) gives one row
    // even for an empty table, so first() has a row.
    return select(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table)
        .first()
        .value("n")
        .toLongLong();
}

void DbTest::refuse(const QString &table, const QString &column, const QString &value)
{
    // ABORT undoes only the refused statement; earlier ones in the same transaction stay.
    raw().execute(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE INSERT ON %1 WHEN NEW.%2 = '%3' "
                                 "BEGIN SELECT RAISE(ABORT, 'row refused'); END")
                      .arg(table, column, value));
}

} // namespace vx::test
