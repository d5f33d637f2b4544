#pragma once

// The order's QR label: a 50 × 30 mm page with the QR code of the order
// number, its short code in a black box and the number in small print.

#include <QString>

namespace vx::hotel {

// The second and third "-" parts of the order number joined by "-" when it
// has three parts or more; else the whole number.
QString orderShortCode(const QString &number);

} // namespace vx::hotel
