/*
 * Shows a list of reports as three summary figures and four count tables in a panel that can be
 * dragged and resized over a dimmed window. The content widget counts the reports and builds its
 * rows once, in its constructor, through static functions that depend on nothing but the list
 * passed in. Mouse drags change the frame rectangle stored in the panel, not the widget's
 * geometry; the panel then emits frameChanged, and the dialog answers by placing its card and the
 * panel anew. The dialog therefore has to create the panel before it places anything.
 */
#include "projects/manager/stats_popup.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolButton>
#include <algorithm>

#include "projects/manager/display_icons.h"
#include "ui/elided_label.h"
#include "ui/plain_label.h"

namespace {

using vx::manager::DisplayGlyph;

// The bar of one count row: filled to its share of the section's largest
// count, the share written on it.
class StatsShareBar final : public QWidget {
public:
    StatsShareBar(double fraction, QString text, QColor fill, QWidget *parent)
        : QWidget(parent)
        , m_fraction(fraction)
        , m_text(std::move(text))
        , m_fill(std::move(fill))
    {
        setObjectName(QStringLiteral("statsShareBar"));
        // The properties expose the painted text and its colour to code that cannot see into the
        // painting. They read the member, because the parameter was moved from.
        setProperty("shareText", m_text);
        setProperty("shareTextColor", textColor());
        setMinimumHeight(22);
    }
    // The text is centred, so once the fill passes the middle it lies behind most of the text and
    // white reads better. At exactly 0.5 the text is still grey.
    QColor textColor() const
    {
        return m_fraction > 0.5 ? QColor(Qt::white) : QColor(0x61, 0x61, 0x61);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // At the minimum height of 22 the inset leaves a bar 16 pixels high.
        const QRectF box = QRectF(rect()).adjusted(4, 3, -4, -3);
        QPainterPath track;
        track.addRoundedRect(box, 4, 4);
        p.fillPath(track, QColor(0xEE, 0xEE, 0xEE));
        // The fill is a plain rectangle, and the clip gives it the track's rounded corners.
        // Restoring ends the clip before the text is drawn.
        p.save();
        p.setClipPath(track);
        p.fillRect(QRectF(box.left(), box.top(), box.width() * m_fraction, box.height()), m_fill);
        p.restore();
        QFont f = font();
        f.setPixelSize(12);
        f.setBold(true);
        p.setFont(f);
        p.setPen(textColor());
        p.drawText(box, Qt::AlignCenter, m_text);
    }

private:
    double m_fraction;
    QString m_text;
    QColor m_fill;
};

// The rows of one count table, keyed by what `keyOf` reads; blank values left out.
ReportCountMap statsCountBy(const QList<vx::data::TaskHistoryModel> &reports,
    std::optional<QString> vx::data::TaskHistoryModel::*field)
{
    // counts keeps the values in the order first met, and `at` maps each value to its index there,
    // so a report costs one lookup instead of a scan. The indices are valid only until the sort
    // below.
    ReportCountMap counts;
    QHash<QString, int> at;
    for (const auto &report : reports) {
        const std::optional<QString> &value = report.*field;
        // Trimming serves the blank test alone; the key is the value as stored, so spelling and
        // spaces tell keys apart.
        if (!value || value->trimmed().isEmpty())
            continue;
        const auto found = at.constFind(*value);
        if (found == at.constEnd()) {
            at.insert(*value, int(counts.size()));
            counts.append({ *value, 1 });
        } else {
            ++counts[*found].second;
        }
    }
    // A stable sort leaves equal counts in the order first met: A 2, B 3, C 2 becomes B, A, C.
    // This also settles which of several equal entries survive the cut to ten in the constructor.
    std::stable_sort(counts.begin(), counts.end(),
        [](const auto &a, const auto &b) { return a.second > b.second; });
    return counts;
}

QLabel *statsIconLabel(DisplayGlyph glyph, const QColor &color, int size, QWidget *parent)
{
    auto *label = vx::ui::plainLabel({}, parent);
    label->setPixmap(vx::manager::displayPixmap(glyph, color, size));
    return label;
}

} // namespace

