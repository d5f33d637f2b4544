/*
 * Merges both lists into one script while the view is made, then plays it from a zero timer, which
 * leaves the caller time to connect to the view's signals. Later changes to the lists do not reach
 * views already made.
 */
#include "support/fake_scanner.h"

#include <QTimer>

namespace vx::test {

platform::ScannerView *FakeScanner::createView(QWidget *parent)
{
    auto *view = new platform::ScannerView(parent);
    view->setObjectName(QStringLiteral("fakeScannerView"));
    views.append(view);
    QList<QList<platform::ScannedCode>> script;
    for (const QStringList &texts : detections) {
        QList<platform::ScannedCode> plain;
        for (const QString &t : texts)
            plain.append({ t, QString() });
        script.append(plain);
    }
    script += codes;
    QTimer::singleShot(0, view, [view, script] {
        // A slot on either signal may delete the view, so it is checked again before each emit.
        QPointer<platform::ScannerView> guard(view);
        for (const QList<platform::ScannedCode> &detection : script) {
            if (!guard)
                return;
            QStringList texts;
            for (const platform::ScannedCode &c : detection)
                texts << c.text;
            Q_EMIT guard->detected(texts);
            if (!guard)
                return;
            Q_EMIT guard->scanned(detection);
        }
    });
    return view;
}

} // namespace vx::test
