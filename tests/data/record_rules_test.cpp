/*
 * Checks how the rules turn loosely typed QVariant input into typed fields and back, and which
 * input they refuse. For the table test, run finds a rule by name, then outcome reads the input,
 * writes the value and flattens it to text, so rules of different types share one table. The
 * remaining tests go straight to the date parser, the date writers, a single rule or the error
 * messages, where that flat text would hide the detail under test.
 */
#include <gtest/gtest.h>
#include <limits>

#include "core/errors.h"
#include "data/record_rules.h"
#include "support/record_fixtures.h"

using namespace vx::data;

namespace {

// An invalid QVariant, which is also what QVariantMap::value returns for a missing key. It is kept
// apart from Null because the two carry different types, as the failure details below show with
// null and nullptr_t.
const QVariant Absent;
using vx::test::Null;
// Markers for the two results that have no text form. They must differ from real output, including
// the empty string: a null gives Empty through text but a true "" through filledText.
const char *Fails = "<fails>";
const char *Empty = "<empty>";

// What a rule reads from one input, written as the text form of the result
// (or Empty / Fails), so one table covers every rule.
template<class T>
std::string outcome(const Rule<T> &rule, const QVariant &in)
{
    // Both read and write sit inside the try, so a FormatError from either counts as Fails.
    // Another exception type would end the whole table at that row.
    try {
        T v = rule.read(in, QStringLiteral("K"));
        QVariant written = rule.write(v);
        // Tested before the text is made, so that a written null and a written empty string stay
        // two different results.
        if (value::isNull(written))
            return Empty;
        // The text form keeps whole and decimal numbers apart, so the expected text also pins the
        // type: 5 read by decimalFromText must come out as 5.0, not 5.
        return value::textForm(written).toStdString();
    } catch (const vx::FormatError &) {
        return Fails;
    }
}

struct Case {
    const char *rule;
    QVariant in;
    std::string expected;
};

// Each branch makes its own outcome<T>, with T deduced from the rule, so a rule needs a branch
// here before a row can use it.
std::string run(const char *name, const QVariant &in)
{
    using namespace rules;
    const std::string n = name;
    if (n == "requiredText") return outcome(requiredText, in);
    if (n == "text") return outcome(text, in);
    if (n == "filledStrictText") return outcome(filledStrictText, in);
    if (n == "convertedText") return outcome(convertedText, in);
    if (n == "filledText") return outcome(filledText, in);
    if (n == "wholeFromText") return outcome(wholeFromText, in);
    if (n == "lenientInt") return outcome(lenientInt, in);
    if (n == "strictInt") return outcome(strictInt, in);
    if (n == "exactInt") return outcome(exactInt, in);
    if (n == "decimalFromText") return outcome(decimalFromText, in);
    if (n == "lenientDecimalFromText") return outcome(lenientDecimalFromText, in);
    if (n == "lenientDecimal") return outcome(lenientDecimal, in);
    if (n == "flexibleDecimal") return outcome(flexibleDecimal, in);
    if (n == "strictDecimal") return outcome(strictDecimal, in);
    if (n == "date") return outcome(date, in);
    if (n == "requiredDate") return outcome(requiredDate, in);
    if (n == "lenientDate") return outcome(lenientDate, in);
    if (n == "convertedDate") return outcome(convertedDate, in);
    if (n == "convertedDay") return outcome(convertedDay, in);
    if (n == "flagOne") return outcome(flagOne, in);
    if (n == "flagLoose") return outcome(flagLoose, in);
    // A mistyped name must fail here, since the empty string returned next is a valid expected
    // value: a row such as requiredText with "" would otherwise pass without running a rule.
    // ADD_FAILURE does not stop the test, so later rows still run.
    ADD_FAILURE() << "unknown rule " << n;
    return {};
}

QVariant i(qlonglong n) { return QVariant(n); }
QVariant d(double x) { return QVariant(x); }
QVariant s(const char *t) { return QVariant(QString::fromUtf8(t)); }

} // namespace

