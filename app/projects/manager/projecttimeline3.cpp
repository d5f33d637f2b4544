/*
 * Shows how many report photos each project has sent today against a daily target, as a grid of
 * cards under a header with date, totals and last load time. The first show starts one load and
 * then a repeating timer; the timer and both reload buttons share the same load path. A successful
 * load replaces m_projects, after which the cards are made anew and the header and visible page
 * are brought in line with m_projects and m_loading. Card geometry is worked out separately, since
 * it must also follow resizes of the window and the scroll viewport. The coroutines hold a
 * QPointer to the dashboard because it may be deleted while they wait.
 */
#include "projects/manager/projecttimeline3.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <cmath>

#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "data/db_helper.h"
#include "projects/manager/display_icons.h"
#include "projects/manager/project_name_filter.h"
#include "ui/busy_ring.h"
#include "ui/page_header.h"
#include "ui/plain_label.h"

Q_LOGGING_CATEGORY(lcProgressWall, "vx.manager.progress")

namespace {

// Pixels between neighbouring cards and also between the outer cards and the grid's edge;
// layoutCards() counts one more gap than there are columns.
constexpr int WallGap = 8;

// At most `maxLines` lines of `text` at `width`, the last cut with an ellipsis.
QStringList progressWallLines(const QString &text, const QFont &font, qreal width, int maxLines)
{
    // QTextLayout finds the break points and the pieces are cut from `text` itself. With maxLines
    // 2, a long name gives one wrapped line, then all the rest as a second line, elided if it is
    // too wide.
    QStringList out;
    QTextLayout layout(text, font);
    layout.beginLayout();
    int consumed = 0;
    while (out.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The line is broken to fit only once it has a width, so this must come before its length
        // is read.
        line.setLineWidth(width);
        // The last permitted line takes everything from its start, not just what the layout would
        // put on it; otherwise the overflow would vanish without an ellipsis.
        if (out.size() == maxLines - 1) {
            out << QFontMetricsF(font).elidedText(
                text.mid(line.textStart()), Qt::ElideRight, width);
            consumed = int(text.size());
            break;
        }
        // Trimming drops the space at the break, which would otherwise count in the line's width
        // and shift the centred text.
        out << text.mid(line.textStart(), line.textLength()).trimmed();
        consumed = line.textStart() + line.textLength();
    }
    layout.endLayout();
    Q_UNUSED(consumed);
    return out;
}

// White (or black) text with a thin outline in `outline`.
void progressWallText(QPainter &p, const QString &text, const QFont &font, QPointF baseline,
    const QColor &fill, const QColor &outline)
{
    // The text is turned into a path so it can be stroked and filled separately. The 2.5 pixel
    // stroke is centred on the glyph edge and goes first; the fill then covers its inner half,
    // leaving about 1.25 pixels of outline outside full-weight letters.
    QPainterPath path;
    path.addText(baseline, font, text);
    p.strokePath(path, QPen(outline, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.fillPath(path, fill);
}

} // namespace

double ProjectProgress::percent() const
{
    // A target of zero or less counts as no progress, which also avoids dividing by zero.
    if (photoTarget <= 0)
        return 0;
    // The 100.0 makes this floating-point arithmetic, so 1 photo of 8 gives 12.5. Going past the
    // target stays at 100, which keeps the card's coloured part inside its box.
    return std::clamp(100.0 * photoCount / photoTarget, 0.0, 100.0);
}

QString ProjectProgress::percentLabel() const
{
    // Rounds to the nearest whole number, so 199 photos of 200 (99.5) already reads 100%.
    return QStringLiteral("%1%").arg(qRound(percent()));
}

ProjectProgressCard::ProjectProgressCard(ProjectProgress progress, QWidget *parent)
    : QWidget(parent)
    , m_progress(std::move(progress))
{
    setObjectName(QStringLiteral("progressCard"));
    setToolTip(vx::ui::plainToolTip(m_progress.project));
}

QColor ProjectProgressCard::color() const
{
    return ProjectProgressDashboard::progressColor(m_progress.percent());
}

QString ProjectProgressCard::countText() const
{
    // Unlike the percentage, the count is not capped: 25 photos for a target of 20 reads 25/20
    // beside 100%.
    return QStringLiteral("%1/%2").arg(m_progress.photoCount).arg(m_progress.photoTarget);
}

void ProjectProgressCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = color();
    // Inset by half of the 3 pixel border pen, so that the border's outer half is not cut off at
    // the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 12, 12);
    p.fillPath(shape, Qt::white);
    p.save();
    // The progress bar is a plain rectangle, so the clip gives it the card's rounded corners. The
    // clip must be undone before the border is drawn, or the border's outer half would be lost.
    p.setClipPath(shape);
    p.fillRect(
        QRectF(box.left(), box.top(), box.width() * m_progress.percent() / 100.0, box.height()),
        colour);
    p.restore();
    p.setPen(QPen(colour, 3));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);

