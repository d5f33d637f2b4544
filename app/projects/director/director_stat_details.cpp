/*
 * Turns an overview card's title and the report records into a list and shows it in a dialog of
 * painted rows. statDetailsFor picks the heading and the rows, either departments with counts or
 * reports, and statRecordTexts prepares the texts of one report. The list measures, paints and
 * hit-tests rows through drawDepartment and drawRecord, which only measure when they get no
 * painter; oneLineHeightOf repeats their layout as plain sums and has to follow it. Taps and Enter
 * end in act, which closes the dialog and hands the choice to the DirectorScreen, or folds the
 * row. Fold flags, heights, shapes and thumbnails sit in arrays indexed by row, and a thumbnail is
 * fetched when its row is first painted.
 */
#include "projects/director/director_stat_details.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/detach.h"
#include "core/report_figures.h"
#include "data/record_rules.h"
#include "projects/card_list.h"
#include "projects/director/director_images.h"
#include "projects/director/director_screen.h"
#include "projects/manager/manager_icons.h"
#include "ui/image_loader.h"
#include "ui/plain_label.h"

namespace {

// The list's and the cards' measures.
constexpr int StatListMargin = 12, StatListGap = 8;
constexpr int StatCardPadX = 12, StatCardPadY = 10, StatCardBorder = 1;
constexpr int StatThumb = 50, StatIcon = 32, StatTopGap = 12, StatLineGap = 2;
constexpr int StatFoldGap = 6, StatDetailsTop = 8, StatDetailsGap = 6, StatBoxPad = 8;
constexpr int StatDepartmentMinHeight = 44, StatDepartmentPadX = 12, StatDepartmentPadY = 8;
const QColor StatCardLine(0xE0, 0xE0, 0xE0);
const QColor StatGreyBox(0xF5, 0xF5, 0xF5);
const QColor StatSolutionBox(0xE8, 0xF5, 0xE9);
const QColor StatSolutionLine(0x4C, 0xAF, 0x50);
const QColor StatThumbFailed(0xE0, 0xE0, 0xE0);
const QColor StatThumbFailedText(0xEF, 0x9A, 0x9A);
const QColor StatThumbRing(0x9E, 0x9E, 0x9E);
constexpr int StatUnbounded = 100000;
// The parts of a report that change its height.
enum StatShape : char { StatShapeRead = 1, StatShapePhoto = 2, StatShapeTime = 4, StatShapeSolution = 8 };

// Present and not empty, as stored (blanks count as content).
bool directorStatHas(const QVariantMap &record, const char *column)
{
    const QVariant v = record.value(QLatin1String(column));
    return !vx::data::value::isNull(v) && !vx::data::value::textForm(v).isEmpty();
}

// Only a null column gives `missing`. A stored empty string comes back as it is, so a report with
// an empty ViTri has a blank title and not the fallback text.
QString directorStatText(const QVariantMap &record, const char *column, const QString &missing)
{
    const QVariant v = record.value(QLatin1String(column));
    if (vx::data::value::isNull(v))
        return missing;
    return vx::data::value::textForm(v);
}

// Plain text format keeps report text that looks like markup from being rendered as such.
QLabel *directorStatLabel(const QString &text, int px, bool bold, QWidget *parent)
{
    auto *label = vx::ui::plainLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont f = label->font();
    f.setPixelSize(px);
    f.setBold(bold);
    label->setFont(f);
    return label;
}

// Wrapped plain text at `x`, `y` (drawn when there is a painter); its height.
int directorStatWrapped(QPainter *p, int x, int y, int width, const QString &text, const QFont &font,
    const QColor &colour)
{
    // The height is computed the same way with and without a painter, so a measuring pass and a
    // painting pass move down by the same amount.
    const int h = vx::projects::paint::textHeight(text, font, width, StatUnbounded);
    if (p)
        vx::projects::paint::text(*p, QRect(x, y, width, h), text, font, colour, StatUnbounded);
    return h;
}

// A box of wrapped text with the boxes' padding; its height.
int directorStatBox(QPainter *p, int x, int y, int width, const QString &text, const QColor &fill,
    const QColor &line, const QColor &colour)
{
    // An invalid line colour means a box without outline. At width 300 the text gets 300 - 2 * 8 =
    // 284 without a line and 300 - 2 * 9 = 282 with one, and the height is the text's plus 16 or
    // 18.
    const int border = line.isValid() ? 1 : 0;
    const QFont font = vx::projects::paint::font(13);
    const int inner = std::max(1, width - 2 * (StatBoxPad + border));
    const int textH = vx::projects::paint::textHeight(text, font, inner, StatUnbounded);
    const int h = textH + 2 * (StatBoxPad + border);
    if (p) {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(line.isValid() ? QPen(line, 1) : Qt::NoPen);
        p->setBrush(fill);
        // The half pixel inset puts the one pixel outline on whole pixels, inside the box.
        p->drawRoundedRect(QRectF(x, y, width, h).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        p->restore();
        vx::projects::paint::text(*p, QRect(x + StatBoxPad + border, y + StatBoxPad + border, inner, textH), text,
            font, colour, StatUnbounded);
    }
    return h;
}

// The photo cropped to fill the thumbnail's box, centred.
QImage directorStatCrop(const QImage &image, int side)
{
    // A null image stays null, which fetchThumb takes as a failed load. Otherwise the shorter side
    // is scaled to `side` and the excess of the longer one is cut equally: 200 x 100 with side 50
    // becomes 100 x 50, copied from x = 25.
    if (image.isNull())
        return {};
    const QImage scaled
        = image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return scaled.copy((scaled.width() - side) / 2, (scaled.height() - side) / 2, side, side);
}

// Padding 12, icon 16, gap 4, caption, padding 12, so a caption 80 wide gives a button 124 wide.
// The caption has to be the one drawRecord paints, and oneLineHeightOf relies on the same height.
QSize directorStatButtonSize(const QFont &font)
{
    const QFontMetrics fm(font);
    const int icon = 16;
    return { 12 + icon + 4 + fm.horizontalAdvance(QStringLiteral("Xem hình ảnh")) + 12,
        std::max(icon, fm.height()) + 12 };
}

// The list of the dialog: Enter on an unfolded report with a photo opens
// the photo, as its painted button does; Space folds it.
class DirectorStatRowsView final : public vx::projects::PaintedRowsView {
public:
    using PaintedRowsView::PaintedRowsView;
    // Tells whether Enter on this row should open its photo; when unset or false, the key goes to
    // the base class.
    std::function<bool(int row)> enterOpensPhoto;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        const QModelIndex current = currentIndex();
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && current.isValid()
            && enterOpensPhoto && enterOpensPhoto(current.row())) {
            // Sends the same signal as a tap on the painted button, so both end in act. That
            // closes the dialog, which is why only the event is touched afterwards.
            Q_EMIT tapped(current.row(), vx::director::DirectorStatDialog::PhotoArea);
            event->accept();
            return;
        }
        PaintedRowsView::keyPressEvent(event);
    }
};

} // namespace

