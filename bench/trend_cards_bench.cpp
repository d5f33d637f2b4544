// The trend screen's product cards (default 5,000): the time from having the
// analysed records to the first painted page, against reading the same
// products from SQLite alone; the widgets the list holds and the heap it
// holds above the records. Built against a tree without the painted list it
// times the card widgets that list replaces.
//
//   trend_cards_bench [rows]
#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cstdio>
#include <malloc.h>

#include "bench_lists.h"
#include "bench_home.h"
#include "bench_tables.h"
#include "bench_time.h"
#include "bench_wait.h"
#include "data/db_helper.h"
#include "hotel/trends/trend_views.h"
#if __has_include("hotel/trends/trend_card_list.h")
#include "hotel/trends/trend_card_list.h"
#define TREND_PAINTED_CARDS 1
#endif

namespace {

namespace tr = vx::hotel::trends;

QList<tr::ProductTrendResult> records(int n)
{
    QList<tr::ProductTrendResult> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        tr::ProductTrendResult r;
        r.productId = QStringLiteral("HS%1").arg(i);
        r.productName = QStringLiteral("Khăn tắm cotton khách sạn loại %1").arg(i);
        r.category = QStringLiteral("Đồ vải");
        r.brand = QStringLiteral("Hãng %1").arg(i % 20);
        r.avgQuantity = 10 + i % 30;
        r.forecastQuantity = 12 + i % 25;
        r.currentStock = i % 90;
        r.trendScore = double(i % 200 - 100);
        r.recommendation = QStringLiteral("Nên nhập thêm hàng trong tuần tới để tránh thiếu hàng");
        QList<double> history, forecast, upper, lower;
        for (int k = 0; k < 12; ++k)
            history.append(10 + (i + k * 7) % 20);
        for (int k = 0; k < 7; ++k) {
            forecast.append(12 + (i + k * 5) % 15);
            upper.append(forecast.last() * 1.2);
            lower.append(forecast.last() * 0.8);
        }
        r.historyData = history;
        r.forecastData = forecast;
        r.upperBound = upper;
        r.lowerBound = lower;
        out.append(r);
    }
    return out;
}

QWidget *buildList(const QList<tr::ProductTrendResult> &list)
{
#ifdef TREND_PAINTED_CARDS
    return new tr::TrendCardListView(list, true, true);
#else
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto *content = new QWidget(scroll);
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(16, 16, 16, 88);
    col->setSpacing(16);
    for (const tr::ProductTrendResult &r : list)
        col->addWidget(new tr::TrendProductCard(r, true, true, content));
    col->addStretch();
    scroll->setWidget(content);
    return scroll;
#endif
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("vx.*=false"));
    vx::bench::BenchHome home;
    tr::setTrendChartAnimations(false);
    const int rows = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 5000;
    const int runs = 3;

    auto &db = vx::data::DBHelper::instance();
    QList<vx::data::ColumnMap> products;
    for (int i = 0; i < rows; ++i)
        products.append({ { "uid", QStringLiteral("HS%1").arg(i) },
            { "TenSanPham", QStringLiteral("Khăn tắm cotton khách sạn loại %1").arg(i) },
            { "PhanLoai1", QStringLiteral("Đồ vải") },
            { "ThuongHieu", QStringLiteral("Hãng %1").arg(i % 20) } });
    vx::bench::fillTable(db, QStringLiteral("dshang"), products);
    const double read = vx::bench::bestMs(runs, [&] {
        const QList<QVariantMap> got = vx::bench::waitFor(db.getAllProducts());
        Q_UNUSED(got);
    });

    const QList<tr::ProductTrendResult> list = records(rows);
    double heap = 0;
    qsizetype widgets = 0;
    const double paint = vx::bench::bestMs(runs, [&] {
        const double before = vx::bench::heapMb();
        QWidget *view = buildList(list);
        view->resize(900, 1000);
        view->show();
        const QPixmap shot = view->grab();
        Q_UNUSED(shot);
        heap = vx::bench::heapMb() - before;
        widgets = view->findChildren<QWidget *>().size();
        delete view;
        QCoreApplication::processEvents();
    });

#ifdef TREND_PAINTED_CARDS
    const char *kind = "painted list";
#else
    const char *kind = "card widgets";
#endif
    std::printf("trend product cards (%s): %d records\n", kind, rows);
    std::printf("  read of the products from SQLite:  %9.1f ms\n", read);
    std::printf("  records to first paint:            %9.1f ms   ratio to the read %7.2f\n", paint,
        read > 0 ? paint / read : 0.0);
    std::printf("  widgets in the list:               %9lld\n", static_cast<long long>(widgets));
    std::printf("  heap held above the records:       %9.1f MB\n", heap);
    return 0;
}
