// The streaming list reader against the tree decoder it replaces: every rule
// of the records, given the same JSON, must read the same thing through both.
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/json_variant.h"
#include "data/json_list.h"
#include "data/record.h"
#include "data/sqlite.h"
#include "data/tables/downloaded_list.h"
#include "data/tables/table_rows.h"
#include "stored_cells.h"
#include "support/child_run.h"

using namespace vx::data;

namespace {

const char *const kJlFails = "<fails>";

template <class T> std::string jlOutcome(const Rule<T> &rule, const QVariant &in)
{
    try {
        const QVariant written = rule.write(rule.read(in, QStringLiteral("v")));
        if (value::isNull(written))
            return "<empty>";
        return std::string(written.typeName()) + ":" + value::textForm(written).toStdString();
    } catch (const vx::FormatError &) {
        return kJlFails;
    }
}

std::string jlKind(const QVariant &v)
{
    if (!v.isValid())
        return "absent";
    if (value::isNull(v))
        return "null";
    if (value::isInteger(v))
        return "whole";
    if (value::isDecimal(v))
        return "decimal";
    return v.typeName();
}

struct JlRule {
    const char *name;
    std::function<std::string(const QVariant &)> read;
};

template <class T> JlRule jlRule(const char *name, const Rule<T> &rule)
{
    return { name, [&rule](const QVariant &v) { return jlOutcome(rule, v); } };
}

const std::vector<JlRule> &jlRules()
{
    using namespace rules;
    static const std::vector<JlRule> all = { jlRule("requiredText", requiredText),
        jlRule("text", text), jlRule("filledStrictText", filledStrictText),
        jlRule("convertedText", convertedText), jlRule("filledText", filledText),
        jlRule("wholeFromText", wholeFromText), jlRule("lenientInt", lenientInt),
        jlRule("strictInt", strictInt), jlRule("exactInt", exactInt),
        jlRule("decimalFromText", decimalFromText),
        jlRule("lenientDecimalFromText", lenientDecimalFromText),
        jlRule("lenientDecimal", lenientDecimal), jlRule("flexibleDecimal", flexibleDecimal),
        jlRule("strictDecimal", strictDecimal), jlRule("date", date),
        jlRule("requiredDate", requiredDate), jlRule("lenientDate", lenientDate),
        jlRule("convertedDate", convertedDate), jlRule("convertedDay", convertedDay),
        jlRule("flagOne", flagOne), jlRule("flagLoose", flagLoose),
        jlRule("optionalFlagLoose", optionalFlagLoose) };
    return all;
}

// The value of "v" in `object` as the streaming reader hands it over.
QVariant jlStreamed(const QByteArray &object, const QString &key = QStringLiteral("v"),
    bool caseTolerant = false)
{
    json::KeyPlan plan;
    const int slot = plan.add(key, caseTolerant);
    QVariant out;
    int seen = 0;
    json::readObjects("[" + object + "]", plan, [&](qsizetype, const json::ObjectView &o) {
        out = o.value(slot);
        ++seen;
    });
    EXPECT_EQ(seen, 1);
    return out;
}

// The same value through the tree decoder and the map the records read.
QVariant jlDecoded(const QByteArray &object, const QString &key = QStringLiteral("v"),
    bool caseTolerant = false)
{
    const QVariantMap map = vx::json::decode(object).toMap();
    return caseTolerant ? lookupCaseTolerant(map, key) : map.value(key);
}

// A record with one field of each option, for the field-level agreement.
struct JlAgreeRecord {
    QString uid;
    std::optional<QString> note;
    std::optional<qint64> count;
    std::optional<double> amount;
    std::optional<QString> name;
    std::optional<QString> renamed;
    std::optional<QString> inOnly;
    std::optional<QString> outOnly;
    std::optional<DateTime> day;

    static const Fields<JlAgreeRecord> &fields()
    {
        using namespace rules;
        static const Fields<JlAgreeRecord> f = {
            { "UID", &JlAgreeRecord::uid, requiredText },
            { "GhiChu", &JlAgreeRecord::note, convertedText },
            { "SoLuong", &JlAgreeRecord::count, lenientInt },
            { "Gia", &JlAgreeRecord::amount, lenientDecimal },
            { "TenNV", &JlAgreeRecord::name, text, { .caseTolerant = true } },
            { "maBP", &JlAgreeRecord::renamed, convertedText, { .writeKey = "MaBP" } },
            { "Doc", &JlAgreeRecord::inOnly, text, { .readOnly = true } },
            { "Ghi", &JlAgreeRecord::outOnly, text, { .writeOnly = true } },
            { "Ngay", &JlAgreeRecord::day, convertedDate },
        };
        return f;
    }
    static JlAgreeRecord fromMap(const QVariantMap &m) { return readRecord<JlAgreeRecord>(m); }
    ColumnMap toMap() const { return writeRecord(*this); }
};


// The record's columns, quoted, for a CREATE TABLE or a SELECT.
template <class R> QString quotedColumns()
{
    QStringList columns;
    for (const QString &c : columnNames<R>())
        columns << vx::sqlite::quoteIdentifier(c);
    return columns.join(',');
}
} // namespace

