/*
 * Shows one kind of attendance request in two tabs, the user's own and those to decide on, and
 * carries out creating, editing, deleting and deciding them. _loadData reads the rows,
 * splitRequests sorts them by user and month, and two RequestListModels hand them to
 * RequestCardDelegate, which paints the cards and their buttons. A press on a painted button comes
 * back through buttonPressed to pressButton, which starts the matching coroutine. The four writes
 * share one order: hold the buttons, send to the server, change the local table under its lock
 * whatever the server answered, then reload and report. They outlive a closed screen, so they test
 * a QPointer before touching it again.
 */
#include "attendance/chamcongvang.h"
#include "data/table_lock.h"
#include "ui/write_guard.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>
#include <cmath>

#include "attendance/attendance_widgets.h"
#include "attendance/chamcong_backend.h"
#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "core/number_text.h"
#include "core/running_writes.h"
#include "data/db_helper.h"
#include "ui/busy_ring.h"
#include "ui/date_picker.h"
#include "ui/page_header.h"
#include "ui/question_dialog.h"

using namespace vx::attendance;

namespace {

// The slider's step (0, ½, 1 day) nearest a stored day value; a value that is
// no finite number is bounded before it becomes a step.
int dayValueStep(double value)
{
    // Written as a negated comparison because any comparison with NaN is false; value <= 0 would
    // let NaN through to lround.
    if (!(value > 0))
        return 0; // NaN too
    if (value >= 1)
        return 2;
    // Only values strictly between 0 and 1 get here, so the result is 0, 1 or 2. Halves round away
    // from zero: 0.2 gives 0.4 and step 0, 0.25 gives 0.5 and step 1, 0.75 gives 1.5 and step 2.
    return int(std::lround(value * 2));
}

// The tones are kept as int because notify() takes an int and casts it back to SnackTone.
constexpr int RequestToneWarning = int(vx::ui::SnackTone::Warning);
constexpr int RequestToneSuccess = int(vx::ui::SnackTone::Success);
constexpr int RequestToneFailure = int(vx::ui::SnackTone::Failure);
constexpr int RequestTonePlain = int(vx::ui::SnackTone::Plain);

// First entry of both filter boxes. It stands for "no filter": the handlers turn index 0 into
// nullopt instead of comparing this text.
const QString RequestAll = QStringLiteral("Tất cả");

// Only the two decided states have a colour of their own; any other text, and a missing status,
// gives grey.
QColor requestStatusColour(const std::optional<QString> &status)
{
    if (status == request::Accepted)
        return look::Green;
    if (status == request::Rejected)
        return look::Red;
    return look::Grey;
}

// The upper bound is tested second, so it wins if the bounds are reversed: with first on the 20th
// and last on the 15th the result is the 15th.
QDate requestClamp(QDate day, const QDate &first, const QDate &last)
{
    if (day < first)
        day = first;
    if (day > last)
        day = last;
    return day;
}

// A filled button is white text on the colour; otherwise the colour goes to the text and the
// background stays clear. The name must be Latin-1.
QPushButton *requestButton(
    const QString &text, const char *name, const QColor &colour, bool filled, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setStyleSheet(filled
            ? QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                             " border-radius: 6px; padding: 6px 14px; }")
                  .arg(look::css(colour))
            : QStringLiteral("QPushButton { color: %1; background: transparent;"
                             " border: none; padding: 6px 14px; }")
                  .arg(look::css(colour)));
    return b;
}

} // namespace

// ------------------------------------------------------------ the cards

namespace {

// Card measures in pixels. cardHeight() adds them up and paint() steps down by the same ones, so a
// change in how one of the two uses them has to be made in the other, or text runs out of its
// card.
constexpr int CardInset = 12; // left and right of the cards
constexpr int CardGap = 8; // between two cards
constexpr int CardPadX = 12;
constexpr int CardPadY = 9;
constexpr int HeadHeight = 22;
constexpr int LineHeight = 18;
constexpr int LineGap = 2;
constexpr int DetailsTop = 8;
constexpr int NotePad = 8;
constexpr int ButtonWidth = 76;
constexpr int ButtonHeight = 26;
constexpr int ButtonGap = 6;
constexpr int ButtonsTop = 6;

// A size in pixels, not points, keeps the text in step with the fixed line heights above.
QFont cardFont(const QFont &base, int px, bool bold = false)
{
    QFont f = base;
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

// Half of the gap is taken off above and half below, so two neighbouring cards end up 4 + 4 = 8
// pixels apart. Painting and hit testing both start from this box.
QRect cardBox(const QRect &row)
{
    return row.adjusted(CardInset, CardGap / 2, -CardInset, -CardGap / 2);
}

// The note's box inside a card `cardWidth` wide: the wrapped text and its padding.
int noteBoxHeight(const QString &note, int cardWidth, const QFont &font)
{
    const QFont f = cardFont(font, 13);
    // The same width paint() leaves for the note: a card 336 wide gives 336 - 24 - 16 = 296. The
    // floor of 20 keeps the wrap width positive when the view is still very narrow.
    const int w = std::max(20, cardWidth - 2 * CardPadX - 2 * NotePad);
    // An empty note still takes one line, so its box does not collapse. The height of 1 << 20 is
    // just room enough for wrapped text to grow without being bounded.
    const int text = note.isEmpty()
        ? QFontMetrics(f).height()
        : QFontMetrics(f).boundingRect(QRect(0, 0, w, 1 << 20), Qt::TextWordWrap, note).height();
    return text + 2 * NotePad;
}

// Draws a single line, cut with an ellipsis where the box ends. It leaves its font and pen set on
// the painter, so the caller must set its own again or restore the painter.
void drawText(QPainter *p, const QRect &box, const QString &text, const QFont &font,
    const QColor &colour, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    p->setFont(font);
    p->setPen(colour);
    p->drawText(box, int(align), QFontMetrics(font).elidedText(text, Qt::ElideRight, box.width()));
}

// The list of one tab: Enter or Space opens and closes the current card, as a tap does.
class RequestCardView final : public QListView {
public:
    explicit RequestCardView(QWidget *parent)
        : QListView(parent)
    {
        setViewportMargins(0, 4, 0, 8);
    }

protected:
    // The cast relies on buildRecordsList giving this view a RequestListModel. Other keys, and
    // these keys without a current card, go on to QListView.
    void keyPressEvent(QKeyEvent *event) override
    {
        const int key = event->key();
        auto *cards = static_cast<RequestListModel *>(model());
        if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)
            && currentIndex().isValid() && cards) {
            cards->toggle(currentIndex().row());
            // toggle() reports changed data but not a changed height. No delegate event runs on
            // this path to emit sizeHintChanged, so the view is told here to lay out its rows
            // again.
            scheduleDelayedItemsLayout();
            return;
        }
        QListView::keyPressEvent(event);
    }
};

} // namespace

