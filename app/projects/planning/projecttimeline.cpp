/*
 * Shows a user's reports of one day on a zoomable 24-hour axis. A due or requested download
 * replaces the rows of the local taskhistory table; the dates on offer and the records of the
 * chosen day are then read from that table. Loaders and user actions change the member state and
 * call redraw, which refills the boxes, picks the empty page or the timeline and rebuilds the
 * canvas. The day's records must be in place before the project list is derived from them, and
 * that list before redraw. The loads are coroutines, so the widget may be gone when one resumes.
 */
#include "projects/planning/projecttimeline.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLoggingCategory>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "core/backend_url.h"
#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/http.h"
#include "core/navigator.h"
#include "core/prefs.h"
#include "data/db_helper.h"
#include "data/json_list.h"
#include "data/sqlite.h"
#include "data/table_lock.h"
#include "data/tables/table_download.h"
#include "data/tables/table_rows.h"
#include "platform/preferences.h"
#include "projects/planning/timeline_canvas.h"
#include "projects/planning/timeline_painters.h"
#include "ui/busy_ring.h"
#include "ui/image_loader.h"
#include "ui/page_header.h"
#include "ui/plain_label.h"

Q_LOGGING_CATEGORY(lcTimeline, "vx.planning.timeline")

using vx::data::TaskHistoryModel;

namespace {

const QColor TimelineGreen(0x4C, 0xAF, 0x50);
const QColor TimelineRed(0xF4, 0x43, 0x36);
const QColor TimelineOrange(0xFF, 0x98, 0x00);
const QColor TimelineGrey(0x9E, 0x9E, 0x9E);

// Results are compared with these strings exactly. Two of them end in the selector U+FE0F, so a
// stored mark without it matches none of them and is treated as an unknown result.
const QString TimelineDone = QString::fromUtf16(u"\u2714\uFE0F");
const QString TimelineNotDone = QString::fromUtf16(u"\u274C");
const QString TimelineNotGood = QString::fromUtf16(u"\u26A0\uFE0F");
const QString TimelineAll = QStringLiteral("Tất cả");

QFont timelinePixelFont(const QFont &base, int px, bool bold = false)
{
    QFont f = base;
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

// Small line icons of the header and legend, drawn here.
QIcon timelineIcon(bool location)
{
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2));
    if (location) {
        p.drawEllipse(QPointF(10, 10), 6, 6);
        p.drawLine(QPointF(10, 1), QPointF(10, 5));
        p.drawLine(QPointF(10, 15), QPointF(10, 19));
        p.drawLine(QPointF(1, 10), QPointF(5, 10));
        p.drawLine(QPointF(15, 10), QPointF(19, 10));
    } else {
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // The two arcs cover 30° to 180° and 210° to 360°; the short strokes below sit at the two
        // 30° gaps.
        p.drawArc(QRectF(3, 3, 14, 14), 30 * 16, 150 * 16);
        p.drawArc(QRectF(3, 3, 14, 14), 210 * 16, 150 * 16);
        p.drawLine(QPointF(16, 3), QPointF(16, 7.5));
        p.drawLine(QPointF(4, 12.5), QPointF(4, 17));
    }
    return QIcon(pm);
}

// Returns a widget without a parent; the layout it is added to gives it one. The star uses a
// larger pixmap than the dot, 16 against 12 pixels.
QWidget *timelineLegendItem(const QColor &colour, bool star, const QString &text)
{
    auto *item = new QWidget;
    auto *row = new QHBoxLayout(item);
    row->setContentsMargins(6, 0, 6, 0);
    row->setSpacing(4);
    QPixmap pm(star ? 16 : 12, star ? 16 : 12);
    pm.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished with the pixmap before the
        // label takes a copy.
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        if (star) {
            vx::planning::StarPainter(colour).paint(p, pm.size());
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            p.drawEllipse(QRectF(0, 0, 12, 12));
        }
    }
    auto *icon = vx::ui::plainLabel();
    icon->setPixmap(pm);
    auto *label = vx::ui::plainLabel(text);
    label->setFont(timelinePixelFont(label->font(), 12));
    row->addWidget(icon);
    row->addWidget(label);
    return item;
}

