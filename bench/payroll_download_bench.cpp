// The payroll rows download with 20,000 objects: decode the reply, read and
// write every object by the record, replace the table in one batch; against
// the same column maps through one batch alone. Prints both (best of several
// runs) and their ratio.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "bench_wait.h"
#include "core/json_variant.h"
#include "data/db_helper.h"
#include "platform/channels.h"
#include "platform/linux/json_preferences.h"
#include "platform/linux/linux_paths.h"
#include "platform/registry.h"
#include "projects/payroll/payroll_download.h"

namespace {

QByteArray payrollBenchReply(int n)
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (int i = 0; i < n; ++i) {
        const std::string code = "VX" + std::to_string(i % 900);
        list.push_back({ { "UID", "L-" + std::to_string(i) },
            { "NgayCapNhat", "2024-05-30T17:30:00.000Z" }, { "GiaiDoan", "2024-05-01" },
            { "MaNV", code }, { "BoPhan", "Tòa nhà " + std::to_string(i % 40) },
            { "MaBP", "BP" + std::to_string(i % 40) }, { "PhanLoaiDacBiet", i % 7 == 0 ? "A" : "" },
            { "GhiChu", "" }, { "CongChuanToiDa", 26 }, { "XepLoaiTuDong", nullptr },
            { "Tuan_1va2", 12.5 }, { "Phep_1va2", 1.0 }, { "HT_1va2", 0.0 }, { "Tuan_3va4", "11" },
            { "Phep_3va4", 0.0 }, { "HT_3va4", 0.5 }, { "Tong_Cong", 24.0 }, { "Tong_Phep", 1.0 },
            { "Tong_Le", 0.0 }, { "Tong_NgoaiGio", 6.5 }, { "Tong_HV", 0.0 }, { "Tong_Dem", 0.0 },
            { "Tong_CD", 0.0 }, { "Tong_HT", 0.5 }, { "TongLuong", 7500000.0 },
            { "UngLan1", 1500000 }, { "UngLan2", "1600000" }, { "ThanhToan3", 0 },
            { "TruyLinh", 200000.0 }, { "TruyThu", 0 }, { "Khac", nullptr },
            { "MucLuongThang", 6500000 }, { "MucLuongNgoaiGio", 35000 },
            { "MucLuongNgoaiGio2", 50000 } });
    }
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
    const QByteArray body = payrollBenchReply(N);
    const QList<vx::data::ColumnMap> converted = vx::payroll::convertPayrollRows(body);

    double bestStep = 1e18, bestStore = 1e18, bestDecode = 1e18;
    for (int r = 0; r < Runs; ++r) {
        QElapsedTimer t;
        t.start();
        vx::bench::waitFor([&]() -> QCoro::Task<> {
            QList<vx::data::ColumnMap> rows = vx::payroll::convertPayrollRows(body);
            co_await vx::payroll::storePayrollRows(std::move(rows));
        }());
        bestStep = std::min(bestStep, double(t.nsecsElapsed()) / 1e6);

        t.restart();
        vx::bench::waitFor(vx::payroll::storePayrollRows(converted));
        bestStore = std::min(bestStore, double(t.nsecsElapsed()) / 1e6);

        // Where the step's time goes: the shared JSON decoding alone.
        t.restart();
        {
            const QVariant decoded = vx::json::decode(body);
        }
        bestDecode = std::min(bestDecode, double(t.nsecsElapsed()) / 1e6);
    }
    std::printf("objects: %d (%lld bytes)\n", N, static_cast<long long>(body.size()));
    std::printf("decode + read + write + batch: %8.1f ms\n", bestStep);
    std::printf("column maps through one batch: %8.1f ms\n", bestStore);
    std::printf("ratio:                         %8.2fx\n", bestStep / bestStore);
    std::printf("of which JSON decoding:        %8.1f ms\n", bestDecode);
    return 0;
}
