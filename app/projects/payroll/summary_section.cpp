/*
 * Shows one section of the payroll summary as a heading, a navigation bar and a table with two
 * header rows and one or two rows per worker. The static builders ask SummaryRules which workers
 * have values; the section then creates a model that reads every text from the rules once, in its
 * constructor, so changed data needs a new section. The delegate paints straight from the model's
 * rows by their kind. Row heights are measured with hidden labels and used for both the rows and
 * the fixed height of the view, so the table has no vertical scrolling of its own.
 */
#include "projects/payroll/summary_section.h"

#include "projects/payroll/export_helper.h"
#include "ui/scroll_nav_bar.h"
#include "ui/plain_label.h"

#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace vx::payroll {

namespace {

// Both colour tables are indexed by sectionBand(). The values carry no alpha, which is fine here
// because QColor built from a QRgb is opaque.
const QRgb kSectionHead[3] = { 0xBBDEFB, 0xC8E6C9, 0xFFE0B2 };
const QRgb kSectionBody[3] = { 0xE3F2FD, 0xE8F5E9, 0xFFF3E0 };
const QColor kSectionGrey(0xEE, 0xEE, 0xEE);
const QColor kSectionLine(0xE0, 0xE0, 0xE0);
const QColor kSectionNgRow(0xFA, 0xFA, 0xFA);
const QColor kSectionRed(0xF4, 0x43, 0x36);
const QColor kSectionBlue(0x21, 0x96, 0xF3);
const QColor kSectionNote(0x80, 0x80, 0x80); // the HTML "grey" of the former labels
constexpr int kSectionMinRow = 32;
constexpr int kSectionSpacer = 4;

// Index 0 heads the worker column and 1 to 13 the summary columns. The order has to match
// congChuKeys in the model, or figures would stand under the wrong labels.
const char *const kSectionLabels[14] = { "Mã NV", "Tuần 1+2", "P1+2", "HT1+2", "Tuần 3+4", "P3+4",
    "HT3+4", "Công", "Phép", "Lễ", "HV", "Đêm", "CĐ", "HT" };

// Columns 1 to 3 give 0, 4 to 6 give 1 and 7 to 13 give 2. Callers pass summary columns only;
// column 0 and the day columns are coloured separately.
int sectionBand(int col)
{
    return col <= 3 ? 0 : (col <= 6 ? 1 : 2);
}

// Only the first column of each band carries a label. The limits 15 and 25 repeat the split made
// in SummaryRules::calculateSummary(), so they change together.
QString sectionBandLabel(int col)
{
    if (col == 1)
        return QStringLiteral("Ngày 1-15");
    if (col == 4)
        return QStringLiteral("Ngày 16-25");
    if (col == 7)
        return QStringLiteral("Tổng tháng");
    return QString();
}

QFont sectionFont(const QFont &base, int px, bool bold, bool italic = false)
{
    QFont f = base;
    f.setPixelSize(px);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

// The row heights the cells need, measured once per application font with
// labels laid out as the cells' texts are, so that rows keep the height the
// summary has always had.
struct SectionHeights {
    // Starts empty, so the first call measures; afterwards a different application font causes a
    // new measurement.
    QString fontKey;
    int band = kSectionMinRow;
    int labels = kSectionMinRow;
    int regular = kSectionMinRow;
    int congChu = kSectionMinRow;
    int ngThuong = kSectionMinRow;
};

// Measures text with a label that is never shown, using the same border and font size as a cell.
// The result is at least kSectionMinRow.
int sectionProbe(const QString &html, int width, bool bold, bool wrap)
{
    QLabel probe(html);
    probe.setTextFormat(Qt::RichText);
    probe.setAlignment(Qt::AlignCenter);
    probe.setFixedWidth(width);
    probe.setWordWrap(wrap);
    probe.setStyleSheet(QStringLiteral("QLabel { border: 1px solid #E0E0E0; font-size: 12px;%1 }")
                            .arg(bold ? QStringLiteral(" font-weight: bold;") : QString()));
    // The style sheet's font and border apply only once the label is polished; measuring before
    // that would use the plain font.
    probe.ensurePolished();
    // Wrapped text needs its height at the given width, while unwrapped text takes its height from
    // the number of lines.
    const int h = wrap ? probe.heightForWidth(width) : probe.sizeHint().height();
    return std::max(kSectionMinRow, h);
}

// Creates widgets, so it belongs on the GUI thread. The result is shared by all sections and
// replaced as a whole when the font changes.
const SectionHeights &sectionHeights()
{
    static SectionHeights known;
    const QString key = QApplication::font().key();
    if (known.fontKey == key)
        return known;
    SectionHeights h;
    h.fontKey = key;
    // Starts at 1 because the label of column 0 isn't measured. The tallest wrapped label decides
    // the height of its header row.
    for (int c = 1; c < 14; ++c) {
        h.band = std::max(h.band, sectionProbe(sectionBandLabel(c), 60, true, true));
        h.labels = std::max(
            h.labels, sectionProbe(QString::fromUtf8(kSectionLabels[c]), 60, true, true));
    }
    // Day columns stack a small total over the day number, so the label row must also fit these
    // two lines.
    h.labels = std::max(h.labels,
        sectionProbe(
            QStringLiteral("<span style=\"font-size:10px;\">0</span><br>1"), 60, true, false));
    // The letter A stands in for code and name: without wrapping only the number of lines matters,
    // so a long name doesn't make its row higher.
    const QString who = QStringLiteral("<b>A</b><br><span style=\"font-size:10px;\">A</span>");
    h.regular = sectionProbe(who, 120, false, false);
    h.congChu = sectionProbe(
        who + QStringLiteral("<br><i style=\"font-size:10px;\">Công chữ</i>"), 120, false, false);
    h.ngThuong = sectionProbe(
        QStringLiteral("<i style=\"font-size:10px;\">NG thường</i>"), 120, false, false);
    known = h;
    return known;
}

} // namespace

// ---------------------------------------------------------------- model

SummarySectionModel::SummarySectionModel(const SummaryRules &rules,
    const QHash<QString, QString> &names, const QString &column, bool chuGioThuong,
    const QStringList &workers, QObject *parent)
    : QAbstractTableModel(parent)
    , m_days(rules.daysInMonth())
{
    // Finds the summary keys that belong to this column. Only Regular rows read them; the other
    // kinds use fixed keys.
    AttendanceSection keys;
    for (const AttendanceSection &s : attendanceSections())
        if (s.key == column)
            keys = s;
    const int days = int(m_days.size());
    // Two header rows plus, per worker, one or two rows and a spacer. Ten workers with one row
    // each reserve 22 and use 21, as the last has no spacer.
    m_rows.reserve(2 + workers.size() * (chuGioThuong ? 3 : 2));

    // `cells` leaves out column 0, so column c is stored at c - 1 and day i at 13 + i. The
    // painting and data() code relies on this offset.
    Row band { RowKind::BandHeader, {}, {}, {} };
    Row labels { RowKind::LabelHeader, {}, {}, {} };
    band.cells.reserve(13 + days);
    labels.cells.reserve(13 + days);
    for (int c = 1; c < FixedColumns; ++c) {
        band.cells << sectionBandLabel(c);
        labels.cells << QString::fromUtf8(kSectionLabels[c]);
    }
    for (int d : std::as_const(m_days)) {
        band.cells << QString();
        // This is the day's total over all workers from PhanLoai and overtime, not a total of the
        // section's own column, so it is the same in each section.
        labels.cells << SummaryRules::formatNumberValue(rules.dailyTotal(d));
    }
    m_rows << band << labels;

    // Runs parallel to kSectionLabels. Entry 0 is null and must not be read, which is why the loop
    // below starts at 1.
    static const char *const congChuKeys[14] = { nullptr, "tuan12", "p12", "ht12", "tuan34", "p34",
        "ht34", "cong", "phep", "le", "hv", "dem", "cd", "ht" };
    const QString dayCodes = QStringLiteral("CongThuongChu");
    const QString overtime = QStringLiteral("NgoaiGioThuong");
    for (qsizetype w = 0; w < workers.size(); ++w) {
        const QString &code = workers[w];
        const SummaryMap summary = rules.calculateSummary(code);
        const QString name = names.value(code);
        // With chuGioThuong a worker gets a day-code row followed by an overtime row; otherwise
        // the loop stops after the single Regular row.
        const RowKind kinds[2]
            = { chuGioThuong ? RowKind::CongChu : RowKind::Regular, RowKind::NgThuong };
        for (int k = 0; k < (chuGioThuong ? 2 : 1); ++k) {
            const RowKind kind = kinds[k];
            Row row { kind, code, name, {} };
            // Sized before filling because the cells are written by index; those left alone stay
            // empty and are painted without text.
            row.cells.resize(13 + days);
            auto fixed = [&row](int c) -> QString & { return row.cells[c - 1]; };
            // A Regular row fills only the three sums of its column and the three HT figures; the
            // P columns and those from Phép to CĐ stay blank.
            if (kind == RowKind::Regular) {
                fixed(1) = summaryValue(summary, keys.key12);
                fixed(4) = summaryValue(summary, keys.key34);
                fixed(7) = summaryValue(summary, keys.keyMonth);
                fixed(3) = summaryValue(summary, QStringLiteral("ht12"));
                fixed(6) = summaryValue(summary, QStringLiteral("ht34"));
                fixed(13) = summaryValue(summary, QStringLiteral("ht"));
            } else if (kind == RowKind::CongChu) {
                for (int c = 1; c < FixedColumns; ++c)
                    fixed(c) = summaryValue(summary, QLatin1String(congChuKeys[c]));
            } else {
                // These sums are in days while the day cells of the same row show the stored
                // hours: three days of 4 hours appear as 4 each and sum to 12 / 8 = 1.5. The third
                // part of the period shows only within the total.
                fixed(1) = summaryValue(summary, QStringLiteral("ng_days12"));
                fixed(4) = summaryValue(summary, QStringLiteral("ng_days34"));
                fixed(7) = summaryValue(summary, QStringLiteral("ng_total"));
            }
            const QString &dayColumn = kind == RowKind::Regular ? column
                : kind == RowKind::CongChu                      ? dayCodes
                                                                : overtime;
            for (int i = 0; i < days; ++i)
                row.cells[13 + i] = SummarySection::dayCellText(
                    kind, rules.attendanceForDay(code, m_days[i], dayColumn));
            m_rows << std::move(row);
        }
        // Spacers stand between workers only, so the table doesn't end with an empty strip.
        if (w + 1 < workers.size())
            m_rows << Row { RowKind::Spacer, {}, {}, {} };
    }
}

// The one source of row heights for contentHeight(), the delegate and the section's row sizes; if
// these differed, rows would be cut off or leave a gap.
int SummarySectionModel::rowHeight(int row) const
{
    const SectionHeights &h = sectionHeights();
    switch (m_rows[row].kind) {
    case RowKind::BandHeader:
        return h.band;
    case RowKind::LabelHeader:
        return h.labels;
    case RowKind::Regular:
        return h.regular;
    case RowKind::CongChu:
        return h.congChu;
    case RowKind::NgThuong:
        return h.ngThuong;
    case RowKind::Spacer:
        break;
    }
    return kSectionSpacer;
}

int SummarySectionModel::contentHeight() const
{
    int total = 0;
    for (int r = 0; r < m_rows.size(); ++r)
        total += rowHeight(r);
    return total;
}

int SummarySectionModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent gets zero, as Qt expects from a flat model.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int SummarySectionModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : FixedColumns + int(m_days.size());
}

