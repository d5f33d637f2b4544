#pragma once

#include <QString>
#include <optional>

namespace vx {

// Whole dong in the vi_VN currency form: digits grouped with ".", a
// no-break space and "đ" (1500000 -> "1.500.000 đ", -2000 -> "-2.000 đ").
QString moneyText(qint64 amount);

// The money text of the hotel-supply lists and figures: a real amount rounded
// to whole dong (halves away from zero), then as moneyText ("1.234.567 đ"
// with a no-break space). No amount, or one that is no finite number, gives
// "0 đ" with an ordinary space.
QString dongText(std::optional<double> amount);

// Whole digits grouped in threes with "." and no currency, the vi_VN form of
// the "#,##0" pattern (1500000 -> "1.500.000", -2000 -> "-2.000").
QString groupedNumber(qint64 amount);

// A real number in its shortest decimal form with at least one fraction
// digit: 5 -> "5.0", 2.5 -> "2.5", 0.575 -> "0.575".
QString decimalText(double value);

// As decimalText while the magnitude is at least 0.000001 and below 1e21 (and
// for 0: "0.0"); outside that range the shortest exponent form with a signed,
// unpadded exponent: 1e-7 -> "1e-7", 1.5e21 -> "1.5e+21".
QString shortestDecimalText(double value);

} // namespace vx
