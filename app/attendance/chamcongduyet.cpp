/*
 * Lets one approver list attendance records with an abnormal start or end and accept or reject
 * them. A load reads the local table, or the backend when that is empty or a reload is asked for,
 * and selectForApproval, filterApprovals and redraw then pass the rows through m_listed and
 * m_shown to the list model. The delegate paints each row as a card and turns a click on a painted
 * button into decisionRequested. The screen answers that by posting the result of decide, changing
 * the local row and loading again. m_loading counts overlapping loads and decisions, so each path
 * that raises it must lower it before its last redraw.
 */
#include "attendance/chamcongduyet.h"
#include "ui/write_guard.h"

#include <QComboBox>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "attendance/attendance_widgets.h"
#include "attendance/chamcong_backend.h"
#include "attendance/chamcong_logic.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/http.h"
#include "core/navigator.h"
#include "core/number_text.h"
#include "core/running_writes.h"
#include "data/db_helper.h"
#include "data/table_lock.h"
#include "data/tables/table_download.h"
#include "data/tables/table_rows.h"
#include "session/http_client.h"
#include "ui/busy_ring.h"
#include "ui/page_header.h"
#include "ui/question_dialog.h"

using namespace vx::attendance;
using vx::data::ChamCongLSModel;

namespace vx::attendance {

namespace {

// Ignores letter case; an absent approver matches nobody, not even an empty user name.
bool approvalSame(const std::optional<QString> &a, const QString &b)
{
    return a && a->compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// The two tests are independent: a record with only an abnormal start is also listed for the
// approver of its end. The approval state is not tested, so answered records stay listed, just
// without buttons.
QList<ChamCongLSModel> selectForApproval(
    const QList<ChamCongLSModel> &records, const QString &username)
{
    QList<ChamCongLSModel> out;
    for (const ChamCongLSModel &r : records) {
        const bool mine = approvalSame(r.nguoiDuyetBatDau, username)
            || approvalSame(r.nguoiDuyetKetThuc, username);
        const bool abnormal
            = r.phanLoaiBatDau == kind::Abnormal || r.phanLoaiKetThuc == kind::Abnormal;
        if (mine && abnormal)
            out << r;
    }
    return out;
}

// An absent filter lets everything through, and both filters must hold when both are given. The
// result is a new list, so the caller's full list can be filtered again with other choices.
QList<ChamCongLSModel> filterApprovals(const QList<ChamCongLSModel> &records,
    const std::optional<QString> &user, const std::optional<QString> &month)
{
    int wantMonth = 0, wantYear = 0;
    if (month) {
        // The text is month, slash, year: "03/2025" gives 3 and 2025. A missing or unreadable part
        // becomes 0, and since no valid date has month 0 or year 0, such a filter yields an empty
        // list instead of an error.
        const QStringList parts = month->split(u'/');
        wantMonth = parts.value(0).toInt();
        wantYear = parts.value(1).toInt();
    }
    QList<ChamCongLSModel> out;
    for (const ChamCongLSModel &r : records) {
        // A record without a user name differs from every chosen name and is dropped too.
        if (user && r.nguoiDung != *user)
            continue;
        if (month) {
            // Undated records can belong to no month, so they appear only while no month is
            // chosen.
            if (!r.ngay || !r.ngay->isValid())
                continue;
            const QDate d = r.ngay->at.date();
            if (d.month() != wantMonth || d.year() != wantYear)
                continue;
        }
        out << r;
    }
    sortNewestFirst(out);
    return out;
}

// The contains test keeps each name once. It is exact, so two spellings that differ in case give
// two entries, in line with the exact comparison in filterApprovals.
QStringList approvalUsers(const QList<ChamCongLSModel> &records)
{
    QStringList out;
    for (const ChamCongLSModel &r : records)
        if (r.nguoiDung && !r.nguoiDung->isEmpty() && !out.contains(*r.nguoiDung))
            out << *r.nguoiDung;
    // QString's own order compares character codes, not the locale's alphabet, so accented
    // Vietnamese capitals such as "Đ" come after "Z".
    std::sort(out.begin(), out.end());
    return out;
}

// Builds the two forms of one decision: body is the JSON for the backend, local holds just the
// columns to change in the local row. Nothing is sent or stored here, so the caller can keep the
// local change back until the backend has accepted.
Decision decide(const ChamCongLSModel &r, const QString &username, bool accept)
{
    // Both flags can be true; one press then answers both halves with the same state.
    const bool start = r.nguoiDuyetBatDau == username;
    const bool end = r.nguoiDuyetKetThuc == username;
    const QString state = accept ? QStringLiteral("Đồng ý") : QStringLiteral("Từ chối");
    Decision d;
    d.body["UID"] = r.uid.value_or(QString()).toStdString();
    // An absent name or day is sent as an explicit JSON null, so these keys are in the body of
    // every decision.
    d.body["NguoiDung"] = r.nguoiDung ? nlohmann::ordered_json(r.nguoiDung->toStdString())
                                      : nlohmann::ordered_json();
    d.body["Ngay"]
        = r.ngay ? nlohmann::ordered_json(r.ngay->toIso().toStdString()) : nlohmann::ordered_json();
    if (start) {
        d.body["TrangThaiBatDau"] = state.toStdString();
        d.local.append(QStringLiteral("TrangThaiBatDau"), state);
    }
    if (end) {
        d.body["TrangThaiKetThuc"] = state.toStdString();
        d.local.append(QStringLiteral("TrangThaiKetThuc"), state);
    }
    // Only a rejection touches the day value. Rejecting both halves gives 0; rejecting one gives
    // half of the present value, so 1.0 becomes 0.5. Accepting leaves the column out of both
    // forms.
    if (!accept) {
        const double value = start && end ? 0.0 : r.tongCongNgay.value_or(0.0) * 0.5;
        d.body["TongCongNgay"] = value;
        // Without a stored day value the body still carries 0.0, but the local column stays empty.
        if (r.tongCongNgay)
            d.local.append(QStringLiteral("TongCongNgay"), value);
    }
    return d;
}

} // namespace vx::attendance

// ------------------------------------------------------------ the list

namespace vx::attendance {

namespace {

// cardRect takes the full margin at the left and right but half of it at the top and bottom, so a
// card loses 12 pixels of height in all and two neighbours stand 12 apart.
constexpr int CardMargin = 12; // around each card, as the list's padding
constexpr int CardPad = 10;
constexpr int HeadHeight = 22;
constexpr int RuleHeight = 9;
constexpr int LineHeight = 18;
// Four text lines and a gap of 6 make 78 pixels. The half painter in paint steps down by the same
// amount, so a fifth line there needs a change here.
constexpr int HalfHeight = 4 * LineHeight + 6;
// A 32 pixel button plus 8 pixels of space above it.
constexpr int ButtonsHeight = 40;

// Exact comparison, as in decide: the halves a card shows are the ones a decision changes.
bool approvalMine(const std::optional<QString> &approver, const QString &username)
{
    return approver == username;
}

// Any other text, and a missing state, falls through to grey.
QColor badgeColour(const std::optional<QString> &state)
{
    if (state == u"Đồng ý")
        return look::Green;
    if (state == u"Từ chối")
        return look::Red;
    if (state == u"Chưa xem")
        return look::Orange;
    return look::Grey;
}

// Sizes are in pixels because the card's line heights are fixed pixels too; a point size would
// grow with the screen's resolution and could outgrow its line.
QFont cardFont(const QFont &base, int px, bool bold = false)
{
    QFont f = base;
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

// Text wider than the box is cut with an ellipsis, so a long value cannot run into the badge or
// the name beside it.
void drawLine(QPainter *p, const QRect &box, const QString &text, const QFont &font,
    const QColor &colour)
{
    p->setFont(font);
    p->setPen(colour);
    p->drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(font).elidedText(text, Qt::ElideRight, box.width()));
}

QRect cardRect(const QRect &row)
{
    return row.adjusted(CardMargin, CardMargin / 2, -CardMargin, -CardMargin / 2);
}

} // namespace

ApprovalListModel::ApprovalListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

// The user name is replaced inside the same reset as the rows, because the half and waiting roles
// are worked out from both. A view never sees new rows judged by an old name.
void ApprovalListModel::setRecords(QList<ChamCongLSModel> records, const QString &username)
{
    beginResetModel();
    m_records = std::move(records);
    m_username = username;
    endResetModel();
}

int ApprovalListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_records.size());
}

// Gives the delegate the facts that decide a card's shape. sizeHint, paint and editorEvent all
// read the same roles, which keeps height, drawing and click areas in step.
QVariant ApprovalListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_records.size())
        return {};
    const ChamCongLSModel &r = m_records[index.row()];
    const bool start = approvalMine(r.nguoiDuyetBatDau, m_username);
    const bool end = approvalMine(r.nguoiDuyetKetThuc, m_username);
    switch (role) {
    case UidRole:
        return r.uid.value_or(QString());
    case StartHalfRole:
        return start;
    case EndHalfRole:
        return end;
    // Only the user's own halves count: a start still waiting for another approver brings no
    // buttons here. One waiting half of the user's is enough.
    case WaitingRole:
        return (start && r.trangThaiBatDau == u"Chưa xem")
            || (end && r.trangThaiKetThuc == u"Chưa xem");
    // True also guarantees that tongCongNgay is present, since an absent value counts as 0. paint
    // relies on this when it dereferences the value.
    case ValueRole:
        return r.tongCongNgay.value_or(0.0) > 0;
    case Qt::DisplayRole:
        return r.nguoiDung.value_or(QStringLiteral("Unknown"));
    default:
        return {};
    }
}

