/*
 * Turns the results of the trend analysis into a dialog of five tabs. Plain functions first reduce
 * the seasonal, yearly and category data to sorted rows, and the rows to chart models, texts and
 * colours; the builders further down lay these out as a scrolling column of chart and cards.
 * Chart, legend and cards of a tab walk the same sorted list, so an index stands for the same year
 * or category in each. The correlation tab shows a fixed table instead of computed data, and the
 * forecast tab is built by the screen. The tabs built here are filled once, so an open dialog does
 * not follow later changes of the state.
 */
#include "hotel/trends/trend_deep_analysis.h"

#include <QFrame>
#include <QGraphicsLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/number_text.h"
#include "hotel/trends/hs_xuhuong.h"
#include "hotel/trends/trend_charts.h"
#include "hotel/trends/trend_dialog_parts.h"
#include "hotel/trends/trend_views.h"
#include "ui/barrier_dialog.h"
#include "ui/chart_cards.h"
#include "ui/elided_label.h"

namespace vx::hotel::trends {

namespace {

QString deepOneDecimal(double value)
{
    return numtext::fixedDecimalText(value, 1);
}

// The bottom labels of the month charts: "T1" … "T12".
void deepMonthLabels(TrendChartModel &m)
{
    // The key is the position on the x axis, so these labels fit only a chart whose x runs from 1
    // to 12, as both month charts do.
    for (int month = 1; month <= 12; ++month)
        m.bottomLabels.insert(month,
            { QStringLiteral("T") + QString::number(month), QColor(0x75, 0x75, 0x75), false });
}

} // namespace

// ---------------------------------------------------------------- season

QList<SeasonalRow> seasonalRows(const SeasonalData &data)
{
    // Only months found in the data get a row; a missing one is left out and not filled with 0.
    QList<SeasonalRow> rows;
    const QString prefix = QStringLiteral("month_");
    for (const auto &[key, values] : data) {
        if (!key.startsWith(prefix))
            continue;
        bool ok = false;
        // The rest of the key must be a whole number: "month_07" gives 7, while "month_x" gives 0
        // and is dropped by the range check, as is "month_13".
        int month = key.mid(prefix.size()).toInt(&ok);
        if (!ok)
            month = 0;
        if (month < 1 || month > 12)
            continue;
        double sum = 0;
        for (double v : values)
            sum += v;
        // A month without values averages to 0 instead of dividing by zero; 10, 20 and 30 give 20.
        rows.append({ QStringLiteral("Tháng ") + QString::number(month), month,
            values.isEmpty() ? 0.0 : sum / double(values.size()), values });
    }
    // Sorted by number and not by key text, so month 2 comes before month 10; the chart joins its
    // points in this order. If two keys name the same month, such as "month_1" and "month_01",
    // both rows stay, in the order of the data.
    std::stable_sort(rows.begin(), rows.end(),
        [](const SeasonalRow &a, const SeasonalRow &b) { return a.monthIndex < b.monthIndex; });
    return rows;
}

// One line through the averages. A month without a row has no point, so with only January and
// March the line runs straight from 1 to 3. Without rows there is no series, but axis and month
// labels are still set.
TrendChartModel seasonalChartModel(const QList<SeasonalRow> &rows)
{
    TrendChartModel m;
    m.xMin = 1;
    m.xMax = 12;
    m.yMin = 0;
    // Starting from 0 means that no rows, or only averages of 0, leave the axis ending at 1; a
    // highest average of 200 ends it at about 220.
    double top = 0;
    if (!rows.isEmpty()) {
        TrendSeriesModel s;
        s.name = QStringLiteral("average");
        s.colour = TrendOrange;
        s.width = 3;
        s.dots = true;
        s.fillOpacity = 0.2;
        for (const SeasonalRow &r : rows) {
            s.points.append(QPointF(r.monthIndex, r.avgSales));
            // An infinite average must not become the top of the axis, or the range could not be
            // drawn.
            if (std::isfinite(r.avgSales))
                top = std::max(top, r.avgSales);
        }
        m.series.append(s);
    }
    // A little room above the highest dot.
    m.yMax = top > 0 ? top * 1.1 : 1;
    m.xGrid = 1;
    m.yGrid = 10;
    deepMonthLabels(m);
    return m;
}

QString monthlyTrend(int month)
{
    static const char *const labels[] = { "Mua sắm sau Tết", "Giảm sau Tết", "Mua sắm đầu quý",
        "Mua sắm hàng hè", "Tăng nhẹ", "Mua sắm hè", "Cao điểm du lịch", "Chuẩn bị khai giảng",
        "Mua sắm đầu quý", "Chuẩn bị mùa lễ hội", "Mua sắm Black Friday", "Mua sắm cuối năm" };
    // The table starts at index 0, so month 1 reads entry 0; this check keeps the index within its
    // twelve entries.
    if (month < 1 || month > 12)
        return QStringLiteral("Không xác định");
    return QString::fromUtf8(labels[month - 1]);
}

// Months 1, 2, 7, 11 and 12 have fixed factors and leave `random` untouched. The other seven draw
// from it, so calling this twice for the same month can give two different lists.
QList<MonthFactor> monthlyInfluenceFactors(int month, TrendRandom &random)
{
    switch (month) {
    case 1:
        return { { QStringLiteral("Tết Nguyên Đán"), 15.5 },
            { QStringLiteral("Thời tiết lạnh"), -3.2 } };
    case 2:
        return { { QStringLiteral("Sau kỳ nghỉ Tết"), -5.7 } };
    case 7:
        return { { QStringLiteral("Cao điểm du lịch"), 8.4 },
            { QStringLiteral("Thời tiết nóng"), 4.2 } };
    case 11:
        return { { QStringLiteral("Black Friday"), 12.8 },
            { QStringLiteral("Chuẩn bị cuối năm"), 7.5 } };
    case 12:
        return { { QStringLiteral("Lễ hội cuối năm"), 10.2 }, { QStringLiteral("Tặng quà"), 9.7 } };
    case 3:
    case 4:
    case 5:
    case 6:
    case 8:
    case 9:
    case 10:
        // The coin decides whether there is a factor at all, the second draw how strong it is: a
        // uniform value of 0.8 gives 0.8 * 10 - 5 = 3, one of 0.2 gives -3. Without a factor the
        // empty list makes the card say that there is none.
        if (random.coin())
            return { { QStringLiteral("Yếu tố theo mùa"), random.uniform() * 10.0 - 5.0 } };
        return {};
    default:
        return {};
    }
}

QString monthFactorText(double impact)
{
    // Only the plus has to be added, as a negative number brings its own sign: 15.5 reads
    // "+15.5%", -3.2 reads "-3.2%" and 0 stays without a sign.
    return (impact > 0 ? QStringLiteral("+") : QString()) + deepOneDecimal(impact)
        + QLatin1Char('%');
}

// ---------------------------------------------------------------- years

bool hasYearComparison(const YearOverYearData &data)
{
    // Any one of the three is enough. With only `computed` set the year tab still opens, with no
    // lines in the chart and no cards.
    return data.computed || !data.yearMonthSales.isEmpty() || !data.yoyGrowth.isEmpty();
}

QList<YearRow> yearRows(const YearOverYearData &data)
{
    QList<YearRow> rows;
    // Rows come from yoyGrowth alone; a year found only in yearMonthSales gets neither a line nor
    // a card.
    for (const auto &[year, months] : data.yoyGrowth)
        rows.append({ year, months });
    // The years are compared as text, which equals the order by number as long as they have the
    // same count of digits.
    std::stable_sort(rows.begin(), rows.end(), [](const YearRow &a, const YearRow &b) {
        return QString::number(a.year) < QString::number(b.year);
    });
    return rows;
}

// The mean of the months that have an entry, not of all twelve: two entries of 6 and -2 give 2. A
// year without entries gives 0, which growthColour() shows in blue.
double yearAverageGrowth(const YearRow &row)
{
    if (row.monthData.isEmpty())
        return 0.0;
    double sum = 0;
    for (const auto &entry : row.monthData)
        sum += entry.second;
    return sum / double(row.monthData.size());
}

// The bounds belong to the milder side: exactly 10 is still light green and exactly -10 still
// orange. Blue is for 0 alone, and red starts below -10.
QColor growthColour(double growth)
{
    if (growth > 10)
        return TrendGreen;
    if (growth > 0)
        return TrendLightGreen;
    if (growth == 0)
        return TrendBlue;
    if (growth >= -10)
        return TrendOrange;
    return TrendRed;
}

// The colours repeat after five, so row 5 looks like row 0. The chart and its legend both call
// this with the row's index, which is what makes them agree; the index must not be negative.
QColor yearColour(qsizetype index)
{
    static const QColor colours[] = { TrendBlue, TrendRed, TrendGreen, TrendPurple, TrendOrange };
    return colours[index % 5];
}

TrendChartModel yearChartModel(const QList<YearRow> &rows)
{
    TrendChartModel m;
    m.xMin = 1;
    m.xMax = 12;
    // This range is fixed and does not follow the data, unlike the one in seasonalChartModel().
    m.yMin = -20;
    m.yMax = 20;
    m.xGrid = 1;
    m.yGrid = 5;
    m.leftSuffix = QStringLiteral("%");
    for (qsizetype i = 0; i < rows.size(); ++i) {
        TrendSeriesModel s;
        s.name = QString::number(rows[i].year);
        s.colour = yearColour(i);
        s.dots = true;
        // A month without an entry is plotted at 0, so each line has twelve points; the year's
        // card shows the same month as "-".
        for (int month = 1; month <= 12; ++month)
            s.points.append(QPointF(month, rows[i].monthData.value(QString::number(month), 0.0)));
        m.series.append(s);
    }
    deepMonthLabels(m);
    return m;
}

// ---------------------------------------------------------------- categories

QList<CategoryRow> categoryRows(const CategoryData &data)
{
    QList<CategoryRow> rows;
    for (const auto &[name, summary] : data)
        rows.append({ name, summary });
    // Largest quantity first, equal ones in the order of the data. categorySlices() and the legend
    // count on this order: both treat the first five rows as the main categories.
    std::stable_sort(rows.begin(), rows.end(), [](const CategoryRow &a, const CategoryRow &b) {
        return a.data.totalQuantity > b.data.totalQuantity;
    });
    return rows;
}

const QList<QColor> &categoryPalette()
{
    // Users of the palette take the index modulo 10, so a change in the number of colours must be
    // carried over to those places.
    static const QList<QColor> palette { TrendBlue, TrendRed, TrendGreen, TrendOrange, TrendPurple,
        TrendTeal, QColor(0xE9, 0x1E, 0x63), QColor(0xFF, 0xC1, 0x07), QColor(0x3F, 0x51, 0xB5),
        QColor(0xCD, 0xDC, 0x39) };
    return palette;
}

QList<CategorySlice> categorySlices(const QList<CategoryRow> &rows)
{
    double total = 0;
    for (const CategoryRow &r : rows)
        total += r.data.totalQuantity;
    // One slice per row, in the same order, so the legend can read slices[j] beside rows[j].
    QList<CategorySlice> slices;
    for (qsizetype j = 0; j < rows.size(); ++j) {
        const double q = rows[j].data.totalQuantity;
        // Nothing to share out when every category sold 0.
        const double share = total != 0 ? q / total : 0.0;
        CategorySlice s;
        s.category = rows[j].category;
        s.quantity = q;
        // For example 30 out of a total of 120 is a share of 0.25 and reads "25.0%".
        s.share = deepOneDecimal(share * 100) + QLatin1Char('%');
        // From the sixth row on, a share of up to 5 % is too narrow for a text and goes grey: 0.04
        // at index 6 does, 0.06 takes a palette colour. The first five keep their colours however
        // small they are, because the legend lists them.
        if (j >= 5 && share <= 0.05) {
            s.colour = TrendGrey;
            s.labelled = false;
        } else {
            s.colour = categoryPalette()[j % 10];
        }
        slices.append(s);
    }
    return slices;
}

// Only these two exact texts have a colour of their own; everything else, "Ổn định" and an empty
// text included, is orange.
QColor categoryTrendColour(const QString &trend)
{
    if (trend == QStringLiteral("Tăng"))
        return TrendGreen;
    if (trend == QStringLiteral("Giảm"))
        return TrendRed;
    return TrendOrange;
}

// The trend text picks the branch, and the growth only decides how strong the wording is within
// it. The bounds are exclusive, so a rise of exactly 5 or a fall of exactly -5 gets the mild
// sentence. With any other trend the growth is not looked at and the category is called steady.
QString categoryAnalysis(const QString &name, const CategorySummary &data)
{
    const QString c = QStringLiteral("Danh mục ") + name;
    const double g = data.avgMonthlyGrowth;
    if (data.trend == QStringLiteral("Tăng")) {
        if (g > 5)
            return c + QStringLiteral(" đang phát triển mạnh với tốc độ tăng trưởng ")
                + deepOneDecimal(g)
                + QStringLiteral(
                    "%. Cân nhắc tăng lượng đặt hàng và mở rộng danh mục sản phẩm này.");
        return c
            + QStringLiteral(" có xu hướng tăng nhẹ. Duy trì chiến lược hiện tại và theo dõi để "
                             "điều chỉnh kịp thời.");
    }
    if (data.trend == QStringLiteral("Giảm")) {
        if (g < -5)
            return c
                + QStringLiteral(" đang có xu hướng giảm đáng kể. Cân nhắc giảm lượng đặt hàng "
                                 "hoặc tìm cách thúc đẩy tiêu thụ.");
        return c
            + QStringLiteral(" có dấu hiệu giảm nhẹ. Theo dõi chặt chẽ trong những tháng tới.");
    }
    return c + QStringLiteral(" duy trì ổn định. Tiếp tục chiến lược hiện tại.");
}

// ---------------------------------------------------------------- correlation

const QList<CorrelationRow> &correlationRows()
{
    // These coefficients are constants and do not come from the sales data. The name is more than
    // a caption: correlationExplanation() looks its text up by it, so a name changed here must be
    // changed there as well. The icon is a name for trendIcon().
    static const QList<CorrelationRow> rows {
        { QStringLiteral("priceQuantity"), QStringLiteral("Giá sản phẩm & Lượng bán"), -0.75,
            QStringLiteral("money") },
        { QStringLiteral("holidaySales"), QStringLiteral("Ngày lễ & Doanh số"), 0.62,
            QStringLiteral("celebration") },
        { QStringLiteral("weatherSales"), QStringLiteral("Thời tiết & Doanh số"), 0.45,
            QStringLiteral("cloud") },
        { QStringLiteral("weekdaySales"), QStringLiteral("Ngày trong tuần & Doanh số"), -0.15,
            QStringLiteral("date_range") },
        { QStringLiteral("promotionSales"), QStringLiteral("Khuyến mại & Doanh số"), 0.85,
            QStringLiteral("offer") },
    };
    return rows;
}

QString correlationStrength(double value)
{
    const double a = std::abs(value);
    if (a > 0.7)
        return QStringLiteral("Rất mạnh");
    if (a > 0.5)
        return QStringLiteral("Mạnh");
    if (a > 0.3)
        return QStringLiteral("Trung bình");
    if (a > 0.1)
        return QStringLiteral("Yếu");
    return QStringLiteral("Không đáng kể");
}

QString correlationExplanation(const CorrelationRow &row)
{
    static const QHash<QString, QString> texts {
        { QStringLiteral("Giá sản phẩm & Lượng bán"),
            QStringLiteral("Khi giá tăng, lượng bán có xu hướng giảm, thể hiện mối quan hệ ngược "
                           "chiều mạnh.") },
        { QStringLiteral("Ngày lễ & Doanh số"),
            QStringLiteral("Các dịp lễ tết làm tăng doanh số bán hàng, thể hiện mối quan hệ thuận "
                           "chiều rõ rệt.") },
        { QStringLiteral("Thời tiết & Doanh số"),
            QStringLiteral("Thời tiết có ảnh hưởng đáng kể đến doanh số, tuy nhiên mức độ tác động "
                           "phụ thuộc vào loại sản phẩm.") },
        { QStringLiteral("Ngày trong tuần & Doanh số"),
            QStringLiteral("Ngày trong tuần có ảnh hưởng nhẹ đến doanh số, cuối tuần thường cao "
                           "hơn.") },
        { QStringLiteral("Khuyến mại & Doanh số"),
            QStringLiteral("Các chương trình khuyến mại có tác động mạnh đến việc tăng doanh số "
                           "bán hàng.") },
    };
    // A name that is not in the table gives an empty text.
    return texts.value(row.name);
}

// ---------------------------------------------------------------- views

namespace {

// A tab's scrolling column: the introduction first.
QWidget *deepTabColumn(
    const QString &objectName, const QString &intro, QVBoxLayout **col, QWidget *parent)
{
    // The scroll area is returned, and the column comes back through `col`. Callers reach the
    // content widget as the column's parentWidget() and use it as parent for what they add.
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(objectName);
    // The content follows the width of the view, so long texts can wrap to it.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    column->addWidget(introBox(intro, content));
    // QScrollArea wants the content to have its layout before it is handed over; widgets added to
    // the column afterwards still make it grow.
    scroll->setWidget(content);
    *col = column;
    return scroll;
}

QLabel *deepHeading(const QString &text, QWidget *parent)
{
    auto *l = trendTextLabel(text, 17, true, Qt::black, parent);
    l->setObjectName(QStringLiteral("cardsHeading"));
    return l;
}

QWidget *deepInsufficient(const QString &objectName, const QString &text, QWidget *parent)
{
    auto *l = trendTextLabel(text, 15, false, QColor(0x75, 0x75, 0x75), parent);
    l->setObjectName(objectName);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    return l;
}

// The look is given by position: axes on, tooltips off, and a right margin of 14.
QWidget *deepChart(const TrendChartModel &model, const QString &name, QWidget *parent)
{
    // Room for the last month's label.
    QWidget *chart = trendCharts().lineChart(model, { true, false, 14 }, parent);
    // lineChart() takes neither name nor height, so both are set on the widget it returns. This
    // also covers the text shown when the chart module cannot be opened.
    chart->setObjectName(name);
    chart->setFixedHeight(300);
    return chart;
}

QWidget *deepFactorLine(const MonthFactor &factor, QWidget *parent)
{
    // Only an impact above 0 is green, in step with the plus sign of monthFactorText(); 0 counts
    // as red.
    const QColor colour = factor.impact > 0 ? TrendGreen : TrendRed;
    auto *line = new QWidget(parent);
    line->setObjectName(QStringLiteral("monthFactor"));
    auto *h = new QHBoxLayout(line);
    h->setContentsMargins(0, 2, 0, 2);
    auto *bar = new QFrame(line);
    bar->setFixedSize(4, 18);
    bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(colour.name()));
    h->addWidget(bar);
    h->addWidget(trendTextLabel(factor.name, 14, false, QColor(0x42, 0x42, 0x42), line), 1);
    auto *impact = trendTextLabel(monthFactorText(factor.impact), 14, true, colour, line);
    impact->setObjectName(QStringLiteral("factorImpact"));
    // The colour is kept as a property too, so it can be read without taking the style apart.
    impact->setProperty("impactColour", colour);
    h->addWidget(impact);
    return line;
}

// Coefficients from −1 to 1 as bars, blue at or above 0 and red below, a
// grid every 0.25 and each row's icon under its bar.
class CorrelationBars final : public QWidget {
public:
    explicit CorrelationBars(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("correlationChart"));
        setFixedHeight(300);
        setMinimumWidth(240);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The margins hold what stands around the bars: 44 on the left for the scale, 10 at the
        // top and right, and 38 at the bottom for the icons. At the fixed height of 300 the plot
        // runs from y 10 to 262.
        const QRectF plot(44, 10, width() - 54, height() - 48);
        // Widget y grows downwards, hence 1 - v: 1 lands on the top edge and -1 on the bottom one.
        // With a plot 252 high, 1 is at y 10, 0 at 136 and -1 at 262.
        const auto yOf = [&plot](double v) { return plot.top() + (1.0 - v) / 2.0 * plot.height(); };
        QFont f = font();
        f.setPixelSize(11);
        p.setFont(f);
        for (int k = -4; k <= 4; ++k) {
            // Counting in whole quarters keeps the nine lines exact, with one of them right on 0;
            // adding up a fraction could drift.
            const double v = k * 0.25;
            const double y = yOf(v);
            p.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 1));
            p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
            p.setPen(QColor(0x75, 0x75, 0x75));
            p.drawText(QRectF(0, y - 8, plot.left() - 6, 16), Qt::AlignRight | Qt::AlignVCenter,
                numtext::fixedDecimalText(v, 1));
        }
        const QList<CorrelationRow> &rows = correlationRows();
        const double slot = plot.width() / double(rows.size());
        // Bars take 0.6 of their slot but at most 22. At the minimum width of 240 the plot is 186
        // wide and a slot 37.2, so the limit already holds there and a wider window only adds
        // space between the bars.
        const double barWidth = std::min(22.0, slot * 0.6);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const double cx = plot.left() + slot * (double(i) + 0.5);
            const double v = rows[i].value;
            // One end of each bar rests on the zero line: max() puts the upper end there for
            // negative values, min() the lower end for positive ones, so the height cannot turn
            // negative. The bar of -0.75 runs from y 136 down to 230.5.
            const double top = yOf(std::max(v, 0.0));
            const double bottom = yOf(std::min(v, 0.0));
            p.setPen(Qt::NoPen);
            p.setBrush(v >= 0 ? TrendBlue : TrendRed);
            p.drawRoundedRect(QRectF(cx - barWidth / 2, top, barWidth, bottom - top), 3, 3);
            const QPixmap icon = trendIcon(rows[i].icon, TrendGrey, 18).pixmap(18, 18);
            // Placed from the bottom of the plot and not of the bar, so the icons form one row; 9
            // is half the icon's width and centres it under its bar.
            p.drawPixmap(QPointF(cx - 9, plot.bottom() + 10), icon);
        }
    }
};

