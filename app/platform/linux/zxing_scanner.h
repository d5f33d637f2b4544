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

private:
    QPointer<QWidget> m_window;
};

} // namespace vx::platform