    // Text scales with the card: a box 100 high gives a 22 pixel name and 16 pixel footer text.
    // The lower limits of 12 and 11 keep small cards readable.
    const qreal h = box.height();
    QFont name = font();
    name.setBold(true);
    name.setPixelSize(qMax(12, int(h * 0.22)));
    QFont small = font();
    small.setBold(true);
    small.setPixelSize(qMax(11, int(h * 0.16)));
    const qreal pad = 12;
    const qreal footer = QFontMetricsF(small).height() + 8;
    const QStringList lines = progressWallLines(m_progress.project, name, box.width() - 2 * pad, 2);
    const QFontMetricsF nm(name);
    const qreal nameArea = h - footer;
    // Centres the block of name lines in the space above the footer. Text is placed by its
    // baseline, hence the added ascent for the first line.
    qreal y = box.top() + (nameArea - nm.height() * lines.size()) / 2 + nm.ascent();
    for (const QString &line : lines) {
        const qreal x = box.left() + (box.width() - nm.horizontalAdvance(line)) / 2;
        progressWallText(p, line, name, QPointF(x, y), Qt::white, colour);
        y += nm.height();
    }
    const QFontMetricsF sm(small);
    const qreal baseline = box.bottom() - 8 - sm.descent();
    progressWallText(p, countText(), small, QPointF(box.left() + pad, baseline), Qt::black, colour);
    const QString label = m_progress.percentLabel();
    progressWallText(p, label, small,
        QPointF(box.right() - pad - sm.horizontalAdvance(label), baseline), Qt::white, colour);
}