QVariant SummarySectionModel::data(const QModelIndex &index, int role) const
{
    // Supplies text only. The delegate doesn't call this but reads the rows directly, so a change
    // of wording has to be made in both places.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows[index.row()];
    const int c = index.column();
    switch (row.kind) {
    case RowKind::Spacer:
        return QString();
    case RowKind::BandHeader:
        return c == 0 ? QString() : row.cells.value(c - 1);
    case RowKind::LabelHeader:
        if (c == 0)
            return QString::fromUtf8(kSectionLabels[0]);
        if (c < FixedColumns)
            return row.cells.value(c - 1);
        // Two lines in the order in which they are painted: the day's total, then the day number.
        return QString(
            row.cells.value(c - 1) + u'\n' + QString::number(m_days.value(c - FixedColumns)));
    case RowKind::NgThuong:
        return c == 0 ? QStringLiteral("NG thường") : row.cells.value(c - 1);
    case RowKind::Regular:
    case RowKind::CongChu:
        if (c == 0)
            return QString(row.code + u'\n' + row.name
                + (row.kind == RowKind::CongChu ? QStringLiteral("\nCông chữ") : QString()));
        return row.cells.value(c - 1);
    }
    return {};
}

// ---------------------------------------------------------------- delegate

QSize SummarySectionDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    // The cast requires the view to use SummarySectionModel directly; with a proxy in between,
    // index.model() would be another type.
    const auto *model = static_cast<const SummarySectionModel *>(index.model());
    return { SummarySectionModel::columnWidth(index.column()), model->rowHeight(index.row()) };
}