ApprovalCardDelegate::ApprovalCardDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

int ApprovalCardDelegate::cardHeight(bool start, bool end, bool value, bool waiting)
{
    return CardMargin + 2 * CardPad + HeadHeight + RuleHeight + (start ? HalfHeight : 0)
        + (end ? HalfHeight : 0) + (value ? RuleHeight + LineHeight : 0)
        + (waiting ? ButtonsHeight : 0);
}

// Measured up from the card's bottom, independent of how many halves are above. QRect's bottom is
// the last pixel inside, hence the + 1. For a row 400 wide the card is 376 and each button (376 -
// 24 - 8) / 2 = 172.
QRect ApprovalCardDelegate::approveRect(const QRect &row)
{
    const QRect card = cardRect(row);
    const int w = (card.width() - 2 * 12 - 8) / 2;
    return QRect(card.left() + 12, card.bottom() - CardPad - 32 + 1, w, 32);
}

// Derived from the approve button so the two stay equal in size. QRect's right is also the last
// pixel inside, so + 1 + 8 leaves a gap of exactly 8.
QRect ApprovalCardDelegate::rejectRect(const QRect &row)
{
    const QRect a = approveRect(row);
    return QRect(a.right() + 1 + 8, a.top(), a.width(), a.height());
}

QSize ApprovalCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return QSize(option.rect.width(),
        cardHeight(index.data(ApprovalListModel::StartHalfRole).toBool(),
            index.data(ApprovalListModel::EndHalfRole).toBool(),
            index.data(ApprovalListModel::ValueRole).toBool(),
            index.data(ApprovalListModel::WaitingRole).toBool()));
}