QWidget *deepSeasonCard(const SeasonalRow &row, TrendRandom &random, QWidget *parent)
{
    // trendCard() hands the card's layout back through this pointer. Its title is left empty
    // because the card builds a heading line of its own, with the average at the right.
    QVBoxLayout *body = nullptr;
    QFrame *card = trendCard(QString(), &body, parent);
    card->setProperty("month", row.monthIndex);
    auto *head = new QHBoxLayout;
    head->addWidget(trendTextLabel(row.month, 16, true, Qt::black, card), 1);
    auto *avg = trendTextLabel(
        QStringLiteral("Trung bình: ") + deepOneDecimal(row.avgSales), 14, true, TrendOrange, card);
    avg->setObjectName(QStringLiteral("monthAverage"));
    head->addWidget(avg);
    body->addLayout(head);
    body->addWidget(trendTextLabel(QStringLiteral("Xu hướng: ") + monthlyTrend(row.monthIndex), 14,
        false, QColor(0x42, 0x42, 0x42), card));
    body->addWidget(
        trendTextLabel(QStringLiteral("Các yếu tố ảnh hưởng:"), 14, true, Qt::black, card));
    // Asked for once and kept: a second call could draw other factors than the ones the check for
    // an empty list has seen.
    const QList<MonthFactor> factors = monthlyInfluenceFactors(row.monthIndex, random);
    if (factors.isEmpty())
        body->addWidget(trendTextLabel(QStringLiteral("Không có yếu tố ảnh hưởng đặc biệt"), 13,
            false, QColor(0x75, 0x75, 0x75), card));
    for (const MonthFactor &f : factors)
        body->addWidget(deepFactorLine(f, card));
    return card;
}

