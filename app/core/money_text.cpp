/*
 * Formats whole and real numbers as text by fixed rules, whatever the user's locale. Money is
 * rounded, grouped and then given its currency sign; the two decimal forms share one fixed-point
 * path and part only at extreme magnitudes.
 */
#include "core/money_text.h"

#include <QLocale>
#include <cmath>

QString vx::groupedNumber(qint64 amount)
{
    const bool negative = amount < 0;
    // Digits of the magnitude without overflowing on the smallest value.
    QString digits = QString::number(amount);
    if (negative)
        digits.remove(0, 1);
    QString grouped;
    grouped.reserve(digits.size() + digits.size() / 3 + 4);
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        // n - i digits are still to come: 1234567 (n = 7) gets dots before i = 1 and i = 4, and i
        // > 0 keeps 123456 from starting with one.
        if (i > 0 && (n - i) % 3 == 0)
            grouped += QLatin1Char('.');
        grouped += digits.at(i);
    }
    return (negative ? QStringLiteral("-") : QString()) + grouped;
}

QString vx::moneyText(qint64 amount)
{
    return groupedNumber(amount) + QChar(0x00A0) + QStringLiteral("đ");
}

QString vx::dongText(std::optional<double> amount)
{
    // Beyond this the rounded value no longer fits a whole number of dong.
    constexpr double Largest = 9.2e18;
    // Must come before std::llround, whose result is unspecified for NaN, infinity or an
    // out-of-range value.
    if (!amount || !std::isfinite(*amount) || std::abs(*amount) > Largest)
        return QStringLiteral("0 đ");
    return moneyText(std::llround(*amount));
}

QString vx::decimalText(double value)
{
    QString text = QLocale::c().toString(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1String("inf")) && !text.contains(QLatin1String("nan")))
        text += QStringLiteral(".0");
    return text;
}

QString vx::shortestDecimalText(double value)
{
    const double magnitude = std::abs(value);
    if (!std::isfinite(value) || (magnitude >= 1e-6 && magnitude < 1e21))
        return decimalText(value);
    // Zero is below 1e-6, so it gets this far; negative zero compares equal and loses its sign.
    if (value == 0)
        return QStringLiteral("0.0");
    const QString text = QLocale::c().toString(value, 'e', QLocale::FloatingPointShortest);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    // Parsing drops zero padding: "1e-07" gives -7 and ends as "1e-7".
    const int exponent = text.mid(e + 1).toInt();
    return text.left(e) + QLatin1Char('e') + (exponent < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        + QString::number(std::abs(exponent));
}
