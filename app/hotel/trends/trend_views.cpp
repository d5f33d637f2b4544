#include "hotel/trends/trend_views.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QEasingCurve>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <atomic>
#include <cmath>

#include "ui/chart_models.h"
#include "ui/chart_views.h"
#include "ui/tinted_icon.h"
#include "ui/plain_label.h"

namespace vx::hotel::trends {

namespace {

std::atomic<bool> g_trendChartAnimations { true };

QColor viewTint(QColor c, qreal alpha)
{
    c.setAlphaF(alpha);
    return c;
}

QLabel *viewLabel(const QString &text, int px, bool bold, const QColor &colour, QWidget *parent)
{
    QLabel *l = vx::ui::plainLabel(text, parent);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setBold(bold);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
    return l;
}

const QColor ViewGrey { 0x75, 0x75, 0x75 };

} // namespace

void setTrendChartAnimations(bool on)
{
    g_trendChartAnimations = on;
}

bool trendChartAnimations()
{
    return g_trendChartAnimations;
}

QIcon trendIcon(const QString &name, const QColor &colour, int size)
{
    return ui::tintedIcon(QStringLiteral(":/assets/trends_icons/") + name + QStringLiteral(".svg"),
        colour, QSize(size, size));
}

qreal trendLabelStep(qreal yMin, qreal yMax)
{
    return ui::niceChartStep((yMax - yMin) / 5);
}

QList<TrendTipLine> trendTipLines(const TrendChartModel &model, qreal x)
{
    QList<TrendTipLine> out;
    if (!std::isfinite(x))
        return out;
    const qint64 position = qRound64(x);
    for (qsizetype i = 0; i < model.series.size() && i < model.tips.size(); ++i) {
        const QList<QPointF> &points = model.series[i].points;
        for (qsizetype k = 0; k < points.size() && k < model.tips[i].size(); ++k)
            if (qRound64(points[k].x()) == position) {
                out.append({ model.tips[i][k], model.series[i].colour });
                break;
            }
    }
    return out;
}

TrendChartView::TrendChartView(const TrendChartModel &model, Look look, QWidget *parent)
    : QChartView(parent)
    , m_model(model)
{
    auto *chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    if (g_trendChartAnimations) {
        chart->setAnimationOptions(QChart::SeriesAnimations);
        chart->setAnimationDuration(150);
        chart->setAnimationEasingCurve(QEasingCurve(QEasingCurve::Linear));
    }

    auto *axisY = new QValueAxis(chart);
    axisY->setRange(model.yMin, model.yMax);
    chart->addAxis(axisY, Qt::AlignLeft);
    QAbstractAxis *axisX = nullptr;
    if (look.axes && !model.bottomLabels.isEmpty()) {
        auto *cat = new QCategoryAxis(chart);
        cat->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        cat->setMin(model.xMin);
        cat->setMax(model.xMax);
        for (auto it = model.bottomLabels.cbegin(); it != model.bottomLabels.cend(); ++it) {
            const TrendAxisLabel &l = it.value();
            // Rich text: each label keeps its own colour and weight.
            cat->append(QStringLiteral("<span style=\"color:%1;%2\">%3</span>")
                            .arg(l.colour.name(),
                                l.bold ? QStringLiteral("font-weight:bold;") : QString(),
                                l.text.toHtmlEscaped()),
                it.key());
        }
        axisX = cat;
    } else {
        auto *val = new QValueAxis(chart);
        val->setRange(model.xMin, model.xMax);
        axisX = val;
    }
    chart->addAxis(axisX, Qt::AlignBottom);
    const QColor gridGrey(0xE0, 0xE0, 0xE0);
    if (look.axes) {
        m_valueAxis = axisY;
        // A label on every grid line crowds into "…" once the top passes a
        // few hundred, and costs a label per line: the labels keep their
        // own spacing and the grid lives on an unlabelled axis.
        axisY->setTickType(QValueAxis::TicksDynamic);
        axisY->setTickAnchor(0);
        axisY->setTickInterval(trendLabelStep(model.yMin, model.yMax));
        axisY->setGridLineVisible(false);
        QString suffix = model.leftSuffix;
        axisY->setLabelFormat(QStringLiteral("%d") + suffix.replace(u'%', QStringLiteral("%%")));
        axisY->setLabelsColor(ViewGrey);
        if (model.yGrid > 0) {
            m_gridAxis = new QValueAxis(chart);
            m_gridAxis->setRange(model.yMin, model.yMax);
            m_gridAxis->setTickType(QValueAxis::TicksDynamic);
            m_gridAxis->setTickAnchor(0);
            m_gridAxis->setTickInterval(
                ui::boundedGridStep(model.yMax - model.yMin, model.yGrid));
            m_gridAxis->setLabelsVisible(false);
            m_gridAxis->setLineVisible(false);
            m_gridAxis->setGridLineColor(gridGrey);
            chart->addAxis(m_gridAxis, Qt::AlignRight);
        }
        axisX->setGridLineColor(gridGrey);
        chart->setPlotAreaBackgroundVisible(true);
        chart->setPlotAreaBackgroundPen(QPen(QColor(0xBD, 0xBD, 0xBD)));
    } else {
        for (QAbstractAxis *a : { static_cast<QAbstractAxis *>(axisY), axisX }) {
            a->setVisible(false);
            a->setGridLineVisible(false);
        }
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // The filled areas go first, under every line.
    for (const TrendSeriesModel &s : model.series) {
        if (s.fillOpacity <= 0 || s.points.isEmpty())
            continue;
        auto *upper = new QLineSeries(chart);
        upper->replace(s.points);
        auto *lower = new QLineSeries(chart);
        lower->append(s.points.first().x(), model.yMin);
        lower->append(s.points.last().x(), model.yMin);
        auto *area = new QAreaSeries(upper, lower);
        area->setPen(Qt::NoPen);
        area->setBrush(viewTint(s.colour, s.fillOpacity));
        chart->addSeries(area);
        area->attachAxis(axisX);
        area->attachAxis(axisY);
    }
    for (const TrendSeriesModel &s : model.series) {
        auto *line = new QLineSeries(chart);
        line->setName(s.name);
        QPen pen(viewTint(s.colour, s.opacity));
        pen.setWidthF(s.width);
        if (s.dashed) {
            pen.setStyle(Qt::CustomDashLine);
            pen.setDashPattern({ 5.0 / s.width, 5.0 / s.width });
        }
        line->setPen(pen);
        if (s.dots) {
            line->setPointsVisible(true);
            line->setMarkerSize(8);
        }
        line->replace(s.points);
        chart->addSeries(line);
        line->attachAxis(axisX);
        line->attachAxis(axisY);
    }
    if (look.tooltips && !model.tips.isEmpty()) {
        m_tip = new QLabel(this);
        m_tip->setObjectName(QStringLiteral("chartTip"));
        m_tip->setTextFormat(Qt::RichText);
        m_tip->setStyleSheet(QStringLiteral(
            "#chartTip { background: white; border: 1px solid #E0E0E0; border-radius: 6px; "
            "padding: 6px 8px; }"));
        m_tip->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_tip->hide();
        setMouseTracking(true);
        viewport()->setMouseTracking(true);
    }
    setChart(chart);
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
    setStyleSheet(QStringLiteral("background: transparent"));
}

void TrendChartView::touchAt(QPointF at)
{
    if (!m_tip)
        return;
    QChart *c = chart();
    const QPointF inChart = c->mapFromScene(mapToScene(at.toPoint()));
    QList<TrendTipLine> lines;
    if (c->plotArea().contains(inChart) && !c->series().isEmpty())
        lines = trendTipLines(m_model, c->mapToValue(inChart).x());
    if (lines.isEmpty()) {
        m_tip->hide();
        return;
    }
    QStringList html;
    for (const TrendTipLine &l : lines)
        html << QStringLiteral("<b style=\"color:%1\">%2</b>")
                    .arg(l.colour.name(), l.text.toHtmlEscaped());
    m_tip->setText(html.join(QStringLiteral("<br>")));
    m_tip->adjustSize();
    // Above and beside the touch, kept inside the view.
    QPoint place = at.toPoint() + QPoint(12, -m_tip->height() - 8);
    place.setX(std::clamp(place.x(), 0, std::max(0, width() - m_tip->width())));
    place.setY(std::clamp(place.y(), 0, std::max(0, height() - m_tip->height())));
    m_tip->move(place);
    m_tip->show();
    m_tip->raise();
}

void TrendChartView::mouseMoveEvent(QMouseEvent *event)
{
    QChartView::mouseMoveEvent(event);
    touchAt(event->position());
}

void TrendChartView::mousePressEvent(QMouseEvent *event)
{
    QChartView::mousePressEvent(event);
    touchAt(event->position());
}

void TrendChartView::leaveEvent(QEvent *event)
{
    QChartView::leaveEvent(event);
    if (m_tip)
        m_tip->hide();
}

TrendProductCard::TrendProductCard(
    const ProductTrendResult &record, bool overall, bool intervals, QWidget *parent)
    : QFrame(parent)
    , m_record(record)
{
    setObjectName(QStringLiteral("trendCard"));
    setStyleSheet(QStringLiteral(
        "#trendCard { background: white; border-radius: 12px; border: 1px solid #EEEEEE; }"));
    setCursor(Qt::PointingHandCursor);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(12);

    auto *head = new QHBoxLayout;
    auto *iconBox = new QLabel(this);
    iconBox->setFixedSize(40, 40);
    iconBox->setAlignment(Qt::AlignCenter);
    iconBox->setPixmap(trendIcon(QStringLiteral("trending_up"), TrendOrange, 24).pixmap(24, 24));
    iconBox->setStyleSheet(QStringLiteral("background: rgba(255,152,0,26); border-radius: 8px;"));
    head->addWidget(iconBox, 0, Qt::AlignTop);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    auto *name = viewLabel(
        record.productName.value_or(QStringLiteral("Sản phẩm")), 16, true, Qt::black, this);
    name->setObjectName(QStringLiteral("productName"));
    name->setWordWrap(true);
    names->addWidget(name);
    auto *category = viewLabel(
        QStringLiteral("Danh mục: ") + record.category.value_or(QStringLiteral("Không phân loại")),
        13, false, ViewGrey, this);
    category->setObjectName(QStringLiteral("categoryLine"));
    names->addWidget(category);
    if (overall) {
        auto *brand = viewLabel(QStringLiteral("Thương hiệu: ")
                + record.brand.value_or(QStringLiteral("Không xác định")),
            13, false, ViewGrey, this);
        brand->setObjectName(QStringLiteral("brandLine"));
        names->addWidget(brand);
    }
    head->addLayout(names, 1);
    const TrendChip chip = trendChip(record.trendScore);
    auto *chipLabel = viewLabel(chip.label, 12, true, chip.colour, this);
    chipLabel->setObjectName(QStringLiteral("trendChip"));
    chipLabel->setProperty("chipColour", chip.colour);
    chipLabel->setStyleSheet(
        QStringLiteral("background: rgba(%1,%2,%3,26); color: %4; border-radius: 12px; "
                       "padding: 4px 10px;")
            .arg(chip.colour.red())
            .arg(chip.colour.green())
            .arg(chip.colour.blue())
            .arg(chip.colour.name()));
    head->addWidget(chipLabel, 0, Qt::AlignTop);
    col->addLayout(head);

    m_chart = new TrendChartView(miniChartModel(record, intervals), {}, this);
    m_chart->setObjectName(QStringLiteral("miniChart"));
    m_chart->setFixedHeight(100);
    col->addWidget(m_chart);

    auto *stats = new QHBoxLayout;
    stats->addWidget(statisticItem(QStringLiteral("Lượng bán TB"), quantityText(record.avgQuantity),
                         TrendBlue, this),
        1);
    stats->addWidget(statisticItem(QStringLiteral("Dự đoán"), quantityText(record.forecastQuantity),
                         TrendOrange, this),
        1);
    stats->addWidget(statisticItem(QStringLiteral("Tồn kho"), quantityText(record.currentStock),
                         QColor(0x4C, 0xAF, 0x50), this),
        1);
    col->addLayout(stats);

    auto *box = new QFrame(this);
    box->setObjectName(QStringLiteral("recommendationBox"));
    box->setStyleSheet(
        QStringLiteral("#recommendationBox { background: #F5F5F5; border-radius: 8px; }"));
    auto *bc = new QVBoxLayout(box);
    bc->setContentsMargins(12, 10, 12, 10);
    bc->addWidget(viewLabel(QStringLiteral("Khuyến nghị:"), 14, true, Qt::black, box));
    auto *rec = viewLabel(record.recommendation.value_or(QStringLiteral("Không có khuyến nghị")),
        13, false, QColor(0x42, 0x42, 0x42), box);
    rec->setObjectName(QStringLiteral("recommendation"));
    rec->setWordWrap(true);
    bc->addWidget(rec);
    col->addWidget(box);
}

void TrendProductCard::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped(m_record);
}

QLabel *trendTextLabel(
    const QString &text, int px, bool bold, const QColor &colour, QWidget *parent)
{
    return viewLabel(text, px, bold, colour, parent);
}

QWidget *statisticItem(
    const QString &label, const QString &value, const QColor &colour, QWidget *parent)
{
    auto *w = new QWidget(parent);
    w->setObjectName(QStringLiteral("statisticItem"));
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    auto *l = viewLabel(label, 12, false, ViewGrey, w);
    l->setAlignment(Qt::AlignCenter);
    auto *v = viewLabel(value, 16, true, colour, w);
    v->setObjectName(QStringLiteral("statisticValue"));
    v->setAlignment(Qt::AlignCenter);
    col->addWidget(l);
    col->addWidget(v);
    return w;
}

QWidget *metricItem(const QString &label, const QString &value, const QString &icon,
    const QColor &colour, QWidget *parent)
{
    auto *w = new QWidget(parent);
    w->setObjectName(QStringLiteral("metricItem"));
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    auto *circle = new QLabel(w);
    circle->setFixedSize(48, 48);
    circle->setAlignment(Qt::AlignCenter);
    circle->setPixmap(trendIcon(icon, colour, 24).pixmap(24, 24));
    circle->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,26); border-radius: 24px;")
                              .arg(colour.red())
                              .arg(colour.green())
                              .arg(colour.blue()));
    col->addWidget(circle, 0, Qt::AlignHCenter);
    auto *v = viewLabel(value, 16, true, colour, w);
    v->setAlignment(Qt::AlignCenter);
    col->addWidget(v);
    auto *l = viewLabel(label, 12, false, ViewGrey, w);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    col->addWidget(l);
    return w;
}