QWidget *deepYearCard(const YearRow &row, QWidget *parent)
{
    QVBoxLayout *body = nullptr;
    QFrame *card = trendCard(QString(), &body, parent);
    card->setProperty("year", row.year);
    auto *head = new QHBoxLayout;
    head->addWidget(trendTextLabel(QStringLiteral("Năm ") + QString::number(row.year), 16, true,
                        Qt::black, card),
        1);
    const double avg = yearAverageGrowth(row);
    // The colour is chosen from the average before rounding, so 10.04 reads "10.0%" but already
    // has the green of values above 10.
    QLabel *badge = tintChip(QStringLiteral("TT TB: ") + deepOneDecimal(avg) + QLatin1Char('%'),
        growthColour(avg), card);
    badge->setObjectName(QStringLiteral("yearAverage"));
    head->addWidget(badge);
    body->addLayout(head);
    auto *grid = new QGridLayout;
    grid->setSpacing(8);
    for (int month = 1; month <= 12; ++month) {
        auto *cell = new QFrame(card);
        cell->setObjectName(QStringLiteral("monthCell"));
        // The rule names the cell, so the labels inside it do not take over its background and
        // corners.
        cell->setStyleSheet(
            QStringLiteral("QFrame#monthCell { background: #F5F5F5; border-radius: 6px; }"));
        auto *c = new QVBoxLayout(cell);
        c->setContentsMargins(6, 6, 6, 6);
        c->setSpacing(2);
        auto *name = trendTextLabel(QStringLiteral("T") + QString::number(month), 12, false,
            QColor(0x75, 0x75, 0x75), cell);
        name->setAlignment(Qt::AlignCenter);
        c->addWidget(name);
        // find() gives a null pointer for a month without an entry. Such a month shows a grey "-",
        // which sets it apart from a growth of 0, shown as a blue percentage.
        const double *v = row.monthData.find(QString::number(month));
        const QColor colour = v ? growthColour(*v) : TrendGrey;
        auto *value
            = trendTextLabel(v ? deepOneDecimal(*v) + QLatin1Char('%') : QStringLiteral("-"), 13,
                true, colour, cell);
        value->setObjectName(QStringLiteral("monthValue"));
        value->setProperty("valueColour", colour);
        value->setAlignment(Qt::AlignCenter);
        c->addWidget(value);
        // Three months to a line: month 1 goes to row 0, column 0, month 6 to row 1, column 2, and
        // month 12 to row 3, column 2.
        grid->addWidget(cell, (month - 1) / 3, (month - 1) % 3);
    }
    body->addLayout(grid);
    return card;
}

