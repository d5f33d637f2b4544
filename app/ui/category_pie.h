#pragma once

#include <QColor>
#include <QFrame>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/report_figures.h"

class QChartView;
class QPieSeries;

namespace vx::ui {

// A pie card of category counts: the title in bold, the pie (two thirds of
// the width) beside its legend (one third). Section i takes colour i modulo
// the palette's size; its label is its value as a share of `total` (which
// may be more than the pie's own sum), one decimal.
class CategoryPieCard final : public QFrame {
    Q_OBJECT
public:
    CategoryPieCard(const QString &title, const QList<vx::CategoryEntry> &entries,
        const QList<QColor> &palette, int total, const QString &chartKey,
        QWidget *parent = nullptr);

    QString title() const { return m_title; }
    QString chartKey() const { return m_chartKey; }
    // The pie alone (neither title nor legend), named by the chart key.
    QWidget *chartBoundary() const;
    QStringList sliceLabels() const;
    QList<QColor> sliceColours() const;
    QStringList legendTexts() const;
    // The pie drawn at `scale` times its on-screen size (exports).
    QImage renderChart(qreal scale = 1.0) const;

private:
    QString m_title;
    QString m_chartKey;
    QChartView *m_view = nullptr;
    QPieSeries *m_series = nullptr;
    QStringList m_legend;
};

} // namespace vx::ui
