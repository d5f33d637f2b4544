#pragma once

#include <QColor>
#include <QFrame>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/report_figures.h"

namespace vx::ui {

// A pie card of category counts: the title in bold, the pie (two thirds of
// the width) beside its legend (one third). Section i takes colour i modulo
// the palette's size; its label is its value as a share of `total` (which
// may be more than the pie's own sum), one decimal. The pie itself comes
// from the chart module (ui/chart_cards.h).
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
    // The pie drawn at `scale` times its on-screen size (exports); a null
    // image without the chart module.
    QImage renderChart(qreal scale = 1.0) const;

private:
    QString m_title;
    QString m_chartKey;
    QWidget *m_view = nullptr;
    QStringList m_legend;
};

} // namespace vx::ui