TEST(JsonListReader, EveryRuleReadsWhatTheTreeDecoderGives)
{
    // One object per case; "v" is the value under test.
    const char *cases[] = {
        R"({})", // missing key
        R"({"v":null})",
        R"({"v":26})",
        R"({"v":26.0})",
        R"({"v":"26.0"})",
        R"({"v":"26"})",
        R"({"v":-0.0})",
        R"({"v":1.5})",
        R"({"v":"1,5"})",
        R"({"v":"1.5"})",
        R"({"v":"0730"})",
        R"({"v":" 12 "})",
        R"({"v":""})",
        R"({"v":"Tòa nhà Sông Hồng"})",
        R"({"v":"Ph\u00f2ng \"A\"\n"})",
        R"({"v":true})",
        R"({"v":false})",
        R"({"v":1})",
        R"({"v":1.0})",
        R"({"v":"true"})",
        R"({"v":1e21})",
        R"({"v":1E-7})",
        R"({"v":9223372036854775807})",
        R"({"v":-9223372036854775808})",
        R"({"v":12345678901234567890})",
        R"({"v":123456789012345678901234567890})",
        R"({"v":"2024-05-01T07:30:00.123456Z"})",
        R"({"v":"2024-05-01"})",
        R"({"v":"01/05/2024"})",
        R"({"v":{"b":[1,2.0,"x"],"a":null}})",
        R"({"v":[1,"hai",{"k":3.5}]})",
        R"({"v":[]})",
        R"({"v":1,"v":"two"})", // a repeated key: the last one counts
        R"({"v":33.333333333333333333333333333})", // more than 19 significant digits
        R"({"v":0.1234567890123456789012})",
        R"({"v":-1.00000000000000000000000000001e-5})",
        R"({"v":1e-400})", // below every double: zero, as strtod reads it
        R"({"v":-0.0000000000000000000000000000000001e-300})",
        R"({"v":4.9e-324})",
        R"({"v":2.2250738585072011e-308})", // subnormal
        R"({"v":2.2250738585072014e-308})",
        R"({"v":1.7976931348623157e308})",
        R"({"v":0.30000000000000004})", // 17 significant digits: simdjson's own
        R"({"v":123456789012345678.5})", // 19
        R"({"v":1.00000000000000000000})", // 21, trailing zeros
        R"({"v":0.000000000000000000000000000000001234567})",
        R"({"v":-0.0e10})",
        R"({"v":0e-5})",
        R"({"v":-0})",
        R"({"\uFEFFv":"a key behind a byte-order mark"})",
        R"({"v":"\uFEFFa text behind one"})",
        "{\"v\":\"\xEF\xBB\xBFits raw bytes\"}",
        "{\"\xEF\xBB\xBFv\":5}",
    };
    for (const char *c : cases) {
        const QByteArray object(c);
        SCOPED_TRACE(c);
        const QVariant streamed = jlStreamed(object);
        const QVariant decoded = jlDecoded(object);
        // The same kind (the tree decoder gives quint64 for every whole
        // number that is not negative; to the rules both are whole numbers).
        EXPECT_EQ(jlKind(streamed), jlKind(decoded));
        EXPECT_EQ(value::textForm(streamed), value::textForm(decoded));
        for (const JlRule &rule : jlRules())
            EXPECT_EQ(rule.read(streamed), rule.read(decoded)) << rule.name;
    }
}

// What the agreement above holds, spelled out: the packaged simdjson reads a
// decimal of more than 19 significant digits as 0.0 (0.0017 for the second
// one); a U+FEFF is part of a text and no part of a key.
TEST(JsonListReader, LongDecimalsAndByteOrderMarksReadAsWritten)
{
    EXPECT_EQ(jlStreamed(R"({"v":33.333333333333333333333333333})").toDouble(), 100.0 / 3);
    EXPECT_EQ(jlStreamed(R"({"v":0.1234567890123456789012})").toDouble(), 0.12345678901234568);
    EXPECT_EQ(jlStreamed(R"({"v":0.1234567890123456789012})").typeId(), QMetaType::Double);
    EXPECT_EQ(
        jlStreamed(R"({"v":-12345678901234567890123e-3})").toDouble(), -12345678901234567890.123);
    const QString marked = QChar(0xFEFF) + QStringLiteral("Khách");
    for (const QByteArray &object :
        { QByteArray(R"({"v":"\uFEFFKhách"})"), QByteArray("{\"v\":\"\xEF\xBB\xBFKhách\"}") }) {
        EXPECT_EQ(jlStreamed(object).toString(), marked);
        EXPECT_EQ(jlDecoded(object).toString(), marked);
    }
    EXPECT_EQ(jlStreamed(R"({"\uFEFFv":"tên"})").toString(), QStringLiteral("tên"));
    EXPECT_EQ(jlStreamed(R"({"\uFEFFtenNV":"tên"})", QStringLiteral("TenNV"), true).toString(),
        QStringLiteral("tên"));
    EXPECT_EQ(jlDecoded(R"({"\uFEFFv":"tên"})").toString(), QStringLiteral("tên"));
    // Inside a nested value, as in the tree decoder.
    EXPECT_EQ(
        jlStreamed(R"({"v":{"\uFEFFk":"\uFEFFt"}})"), jlDecoded(R"({"v":{"\uFEFFk":"\uFEFFt"}})"));
    EXPECT_EQ(jlStreamed(R"({"v":{"\uFEFFk":"\uFEFFt"}})").toMap().value("k").toString(),
        QChar(0xFEFF) + QStringLiteral("t"));
}

// A marked text goes into its table and reads back as it came, so the value
// read back finds its row again.
TEST(JsonListReader, AMarkedTextReadsBackAsStoredAndFindsItsRow)
{
    const QByteArray list = R"([{"UID":"\uFEFFKH01","GhiChu":"\uFEFF"}])";
    const TableRows rows = tableRowsFromJson<JlAgreeRecord>(list, "got");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto db = vx::sqlite::Database::open(dir.filePath("marked.db"));
    const QString columns = quotedColumns<JlAgreeRecord>();
    db->exec(QStringLiteral("CREATE TABLE got (%1)").arg(columns));
    ASSERT_EQ(rows.store(*db), 1);
    const QList<QVariantMap> stored
        = db->query(QStringLiteral("SELECT UID, GhiChu, hex(UID) AS h FROM got"));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].value("h").toString(), QStringLiteral("EFBBBF4B483031"));
    const QString uid = stored[0].value("UID").toString();
    EXPECT_EQ(uid, QChar(0xFEFF) + QStringLiteral("KH01"));
    EXPECT_EQ(stored[0].value("GhiChu").toString(), QString(QChar(0xFEFF)));
    EXPECT_EQ(db->query(QStringLiteral("SELECT UID FROM got WHERE UID = ?"), { uid }).size(), 1);
}

// The value of a key no record reads is skipped unread, but it must be JSON
// all the same: the list fails as the tree decoder fails.
TEST(JsonListReader, BrokenJsonInAValueNoRecordReadsFailsTheList)
{
    const char *cases[] = {
        R"({"v":1,"x":tru})",
        R"({"v":1,"x":nul})",
        R"({"v":1,"x":01})",
        R"({"v":1,"x":1.})",
        R"({"v":1,"x":-})",
        R"({"v":1,"x":[1 2]})",
        R"({"v":1,"x":[1,]})",
        R"({"v":1,"x":{"a" 1}})",
        R"({"v":1,"x":{"a":1,}})",
        R"({"v":1,"x":"\u12"})",
        R"({"v":1,"x":"\q"})",
        R"({"v":1,"x":[{"y":falsy}]})",
        R"({"v":01})",
        R"({"v":[01]})",
        R"({"v":1e400})", // past every double
        R"({"v":1,"x":-1000000000000000000000000000000e300})",
        R"({"v":1,"TENNV":tru})", // a key tolerant of its case, not its spelling
        R"({"v":1,"TenNV":1,"tennv":tru})",
    };
    for (const char *c : cases) {
        SCOPED_TRACE(c);
        json::KeyPlan plan;
        plan.add("v");
        plan.add("TenNv", true);
        EXPECT_THROW(json::readObjects("[" + QByteArray(c) + "]", plan,
                         [](qsizetype, const json::ObjectView &) {}),
            vx::FormatError);
        EXPECT_THROW(json::readValues("[" + QByteArray(c) + "]"), vx::FormatError);
        EXPECT_THROW(vx::json::decode(c), vx::FormatError);
    }
}