QWidget *deepCategoryCard(const CategoryRow &row, QWidget *parent)
{
    QVBoxLayout *body = nullptr;
    QFrame *card = trendCard(QString(), &body, parent);
    card->setProperty("category", row.category);
    // An empty trend is shown as "Ổn định". categoryAnalysis() below gets the unchanged data, and
    // its last branch calls an empty trend steady as well, so chip and text agree.
    const QString trend = row.data.trend.isEmpty() ? QStringLiteral("Ổn định") : row.data.trend;
    const QColor trendColour = categoryTrendColour(trend);
    auto *head = new QHBoxLayout;
    auto *title = trendTextLabel(row.category, 16, true, Qt::black, card);
    title->setWordWrap(true);
    head->addWidget(title, 1);
    head->addWidget(tintChip(trend, trendColour, card, 12));
    body->addLayout(head);
    auto *stats = new QHBoxLayout;
    stats->addWidget(statisticItem(QStringLiteral("Tổng số đơn"),
                         QString::number(row.data.totalSales), TrendBlue, card),
        1);
    stats->addWidget(statisticItem(QStringLiteral("Tổng số lượng"),
                         deepOneDecimal(row.data.totalQuantity), TrendPurple, card),
        1);
    stats->addWidget(
        statisticItem(QStringLiteral("Tăng trưởng TB"),
            deepOneDecimal(row.data.avgMonthlyGrowth) + QLatin1Char('%'), trendColour, card),
        1);
    body->addLayout(stats);
    body->addWidget(trendTextLabel(QStringLiteral("Phân tích:"), 14, true, Qt::black, card));
    auto *analysis = trendTextLabel(
        categoryAnalysis(row.category, row.data), 14, false, QColor(0x42, 0x42, 0x42), card);
    analysis->setObjectName(QStringLiteral("categoryAnalysis"));
    analysis->setWordWrap(true);
    body->addWidget(analysis);
    body->addWidget(trendTextLabel(QStringLiteral("Top sản phẩm:"), 14, true, Qt::black, card));
    // The products keep the order they have in the data; the number in front is just the position
    // plus 1.
    for (qsizetype i = 0; i < row.data.topProducts.size(); ++i) {
        const TopProduct &p = row.data.topProducts[i];
        auto *line = new QHBoxLayout;
        line->addWidget(trendTextLabel(
            QString::number(i + 1) + QLatin1Char('.'), 13, true, QColor(0x42, 0x42, 0x42), card));
        auto *name = trendTextLabel(p.name.isEmpty() ? QStringLiteral("Sản phẩm") : p.name, 13,
            false, QColor(0x42, 0x42, 0x42), card);
        name->setWordWrap(true);
        line->addWidget(name, 1);
        line->addWidget(tintChip(deepOneDecimal(p.quantity), QColor(0x61, 0x61, 0x61), card, 12));
        body->addLayout(line);
    }
    return card;
}

} // namespace

