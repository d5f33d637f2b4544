/*
 * Turns contract fields into the texts, numbers and colours that the screens show, and decides who
 * may edit a contract. The functions work on their arguments alone and keep nothing between calls.
 * Date texts are read through contractMoment, and one that cannot be read leads to a fallback such
 * as 0 days or the text itself, not to an error. The edit rule builds on the period reader: a
 * contract's month is reduced to "yyyy-MM" and compared with the two open periods.
 */
#include "contracts/contract_format.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

#include "core/clock.h"
#include "core/money_text.h"
#include "data/models/contracts_models.h"
#include "data/record_rules.h"

namespace vx::contracts {

namespace {

// Reduces the reader's result to its moment, so that callers have a single test for text that is
// no date.
std::optional<QDateTime> contractMoment(const QString &text)
{
    const auto parsed = vx::data::value::parseIso(text);
    if (!parsed)
        return std::nullopt;
    return parsed->at;
}

// Anchored at both ends, because the caller takes the first four characters as the year and the
// last two as the month.
bool sixDigits(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^[0-9]{6}$"));
    return re.match(text).hasMatch();
}

} // namespace

// Tries the forms in turn, and the first that fits decides. Seven characters or more with a dash
// are cut at the dashes and taken as they stand, so "2024-05-01" gives "2024-05". Then come a
// readable date, six bare digits, and last a year and month in either order.
QString ContractFormat::_extractPeriodFromThang(const std::optional<QString> &thang)
{
    if (!thang || thang->isEmpty())
        return {};
    const QString &text = *thang;
    if (text.size() >= 7 && text.contains(QLatin1Char('-'))) {
        const QStringList parts = text.split(QLatin1Char('-'));
        return parts[0] + QLatin1Char('-') + parts[1];
    }
    if (const auto at = contractMoment(text))
        return at->toString(QStringLiteral("yyyy-MM"));
    if (text.size() >= 6) {
        if (sixDigits(text))
            return text.left(4) + QLatin1Char('-') + text.right(2);
        if (text.contains(QLatin1Char('/')) || text.contains(QLatin1Char('-'))) {
            static const QRegularExpression sep(QStringLiteral("[/-]"));
            const QStringList parts = text.split(sep);
            // The four-character part is taken as the year and the other is padded to two:
            // "5/2024" and "2024/5" both give "2024-05".
            if (parts.size() == 2) {
                if (parts[1].size() == 4)
                    return parts[1] + QLatin1Char('-')
                        + parts[0].rightJustified(2, QLatin1Char('0'));
                if (parts[0].size() == 4)
                    return parts[0] + QLatin1Char('-')
                        + parts[1].rightJustified(2, QLatin1Char('0'));
            }
        }
    }
    return {};
}

// "2024-05" and "2024-05-01" both give "05/2024", since the parts after the second are dropped.
QString ContractFormat::_formatPeriod(const QString &period)
{
    if (period.contains(QLatin1Char('-')) && period.size() >= 7) {
        const QStringList parts = period.split(QLatin1Char('-'));
        return parts[1] + QLatin1Char('/') + parts[0];
    }
    if (period.isEmpty())
        return period;
    // A period has no day, so a first of the month is appended to let it be read as a date.
    if (const auto at = contractMoment(period + QStringLiteral("-01")))
        return at->toString(QStringLiteral("MM/yyyy"));
    return period;
}

QString ContractFormat::_formatDate(const std::optional<QString> &date)
{
    if (!date || date->isEmpty())
        return QStringLiteral("N/A");
    if (const auto at = contractMoment(*date))
        return at->toString(QStringLiteral("dd/MM/yyyy"));
    return *date;
}

// 36 hours ahead gives 1, 36 hours past gives -1, and less than 24 hours either way gives 0. A
// result of 0 therefore does not tell a near date from a missing one.
int ContractFormat::_calculateDaysLeft(const std::optional<QString> &date, const QDateTime &now)
{
    if (!date || date->isEmpty())
        return 0;
    const auto at = contractMoment(*date);
    if (!at)
        return 0;
    // Integer division truncates toward zero, as the days left must.
    return int(now.msecsTo(*at) / qint64(86'400'000));
}

int ContractFormat::_calculateDaysLeft(const std::optional<QString> &date)
{
    return _calculateDaysLeft(date, vx::Clock::current().now());
}

// The kind of the value is tested before it is converted. Text goes through the decimal parser,
// and a value that is neither number nor text counts as 0.
double ContractFormat::_safeToDouble(const QVariant &value)
{
    namespace v = vx::data::value;
    if (v::isNull(value))
        return 0;
    if (v::isDecimal(value) || v::isInteger(value))
        return value.toDouble();
    if (v::isText(value))
        return v::parseDecimal(value.toString()).value_or(0);
    return 0;
}

// The whole text must match, in English or Vietnamese and in any letter case. It is not trimmed,
// and an absent or unknown status gives Grey.
QColor ContractFormat::_getStatusColor(const std::optional<QString> &status)
{
    const QString s = status.value_or(QString()).toLower();
    if (s == QLatin1String("active") || s == QStringLiteral("hoạt động")
        || s == QStringLiteral("duy trì"))
        return Green;
    if (s == QLatin1String("pending") || s == QStringLiteral("chờ duyệt"))
        return Orange;
    if (s == QLatin1String("expired") || s == QStringLiteral("hết hạn"))
        return Red;
    return Grey;
}

QString ContractFormat::_formatCurrency(double amount)
{
    qint64 whole = 0;
    if (std::isfinite(amount)) {
        const double r = std::round(amount); // halves away from zero
        // Lies just under 2^63, about 9.223e18, because converting a double outside the range of
        // qint64 is undefined. Amounts at or past it become the largest or smallest qint64.
        constexpr double top = 9.2e18;
        whole = r >= top ? std::numeric_limits<qint64>::max()
            : r <= -top  ? std::numeric_limits<qint64>::min()
                         : qint64(r);
    }
    return vx::groupedNumber(whole) + QStringLiteral(" VND");
}

QString ContractFormat::_formatCurrency(const std::optional<qint64> &amount)
{
    return vx::groupedNumber(amount.value_or(0)) + QStringLiteral(" VND");
}

double ContractFormat::_calculateTotalCosts(const LinkHopDongModel &c)
{
    double sum = 0;
    for (const auto *cost :
        { &c.chiPhiGiamSat, &c.chiPhiVatLieu, &c.chiPhiCVDinhKy, &c.chiPhiLeTetTCa, &c.chiPhiPhuCap,
            &c.chiPhiNgoaiGiao, &c.chiPhiMayMoc, &c.chiPhiLuong })
        sum += double(cost->value_or(0));
    return sum;
}

double ContractFormat::revenueOf(const LinkHopDongModel &contract)
{
    return double(contract.doanhThuDangThucHien.value_or(0));
}

// An admin may edit whatever the creator or period. Anyone else must be the creator, and the
// contract's month must be one of the two open periods. Names are compared trimmed and in lower
// case.
bool ContractFormat::_canEditContract(const LinkHopDongModel &contract, const QString &username,
    const QString &userRole, const QString &currentPeriod, const QString &nextPeriod)
{
    if (userRole.toLower().trimmed() == QLatin1String("admin"))
        return true;
    const QString creator = contract.nguoiTao.value_or(QString()).toLower().trimmed();
    // The empty test comes first, or an empty user name would match a contract that names no
    // creator.
    if (creator.isEmpty() || creator != username.toLower().trimmed())
        return false;
    const QString period = _extractPeriodFromThang(contract.thang);
    if (period.isEmpty())
        return false;
    // The open periods must read as dates, such as "2024-05-01". One that does not matches
    // nothing.
    for (const QString &open : { currentPeriod, nextPeriod }) {
        const auto at = contractMoment(open);
        if (at && at->toString(QStringLiteral("yyyy-MM")) == period)
            return true;
    }
    return false;
}

} // namespace vx::contracts