// A zero byte ends the tree decoder's parser, which took what came before it
// for the whole text (found by list_fuzz): no JSON holds one, anywhere.
TEST(JsonListReader, AZeroByteFailsBothReaders)
{
    const QByteArray bodies[] = { QByteArray("[{\"v\":1}]\0", 10), QByteArray("[{\"v\":1}]\0garbage", 17),
        QByteArray("[{\"v\":1}\0,{\"v\":2}]", 18), QByteArray("[{\"v\":\"a\0b\"}]", 13) };
    for (const QByteArray &body : bodies) {
        SCOPED_TRACE(body.toHex().toStdString());
        json::KeyPlan plan;
        plan.add("v");
        EXPECT_THROW(json::readObjects(body, plan, [](qsizetype, const json::ObjectView &) {}), vx::FormatError);
        EXPECT_THROW(vx::json::decode(body), vx::FormatError);
    }
}

// Both readers take arrays and objects nested up to the limit, and fail a
// reply nested past it (there the stack would run out).
TEST(JsonListReader, NestingUpToTheLimitReadsAndPastItFails)
{
    const int limit = vx::json::kMaxNesting;
    // Around a field: the list and its object.
    for (const int levels : { limit - 2, limit - 1 }) {
        SCOPED_TRACE(levels);
        const QByteArray arrays = QByteArray(levels, '[') + QByteArray(levels, ']');
        QByteArray objects;
        for (int i = 0; i < levels; ++i)
            objects += "{\"a\":";
        objects += "1" + QByteArray(levels, '}');
        for (const QByteArray &nested : { arrays, objects }) {
            const QByteArray object = "{\"v\":" + nested + "}";
            const QByteArray unread = "{\"x\":" + nested + "}";
            if (levels <= limit - 2) {
                EXPECT_EQ(jlStreamed(object), jlDecoded(object));
                EXPECT_TRUE(jlStreamed(unread).isNull() || !jlStreamed(unread).isValid());
                EXPECT_EQ(vx::json::decode("[" + object + "]").toList().size(), 1);
                continue;
            }
            json::KeyPlan plan;
            plan.add("v");
            for (const QByteArray &o : { object, unread })
                EXPECT_THROW(json::readObjects(
                                 "[" + o + "]", plan, [](qsizetype, const json::ObjectView &) {}),
                    vx::FormatError);
            EXPECT_THROW(json::readValues("[" + object + "]"), vx::FormatError);
            EXPECT_THROW(vx::json::decode("[" + object + "]"), vx::FormatError);
        }
    }
}

// 60,000 levels (120 KB) took the stack of the program in both readers.
TEST(JsonListReader, DeepNestingFailsWithoutACrash)
{
    const vx::test::ChildResult child
        = vx::test::runTestInChild(QStringLiteral("JsonListChild.DeepNesting"));
    EXPECT_EQ(child.exitCode, 0) << child.output.toStdString();
}

TEST(JsonListChild, DeepNesting)
{
    if (!vx::test::inChildRun())
        GTEST_SKIP() << "runs in the child of DeepNestingFailsWithoutACrash";
    const int levels = 60000;
    const QByteArray arrays = QByteArray(levels, '[') + QByteArray(levels, ']');
    QByteArray objects;
    for (int i = 0; i < levels; ++i)
        objects += "{\"a\":";
    objects += "1" + QByteArray(levels, '}');
    json::KeyPlan plan;
    plan.add("v");
    const auto walk = [&](const QByteArray &body) {
        json::readObjects(
            body, plan, [](qsizetype, const json::ObjectView &) {}, {},
            [](qsizetype, const QVariant &) {});
    };
    for (const QByteArray &nested : { arrays, objects }) {
        EXPECT_THROW(walk("[{\"v\":" + nested + "}]"), vx::FormatError);
        EXPECT_THROW(walk("[{\"x\":" + nested + "}]"), vx::FormatError);
        EXPECT_THROW(walk("[" + nested + "]"), vx::FormatError); // an element that is no object
        EXPECT_THROW(json::readValues("[" + nested + "]"), vx::FormatError);
        EXPECT_THROW(vx::json::decode(nested), vx::FormatError);
        EXPECT_THROW(vx::json::decode("[{\"v\":" + nested + "}]"), vx::FormatError);
    }
}

TEST(JsonListReader, CaseTolerantKeysFindTheSameKeyAsTheMapLookup)
{
    const char *cases[] = {
        R"({"TenNV":"exact","tennv":"lower"})",
        R"({"tennv":"lower","TENNV":"upper"})",
        R"({"TENNV":"upper","Tennv":"capitalised"})",
        R"({"Tennv":"capitalised","tenNv":"other"})",
        R"({"tEnnV":"b","teNNv":"a"})", // neither spelling: the first in sorted order
        R"({"teNNv":"a","tEnnV":"b"})",
        R"({"ten":"no"})",
    };
    for (const char *c : cases) {
        SCOPED_TRACE(c);
        EXPECT_EQ(jlStreamed(c, "TenNV", true), jlDecoded(c, "TenNV", true));
    }
}

