/*
 * Turns one product's trend record into colours, texts and a chart model, and builds the product
 * detail dialog from them. The small functions at the top decide how a value looks, the row
 * builders turn those choices into widgets, and the dialog function stacks the rows in titled
 * cards inside a scroll area. The record and the screen's state are read once, while the dialog is
 * built, so later changes on the screen do not reach an open dialog. The way back to the screen is
 * the update button, which closes the dialog and then asks the screen for a new forecast of its
 * own copy of the record.
 */
#include "hotel/trends/trend_detail.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>
#include <exception>

#include "core/detach.h"
#include "core/errors.h"
#include "core/money_text.h"
#include "core/number_text.h"
#include "hotel/trends/hs_xuhuong.h"
#include "hotel/trends/trend_charts.h"
#include "hotel/trends/trend_dialog_parts.h"
#include "ui/chart_models.h"
#include "hotel/trends/trend_views.h"
#include "ui/barrier_dialog.h"

namespace vx::hotel::trends {

QColor impactColour(double impact)
{
    if (impact > 5)
        return TrendGreen;
    if (impact > 0)
        return TrendLightGreen;
    if (impact < -5)
        return TrendRed;
    if (impact < 0)
        return TrendOrange;
    return TrendBlue; // 0, and a value that is not a number
}

// Only a value above 0 gets a sign added here; 0 and negative values appear just as the number
// text gives them.
QString impactText(double impact)
{
    return (impact > 0 ? QStringLiteral("+") : QString()) + vx::shortestDecimalText(impact)
        + QLatin1Char('%');
}

// The match is exact and case-sensitive, and an empty or unlisted type gets the "info" icon. The
// table is built on the first call and shared by later ones.
QString factorIconName(const QString &type)
{
    static const QHash<QString, QString> icons {
        { QStringLiteral("price"), QStringLiteral("money") },
        { QStringLiteral("seasonal"), QStringLiteral("calendar") },
        { QStringLiteral("category"), QStringLiteral("category") },
        { QStringLiteral("weather"), QStringLiteral("cloud") },
        { QStringLiteral("holiday"), QStringLiteral("celebration") },
        { QStringLiteral("market"), QStringLiteral("trending_up") },
        { QStringLiteral("volatility"), QStringLiteral("swap_vert") },
    };
    return icons.value(type, QStringLiteral("info"));
}

TrendChartModel detailChartModel(const ProductTrendResult &record, bool intervals)
{
    // The card's chart fits the same lines; the detail adds fills, grid,
    // labels and tooltips.
    TrendChartModel m = miniChartModel(record, intervals);
    // The series names tie this loop to miniChartModel: a main line renamed there would fall into
    // the else branch and be drawn thin and half transparent, without a fill.
    for (TrendSeriesModel &s : m.series) {
        if (s.name == QLatin1String("history") || s.name == QLatin1String("forecast")) {
            s.fillOpacity = 0.1;
        } else {
            s.opacity = 0.5;
            s.width = 1.0;
        }
    }
    m.xGrid = 5;
    m.yGrid = 10;
    const QColor grey(0x75, 0x75, 0x75);
    // Every 5 positions while that stays readable; a long history labels
    // (and grids) every 10, 20, 50 … positions instead.
    const int every = int(ui::boundedGridStep(m.xMax - m.xMin, 5, 20));
    // Starts at the first multiple of the step that is not below xMin, so labels sit on round
    // positions: a range from 3 to 17 with a step of 5 is labelled at 5, 10 and 15. The step must
    // stay at least 1, since it is both the divisor and the loop's increment.
    for (qint64 x = qint64(std::ceil(m.xMin / every)) * every; x <= m.xMax; x += every)
        m.bottomLabels.insert(int(x), { QString::number(x), grey, false });
    // Adds one list of tips per series and one tip per point, both in drawing order, so a tip is
    // found by the same two indexes as its point. A point at (12, 3.5) reads "12: 3.5".
    for (const TrendSeriesModel &s : m.series) {
        QStringList tips;
        for (const QPointF &p : s.points)
            tips << QString::number(qint64(p.x())) + QStringLiteral(": ")
                    + numtext::fixedDecimalText(p.y(), 1);
        m.tips.append(tips);
    }
    return m;
}

namespace {

// The fixed label width lines up the values of successive rows; the value takes the remaining
// width and wraps.
QWidget *detailInfoRow(const QString &label, const QString &value, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("infoRow"));
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 2, 0, 2);
    auto *l = trendTextLabel(label, 14, false, QColor(0x75, 0x75, 0x75), row);
    l->setFixedWidth(120);
    h->addWidget(l);
    auto *v = trendTextLabel(value, 14, true, Qt::black, row);
    v->setObjectName(QStringLiteral("infoValue"));
    v->setWordWrap(true);
    h->addWidget(v, 1);
    return row;
}

// The label takes all spare width, which pushes the value chip to the right edge.
QWidget *detailMetricRow(
    const QString &label, const QString &value, const QColor &colour, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("metricRow"));
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 3, 0, 3);
    h->addWidget(trendTextLabel(label, 14, false, QColor(0x42, 0x42, 0x42), row), 1);
    h->addWidget(tintChip(value, colour, row, 14));
    return row;
}

