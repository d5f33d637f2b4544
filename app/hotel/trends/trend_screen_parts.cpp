#include "hotel/trends/trend_screen_parts.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QEasingCurve>
#include <QFont>
#include <QFrame>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSet>
#include <QStackedWidget>
#include <QHeaderView>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QFontMetricsF>
#include <QHash>
#include <algorithm>
#include <vector>
#include <QToolButton>
#include <QVBoxLayout>

#include "hotel/trends/trend_views.h"
#include "ui/busy_ring.h"
#include "ui/page_header.h"
#include "ui/plain_label.h"

namespace vx::hotel::trends {

namespace {

// `text`, made distinct from those in `used` by zero-width spaces, and
// added to them: blank and repeated axis labels still need their own names.
QString distinctCategory(const QString &text, QSet<QString> &used)
{
    QString out = text;
    while (used.contains(out))
        out += QChar(0x200B);
    used.insert(out);
    return out;
}

} // namespace

QLabel *screenLabel(
    const QString &text, int px, bool bold, QWidget *parent, const QColor &colour)
{
    QLabel *l = vx::ui::plainLabel(text, parent);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setBold(bold);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    return l;
}

QFrame *namedCard(QVBoxLayout **body, QWidget *parent, const QString &name)
{
    auto *card = new QFrame(parent);
    card->setObjectName(name);
    card->setStyleSheet(
        QStringLiteral("#%1 { background: white; border-radius: 8px; border: 1px solid #E0E0E0; }")
            .arg(name));
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(8);
    *body = col;
    return card;
}

QLabel *screenEmptyText(const QString &text, const QString &name, QWidget *parent)
{
    auto *l = screenLabel(text, 14, false, parent, QColor(0x75, 0x75, 0x75));
    l->setObjectName(name);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    l->setMinimumHeight(60);
    return l;
}

QWidget *iconSummaryLine(const QString &icon, const QColor &colour, const QString &label,
    const QString &value, const QString &name, QWidget *parent)
{
    auto *w = new QWidget(parent);
    w->setObjectName(name);
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 4, 0, 4);
    auto *i = screenLabel(icon, 20, true, w, colour);
    i->setFixedWidth(28);
    row->addWidget(i);
    row->addWidget(screenLabel(label, 15, false, w), 1);
    auto *v = screenLabel(value, 15, true, w);
    v->setObjectName(QStringLiteral("summaryValue"));
    row->addWidget(v);
    return w;
}

QStackedWidget *busyScrollStack(
    QWidget *parent, const QString &busyName, const QString &scrollName, QScrollArea **scroll)
{
    auto *stack = new QStackedWidget(parent);
    auto *busy = new QWidget(stack);
    busy->setObjectName(busyName);
    auto *bl = new QVBoxLayout(busy);
    bl->addStretch();
    bl->addWidget(new vx::ui::BusyRing(36, busy), 0, Qt::AlignCenter);
    bl->addStretch();
    stack->addWidget(busy);
    auto *area = new QScrollArea(stack);
    area->setObjectName(scrollName);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    stack->addWidget(area);
    if (scroll)
        *scroll = area;
    return stack;
}

void showBusyOrContent(QToolButton *refresh, QStackedWidget *stack, bool loading,
    const std::function<void()> &build)
{
    refresh->setEnabled(!loading);
    if (loading) {
        stack->setCurrentIndex(0);
    } else {
        build();
        stack->setCurrentIndex(1);
    }
}