namespace vx::attendance {

RequestListModel::RequestListModel(ChamCongScreenType type, bool approvalList, QObject *parent)
    : QAbstractListModel(parent)
    , m_type(type)
    , m_approval(approvalList)
{
}

// Takes over a new set of rows and closes all cards. m_expanded runs parallel to m_records, one
// flag for each row, so both change inside the same model reset; a view can then not read a flag
// for a row that has gone.
void RequestListModel::setRecords(QList<ChamCongVangNghiTcaModel> records)
{
    beginResetModel();
    m_records = std::move(records);
    m_expanded.assign(size_t(m_records.size()), false);
    endResetModel();
}

// A row out of range is ignored. The signal only leads to a repaint, so whoever calls this must
// also have the view measure the row again.
void RequestListModel::toggle(int row)
{
    if (row < 0 || row >= m_records.size())
        return;
    m_expanded[size_t(row)] = !m_expanded[size_t(row)];
    const QModelIndex at = index(row);
    Q_EMIT dataChanged(at, at);
}

// The order is a contract with pressButton and paint: index 0 is the refusing or deleting button
// on the left, index 1 the accepting or editing one on the right. A row that requestIsOpen turns
// down has no buttons. The row must be in range, as it is not checked here.
QStringList RequestListModel::buttons(int row) const
{
    if (!requestIsOpen(m_records[row]))
        return {};
    return m_approval ? QStringList { QStringLiteral("Từ chối"), QStringLiteral("Đồng ý") }
                      : QStringList { QStringLiteral("Xóa"), QStringLiteral("Sửa") };
}

// The list is flat: a valid parent is a row, and rows have no children.
int RequestListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_records.size());
}

// paint() reads the record through recordAt() and builds the same texts itself, so a label changed
// here must be changed there as well for the two to agree.
QVariant RequestListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_records.size())
        return {};
    const ChamCongVangNghiTcaModel &r = m_records[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return requestDaysText(r);
    case UidRole:
        return r.uid.value_or(QString());
    case CaseRole:
        // The explicit QString makes a plain string of the sum before it becomes a QVariant; where
        // + is set to build a QStringBuilder expression, QVariant could not take that.
        return QString(QStringLiteral("Trường hợp: ") + r.truongHop.value_or(QString()));
    case TotalRole:
        return QString(QStringLiteral("Tổng: ") + requestTotalText(r, m_type));
    case StatusRole:
        return requestStatusText(r.trangThai);
    case ExpandedRole:
        return bool(m_expanded[size_t(index.row())]);
    case ButtonsRole:
        return buttons(index.row());
    default:
        return {};
    }
}

// The view is both the owner of the delegate and the source of the width that sizeHint() measures
// against.
RequestCardDelegate::RequestCardDelegate(QListView *view)
    : QStyledItemDelegate(view)
    , m_view(view)
{
}

// The height of one row, gap included. A closed card is 2 * 9 + 22 + 2 * (2 + 18) = 80, so its row
// is 88. Opening adds 8 + 3 * 20 = 68 and the note's box, and buttons add 6 + 26 = 32: with
// buttons the row is 188 plus the note's box.
int RequestCardDelegate::cardHeight(const ChamCongVangNghiTcaModel &r, bool expanded,
    bool buttons, int width, const QFont &font)
{
    int h = 2 * CardPadY + HeadHeight + 2 * (LineGap + LineHeight);
    if (expanded) {
        // The width is reduced by the insets because noteBoxHeight expects the card's width, the
        // same value paint() passes as card.width().
        h += DetailsTop + 3 * (LineHeight + LineGap)
            + noteBoxHeight(r.ghiChu.value_or(QString()), width - 2 * CardInset, font);
        if (buttons)
            h += ButtonsTop + ButtonHeight;
    }
    return h + CardGap;
}

// Counted from the card's bottom right corner, so the buttons need not know how tall the note is.
// QRect::right() and bottom() name the last pixel inside, hence the + 1. In a row 360 wide
// starting at x = 0 the right edge comes to 336, so button 1 starts at 260 and button 0 at 178,
// with 6 pixels between them.
QRect RequestCardDelegate::buttonRect(const QRect &row, int which)
{
    const QRect card = cardBox(row);
    const int right = card.right() - CardPadX + 1;
    const int top = card.bottom() - CardPadY - ButtonHeight + 1;
    const int left = right - ButtonWidth - (which == 0 ? ButtonWidth + ButtonGap : 0);
    return QRect(left, top, ButtonWidth, ButtonHeight);
}

// The width is the viewport's, because it decides how the note wraps and so how tall an open card
// is. The view's Adjust mode lays the rows out again when it is resized, which brings new heights.
QSize RequestCardDelegate::sizeHint(
    const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = static_cast<const RequestListModel *>(index.model());
    const int width = m_view->viewport()->width();
    // Every row is measured on each reset: only an open card asks for its buttons.
    const bool expanded = model->isExpanded(index.row());
    const bool buttons = expanded && !model->buttons(index.row()).isEmpty();
    return QSize(width,
        cardHeight(model->recordAt(index.row()), expanded, buttons, width, option.font));
}

