#pragma once

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

struct LinkHopDongModel;

namespace vx::contracts {

// The display forms the contract screens share: the period of a contract
// month, period and date texts, days left, money, the status and profit
// colours, and who may edit a contract.
struct ContractFormat {
    // RGB 2, 73, 101: title bars, badges, the active view button.
    static inline const QColor Accent { 2, 73, 101 };
    static inline const QColor Green { 0x2E, 0x7D, 0x32 };
    static inline const QColor Orange { 0xEF, 0x6C, 0x00 };
    static inline const QColor Red { 0xD3, 0x2F, 0x2F };
    static inline const QColor Grey { 0x75, 0x75, 0x75 };
    static inline const QColor Blue { 0x19, 0x76, 0xD2 };

    // "yyyy-MM" from a contract month text; empty when no period reads.
    static QString _extractPeriodFromThang(const std::optional<QString> &thang);
    // "MM/yyyy" for a period text; the text itself when it does not read.
    static QString _formatPeriod(const QString &period);
    // "dd/MM/yyyy"; "N/A" when absent or empty; the text itself when it does
    // not read.
    static QString _formatDate(const std::optional<QString> &date);
    // Whole days from `now` to the date (a date alone is local midnight),
    // truncated toward zero; 0 when absent or unreadable.
    static int _calculateDaysLeft(const std::optional<QString> &date, const QDateTime &now);
    static int _calculateDaysLeft(const std::optional<QString> &date);
    // Any value as a real number: absent, null and what does not read give 0.
    static double _safeToDouble(const QVariant &value);
    // The status colour (the chip draws it at 20 %).
    static QColor _getStatusColor(const std::optional<QString> &status);
    static QColor profitColor(double profit) { return profit >= 0 ? Green : Red; }
    // "#,##0" of the vi_VN locale and " VND", halves rounded away from zero.
    static QString _formatCurrency(double amount);
    static QString _formatCurrency(const std::optional<qint64> &amount);

    // The eight cost columns summed, an absent one as 0.
    static double _calculateTotalCosts(const LinkHopDongModel &contract);
    static double revenueOf(const LinkHopDongModel &contract);

    // Whether the edit buttons are offered for `contract`.
    static bool _canEditContract(const LinkHopDongModel &contract, const QString &username,
        const QString &userRole, const QString &currentPeriod, const QString &nextPeriod);
};

} // namespace vx::contracts
