/*
 * Builds the small widgets of the trend screens: labels, cards, summary lines, tables and a stack
 * that swaps a busy ring for a scroll area. For loading, busyScrollStack creates the two pages,
 * showBusyOrContent picks one of them, and the build callback it is given can use renewContent to
 * replace what is scrolled. Most builders take a parent, which then owns the new widget through
 * Qt's object tree; the exceptions are noted where they occur.
 */
#include "hotel/trends/trend_screen_parts.h"

#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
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

#include "hotel/trends/trend_charts.h"
#include "hotel/trends/trend_views.h"
#include "ui/busy_ring.h"
#include "ui/page_header.h"
#include "ui/plain_label.h"

namespace vx::hotel::trends {

QLabel *screenLabel(
    const QString &text, int px, bool bold, QWidget *parent, const QColor &colour)
{
    QLabel *l = vx::ui::plainLabel(text, parent);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setBold(bold);
    l->setFont(f);
    // name() gives the colour as #rrggbb without alpha, so a translucent colour is drawn opaque.
    l->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    return l;
}

// `body` must not be null: it receives the card's layout, to which the caller adds the content.
// The card owns that layout.
QFrame *namedCard(QVBoxLayout **body, QWidget *parent, const QString &name)
{
    auto *card = new QFrame(parent);
    card->setObjectName(name);
    // The selector by object name keeps background and border on this frame; without it the
    // widgets inside the card would take them over too. The name must therefore be usable in a
    // style sheet selector.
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
    // The stretch of 1 gives the label all spare width and so pushes the value to the right edge.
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
    // Added first, so it is page 0 and the one shown at the start; the scroll area becomes page 1.
    // showBusyOrContent relies on these numbers.
    stack->addWidget(busy);
    auto *area = new QScrollArea(stack);
    area->setObjectName(scrollName);
    // Lets the scrolled widget follow the width of the area; otherwise it would keep its own size.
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
    // Disabled while loading, so a click cannot ask for a second load.
    refresh->setEnabled(!loading);
    if (loading) {
        stack->setCurrentIndex(0);
    } else {
        // The content is built before the page is switched, so the user does not see it half
        // filled. `build` is called only when loading is over and must not be empty then.
        build();
        stack->setCurrentIndex(1);
    }
}

QVBoxLayout *renewContent(QScrollArea *scroll, QWidget *&content, const QString &name, int spacing)
{
    // takeWidget() hands the old content back to this function, which then has to delete it. It
    // has no parent any more, so it is hidden first, and deleteLater() waits for the event loop in
    // case the call came from a signal of a widget inside it.
    if (QWidget *old = scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    // Created without a parent and not yet placed in the scroll area: the caller fills the layout
    // and then passes the widget to setWidget(), which takes ownership.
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

QWidget *singleBarChart(const SingleBarChart &look, const QList<double> &values, double maxY,
    const QStringList &bottomLabels, const QList<std::pair<double, QString>> &leftLabels,
    QWidget *parent)
{
    return trendCharts().singleBarChart(look, values, maxY, bottomLabels, leftLabels, parent);
}

QTableWidget *figureTable(
    int rows, const QStringList &headers, const QString &name, int headerPx, QWidget *parent)
{
    // The cells start without items, so the caller has to set one for each cell that shows text.
    auto *t = new QTableWidget(rows, int(headers.size()), parent);
    t->setObjectName(name);
    t->setHorizontalHeaderLabels(headers);
    t->verticalHeader()->hide();
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionMode(QAbstractItemView::NoSelection);
    // Rows beyond the table's height get no scroll bar, so the caller has to make the table tall
    // enough for all of them.
    t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QFont hf = t->horizontalHeader()->font();
    hf.setBold(true);
    hf.setPixelSize(headerPx);
    t->horizontalHeader()->setFont(hf);
    return t;
}


// The item belongs to the caller until setItem() hands it to a table.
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
    // Escaping comes first: the other way round, the inserted line-break tags would be escaped too
    // and show up as text.
    return text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

} // namespace vx::hotel::trends