// Walks y down the card in the steps that cardHeight() sums up. It trusts the row to have that
// height and does not check it, so a line added here needs its height added there.
void RequestCardDelegate::paint(
    QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = static_cast<const RequestListModel *>(index.model());
    const ChamCongVangNghiTcaModel &r = model->recordAt(index.row());
    const bool expanded = model->isExpanded(index.row());
    const QStringList buttons = model->buttons(index.row());
    const QRect card = cardBox(option.rect);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The keyboard's current card wears a blue border.
    const bool focused = option.state.testFlag(QStyle::State_HasFocus);
    p->setPen(focused ? look::Blue : QColor(0xE0, 0xE0, 0xE0));
    p->setBrush(Qt::white);
    // The half-pixel inset puts the centre of the one-pixel border on pixel centres; on whole
    // coordinates antialiasing would smear it over two pixels.
    p->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);

    const QColor ink = option.palette.color(QPalette::WindowText);
    const QColor colour = requestStatusColour(r.trangThai);
    const QFont text = cardFont(option.font, 13);
    const QFont textBold = cardFont(option.font, 13, true);
    const int left = card.left() + CardPadX;
    const int width = card.width() - 2 * CardPadX;
    int y = card.top() + CardPadY;
    const QFont dotFont = cardFont(option.font, 14);
    const int dotWidth = QFontMetrics(dotFont).horizontalAdvance(QStringLiteral("●")) + 6;
    drawText(p, QRect(left, y, dotWidth, HeadHeight), QStringLiteral("●"), dotFont, colour);
    drawText(p, QRect(left + dotWidth, y, width - dotWidth, HeadHeight), requestDaysText(r),
        cardFont(option.font, 15, true), ink);
    y += HeadHeight + LineGap;
    drawText(p, QRect(left, y, width, LineHeight),
        QStringLiteral("Trường hợp: ") + r.truongHop.value_or(QString()), text, ink);
    y += LineHeight + LineGap;
    const QString status = requestStatusText(r.trangThai);
    // The status is measured first and the total gets what is left. With 312 pixels to share, a
    // status text 90 wide takes 92 and leaves 312 - 92 - 8 = 212 for the total; a very long status
    // stops at 156 and is cut with an ellipsis.
    const int statusWidth
        = std::min(width / 2, QFontMetrics(textBold).horizontalAdvance(status) + 2);
    drawText(p, QRect(left + width - statusWidth, y, statusWidth, LineHeight), status, textBold,
        colour, Qt::AlignRight | Qt::AlignVCenter);
    drawText(p, QRect(left, y, width - statusWidth - 8, LineHeight),
        QStringLiteral("Tổng: ") + requestTotalText(r, model->type()),
        text, ink);
    // No LineGap here: this is the last line of a closed card, and an open one adds DetailsTop
    // instead.
    y += LineHeight;

    if (expanded) {
        y += DetailsTop;
        drawText(p, QRect(left, y, width, LineHeight),
            QStringLiteral("Người tạo: ") + r.nguoiDung.value_or(QString()), text, ink);
        y += LineHeight + LineGap;
        drawText(p, QRect(left, y, width, LineHeight),
            QStringLiteral("Người duyệt: ") + r.nguoiDuyet.value_or(QString()), text, ink);
        y += LineHeight + LineGap;
        drawText(p, QRect(left, y, width, LineHeight), QStringLiteral("Ghi chú:"), textBold, ink);
        y += LineHeight + LineGap;
        const QString note = r.ghiChu.value_or(QString());
        // The box is drawn at the inner width, yet noteBoxHeight gets the full card width, since
        // it takes off the card's padding itself.
        const QRect box(left, y, width, noteBoxHeight(note, card.width(), option.font));
        p->setPen(Qt::NoPen);
        p->setBrush(QColor(0xF5, 0xF5, 0xF5));
        p->drawRoundedRect(box, 6, 6);
        p->setFont(text);
        // The pen was switched off for the box's background, and text drawn without a pen would
        // not show.
        p->setPen(ink);
        p->drawText(box.adjusted(NotePad, NotePad, -NotePad, -NotePad),
            Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, note);
        // A disabled view paints its buttons grey, matching the fact that Qt delivers no mouse
        // presses to it.
        const bool enabled = option.state.testFlag(QStyle::State_Enabled);
        const QColor disabled(0xBD, 0xBD, 0xBD);
        for (int which = 0; which < buttons.size(); ++which) {
            const QRect b = buttonRect(option.rect, which);
            // The left button is red text, the right one filled.
            if (which == 0) {
                drawText(p, b, buttons[which], text, enabled ? look::Red : disabled,
                    Qt::AlignCenter);
            } else {
                p->setPen(Qt::NoPen);
                p->setBrush(enabled ? (model->isApprovalList() ? look::Green : look::Blue)
                                    : disabled);
                p->drawRoundedRect(b, 6, 6);
                drawText(p, b, buttons[which], text, Qt::white, Qt::AlignCenter);
            }
        }
    }
    p->restore();
}

// The buttons are only painted, so presses are matched here against the same rectangles paint()
// uses. It acts on the release of the left button inside the card; a release in the gap between
// two cards does nothing.
bool RequestCardDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
    const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto *mouse = static_cast<QMouseEvent *>(event);
    const QPoint at = mouse->position().toPoint();
    if (mouse->button() != Qt::LeftButton || !cardBox(option.rect).contains(at))
        return false;
    auto *cards = static_cast<RequestListModel *>(model);
    // Buttons are looked for only on an open card, because a closed one shows none. They come
    // before the toggle, and a hit returns at once, so that pressing a button does not also close
    // the card.
    if (cards->isExpanded(index.row())) {
        const int buttons = int(cards->buttons(index.row()).size());
        for (int which = 0; which < buttons; ++which)
            if (buttonRect(option.rect, which).contains(at)) {
                Q_EMIT buttonPressed(index.row(), which);
                return true;
            }
    }
    cards->toggle(index.row());
    // Makes the view measure and place its rows again; without it the opened details would be
    // painted into the old, lower row.
    Q_EMIT sizeHintChanged(index);
    return true;
}

} // namespace vx::attendance

// ------------------------------------------------------------ the dialog

