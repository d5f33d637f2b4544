#include "core/number_text.h"

#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace vx::numtext {

namespace {

// 2^63: the first double past the 64-bit range (its negative is the last
// double inside it).
constexpr double kPast64Bits = 9223372036854775808.0;

// Whole tenths (below 2^53) as a text with the point before the last digit.
QString tenthsText(double tenths)
{
    char buffer[400];
    const auto result = std::to_chars(
        buffer, buffer + sizeof buffer, std::abs(tenths), std::chars_format::fixed, 0);
    QString digits = QString::fromLatin1(buffer, result.ptr - buffer);
    if (digits.size() < 2)
        digits.prepend(QLatin1Char('0'));
    digits.insert(digits.size() - 1, QLatin1Char('.'));
    return tenths < 0 ? QLatin1Char('-') + digits : digits;
}

} // namespace

qint64 roundHalfAwayFromZero(double value)
{
    if (std::isnan(value))
        return 0;
    const double rounded = std::round(value);
    if (rounded >= kPast64Bits)
        return std::numeric_limits<qint64>::max();
    if (rounded < -kPast64Bits)
        return std::numeric_limits<qint64>::min();
    return qint64(rounded);
}

std::optional<qint64> truncatedWhole(double value)
{
    const double whole = std::trunc(value);
    // NaN fails both comparisons.
    if (!(whole >= -kPast64Bits && whole < kPast64Bits))
        return std::nullopt;
    return qint64(whole);
}

QString wholePartText(double value)
{
    const double whole = std::trunc(value);
    if (!std::isfinite(whole) || whole == 0)
        return QStringLiteral("0");
    return fixedDecimalText(whole, 0);
}

QString oneDecimalText(double value)
{
    // From 9 * 10^14 on the tenths pass 2^53 and are no longer exact: the
    // value's own digits, rounded once, are then the honest text.
    if (!std::isfinite(value) || std::abs(value) >= 9e14)
        return fixedDecimalText(value, 1);
    // Tenths as a whole number first: 1.75 * 10 is exactly 17.5, and a
    // value a hair under a half (1.15 is 1.149999...) still rounds as written.
    const double tenths = value * 10.0;
    double rounded = std::round(tenths);
    const double frac = std::abs(tenths - std::trunc(tenths));
    if (std::abs(frac - 0.5) < 1e-9)
        rounded = std::trunc(tenths) + (tenths < 0 ? -1.0 : 1.0);
    return tenthsText(rounded); // -0.04 gives "0.0": -0 is not below 0
}

QString fixedDecimalText(double value, int decimals)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    decimals = std::clamp(decimals, 0, 20);
    // An exact half at this many decimals is an odd multiple of 2^-(decimals+1);
    // moving it one step outwards makes the correctly rounded text go away
    // from zero instead of to the even digit.
    const double scaled = std::ldexp(value, decimals + 1);
    if (std::isfinite(scaled) && scaled == std::trunc(scaled)
        && std::fmod(std::abs(scaled), 2.0) == 1.0)
        value = std::nextafter(value,
            value > 0 ? std::numeric_limits<double>::infinity()
                      : -std::numeric_limits<double>::infinity());
    char buffer[400];
    const auto result
        = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

std::optional<double> parseDecimal(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    for (QChar c : t)
        if (!(c.isDigit() || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E'))
            return std::nullopt;
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v) || std::abs(v) > kLargestNumber)
        return std::nullopt;
    return v;
}

std::optional<qint64> parseWholeNumber(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    for (int i = 0; i < t.size(); ++i)
        if (!(t[i].isDigit() && t[i].unicode() < 128)
            && !(i == 0 && (t[i] == u'-' || t[i] == u'+')))
            return std::nullopt;
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    if (!ok || v > qint64(kLargestNumber) || v < -qint64(kLargestNumber))
        return std::nullopt;
    return v;
}

namespace {

bool numtextIsAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

QString keepDigits(const QString &text)
{
    QString out;
    for (QChar c : text)
        if (numtextIsAsciiDigit(c))
            out += c;
    return out;
}

QString keepDigitsAndPoints(const QString &text)
{
    QString out;
    for (QChar c : text) {
        if (numtextIsAsciiDigit(c) || c == u'.')
            out += c;
        else if (c == u',')
            out += u'.';
    }
    return out;
}

QString keepDigitsAndFirstPoint(const QString &text)
{
    QString out;
    bool point = false;
    for (QChar c : keepDigitsAndPoints(text)) {
        if (c == u'.') {
            if (point)
                continue;
            point = true;
        }
        out += c;
    }
    return out;
}

} // namespace vx::numtext
