// Which orders each list shows, in which order, and what its filters keep.
#include <gtest/gtest.h>

#include "core/errors.h"
#include "orders_hs/orders_hs_fixture.h"

using namespace vx;
using namespace vx::test;
using vx::hotel::OrderListController;
using vx::hotel::OrderListKind;

namespace {

// Number, creator, status and branch of twelve orders that differ in just the details visibility
// depends on: letter case, surrounding blanks and missing values. The expected lists of the next
// test are worked out from these rows, so a change here means checking each of them.
const QList<HsOrderRow> &visibilityRows()
{
    static const QList<HsOrderRow> rows {
        {"D1", "an", "Gửi", "HN"},
        {"D2", "AN", "Chưa xong", ""},          // creator in capitals
        {"D3", "binh", "Duyệt", " SG "},        // blanks around the branch
        {"D4", "binh", "Duyệt", "sg"},          // branch in lower case: no such branch
        {"D5", "binh", "Duyệt", QVariant()},    // no branch
        {"D6", "chi", "Xuất Nội bộ xong", "DN"},
        {"D7", "chi", "Cần xuất", "HN"},
        {"D8", "an", "Gửi ", "HN"},             // trailing blank: another status key
        {"D9", "chi", "XNK Đặt hàng", "DN"},
        {"D10", QVariant(), "Dự trù", ""},
        {"D11", "an", "Hoàn thành", "SG"},
        {"D12", "chi", "Xuất Nội bộ xong", QVariant()},
    };
    return rows;
}

} // namespace

