/*
 * Shared ground for tests of issuing goods: it points the settings at a fake backend, fixes time
 * and randomness, and offers helpers that fill the database, open the dialog and read back what
 * was stored. A test usually adds batches and lines first, then calls open() and choose(), since
 * the dialog loads its lines when opened and its batches when a line is chosen. Both helpers wait
 * until the dialog is no longer busy, so checks may follow directly. The state shared with tests
 * is the backend, the navigator and the count of done callbacks.
 */
#pragma once

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <nlohmann/json.hpp>

#include "core/clock.h"
#include "core/http.h"
#include "core/navigator.h"
#include "hotel/warehouse/hs_kho_output.h"
#include "platform/linux/json_preferences.h"
#include "support/db_test_support.h"
#include "support/fake_backend.h"

namespace vx::test {

// Issues against the test's own database and a fake main backend that
// answers both posts 200 unless a test says otherwise; a fixed clock and
// counting random make the transaction ids known.
class IssueTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        useSettings(QJsonObject { { "backend_url", backend.baseUrl() } });
        // Every timestamp in an issue derives from this moment: the texts "2026-03-14 09:05:07"
        // and the milliseconds inside the transaction id.
        Clock::setCurrent(std::make_shared<FixedClock>(QDateTime(QDate(2026, 3, 14), QTime(9, 5, 7))));
        RandomSource::setCurrent(std::make_shared<CountingRandom>());
        answer(200, 200);
    }
    // The replaced clock, random source and root navigator are process-wide, so they are taken
    // back here; otherwise the next test would inherit them.
    void TearDown() override
    {
        Clock::setCurrent(nullptr);
        RandomSource::setCurrent(nullptr);
        if (nav)
            Navigator::setRoot(nullptr);
        // A test that never opened a dialog has a null pointer here, and deleting null does
        // nothing. The navigator goes before the database is torn down, because its dialogs work
        // on that database.
        delete nav.data();
        QCoreApplication::processEvents();
        vx::http::resetConnections();
        DbTest::TearDown();
    }

    // Tests call this again to change the outcome, for example answer(200, 503) accepts the batch
    // and refuses the transaction.
    void answer(int batchStatus, int transactionStatus)
    {
        backend.on("POST", "/hotelupdatelohang/.*", Reply::json("{\"ok\":true}", batchStatus));
        backend.on("POST", "/hotelnewgiaodich/.*", Reply::json("{\"ok\":true}", transactionStatus));
    }

    // The initial quantity is set equal to the current one. Shelf life, receipt date and place are
    // left out of the row when not given, so their columns stay unset instead of holding an empty
    // text.
    void addBatch(const QString &id, const QString &item, const QString &kho, double qty, QVariant life = {},
        QVariant received = {}, QVariant place = {})
    {
        QVariantMap row { { "loHangID", id }, { "maHangID", item }, { "khoHangID", kho }, { "soLuongHienTai", qty },
            { "soLuongBanDau", qty }, { "trangThai", QStringLiteral("Bình thường") } };
        if (life.isValid())
            row.insert("hanSuDung", life);
        if (received.isValid())
            row.insert("ngayNhap", received);
        if (place.isValid())
            row.insert("khuVucKhoID", place);
        run(db().insert(QStringLiteral("lohang"), row));
    }
    void addLine(const QString &order, const QVariant &item, const QString &name, QVariant qty, const QString &unit = QStringLiteral("cái"))
    {
        QVariantMap row;
        // The counter runs on across orders: the first line added, for order SP1, gets the uid
        // SP11, a following one SP12.
        row.insert("uid", QString(order + QString::number(++m_lines)));
        row.insert("soPhieu", order);
        row.insert("tenHang", name);
        row.insert("donViTinh", unit);
        // An invalid item or quantity leaves its column out, which lets a test build a line
        // without a code or without a requested amount.
        if (item.isValid())
            row.insert("idHang", item);
        if (qty.isValid())
            row.insert("soLuongYeuCau", qty);
        run(db().insert(QStringLiteral("chitietdon"), row));
    }
    // Current quantity and status of a batch as stored.
    std::pair<double, QString> stored(const QString &id)
    {
        const auto rows = select(QStringLiteral("SELECT soLuongHienTai, trangThai FROM lohang WHERE loHangID = ?"), { id });
        // A quantity of -1 marks a missing batch, which keeps it apart from an emptied one with 0.
        if (rows.isEmpty())
            return { -1, QString() };
        return { rows.first().value("soLuongHienTai").toDouble(), rows.first().value("trangThai").toString() };
    }
    // Rows come in the order they were inserted, so the first element is the earliest issue.
    QList<QVariantMap> issues()
    {
        return select(QStringLiteral("SELECT * FROM giaodikhkho ORDER BY rowid"));
    }

    static QList<data::KhoModel> khos(const QStringList &ids)
    {
        QList<data::KhoModel> out;
        for (const QString &id : ids)
            out.append(data::KhoModel { id, QStringLiteral("Kho ") + id, {} });
        return out;
    }
    static data::DonHangModel order(const QString &soPhieu)
    {
        data::DonHangModel o;
        o.soPhieu = soPhieu;
        o.ngay = QStringLiteral("2026-03-14");
        o.tenKhachHang = QStringLiteral("Khách sạn Hoa Sen");
        return o;
    }

    // The dialog on a navigator in the window, its lines loaded.
    // A navigator in the shown window, as the screen has it.
    void showNavigator()
    {
        auto *home = new QWidget;
        nav = new Navigator(home);
        window().setCentralWidget(nav);
        window().resize(1280, 860);
        window().show();
        Navigator::setRoot(nav);
    }
    // Each call builds a new navigator, so after a second call nav refers to the newer one. The
    // dialog is given just the one order named here.
    warehouse::WarehouseOutputDialog *open(const QString &soPhieu, const QStringList &warehouseIds, const QString &initial)
    {
        showNavigator();
        auto *dialog = new warehouse::WarehouseOutputDialog(QStringLiteral("kho1"), khos(warehouseIds), { order(soPhieu) },
            initial, db(), [this] { ++doneCalls; }, &window());
        nav->showDialog(dialog);
        // Lines are loaded asynchronously; without this wait a test could read an empty list.
        EXPECT_TRUE(waitUntil([&] { return !dialog->isBusy(); }));
        return dialog;
    }
    void choose(warehouse::WarehouseOutputDialog *dialog, int line)
    {
        // Choosing a line starts another load, of its batches, and the preset quantity depends on
        // the result.
        dialog->chooseLine(line);
        EXPECT_TRUE(waitUntil([&] { return !dialog->isBusy(); }));
    }
    template<class W> W *topDialog()
    {
        return qobject_cast<W *>(nav->widgetOf(nav->topRoute()));
    }
    static nlohmann::ordered_json bodyOf(const RecordedRequest &r)
    {
        // An ordered JSON type keeps the fields as they were sent, so a test can check their order
        // as well.
        return nlohmann::ordered_json::parse(r.body.toStdString());
    }
    void shoot(QWidget *w, const QString &name)
    {
        // Each level of a layout change is one more posted request.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        QDir().mkpath(QStringLiteral(VX_BINARY_DIR "/screenshots"));
        w->grab().save(QStringLiteral(VX_BINARY_DIR "/screenshots/wh2-") + name + QStringLiteral(".png"));
    }

    FakeBackend backend;
    // A guarded pointer: it becomes null if the window destroys the navigator first, so TearDown
    // does not delete it twice.
    QPointer<Navigator> nav;
    // Counts calls of the dialog's done callback, so a test can tell one completed issue from none
    // or several.
    int doneCalls = 0;
    int m_lines = 0;
};

} // namespace vx::test
