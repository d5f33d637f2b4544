// The hotel-supply hub's orders download from a local server: 20,000 orders
// and 60,000 order lines fetched, read straight into rows and replacing their
// tables, against replacing the two tables with the same rows converted
// beforehand. Prints the best of several runs of each and the ratio.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <cstdio>
#include <httplib.h>
#include <thread>

#include "bench_wait.h"
#include "core/errors.h"
#include "core/settings.h"
#include "data/db_helper.h"
#include "data/models/hotel_orders_models.h"
#include "data/tables/table_rows.h"
#include "hotel/hub/hs_sync.h"
#include "platform/channels.h"
#include "platform/linux/json_preferences.h"
#include "platform/linux/linux_paths.h"
#include "platform/registry.h"
#include "memory_secure_store.h"
#include "bench_home.h"
#include "hub_download_bench.h"

namespace {

// Makes JSON arrays of orders and order lines, serves them locally and times the hub's two sync
// calls that fetch and store them. Both strings are finished before the measuring and are used
// twice: as the server's replies and as the input of the conversion. In every run the download
// comes first, then the conversion, then the replace with the converted rows, each with its own
// best time. The two sync calls run one after the other, so the download figure holds the sum of
// both.
std::string ordersBody(int n)
{
    std::string out = "[";
    for (int i = 0; i < n; ++i) {
        if (i)
            out += ',';
        // Each arg call fills every place that bears the lowest number still left, so one call
        // sets the day in all three dates, and the calls have to stay in the order %1 to %6. The
        // last field is null in every order, so the reading of null values is part of the work.
        out += QStringLiteral(
            R"({"soPhieu":"DH%1","nguoiTao":"kho1","ngay":"2024-05-%2","tenKhachHang":"Khách sạn Hoa Sen",)"
            R"("sdtKhachHang":"0900000000","diaChi":"Số %3 Đường Lê Lợi","thoiGianDatHang":"2024-05-%2T08:30:00",)"
            R"("thoiGianCapNhatTrangThai":"2024-05-%2T09:00:00","phuongThucThanhToan":"Chuyển khoản",)"
            R"("thanhToanSauNhanHangXNgay":"30","giaNet":%4,"tongTien":%4,"vat10":%5,"tongCong":%6,)"
            R"("ghiChu":"Giao giờ hành chính","trangThai":"Duyệt","tenKhachHang2":null})")
                   .arg(i)
                   .arg(1 + i % 28, 2, 10, QChar('0'))
                   .arg(i % 300)
                   .arg(100000 + i)
                   .arg((100000 + i) / 10)
                   .arg(110000 + i)
                   .toStdString();
    }
    return out + "]";
}

std::string linesBody(int n)
{
    std::string out = "[";
    for (int i = 0; i < n; ++i) {
        if (i)
            out += ',';
        out += QStringLiteral(
            R"({"uid":"CT%1","soPhieu":"DH%2","trangThai":"Duyệt","tenHang":"Khăn tắm 70x140","maHang":"KT-01",)"
            R"("donViTinh":"Cái","soLuongYeuCau":%3,"donGia":98000,"thanhTien":%4,"soLuongThucGiao":%3,)"
            R"("chiNhanh":"Khách sạn Hoa Sen","idHang":"HS00%5","phanTramVAT":10,"vat":%6,)"
            R"("tenKhachHang":"Khách sạn Hoa Sen","updateTime":"2024-05-10T09:00:00"})")
                   .arg(i)
                   .arg(i / 3)
                   .arg(1 + i % 20)
                   .arg(98000 * (1 + i % 20))
                   .arg(i % 8)
                   .arg(9800 * (1 + i % 20))
                   .toStdString();
    }
    return out + "]";
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The download's console lines are not what is measured.
    QLoggingCategory::setFilterRules(QStringLiteral("vx.*=false"));
    vx::bench::BenchHome home;
    using namespace vx::platform;
    auto &db = vx::data::DBHelper::instance();
    // Opening the database here keeps that cost out of the first timed download.
    vx::bench::waitFor([&]() -> QCoro::Task<> { co_await db.database(); }());

    constexpr int Orders = 20000, Lines = 60000, Runs = 5;
    const std::string orders = ordersBody(Orders);
    const std::string lines = linesBody(Lines);

    // The strings are served by reference from the server's own thread, so they must neither
    // change nor go away while it runs. Building the server also sets the backend address that the
    // sync calls need.
    vx::bench::TwoListServer server(R"(/hoteldonhang/.*)", orders, R"(/hotelchitietdon/.*)", lines);

    // The same rows, converted once beforehand.
    const auto convertedTables = [&] {
        // Runs once per timed round, not once for the whole program, because replaceTables
        // consumes the tables it is given. Its duration is what the read line below reports.
        std::vector<vx::data::TableRows> tables;
        tables.push_back(vx::data::tableRowsFromJson<vx::data::DonHangModel>(
            QByteArray::fromStdString(orders), QStringLiteral("donhang")));
        tables.push_back(vx::data::tableRowsFromJson<vx::data::ChiTietDonModel>(
            QByteArray::fromStdString(lines), QStringLiteral("chitietdon")));
        for (auto &t : tables)
            t.insertPlain();
        return tables;
    };

    const vx::bench::HubDownloadTimes times = vx::bench::timeHubDownload(
        Runs,
        []() -> QCoro::Task<> {
            // The order lines are requested only after the orders are done, and an exception from
            // the first call skips the second. timeHubDownload catches it, reports it and sets
            // failed.
            co_await vx::hotel::syncDonHang(QStringLiteral("kho1"));
            co_await vx::hotel::syncChiTietDon(QStringLiteral("kho1"));
        },
        convertedTables, QStringLiteral("SELECT (SELECT COUNT(*) FROM donhang) + (SELECT COUNT(*) FROM chitietdon) AS n"));
    // Leaves before printing, since a run that failed may have left times at their starting value
    // of 1e18.
    if (times.failed)
        return 1;
    // Only the replace is the divisor: a download of 900 ms against a replace of 500 ms prints
    // 1.80, which is within the aim. The stored count adds up both tables.
    const double ours = times.download, bare = times.replace, read = times.read;
    const qint64 stored = times.stored;

    std::printf("hotel orders download, %d orders + %d lines (%lld rows stored), best of %d\n", Orders, Lines,
        qlonglong(stored), Runs);
    std::printf("  download (fetch, read, replace): %9.1f ms\n", ours);
    std::printf("  reading the bodies into rows:    %9.1f ms\n", read);
    std::printf("  replace of converted rows:       %9.1f ms\n", bare);
    std::printf("  ratio:                           %9.2f x (aim <= 2)\n", ours / bare);
    return 0;
}
