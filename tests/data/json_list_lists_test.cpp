// The reader's forms for lists that are not plain lists of objects: elements
// passed over, lists of names, lists wrapped in an object.
#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/json_variant.h"
#include "data/json_list.h"

using namespace vx::data;

namespace {

// Runs three ways of reading a JSON body that is not a plain list of objects. jlsWalk streams a
// body through json::readObjects and gathers what the callbacks receive into a JlsVisit, which the
// tests compare with fixed values or with the tree decoder's result. The wrapped-list test first
// cuts the inner list out with json::listMember, then walks it the same way.
struct JlsVisit {
    QList<qsizetype> objects;
    QList<qsizetype> others;
    QVariantList otherValues;
    QStringList uids;
};

JlsVisit jlsWalk(const QByteArray &body, bool skip)
{
    json::KeyPlan plan;
    const int uid = plan.add(QStringLiteral("UID"));
    JlsVisit seen;
    json::NonObject nonObject;
    // Left empty when skip is false, and then an element that is no object fails the whole list
    // with FormatError.
    if (skip)
        nonObject = [&](qsizetype i, const QVariant &v) {
            seen.others << i;
            seen.otherValues << v;
        };
    const qsizetype n = json::readObjects(
        body, plan,
        [&](qsizetype i, const json::ObjectView &o) {
            seen.objects << i;
            seen.uids << o.value(uid).toString();
        },
        {}, nonObject);
    // The returned count takes in both kinds of element: the seven-element body below gives 2
    // objects + 5 others.
    EXPECT_EQ(n, seen.objects.size() + seen.others.size()) << body.toStdString();
    return seen;
}

} // namespace

TEST(JsonListForms, ElementsThatAreNoObjectsArePassedOverInPlaceOrFailTheList)
{
    const QByteArray body = R"([{"UID":"a"}, null, 7, "x", [1], {"UID":"b"}, true])";
    const JlsVisit seen = jlsWalk(body, true);
    // Indexes are places in the whole list, so "b" is 5 and not 1.
    EXPECT_EQ(seen.objects, (QList<qsizetype> { 0, 5 }));
    EXPECT_EQ(seen.uids, (QStringList { "a", "b" }));
    EXPECT_EQ(seen.others, (QList<qsizetype> { 1, 2, 3, 4, 6 }));
    // The values as the tree decoder gives them.
    const QVariantList tree = vx::json::decode(body).toList();
    EXPECT_EQ(seen.otherValues, (QVariantList { tree[1], tree[2], tree[3], tree[4], tree[6] }));

    EXPECT_THROW(jlsWalk(body, false), vx::FormatError);
    // Broken JSON still fails, skipping or not.
    EXPECT_THROW(jlsWalk(R"([{"UID":"a"}, nul])", true), vx::FormatError);
    // Skipping applies to elements only; a body that is itself an object still fails.
    EXPECT_THROW(jlsWalk(R"({"UID":"a"})", true), vx::FormatError);
}

TEST(JsonListForms, ListsOfValuesReadAsTheTreeDecoderReadsThem)
{
    const QByteArray body = R"(["Tòa nhà VX Tower", 12, 26.0, null, "", true, {"a":1}])";
    EXPECT_EQ(json::readValues(body), vx::json::decode(body).toList());
    EXPECT_EQ(json::readValues(" [] "), QVariantList {});
    // An empty body is a failure, unlike the empty list above.
    for (const QByteArray &bad : { QByteArray(R"({"a":1})"), QByteArray("không phải json"),
             QByteArray("[1,"), QByteArray("") })
        EXPECT_THROW(json::readValues(bad), vx::FormatError) << bad.toStdString();
}

TEST(JsonListForms, AListWrappedInAnObjectIsFoundUnderItsKey)
{
    const auto inner = json::listMember(R"({"ok":true,"data":[{"UID":"H1"},{"UID":"H2"}]})",
        QStringLiteral("data"));
    ASSERT_TRUE(inner.has_value());
    EXPECT_EQ(jlsWalk(*inner, false).uids, (QStringList { "H1", "H2" }));
    // A missing key, a value that is no list, a list at the top and broken JSON all give an empty
    // optional; none throws.
    for (const QByteArray &other : { QByteArray(R"({"data":{"UID":"H1"}})"),
             QByteArray(R"({"rows":[]})"), QByteArray(R"([{"data":[]}])"),
             QByteArray("không phải json"), QByteArray(R"({"data":null})") })
        EXPECT_FALSE(json::listMember(other, QStringLiteral("data")).has_value())
            << other.toStdString();
}
