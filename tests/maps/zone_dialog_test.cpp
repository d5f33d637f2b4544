#include <QApplication>
#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>

#include "core/clock.h"
#include "core/detach.h"
#include "maps/map_report_dialogs.h"
#include "maps_fixture.h"
#include "projects/card_list.h"
#include "support/double_click.h"
#include "support/window_input.h"

using namespace vx::test;

namespace {

// A zone of one map and floor with its positions and their reports.
class ZoneDialogTest : public MapsTest {
protected:
    void SetUp() override
    {
        MapsTest::SetUp();
        vx::Clock::setCurrent(
            std::make_shared<FixedClock>(QDateTime(QDate(2024, 3, 14), QTime(9, 0))));
        exec("INSERT INTO Map_List (mapUID, tenBanDo, chieuDaiMet, chieuCaoMet) VALUES "
             "('m1', 'Tòa A', 100.0, 50.0)");
        exec("INSERT INTO Map_Floor (floorUID, mapUID, tenTang, chieuDaiMet, chieuCaoMet, offsetX, "
             "offsetY) VALUES ('f1', 'm1', 'Tầng 1', 100.0, 50.0, 0, 0)");
        exec("INSERT INTO Map_Staff (uid, mapProject, nguoiDung, hoTen, vaiTro) VALUES "
             "('s1', 'Tòa A', 'nv1', 'Nguyễn Văn An', 'Giám sát')");
        exec("INSERT INTO Map_Zone (zoneUID, floorUID, tenKhuVuc, cacDiemMoc, mauSac) VALUES "
             "('z1', 'f1', 'Sảnh', '[]', NULL)");
        showHome(new QWidget);
    }
    void position(const QString &uid, const QString &name)
    {
        exec("INSERT INTO Map_Position (uid, mapList, mapFloor, mapZone, viTri) VALUES "
             "(?, 'Tòa A', 'Tầng 1', 'Sảnh', ?)",
            { uid, name });
    }
    // `count` reports at `name`, one a day back from the 14th, each with its
    // own photo on the fake backend (/photo/<tag><n>.png).
    void reports(const QString &name, const QString &tag, int count, const QString &user = "nv1")
    {
        QStringList values;
        QVariantList args;
        for (int i = 0; i < count; ++i) {
            values << "(?, ?, ?, ?, '08:30:00', ?, 'VS', 'map_report', ?)";
            args << QString(name + QString::number(i)) << user << QString("Kết quả %1").arg(i)
                 << QDate(2024, 3, 14).addDays(-i).toString("yyyy-MM-dd") << name
                 << QString(backend.baseUrl() + "/photo/" + tag + QString::number(i) + ".png");
        }
        exec("INSERT INTO taskhistory (UID, NguoiDung, KetQua, Ngay, Gio, ViTri, BoPhan, PhanLoai, "
             "HinhAnh) VALUES "
                + values.join(", "),
            args);
    }
    vx::maps::ZoneInfoDialog *open()
    {
        vx::data::MapZoneModel zone;
        zone.zoneUID = "z1";
        zone.floorUID = "f1";
        zone.tenKhuVuc = "Sảnh";
        auto *dialog = new vx::maps::ZoneInfoDialog(zone, "f1", "m1", nav);
        nav->showDialog(dialog);
        vx::detach(dialog->load());
        EXPECT_TRUE(waitUntil([&] { return dialog->reportsLoaded(); }));
        QCoreApplication::processEvents();
        return dialog;
    }
    // A press and release, or a double click, through the dialog's window at
    // the middle of `area` of list row `row`, once the dialog's body has been
    // scrolled to bring it into sight (the card is only as tall as the body
    // was when it was first fitted, so a row may lie below its visible part).
    static void tap(
        vx::projects::PaintedRowsView *list, int row, const QString &area = {}, bool twice = false)
    {
        ASSERT_GE(row, 0);
        // Laid out first: the body's range follows the list's new height.
        QCoreApplication::processEvents();
        const QRect r = area.isEmpty() ? list->rowRect(row) : list->areaRect(row, area);
        ASSERT_FALSE(r.isEmpty());
        for (QWidget *w = list->parentWidget(); w; w = w->parentWidget())
            if (auto *body = qobject_cast<QScrollArea *>(w); body && body->widget()) {
                const QPoint at = list->viewport()->mapTo(body->widget(), r.center());
                body->ensureVisible(at.x(), at.y(), r.width() / 2, r.height() / 2);
                break;
            }
        QCoreApplication::processEvents();
        const QPoint global = list->viewport()->mapToGlobal(r.center());
        ASSERT_EQ(QApplication::widgetAt(global), list->viewport())
            << "row " << row << " " << area.toStdString() << " is not in sight";
        if (twice)
            doubleClick(list->viewport(), r.center());
        else
            windowClick(list->viewport(), r.center());
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST_F(ZoneDialogTest, ThePositionListHoldsNoWidgetPerReportAndFetchesOnlyThePaintedPhotos)
{
    backend.on("GET", "/photo/.*", Reply::text("not a picture"));
    position("p1", "Sảnh A");
    position("p2", "Sảnh B");
    reports("Sảnh A", "a", 5);
    reports("Sảnh B", "b", 500, "nv2");
    auto *dialog = open();
    auto *list = dialog->positionList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(dialog->positionNames(), (QStringList { "Sảnh A", "Sảnh B" }));
    EXPECT_EQ(list->rowCount(), 2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const qsizetype folded = dialog->findChildren<QWidget *>().size();
    // Folded reports fetch nothing.
    QTest::qWait(100);
    EXPECT_TRUE(backend.requestsTo("/photo/.*").isEmpty());

    tap(list, dialog->listRow(0), "expand");
    const qsizetype withFive = dialog->findChildren<QWidget *>().size();
    tap(list, dialog->listRow(1), "expand");
    EXPECT_EQ(list->rowCount(), 2 + 5 + 500);
    EXPECT_EQ(dialog->findChildren<QWidget *>().size(), withFive);
    EXPECT_EQ(withFive, folded);
    // The body scrolls the list: its photos are fetched as they come into sight.
    QCoreApplication::processEvents();
    auto *scroll = dialog->findChild<QScrollArea *>();
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    ASSERT_TRUE(waitUntil(
        [&] { return !backend.requestsTo("/photo/b499.png").isEmpty() && backend.allAnswered(); }));
    EXPECT_LT(backend.requestsTo("/photo/.*").size(), 60);
    EXPECT_TRUE(backend.requestsTo("/photo/b200.png").isEmpty());
    // The reporters come from the staff table, looked up by user name.
    EXPECT_TRUE(
        dialog->contentText().contains("Kết quả 0\n14/03 - 08:30\nNguyễn Văn An (Giám sát)"));
    EXPECT_TRUE(dialog->contentText().contains(
        "Kết quả 499\n" + QDate(2024, 3, 14).addDays(-499).toString("dd/MM") + " - 08:30\nnv2"));
    dialog->grab().save(QDir(VX_BINARY_DIR).filePath("map_zone_dialog_500.png"));

    // Folding hides the reports again.
    tap(list, dialog->listRow(1));
    EXPECT_EQ(list->rowCount(), 2 + 5);
    EXPECT_EQ(dialog->listRow(1, 0), -1);
}

TEST_F(ZoneDialogTest, EachPaintedAreaActsOnceOnADoubleClickAndByKeyboard)
{
    position("p1", "Sảnh A");
    position("p2", QString());
    reports("Sảnh A", "a", 2);
    auto *dialog = open();
    auto *list = dialog->positionList();
    ASSERT_NE(list, nullptr);
    QSignalSpy schedule(dialog, &vx::maps::ZoneInfoDialog::checklistRequested);
    QSignalSpy opened(dialog, &vx::maps::ZoneInfoDialog::reportTapped);

    // A position without a name asks for the checklist of the empty name.
    tap(list, dialog->listRow(1), "schedule", true);
    ASSERT_EQ(schedule.size(), 1);
    EXPECT_EQ(schedule.at(0).at(0).toString(), QString());
    tap(list, dialog->listRow(0), "schedule");
    ASSERT_EQ(schedule.size(), 2);
    EXPECT_EQ(schedule.at(1).at(0).toString(), "Sảnh A");

    // A double click on the arrow opens the position, and leaves it open.
    tap(list, dialog->listRow(0), "expand", true);
    ASSERT_EQ(dialog->listRow(0, 1), 2);
    tap(list, dialog->listRow(0, 1), {}, true);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.at(0).at(0).toMap().value("UID").toString(), "Sảnh A1");

    // The keyboard: Enter opens the current report, or folds the current position.
    list->setFocus();
    list->setCurrentIndex(list->model()->index(dialog->listRow(0, 0), 0));
    typeKey(Qt::Key_Return, dialog->windowHandle());
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened.at(1).at(0).toMap().value("UID").toString(), "Sảnh A0");
    list->setCurrentIndex(list->model()->index(dialog->listRow(1), 0));
    typeKey(Qt::Key_Space, dialog->windowHandle());
    EXPECT_TRUE(dialog->contentText().contains(
        "Vị trí không tên\n0 báo cáo\nXem lịch\nKhông có báo cáo nào"));
    EXPECT_EQ(schedule.size(), 2);
}

TEST_F(ZoneDialogTest, TheChecklistsPhotoStripHoldsNoWidgetPerPhotoAndOpensATappedPhotoOnce)
{
    backend.on("GET", "/photo/.*", Reply::text("not a picture"));
    qsizetype widgets[2] = {};
    const int counts[2] = { 5, 500 };
    for (int k = 0; k < 2; ++k) {
        QStringList photos;
        for (int i = 0; i < counts[k]; ++i)
            photos << QString("%1/photo/s%2_%3.png").arg(backend.baseUrl()).arg(k).arg(i);
        auto *dialog = new vx::maps::PositionChecklistDialog("Sảnh A", {}, photos, nav);
        nav->showDialog(dialog);
        QSignalSpy opened(dialog, &vx::maps::PositionChecklistDialog::imageRequested);
        const QString sent = QString("/photo/s%1_.*").arg(k);
        ASSERT_TRUE(waitUntil([&] {
            return backend.requestsTo(sent).size() >= std::min(counts[k], 5)
                && backend.allAnswered();
        }));
        QCoreApplication::processEvents();
        EXPECT_TRUE(
            dialog->contentText().contains(QString("Hình ảnh báo cáo (%1):").arg(counts[k])));
        widgets[k] = dialog->findChildren<QWidget *>().size();
        // Only the photos in sight are fetched (five and a part fit).
        QTest::qWait(50);
        EXPECT_LE(backend.requestsTo(sent).size(), 6);
        ASSERT_NE(dialog->photoStrip(), nullptr);
        doubleClick(dialog->photoStrip(), dialog->photoRect(1).center());
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(opened.at(0).at(0).toString(), photos.at(1));
        // The gap between two photos opens nothing.
        QTest::mouseClick(dialog->photoStrip(), Qt::LeftButton, {},
            QPoint(dialog->photoRect(1).right() + 2, dialog->photoRect(1).center().y()));
        EXPECT_EQ(opened.size(), 1);
        if (k == 0)
            dialog->grab().save(QDir(VX_BINARY_DIR).filePath("map_checklist_photos.png"));
        dialog->close();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(widgets[0], widgets[1]);
}
