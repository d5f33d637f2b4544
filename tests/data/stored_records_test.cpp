#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/errors.h"
#include "data/sqlite.h"
#include "data/stored_records.h"

using namespace vx::data;

namespace stored_records_test {

struct StoredModel {
    QString uid;
    std::optional<QString> ten;
    std::optional<qint64> soLuong;
    std::optional<double> donGia;
    std::optional<DateTime> ngay;
    std::optional<QString> tenSanPham;
    bool xong = false;
    std::optional<QString> chiGhi;

    static const Fields<StoredModel> &fields()
    {
        using namespace rules;
        static const Fields<StoredModel> f = {
            { "uid", &StoredModel::uid, requiredText, { .writeKey = "UID" } },
            { "Ten", &StoredModel::ten, convertedText },
            { "SoLuong", &StoredModel::soLuong, wholeFromText },
            { "DonGia", &StoredModel::donGia, lenientDecimal },
            { "Ngay", &StoredModel::ngay, convertedDate },
            { "tenSanPham", &StoredModel::tenSanPham, text, { .caseTolerant = true } },
            { "Xong", &StoredModel::xong, flagLoose, { .readOnly = true } },
            { "ChiGhi", &StoredModel::chiGhi, text, { .writeOnly = true } },
        };
        return f;
    }
    static StoredModel fromMap(const QVariantMap &m) { return readRecord<StoredModel>(m); }
    ColumnMap toMap() const { return writeRecord(*this); }
};

// What the failure of a read says, or "" when it reads.
QString failureOf(const std::function<void()> &read)
{
    try {
        read();
    } catch (const std::exception &e) {
        return QString::fromLatin1(typeid(e).name()) + QStringLiteral(": ") + QString::fromUtf8(e.what());
    }
    return {};
}

} // namespace stored_records_test

using namespace stored_records_test;

// Straight from the statement, records come out as readRecords makes them of
// the statement's row maps: keys by exact name (a later column of the same
// name wins), a case-tolerant key found the same way, missing columns
// absent, write-only fields never read; and a failure is the same failure.
TEST(StoredRecords, ReadAsFromTheRowMaps)
{
    QTemporaryDir dir;
    auto db = vx::sqlite::Database::open(dir.filePath(QStringLiteral("t.db")));
    db->exec(QStringLiteral(
        "CREATE TABLE t (uid TEXT, Ten, SoLuong, DonGia, Ngay, TENSANPHAM TEXT, Xong, ChiGhi TEXT);"
        "INSERT INTO t VALUES ('a1', 'Nước lau sàn', 12, 26.5, '2024-05-01T07:30:00.000', 'Khăn', 1, 'x'),"
        " ('a2', 7, '12', '3,5', 20240501, NULL, 'true', NULL),"
        " ('a3', 1.5, 12.0, 'abc', '2024-13-01', 'Ly', 0, 'y'),"
        " ('a4', NULL, NULL, NULL, NULL, NULL, NULL, NULL)"));
    const QString statements[] = {
        QStringLiteral("SELECT * FROM t ORDER BY rowid"),
        // The second uid and a second Ten: the later column wins.
        QStringLiteral("SELECT uid, Ten, 'other' AS uid, SoLuong AS Ten FROM t"),
        // Case-tolerant: the capitalised name before any other letter case.
        QStringLiteral("SELECT uid, 'lower' AS tensanpham, TENSANPHAM, 'Cap' AS Tensanpham FROM t"),
        QStringLiteral("SELECT uid FROM t WHERE uid = 'nothing'"),
        QStringLiteral("SELECT uid, Ngay AS ChiGhi FROM t"),
    };
    for (const QString &sql : statements) {
        const QList<StoredModel> maps = readRecords<StoredModel>(db->query(sql));
        const QList<StoredModel> straight = queryRecords<StoredModel>(*db, sql);
        ASSERT_EQ(straight.size(), maps.size()) << sql.toStdString();
        for (qsizetype i = 0; i < maps.size(); ++i)
            EXPECT_EQ(straight[i].toMap().toJsonBytes(), maps[i].toMap().toJsonBytes()) << sql.toStdString() << " row " << i;
        for (qsizetype i = 0; i < maps.size(); ++i)
            EXPECT_EQ(straight[i].xong, maps[i].xong) << sql.toStdString() << " row " << i;
    }
    EXPECT_EQ(queryRecords<StoredModel>(*db, QStringLiteral("SELECT * FROM t WHERE uid = ?"), { "a1" })
                  .value(0).tenSanPham,
        "Khăn");

    // A row that does not read fails both the same way; a failing step after
    // it is told first, as it was when every row was fetched before reading.
    const QString failing[] = {
        QStringLiteral("SELECT CASE WHEN uid = 'a2' THEN 5 ELSE uid END AS uid FROM t ORDER BY rowid"),
        QStringLiteral("SELECT CASE WHEN uid = 'a2' THEN 5 ELSE uid END AS uid,"
                       " CASE WHEN uid = 'a4' THEN abs(-9223372036854775807 - 1) END AS Ten FROM t ORDER BY rowid"),
    };
    for (const QString &sql : failing) {
        const QString viaMaps = failureOf([&] { readRecords<StoredModel>(db->query(sql)); });
        EXPECT_FALSE(viaMaps.isEmpty()) << sql.toStdString();
        EXPECT_EQ(failureOf([&] { queryRecords<StoredModel>(*db, sql); }), viaMaps) << sql.toStdString();
    }
}
