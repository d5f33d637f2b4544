// The small readers and number texts the trend figures rest on.
#include <limits>

#include "core/money_text.h"
#include "core/number_text.h"
#include "trends_fixture.h"

using namespace vx::test::trends;
using tr::TrendEngine;

TEST(TrendHelpers, FixedDecimalsRoundExactHalvesAwayFromZero)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        int decimals;
        const char *expected;
    } cases[] = {
        { 2.25, 1, "2.3" }, // printf: "2.2"
        { -2.25, 1, "-2.3" },
        { 0.75, 1, "0.8" },
        { 1.15, 1, "1.1" }, // really 1.149999...: no half
        { 1.35, 1, "1.4" }, // really 1.350000...01
        { 40.625, 1, "40.6" },
        { 7, 1, "7.0" },
        { 0, 1, "0.0" },
        { -0.04, 1, "-0.0" },
        { 4.5, 0, "5" },
        { 2.5, 0, "3" },
        { -2.5, 0, "-3" },
        { 20, 0, "20" },
        { 123456789.25, 1, "123456789.3" },
        { 0.125, 2, "0.13" },
        { 99.5, 0, "100" },
        { -9.5, 0, "-10" },
        // Halves where one step to the next double is more than the last digit.
        { 70368744177664.125, 2, "70368744177664.13" },
        { -70368744177664.125, 2, "-70368744177664.13" },
        { 900709962737049.625, 2, "900709962737049.63" },
        { 4503599627370495.5, 0, "4503599627370496" },
        { 9.995, 2, "9.99" }, // really 9.99499999...
        { std::numeric_limits<double>::quiet_NaN(), 1, "NaN" },
        { inf, 1, "Infinity" },
        { -inf, 0, "-Infinity" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(vx::numtext::fixedDecimalText(c.value, c.decimals), c.expected)
            << c.value << " with " << c.decimals;
}

// A whole number still gets ".0", so 75 reads "75.0". The sum 0.1 + 0.2 is a different double from
// 0.3 and needs all seventeen digits to be read back as the same value.
TEST(TrendHelpers, ShortestDecimalKeepsOneFractionDigit)
{
    const struct {
        double value;
        const char *expected;
    } cases[] = { { 7.2, "7.2" }, { 0, "0.0" }, { -5.8, "-5.8" }, { 75, "75.0" },
        { 0.1 + 0.2, "0.30000000000000004" } };
    for (const auto &c : cases)
        EXPECT_EQ(vx::decimalText(c.value), c.expected);
}

TEST(TrendHelpers, DoubleValueOfAStoredValue)
{
    // The label names the failing row. A shift by 40 goes past 32 bits, so a path through int
    // would lose the value, while a double holds it exactly. The bool row must give 0, although
    // QVariant's own conversion turns true into 1.
    const struct {
        const char *label;
        QVariant value;
        double expected;
    } cases[] = {
        { "missing", QVariant(), 0 },
        { "null text", QVariant(QMetaType::fromType<QString>()), 0 },
        { "int", 7, 7 },
        { "long long", qlonglong(1) << 40, double(qlonglong(1) << 40) },
        { "real", 2.5, 2.5 },
        { "text", "3.5", 3.5 },
        { "text with blanks", " 4 ", 4 },
        { "exponent", "1e2", 100 },
        { "not a number", "abc", 0 },
        { "empty text", "", 0 },
        { "bool", true, 0 },
        // Texts that are no numbers, though a lenient reader takes them.
        { "NaN", "NaN", 0 },
        { "Infinity", "Infinity", 0 },
        { "inf", "-inf", 0 },
    };
    for (const auto &c : cases)
        EXPECT_EQ(TrendEngine::_getDoubleValue(c.value), c.expected) << c.label;
}

TEST(TrendHelpers, LineTimeReadsIsoDatesAndTimes)
{
    // The tests run at UTC+7: a zone-less value is local, the rest UTC.
    const struct {
        // A readable row fills exactly one of the two days, and a row with neither must be
        // refused. In the first row 01:00 at +07:00 is 18:00 UTC on the day before, which is 29
        // February in a leap year.
        const char *text;
        std::optional<QDate> utcDay; // the date of a UTC value
        std::optional<QDate> localDay; // the date of a zone-less value
    } cases[] = {
        { "2024-03-01T01:00:00+07:00", QDate(2024, 2, 29), {} },
        { "2024-01-31T20:00:00Z", QDate(2024, 1, 31), {} },
        { "2024-01-31T20:00:00.250-0130", QDate(2024, 1, 31), {} },
        { "2024-02-29 08:00:00", {}, QDate(2024, 2, 29) },
        { "2024-02-29T08:00:00.123456", {}, QDate(2024, 2, 29) },
        { "2024-05-02", {}, QDate(2024, 5, 2) },
        { "", {}, {} },
        { "2024-02-30", {}, {} },
        { "2024-13-01", {}, {} },
        { "15/06/2024", {}, {} },
        { "2024-05-02 later", {}, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto at = TrendEngine::_parseLineTime(QString(c.text));
        // This ends the whole test on a mismatch, so later rows are not tried. It also guards the
        // choice of day below, where one of the two must be set.
        ASSERT_EQ(at.has_value(), c.utcDay.has_value() || c.localDay.has_value());
        if (!at)
            continue;
        EXPECT_EQ(at->timeSpec() == Qt::UTC, c.utcDay.has_value());
        EXPECT_EQ(at->date(), c.utcDay ? *c.utcDay : *c.localDay);
    }
    // The table holds only texts, so the missing value is tried apart from it.
    EXPECT_FALSE(TrendEngine::_parseLineTime(QVariant()).has_value());
}