QVBoxLayout *renewContent(QScrollArea *scroll, QWidget *&content, const QString &name, int spacing)
{
    if (QWidget *old = scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    content = new QWidget;
    content->setObjectName(name);
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(12, 12, 12, 12);
    col->setSpacing(spacing);
    return col;
}

QToolButton *addRefreshAction(vx::ui::PageHeader *header)
{
    QToolButton *refresh
        = header->addAction(trendIcon(QStringLiteral("refresh"), Qt::white), QStringLiteral("Làm mới"));
    refresh->setObjectName(QStringLiteral("refreshButton"));
    return refresh;
}

QChart *bareTrendChart()
{
    auto *chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    if (trendChartAnimations()) {
        chart->setAnimationOptions(QChart::SeriesAnimations);
        chart->setAnimationDuration(150);
        chart->setAnimationEasingCurve(QEasingCurve(QEasingCurve::Linear));
    }
    return chart;
}

QChartView *singleBarChart(const SingleBarChart &look, const QList<double> &values, double maxY,
    const QStringList &bottomLabels, const QList<std::pair<double, QString>> &leftLabels,
    QWidget *parent)
{
    QChart *chart = bareTrendChart();
    auto *set = new QBarSet(look.setName);
    set->setColor(look.colour);
    set->setBorderColor(look.colour);
    for (double v : values)
        set->append(v);
    auto *series = new QBarSeries(chart);
    series->setBarWidth(look.barWidth);
    series->append(set);
    chart->addSeries(series);

    QSet<QString> used;
    auto *x = new QBarCategoryAxis(chart);
    QStringList labels;
    for (const QString &l : bottomLabels)
        labels << distinctCategory(chartLabelText(l), used);
    x->append(labels);
    x->setGridLineVisible(false);
    QFont small = x->labelsFont();
    small.setPixelSize(10);
    x->setLabelsFont(small);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);

    const double top = maxY > 0 ? maxY : 1;
    auto *y = new QCategoryAxis(chart);
    y->setMin(0);
    y->setMax(top);
    y->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    used.clear();
    for (const auto &[value, text] : leftLabels)
        y->append(distinctCategory(text, used), value);
    y->setLabelsFont(small);
    y->setGridLineColor(QColor(0xE0, 0xE0, 0xE0));
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);

    auto *view = new QChartView(chart, parent);
    view->setBackgroundBrush(Qt::white);
    view->setObjectName(look.objectName);
    view->setRenderHint(QPainter::Antialiasing);
    view->setFixedHeight(look.height);
    return view;
}

QTableWidget *figureTable(
    int rows, const QStringList &headers, const QString &name, int headerPx, QWidget *parent)
{
    auto *t = new QTableWidget(rows, int(headers.size()), parent);
    t->setObjectName(name);
    t->setHorizontalHeaderLabels(headers);
    t->verticalHeader()->hide();
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionMode(QAbstractItemView::NoSelection);
    t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QFont hf = t->horizontalHeader()->font();
    hf.setBold(true);
    hf.setPixelSize(headerPx);
    t->horizontalHeader()->setFont(hf);
    return t;
}

namespace {

// The advance of each character in one font, asked once: summed over a text
// they rank texts by width at a fraction of laying each one out.
class TrendAdvances {
public:
    explicit TrendAdvances(const QFont &font)
        : m_metrics(font)
        , m_low(0x2000, -1.0)
        , m_pair(m_metrics.height())
    {
    }
    qreal estimate(QStringView text)
    {
        qreal w = 0;
        for (QChar c : text) {
            const char16_t u = c.unicode();
            if (c.isHighSurrogate()) {
                w += m_pair; // an emoji or a rare sign: about a square
                continue;
            }
            if (c.isLowSurrogate())
                continue;
            if (u < m_low.size()) {
                qreal &a = m_low[u];
                if (a < 0)
                    a = single(c);
                w += a;
                continue;
            }
            auto it = m_high.find(u);
            if (it == m_high.end())
                it = m_high.insert(u, single(c));
            w += *it;
        }
        return w;
    }

private:
    qreal single(QChar c) const
    {
        // Combining marks sit on the letter before them.
        return c.isMark() ? 0.0 : m_metrics.horizontalAdvance(c);
    }
    QFontMetricsF m_metrics;
    std::vector<qreal> m_low; // Latin, Vietnamese and the common signs
    QHash<char16_t, qreal> m_high;
    qreal m_pair;
};

bool trendBreaksLine(QStringView text)
{
    for (QChar c : text)
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return true;
    return false;
}

} // namespace