// Walks down the card with y, adding each block's height constant after drawing it. The painter's
// state is saved and restored because the view uses the same painter for the next rows.
void ApprovalCardDelegate::paint(
    QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The cast needs indexes that come straight from an ApprovalListModel. With a proxy model in
    // between, the pointer would be of the wrong type.
    const auto *model = static_cast<const ApprovalListModel *>(index.model());
    const ChamCongLSModel &r = model->recordAt(index.row());
    const QRect card = cardRect(option.rect);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(QColor(0xE0, 0xE0, 0xE0));
    p->setBrush(Qt::white);
    // The half pixel inset puts the one pixel outline on pixel centres; with antialiasing on, it
    // would otherwise smear over two pixels.
    p->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);

    const int left = card.left() + 12;
    const int width = card.width() - 24;
    int y = card.top() + CardPad;
    const QFont day = cardFont(option.font, 15, true);
    const QFont text = cardFont(option.font, 13);
    const QFont textBold = cardFont(option.font, 13, true);
    const QString who = r.nguoiDung.value_or(QStringLiteral("Unknown"));
    // The name takes its text width plus 4, but at most half the line, and the date gets the rest
    // less 8. With 352 pixels, a long name gets 176 and the date 168.
    const int whoWidth = std::min(width / 2, QFontMetrics(text).horizontalAdvance(who) + 4);
    drawLine(p, QRect(left + width - whoWidth, y, whoWidth, HeadHeight), who, text,
        QColor(0x21, 0x21, 0x21));
    drawLine(p, QRect(left, y, width - whoWidth - 8, HeadHeight),
        r.ngay ? r.ngay->at.toString(QStringLiteral("dd/MM/yyyy")) : QString(), day,
        QColor(0x21, 0x21, 0x21));
    y += HeadHeight;
    p->setPen(QColor(0xE0, 0xE0, 0xE0));
    p->drawLine(left, y + RuleHeight / 2, left + width, y + RuleHeight / 2);
    y += RuleHeight;

    const auto na = [](const std::optional<QString> &v) { return v.value_or(QStringLiteral("N/A")); };
    // Draws one half at the current y and then moves y, which is captured by reference, so a
    // second call lands below the first and the value line below both.
    const auto half = [&](const QString &title, const std::optional<QString> &time,
                          const std::optional<QString> &point, const std::optional<QString> &kind,
                          const std::optional<QString> &valid, const std::optional<QString> &state) {
        const QFont badgeFont = cardFont(option.font, 12, true);
        const QString badgeText = na(state);
        const int bw = QFontMetrics(badgeFont).horizontalAdvance(badgeText) + 16;
        const QRect badge(left + width - bw, y + 2, bw, 20);
        p->setPen(Qt::NoPen);
        p->setBrush(badgeColour(state));
        p->drawRoundedRect(badge, 8, 8);
        p->setFont(badgeFont);
        p->setPen(Qt::white);
        p->drawText(badge, Qt::AlignCenter, badgeText);
        // All four lines are narrowed by the badge, although it stands beside the upper ones only,
        // so they end at the same place.
        const int w = width - bw - 8;
        const QColor ink(0x21, 0x21, 0x21);
        drawLine(p, QRect(left, y, w, LineHeight), title + na(time), textBold, ink);
        drawLine(p, QRect(left, y + LineHeight, w, LineHeight),
            QStringLiteral("Điểm chấm: ") + na(point), text, ink);
        drawLine(p, QRect(left, y + 2 * LineHeight, w, LineHeight),
            QStringLiteral("Loại: ") + na(kind), text, ink);
        // Only the exact text turns green; a missing value is shown as "N/A" in red.
        drawLine(p, QRect(left, y + 3 * LineHeight, w, LineHeight),
            QStringLiteral("Hợp lệ: ") + na(valid), text,
            valid == u"Hợp lệ" ? look::Green : look::Red);
        y += HalfHeight;
    };
    if (index.data(ApprovalListModel::StartHalfRole).toBool())
        half(QStringLiteral("Giờ vào: "), r.batDau, r.diemChamBatDau, r.phanLoaiBatDau,
            r.hopLeBatDau, r.trangThaiBatDau);
    if (index.data(ApprovalListModel::EndHalfRole).toBool())
        half(QStringLiteral("Giờ ra: "), r.ketThuc, r.diemChamKetThuc, r.phanLoaiKetThuc,
            r.hopLeKetThuc, r.trangThaiKetThuc);
    if (index.data(ApprovalListModel::ValueRole).toBool()) {
        p->setPen(QColor(0xE0, 0xE0, 0xE0));
        p->drawLine(left, y + RuleHeight / 2, left + width, y + RuleHeight / 2);
        y += RuleHeight;
        drawLine(p, QRect(left, y, width, LineHeight),
            QStringLiteral("Công: ") + vx::numtext::oneDecimalText(*r.tongCongNgay), textBold,
            QColor(0x21, 0x21, 0x21));
    }
    // The buttons are placed from the bottom of the row and not from y, so they fit below the
    // content only while cardHeight agrees with the steps above.
    if (index.data(ApprovalListModel::WaitingRole).toBool()) {
        // When the view is disabled the buttons stay in place but turn grey.
        const bool enabled = option.state.testFlag(QStyle::State_Enabled);
        const auto button = [&](const QRect &box, const QString &label, const QColor &colour) {
            p->setPen(Qt::NoPen);
            p->setBrush(enabled ? colour : QColor(0xBD, 0xBD, 0xBD));
            p->drawRoundedRect(box, 6, 6);
            p->setFont(text);
            p->setPen(Qt::white);
            p->drawText(box, Qt::AlignCenter, label);
        };
        button(approveRect(option.rect), QStringLiteral("✔ Đồng ý"), look::Green);
        button(rejectRect(option.rect), QStringLiteral("✖ Từ chối"), look::Red);
    }
    p->restore();
}

