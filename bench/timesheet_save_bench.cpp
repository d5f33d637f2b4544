// Mirroring a saved month of 3,100 time-sheet records (1,550 changed rows and
// 1,550 new ones) into chamcongcn, as the batch save does after the backend's
// reply, against the same rows written through one plain commitBatch.
// Prints both times and their ratio (best of several runs each).
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>

#include "bench_wait.h"
#include "bench_time.h"
#include "data/db_helper.h"
#include "platform/channels.h"
#include "platform/linux/json_preferences.h"
#include "platform/linux/linux_paths.h"
#include "platform/registry.h"
#include "projects/timesheets/timesheet_writes.h"
#include "bench_home.h"

namespace {

using namespace vx::timesheets;

constexpr int Records = 3100;

WorkingRecord saveBenchRecord(int i, bool fresh)
{
    WorkingRecord r;
    r.set(Col::UID, QStringLiteral("%1-%2").arg(fresh ? "N" : "U").arg(i));
    r.set(Col::Ngay, QStringLiteral("2024-10-%1").arg(i % 31 + 1, 2, 10, QLatin1Char('0')));
    r.set(Col::Gio, QStringLiteral("08:00:00"));
    r.set(Col::NguoiDung, QStringLiteral("giamsat1"));
    r.set(Col::BoPhan, QStringLiteral("Tòa nhà VX Tower"));
    r.set(Col::MaBP, QStringLiteral("Tòa nhà VX Tower"));
    r.set(Col::PhanLoai, QStringLiteral("1"));
    r.set(Col::MaNV, QStringLiteral("CN%1").arg(i % 100, 3, 10, QLatin1Char('0')));
    r.set(Col::CongThuongChu, QStringLiteral("X"));
    for (Col c : numberColumns())
        r.set(c, QStringLiteral("0"));
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    vx::bench::BenchHome home;
    using namespace vx::platform;
    auto &db = vx::data::DBHelper::instance();

    QList<WorkingRecord> updates;
    QList<WorkingRecord> additions;
    for (int i = 0; i < Records / 2; ++i) {
        updates << saveBenchRecord(i, false);
        additions << saveBenchRecord(i, true);
    }
    // The changed rows exist before each run; the new ones do not.
    auto reset = [&]() -> QCoro::Task<bool> {
        QList<vx::data::ColumnMap> rows;
        for (const WorkingRecord &r : std::as_const(updates))
            rows << localRowOf(r).toMap();
        co_await db.replaceTable(QStringLiteral("chamcongcn"), rows);
        co_return true;
    };
    auto mirror = [&]() -> QCoro::Task<bool> {
        co_await mirrorSavedRecords(updates, additions);
        co_return true;
    };
    auto plain = [&]() -> QCoro::Task<bool> {
        vx::data::Batch batch = co_await db.startBatch();
        for (const WorkingRecord &r : std::as_const(updates)) {
            vx::data::ColumnMap m = localRowOf(r).toMap();
            batch.insert(QStringLiteral("chamcongcn"), m);
        }
        for (const WorkingRecord &r : std::as_const(additions))
            batch.insert(QStringLiteral("chamcongcn"), localRowOf(r).toMap());
        co_await db.commitBatch(std::move(batch));
        co_return true;
    };
    vx::bench::waitFor(reset());
    double mirrorMs = 1e300;
    double plainMs = 1e300;
    for (int i = 0; i < 5; ++i) {
        vx::bench::waitFor(reset());
        mirrorMs = std::min(mirrorMs, vx::bench::bestMs(1, [&] { vx::bench::waitFor(mirror()); }));
        vx::bench::waitFor(reset());
        plainMs = std::min(plainMs, vx::bench::bestMs(1, [&] { vx::bench::waitFor(plain()); }));
    }
    std::printf("mirror of %d saved records: %.1f ms\n", Records, mirrorMs);
    std::printf("same rows, one commitBatch: %.1f ms\n", plainMs);
    std::printf("ratio: %.2f (aim <= 1.5)\n", mirrorMs / plainMs);
    return 0;
}
