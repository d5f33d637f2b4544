// The request dashboard's load: reading 2,000 requests and 20,000 jobs from
// the local tables alone, against reading them and filling the dashboard's
// model (visibility, sort, job counts, week groups). Prints both times and
// their ratio (best of several runs each).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>

#include "bench_wait.h"
#include "data/db_helper.h"
#include "platform/channels.h"
#include "platform/linux/json_preferences.h"
#include "platform/linux/linux_paths.h"
#include "platform/registry.h"
#include "projects/requests/request_board.h"
#include "bench_home.h"

namespace {

// Stores a fixed set of requests and jobs, then times two things in turn in each run: reading both
// tables, and reading them again plus building the board and asking it for each request's job
// counts. The second time includes its own read, so the difference between the two is the cost of
// the model. Both go through the same DBHelper, and the tables have to be filled before the first
// run.
constexpr int Requests = 2000;
constexpr int JobsPerRequest = 10;

// Jobs are built inside the loop over requests because they copy the request's ID and start date.
void fill(vx::data::DBHelper &db)
{
    QList<vx::data::ColumnMap> requests, jobs;
    const QDate first(2024, 1, 1);
    const QStringList states { QStringLiteral("Chờ xác nhận"), QStringLiteral("Đang thực hiện"),
        QStringLiteral("Đã hoàn thành"), QStringLiteral("Đã xác nhận") };
    for (int i = 0; i < Requests; ++i) {
        BriskoYeuCauModel r;
        r.giaoViecID = QStringLiteral("YC%1").arg(i, 10, 10, QLatin1Char('0'));
        r.nguoiTao = QStringLiteral("dichvu4");
        r.diaDiem = QStringLiteral("Địa điểm %1").arg(i % 7);
        r.moTaCongViec = QStringLiteral("Vệ sinh khu vực %1").arg(i);
        // Starts are scattered over 365 days so the board has real sorting and grouping to do: row
        // 100 gives 3700 % 365 = 50, which is 20 February 2024.
        r.ngayBatDau = vx::data::DateTime::localMidnight(first.addDays((i * 37) % 365));
        r.ngayKetThuc = vx::data::DateTime::localMidnight(first.addDays((i * 37) % 365 + 3));
        // The four states take turns, so each is held by 500 of the 2,000 requests.
        r.xacNhan = states[i % states.size()];
        r.soNguoiThucHien = 2;
        r.listNguoiThucHien = QStringLiteral("kythuat%1,kythuat%2").arg(i % 13).arg(i % 5);
        requests.append(r.toMap());
        for (int n = 0; n < JobsPerRequest; ++n) {
            BriskoCongViecModel j;
            // The ID is an optional and is dereferenced here, so it must be set above before any
            // job is made. Request 3's first job is YC0000000003_0.
            j.lichLamViecID = *r.giaoViecID + QStringLiteral("_%1").arg(n);
            j.giaoViecID = r.giaoViecID;
            j.ngay = r.ngayBatDau;
            j.xacNhan = QStringLiteral("Chưa có");
            // Of the ten jobs, 0, 3, 6 and 9 have no picture, 2, 5 and 8 only the first one, and
            // 1, 4 and 7 both.
            if (n % 3 != 0)
                j.hinhAnhTruoc = QStringLiteral("http://images/worker_images/t%1.jpg").arg(n);
            if (n % 3 == 1)
                j.hinhAnhSau = QStringLiteral("http://images/worker_images/s%1.jpg").arg(n);
            j.thucHienDanhGia = 5;
            jobs.append(j.toMap());
        }
    }
    vx::bench::waitFor(db.replaceTable(QStringLiteral("Brisko_YeuCau"), requests));
    vx::bench::waitFor(db.replaceTable(QStringLiteral("Brisko_CongViec"), jobs));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    vx::bench::BenchHome home;
    using namespace vx::platform;

    auto &db = vx::data::DBHelper::instance();
    fill(db);
    // The viewer has the same account name as the creator of every request.
    BriskoTaiKhoanModel admin;
    admin.taiKhoan = QStringLiteral("dichvu4");
    admin.phanLoai = QStringLiteral("Admin");

    constexpr int Runs = 7;
    // Larger than any real time, so the first run always replaces it.
    double bestRead = 1e18, bestFill = 1e18;
    int weeks = 0;
    for (int r = 0; r < Runs; ++r) {
        QElapsedTimer t;
        t.start();
        {
            const auto requests = vx::bench::waitFor(db.getAllBriskoYeuCau());
            const auto jobs = vx::bench::waitFor(db.getAllBriskoCongViec());
            // A wrong count is reported on stderr but does not stop the run, so the times printed
            // afterwards would then belong to other data.
            if (requests.size() != Requests || jobs.size() != Requests * JobsPerRequest)
                std::fprintf(stderr, "unexpected row counts\n");
        }
        // Taken after the block closes, so freeing the lists is part of the time, as it is for the
        // board below.
        bestRead = std::min(bestRead, double(t.nsecsElapsed()) / 1e6);

        t.restart();
        {
            const auto requests = vx::bench::waitFor(db.getAllBriskoYeuCau());
            const auto jobs = vx::bench::waitFor(db.getAllBriskoCongViec());
            const vx::requests::Board board
                = vx::requests::buildBoard(requests, jobs, admin, QStringLiteral("dichvu4"));
            // Every card asks for its request's counts.
            int total = 0;
            for (const auto &request : board.requests)
                total += board.jobs.stats(request.giaoViecID).total;
            // Feeding total into the result keeps the count lookups from being optimised away. It
            // adds nothing as long as any job was counted.
            weeks = int(board.weeks.size()) + (total == 0 ? 1 : 0);
        }
        bestFill = std::min(bestFill, double(t.nsecsElapsed()) / 1e6);
    }
    std::printf(
        "rows: %d requests, %d jobs, %d week groups\n", Requests, Requests * JobsPerRequest, weeks);
    std::printf("read alone:       %8.1f ms\n", bestRead);
    std::printf("read + model:     %8.1f ms\n", bestFill);
    // With 40 ms for the read and 60 ms for read and model, this prints 1.50x.
    std::printf("ratio:            %8.2fx\n", bestFill / bestRead);
    return 0;
}
