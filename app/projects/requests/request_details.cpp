/*
 * Builds the bottom sheets that show a work request and a single job, plus a full-screen viewer
 * for a job's photos. Opening a request gives a sheet with two tabs, the request's own fields and
 * a painted list of the jobs that carry its id. A tap on a job card closes that sheet and opens
 * the job's sheet on the same dashboard, looking the request up again among the displayed ones.
 * The painted list works from one shared set of cards, used for measuring, painting, text and
 * taps, so the layout arithmetic must stay the same for all of them. The photo cards in the job's
 * results tab lead on to the viewer, which keeps zoom and pan within bounds.
 */
#include "projects/requests/request_details.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "core/navigator.h"
#include "data/record_rules.h"
#include "projects/card_list.h"
#include "projects/requests/request_board.h"
#include "ui/bottom_sheet.h"
#include "ui/detail_section.h"
#include "ui/image_loader.h"
#include "ui/plain_label.h"

namespace vx::requests {
namespace {

// Treats an absent text and an empty one alike. The job status, the photo section and the time
// lines all rest on this test, so an empty string counts as nothing stored.
bool detailsFilled(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

// Gives nothing for absent, empty or unreadable text. Callers that must tell unreadable from
// absent, such as formatDateTime, check detailsFilled first.
std::optional<QDateTime> detailsMoment(const std::optional<QString> &text)
{
    if (!detailsFilled(text))
        return std::nullopt;
    const std::optional<data::DateTime> parsed = data::value::parseIso(*text);
    if (!parsed || !parsed->isValid())
        return std::nullopt;
    return parsed->at;
}

// Returns nothing when there is no valid day, so the caller hands detailItem an absent value
// rather than a placeholder. detailsShortDay is the counterpart that always yields a text.
std::optional<QString> detailsDay(const std::optional<data::DateTime> &day)
{
    if (!day || !day->isValid())
        return std::nullopt;
    return day->at.date().toString(QStringLiteral("yyyy-MM-dd"));
}

// Always yields a text, N/A for a missing or invalid day, because its callers append the result
// straight to a caption.
QString detailsShortDay(const std::optional<data::DateTime> &day)
{
    if (!day || !day->isValid())
        return QStringLiteral("N/A");
    return day->at.date().toString(QStringLiteral("dd/MM/yyyy"));
}

// A small drawn mark in front of a job card's row.
enum class DetailsMark { Person, Calendar, Start, End };

// Draws in a fixed 16 by 16 square, the same as MarkSize in the painted cards. A different size
// here would break the centring and the text offset there.
QPixmap detailsMarkPixmap(DetailsMark mark)
{
    QPixmap pix(16, 16);
    // A new pixmap has undefined content, so it is cleared before the mark is drawn over it.
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor grey(0x75, 0x75, 0x75);
    p.setPen(QPen(grey, 1.5));
    p.setBrush(Qt::NoBrush);
    switch (mark) {
    case DetailsMark::Person:
        p.drawEllipse(QRectF(5, 1.5, 6, 6));
        // Angles count in sixteenths of a degree, so 180 * 16 sweeps a half turn from three
        // o'clock over the top. Only the upper half of the 12 by 10 box is drawn, from y 9 to 14,
        // which is why a box reaching down to 19 still fits the 16 px square.
        p.drawArc(QRectF(2, 9, 12, 10), 0, 180 * 16);
        break;
    case DetailsMark::Calendar:
        p.drawRoundedRect(QRectF(2, 3, 12, 11), 2, 2);
        p.drawLine(QPointF(2, 6.5), QPointF(14, 6.5));
        break;
    case DetailsMark::Start: {
        p.setBrush(grey);
        QPainterPath path;
        path.moveTo(4, 2);
        path.lineTo(13, 8);
        path.lineTo(4, 14);
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case DetailsMark::End:
        p.setBrush(grey);
        p.drawRect(QRectF(3.5, 3.5, 9, 9));
        break;
    }
    return pix;
}

// A column of widgets that scrolls, for a sheet's tab.
QScrollArea *detailsScroller(QWidget *content)
{
    // The scroll area takes ownership of the content. With the widget resizable, the content
    // follows the viewport's width, so wrapped labels reflow instead of scrolling sideways.
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    return scroll;
}

// Hands back two things: the content widget as the result, and its layout through the pointer,
// which must not be null. The layout belongs to the content, so the caller frees neither on its
// own.
QWidget *detailsColumn(QVBoxLayout **layout)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("detailsTabContent"));
    // The selector names this one widget, so the white background is not inherited as a rule by
    // the labels and sections inside it.
    content->setStyleSheet(QStringLiteral("QWidget#detailsTabContent { background: white; }"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 12, 20, 12);
    column->setSpacing(4);
    *layout = column;
    return content;
}

QWidget *detailsCentredText(const QString &text)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    auto *label = vx::ui::plainLabel(text, content);
    label->setObjectName(QStringLiteral("detailsEmptyText"));
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: #757575; font-size: 15px;"));
    column->addWidget(label, 1);
    return content;
}

// Lets callers pass a section that may be null, as buildImageSection returns for a job without
// photos, so that no empty block enters the column.
void detailsAddIfAny(QVBoxLayout *column, QWidget *section)
{
    if (section)
        column->addWidget(section);
}

// A frame that acts on a completed click. It relies on its children letting the mouse through,
// otherwise the release never reaches it.
class DetailsClickCard final : public QFrame {
public:
    explicit DetailsClickCard(std::function<void()> onTap)
        : m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The release must still lie within the card, so pressing and then dragging off it cancels
        // the tap. An empty callback makes the card inert.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())
            && m_onTap)
            m_onTap();
        QFrame::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_onTap;
};

// Title and badge, then the tabs: the shape both sheets share.
ui::BottomSheet *detailsSheet(QWidget *dashboard, const QString &title, const QString &badge,
    const QColor &badgeColour, QTabWidget **tabs)
{
    // The sheet is the parent of everything made here, and the tab widget goes back through the
    // last parameter for the caller to fill. The sheet is not shown yet; that is left to
    // openSheet, once the tabs are in.
    auto *sheet = new ui::BottomSheet(dashboard);
    auto *head = new QHBoxLayout;
    head->setContentsMargins(20, 4, 20, 8);
    auto *titleLabel = vx::ui::plainLabel(title, sheet);
    titleLabel->setObjectName(QStringLiteral("sheetTitle"));
    titleLabel->setWordWrap(true);
    titleLabel->setStyleSheet(
        QStringLiteral("font-size: 20px; font-weight: bold; color: #212121;"));
    auto *chip = new ui::StatusChip(badge, badgeColour, sheet);
    chip->setObjectName(QStringLiteral("sheetBadge"));
    chip->setStatus(badge, badgeColour);
    // The title takes all the spare width and wraps, while the badge keeps its own size and stays
    // level with the title's first line.
    head->addWidget(titleLabel, 1);
    head->addWidget(chip, 0, Qt::AlignTop);
    sheet->body()->addLayout(head);
    *tabs = new QTabWidget(sheet);
    (*tabs)->setObjectName(QStringLiteral("sheetTabs"));
    (*tabs)->setDocumentMode(true);
    (*tabs)->tabBar()->setExpanding(true);
    sheet->body()->addWidget(*tabs, 1);
    return sheet;
}

// Shows the finished sheet through the dashboard's navigator when there is one, and as a plain
// window otherwise. The same pointer comes back so that callers can return it directly.
ui::BottomSheet *openSheet(QWidget *dashboard, ui::BottomSheet *sheet)
{
    if (Navigator *nav = Navigator::of(dashboard))
        nav->showDialog(sheet);
    else
        sheet->show();
    return sheet;
}

QWidget *buildImageCard(const QString &label, const QString &address, QWidget *from)
{
    // The tap may come long after the card was built, so the widget the viewer hangs on is held
    // weakly and checked before use.
    QPointer<QWidget> owner(from);
    auto *card = new DetailsClickCard([owner, address, label] {
        if (owner)
            showFullScreenImage(owner, address, label);
    });
    card->setObjectName(QStringLiteral("photoCard"));
    card->setStyleSheet(QStringLiteral("QFrame#photoCard { border: 1px solid #E0E0E0; "
                                       "border-radius: 8px; background: white; }"));
    auto *column = new QVBoxLayout(card);
    // The 1 px margin keeps the label strip and the photo from covering the card's border.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    auto *strip = vx::ui::plainLabel(label, card);
    strip->setObjectName(QStringLiteral("photoCardLabel"));
    strip->setStyleSheet(QStringLiteral("background: #F5F5F5; color: #424242; padding: 6px 8px; "
                                        "font-size: 13px; font-weight: bold;"));
    auto *photo = new ui::NetworkImage(card);
    photo->setMaxHeight(120);
    photo->setFit(ui::NetworkImage::Fit::Cover);
    photo->setFailureText(QStringLiteral("Lỗi tải ảnh"));
    photo->setFailureColors(QColor(0x75, 0x75, 0x75), QColor(0xEE, 0xEE, 0xEE));
    // The photo would otherwise be the target of the click. Letting the mouse pass through it
    // means that a release on the photo lands on the card, which holds the callback.
    photo->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(strip);
    column->addWidget(photo);
    // The address is set last, after the size limit, the fit and the look of a failure have been
    // settled.
    photo->setSource(address);
    return card;
}

// Returns null when neither photo is stored, which detailsAddIfAny then skips. The widget given as
// `from` becomes the parent of the viewer opened from either card.
QWidget *buildImageSection(const BriskoCongViecModel &job, QWidget *from)
{
    const bool before = detailsFilled(job.hinhAnhTruoc);
    const bool after = detailsFilled(job.hinhAnhSau);
    if (!before && !after)
        return nullptr;
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("photoSection"));
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 8, 0, 8);
    auto *heading = vx::ui::plainLabel(QStringLiteral("Hình ảnh thực hiện"), section);
    heading->setObjectName(QStringLiteral("detailSectionTitle"));
    heading->setStyleSheet(QStringLiteral("color: #1976D2; font-size: 16px; font-weight: bold;"));
    column->addWidget(heading);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    // Both cards have stretch 1, so two photos share the row equally and a single one takes its
    // whole width.
    if (before)
        row->addWidget(buildImageCard(QStringLiteral("Trước khi làm"), *job.hinhAnhTruoc, from), 1);
    if (after)
        row->addWidget(buildImageCard(QStringLiteral("Sau khi làm"), *job.hinhAnhSau, from), 1);
    column->addLayout(row);
    return section;
}

} // namespace