// Fills the background, draws the border and then the text. The base class isn't called, so style
// effects such as selection or focus don't appear. Each text branch sets its own font and pen and
// doesn't depend on what the previous cell left behind.
void SummarySectionDelegate::paint(
    QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = static_cast<const SummarySectionModel *>(index.model());
    const SummarySectionModel::Row &row = model->rowAt(index.row());
    using Kind = SummarySectionModel::RowKind;
    const QRect rect = option.rect;
    const int c = index.column();
    const bool summaryColumn = c >= 1 && c < SummarySectionModel::FixedColumns;
    if (row.kind == Kind::Spacer) {
        p->fillRect(rect, Qt::white);
        return;
    }
    const bool header = row.kind == Kind::BandHeader || row.kind == Kind::LabelHeader;
    QColor background(Qt::white);
    // Summary columns take the colour of their band, darker in headers. Elsewhere headers are
    // grey, overtime rows nearly white and other cells white.
    if (summaryColumn)
        background = QColor(header ? kSectionHead[sectionBand(c)] : kSectionBody[sectionBand(c)]);
    else if (header)
        background = kSectionGrey;
    else if (row.kind == Kind::NgThuong)
        background = kSectionNgRow;
    p->fillRect(rect, background);
    p->setPen(kSectionLine);
    // A one-pixel outline reaches one pixel past the rectangle's width and height, so shrinking it
    // keeps the border inside the cell.
    p->drawRect(rect.adjusted(0, 0, -1, -1));

    const QRect inner = rect.adjusted(1, 1, -1, -1);
    const QFont &base = option.font;
    struct Line {
        QString text;
        QFont font;
        QColor color;
    };
    // Centres a stack of lines with different fonts. With 40 pixels inside and lines of 12 and 16,
    // the first begins (40 - 28) / 2 = 6 pixels from the top.
    auto drawLines = [&](std::initializer_list<Line> lines) {
        int total = 0;
        for (const Line &l : lines)
            total += QFontMetrics(l.font).height();
        int y = inner.top() + (inner.height() - total) / 2;
        for (const Line &l : lines) {
            const int h = QFontMetrics(l.font).height();
            p->setFont(l.font);
            p->setPen(l.color);
            p->drawText(QRect(inner.left(), y, inner.width(), h), Qt::AlignCenter, l.text);
            y += h;
        }
    };
    const QString text = c == 0 ? QString() : row.cells.value(c - 1);
    switch (row.kind) {
    case Kind::BandHeader:
    case Kind::LabelHeader:
        // Only day columns have two header lines, with the total in red above the day number.
        if (row.kind == Kind::LabelHeader && !summaryColumn && c > 0) {
            drawLines({ { text, sectionFont(base, 10, true), kSectionRed },
                { QString::number(model->days().value(c - SummarySectionModel::FixedColumns)),
                    sectionFont(base, 12, true), Qt::black } });
        } else {
            const QString label = c == 0
                ? (row.kind == Kind::LabelHeader ? QString::fromUtf8(kSectionLabels[0]) : QString())
                : text;
            if (!label.isEmpty()) {
                // Band and figure labels are wider than a 60-pixel column: they wrap.
                p->setFont(sectionFont(base, 12, true));
                p->setPen(Qt::black);
                p->drawText(inner, Qt::AlignCenter | Qt::TextWordWrap, label);
            }
        }
        break;
    case Kind::Regular:
    case Kind::CongChu:
        if (c == 0) {
            if (row.kind == Kind::CongChu)
                drawLines({ { row.code, sectionFont(base, 12, true), Qt::black },
                    { row.name, sectionFont(base, 10, false), kSectionNote },
                    { QStringLiteral("Công chữ"), sectionFont(base, 10, false, true),
                        kSectionNote } });
            else
                drawLines({ { row.code, sectionFont(base, 12, true), Qt::black },
                    { row.name, sectionFont(base, 10, false), kSectionNote } });
            break;
        }
        // Column 0 has already left through the break, so only figures and day cells arrive here,
        // and they are painted like those of an overtime row.
        [[fallthrough]];
    case Kind::NgThuong:
        if (c == 0) {
            drawLines({ { QStringLiteral("NG thường"), sectionFont(base, 10, false, true),
                kSectionNote } });
        } else if (!text.isEmpty()) {
            p->setFont(sectionFont(base, 12, true));
            // Colour separates the sums in black from the single days in blue.
            p->setPen(summaryColumn ? QColor(Qt::black) : kSectionBlue);
            p->drawText(inner, Qt::AlignCenter, text);
        }
        break;
    case Kind::Spacer:
        break;
    }
}