// The buttons are only painted, so clicks are matched here against the rectangles paint uses. It
// acts on the release of the left button, and a row without buttons goes to the base class.
bool ApprovalCardDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
    const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() != QEvent::MouseButtonRelease
        || !index.data(ApprovalListModel::WaitingRole).toBool())
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const QPoint at = mouse->position().toPoint();
    if (approveRect(option.rect).contains(at)) {
        // Only the row number is sent; the receiver must look up the record before the model is
        // reset.
        Q_EMIT decisionRequested(index.row(), true);
        return true;
    }
    if (rejectRect(option.rect).contains(at)) {
        Q_EMIT decisionRequested(index.row(), false);
        return true;
    }
    return false;
}

} // namespace vx::attendance

// ------------------------------------------------------------ the screen

ChamCongDuyetScreen::ChamCongDuyetScreen(QString username, QWidget *parent)
    : QWidget(parent)
    , m_username(std::move(username))
{
    setObjectName(QStringLiteral("ChamCongDuyetScreen"));
    // The layout comes first because redraw uses the widgets it creates.
    buildLayout();
    redraw();
}

// Loads on the first showing only. Hiding and showing the screen again keeps the rows and filters
// it has.
void ChamCongDuyetScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_opened)
        return;
    m_opened = true;
    vx::detach(_loadPendingRecords());
}

