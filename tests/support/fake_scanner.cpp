#include "support/fake_scanner.h"

#include <QTimer>

namespace vx::test {

platform::ScannerView *FakeScanner::createView(QWidget *parent)
{
    auto *view = new platform::ScannerView(parent);
    view->setObjectName(QStringLiteral("fakeScannerView"));
    views.append(view);
    const QList<QStringList> script = detections;
    QTimer::singleShot(0, view, [view, script] {
        QPointer<platform::ScannerView> guard(view);
        for (const QStringList &codes : script) {
            if (!guard)
                return;
            Q_EMIT guard->detected(codes);
        }
    });
    return view;
}

} // namespace vx::test