namespace vx::director {

// The card is recognised by its exact title, so the strings here have to match those the cards
// send. A title that matches none of the three gives the full list of reports.
StatDetails statDetailsFor(const QString &cardTitle, const QList<QVariantMap> &records)
{
    StatDetails d;
    if (cardTitle == QStringLiteral("Số dự án")) {
        d.heading = QStringLiteral("Danh sách dự án");
        d.departments = true;
        // Maps a department to its position in d.rows, which keeps the order of first appearance:
        // reports from A, B, A give A with 2 and B with 1. A null department is counted together
        // with the empty name.
        QHash<QString, int> index;
        for (const QVariantMap &record : records) {
            const QString boPhan = directorStatText(record, "BoPhan", QString());
            auto it = index.find(boPhan);
            if (it == index.end()) {
                index.insert(boPhan, int(d.rows.size()));
                d.rows << QVariantMap { { QStringLiteral("BoPhan"), boPhan },
                    { QStringLiteral("Count"), 1 } };
            } else {
                // The stored positions stay right because rows are only appended during the loop.
                QVariantMap &row = d.rows[*it];
                row[QStringLiteral("Count")] = row.value(QStringLiteral("Count")).toInt() + 1;
            }
        }
        return d;
    }
    if (cardTitle == QStringLiteral("Số vấn đề")) {
        d.heading = QStringLiteral("Danh sách vấn đề");
        for (const QVariantMap &record : records)
            if (vx::ReportFigures::isIssue(record))
                d.rows << record;
        return d;
    }
    if (cardTitle == QStringLiteral("Tỉ lệ giải quyết")) {
        d.heading = QStringLiteral("Vấn đề đã giải quyết");
        for (const QVariantMap &record : records)
            if (vx::ReportFigures::isSolved(record))
                d.rows << record;
        return d;
    }
    d.heading = QStringLiteral("Danh sách báo cáo");
    d.rows = records;
    return d;
}

// Null columns get their fallback texts here, so the painting code needs no null checks. The
// solution stays unset and the photo empty when the column is null or empty, and drawRecord leaves
// those parts out.
StatRecordTexts statRecordTexts(const QVariantMap &record)
{
    StatRecordTexts t;
    t.title = directorStatText(record, "ViTri", QStringLiteral("Không có tiêu đề"));
    t.department = QStringLiteral("Bộ phận: ") + directorStatText(record, "BoPhan", QString());
    t.codeBox = directorStatText(record, "ChiTiet2", QStringLiteral("Không có mã"));
    t.code = QStringLiteral("Mã: ") + t.codeBox;
    const QVariant day = record.value(QStringLiteral("Ngay"));
    const QVariant hour = record.value(QStringLiteral("Gio"));
    // The time needs both day and hour; with one of them null it stays empty and its line takes no
    // space. oneLineHeightOf tests the same two columns.
    if (!vx::data::value::isNull(day) && !vx::data::value::isNull(hour))
        t.time = QStringLiteral("Thời gian: ") + vx::data::value::textForm(day) + u' '
            + vx::data::value::textForm(hour);
    t.content = directorStatText(record, "ChiTiet", QStringLiteral("Không có nội dung"));
    t.reporter = directorStatText(record, "NguoiDung", QString());
    if (directorStatHas(record, "GiaiPhap"))
        t.solution = directorStatText(record, "GiaiPhap", QString());
    if (directorStatHas(record, "HinhAnh"))
        t.photo = directorStatText(record, "HinhAnh", QString());
    return t;
}

DirectorStatDialog::DirectorStatDialog(
    DirectorScreen *screen, StatDetails details, const QColor &colour, QWidget *parent)
    : BarrierDialog(parent)
    , m_screen(screen)
    , m_details(std::move(details))
    , m_colour(colour)
{
    setObjectName(QStringLiteral("statDetailsDialog"));
    // Leaves 32 pixels of the window's width and takes 70 % of its height, with a floor of 320 x
    // 240: a 400 x 800 window gives 368 x 560. Without a screen the size is left alone.
    if (QWidget *window = screen ? screen->window() : nullptr)
        resize(qMax(320, window->width() - 32), qMax(240, int(window->height() * 0.7)));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *band = new QFrame(this);
    band->setObjectName(QStringLiteral("statDetailsHeader"));
    // The selector by object name keeps the background off the child widgets, and name() gives the
    // colour without its alpha.
    band->setStyleSheet(
        QStringLiteral("#statDetailsHeader { background: %1; }").arg(colour.name()));
    auto *bandRow = new QHBoxLayout(band);
    bandRow->setContentsMargins(16, 12, 8, 12);
    auto *heading = directorStatLabel(m_details.heading, 18, true, band);
    heading->setObjectName(QStringLiteral("statDetailsHeading"));
    heading->setStyleSheet(QStringLiteral("color: white;"));
    bandRow->addWidget(heading, 1);
    m_close = new QToolButton(band);
    m_close->setObjectName(QStringLiteral("statDetailsClose"));
    m_close->setText(QStringLiteral("✕"));
    m_close->setStyleSheet(
        QStringLiteral("QToolButton { color: white; border: none; font-size: 20px; }"));
    connect(m_close, &QToolButton::clicked, this, &QDialog::reject);
    bandRow->addWidget(m_close);
    column->addWidget(band);

    // With no rows the constructor ends here, before the list and the row arrays are set up.
    // isUnfolded, toggle and act still work, as their range checks turn down any row.
    if (m_details.rows.isEmpty()) {
        auto *empty = directorStatLabel(QStringLiteral("Không có dữ liệu"), 15, false, this);
        empty->setObjectName(QStringLiteral("statDetailsEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        column->addWidget(empty, 1);
        return;
    }
    const size_t count = size_t(m_details.rows.size());
    // One entry per row in each array: 0 for folded, -1 for a height not yet measured, 0 for a
    // shape not yet read.
    m_unfolded.assign(count, 0);
    m_heights.assign(count, -1);
    m_shapes.assign(count, 0);
    const auto lineOf = [](int px, bool bold) { return QFontMetrics(vx::projects::paint::font(px, bold)).height(); };
    // Filled by position: title, small, text, caption, name, button. Sizes and weights have to
    // match the fonts used in drawRecord and drawDepartment, or the estimated heights drift from
    // the measured ones.
    m_lineHeights = { lineOf(15, true), lineOf(12, false), lineOf(13, false), lineOf(13, true),
        std::max(lineOf(14, true), lineOf(13, false)), directorStatButtonSize(QApplication::font()).height() };
    // Only reports have thumbnails and the document icon; the department rows never reach the code
    // that reads them.
    if (!m_details.departments) {
        m_thumbs.resize(count);
        m_documentIcon = vx::manager::glyphIcon(vx::manager::Glyph::Document, colour, StatIcon)
                             .pixmap(StatIcon, StatIcon);
    }

    auto *list = new DirectorStatRowsView(this);
    m_list = list;
    list->setObjectName(QStringLiteral("statDetailsList"));
    // The callbacks capture the dialog, which is the list's parent.
    list->rowHeight = [this](int row, int width) { return heightOf(row, width); };
    // Only the rows shown are measured; the others are laid out as if their
    // texts fit their lines, as they do at the dialog's usual widths.
    list->estimatedHeight = [this](int row, int) { return oneLineHeightOf(row); };
    list->paintRow = [this](QPainter &p, int row, const QRect &rect, bool) {
        // Cuts the outer margins off the row: 12 at the sides, 12 above the first and below the
        // last card, 8 between cards. heightOf and oneLineHeightOf add the same amounts, so a
        // change here has to be made there too.
        const QRect card = rect.adjusted(StatListMargin, row == 0 ? StatListMargin : 0,
            -StatListMargin, -(row + 1 == m_details.rows.size() ? StatListMargin : StatListGap));
        if (m_details.departments)
            drawDepartment(&p, row, card);
        else
            drawRecord(&p, row, card, nullptr);
    };
    // The photo button of an unfolded report is the only area with its own name; act takes a tap
    // anywhere else on a report as folding.
    list->areas = [this](int row, const QRect &rect) {
        QList<vx::projects::PaintedRowsView::Area> out;
        if (m_details.departments || !m_unfolded[size_t(row)])
            return out;
        const QRect card = rect.adjusted(StatListMargin, row == 0 ? StatListMargin : 0,
            -StatListMargin, -(row + 1 == m_details.rows.size() ? StatListMargin : StatListGap));
        QRect button;
        // A measuring pass fills in the button's place, so the tap area comes from the same layout
        // as the painted button. Without a photo the rectangle stays invalid and no area is
        // reported.
        drawRecord(nullptr, row, card, &button);
        if (button.isValid())
            out << vx::projects::PaintedRowsView::Area { PhotoArea, button };
        return out;
    };
    // Gives the lines of a folded report even when it is unfolded, and leaves out the time when
    // there is none.
    list->rowText = [this](int row) {
        const QVariantMap &r = m_details.rows.at(row);
        if (m_details.departments)
            return QString(r.value(QStringLiteral("BoPhan")).toString() + u'\n'
                + QString::number(r.value(QStringLiteral("Count")).toInt()) + QStringLiteral(" báo cáo"));
        const StatRecordTexts t = statRecordTexts(r);
        QStringList lines { t.title, t.department, t.code };
        if (!t.time.isEmpty())
            lines << t.time;
        return lines.join(u'\n');
    };
    // True exactly when drawRecord lays out a photo button for the row, so Enter cannot open a
    // photo that has no button.
    list->enterOpensPhoto = [this](int row) {
        return !m_details.departments && m_unfolded[size_t(row)]
            && directorStatHas(m_details.rows.at(row), "HinhAnh");
    };
    connect(list, &vx::projects::PaintedRowsView::tapped, this, &DirectorStatDialog::act);
    // The row count comes after the callbacks, so they are in place when the list starts to ask
    // about rows.
    list->setRowCount(int(count));
    column->addWidget(list, 1);
}

// Any row out of range counts as folded, as does each department, since toggle refuses those.
bool DirectorStatDialog::isUnfolded(int row) const
{
    return row >= 0 && size_t(row) < m_unfolded.size() && m_unfolded[size_t(row)];
}

// Folding changes the height of this row alone, so one cached height is dropped before the list
// lays the row out again. The shape is kept because it describes the report and not its fold
// state.
void DirectorStatDialog::toggle(int row)
{
    if (m_details.departments || row < 0 || size_t(row) >= m_unfolded.size())
        return;
    m_unfolded[size_t(row)] = !m_unfolded[size_t(row)];
    m_heights[size_t(row)] = -1;
    m_list->relayoutRow(row);
}

void DirectorStatDialog::act(int row, const QString &area)
{
    if (row < 0 || row >= m_details.rows.size())
        return;
    // The record is copied and the screen held in a guarded pointer before reject, so the steps
    // after closing use locals only and skip the call when the screen is gone.
    const QVariantMap record = m_details.rows.at(row);
    QPointer<DirectorScreen> screen = m_screen;
    if (m_details.departments) {
        // The name is read before closing, and the dialog is closed before the screen changes its
        // department and reloads what depends on it.
        const QString boPhan = record.value(QStringLiteral("BoPhan")).toString();
        reject();
        if (screen)
            screen->selectDepartmentFromDetails(boPhan);
        return;
    }
    if (area == PhotoArea) {
        reject();
        if (screen)
            screen->showImageDetailsDialog(record);
        return;
    }
    toggle(row);
}

// The exact height of a row with its outer margins, measured on first request and kept until the
// width changes or the row is folded or unfolded.
int DirectorStatDialog::heightOf(int row, int width)
{
    // Texts wrap differently at another width, so the whole cache is dropped, not just this row.
    if (width != m_heightsWidth) {
        std::fill(m_heights.begin(), m_heights.end(), -1);
        m_heightsWidth = width;
    }
    int &h = m_heights[size_t(row)];
    if (h < 0) {
        // Only the card's width matters for measuring: a list 400 wide gives a card of 376. Its
        // height is ignored, as the draw methods work that out.
        const QRect card(0, 0, width - 2 * StatListMargin, 0);
        h = m_details.departments ? drawDepartment(nullptr, row, card) : drawRecord(nullptr, row, card, nullptr);
        // With three cards of 60 the rows are 80, 68 and 72 high: 12 above the first, 8 below the
        // first two, 12 below the last. A single row gets 12 on both sides, 84.
        h += row == 0 ? StatListMargin : 0;
        h += row + 1 == m_details.rows.size() ? StatListMargin : StatListGap;
    }
    return h;
}

// Estimates a row without measuring text, as if each text took one line, which keeps long lists
// cheap to lay out. The width plays no part; a text that wraps makes the real height from heightOf
// larger.
int DirectorStatDialog::oneLineHeightOf(int row)
{
    const LineHeights &line = m_lineHeights;
    int h = 0;
    if (m_details.departments) {
        // A name line of 18 needs 18 + 16 = 34, so the minimum of 44 applies; it takes over only
        // above a line height of 28.
        h = std::max(StatDepartmentMinHeight, line.name + 2 * StatDepartmentPadY);
    } else {
        // The columns are looked up once per report. StatShapeRead marks the entry as known, so a
        // report with no optional part stores 1 and is not read again; one with photo and time
        // stores 1 + 2 + 4 = 7.
        char &shape = m_shapes[size_t(row)];
        if (!shape) {
            const QVariantMap &r = m_details.rows.at(row);
            shape = StatShapeRead;
            if (directorStatHas(r, "HinhAnh"))
                shape |= StatShapePhoto;
            if (!vx::data::value::isNull(r.value(QStringLiteral("Ngay")))
                && !vx::data::value::isNull(r.value(QStringLiteral("Gio"))))
                shape |= StatShapeTime;
            if (directorStatHas(r, "GiaiPhap"))
                shape |= StatShapeSolution;
        }
        const int small = line.small, text = line.text, caption = line.caption;
        // As drawRecord lays them out: the folded lines beside the thumbnail or icon…
        int lines = line.title + StatLineGap + small + StatLineGap + small;
        if (shape & StatShapeTime)
            lines += StatLineGap + small;
        // With a title line of 18 and small lines of 14 the texts take 18 + 2 + 14 + 2 + 14 = 50,
        // or 66 with the time. The picture, 50 for a photo and 32 for the icon, counts only when
        // it is taller.
        int y = std::max(lines, (shape & StatShapePhoto) ? StatThumb : StatIcon);
        // …and unfolded, the captions, boxes and the photo's button below.
        if (m_unfolded[size_t(row)]) {
            // Three captions, the code and content boxes and the reporter's line. With caption and
            // text lines of 16 a box takes 38 with its gap, and the sum is 6 + 8 + 3 * 22 + 2 * 38
            // + 16 = 172.
            const int box = text + 2 * StatBoxPad + StatDetailsGap;
            y += StatFoldGap + StatDetailsTop + 3 * (caption + StatDetailsGap) + 2 * box + text;
            // The solution box has an outline, hence one more pixel on each side than the grey
            // boxes. Each optional part brings the gap above itself, so a missing one leaves no
            // space behind.
            if (shape & StatShapeSolution)
                y += StatDetailsGap + caption + StatDetailsGap + text + 2 * (StatBoxPad + 1);
            if (shape & StatShapePhoto)
                y += StatDetailsGap + line.button;
        }
        h = y + 2 * (StatCardPadY + StatCardBorder);
    }
    h += row == 0 ? StatListMargin : 0;
    h += row + 1 == m_details.rows.size() ? StatListMargin : StatListGap;
    return h;
}

// Returns the card's height and paints only when there is a painter. Measuring and painting share
// the code so that they cannot disagree; the height of `card` is not used.
int DirectorStatDialog::drawDepartment(QPainter *p, int row, const QRect &card)
{
    const QVariantMap &r = m_details.rows.at(row);
    const QString name = r.value(QStringLiteral("BoPhan")).toString();
    const QString count
        = QString::number(r.value(QStringLiteral("Count")).toInt()) + QStringLiteral(" báo cáo");
    const QFont nameFont = vx::projects::paint::font(14, true);
    const QFont countFont = vx::projects::paint::font(13);
    const int countW = QFontMetrics(countFont).horizontalAdvance(count);
    // The count keeps its full width on one line and the name wraps in what is left: a card of 376
    // with a count of 70 leaves 376 - 24 - 6 - 70 = 276. The floor of 1 keeps the width positive
    // in a very narrow dialog.
    const int nameW = std::max(1, card.width() - 2 * StatDepartmentPadX - 6 - countW);
    const int nameH = vx::projects::paint::textHeight(name, nameFont, nameW, StatUnbounded);
    const int countH = QFontMetrics(countFont).height();
    const int h = std::max(StatDepartmentMinHeight, std::max(nameH, countH) + 2 * StatDepartmentPadY);
    if (!p)
        return h;
    const QRect box(card.left(), card.top(), card.width(), h);
    p->setPen(QPen(StatCardLine, StatCardBorder));
    p->setBrush(Qt::white);
    p->drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    const QColor ink = palette().color(QPalette::WindowText);
    vx::projects::paint::text(*p,
        QRect(box.left() + StatDepartmentPadX, box.top() + (h - nameH) / 2, nameW, nameH), name, nameFont,
        ink, StatUnbounded);
    p->setFont(countFont);
    p->setPen(ink);
    // QRect::right() is the last pixel inside, so 1 is added to get the true edge.
    p->drawText(QRect(box.right() + 1 - StatDepartmentPadX - countW, box.top(), countW, h),
        Qt::AlignRight | Qt::AlignVCenter, count);
    return h;
}

// Returns the card's height for the row's current fold state and paints only when there is a
// painter. `photoButton`, when given, receives the button's place, and is left untouched if the
// report is folded or has no photo.
int DirectorStatDialog::drawRecord(QPainter *p, int row, const QRect &card, QRect *photoButton)
{
    const StatRecordTexts t = statRecordTexts(m_details.rows.at(row));
    const bool unfolded = m_unfolded[size_t(row)];
    const QColor ink = palette().color(QPalette::WindowText);
    const int left = card.left() + StatCardBorder + StatCardPadX;
    const int top = card.top() + StatCardBorder + StatCardPadY;
    const int inner = std::max(1, card.width() - 2 * (StatCardBorder + StatCardPadX));
    // The picture's width sets where the texts start, which affects wrapping: a card of 376 has
    // 350 inside, leaving 288 beside a photo and 306 beside the icon.
    const int lead = t.photo.isEmpty() ? StatIcon : StatThumb;
    const int linesX = left + lead + StatTopGap;
    const int linesW = std::max(1, inner - lead - StatTopGap);

    // The card goes under its texts: measured first, drawn once its height is known.
    const auto lines = [&](QPainter *on) {
        int y = top;
        y += directorStatWrapped(on, linesX, y, linesW, t.title, vx::projects::paint::font(15, true), ink);
        const QFont small = vx::projects::paint::font(12);
        y += StatLineGap;
        y += directorStatWrapped(on, linesX, y, linesW, t.department, small, ink);
        y += StatLineGap;
        // The code is held to one line and cut with an ellipsis; unfolding shows it in full in its
        // own box.
        const QFontMetrics fm(small);
        if (on) {
            on->setFont(small);
            on->setPen(ink);
            on->drawText(QRect(linesX, y, linesW, fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                fm.elidedText(t.code, Qt::ElideRight, linesW));
        }
        y += fm.height();
        if (!t.time.isEmpty()) {
            y += StatLineGap;
            y += directorStatWrapped(on, linesX, y, linesW, t.time, small, ink);
        }
        // The card has to reach below the picture even when the texts are shorter.
        return std::max(y, top + lead);
    };
    // Takes `y` by value, so the measuring and the painting call both start from the same folded
    // height. The caption helper moves this copy down by reference.
    const auto more = [&](QPainter *on, int y) {
        y += StatFoldGap + StatDetailsTop;
        const QFont label = vx::projects::paint::font(13, true);
        const auto caption = [&](const QString &text) {
            y += directorStatWrapped(on, left, y, inner, text, label, ink) + StatDetailsGap;
        };
        caption(QStringLiteral("Mã chi tiết:"));
        y += directorStatBox(on, left, y, inner, t.codeBox, StatGreyBox, {}, ink) + StatDetailsGap;
        caption(QStringLiteral("Nội dung:"));
        y += directorStatBox(on, left, y, inner, t.content, StatGreyBox, {}, ink) + StatDetailsGap;
        caption(QStringLiteral("Người báo cáo:"));
        y += directorStatWrapped(on, left, y, inner, t.reporter, vx::projects::paint::font(13), ink);
        if (t.solution) {
            y += StatDetailsGap;
            caption(QStringLiteral("Giải pháp:"));
            y += directorStatBox(on, left, y, inner, *t.solution, StatSolutionBox, StatSolutionLine, ink);
        }
        if (!t.photo.isEmpty()) {
            y += StatDetailsGap;
            const QFont font = QApplication::font();
            const QSize size = directorStatButtonSize(font);
            // Aligned to the right edge of the inner width, in the coordinates of `card`, so the
            // caller's row rectangle decides where the tap area lies.
            const QRect button(left + inner - size.width(), y, size.width(), size.height());
            if (photoButton)
                *photoButton = button;
            if (on) {
                on->save();
                on->setRenderHint(QPainter::Antialiasing);
                on->setPen(Qt::NoPen);
                on->setBrush(m_colour);
                on->drawRoundedRect(QRectF(button), 4, 4);
                const QIcon icon = style()->standardIcon(QStyle::SP_FileDialogContentsView);
                const int textW = QFontMetrics(font).horizontalAdvance(QStringLiteral("Xem hình ảnh"));
                // Centres icon, gap and caption as one group. As the button is sized from the same
                // numbers, this comes to 12 from its left edge; the caption starts 20 further on,
                // after the icon and the gap.
                const int x = button.left() + (button.width() - (16 + 4 + textW)) / 2;
                icon.paint(on, QRect(x, button.top() + (button.height() - 16) / 2, 16, 16));
                on->setFont(font);
                on->setPen(Qt::white);
                on->drawText(QRect(x + 20, button.top(), textW + 2, button.height()),
                    Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Xem hình ảnh"));
                on->restore();
            }
            y += size.height();
        }
        return y;
    };

    const int folded = lines(nullptr);
    const int bottom = unfolded ? more(nullptr, folded) : folded;
    const int h = bottom + StatCardPadY + StatCardBorder - card.top();
    if (!p)
        return h;

    const QRect box(card.left(), card.top(), card.width(), h);
    p->setPen(QPen(StatCardLine, StatCardBorder));
    p->setBrush(Qt::white);
    p->drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    if (t.photo.isEmpty()) {
        p->drawPixmap(left, top, m_documentIcon);
    } else {
        // Painted means seen: its photo is fetched now, not before.
        requestThumb(row);
        const QRect thumb(left, top, StatThumb, StatThumb);
        // Read after requestThumb, so the first painting already finds the state it set. The array
        // is not resized there, and the reference stays valid.
        const Thumb &th = m_thumbs[size_t(row)];
        if (th.state == ThumbState::Loaded) {
            p->drawImage(thumb.topLeft(), th.image);
        } else if (th.state == ThumbState::Failed) {
            p->fillRect(thumb, StatThumbFailed);
            // Only a photo from the configured web host names its source in the failure text; for
            // other addresses the text stays empty and a larger, centred mark stands alone.
            const QString failure = photoRequestFor(t.photo, WebHost::fromSettings()).onWebHost
                ? QStringLiteral("Không thể tải ảnh từ ") + WebHost::fromSettings().name
                : QString();
            const QIcon mark = style()->standardIcon(QStyle::SP_MessageBoxCritical);
            if (failure.isEmpty()) {
                mark.paint(p, QRect(thumb.center().x() - 13, thumb.center().y() - 13, 28, 28));
            } else {
                mark.paint(p, QRect(thumb.center().x() - 9, thumb.top() + 4, 20, 20));
                p->save();
                // The wrapped text can be taller than the space under the mark, so it is clipped
                // to keep it within the thumbnail.
                p->setClipRect(thumb);
                p->setFont(vx::projects::paint::font(8));
                p->setPen(StatThumbFailedText);
                p->drawText(thumb.adjusted(1, 26, -1, 0), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                    failure);
                p->restore();
            }
        } else {
            // While it loads only the ring shows, at the top of its box.
            p->save();
            // Angles are in sixteenths of a degree: the arc starts at the top and runs 270 degrees
            // clockwise, leaving the upper left quarter open.
            p->setPen(QPen(StatThumbRing, 2.5, Qt::SolidLine, Qt::RoundCap));
            p->drawArc(QRectF(thumb.center().x() - 11, thumb.top() + 1, 22, 22), 90 * 16, -270 * 16);
            p->restore();
        }
    }
    // Goes over the card just painted. The result is not needed, as it equals `folded` from the
    // measuring pass.
    lines(p);
    if (unfolded)
        more(p, folded);
    return h;
}

// Starts at most one fetch per row. A failed thumbnail is no longer Empty either, so repainting
// does not try it again while this dialog lives.
void DirectorStatDialog::requestThumb(int row)
{
    Thumb &th = m_thumbs[size_t(row)];
    if (th.state != ThumbState::Empty)
        return;
    // Set before the fetch starts: the coroutine runs at once up to its first suspension and could
    // already store its result, which a later assignment would overwrite.
    th.state = ThumbState::Loading;
    ++m_requested;
    vx::detach(fetchThumb(row, directorStatText(m_details.rows.at(row), "HinhAnh", QString())));
}

// The address is taken by value because the coroutine outlives the call that started it, and the
// temporary passed in would be gone after the first suspension.
QCoro::Task<> DirectorStatDialog::fetchThumb(int row, QString address)
{
    QPointer<DirectorStatDialog> self(this);
    const PhotoRequest request = photoRequestFor(address, WebHost::fromSettings());
    QImage thumb;
    // Any failure to load ends as a null image and so as the Failed state; no exception leaves the
    // coroutine, which nobody awaits.
    try {
        const QImage image
            = co_await vx::ui::ImageLoader::load(request.address, {}, request.headers, true);
        thumb = directorStatCrop(image, StatThumb);
    } catch (...) {
        thumb = QImage();
    }
    // The dialog may have been closed during the download, so no member is touched between the
    // await and this check.
    if (!self)
        co_return;
    Thumb &th = m_thumbs[size_t(row)];
    th.state = thumb.isNull() ? ThumbState::Failed : ThumbState::Loaded;
    th.image = thumb;
    // Repainting the one row is enough. The thumbnail's space depends on the report having a photo
    // address and not on the load, so the height stays the same and no new layout is needed.
    if (m_list)
        m_list->viewport()->update(m_list->rowRect(row));
}

} // namespace vx::director