// Every element of the reply converted before the table is touched; a reply
// that is no list, or a list without one report (each without its UID),
// fails the download.
QList<TaskHistoryModel> timelineRecords(const QByteArray &reply)
{
    QByteArray body;
    try {
        // Only the message is replaced here; the detail of the original error is passed on for the
        // log and the user.
        body = vx::data::listReply(reply);
    } catch (const vx::FormatError &e) {
        throw vx::FormatError(
            QStringLiteral("Dữ liệu tải về không phải một danh sách JSON"), e.detail());
    }
    // The same key list drives the reader, the conversion and the UID test, so all three must be
    // built from this one plan.
    const vx::data::RecordPlan<TaskHistoryModel> plan;
    const auto usable
        = vx::data::UsableElement::of<TaskHistoryModel>(plan.keys, { QStringLiteral("UID") });
    QList<TaskHistoryModel> records;
    qsizetype usableCount = 0;
    const qsizetype elements = vx::data::json::readObjects(
        body, plan.keys, [&](qsizetype, const vx::data::json::ObjectView &object) {
            // Elements without a UID are appended too; the count only decides whether the reply as
            // a whole is accepted. Dropping single rows is left to the table replacement in
            // syncData.
            records.append(plan.read(object));
            if (usable(object))
                ++usableCount;
        });
    vx::data::requireUsableElement(elements, usableCount);
    return records;
}

} // namespace

