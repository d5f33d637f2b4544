#pragma once

#include <QHash>
#include <QString>
#include <QWidget>

#include "projects/payroll/summary_rules.h"

class QGridLayout;
class QScrollArea;

namespace vx::payroll {

// One worker-by-day table of the monthly summary, built anew at every redraw.
// The builders give a zero-size widget when the column has no worker.
class SummarySection final : public QWidget {
    Q_OBJECT
public:
    enum class RowKind { Regular, CongChu, NgThuong, Spacer };

    static QWidget *buildChuGioThuongSection(
        const SummaryRules &rules, const QHash<QString, QString> &names, QWidget *parent = nullptr);
    static QWidget *buildRegularSection(const SummaryRules &rules,
        const QHash<QString, QString> &names, const QString &column, const QString &title,
        QWidget *parent = nullptr);

    // The text a day cell shows for a row kind: "0"/"Ro" blanked as the kind wants.
    static QString dayCellText(RowKind kind, const QString &value);

    QScrollArea *tableArea() const { return m_area; }
    QGridLayout *grid() const { return m_grid; }
    // The row kinds of the table body, header rows excluded, in order.
    QList<RowKind> rowKinds() const { return m_kinds; }

private:
    SummarySection(const SummaryRules &rules, const QHash<QString, QString> &names,
        const QString &column, const QString &title, bool chuGioThuong, const QStringList &workers,
        QWidget *parent);
    QScrollArea *m_area = nullptr;
    QGridLayout *m_grid = nullptr;
    QList<RowKind> m_kinds;
};

} // namespace vx::payroll
