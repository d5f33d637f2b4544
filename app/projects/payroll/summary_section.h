#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWidget>

#include "projects/payroll/summary_rules.h"

namespace vx::payroll {

// The cells of one section table: the two header rows, then per worker its
// row (or its "Công chữ" and "NG thường" rows) and a spacer before the next
// worker. Every text is made once when the section is built; the delegate
// only paints them.
class SummarySectionModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class RowKind { BandHeader, LabelHeader, Regular, CongChu, NgThuong, Spacer };

    struct Row {
        RowKind kind = RowKind::Regular;
        QString code; // worker rows: the worker code
        QString name; // worker rows: the name from the screen's list
        // Columns 1 … 13 then one per day (header rows: the labels; the day
        // header holds the daily totals).
        QStringList cells;
    };

    SummarySectionModel(const SummaryRules &rules, const QHash<QString, QString> &names,
        const QString &column, bool chuGioThuong, const QStringList &workers,
        QObject *parent = nullptr);

    static constexpr int FixedColumns = 14;
    static int columnWidth(int column) { return column == 0 ? 120 : 60; }
    int rowHeight(int row) const;
    // Sum of the rows' heights: the table's own height.
    int contentHeight() const;

    const Row &rowAt(int row) const { return m_rows[row]; }
    const QList<int> &days() const { return m_days; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    // DisplayRole: the cell's text, its lines joined by "\n".
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<Row> m_rows;
    QList<int> m_days;
};

// Paints a section cell as the summary shows it: band colours, thin grey
// borders, bold summary figures, blue day values, the worker's code over
// the name.
class SummarySectionDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// One worker-by-day table of the monthly summary, built anew at every redraw.
// The builders give a zero-size widget when the column has no worker.
class SummarySection final : public QWidget {
    Q_OBJECT
public:
    using RowKind = SummarySectionModel::RowKind;

    static QWidget *buildChuGioThuongSection(
        const SummaryRules &rules, const QHash<QString, QString> &names, QWidget *parent = nullptr);
    static QWidget *buildRegularSection(const SummaryRules &rules,
        const QHash<QString, QString> &names, const QString &column, const QString &title,
        QWidget *parent = nullptr);

    // The text a day cell shows for a row kind: "0"/"Ro" blanked as the kind wants.
    static QString dayCellText(RowKind kind, const QString &value);

    // The section's own horizontally scrolling table.
    QTableView *tableArea() const { return m_view; }
    SummarySectionModel *model() const { return m_model; }
    // The row kinds of the table body, header rows excluded, in order.
    QList<RowKind> rowKinds() const;

private:
    SummarySection(const SummaryRules &rules, const QHash<QString, QString> &names,
        const QString &column, const QString &title, bool chuGioThuong, const QStringList &workers,
        QWidget *parent);
    QTableView *m_view = nullptr;
    SummarySectionModel *m_model = nullptr;
};

} // namespace vx::payroll
