/*
 * Runs supervision tests against a fake server, with a stored user name and matching sample
 * replies. SetUp points the settings at the fake backend; a test then registers replies, with
 * serveAll() or by itself, before open() builds the screen and waits for its first load. After
 * that sync() repeats a download, while rows(), pathsRequested() and counters show what was
 * stored, requested and displayed. The route listener set up in open() shares counters, questions
 * and answerYes with the test body, so answerYes has to be set before the question appears.
 */
#pragma once

#include <QAbstractButton>
#include <QJsonObject>
#include <QTest>
#include <QTimer>

#include "core/http.h"
#include "core/navigator.h"
#include "data/db_helper.h"
#include "platform/linux/json_preferences.h"
#include "projects/supervision/projectmanagement.h"
#include "projects/supervision/sync_progress_dialog.h"
#include "support/fake_backend.h"
#include "support/test_env.h"

namespace vx::test {

// The site most supervision fixtures use.
inline const QString Tower = QStringLiteral("Tòa nhà VX Tower");

inline void insert(const QString &table, const vx::data::ColumnMap &row)
{
    await(vx::data::DBHelper::instance().insert(table, row));
}

// Small valid replies of the eleven downloads.
namespace replies {
// An array of bare names, unlike the row objects below, and with no entry in DownloadTables.
inline const QByteArray Projects = R"(["Tòa nhà VX Tower","Bệnh viện Đa khoa An Bình"])";
inline const QByteArray Staff
    = R"([{"UID":"S1","MaNV":"CN001","NguoiDung":"giamsat1","VT":"Sảnh chính","BoPhan":"Tòa nhà VX Tower"},
 {"UID":"S2","MaNV":"CN002","NguoiDung":"giamsat1","VT":"Nhà vệ sinh tầng 1","BoPhan":"Tòa nhà VX Tower"}])";
inline const QByteArray Positions
    = R"([{"UID":"P1","BoPhan":"Tòa nhà VX Tower","NguoiDung":"giamsat1","VT":"Sảnh chính","KhuVuc":"Tầng trệt","Ca_batdau":"06:00","Ca_ketthuc":"14:00"}])";
inline const QByteArray History
    = R"([{"UID":"T1","TaskID":"CL-0001","Ngay":"2024-05-10T08:00:00.000","Gio":"08:00","BoPhan":"Tòa nhà VX Tower","KetQua":"✔️"}])";
// Has a profile for CN001 only; CN002 from the staff reply is left without one.
inline const QByteArray Bios = R"({"data":[{"UID":"H1","MaNV":"CN001","Ho_ten":"Phạm Thị Hoa"}]})";
inline const QByteArray Uniforms
    = R"([{"UID":"D1","NguoiDung":"giamsat1","BoPhan":"Tòa nhà VX Tower","PhanLoai":"Cấp mới"}])";
// OrderUID repeats the UID of the row in Uniforms, as OrderID in OrderLines repeats the one in
// Orders; change them in pairs.
inline const QByteArray UniformLines = R"([{"UID":"L1","OrderUID":"D1","MaCN":"CN001"}])";
inline const QByteArray Items
    = R"([{"ItemId":"VT001","Ten":"Nước lau sàn","DonVi":"Can","DonGia":185000}])";
inline const QByteArray Quotas
    = R"([{"BoPhan":"Tòa nhà VX Tower","ThangDat":"05/2024","DinhMuc":2800000}])";
inline const QByteArray Orders = R"([{"OrderID":"DH1","BoPhan":"Tòa nhà VX Tower"}])";
inline const QByteArray OrderLines = R"([{"UID":"C1","OrderID":"DH1","SoLuong":2.0}])";
inline const QByteArray TimeSheets
    = R"([{"UID":"CC1","Ngay":"2024-05-10T00:00:00.000","MaNV":"CN001","CongThuongChu":"X"},
 {"UID":"CC2","Ngay":"2024-05-10T00:00:00.000","MaNV":"CN002","CongThuongChu":"X"}])";
} // namespace replies

// The eleven tables of the download, in step order.
inline const QStringList DownloadTables { "stafflist", "positionlist", "taskhistory", "staffbio",
    "dongphuc", "chitietdp", "ordermathang", "orderdinhmuc", "orders", "orderchitiet",
    "chamcongcn" };

class SupervisionTest : public AppTest {
protected:
    void SetUp() override
    {
        // Runs first, because the settings and preferences written below rest on the base
        // environment.
        AppTest::SetUp();
        qputenv("TZ", "Asia/Ho_Chi_Minh");
        // Changing TZ alone is not enough: tzset() makes the C library read it again, so local
        // times do not depend on the machine.
        tzset();
        useSettings(QJsonObject {
            { "backend_url", backend.baseUrl() }, { "client_signing_key", "khoa_thu_nghiem" } });
        prefs().setString("username", "giamsat1");
    }
    void TearDown() override
    {
        // The root is cleared while the navigator still exists, so the static pointer never refers
        // to a deleted one.
        if (nav)
            Navigator::setRoot(nullptr);
        // nav is a QPointer, so it is null if the window already destroyed the navigator, and
        // deleting null does nothing.
        delete nav.data();
        QCoreApplication::processEvents();
        vx::http::resetConnections();
        AppTest::TearDown();
    }

