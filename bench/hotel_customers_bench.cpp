// The customer list's refresh from a local server: 5,000 customers and
// 20,000 contact persons fetched side by side, read straight into rows and
// replacing their tables, against replacing the two tables with the same
// rows converted beforehand. Prints the best of several runs and the ratio.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <cstdio>
#include <httplib.h>
#include <thread>

#include "bench_wait.h"
#include "core/errors.h"
#include "core/settings.h"
#include "data/db_helper.h"
#include "data/models/customers_models.h"
#include "data/tables/table_rows.h"
#include "hotel/hub/hs_customers.h"
#include "platform/channels.h"
#include "platform/linux/json_preferences.h"
#include "platform/linux/linux_paths.h"
#include "platform/registry.h"
#include "memory_secure_store.h"
#include "bench_home.h"
#include "hub_download_bench.h"

namespace {

// Makes two JSON arrays, customers and their contact persons, serves them from a local server and
// times the refresh that stores them. The bodies are built once, before any clock starts, and the
// same strings feed both the server and the conversion used for comparison. timeHubDownload drives
// each run: first the download, then the conversion, then the replace of the converted tables. The
// database is opened ahead of that, and a failed download ends the program without figures.
std::string customersBody(int n)
{
    std::string out = "[";
    for (int i = 0; i < n; ++i) {
        if (i)
            out += ',';
        // The padded number keeps its width, so i = 42 gives the phone number 0901000042. The day
        // runs from 01 to 28 and is thus valid in any month. Every seventh customer, starting with
        // the first, has danhDau "1"; the others have an empty text.
        out += QStringLiteral(
            R"({"uid":"KH%1","nguoiDung":"quanly2","danhDau":"%2","vungMien":"%3","phanLoai":"Khách sạn",)"
            R"("loaiHinh":"Thương mại","loaiCongTrinh":"Khách sạn 4 sao","trangThaiHopDong":"Đang thực hiện",)"
            R"("tenDuAn":"Khách sạn số %1","tenKyThuat":"KS%1","tenRutGon":"KS %1","diaChi":"Số %4 Lê Lợi, Quận 1",)"
            R"("soDienThoai":"0901%5","email":"ks%1@example.vn","maSoThue":"0301%5",)"
            R"("nhanSuTheoHopDong":"12","nhanSuDuocCo":"10.5","ngayCapNhatCuoi":"2024-05-%6T08:30:00",)"
            R"("ngayKhoiTao":"2023-01-10T00:00:00","ghiChu":"Khách quen"})")
                   .arg(i)
                   .arg(i % 7 == 0 ? "1" : "")
                   .arg(i % 3 == 0 ? "Bắc" : i % 3 == 1 ? "Trung" : "Nam")
                   .arg(i % 300)
                   .arg(i, 6, 10, QChar('0'))
                   .arg(1 + i % 28, 2, 10, QChar('0'))
                   .toStdString();
    }
    return out + "]";
}

// Integer division ties four contacts to each customer: contacts 0 to 3 get boPhan KH0, and
// contact 19999 gets KH4999, the last of the 5,000 customers. Changing one of the two counts alone
// breaks this match.
std::string contactsBody(int n)
{
    std::string out = "[";
    for (int i = 0; i < n; ++i) {
        if (i)
            out += ',';
        out += QStringLiteral(
            R"({"uid":"LH%1","boPhan":"KH%2","nguoiDung":"quanly2","hoTen":"Nguyễn Thị Lan %1","gioiTinh":"Nữ",)"
            R"("chucDanh":"Quản lý buồng phòng","soDienThoai":"0909%3","email":"lan%1@example.vn",)"
            R"("nguonGoc":"Giới thiệu","ngayTao":"2024-01-15T00:00:00","ngayCapNhat":"2024-02-01T10:00:00"})")
                   .arg(i)
                   .arg(i / 4)
                   .arg(i, 6, 10, QChar('0'))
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
    // Opens the database before the measuring, so that the first run does not pay for it.
    vx::bench::waitFor([&]() -> QCoro::Task<> { co_await db.database(); }());

    constexpr int Customers = 5000, Contacts = 20000, Runs = 5;
    const std::string customers = customersBody(Customers);
    const std::string contacts = contactsBody(Contacts);

    // The server's handlers hold references to both strings, which therefore have to outlive it;
    // declared earlier, they are destroyed later. Its constructor also points the backend setting
    // at the local port, so it has to exist before the first sync call.
    vx::bench::TwoListServer server(R"(/hotelkhachhang/.*)", customers, R"(/hotelkhachhangcontact/.*)", contacts);

    // The same rows, converted once beforehand.
    const auto convertedTables = [&] {
        // timeHubDownload calls this in every run and times it as the read figure. It has to build
        // new tables each time, because the replace step takes them over by move.
        std::vector<vx::data::TableRows> tables;
        tables.push_back(vx::data::tableRowsFromJson<vx::data::KhachHangModel>(
            QByteArray::fromStdString(customers), QStringLiteral("KhachHang")));
        tables.push_back(vx::data::tableRowsFromJson<vx::data::KhachHangContactModel>(
            QByteArray::fromStdString(contacts), QStringLiteral("KhachHangContact")));
        for (auto &t : tables)
            t.insertPlain();
        return tables;
    };

    const vx::bench::HubDownloadTimes times = vx::bench::timeHubDownload(
        Runs,
        []() -> QCoro::Task<> {
            // Side by side, as the list's refresh runs them.
            QCoro::Task<> first = vx::hotel::syncKhachHang(QStringLiteral("quanly2"));
            // A QCoro task starts running when it is called, so the second download is under way
            // before the first is awaited. The awaits only collect the results; awaiting the first
            // call before making the second would run them in turn.
            QCoro::Task<> second = vx::hotel::syncKhachHangContact(QStringLiteral("quanly2"));
            co_await first;
            co_await second;
        },
        convertedTables, QStringLiteral("SELECT (SELECT COUNT(*) FROM KhachHang) + (SELECT COUNT(*) FROM KhachHangContact) AS n"));
    // After a failure the times may still hold their huge starting values, so nothing is printed.
    if (times.failed)
        return 1;
    // The ratio sets the whole download against the replace alone; reading the bodies is shown but
    // not divided out. The row count is taken after the last run, whose final step is the replace
    // of the converted rows.
    const double ours = times.download, bare = times.replace, read = times.read;
    const qint64 stored = times.stored;

    std::printf("customer refresh, %d customers + %d contacts (%lld rows stored), best of %d\n", Customers, Contacts,
        qlonglong(stored), Runs);
    std::printf("  download (fetch, read, replace): %9.1f ms\n", ours);
    std::printf("  reading the bodies into rows:    %9.1f ms\n", read);
    std::printf("  replace of converted rows:       %9.1f ms\n", bare);
    std::printf("  ratio:                           %9.2f x (aim <= 2)\n", ours / bare);
    return 0;
}