// Creates the widgets once and connects them. What is visible and what the boxes contain is left
// to redraw.
void ChamCongDuyetScreen::buildLayout()
{
    QBoxLayout *body = nullptr;
    vx::ui::addPageHeader(this, QStringLiteral("Xét duyệt chấm công"), &body);
    QPalette page = palette();
    page.setColor(QPalette::Window, QColor(0xF5, 0xF5, 0xF5));
    setPalette(page);
    setAutoFillBackground(true);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("approvalFilterBar"));
    bar->setAutoFillBackground(true);
    QPalette white = bar->palette();
    white.setColor(QPalette::Window, Qt::white);
    bar->setPalette(white);
    auto *bc = new QVBoxLayout(bar);
    bc->setContentsMargins(14, 10, 14, 8);
    bc->addWidget(look::label(QStringLiteral("Xét duyệt chấm công"), bar, 16, true));
    auto *row = new QHBoxLayout;
    // Adds a titled box to the filter row and hands the new box back through the reference, which
    // sets m_userBox and m_monthBox.
    auto dropdown = [&](const QString &title, QComboBox *&box, const char *name) {
        auto *c = new QVBoxLayout;
        c->addWidget(look::label(title, bar, 12));
        box = new QComboBox(bar);
        box->setObjectName(QString::fromLatin1(name));
        c->addWidget(box);
        row->addLayout(c, 1);
    };
    dropdown(QStringLiteral("Người chấm công"), m_userBox, "userFilter");
    dropdown(QStringLiteral("Tháng"), m_monthBox, "monthFilter");
    bc->addLayout(row);
    auto *countRow = new QHBoxLayout;
    m_count = look::label(QString(), bar, 13);
    m_count->setObjectName(QStringLiteral("approvalCount"));
    countRow->addWidget(m_count, 1);
    auto *reload = new QPushButton(QStringLiteral("⟳ Làm mới"), bar);
    reload->setObjectName(QStringLiteral("reloadButton"));
    reload->setFlat(true);
    connect(reload, &QPushButton::clicked, this, [this] { vx::detach(_loadPendingRecords(true)); });
    countRow->addWidget(reload);
    bc->addLayout(countRow);
    body->addWidget(bar);
    // activated fires for a choice by the user, not for a change made in code, so refilling the
    // box in redraw does not come back here. Entry 0 is the "all" entry and means no filter.
    connect(m_userBox, &QComboBox::activated, this, [this](int i) {
        selectUser(i <= 0 ? std::nullopt : std::optional<QString>(m_userBox->itemText(i)));
    });
    connect(m_monthBox, &QComboBox::activated, this, [this](int i) {
        selectMonth(i <= 0 ? std::nullopt : std::optional<QString>(m_monthBox->itemText(i)));
    });

    m_ring = new vx::ui::BusyRing(32, this);
    body->addWidget(m_ring, 0, Qt::AlignHCenter);
    m_errorLabel = look::colouredLabel(QString(), this, look::Red, 14);
    m_errorLabel->setObjectName(QStringLiteral("approvalError"));
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setAlignment(Qt::AlignCenter);
    body->addWidget(m_errorLabel);
    m_empty = look::label(QStringLiteral("Không có dữ liệu cần xét duyệt"), this, 14);
    m_empty->setObjectName(QStringLiteral("approvalEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    body->addWidget(m_empty);

    m_model = new ApprovalListModel(this);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("approvalList"));
    m_list->setModel(m_model);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setSpacing(0);
    m_list->setPalette(page);
    auto *cards = new ApprovalCardDelegate(m_list);
    m_list->setItemDelegate(cards);
    // The coroutine takes its record by value. It needs that copy, because its first redraw
    // empties the model the record came from.
    connect(cards, &ApprovalCardDelegate::decisionRequested, this, [this](int row, bool accept) {
        vx::detach(_updateApprovalStatus(m_model->recordAt(row), accept));
    });
    body->addWidget(m_list, 1);
}