// Leading U+FEFFs, one or more, escaped or as bytes, are no part of a key: a
// key and its marked twin are one key, of which the later in the object
// counts, in both readers, for exact and case-tolerant keys alike.
TEST(JsonListReader, AKeyAndItsMarkedTwinAreOneKeyAndTheLaterCountsInBothReaders)
{
    struct Case {
        const char *object;
        const char *key;
        bool caseTolerant;
        const char *want; // nullptr: the key is absent
    };
    const Case cases[] = {
        { R"({"\uFEFFuid":"a","uid":"b"})", "uid", false, "b" },
        { R"({"uid":"b","\uFEFFuid":"a"})", "uid", false, "a" },
        { "{\"\xEF\xBB\xBFuid\":\"a\",\"uid\":\"b\"}", "uid", false, "b" },
        { "{\"uid\":\"b\",\"\xEF\xBB\xBFuid\":\"a\"}", "uid", false, "a" },
        { R"({"uid":"b","\uFEFF\uFEFFuid":"a","uid":"c"})", "uid", false, "c" },
        { R"({"\uFEFF\uFEFFuid":"a"})", "uid", false, "a" },
        { R"({"\uFEFF\uFEFF\uFEFFuid":"a"})", "UID", true, "a" },
        { R"({"\uFEFF\uFEFFUiD":"a"})", "UID", true, "a" },
        { R"({"\uFEFFuid":"a","uid":"b"})", "UID", true, "b" },
        { R"({"uid":"b","\uFEFFuid":"a"})", "UID", true, "a" },
        { R"({"\uFEFFuId":"a","uId":"b"})", "UID", true, "b" }, // only ignoring case
        { R"({"uId":"b","\uFEFF\uFEFFuId":"a"})", "UID", true, "a" },
        { R"({"UID":"x","\uFEFFuid":"a"})", "UID", true, "x" }, // the spelling as written first
        { R"({"\uFEFF":"a"})", "", false, "a" },
        { R"({"u\uFEFFid":"a"})", "uid", false, nullptr }, // inside the name it counts
    };
    const auto shown = [](const QVariant &v) {
        return v.isValid() ? value::textForm(v).toStdString() : std::string("<absent>");
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.object);
        const QByteArray object(c.object);
        const std::string want = c.want ? c.want : "<absent>";
        EXPECT_EQ(shown(jlStreamed(object, c.key, c.caseTolerant)), want) << "streamed";
        EXPECT_EQ(shown(jlDecoded(object, c.key, c.caseTolerant)), want) << "decoded";
    }
    // Inside a nested value, and in a list wrapped under a key, alike.
    for (const QByteArray &object : { QByteArray(R"({"v":{"\uFEFFk":1,"k":2,"\uFEFF\uFEFFj":3}})"),
             QByteArray(R"({"v":{"k":1,"\uFEFFk":2,"j":3}})") }) {
        SCOPED_TRACE(object.toStdString());
        EXPECT_EQ(jlStreamed(object), jlDecoded(object));
        EXPECT_EQ(jlStreamed(object).toMap(), (QVariantMap { { "k", 2 }, { "j", 3 } }));
    }
    for (const QByteArray &body : { QByteArray(R"({"\uFEFFdata":[1],"data":[{"UID":"H2"}]})"),
             QByteArray(R"({"data":[1],"\uFEFF\uFEFFdata":[{"UID":"H2"}]})") }) {
        SCOPED_TRACE(body.toStdString());
        EXPECT_EQ(json::listMember(body, QStringLiteral("data")), QByteArray(R"([{"UID":"H2"}])"));
        EXPECT_EQ(vx::json::decode(body).toMap().value("data").toList().size(), 1);
    }
    EXPECT_FALSE(json::listMember(R"({"data":[1],"\uFEFFdata":null})", QStringLiteral("data")));
}

TEST(JsonListReader, RecordsAndRowsAgreeWithFromMapAndToMap)
{
    const QByteArray list = R"([
        {"UID":"a","GhiChu":26.0,"SoLuong":26.0,"Gia":"1,5","tennv":"Lê Văn Tám","maBP":12,
         "Doc":"đọc","Ghi":"không đọc","Ngay":"2024-05-01T07:30:00.000Z","Thua":{"x":[1]}},
        {"UID":"b","GhiChu":{"k":"v"},"SoLuong":"26","Gia":26,"TENNV":null,"Ngay":20240501},
        {"UID":"c"}
    ])";
    const QVariantList tree = vx::json::decode(list).toList();
    const QList<JlAgreeRecord> streamed = recordsFromJson<JlAgreeRecord>(list);
    ASSERT_EQ(streamed.size(), tree.size());
    const TableRows rows = tableRowsFromJson<JlAgreeRecord>(list, "t");
    EXPECT_EQ(rows.rowCount(), tree.size());
    EXPECT_EQ(rows.columns(), columnNames<JlAgreeRecord>());
    for (qsizetype i = 0; i < tree.size(); ++i)
        EXPECT_EQ(streamed[i].toMap(), JlAgreeRecord::fromMap(tree[i].toMap()).toMap()) << i;
    // A rule that fails fails the read, the same way.
    const QByteArray bad = R"([{"UID":"a"},{"UID":7}])";
    EXPECT_THROW(recordsFromJson<JlAgreeRecord>(bad), vx::FormatError);
    EXPECT_THROW(JlAgreeRecord::fromMap(vx::json::decode(bad).toList()[1].toMap()), vx::FormatError);
}

// The rows a list stores go straight from the reply to the columns, texts as
// the reply's bytes: stored, they must equal the rows of the records that the
// tree decoder's maps give.
TEST(JsonListReader, StoredRowsEqualThoseOfTheRecordsReadFromTheTree)
{
    const QByteArray list = R"([
        {"UID":"a","GhiChu":"Tòa nhà \"A\"\n","SoLuong":"26","Gia":"1,5","TenNV":"한국 Lê","maBP":"",
         "Doc":"đọc","Ghi":"không đọc","Ngay":"2024-05-01"},
        {"UID":"b\u0000c","GhiChu":"\ud83d\ude00 \u00e9","tennv":"lower","TENNV":"upper","maBP":12.0,
         "Doc":5},
        {"UID":"","GhiChu":null,"TenNV":"x","TenNV":"repeated","tEnNv":"any"},
        {"UID":"d","GhiChu":26.0,"maBP":"\t","Tennv":7}
    ])";
    // A text field given a number fails the list, as fromMap fails, whether
    // the field is written or only read.
    EXPECT_THROW(JlAgreeRecord::fromMap(vx::json::decode(list).toList()[3].toMap()), vx::FormatError);
    EXPECT_THROW(tableRowsFromJson<JlAgreeRecord>(list, "got"), vx::FormatError);
    EXPECT_THROW(tableRowsFromJson<JlAgreeRecord>(QByteArray(list).replace(R"("Tennv":7)", "\"x\":1"), "got"),
        vx::FormatError);
    // The record's way: each map read into a record, written back.
    const QByteArray good = QByteArray(list).replace(R"("Tennv":7)", R"("Tennv":"seven")")
                                .replace(R"("Doc":5)", R"("Doc":"năm")");
    TableRows want(QStringLiteral("want"), columnNames<JlAgreeRecord>());
    for (const QVariant &element : vx::json::decode(good).toList())
        want.addRecord(JlAgreeRecord::fromMap(element.toMap()));
    const TableRows got = tableRowsFromJson<JlAgreeRecord>(good, "got");

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto db = vx::sqlite::Database::open(dir.filePath("rows.db"));
    const QString columns = quotedColumns<JlAgreeRecord>();
    for (const char *table : { "want", "got" })
        db->exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(QLatin1String(table), columns));
    EXPECT_EQ(want.store(*db), 4);
    EXPECT_EQ(got.store(*db), 4);
    const auto rowsOf = [&](const char *table) {
        QList<QList<QVariant>> out;
        for (const QVariantMap &row : db->query(
                 QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(columns, QLatin1String(table)))) {
            QList<QVariant> values;
            for (const QString &c : columnNames<JlAgreeRecord>())
                values << row.value(c);
            out << values;
        }
        return out;
    };
    const auto wanted = rowsOf("want");
    const auto gotten = rowsOf("got");
    ASSERT_EQ(gotten.size(), 4);
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < wanted[i].size(); ++c) {
            SCOPED_TRACE(testing::Message() << "row " << i << " column " << c);
            EXPECT_EQ(gotten[i][c].typeId(), wanted[i][c].typeId());
            EXPECT_EQ(gotten[i][c], wanted[i][c]);
        }
    EXPECT_EQ(gotten[1][0].toString(), QString(QStringLiteral("b")) + QChar(0) + QStringLiteral("c"));
}