// ---------------------------------------------------------------- section

QString SummarySection::dayCellText(RowKind kind, const QString &value)
{
    // Hides the texts that mean "nothing" for a row kind. A day-code row hides only "Ro" and would
    // show "0"; an overtime row hides only "0"; a Regular row may hold either kind of column and
    // hides both.
    switch (kind) {
    case RowKind::Regular:
        return value == QStringLiteral("0") || value == QStringLiteral("Ro") ? QString() : value;
    case RowKind::CongChu:
        return value == QStringLiteral("Ro") ? QString() : value;
    case RowKind::NgThuong:
        return value == QStringLiteral("0") ? QString() : value;
    default:
        break;
    }
    return QString();
}

QWidget *SummarySection::buildChuGioThuongSection(
    const SummaryRules &rules, const QHash<QString, QString> &names, QWidget *parent)
{
    const QString column = QStringLiteral("CongThuongChu");
    const QStringList workers = rules.employeesWithValueInColumn(column);
    // Without workers the caller still gets a widget, of size zero, so it needs no null test
    // before placing the result in a layout.
    if (workers.isEmpty()) {
        auto *empty = new QWidget(parent);
        empty->setFixedSize(0, 0);
        return empty;
    }
    return new SummarySection(
        rules, names, column, QStringLiteral("Chữ & Giờ thường"), true, workers, parent);
}

