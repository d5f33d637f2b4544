// The time-sheet step of the supervisor's download with 20,000 objects:
// decode the reply and convert every object (on worker threads, as the step
// does), replace the table; against
// replacing the table with the same converted rows. Prints both (best of
// several runs) and their ratio.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "data/db_helper.h"
#include "data/models/timesheet_models.h"
#include "data/tables/downloaded_list.h"
#include "platform/channels.h"
#include "platform/linux/json_preferences.h"
#include "platform/linux/linux_paths.h"
#include "platform/registry.h"
#include "projects/supervision/parallel_convert.h"
#include "projects/supervision/supervision_support.h"

namespace {

void wait(QCoro::Task<> &&task)
{
    bool done = false;
    auto runner = [](QCoro::Task<> t, bool &flag) -> QCoro::Task<> {
        co_await std::move(t);
        flag = true;
    };
    auto t = runner(std::move(task), done);
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

QByteArray reply(int n)
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (int i = 0; i < n; ++i)
        list.push_back({ { "UID", "CC-" + std::to_string(i) },
            { "Ngay",
                "2024-05-" + std::string(i % 28 < 9 ? "0" : "") + std::to_string(1 + i % 28)
                    + "T00:00:00.000Z" },
            { "Gio", "17:00:00" }, { "NguoiDung", "giamsat1" }, { "BoPhan", "Tòa nhà VX Tower" },
            { "MaBP", "VXT" }, { "PhanLoai", "1" }, { "MaNV", "CN" + std::to_string(i % 900) },
            { "CongThuongChu", "X" }, { "NgoaiGioThuong", 1.5 }, { "NgoaiGioKhac", 0 },
            { "NgoaiGiox15", "2" }, { "NgoaiGiox2", nullptr }, { "HoTro", i % 3 },
            { "PartTime", 0 }, { "PartTimeSang", nullptr }, { "PartTimeChieu", nullptr },
            { "CongLe", 1.0 } });
    return QByteArray::fromStdString(list.dump());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    using namespace vx::platform;
    auto paths = std::make_shared<LinuxPaths>(dir.path());
    Registry::instance().add(channel::Paths, paths);
    Registry::instance().add(channel::Preferences,
        std::make_shared<JsonPreferences>(QDir(paths->configDir()).filePath("p.json")));

    constexpr int N = 20000;
    constexpr int Runs = 5;
    const QByteArray body = reply(N);
    auto &db = vx::data::DBHelper::instance();
    const QString table = QStringLiteral("chamcongcn");
    const auto converted
        = vx::supervision::rowsFor(vx::data::readDownloaded<vx::data::ChamCongCNModel>(
            vx::supervision::decodeJsonArray(body)));

    double bestStep = 1e18, bestReplace = 1e18;
    for (int r = 0; r < Runs; ++r) {
        QElapsedTimer t;
        t.start();
        wait([&]() -> QCoro::Task<> {
            auto converted
                = co_await vx::supervision::convertDownloadedRows<vx::data::ChamCongCNModel>(body);
            co_await db.replaceTable(table, std::move(converted.rows));
        }());
        bestStep = std::min(bestStep, double(t.nsecsElapsed()) / 1e6);

        t.restart();
        wait(db.replaceTable(table, converted));
        bestReplace = std::min(bestReplace, double(t.nsecsElapsed()) / 1e6);
    }
    std::printf("objects: %d (%lld bytes)\n", N, static_cast<long long>(body.size()));
    std::printf("decode + convert + replace: %8.1f ms\n", bestStep);
    std::printf("replace converted rows:     %8.1f ms\n", bestReplace);
    std::printf("ratio:                      %8.2fx\n", bestStep / bestReplace);
    return 0;
}