// There is no text for missing data here, unlike in the year and category tabs: without rows the
// tab shows an empty chart and the heading with no cards below.
QWidget *buildSeasonalAnalysisView(const SeasonalData &data, TrendRandom &random, QWidget *parent)
{
    QVBoxLayout *col = nullptr;
    QWidget *view = deepTabColumn(QStringLiteral("seasonalView"),
        QStringLiteral(
            "Phân tích theo mùa hiển thị lượng mua trung bình mỗi tháng qua các năm. Điều "
            "này giúp phát hiện mẫu mua hàng theo mùa và lập kế hoạch tồn kho hiệu quả."),
        &col, parent);
    QWidget *content = col->parentWidget();
    const QList<SeasonalRow> rows = seasonalRows(data);
    col->addWidget(deepChart(seasonalChartModel(rows), QStringLiteral("seasonalChart"), content));
    col->addWidget(deepHeading(QStringLiteral("Chi tiết theo tháng"), content));
    // The cards use the generator one after another in month order, so what one month draws
    // depends on the months before it.
    for (const SeasonalRow &row : rows)
        col->addWidget(deepSeasonCard(row, random, content));
    // The stretch takes the spare height, so that a few cards stay at the top instead of spreading
    // over the tab.
    col->addStretch();
    return view;
}

