#pragma once

// Pieces shared by the sales, import-export, warehouse and staff trend
// screens: style-sheet coloured labels, named white cards, the empty-list
// text, icon summary lines, the loading stack, the refresh action and the
// bare chart their bar charts start from.

#include <QColor>
#include <QString>

class QChart;
class QFrame;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QTableWidgetItem;
class QToolButton;
class QVBoxLayout;
class QWidget;
template <typename T> class QSet;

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

// The white "Làm mới" action at the right of `header`.
QToolButton *addRefreshAction(vx::ui::PageHeader *header);

// A chart without legend, background or margins, animated when the trend
// charts are.
QChart *bareTrendChart();

// A table cell in 12 pixels dark grey.
QTableWidgetItem *greyCell(const QString &text);

// `text`, made distinct from those in `used` by zero-width spaces, and
// added to them: blank and repeated axis labels still need their own names.
QString distinctCategory(const QString &text, QSet<QString> &used);

} // namespace vx::hotel::trends
