// The filter panel and its dialogs, and the spreadsheet export of the shown
// orders.
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "core/xlsx_reader.h"
#include "hotel/orders/order_filters.h"
#include "orders_hs/orders_hs_fixture.h"
#include "platform/registry.h"
#include "support/fake_share_sheet.h"
#include "ui/date_range_picker.h"

using namespace vx;
using namespace vx::test;
using vx::hotel::OrderListKind;

namespace {

// Collects the texts of a choice dialog's entries in child order. Matching on both the type and
// the object name leaves out the title and the close and clear buttons, so tests can compare the
// result with the exact option list.
QStringList choiceLabels(QWidget *dialog)
{
    QStringList out;
    for (QRadioButton *entry : dialog->findChildren<QRadioButton *>("choiceEntry"))
        out << entry->text();
    return out;
}

} // namespace

TEST_F(OrdersHsTest, TheFilterDialogsOfferTheKeysAndCreatorsOfTheShownOrders)
{
    {
        // With no orders stored both option lists are empty, so the options come from the loaded
        // orders and not from a fixed list.
        auto empty = loaded(OrderListKind::Mine, "duyet1");
        EXPECT_TRUE(empty->statusFilterOptions().isEmpty());
        EXPECT_TRUE(empty->agentFilterOptions().isEmpty());
    }
    // Ten orders give eight status keys and three creators: M-5 repeats "chưa xong" in lower case
    // and has no creator, while M-6 has an empty creator and no status. Neither a missing nor an
    // empty value may become an option.
    addOrders({{"M-1", "Binh", "Chưa xong"}, {"M-2", "an", "Đã huỷ"}, {"M-3", "AN", "Nháp"},
               {"M-4", "binh", "Gửi"}, {"M-5", QVariant(), "chưa xong"}, {"M-6", "", QVariant()},
               {"X-1", "xnk1", "XNK Đặt hàng"}, {"X-2", "xnk1", "Dự trù"}, {"X-3", "xnk1", "Dự trù đã duyệt"},
               {"X-4", "xnk1", "XNK Đặt hàng đã duyệt"}});
    auto mine = loaded(OrderListKind::Mine, "duyet1");
    // Unranked keys after "đã huỷ", in the order they first occur.
    EXPECT_EQ(mine->statusFilterOptions(), (QStringList {"gửi", "dự trù", "đã huỷ", "chưa xong", "nháp", "xnk đặt hàng",
                                                         "dự trù đã duyệt", "xnk đặt hàng đã duyệt"}));
    // This key has no name of its own and is shown as it is. Compare "gửi", which the status
    // dialog in the next test lists as "Chờ duyệt".
    EXPECT_EQ(mine->statusDisplayName(QStringLiteral("chưa xong")), QStringLiteral("chưa xong"));
    // Creators differing in letter case are one entry.
    EXPECT_EQ(mine->agentFilterOptions(), (QStringList {"an", "binh", "xnk1"}));
    // The merged entry has to select every spelling it stands for: "an" finds M-2 (an) as well as
    // M-3 (AN).
    mine->setSelectedAgent(QStringLiteral("an"));
    EXPECT_EQ(sortedNumbers(mine->filteredOrders()), (QStringList {"M-2", "M-3"}));

    // The import/export list keeps its own four, ranked per user.
    EXPECT_EQ(loaded(OrderListKind::Xnk, "xnk1")->statusFilterOptions(),
              (QStringList {"xnk đặt hàng", "xnk đặt hàng đã duyệt", "dự trù đã duyệt", "dự trù"}));
    // The same ten orders, another ranking: for xnk2 "dự trù" moves from last to first and the
    // other three keep their relative order. Stored keys such as "gửi" are not offered in this
    // list.
    EXPECT_EQ(loaded(OrderListKind::Xnk, "xnk2")->statusFilterOptions(),
              (QStringList {"dự trù", "xnk đặt hàng", "xnk đặt hàng đã duyệt", "dự trù đã duyệt"}));
}

