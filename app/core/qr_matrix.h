#pragma once

// QR codes are encoded by libqrencode, in the module libVxQrCode beside
// libApp, opened with the first code drawn (platform/linux/facility_module.h):
// a run that draws none never loads it.

#include <QByteArray>
#include <QString>

namespace vx {

// The modules of a QR code, row by row: width × width bytes, 1 for a dark one.
struct QrMatrix {
    int width = 0;
    QByteArray modules;
    bool isNull() const { return width == 0; }
};

// The QR code of `utf8` (error correction level L, 8-bit mode, the smallest
// version that holds it). A null matrix when the text cannot be encoded, with
// `failure` (when given) left empty, or when the module cannot be opened, with
// its Vietnamese reason in `failure`.
QrMatrix qrMatrix(const QByteArray &utf8, QString *failure = nullptr);

// The module's entry: fills `width` and `modules` and gives true, or false
// when the text cannot be encoded.
using EncodeQr = bool (*)(const char *utf8, int *width, QByteArray *modules);

} // namespace vx
