#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>

#include "platform/scanner.h"

namespace vx::test {

// Each view it makes reports the scripted detections, in order, once shown
// and the event loop runs (each as `detected` and then `scanned`, the texts
// of `detections` without a symbology); `views` keeps the views made.
class FakeScanner final : public platform::Scanner {
public:
    platform::ScannerView *createView(QWidget *parent) override;

    QList<QStringList> detections;
    // Detections with symbologies, reported after `detections`.
    QList<QList<platform::ScannedCode>> codes;
    QList<QPointer<platform::ScannerView>> views;
};

} // namespace vx::test
