/*
 * Checks the warehouse's receipt and issue history at two levels. The HistoryRules tests call the
 * sorting, searching, day text and sheet naming code directly on rows built in memory. The
 * HistoryScreenTest cases store rows in the test database, open the real screen inside a navigator
 * and wait until a tab's view settles before reading its cards. Printed output ends in a fake
 * printer, and its recorded bytes are turned back into text with pdftotext. Rows have to be stored
 * before a tab loads them, since a loaded tab does not follow the database by itself.
 */
#include <QLabel>
#include <QListView>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>

#include "hotel/warehouse/hs_kho_history.h"
#include "output_fixture.h"
#include "platform/printer.h"
#include "platform/registry.h"
#include "support/field_icon.h"

namespace vx::test {
namespace {

using data::GiaoDichKhoModel;
using namespace vx::warehouse;

// Builds a row in memory without storing it. For the optional arguments {} means null while ""
// means an empty string, and the tests use both on purpose. The batch id is set in either case, so
// a batch of "" gives an empty id, not a null one.
GiaoDichKhoModel historyRow(const char *batch, std::optional<QString> sign, std::optional<QString> day,
    std::optional<QString> time, std::optional<double> qty = 1, std::optional<QString> user = QStringLiteral("kho1"),
    std::optional<QString> note = {})
{
    GiaoDichKhoModel t;
    // The id joins batch and time: "LO-1" at "09:00:00" gives "GD-LO-109:00:00". A null time adds
    // nothing.
    t.giaoDichID = QStringLiteral("GD-") + QString::fromUtf8(batch) + time.value_or(QString());
    t.loHangID = QString::fromUtf8(batch);
    t.trangThai = sign;
    t.ngay = day;
    t.gio = time;
    t.soLuong = qty;
    t.nguoiDung = user;
    t.ghiChu = note;
    return t;
}

// Reduces rows to their batch ids in the order given, so one comparison checks both which rows
// were kept and how they were sorted.
QStringList batchesOf(const QList<GiaoDichKhoModel> &rows)
{
    QStringList out;
    for (const GiaoDichKhoModel &t : rows)
        out << t.loHangID.value_or(QString());
    return out;
}

// Writes the PDF to doc.pdf in the given directory, replacing the one from an earlier call, and
// returns what pdftotext prints for it. The tool must be on the PATH; if it cannot start, the
// result is empty and the checks for expected text fail.
QString pdfTextOf(const QByteArray &pdf, const QString &dir)
{
    const QString path = dir + QStringLiteral("/doc.pdf");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(pdf);
    // Closing flushes the buffered bytes, so the separate process reads a complete file.
    f.close();
    QProcess p;
    // The -layout option keeps a label and its value on one text line, which the patterns for the
    // totals rely on. The final "-" sends the text to standard output instead of a file.
    p.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), path, QStringLiteral("-") });
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(HistoryRules, DirectionsNewestFirstAndOneSearchOverThreeFields)
{
    const QList<GiaoDichKhoModel> all {
        historyRow("R-EARLY", "+", "2026-03-14", "08:00:00"),
        historyRow("R-NODAY", "+", {}, "23:00:00"),
        historyRow("I-1", "-", "2026-03-14", "09:00:00"),
        historyRow("X-1", "x", "2026-03-15", "09:00:00"),
        historyRow("N-1", {}, "2026-03-15", "09:00:00"),
        historyRow("R-LATE", "+", "2026-03-14", "17:30:00"),
        historyRow("R-NOTIME", "+", "2026-03-14", {}),
        historyRow("R-NEXT", "+", "2026-03-15", "07:00:00"),
    };
    // Day is compared before time and a null sorts last at each level: R-NODAY ends the list
    // despite its 23:00:00, and R-NOTIME follows the timed rows of its own day. The rows with sign
    // "x" and with no sign belong to neither direction.
    EXPECT_EQ(batchesOf(historyRows(all, "+")), (QStringList { "R-NEXT", "R-LATE", "R-EARLY", "R-NOTIME", "R-NODAY" }));
    EXPECT_EQ(batchesOf(historyRows(all, "-")), QStringList { "I-1" });

    // Each of the first three rows carries "abc" in a different field: the batch id, the user,
    // then the note, in mixed case. LO-4 has a null user and note, which must simply not match.
    const QList<GiaoDichKhoModel> rows { historyRow("LO-ABC-1", "+", "d", "t"), historyRow("LO-2", "+", "d", "t", 1, "tabcd"),
        historyRow("LO-3", "+", "d", "t", 1, "kho1", "Ghi chú ABC"), historyRow("LO-4", "+", "d", "t", 1, {}, {}) };
    EXPECT_EQ(batchesOf(filterHistory(rows, "abc")), (QStringList { "LO-ABC-1", "LO-2", "LO-3" }));
    // An empty search text keeps all four rows, so clearing the field brings the full list back.
    EXPECT_EQ(batchesOf(filterHistory(rows, "")).size(), 4);
    EXPECT_TRUE(filterHistory(rows, "zzz").isEmpty());

    // A readable ISO day is turned round to day/month/year, text that is no such date passes
    // through unchanged, and a null becomes "N/A".
    EXPECT_EQ(historyDayText(QStringLiteral("2026-03-14")), QStringLiteral("14/03/2026"));
    EXPECT_EQ(historyDayText(QStringLiteral("5/3")), QStringLiteral("5/3"));
    EXPECT_EQ(historyDayText(std::nullopt), QStringLiteral("N/A"));
}