TEST_F(OrdersHsTest, EachListShowsWhatItsUserMaySee)
{
    addOrders(visibilityRows());
    struct Case {
        OrderListKind kind;
        QString user;
        QStringList expected;
    };
    // duyet1 sees all twelve orders, "an" those created under either spelling. kho_hn gets D7 for
    // its branch, but not D1, whose status "Gửi" does not belong in the summary. "Xuất Nội bộ
    // xong" (D6, D12) reaches all three warehouse users whatever the branch. Numbers are sorted as
    // text, so D10 comes before D2.
    const QList<Case> cases {
        {OrderListKind::Mine, "duyet1",
         {"D1", "D10", "D11", "D12", "D2", "D3", "D4", "D5", "D6", "D7", "D8", "D9"}},
        {OrderListKind::Mine, "an", {"D1", "D11", "D2", "D8"}},
        {OrderListKind::Mine, "khach", {}},
        {OrderListKind::Daily, "kho_hn", {"D12", "D6", "D7"}},
        {OrderListKind::Daily, "KHO_SG", {"D11", "D12", "D3", "D6"}}, // handed over in capitals
        {OrderListKind::Daily, "kho_all", {"D12", "D6"}},
        {OrderListKind::Xnk, "xnk2", {"D10", "D9"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.user.toStdString());
        auto list = loaded(c.kind, c.user);
        // An empty list is a valid result: "khach" sees nothing and still gets no error.
        EXPECT_EQ(list->errorMessage(), QString());
        EXPECT_EQ(sortedNumbers(list->allOrders()), c.expected);
        // No filter has been touched, so this also shows that the default date range hides none of
        // these rows.
        EXPECT_EQ(sortedNumbers(list->filteredOrders()), c.expected);
    }
}

TEST_F(OrdersHsTest, PermissionPredicates)
{
    // Builds an order in memory, without the database. The branch is passed in the column
    // thoiGianDatHang.
    const auto order = [](QVariant creator, QVariant status, QVariant branch) {
        return data::DonHangModel::fromMap(
            {{"soPhieu", "X"}, {"nguoiTao", creator}, {"trangThai", status}, {"thoiGianDatHang", branch}});
    };
    auto mine = loaded(OrderListKind::Mine, "an");
    // Deleting needs the user's own order, whatever the case of the name, and a status that still
    // allows it: "Gửi Xuất Nội bộ" does, "Xuất Nội bộ xong" does not. An order without a creator
    // belongs to nobody.
    EXPECT_TRUE(mine->canDeleteOrder(order("AN", "Gửi Xuất Nội bộ", "")));
    EXPECT_TRUE(mine->canDeleteOrder(order("an", "Dự trù", "")));
    EXPECT_FALSE(mine->canDeleteOrder(order("an", "Xuất Nội bộ xong", "")));
    EXPECT_FALSE(mine->canDeleteOrder(order("binh", "Gửi", "")));
    EXPECT_FALSE(mine->canDeleteOrder(order(QVariant(), "Gửi", "")));

    auto daily = loaded(OrderListKind::Daily, "kho_sg");
    // Without a branch the location test allows and the approval test refuses.
    EXPECT_TRUE(daily->canUserApproveOrderLocation(order("x", "Duyệt", QVariant())));
    EXPECT_FALSE(daily->isUserAllowedToApproveOrder(order("x", "Duyệt", QVariant())));
    // The branch is compared without its surrounding blanks but with its letter case, so " SG "
    // passes for kho_sg and "sg" does not.
    EXPECT_TRUE(daily->canUserApproveOrderLocation(order("x", "Duyệt", " SG ")));
    EXPECT_FALSE(daily->canUserApproveOrderLocation(order("x", "Duyệt", "sg")));
    EXPECT_FALSE(daily->canUserApproveOrderLocation(order("x", "Duyệt", "HN")));
    // For this status the branch does not matter, so kho_sg may approve an order of NT. The next
    // line is the reverse: the right branch does not help a status that is not up for approval.
    EXPECT_TRUE(daily->isUserAllowedToApproveOrder(order("x", "Xuất nội bộ xong", "NT")));
    EXPECT_FALSE(daily->isUserAllowedToApproveOrder(order("x", "Gửi", "SG")));

    auto xnk = loaded(OrderListKind::Xnk, "xnk1");
    // xnk1 needs both the status and the branch to fit; each refusal below changes one of the two.
    EXPECT_TRUE(xnk->isUserAllowedToApproveOrder(order("x", "XNK Đặt hàng", "HN")));
    EXPECT_FALSE(xnk->isUserAllowedToApproveOrder(order("x", "Dự trù", "HN")));
    EXPECT_FALSE(xnk->isUserAllowedToApproveOrder(order("x", "XNK Đặt hàng", "DN")));
    EXPECT_FALSE(xnk->isUserAllowedToApproveOrder(order("x", "XNK Đặt hàng", "")));
}

TEST_F(OrdersHsTest, ListOrderIsRankThenLatestStampFirst)
{
    // S3 and S2 share the rank of "gửi", and S3 has the later stamp. S5 and S6 follow by rank,
    // although S6 is stamped later than both of the first two. The unranked S4, S1 and S7 come
    // last, again by stamp: 10 May, 9 May, none.
    addOrders({
        {"S1", "an", "Duyệt", "", "2024-05-09", "2024-05-09 10:00"},
        {"S2", "an", "Gửi", "", "2024-05-09", "2024-05-01 08:00"},
        {"S3", "an", "gửi", "", "2024-05-09", "2024-05-08 08:00"},
        {"S4", "an", "Gửi ", "", "2024-05-09", "2024-05-10 07:00"}, // rank 999
        {"S5", "an", "Dự trù", "", "2024-05-09", QVariant()},
        {"S6", "an", "Đã huỷ", "", "2024-05-09", "2024-05-10 07:00"},
        {"S7", "an", "Chưa xong", "", "2024-05-09", QVariant()}, // 999, undated last
    });
    auto mine = loaded(OrderListKind::Mine, "an");
    EXPECT_EQ(numbers(mine->filteredOrders()), (QStringList {"S3", "S2", "S5", "S6", "S4", "S1", "S7"}));
    // The trailing blank is part of the key, so "gửi " does not get the rank of "gửi".
    EXPECT_EQ(mine->rankOf("gửi "), 999);

    // Empties the table so that the second ranking is tested on the K orders alone.
    run(db().clearDonHangTable());
    addOrders({
        {"K1", "x", "Duyệt", "SG"},
        {"K2", "x", "Đang xử lý", "SG"},
        {"K3", "x", "Hoàn thành", "SG"},
        {"K4", "x", "Cần xuất", "SG"},
    });
    // kho_sg starts at "đang xử lý"; nobody ranks "hoàn thành".
    EXPECT_EQ(numbers(loaded(OrderListKind::Daily, "kho_sg")->allOrders()), (QStringList {"K2", "K4", "K1", "K3"}));
}

TEST_F(OrdersHsTest, FiltersApplyInTurnAndClearingDropsTheDateRange)
{
    // With 10 May 2024 as the current day, the default range keeps DH-A and DH-E. An order whose
    // date is missing or unreadable cannot match a range, so DH-C and DH-D are hidden for as long
    // as one is set.
    addOrders({
        {"DH-A", "an", "Gửi", "", "2024-04-10T09:00:00", QVariant(), "Khách Sạn Sen"},  // 30 days back
        {"DH-B", "binh", "Gửi", "", "2024-03-31", QVariant(), "Hoa Mai"},             // 40 days back
        {"DH-C", "an", "Duyệt", "", QVariant(), QVariant(), "Biển Xanh"},            // no date
        {"DH-D", "an", "Dự trù", "", "hôm qua"},                                    // unreadable date
        {"DH-E", "BINH", "Gửi ", "", "2024-05-11T08:00:00", QVariant(), "Sao", " Phố Cổ"}, // within the day after
    });
    // duyet1 sees the orders of every creator, so the filters alone decide what is shown.
    auto list = loaded(OrderListKind::Mine, "duyet1");
    const auto shown = [&] { return sortedNumbers(list->filteredOrders()); };
    EXPECT_EQ(shown(), (QStringList {"DH-A", "DH-E"}));

    list->clearFilters();
    EXPECT_FALSE(list->startDate().has_value());
    const QStringList all {"DH-A", "DH-B", "DH-C", "DH-D", "DH-E"};
    EXPECT_EQ(shown(), all);

    struct Case {
        const char *what;
        std::function<void()> set;
        QStringList expected;
    };
    // The search looks at the number and both customer names and does not trim the text typed: "
    // sen" is found inside "Khách Sạn Sen", " phố" at the start of the stored " Phố Cổ", and " dh"
    // nowhere. The status key "GỬI" is found without regard to case but leaves out DH-E, whose
    // status ends in a blank.
    const QList<Case> cases {
        {"agent ignores case", [&] { list->setSelectedAgent(QStringLiteral("Binh")); }, {"DH-B", "DH-E"}},
        {"status key", [&] { list->setSelectedStatus(QStringLiteral("GỬI")); }, {"DH-A", "DH-B"}},
        {"pending: \"gửi \" is not pending", [&] { list->togglePendingFilter(); }, {"DH-A", "DH-B", "DH-D"}},
        {"search in capitals found", [&] { list->setSearchText(QStringLiteral("dh-c")); }, {"DH-C"}},
        {"customer name", [&] { list->setSearchText(QStringLiteral("mai")); }, {"DH-B"}},
        {"leading blank kept, second customer name", [&] { list->setSearchText(QStringLiteral(" phố")); }, {"DH-E"}},
        {"leading blank must match", [&] { list->setSearchText(QStringLiteral(" sen")); }, {"DH-A"}},
        {"leading blank, no match", [&] { list->setSearchText(QStringLiteral(" dh")); }, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has to start from all five orders. The pending case depends on it as well,
        // because it toggles the filter and needs it to be off.
        list->clearFilters();
        c.set();
        EXPECT_EQ(shown(), c.expected);
    }

    // Filters combine; clearing drops them all at once.
    list->clearFilters();
    // The creator leaves DH-A, DH-C and DH-D, and the pending filter drops DH-C (Duyệt). The April
    // range then drops DH-D, whose date cannot be read.
    list->setSelectedAgent(QStringLiteral("an"));
    list->setShowPendingOnly(true);
    EXPECT_EQ(shown(), (QStringList {"DH-A", "DH-D"}));
    list->setDateRange(QDateTime(QDate(2024, 4, 1), QTime(0, 0)), QDateTime(QDate(2024, 4, 30), QTime(0, 0)));
    EXPECT_EQ(shown(), (QStringList {"DH-A"}));
    list->clearFilters();
    EXPECT_EQ(shown(), all);
    EXPECT_FALSE(list->showPendingOnly());
    EXPECT_EQ(list->searchText(), QString());
}

TEST_F(OrdersHsTest, RefusedUserReadsNothingAtEveryLoad)
{
    OrderListController list(OrderListKind::Xnk, QStringLiteral("kho_hn"));
    int reads = 0;
    // The counting source is set before the first load. It must stay at zero reads, which shows
    // that the user is refused before any order is fetched, on the retry as well.
    list.setOrderSource([&reads]() -> QCoro::Task<QList<data::DonHangModel>> {
        ++reads;
        co_return QList<data::DonHangModel> {};
    });
    list.start();
    ASSERT_TRUE(waitUntil([&] { return !list.isLoading(); }));
    EXPECT_EQ(list.errorMessage(), QStringLiteral("Bạn không có quyền truy cập màn hình này"));
    run(list.loadOrders()); // the retry button
    EXPECT_EQ(list.errorMessage(), QStringLiteral("Bạn không có quyền truy cập màn hình này"));
    EXPECT_FALSE(list.isLoading());
    EXPECT_EQ(reads, 0);
}

TEST_F(OrdersHsTest, SummaryWithoutAHandedUserTakesTheSignedInOne)
{
    signIn("kho_hn");
    addOrders({{"D7", "chi", "Cần xuất", "HN"}});
    // No user is passed, so the controller has to take the one signed in above. D7 is an order
    // kho_hn may see, which proves that the name is also used for the visibility.
    OrderListController list(OrderListKind::Daily);
    list.start();
    ASSERT_TRUE(waitUntil([&] { return !list.isLoading(); }));
    EXPECT_EQ(list.username(), QStringLiteral("kho_hn"));
    EXPECT_EQ(numbers(list.filteredOrders()), QStringList {"D7"});
}

TEST_F(OrdersHsTest, FailedLoadKeepsTheListsAndSaysWhy)
{
    addOrders({{"D1", "an", "Gửi", "HN"}});
    auto list = loaded(OrderListKind::Mine, "an");
    ASSERT_EQ(list->allOrders().size(), 1);
    // The co_return after the throw is never reached but makes the lambda a coroutine. The
    // exception is therefore kept in the task and surfaces where the load awaits it, not at the
    // call.
    list->setOrderSource([]() -> QCoro::Task<QList<data::DonHangModel>> {
        throw DbError(QStringLiteral("database disk image is malformed"));
        co_return QList<data::DonHangModel> {};
    });
    run(list->loadOrders());
    EXPECT_EQ(list->errorMessage(), QStringLiteral("Lỗi tải dữ liệu: database disk image is malformed"));
    EXPECT_FALSE(list->isLoading());
    // Both lists still hold the result of the first, successful load.
    EXPECT_EQ(numbers(list->allOrders()), QStringList {"D1"});
    EXPECT_EQ(numbers(list->filteredOrders()), QStringList {"D1"});
}

TEST_F(OrdersHsTest, OrderListCollapsesItsSectionsAfterEveryLoad)
{
    // D3 has no status and so adds no section key.
    addOrders({{"D1", "an", "Gửi", "HN"}, {"D2", "an", "Chưa xong", ""}, {"D3", "an", QVariant(), ""}});
    auto mine = loaded(OrderListKind::Mine, "an");
    EXPECT_EQ(mine->collapsedSections(), (QHash<QString, bool> {{"gửi", true}, {"chưa xong", true}}));
    // A section the user has opened is closed again by the next load of this list.
    mine->setSectionCollapsed("gửi", false);
    run(mine->loadOrders());
    EXPECT_TRUE(mine->collapsedSections().value("gửi"));

    addOrders({{"D4", "x", "Duyệt", "HN"}});
    auto daily = loaded(OrderListKind::Daily, "kho_hn");
    // The daily summary keeps what the user set, in both directions: a closed section stays closed
    // after a load, and a reopened one stays open.
    daily->setSectionCollapsed("duyệt", true);
    run(daily->loadOrders());
    EXPECT_EQ(daily->collapsedSections(), (QHash<QString, bool> {{"duyệt", true}}));
    daily->setSectionCollapsed("duyệt", false);
    run(daily->loadOrders());
    EXPECT_FALSE(daily->collapsedSections().value("duyệt"));
}