ChamCongRequestDialog::ChamCongRequestDialog(ChamCongRequestScreen *screen,
    std::optional<vx::data::ChamCongVangNghiTcaModel> record, QWidget *parent)
    : BarrierDialog(parent)
    , m_screen(screen)
    , m_record(std::move(record))
    , m_type(screen->screenType())
    , m_range(currentMonthRange(vx::Clock::current().now().date()))
{
    // The presence of m_record decides the mode throughout this class: with one the dialog edits
    // it, without one it creates a request.
    setObjectName(QStringLiteral("requestDialog"));
    const RequestKind &kind = requestKind(m_type);
    // A date or case the record lacks stays unset, and an empty case counts as lacking; save()
    // then refuses until the user has chosen one. A missing day value is taken as one full day.
    if (m_record) {
        if (m_record->ngayBatDau)
            m_start = m_record->ngayBatDau->at.date();
        if (m_record->ngayKetThuc)
            m_end = m_record->ngayKetThuc->at.date();
        if (m_record->truongHop && !m_record->truongHop->isEmpty())
            m_case = *m_record->truongHop;
        m_dayValue = m_record->giaTriNgay.value_or(1.0);
    }
    setMinimumWidth(360);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(20, 18, 20, 14);
    col->setSpacing(6);
    col->addWidget(look::label(m_record
            ? QString(QStringLiteral("Chỉnh sửa ") + kind.word())
            : QString(QStringLiteral("Tạo ") + kind.word() + QStringLiteral(" mới")),
        this, 18, true));

    // The line is passed as a reference to the member pointer, so that the lambda fills
    // m_startLine or m_endLine itself.
    auto dayLine = [&](const QString &title, QPushButton *&line, const char *name) {
        col->addWidget(look::label(title, this, 13, true));
        line = new QPushButton(this);
        line->setObjectName(QString::fromLatin1(name));
        line->setStyleSheet(
            QStringLiteral("QPushButton { text-align: left; padding: 8px; border: 1px"
                           " solid #BDBDBD; border-radius: 6px; background: white; }"));
        col->addWidget(line);
    };
    dayLine(QStringLiteral("Ngày bắt đầu"), m_startLine, "startLine");
    dayLine(QStringLiteral("Ngày kết thúc"), m_endLine, "endLine");
    connect(m_startLine, &QPushButton::clicked, this, [this] { vx::detach(pickStart()); });
    connect(m_endLine, &QPushButton::clicked, this, [this] { vx::detach(pickEnd()); });

    col->addWidget(look::label(QStringLiteral("Trường hợp"), this, 13, true));
    m_caseBox = new QComboBox(this);
    m_caseBox->setObjectName(QStringLiteral("caseBox"));
    m_caseBox->setPlaceholderText(QStringLiteral("Chọn trường hợp"));
    m_caseBox->addItems(kind.cases);
    // A stored case the list lacks is still shown, and kept unless changed.
    if (m_case && !kind.cases.contains(*m_case))
        m_caseBox->addItem(*m_case);
    // Index -1 shows the placeholder, so a request without a case does not look as if the first
    // one had been chosen.
    m_caseBox->setCurrentIndex(m_case ? m_caseBox->findText(*m_case) : -1);
    // activated comes only from the user's own choice, so the setCurrentIndex in chooseCase does
    // not call back into it.
    connect(m_caseBox, &QComboBox::activated, this,
        [this](int index) { chooseCase(m_caseBox->itemText(index)); });
    col->addWidget(m_caseBox);

    // Three layouts come from this choice: editing overtime gets an hours field, editing the other
    // kinds gets the slider, and a new request gets neither, as _saveNewEntry takes no value.
    if (m_record && m_type != ChamCongScreenType::tangCa) {
        col->addWidget(look::label(QStringLiteral("Giá trị ngày"), this, 13, true));
        m_slider = new QSlider(Qt::Horizontal, this);
        m_slider->setObjectName(QStringLiteral("dayValueSlider"));
        m_slider->setRange(0, 2);
        m_slider->setPageStep(1);
        m_slider->setTickPosition(QSlider::TicksBelow);
        col->addWidget(m_slider);
        // A stored value between two steps is kept while the slider reports the step it already
        // stands for: 0.3 shows as step 1, and only a move to 0 or 2 replaces it. A value outside
        // 0 to 1, or NaN, is replaced by whatever step is reported.
        connect(m_slider, &QSlider::valueChanged, this, [this](int step) {
            if (dayValueStep(m_dayValue) != step || !(m_dayValue >= 0 && m_dayValue <= 1))
                setDayValue(step * 0.5);
        });
        m_sliderText = look::label(QString(), this, 14, true);
        m_sliderText->setObjectName(QStringLiteral("dayValueText"));
        m_sliderText->setAlignment(Qt::AlignHCenter);
        col->addWidget(m_sliderText);
    } else if (m_record) {
        col->addWidget(look::label(QStringLiteral("Số giờ tăng ca"), this, 13, true));
        auto *row = new QHBoxLayout;
        // A non-null m_hours is also what tells save() to read the value from this field instead
        // of m_dayValue.
        m_hours = new QLineEdit(hoursText(m_record->giaTriNgay), this);
        m_hours->setObjectName(QStringLiteral("hoursField"));
        m_hours->setPlaceholderText(QStringLiteral("Nhập số giờ"));
        m_hours->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        row->addWidget(m_hours, 1);
        row->addWidget(look::label(QStringLiteral("giờ"), this, 14));
        col->addLayout(row);
    }

    col->addWidget(look::label(QStringLiteral("Ghi chú"), this, 13, true));
    m_note = new QPlainTextEdit(this);
    m_note->setObjectName(QStringLiteral("noteField"));
    m_note->setPlaceholderText(QStringLiteral("Nhập ghi chú (nếu có)"));
    // Fixed at three lines of text plus 16 pixels; a longer note scrolls inside the field.
    m_note->setFixedHeight(m_note->fontMetrics().lineSpacing() * 3 + 16);
    if (m_record)
        m_note->setPlainText(m_record->ghiChu.value_or(QString()));
    col->addWidget(m_note);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = requestButton(QStringLiteral("Hủy"), "cancelButton", look::Grey, false, this);
    auto *save = requestButton(QStringLiteral("Lưu"), "saveButton", look::Blue, true, this);
    actions->addWidget(cancel);
    actions->addWidget(save);
    col->addLayout(actions);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &ChamCongRequestDialog::save);
    // Comes last because redraw() writes to the date lines and, where there is one, to the slider
    // and its text, which must exist by then.
    redraw();
}

// Writes the chosen dates and day value into the widgets. Methods that change these fields call it
// afterwards instead of setting widgets one by one.
void ChamCongRequestDialog::redraw()
{
    const auto dayText = [](const std::optional<QDate> &d) -> QString {
        return QStringLiteral("📅  ")
            + (d ? d->toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("Chọn ngày"));
    };
    m_startLine->setText(dayText(m_start));
    m_endLine->setText(dayText(m_end));
    if (m_slider) {
        // Without the blocker, showing a value would change it: for a stored 3 the slider moves
        // from 0 to step 2, valueChanged would fire, and since 3 lies outside 0 to 1 the handler
        // would overwrite it with 1.0.
        const QSignalBlocker quiet(m_slider);
        m_slider->setValue(dayValueStep(m_dayValue));
        m_sliderText->setText(dayValueLabel(m_dayValue));
        m_slider->setToolTip(dayValueLabel(m_dayValue));
    }
}

// A new request opens the calendar on today, an edited one on its stored start, or on the first
// day of the range if it has none. The range was fixed when the dialog was built, and a stored day
// outside it is moved to the nearer end.
QCoro::Task<> ChamCongRequestDialog::pickStart()
{
    QPointer<ChamCongRequestDialog> self(this);
    const QDate opening
        = m_record ? m_start.value_or(m_range.first) : vx::Clock::current().now().date();
    const QDate initial = requestClamp(opening, m_range.first, m_range.second);
    const QDate first = m_range.first;
    const QDate last = m_range.second;
    const std::optional<QDate> picked
        = co_await vx::ui::DatePickerDialog::pick(this, first, last, initial);
    // The dialog may have been destroyed while the calendar was open, so self is tested before any
    // member is touched. No date means the choice was cancelled.
    if (!self || !picked)
        co_return;
    m_start = *picked;
    // Keeps the end from falling before the start or past the range. With the end on the 12th,
    // picking the 15th moves the end to the 15th, while picking the 11th leaves it alone.
    if (!m_end || *m_end < *picked || *m_end > m_range.second)
        m_end = *picked;
    redraw();
}

