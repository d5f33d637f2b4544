#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/errors.h"
#include "data/sqlite.h"
#include "data/tables/table_rows.h"

using vx::data::TableRows;

// Rows written run by run land as one store writes them: every kind of cell,
// the runs picking up where the last one stopped, a short last run, nothing
// after the end.
TEST(TableRowsInRuns, RunsStoreWhatOneStoreDoes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto db = vx::sqlite::Database::open(dir.filePath("runs.db"));
    for (const char *table : { "whole", "runs" })
        db->exec(
            QStringLiteral("CREATE TABLE %1 (k TEXT PRIMARY KEY, n, v)").arg(QLatin1String(table)));

    const auto fill = [](TableRows &rows) {
        const QList<QVariant> values { QVariant(), qint64(1) << 40, 7, 2.5, QByteArray("\0b", 2),
            QStringLiteral("Sông Hồng"), QString() };
        for (int i = 0; i < 7; ++i) {
            rows.addText(QByteArray::number(i).toStdString());
            rows.add(values[i]);
            if (i % 2)
                rows.addText("thô ✔️");
            else
                rows.add(values[(i + 3) % 7]);
            rows.endRow();
        }
    };
    const QStringList columns { "k", "n", "v" };
    TableRows whole(QStringLiteral("whole"), columns);
    fill(whole);
    TableRows runs(QStringLiteral("runs"), columns);
    fill(runs);

    EXPECT_EQ(whole.store(*db), 7);
    TableRows::RunPosition at;
    QList<qsizetype> sizes;
    for (int i = 0; i < 5; ++i)
        sizes << runs.storeRun(*db, at, 3);
    EXPECT_EQ(sizes, (QList<qsizetype> { 3, 3, 1, 0, 0 }));
    EXPECT_EQ(at.row, 7);

    const auto cells = [&](const char *table) {
        QStringList out;
        for (const QVariantMap &row : db->query(QStringLiteral(
                 "SELECT quote(k) || quote(n) || quote(v) AS c FROM %1 ORDER BY rowid")
                                                    .arg(QLatin1String(table))))
            out << row.value("c").toString();
        return out;
    };
    EXPECT_EQ(cells("runs"), cells("whole"));
    EXPECT_EQ(cells("runs").value(4), "'4'X'0062'NULL");
    EXPECT_EQ(cells("runs").value(5), "'5''Sông Hồng''thô ✔️'");

    // A table without the rows' columns fails before any row is written.
    TableRows wrong(QStringLiteral("whole"), { "k", "missing", "v" });
    fill(wrong);
    TableRows::RunPosition none;
    EXPECT_THROW(wrong.storeRun(*db, none, 3), vx::DbError);
    EXPECT_EQ(none.row, 0);
}