// A text value goes into the rows as UTF-8 of its own: stored, its bytes must
// be those that binding the same value to a statement stores.
TEST(JsonListReader, RowTextsStoreTheBytesABoundValueStores)
{
    const QString texts[] = { QString(), QStringLiteral(""), QStringLiteral("Tòa nhà \"A\"\n"),
        QStringLiteral("한국 Lê"), QString::fromUtf8("\xF0\x9F\x98\x80 \xC3\xA9"),
        QString(QStringLiteral("b")) + QChar(0) + QStringLiteral("c"),
        QStringLiteral("x") + QChar(0xD83D), QChar(0xDE00) + QStringLiteral("y"),
        QString(300, QChar(0x1EA1)) };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto db = vx::sqlite::Database::open(dir.filePath("texts.db"));
    db->exec(QStringLiteral("CREATE TABLE got (v TEXT)"));
    db->exec(QStringLiteral("CREATE TABLE want (v TEXT)"));
    TableRows rows(QStringLiteral("got"), { QStringLiteral("v") });
    for (const QString &text : texts) {
        rows.add(text);
        rows.endRow();
        db->execute(QStringLiteral("INSERT INTO want (v) VALUES (?)"), { text });
    }
    rows.store(*db);
    const auto stored = [&](const char *table) {
        QStringList out;
        for (const QVariantMap &row :
            db->query(QStringLiteral("SELECT hex(v) AS h FROM %1 ORDER BY rowid").arg(QLatin1String(table))))
            out << row.value("h").toString();
        return out;
    };
    EXPECT_EQ(stored("got"), stored("want"));
    EXPECT_EQ(stored("got").size(), qsizetype(std::size(texts)));
}

TEST(JsonListReader, KeepsTheDecimalThatQtsReaderTurnsIntoAWholeNumber)
{
    // What changes for the downloads that used QJsonDocument: 26.0 stays a
    // decimal, so a lenient whole-number field stores null, as it does
    // everywhere else.
    const QByteArray object = R"({"v":26.0})";
    const QVariant qt = QJsonDocument::fromJson("[" + object + "]").array().toVariantList()[0].toMap()["v"];
    const auto lenient = [](const QVariant &v) { return jlOutcome(rules::lenientInt, v); };
    EXPECT_EQ(lenient(jlStreamed(object)), "<empty>");
    EXPECT_EQ(lenient(qt), "qlonglong:26");
}

TEST(JsonListReader, RefusesWhatIsNotAListOfObjects)
{
    const char *bad[] = { "", "  ", "{\"a\":1}", "[{\"a\":1}", "[{\"a\":1},]", "[,{}]",
        "[{}] x", "[{},3]", "[{},[]]", "[{\"a\":tru}]", "[{\"v\":\"x}]", "<html>", "[{}{}]",
        "[{\"v\":1 2}]", "[\"a\"]", "[null]" };
    for (const char *b : bad) {
        SCOPED_TRACE(b);
        json::KeyPlan plan;
        plan.add("v");
        plan.add("a");
        qsizetype seen = 0;
        EXPECT_THROW(json::readObjects(b, plan, [&](qsizetype, const json::ObjectView &) { ++seen; }),
            vx::FormatError);
    }
    json::KeyPlan plan;
    qsizetype seen = 0;
    json::readObjects(" [ ] ", plan, [&](qsizetype, const json::ObjectView &) { ++seen; });
    json::readObjects("\xEF\xBB\xBF[{}, {} ]\n", plan, [&](qsizetype, const json::ObjectView &) { ++seen; });
    EXPECT_EQ(seen, 2);
}

TEST(JsonListReader, ReadsALongListInRunsInOrder)
{
    // Longer than one run of the parser, with commas and brackets inside texts.
    QByteArray body = "[";
    constexpr int count = 30000;
    for (int i = 0; i < count; ++i) {
        if (i)
            body += ",\n";
        body += R"({"v":)" + QByteArray::number(i) + R"(,"t":"a, b ] } [ { \" \\",)"
            + R"("n":{"x":[1,{"y":"]"}]}})";
    }
    body += "]";
    json::KeyPlan plan;
    const int v = plan.add("v");
    const int t = plan.add("t");
    qsizetype next = 0;
    int runs = 0;
    json::readObjects(
        body, plan,
        [&](qsizetype i, const json::ObjectView &o) {
            ASSERT_EQ(i, next);
            EXPECT_EQ(o.value(v).toLongLong(), i);
            EXPECT_EQ(o.value(t).toString(), QStringLiteral("a, b ] } [ { \" \\"));
            ++next;
        },
        [&](qsizetype) { ++runs; });
    EXPECT_EQ(next, count);
    EXPECT_GT(runs, 1);
}

namespace {

// One field per number rule that a list's rows may store without the rule.
struct JlNumbers {
    QString uid;
    std::optional<qint64> whole, lenientWhole;
    std::optional<double> decimal, lenientText, lenient;

    static const Fields<JlNumbers> &fields()
    {
        using namespace rules;
        static const Fields<JlNumbers> f = {
            { "UID", &JlNumbers::uid, requiredText },
            { "W", &JlNumbers::whole, wholeFromText },
            { "LW", &JlNumbers::lenientWhole, lenientInt },
            { "D", &JlNumbers::decimal, decimalFromText },
            { "LT", &JlNumbers::lenientText, lenientDecimalFromText },
            { "LD", &JlNumbers::lenient, lenientDecimal },
        };
        return f;
    }
    static JlNumbers fromMap(const QVariantMap &m) { return readRecord<JlNumbers>(m); }
    ColumnMap toMap() const { return writeRecord(*this); }
};

} // namespace

