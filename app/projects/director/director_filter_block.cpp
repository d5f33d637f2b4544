/*
 * Turns the filter widgets and the four figure cards into a view of the screen's state. A user's
 * pick goes out through a callback or signal to the screen's setters, and nothing here keeps the
 * new choice. The way back is refresh(), which reads dates, lists, selections and figures from the
 * screen and writes them into the widgets without reporting a change, so the two directions cannot
 * chase each other. The block holds the screen through a QPointer, and its callbacks do nothing
 * once the screen is gone.
 */
#include "projects/director/director_filter_block.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/detach.h"
#include "core/report_figures.h"
#include "projects/director/director_screen.h"
#include "ui/date_picker.h"
#include "ui/plain_label.h"

namespace {

// Each card's colour also travels with its tapped signal, so the details dialog opens in the
// colour of the card that was tapped.
const QColor DirectorCardBlue(0x21, 0x96, 0xF3);
const QColor DirectorCardGreen(0x4C, 0xAF, 0x50);
const QColor DirectorCardOrange(0xFF, 0x98, 0x00);
const QColor DirectorCardTeal(0x00, 0x96, 0x88);
const QColor DirectorTitleGrey(0x61, 0x61, 0x61);

// Sizes are in pixels, like the fixed heights and margins of the layouts here, so text and boxes
// keep their proportions.
QFont directorBlockFont(int px, bool bold = false)
{
    QFont f;
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

QLabel *directorBoldLabel(const QString &text, QWidget *parent)
{
    auto *label = vx::ui::plainLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(directorBlockFont(14, true));
    return label;
}

// A small calendar: a frame with its top band and two rings.
QPixmap directorCalendarMark(const QColor &colour)
{
    // The mark is 40 by 40 real pixels shown as 20 by 20, which keeps it sharp on dense displays.
    // The ratio has to be set before the painter opens, because the coordinates below count in the
    // 20 by 20 space.
    const qreal dpr = 2.0;
    QPixmap pixmap(QSize(20, 20) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    // A new pixmap holds undefined pixels, so it is cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(3, 4.5, 14, 12.5), 2, 2);
    // The band fills the top of the frame from 4.5 to 8; the rings start at 2.5 and so stick out 2
    // above it.
    p.fillRect(QRectF(3, 4.5, 14, 3.5), colour);
    p.drawLine(QPointF(7, 2.5), QPointF(7, 6));
    p.drawLine(QPointF(13, 2.5), QPointF(13, 6));
    // Six day squares: columns start at 5.5, 9 and 12.5, rows at 10 and 13.5. The last one ends at
    // 14.5 by 15.5, inside the frame, whose far edges are at 17.
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            p.fillRect(QRectF(5.5 + col * 3.5, 10 + row * 3.5, 2, 2), colour);
    return pixmap;
}

} // namespace

namespace vx::director {

QString resolutionPercentText(int solved, int issues)
{
    // Without issues there is nothing to divide by, so the share is shown as zero.
    if (issues <= 0)
        return QStringLiteral("0%");
    // Adding half the divisor before the whole division rounds halves up: 1 of 8 gives (200 + 8) /
    // 16 = 13, and 1 of 3 gives (200 + 3) / 6 = 33. The 64-bit product matters because solved *
    // 200 would leave the int range from about 10.7 million on.
    const qint64 whole = (qint64(solved) * 200 + issues) / (qint64(issues) * 2);
    return QString::number(whole) + u'%';
}

// ------------------------------------------------------------ date field

DirectorDateField::DirectorDateField(ChangeAction onChange, QWidget *parent)
    : QFrame(parent)
    , m_onChange(std::move(onChange))
{
    setObjectName(QStringLiteral("dateField"));
    setCursor(Qt::PointingHandCursor);
    // The selector names this object, so the border stays on the frame; a bare rule would also
    // reach the labels inside it. It must match the object name set above.
    setStyleSheet(QStringLiteral(
        "#dateField { background: white; border: 1px solid #BDBDBD; border-radius: 4px; }"));
    setMinimumHeight(40);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 8, 6);
    m_text = vx::ui::plainLabel({}, this);
    m_text->setObjectName(QStringLiteral("dateText"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setFont(directorBlockFont(14));
    auto *icon = vx::ui::plainLabel({}, this);
    icon->setPixmap(directorCalendarMark(QColor(0x75, 0x75, 0x75)));
    row->addWidget(m_text, 1);
    row->addWidget(icon);
    // Starts with no day, which shows the hint and keeps tap() idle until a day is set.
    setDate(std::nullopt);
}

// Keeps the day for tap() and shows it as given. It does not call the change callback, so a
// refresh can set it without reaching the screen's setters again.
void DirectorDateField::setDate(const std::optional<QString> &day)
{
    m_day = day;
    m_text->setText(day ? *day : QStringLiteral("Chọn ngày"));
}

QString DirectorDateField::shownText() const
{
    return m_text->text();
}

void DirectorDateField::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    // A press counts as a tap only when the left button is released inside the field, so dragging
    // out cancels it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        tap();
}

void DirectorDateField::tap()
{
    if (!m_day)
        return;
    const QDate initial = QDate::fromString(*m_day, Qt::ISODate);
    const QDate first(2020, 1, 1);
    // Today is read at each tap, so the limit moves on while the program stays open past midnight.
    const QDate last = vx::Clock::current().now().date();
    QPointer<DirectorDateField> self(this);
    // The lambda captures nothing on purpose: the lambda object is gone after this statement,
    // while parameters are copied into the coroutine's frame and last across the wait.
    vx::detach([](QPointer<DirectorDateField> self, QDate first, QDate last,
                   QDate initial) -> QCoro::Task<> {
        const std::optional<QDate> day
            = co_await vx::ui::DatePickerDialog::pick(self, first, last, initial);
        // The field may have been deleted while the picker was open, and a picker that returns no
        // day leaves the filter as it is.
        if (!self || !day)
            co_return;
        const QString text = day->toString(QStringLiteral("yyyy-MM-dd"));
        // Only the callback hears of the new day; the shown text changes when setDate() is next
        // called.
        if (self->m_onChange)
            self->m_onChange(text);
    }(self, first, last, initial));
}

// ------------------------------------------------------------ stat card

DirectorStatCard::DirectorStatCard(
    const QString &title, vx::manager::Glyph icon, const QColor &colour, QWidget *parent)
    : QFrame(parent)
    , m_title(title)
    , m_colour(colour)
{
    setObjectName(QStringLiteral("statCard"));
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("#statCard { background: white; border: 1px solid %1;"
                                 " border-radius: 8px; }")
                      .arg(colour.name()));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 12, 8, 12);
    column->setSpacing(6);
    auto *mark = vx::ui::plainLabel({}, this);
    mark->setPixmap(vx::manager::glyphIcon(icon, colour, 28).pixmap(28, 28));
    mark->setAlignment(Qt::AlignCenter);
    m_value = vx::ui::plainLabel(QStringLiteral("0"), this);
    m_value->setObjectName(QStringLiteral("statValue"));
    m_value->setTextFormat(Qt::PlainText);
    m_value->setAlignment(Qt::AlignCenter);
    m_value->setFont(directorBlockFont(24, true));
    m_value->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    auto *caption = vx::ui::plainLabel(title, this);
    caption->setObjectName(QStringLiteral("statTitle"));
    caption->setTextFormat(Qt::PlainText);
    caption->setAlignment(Qt::AlignCenter);
    caption->setWordWrap(true);
    caption->setFont(directorBlockFont(12));
    caption->setStyleSheet(QStringLiteral("color: %1;").arg(DirectorTitleGrey.name()));
    column->addWidget(mark);
    column->addWidget(m_value);
    column->addWidget(caption);
}

void DirectorStatCard::setValue(const QString &value)
{
    m_value->setText(value);
}

QString DirectorStatCard::value() const
{
    return m_value->text();
}

void DirectorStatCard::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped(m_title, m_colour);
}