// Builds the whole body once, in the order it appears on screen. The reports are read from
// m_reports throughout, since the parameter has been moved from.
StatsContent::StatsContent(QList<vx::data::TaskHistoryModel> reports, QWidget *parent)
    : QWidget(parent)
    , m_reports(std::move(reports))
{
    setObjectName(QStringLiteral("StatsContent"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(16);

    auto *cards = new QHBoxLayout;
    cards->setSpacing(12);
    // Glyphs are passed as int because the builders are declared that way in the header, which
    // does not know DisplayGlyph; the builders cast them back.
    cards->addWidget(
        buildSummaryCard(QStringLiteral("Tổng báo cáo"), QString::number(m_reports.size()),
            int(DisplayGlyph::List), QColor(0x1E, 0x88, 0xE5)),
        1);
    cards->addWidget(
        buildSummaryCard(QStringLiteral("Có hình ảnh"), QString::number(photoCount(m_reports)),
            int(DisplayGlyph::Camera), QColor(0x43, 0xA0, 0x47)),
        1);
    cards->addWidget(buildSummaryCard(QStringLiteral("Tỷ lệ có ảnh"), photoRateText(m_reports),
                         int(DisplayGlyph::PieChart), QColor(0x8E, 0x24, 0xAA)),
        1);
    layout->addLayout(cards);

    // The keys must stay equal to the words statusStats produces. Other keys, "Không xác định"
    // among them, fall through to grey.
    const auto statusColor = [](const QString &key) {
        if (key == QStringLiteral("Đạt"))
            return QColor(0x4C, 0xAF, 0x50);
        if (key == QStringLiteral("Không làm"))
            return QColor(0xF4, 0x43, 0x36);
        if (key == QStringLiteral("Chưa tốt"))
            return QColor(0xFF, 0x98, 0x00);
        return QColor(0x9E, 0x9E, 0x9E);
    };
    layout->addWidget(buildStatsSection(QStringLiteral("Thống kê trạng thái"),
        statusStats(m_reports), int(DisplayGlyph::CheckCircle), statusColor));
    // The list is already sorted by count, so the first ten are the largest; a shorter list is
    // taken whole. The bars are scaled to the rows that are kept.
    layout->addWidget(buildStatsSection(QStringLiteral("Thống kê nhân viên (Top 10)"),
        staffStats(m_reports).mid(0, 10), int(DisplayGlyph::Person),
        [](const QString &) { return QColor(0x1E, 0x88, 0xE5); }));
    layout->addWidget(buildStatsSection(QStringLiteral("Thống kê bộ phận (Top 10)"),
        departmentStats(m_reports).mid(0, 10), int(DisplayGlyph::Building),
        [](const QString &) { return QColor(0xFB, 0x8C, 0x00); }));
    layout->addWidget(
        buildStatsSection(QStringLiteral("Thống kê phân loại báo cáo"), categoryStats(m_reports),
            int(DisplayGlyph::Category), [](const QString &) { return QColor(0x43, 0xA0, 0x47); }));
    // Takes up spare height, so the sections stay together at the top when the panel is taller
    // than they need.
    layout->addStretch(1);
}

// Symbols are turned into words before the lookup, so a symbol and its word share one row: a
// stored U+274C, a stored "Không làm" and a missing result give "Không làm" 2 and "Không xác định"
// 1. Nothing is skipped, not even an empty text, so the counts add up to the number of reports.
// The rows are not sorted by count.
ReportCountMap StatsContent::statusStats(const QList<vx::data::TaskHistoryModel> &reports)
{
    ReportCountMap counts;
    QHash<QString, int> at;
    for (const auto &report : reports) {
        QString key;
        if (!report.ketQua)
            key = QStringLiteral("Không xác định");
        else if (*report.ketQua == QStringLiteral("\u2714\uFE0F"))
            key = QStringLiteral("Đạt");
        else if (*report.ketQua == QStringLiteral("\u274C"))
            key = QStringLiteral("Không làm");
        else if (*report.ketQua == QStringLiteral("\u26A0\uFE0F"))
            key = QStringLiteral("Chưa tốt");
        else
            key = *report.ketQua;
        const auto found = at.constFind(key);
        if (found == at.constEnd()) {
            at.insert(key, int(counts.size()));
            counts.append({ key, 1 });
        } else {
            ++counts[*found].second;
        }
    }
    return counts;
}

// The column is chosen by a pointer to member, so staff, department and category share one
// counting loop and its rules on blanks and ties.
ReportCountMap StatsContent::staffStats(const QList<vx::data::TaskHistoryModel> &reports)
{
    return statsCountBy(reports, &vx::data::TaskHistoryModel::nguoiDung);
}

ReportCountMap StatsContent::departmentStats(const QList<vx::data::TaskHistoryModel> &reports)
{
    return statsCountBy(reports, &vx::data::TaskHistoryModel::boPhan);
}

ReportCountMap StatsContent::categoryStats(const QList<vx::data::TaskHistoryModel> &reports)
{
    return statsCountBy(reports, &vx::data::TaskHistoryModel::phanLoai);
}

// Counts non-empty picture fields without looking at the address, so the figure can be higher than
// the number of slides that pass isValidSlideImage.
int StatsContent::photoCount(const QList<vx::data::TaskHistoryModel> &reports)
{
    return int(std::count_if(reports.begin(), reports.end(),
        [](const auto &r) { return r.hinhAnh && !r.hinhAnh->isEmpty(); }));
}

// The factor 100.0 makes the division a floating-point one: 3 photos in 7 reports give 42.857 and
// so "42.9%". The test for an empty list avoids dividing by zero.
QString StatsContent::photoRateText(const QList<vx::data::TaskHistoryModel> &reports)
{
    const double rate = reports.isEmpty() ? 0.0 : 100.0 * photoCount(reports) / reports.size();
    return QString::number(rate, 'f', 1) + QLatin1Char('%');
}

// The share is relative to the largest row, not to the total, so the largest row reads 100%. A
// count of 3 against 8 is 37.5 and rounds to "38%".
QString StatsContent::shareText(int count, int largest)
{
    const double fraction = largest > 0 ? double(count) / largest : 0.0;
    return QStringLiteral("%1%").arg(qRound(fraction * 100));
}

QWidget *StatsContent::buildSummaryCard(
    const QString &label, const QString &value, int glyph, const QColor &color)
{
    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("statsSummaryCard"));
    QColor tint = color;
    tint.setAlphaF(0.1);
    // The selector names the card, because QLabel is a QFrame too and a bare QFrame rule would
    // tint the labels inside as well. HexArgb keeps the alpha, which the default form of the
    // colour name leaves out.
    card->setStyleSheet(
        QStringLiteral("QFrame#statsSummaryCard { background: %1; border-radius: 10px; }")
            .arg(tint.name(QColor::HexArgb)));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(4);
    layout->addWidget(statsIconLabel(DisplayGlyph(glyph), color, 28, card), 0, Qt::AlignCenter);
    auto *number = vx::ui::plainLabel(value, card);
    number->setObjectName(QStringLiteral("statsSummaryValue"));
    number->setAlignment(Qt::AlignCenter);
    number->setStyleSheet(
        QStringLiteral("color: %1; font-size: 24px; font-weight: bold; background: transparent;")
            .arg(color.name()));
    layout->addWidget(number);
    auto *caption = vx::ui::plainLabel(label, card);
    caption->setObjectName(QStringLiteral("statsSummaryLabel"));
    caption->setAlignment(Qt::AlignCenter);
    caption->setStyleSheet(
        QStringLiteral("color: #616161; font-size: 13px; background: transparent;"));
    layout->addWidget(caption);
    return card;
}

QWidget *StatsContent::buildStatsSection(const QString &title, const ReportCountMap &counts,
    int glyph, const std::function<QColor(const QString &)> &colorOf)
{
    auto *section = new QWidget(this);
    section->setObjectName(QStringLiteral("statsSection"));
    // Lets a section be found by its title, as the four share one object name.
    section->setProperty("title", title);
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *heading = new QHBoxLayout;
    heading->addWidget(statsIconLabel(DisplayGlyph(glyph), QColor(0x42, 0x42, 0x42), 20, section));
    auto *name = vx::ui::plainLabel(title, section);
    name->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold; color: #212121;"));
    heading->addWidget(name, 1);
    layout->addLayout(heading);
    // Without rows the section ends in a notice in place of the table, and the code below can
    // count on at least one entry.
    if (counts.isEmpty()) {
        auto *none = vx::ui::plainLabel(QStringLiteral("Không có dữ liệu"), section);
        none->setObjectName(QStringLiteral("statsNoData"));
        none->setAlignment(Qt::AlignCenter);
        none->setStyleSheet(
            QStringLiteral("background: #F5F5F5; color: #757575; border-radius: 6px;"
                           " padding: 16px; font-size: 14px;"));
        layout->addWidget(none);
        return section;
    }
    // Searched for, not taken from the first row, because the status table is not sorted by count.
    int largest = 0;
    for (const auto &entry : counts)
        largest = qMax(largest, entry.second);
    auto *table = new QFrame(section);
    table->setObjectName(QStringLiteral("statsTable"));
    table->setStyleSheet(
        QStringLiteral("QFrame#statsTable { border: 1px solid #E0E0E0; border-radius: 6px; }"));
    auto *rows = new QVBoxLayout(table);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    auto *head = new QWidget(table);
    head->setObjectName(QStringLiteral("statsHeader"));
    head->setStyleSheet(QStringLiteral("background: #F5F5F5; font-weight: bold; color: #424242;"));
    auto *headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(8, 6, 8, 6);
    const QStringList headings { QStringLiteral("Tên"), QStringLiteral("Biểu đồ"),
        QStringLiteral("Số lượng") };
    // These proportions and the side margins of 8 are repeated in buildStatsRow. Change them
    // together, or the headings no longer stand over their columns.
    const int stretch[] = { 3, 2, 1 };
    for (int i = 0; i < 3; ++i) {
        auto *cell = vx::ui::plainLabel(headings.at(i), head);
        cell->setAlignment(i == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
        headRow->addWidget(cell, stretch[i]);
    }
    rows->addWidget(head);
    for (const auto &entry : counts)
        rows->addWidget(buildStatsRow(entry.first, entry.second, largest, colorOf(entry.first)));
    layout->addWidget(table);
    return section;
}

// The row starts as a child of the content widget and moves to the table when the caller adds it
// to the table's layout.
QWidget *StatsContent::buildStatsRow(
    const QString &key, int count, int largest, const QColor &color)
{
    auto *row = new QWidget(this);
    row->setObjectName(QStringLiteral("statsRow"));
    // The properties keep the full key and the number, as the label may show a shortened key.
    row->setProperty("key", key);
    row->setProperty("count", count);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 4, 8, 4);
    auto *name = new vx::ui::ElidedLabel(key, 2, row);
    layout->addWidget(name, 3);
    // The same fraction as in shareText, so the fill and its text agree: 3 against 8 fills 0.375
    // of the track and reads "38%".
    const double fraction = largest > 0 ? double(count) / largest : 0.0;
    layout->addWidget(new StatsShareBar(fraction, shareText(count, largest), color, row), 2);
    auto *number = vx::ui::plainLabel(QString::number(count), row);
    number->setAlignment(Qt::AlignCenter);
    number->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(color.name()));
    layout->addWidget(number, 1);
    return row;
}

