// The warehouse details dialog, the order scan and the order details sheet.
#include <QListView>

#include "hotel/warehouse/hs_kho_details.h"
#include "hotel/warehouse/hs_kho_order.h"
#include "kho_fixture.h"

using namespace vx::warehouse;
using namespace vx::test;
using vx::test::KhoTest;

namespace {

// Collects the texts of all labels with this object name at any depth. Visibility is not
// considered, so hidden labels are included.
QStringList khoDetailTexts(QWidget *w, const QString &name)
{
    QStringList out;
    for (auto *l : w->findChildren<QLabel *>(name))
        out << l->text();
    return out;
}

// The painted rows of one of the dialog's lists, by role (none when it does not show).
QStringList khoDetailRows(QListView *view, int role = Qt::DisplayRole)
{
    QStringList out;
    // isVisibleTo asks whether the list would show if its window did, so a list hidden by the
    // dialog counts as empty even though its model may still hold rows. A null view also gives no
    // rows.
    if (!view || !view->isVisibleTo(view->window()))
        return out;
    for (int i = 0; i < view->model()->rowCount(); ++i)
        out << view->model()->data(view->model()->index(i, 0), role).toString();
    return out;
}

// The refused rights of the painted staff rows.
int khoRefusedRights(WarehouseDetailsDialog *dialog)
{
    // The rights are boolean roles, which become "true" or "false" as text. Import and export are
    // counted separately, so one person can add two.
    return int(khoDetailRows(dialog->staffList(), DetailsListModel::ImportRole).count("false")
        + khoDetailRows(dialog->staffList(), DetailsListModel::ExportRole).count("false"));
}

int khoGrantedRights(WarehouseDetailsDialog *dialog)
{
    return int(khoDetailRows(dialog->staffList(), DetailsListModel::ImportRole).count("true")
        + khoDetailRows(dialog->staffList(), DetailsListModel::ExportRole).count("true"));
}

} // namespace

TEST_F(KhoTest, DetailsFollowTheChosenChipWithTheirAreasAndStaff)
{
    QJsonObject table = vx::test::khoPermissions();
    // This entry deliberately has neither a position nor an export right, to test how missing keys
    // are read.
    table.insert("HN2", QJsonArray { QJsonObject { { "name", "lan" }, { "canImport", true } } });
    useSettings(QJsonObject { { "warehousePermissions", table } });
    addWarehouse("HN", "Kho Hà Nội", { "HN-A", "HN-B" });
    addWarehouse("SG", "Kho Sài Gòn");
    addWarehouse("HN2", QVariant());
    addWarehouse("XX", "Kho lạ");
    auto *screen = openScreen();
    screen->findChild<QPushButton *>("detailsButton")->click();
    ASSERT_TRUE(waitUntil([&] { return topDialog<WarehouseDetailsDialog>() != nullptr; }));
    auto *dialog = topDialog<WarehouseDetailsDialog>();
    ASSERT_TRUE(waitUntil([&] { return !dialog->isLoading(); }));
    // Opening the dialog loads the first warehouse by itself. The counter of started reads is what
    // later shows whether a click caused another.
    EXPECT_EQ(dialog->readsStarted(), 1);
    EXPECT_TRUE(dialog->chips()[0]->property("selected").toBool());
    EXPECT_EQ(khoDetailRows(dialog->areaList()), (QStringList { "Khu vực HN-A", "Khu vực HN-B" }));
    EXPECT_EQ(khoDetailRows(dialog->staffList()), (QStringList { "kho1", "nhap1" }));
    EXPECT_EQ(khoRefusedRights(dialog), 1); // nhap1 may not issue
    shot(dialog, "kho-details");

    dialog->chips()[0]->click(); // the chosen chip reads nothing
    EXPECT_EQ(dialog->readsStarted(), 1);

    dialog->chips()[1]->click();
    // Each chip change loads asynchronously; the lists are compared only after loading ends, or
    // they could still show the previous warehouse.
    ASSERT_TRUE(waitUntil([&] { return !dialog->isLoading(); }));
    EXPECT_EQ(dialog->readsStarted(), 2);
    EXPECT_TRUE(dialog->areas().isEmpty());
    EXPECT_TRUE(khoDetailTexts(dialog, "emptyNote").contains("Chưa có khu vực nào trong kho này"));
    EXPECT_EQ(khoDetailRows(dialog->staffList()).size(), 6);

    // No name; an entry without position or issue right.
    EXPECT_EQ(dialog->chips()[2]->text(), "Kho không tên");
    dialog->chips()[2]->click();
    ASSERT_TRUE(waitUntil([&] { return !dialog->isLoading(); }));
    EXPECT_TRUE(khoDetailTexts(dialog, "infoValue").contains("N/A"));
    EXPECT_EQ(khoDetailRows(dialog->staffList(), DetailsListModel::PositionRole), QStringList { "No position" });
    // A missing export right counts as refused: the single entry gives one refusal for export and
    // one grant for import.
    EXPECT_EQ(khoRefusedRights(dialog), 1);
    EXPECT_EQ(khoGrantedRights(dialog), 1);

    // A code the table does not hold: the "default" list.
    dialog->chips()[3]->click();
    ASSERT_TRUE(waitUntil([&] { return !dialog->isLoading(); }));
    EXPECT_EQ(khoDetailRows(dialog->staffList()), QStringList { "admin" });
}