ProjectProgressDashboard::ProjectProgressDashboard(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ProjectProgressDashboard"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#ProjectProgressDashboard { background: #ECEFF1; }"));
    QBoxLayout *body = nullptr;
    auto *header = vx::ui::addPageHeader(this, QStringLiteral("Tiến độ dự án"), &body);
    header->setColors(QColor(0x26, 0x32, 0x38), Qt::white);
    // The icon and date need positions inside the header's row, so they are made only if its
    // layout is horizontal. That is why rebuild() tests m_date before using it.
    if (auto *bar = qobject_cast<QHBoxLayout *>(header->layout())) {
        auto *icon = vx::ui::plainLabel({}, header);
        icon->setPixmap(
            vx::manager::displayPixmap(vx::manager::DisplayGlyph::Dashboard, Qt::white));
        bar->insertWidget(1, icon);
        bar->setStretchFactor(header->titleLabel(), 0);
        m_date = vx::ui::plainLabel({}, header);
        m_date->setObjectName(QStringLiteral("wallDate"));
        m_date->setStyleSheet(QStringLiteral("color: #B0BEC5; font-size: 15px;"));
        // Index 3 counts the icon just inserted at 1. With the title's stretch set to 0, the
        // date's stretch of 1 takes the spare width.
        bar->insertWidget(3, m_date, 1);
    }
    m_summary = vx::ui::plainLabel({}, header);
    m_summary->setObjectName(QStringLiteral("wallSummary"));
    m_summary->setStyleSheet(QStringLiteral("color: white; font-size: 15px; font-weight: bold;"));
    header->addWidget(m_summary);
    m_spinner = new vx::ui::BusyRing(18, header);
    m_spinner->setColor(Qt::white);
    header->addWidget(m_spinner);
    m_clockIcon = vx::ui::plainLabel({}, header);
    m_clockIcon->setPixmap(
        vx::manager::displayPixmap(vx::manager::DisplayGlyph::Clock, Qt::white, 18));
    header->addWidget(m_clockIcon);
    m_lastTime = vx::ui::plainLabel({}, header);
    m_lastTime->setObjectName(QStringLiteral("wallLastLoad"));
    m_lastTime->setStyleSheet(QStringLiteral("color: white; font-size: 15px;"));
    m_lastTime->setMinimumWidth(48);
    header->addWidget(m_lastTime);

    m_stack = new QStackedWidget(this);
    m_scroll = new QScrollArea(m_stack);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The grid's size is set by layoutCards(), so the scroll area must not resize it.
    m_scroll->setWidgetResizable(false);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_grid = new QWidget;
    m_grid->setObjectName(QStringLiteral("wallGrid"));
    m_scroll->setWidget(m_grid);
    // QScrollArea::setWidget() turns on the grid's background filling, so it is switched off
    // afterwards to let the dashboard's own colour show through.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_grid->setAutoFillBackground(false);
    // The viewport can change width without the dashboard being resized, for example when the
    // vertical scroll bar appears, and the cards must then be fitted again.
    m_scroll->viewport()->installEventFilter(this);
    // The order of the pages matters: rebuild() picks the card grid as index 0 and the empty
    // notice as index 1.
    m_stack->addWidget(m_scroll);

    auto *empty = new QWidget(m_stack);
    empty->setObjectName(QStringLiteral("wallEmpty"));
    auto *emptyLayout = new QVBoxLayout(empty);
    emptyLayout->addStretch(1);
    auto *folder = vx::ui::plainLabel({}, empty);
    folder->setPixmap(vx::manager::displayPixmap(
        vx::manager::DisplayGlyph::FolderOpen, QColor(0x90, 0xA4, 0xAE), 96));
    emptyLayout->addWidget(folder, 0, Qt::AlignCenter);
    auto *emptyText = vx::ui::plainLabel(QStringLiteral("Không có dự án hôm nay"), empty);
    emptyText->setObjectName(QStringLiteral("wallEmptyText"));
    emptyText->setStyleSheet(QStringLiteral("color: #546E7A; font-size: 20px;"));
    emptyLayout->addWidget(emptyText, 0, Qt::AlignCenter);
    auto *retry = new QPushButton(
        vx::manager::displayIcon(vx::manager::DisplayGlyph::Refresh, Qt::white, 18),
        QStringLiteral("Tải lại"), empty);
    retry->setObjectName(QStringLiteral("wallRetry"));
    retry->setCursor(Qt::PointingHandCursor);
    retry->setStyleSheet(
        QStringLiteral("QPushButton { background: #1E88E5; color: white;"
                       " border-radius: 6px; padding: 8px 18px; font-size: 15px; }"));
    connect(retry, &QPushButton::clicked, this, &ProjectProgressDashboard::reloadNow);
    emptyLayout->addSpacing(12);
    emptyLayout->addWidget(retry, 0, Qt::AlignCenter);
    emptyLayout->addStretch(1);
    m_stack->addWidget(empty);
    body->addWidget(m_stack, 1);

    m_floating = new QToolButton(this);
    m_floating->setObjectName(QStringLiteral("wallReload"));
    m_floating->setToolTip(QStringLiteral("Tải lại"));
    m_floating->setIcon(
        vx::manager::displayIcon(vx::manager::DisplayGlyph::Refresh, Qt::white, 20));
    m_floating->setIconSize(QSize(20, 20));
    m_floating->setFixedSize(40, 40);
    m_floating->setCursor(Qt::PointingHandCursor);
    m_floating->setStyleSheet(
        QStringLiteral("QToolButton { background: #1E88E5; border-radius: 20px; border: none; }"));
    connect(m_floating, &QToolButton::clicked, this, &ProjectProgressDashboard::reloadNow);
    // Must come after the widgets are made, since rebuild() uses the summary, spinner, clock and
    // stack without testing them.
    rebuild();
}