// Brings every widget in line with the members, and may be called at any time after buildLayout.
// Ring, error, empty notice and list exclude one another: busy hides the other three, and an error
// hides the notice and the cards.
void ChamCongDuyetScreen::redraw()
{
    {
        // Clearing and refilling change the current entry; blocked signals keep listeners from
        // reacting to these passing values.
        const QSignalBlocker q1(m_userBox), q2(m_monthBox);
        m_userBox->clear();
        m_userBox->addItem(QStringLiteral("Tất cả người dùng"));
        m_userBox->addItems(m_users);
        // findText gives -1 for a name that is no longer in the list, and max turns that into the
        // first entry.
        m_userBox->setCurrentIndex(
            m_selectedUser ? std::max(0, m_userBox->findText(*m_selectedUser)) : 0);
        m_monthBox->clear();
        m_monthBox->addItem(QStringLiteral("Tất cả các tháng"));
        m_monthBox->addItems(m_months);
        m_monthBox->setCurrentIndex(
            m_selectedMonth ? std::max(0, m_monthBox->findText(*m_selectedMonth)) : 0);
    }
    m_count->setText(QStringLiteral("Số lượng: %1").arg(m_shown.size()));
    const bool busy = loading();
    m_ring->setVisible(busy);
    m_errorLabel->setVisible(!busy && !m_error.isEmpty());
    m_errorLabel->setText(m_error);
    m_empty->setVisible(!busy && m_error.isEmpty() && m_shown.isEmpty());
    const bool showCards = !busy && m_error.isEmpty();
    m_list->setVisible(showCards && !m_shown.isEmpty());
    // While busy or after an error the model gets an empty list, so there are no cards to press.
    m_model->setRecords(showCards ? m_shown : QList<ChamCongLSModel>(), m_username);
    Q_EMIT stateChanged();
}