TEST_F(KhoTest, DetailsOfAnEmptyWarehouseTableAreRefused)
{
    // With no warehouse stored, the button leads to a message instead of a dialog, and the screen
    // must not stay busy afterwards.
    auto *screen = openScreen();
    screen->findChild<QPushButton *>("detailsButton")->click();
    EXPECT_TRUE(waitUntil([&] { return snack() == "Không có kho hàng nào trong hệ thống"; }));
    EXPECT_EQ(nav->dialogCount(), 0);
    EXPECT_FALSE(screen->isBusy());

    // Never opened so by the screen, but shown sensibly.
    WarehouseDetailsDialog empty({});
    EXPECT_EQ(empty.readsStarted(), 0);
    EXPECT_NE(empty.findChild<QLabel *>("noWarehouses"), nullptr);
}

TEST(KhoScan, TheSymbologyAndLengthRule)
{
    struct Case {
        QString text, format;
        bool accepted;
    };
    // Code 128 needs at least 8 characters: HN-00001 has 8 and passes, HN-0001 has 7 and fails.
    // Retail symbologies are refused whatever their length, in both spellings, "ean13" and
    // "EAN_13". The same text A-140326-7 passes as a QR code or with no format given, so there the
    // symbology alone decides.
    const QList<Case> cases {
        { "HN-00001", "code128", true },
        { "HN-0001", "code128", false }, // 7 characters
        { "12345678", "ean8", false },
        { "1234567890128", "ean13", false },
        { "123456789012", "upca", false },
        { "A-140326-7", "qrcode", true },
        { "A-140326-7", "", true },
        { "A-140326-7", "EAN_13", false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(isAcceptedOrderScan({ c.text, c.format }), c.accepted) << c.text.toStdString() << " " << c.format.toStdString();
}

TEST_F(KhoTest, AScannedCodeOpensItsOrderOrSaysItIsUnknown)
{
    addOrder({ "HN-00001", "Cần xuất", "HN", "Khách sạn Hoa Sen" });
    addLine("HN-00001", "L1", "Khăn tắm", 5, "Cái");
    addLine("HN-00001", "L2", "Dầu gội", 2.5, "Chai");
    auto *screen = openScreen();

    // Neither code may open an order: the first is Code 128 but too short, the second is long
    // enough but EAN-13. The codes are set before the dialog opens because scanning starts with
    // it.
    scanner->codes = { { { "HN-0001", "code128" } }, { { "1234567890128", "ean13" } } };
    QWidget *dialog = screen->showScanDialog();
    ASSERT_NE(dialog, nullptr);
    shot(dialog, "kho-scan");
    EXPECT_TRUE(waitUntil([&] { return snack() == "Mã vạch không hợp lệ. Vui lòng quét loại mã GS1-128 hoặc Code 128."; }));
    EXPECT_EQ(snackColour(), QColor(0xF5, 0x7C, 0x00));
    EXPECT_EQ(nav->dialogCount(), 1); // scanning goes on
    dialog->findChild<QPushButton *>("cancelButton")->click();
    // The dialog must be gone before the next scan, since the count of 1 further down is meant for
    // the order sheet alone.
    EXPECT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));

    scanner->codes = { { { "HN-00001", "code128" } }, { { "HN-99999", "code128" } } };
    screen->showScanDialog();
    ASSERT_TRUE(waitUntil([&] { return topDialog<OrderDetailsSheet>() != nullptr; }));
    auto *sheet = topDialog<OrderDetailsSheet>();
    EXPECT_EQ(nav->dialogCount(), 1); // the scan dialog closed; only the first code counted
    EXPECT_EQ(khoDetailRows(sheet->lineList()), (QStringList { "Khăn tắm", "Dầu gội" }));
    EXPECT_EQ(khoDetailRows(sheet->lineList(), SheetLinesModel::CodeRole), (QStringList { "Mã hàng: L1-M", "Mã hàng: L2-M" }));
    // Quantities keep one decimal even when whole: 5 is shown as 5.0.
    EXPECT_EQ(khoDetailRows(sheet->lineList(), SheetLinesModel::QuantityRole), (QStringList { "Số lượng: 5.0 Cái", "Số lượng: 2.5 Chai" }));
    const auto rows = sheet->infoRows();
    ASSERT_EQ(rows.size(), 15);
    // The first six labels end in a colon and the other nine do not; the loop fixes this
    // difference for all 15 rows.
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].first.endsWith(':'), i < 6) << rows[i].first.toStdString();
    EXPECT_EQ(rows[0].second, "HN-00001");
    EXPECT_EQ(rows[4].second, "Cần xuất");
    EXPECT_EQ(rows[5].second, "N/A");
    EXPECT_EQ(rows[6].second, "HN");
    EXPECT_EQ(rows[7].second, "");
    shot(sheet, "kho-order-sheet");
    sheet->accept();
    EXPECT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));

    // The format is valid but no order has this number. Unlike a refused format, this closes the
    // scan dialog and leaves only the message.
    scanner->codes = { { { "HN-99999", "code128" } } };
    screen->showScanDialog();
    EXPECT_TRUE(waitUntil([&] { return snack() == "Không tìm thấy đơn hàng với mã: HN-99999"; }));
    EXPECT_EQ(nav->dialogCount(), 0);
}