ProjectProgressDashboard::~ProjectProgressDashboard()
{
    if (m_reloadTimer)
        m_reloadTimer->stop();
}

QColor ProjectProgressDashboard::progressColor(double percent)
{
    // Bands are tested from the top and include their lower bound: 90 gets the first colour, 89.9
    // the second. The value compared is the unrounded percentage.
    if (percent >= 90)
        return QColor(0x64, 0xFF, 0xDA);
    if (percent >= 70)
        return QColor(0x21, 0x96, 0xF3);
    if (percent >= 50)
        return QColor(0xFF, 0xEE, 0x58);
    if (percent >= 30)
        return QColor(0xFF, 0x70, 0x43);
    return QColor(0xE5, 0x39, 0x35);
}

int ProjectProgressDashboard::crossAxisCount(int windowWidth)
{
    // Each width is the smallest for its column count, so a window 1250 wide gets 4 columns and
    // one 1199 wide gets 3.
    if (windowWidth >= 1600)
        return 6;
    if (windowWidth >= 1400)
        return 5;
    if (windowWidth >= 1200)
        return 4;
    if (windowWidth >= 900)
        return 3;
    if (windowWidth >= 600)
        return 2;
    return 1;
}

bool ProjectProgressDashboard::shouldFilterProject(const QString &name)
{
    return vx::manager::hideProjectOnWall(name);
}

QPair<QString, QString> ProjectProgressDashboard::dayBounds(const QDateTime &now)
{
    // Converted first so that the date taken is the local calendar day, whatever time zone `now`
    // came in.
    const QDateTime local = now.toLocalTime();
    const QDateTime start(local.date(), QTime(0, 0), Qt::LocalTime);
    const QString format = QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz");
    // The end is meant to be exclusive, 24 hours after the start: a load at 15:20 gives
    // 00:00:00.000 of that day and 00:00:00.000 of the next. The fields have fixed widths and run
    // from year to millisecond, so comparing the strings as text puts them in time order.
    return { start.toString(format), start.addSecs(24 * 3600).toString(format) };
}

int ProjectProgressDashboard::columnCount() const
{
    // Uses the whole window's width rather than the dashboard's, which is why the window is
    // watched for resizes as well.
    return crossAxisCount(window()->width());
}

bool ProjectProgressDashboard::reloadTimerActive() const
{
    return m_reloadTimer && m_reloadTimer->isActive();
}

QList<ProjectProgressCard *> ProjectProgressDashboard::cards() const
{
    return m_cards;
}

void ProjectProgressDashboard::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The dashboard may be shown inside a different window than before. The filter moves along
    // with it, so that the old window no longer triggers layouts.
    if (window() != m_observedWindow) {
        if (m_observedWindow)
            m_observedWindow->removeEventFilter(this);
        m_observedWindow = window();
        m_observedWindow->installEventFilter(this);
    }
    rebuild();
    // Only the first show loads data and sets up the timer; later ones just refresh the header and
    // page.
    if (!m_opened) {
        m_opened = true;
        vx::detach(initializeDashboard());
    }
}

void ProjectProgressDashboard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeFloatingButton();
    layoutCards();
}

bool ProjectProgressDashboard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize
        && (watched == m_observedWindow || watched == m_scroll->viewport()))
        layoutCards();
    // Resizes are only observed, not consumed, so the window and viewport still handle them.
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<> ProjectProgressDashboard::initializeDashboard()
{
    QPointer<ProjectProgressDashboard> self(this);
    // Waiting here puts the first timed reload a full interval after the first load has ended.
    // Load errors are caught inside, so the timer starts after a failed load too.
    co_await loadProjectsData();
    if (!self)
        co_return;
    startReloadTimer();
}