TEST(RecordRules, Table)
{
    // One input under several rules shows where they part: the text abc is Empty for wholeFromText
    // but Fails for decimalFromText. strictInt cuts towards zero, so -12.9 gives -12. Fractions of
    // a second are cut after six digits, not rounded: .1234567 becomes .123456. An offset is taken
    // off to reach UTC: 07:30:15+07:00 gives 00:30:15Z, and 00:30:15-0130 gives 02:00:15Z.
    // convertedDay keeps the UTC day of 2024-05-01T23:00:00Z rather than moving it to local time.
    const std::vector<Case> cases = {
        // text
        {"requiredText", s("Hà Nội"), "Hà Nội"},
        {"requiredText", s(""), ""},
        {"requiredText", Absent, Fails},
        {"requiredText", Null, Fails},
        {"requiredText", i(12), Fails},
        {"text", s("a"), "a"},
        {"text", Absent, Empty},
        {"text", Null, Empty},
        {"text", i(12), Fails},
        {"text", QVariant(true), Fails},
        {"filledStrictText", Null, ""},
        {"filledStrictText", d(1.5), Fails},
        {"convertedText", i(12), "12"},
        {"convertedText", d(12.0), "12.0"},
        {"convertedText", d(5.0), "5.0"},
        {"convertedText", d(0.1), "0.1"},
        {"convertedText", d(1e21), "1e+21"},
        {"convertedText", d(1.5e-7), "1.5e-7"},
        {"convertedText", d(123456.789), "123456.789"},
        {"convertedText", d(-2.5), "-2.5"},
        {"convertedText", QVariant(true), "true"},
        {"convertedText", Null, Empty},
        {"filledText", Null, ""},
        {"filledText", i(3), "3"},
        // whole numbers
        {"wholeFromText", i(12), "12"},
        {"wholeFromText", s("12"), "12"},
        {"wholeFromText", s(" -7 "), "-7"},
        {"wholeFromText", s("+7"), "7"},
        {"wholeFromText", d(12.0), Empty},
        {"wholeFromText", d(12.5), Empty},
        {"wholeFromText", s("12.0"), Empty},
        {"wholeFromText", s("1.000"), Empty},
        {"wholeFromText", s(""), Empty},
        {"wholeFromText", s("abc"), Empty},
        {"wholeFromText", QVariant(true), Empty},
        {"wholeFromText", s("99999999999999999999"), Empty},
        {"lenientInt", i(5), "5"},
        {"lenientInt", s("5"), "5"},
        {"lenientInt", s("12.5"), Empty},
        {"lenientInt", d(12.0), Empty},
        {"strictInt", d(-12.9), "-12"},
        {"strictInt", i(40), "40"},
        {"strictInt", s("40"), Fails},
        {"strictInt", Null, Empty},
        {"exactInt", i(3), "3"},
        {"exactInt", d(3.0), Fails},
        // decimals
        {"decimalFromText", s("5.5"), "5.5"},
        {"decimalFromText", s(" 5 "), "5.0"},
        {"decimalFromText", i(5), "5.0"},
        {"decimalFromText", d(12.0), "12.0"},
        {"decimalFromText", s("1e3"), "1000.0"},
        {"decimalFromText", s(""), Fails},
        {"decimalFromText", s("abc"), Fails},
        {"decimalFromText", s("1,5"), Fails},
        {"decimalFromText", s("inf"), Fails},
        // Not numbers, whichever rule reads them: none may reach a workbook.
        {"decimalFromText", s("NaN"), Fails},
        {"decimalFromText", s("Infinity"), Fails},
        {"decimalFromText", s("-Infinity"), Fails},
        {"decimalFromText", s("1e999"), Fails},
        {"decimalFromText", d(std::numeric_limits<double>::quiet_NaN()), Fails},
        {"lenientDecimalFromText", s("NaN"), Empty},
        {"lenientDecimalFromText", s("+Infinity"), Empty},
        {"lenientDecimal", s("NaN"), Empty},
        {"lenientDecimal", s("Infinity"), Empty},
        {"lenientDecimal", d(std::numeric_limits<double>::infinity()), Empty},
        {"flexibleDecimal", s("NaN"), Fails},
        {"flexibleDecimal", s("-Infinity"), Fails},
        {"strictDecimal", d(std::numeric_limits<double>::quiet_NaN()), Fails},
        {"strictInt", d(1e300), Fails},
        {"decimalFromText", Absent, Empty},
        {"lenientDecimalFromText", s(""), Empty},
        {"lenientDecimalFromText", s("2.25"), "2.25"},
        {"lenientDecimal", i(4), "4.0"},
        {"lenientDecimal", s("x"), Empty},
        {"lenientDecimal", QVariant(true), Empty},
        {"flexibleDecimal", i(8), "8.0"},
        {"flexibleDecimal", s("8.5"), "8.5"},
        {"flexibleDecimal", s("x"), Fails},
        {"flexibleDecimal", QVariant(true), Empty},
        {"strictDecimal", i(8), "8.0"},
        {"strictDecimal", s("8"), Fails},
        // dates: written with milliseconds, microseconds when present, Z for UTC
        {"date", s("2024-05-01"), "2024-05-01T00:00:00.000"},
        {"date", s("2024-05-01 07:30:15"), "2024-05-01T07:30:15.000"},
        {"date", s("2024-05-01T07:30"), "2024-05-01T07:30:00.000"},
        {"date", s("2024-05-01T07:30:15.5"), "2024-05-01T07:30:15.500"},
        {"date", s("2024-05-01T07:30:15.123456"), "2024-05-01T07:30:15.123456"},
        {"date", s("2024-05-01T07:30:15.1234567"), "2024-05-01T07:30:15.123456"},
        {"date", s("2024-05-01T07:30:15.000100"), "2024-05-01T07:30:15.000100"},
        {"date", s("2024-05-01T07:30:15Z"), "2024-05-01T07:30:15.000Z"},
        {"date", s("2024-05-01T07:30:15+07:00"), "2024-05-01T00:30:15.000Z"},
        {"date", s("2024-05-01T00:30:15-0130"), "2024-05-01T02:00:15.000Z"},
        {"date", s("20240501"), "2024-05-01T00:00:00.000"},
        {"date", s("2024-05-01T07:30:15,25z"), "2024-05-01T07:30:15.250Z"},
        {"date", s("2024-05-01T07:30Z"), "2024-05-01T07:30:00.000Z"},
        {"date", s("2024-05-01T07:30 Z"), "2024-05-01T07:30:00.000Z"},
        {"date", s("0999-12-31 23:59:59"), "0999-12-31T23:59:59.000"},
        {"date", s("2024-05-01Z"), Fails},
        {"date", s("2024-05-01T07:3"), Fails},
        {"date", s("2024-05-01T07:30:15."), Fails},
        {"date", s("2024-05-01T07:30:15.5x"), Fails},
        {"date", s("2024-05-01T24:00"), Fails},
        {"date", s("01/05/2024"), Fails},
        {"date", s("2024-02-30"), Fails},
        {"date", s("2024-05-01T25:00"), Fails},
        {"date", s(""), Fails},
        {"date", i(45292), Fails},
        {"date", Null, Empty},
        {"requiredDate", Null, Fails},
        {"requiredDate", s("2024-05-01"), "2024-05-01T00:00:00.000"},
        {"lenientDate", s(""), Empty},
        {"lenientDate", s("junk"), Empty},
        {"lenientDate", i(5), Fails},
        {"lenientDate", s("2024-05-01"), "2024-05-01T00:00:00.000"},
        {"convertedDate", i(5), Empty},
        {"convertedDate", s("2024-05-01 08:00:00"), "2024-05-01T08:00:00.000"},
        {"convertedDay", s("2024-05-01 08:00:00"), "2024-05-01"},
        {"convertedDay", s("2024-05-01T23:00:00Z"), "2024-05-01"},
        {"convertedDay", s("nope"), Empty},
        {"convertedDay", s("0999-01-02 08:00"), "0999-01-02"},
        // flags
        {"flagOne", i(1), "1"},
        {"flagOne", d(1.0), "1"},
        {"flagOne", s("1"), "0"},
        {"flagOne", QVariant(true), "0"},
        {"flagOne", Null, "0"},
        {"flagLoose", s("1"), "true"},
        {"flagLoose", s("true"), "true"},
        {"flagLoose", s("TRUE"), "false"},
        {"flagLoose", QVariant(true), "true"},
        {"flagLoose", i(1), "true"},
        {"flagLoose", i(0), "false"},
        {"flagLoose", Absent, "false"},
    };
    // EXPECT_EQ carries on after a mismatch, so one run reports each failing row. The message
    // names the rule and input because the rows share one source line.
    for (const Case &c : cases)
        EXPECT_EQ(run(c.rule, c.in), c.expected)
            << c.rule << "(" << value::textForm(c.in).toStdString() << ")";
}

