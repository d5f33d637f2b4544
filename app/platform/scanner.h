#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

#include "platform/channels.h"
#include "platform/facility.h"

namespace vx::platform {

// One code of a detection: its raw text and its symbology as zxing names it,
// lower-cased without hyphens ("qrcode", "code128", "ean13", "upca"; empty
// when the source does not say).
struct ScannedCode {
    QString text;
    QString format;
    bool operator==(const ScannedCode &) const = default;
};

// A view that looks for codes while it is shown. Every look that found
// something, or nothing, is one detection.
class ScannerView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

Q_SIGNALS:
    // The raw values of the codes of one detection, possibly none.
    void detected(const QStringList &codes);
    // The same detection with each code's symbology; sent right after `detected`.
    void scanned(const QList<vx::platform::ScannedCode> &codes);
};

// Reading QR and bar codes.
class Scanner : public Facility {
public:
    static constexpr auto Channel = channel::Scanner;

    // A new view (the camera's, or a way to pick a picture), owned by `parent`.
    virtual ScannerView *createView(QWidget *parent) = 0;
};

} // namespace vx::platform