ProjectTimeline::ProjectTimeline(QString username, QWidget *parent)
    : QWidget(parent)
    , m_username(std::move(username))
    , m_selectedProject(TimelineAll)
{
    setObjectName(QStringLiteral("ProjectTimeline"));
    QBoxLayout *body = nullptr;
    // The header call fills body with the layout for everything below it, so it has to come before
    // the first use of body.
    auto *header = vx::ui::addPageHeader(
        this, QStringLiteral("Dòng thời gian - ") + m_username.toUpper(), &body);
    QToolButton *now = header->addAction(timelineIcon(true), QStringLiteral("Đi đến giờ hiện tại"));
    now->setObjectName(QStringLiteral("timelineNow"));
    connect(now, &QToolButton::clicked, this, [this] { scrollToCurrentTime(); });
    m_syncButton = header->addAction(timelineIcon(false), QStringLiteral("Đồng bộ dữ liệu"));
    m_syncButton->setObjectName(QStringLiteral("timelineSync"));
    connect(m_syncButton, &QToolButton::clicked, this, [this] { vx::detach(syncData()); });
    m_syncRing = new vx::ui::BusyRing(18);
    m_syncRing->setColor(Qt::white);
    m_syncRing->hide();
    header->addWidget(m_syncRing);

    m_banner = vx::ui::plainLabel();
    m_banner->setObjectName(QStringLiteral("timelineBanner"));
    m_banner->setAlignment(Qt::AlignCenter);
    m_banner->setFont(timelinePixelFont(font(), 14, true));
    m_banner->setStyleSheet(QStringLiteral("background:#E3F2FD; color:#0D47A1; padding:8px;"));
    m_banner->hide();
    body->addWidget(m_banner);

    auto *filters = new QHBoxLayout;
    filters->setContentsMargins(12, 8, 12, 0);
    // The combo box is passed as a reference to the member pointer, so the lambda creates the
    // widget and stores it in m_dates or m_projects in one go.
    auto addChoice = [&](const QString &caption, QComboBox *&combo, const char *name) {
        auto *column = new QVBoxLayout;
        auto *label = vx::ui::plainLabel(caption);
        label->setFont(timelinePixelFont(font(), 13, true));
        combo = new QComboBox;
        combo->setObjectName(QLatin1String(name));
        combo->setMinimumWidth(160);
        // Sizes the box by its minimum length instead of its longest entry, so a long project name
        // cannot stretch the filter row.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        column->addWidget(label);
        column->addWidget(combo);
        filters->addLayout(column, 1);
    };
    addChoice(QStringLiteral("Chọn ngày:"), m_dates, "timelineDates");
    addChoice(QStringLiteral("Chọn dự án:"), m_projects, "timelineProjects");
    body->addLayout(filters);
    // The activated signal reports picks by the user, not index changes made by code. The date
    // travels as item data in the form of the database, because the visible text is formatted
    // differently.
    connect(m_dates, &QComboBox::activated, this,
        [this](int index) { selectDate(m_dates->itemData(index).toString()); });
    connect(m_projects, &QComboBox::activated, this,
        [this](int index) { selectProject(m_projects->itemText(index)); });

    auto *zoomRow = new QHBoxLayout;
    zoomRow->setContentsMargins(12, 4, 12, 4);
    auto *zoomCaption = vx::ui::plainLabel(QStringLiteral("Zoom: "));
    zoomCaption->setFont(timelinePixelFont(font(), 13));
    auto *zoomOutButton = new QToolButton;
    zoomOutButton->setObjectName(QStringLiteral("timelineZoomOut"));
    zoomOutButton->setText(QStringLiteral("−"));
    auto *zoomInButton = new QToolButton;
    zoomInButton->setObjectName(QStringLiteral("timelineZoomIn"));
    zoomInButton->setText(QStringLiteral("+"));
    m_zoomLabel = vx::ui::plainLabel(zoomLabel(m_zoomTenths));
    m_zoomLabel->setObjectName(QStringLiteral("timelineZoom"));
    m_zoomLabel->setFont(timelinePixelFont(font(), 13, true));
    connect(zoomOutButton, &QToolButton::clicked, this, [this] { zoomOut(); });
    connect(zoomInButton, &QToolButton::clicked, this, [this] { zoomIn(); });
    zoomRow->addWidget(zoomCaption);
    zoomRow->addWidget(zoomOutButton);
    zoomRow->addWidget(m_zoomLabel);
    zoomRow->addWidget(zoomInButton);
    zoomRow->addStretch(1);
    zoomRow->addWidget(timelineLegendItem(TimelineGreen, false, QStringLiteral("Đạt")));
    zoomRow->addWidget(timelineLegendItem(TimelineRed, false, QStringLiteral("Không làm")));
    zoomRow->addWidget(timelineLegendItem(TimelineOrange, false, QStringLiteral("Chưa tốt")));
    zoomRow->addWidget(timelineLegendItem(TimelineGrey, true, QStringLiteral("Có hình")));
    body->addLayout(zoomRow);

    // The order of the pages matters: redraw selects index 0 for the empty page and index 1 for
    // the timeline.
    m_body = new QStackedWidget;
    auto *empty = new QWidget;
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    auto *emptyIcon = vx::ui::plainLabel();
    emptyIcon->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyIcon);
    {
        QPixmap pm(64, 64);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(TimelineGrey, 4));
        p.drawLine(QPointF(32, 6), QPointF(32, 58));
        p.setBrush(TimelineGrey);
        for (int y : { 14, 32, 50 })
            p.drawEllipse(QPointF(32, y), 6, 6);
        emptyIcon->setPixmap(pm);
    }
    m_emptyText = vx::ui::plainLabel(QStringLiteral("Chọn ngày để xem timeline"));
    m_emptyText->setObjectName(QStringLiteral("timelineEmpty"));
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setFont(timelinePixelFont(font(), 16));
    m_emptyText->setStyleSheet(QStringLiteral("color:#757575;"));
    emptyColumn->addWidget(m_emptyText);
    emptyColumn->addStretch(1);
    m_body->addWidget(empty);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("timelineScroll"));
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The canvas keeps its own size. With a resizable widget the scroll area would fit it to the
    // viewport and the zoomed width would be lost.
    m_scroll->setWidgetResizable(false);
    // The canvas gets this widget to draw from, but setWidget below makes the scroll area its
    // owner, so it must not be deleted separately.
    m_canvas = new vx::planning::TimelineCanvas(this);
    m_canvas->onMarkTapped = [this](const TaskHistoryModel &record) { showRecordDetail(record); };
    m_scroll->setWidget(m_canvas);
    m_body->addWidget(m_scroll);
    body->addWidget(m_body, 1);
    // Has to stay last: redraw uses the button, the ring, the banner, both boxes, the labels, the
    // pages and the canvas without checking them for null.
    redraw();
}

ProjectTimeline::~ProjectTimeline() = default;

void ProjectTimeline::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show loads data. Hiding the page and showing it again keeps the date, project
    // and zoom the user had.
    if (!m_started) {
        m_started = true;
        start();
    }
}

void ProjectTimeline::start()
{
    // The stored dates show at once; a due download runs beside them.
    vx::detach(checkAndSync());
    vx::detach(loadAvailableDates());
}

void ProjectTimeline::resizeEvent(QResizeEvent *event)
{
    // timelineWidth depends on the width of this widget, so the canvas has to be laid out anew
    // after a resize.
    QWidget::resizeEvent(event);
    if (m_canvas)
        m_canvas->rebuild();
}

// ---- rules ----