namespace {

// The strip across the bottom of the window that resizes it.
class StatsResizeHandle final : public QWidget {
public:
    explicit StatsResizeHandle(DraggableResizableWindow *window)
        : QWidget(window)
        , m_window(window)
    {
        setObjectName(QStringLiteral("resizeHandle"));
        setFixedHeight(20);
        setCursor(Qt::SizeFDiagCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QPixmap grip
            = vx::manager::displayPixmap(DisplayGlyph::DragHandle, QColor(0x9E, 0x9E, 0x9E), 18);
        p.drawPixmap((width() - grip.width()) / 2, (height() - grip.height()) / 2, grip);
    }
    // Accepting the press keeps it from passing on to the window beneath, whose own handler would
    // start a move at the same time.
    void mousePressEvent(QMouseEvent *event) override
    {
        m_from = event->globalPosition();
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!m_from)
            return;
        // Global positions are used because the handle itself shifts as the window grows; its
        // local coordinates would shift with it. Each event hands on only the distance since the
        // previous one.
        const QPointF at = event->globalPosition();
        m_window->resizeBy(at - *m_from);
        m_from = at;
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        m_from.reset();
        event->accept();
    }

private:
    // The window is also the parent and owns the handle, so this pointer is not deleted here.
    DraggableResizableWindow *m_window;
    std::optional<QPointF> m_from;
};

} // namespace