QCoro::Task<> ChamCongRequestDialog::pickEnd()
{
    QPointer<ChamCongRequestDialog> self(this);
    // The start is the lower bound of the end's calendar, so it has to be known first.
    if (!m_start) {
        if (m_screen)
            m_screen->notify(QStringLiteral("Vui lòng chọn ngày bắt đầu trước"), RequestTonePlain);
        co_return;
    }
    const QDate first = *m_start;
    const QDate last = m_range.second;
    // With no end chosen yet the calendar opens on the start day.
    const QDate initial = requestClamp(m_end.value_or(*m_start), first, last);
    const std::optional<QDate> picked
        = co_await vx::ui::DatePickerDialog::pick(this, first, last, initial);
    if (!self || !picked)
        co_return;
    m_end = *picked;
    redraw();
}

void ChamCongRequestDialog::chooseCase(const QString &truongHop)
{
    m_case = truongHop;
    m_caseBox->setCurrentIndex(m_caseBox->findText(truongHop));
    // Some cases carry their own day value, which then replaces the slider's; for the others the
    // current value stays. Overtime keeps its hours, and a new request sends no value.
    if (m_record && m_type != ChamCongScreenType::tangCa)
        if (const std::optional<double> v = caseDayValue(truongHop))
            m_dayValue = *v;
    redraw();
}

void ChamCongRequestDialog::setDayValue(double value)
{
    m_dayValue = value;
    redraw();
}

void ChamCongRequestDialog::save()
{
    // m_saved makes a second press harmless while the dialog is closing, so one dialog hands over
    // one write.
    if (!m_screen || m_saved)
        return;
    if (!m_start || !m_end || !m_case) {
        m_screen->notify(QStringLiteral("Vui lòng điền đầy đủ thông tin"), RequestTonePlain);
        return;
    }
    const QString note = m_note->toPlainText();
    // The dialog closes before its write starts, and cannot start a second.
    if (!m_record) {
        m_saved = true;
        accept();
        // _saveNewEntry takes its arguments by value, so they are copied into its own frame and
        // the write no longer depends on this dialog.
        vx::detach(m_screen->_saveNewEntry(*m_start, *m_end, *m_case, note));
    } else {
        double value = m_dayValue;
        // The hours field replaces the slider's value. Text that is no number returns before
        // m_saved is set, so the dialog stays open and can be saved again.
        if (m_hours) {
            const std::optional<double> hours = vx::numtext::parseDecimal(m_hours->text());
            if (!hours) {
                m_screen->notify(QStringLiteral("Vui lòng nhập số giờ hợp lệ"), RequestTonePlain);
                return;
            }
            value = *hours;
        }
        // _handleEdit has already turned away a record with a missing or empty uid, so the
        // fallback is not reached from there.
        const QString uid = m_record->uid.value_or(QString());
        m_saved = true;
        accept();
        vx::detach(m_screen->_updateEntry(uid, *m_start, *m_end, *m_case, note, value));
    }
}

// ------------------------------------------------------------ the screen

ChamCongRequestScreen::ChamCongRequestScreen(QString username, QString userRole,
    QString approverUsername, ChamCongScreenType screenType, QWidget *parent)
    : QWidget(parent)
    , m_username(std::move(username))
    , m_userRole(std::move(userRole))
    , m_approverUsername(std::move(approverUsername))
    , m_type(screenType)
{
    // Indexed by the value of the screen type, so the order must follow the enum, and a further
    // type needs a name here to keep the index inside the array.
    static const char *names[]
        = { "ChamCongVangScreen", "ChamCongNghiScreen", "ChamCongTcaScreen" };
    setObjectName(QString::fromLatin1(names[int(m_type)]));
    m_months = requestMonthOptions(vx::Clock::current().now().date());
    // The screen opens on the first month offered, not on all months. value(0) yields an empty
    // string for an empty list where operator[] would go out of bounds.
    m_selectedMonth = m_months.value(0);
    m_cases = requestKind(m_type).cases;
    // redraw() writes to the widgets buildLayout() creates, so the order matters.
    buildLayout();
    redraw();
}

void ChamCongRequestScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Qt sends a show event each time the screen is shown again; the flag keeps the first load and
    // the role lookup to one run.
    if (m_opened)
        return;
    m_opened = true;
    vx::detach(_loadData());
    vx::detach(_fetchUserRoleIfNeeded());
}

int ChamCongRequestScreen::currentTab() const
{
    return m_tabs->currentIndex();
}

void ChamCongRequestScreen::setCurrentTab(int index)
{
    m_tabs->setCurrentIndex(index);
}

// Nests two stacks: m_stack switches between the busy ring and the content, and inside the content
// m_pages switches between the two tabs. Each tab's page is a further stack of empty text and
// cards.
void ChamCongRequestScreen::buildLayout()
{
    QBoxLayout *body = nullptr;
    vx::ui::PageHeader *header = vx::ui::addPageHeader(this, screenTitle(), &body);
    m_add = new QPushButton(QStringLiteral("+ Mới"), header);
    m_add->setObjectName(QStringLiteral("newButton"));
    m_add->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; background: transparent; border: none; font-weight: bold; }"
        " QPushButton:disabled { color: rgba(255, 255, 255, 120); }"));
    connect(m_add, &QPushButton::clicked, this, [this] { vx::detach(_showAddNewEntryDialog()); });
    header->addWidget(m_add);

    // Set before buildRecordsList runs, because the card views copy the screen's palette there.
    QPalette page = palette();
    page.setColor(QPalette::Window, QColor(0xF5, 0xF5, 0xF5));
    setPalette(page);
    setAutoFillBackground(true);

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("requestTabs"));
    m_tabs->addTab(QStringLiteral("Của tôi"));
    m_tabs->addTab(QStringLiteral("Xét duyệt"));
    m_tabs->setExpanding(true);
    m_tabs->setDocumentMode(true);
    body->addWidget(m_tabs);

    auto *filters = look::card(this, QStringLiteral("requestFilters"));
    auto *fcol = new QVBoxLayout(filters);
    fcol->setContentsMargins(12, 8, 12, 10);
    fcol->addWidget(look::label(QStringLiteral("Bộ lọc"), filters, 14, true));
    auto *frow = new QHBoxLayout;
    // As in the dialog, the box is passed as a reference to the member pointer so that the lambda
    // can fill it.
    auto filter = [&](const QString &title, QComboBox *&box, const char *name) {
        auto *c = new QVBoxLayout;
        c->addWidget(look::label(title, filters, 12));
        box = new QComboBox(filters);
        box->setObjectName(QString::fromLatin1(name));
        c->addWidget(box);
        frow->addLayout(c, 1);
    };
    filter(QStringLiteral("Người dùng"), m_userBox, "userFilter");
    filter(QStringLiteral("Tháng"), m_monthBox, "monthFilter");
    fcol->addLayout(frow);
    auto *filterHolder = new QWidget(this);
    auto *fh = new QVBoxLayout(filterHolder);
    fh->setContentsMargins(12, 10, 12, 4);
    fh->addWidget(filters);
    body->addWidget(filterHolder);
    // Index 0 is the "all" entry and becomes nullopt. A user really named like that entry would
    // still be told apart, since the index decides and not the text.
    connect(m_userBox, &QComboBox::activated, this, [this](int index) {
        selectUser(index <= 0 ? std::nullopt : std::optional<QString>(m_userBox->itemText(index)));
    });
    connect(m_monthBox, &QComboBox::activated, this, [this](int index) {
        selectMonth(
            index <= 0 ? std::nullopt : std::optional<QString>(m_monthBox->itemText(index)));
    });

    m_stack = new QStackedWidget(this);
    m_progress = new QWidget(m_stack);
    auto *pc = new QVBoxLayout(m_progress);
    pc->addWidget(new vx::ui::BusyRing(32, m_progress), 0, Qt::AlignCenter);
    m_stack->addWidget(m_progress);
    m_pages = new QStackedWidget(m_stack);
    // The order must match the tabs, since the tab's index is used directly as the page's index: 0
    // for the user's own requests, 1 for those to decide on.
    m_pages->addWidget(buildRecordsList(false));
    m_pages->addWidget(buildRecordsList(true));
    m_stack->addWidget(m_pages);
    body->addWidget(m_stack, 1);
    connect(m_tabs, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);
}

