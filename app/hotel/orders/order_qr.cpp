#include "hotel/orders/order_qr.h"

#include <QStringList>

namespace vx::hotel {

QString orderShortCode(const QString &number)
{
    const QStringList parts = number.split(QLatin1Char('-'));
    if (parts.size() >= 3)
        return parts.at(1) + QLatin1Char('-') + parts.at(2);
    return number;
}

} // namespace vx::hotel