DraggableResizableWindow::DraggableResizableWindow(
    const QString &title, QWidget *body, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DraggableResizableWindow"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The bar has no mouse code of its own. Qt passes presses that a plain widget ignores up to
    // its parent, and so a drag on the bar reaches the window's handlers.
    m_titleBar = new QWidget(this);
    m_titleBar->setObjectName(QStringLiteral("statsTitleBar"));
    m_titleBar->setFixedHeight(50);
    m_titleBar->setAttribute(Qt::WA_StyledBackground);
    m_titleBar->setStyleSheet(
        QStringLiteral("QWidget#statsTitleBar { background: qlineargradient(x1:0, y1:0, x2:1, y2:0,"
                       " stop:0 #1565C0, stop:1 #42A5F5); border-top-left-radius: 12px;"
                       " border-top-right-radius: 12px; }"));
    auto *bar = new QHBoxLayout(m_titleBar);
    bar->setContentsMargins(16, 0, 8, 0);
    bar->addWidget(statsIconLabel(DisplayGlyph::Analytics, Qt::white, 22, m_titleBar));
    auto *name = vx::ui::plainLabel(title, m_titleBar);
    name->setObjectName(QStringLiteral("statsTitle"));
    name->setStyleSheet(QStringLiteral("color: white; font-weight: bold; font-size: 17px;"));
    bar->addWidget(name, 1);
    auto *close = new QToolButton(m_titleBar);
    close->setObjectName(QStringLiteral("statsClose"));
    close->setIcon(vx::manager::displayIcon(DisplayGlyph::Close, Qt::white, 20));
    close->setIconSize(QSize(20, 20));
    close->setAutoRaise(true);
    close->setToolTip(QStringLiteral("Đóng"));
    connect(close, &QToolButton::clicked, this, &DraggableResizableWindow::closeRequested);
    bar->addWidget(close);
    layout->addWidget(m_titleBar);

    // A null body leaves just the bar and the handle. Otherwise the panel becomes its owner, and
    // the stretch gives it the remaining height: 600 less 50 for the bar and 20 for the handle is
    // 530.
    if (body) {
        body->setParent(this);
        layout->addWidget(body, 1);
    }
    m_handle = new StatsResizeHandle(this);
    layout->addWidget(m_handle);
    // Applies the size alone; the position in m_frame refers to the layer, and turning it into
    // widget coordinates is left to whoever listens to frameChanged.
    resize(m_frame.size().toSize());
}