// Brings the widgets in line with the fields. The selections live in m_selectedUser and
// m_selectedMonth, not in the boxes, so they survive the boxes being emptied and filled again.
void ChamCongRequestScreen::redraw()
{
    {
        const QSignalBlocker q1(m_userBox), q2(m_monthBox);
        m_userBox->clear();
        m_userBox->addItem(RequestAll);
        m_userBox->addItems(m_users);
        m_userBox->setCurrentIndex(m_selectedUser ? m_userBox->findText(*m_selectedUser) : 0);
        m_monthBox->clear();
        m_monthBox->addItem(RequestAll);
        m_monthBox->addItems(m_months);
        m_monthBox->setCurrentIndex(m_selectedMonth ? m_monthBox->findText(*m_selectedMonth) : 0);
    }
    // The tab number matches the isApprovalList flag the arrays were filled with, false being 0
    // and true 1. A list without rows shows its empty text.
    for (int tab = 0; tab < 2; ++tab)
        m_tabPages[tab]->setCurrentWidget(
            m_models[tab]->rowCount() > 0 ? static_cast<QWidget *>(m_views[tab])
                                          : m_emptyPages[tab]);
    m_pages->setCurrentIndex(m_tabs->currentIndex());
    // While a load runs the ring takes the place of both lists.
    m_stack->setCurrentWidget(isLoading() ? m_progress : m_pages);
    // Sent last, so that a listener finds the widgets already up to date.
    Q_EMIT stateChanged();
}

// One tab's page: the empty text, or the painted cards of its model.
QWidget *ChamCongRequestScreen::buildRecordsList(bool isApprovalList)
{
    const QString word = requestKind(m_type).word();
    auto *page = new QStackedWidget(m_pages);
    page->setObjectName(
        isApprovalList ? QStringLiteral("approvalList") : QStringLiteral("myList"));
    // The flag doubles as the array index here and for the three arrays below.
    m_tabPages[isApprovalList] = page;

    auto *empty = new QWidget(page);
    auto *c = new QVBoxLayout(empty);
    c->addStretch(1);
    c->addWidget(
        look::colouredLabel(QStringLiteral("📥"), empty, look::Grey, 56), 0, Qt::AlignHCenter);
    QLabel *text = look::colouredLabel(isApprovalList
            ? QStringLiteral("Không có ") + word + QStringLiteral(" nào cần xét duyệt")
            : QStringLiteral("Bạn chưa có ") + word + QStringLiteral(" nào"),
        empty, look::Grey, 15);
    text->setObjectName(QStringLiteral("emptyText"));
    c->addWidget(text, 0, Qt::AlignHCenter);
    c->addStretch(2);
    page->addWidget(empty);
    m_emptyPages[isApprovalList] = empty;

    // The model belongs to the screen, while the view belongs to its page. The view and its
    // delegate cast their model to RequestListModel unchecked, so no proxy model can be put in
    // between without changing them.
    auto *model = new RequestListModel(m_type, isApprovalList, this);
    auto *view = new RequestCardView(page);
    view->setObjectName(
        isApprovalList ? QStringLiteral("approvalCards") : QStringLiteral("myCards"));
    view->setModel(model);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setFrameShape(QFrame::NoFrame);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A new width wraps the notes differently, so the rows must be laid out again on each resize.
    view->setResizeMode(QListView::Adjust);
    // Together with the viewport not filling its background, this lets the page's grey show
    // between the white cards.
    view->setPalette(palette());
    view->viewport()->setAutoFillBackground(false);
    view->viewport()->setCursor(Qt::PointingHandCursor);
    // Reached by Tab, so that only the keyboard's current card is outlined.
    view->setFocusPolicy(Qt::TabFocus);
    auto *cards = new RequestCardDelegate(view);
    view->setItemDelegate(cards);
    // The flag is captured because the delegate knows only row and button; the same button number
    // means something else in each list.
    connect(cards, &RequestCardDelegate::buttonPressed, this,
        [this, isApprovalList](int row, int which) { pressButton(isApprovalList, row, which); });
    page->addWidget(view);
    m_views[isApprovalList] = view;
    m_models[isApprovalList] = model;
    return page;
}

void ChamCongRequestScreen::pressButton(bool isApprovalList, int row, int which)
{
    // A copy, not a reference: a reload can replace the model's rows while the coroutine started
    // below is still waiting.
    const Model r = m_models[isApprovalList]->recordAt(row);
    const QString uid = r.uid.value_or(QString());
    // For requests to decide on, button 1 accepts and button 0 refuses; for the user's own, button
    // 0 deletes and button 1 edits. This must follow the order of RequestListModel::buttons().
    if (isApprovalList)
        vx::detach(_handleApproval(uid, which == 1));
    else if (which == 0)
        vx::detach(_handleDelete(uid));
    else
        vx::detach(_handleEdit(r));
}

// nullopt lifts the filter. The rows are read again because filtering takes place in splitRequests
// as part of a load, not in the models.
void ChamCongRequestScreen::selectUser(std::optional<QString> user)
{
    m_selectedUser = std::move(user);
    redraw();
    vx::detach(_loadData());
}

void ChamCongRequestScreen::selectMonth(std::optional<QString> month)
{
    m_selectedMonth = std::move(month);
    redraw();
    vx::detach(_loadData());
}

