#pragma once

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vx::payroll {

// One loaded time-sheet row of `chamcongcn`: column name -> text, the
// number columns already as their shortest text ("0" when empty).
using DailyRow = QMap<QString, QString>;

// The summary of one worker: 52 keys in their fixed order, texts from
// SummaryRules::formatNumberValue.
using SummaryMap = std::vector<std::pair<QString, QString>>;

// Looks a key up in a summary map; "" when absent.
QString summaryValue(const SummaryMap &map, const QString &key);

// The monthly summary rules over rows a screen has already loaded. Every call
// answers from the current month, rows and custom range, so a reload or a
// change of month shows at once. Behind the calls sits one index of the rows
// (worker and day to the first row, summaries and daily totals computed once),
// rebuilt on the first call after any of these changed: it holds a shared
// copy of `attendanceData`, so any write to that list detaches it from the
// copy and is seen.
class SummaryRules {
public:
    // Month "yyyy-MM"; the empty text: none chosen yet.
    QString selectedMonth;
    QList<DailyRow> attendanceData;
    // Only the all-projects screen sets a range; it replaces the month while
    // the flag is on and both dates are set.
    bool useCustomRange = false;
    QDate customStartDate;
    QDate customEndDate;

    bool rangeInForce() const;

    QStringList uniqueEmployees() const;
    QList<int> daysInMonth() const;
    QString attendanceForDay(const QString &maNV, int day, const QString &column) const;
    QStringList employeesWithValueInColumn(const QString &column) const;
    double dailyTotal(int day) const;
    SummaryMap calculateSummary(const QString &maNV) const;

    static QString formatNumberValue(double x);
    // The day code without a trailing "+P", else without "+P/2".
    static QString extractCongThuongChuBase(const QString &code);
    // The 52 keys of a summary, in order.
    static const QStringList &summaryKeys();

private:
    struct Index;
    const Index &index() const;
    mutable std::shared_ptr<const Index> m_index;
};

} // namespace vx::payroll