bool ProjectTimeline::isValidProject(const std::optional<QString> &boPhan)
{
    // Missing and blank names are refused first, which also makes the dereference below valid.
    if (!boPhan || boPhan->trimmed().isEmpty())
        return false;
    const QString &name = *boPhan;
    // The length is that of the untrimmed name, so surrounding spaces count towards the seven
    // characters.
    if (name.size() < 7)
        return false;
    const QString lower = name.toLower();
    if (lower.startsWith(QLatin1String("vx")) || lower.startsWith(QLatin1String("http")))
        return false;
    // A name equal to its upper-case form needs a space to pass. "KHO-0012" is refused, while "KHO
    // 0012" and "Kho so 1" are accepted; a name of digits alone is refused as well, since
    // upper-casing leaves it unchanged.
    return name != name.toUpper() || name.contains(QLatin1Char(' '));
}

// Converts a clock text to hours as a fraction: "07:30" and "07:30:59" both give 7.5, as seconds
// are ignored. Empty text or text without a colon gives 0 silently, while parts that are no
// numbers give 0 with a warning. The range is not checked, so "25:00" gives 25.
double ProjectTimeline::timeToPosition(const QString &gio)
{
    if (gio.isEmpty())
        return 0;
    const QStringList parts = gio.split(QLatin1Char(':'));
    if (parts.size() < 2)
        return 0;
    bool hourOk = false;
    bool minuteOk = false;
    const int hour = parts[0].toInt(&hourOk);
    const int minute = parts[1].toInt(&minuteOk);
    if (!hourOk || !minuteOk) {
        qCWarning(lcTimeline).noquote() << "Error parsing time: " + gio;
        return 0;
    }
    return hour + minute / 60.0;
}

// Without a stored time the age is counted from the epoch, which makes it as large as the clock
// itself. An age of exactly SyncMaxAgeMs is not yet due.
bool ProjectTimeline::shouldSync(qint64 nowMs, std::optional<qint64> lastSyncMs)
{
    return nowMs - lastSyncMs.value_or(0) > SyncMaxAgeMs;
}

// Gives the left edge of a mark whose centre lies at the given hour. At a width of 2400, 6 hours
// puts the centre at 600 and the edge half a circle to the left. Marks near 0 or 24 hours are
// pushed inwards to stay whole.
double ProjectTimeline::markLeft(double hours, double width)
{
    // The inner max keeps the upper bound from falling below 0 when the width is smaller than a
    // circle; std::clamp is undefined for reversed bounds.
    return std::clamp(
        hours / 24 * width - CircleSize / 2.0, 0.0, std::max(0.0, width - CircleSize));
}

// An unknown result is returned as it stands, so the detail dialog still shows it; a missing one
// becomes empty text. New result marks need a case both here and in resultColor.
QString ProjectTimeline::resultText(const std::optional<QString> &ketQua)
{
    if (!ketQua)
        return {};
    if (*ketQua == TimelineDone)
        return QStringLiteral("Đạt");
    if (*ketQua == TimelineNotDone)
        return QStringLiteral("Không làm");
    if (*ketQua == TimelineNotGood)
        return QStringLiteral("Chưa tốt");
    return *ketQua;
}

// Missing and unknown results share grey, the neutral colour also used for the star in the legend.
QColor ProjectTimeline::resultColor(const std::optional<QString> &ketQua)
{
    if (ketQua && *ketQua == TimelineDone)
        return TimelineGreen;
    if (ketQua && *ketQua == TimelineNotDone)
        return TimelineRed;
    if (ketQua && *ketQua == TimelineNotGood)
        return TimelineOrange;
    return TimelineGrey;
}

// A text of spaces counts as no image. projectRecords uses this test to split the records of a
// project into two groups.
bool ProjectTimeline::hasImage(const TaskHistoryModel &record)
{
    return record.hinhAnh && !record.hinhAnh->trimmed().isEmpty();
}

QString ProjectTimeline::zoomLabel(int zoomTenths)
{
    // Whole tenths keep the label exact (1.4 × 100 in doubles is 139.99…).
    return QString::number(zoomTenths * 10) + QLatin1Char('%');
}

// ---- state ----

QStringList ProjectTimeline::validProjectNames() const
{
    // Built from the records of the loaded day alone, so the list changes with the date. The null
    // test inside isValidProject comes first and guards the dereference after it.
    QStringList names;
    for (const auto &record : m_dayRecords)
        if (isValidProject(record.boPhan) && !names.contains(*record.boPhan))
            names << *record.boPhan;
    // QString's operator sorts by character code, not by the rules of a language, so accented
    // capitals such as "Đ" come after the plain Latin letters.
    std::sort(names.begin(), names.end());
    return names;
}