QWidget *recommendationItem(const QString &text, const QColor &colour, QWidget *parent)
{
    auto *w = new QWidget(parent);
    w->setObjectName(QStringLiteral("recommendationItem"));
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 4, 0, 4);
    auto *dot = new QLabel(w);
    dot->setFixedSize(10, 10);
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 5px;").arg(colour.name()));
    row->addWidget(dot, 0, Qt::AlignTop);
    auto *l = viewLabel(text, 14, false, QColor(0x42, 0x42, 0x42), w);
    l->setWordWrap(true);
    row->addWidget(l, 1);
    return w;
}

namespace {

QFrame *futureSectionCard(const QString &heading, QVBoxLayout **body, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("futureCard"));
    card->setStyleSheet(QStringLiteral(
        "#futureCard { background: white; border-radius: 12px; border: 1px solid #EEEEEE; }"));
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(10);
    col->addWidget(viewLabel(heading, 16, true, Qt::black, card));
    *body = col;
    return card;
}

} // namespace

QWidget *buildFutureForecastView(TrendRandom &random, const QDate &today, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("futureForecastView"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(16);

    auto *intro = viewLabel(
        QStringLiteral("Dự báo tương lai hiển thị xu hướng tiêu thụ dự kiến trong 12 tháng tới. "
                       "Khoảng tin cậy cho biết mức độ chắc chắn của dự báo."),
        14, false, QColor(0x5D, 0x40, 0x37), content);
    intro->setWordWrap(true);
    intro->setStyleSheet(QStringLiteral("background: #FFF3E0; border-radius: 8px; padding: 12px;"));
    col->addWidget(intro);

    auto *chart = new TrendChartView(futureForecastModel(random, today), { true, true }, content);
    chart->setObjectName(QStringLiteral("futureChart"));
    chart->setFixedHeight(300);
    chart->setMouseTracking(true);
    col->addWidget(chart);

    auto *legend = new QHBoxLayout;
    legend->addStretch();
    legend->addWidget(ui::legendItem(TrendBlue, QStringLiteral("Dữ liệu lịch sử"), content));
    legend->addSpacing(16);
    legend->addWidget(ui::legendItem(TrendOrange, QStringLiteral("Dự báo"), content));
    legend->addSpacing(16);
    legend->addWidget(
        ui::legendItem(QColor(0xFF, 0xE0, 0xB3), QStringLiteral("Khoảng tin cậy"), content));
    legend->addStretch();
    col->addLayout(legend);

    QVBoxLayout *body = nullptr;
    col->addWidget(
        futureSectionCard(QStringLiteral("Tổng quan xu hướng tương lai"), &body, content));
    auto *summary = viewLabel(QStringLiteral("Dự báo cho thấy xu hướng tăng nhẹ trong 12 tháng tới "
                                             "với biến động theo mùa. Dựa trên phân "
                                             "tích dữ liệu lịch sử, các yếu tố thời vụ và phương "
                                             "pháp ARIMA, dự kiến doanh số sẽ tăng "
                                             "khoảng 15% so với cùng kỳ năm trước."),
        14, false, QColor(0x42, 0x42, 0x42), content);
    summary->setWordWrap(true);
    body->addWidget(summary);
    auto *metrics = new QHBoxLayout;
    metrics->addWidget(metricItem(QStringLiteral("Tăng trưởng dự kiến"), QStringLiteral("15%"),
                           QStringLiteral("trending_up"), QColor(0x4C, 0xAF, 0x50), content),
        1);
    metrics->addWidget(metricItem(QStringLiteral("Độ tin cậy"), QStringLiteral("78%"),
                           QStringLiteral("verified"), TrendBlue, content),
        1);
    metrics->addWidget(metricItem(QStringLiteral("Biến động"), QStringLiteral("Trung bình"),
                           QStringLiteral("swap_vert"), TrendOrange, content),
        1);
    body->addLayout(metrics);

    col->addWidget(futureSectionCard(QStringLiteral("Khuyến nghị chiến lược"), &body, content));
    body->addWidget(recommendationItem(
        QStringLiteral(
            "Tăng lượng hàng dự trữ vào tháng 5-6 để đáp ứng nhu cầu cao điểm tháng 7-8"),
        TrendOrange, content));
    body->addWidget(
        recommendationItem(QStringLiteral("Xem xét triển khai chương trình khuyến mãi trong các "
                                          "tháng có doanh số thấp (2-3 và 9-10)"),
            QColor(0x9C, 0x27, 0xB0), content));
    body->addWidget(recommendationItem(
        QStringLiteral("Điều chỉnh các thông số dự báo mỗi quý để đảm bảo độ chính xác"), TrendBlue,
        content));
    body->addWidget(recommendationItem(
        QStringLiteral("Chuẩn bị nguồn lực để đáp ứng mức tăng trưởng dự kiến 15%"),
        QColor(0x4C, 0xAF, 0x50), content));
    col->addStretch();
    scroll->setWidget(content);
    return scroll;
}

} // namespace vx::hotel::trends
