// The contract screens' display forms and the edit permission.
#include <gtest/gtest.h>

#include "contracts/contract_format.h"
#include "data/models/contracts_models.h"
#include "support/qt_printers.h"

namespace vx::test {
namespace {

using vx::contracts::ContractFormat;
using Text = std::optional<QString>;

// Each row gives a month text and the period expected from it. ISO dates lose their day, a slash
// form is read with the year on either side and its month padded to two digits ("5/2024" gives
// "2024-05"), and a run of six or eight digits is cut after the month. Two slashes, a lone year,
// free text and no value give an empty period.
TEST(ContractFormatTest, ThePeriodOfAContractMonth)
{
    const struct {
        Text thang;
        QString period;
    } cases[] = {
        { QStringLiteral("2024-05-01"), "2024-05" },
        { QStringLiteral("2024-05-15T08:00:00"), "2024-05" },
        { QStringLiteral("2024-05"), "2024-05" },
        { QStringLiteral("5/2024"), "2024-05" },
        { QStringLiteral("2024/5"), "2024-05" },
        { QStringLiteral("202405"), "2024-05" },
        { QStringLiteral("20240515"), "2024-05" },
        { QStringLiteral("12/2024"), "2024-12" },
        // Split at the hyphen and taken as they are: no yyyy-MM period.
        { QStringLiteral("05-2024"), "05-2024" },
        { QStringLiteral("15-05-2024"), "15-05" },
        { QStringLiteral("2024/05/01"), "" },
        { QStringLiteral("tháng 5"), "" },
        { QStringLiteral("2024"), "" },
        { QStringLiteral(""), "" },
        { std::nullopt, "" },
    };
    for (const auto &c : cases) {
        // Names the failing row by its input; an absent value prints as "<absent>", so it can't be
        // mistaken for the empty text.
        SCOPED_TRACE(c.thang.value_or("<absent>").toStdString());
        EXPECT_EQ(ContractFormat::_extractPeriodFromThang(c.thang), c.period);
    }
}

TEST(ContractFormatTest, PeriodAndDateTexts)
{
    // The display form swaps the two halves around the hyphen without asking which one is the
    // year, so "05-2024" comes out as "2024/05". A text it can't split is shown unchanged.
    const std::pair<QString, QString> periods[] = {
        { "2024-05", "05/2024" },
        { "202405", "05/2024" },
        { "05-2024", "2024/05" },
        { "", "" },
        { "kỳ 5", "kỳ 5" },
    };
    for (const auto &[period, shown] : periods)
        EXPECT_EQ(ContractFormat::_formatPeriod(period), shown) << period.toStdString();

    // The time is dropped without moving the day: 23:30 on 1 July stays 1 July. Unreadable text is
    // shown as stored, while an empty or absent date becomes "N/A".
    const std::pair<Text, QString> dates[] = {
        { QStringLiteral("2024-05-01"), "01/05/2024" },
        { QStringLiteral("2024-07-01T00:00:00"), "01/07/2024" },
        { QStringLiteral("2024-07-01T23:30:00.123"), "01/07/2024" },
        { QStringLiteral("cuối năm"), "cuối năm" },
        { QStringLiteral(""), "N/A" },
        { std::nullopt, "N/A" },
    };
    for (const auto &[date, shown] : dates)
        EXPECT_EQ(ContractFormat::_formatDate(date), shown)
            << date.value_or("<absent>").toStdString();
}

TEST(ContractFormatTest, DaysLeftCountWholeDaysFromNowTruncatedTowardZero)
{
    // Ten in the morning makes part days count: midnight of 24 May is 8 days and 14 hours away,
    // which gives 8. Midnight today lies 10 hours back and truncates to 0, while 25 hours back
    // gives -1.
    const QDateTime now(QDate(2024, 5, 15), QTime(10, 0));
    const std::pair<Text, int> cases[] = {
        { QStringLiteral("2024-05-24"), 8 }, // nine days on, at midnight
        { QStringLiteral("2024-05-23"), 7 },
        { QStringLiteral("2024-05-16"), 0 }, // tomorrow
        { QStringLiteral("2024-05-15"), 0 }, // today
        { QStringLiteral("2024-05-14T09:00:00"), -1 },
        { QStringLiteral("2024-05-25T10:00:00"), 10 },
        { QStringLiteral("không rõ"), 0 },
        { QStringLiteral(""), 0 },
        { std::nullopt, 0 },
    };
    for (const auto &[date, days] : cases)
        EXPECT_EQ(ContractFormat::_calculateDaysLeft(date, now), days)
            << date.value_or("<absent>").toStdString();
}

TEST(ContractFormatTest, MoneyStatusColoursAndLenientNumbers)
{
    // Halves round away from zero on both sides: 2.5 becomes 3 and -2000.5 becomes -2.001.
    const std::pair<double, QString> money[] = {
        { 1234567, "1.234.567 VND" },
        { 1200000, "1.200.000 VND" },
        { 2.5, "3 VND" },
        { -2000.5, "-2.001 VND" },
        { 0, "0 VND" },
    };
    for (const auto &[amount, text] : money)
        EXPECT_EQ(ContractFormat::_formatCurrency(amount), text) << amount;
    // The optional is typed because a bare std::nullopt would not say which amount type is meant.
    EXPECT_EQ(ContractFormat::_formatCurrency(std::optional<qint64>()), "0 VND");

    // Letter case is ignored for accented letters too, but the text must otherwise match. An
    // unlisted or absent status falls back to grey.
    const std::pair<Text, QColor> statuses[] = {
        { QStringLiteral("HoẠt ĐộNg"), ContractFormat::Green },
        { QStringLiteral("ACTIVE"), ContractFormat::Green },
        { QStringLiteral("Duy trì"), ContractFormat::Green },
        { QStringLiteral("Chờ duyệt"), ContractFormat::Orange },
        { QStringLiteral("pending"), ContractFormat::Orange },
        { QStringLiteral("Hết hạn"), ContractFormat::Red },
        { QStringLiteral(" active"), ContractFormat::Grey }, // not trimmed
        { QStringLiteral("Tạm dừng"), ContractFormat::Grey },
        { std::nullopt, ContractFormat::Grey },
    };
    for (const auto &[status, colour] : statuses)
        EXPECT_EQ(ContractFormat::_getStatusColor(status), colour)
            << status.value_or("<absent>").toStdString();

    // The boolean row needs a type check in the function, since QVariant's own conversion would
    // turn true into 1.
    const std::pair<QVariant, double> numbers[] = {
        { QVariant(), 0 },
        { QVariant::fromValue(nullptr), 0 },
        { QVariant(qint64(5)), 5 },
        { QVariant(2.5), 2.5 },
        { QVariant(QStringLiteral("3.25")), 3.25 },
        { QVariant(QStringLiteral("ba")), 0 },
        { QVariant(true), 0 },
    };
    for (const auto &[value, number] : numbers)
        EXPECT_EQ(ContractFormat::_safeToDouble(value), number) << value.toString().toStdString();
}

TEST(ContractFormatTest, WhoMayEditAContract)
{
    // Both periods are first days, yet a contract dated 2024-06-15 counts as the next period: the
    // comparison is by month.
    const QString current = QStringLiteral("2024-05-01");
    const QString next = QStringLiteral("2024-06-01");
    // The user is "quanly2" in each row. An administrator passes before creator and month are
    // looked at, as the rows from 2023 show. Others need both a creator equal to the user,
    // ignoring case and outer spaces, and a month in one of the two periods.
    const struct {
        const char *name;
        QString role;
        Text creator;
        QString thang;
        QString currentPeriod;
        bool editable;
    } cases[] = {
        { "an administrator, spaces around", " Admin ", QStringLiteral("khac"), "2023-01-01",
            current, true },
        { "an administrator without a creator", "admin", std::nullopt, "2023-01-01", current,
            true },
        { "creator in another case and with spaces", "Manager", QStringLiteral(" QuanLy2 "),
            "2024-05-01", current, true },
        { "the next period", "KinhDoanh", QStringLiteral("quanly2"), "2024-06-15", current, true },
        { "a closed period", "Manager", QStringLiteral("quanly2"), "2024-04-01", current, false },
        { "another creator", "Manager", QStringLiteral("khac"), "2024-05-01", current, false },
        { "an empty creator", "Manager", QStringLiteral(""), "2024-05-01", current, false },
        { "no creator", "Manager", std::nullopt, "2024-05-01", current, false },
        { "a month without a period", "Manager", QStringLiteral("quanly2"), "tháng 5", current,
            false },
        { "an unreadable current period", "Manager", QStringLiteral("quanly2"), "2024-05-01", "",
            false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh model per row, so no creator or month carries over from the row before.
        LinkHopDongModel contract;
        contract.nguoiTao = c.creator;
        contract.thang = c.thang;
        EXPECT_EQ(ContractFormat::_canEditContract(
                      contract, QStringLiteral("quanly2"), c.role, c.currentPeriod, next),
            c.editable);
    }
}

} // namespace
} // namespace vx::test
