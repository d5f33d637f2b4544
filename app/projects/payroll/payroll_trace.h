#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

#include "ui/barrier_dialog.h"

class QVBoxLayout;

namespace vx::payroll {

// What the calculation trace of one worker reads: the staff rows of its
// code, its time-sheet rows of the month (every project, by date) and the
// payroll rows the table has loaded.
struct PayrollTraceInput {
    QString maNV;
    QString month; // "yyyy-MM"
    QList<QVariantMap> staffRows;
    QList<QVariantMap> records;
    QList<QVariantMap> monthlyData;
};

// The trace's entries, figure by figure, by the rules of the payroll row
// generation. Throws vx::Error on an unreadable month, name, date, day code
// or standard workday count.
QStringList payrollTraceEntries(const PayrollTraceInput &input);

// Reads the worker's staff and time-sheet rows, builds the entries and
// opens the trace dialog over `screen` without waiting for it. Any failure
// shows the red "Error analyzing calculation: " and no dialog. `busy` is
// told on at the start and off at the end (only while the screen exists).
QCoro::Task<> runPayrollTrace(QWidget *screen, QString maNV, QString month,
    QList<QVariantMap> monthlyData, std::function<void(bool)> busy);

// The dialog: one monospace line per entry, "Close" and "Copy to Clipboard".
class PayrollTraceDialog final : public vx::ui::BarrierDialog {
    Q_OBJECT
public:
    PayrollTraceDialog(const QString &maNV, const QStringList &entries, QWidget *parent = nullptr);
    QStringList entries() const { return m_entries; }
    // Puts the entries, joined by line feeds, on the clipboard.
    void copyToClipboard();

private:
    QStringList m_entries;
};

} // namespace vx::payroll
