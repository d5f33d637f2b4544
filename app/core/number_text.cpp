#include "core/number_text.h"

#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace vx::numtext {

namespace {

// 2^63: the first double past the 64-bit range (its negative is the last
// double inside it).
constexpr double kPast64Bits = 9223372036854775808.0;

// `text` ("-12.345": a sign, digits, at most one point) cut to `decimals`
// digits after the point, going away from zero when the first digit dropped
// is 5 or more: decimal rounding done on the digits themselves, so exact
// however large the number.
QString roundedDigits(std::string_view text, int decimals)
{
    const bool negative = !text.empty() && text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    const size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction
        = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    std::string digits(whole);
    digits.append(fraction.substr(0, size_t(decimals)));
    digits.append(size_t(decimals) - std::min(fraction.size(), size_t(decimals)), '0');
    if (fraction.size() > size_t(decimals) && fraction[size_t(decimals)] >= '5') {
        size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9')
            digits[--i] = '0';
        if (i == 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[i - 1];
    }
    if (decimals > 0)
        digits.insert(digits.size() - size_t(decimals), 1, '.');
    if (negative)
        digits.insert(digits.begin(), '-');
    return QString::fromLatin1(digits.data(), qsizetype(digits.size()));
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
    // From 9 * 10^14 on a double holds no more than a digit or so after the
    // point: the value's own digits, rounded once, are then the honest text.
    if (!std::isfinite(value) || std::abs(value) >= 9e14)
        return fixedDecimalText(value, 1);
    // The shortest digits that read back as the value, as it was written:
    // 1.15 (really 1.149999...) is "1.15" and rounds up.
    char buffer[400];
    const auto result
        = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    const QString text = roundedDigits(std::string_view(buffer, size_t(result.ptr - buffer)), 1);
    return text == u"-0.0" ? QStringLiteral("0.0") : text; // -0.04 gives "0.0"
}

QString fixedDecimalText(double value, int decimals)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    decimals = std::clamp(decimals, 0, 20);
    char buffer[400];
    // An exact half at this many decimals is an odd multiple of 2^-(decimals+1):
    // one more decimal writes it exactly, ending in 5, and the digits round
    // it away from zero (to_chars alone would go to the even digit).
    const double scaled = std::ldexp(value, decimals + 1);
    if (std::isfinite(scaled) && scaled == std::trunc(scaled)
        && std::fmod(std::abs(scaled), 2.0) == 1.0) {
        const auto result = std::to_chars(
            buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals + 1);
        return roundedDigits(std::string_view(buffer, size_t(result.ptr - buffer)), decimals);
    }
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