// Has three outcomes: nothing for absent or empty text, the stored text unchanged when it can't be
// read as a moment, and otherwise the day and time. For example, 5 March 2024 at 14:30 becomes
// 05/03/2024 14:30. A result therefore exists exactly when the text is filled, and
// Cards::lineCount depends on that.
std::optional<QString> formatDateTime(const std::optional<QString> &text)
{
    if (!detailsFilled(text))
        return std::nullopt;
    const std::optional<QDateTime> moment = detailsMoment(text);
    if (!moment)
        return text;
    return moment->toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

// Needs both ends to be readable, otherwise there is no duration. Seconds are dropped: from
// 08:00:00 to 10:45:30 is 9930000 ms, which gives 2 hours, and 165 whole minutes modulo 60 gives
// 45, so the text is 2h 45m.
std::optional<QString> calculateWorkDuration(
    const std::optional<QString> &start, const std::optional<QString> &end)
{
    const std::optional<QDateTime> from = detailsMoment(start);
    const std::optional<QDateTime> to = detailsMoment(end);
    if (!from || !to)
        return std::nullopt;
    const qint64 ms = to->toMSecsSinceEpoch() - from->toMSecsSinceEpoch();
    const qint64 hours = ms / 3600000; // C++ division truncates toward zero
    // The remainder takes the sign of the dividend in C++, so it can lie anywhere from -59 to 59.
    // Adding 60 to a negative one brings it into the range 0 to 59.
    qint64 minutes = (ms / 60000) % 60;
    if (minutes < 0)
        minutes += 60;
    // Under one hour the hour part is left out, so 45 minutes reads 45m rather than 0h 45m.
    if (hours <= 0)
        return QStringLiteral("%1m").arg(minutes);
    return QStringLiteral("%1h %2m").arg(hours).arg(minutes);
}

// The status is derived from the photos and not stored. The photo taken afterwards is tested
// first, so a job that has it counts as finished even when the one from before is missing.
QString taskStatusText(const BriskoCongViecModel &job)
{
    if (detailsFilled(job.hinhAnhSau))
        return QStringLiteral("Đã hoàn thành");
    if (detailsFilled(job.hinhAnhTruoc))
        return QStringLiteral("Đang thực hiện");
    return QStringLiteral("Chưa bắt đầu");
}

// Must test the same photos in the same order as taskStatusText, or the badge's colour would
// contradict its text.
QColor taskStatusColor(const BriskoCongViecModel &job)
{
    if (detailsFilled(job.hinhAnhSau))
        return colour::Green;
    if (detailsFilled(job.hinhAnhTruoc))
        return colour::Orange;
    return colour::Grey;
}

// Each block passes its items to detailSection and adds the result only if it isn't null. Start
// and end days go through detailsDay, so a missing day stays absent here instead of showing N/A as
// the job cards do.
QWidget *buildRequestDetailsTab(const BriskoYeuCauModel &r)
{
    QVBoxLayout *column = nullptr;
    QWidget *content = detailsColumn(&column);
    using ui::detailItem;
    using ui::detailSection;
    detailsAddIfAny(column,
        detailSection(QStringLiteral("Thông tin cơ bản"),
            { detailItem(QStringLiteral("ID yêu cầu"), r.giaoViecID),
                detailItem(QStringLiteral("Mô tả công việc"), r.moTaCongViec),
                detailItem(QStringLiteral("Yêu cầu công việc"), r.yeuCauCongViec) }));
    detailsAddIfAny(column,
        detailSection(QStringLiteral("Địa điểm và thời gian"),
            { detailItem(QStringLiteral("Địa điểm"), r.diaDiem),
                detailItem(QStringLiteral("Địa chỉ"), r.diaChi),
                detailItem(QStringLiteral("Khu vực thực hiện"), r.khuVucThucHien),
                detailItem(QStringLiteral("Ngày bắt đầu"), detailsDay(r.ngayBatDau)),
                detailItem(QStringLiteral("Ngày kết thúc"), detailsDay(r.ngayKetThuc)),
                detailItem(QStringLiteral("Thời gian bắt đầu"), r.thoiGianBatDau),
                detailItem(QStringLiteral("Thời gian kết thúc"), r.thoiGianKetThuc) }));
    detailsAddIfAny(column,
        detailSection(QStringLiteral("Chi tiết thực hiện"),
            { detailItem(QStringLiteral("Số người thực hiện"), r.soNguoiThucHien),
                detailItem(QStringLiteral("Cá nhân thực hiện"), r.caNhanThucHien),
                detailItem(QStringLiteral("Nhóm thực hiện"), r.nhomThucHien),
                detailItem(QStringLiteral("Danh sách người thực hiện"), r.listNguoiThucHien),
                detailItem(QStringLiteral("Khối lượng công việc"), r.khoiLuongCongViec) }));
    detailsAddIfAny(column,
        detailSection(QStringLiteral("Công cụ và thiết bị"),
            { detailItem(QStringLiteral("Loại máy sử dụng"), r.loaiMaySuDung),
                detailItem(QStringLiteral("Công cụ sử dụng"), r.congCuSuDung),
                detailItem(QStringLiteral("Hóa chất sử dụng"), r.hoaChatSuDung) }));
    detailsAddIfAny(column,
        detailSection(QStringLiteral("Hướng dẫn và ghi chú"),
            { detailItem(QStringLiteral("Hướng dẫn"), r.huongDan),
                detailItem(QStringLiteral("Ghi chú"), r.ghiChu) }));
    // The stretch takes up the spare height at the bottom, keeping the sections together at the
    // top of a tall sheet.
    column->addStretch(1);
    return detailsScroller(content);
}

namespace details_jobs {

// The job cards are painted with the sizes of the cards laid out from widgets.
// The padding counts the 1 px border in.
constexpr int Inset = 20, Ends = 12, Gap = 10, PadX = 13, PadY = 11, Spacing = 4, TopSpacing = 6;
// MarkSize must equal the side of the pixmaps from detailsMarkPixmap, since they are drawn
// unscaled. RowPadY is inside a line's rectangle, while Spacing lies between rectangles.
constexpr int MarkSize = 16, MarkSpacing = 6, RowPadY = 2, ChipPadX = 10, ChipPadY = 3, ChipRadius = 10;

struct Line {
    DetailsMark mark;
    QString text;
};

// Holds the ready texts of one job plus what was measured from them. The measurements don't depend
// on the width, but they do depend on the fonts, so a card must be laid out with the same Fonts
// for its whole life.
struct Card {
    QString id;
    QString status;
    QColor colour;
    QList<Line> lines;
    // The texts' one-line widths and the chip's size, measured once: a
    // new width then costs a text measure only where a text wraps.
    mutable bool measured = false;
    // The largest int stands for a text with a line break, so that it compares as too wide for any
    // line and goes through the wrapping measure.
    mutable int idAdvance = 0;
    mutable QSize chip;
    // Runs parallel to `lines`, with one entry for each line in the same order. Adding a line
    // after the first layout would leave it without a width.
    mutable QList<int> lineAdvances;
};

// Makes one to four lines: the day is always there, and the person and the two times only when
// present. Any change to these conditions must be made in Cards::lineCount too, or the estimated
// heights will go wrong.
Card cardOf(const BriskoCongViecModel &job)
{
    Card card;
    card.id = QStringLiteral("ID: ") + job.lichLamViecID.value_or(QStringLiteral("N/A"));
    card.status = taskStatusText(job);
    card.colour = taskStatusColor(job);
    // This tests presence and not content, so an empty name still makes a line. lineCount uses the
    // same test.
    if (job.nguoiThucHien)
        card.lines.append({ DetailsMark::Person, QStringLiteral("Người thực hiện: ") + *job.nguoiThucHien });
    card.lines.append({ DetailsMark::Calendar, QStringLiteral("Ngày: ") + detailsShortDay(job.ngay) });
    if (const auto start = formatDateTime(job.mocBatDau))
        card.lines.append({ DetailsMark::Start, QStringLiteral("Bắt đầu: ") + *start });
    if (const auto end = formatDateTime(job.mocKetThuc))
        card.lines.append({ DetailsMark::End, QStringLiteral("Kết thúc: ") + *end });
    return card;
}

// One set of fonts serves both measuring and painting. The list's callbacks hold copies of a
// single Fonts, which keeps row heights and painted texts in agreement.
struct Fonts {
    QFont id = projects::paint::font(14, true);
    QFont chip = projects::paint::font(12, true);
    QFont line = projects::paint::font(13);
};

// The cards of the request's own jobs, each made when first asked for: a
// list of thousands makes only the cards it shows.
class Cards {
public:
    // Takes the full list, which Qt shares until someone changes it, and the positions of the
    // wanted jobs within it. m_cards is sized from the member m_own, which works because m_own is
    // declared, and so initialised, before it; the parameter has been moved from by then.
    Cards(const QList<BriskoCongViecModel> &all, std::vector<qsizetype> own)
        : m_all(all)
        , m_own(std::move(own))
        , m_cards(m_own.size())
    {
    }
    int count() const { return int(m_own.size()); }
    const BriskoCongViecModel &job(int r) const { return m_all.at(m_own.at(size_t(r))); }
    // Fills the slot on first use and returns a reference into it. The vector never changes its
    // size after construction, so such references stay good for as long as the Cards object lives.
    const Card &card(int r) const
    {
        std::optional<Card> &c = m_cards[size_t(r)];
        if (!c)
            c = cardOf(job(r));
        return *c;
    }
    // The number of lines card `r` has, from its job alone.
    int lineCount(int r) const
    {
        // Counts without building the card, so estimating thousands of rows formats no dates and
        // measures no texts. It mirrors cardOf: the name counts when present, the day always, and
        // each time when its text is filled, even if unreadable, because formatDateTime then
        // returns the raw text.
        const BriskoCongViecModel &j = job(r);
        return (j.nguoiThucHien ? 1 : 0) + 1 + (detailsFilled(j.mocBatDau) ? 1 : 0)
            + (detailsFilled(j.mocKetThuc) ? 1 : 0);
    }

private:
    QList<BriskoCongViecModel> m_all;
    // Positions in m_all, ascending. A row number indexes this vector, and the value found there
    // indexes the full list.
    std::vector<qsizetype> m_own;
    mutable std::vector<std::optional<Card>> m_cards;
};

// A card's frame height when none of its texts wraps: what layoutCard gives
// whenever each text fits its line.
int oneLineCardHeight(int lines, const Fonts &fonts)
{
    const int chip = QFontMetrics(fonts.chip).height() + 2 * ChipPadY;
    const int top = std::max(QFontMetrics(fonts.id).height(), chip);
    const int line = std::max(MarkSize, QFontMetrics(fonts.line).height()) + 2 * RowPadY;
    return PadY + top + lines * (Spacing + line) + PadY;
}

// Wrapped as far as the text goes, as a word-wrapping label does (a stored
// line break starts a new line there too).
constexpr int AllLines = 1000;

// Measures with the same line limit that paintWrapped draws with, so the height reserved for a
// text is the height it takes up.
int wrappedHeight(const QString &text, const QFont &font, int width)
{
    return projects::paint::textHeight(text, font, width, AllLines);
}

void paintWrapped(QPainter &p, const QRect &rect, const QString &text, const QFont &font, const QColor &colour)
{
    projects::paint::text(p, rect, text, font, colour, AllLines);
}

// The card's frame within its row: the list's side space, the end space of
// the first and last rows, and the gap below.
QRect frameOf(const QRect &row, int index, int count)
{
    // The first row has the end space above it and the last has it below instead of the gap; a
    // single row gets both. A middle row loses 10 px of height to the gap, and every row loses 20
    // px at either side.
    return row.adjusted(Inset, index == 0 ? Ends : 0, -Inset, -(index == count - 1 ? Ends : Gap));
}

// The parts of a card at `width` (the frame's), from its top-left: the id's
// and the chip's rectangles, then each line's; returns the frame's height.
int layoutCard(const Card &card, const Fonts &fonts, int width, QRect *idRect, QRect *chipRect,
    QList<QRect> *lineRects)
{
    // The widths are taken on the first layout only. Later calls with another width reuse them,
    // which is the common case while the sheet is being resized.
    if (!card.measured) {
        card.measured = true;
        // A text with a line break never takes one line.
        const auto advance = [](const QFontMetrics &fm, const QString &text) {
            return text.contains(QLatin1Char('\n')) ? std::numeric_limits<int>::max() : fm.horizontalAdvance(text);
        };
        card.idAdvance = advance(QFontMetrics(fonts.id), card.id);
        card.chip = projects::paint::pillSize(card.status, fonts.chip, ChipPadX, ChipPadY);
        const QFontMetrics line(fonts.line);
        for (const Line &l : card.lines)
            card.lineAdvances.append(advance(line, l.text));
    }
    // A text that fits needs only the font's line height, and the costly wrapping measure runs
    // only for one that doesn't.
    const auto heightOf = [](const QString &text, int advance, const QFont &font, int width) {
        return advance <= width ? QFontMetrics(font).height()
                                : wrappedHeight(text, font, width);
    };
    // A very narrow frame could make the widths zero or negative, so each is held at 1 or more.
    // For a frame of 360, the inner width is 360 - 26 = 334.
    const int inner = std::max(1, width - 2 * PadX);
    const QSize chip = card.chip;
    // The chip keeps its full width and the id wraps in what remains. With an inner width of 334
    // and a chip of 80, the id gets 248, running from x 13 to 261, and the chip starts at 267,
    // leaving the 6 px space between them.
    const int idWidth = std::max(1, inner - chip.width() - TopSpacing);
    const int idHeight = heightOf(card.id, card.idAdvance, fonts.id, idWidth);
    const int top = std::max(idHeight, chip.height());
    // The lower of the id and the chip is centred against the taller one. The output pointers may
    // be null, which is how a caller asks for the height alone.
    if (idRect)
        *idRect = QRect(PadX, PadY + (top - idHeight) / 2, idWidth, idHeight);
    if (chipRect)
        *chipRect = QRect(QPoint(PadX + inner - chip.width(), PadY + (top - chip.height()) / 2), chip);
    int y = PadY + top;
    // The mark and the space after it come off the text's width: 334 - 16 - 6 = 312. The painting
    // code derives its text rectangle from the same two constants.
    const int textWidth = std::max(1, inner - MarkSize - MarkSpacing);
    for (qsizetype i = 0; i < card.lines.size(); ++i) {
        const int h
            = std::max(MarkSize, heightOf(card.lines.at(i).text, card.lineAdvances.at(i), fonts.line, textWidth))
            + 2 * RowPadY;
        // The spacing comes before each line, so it separates the first line from the top part and
        // leaves none after the last.
        y += Spacing;
        if (lineRects)
            lineRects->append(QRect(PadX, y, inner, h));
        y += h;
    }
    return y + PadY;
}

} // namespace details_jobs

QWidget *buildJobsListTab(const BriskoYeuCauModel &request, const QList<BriskoCongViecModel> &jobs,
    std::function<void(const BriskoCongViecModel &)> onTap)
{
    using namespace details_jobs;
    // The jobs are shared, not copied; the cards keep where the request's own are.
    std::vector<qsizetype> own;
    // Keeps the source order, so the cards appear in the order the jobs were given.
    for (qsizetype i = 0; i < jobs.size(); ++i)
        if (jobs.at(i).giaoViecID == request.giaoViecID)
            own.push_back(i);
    if (own.empty())
        return detailsCentredText(QStringLiteral("Chưa có công việc nào được tạo"));
    // The callbacks below each hold a share of this object, so the cards live as long as the list
    // does and all callbacks see the same lazily made cards.
    auto cards = std::make_shared<const Cards>(jobs, std::move(own));
    auto *list = new projects::PaintedRowsView;
    list->setObjectName(QStringLiteral("jobList"));
    list->setStyleSheet(QStringLiteral("QListView { background: white; }"));
    // Only the cards answer a tap, not the space around them.
    list->rowTaps = false;
    const Fonts fonts;
    const int count = cards->count();
    // Cards of one to four lines: their heights when nothing wraps, by line count.
    std::array<int, 5> oneLine {};
    // The index is the line count, hence five entries for 0 to 4. Entry 0 only fills the array, as
    // a card has at least its day line.
    for (int n = 0; n < int(oneLine.size()); ++n)
        oneLine.at(size_t(n)) = oneLineCardHeight(n, fonts);
    list->estimatedHeight = [cards, oneLine, count](int r, int) {
        // The base rectangle has no height, so the frame's height comes out as minus the space
        // around the card: -10 for a middle row, -22 for the first of several and -24 for a lone
        // one. Subtracting it adds that space, so a middle card of 93 needs a row of 103.
        const QRect frame = frameOf(QRect(0, 0, 1, 0), r, count);
        return oneLine.at(size_t(std::clamp(cards->lineCount(r), 0, 4))) - frame.height();
    };
    // The exact height makes the card on first use and depends on the width, because texts may
    // wrap. It passes the frame's width, not the row's, just as paintRow does; if the two
    // differed, texts would be cut off or leave gaps.
    list->rowHeight = [cards, fonts, count](int r, int width) {
        const QRect frame = frameOf(QRect(0, 0, width, 0), r, count);
        return layoutCard(cards->card(r), fonts, frame.width(), nullptr, nullptr, nullptr) - frame.height();
    };
    list->areas = [count](int r, const QRect &rect) {
        // A single area is offered, the card's frame, so the handler of `tapped` has no need to
        // look at the area's name.
        return QList<projects::PaintedRowsView::Area> { { QStringLiteral("card"), frameOf(rect, r, count) } };
    };
    // The order must follow the enum DetailsMark, because paintRow uses the enum's value as the
    // index. Drawing the marks once here spares doing it for each painted row.
    const std::array<QPixmap, 4> marks { detailsMarkPixmap(DetailsMark::Person),
        detailsMarkPixmap(DetailsMark::Calendar), detailsMarkPixmap(DetailsMark::Start),
        detailsMarkPixmap(DetailsMark::End) };
    list->paintRow = [list, cards, fonts, count, marks](QPainter &p, int r, const QRect &rect, bool) {
        const Card &card = cards->card(r);
        const QRect frame = frameOf(rect, r, count);
        p.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 1));
        p.setBrush(Qt::white);
        // Half a pixel inwards puts the 1 px pen on the pixel centres, which keeps the straight
        // edges of the border sharp and inside the frame.
        p.drawRoundedRect(QRectF(frame).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        QRect id, chip;
        QList<QRect> lines;
        // The rectangles come back relative to the card's corner, so each is moved by the frame's
        // top-left before drawing.
        layoutCard(card, fonts, frame.width(), &id, &chip, &lines);
        const QPoint at = frame.topLeft();
        paintWrapped(p, id.translated(at), card.id, fonts.id, QColor(0x21, 0x21, 0x21));
        projects::paint::pill(
            p, chip.translated(at), card.status, fonts.chip, card.colour, ui::tintOf(card.colour), ChipRadius);
        for (qsizetype i = 0; i < card.lines.size(); ++i) {
            // Removing the row padding again leaves the space that the text and the mark share;
            // the mark is centred in it, also beside a text of several lines.
            const QRect line = lines.at(i).translated(at).adjusted(0, RowPadY, 0, -RowPadY);
            const QRect text = line.adjusted(MarkSize + MarkSpacing, 0, 0, 0);
            const int textHeight = wrappedHeight(card.lines.at(i).text, fonts.line, text.width());
            p.drawPixmap(line.left(), line.top() + (line.height() - MarkSize) / 2,
                marks.at(size_t(card.lines.at(i).mark)));
            // When the text is lower than the mark, it is moved down by half the difference: 14 px
            // of text beside the 16 px mark starts 1 px lower. A taller text fills the rectangle
            // and isn't moved.
            paintWrapped(p, text.adjusted(0, (text.height() - textHeight) / 2, 0, 0), card.lines.at(i).text,
                fonts.line, QColor(0x42, 0x42, 0x42));
        }
        if (list->hasFocus() && list->currentIndex().row() == r) {
            QStyleOptionFocusRect o;
            o.initFrom(list);
            o.rect = frame.adjusted(2, 2, -2, -2);
            // Some styles draw the focus frame only when this state is set, so it is added to make
            // the focused card visible in those too.
            o.state |= QStyle::State_KeyboardFocusChange;
            list->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &o, &p, list);
        }
    };
    list->rowText = [cards](int r) {
        const Card &card = cards->card(r);
        QStringList texts { card.id, card.status };
        for (const Line &line : card.lines)
            texts << line.text;
        return texts.join(QLatin1Char('\n'));
    };
    // The row is checked against the count before it is used as an index, and an empty callback is
    // allowed. The list is also the context object, so the connection ends with it.
    QObject::connect(list, &projects::PaintedRowsView::tapped, list, [cards, onTap](int r, const QString &) {
        if (r >= 0 && r < cards->count() && onTap)
            onTap(cards->job(r));
    });
    // The rows are announced last, when the callbacks for heights, areas and painting are all in
    // place.
    list->setRowCount(count);
    return list;
}

