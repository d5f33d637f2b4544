// One mouse move over a deep widget of a window that a dialog covers, as the
// application delivers it (through its event filters to the widget and up
// its parents), against the same move with no dialog up. Best of several
// runs, in nanoseconds per move. The hand-written hold this replaced looked
// up properties along the widget's parent chain for each move (about 10 µs
// per move on the machine); the toolkit's modality and the small
// filter that is left only compare the event's type.
#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

#include "bench_time.h"
#include "core/navigator.h"
#include "ui/barrier_dialog.h"

namespace {

constexpr int Depth = 40;
constexpr int Moves = 20000;
constexpr int Runs = 7;

double nsPerMove(QWidget *target)
{
    return vx::bench::bestMs(Runs, [target] {
        for (int i = 0; i < Moves; ++i) {
            const QPointF at(2 + i % 5, 2);
            QMouseEvent move(QEvent::MouseMove, at, target->mapToGlobal(at), Qt::NoButton,
                Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(target, &move);
        }
    }) * 1e6 / Moves;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    auto *home = new QWidget;
    QWidget *deep = home;
    for (int i = 0; i < Depth; ++i) {
        auto *child = new QWidget(deep);
        auto *layout = new QVBoxLayout(deep);
        layout->setContentsMargins(1, 1, 1, 1);
        layout->addWidget(child);
        deep = child;
    }
    // Moves propagate to the parents only when the widget ignores them.
    deep->setMouseTracking(true);
    QMainWindow window;
    auto *nav = new vx::Navigator(home);
    window.setCentralWidget(nav);
    window.resize(800, 600);
    window.show();
    QCoreApplication::processEvents();

    const double open = nsPerMove(deep);
    auto *dialog = new vx::ui::BarrierDialog;
    dialog->resize(300, 200);
    nav->showDialog(dialog);
    QCoreApplication::processEvents();
    const double covered = nsPerMove(deep);
    std::printf("one mouse move over a widget %d deep (best of %d runs of %d)\n", Depth, Runs, Moves);
    std::printf("    %-34s %9.1f ns\n", "no dialog", open);
    std::printf("    %-34s %9.1f ns\n", "under a barrier dialog", covered);
    std::printf("    %-34s %9.1f ns\n", "cost of the dialog", covered - open);
    return 0;
}