TEST(RecordRules, DateTimeKindsSurviveParsing)
{
    const auto local = value::parseIso(u"2024-05-01T07:30:00");
    ASSERT_TRUE(local);
    EXPECT_FALSE(local->isUtc());
    // The expected value is built in local time too, so the check does not depend on the time zone
    // of the machine.
    EXPECT_EQ(local->at, QDateTime(QDate(2024, 5, 1), QTime(7, 30), Qt::LocalTime));
    // A space instead of T and a lower-case z are both accepted, and the z alone makes the value
    // UTC.
    const auto utc = value::parseIso(u"2024-05-01 07:30:00z");
    ASSERT_TRUE(utc);
    EXPECT_TRUE(utc->isUtc());
}

// An accepted date with an offset is stored as UTC text, which must read
// back as the same moment; one that would not is refused when read.
TEST(RecordRules, DatesWithOffsetsReadBackOrAreRefused)
{
    // Some accepted rows cross a boundary: 07:30 at -23:59 is 31:29, so 07:29 on the next day;
    // midnight on 0001-01-01 at +01:00 falls in year -1, as Qt has no year 0. The refused rows
    // have an offset of 24 hours or more, or a moment whose year needs more than six digits:
    // 999999-12-31T23:00 at -01:00 is the start of year 1000000.
    const struct {
        const char16_t *text;
        const char *utc; // nullptr: refused
    } cases[] = {
        { u"2024-05-01T07:30:00+07:00", "2024-05-01T00:30:00.000Z" },
        { u"2024-05-01T07:30:00-23:59", "2024-05-02T07:29:00.000Z" },
        { u"0001-01-01T00:00:00+01:00", "-0001-12-31T23:00:00.000Z" },
        { u"9999-12-31T23:00:00-05:00", "10000-01-01T04:00:00.000Z" },
        { u"999999-12-31T12:00:00+10:00", "999999-12-31T02:00:00.000Z" },
        { u"2024-05-01T07:30:00+24:00", nullptr },
        { u"2024-05-01T07:30:00+99:00", nullptr },
        { u"2024-05-01T07:30:00-99:59", nullptr },
        { u"999999-12-31T23:00:00-01:00", nullptr },
        { u"-999999-01-01T00:00:00+01:00", nullptr },
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        const auto read = value::parseIso(text);
        if (!c.utc) {
            // The message is evaluated only when the check fails, and then read does hold a value,
            // so it cannot touch an empty optional.
            EXPECT_FALSE(read) << read->toIso().toStdString();
            continue;
        }
        ASSERT_TRUE(read);
        EXPECT_EQ(read->toIso(), QLatin1String(c.utc));
        // Two optionals are compared, so this also fails when the written text is refused on the
        // way back, and not only when it gives another moment.
        EXPECT_EQ(value::parseIso(read->toIso()), read);
    }
}