QStringList ProjectTimeline::projectsForDisplay() const
{
    // A single picked project gives a list of one, so the timeline page stays open for it. Only
    // the choice of all projects can give an empty list.
    if (m_selectedProject != TimelineAll)
        return { m_selectedProject };
    return validProjectNames();
}

// Calling this once with true and once with false yields every record of the project exactly once,
// each part in the order of the day load. Records without a project belong to neither.
QList<TaskHistoryModel> ProjectTimeline::projectRecords(
    const QString &project, bool withImages) const
{
    QList<TaskHistoryModel> out;
    for (const auto &record : m_dayRecords)
        if (record.boPhan && *record.boPhan == project && hasImage(record) == withImages)
            out << record;
    return out;
}

bool ProjectTimeline::isSelectedDateToday() const
{
    // Compares texts, which works because m_selectedDate holds the yyyy-MM-dd form that SQLite's
    // date() returns.
    return m_selectedDate
        && *m_selectedDate
        == vx::Clock::current().now().date().toString(QStringLiteral("yyyy-MM-dd"));
}

double ProjectTimeline::timelineWidth() const
{
    // A widget narrower than 800 pixels is treated as 800 wide before zooming, so a small window
    // scrolls instead of squeezing the hours together.
    return std::max(width(), 800) * zoom();
}

// Call it after m_dayRecords changes and before redraw. A picked project that does not occur on
// the new day falls back to all projects; otherwise the box would have no entry for it and the
// timeline would show an empty project.
void ProjectTimeline::loadAvailableProjects()
{
    m_projectList = QStringList { TimelineAll } + validProjectNames();
    if (!m_projectList.contains(m_selectedProject))
        m_selectedProject = TimelineAll;
}

void ProjectTimeline::redraw()
{
    // While this is set, selectDate and selectProject return at once, so refilling the boxes
    // cannot start a load or a nested redraw.
    m_filling = true;
    m_syncButton->setEnabled(!m_syncing);
    m_syncButton->setVisible(!m_syncing);
    m_syncRing->setVisible(m_syncing);
    m_banner->setText(m_statusMessage);
    m_banner->setVisible(!m_statusMessage.isEmpty());

    m_dates->clear();
    for (const QString &date : m_availableDates) {
        // "2024-03-05" is shown as "05/03/2024" and keeps the original text as item data. A value
        // that is no valid date is shown unchanged.
        const QDate day = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
        m_dates->addItem(day.isValid() ? day.toString(QStringLiteral("dd/MM/yyyy")) : date, date);
    }
    // indexOf gives -1 for a date that is no longer in the list, which leaves the box without a
    // selection.
    m_dates->setCurrentIndex(m_selectedDate ? int(m_availableDates.indexOf(*m_selectedDate)) : -1);
    m_projects->clear();
    for (const QString &project : m_projectList)
        m_projects->addItem(project);
    m_projects->setCurrentIndex(int(m_projectList.indexOf(m_selectedProject)));
    m_zoomLabel->setText(zoomLabel(m_zoomTenths));

    // A date alone is not enough: a day whose records all lack an acceptable project name also
    // shows the empty page.
    const bool shown = m_selectedDate && !projectsForDisplay().isEmpty();
    m_emptyText->setText(m_selectedDate ? QStringLiteral("Không có dữ liệu cho ngày này")
                                        : QStringLiteral("Chọn ngày để xem timeline"));
    m_body->setCurrentIndex(shown ? 1 : 0);
    m_canvas->rebuild();
    m_filling = false;
}

void ProjectTimeline::showMessage(const QString &text, bool success)
{
    // Without a navigator above this widget the message is dropped silently.
    if (vx::Navigator *navigator = vx::Navigator::of(this))
        navigator->showSnackBar(text, success ? TimelineGreen : TimelineRed);
}

// ---- loading ----

QCoro::Task<> ProjectTimeline::checkAndSync()
{
    // Stays empty when the read throws, so shouldSync treats an unreadable time like a missing one
    // and the download can still run.
    std::optional<qint64> last;
    try {
        last = vx::prefs::store().getInt(QLatin1String(LastSyncKey));
    } catch (const std::exception &e) {
        qCWarning(lcTimeline).noquote()
            << "Error reading last sync time: " + QString::fromUtf8(e.what());
    }
    // The clock counts in microseconds, but the stored time and shouldSync use milliseconds.
    // syncData divides in the same way before it saves.
    const qint64 now = vx::Clock::current().microsecondsSinceEpoch() / 1000;
    if (shouldSync(now, last))
        co_await syncData();
}