// ------------------------------------------------------------ block

DirectorFilterBlock::DirectorFilterBlock(DirectorScreen *screen, QWidget *parent)
    : QWidget(parent)
    , m_screen(screen)
{
    setObjectName(QStringLiteral("directorFilterBlock"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *filters = new QGridLayout;
    filters->setHorizontalSpacing(12);
    filters->setVerticalSpacing(4);
    filters->setColumnStretch(0, 1);
    filters->setColumnStretch(1, 1);
    m_start = buildDatePicker([this](const QString &day) {
        if (m_screen)
            m_screen->setStartDate(day);
    });
    m_end = buildDatePicker([this](const QString &day) {
        if (m_screen)
            m_screen->setEndDate(day);
    });
    m_department = new QComboBox(this);
    m_department->setObjectName(QStringLiteral("departmentBox"));
    // The hint shows while the current index is -1, the state fillBox() leaves when the selection
    // is not in the list.
    m_department->setPlaceholderText(QStringLiteral("Chọn bộ phận"));
    m_topic = new QComboBox(this);
    m_topic->setObjectName(QStringLiteral("topicBox"));
    m_topic->setPlaceholderText(QStringLiteral("Chọn chủ đề"));
    for (QComboBox *box : { m_department, m_topic }) {
        box->setMinimumHeight(40);
        // The width hint comes from eight characters and the icon instead of the longest entry, so
        // a long name cannot push the two columns apart.
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(8);
        box->setFont(directorBlockFont(14));
    }
    // Only the user's picks change the filters; a refill sets no value.
    connect(m_department, &QComboBox::activated, this, [this](int index) {
        if (m_screen && index >= 0)
            m_screen->setSelectedBoPhan(m_department->itemText(index));
    });
    connect(m_topic, &QComboBox::activated, this, [this](int index) {
        if (m_screen && index >= 0)
            m_screen->setSelectedPhanLoai(m_topic->itemText(index));
    });
    filters->addWidget(directorBoldLabel(QStringLiteral("Từ ngày:"), this), 0, 0);
    filters->addWidget(directorBoldLabel(QStringLiteral("Đến ngày:"), this), 0, 1);
    filters->addWidget(m_start, 1, 0);
    filters->addWidget(m_end, 1, 1);
    // Row 2 holds no widget; its minimum height separates the dates from the boxes below.
    filters->setRowMinimumHeight(2, 8);
    filters->addWidget(directorBoldLabel(QStringLiteral("Bộ phận:"), this), 3, 0);
    filters->addWidget(directorBoldLabel(QStringLiteral("Chủ đề:"), this), 3, 1);
    filters->addWidget(m_department, 4, 0);
    filters->addWidget(m_topic, 4, 1);
    column->addLayout(filters);

    auto *heading = vx::ui::plainLabel(QStringLiteral("Tổng quan"), this);
    heading->setObjectName(QStringLiteral("overviewHeading"));
    heading->setFont(directorBlockFont(18, true));
    column->addWidget(heading);
    auto *cards = new QHBoxLayout;
    cards->setSpacing(8);
    using vx::manager::Glyph;
    // The order is fixed by refresh(), which fills the cards by position.
    m_cards = { buildStatCard(QStringLiteral("Số báo cáo"), Glyph::Clipboard, DirectorCardBlue),
        buildStatCard(QStringLiteral("Số dự án"), Glyph::Building, DirectorCardGreen),
        buildStatCard(QStringLiteral("Số vấn đề"), Glyph::Warning, DirectorCardOrange),
        buildStatCard(QStringLiteral("Tỉ lệ giải quyết"), Glyph::CheckCircle, DirectorCardTeal) };
    for (DirectorStatCard *card : m_cards)
        cards->addWidget(card, 1);
    column->addLayout(cards);
    // Must stay last, since it writes into every field, box and card made above.
    refresh();
}

DirectorDateField *DirectorFilterBlock::buildDatePicker(DirectorDateField::ChangeAction onChange)
{
    return new DirectorDateField(std::move(onChange), this);
}

DirectorStatCard *DirectorFilterBlock::buildStatCard(
    const QString &title, vx::manager::Glyph icon, const QColor &colour)
{
    auto *card = new DirectorStatCard(title, icon, colour, this);
    connect(card, &DirectorStatCard::tapped, this, [this](const QString &t, const QColor &c) {
        if (m_screen)
            m_screen->showStatDetails(t, c);
    });
    return card;
}

// Makes the box hold exactly `items`, in that order, and selects `selected`. An unchanged list is
// left in place and only the selection is set.
void DirectorFilterBlock::fillBox(QComboBox *box, const QStringList &items, const QString &selected)
{
    QStringList current;
    for (int i = 0; i < box->count(); ++i)
        current << box->itemText(i);
    // Holds to the end of the function, so neither the refill nor the new index sends a signal
    // from the box.
    const QSignalBlocker quiet(box);
    if (current != items) {
        box->clear();
        box->addItems(items);
    }
    // A selection the list no longer holds shows the hint.
    box->setCurrentIndex(int(items.indexOf(selected)));
}

// Reads the screen's state as it is now, so the screen's lists, selections and figures must be up
// to date before the call. Without a screen the widgets keep what they show.
void DirectorFilterBlock::refresh()
{
    if (!m_screen)
        return;
    m_start->setDate(m_screen->startDate());
    m_end->setDate(m_screen->endDate());
    fillBox(m_department, m_screen->boPhanList(), m_screen->selectedBoPhan());
    fillBox(m_topic, m_screen->phanLoaiList(), m_screen->selectedPhanLoai());

    const vx::ReportFigures &figures = m_screen->figures();
    const QList<vx::CategoryEntry> resolution = figures.issueResolutionStats();
    // The first entry is taken as the solved count; value() gives a default entry for an empty
    // list, where at() would fail.
    const int solved = resolution.value(0).value;
    const int issues = figures.issuesCount();
    m_cards.at(0)->setValue(QString::number(figures.totalReports()));
    m_cards.at(1)->setValue(QString::number(figures.uniqueProjects()));
    m_cards.at(2)->setValue(QString::number(issues));
    // With 3 solved of 8 issues the last card reads 38%.
    m_cards.at(3)->setValue(resolutionPercentText(solved, issues));
}

} // namespace vx::director
