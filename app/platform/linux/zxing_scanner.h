#pragma once

#include <QImage>
#include <QPointer>

#include "platform/scanner.h"

namespace vx::platform {

// Codes read with zxing-cpp: from the camera's frames when a camera exists,
// otherwise from a picture file the user picks.
class ZxingScanner final : public Scanner {
public:
    explicit ZxingScanner(QWidget *window)
        : m_window(window)
    {
    }

    ScannerView *createView(QWidget *parent) override;

    // The raw values of every code in the picture, in the order found.
    static QStringList decode(const QImage &image);
    // The same codes with their symbology names.
    static QList<ScannedCode> decodeCodes(const QImage &image);
    // zxing's name of a symbology ("EAN-13") in the scanner's form ("ean13").
    static QString formatName(const QString &zxingName);
    // Sends `detected` and `scanned` for one detection.
    static void report(ScannerView *view, const QList<ScannedCode> &codes);

private:
    QPointer<QWidget> m_window;
};

} // namespace vx::platform

// The module's entry (platform/linux/facility_module.h): the scanner over `window`.
extern "C" Q_DECL_EXPORT void vx_create_scanner(
    QWidget *window, std::shared_ptr<vx::platform::Facility> *facility);
