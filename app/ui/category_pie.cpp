#include "ui/category_pie.h"

#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QVBoxLayout>

#include "ui/elided_label.h"

namespace vx::ui {
namespace {

constexpr int PieRadius = 100;
constexpr int PieViewSide = 2 * PieRadius + 16;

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

    m_series = new QPieSeries;
    m_series->setPieSize(1.0);
    QFont sliceFont;
    sliceFont.setPixelSize(11);
    sliceFont.setBold(true);
    auto *legend = new QVBoxLayout;
    legend->setSpacing(4);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const vx::CategoryEntry &entry = entries.at(i);
        const QColor colour = palette.isEmpty() ? QColor(Qt::gray) : palette.at(i % palette.size());
        auto *slice = m_series->append(
            vx::ReportFigures::percentText(entry.value, total), qreal(entry.value));
        slice->setColor(colour);
        slice->setBorderColor(Qt::white);
        slice->setLabelColor(Qt::white);
        slice->setLabelFont(sliceFont);
        slice->setLabelPosition(QPieSlice::LabelInsideHorizontal);
        slice->setLabelVisible(true);
        const QString text = entry.name + QStringLiteral(": ") + QString::number(entry.value);
        m_legend << text;
        legend->addWidget(pieLegendLine(colour, text, this));
    }
    legend->addStretch(1);

    auto *chart = new QChart;
    chart->addSeries(m_series);
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setAnimationOptions(QChart::NoAnimation);

    auto *boundary = new QWidget(this);
    boundary->setObjectName(chartKey);
    auto *boundaryLayout = new QHBoxLayout(boundary);
    boundaryLayout->setContentsMargins(0, 0, 0, 0);
    m_view = new QChartView(chart, boundary);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setStyleSheet(QStringLiteral("background: transparent;"));
    m_view->setFixedSize(PieViewSide, PieViewSide);
    // Pie size is relative to the plot area: this gives a 100-px radius.
    m_series->setPieSize(qreal(2 * PieRadius) / PieViewSide);
    boundaryLayout->addWidget(m_view, 0, Qt::AlignCenter);

    row->addWidget(boundary, 2);
    row->addLayout(legend, 1);
}

QWidget *CategoryPieCard::chartBoundary() const
{
    return m_view->parentWidget();
}

QStringList CategoryPieCard::sliceLabels() const
{
    QStringList out;
    for (QPieSlice *slice : m_series->slices())
        out << slice->label();
    return out;
}

QList<QColor> CategoryPieCard::sliceColours() const
{
    QList<QColor> out;
    for (QPieSlice *slice : m_series->slices())
        out << slice->color();
    return out;
}

QStringList CategoryPieCard::legendTexts() const
{
    return m_legend;
}

QImage CategoryPieCard::renderChart(qreal scale) const
{
    const QSize size = m_view->size();
    QImage image((QSizeF(size) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The scene is vector: drawn at the scale, not enlarged from pixels.
    QChart *chart = m_view->chart();
    if (chart->size() != QSizeF(size))
        chart->resize(QSizeF(size));
    m_view->scene()->render(
        &painter, QRectF(QPointF(0, 0), QSizeF(image.size())), QRectF(chart->pos(), chart->size()));
    return image;
}

} // namespace vx::ui
