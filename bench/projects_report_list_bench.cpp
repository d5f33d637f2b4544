// The manager's day view over 5,000 reports of one day: reading them (the
// joined query the view runs) alone, against the view's load up to its first
// paint, and one filter change (issues only) up to its repaint; then the
// memory the view holds above the rows. Prints the best of several runs and
// the ratios.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLoggingCategory>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

#include "bench_lists.h"
#include "bench_home.h"
#include "bench_time.h"
#include "bench_wait.h"
#include "data/db_helper.h"
#include "projects/manager/manager_detail.h"
#include "projects/manager/projectviewscreen.h"

// Stores 5,000 generated reports that share one day, then opens a new day view on them in each of
// five rounds. A round first times the joined query alone, then the view from construction to
// first paint, then two changes of its filter, which need the rows the load has brought in. Lowest
// times and largest memory growth are kept for the report, and the query's best time is the
// divisor of its ratios.
int main(int argc, char **argv)
{
    // Has to come before QApplication, which reads the variable as it starts; a value set by the
    // caller stays in force.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("vx.*=false"));
    vx::bench::BenchHome home;
    auto &db = vx::data::DBHelper::instance();

    constexpr int Reports = 5000, Runs = 5;
    QList<vx::data::ColumnMap> rows;
    // Report 75 shows the pattern: 75 % 3 is 0, so it gets the cross, its hour is 6 + 3 and its
    // minute 15, giving 09:15, and its odd number puts it under the first category. Multiples of 3
    // get the cross, 1,667 of the 5,000.
    for (int i = 0; i < Reports; ++i)
        rows.append(vx::data::ColumnMap {{"UID", QStringLiteral("TH%1").arg(i)},
            {"NguoiDung", QStringLiteral("giamsat%1").arg(i % 40)},
            {"KetQua", i % 3 ? QString::fromUtf16(u"\u2714\uFE0F") : QStringLiteral("❌")},
            {"Ngay", QStringLiteral("2024-05-02T00:00:00.000")},
            {"Gio", QStringLiteral("%1:%2").arg(6 + i % 12, 2, 10, QChar('0')).arg(i % 60, 2, 10, QChar('0'))},
            {"ChiTiet", QStringLiteral("Sàn sảnh tầng %1 còn vết bẩn sau ca sáng, cần lau lại trước giờ khách đến").arg(i % 30)},
            {"ChiTiet2", QStringLiteral("Đã nhắc tổ trưởng")}, {"ViTri", QStringLiteral("Sảnh chính")},
            {"BoPhan", QStringLiteral("BP%1").arg(i % 50)}, {"PhanLoai", i % 2 ? QStringLiteral("Vệ sinh") : QStringLiteral("An toàn")},
            {"GiaiPhap", QStringLiteral("Lau lại")}});
    vx::bench::waitFor(db.transactionalBatchInsert(QStringLiteral("taskhistory"), rows));

    // Equals the date part of the Ngay value stored above, so the stored reports belong to the day
    // being opened.
    const std::optional<QString> day = QStringLiteral("2024-05-02");
    double readBest = 1e18, loadBest = 1e18, shownBest = 1e18, keyBest = 1e18;
    long heldKb = 0;
    qsizetype shown = 0;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer t;
        t.start();
        QList<QVariantMap> read;
        vx::bench::waitFor([&]() -> QCoro::Task<> { read = co_await vx::manager::loadDetailReports(day, std::nullopt); }());
        readBest = std::min(readBest, vx::bench::elapsedMs(t));
        // Released before the baseline is read, so these rows are not part of it.
        read.clear();

        const long before = vx::bench::residentKb();
        // The clock starts before the constructor, so building and showing the view count towards
        // the load time.
        t.restart();
        auto *view = new ProjectViewScreen(day, QStringLiteral("Tất cả"));
        view->resize(1000, 760);
        view->show();
        // The view loads by itself, with no task to wait for, so its flag is polled.
        // WaitForMoreEvents sleeps until an event arrives instead of spinning, and the loop relies
        // on the load's end arriving as an event.
        while (view->isLoading())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        vx::bench::paintNow(view);
        loadBest = std::min(loadBest, vx::bench::elapsedMs(t));
        heldKb = std::max(heldKb, vx::bench::residentKb() - before);

        // The loaded rows shown again (cards, model, layout, paint).
        t.restart();
        view->chooseCategory(std::nullopt);
        vx::bench::paintNow(view);
        shownBest = std::min(shownBest, vx::bench::elapsedMs(t));

        t.restart();
        // Each round has a new view, so the flag set here does not carry over into the next round.
        view->setIssuesOnly(true);
        vx::bench::paintNow(view);
        keyBest = std::min(keyBest, vx::bench::elapsedMs(t));
        // Read after the filter is on, so the report prints the issues that remain and not all the
        // reports.
        shown = view->shownReports().size();
        delete view;
        QApplication::processEvents();
    }
    std::printf("manager day view, %d reports, %lld issues, best of %d\n", Reports, static_cast<long long>(shown), Runs);
    std::printf("  reading the reports alone:    %8.2f ms\n", readBest);
    std::printf("  open, read and first paint:   %8.2f ms  ratio %.2f\n", loadBest,
        loadBest / readBest);
    std::printf("  loaded rows to first paint:   %8.2f ms  ratio %.2f (aim <= 200 ms)\n", shownBest,
        shownBest / readBest);
    std::printf("  filter change to repaint:     %8.2f ms  ratio %.2f (aim <= 50 ms)\n", keyBest, keyBest / readBest);
    std::printf("  memory held by the view:      %8ld kB\n", heldKb);
    return 0;
}