TEST_F(OrdersHsTest, ThePanelRowsCloseItAndSetTheFilters)
{
    // Both dates lie in the default range, so DH-1 and DH-2 are shown at first. They differ in
    // status for the pending switch and in date for the range 1 to 5 May chosen at the end.
    addOrders({{"DH-1", "an", "Gửi", "HN", "2024-05-09"}, {"DH-2", "an", "Chưa xong", "HN", "2024-05-02"}});
    signIn("an");
    auto *screen = showScreen(new HSDonHangScreen, 900);
    hotel::OrderListController *c = screen->controller();

    screen->showFilterOptions();
    auto *panel = qobject_cast<hotel::OrderFilterPanel *>(dialogNamed("orderFilterPanel"));
    ASSERT_TRUE(panel);
    EXPECT_EQ(labelText(panel, "filterTitle"), QStringLiteral("Lọc đơn hàng"));
    // The default range is the 30 days up to the test's current day, 10 May 2024.
    EXPECT_EQ(panel->rowText("dateRow"), QStringLiteral("10/04/2024 - 10/05/2024"));
    EXPECT_EQ(panel->rowText("agentRow"), QStringLiteral("Tất cả"));
    EXPECT_EQ(panel->rowText("statusRow"), QStringLiteral("Tất cả"));
    saveShot(panel, "order_filter_panel");

    // The switch: only the pending state changes.
    c->setSearchText(QStringLiteral("DH"));
    c->setSelectedAgent(QStringLiteral("an"));
    // Both orders match the search text and the creator set above, so it must be the switch that
    // drops DH-2, whose "chưa xong" does not count as pending.
    panel->pendingSwitch()->click();
    ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));
    EXPECT_TRUE(c->showPendingOnly());
    EXPECT_EQ(numbers(c->filteredOrders()), QStringList {"DH-1"});
    EXPECT_EQ(c->searchText(), QStringLiteral("DH"));
    EXPECT_EQ(c->selectedAgent(), QStringLiteral("an"));
    ASSERT_TRUE(c->startDate());

    // The status dialog from the panel: pick, clear, close.
    screen->showFilterOptions();
    // The panel closed itself after the switch was clicked, so the newly opened one is looked up
    // again instead of using the old pointer.
    qobject_cast<hotel::OrderFilterPanel *>(dialogNamed("orderFilterPanel"))->tapRow("statusRow");
    ui::BarrierDialog *status = dialogNamed("statusFilterDialog");
    ASSERT_TRUE(status);
    // One dialog, not two: the row closes the panel and does not stack the status dialog on top of
    // it.
    EXPECT_EQ(nav->dialogCount(), 1);
    EXPECT_EQ(labelText(status, "choiceTitle"), QStringLiteral("Chọn trạng thái"));
    EXPECT_EQ(choiceLabels(status), (QStringList {"Chờ duyệt", "chưa xong"}));
    // Entry 1 is "chưa xong". A click on an entry both chooses it and closes the dialog, with no
    // confirming button, so the wait asks for both effects.
    status->findChildren<QRadioButton *>("choiceEntry").at(1)->click();
    ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 0 && c->selectedStatus().has_value(); }));
    EXPECT_EQ(c->selectedStatus(), QStringLiteral("chưa xong"));
    // Reopening shows the choice in force as checked. From here the two ways out differ:
    // "choiceClose" keeps the selected status, "choiceClear" removes it.
    screen->showStatusFilterDialog();
    status = dialogNamed("statusFilterDialog");
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->findChildren<QRadioButton *>("choiceEntry").at(1)->isChecked());
    press(status, "choiceClose");
    ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));
    EXPECT_EQ(c->selectedStatus(), QStringLiteral("chưa xong"));
    screen->showStatusFilterDialog();
    press(dialogNamed("statusFilterDialog"), "choiceClear");
    EXPECT_TRUE(waitUntil([&] { return nav->dialogCount() == 0 && !c->selectedStatus(); }));

    // "Xoá tất cả bộ lọc", then the picker proposes the last 30 days.
    screen->showFilterOptions();
    qobject_cast<hotel::OrderFilterPanel *>(dialogNamed("orderFilterPanel"))->tapRow("clearRow");
    ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));
    // Clearing also removes the date range and does not put the default 30 days back, which is why
    // the panel then reads "Tất cả ngày".
    EXPECT_FALSE(c->startDate() || c->selectedAgent() || c->showPendingOnly());
    EXPECT_TRUE(c->searchText().isEmpty());
    screen->showFilterOptions();
    panel = qobject_cast<hotel::OrderFilterPanel *>(dialogNamed("orderFilterPanel"));
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->rowText("dateRow"), QStringLiteral("Tất cả ngày"));

    QList<QList<QDate>> asked;
    std::optional<ui::DateRange> answer = ui::DateRange {QDate(2024, 5, 1), QDate(2024, 5, 5)};
    // The override stands in for the real picker: it records the bounds and the proposed range,
    // with invalid dates for a missing proposal, and returns whatever answer holds at that moment.
    // Because answer is captured by reference, resetting it later turns the next call into a
    // cancelled one.
    ui::DateRangePickerDialog::setOverride([&](QDate first, QDate last, std::optional<ui::DateRange> initial) {
        asked.append({first, last, initial ? initial->first : QDate(), initial ? initial->second : QDate()});
        return answer;
    });
    panel->tapRow("dateRow");
    ASSERT_TRUE(waitUntil([&] { return c->startDate().has_value(); }));
    ASSERT_EQ(asked.size(), 1);
    // In the order recorded: the earliest and latest selectable day, then the proposed range. No
    // range is in force here, so the proposal is 10 April to 10 May.
    EXPECT_EQ(asked[0], (QList<QDate> {QDate(2020, 1, 1), QDate(2024, 5, 10), QDate(2024, 4, 10), QDate(2024, 5, 10)}));
    EXPECT_EQ(c->startDate()->date(), QDate(2024, 5, 1));
    EXPECT_EQ(c->endDate()->date(), QDate(2024, 5, 5));
    // The earlier filters are cleared, so the range alone decides: 2 May lies within 1 to 5 May, 9
    // May does not.
    EXPECT_EQ(numbers(c->filteredOrders()), QStringList {"DH-2"});
    // The picker opens on the range in force; cancelling keeps it.
    answer.reset();
    screen->showDateRangePicker();
    // A cancelled picker changes no filter that could be waited for, so the test waits for the
    // second call and then lets pending events run before it looks at the range.
    ASSERT_TRUE(waitUntil([&] { return asked.size() == 2; }));
    EXPECT_EQ(asked[1].mid(2), (QList<QDate> {QDate(2024, 5, 1), QDate(2024, 5, 5)}));
    QCoreApplication::processEvents();
    EXPECT_EQ(c->endDate()->date(), QDate(2024, 5, 5));
    // The override refers to local variables of this test and must not be called once they are
    // gone.
    ui::DateRangePickerDialog::setOverride({});
}

