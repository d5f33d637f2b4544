/*
 * Builds the whole card in its constructor: one pass over the entries picks the colours and makes
 * the legend, then the chart module draws the pie with the same colours. The accessors for slices
 * and the exported image hand the stored view back to that module, while the legend texts come
 * from the card's own list.
 */
#include "ui/category_pie.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/chart_cards.h"
#include "ui/elided_label.h"

namespace vx::ui {
namespace {

// One legend line: a 12-px square in the section's colour and its text on
// at most two lines.
QWidget *pieLegendLine(const QColor &colour, const QString &text, QWidget *parent)
{
    auto *line = new QWidget(parent);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto *square = new QWidget(line);
    square->setFixedSize(12, 12);
    // name() gives the colour as #rrggbb, the form a style sheet reads; an alpha value is dropped.
    square->setStyleSheet(QStringLiteral("background: %1;").arg(colour.name()));
    auto *label = new ElidedLabel(text, 2, line);
    label->setObjectName(QStringLiteral("legendText"));
    QFont f = label->font();
    f.setPixelSize(12);
    label->setFont(f);
    row->addWidget(square, 0, Qt::AlignTop);
    row->addWidget(label, 1);
    return line;
}

} // namespace

CategoryPieCard::CategoryPieCard(const QString &title, const QList<vx::CategoryEntry> &entries,
    const QList<QColor> &palette, int total, const QString &chartKey, QWidget *parent)
    : QFrame(parent)
    , m_title(title)
    , m_chartKey(chartKey)
{
    setObjectName(QStringLiteral("pieCard"));
    setFixedHeight(300);
    setStyleSheet(QStringLiteral(
        "#pieCard { background: white; border: 1px solid #E0E0E0; border-radius: 8px; }"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);
    auto *heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("pieTitle"));
    QFont bold = heading->font();
    bold.setPixelSize(16);
    bold.setBold(true);
    heading->setFont(bold);
    column->addWidget(heading);

    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    column->addLayout(row, 1);

    QList<QColor> colours;
    auto *legend = new QVBoxLayout;
    legend->setSpacing(4);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const vx::CategoryEntry &entry = entries.at(i);
        // Colours repeat when entries outnumber them: with three colours, entry 3 takes colour 0
        // again. The empty palette is caught first, as the modulo would divide by zero.
        const QColor colour = palette.isEmpty() ? QColor(Qt::gray) : palette.at(i % palette.size());
        // One colour per entry, in entry order, so that slice and legend line match by index.
        colours << colour;
        const QString text = entry.name + QStringLiteral(": ") + QString::number(entry.value);
        m_legend << text;
        legend->addWidget(pieLegendLine(colour, text, this));
    }
    // The stretch takes the spare height, keeping the legend lines together at the top.
    legend->addStretch(1);

    auto *boundary = new QWidget(this);
    // The key names this wrapper, not the view, so finding it by name gives the pie without title
    // and legend.
    boundary->setObjectName(chartKey);
    auto *boundaryLayout = new QHBoxLayout(boundary);
    boundaryLayout->setContentsMargins(0, 0, 0, 0);
    m_view = chartCards().categoryPie(entries, colours, total, boundary);
    boundaryLayout->addWidget(m_view, 0, Qt::AlignCenter);

    row->addWidget(boundary, 2);
    row->addLayout(legend, 1);
}

QWidget *CategoryPieCard::chartBoundary() const
{
    // The layout made the wrapper the view's parent, so moving the view elsewhere would change
    // what this returns.
    return m_view->parentWidget();
}

QStringList CategoryPieCard::sliceLabels() const
{
    return chartCards().sliceLabels(m_view);
}

QList<QColor> CategoryPieCard::sliceColours() const
{
    return chartCards().sliceColours(m_view);
}

QStringList CategoryPieCard::legendTexts() const
{
    return m_legend;
}

QImage CategoryPieCard::renderChart(qreal scale) const
{
    return chartCards().renderChart(m_view, scale);
}

} // namespace vx::ui
