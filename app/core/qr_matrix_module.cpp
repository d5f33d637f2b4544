// The module libVxQrCode (core/qr_matrix.h): QR codes by libqrencode.

#include <QByteArray>
#include <qrencode.h>

extern "C" Q_DECL_EXPORT bool vx_encode_qr(const char *utf8, int *width, QByteArray *modules)
{
    QRcode *code = QRcode_encodeString(utf8, 0, QR_ECLEVEL_L, QR_MODE_8, 1);
    if (!code)
        return false;
    const int n = code->width;
    *width = n;
    modules->resize(qsizetype(n) * n);
    // libqrencode keeps other flags in the higher bits of each byte; only the lowest marks a dark
    // module, so the mask leaves exactly 0 or 1.
    for (qsizetype i = 0; i < modules->size(); ++i)
        (*modules)[i] = char(code->data[i] & 1);
    QRcode_free(code);
    return true;
}