TEST_F(OrdersHsTest, TheCreatorDialogAndTheDailyStatusDialog)
{
    // D-1 and D-2 differ in the capital of their creator, so the dialog must offer two entries for
    // three orders.
    addOrders({{"D-1", "An", "Duyệt", "HN"}, {"D-2", "an", "Cần xuất", "HN"}, {"D-3", "binh", "Duyệt", "HN"}});
    // The summary gets its user through the constructor; nobody signs in here.
    auto *screen = showScreen(new HSDonHangDailyScreen("kho_hn"), 900);
    screen->showAgentFilterDialog();
    ui::BarrierDialog *agents = dialogNamed("agentFilterDialog");
    ASSERT_TRUE(agents);
    EXPECT_EQ(labelText(agents, "choiceTitle"), QStringLiteral("Chọn người tạo đơn"));
    EXPECT_EQ(choiceLabels(agents), (QStringList {"an", "binh"}));
    agents->findChildren<QRadioButton *>("choiceEntry").at(0)->click();
    ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 0 && screen->controller()->selectedAgent(); }));
    EXPECT_EQ(sortedNumbers(screen->controller()->filteredOrders()), (QStringList {"D-1", "D-2"}));

    // The daily summary's status dialog is empty and goes with Esc.
    screen->showStatusFilterDialog();
    ui::BarrierDialog *status = dialogNamed("statusFilterDialog");
    ASSERT_TRUE(status);
    // Without any button or label there is nothing to click in this dialog, so the Escape key has
    // to close it, and doing so must leave the status filter unset.
    EXPECT_TRUE(status->findChildren<QAbstractButton *>().isEmpty());
    EXPECT_TRUE(status->findChildren<QLabel *>().isEmpty());
    QTest::keyClick(status, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));
    EXPECT_FALSE(screen->controller()->selectedStatus());
}

