#pragma once

#include <QString>
#include <optional>

// Number texts of the time sheets and the pay figures built on them: the
// backend and the stored rows keep numbers as texts, rounded halves away
// from zero (not to even, as printf and QString::number do).
namespace vx::numtext {

// The largest magnitude a number typed or sent to us may have:
// 9007199254740991, the last whole number a double holds exactly. Past it
// "9007199254740993" would be stored as another number, and any whole
// number made from a double of this size fits 64 bits.
inline constexpr double kLargestNumber = 9007199254740991.0;

// 2.5 -> 3, -2.5 -> -3, 7.49 -> 7. A value past the 64-bit range gives the
// nearest end of it, NaN gives 0: numbers from outside are parsed first
// (parseDecimal), which refuses those.
qint64 roundHalfAwayFromZero(double value);

// `value` cut toward zero when that whole number fits 64 bits (7.9 -> 7,
// -7.9 -> -7); nothing for NaN, the infinities and anything past 2^63.
std::optional<qint64> truncatedWhole(double value);

// The whole part of `value` in digits, however large: "12" for 12.9, "-3"
// for -3.7, "0" for -0.4, every digit of 1e300. NaN and the infinities give
// "0". For counts from outside that are shown, never wrapped.
QString wholePartText(double value);

// Exactly one digit after the point, a final 5 rounded up (away from zero)
// in the shortest digits that read back as the value, as it was written:
// 1.75 -> "1.8", 1.25 -> "1.3", 1.15 -> "1.2", 2 -> "2.0", exact at every
// magnitude; from 9e14 on, the value's own binary digits as fixedDecimalText
// gives them. NaN and the infinities give "NaN", "Infinity", "-Infinity".
QString oneDecimalText(double value);

// Exactly `decimals` digits after the point, rounded from the value's exact
// binary form with an exact half going away from zero: 2.25 -> "2.3" (printf
// gives "2.2"), but 1.15, really 1.1499..., -> "1.1"; 4.5 with none -> "5";
// -0.04 -> "-0.0", exact at every magnitude. NaN and the infinities give
// "NaN", "Infinity", "-Infinity".
QString fixedDecimalText(double value, int decimals);

// A decimal number as the user or the backend wrote it ("8", "07.50",
// "-1.5", "1e2"); leading and trailing blanks are allowed. Nothing for an
// empty text, any other character, or a value past kLargestNumber either
// way ("99999999999999999999", "1e300"): such a number is refused like a
// text that is not one, before anything stores or sends it.
std::optional<double> parseDecimal(const QString &text);

// A whole number ("007" -> 7, "-3"); a fraction, any other character or a
// number past kLargestNumber either way gives nothing.
std::optional<qint64> parseWholeNumber(const QString &text);

// Input filters of the number fields. A typed "," counts as "." in the
// decimal forms: users of the Vietnamese locale write 1,5 for 1.5.
QString keepDigits(const QString &text);
// Digits and every point: "1,5" -> "1.5", "1.2.5" -> "1.2.5".
QString keepDigitsAndPoints(const QString &text);
// Digits and the first point only: "1.2.5" -> "1.25".
QString keepDigitsAndFirstPoint(const QString &text);

} // namespace vx::numtext
