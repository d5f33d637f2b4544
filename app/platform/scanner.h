#pragma once

#include <QStringList>
#include <QWidget>

#include "platform/channels.h"
#include "platform/facility.h"

namespace vx::platform {

// A view that looks for codes while it is shown. Every look that found
// something, or nothing, is one detection.
class ScannerView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

Q_SIGNALS:
    // The raw values of the codes of one detection, possibly none.
    void detected(const QStringList &codes);
    // The camera (or whatever feeds the view) stopped with an error.
    void failed(const QString &error);
};

// Reading QR and bar codes.
class Scanner : public Facility {
public:
    static constexpr auto Channel = channel::Scanner;

    // A new view (the camera's, or a way to pick a picture), owned by `parent`.
    virtual ScannerView *createView(QWidget *parent) = 0;
};

} // namespace vx::platform
