// The two forms of the one download path for steps that skip what is no
// object, and for tables that take a repeated key as a failure.
#include <gtest/gtest.h>

#include "core/errors.h"
#include "data/json_list.h"
#include "data/tables/table_rows.h"
#include "support/db_test_support.h"

using namespace vx::data;

namespace {

struct SkipWalk {
    QStringList seen; // "index:UID" of each object, "index:-" of each skipped element
    bool failed = false;
};

SkipWalk skipWalkOf(const QByteArray &body)
{
    json::KeyPlan plan;
    const int uid = plan.add(QStringLiteral("UID"));
    SkipWalk out;
    try {
        json::readObjectsSkipping(
            body, plan,
            [&](qsizetype i, const json::ObjectView &o) {
                out.seen << QStringLiteral("%1:%2").arg(i).arg(o.value(uid).toString());
            },
            [&](qsizetype i) { out.seen << QStringLiteral("%1:-").arg(i); });
    } catch (const vx::FormatError &) {
        out.failed = true;
    }
    return out;
}

class PlainInsertTest : public vx::test::OpenDbTest { };

} // namespace

TEST(JsonListSkipping, ElementsThatAreNoObjectsAreToldAndLeftOutWhileBrokenJsonStillFails)
{
    const struct {
        const char *body;
        QStringList seen;
        bool failed;
    } cases[] = {
        { R"([{"UID":"a"},17,null,"x",[1],{"UID":"b"}])",
            { "0:a", "1:-", "2:-", "3:-", "4:-", "5:b" }, false },
        { "[]", {}, false },
        // The skipped value must still be JSON: the list fails at it.
        { R"([{"UID":"a"},[1,},{"UID":"b"}])", {}, true },
        { R"({"UID":"a"})", {}, true },
        { "<html>", {}, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body);
        const SkipWalk walk = skipWalkOf(QByteArray(c.body));
        EXPECT_EQ(walk.failed, c.failed);
        if (!c.failed)
            EXPECT_EQ(walk.seen, c.seen);
    }
}

TEST_F(PlainInsertTest, ARepeatedKeyFailsThePlainInsertAndKeepsTheOldRows)
{
    raw().execute(QStringLiteral("INSERT INTO Map_List (mapUID, tenBanDo) VALUES ('old', 'Cũ')"));
    const auto rowsOf = [](const QStringList &uids, bool plain) {
        TableRows rows(QStringLiteral("Map_List"), { QStringLiteral("mapUID"), QStringLiteral("tenBanDo") });
        if (plain)
            rows.insertPlain();
        for (const QString &u : uids) {
            rows.add(u);
            rows.add(QStringLiteral("Tầng %1").arg(u));
            rows.endRow();
        }
        std::vector<TableRows> tables;
        tables.push_back(std::move(rows));
        return tables;
    };
    EXPECT_THROW(vx::test::run(replaceTables(rowsOf({ "m1", "m1" }, true))), vx::DbError);
    EXPECT_EQ(select("SELECT mapUID FROM Map_List").size(), 1);
    EXPECT_EQ(select("SELECT mapUID FROM Map_List").value(0).value("mapUID").toString(), "old");

    // The default replaces the earlier row instead.
    EXPECT_EQ(vx::test::run(replaceTables(rowsOf({ "m1", "m1" }, false))), 2);
    EXPECT_EQ(select("SELECT mapUID FROM Map_List").size(), 1);
    vx::test::run(replaceTables(rowsOf({ "m1", "m2" }, true)));
    EXPECT_EQ(select("SELECT mapUID FROM Map_List ORDER BY mapUID").size(), 2);
}