// Numbers go from the reply to the rows without their rule where the rule
// would store them as they are; stored, every cell must equal what the
// records read from the tree decoder's maps store, kind included.
TEST(JsonListReader, NumbersStoreWhatTheirRulesStore)
{
    const QStringList values = { "26", "26.0", "-0.0", "0", "1.5", "-7", "1e21", "2.5e-7",
        "9223372036854775807", "-9223372036854775808", "9223372036854775808",
        "123456789012345678901234567890", "\"26\"", "\"1,5\"", "\"\"", "null", "true", "false" };
    QByteArray list = "[";
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QByteArray v = values[i].toUtf8();
        list += (i ? "," : "") + QByteArray("{\"UID\":\"") + QByteArray::number(i) + "\",\"W\":" + v
            + ",\"LW\":" + v + ",\"D\":" + v + ",\"LT\":" + v + ",\"LD\":" + v + "}";
    }
    list += R"(,{"UID":"missing"}])";
    // "1,5" and "" fail the strict decimal rule on both ways; they are read
    // here by the lenient ones only.
    const QByteArray strictOk = QByteArray(list)
                                    .replace(R"("D":"1,5")", R"("D":null)")
                                    .replace(R"("D":"")", R"("D":null)")
                                    .replace(R"("D":true)", R"("D":null)")
                                    .replace(R"("D":false)", R"("D":null)");
    TableRows want(QStringLiteral("want"), columnNames<JlNumbers>());
    for (const QVariant &element : vx::json::decode(strictOk).toList())
        want.addRecord(JlNumbers::fromMap(element.toMap()));
    const TableRows got = tableRowsFromJson<JlNumbers>(strictOk, "got");

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto db = vx::sqlite::Database::open(dir.filePath("numbers.db"));
    const QString columns = quotedColumns<JlNumbers>();
    for (const char *table : { "want", "got" })
        db->exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(QLatin1String(table), columns));
    ASSERT_EQ(want.store(*db), values.size() + 1);
    ASSERT_EQ(got.store(*db), values.size() + 1);
    const auto wanted = vx::test::storedCells(*db, "want", columnNames<JlNumbers>());
    vx::test::expectSameCells(vx::test::storedCells(*db, "got", columnNames<JlNumbers>()), wanted);
    // A few kinds spelled out: a whole number stays whole, a decimal is real.
    const QStringList names = columnNames<JlNumbers>();
    EXPECT_EQ(vx::test::cellOf(wanted, names, "'0'", "W"), "26");
    EXPECT_EQ(vx::test::cellOf(wanted, names, "'0'", "D"), "26.0");
    EXPECT_EQ(vx::test::cellOf(wanted, names, "'1'", "W"), "NULL");
}

// An escaped surrogate that is not one of a pair is no text: both readers
// refuse it, wherever it stands, read or not; a pair is its character.
TEST(JsonListReader, ALoneSurrogateFailsBothReaders)
{
    json::KeyPlan plan;
    const int slot = plan.add(QStringLiteral("v"));
    for (const char *lone : { R"(\uD800)", R"(\uDBFF)", R"(\uDC00)", R"(\uDFFF)", R"(\uD800\u0041)",
             R"(\uD800x)", R"(\uDC00\uD800)" }) {
        for (const QByteArray &form : { QByteArray(R"([{"v":"%"}])"), QByteArray(R"([{"%":1}])"),
                 QByteArray(R"([{"other":"%"}])"), QByteArray(R"([{"v":[{"k":"a%"}]}])") }) {
            const QByteArray body = QByteArray(form).replace("%", lone);
            SCOPED_TRACE(body.toStdString());
            EXPECT_THROW(
                json::readObjects(body, plan, [](qsizetype, const json::ObjectView &) {}),
                vx::FormatError);
            EXPECT_THROW(vx::json::decode(body), vx::FormatError);
            EXPECT_THROW(json::readValues(body), vx::FormatError);
        }
    }
    const QByteArray pair = R"([{"v":"\uD83D\uDE00"}])";
    QString read;
    json::readObjects(pair, plan,
        [&](qsizetype, const json::ObjectView &o) { read = o.value(slot).toString(); });
    EXPECT_EQ(read, QString::fromUtf8("\xF0\x9F\x98\x80"));
    EXPECT_EQ(vx::json::decode(pair).toList().value(0).toMap().value("v").toString(), read);
}

namespace {

// One key read by three fields (two storing numbers as they are, one through
// its rule) and a case-tolerant one: the reader keeps numbers as read for the
// first two and makes values of them for the others.
struct JlSharedNumber {
    QString uid;
    std::optional<qint64> whole;
    std::optional<double> decimal;
    std::optional<QString> text;
    std::optional<qint64> anyCase;

    static const Fields<JlSharedNumber> &fields()
    {
        using namespace rules;
        static const Fields<JlSharedNumber> f = {
            { "UID", &JlSharedNumber::uid, requiredText },
            { "N", &JlSharedNumber::whole, wholeFromText },
            { "N", &JlSharedNumber::text, convertedText, { .writeKey = "NT" } },
            { "N", &JlSharedNumber::decimal, decimalFromText, { .writeKey = "ND" } },
            { "Kc", &JlSharedNumber::anyCase, lenientInt, { .caseTolerant = true } },
        };
        return f;
    }
    static JlSharedNumber fromMap(const QVariantMap &m) { return readRecord<JlSharedNumber>(m); }
    ColumnMap toMap() const { return writeRecord(*this); }
};

} // namespace