TEST(HistoryRules, SheetNamesAndTitles)
{
    // The file name uses the displayed day with dashes for slashes, since a slash would be taken
    // as a path separator: 14/03/2026 gives 14-03-2026 and the unreadable 5/3 gives 5-3.
    struct Case {
        const char *day, *sign, *name, *title;
    } cases[] = {
        { "2026-03-14", "+", "PhieuTong_Nhap_14-03-2026.pdf", "PHIẾU TỔNG NHẬP KHO" },
        { "5/3", "+", "PhieuTong_Nhap_5-3.pdf", "PHIẾU TỔNG NHẬP KHO" },
        { "2026-03-14", "-", "PhieuTong_Xuat_14-03-2026.pdf", "PHIẾU TỔNG XUẤT KHO" },
    };
    for (const Case &c : cases) {
        SummarySheet sheet;
        sheet.day = QString::fromUtf8(c.day);
        sheet.sign = QString::fromUtf8(c.sign);
        EXPECT_EQ(sheet.documentName(), QString::fromUtf8(c.name));
        EXPECT_EQ(sheet.title(), QString::fromUtf8(c.title));
    }
}

} // namespace
} // namespace vx::test

namespace vx::test {
namespace {

using namespace vx::warehouse;

// The warehouse screen on a navigator, its two history tabs made by this
// module's factory, a fake printer.
class HistoryScreenTest : public IssueTest {
protected:
    // The fake goes into the process-wide registry before a test opens a screen, so a print
    // started there lands in printer->jobs. The fixture keeps its own shared pointer to read those
    // jobs and to set cancel.
    void SetUp() override
    {
        IssueTest::SetUp();
        platform::Registry::instance().add(platform::channel::Printing, printer);
    }
    // Puts a fresh screen on a navigator in the test window and returns once its first load is
    // over. The window takes ownership of the navigator through setCentralWidget, so tests do not
    // delete the returned pointer.
    HSKhoScreen *openScreen()
    {
        auto *screen = new HSKhoScreen(QStringLiteral("kho1"));
        nav = new Navigator(screen);
        window().setCentralWidget(nav);
        window().resize(1000, 760);
        window().show();
        Navigator::setRoot(nav);
        EXPECT_TRUE(waitUntil([&] { return !screen->isBusy(); }));
        return screen;
    }
    // The cast gives null if the screen's tab is not a KhoHistoryTab, so the check here also
    // proves that the module's factory supplied the tab.
    KhoHistoryTab *tab(HSKhoScreen *screen, HistoryKind kind)
    {
        auto *t = qobject_cast<KhoHistoryTab *>(screen->historyTab(kind));
        EXPECT_NE(t, nullptr);
        return t;
    }
    void addTransaction(const GiaoDichKhoModel &t) { run(db().insertGiaoDichKho(t)); }
    // A real click on a card's painted action.
    static void press(KhoHistoryTab *tab, int row, HistoryAction action)
    {
        // The actions are painted inside the list, so there is no button to find: the tab reports
        // where it draws the action, and the click goes to the viewport at the centre of that
        // rectangle.
        const QRect at = tab->actionRect(row, action);
        // The assertion leaves only this helper, not the calling test, which goes on to its own
        // wait.
        ASSERT_TRUE(at.isValid());
        QTest::mouseClick(tab->listView()->viewport(), Qt::LeftButton, {}, at.center());
    }
    QString pdfText(const QByteArray &bytes) { return pdfTextOf(bytes, root()); }