// Adds a fake share sheet to the order tests, so an export ends in a file the test can open and
// read back instead of in a system dialog.
class OrderExportTest : public OrdersHsTest {
protected:
    void SetUp() override
    {
        OrdersHsTest::SetUp();
        platform::Registry::instance().add(platform::channel::Share, share);
    }
    // Reads back the first file of the given share, counted from 0. A share or file that does not
    // exist gives an empty file name, and opening it then fails the expectation. EXPECT is used
    // because ASSERT cannot stand in a function that returns a value.
    XlsxWorkbook sharedWorkbook(int at = 0)
    {
        QFile file(share->shares.value(at).files.value(0));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        return XlsxWorkbook::fromBytes(file.readAll());
    }
    std::shared_ptr<FakeShareSheet> share = std::make_shared<FakeShareSheet>();
};

TEST_F(OrderExportTest, TheShownOrdersAndTheirLinesGoIntoTwoSheets)
{
    // DH-1 is inserted directly to fill the amount, tax and address columns. "=x" must come back
    // as text and not as a formula, and "0901" and "0312" must keep their leading zeros.
    run(db().insert("donhang",
        data::ColumnMap {{"soPhieu", "DH-1"}, {"nguoiTao", "an"}, {"ngay", "2024-05-09"}, {"trangThai", "Gửi"},
            {"tenKhachHang", "=x"}, {"sdtKhachHang", "0901"}, {"mst", "0312"}, {"diaChi", "Q1"}, {"tongTien", 900000},
            {"vat10", 90000}, {"tongCong", 990000}, {"thoiGianCapNhatMoiNhat", "2024-05-09 10:00:00"}}));
    addOrders({{"DH-2", "an", "Chưa xong", "HN", "2024-05-08"}, {"DH-3", "an", "Duyệt", "HN", "2024-05-07"},
               {"KHAC-9", "binh", "Gửi", "HN", "2024-05-07"}});
    // L1 is complete and has a fractional quantity, L2 and L3 lack several fields, and L4 and L5
    // belong to the order of another creator. The quantity "5,5" of L5 must not make the export
    // fail.
    for (const data::ColumnMap &line :
         {data::ColumnMap {{"uid", "L1"}, {"soPhieu", "DH-1"}, {"maHang", "KT01"}, {"tenHang", "Khăn"},
                           {"soLuongYeuCau", 2.5}, {"donViTinh", "cái"}, {"donGia", 100000}, {"thanhTien", 250000}},
          // A digit-only update time is stored as a number and read as its text.
          data::ColumnMap {{"uid", "L2"}, {"soPhieu", "DH-1"}, {"tenHang", "Xà phòng"}, {"updateTime", "20240509"}},
          data::ColumnMap {{"uid", "L3"}, {"soPhieu", "DH-3"}, {"maHang", "DG"}, {"soLuongYeuCau", 4}},
          data::ColumnMap {{"uid", "L4"}, {"soPhieu", "KHAC-9"}, {"maHang", "X"}},
          // A line that cannot be read, of an order that is not exported.
          data::ColumnMap {{"uid", "L5"}, {"soPhieu", "KHAC-9"}, {"soLuongYeuCau", "5,5"}}})
        run(db().insert("chitietdon", line));
    signIn("an");
    auto *screen = showScreen(new HSDonHangScreen, 900);
    bool busyWhileSharing = false;
    // Samples the busy state at the moment of sharing: the list has to stay busy until the file is
    // handed over, not just while it is written.
    share->onShare = [&] { busyWhileSharing = screen->controller()->isLoading(); };
    screen->exportToExcel();
    ASSERT_TRUE(waitUntil([&] { return share->shares.size() == 1 && !screen->controller()->isLoading(); }));
    EXPECT_TRUE(busyWhileSharing);
    EXPECT_EQ(share->shares[0].text, QStringLiteral("Danh sách đơn hàng"));
    ASSERT_EQ(share->shares[0].files.size(), 1);
    EXPECT_EQ(QFileInfo(share->shares[0].files[0]).fileName(), QStringLiteral("don_hang_20240510_094107.xlsx"));

    const XlsxWorkbook book = sharedWorkbook();
    ASSERT_EQ(book.sheets.size(), 2);
    const XlsxSheet &orders = book.sheets[0];
    const XlsxSheet &lines = book.sheets[1];
    EXPECT_EQ(orders.name, QStringLiteral("DonHang"));
    EXPECT_EQ(lines.name, QStringLiteral("ChiTietDonHang"));
    EXPECT_EQ(orders.rows[0], (QVariantList {"Số phiếu", "Ngày", "Khách hàng", "SĐT", "Mã số thuế", "Địa chỉ", "Tổng tiền",
                                             "VAT", "Tổng cộng", "Trạng thái", "Người tạo", "Thời gian cập nhật"}));
    EXPECT_EQ(lines.rows[0],
              (QVariantList {"Số phiếu", "Mã hàng", "Tên hàng", "Số lượng", "Đơn vị tính", "Đơn giá", "Thành tiền"}));
    ASSERT_EQ(orders.rowCount(), 4); // the other creator's order is not shown
    // The status is exported as stored, "Gửi", and not under its display name.
    EXPECT_EQ(orders.rows[1], (QVariantList {"DH-1", "2024-05-09", "=x", "0901", "0312", "Q1", 900000LL, 90000LL,
                                             990000LL, "Gửi", "an", "2024-05-09 10:00:00"}));
    // Missing amounts are 0, missing texts empty.
    EXPECT_EQ(orders.cell(2, 0), QVariant("DH-2"));
    // Row 0 is the header, so row 2 is DH-2. Column 2 is the customer, 6 the amount, 8 the total
    // and 9 the status.
    EXPECT_EQ(orders.cell(2, 2).toString(), QString());
    EXPECT_EQ(orders.cell(2, 6), QVariant(0LL));
    EXPECT_EQ(orders.cell(2, 8), QVariant(0LL));
    EXPECT_EQ(orders.cell(2, 9), QVariant("Chưa xong"));
    // The header and L1 to L3; the lines of KHAC-9 stay out together with their order.
    ASSERT_EQ(lines.rowCount(), 4);
    EXPECT_EQ(lines.rows[1], (QVariantList {"DH-1", "KT01", "Khăn", 2.5, "cái", 100000LL, 250000LL}));
    EXPECT_EQ(lines.rows[2], (QVariantList {"DH-1", QVariant(), "Xà phòng", 0LL, QVariant(), 0LL, 0LL}));
    EXPECT_EQ(lines.rows[3], (QVariantList {"DH-3", "DG", QVariant(), 4LL, QVariant(), 0LL, 0LL}));

    // The export follows the filters; an empty list still gives both sheets.
    screen->controller()->setSearchText(QStringLiteral("không có"));
    // The search text matches no order, so each sheet consists of its header row alone.
    screen->exportToExcel();
    ASSERT_TRUE(waitUntil([&] { return share->shares.size() == 2 && !screen->controller()->isLoading(); }));
    const XlsxWorkbook empty = sharedWorkbook(1);
    ASSERT_EQ(empty.sheets.size(), 2);
    EXPECT_EQ(empty.sheets[0].rowCount(), 1);
    EXPECT_EQ(empty.sheets[1].rowCount(), 1);

    // A failure is reported and the list is no longer busy.
    share->failure = QStringLiteral("không chia sẻ được");
    // The fake counts the failed attempt too, hence three shares. The message joins a fixed
    // beginning with the reason given by the share sheet.
    screen->exportToExcel();
    ASSERT_TRUE(waitUntil([&] { return share->shares.size() == 3 && !screen->controller()->isLoading(); }));
    ASSERT_TRUE(waitUntil([&] {
        return nav->lastSnackBarText() == QStringLiteral("Lỗi: Không thể xuất Excel. không chia sẻ được");
    }));
}
