// Local writes made while a download of their table is under way: each waits
// for the download's commit and is written over it, so none is wiped.
#include "core/clock.h"
#include "core/detach.h"
#include "core/running_writes.h"
#include "data/table_lock.h"
#include "projects/manager/manager_history.h"
#include "projects/supervision/staff_list_tab.h"
#include "projects/timesheets/timesheet_writes.h"
#include "supervision_fixture.h"

using namespace vx::test;
using vx::data::DBHelper;

namespace {

QCoro::Task<> runToEnd(QCoro::Task<> task, bool &done)
{
    co_await std::move(task);
    done = true;
}

QStringList column(const QString &sql, const char *name)
{
    QStringList out;
    for (const auto &row : await(DBHelper::instance().rawQuery(sql)))
        out << row.value(QString::fromLatin1(name)).toString();
    out.sort();
    return out;
}

class DownloadWrites : public SupervisionTest {
protected:
    void SetUp() override
    {
        SupervisionTest::SetUp();
        vx::Clock::setCurrent(
            std::make_shared<FixedClock>(QDateTime(QDate(2024, 5, 10), QTime(9, 30))));
    }

    // Starts `write` while the download's reply is held at the backend,
    // then lets the reply go; gives once both have ended.
    void writeDuring(const std::shared_ptr<ReplyGate> &gate, const QString &table,
        const std::function<QCoro::Task<>()> &write, bool &downloadDone)
    {
        bool written = false;
        vx::detach(runToEnd(write(), written));
        // The write's backend call is answered; its local row waits for the
        // download (or, without the lock, is already written).
        ASSERT_TRUE(
            waitUntil([&] { return written || vx::data::tableLocks().waiting(table) == 1; }));
        gate->open();
        ASSERT_TRUE(waitUntil([&] { return written && downloadDone; }));
        QCoreApplication::processEvents();
    }
};

} // namespace

// The supervisor's download of the staff list is held at its reply while a
// worker is added and another deleted on the staff page: after the commit,
// the list is the downloaded one with both changes.
TEST_F(DownloadWrites, StaffChangesDuringTheSupervisorsDownloadOutliveItsCommit)
{
    serveAll();
    ProjectManagement *screen = open();
    ASSERT_EQ(rows("stafflist"), 2);
    backend.on("POST", "/newstaff", Reply::text("OK"));
    backend.on("POST", "/deletestaff", Reply::text("OK"));
    auto *staff = new StaffListTab(Tower);
    nav->push(staff);
    ASSERT_TRUE(waitUntil([&] { return !staff->isLoading(); }));

    struct Case {
        const char *what;
        QByteArray reply; // the staff list on the backend when it is asked
        std::function<QCoro::Task<>()> write;
        QStringList codes;
    };
    const Case cases[] = {
        { "an addition", replies::Staff,
            [&] {
                staff->codeInput()->setText("cn777");
                return staff->addNewStaff();
            },
            { "CN001", "CN002", "CN777" } },
        { "a deletion",
            R"([{"UID":"S1","MaNV":"CN001","BoPhan":"Tòa nhà VX Tower"},
                {"UID":"S2","MaNV":"CN002","BoPhan":"Tòa nhà VX Tower"},
                {"UID":"S3","MaNV":"CN777","BoPhan":"Tòa nhà VX Tower"}])",
            [&] { return staff->deleteStaff("S2", "CN002", nullptr); }, { "CN001", "CN777" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto gate = std::make_shared<ReplyGate>();
        backend.on("GET", "/stafflist/giamsat1", Reply::json(c.reply).heldBy(gate));
        const int asked = backend.requestsTo("/stafflist/giamsat1").size();
        bool downloaded = false;
        vx::detach(runToEnd(screen->loadProjects(), downloaded));
        ASSERT_TRUE(
            waitUntil([&] { return backend.requestsTo("/stafflist/giamsat1").size() > asked; }));
        writeDuring(gate, "stafflist", c.write, downloaded);
        EXPECT_EQ(column("SELECT MaNV FROM stafflist", "MaNV"), c.codes);
        // The rest of the download ran on.
        EXPECT_EQ(rows("chamcongcn"), 2);
    }
}

// Another module's write to a table of the supervisor's download: a worker's
// time sheet added on the time sheet screen while the download holds the
// time sheets at their reply.
TEST_F(DownloadWrites, ATimeSheetAddedDuringTheSupervisorsDownloadOutlivesItsCommit)
{
    serveAll();
    ProjectManagement *screen = open();
    ASSERT_EQ(rows("chamcongcn"), 2);
    backend.on("POST", "/chamconggui", Reply::text("OK"));
    auto gate = std::make_shared<ReplyGate>();
    backend.on("GET", "/chamcongcn/giamsat1", Reply::json(replies::TimeSheets).heldBy(gate));
    bool downloaded = false;
    vx::detach(runToEnd(screen->loadProjects(), downloaded));
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("/chamcongcn/giamsat1").size() == 2; }));

    const auto add = []() -> QCoro::Task<> {
        const vx::RunningWrite running;
        const vx::timesheets::WorkingRecord record = vx::timesheets::workerRecordForToday(
            "CN777", Tower, "giamsat1", "X", vx::Clock::current().now());
        co_await vx::timesheets::addWorkerRecord(running, record, std::chrono::seconds(30));
    };
    writeDuring(gate, "chamcongcn", add, downloaded);
    EXPECT_EQ(backend.requestsTo("/chamconggui").size(), 1);
    EXPECT_EQ(
        column("SELECT MaNV FROM chamcongcn", "MaNV"), (QStringList { "CN001", "CN002", "CN777" }));
}

// A status record saved while the manager's history download holds the
// staffing history at its reply stays beside the downloaded records.
TEST_F(DownloadWrites, AStatusRecordDuringTheHistoryDownloadOutlivesItsCommit)
{
    serveAll();
    ProjectManagement *screen = open();
    backend.on("POST", "/vthistory", Reply::text("OK"));
    backend.on("GET", "/historybaocao2/giamsat1", Reply::json("[]"));
    auto gate = std::make_shared<ReplyGate>();
    backend.on("GET", "/historyvitri/giamsat1",
        Reply::json(R"([{"UID":"V1","Ngay":"2024-05-09T08:00:00.000","Gio":"08:00",
            "NguoiDung":"giamsat1","BoPhan":"Tòa nhà VX Tower","ViTri":"Sảnh chính",
            "NhanVien":"CN002","TrangThai":"Nghỉ","HoTro":"","PhuongAn":""}])")
            .heldBy(gate));
    vx::manager::HistoryOptions options;
    options.baseUrl = backend.baseUrl();
    options.username = QStringLiteral("giamsat1");
    bool downloaded = false;
    const auto history = [](vx::manager::HistoryOptions o) -> QCoro::Task<> {
        co_await vx::manager::downloadHistory(std::move(o));
    };
    vx::detach(runToEnd(history(options), downloaded));
    ASSERT_TRUE(
        waitUntil([&] { return backend.requestsTo("/historyvitri/giamsat1").size() == 1; }));

    const QVariantMap worker { { "UID", "S1" }, { "MaNV", "CN001" }, { "VT", "Sảnh chính" } };
    writeDuring(
        gate, "vthistory", [&] { return screen->quickStatusChange(worker, "Thiếu"); }, downloaded);
    EXPECT_EQ(backend.requestsTo("/vthistory").size(), 1);
    EXPECT_EQ(column("SELECT NhanVien || ' ' || TrangThai AS s FROM vthistory", "s"),
        (QStringList { "CN001 Thiếu", "CN002 Nghỉ" }));
}