// Puts the job's own day and ids at the top and fills the sections below from the request, because
// place, tools and instructions are read from there and not from the job.
QWidget *buildTaskJobDetailsTab(const BriskoCongViecModel &job, const BriskoYeuCauModel &r)
{
    QVBoxLayout *column = nullptr;
    QWidget *content = detailsColumn(&column);
    // These three lines are always shown, with N/A for a missing value, unlike the optional
    // sections further down.
    const QString lines[] = {
        QStringLiteral("Ngày: ") + detailsShortDay(job.ngay),
        QStringLiteral("ID Công việc: ") + job.lichLamViecID.value_or(QStringLiteral("N/A")),
        QStringLiteral("ID Yêu cầu: ") + job.giaoViecID.value_or(QStringLiteral("N/A")),
    };
    for (const QString &line : lines) {
        auto *label = vx::ui::plainLabel(line, content);
        label->setObjectName(QStringLiteral("jobHeadLine"));
        label->setWordWrap(true);
        label->setStyleSheet(QStringLiteral("font-size: 14px; color: #212121;"));
        column->addWidget(label);
    }
    auto *divider = new QFrame(content);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    column->addWidget(divider);
    using ui::detailItem;
    using ui::detailSection;
    detailsAddIfAny(column,
        detailSection(QStringLiteral("Địa điểm và thời gian"),
            { detailItem(QStringLiteral("Địa điểm"), r.diaDiem),
                detailItem(QStringLiteral("Địa chỉ"), r.diaChi),
                detailItem(QStringLiteral("Khu vực thực hiện"), r.khuVucThucHien),
                detailItem(QStringLiteral("Thời gian bắt đầu"), r.thoiGianBatDau),
                detailItem(QStringLiteral("Thời gian kết thúc"), r.thoiGianKetThuc) }));
    detailsAddIfAny(column,
        detailSection(QStringLiteral("Chi tiết công việc"),
            { detailItem(QStringLiteral("Yêu cầu công việc"), r.yeuCauCongViec),
                detailItem(QStringLiteral("Số người thực hiện"), r.soNguoiThucHien),
                detailItem(QStringLiteral("Khối lượng công việc"), r.khoiLuongCongViec) }));
    detailsAddIfAny(column,
        detailSection(QStringLiteral("Công cụ và thiết bị"),
            { detailItem(QStringLiteral("Loại máy sử dụng"), r.loaiMaySuDung),
                detailItem(QStringLiteral("Công cụ sử dụng"), r.congCuSuDung),
                detailItem(QStringLiteral("Hóa chất sử dụng"), r.hoaChatSuDung) }));
    detailsAddIfAny(column,
        detailSection(QStringLiteral("Hướng dẫn và ghi chú"),
            { detailItem(QStringLiteral("Hướng dẫn"), r.huongDan),
                detailItem(QStringLiteral("Ghi chú"), r.ghiChu) }));
    column->addStretch(1);
    return detailsScroller(content);
}