TEST(RecordRules, DateTextsPadEveryPartAtTheEdgesOfTheirRanges)
{
    using vx::data::DateTime;
    // The last argument counts microseconds beyond the milliseconds of the QTime. It is padded to
    // three digits of its own: 999 ms and 7 give .999007, where an unpadded 7 would read as .9997.
    // When it is left out, only the milliseconds are written, as in .000. Years are padded to four
    // digits, so year 1 gives 0001.
    const struct {
        DateTime at;
        const char *iso;
        const char *day;
    } cases[] = {
        { DateTime::local(QDate(1, 1, 1), QTime(0, 0)), "0001-01-01T00:00:00.000", "0001-01-01" },
        { DateTime::utc(QDate(999, 12, 31), QTime(23, 59, 59, 999), 7),
            "0999-12-31T23:59:59.999007Z", "0999-12-31" },
        { DateTime::local(QDate(9999, 12, 31), QTime(1, 2, 3, 40), 999),
            "9999-12-31T01:02:03.040999", "9999-12-31" },
        { DateTime::utc(QDate(2024, 2, 9), QTime(9, 5, 7, 1), 10), "2024-02-09T09:05:07.001010Z",
            "2024-02-09" },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.at.toIso(), QLatin1String(c.iso));
        EXPECT_EQ(c.at.toDay(), QLatin1String(c.day));
    }
    EXPECT_EQ(DateTime {}.toIso(), QString());
}

// --- added for the catalogue records