TEST_F(KhoTest, AnOrderWithoutLinesSaysSo)
{
    addOrder({ "HN-2", "0", "HN" });
    auto *screen = openScreen();
    // Opens the sheet from the order's card instead of a scan; with no lines stored, a note takes
    // the place of the list.
    clickCard(screen, 0, CardAction::Open);
    ASSERT_TRUE(waitUntil([&] { return topDialog<OrderDetailsSheet>() != nullptr; }));
    EXPECT_EQ(khoDetailTexts(topDialog<OrderDetailsSheet>(), "noLines"), QStringList { "Không có mặt hàng nào trong đơn" });
}

TEST_F(KhoTest, DetailsListsHoldNoWidgetPerRow)
{
    QStringList few, many;
    for (int i = 0; i < 5; ++i)
        few << QStringLiteral("HN-%1").arg(i);
    for (int i = 0; i < 500; ++i)
        many << QStringLiteral("SG-%1").arg(i);
    addWarehouse("HN", "Kho Hà Nội", few);
    addWarehouse("SG", "Kho Sài Gòn", many);
    auto *screen = openScreen();
    screen->findChild<QPushButton *>("detailsButton")->click();
    ASSERT_TRUE(waitUntil([&] { return topDialog<WarehouseDetailsDialog>() != nullptr; }));
    auto *dialog = topDialog<WarehouseDetailsDialog>();
    ASSERT_TRUE(waitUntil([&] { return !dialog->isLoading(); }));
    ASSERT_EQ(khoDetailRows(dialog->areaList()).size(), 5);
    // Counted with the 5-area warehouse loaded, then compared after switching to 500 areas: an
    // equal number proves that rows add no widgets.
    const qsizetype widgets = dialog->findChildren<QWidget *>().size();
    dialog->chips()[1]->click();
    ASSERT_TRUE(waitUntil([&] { return !dialog->isLoading(); }));
    EXPECT_EQ(khoDetailRows(dialog->areaList()).size(), 500);
    EXPECT_EQ(khoDetailRows(dialog->areaList()).last(), "Khu vực SG-499");
    EXPECT_EQ(dialog->findChildren<QWidget *>().size(), widgets);
    // The lists are as tall as their rows: the dialog's page scrolls, not they.
    EXPECT_EQ(dialog->areaList()->height(), 500 * DetailsRowDelegate::AreaHeight);
    shot(dialog, "kho-details-many");
}

TEST_F(KhoTest, TheOrderSheetsLinesArePaintedWithoutAWidgetPerLine)
{
    vx::data::DonHangModel order;
    order.soPhieu = QStringLiteral("HN-00001");
    // Returns n lines: one bare line first, then n - 1 filled ones numbered from 1.
    const auto linesOf = [](int n) {
        QList<vx::data::ChiTietDonModel> lines;
        vx::data::ChiTietDonModel bare; // no name, code, quantity or unit
        lines << bare;
        for (int i = 1; i < n; ++i) {
            vx::data::ChiTietDonModel l;
            l.tenHang = QStringLiteral("Hàng %1").arg(i);
            l.maHang = QStringLiteral("M%1").arg(i);
            l.soLuongYeuCau = 2.5;
            l.donViTinh = QStringLiteral("Chai");
            lines << l;
        }
        return lines;
    };
    OrderDetailsSheet few(order, linesOf(5));
    // The sheet is built directly, without screen or navigator, and shown so that its list is laid
    // out.
    few.show();
    EXPECT_EQ(khoDetailRows(few.lineList()).first(), "Sản phẩm không tên");
    EXPECT_EQ(khoDetailRows(few.lineList(), SheetLinesModel::CodeRole).first(), "Mã hàng: N/A");
    // A missing quantity prints as plain 0, without the decimal that stored values get, and a
    // missing unit leaves the trailing space.
    EXPECT_EQ(khoDetailRows(few.lineList(), SheetLinesModel::QuantityRole),
        (QStringList { "Số lượng: 0 ", "Số lượng: 2.5 Chai", "Số lượng: 2.5 Chai", "Số lượng: 2.5 Chai", "Số lượng: 2.5 Chai" }));
    OrderDetailsSheet many(order, linesOf(500));
    many.show();
    EXPECT_EQ(khoDetailRows(many.lineList()).size(), 500);
    // Five and 500 lines give the same number of widgets, while the list's height grows with its
    // rows, so the list needs no scrolling of its own.
    EXPECT_EQ(many.findChildren<QWidget *>().size(), few.findChildren<QWidget *>().size());
    EXPECT_EQ(many.lineList()->height(), 500 * SheetLineDelegate::RowHeight);
}