// Lights the stars whose index is below the rating: 3 gives three lit and two dim ones, with 3/5
// sao beside them. Zero or less lights none and anything above 5 lights all five, while the text
// prints the number as stored.
QWidget *buildRatingItem(qint64 rating)
{
    auto *item = new QWidget;
    item->setObjectName(QStringLiteral("ratingItem"));
    auto *column = new QVBoxLayout(item);
    column->setContentsMargins(0, 4, 0, 4);
    auto *caption = vx::ui::plainLabel(QStringLiteral("Đánh giá chất lượng"), item);
    caption->setStyleSheet(QStringLiteral("color: #757575; font-size: 12px;"));
    column->addWidget(caption);
    auto *row = new QHBoxLayout;
    row->setSpacing(2);
    for (int i = 0; i < 5; ++i) {
        auto *star = vx::ui::plainLabel(QString(QChar(0x2605)), item);
        star->setObjectName(i < rating ? QStringLiteral("starOn") : QStringLiteral("starOff"));
        star->setStyleSheet(i < rating ? QStringLiteral("color: #FFC107; font-size: 20px;")
                                       : QStringLiteral("color: #E0E0E0; font-size: 20px;"));
        row->addWidget(star);
    }
    auto *score = vx::ui::plainLabel(QStringLiteral("%1/5 sao").arg(rating), item);
    score->setObjectName(QStringLiteral("ratingText"));
    score->setStyleSheet(QStringLiteral("font-size: 14px; color: #424242; margin-left: 6px;"));
    row->addWidget(score);
    row->addStretch(1);
    column->addLayout(row);
    return item;
}