QCoro::Task<> ProjectTimeline::syncData()
{
    // The flag is tested and set before the first wait, so a tap during the automatic download
    // starts no second one. It is cleared only at the end of this coroutine, after success and
    // failure alike.
    if (m_syncing)
        co_return;
    QPointer<ProjectTimeline> self(this);
    m_syncing = true;
    m_statusMessage = QStringLiteral("Đang đồng bộ dữ liệu...");
    redraw();
    std::exception_ptr failure;
    try {
        // The lock lasts to the end of the try block: it covers the download, the replacement of
        // the rows, the saved time and the reload of the dates, and an exception releases it too.
        const vx::data::TableLock lock
            = co_await vx::data::lockTable(QStringLiteral("taskhistory"));
        // Percent-encoding also covers the slash, so a user name such as "a/b" becomes "a%2Fb" and
        // stays one path segment.
        const QByteArray path = "/historybaocao/" + QUrl::toPercentEncoding(m_username);
        const QUrl url = vx::backendUrl(path);
        vx::data::FetchRule fetch;
        fetch.anonymous = true;
        fetch.only200 = true;
        fetch.refusedText = [](const vx::http::Response &r) -> QString {
            return QStringLiteral("Exception: Failed to sync data: %1").arg(r.status);
        };
        const QByteArray received = co_await vx::data::fetchList(url, fetch);
        const QList<TaskHistoryModel> records = timelineRecords(received);
        const QString table = QStringLiteral("taskhistory");
        // A row the table cannot take is skipped; the others are stored. When
        // it takes none, the download fails and the table keeps its rows.
        const qsizetype skipped
            = co_await vx::data::replaceSkippingRefusedRows<TaskHistoryModel>(table, records);
        qCInfo(lcTimeline).noquote() << QStringLiteral("Timeline records stored: %1, skipped: %2")
                                            .arg(records.size() - skipped)
                                            .arg(skipped);
        // The time is saved only after the rows are stored. A failed download leaves the old time
        // in place, so the next opening finds the sync still due.
        const qint64 now = vx::Clock::current().microsecondsSinceEpoch() / 1000;
        // When this throws, the new rows are already in the table, but the run is reported as
        // failed and the dates are not read again.
        if (!vx::prefs::store().setInt(QLatin1String(LastSyncKey), now))
            throw vx::Error(QStringLiteral("Không lưu được thời điểm đồng bộ"));
        if (self) {
            showMessage(QStringLiteral("Đồng bộ thành công"), true);
            co_await loadAvailableDates();
        }
    } catch (...) {
        // The exception is carried out of the handler so that the lock is gone before the failure
        // is reported, and both outcomes share the cleanup below.
        failure = std::current_exception();
    }
    if (failure) {
        qCWarning(lcTimeline).noquote()
            << "Error syncing timeline data: " + vx::describeError(failure);
        if (self)
            showMessage(QStringLiteral("Không thể đồng bộ: ") + vx::describeError(failure), false);
    }
    // Members may be touched from here on only if the widget still exists; the failure above is
    // logged either way.
    if (!self)
        co_return;
    m_syncing = false;
    m_statusMessage.clear();
    redraw();
}

QCoro::Task<> ProjectTimeline::loadAvailableDates()
{
    QPointer<ProjectTimeline> self(this);
    QStringList dates;
    std::exception_ptr failure;
    try {
        vx::sqlite::Database *db = co_await vx::data::DBHelper::instance().database();
        // Dates in yyyy-MM-dd form sort as text in calendar order, so the newest comes first. This
        // is the entry chosen below when no date is selected.
        const auto rows = db->query(QStringLiteral(
            "SELECT DISTINCT date(Ngay) as date FROM taskhistory ORDER BY date DESC"));
        for (const QVariantMap &row : rows)
            dates << row.value(QStringLiteral("date")).toString();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        qCWarning(lcTimeline).noquote()
            << "Error loading available dates: " + vx::describeError(failure);
        showMessage(QStringLiteral("Lỗi tải danh sách ngày"), false);
        co_return;
    }
    m_availableDates = dates;
    redraw();
    // A date already selected is kept, so a reload after a sync does not move the user to another
    // day. With an empty table nothing is selected and the empty page stays.
    if (!m_availableDates.isEmpty() && !m_selectedDate) {
        m_selectedDate = m_availableDates.first();
        co_await loadTimelineData();
    }
}

