/*
 * Runs vx::dongText over a table of amounts and compares each result with its exact text,
 * including which kind of space stands before the đ.
 */
#include <gtest/gtest.h>

#include <limits>

#include "core/money_text.h"

namespace {

QString withNoBreak(const char *digits) { return QString::fromUtf8(digits) + QChar(0x00A0) + QStringLiteral("đ"); }

} // namespace

TEST(DongText, RoundsToWholeDongWithANoBreakSpaceAndAPlainSpaceForNoAmount)
{
    const struct {
        std::optional<double> amount;
        QString text;
    } cases[] = {
        {1234567.0, withNoBreak("1.234.567")},
        {0.0, withNoBreak("0")},
        {999.5, withNoBreak("1.000")},
        {-999.5, withNoBreak("-1.000")},
        {1499.49, withNoBreak("1.499")},
        {-2000.0, withNoBreak("-2.000")},
        {2.5e9, withNoBreak("2.500.000.000")},
        {std::nullopt, QStringLiteral("0 đ")},
        {std::numeric_limits<double>::quiet_NaN(), QStringLiteral("0 đ")},
    };
    // The -1.0 only labels a failure for nullopt, since an empty optional must not be
    // dereferenced; NaN is a present value.
    for (const auto &c : cases)
        EXPECT_EQ(vx::dongText(c.amount), c.text) << (c.amount ? *c.amount : -1.0);
}