TEST(RecordRules, OptionalFlagLooseReadsAsFlagLooseAndWritesEmptyAsFalse)
{
    const auto &r = rules::optionalFlagLoose;
    // Being nonzero is not enough: 2 reads as false while 1 reads as true. The text true is
    // matched with its letter case, so TRUE reads as false.
    const struct {
        QVariant in;
        bool expected;
    } cases[] = {
        {qlonglong(1), true}, {1.0, true},      {QString("1"), true},   {QVariant(true), true},
        {QString("true"), true}, {qlonglong(0), false}, {qlonglong(2), false}, {QString("TRUE"), false},
        {Null, false},        {Absent, false},
    };
    for (const auto &c : cases) {
        const std::optional<bool> v = r.read(c.in, "K");
        // Holds for Null and Absent as well: missing input gives a filled optional with false, not
        // an empty one.
        ASSERT_TRUE(v.has_value()) << value::textForm(c.in).toStdString();
        EXPECT_EQ(*v, c.expected) << value::textForm(c.in).toStdString();
        EXPECT_EQ(r.write(v), QVariant(c.expected));
    }
    EXPECT_EQ(r.write(std::nullopt), QVariant(false));
    // The type is checked on its own because QVariant equality converts between numeric types,
    // bool included, so an integer 0 would have passed the line above.
    EXPECT_EQ(r.write(std::nullopt).metaType().id(), QMetaType::Bool);
}

TEST(RecordRules, FailuresNameTheKeyAndTheExpectedKindInVietnamese)
{
    // What the user reads names kinds in words; the toolkit's type names stay
    // in the detail, for the log.
    const auto failure = [](auto &&read) -> std::pair<QString, QString> {
        try {
            read();
        } catch (const vx::FormatError &e) {
            return { e.message(), e.detail() };
        }
        // Reached when the read succeeds. The text matches no expected message, so a rule that
        // wrongly accepts its input fails the row.
        return { QStringLiteral("<no failure>"), QString() };
    };
    // The reads run while this array is being built, so an exception other than FormatError would
    // stop the test with no row compared. Null and Absent give the user the same words. 1e300 is a
    // number, but far above the qint64 limit of about 9.2e18, so strictInt names the range as the
    // cause.
    const struct {
        std::pair<QString, QString> got;
        QString message;
        QString typeName;
    } cases[] = {
        { failure([] { rules::requiredText.read(i(12), "TenDA"); }),
            "Trường 'TenDA': cần chữ, nhận số nguyên (12)", "qlonglong" },
        { failure([] { rules::exactInt.read(d(1.5), "SoLuong"); }),
            "Trường 'SoLuong': cần số nguyên, nhận số thập phân (1.5)", "double" },
        { failure([] { rules::decimalFromText.read(s("hai"), "Luong"); }),
            "Trường 'Luong': cần số thập phân, nhận chữ (hai)", "QString" },
        { failure([] { rules::date.read(s("ngày 2"), "Ngay"); }),
            "Trường 'Ngay': cần ngày dạng năm-tháng-ngày, nhận chữ (ngày 2)", "QString" },
        { failure([] { rules::requiredDate.read(i(5), "Ngay"); }),
            "Trường 'Ngay': cần ngày dạng chữ, nhận số nguyên (5)", "qlonglong" },
        { failure([] { rules::requiredText.read(Null, "soPhieu"); }),
            "Trường 'soPhieu': cần chữ, nhận giá trị trống", "nullptr_t" },
        { failure([] { rules::requiredText.read(Absent, "soPhieu"); }),
            "Trường 'soPhieu': cần chữ, nhận giá trị trống", "null" },
        { failure([] { rules::text.read(QVariant(true), "Ten"); }),
            "Trường 'Ten': cần chữ, nhận giá trị đúng/sai (true)", "bool" },
        { failure([] { rules::text.read(QVariantList { i(1), i(2) }, "Ten"); }),
            "Trường 'Ten': cần chữ, nhận danh sách ([1, 2])", "QVariantList" },
        { failure([] { rules::text.read(QVariantMap { { "a", i(1) } }, "Ten"); }),
            "Trường 'Ten': cần chữ, nhận đối tượng ({a: 1})", "QVariantMap" },
        { failure([] { rules::strictDecimal.read(s("7"), "Gia"); }),
            "Trường 'Gia': cần số, nhận chữ (7)", "QString" },
        { failure([] { rules::strictInt.read(d(1e300), "SoLuong"); }),
            "Trường 'SoLuong': cần số nguyên trong phạm vi lưu được, nhận số thập phân (1e+300)",
            "double" },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.got.first.toStdString(), c.message.toStdString());
        EXPECT_TRUE(c.got.second.contains(c.typeName)) << c.got.second.toStdString();
    }
}
