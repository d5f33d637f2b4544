// The approval screen over 5,000 abnormal check-in days of one approver:
// from the screen's opening to its first paint with every day listed, and
// one change of the author filter (to one author and back), each against
// reading the same rows from the local table alone. Prints the times, their
// ratios and the widgets the screen holds.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <cstdio>

#include "attendance/chamcongduyet.h"
#include "bench_home.h"
#include "bench_wait.h"
#include "data/db_helper.h"

namespace {

constexpr int Days = 5000;
const QString Approver = QStringLiteral("duyet.ks");

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication, which picks its platform plugin while it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    vx::bench::BenchHome home;
    auto &db = vx::data::DBHelper::instance();

    QList<vx::data::ChamCongLSModel> rows;
    const QDate first(2024, 1, 1);
    for (int i = 0; i < Days; ++i) {
        vx::data::ChamCongLSModel r;
        // Author and day repeat together after 2,920 rows (the least common multiple of 40 and
        // 365): rows 0 and 2920 are both nv.0 on the first day. The uid from the running index
        // keeps them apart.
        r.uid = QStringLiteral("d-%1").arg(i);
        r.nguoiDung = QStringLiteral("nv.%1").arg(i % 40);
        r.ngay = vx::data::DateTime { QDateTime(first.addDays(i % 365), QTime(0, 0)) };
        r.batDau = QStringLiteral("08:0%1:00").arg(i % 10);
        r.phanLoaiBatDau = QStringLiteral("Chấm bất thường");
        r.diemChamBatDau = QStringLiteral("Điểm %1").arg(i % 17);
        r.hopLeBatDau = i % 3 ? QStringLiteral("Hợp lệ") : QStringLiteral("Sai vị trí");
        r.trangThaiBatDau = i % 4 ? QStringLiteral("Chưa xem") : QStringLiteral("Đồng ý");
        // Each row has this approver for its start, so the screen is expected to show all 5,000.
        // For the end only the odd rows have it.
        r.nguoiDuyetBatDau = Approver;
        r.ketThuc = QStringLiteral("17:00:00");
        r.phanLoaiKetThuc = QStringLiteral("Công thường");
        r.hopLeKetThuc = QStringLiteral("Hợp lệ");
        r.trangThaiKetThuc = QStringLiteral("OK");
        r.nguoiDuyetKetThuc = i % 2 ? Approver : QStringLiteral("khac");
        r.tongCongNgay = 1.0;
        rows.append(r);
    }
    vx::bench::waitFor(db.batchInsertChamCongLS(rows));

    constexpr int Runs = 5;
    double bestRead = 1e18, bestOpen = 1e18, bestFilter = 1e18;
    int held = 0;
    for (int r = 0; r < Runs; ++r) {
        QElapsedTimer t;
        t.start();
        const auto all = vx::bench::waitFor(db.getAllChamCongLS());
        bestRead = std::min(bestRead, double(t.nsecsElapsed()) / 1e6);
        // A wrong count is only reported; the run goes on and its time still enters the result.
        if (all.size() != Days)
            std::fprintf(stderr, "unexpected row count %d\n", int(all.size()));

        t.restart();
        auto *screen = new ChamCongDuyetScreen(Approver);
        screen->resize(480, 1000);
        screen->show();
        // The count is tested along with the flag, so a screen that has not begun loading is not
        // taken for one that has finished.
        while (screen->loadsFinished() < 1 || screen->loading())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // Lets the events still pending after the load run first; repaint then paints at once,
        // which puts the paint inside the measured time.
        QCoreApplication::processEvents();
        screen->repaint();
        bestOpen = std::min(bestOpen, double(t.nsecsElapsed()) / 1e6);
        if (screen->shownRecords().size() != Days)
            std::fprintf(stderr, "unexpected shown count %d\n", int(screen->shownRecords().size()));

        t.restart();
        screen->selectUser(QStringLiteral("nv.%1").arg(r));
        QCoreApplication::processEvents();
        screen->repaint();
        screen->selectUser(std::nullopt);
        QCoreApplication::processEvents();
        screen->repaint();
        // Two changes were timed, to one author and back, so the time is halved: 30 ms for both
        // counts as 15 ms. Each run picks another author, nv.0 to nv.4, with 125 rows each.
        bestFilter = std::min(bestFilter, double(t.nsecsElapsed()) / 1e6 / 2);
        // Counted before the delete, through all levels below the screen and without the screen
        // itself. The last run's count is the one printed.
        held = int(screen->findChildren<QWidget *>().size());
        delete screen;
        QCoreApplication::processEvents();
    }
    std::printf("approval days: %d\n", Days);
    std::printf("read alone:                 %8.2f ms\n", bestRead);
    std::printf("open to first paint:        %8.2f ms  (%.2fx)\n", bestOpen, bestOpen / bestRead);
    std::printf("filter change:              %8.2f ms  (%.2fx)\n", bestFilter, bestFilter / bestRead);
    std::printf("widgets held by the screen: %8d\n", held);
    return 0;
}
