// The monthly summary screens' choices: the month list from today, the branch
// options of both screens by the two settings.
#include <QComboBox>
#include <QLabel>
#include <QToolButton>
#include <gtest/gtest.h>

#include "monthly_fixture.h"

using namespace vx::attendance;
using namespace vx::test;

TEST(MonthlyOptions, MonthsFromToday)
{
    // The list runs from the current month back to January of the year before: 3 months of 2027
    // and 12 of 2026 make 15.
    const QStringList march = monthOptionsFrom(QDate(2027, 3, 15));
    ASSERT_EQ(march.size(), 15);
    EXPECT_EQ(march.mid(0, 4), (QStringList { "2027-03", "2027-02", "2027-01", "2026-12" }));
    EXPECT_EQ(march.back(), "2026-01");
    // One month of 2027 and 12 of 2026. Starting on a 31st shows that shorter months are neither
    // skipped nor repeated.
    const QStringList january = monthOptionsFrom(QDate(2027, 1, 31));
    ASSERT_EQ(january.size(), 13);
    EXPECT_EQ(january.front(), "2027-01");
    EXPECT_EQ(january[1], "2026-12");
    EXPECT_EQ(monthOptionLabel("2027-03"), QStringLiteral("Tháng 03/2027"));
}

class MonthlyScreens : public MonthlyTest {};

TEST_F(MonthlyScreens, OpensOnTheCurrentMonth)
{
    // Set before the screen opens, since the month is expected to be chosen by then.
    clock->set(QDateTime(QDate(2027, 3, 15), QTime(9, 0)));
    useBranchSettings();
    auto *screen = openMonthly(QStringLiteral("tong.hop"));
    EXPECT_EQ(screen->monthOptions().size(), 15);
    EXPECT_EQ(screen->data()._selectedMonth, QStringLiteral("2027-03"));
    auto *month = screen->findChild<QComboBox *>("monthChoice");
    EXPECT_EQ(month->currentText(), QStringLiteral("Tháng 03/2027"));
    // The item's data keeps the plain year-month while its text is the label; 14 is the last of
    // the 15 entries.
    EXPECT_EQ(month->itemData(14).toString(), "2026-01");
    EXPECT_NE(monthShown<QWidget>("monthStartCard"), nullptr);
    EXPECT_FALSE(screen->downloadButton()->isVisible());
    savePng(screen, "monthly_start.png");
}

TEST_F(MonthlyScreens, BranchOptionsOfBothScreens)
{
    // plain and own are the options expected on the two screens; an empty plainSelected means that
    // nothing is preselected on the plain one.
    struct Case {
        const char *user;
        QStringList plain;
        std::optional<QString> plainSelected;
        QStringList own;
    };
    // A sole option or the all-branches entry is preselected, two codes leave the choice open, and
    // an unlisted user gets none. The all-branches user sees the codes given to the other users in
    // alphabetical order, while ke.toan's stay in the order of the settings.
    const Case cases[] = {
        { "tong.hop", { "Tất cả", "MIENBAC", "MIENNAM", "SANXUAT" }, QStringLiteral("Tất cả"),
            { "Của tôi", "Tất cả", "MIENBAC", "MIENNAM", "SANXUAT" } },
        { "ke.toan", { "SANXUAT", "MIENNAM" }, std::nullopt, { "Của tôi", "SANXUAT", "MIENNAM" } },
        { "mot.ma", { "MIENBAC" }, QStringLiteral("MIENBAC"), { "Của tôi", "MIENBAC" } },
        { "nguoi.la", {}, std::nullopt, { "Của tôi" } },
    };
    useBranchSettings();
    for (const Case &c : cases) {
        const QString user = QString::fromLatin1(c.user);
        auto *plain = openMonthly(user);
        EXPECT_EQ(plain->branchOptions(), c.plain) << c.user;
        EXPECT_EQ(plain->data()._selectedBranch, c.plainSelected) << c.user;
        // Without a selected branch there is nothing to sync, so the button follows the selection.
        EXPECT_EQ(plain->syncButton()->isEnabled(), c.plainSelected.has_value()) << c.user;
        EXPECT_EQ(plain->findChild<QComboBox *>("branchChoice")->currentText(),
            c.plainSelected.value_or(QString()))
            << c.user;
        EXPECT_EQ(plain->findChild<QLabel *>("monthGuide"), nullptr);
        auto *own = openMonthly<ChamCongThang2Screen>(user);
        EXPECT_EQ(own->branchOptions(), c.own) << c.user;
        // This entry is there for everyone and is preselected, so even the user without branches
        // can sync here.
        EXPECT_EQ(own->data()._selectedBranch, QStringLiteral("Của tôi")) << c.user;
        EXPECT_TRUE(own->syncButton()->isEnabled()) << c.user;
        EXPECT_NE(own->findChild<QLabel *>("monthGuide"), nullptr);
        // One pop for each of the two screens pushed in this pass, so the next user starts from
        // the same stack.
        nav->pop();
        nav->pop();
        QCoreApplication::processEvents();
    }
}

TEST_F(MonthlyScreens, ChoosingABranchEnablesTheSyncAndTheGuideNamesTheYear)
{
    useBranchSettings({ { "attendance_monthly_data_from_year", "2025" } });
    auto *plain = openMonthly(QStringLiteral("ke.toan"));
    EXPECT_FALSE(plain->syncButton()->isEnabled());
    auto *box = plain->findChild<QComboBox *>("branchChoice");
    box->setCurrentIndex(1);
    // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the test
    // sends it itself. Index 1 is MIENNAM, the second of ke.toan's codes.
    Q_EMIT box->activated(1);
    EXPECT_EQ(plain->data()._selectedBranch, QStringLiteral("MIENNAM"));
    EXPECT_TRUE(plain->syncButton()->isEnabled());

    auto *own = openMonthly<ChamCongThang2Screen>(QStringLiteral("ke.toan"));
    // Only the start is compared; the year in it comes from the setting above.
    EXPECT_TRUE(own->findChild<QLabel *>("monthGuide")->text().startsWith(
        QStringLiteral("⚠️ HƯỚNG DẪN: Chọn tháng cần xem (từ T3/2025) rồi bấm nút Đồng bộ")));
    EXPECT_EQ(own->findChild<QLabel *>("monthOfficeNote")->text(),
        QStringLiteral("❌ Nếu bạn là NV xử lý công văn phòng, bạn phải vào từ mục Tổng hợp tháng"));
    savePng(own, "monthly_own_start.png");
}