QWidget *SummarySection::buildRegularSection(const SummaryRules &rules,
    const QHash<QString, QString> &names, const QString &column, const QString &title,
    QWidget *parent)
{
    // The list is fetched once, decides whether there is a section at all and is then passed on,
    // so the table has exactly these workers.
    const QStringList workers = rules.employeesWithValueInColumn(column);
    if (workers.isEmpty()) {
        auto *empty = new QWidget(parent);
        empty->setFixedSize(0, 0);
        return empty;
    }
    return new SummarySection(rules, names, column, title, false, workers, parent);
}

QList<SummarySection::RowKind> SummarySection::rowKinds() const
{
    // Skips the two header rows but keeps spacers: two workers with day codes give CongChu,
    // NgThuong, Spacer, CongChu, NgThuong.
    QList<RowKind> kinds;
    for (int r = 2; r < m_model->rowCount(); ++r)
        kinds << m_model->rowAt(r).kind;
    return kinds;
}

SummarySection::SummarySection(const SummaryRules &rules, const QHash<QString, QString> &names,
    const QString &column, const QString &title, bool chuGioThuong, const QStringList &workers,
    QWidget *parent)
    : QWidget(parent)
{
    // The column name makes the object names of sections for different columns distinct.
    setObjectName(QStringLiteral("summarySection_") + column);
    auto *outer = new QVBoxLayout(this);
    auto *heading = vx::ui::plainLabel(title);
    heading->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    outer->addWidget(heading);

    m_model = new SummarySectionModel(rules, names, column, chuGioThuong, workers, this);
    m_view = new QTableView;
    m_view->setObjectName(QStringLiteral("sectionTable"));
    m_view->setModel(m_model);
    // The view doesn't take ownership of a delegate, so the parent given here is what deletes it.
    m_view->setItemDelegate(new SummarySectionDelegate(m_view));
    // The header rows are part of the model, so the view's own headers are hidden. They still
    // control the row and column sizes set below.
    m_view->horizontalHeader()->hide();
    m_view->verticalHeader()->hide();
    // The delegate draws the cell borders; a grid as well would double them.
    m_view->setShowGrid(false);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The fixed height set below makes room for all rows, so a vertical bar would have nothing to
    // scroll.
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Beyond the last column the view shows the window's colour, as before.
    QPalette pal = m_view->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Window));
    m_view->setPalette(pal);
    QHeaderView *columns = m_view->horizontalHeader();
    columns->setMinimumSectionSize(1);
    columns->setSectionResizeMode(QHeaderView::Fixed);
    // Applies to every column; the worker column gets its own width afterwards.
    columns->setDefaultSectionSize(SummarySectionModel::columnWidth(1));
    m_view->setColumnWidth(0, SummarySectionModel::columnWidth(0));
    QHeaderView *rows = m_view->verticalHeader();
    // Lowers the style's minimum, which could otherwise stretch the 4-pixel spacer rows and make
    // the content higher than contentHeight() says.
    rows->setMinimumSectionSize(1);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // Heights are set once from the current font, so a later change of font needs a new section.
    for (int r = 0; r < m_model->rowCount(); ++r)
        rows->resizeSection(r, m_model->rowHeight(r));
    auto *nav = new vx::ui::ScrollNavBar(m_view->horizontalScrollBar());
    outer->addWidget(nav);
    // Includes room for the horizontal bar whether or not it shows, so it can't cover the last
    // row: 300 pixels of rows and a 15-pixel bar give 319.
    m_view->setFixedHeight(
        m_model->contentHeight() + m_view->horizontalScrollBar()->sizeHint().height() + 4);
    outer->addWidget(m_view);
    auto *rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    outer->addWidget(rule);
}

} // namespace vx::payroll