// The two time stamps alone decide whether there is a result to show. With neither present, the
// tab holds just the centred notice, whatever else the job carries.
QWidget *buildTaskSubmissionResultsTab(const BriskoCongViecModel &job)
{
    if (!job.mocBatDau && !job.mocKetThuc)
        return detailsCentredText(QStringLiteral("Chưa có kết quả thực hiện"));
    QVBoxLayout *column = nullptr;
    QWidget *content = detailsColumn(&column);
    using ui::detailItem;
    QList<QWidget *> times { detailItem(QStringLiteral("Thời điểm bắt đầu"),
                                 formatDateTime(job.mocBatDau)),
        detailItem(QStringLiteral("Thời điểm kết thúc"), formatDateTime(job.mocKetThuc)),
        detailItem(QStringLiteral("QR Code"), job.qrCode) };
    // The duration is listed only when both times are present. If one of them can't be read,
    // calculateWorkDuration gives nothing and the item receives an absent value.
    if (job.mocBatDau && job.mocKetThuc)
        times << detailItem(QStringLiteral("Thời gian làm việc"),
            calculateWorkDuration(job.mocBatDau, job.mocKetThuc));
    detailsAddIfAny(column, ui::detailSection(QStringLiteral("Thời gian thực hiện"), times));
    // Either a rating or a note is enough for this section. The stars are added only for a stored
    // rating, while the note's item is always made and may receive an absent value.
    if (job.thucHienDanhGia || job.moTaThucHien) {
        QList<QWidget *> review;
        if (job.thucHienDanhGia)
            review << buildRatingItem(*job.thucHienDanhGia);
        review << detailItem(QStringLiteral("Ghi chú thực hiện"), job.moTaThucHien);
        detailsAddIfAny(
            column, ui::detailSection(QStringLiteral("Đánh giá của nhân viên"), review));
    }
    // The tab's content is passed as the viewer's parent. It has no sheet around it yet, but it
    // will by the time a photo can be tapped, and the navigator is looked up only then.
    detailsAddIfAny(column, buildImageSection(job, content));
    column->addSpacing(24);
    column->addStretch(1);
    return detailsScroller(content);
}