// One colour, worked out from the impact, serves the icon, its tinted background and the chip, so
// the three cannot disagree.
QWidget *detailFactorRow(const InfluenceFactor &factor, QWidget *parent)
{
    const QColor colour = impactColour(factor.impact);
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("factorRow"));
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 4, 0, 4);
    h->setSpacing(10);
    auto *circle = new QLabel(row);
    circle->setObjectName(QStringLiteral("factorIcon"));
    // The icon's name and colour are kept as properties because they cannot be read back from the
    // finished pixmap.
    circle->setProperty("iconName", factorIconName(factor.type));
    circle->setProperty("iconColour", colour);
    circle->setFixedSize(24, 24);
    circle->setAlignment(Qt::AlignCenter);
    circle->setPixmap(trendIcon(factorIconName(factor.type), colour, 14).pixmap(14, 14));
    // The radius is half of the fixed 24 pixel size, which makes the label a circle; change the
    // two together.
    circle->setStyleSheet(
        QStringLiteral("QLabel { background: %1; border-radius: 12px; }").arg(tintCss(colour)));
    h->addWidget(circle);
    auto *name = trendTextLabel(factor.name, 14, false, QColor(0x21, 0x21, 0x21), row);
    name->setWordWrap(true);
    h->addWidget(name, 1);
    h->addWidget(tintChip(impactText(factor.impact), colour, row));
    return row;
}

void detailShare(QWidget *from)
{
    // Reports success only: nothing leaves the dialog.
    try {
        trendNotice(from, QStringLiteral("Đã chia sẻ thông tin sản phẩm thành công"), false);
    } catch (const std::exception &e) {
        trendNotice(from,
            QStringLiteral("Lỗi khi chia sẻ thông tin: ") + QString::fromUtf8(e.what()), true);
    }
}

} // namespace