// Changes the stored frame without moving the widget. There is no limit, so the left and top may
// become negative.
void DraggableResizableWindow::moveBy(QPointF delta)
{
    m_frame.translate(delta);
    Q_EMIT frameChanged(m_frame);
}

// The top left corner stays, and width and height are limited separately: from 800 × 600 a delta
// of (500, -400) gives 1200 × 300. The values stay fractional, so small steps are not lost to
// rounding during a drag.
void DraggableResizableWindow::resizeBy(QPointF delta)
{
    const double w = std::clamp(m_frame.width() + delta.x(), MinWidth, MaxWidth);
    const double h = std::clamp(m_frame.height() + delta.y(), MinHeight, MaxHeight);
    m_frame.setSize(QSizeF(w, h));
    Q_EMIT frameChanged(m_frame);
}

void DraggableResizableWindow::mousePressEvent(QMouseEvent *event)
{
    m_dragFrom = event->globalPosition();
    event->accept();
}

void DraggableResizableWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragFrom)
        return;
    // Global coordinates again, since the window moves beneath the pointer. Storing the new
    // position makes the next delta start here; without that, earlier distance would be added
    // again with every event.
    const QPointF at = event->globalPosition();
    moveBy(at - *m_dragFrom);
    m_dragFrom = at;
    event->accept();
}