QWidget *buildYearOverYearView(const YearOverYearData &data, QWidget *parent)
{
    // Tested before the column is made, so the text takes the place of the whole tab and not just
    // of the chart.
    if (!hasYearComparison(data))
        return deepInsufficient(QStringLiteral("yearInsufficient"),
            QStringLiteral("Không đủ dữ liệu để phân tích so sánh năm."), parent);
    QVBoxLayout *col = nullptr;
    QWidget *view = deepTabColumn(QStringLiteral("yearView"),
        QStringLiteral("Phân tích so sánh năm hiển thị tăng trưởng so với cùng kỳ năm trước. Điều "
                       "này giúp đánh giá hiệu suất kinh doanh và xu hướng dài hạn."),
        &col, parent);
    QWidget *content = col->parentWidget();
    const QList<YearRow> rows = yearRows(data);
    col->addWidget(deepChart(yearChartModel(rows), QStringLiteral("yearChart"), content));
    auto *legend = new QHBoxLayout;
    legend->addStretch();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i > 0)
            legend->addSpacing(16);
        // The row's index picks the colour here as it does in yearChartModel(), so the two loops
        // must run over the same list.
        legend->addWidget(ui::legendItem(yearColour(i), QString::number(rows[i].year), content));
    }
    legend->addStretch();
    col->addLayout(legend);
    col->addWidget(deepHeading(QStringLiteral("Chi tiết theo năm"), content));
    for (const YearRow &row : rows)
        col->addWidget(deepYearCard(row, content));
    col->addStretch();
    return view;
}