// The rows of numbers kept as read hold what the records read from the same
// reply hold (each value made from the number): a key read by several fields,
// a key repeated with numbers and texts, its marked twin, whole decimals read
// as whole numbers, numbers past a qint64.
TEST(JsonListReader, NumbersKeptAsReadStoreWhatTheirValuesStore)
{
    const QByteArray list = R"([
        {"UID":"a","N":26,"Kc":7},
        {"UID":"b","N":26.0,"KC":7.0},
        {"UID":"c","N":1.5,"kc":"8"},
        {"UID":"d","N":"7.5","N":12,"Kc":1,"kC":2},
        {"UID":"e","N":12,"N":"7.5"},
        {"UID":"f","N":12,"﻿N":13.25},
        {"UID":"g","N":9223372036854775808,"Kc":18446744073709551615},
        {"UID":"h","N":-9223372036854775808,"kC":-0.0},
        {"UID":"i","N":1e300,"Kc":null},
        {"UID":"j","N":0.1234567890123456789012,"N":null},
        {"UID":"k"}
    ])";
    for (const bool wholeDecimals : { false, true }) {
        SCOPED_TRACE(wholeDecimals ? "whole decimals as whole numbers" : "as read");
        ListOptions options;
        if (wholeDecimals)
            options.wholeDecimalKeys = QStringList { "N", "Kc" };
        TableRows want(QStringLiteral("want"), columnNames<JlSharedNumber>());
        for (const JlSharedNumber &r : recordsFromJson<JlSharedNumber>(list, options))
            want.addRecord(r);
        const TableRows got = tableRowsFromJson<JlSharedNumber>(list, "got", options);

        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        auto db = vx::sqlite::Database::open(dir.filePath("numbers.db"));
        const QString columns = quotedColumns<JlSharedNumber>();
        for (const char *table : { "want", "got" })
            db->exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(QLatin1String(table), columns));
        ASSERT_EQ(want.store(*db), 11);
        ASSERT_EQ(got.store(*db), 11);
        const QStringList names = columnNames<JlSharedNumber>();
        const auto wanted = vx::test::storedCells(*db, "want", names);
        vx::test::expectSameCells(vx::test::storedCells(*db, "got", names), wanted);
        EXPECT_EQ(vx::test::cellOf(wanted, names, "'a'", "N"), "26");
        EXPECT_EQ(vx::test::cellOf(wanted, names, "'b'", "N"), wholeDecimals ? "26" : "NULL");
        EXPECT_EQ(vx::test::cellOf(wanted, names, "'d'", "N"), "12");
        EXPECT_EQ(vx::test::cellOf(wanted, names, "'e'", "NT"), "'7.5'");
        EXPECT_EQ(vx::test::cellOf(wanted, names, "'f'", "ND"), "13.25");
        EXPECT_EQ(vx::test::cellOf(wanted, names, "'j'", "ND"), "NULL");
    }
}

// A slot kept as read gives its value by name too (the value of a failing
// row's UID in a step's message), as a text or a number.
TEST(JsonListReader, AValueKeptAsReadIsFoundByItsName)
{
    json::KeyPlan plan;
    plan.keepTextRaw(plan.add(QStringLiteral("UID")));
    plan.keepNumberRaw(plan.add(QStringLiteral("N")));
    QVariantList seen;
    json::readObjects(R"([{"UID":"KH01","N":12},{"UID":7,"N":1.5},{"N":"x"}])", plan,
        [&](qsizetype, const json::ObjectView &o) {
            seen << o.value(QStringLiteral("UID")) << o.value(QStringLiteral("N"));
        });
    EXPECT_EQ(seen,
        (QVariantList { "KH01", qint64(12), qint64(7), 1.5, QVariant(), QStringLiteral("x") }));
    EXPECT_EQ(seen[1].typeId(), QMetaType::LongLong);
    EXPECT_EQ(seen[3].typeId(), QMetaType::Double);
    EXPECT_FALSE(seen[4].isValid());
}

// People count from 1: the second element is "thứ 2", in the streaming reader
// and in the reader of decoded lists alike; the index from 0 stays in the detail.
TEST(JsonListReader, AnElementThatIsNoObjectIsCountedFromOne)
{
    const struct {
        const char *body;
        int shown;
    } cases[] = { { "[5]", 1 }, { "[{},3]", 2 }, { "[{\"a\":1},{},[]]", 3 }, { "[{},{},{},null]", 4 } };
    for (const auto &c : cases) {
        json::KeyPlan plan;
        plan.add("a");
        QString message, detail;
        try {
            json::readObjects(c.body, plan, [](qsizetype, const json::ObjectView &) {});
        } catch (const vx::FormatError &e) {
            message = e.message();
            detail = e.detail();
        }
        EXPECT_EQ(message,
            QStringLiteral("Phần tử thứ %1 của danh sách tải về không phải một bản ghi").arg(c.shown))
            << c.body;
        EXPECT_EQ(detail, QStringLiteral("element %1 (from 0) is not a JSON object").arg(c.shown - 1))
            << c.body;
    }
    const QVariantList decoded { QVariantMap { { "a", 1 } }, QVariant(5) };
    try {
        readDownloaded<QVariantMap>(decoded, +[](const QVariantMap &m) { return m; });
        ADD_FAILURE() << "no failure";
    } catch (const vx::FormatError &e) {
        EXPECT_EQ(e.message(), "Phần tử thứ 2 của danh sách tải về không phải một bản ghi");
    }
}

namespace {

struct JlDateRecord {
    std::optional<DateTime> day;
    DateTime required;
    std::optional<DateTime> lenient;

    static const Fields<JlDateRecord> &fields()
    {
        using namespace rules;
        static const Fields<JlDateRecord> f = {
            { "Ngay", &JlDateRecord::day, date },
            { "Bat", &JlDateRecord::required, requiredDate },
            { "Long", &JlDateRecord::lenient, lenientDate },
        };
        return f;
    }
    static JlDateRecord fromMap(const QVariantMap &m) { return readRecord<JlDateRecord>(m); }
};

// The date texts the rows read without a DateTime where they can: the
// backend's UTC forms, and beside them forms of every other kind.
const char *const kJlDates[] = { "2024-05-30T17:30:00.000Z", "2024-05-30T17:30:00Z",
    "2024-05-30T17:30Z", "2024-05-30 17:30:00.5z", "2024-05-30T17:30:00,123456Z",
    "2024-05-30T17:30:00.1234567Z", "2024-05-30T17:30:00.000001Z", "0001-01-01T00:00:00.000Z",
    "9999-12-31T23:59:59.999Z", "2024-02-29T00:00:00Z", "2024-05-01", "2024-05-01T07:30:00.000",
    "2024-05-30T17:30:00+07:00", "2024-05-30T17:30:00.000 Z", "+2024-05-30T17:30:00Z",
    "20240530T173000Z", "12024-05-30T17:30:00Z" };
// Texts the fast form must leave to the rule, which refuses them.
const char *const kJlBadDates[] = { "2023-02-29T00:00:00Z", "2024-13-01T00:00Z",
    "2024-05-32T00:00Z", "2024-05-01T24:00:00Z", "2024-05-01T23:60Z", "2024-05-01T23:59:60Z",
    "0000-01-01T00:00Z", "2024-05-01T07:30:00.000Zx", "2024-05-01T07:3Z", "2024-05-30T17:30:00.Z",
    "2024-05-30T17:30:00ZZ" };

} // namespace