ui::BottomSheet *showWorkRequestDetails(QWidget *dashboard, const BriskoYeuCauModel &request,
    const QList<BriskoYeuCauModel> &displayedRequests, const QList<BriskoCongViecModel> &jobs)
{
    QTabWidget *tabs = nullptr;
    ui::BottomSheet *sheet = detailsSheet(dashboard,
        request.moTaCongViec.value_or(QStringLiteral("Chi tiết yêu cầu công việc")),
        request.xacNhan.value_or(QStringLiteral("Chưa xác nhận")), statusColor(request.xacNhan),
        &tabs);
    sheet->setObjectName(QStringLiteral("requestDetailsSheet"));
    // The callback below can run when the dashboard or the sheet is already gone, so it holds both
    // weakly and checks each before use.
    QPointer<QWidget> owner(dashboard);
    QPointer<ui::BottomSheet> self(sheet);
    tabs->addTab(buildRequestDetailsTab(request), QStringLiteral("Thông tin yêu cầu"));
    // The first tap closes the sheet and opens its job: any tap after it
    // (a key held down, a click on the closing sheet) opens nothing more.
    auto opened = std::make_shared<bool>(false);
    // The list of requests is captured by value, because the callback needs it after this function
    // has returned, to find the request of the tapped job.
    tabs->addTab(buildJobsListTab(request, jobs,
                     [owner, self, displayedRequests, opened](const BriskoCongViecModel &job) {
                         // Sets the flag and reads its former value in one step, before anything
                         // closes or opens, so that a second tap arriving during those calls also
                         // stops here. The flag is shared because copies of the callback must see
                         // the same value.
                         if (std::exchange(*opened, true))
                             return;
                         if (self)
                             self->done(QDialog::Accepted);
                         // The new sheet is given the dashboard as its parent and not the sheet
                         // just closed, so it doesn't depend on how long that one lives.
                         if (owner)
                             showTaskDetailsFromAdmin(owner, job, displayedRequests);
                     }),
        QStringLiteral("Danh sách công việc"));
    return openSheet(dashboard, sheet);
}