void ChamCongRequestScreen::notify(const QString &text, int tone)
{
    vx::ui::showScreenSnack(this, text, vx::ui::SnackTone(tone));
}

// ------------------------------------------------------------ operations

QCoro::Task<> ChamCongRequestScreen::_loadData()
{
    // Taken before the first co_await, since the screen can be closed while the rows are being
    // read.
    QPointer<ChamCongRequestScreen> self(this);
    // m_loading counts runs that overlap. The first run does not raise it, although its end lowers
    // it like the others, so the balance relies on the count starting at one.
    if (m_firstLoadStarted)
        ++m_loading;
    m_firstLoadStarted = true;
    redraw();
    // Stays empty if reading fails; the lists already on the screen are then kept instead of being
    // cleared.
    std::optional<QList<Model>> rows;
    try {
        rows = co_await vx::data::DBHelper::instance().getAllChamCongVangNghiTca();
    } catch (...) {
        qCInfo(lcAttendance).noquote()
            << "Error loading data: " + vx::describeError(std::current_exception());
    }
    if (!self)
        co_return;
    if (rows) {
        // The filters are read after the wait, so when the user changes one during a load, even
        // the earlier load finishes with the latest choice.
        RequestLists lists
            = splitRequests(*rows, phanLoaiValue(), m_username, m_selectedMonth, m_selectedUser);
        m_mine = std::move(lists.mine);
        m_toApprove = std::move(lists.toApprove);
        m_users = std::move(lists.users);
        m_models[0]->setRecords(m_mine);
        m_models[1]->setRecords(m_toApprove);
    }
    // Reached after a failed read too, so the ring does not stay up for good.
    --m_loading;
    ++m_loadsFinished;
    redraw();
}

QCoro::Task<> ChamCongRequestScreen::_fetchUserRoleIfNeeded()
{
    // A role given to the constructor is used as it is, without a lookup.
    if (!m_userRole.isEmpty()) {
        m_fetchedRole = m_userRole;
        co_return;
    }
    QPointer<ChamCongRequestScreen> self(this);
    const QString role = co_await fetchRequestRole(m_username);
    if (!self)
        co_return;
    m_fetchedRole = role;
    redraw();
}

QString ChamCongRequestScreen::_determineApprover(const QString &role) const
{
    return determineApprover(role, m_username, m_approverUsername);
}

QCoro::Task<> ChamCongRequestScreen::_showAddNewEntryDialog()
{
    vx::Navigator *nav = vx::Navigator::of(this);
    // A second press is dropped while the button is held, be it by an open dialog or by a write
    // still running.
    if (!nav || vx::ui::isHeld(m_add))
        co_return;
    // Until the dialog closes; its save takes the hold on to its write's end.
    vx::ui::WriteGuard hold { m_add };
    auto *dialog = new ChamCongRequestDialog(this, std::nullopt, window());
    // The result is awaited only to keep the hold until the dialog closes. What was entered does
    // not come back this way; the dialog's save() calls _saveNewEntry itself.
    const vx::RouteHandle route = nav->showDialog(dialog);
    co_await nav->result(route);
}

QCoro::Task<> ChamCongRequestScreen::_handleEdit(Model record)
{
    // The server call and the local update both find the row by its uid, so without one there is
    // nothing to address.
    if (!record.uid || record.uid->isEmpty()) {
        notify(QStringLiteral("Không thể chỉnh sửa bản ghi không có ID"), RequestTonePlain);
        co_return;
    }
    vx::Navigator *nav = vx::Navigator::of(this);
    if (!nav || vx::ui::isHeld(m_pages))
        co_return;
    // The cards stay held through the dialog; its save holds them on.
    vx::ui::WriteGuard hold { m_pages };
    auto *dialog = new ChamCongRequestDialog(this, std::move(record), window());
    const vx::RouteHandle route = nav->showDialog(dialog);
    co_await nav->result(route);
}

// A write whose local step failed, told on the open screen as it failed;
// true when it did.
bool ChamCongRequestScreen::localWriteFailed(const QString &error)
{
    if (error.isEmpty())
        return false;
    // A failed write counts as finished too, but no reload follows. The callers return at once, so
    // the message about the server is not shown on top of this one.
    ++m_writesFinished;
    notify(QStringLiteral("Lỗi: ") + error, RequestTonePlain);
    return true;
}

// The reload is detached, so the caller's message appears without waiting for the rows to be read.
void ChamCongRequestScreen::finishWrite(bool alive)
{
    if (!alive)
        return;
    ++m_writesFinished;
    vx::detach(_loadData());
}

QCoro::Task<> ChamCongRequestScreen::_saveNewEntry(
    QDate first, QDate last, QString truongHop, QString note)
{
    // Handed over by a dialog that has closed: it runs even while another
    // write does (the dialog hands over one write only). The list's buttons
    // and "+ Mới" wait until it has ended.
    vx::ui::WriteGuard hold { m_pages, m_add };
    // The send and the local row, also when the screen closes meanwhile.
    const vx::RunningWrite running;
    QPointer<ChamCongRequestScreen> self(this);
    // The word and the record are built before the first co_await because they read the screen's
    // members, which may be gone once the coroutine resumes.
    const QString word = requestKind(m_type).word();
    const Model record = newRequest(m_type, m_username, _determineApprover(effectiveUserRole()),
        first, last, truongHop, note, vx::Clock::current().now());
    // Named locals live in the coroutine's frame to its end, so the call can go on referring to
    // them while it is suspended.
    const QString method = QStringLiteral("POST");
    const nlohmann::ordered_json body = record.toMap().toJson();
    const std::optional<QString> noId;
    const bool synced = co_await syncWithServer(running, method, body, noId);
    QString error;
    try {
        // Taken after the send, so a slow server does not block other users of the table. It
        // covers both the check and the insert; otherwise another writer holding the same lock
        // could store the same uid between the two.
        const vx::data::TableLock lock
            = co_await vx::data::lockTable(QStringLiteral("chamcongvangnghitca"));
        const QVariant uid = record.uid ? QVariant(*record.uid) : QVariant();
        const bool stored = co_await vx::data::holdsRow(
            QStringLiteral("ChamCongVangNghiTca"), QStringLiteral("UID"), uid);
        // The row may have reached the table while the send was under way, and is then not
        // inserted a second time.
        if (!stored)
            co_await vx::data::DBHelper::instance().insertChamCongVangNghiTca(record);
    } catch (...) {
        error = vx::describeError(std::current_exception());
        qCInfo(lcAttendance).noquote() << "Error saving new entry: " + error;
    }
    // Tested only now, so that closing the screen skips the messages but not the local row.
    if (!self)
        co_return;
    if (localWriteFailed(error))
        co_return;
    finishWrite(true);
    // The server's answer only picks the message; the local row has been written in either case.
    if (synced)
        notify(QStringLiteral("Đã tạo ") + word + QStringLiteral(" mới thành công"),
            RequestToneSuccess);
    else
        notify(QStringLiteral("Đã lưu cục bộ, không thể đồng bộ với máy chủ"), RequestToneWarning);
}