void fitTableToTexts(QTableView *table, bool fitRows, const QHash<int, int> &widest)
{
    // Candidates per column measured exactly: the estimate leaves out
    // kerning and shaping, a few pixels at most, so the widest text is
    // among the few that come out widest.
    constexpr int Candidates = 6;
    constexpr int SampleRows = 8;
    QAbstractItemModel *model = table->model();
    if (!model)
        return;
    table->ensurePolished();
    QHeaderView *header = table->horizontalHeader();
    header->ensurePolished();
    const QModelIndex root = table->rootIndex();
    const int rows = model->rowCount(root);
    const int columns = model->columnCount(root);
    std::vector<char> breaks(size_t(std::max(rows, 0)), 0);
    std::vector<int> sample;
    for (int r = 0; r < std::min(rows, SampleRows); ++r)
        sample.push_back(r);
    for (int r = std::max(SampleRows, rows - SampleRows); r < rows; ++r)
        sample.push_back(r);

    for (int c = 0; c < columns; ++c) {
        if (table->isColumnHidden(c))
            continue;
        QFont font = table->font();
        if (rows > 0) {
            const QVariant own = model->index(0, c, root).data(Qt::FontRole);
            if (own.isValid())
                font = own.value<QFont>().resolve(font);
        }
        TrendAdvances advances(font);
        const auto cap = widest.constFind(c);
        const bool capped = cap != widest.constEnd();
        std::vector<qreal> estimates(capped ? size_t(rows) : 0);
        std::vector<std::pair<qreal, int>> candidates; // a min-heap of the widest estimates
        for (int r = 0; r < rows; ++r) {
            const QString text = model->index(r, c, root).data(Qt::DisplayRole).toString();
            if (trendBreaksLine(text))
                breaks[size_t(r)] = 1;
            const std::pair<qreal, int> entry { advances.estimate(text), r };
            if (capped)
                estimates[size_t(r)] = entry.first;
            if (candidates.size() < size_t(Candidates)) {
                candidates.push_back(entry);
                std::push_heap(candidates.begin(), candidates.end(), std::greater<>());
            } else if (entry.first > candidates.front().first) {
                std::pop_heap(candidates.begin(), candidates.end(), std::greater<>());
                candidates.back() = entry;
                std::push_heap(candidates.begin(), candidates.end(), std::greater<>());
            }
        }
        int content = 0;
        qreal margins = 0; // a cell's width beyond its text's
        for (const auto &[estimate, r] : candidates) {
            const int w = table->sizeHintForIndex(model->index(r, c, root)).width();
            if (w > content) {
                content = w;
                margins = w - estimate;
            }
            sample.push_back(r);
        }
        if (table->showGrid())
            content += 1;
        const int title = header->isHidden() ? 0 : header->sectionSizeHint(c);
        int width = std::max(content, title);
        if (capped && width > *cap) {
            width = *cap;
            // Measured one by one unless narrower than the estimate's error
            // (kerning, shaping: a few pixels, growing with the length) can
            // hide: such a text may wrap.
            if (table->wordWrap())
                for (int r = 0; r < rows; ++r)
                    if (estimates[size_t(r)] * 1.05 + margins + 8 > width)
                        breaks[size_t(r)] = 1;
        }
        header->resizeSection(c, width);
    }
    if (rows == 0 || !fitRows)
        return;

    // One line to a row: every row as tall as the tallest of the sample. As
    // in resizeRowsToContents, a row is never lower than its header section
    // would ask, shown or not.
    std::sort(sample.begin(), sample.end());
    sample.erase(std::unique(sample.begin(), sample.end()), sample.end());
    const QAbstractItemView *view = table; // QTableView's own measure, public through its base
    QHeaderView *side = table->verticalHeader();
    const auto rowHeight = [&](int r) { return std::max(view->sizeHintForRow(r), side->sectionSizeHint(r)); };
    int height = 0;
    for (int r : sample)
        if (!breaks[size_t(r)])
            height = std::max(height, rowHeight(r));
    if (height > 0) {
        if (side->minimumSectionSize() > height)
            side->setMinimumSectionSize(height);
        side->setDefaultSectionSize(height);
    }
    for (int r = 0; r < rows; ++r)
        if (breaks[size_t(r)] || height == 0)
            side->resizeSection(r, rowHeight(r));
}

QTableWidgetItem *greyCell(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    QFont f = item->font();
    f.setPixelSize(12);
    item->setFont(f);
    item->setForeground(QColor(0x42, 0x42, 0x42));
    return item;
}

QString chartLabelText(const QString &text)
{
    return text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

} // namespace vx::hotel::trends