QWidget *buildCategoryAnalysisView(const CategoryData &data, QWidget *parent)
{
    if (data.isEmpty())
        return deepInsufficient(QStringLiteral("categoryInsufficient"),
            QStringLiteral("Không đủ dữ liệu để phân tích theo danh mục."), parent);
    QVBoxLayout *col = nullptr;
    QWidget *view = deepTabColumn(QStringLiteral("categoryView"),
        QStringLiteral("Phân tích theo danh mục hiển thị xu hướng tiêu thụ của từng nhóm sản phẩm. "
                       "Điều này giúp xác định danh mục nào đang phát triển hoặc suy giảm."),
        &col, parent);
    QWidget *content = col->parentWidget();
    const QList<CategoryRow> rows = categoryRows(data);
    const QList<CategorySlice> slices = categorySlices(rows);

    auto *pieRow = new QWidget(content);
    // categoryPie() sets no height of its own, and neither does the text that replaces it, so this
    // row gives it one.
    pieRow->setFixedHeight(300);
    auto *h = new QHBoxLayout(pieRow);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(trendCharts().categoryPie(slices, pieRow), 3);
    auto *legend = new QVBoxLayout;
    legend->addStretch();
    // Five entries to match the limit in categorySlices(): these rows are the ones that cannot
    // turn grey, so the palette colour of the square is the colour of the slice. The template
    // argument is needed because 5 is an int and size() a qsizetype.
    for (qsizetype j = 0; j < std::min<qsizetype>(5, rows.size()); ++j) {
        auto *item = new QWidget(pieRow);
        item->setObjectName(QStringLiteral("categoryLegendItem"));
        auto *li = new QHBoxLayout(item);
        li->setContentsMargins(0, 2, 0, 2);
        li->setSpacing(6);
        auto *square = new QFrame(item);
        square->setFixedSize(12, 12);
        square->setStyleSheet(
            QStringLiteral("background: %1;").arg(categoryPalette()[j % 10].name()));
        li->addWidget(square);
        auto *name = new ui::ElidedLabel(rows[j].category, 1, item);
        QFont f = name->font();
        f.setPixelSize(12);
        name->setFont(f);
        li->addWidget(name, 1);
        li->addWidget(trendTextLabel(slices[j].share, 12, true, QColor(0x42, 0x42, 0x42), item));
        legend->addWidget(item);
    }
    legend->addStretch();
    h->addLayout(legend, 2);
    col->addWidget(pieRow);

    col->addWidget(deepHeading(QStringLiteral("Chi tiết theo danh mục"), content));
    for (const CategoryRow &row : rows)
        col->addWidget(deepCategoryCard(row, content));
    col->addStretch();
    return view;
}