ui::BottomSheet *showTaskDetailsFromAdmin(QWidget *dashboard, const BriskoCongViecModel &job,
    const QList<BriskoYeuCauModel> &displayedRequests)
{
    // Stays default-constructed when no displayed request has the job's id; the sheet still opens
    // then. With several matches the first one counts.
    BriskoYeuCauModel request;
    for (const BriskoYeuCauModel &r : displayedRequests)
        if (r.giaoViecID == job.giaoViecID) {
            request = r;
            break;
        }
    QTabWidget *tabs = nullptr;
    ui::BottomSheet *sheet = detailsSheet(dashboard,
        request.moTaCongViec.value_or(QStringLiteral("Chi tiết công việc")), taskStatusText(job),
        taskStatusColor(job), &tabs);
    sheet->setObjectName(QStringLiteral("taskDetailsSheet"));
    tabs->addTab(buildTaskJobDetailsTab(job, request), QStringLiteral("Thông tin công việc"));
    tabs->addTab(buildTaskSubmissionResultsTab(job), QStringLiteral("Kết quả thực hiện"));
    auto *close = new QPushButton(QStringLiteral("Đóng"), sheet);
    close->setObjectName(QStringLiteral("sheetClose"));
    close->setMinimumHeight(44);
    close->setStyleSheet(
        QStringLiteral("QPushButton { background: #1976D2; color: white; "
                       "border-radius: 8px; font-size: 15px; margin: 8px 20px; }"));
    // The sheet is the context object as well as the captured pointer, so the handler can't run
    // once the sheet is destroyed.
    QObject::connect(
        close, &QPushButton::clicked, sheet, [sheet] { sheet->done(QDialog::Accepted); });
    sheet->body()->addWidget(close);
    return openSheet(dashboard, sheet);
}

// The photo, fitted whole and then zoomed and panned; the loader widget
// stands in its place until the photo is there.
class ZoomView final : public QWidget {
public:
    ZoomView(const QString &address, QWidget *parent)
        : QWidget(parent)
        , m_loader(new ui::NetworkImage(this))
    {
        setObjectName(QStringLiteral("zoomView"));
        m_loader->setFailureText(QStringLiteral("Không thể tải ảnh"));
        m_loader->setFailureColors(Qt::white, QColor(0x42, 0x42, 0x42));
        m_loader->setProgressColor(Qt::white);
        m_loader->setMaxHeight(1);
        // Connected before the source is set, so that a load finishing at once isn't missed. On
        // success the image is taken over and the loader hidden; on failure the loader stays
        // visible with its failure text.
        connect(m_loader, &ui::NetworkImage::finished, this, [this](bool loaded) {
            if (loaded) {
                m_image = m_loader->image();
                m_loader->hide();
            }
            update();
        });
        m_loader->setSource(address);
    }
    ui::NetworkImage *loader() const { return m_loader; }
    double zoom() const { return m_zoom; }
    void setZoom(double zoom)
    {
        // Zoom runs from 1, the whole photo fitted, to 5. The pan is clamped after it because a
        // smaller zoom allows less movement, and an old offset could otherwise push the photo away
        // from an edge.
        m_zoom = qBound(1.0, zoom, 5.0);
        clampPan();
        update();
    }
    QPointF pan() const { return m_pan; }
    // Takes a movement in widget pixels. Whatever goes past the limit is discarded, not
    // remembered, so moving back takes effect immediately.
    void panBy(QPointF delta)
    {
        m_pan += delta;
        clampPan();
        update();
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        // The loader isn't in a layout, so its size is set by hand here. The limits of the pan
        // depend on the view's size and must be applied again as well.
        m_loader->setGeometry(rect());
        clampPan();
    }
    void paintEvent(QPaintEvent *) override
    {
        if (m_image.isNull())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target(), m_image);
    }
    void wheelEvent(QWheelEvent *event) override
    {
        // The factor is exponential, so equal turns up and down cancel out while the zoom stays
        // within its limits. A usual wheel step of 120 gives 1.0015 to the power of 120, about 1.2
        // times.
        setZoom(m_zoom * std::pow(1.0015, event->angleDelta().y()));
        event->accept();
    }
    // Remembers where the drag starts; without this, the first move would be measured from the end
    // of the previous drag and the photo would jump.
    void mousePressEvent(QMouseEvent *event) override { m_last = event->position(); }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        // Mouse tracking isn't switched on, so moves arrive only while a button is held, and each
        // one pans by the distance since the last.
        panBy(event->position() - m_last);
        m_last = event->position();
    }

