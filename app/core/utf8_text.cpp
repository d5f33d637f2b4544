/*
 * Decodes UTF-8 through plain fromUtf8 unless the input opens with the bytes EF BB BF, which the
 * decoder's ConvertInitialBom flag keeps as U+FEFF.
 */
#include "core/utf8_text.h"

#include <QStringDecoder>
#include <cstring>

namespace vx {

QString utf8Text(const char *bytes, qsizetype size)
{
    if (size < 3 || std::memcmp(bytes, "\xEF\xBB\xBF", 3) != 0)
        return QString::fromUtf8(bytes, size);
    QStringDecoder decoder(QStringConverter::Utf8,
        QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder(QByteArrayView(bytes, size));
}

} // namespace vx