QWidget *buildCorrelationAnalysisView(QWidget *parent)
{
    QVBoxLayout *col = nullptr;
    QWidget *view = deepTabColumn(QStringLiteral("correlationView"),
        QStringLiteral(
            "Phân tích tương quan hiển thị mối quan hệ giữa các yếu tố khác nhau và doanh "
            "số bán hàng. Giá trị càng gần 1 hoặc -1 càng thể hiện mối tương quan mạnh."),
        &col, parent);
    QWidget *content = col->parentWidget();
    col->addWidget(new CorrelationBars(content));
    auto *legend = new QHBoxLayout;
    legend->addStretch();
    legend->addWidget(ui::legendItem(TrendBlue, QStringLiteral("Tương quan dương"), content));
    legend->addSpacing(16);
    legend->addWidget(ui::legendItem(TrendRed, QStringLiteral("Tương quan âm"), content));
    legend->addStretch();
    col->addLayout(legend);
    col->addWidget(deepHeading(QStringLiteral("Chi tiết tương quan"), content));
    for (const CorrelationRow &row : correlationRows()) {
        // The same split as in CorrelationBars, with 0 on the blue side, so a card has the colour
        // of its bar.
        const QColor colour = row.value >= 0 ? TrendBlue : TrendRed;
        QVBoxLayout *body = nullptr;
        QFrame *card = trendCard(QString(), &body, content);
        card->setProperty("correlation", row.key);
        auto *head = new QHBoxLayout;
        auto *icon = new QLabel(card);
        icon->setPixmap(trendIcon(row.icon, colour, 22).pixmap(22, 22));
        head->addWidget(icon);
        auto *name = trendTextLabel(row.name, 15, true, Qt::black, card);
        name->setWordWrap(true);
        head->addWidget(name, 1);
        // Two decimals here, while the rest of the dialog uses one: the coefficients differ in the
        // second place, and 0.62 would read 0.6.
        head->addWidget(tintChip(numtext::fixedDecimalText(row.value, 2), colour, card));
        body->addLayout(head);
        auto *strength
            = trendTextLabel(QStringLiteral("Mức độ tương quan: ") + correlationStrength(row.value),
                14, true, Qt::black, card);
        strength->setObjectName(QStringLiteral("correlationStrength"));
        body->addWidget(strength);
        auto *text = trendTextLabel(
            correlationExplanation(row), 14, false, QColor(0x42, 0x42, 0x42), card);
        text->setWordWrap(true);
        body->addWidget(text);
        col->addWidget(card);
    }
    col->addStretch();
    return view;
}

// Builds all the tabs at once, before the dialog is shown, from the state the screen has at that
// moment.
vx::ui::BarrierDialog *showDeepAnalysisDialog(HSXuHuongScreen *screen)
{
    const auto &state = screen->state();
    QVBoxLayout *outer = nullptr;
    vx::ui::BarrierDialog *dialog = trendFrameDialog(screen, QStringLiteral("deepAnalysisDialog"),
        QStringLiteral("Phân tích chuyên sâu"), &outer);
    // Only its close button ends it.
    dialog->setDismissible(false);
    auto *tabs = new QTabWidget(dialog);
    tabs->setObjectName(QStringLiteral("analysisTabs"));
    tabs->setDocumentMode(true);
    tabs->setStyleSheet(QStringLiteral(
        "QTabBar::tab { color: #9E9E9E; padding: 10px 14px; font-size: 14px; background: "
        "transparent; border: none; border-bottom: 2px solid transparent; }"
        "QTabBar::tab:selected { color: #FF9800; font-weight: bold; "
        "border-bottom: 2px solid #FF9800; }"));
    // The month factors are drawn from the screen's own generator while the tab is built, so they
    // may differ the next time the dialog is opened.
    tabs->addTab(buildSeasonalAnalysisView(state.seasonalData, screen->random(), tabs),
        QStringLiteral("Theo mùa"));
    tabs->addTab(
        buildYearOverYearView(state.yearOverYearData, tabs), QStringLiteral("So sánh năm"));
    tabs->addTab(
        buildCategoryAnalysisView(state.categoryData, tabs), QStringLiteral("Theo danh mục"));
    tabs->addTab(buildCorrelationAnalysisView(tabs), QStringLiteral("Tương quan"));
    tabs->addTab(screen->buildFutureForecastView(tabs), QStringLiteral("Dự báo tương lai"));
    // The remembered index is held within the five tabs, so -1 opens the first and 9 the last. It
    // is set before the connection below, so restoring the tab does not report back to the screen.
    tabs->setCurrentIndex(std::clamp(screen->analysisTab(), 0, tabs->count() - 1));
    // The lambda must not keep a plain pointer, as the screen could be destroyed first; the
    // QPointer then turns null and the change of tab is ignored. With the dialog as context the
    // connection ends together with it.
    QPointer<HSXuHuongScreen> self(screen);
    QObject::connect(tabs, &QTabWidget::currentChanged, dialog, [self](int index) {
        if (self)
            self->setAnalysisTab(index);
    });
    outer->addWidget(tabs, 1);
    showTrendDialog(screen, dialog);
    return dialog;
}

} // namespace vx::hotel::trends
