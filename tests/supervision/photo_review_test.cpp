#include <QKeySequence>
#include <QToolButton>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <atomic>
#include <chrono>
#include <thread>

#include "core/navigator.h"
#include "data/column_map.h"
#include "projects/supervision/projectimage.h"
#include "projects/supervision/supervision_photo.h"
#include "support/double_click.h"
#include "supervision_fixture.h"

using namespace vx::test;
using vx::data::ColumnMap;
using vx::data::DBHelper;
using Kind = vx::supervision::PhotoReviewView::Kind;

namespace {

class PhotoReviewTest : public SupervisionTest {
protected:
    void SetUp() override
    {
        SupervisionTest::SetUp();
        prefs().setBool("hinhanh_synced", true);
        nav = new vx::Navigator(new QWidget);
        window().setCentralWidget(nav);
        window().resize(1280, 800);
        window().show();
        vx::Navigator::setRoot(nav);
    }

    // `count` photos spread over `projects` projects of `days` days each,
    // every one with a picture of its own on the fake backend.
    void store(int count, int projects, int days)
    {
        QList<ColumnMap> rows;
        for (int i = 0; i < count; ++i)
            rows << ColumnMap { { "UID", QString("HA%1").arg(i) },
                { "Ngay", QString("2024-05-%1T08:%2:00.000").arg(1 + i / projects % days, 2, 10, QChar('0'))
                              .arg(i % 60, 2, 10, QChar('0')) },
                { "Gio", "08:00" }, { "BoPhan", QString("Dự án %1").arg(i % projects) },
                { "HinhAnh", QString(backend.baseUrl() + QString("/pic/%1.png").arg(i)) }, { "QuanTrong", "0" } };
        await(DBHelper::instance().transactionalBatchInsert("hinhanhzalo", rows));
    }

    ProjectImageScreen *openScreen()
    {
        auto *screen = new ProjectImageScreen("giamsat1");
        nav->push(screen);
        EXPECT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
        QCoreApplication::processEvents();
        return screen;
    }

    static void tap(vx::supervision::PhotoReviewView *list, int row, const QString &area, bool twice = false)
    {
        list->scrollTo(list->model()->index(row, 0));
        QCoreApplication::processEvents();
        const QRect at = list->areaRect(row, area);
        ASSERT_FALSE(at.isEmpty()) << area.toStdString();
        if (twice)
            doubleClick(list->viewport(), at.center());
        else
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
        QCoreApplication::processEvents();
    }
};

// All unfolded, 5 or 500 photos make the same widgets; a folded day fetches
// none of its pictures, an open one only those its painted cards show.
TEST_F(PhotoReviewTest, TheListHoldsTheSameWidgetsForFiveOrFiveHundredPhotosAndFetchesOnlyPaintedPictures)
{
    backend.on("GET", "/pic/.*", Reply::text("not a picture"));
    QList<qsizetype> widgets;
    for (const int count : { 5, 500 }) {
        await(DBHelper::instance().rawQuery("DELETE FROM hinhanhzalo"));
        store(count, 5, 10);
        auto *screen = openScreen();
        auto *list = screen->list();
        QTest::qWait(50);
        EXPECT_EQ(backend.requestsTo("/pic/.*").size(), 0);
        list->openAll();
        EXPECT_EQ(list->rowCount(), 5 + std::min(count, 50) + count);
        list->viewport()->repaint();
        ASSERT_TRUE(waitUntil([&] { return !backend.requestsTo("/pic/.*").isEmpty(); }));
        QTest::qWait(50);
        // The first project's first day shows its one or ten cards, of which
        // a page of 800 pixels holds two.
        const auto fetched = backend.requestsTo("/pic/.*").size();
        EXPECT_GE(fetched, 1);
        EXPECT_LE(fetched, 3);
        widgets << screen->findChildren<QWidget *>().size();
        nav->pop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        backend.clearRequests();
    }
    EXPECT_EQ(widgets[0], widgets[1]);
}

// A header folds and unfolds once per double click, by a tap or by Enter
// or Space on the current row; Up and Down move between rows.
TEST_F(PhotoReviewTest, HeadersFoldOnceByTapDoubleClickEnterOrSpace)
{
    store(4, 2, 2);
    auto *screen = openScreen();
    auto *list = screen->list();
    ASSERT_EQ(list->rowCount(), 2);
    tap(list, 0, "header", true);
    EXPECT_TRUE(list->isOpen(0));
    ASSERT_EQ(list->rowCount(), 4); // project 0, its two days, project 1
    EXPECT_EQ(list->row(1).kind, Kind::Day);
    tap(list, 1, "header", true);
    EXPECT_EQ(list->rowCount(), 5);
    EXPECT_EQ(list->row(2).kind, Kind::Card);
    tap(list, 0, "header", true);
    EXPECT_FALSE(list->isOpen(0));
    EXPECT_EQ(list->rowCount(), 2);

    list->setFocus();
    list->setCurrentIndex(list->model()->index(0, 0));
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentIndex().row(), 1);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_TRUE(list->isOpen(1));
    EXPECT_EQ(list->rowCount(), 4);
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_TRUE(list->isOpen(0)); // the day kept its own state while its project was folded
    EXPECT_EQ(list->rowCount(), 4 + 2 + 1);
    EXPECT_EQ(list->currentIndex().row(), 0);
}

