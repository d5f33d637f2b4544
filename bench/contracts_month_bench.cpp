// The monthly contract list over 5,000 contracts of one period: one search
// keystroke (filter, sort and the views' refill up to the next paint) against
// reading those rows from the local table alone. Prints both times and their
// ratio (best of several runs each).
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>

#include "bench_wait.h"
#include "contracts/hd_thang.h"
#include "data/db_helper.h"
#include "platform/channels.h"
#include "platform/linux/json_preferences.h"
#include "platform/linux/linux_paths.h"
#include "platform/registry.h"
#include "bench_home.h"

namespace {

constexpr int Contracts = 5000;

} // namespace

int main(int argc, char **argv)
{
    // QApplication reads this in its constructor, so it has to be set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    vx::bench::BenchHome home;
    using namespace vx::platform;

    auto &db = vx::data::DBHelper::instance();
    QList<LinkHopDongModel> rows;
    for (int i = 0; i < Contracts; ++i) {
        LinkHopDongModel c;
        c.uid = QStringLiteral("hd-%1").arg(i);
        c.thang = QStringLiteral("2024-05-01");
        // 7919 shares no factor with 5,000, so the products modulo 5,000 give each number from 0
        // to 4,999 once, in scattered order: i = 1 gives 2919, i = 2 gives 838. The names are
        // therefore unique and not already sorted.
        c.tenHopDong
            = QStringLiteral("Tòa nhà số %1 khu %2").arg((i * 7919) % Contracts).arg(i % 23);
        c.maKinhDoanh = QStringLiteral("KD%1").arg(i);
        c.diaChi = QStringLiteral("%1 Trần Hưng Đạo").arg(i);
        c.loaiHinh = QStringLiteral("Loại %1").arg(i % 6);
        // Only multiples of 3 take the second text, so about a third of the contracts are "Chờ
        // duyệt".
        c.trangThai = i % 3 ? QStringLiteral("Duy trì") : QStringLiteral("Chờ duyệt");
        c.nguoiTao = QStringLiteral("kinhdoanh%1").arg(i % 12);
        // The month cycles through 01 to 12 with a leading zero: i = 0 gives 2025-01-01, i = 11
        // gives 2025-12-01.
        c.thoiHanKetthuc = QStringLiteral("2025-%1-01").arg(i % 12 + 1, 2, 10, QLatin1Char('0'));
        c.doanhThuDangThucHien = 1'000'000 + i;
        c.chiPhiGiamSat = 200'000;
        c.chiPhiLuong = 300'000 + i;
        c.congNhanDuocCo = 4.5;
        rows.append(c);
    }
    // The database and the rows come in as parameters, which the coroutine keeps in its own frame;
    // captures would live in the lambda object and be valid only as long as it is.
    vx::bench::waitFor([](vx::data::DBHelper &d, QList<LinkHopDongModel> r) -> QCoro::Task<bool> {
        co_await d.batchInsertLinkHopDongs(r);
        co_return true;
    }(db, rows));

    HDThangScreen screen(QStringLiteral("2024-05"), QStringLiteral("kinhdoanh1"),
        QStringLiteral("Manager"), QStringLiteral("2024-05-01"), QStringLiteral("2024-06-01"));
    screen.resize(1280, 800);
    screen.show();
    bool loaded = false;
    QObject::connect(&screen, &HDThangScreen::loaded, [&] { loaded = true; });
    // Ends only on a loaded signal that comes after the connection above, sleeping between events.
    while (!loaded)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (screen.periodCount() != Contracts)
        std::fprintf(stderr, "unexpected period count %d\n", screen.periodCount());

    // Each run takes its text from keys[r], so raising Runs needs as many more entries in keys.
    // Neighbouring entries must differ, because setting a line edit to the text it already holds
    // signals no change.
    constexpr int Runs = 7;
    const QString keys[] = { QStringLiteral("t"), QStringLiteral("tò"), QStringLiteral("tòa"),
        QStringLiteral("tò"), QStringLiteral("t"), QStringLiteral(""), QStringLiteral("1") };
    // bestKey is the minimum over all seven texts, so it is the time of the cheapest one, not an
    // average over the typing.
    double bestRead = 1e18, bestKey = 1e18;
    for (int r = 0; r < Runs; ++r) {
        QElapsedTimer t;
        t.start();
        const auto all = vx::bench::waitFor(db.getAllLinkHopDongs());
        bestRead = std::min(bestRead, double(t.nsecsElapsed()) / 1e6);
        if (all.size() != Contracts)
            std::fprintf(stderr, "unexpected row count\n");

        t.restart();
        screen.searchField()->setText(keys[r]);
        QCoreApplication::processEvents(); // the views' layout and paint
        // The list paints on its viewport, so that is the widget to repaint, and repaint()
        // finishes before the timer is read.
        screen.listView()->viewport()->repaint();
        bestKey = std::min(bestKey, double(t.nsecsElapsed()) / 1e6);
    }
    std::printf("contracts: %d\n", Contracts);
    std::printf("read alone:                 %8.2f ms\n", bestRead);
    std::printf("keystroke (filter+view):    %8.2f ms\n", bestKey);
    std::printf("ratio:                      %8.2fx\n", bestKey / bestRead);
    return 0;
}