    std::shared_ptr<platform::FakePrinter> printer = std::make_shared<platform::FakePrinter>();
};

TEST_F(HistoryScreenTest, TabsListTheirDirectionAndShareOneSearch)
{
    addTransaction(historyRow("LO-OLD", "+", "2026-03-13", "10:00:00", 2, "nhap1", "lô ABC cũ"));
    addTransaction(historyRow("", "+", "5/3", "11:00:00", 1, "nhap1", ""));
    addTransaction(historyRow("LO-NEW", "+", "2026-03-14", "09:00:00", 2.5, "kho1"));
    addTransaction(historyRow("LO-OUT-abc", "-", "2026-03-14", "09:30:00", 1, "kho1"));
    addTransaction(historyRow("LO-OUT-2", "-", "2026-03-14", "08:00:00", 1, "kho1"));
    addTransaction(historyRow("LO-X", "x", "2026-03-14", "08:00:00"));
    HSKhoScreen *screen = openScreen();
    KhoHistoryTab *in = tab(screen, HistoryKind::Receipt);
    KhoHistoryTab *out = tab(screen, HistoryKind::Issue);
    in->reload();
    out->reload();
    // Both tabs load asynchronously, so cards are read only after both report the list view.
    ASSERT_TRUE(waitUntil([&] { return in->view() == "list" && out->view() == "list"; }));
    // Three of the four "+" and "x" rows count: the "x" row appears in neither tab.
    ASSERT_EQ(in->cardCount(), 3);
    // "5/3" does not read as a date: shown as it is, and as text it sorts
    // above "2026-…"; without a batch id the card has no actions.
    EXPECT_EQ(in->card(0).day, QStringLiteral("Ngày: 5/3"));
    // An empty note here and a null one on card 1 both give an empty text, not a bare label.
    EXPECT_EQ(in->card(0).note, QString());
    EXPECT_FALSE(in->card(0).actions);
    EXPECT_EQ(in->card(1).batch, QStringLiteral("Mã lô: LO-NEW"));
    EXPECT_EQ(in->card(1).day, QStringLiteral("Ngày: 14/03/2026"));
    EXPECT_EQ(in->card(1).time, QStringLiteral("Giờ: 09:00:00"));
    EXPECT_EQ(in->card(1).quantity, QStringLiteral("Số lượng: 2.5"));
    EXPECT_EQ(in->card(1).user, QStringLiteral("Người thực hiện: kho1"));
    EXPECT_EQ(in->card(1).badge, QStringLiteral("Nhập kho"));
    EXPECT_EQ(in->card(1).note, QString());
    EXPECT_TRUE(in->card(1).actions);
    EXPECT_EQ(in->card(2).note, QStringLiteral("Ghi chú: lô ABC cũ"));
    ASSERT_EQ(out->cardCount(), 2);
    EXPECT_EQ(out->card(0).badge, QStringLiteral("Xuất kho"));

    // Each search shows its magnifier, drawn by the program itself.
    EXPECT_EQ(in->searchField()->placeholderText(), QStringLiteral("Tìm kiếm lịch sử nhập kho..."));
    EXPECT_TRUE(vx::test::showsAnIcon(in->searchField()));
    EXPECT_TRUE(vx::test::showsAnIcon(out->searchField()));
    // Typing in one tab fills the other's field, and both lists are filtered without waiting.
    // "ABC" finds LO-OLD by its note among the receipts and LO-OUT-abc by its batch id among the
    // issues.
    QTest::keyClicks(in->searchField(), QStringLiteral("ABC"));
    EXPECT_EQ(out->searchField()->text(), QStringLiteral("ABC"));
    ASSERT_EQ(out->cardCount(), 1);
    EXPECT_EQ(out->card(0).batch, QStringLiteral("Mã lô: LO-OUT-abc"));
    ASSERT_EQ(in->cardCount(), 1);
    EXPECT_EQ(in->card(0).batch, QStringLiteral("Mã lô: LO-OLD"));
    // The sharing works in the other direction too: text set on the issue tab empties the receipt
    // tab. With rows loaded but none matching, the view is "noResults", not "empty".
    out->searchField()->setText(QStringLiteral("không có"));
    EXPECT_EQ(in->view(), QStringLiteral("noResults"));
    EXPECT_EQ(out->view(), QStringLiteral("noResults"));
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    out->searchField()->clear();
    screen->setCurrentTab(1);
    // Lets pending layout and paint events run before the screen is grabbed.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    screen->grab().save(root() + QStringLiteral("/wh2-history.png"));
    // Saving an image does not create its folder, so the folder is made first.
    QDir().mkpath(QStringLiteral(VX_BINARY_DIR "/screenshots"));
    screen->grab().save(QStringLiteral(VX_BINARY_DIR "/screenshots/history_search.png"));
}

TEST_F(HistoryScreenTest, OnlyTheShownTabRefillsAndNoCardIsAWidget)
{
    for (int i = 0; i < 30; ++i) {
        // The byte arrays are named variables because historyRow takes a plain character pointer,
        // which must stay valid during the call.
        const QByteArray in = QStringLiteral("LO-%1").arg(i).toUtf8(), out = QStringLiteral("LO-OUT-%1").arg(i).toUtf8();
        // The minute is padded to two digits, so row 7 reads 09:07:00 and times sort correctly as
        // text. Odd rows belong to kho1, 15 of 30, and each third row from 0 has the note, 10 of
        // 30.
        addTransaction(historyRow(in.constData(), "+", "2026-03-14", QStringLiteral("09:%1:00").arg(i, 2, 10, QChar('0')),
            1, i % 2 ? "kho1" : "nhap1", i % 3 ? "" : "lô ABC"));
        addTransaction(historyRow(out.constData(), "-", "2026-03-14", "10:00:00", 1, "kho1"));
    }
    HSKhoScreen *screen = openScreen();
    KhoHistoryTab *in = tab(screen, HistoryKind::Receipt);
    KhoHistoryTab *out = tab(screen, HistoryKind::Issue);
    // Tab 1 holds the receipts and tab 2 the issues; from here on only the receipt tab is on
    // screen.
    screen->setCurrentTab(1);
    ASSERT_TRUE(waitUntil([&] { return in->view() == "list" && in->cardCount() == 30; }));
    out->reload();
    ASSERT_TRUE(waitUntil([&] { return out->view() == "list"; }));
    // Both counters are read after the first loads, so the differences below come from the search
    // alone.
    const int hiddenBefore = out->refills();
    const int shownBefore = in->refills();
    // Each key narrows what the one before found; the answer is the full filter's.
    const QList<std::pair<QString, int>> keys { { "l", 30 }, { "lo", 30 }, { "lo-2", 11 }, { "lo-2", 11 }, { "lo-", 30 },
        { "abc", 10 }, { "kho", 15 } };
    // "lo-2" finds LO-2 and LO-20 to LO-29, which makes 11. Going back to "lo-" must find 30
    // again, so narrowing may not discard rows for good. "abc" matches the 10 notes and "kho" the
    // 15 rows of kho1.
    for (const auto &[typed, expected] : keys) {
        in->searchField()->setText(typed);
        EXPECT_EQ(in->cardCount(), expected) << typed.toStdString();
    }
    EXPECT_EQ(in->refills() - shownBefore, 6); // the repeated text refilled nothing
    // The hidden tab takes over the text at once but rebuilds no cards while it stays hidden.
    EXPECT_EQ(out->refills(), hiddenBefore);
    EXPECT_EQ(out->searchField()->text(), QStringLiteral("kho"));
    // Seen again, the hidden tab catches up once.
    screen->setCurrentTab(2);
    // Six changes were missed, yet showing the tab costs a single refill, for the latest text.
    // That text is "kho", and all 30 issues were made by kho1.
    EXPECT_EQ(out->refills(), hiddenBefore + 1);
    EXPECT_EQ(out->cardCount(), 30);
    // Cards are painted by the list, so its viewport has no child widgets however many rows there
    // are.
    EXPECT_TRUE(in->listView()->viewport()->findChildren<QWidget *>().isEmpty());
    in->searchField()->clear();
    screen->setCurrentTab(1);
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    screen->grab().save(root() + QStringLiteral("/history-cards.png"));
}

TEST_F(HistoryScreenTest, EmptyHistoryOffersAReload)
{
    HSKhoScreen *screen = openScreen();
    KhoHistoryTab *in = tab(screen, HistoryKind::Receipt);
    in->reload();
    ASSERT_TRUE(waitUntil([&] { return in->view() == "empty"; }));
    EXPECT_TRUE(in->isEmpty());
    EXPECT_EQ(in->findChild<QLabel *>("historyEmpty")->text(), QStringLiteral("Không có lịch sử nhập kho"));
    // The row goes straight into the database behind the open tab; the tab shows it only after the
    // reload button is clicked.
    addTransaction(historyRow("LO-1", "+", "2026-03-14", "09:00:00"));
    in->findChild<QPushButton *>("historyReload")->click();
    ASSERT_TRUE(waitUntil([&] { return in->view() == "list"; }));
    EXPECT_EQ(in->cardCount(), 1);
}

TEST_F(HistoryScreenTest, SummarySheetGroupsTheDayByWarehouseInOrderMet)
{
    addBatch("LO-HN-1", "HS1", "HN", 5);
    addBatch("LO-SG-1", "HS1", "SG", 5);
    addBatch("LO-HN-2", "HS2", "HN", 5);
    addTransaction(historyRow("LO-HN-1", "+", "2026-03-14", "08:00:00", 1.5, "nhap1", "sáng"));
    addTransaction(historyRow("LO-SG-1", "+", "2026-03-14", "08:30:00", 4, "kho1"));
    // LO-GONE has no batch record, so its warehouse cannot be looked up and the row falls into the
    // "Unknown" group instead of being lost.
    addTransaction(historyRow("LO-GONE", "+", "2026-03-14", "09:00:00", 7, "kho1"));
    addTransaction(historyRow("LO-HN-2", "+", "2026-03-14", "10:00:00", 2, "kho1"));
    addTransaction(historyRow("", "+", "2026-03-14", "11:00:00", 100, "kho1"));     // no batch: left off
    addTransaction(historyRow("LO-HN-1", "-", "2026-03-14", "12:00:00", 100, "kho1")); // an issue
    addTransaction(historyRow("LO-HN-1", "+", "2026-03-15", "08:00:00", 100, "kho1")); // another day
    // The row passed in only selects the day and direction; the sheet gathers the other receipts
    // of 2026-03-14 as well. The three rows that must stay out have a quantity of 100, so
    // including one would show plainly in the totals.
    const SummarySheet sheet = run(collectSummarySheet(historyRow("LO-HN-2", "+", "2026-03-14", "10:00:00")));
    ASSERT_EQ(sheet.groups.size(), 3);
    EXPECT_EQ(sheet.groups[0].kho, QStringLiteral("HN"));
    // LO-HN-1 at 08:00 comes before LO-HN-2 at 10:00, the reverse of the newest-first order in the
    // tabs.
    EXPECT_EQ(batchesOf(sheet.groups[0].rows), (QStringList { "LO-HN-1", "LO-HN-2" }));
    EXPECT_EQ(sheet.groups[1].kho, QStringLiteral("SG"));
    EXPECT_EQ(sheet.groups[2].kho, QStringLiteral("Unknown"));
    EXPECT_EQ(sheet.groups[2].rows.size(), 1);
    EXPECT_EQ(sheet.rowCount(), 4);
    // HN sums 1.5 + 2 = 3.5. These values are exact in binary, so comparing doubles for equality
    // works.
    EXPECT_EQ(sheet.groups[0].quantity(), 3.5);
    // No username is stored in this test, so the creator falls back to "User".
    EXPECT_EQ(sheet.creator, QStringLiteral("User"));

    const QByteArray pdf = renderSummarySheet(sheet);
    QFile keep(root() + QStringLiteral("/wh2-sheet.pdf"));
    if (keep.open(QIODevice::WriteOnly))
        keep.write(pdf);
    const QString text = pdfText(pdf);
    // The creation time is matched to the second, so this depends on a clock that stands still
    // during the test.
    const QStringList expected { "PHIẾU TỔNG NHẬP KHO", "Ngày: 14/03/2026", "TỔNG QUAN", "KHO: HN (2 giao dịch)",
        "KHO: SG (1 giao dịch)", "KHO: Unknown (1 giao dịch)", "Người tạo: User", "Thời gian tạo: 14/03/2026 09:05:07",
        "Người lập phiếu", "Thủ kho", "Kế toán trưởng", "(Ký và ghi rõ họ tên)" };
    for (const QString &e : expected)
        EXPECT_TRUE(text.contains(e)) << e.toStdString();
    // The layout text pads columns with a varying number of spaces, hence \s+. The overall
    // quantity is 1.5 + 4 + 7 + 2 = 14.50 with two decimals, while a group's total is printed as
    // 3.5.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Tổng số kho:\\s+3")).match(text).hasMatch()) << text.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Tổng số lô hàng:\\s+4")).match(text).hasMatch());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Tổng số lượng:\\s+14.50")).match(text).hasMatch());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Tổng kho:\\s+3.5")).match(text).hasMatch());
}

TEST_F(HistoryScreenTest, SheetPrintsFromACardAndACancelledDialogClaimsNoSheet)
{
    prefs().setString(QStringLiteral("username"), QStringLiteral("thukho"));
    addBatch("LO-HN-1", "HS1", "HN", 5);
    addTransaction(historyRow("LO-HN-1", "+", "5/3", "08:00:00", 2, "nhap1"));
    HSKhoScreen *screen = openScreen();
    KhoHistoryTab *in = tab(screen, HistoryKind::Receipt);
    screen->setCurrentTab(1); // the cards a user clicks are on screen
    in->reload();
    ASSERT_TRUE(waitUntil([&] { return in->view() == "list"; }));
    printer->cancel = true;
    press(in, 0, HistoryAction::Sheet);
    // The fake records a job even when the dialog is cancelled. Waiting for the screen to be idle
    // as well matters for the next check: the success message must be missing after the action has
    // ended, not merely be late.
    ASSERT_TRUE(waitUntil([&] { return printer->jobs.size() == 1 && !screen->isBusy(); }));
    EXPECT_EQ(printer->jobs[0].name, QStringLiteral("PhieuTong_Nhap_5-3.pdf"));
    EXPECT_NE(nav->lastSnackBarText(), QStringLiteral("Đã tạo phiếu tổng thành công"));
    printer->cancel = false;
    press(in, 0, HistoryAction::Sheet);
    ASSERT_TRUE(waitUntil([&] { return printer->jobs.size() == 2 && !screen->isBusy(); }));
    EXPECT_TRUE(waitUntil([&] { return nav->lastSnackBarText() == QStringLiteral("Đã tạo phiếu tổng thành công"); }));
    // Job 0 is the cancelled one; its bytes are complete because the sheet is rendered before the
    // print dialog is answered.
    const QString text = pdfText(printer->jobs[0].bytes);
    EXPECT_TRUE(text.contains(QStringLiteral("Ngày: 5/3")));
    EXPECT_TRUE(text.contains(QStringLiteral("Người tạo: thukho")));
}

TEST_F(HistoryScreenTest, QrDialogOfAMissingBatchAndItsLabel)
{
    // Only the transaction is stored, with no batch record, so the dialog has to manage with the
    // id alone: product name and code read "N/A" and the quantity label is not created at all.
    addTransaction(historyRow("LO-MISSING-0001", "+", "2026-03-14", "08:00:00"));
    HSKhoScreen *screen = openScreen();
    KhoHistoryTab *in = tab(screen, HistoryKind::Receipt);
    screen->setCurrentTab(1); // the cards a user clicks are on screen
    in->reload();
    ASSERT_TRUE(waitUntil([&] { return in->view() == "list"; }));
    press(in, 0, HistoryAction::Qr);
    ui::BarrierDialog *qr = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (qr = topDialog<ui::BarrierDialog>()) != nullptr; }));
    EXPECT_EQ(qr->objectName(), QStringLiteral("batchQrDialog"));
    EXPECT_EQ(qr->findChild<QLabel *>("qrBatchId")->text(), QStringLiteral("Mã lô: LO-MISSING-0001"));
    EXPECT_EQ(qr->findChild<QLabel *>("qrProduct")->text(), QStringLiteral("Sản phẩm: N/A"));
    EXPECT_EQ(qr->findChild<QLabel *>("qrProductCode")->text(), QStringLiteral("Mã sản phẩm: N/A"));
    EXPECT_EQ(qr->findChild<QLabel *>("qrQuantity"), nullptr);
    qr->findChild<QPushButton *>("qrPrint")->click();
    ASSERT_TRUE(waitUntil([&] { return printer->jobs.size() == 1; }));
    EXPECT_EQ(printer->jobs[0].name, QStringLiteral("QR_LO-MISSING-0001_30x30.pdf"));
    const QString text = pdfText(printer->jobs[0].bytes);
    // The label shortens the 15-character id to its first 12 characters plus "...", while the file
    // name above keeps it whole.
    EXPECT_TRUE(text.contains(QStringLiteral("LO-MISSING-0..."))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Lô:")));
    EXPECT_TRUE(text.contains(QStringLiteral("SP: N/A")));
    // Printing the label leaves the dialog open on top.
    EXPECT_EQ(topDialog<ui::BarrierDialog>(), qr);

    // Calls the label renderer directly for a long product code: the 9 characters of HS0000123 are
    // cut to 8 plus "...". The 3-character "N/A" above stays whole.
    const QString longCode = pdfText(historyBatchLabelPdf(QStringLiteral("LO-1"), QStringLiteral("HS0000123")));
    EXPECT_TRUE(longCode.contains(QStringLiteral("SP: HS000012..."))) << longCode.toStdString();
}

} // namespace
} // namespace vx::test
