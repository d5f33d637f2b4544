/*
 * Connects the app to the charts held in a separately loaded module and supplies the frame that
 * the chart cards share. chartCards() looks the module up once; UnavailableCharts offers the same
 * interface with a text in place of each chart, so callers need no branch of their own. A card
 * gets its view through setView, and setModel then stores the model, sets the heading and calls
 * drawModel. The view has to come first, because setHeading names it.
 */
#include "ui/chart_cards.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <utility>

#include "platform/linux/facility_module.h"

namespace vx::ui {
namespace {

const QColor ChartLegendGrey(0x42, 0x42, 0x42);
const auto ChartModule = "libVxCharts";

// A card whose drawing area says why there is no chart.
template <typename Card> class UnavailableCard final : public Card {
public:
    UnavailableCard(const QString &why, QWidget *parent)
        : Card(parent)
    {
        // `this->` is needed because setView belongs to a base that depends on the template
        // parameter. Setting the view here makes the card ready for setModel.
        this->setView(chartUnavailableText(why, this));
    }
};

// Every chart a text saying why there is none.
class UnavailableCharts final : public ChartCards {
public:
    explicit UnavailableCharts(QString why)
        : m_why(std::move(why))
    {
    }
    PieChartCard *ringPie(QWidget *parent) const override
    {
        return new UnavailableCard<PieChartCard>(m_why, parent);
    }
    LineChartCard *smoothLine(QWidget *parent) const override
    {
        return new UnavailableCard<LineChartCard>(m_why, parent);
    }
    BarChartCard *groupedBars(QWidget *parent) const override
    {
        return new UnavailableCard<BarChartCard>(m_why, parent);
    }
    // The figures are ignored; the text goes where the pie would be, so the caller can lay it out
    // in the same way.
    QWidget *categoryPie(const QList<vx::CategoryEntry> &, const QList<QColor> &, int,
        QWidget *parent) const override
    {
        return chartUnavailableText(m_why, parent);
    }
    // The widget passed in may be the text label from categoryPie, which has no slices, so these
    // answer empty without looking at it.
    QStringList sliceLabels(const QWidget *) const override { return {}; }
    QList<QColor> sliceColours(const QWidget *) const override { return {}; }
    QImage renderChart(QWidget *, qreal) const override { return {}; }

private:
    QString m_why;
};

} // namespace

// ------------------------------------------------------------ the module

void *chartModuleEntry(const char *entry, QString *why)
{
    // `why` is written on every call, whether or not the lookup worked, so it must not be null.
    const vx::platform::ModuleEntry found
        = vx::platform::moduleEntry(QString::fromLatin1(ChartModule), entry);
    *why = found.failure;
    return found.address;
}

QLabel *chartUnavailableText(const QString &why, QWidget *parent)
{
    auto *text = new QLabel(QStringLiteral("Không hiển thị được biểu đồ\n") + why, parent);
    text->setObjectName(QStringLiteral("chartUnavailable"));
    // Plain text shows a reason holding characters such as < as it is, not as markup.
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setFont(chartPixelFont(13));
    text->setStyleSheet(QStringLiteral("color: #757575;"));
    // An explicit minimum replaces the label's own size hint as the lower limit, so a long reason
    // cannot force the card wider.
    text->setMinimumSize(1, 1);
    return text;
}

const ChartCards &chartCards()
{
    // Initialised on the first call and kept for the rest of the run, so the outcome of that
    // lookup stands and the reference stays valid.
    static const ChartCards *const cards
        = chartsOfModule<ChartCards, UnavailableCharts>("vx_chart_cards");
    return *cards;
}

// ------------------------------------------------------------ card frame

ChartCard::ChartCard(int height, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("chartCard"));
    setFixedHeight(height);
    setStyleSheet(QStringLiteral(
        "#chartCard { background: white; border: 1px solid #E0E0E0; border-radius: 8px; }"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(12, 10, 12, 10);
    m_column->setSpacing(6);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("chartTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(chartPixelFont(16, true));
    m_column->addWidget(m_title);
    m_body = new QHBoxLayout;
    m_body->setSpacing(8);
    m_column->addLayout(m_body, 1);
}

QString ChartCard::title() const
{
    return m_title->text();
}

void ChartCard::setHeading(const QString &title, const QString &chartKey)
{
    m_title->setText(title);
    // Needs a view set by setView before; the key becomes the view's object name, by which it can
    // be found.
    m_view->setObjectName(chartKey);
}

void ChartCard::setView(QWidget *view)
{
    m_view = view;
    // Index 0 puts the view left of anything already in the row, such as a legend, and the stretch
    // of 2 sets its share of the width.
    m_body->insertWidget(0, view, 2);
}

PieChartCard::PieChartCard(QWidget *parent)
    : ChartCard(300, parent)
{
}

void PieChartCard::setModel(const PieChartModel &model)
{
    // drawModel takes no argument, so the model has to be stored before it is called.
    m_model = model;
    setHeading(model.title, model.chartKey);
    drawModel();
}

QStringList PieChartCard::legendTexts() const
{
    // Built anew from the stored model, so the texts follow the latest setModel.
    QStringList out;
    for (const PieSliceModel &slice : m_model.slices)
        out << slice.legendText();
    return out;
}

LineChartCard::LineChartCard(QWidget *parent)
    : ChartCard(350, parent)
{
}

void LineChartCard::setModel(const LineChartModel &model)
{
    // The same order as for the pie: store, name, then draw.
    m_model = model;
    setHeading(model.title, model.chartKey);
    drawModel();
}

BarChartCard::BarChartCard(QWidget *parent)
    : ChartCard(350, parent)
{
}

void BarChartCard::setModel(const BarChartModel &model)
{
    m_model = model;
    setHeading(model.title, model.chartKey);
    drawModel();
}

// ------------------------------------------------------------ plain parts

QFont chartPixelFont(int px, bool bold)
{
    QFont f;
    // Pixels rather than points keep the text in proportion to the fixed card heights, whatever
    // the screen's DPI.
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

QWidget *legendItem(const QColor &colour, const QString &label, QWidget *parent)
{
    auto *item = new QWidget(parent);
    item->setObjectName(QStringLiteral("legendItem"));
    auto *row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto *square = new QWidget(item);
    square->setObjectName(QStringLiteral("legendSquare"));
    square->setFixedSize(12, 12);
    square->setStyleSheet(QStringLiteral("background: %1;").arg(colour.name()));
    auto *text = new QLabel(label, item);
    text->setObjectName(QStringLiteral("legendText"));
    text->setTextFormat(Qt::PlainText);
    text->setFont(chartPixelFont(12));
    text->setStyleSheet(QStringLiteral("color: %1;").arg(ChartLegendGrey.name()));
    row->addWidget(square, 0, Qt::AlignVCenter);
    row->addWidget(text, 0, Qt::AlignVCenter);
    return item;
}

QWidget *emptyChartPlaceholder(QWidget *parent)
{
    auto *empty = new QWidget(parent);
    empty->setObjectName(QStringLiteral("emptyChart"));
    // A real widget of no size: it can be given to setView, where null would fail, and shows
    // nothing.
    empty->setFixedSize(0, 0);
    return empty;
}

} // namespace vx::ui