// The common UTC form is written straight from its bytes, as parseIso and
// toIso write it; every other text is left to the rule.
TEST(JsonListReader, CommonUtcDatesWriteWhatTheRuleWrites)
{
    constexpr size_t kFast = 10; // the first ten of kJlDates
    for (size_t i = 0; i < std::size(kJlDates); ++i) {
        SCOPED_TRACE(kJlDates[i]);
        char out[32];
        const int n = value::commonUtcIsoText(kJlDates[i], out);
        if (i >= kFast) {
            EXPECT_EQ(n, 0);
            continue;
        }
        const auto parsed = value::parseIso(QString::fromUtf8(kJlDates[i]));
        ASSERT_TRUE(parsed);
        ASSERT_GT(n, 0);
        EXPECT_EQ(QString::fromLatin1(out, n), parsed->toIso());
    }
    for (const char *bad : kJlBadDates) {
        SCOPED_TRACE(bad);
        char out[32];
        EXPECT_EQ(value::commonUtcIsoText(bad, out), 0);
        EXPECT_FALSE(value::parseIso(QString::fromUtf8(bad)));
    }
}

// Rows of date fields, read straight from the reply (texts repeated, so that a
// text met before is met again after others), store what the records read
// from the tree store; a date a rule refuses fails the list as fromMap fails.
TEST(JsonListReader, DateRowsEqualThoseOfTheRecords)
{
    QJsonArray array;
    for (int round = 0; round < 3; ++round)
        for (const char *text : kJlDates)
            array.append(QJsonObject { { "Ngay", QString::fromUtf8(text) },
                { "Bat", QString::fromUtf8(round == 1 ? "2024-05-01" : text) },
                { "Long", QString::fromUtf8(text) } });
    array.append(QJsonObject {
        { "Ngay", QJsonValue::Null }, { "Bat", "2024-05-01T00:00:00" }, { "Long", "" } });
    for (const char *bad : kJlBadDates)
        array.append(QJsonObject { { "Ngay", "2024-05-01" }, { "Bat", "2024-05-01" },
            { "Long", QString::fromUtf8(bad) } });
    const QByteArray list = QJsonDocument(array).toJson(QJsonDocument::Compact);

    TableRows want(QStringLiteral("want"), columnNames<JlDateRecord>());
    for (const QVariant &element : vx::json::decode(list).toList())
        want.addRecord(JlDateRecord::fromMap(element.toMap()));
    const TableRows got = tableRowsFromJson<JlDateRecord>(list, "got");
    ASSERT_EQ(got.rowCount(), want.rowCount());

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto db = vx::sqlite::Database::open(dir.filePath("dates.db"));
    const QString columns = quotedColumns<JlDateRecord>();
    for (const char *table : { "want", "got" })
        db->exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(QLatin1String(table), columns));
    want.store(*db);
    got.store(*db);
    const QString select = QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid");
    const QList<QVariantMap> wanted = db->query(select.arg(columns, QStringLiteral("want")));
    const QList<QVariantMap> gotten = db->query(select.arg(columns, QStringLiteral("got")));
    ASSERT_EQ(gotten.size(), wanted.size());
    for (qsizetype i = 0; i < wanted.size(); ++i)
        EXPECT_EQ(gotten[i], wanted[i]) << "row " << i;
    EXPECT_EQ(gotten[0].value("Ngay").toString(), QStringLiteral("2024-05-30T17:30:00.000Z"));
    EXPECT_EQ(gotten[3].value("Ngay").toString(), QStringLiteral("2024-05-30T17:30:00.500Z"));

    for (const char *bad : kJlBadDates) {
        SCOPED_TRACE(bad);
        const QByteArray one = QJsonDocument(QJsonArray { QJsonObject { { "Ngay", "2024-05-01" },
                                                 { "Bat", QString::fromUtf8(bad) } } })
                                   .toJson(QJsonDocument::Compact);
        EXPECT_THROW(
            JlDateRecord::fromMap(vx::json::decode(one).toList()[0].toMap()), vx::FormatError);
        EXPECT_THROW(tableRowsFromJson<JlDateRecord>(one, "got"), vx::FormatError);
    }
}

// The list is cut into elements by its own brackets and commas: texts of every
// length that hold escaped quotes, backslashes, brackets and commas (short
// ones read inline, longer ones past 32 bytes) cut nothing, and a text left
// open fails the list.
TEST(JsonListReader, TextsOfAnyLengthHoldingBracketsAndEscapesCutNothing)
{
    QJsonArray array;
    const QString pieces[] = { "\"", "\\", "\\\"", "{", "}", "[", "]", ",", "x" };
    for (int length = 0; length < 70; ++length)
        for (const QString &piece : pieces) {
            const QString text
                = QString(length, QChar(u'a')) + piece + QString(length % 7, QChar(u'b'));
            array.append(QJsonObject {
                { "v", text }, { "w", QJsonArray { text, QJsonObject { { "k", text } } } } });
            array.append(text); // a text as an element of its own, at the list's depth
        }
    const QByteArray list = QJsonDocument(array).toJson(QJsonDocument::Compact);
    json::KeyPlan plan;
    const int v = plan.add(QStringLiteral("v"));
    const int w = plan.add(QStringLiteral("w"));
    QList<QVariant> objects;
    QList<qsizetype> others;
    const qsizetype count = json::readObjects(
        list, plan,
        [&](qsizetype, const json::ObjectView &o) {
            objects << QVariant(QVariantList { o.value(v), o.value(w) });
        },
        {}, [&](qsizetype i, const QVariant &) { others << i; });
    ASSERT_EQ(count, array.size());
    ASSERT_EQ(objects.size(), array.size() / 2);
    ASSERT_EQ(others.size(), array.size() / 2);
    const QVariantList tree = vx::json::decode(list).toList();
    for (qsizetype i = 0; i < objects.size(); ++i) {
        const QVariantMap want = tree[2 * i].toMap();
        EXPECT_EQ(objects[i].toList()[0], want.value("v")) << i;
        EXPECT_EQ(objects[i].toList()[1], want.value("w")) << i;
        EXPECT_EQ(others[i], 2 * i + 1);
    }
    for (const QByteArray &open :
        { QByteArray(R"([{"v":"abc\"}])"), QByteArray(R"([{"v":"abc\\\"}])"),
            QByteArray(QByteArray(R"([")") + QByteArray(40, 'a') + "\\\"]") }) {
        SCOPED_TRACE(open.constData());
        EXPECT_THROW(json::readObjects(open, plan, [](qsizetype, const json::ObjectView &) {}),
            vx::FormatError);
    }
}
