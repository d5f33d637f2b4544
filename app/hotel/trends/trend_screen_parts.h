#pragma once

// Pieces shared by the sales, import-export, warehouse and staff trend
// screens: style-sheet coloured labels, named white cards, the empty-list
// text, icon summary lines, the loading stack and its content, the refresh
// action and their bar charts.

#include <QColor>
#include <QList>
#include <QStringList>
#include <QString>
#include <functional>
#include <utility>

#include "ui/table_fit.h"

class QFrame;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QTableView;
class QTableWidget;
class QTableWidgetItem;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace vx::ui {
class PageHeader;
}

namespace vx::hotel::trends {

// A label of `px` pixels, bold or not, its colour set by style sheet.
QLabel *screenLabel(const QString &text, int px, bool bold, QWidget *parent,
    const QColor &colour = QColor(0x21, 0x21, 0x21));

// A white rounded, bordered card named `name`; `body` receives its column.
QFrame *namedCard(QVBoxLayout **body, QWidget *parent, const QString &name);

// The grey centred text shown where a list has nothing.
QLabel *screenEmptyText(const QString &text, const QString &name, QWidget *parent);

// An icon, the label and the value in bold on the right.
QWidget *iconSummaryLine(const QString &icon, const QColor &colour, const QString &label,
    const QString &value, const QString &name, QWidget *parent);

// A stack of a busy page (index 0) and a frameless resizing scroll area
// (index 1), which `scroll` receives when given.
QStackedWidget *busyScrollStack(QWidget *parent, const QString &busyName,
    const QString &scrollName, QScrollArea **scroll = nullptr);

// Shows the busy page while `loading`, else calls `build` and shows the
// scroll area; the refresh action is off while loading.
void showBusyOrContent(QToolButton *refresh, QStackedWidget *stack, bool loading,
    const std::function<void()> &build);

// Takes the old content out of `scroll` (hidden and deleted later: a
// drop-down of it may be emitting the choice that led here) and puts a
// fresh widget named `name` in `content`; returns its column, 12 pixels in
// from the sides, with `spacing` between items. The caller hands `content`
// to the scroll area once it is filled.
QVBoxLayout *renewContent(
    QScrollArea *scroll, QWidget *&content, const QString &name, int spacing);

// The white "Làm mới" action at the right of `header`.
QToolButton *addRefreshAction(vx::ui::PageHeader *header);

// One series of bars in `colour` over distinct day or month names, on a
// value axis from 0 to `maxY` (1 when that is 0) labelled at `leftLabels`
// (a chart of trendCharts(), trend_charts.h).
struct SingleBarChart {
    QString setName;
    QColor colour;
    double barWidth = 0.5; // of each category's width
    QString objectName;
    int height = 200;
};
QWidget *singleBarChart(const SingleBarChart &look, const QList<double> &values, double maxY,
    const QStringList &bottomLabels, const QList<std::pair<double, QString>> &leftLabels,
    QWidget *parent);

// A read-only table of `rows` rows under `headers` in bold of `headerPx`
// pixels, without row numbers, selection or its own up-down scrolling.
QTableWidget *figureTable(int rows, const QStringList &headers, const QString &name, int headerPx,
    QWidget *parent);

using vx::ui::fitTableToTexts;

// A table cell in 12 pixels dark grey.
QTableWidgetItem *greyCell(const QString &text);

// Chart labels (slices, axes) are drawn as rich text: the text escaped, its
// line breaks kept, so a name from outside shows as written.
QString chartLabelText(const QString &text);

} // namespace vx::hotel::trends