QCoro::Task<> ProjectTimeline::loadTimelineData()
{
    if (!m_selectedDate)
        co_return;
    QPointer<ProjectTimeline> self(this);
    const QString date = *m_selectedDate;
    QList<TaskHistoryModel> records;
    std::exception_ptr failure;
    try {
        vx::sqlite::Database *db = co_await vx::data::DBHelper::instance().database();
        // Sorting by the text of Gio gives time order as long as hours have two digits: "09:30"
        // comes before "10:00", but "9:30" would come after it.
        const auto rows = db->query(
            QStringLiteral("SELECT * FROM taskhistory WHERE date(Ngay) = ? ORDER BY Gio ASC"),
            QVariantList { date });
        for (const QVariantMap &row : rows)
            records << TaskHistoryModel::fromMap(row);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        qCWarning(lcTimeline).noquote()
            << "Error loading timeline data: " + vx::describeError(failure);
        showMessage(QStringLiteral("Lỗi tải dữ liệu timeline"), false);
        redraw();
        co_return;
    }
    // Only a timeline already on screen scrolls: the day load that first
    // puts it there (the one after opening) leaves it at 00:00.
    const bool timelineShown = m_scroll->isVisible();
    // The visibility was read before this point because redraw may switch the pages and make the
    // scroll area visible. Records, project list and redraw follow in that order, each using the
    // result of the one before.
    m_dayRecords = records;
    loadAvailableProjects();
    redraw();
    if (timelineShown)
        scrollToCurrentTime();
}

// ---- user actions ----

void ProjectTimeline::selectDate(const QString &date)
{
    if (m_filling)
        return;
    m_selectedDate = date;
    vx::detach(loadTimelineData());
}

void ProjectTimeline::selectProject(const QString &project)
{
    if (m_filling)
        return;
    // Needs no database access, as the records of the whole day are already in memory and are
    // filtered when drawn.
    m_selectedProject = project;
    redraw();
}

void ProjectTimeline::setZoomTenths(int tenths)
{
    // Limits the zoom to between 50% and 300%. The buttons move by 20 points, and the limits can
    // shift the steps: from 60% down gives 50%, and the next step up from there is 70%.
    m_zoomTenths = std::clamp(tenths, 5, 30);
    redraw();
    scrollToCurrentTime();
}

void ProjectTimeline::zoomIn()
{
    setZoomTenths(m_zoomTenths + 2);
}

void ProjectTimeline::zoomOut()
{
    setZoomTenths(m_zoomTenths - 2);
}

