#include "core/qr_matrix.h"

#include "platform/linux/facility_module.h"

namespace vx {

QrMatrix qrMatrix(const QByteArray &utf8, QString *failure)
{
    // Looked up once: the module stays for the rest of the run.
    static const platform::ModuleEntry entry
        = platform::moduleEntry(QStringLiteral("libVxQrCode"), "vx_encode_qr");
    if (failure)
        *failure = entry.failure;
    QrMatrix matrix;
    if (entry.address
        && !reinterpret_cast<EncodeQr>(entry.address)(
            utf8.constData(), &matrix.width, &matrix.modules))
        matrix = {};
    return matrix;
}

} // namespace vx