void DraggableResizableWindow::mouseReleaseEvent(QMouseEvent *event)
{
    // With no starting point the move handler returns at once, so the drag ends here.
    m_dragFrom.reset();
    event->accept();
}

// The radius of 12 recurs in the title bar's style sheet and in StatsPopupWindow::cardShape; if
// one differs, the corners no longer coincide.
void DraggableResizableWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 12, 12);
    p.fillPath(shape, Qt::white);
    p.setPen(QPen(QColor(0, 0, 0, 40), 1));
    p.drawPath(shape);
}

StatsPopupWindow::StatsPopupWindow(QList<vx::data::TaskHistoryModel> reports, QWidget *parent)
    : vx::ui::BarrierDialog(parent)
{
    setObjectName(QStringLiteral("StatsPopupWindow"));
    setWindowFlag(Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("Thống kê báo cáo"));
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("statsScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the scroll area, which is why the horizontal bar can be
    // switched off; height beyond the view is scrolled.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Created without a parent: setWidget hands it to the scroll area, which the panel then adopts
    // as its body.
    m_content = new StatsContent(std::move(reports));
    scroll->setWidget(m_content);
    // m_panel has no value before this line, and place(), placeCard and cardShape all read it. The
    // connections and the first placement therefore have to follow it.
    m_panel = new DraggableResizableWindow(QStringLiteral("Thống kê báo cáo"), scroll, this);
    connect(m_panel, &DraggableResizableWindow::frameChanged, this, [this] { place(); });
    connect(m_panel, &DraggableResizableWindow::closeRequested, this, &QDialog::reject);
    // The panel's initial frame is announced by no signal, so the first placement is made
    // directly.
    place();
}

// The offered area and size are ignored, as the frame alone decides. It is rounded with toRect
// just as in place(), so the card and the panel agree to the pixel.
QRect StatsPopupWindow::placeCard(const QRect &, const QSize &) const
{
    // Frame coordinates start at the corner of the window the dialog covers.
    return m_panel->frame().toRect();
}

void StatsPopupWindow::paintCard(QPainter &, const QRect &)
{
    // The panel paints its own rounded face.
}

// The frame is moved into coordinates counted from the card's own corner before it becomes a mask.
// The curve is flattened to a polygon of whole pixels, because that is what QRegion takes.
QRegion StatsPopupWindow::cardShape() const
{
    QPainterPath outline;
    outline.addRoundedRect(m_panel->frame().translated(-QPointF(cardRect().topLeft())), 12, 12);
    return QRegion(outline.toFillPolygon().toPolygon());
}

// The base class runs first, so the panel is placed against whatever geometry it leaves behind.
void StatsPopupWindow::showEvent(QShowEvent *event)
{
    vx::ui::BarrierDialog::showEvent(event);
    place();
}

// A new dialog size can change the card's corner, from which the panel's position is counted, so
// the panel is placed again.
void StatsPopupWindow::resizeEvent(QResizeEvent *event)
{
    vx::ui::BarrierDialog::resizeEvent(event);
    place();
}

void StatsPopupWindow::place()
{
    // The card's window is the part of the panel inside the covered window:
    // the panel may lie partly outside it, and is placed by hand.
    updateCard();
    // Read after updateCard(), so that the corner belongs to the current frame. With the frame's
    // left at 100 and the card's at 100 the panel sits at 0; dragged to -50 with the card at 0 it
    // sits at -50, and the part beyond the edge is cut off.
    const QRect frame = m_panel->frame().toRect();
    m_panel->setGeometry(frame.translated(-cardRect().topLeft()));
}
