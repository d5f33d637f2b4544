// The leave request screen of an approver over 5,000 requests of the month
// (forty employees; every fortieth the approver's own): reading the table
// alone, against the screen's opening up to its first paint with the
// approval tab showing every request, and one change of the employee filter
// (to one employee and back) up to its repaint; then the memory and the
// widgets the screen holds above the rows. Prints the best of several runs
// and the ratios.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

#include "bench_lists.h"
#include "attendance/chamcongvang.h"
#include "bench_home.h"
#include "bench_time.h"
#include "bench_wait.h"
#include "core/clock.h"
#include "data/db_helper.h"

namespace {

constexpr int Requests = 5000;
const QString Approver = QStringLiteral("duyet.ns");

// `loads` is the total since the screen was made, not a number of further loads: 1 after opening,
// 2 after the first filter change, 3 after the change back. Passing the old total again could
// return before the new load has begun.
void waitLoads(ChamCongRequestScreen *screen, int loads)
{
    while (screen->loadsFinished() < loads || screen->isLoading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
    screen->repaint();
}

} // namespace

int main(int argc, char **argv)
{
    // Offscreen is only the default here: a platform set by the caller is kept, so the benchmark
    // can also run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("vx.*=false"));
    vx::bench::BenchHome home;
    auto &db = vx::data::DBHelper::instance();

    const QDate today = vx::Clock::current().now().date();
    // Requests start in the current month by the program's clock, so the data moves along with the
    // day of the run.
    const QDate first(today.year(), today.month(), 1);
    const char *cases[] = { "Nghỉ phép", "Nghỉ phép 1/2 ngày", "Nghỉ ốm", "Nghỉ bù" };
    const char *states[] = { "Chưa xem", "Chưa xem", "Đồng ý", "Từ chối" };
    QList<vx::data::ChamCongVangNghiTcaModel> rows;
    for (int i = 0; i < Requests; ++i) {
        vx::data::ChamCongVangNghiTcaModel r;
        r.uid = QString::number(1714000000000LL + i);
        // Index 0, 40, 80 and so on go to the approver, 125 rows in all; the others are shared by
        // nv.1 to nv.39.
        r.nguoiDung = i % 40 ? QStringLiteral("nv.%1").arg(i % 40) : Approver;
        r.phanLoai = QStringLiteral("Nghỉ");
        const QDate from = first.addDays(i % first.daysInMonth());
        r.ngayBatDau = vx::data::DateTime::localMidnight(from);
        // Lasts one to three days, so a request starting at the month's end may run into the next
        // month.
        r.ngayKetThuc = vx::data::DateTime::localMidnight(from.addDays(i % 3));
        r.ghiChu = QStringLiteral("Việc gia đình, đã báo trưởng nhóm ca %1").arg(i % 7);
        r.truongHop = QString::fromUtf8(cases[i % 4]);
        r.nguoiDuyet = Approver;
        r.trangThai = QString::fromUtf8(states[i % 4]);
        // The same i % 4 picks the case, the state and this value, so index 1, the half-day leave,
        // is the one that gets 0.5.
        r.giaTriNgay = i % 4 == 1 ? 0.5 : 1.0;
        rows.append(r);
    }
    vx::bench::waitFor(db.batchInsertChamCongVangNghiTca(rows));

    constexpr int Runs = 3;
    double readBest = 1e18, openBest = 1e18, filterBest = 1e18;
    long heldKb = 0;
    int widgets = 0;
    qsizetype shown = 0;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer t;
        t.start();
        const auto all = vx::bench::waitFor(db.getAllChamCongVangNghiTca());
        readBest = std::min(readBest, vx::bench::elapsedMs(t));
        if (all.size() != Requests)
            std::fprintf(stderr, "unexpected row count %d\n", int(all.size()));

        // Taken while `all` is already in memory and stays there, so the rows read above do not
        // count as the screen's.
        const long before = vx::bench::residentKb();
        t.restart();
        auto *screen = new ChamCongRequestScreen(
            Approver, QStringLiteral("VX-NS"), QString(), vx::attendance::ChamCongScreenType::nghi);
        // Chosen before show, so that the first paint is already that of the approval tab.
        screen->setCurrentTab(1);
        screen->resize(480, 1000);
        screen->show();
        waitLoads(screen, 1);
        openBest = std::min(openBest, vx::bench::elapsedMs(t));
        // The largest growth is kept, not the smallest: a later run can reuse memory freed by an
        // earlier screen and would then seem to need less.
        heldKb = std::max(heldKb, vx::bench::residentKb() - before);
        shown = screen->approvalRecords().size();

        t.restart();
        // Starts at nv.1 because no row belongs to nv.0; the approver has those indexes.
        screen->selectUser(QStringLiteral("nv.%1").arg(run + 1));
        waitLoads(screen, 2);
        screen->selectUser(std::nullopt);
        waitLoads(screen, 3);
        // Covers two changes, each with its own load and repaint, hence the half.
        filterBest = std::min(filterBest, vx::bench::elapsedMs(t) / 2);
        widgets = int(screen->findChildren<QWidget *>().size());
        delete screen;
        QCoreApplication::processEvents();
    }
    std::printf("leave requests of an approver, %d rows, %lld in the approval tab, best of %d\n",
        Requests, static_cast<long long>(shown), Runs);
    std::printf("  reading the table alone:      %8.2f ms\n", readBest);
    std::printf("  open to first paint:          %8.2f ms  ratio %.2f (aim <= 200 ms)\n", openBest,
        openBest / readBest);
    std::printf("  filter change to repaint:     %8.2f ms  ratio %.2f (aim <= 50 ms)\n",
        filterBest, filterBest / readBest);
    std::printf("  memory held by the screen:    %8ld kB\n", heldKb);
    std::printf("  widgets held by the screen:   %8d\n", widgets);
    return 0;
}