private:
    // The largest rectangle of the photo's proportions that fits the view, centred. A photo of
    // 1600 by 800 in a view of 800 by 600 becomes 800 by 400 at (0, 100). Smaller photos are
    // enlarged in the same way, and without an image the rectangle is empty.
    QRectF fitted() const
    {
        if (m_image.isNull())
            return {};
        QSizeF size = m_image.size();
        size.scale(QSizeF(this->size()), Qt::KeepAspectRatio);
        return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    }
    // Scales the fitted rectangle about its centre and then shifts it by the pan. In the example
    // of 800 by 400 at (0, 100), zoom 2 gives 1600 by 800 at (-400, -100) before panning.
    QRectF target() const
    {
        const QRectF base = fitted();
        const QSizeF size = base.size() * m_zoom;
        return QRectF(base.center() - QPointF(size.width() / 2, size.height() / 2) + m_pan, size);
    }
    // The zoomed photo never leaves a gap at an edge it overhangs.
    void clampPan()
    {
        const QRectF base = fitted();
        // Half of the overhang is how far the photo may move either way. In a view of 800 by 600,
        // a zoomed photo of 1600 by 800 may move 400 sideways and 100 up or down. A side that
        // doesn't overhang gets 0 and stays centred, and so does everything before the image has
        // arrived.
        const double dx = qMax(0.0, (base.width() * m_zoom - width()) / 2);
        const double dy = qMax(0.0, (base.height() * m_zoom - height()) / 2);
        m_pan.setX(qBound(-dx, m_pan.x(), dx));
        m_pan.setY(qBound(-dy, m_pan.y(), dy));
    }

    ui::NetworkImage *m_loader;
    QImage m_image;
    double m_zoom = 1.0;
    // Offset of the photo's centre from the view's centre, in widget pixels and independent of the
    // zoom. Every change is followed by clampPan.
    QPointF m_pan;
    QPointF m_last;
};

// The view is created before the layout and starts loading in its own constructor. It gets stretch
// 1, so it fills all the height below the title row.
ImageViewerDialog::ImageViewerDialog(const QString &address, const QString &label, QWidget *parent)
    : BarrierDialog(parent)
    , m_view(new ZoomView(address, this))
{
    setObjectName(QStringLiteral("fullScreenImage"));
    setStyleSheet(QStringLiteral("QDialog#fullScreenImage { background: black; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout;
    top->setContentsMargins(16, 12, 12, 4);
    auto *title = vx::ui::plainLabel(label, this);
    title->setObjectName(QStringLiteral("viewerLabel"));
    title->setStyleSheet(QStringLiteral("color: white; font-weight: bold; font-size: 16px;"));
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("viewerClose"));
    close->setText(QString(QChar(0x2715)));
    close->setToolTip(QStringLiteral("Đóng"));
    close->setStyleSheet(QStringLiteral("QToolButton { color: white; font-size: 22px; "
                                        "background: transparent; border: none; }"));
    connect(close, &QToolButton::clicked, this, [this] { done(QDialog::Accepted); });
    top->addWidget(title, 1);
    top->addWidget(close);
    column->addLayout(top);
    column->addWidget(m_view, 1);
}

// Gives the loader owned by the view; callers must not delete it. The zoom and pan methods below
// pass straight through too, so the limits are applied in one place only.
ui::NetworkImage *ImageViewerDialog::image() const
{
    return m_view->loader();
}
double ImageViewerDialog::zoom() const
{
    return m_view->zoom();
}
void ImageViewerDialog::setZoom(double zoom)
{
    m_view->setZoom(zoom);
}
QPointF ImageViewerDialog::pan() const
{
    return m_view->pan();
}
void ImageViewerDialog::panBy(QPointF delta)
{
    m_view->panBy(delta);
}

// Places the dialog over its parent's window each time it is shown, before the base class handles
// the event. Without a parent, the geometry is left as it is.
void ImageViewerDialog::showEvent(QShowEvent *event)
{
    if (QWidget *p = parentWidget()) {
        QWidget *w = p->window();
        // A dialog is placed in screen coordinates, hence the mapping. A window of 1280 by 800 at
        // (100, 50) gives a viewer of 1232 by 752 at (124, 74), leaving 24 px free on each side.
        const QRect area(w->mapToGlobal(QPoint(0, 0)), w->size());
        setGeometry(area.adjusted(24, 24, -24, -24));
    }
    BarrierDialog::showEvent(event);
}

// `from` becomes the viewer's parent, so the viewer is destroyed with it. It also sets the window
// that the viewer covers and the starting point for finding the navigator; without one, the viewer
// is shown directly.
ImageViewerDialog *showFullScreenImage(QWidget *from, const QString &address, const QString &label)
{
    auto *viewer = new ImageViewerDialog(address, label, from);
    if (Navigator *nav = Navigator::of(from))
        nav->showDialog(viewer);
    else
        viewer->show();
    return viewer;
}

} // namespace vx::requests