// Centres the present time of day in the area beside the name column, whatever date is selected.
// It does nothing while the timeline page is hidden.
void ProjectTimeline::scrollToCurrentTime()
{
    if (!m_scroll->isVisible())
        return;
    QPointer<ProjectTimeline> self(this);
    // Waits for the next turn of the event loop, so the scroll bar's range can follow a canvas
    // that was just rebuilt. With this widget as context, the call is dropped if the widget is
    // destroyed first.
    QTimer::singleShot(0, this, [this] {
        const QTime now = vx::Clock::current().now().time();
        const double position = now.hour() + now.minute() / 60.0;
        QScrollBar *bar = m_scroll->horizontalScrollBar();
        const double target
            = position / 24 * (timelineWidth() - NameColumn) - (width() - NameColumn) / 2.0;
        // With 2400 pixels for the day and 800 visible beside the names, 12:00 gives 1200 - 400 =
        // 800. At 02:00 the sum is 200 - 400 = -200, which is held at 0; late hours stop at the
        // end of the bar.
        const int value = int(std::clamp(target, 0.0, double(bar->maximum())));
        // No start value is set, so the movement begins wherever the bar is now. The animation
        // deletes itself when it stops.
        auto *animation = new QPropertyAnimation(bar, "value", bar);
        animation->setDuration(500);
        animation->setEasingCurve(QEasingCurve::InOutCubic);
        animation->setEndValue(value);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

// The dialog is built without a parent and gets its owner only at the end, where it is shown.
// Callers receive a pointer that must not be used once the dialog has been closed and deleted.
QWidget *ProjectTimeline::showRecordDetail(const TaskHistoryModel &record)
{
    auto *dialog = new QDialog;
    dialog->setObjectName(QStringLiteral("timelineDetail"));
    dialog->setWindowTitle(QStringLiteral("Chi tiết báo cáo"));
    const int maxHeight = int(window()->height() * 0.8);
    dialog->setMaximumSize(600, std::max(200, maxHeight));
    auto *column = new QVBoxLayout(dialog);
    auto *titleRow = new QHBoxLayout;
    auto *title = vx::ui::plainLabel(QStringLiteral("Chi tiết báo cáo"));
    title->setFont(timelinePixelFont(font(), 18, true));
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("timelineDetailClose"));
    close->setText(QStringLiteral("×"));
    connect(close, &QToolButton::clicked, dialog, &QDialog::close);
    titleRow->addWidget(title, 1);
    titleRow->addWidget(close);
    column->addLayout(titleRow);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    auto *rows = new QVBoxLayout(content);
    // The six rows added first appear even when their value is empty, so the layout stays the same
    // between records. The second detail, the solution and the picture are left out when empty.
    const auto addRow = [&](const QString &label, const QString &value) {
        auto *caption = vx::ui::plainLabel(label + QLatin1Char(':'));
        caption->setFont(timelinePixelFont(font(), 13, true));
        auto *text = vx::ui::plainLabel(value);
        text->setObjectName(QStringLiteral("detailValue"));
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        rows->addWidget(caption);
        rows->addWidget(text);
    };
    const auto valueOf = [](const std::optional<QString> &v) { return v.value_or(QString()); };
    addRow(QStringLiteral("Thời gian"), record.gio);
    addRow(QStringLiteral("Bộ phận"), valueOf(record.boPhan));
    addRow(QStringLiteral("Vị trí"), valueOf(record.viTri));
    addRow(QStringLiteral("Phân loại"), valueOf(record.phanLoai));
    addRow(QStringLiteral("Kết quả"), resultText(record.ketQua));
    addRow(QStringLiteral("Chi tiết"), valueOf(record.chiTiet));
    if (record.chiTiet2 && !record.chiTiet2->isEmpty())
        addRow(QStringLiteral("Chi tiết 2"), *record.chiTiet2);
    if (record.giaiPhap && !record.giaiPhap->isEmpty())
        addRow(QStringLiteral("Giải pháp"), *record.giaiPhap);
    if (record.hinhAnh && !record.hinhAnh->isEmpty()) {
        auto *heading = vx::ui::plainLabel(QStringLiteral("Hình ảnh:"));
        heading->setFont(timelinePixelFont(font(), 13, true));
        rows->addWidget(heading);
        auto *picture = new vx::ui::NetworkImage;
        picture->setObjectName(QStringLiteral("detailImage"));
        picture->setMaxHeight(300);
        picture->setMinimumHeight(200);
        picture->setFailureText(QStringLiteral("Không thể tải hình ảnh"));
        // Copied because the record is only a reference and loading may end after it is gone.
        const QString address = *record.hinhAnh;
        // Connected before the source is set, so that an early result is not missed. The 200
        // pixels reserve space while loading; a loaded picture may shrink below that, while a
        // failed one keeps the room for its message.
        connect(picture, &vx::ui::NetworkImage::finished, picture, [picture, address](bool loaded) {
            if (loaded)
                picture->setMinimumHeight(0);
            else
                qCWarning(lcTimeline).noquote() << "Image load error: " + address;
        });
        picture->setSource(address);
        rows->addWidget(picture);
    }
    rows->addStretch(1);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);
    auto *done = new QPushButton(QStringLiteral("Đóng"));
    done->setObjectName(QStringLiteral("timelineDetailDone"));
    connect(done, &QPushButton::clicked, dialog, &QDialog::close);
    column->addWidget(done, 0, Qt::AlignRight);
    // A window 1000 pixels high allows 800 and the dialog opens at 560; a window 600 high allows
    // 480 and it opens at that height.
    dialog->resize(600, std::min(maxHeight, 560));
    if (vx::Navigator *navigator = vx::Navigator::of(this)) {
        navigator->showDialog(dialog);
    } else {
        // Setting a parent alone would embed the dialog in this widget; the Dialog flag keeps it a
        // separate window. It then deletes itself on closing and blocks only the window it belongs
        // to.
        dialog->setParent(this, dialog->windowFlags() | Qt::Dialog);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowModality(Qt::WindowModal);
        dialog->show();
    }
    return dialog;
}
