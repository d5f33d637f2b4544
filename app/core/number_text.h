#pragma once

#include <QString>
#include <optional>

// Number texts of the time sheets and the pay figures built on them: the
// backend and the stored rows keep numbers as texts, rounded halves away
// from zero (not to even, as printf and QString::number do).
namespace vx::numtext {

// 2.5 -> 3, -2.5 -> -3, 7.49 -> 7.
qint64 roundHalfAwayFromZero(double value);

// Exactly one digit after the point, a final 5 rounded up (away from zero):
// 1.75 -> "1.8", 1.25 -> "1.3", 2 -> "2.0".
QString oneDecimalText(double value);

// Exactly `decimals` digits after the point, rounded from the value's exact
// binary form with an exact half going away from zero: 2.25 -> "2.3" (printf
// gives "2.2"), but 1.15, really 1.1499..., -> "1.1"; 4.5 with none -> "5";
// -0.04 -> "-0.0". NaN and the infinities give "NaN", "Infinity", "-Infinity".
QString fixedDecimalText(double value, int decimals);

// A decimal number as the user or the backend wrote it ("8", "07.50",
// "-1.5", "1e2"); leading and trailing blanks are allowed. Nothing for an
// empty text, any other character, or a value that is not finite.
std::optional<double> parseDecimal(const QString &text);

// A whole number ("007" -> 7, "-3"); a fraction or any other character gives nothing.
std::optional<qint64> parseWholeNumber(const QString &text);

// Input filters of the number fields. A typed "," counts as "." in the
// decimal forms: users of the Vietnamese locale write 1,5 for 1.5.
QString keepDigits(const QString &text);
// Digits and every point: "1,5" -> "1.5", "1.2.5" -> "1.2.5".
QString keepDigitsAndPoints(const QString &text);
// Digits and the first point only: "1.2.5" -> "1.25".
QString keepDigitsAndFirstPoint(const QString &text);

} // namespace vx::numtext