    // Every download answered with the small replies above.
    void serveAll(const QString &user = QStringLiteral("giamsat1"))
    {
        // The name becomes part of a route pattern; escaping makes a character such as a dot match
        // only itself. The default "giamsat1" comes out unchanged.
        const QString u = QRegularExpression::escape(user);
        backend.on("GET", "/projectgs/" + u, Reply::json(replies::Projects));
        backend.on("GET", "/stafflist/" + u, Reply::json(replies::Staff));
        backend.on("GET", "/position", Reply::json(replies::Positions));
        backend.on("GET", "/history/" + u, Reply::json(replies::History));
        backend.on("GET", "/staffbio", Reply::json(replies::Bios));
        backend.on("GET", "/dongphuc/" + u, Reply::json(replies::Uniforms));
        backend.on("GET", "/dongphuclist", Reply::json(replies::UniformLines));
        backend.on("GET", "/ordermathang", Reply::json(replies::Items));
        backend.on("GET", "/orderdinhmuc/" + u, Reply::json(replies::Quotas));
        backend.on("GET", "/orderdon/" + u, Reply::json(replies::Orders));
        backend.on("GET", "/orderchitiet/" + u, Reply::json(replies::OrderLines));
        backend.on("GET", "/chamcongcn/" + u, Reply::json(replies::TimeSheets));
    }

    // Opens the screen as the home page of a root navigator and waits for
    // its opening load. Progress counters are collected and the staff
    // profile question is answered with `answerYes`.
    ProjectManagement *open(QSize size = QSize(1280, 800))
    {
        auto *screen = new ProjectManagement;
        nav = new Navigator(screen);
        // The window takes ownership of the navigator here; nav only watches it.
        window().setCentralWidget(nav);
        window().resize(size);
        window().show();
        Navigator::setRoot(nav);
        QObject::connect(nav, &Navigator::routesChanged, nav, [this] {
            QWidget *top = nav->widgetOf(nav->topRoute());
            if (auto *progress = qobject_cast<SyncProgressDialog *>(top)) {
                // Route changes can report the same progress text repeatedly, so a text equal to
                // the last one is dropped: 1, 1, 2 is kept as 1, 2.
                if (counters.isEmpty() || counters.last() != progress->counterText())
                    counters << progress->counterText();
            } else if (top && top->objectName() == QLatin1String("staffbioQuestion")) {
                ++questions;
                QPointer<QDialog> dialog = qobject_cast<QDialog *>(top);
                const bool yes = answerYes;
                // The answer waits for the next turn of the event loop, so the dialog is not
                // closed from inside the signal that announced it. The QPointer covers a dialog
                // that disappears before then, and the answer is the one in force when the
                // question appeared.
                QTimer::singleShot(0, nav, [dialog, yes] {
                    if (dialog)
                        yes ? dialog->accept() : dialog->reject();
                });
            }
        });
        bool ready = false;
        // Heard only during this wait: the flag is a local of it.
        QObject waiting;
        QObject::connect(screen, &ProjectManagement::initialised, &waiting, [&ready] { ready = true; });
        // EXPECT rather than ASSERT, since a function returning a value cannot use ASSERT; after a
        // timeout the caller still gets the screen, not yet loaded.
        EXPECT_TRUE(waitUntil([&] { return ready; }));
        return screen;
    }

    // Runs one download and waits for its end.
    void sync(ProjectManagement *screen)
    {
        await(screen->loadProjects());
        QCoreApplication::processEvents();
    }

    // The table name is pasted into the SQL text, so pass a plain identifier. COUNT(*) gives one
    // row even for an empty table, which is what makes first() valid.
    static int rows(const QString &table)
    {
        const auto r
            = await(data::DBHelper::instance().rawQuery("SELECT COUNT(*) AS n FROM " + table));
        return r.first().value("n").toInt();
    }

    // Gives entries of the form "GET /position" in the order the backend recorded them, duplicates
    // included.
    QStringList pathsRequested() const
    {
        QStringList out;
        for (const auto &r : backend.requests())
            out << r.method + " " + r.target;
        return out;
    }

    // A null button fails the test but ASSERT leaves only this helper; the calling test carries on
    // with its next statement.
    static void click(QAbstractButton *button)
    {
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    FakeBackend backend;
    QPointer<Navigator> nav;
    QStringList counters;
    int questions = 0;
    bool answerYes = true;
};

} // namespace vx::test