void ProjectProgressDashboard::startReloadTimer()
{
    // An existing timer is reused, because connecting again would run reloadNow() more than once
    // per timeout. Calling this again restarts the interval from zero.
    if (m_reloadTimer)
        m_reloadTimer->stop();
    else {
        m_reloadTimer = new QTimer(this);
        connect(m_reloadTimer, &QTimer::timeout, this, &ProjectProgressDashboard::reloadNow);
    }
    m_reloadTimer->start(vx::Delay::current().scaled(std::chrono::seconds(ReloadSeconds)));
}

void ProjectProgressDashboard::reloadNow()
{
    // Slots cannot await, so the load runs detached. A click or timeout during a load has no
    // effect, as loadProjectsData() returns at once while m_loading is set.
    vx::detach(loadProjectsData());
}

QCoro::Task<> ProjectProgressDashboard::loadProjectsData()
{
    // Allows one load at a time. Every path on which the dashboard still exists must reset
    // m_loading, or no later reload would run.
    if (m_loading)
        co_return;
    QPointer<ProjectProgressDashboard> self(this);
    m_loading = true;
    rebuild();
    Q_EMIT loadingChanged(true);
    // A slot connected to the signal may have deleted the dashboard, so this is checked before
    // members are used again.
    if (!self)
        co_return;
    QString failure;
    try {
        const QPair<QString, QString> bounds = dayBounds(vx::Clock::current().now());
        // BoPhan sorts in byte order, capitals before small letters.
        const QString sql = QStringLiteral(
            "SELECT BoPhan AS project_name, "
            "SUM(CASE WHEN HinhAnh IS NOT NULL AND HinhAnh != '' THEN 1 ELSE 0 END) "
            "AS images_submitted "
            "FROM taskhistory WHERE Ngay >= ? AND Ngay < ? "
            "AND BoPhan IS NOT NULL AND BoPhan != '' "
            "GROUP BY BoPhan ORDER BY BoPhan COLLATE BINARY ASC");
        // The values fill the two placeholders in order, start then end. The query gives one row
        // per project with a report in that span; a report without a picture adds 0, so three
        // reports with one picture count 1, and a project with no pictures is still listed with 0.
        QVariantList args { bounds.first, bounds.second };
        const QList<QVariantMap> rows
            = co_await vx::data::DBHelper::instance().rawQuery(sql, std::move(args));
        // Rows are gathered in a local list, so a bad row fails the whole load and leaves the
        // earlier projects and load time as they were.
        QList<ProjectProgress> projects;
        for (const QVariantMap &row : rows) {
            const QVariant name = row.value(QStringLiteral("project_name"));
            const QVariant count = row.value(QStringLiteral("images_submitted"));
            if (name.metaType().id() != QMetaType::QString)
                throw vx::FormatError(QStringLiteral("Tên dự án không phải văn bản"));
            bool ok = false;
            const qlonglong photos = count.toLongLong(&ok);
            if (!ok)
                throw vx::FormatError(QStringLiteral("Số ảnh không phải số nguyên"));
            // Hidden projects are dropped after their row has been checked, so they appear neither
            // as cards nor in the header's totals.
            if (shouldFilterProject(name.toString()))
                continue;
            projects.append({ name.toString(), int(photos), DailyPhotoTarget });
        }
        // The wait for the database may have outlived the dashboard; the locals are still valid
        // then, but its members are not.
        if (self) {
            m_projects = std::move(projects);
            m_lastLoaded = vx::Clock::current().now();
        }
    } catch (...) {
        failure = vx::describeError(std::current_exception());
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        qCWarning(lcProgressWall).noquote() << "Error loading projects data: " + failure;
        if (auto *nav = vx::Navigator::of(this))
            nav->showSnackBar(QStringLiteral("Lỗi tải dữ liệu dự án: ") + failure,
                QColor(0xD3, 0x2F, 0x2F), 3000);
    }
    // Cleared before rebuild(), which otherwise would keep the spinner running and could not show
    // the empty notice. After a failure the cards are made again from the projects kept from
    // before.
    m_loading = false;
    buildCards();
    rebuild();
    Q_EMIT loadingChanged(false);
    Q_EMIT loadFinished();
}