// A stored name is shown as written: an '&' in it is no shortcut mark.
TEST_F(PhotoReviewTest, AHeaderShowsAnAmpersandOfItsNameAsWritten)
{
    await(DBHelper::instance().transactionalBatchInsert("hinhanhzalo",
        QList<ColumnMap> { { { "UID", "HA1" }, { "Ngay", "2024-05-01T08:00:00.000" }, { "Gio", "08:00" },
            { "BoPhan", "Beta & co" }, { "QuanTrong", "0" } } }));
    auto *screen = openScreen();
    auto *list = screen->list();
    ASSERT_EQ(list->rowCount(), 1);
    list->viewport()->repaint();
    bool seen = false;
    for (QToolButton *stamp : list->findChildren<QToolButton *>()) {
        if (!stamp->text().contains(QLatin1Char('&')))
            continue;
        seen = true;
        EXPECT_EQ(stamp->text(), QStringLiteral("Beta && co"));
        EXPECT_TRUE(QKeySequence::mnemonic(stamp->text()).isEmpty());
    }
    EXPECT_TRUE(seen);
}

// The card's painted controls edit its own copy: the switch and its colour,
// the area through the one shared editor (stopped at 60 characters), and
// "Cập nhật" sends what the card's widgets sent, once on a double click,
// painted disabled until its write ends. A screen closed during a write
// lets the write end.
TEST_F(PhotoReviewTest, ThePaintedControlsEditTheCardAndItsUpdateWritesOnce)
{
    insert("hinhanhzalo",
        { { "UID", "HA 1/x" }, { "Ngay", "2024-05-10T08:00:00.000" }, { "Gio", "08:00" }, { "BoPhan", Tower },
            { "KhuVuc", "Sảnh" } });
    insert("hinhanhzalo",
        { { "UID", "HA2" }, { "Ngay", "2024-05-10T07:00:00.000" }, { "BoPhan", Tower }, { "QuanTrong", "1" } });
    std::atomic<bool> release { false };
    backend.on("POST", "/hinhanhzaloupdate/.*", [&release](const RecordedRequest &) {
        for (int i = 0; i < 3000 && !release; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return Reply::text("OK");
    });
    auto *screen = openScreen();
    auto *list = screen->list();
    list->toggle(0);
    list->toggle(1);
    ASSERT_EQ(list->rowCount(), 4);
    const int card = 2;
    EXPECT_EQ(list->background(card), QColor(0xEE, 0xEE, 0xEE)); // no importance stored
    EXPECT_EQ(list->background(card + 1), QColor(0xD6, 0xFF, 0xF9));

    tap(list, card, "switch");
    EXPECT_EQ(list->edited(card).quanTrong, QString("1"));
    EXPECT_EQ(list->background(card), QColor(0xFF, 0xEC, 0xB3));
    tap(list, card, "switch", true);
    EXPECT_EQ(list->edited(card).quanTrong, QString("0"));
    EXPECT_EQ(list->background(card), QColor(0xC8, 0xE6, 0xC9));
    tap(list, card, "switch");

    QLineEdit *editor = list->areaEditor();
    tap(list, card, "area");
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->geometry(), list->areaRect(card, "area"));
    EXPECT_EQ(editor->text(), "Sảnh");
    editor->selectAll();
    QTest::keyClicks(editor, QString(59, QChar('a')) + "bc");
    EXPECT_EQ(list->edited(card).khuVuc, QString(59, QChar('a')) + "b");
    EXPECT_EQ(list->edited(card + 1).khuVuc.value_or("-"), "-"); // the other card keeps its own
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClicks(editor, " 1");
    const QString area = QString(59, QChar('a')) + " ";
    EXPECT_EQ(list->edited(card).khuVuc, area);

    bool ok = false;
    QObject::connect(screen, &ProjectImageScreen::updated, [&](bool r) { ok = r; });
    tap(list, card, "update", true);
    EXPECT_FALSE(editor->isVisible());
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("/hinhanhzaloupdate/.*").size() == 1; }));
    EXPECT_TRUE(list->isWriting(card));
    list->grab().save(QStringLiteral(VX_BINARY_DIR "/supervision_photo_writing.png"));
    tap(list, card, "update");
    release = true;
    ASSERT_TRUE(waitUntil([&] { return ok; }));
    const auto sent = backend.requestsTo("/hinhanhzaloupdate/.*");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].target, "/hinhanhzaloupdate/HA%201%2Fx");
    EXPECT_EQ(sent[0].body, QString(R"({"KhuVuc":"%1","QuanTrong":"1"})").arg(area).toUtf8());
    // The reload draws the card afresh from the stored row: teal, folded.
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading() && list->rowCount() == 1; }));
    list->toggle(0);
    list->toggle(1);
    EXPECT_EQ(list->background(card), QColor(0xD6, 0xFF, 0xF9));
    EXPECT_EQ(list->edited(card).khuVuc, area);
    EXPECT_FALSE(list->isWriting(card));

    release = false;
    tap(list, card + 1, "update");
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("/hinhanhzaloupdate/.*").size() == 2; }));
    nav->pop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    release = true;
    ASSERT_TRUE(waitUntil([&] { return backend.allAnswered(); }));
    QTest::qWait(50);
    EXPECT_EQ(backend.requestsTo("/hinhanhzaloupdate/HA2").size(), 1);
}

} // namespace
