#pragma once

#include <QString>

namespace vx {

// Whole dong in the vi_VN currency form: digits grouped with ".", a
// no-break space and "đ" (1500000 -> "1.500.000 đ", -2000 -> "-2.000 đ").
QString moneyText(qint64 amount);

// A real number in its shortest decimal form with at least one fraction
// digit: 5 -> "5.0", 2.5 -> "2.5", 0.575 -> "0.575".
QString decimalText(double value);

} // namespace vx