// The screen must not be null, as its state is read at once. The record need only live until this
// returns, because the update handler keeps a copy.
vx::ui::BarrierDialog *showProductDetailDialog(
    HSXuHuongScreen *screen, const ProductTrendResult &record)
{
    const auto &state = screen->state();
    QVBoxLayout *outer = nullptr;
    vx::ui::BarrierDialog *dialog = trendFrameDialog(screen, QStringLiteral("productDetailDialog"),
        record.productName.value_or(QStringLiteral("Chi tiết sản phẩm")), &outer);

    auto *scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("detailContent"));
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(16);
    // Each trendCard call points this at the new card's layout, so rows land in the card created
    // last. Moving a row above or below such a call moves it to another card.
    QVBoxLayout *body = nullptr;

    const QString unknown = QStringLiteral("Không xác định");
    col->addWidget(trendCard(QStringLiteral("Thông tin chung"), &body, content));
    body->addWidget(detailInfoRow(QStringLiteral("Mã sản phẩm:"),
        record.productId.isEmpty() ? QStringLiteral("N/A") : record.productId, content));
    // The fallback text is for an absent value only; a category that is present but empty shows as
    // an empty text. Brand, origin and unit behave the same way, whereas the product id is tested
    // for being empty.
    body->addWidget(detailInfoRow(QStringLiteral("Danh mục:"),
        record.category.value_or(QStringLiteral("Không phân loại")), content));
    body->addWidget(
        detailInfoRow(QStringLiteral("Thương hiệu:"), record.brand.value_or(unknown), content));
    body->addWidget(
        detailInfoRow(QStringLiteral("Xuất xứ:"), record.origin.value_or(unknown), content));
    body->addWidget(
        detailInfoRow(QStringLiteral("Đơn vị:"), record.unit.value_or(unknown), content));

    col->addWidget(trendCard(QStringLiteral("Biểu đồ dự báo"), &body, content));
    QWidget *chart = trendCharts().lineChart(
        detailChartModel(record, state.showConfidenceIntervals), { true, true }, content);
    chart->setObjectName(QStringLiteral("detailChart"));
    chart->setFixedHeight(300);
    // Without tracking, Qt sends mouse moves only while a button is held, so hovering over the
    // chart would go unnoticed.
    chart->setMouseTracking(true);
    body->addWidget(chart);
    auto *method = trendTextLabel(QStringLiteral("Phương pháp dự báo: ") + state.forecastMethod, 12,
        false, QColor(0x75, 0x75, 0x75), content);
    method->setObjectName(QStringLiteral("methodLine"));
    body->addWidget(method);

    col->addWidget(trendCard(QStringLiteral("Phân tích chi tiết"), &body, content));
    body->addWidget(detailMetricRow(QStringLiteral("Lượng bán trung bình:"),
        quantityText(record.avgQuantity), TrendBlue, content));
    body->addWidget(detailMetricRow(QStringLiteral("Dự đoán tiêu thụ:"),
        quantityText(record.forecastQuantity), TrendOrange, content));
    body->addWidget(detailMetricRow(QStringLiteral("Tồn kho hiện tại:"),
        quantityText(record.currentStock), TrendGreen, content));
    body->addWidget(detailMetricRow(QStringLiteral("Điểm xu hướng:"),
        quantityText(record.trendScore), trendChip(record.trendScore).colour, content));
    // A record without an accuracy shows "0%", the same as one whose accuracy is 0.
    body->addWidget(detailMetricRow(QStringLiteral("Độ tin cậy dự báo:"),
        QString::number(record.forecastAccuracy.value_or(0)) + QLatin1Char('%'), TrendPurple,
        content));

    col->addWidget(trendCard(QStringLiteral("Khuyến nghị"), &body, content));
    auto *recommendation
        = trendTextLabel(record.recommendation.value_or(QStringLiteral("Không có khuyến nghị")), 14,
            false, QColor(0x21, 0x21, 0x21), content);
    recommendation->setObjectName(QStringLiteral("recommendationText"));
    recommendation->setWordWrap(true);
    body->addWidget(recommendation);
    // An absent list adds no box, while a present but empty list still adds an empty one.
    if (record.recommendationDetails) {
        auto *box = new QFrame(content);
        box->setObjectName(QStringLiteral("recommendationDetailsBox"));
        // The selector names the box because QLabel is itself a QFrame; a plain QFrame rule would
        // give the labels inside the same background and corners.
        box->setStyleSheet(QStringLiteral(
            "QFrame#recommendationDetailsBox { background: #F5F5F5; border-radius: 8px; }"));
        auto *lines = new QVBoxLayout(box);
        lines->setContentsMargins(12, 10, 12, 10);
        lines->setSpacing(6);
        for (const QString &text : *record.recommendationDetails) {
            auto *line = new QWidget(box);
            line->setObjectName(QStringLiteral("detailLine"));
            auto *h = new QHBoxLayout(line);
            h->setContentsMargins(0, 0, 0, 0);
            auto *arrow = new QLabel(line);
            arrow->setPixmap(
                trendIcon(QStringLiteral("arrow_right"), TrendGrey, 14).pixmap(14, 14));
            // Top alignment keeps the arrow beside the first line when the text wraps.
            h->addWidget(arrow, 0, Qt::AlignTop);
            auto *t = trendTextLabel(text, 13, false, QColor(0x42, 0x42, 0x42), line);
            t->setWordWrap(true);
            h->addWidget(t, 1);
            lines->addWidget(line);
        }
        body->addWidget(box);
    }

    col->addWidget(trendCard(QStringLiteral("Yếu tố ảnh hưởng"), &body, content));
    // Factors keep the record's order; with none, the card stays with its title alone.
    for (const InfluenceFactor &f : record.influenceFactors)
        body->addWidget(detailFactorRow(f, content));
    // The stretch takes up spare height, so the cards stay at the top of a tall dialog instead of
    // spreading out.
    col->addStretch();
    // The content gets its layout before it is handed over, as QScrollArea requires, and the
    // scroll area owns it from here on.
    scroll->setWidget(content);
    // The button row is added to the outer layout, not to the content, so it stays in view while
    // the cards scroll.
    outer->addWidget(scroll, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 10, 16, 14);
    auto *share = new QPushButton(
        trendIcon(QStringLiteral("share"), TrendBlue, 18), QStringLiteral("Chia sẻ"), dialog);
    share->setObjectName(QStringLiteral("shareProductButton"));
    share->setStyleSheet(
        QStringLiteral("QPushButton { color: #2196F3; border: 1px solid #2196F3; "
                       "border-radius: 8px; padding: 8px 16px; font-size: 14px; }"));
    // With the dialog as context object, the connection ends when the dialog is destroyed, so the
    // captured pointer is not used after that.
    QObject::connect(share, &QPushButton::clicked, dialog, [dialog] { detailShare(dialog); });
    buttons->addWidget(share);
    buttons->addStretch();
    auto *update = new QPushButton(trendIcon(QStringLiteral("refresh"), Qt::white, 18),
        QStringLiteral("Cập nhật dự báo"), dialog);
    update->setObjectName(QStringLiteral("updateForecastButton"));
    update->setStyleSheet(QStringLiteral(
        "QPushButton { background: #FF9800; color: white; border: none; border-radius: 8px; "
        "padding: 8px 16px; font-weight: bold; font-size: 14px; }"));
    // The guarded pointer turns null if the screen is destroyed while the dialog is still open.
    QPointer<HSXuHuongScreen> self(screen);
    QObject::connect(update, &QPushButton::clicked, dialog, [self, dialog, record] {
        // Closing may end the dialog, and this handler with it.
        const QPointer<HSXuHuongScreen> target = self;
        // The record is copied to a local before the dialog closes, because the captured one goes
        // away with the handler. The local can also be moved into the call, which the const
        // capture could not.
        ProductTrendResult product = record;
        dialog->accept();
        // Tested after the dialog has closed, since closing can run other code and the screen may
        // be gone by then.
        if (target)
            vx::detach(target->updateProductForecast(std::move(product)));
    });
    buttons->addWidget(update);
    outer->addLayout(buttons);

    showTrendDialog(screen, dialog);
    return dialog;
}

} // namespace vx::hotel::trends
