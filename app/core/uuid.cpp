/*
 * Stamps version 4 and the RFC 4122 variant onto 16 random bytes: 0xAB in byte 6 becomes 0x4B,
 * 0xFF in byte 8 becomes 0xBF.
 */
#include "core/uuid.h"

#include <QByteArray>
#include <QUuid>

#include "core/clock.h"

namespace vx {

QString newUuid()
{
    QByteArray b = RandomSource::current().bytes(16);
    b[6] = char((b[6] & 0x0F) | 0x40);
    b[8] = char((b[8] & 0x3F) | 0x80);
    return QUuid::fromRfc4122(b).toString(QUuid::WithoutBraces);
}

} // namespace vx