QCoro::Task<> ChamCongRequestScreen::_updateEntry(
    QString uid, QDate first, QDate last, QString truongHop, QString note, double giaTriNgay)
{
    // Handed over by a dialog that has closed: it runs whatever else runs.
    // The list's buttons wait until it has ended.
    vx::ui::WriteGuard hold { m_pages };
    const vx::RunningWrite running;
    QPointer<ChamCongRequestScreen> self(this);
    const QString word = requestKind(m_type).word();
    // Only the columns the dialog can edit are sent and stored, so the rest of the row is left as
    // it is.
    const vx::data::ColumnMap change = editColumns(first, last, truongHop, note, giaTriNgay);
    const QString method = QStringLiteral("PUT");
    const nlohmann::ordered_json body = change.toJson();
    const bool synced = co_await syncWithServer(running, method, body, uid);
    QString error;
    try {
        const vx::data::TableLock lock
            = co_await vx::data::lockTable(QStringLiteral("chamcongvangnghitca"));
        // Runs even when the server could not be reached, so the user's edit is kept locally; the
        // message below then says so.
        co_await vx::data::DBHelper::instance().updateChamCongVangNghiTca(uid, change);
    } catch (...) {
        error = vx::describeError(std::current_exception());
        qCInfo(lcAttendance).noquote() << "Error updating entry: " + error;
    }
    if (!self)
        co_return;
    if (localWriteFailed(error))
        co_return;
    finishWrite(true);
    if (synced)
        notify(QStringLiteral("Đã cập nhật ") + word + QStringLiteral(" thành công"),
            RequestToneSuccess);
    else
        notify(QStringLiteral("Đã cập nhật cục bộ, không thể đồng bộ với máy chủ"),
            RequestToneWarning);
}

QCoro::Task<> ChamCongRequestScreen::_handleDelete(QString uid)
{
    // Unlike the two methods above, which finish work a closed dialog has handed over, this one
    // starts from a press and may simply be dropped while the list is held.
    if (vx::ui::isHeld(m_pages))
        co_return;
    // From the press, through the question, to the write's end.
    vx::ui::WriteGuard hold { m_pages };
    QPointer<ChamCongRequestScreen> self(this);
    const QString word = requestKind(m_type).word();
    // The number in each entry is the answer that button gives: 1 keeps the request, 2 deletes it.
    const QList<vx::ui::QuestionButton> buttons {
        { QStringLiteral("answerNo"), QStringLiteral("Hủy"), 1, QColor(), true },
        { QStringLiteral("answerYes"), QStringLiteral("Xóa"), 2, look::Red, false },
    };
    const QString name = QStringLiteral("deleteConfirm");
    const QString title = QStringLiteral("Xác nhận");
    const QString question
        = QStringLiteral("Bạn có chắc chắn muốn xóa ") + word + QStringLiteral(" này?");
    vx::ui::BarrierDialog *dialog
        = vx::ui::makeQuestionDialog(window(), name, title, question, buttons);
    const int answer = co_await vx::ui::runQuestionDialog(this, dialog);
    // Anything but 2 ends here with nothing changed, and leaving the function lets go of the hold.
    if (!self || answer != 2)
        co_return;
    // Created after the question, so a dialog merely waiting for an answer does not count as a
    // running write.
    const vx::RunningWrite running;
    const QString method = QStringLiteral("DELETE");
    // A delete sends no body; the uid alone names the row.
    const std::optional<nlohmann::ordered_json> none;
    const bool synced = co_await syncWithServer(running, method, none, uid);
    QString error;
    try {
        const vx::data::TableLock lock
            = co_await vx::data::lockTable(QStringLiteral("chamcongvangnghitca"));
        co_await vx::data::DBHelper::instance().deleteChamCongVangNghiTca(uid);
    } catch (...) {
        error = vx::describeError(std::current_exception());
        qCInfo(lcAttendance).noquote() << "Error deleting record: " + error;
    }
    if (!self)
        co_return;
    if (localWriteFailed(error))
        co_return;
    finishWrite(true);
    if (synced)
        notify(QStringLiteral("Đã xóa ") + word + QStringLiteral(" và đồng bộ với máy chủ"),
            RequestToneSuccess);
    else
        notify(QStringLiteral("Đã xóa cục bộ, không thể đồng bộ với máy chủ"), RequestToneWarning);
}

QCoro::Task<> ChamCongRequestScreen::_handleApproval(QString uid, bool approved)
{
    if (vx::ui::isHeld(m_pages))
        co_return;
    // The list's buttons wait until this write has ended.
    vx::ui::WriteGuard hold { m_pages };
    const vx::RunningWrite running;
    QPointer<ChamCongRequestScreen> self(this);
    const QString word = requestKind(m_type).word();
    const QString status = approved ? request::Accepted : request::Rejected;
    // Only the status column changes, on the server as well as locally, so a decision cannot
    // overwrite the request's other data.
    const vx::data::ColumnMap change { { QStringLiteral("TrangThai"), status } };
    const QString method = QStringLiteral("PUT");
    const nlohmann::ordered_json body = change.toJson();
    const bool synced = co_await syncWithServer(running, method, body, uid);
    QString error;
    try {
        const vx::data::TableLock lock
            = co_await vx::data::lockTable(QStringLiteral("chamcongvangnghitca"));
        co_await vx::data::DBHelper::instance().updateChamCongVangNghiTca(uid, change);
    } catch (...) {
        error = vx::describeError(std::current_exception());
        qCInfo(lcAttendance).noquote() << "Error handling approval: " + error;
    }
    if (!self)
        co_return;
    if (localWriteFailed(error))
        co_return;
    finishWrite(true);
    // Four outcomes, from the decision and whether the server took it. A refusal that did reach
    // the server is shown in the failure tone: the tone reflects the decision, not an error. Both
    // local-only outcomes use the warning tone.
    if (approved && synced)
        notify(QStringLiteral("Đã duyệt ") + word + QStringLiteral(" và đồng bộ với máy chủ"),
            RequestToneSuccess);
    else if (approved)
        notify(
            QStringLiteral("Đã duyệt cục bộ, không thể đồng bộ với máy chủ"), RequestToneWarning);
    else if (synced)
        notify(QStringLiteral("Đã từ chối ") + word + QStringLiteral(" và đồng bộ với máy chủ"),
            RequestToneFailure);
    else
        notify(
            QStringLiteral("Đã từ chối cục bộ, không thể đồng bộ với máy chủ"), RequestToneWarning);
}