void ProjectProgressDashboard::rebuild()
{
    const QDateTime now = vx::Clock::current().now();
    // Set on each rebuild, so a wall left running overnight shows the new day from its next
    // reload.
    if (m_date)
        m_date->setText(QStringLiteral("Ngày: ") + now.toString(QStringLiteral("dd/MM/yyyy")));
    int complete = 0;
    for (const ProjectProgress &p : m_projects)
        complete += p.isComplete() ? 1 : 0;
    m_summary->setVisible(!m_projects.isEmpty());
    m_summary->setText(
        QStringLiteral("%1 dự án • %2 hoàn thành").arg(m_projects.size()).arg(complete));
    m_spinner->setVisible(m_loading);
    // The spinner and the time of the last load take turns: the time is hidden during a load and
    // stays hidden until one has succeeded.
    const bool showTime = !m_loading && m_lastLoaded.has_value();
    m_clockIcon->setVisible(showTime);
    m_lastTime->setVisible(showTime);
    if (m_lastLoaded)
        m_lastTime->setText(m_lastLoaded->toString(QStringLiteral("HH:mm")));
    // An empty list shows the notice only when no load is running, so it does not claim there are
    // no projects while the answer is pending.
    m_stack->setCurrentIndex(m_projects.isEmpty() && !m_loading ? 1 : 0);
    placeFloatingButton();
}

void ProjectProgressDashboard::buildCards()
{
    // qDeleteAll() leaves the dangling pointers in the list, so it must be cleared before
    // layoutCards() walks it.
    qDeleteAll(m_cards);
    m_cards.clear();
    for (const ProjectProgress &p : m_projects) {
        auto *card = new ProjectProgressCard(p, m_grid);
        // A child added to a parent that is already visible stays hidden until it is shown.
        card->show();
        m_cards << card;
    }
    layoutCards();
}

void ProjectProgressDashboard::layoutCards()
{
    if (!m_grid)
        return;
    const int columns = columnCount();
    const int width = qMax(1, m_scroll->viewport()->width());
    // One gap on each side of every column: a viewport 1240 wide with 4 columns gives (1240 - 8 *
    // 5) / 4 = 300, and a height of 100.
    const double cellWidth = double(width - WallGap * (columns + 1)) / columns;
    const double cellHeight = cellWidth / 3.0;
    // Division rounded up, so 10 cards in 4 columns need 3 rows. With cells 100 high the grid is
    // then 8 + 3 * 108 = 332 high; with no cards only one gap remains.
    const int rows = (int(m_cards.size()) + columns - 1) / columns;
    m_grid->setFixedSize(width, int(WallGap + rows * (cellHeight + WallGap)));
    for (int i = 0; i < m_cards.size(); ++i) {
        // Cards fill row by row in list order. With 4 columns of 300 by 100, card 5 is in row 1,
        // column 1, at x 316 and y 116.
        const int r = i / columns, c = i % columns;
        m_cards.at(i)->setGeometry(QRectF(WallGap + c * (cellWidth + WallGap),
            WallGap + r * (cellHeight + WallGap), cellWidth, cellHeight)
                                       .toRect());
    }
}

void ProjectProgressDashboard::placeFloatingButton()
{
    if (!m_floating)
        return;
    // The button belongs to no layout, so it is placed by hand 20 pixels from the bottom right
    // corner: in an 800 by 600 dashboard it goes to 740, 540. Raising it keeps it above the page
    // stack.
    m_floating->move(width() - m_floating->width() - 20, height() - m_floating->height() - 20);
    m_floating->raise();
}