void ChamCongDuyetScreen::selectUser(std::optional<QString> user)
{
    m_selectedUser = std::move(user);
    _applyFilters();
}

void ChamCongDuyetScreen::selectMonth(std::optional<QString> month)
{
    m_selectedMonth = std::move(month);
    _applyFilters();
}

// Always starts from m_listed, so loosening a filter brings rows back without another load.
void ChamCongDuyetScreen::_applyFilters()
{
    m_shown = filterApprovals(m_listed, m_selectedUser, m_selectedMonth);
    redraw();
}

// With download set it skips the local table and fetches at once; otherwise it fetches only if the
// local table has no rows at all. Errors end up in m_error and are not thrown to the caller.
QCoro::Task<> ChamCongDuyetScreen::_loadPendingRecords(bool download)
{
    // The screen can be deleted during any wait below. Until the pointer is checked again the code
    // works on local variables only, which is why the user name is copied.
    QPointer<ChamCongDuyetScreen> self(this);
    // The first load does not count itself in, yet it is counted out at the end like the others,
    // so the starting value of m_loading must already include it.
    if (m_firstLoadStarted)
        ++m_loading;
    m_firstLoadStarted = true;
    m_error.clear();
    redraw();
    const QString username = m_username;
    // Stays empty on failure, which keeps a failed load apart from a successful one without rows.
    std::optional<QList<ChamCongLSModel>> rows;
    QString error;
    try {
        auto &db = vx::data::DBHelper::instance();
        QList<ChamCongLSModel> local;
        if (!download) {
            local = co_await db.getAllChamCongLS();
            if (local.isEmpty())
                qCInfo(lcAttendance) << "No records in local DB, fetching from API...";
        }
        if (download || local.isEmpty()) {
            // Held from before the request until the rows are read back, so another holder of this
            // table's lock, such as the local write of a decision, cannot slip in between download
            // and replacement.
            const vx::data::TableLock lock
                = co_await vx::data::lockTable(QStringLiteral("chamcongls"));
            const QUrl url = backendUrl(path::History, { username });
            const vx::http::Response response = co_await AuthenticatedHttpClient::get(url);
            // Leaves before the table is touched, so a refused download keeps the rows stored
            // earlier.
            if (response.status != 200)
                throw vx::HttpError(response.status, response.body,
                    QStringLiteral("Failed to load data from API: %1").arg(response.status));
            std::vector<vx::data::TableRows> tables;
            tables.push_back(vx::data::tableRowsFromReply<ChamCongLSModel>(
                response.body, QStringLiteral("ChamCongLS"), { QStringLiteral("UID") }));
            const qint64 stored = co_await vx::data::replaceTables(std::move(tables));
            qCInfo(lcAttendance).noquote()
                << QStringLiteral("Fetched and saved %1 records from API").arg(stored);
            // Read back from the table so that both paths continue with rows in their stored form.
            local = co_await db.getAllChamCongLS();
        }
        rows = std::move(local);
    } catch (...) {
        error = vx::describeError(std::current_exception());
        qCInfo(lcAttendance).noquote() << "Error loading records: " + error;
    }
    if (!self)
        co_return;
    if (rows) {
        qCInfo(lcAttendance).noquote() << "Current username (for approval filter): " + username;
        // Logs the approver, state and kind fields of the first five rows at most, taken before
        // the selection, to show why a record was or was not selected.
        for (qsizetype i = 0; i < std::min<qsizetype>(5, rows->size()); ++i) {
            const ChamCongLSModel &r = rows->at(i);
            qCInfo(lcAttendance).noquote()
                << r.nguoiDuyetBatDau.value_or(QString()) << r.nguoiDuyetKetThuc.value_or(QString())
                << r.trangThaiBatDau.value_or(QString()) << r.trangThaiKetThuc.value_or(QString())
                << r.phanLoaiBatDau.value_or(QString()) << r.phanLoaiKetThuc.value_or(QString());
        }
        m_listed = selectForApproval(*rows, username);
        qCInfo(lcAttendance) << "Selected records:" << m_listed.size();
        m_users = approvalUsers(m_listed);
        m_months = monthOptions(m_listed);
    } else {
        m_error = QStringLiteral("Lỗi tải dữ liệu: ") + error;
    }
    // Lowered before _applyFilters, whose redraw asks loading(). The chosen filters are kept and
    // applied to the new rows.
    --m_loading;
    ++m_loadsFinished;
    _applyFilters();
}

// Sends one decision, copies it into the local table and loads again. The local copy follows only
// after status 200, so a refused decision leaves the local row unchanged.
QCoro::Task<> ChamCongDuyetScreen::_updateApprovalStatus(ChamCongLSModel record, bool accept)
{
    // A press that arrives while the list is held is dropped, not queued.
    if (vx::ui::isHeld(m_list))
        co_return;
    // No second decision until this one is stored and the list reloaded.
    vx::ui::WriteGuard hold { m_list };
    QPointer<ChamCongDuyetScreen> self(this);
    // Keeps the screen busy across the whole decision. With nothing else running the count goes to
    // 1, to 2 during the reload, back to 1 when that ends, and to 0 below, so the cards return
    // only once.
    ++m_loading;
    redraw();
    const QString username = m_username;
    std::optional<QString> message;
    vx::ui::SnackTone tone = vx::ui::SnackTone::Failure;
    bool stored = false;
    try {
        // The decision and its local copy, also when the screen closes meanwhile.
        const vx::RunningWrite running;
        // The UID is part of the address and the key of the local row, so without one nothing is
        // sent and the error becomes the message.
        if (!record.uid)
            throw vx::FormatError(QStringLiteral("UID is not a text"));
        const Decision decision = decide(record, username, accept);
        const QUrl url = backendUrl(path::Update, { *record.uid });
        const QByteArray body = QByteArray::fromStdString(decision.body.dump());
        const vx::http::Headers headers { { "Content-Type", "application/json" } };
        const vx::http::Response response = co_await vx::http::post(url, body, headers);
        if (response.status == 200) {
            message = accept ? QStringLiteral("Đã phê duyệt") : QStringLiteral("Đã từ chối");
            tone = accept ? vx::ui::SnackTone::Success : vx::ui::SnackTone::Failure;
            auto &db = vx::data::DBHelper::instance();
            // Lives to the end of this block and is therefore released before the reload, which
            // may need the same lock itself.
            const vx::data::TableLock lock
                = co_await vx::data::lockTable(QStringLiteral("chamcongls"));
            const std::optional<ChamCongLSModel> local
                = co_await db.getChamCongLSByUID(*record.uid);
            // The row may be gone from the local table by now; the decision still counts as
            // stored, because the backend has accepted it.
            if (local)
                co_await db.updateChamCongLS(*record.uid, decision.local);
            stored = true;
        } else {
            message = QStringLiteral("Lỗi cập nhật: %1").arg(response.status);
        }
    } catch (...) {
        message = QStringLiteral("Lỗi: ") + vx::describeError(std::current_exception());
        qCInfo(lcAttendance).noquote() << *message;
    }
    // Checked only here, after the local write, so closing the screen does not cut the decision
    // short.
    if (!self)
        co_return;
    if (message)
        vx::ui::showScreenSnack(this, *message, tone);
    // Without a download the reload reads the local table, so it shows the decision only because
    // the local write has finished. After a failure the rows are unchanged and no reload is
    // needed.
    if (stored)
        co_await _loadPendingRecords();
    // The reload waits too, so the screen must be checked again before its members are used.
    if (!self)
        co_return;
    --m_loading;
    ++m_decisionsFinished;
    redraw();
}
