/*
 * Shows the workers of one chosen project and lets a user inspect them, change their status or
 * open reports about them. The start-up coroutine settles the user name, then the project list,
 * then the staff of the selected project, and each step stores its result in members before
 * calling rebuild(), which replaces the whole content area from those members. Workers are painted
 * by a board view, as a list or a grid, whose taps come back as a row and an area name and are
 * mapped to a worker before a dialog opens. Coroutines hold a QPointer to the page and test it
 * after waiting, because the page may be destroyed meanwhile.
 */
#include "projects/supervision/projectmanagement.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <vector>

#include "core/clock.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "core/prefs.h"
#include "core/uuid.h"
#include "data/db_helper.h"
#include "data/table_lock.h"
#include "platform/preferences.h"
#include "projects/supervision/projectupdatescreen.h"
#include "projects/supervision/staff_detail_dialog.h"
#include "projects/supervision/staff_status_dialog.h"
#include "projects/supervision/supervision_support.h"
#include "projects/supervision/task_report_dialog.h"
#include "projects/supervision/topic_report_dialog.h"
#include "ui/barrier_dialog.h"
#include "ui/elided_label.h"
#include "ui/page_header.h"
#include "session/user_credentials.h"
#include "ui/plain_label.h"

using namespace vx::supervision;
using vx::data::DBHelper;

namespace {

// Stands in for a worker's name when no bio row matches the worker's code or the matching row has
// an empty Ho_ten.
const QString NoName = QStringLiteral("❓❓❓");

// A frame that runs an action when clicked.
class ClickFrame : public QFrame {
public:
    explicit ClickFrame(QWidget *parent = nullptr)
        : QFrame(parent)
    {
        setCursor(Qt::PointingHandCursor);
    }
    std::function<void()> onClick;

protected:
    // The click counts on release, and only if the pointer is still inside the frame, so pressing
    // and then dragging off cancels it. An unset onClick is skipped, since calling an empty
    // std::function would throw.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())
            && onClick)
            onClick();
        QFrame::mouseReleaseEvent(event);
    }
};

// An invalid variant means the worker has no staffing record. That case and an unlisted status
// both give grey. The comparison is exact, so a status spelled differently in the data also falls
// through to grey.
QColor statusColor(const QVariant &staffing)
{
    if (!staffing.isValid())
        return QColor(0x9E, 0x9E, 0x9E);
    const QString status = staffing.toMap().value(QStringLiteral("TrangThai")).toString();
    if (status == QStringLiteral("Đang làm việc"))
        return QColor(0x4C, 0xAF, 0x50);
    if (status == QStringLiteral("Nghỉ"))
        return QColor(0x3F, 0x51, 0xB5);
    if (status == QStringLiteral("Đi hỗ trợ"))
        return QColor(0x03, 0xA9, 0xF4);
    if (status == QStringLiteral("Thiếu"))
        return QColor(0xFF, 0x57, 0x22);
    return QColor(0x9E, 0x9E, 0x9E);
}

QString textOrEmpty(const QVariant &v)
{
    return vx::data::value::isNull(v) ? QString() : vx::data::value::textForm(v);
}

QString badgeText(const QVariantMap &worker)
{
    const QString vt = textOrEmpty(worker.value(QStringLiteral("VT")));
    // A null VT shows as "NA", so the badge still has something to display.
    return vx::data::value::isNull(worker.value(QStringLiteral("VT"))) ? QStringLiteral("NA")
                                                                       : vt.toUpper();
}

// Small line icons drawn here, so they look the same on every desktop.
QIcon personIcon(const QColor &color)
{
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(8, 3, 8, 8));
    // Qt measures pie angles in sixteenths of a degree, so 180 * 16 is a half turn. Only the upper
    // half of the 16 by 16 square is filled, which gives shoulders from y 13 to 21 below the head.
    p.drawPie(QRectF(4, 13, 16, 16), 0, 180 * 16);
    return QIcon(pm);
}

QIcon checkCircleIcon(const QColor &color)
{
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 2));
    p.drawEllipse(QRectF(3, 3, 18, 18));
    p.setPen(QPen(color, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({ QPointF(7.5, 12.5), QPointF(10.5, 15.5), QPointF(16.5, 9) }));
    return QIcon(pm);
}

// Icons drawn once: every card paints the same two.
const QPixmap &workerIcon(bool person)
{
    // The pixmaps are function statics rather than globals because a QPixmap needs the GUI
    // application to exist. They are built on the first call, which comes from painting.
    static const QPixmap personPix = personIcon(QColor(0x1E, 0x88, 0xE5)).pixmap(24, 24);
    static const QPixmap checkPix = checkCircleIcon(QColor(0x4C, 0xAF, 0x50)).pixmap(24, 24);
    return person ? personPix : checkPix;
}

// WorkerCardGap is part of a list row's height and is cut off again for painting, for the tap
// areas and for workerRect(). All of these must use the same value, or taps and drawing drift
// apart.
constexpr int WorkerCardGap = 6, WorkerBadge = 40, TileBadge = 36, WorkerButton = 32;

// Gives the day with a two-digit year, so 5 March 2024 becomes 05/03/24. A missing or unreadable
// Ngay gives an empty string instead of an error.
QString staffingDay(const QVariantMap &s)
{
    const auto at = vx::data::value::parseIso(s.value(QStringLiteral("Ngay")).toString());
    return at && at->isValid() ? at->at.toString(QStringLiteral("dd/MM/yy")) : QString();
}

void paintBadge(QPainter &p, const QRect &rect, const QString &text, const QColor &colour)
{
    // The corner radius is half the height, so a badge at its minimum width, where width equals
    // height, comes out as a circle.
    vx::projects::paint::pill(p, rect, text, vx::projects::paint::font(11, true), Qt::white, colour,
        rect.height() / 2);
}

// The width follows the text but stays between one and four times the height. At height 40 a short
// text gives 40 by 40, and a very long one stops at 160, which leaves room for the name beside it.
QSize badgeSize(const QString &text, int height)
{
    const int w = vx::projects::paint::pillSize(text, vx::projects::paint::font(11, true), 8, 0).width();
    return { std::clamp(w, height, height * 4), height };
}

} // namespace

namespace vx::supervision {

// The view is driven by the callbacks set here: row height, row text, painting and tap areas. They
// all read m_faces and columns() when called, so they follow new workers and a new column count
// without being set again. The list or grid choice is fixed for the life of the view.
WorkerBoardView::WorkerBoardView(bool grid, std::function<int()> columnCount, QWidget *parent)
    : PaintedRowsView(parent)
    , m_grid(grid)
    , m_columns(std::move(columnCount))
{
    setObjectName(grid ? QStringLiteral("workerGrid") : QStringLiteral("workerList"));
    // Uniform sizes hold because the height callback ignores the row number and depends on the
    // width and mode alone. Giving single rows their own height would break this.
    setUniformItemSizes(true);
    rowTaps = false;
    rowHeight = [this](int, int width) { return rowHeightAt(width); };
    rowText = [this](int row) {
        QStringList texts;
        const int cols = columns();
        // The last row may be only partly filled, so the end is capped at the number of workers.
        // With 8 workers in 3 columns, row 2 covers indexes 6 and 7.
        for (int i = row * cols; i < std::min<int>(int(m_faces.size()), (row + 1) * cols); ++i) {
            const Face &f = m_faces.at(i);
            texts << (m_grid ? QString(f.name + QLatin1Char(' ') + f.tileStatus)
                             : QString(f.name + QLatin1Char(' ') + f.code + QLatin1Char(' ') + f.statusLine));
        }
        return texts.join(QLatin1Char('\n'));
    };
    paintRow = [this](QPainter &p, int row, const QRect &rect, bool) {
        const int cols = columns();
        for (int c = 0; c < cols; ++c) {
            const int i = row * cols + c;
            if (i >= m_faces.size())
                break;
            if (m_grid)
                paintTile(p, m_faces.at(i), tileRect(rect, c));
            else
                paintCard(p, m_faces.at(i), rect.adjusted(0, 0, 0, -WorkerCardGap));
        }
    };
    areas = [this](int row, const QRect &rect) {
        QList<Area> out;
        if (!m_grid) {
            const QRect card = rect.adjusted(0, 0, 0, -WorkerCardGap);
            const int y = card.top() + (card.height() - WorkerButton) / 2;
            // QRect::right() is the last pixel inside, so the + 1 turns it into the outer edge.
            // The 10 is the side padding of paintCard(). For a card 300 wide starting at 0, right
            // is 290, the report button starts at 258 and the status button at 226, exactly where
            // paintCard() draws the icons.
            const int right = card.right() - 10 + 1;
            out.append({ QStringLiteral("report"), QRect(right - WorkerButton, y, WorkerButton, WorkerButton),
                QStringLiteral("Báo cáo công việc") });
            out.append({ QStringLiteral("status"),
                QRect(right - 2 * WorkerButton, y, WorkerButton, WorkerButton),
                QStringLiteral("Tình trạng hiện tại") });
            // The card area covers the whole card, including both buttons, and is therefore listed
            // after them. The names given here are the ones the tap handler in buildWorkers()
            // compares against.
            out.append({ QStringLiteral("card"), card });
            return out;
        }
        const int cols = columns();
        // The area name carries the column, which workerOf() reads back to find the worker. Empty
        // places in the last row get no area. The tooltip gives the full name, because the tile
        // has room for two lines of it at most.
        for (int c = 0; c < cols && row * cols + c < m_faces.size(); ++c)
            out.append({ QStringLiteral("tile:%1").arg(c), tileRect(rect, c),
                vx::ui::plainToolTip(m_faces.at(row * cols + c).name) });
        return out;
    };
}

// Turns each worker map into ready display strings and a colour once, so painting needs no map
// lookups. Face i belongs to worker i, and workerOf() relies on that order.
void WorkerBoardView::setWorkers(const QList<QVariantMap> &workers)
{
    m_faces.clear();
    m_faces.reserve(workers.size());
    for (const QVariantMap &worker : workers) {
        Face f;
        f.badge = badgeText(worker);
        f.name = worker.value(QStringLiteral("Ho_ten")).toString();
        f.code = QStringLiteral("Mã NV: ") + textOrEmpty(worker.value(QStringLiteral("MaNV")));
        const QVariant staffing = worker.value(QStringLiteral("vt_status"));
        // With a record the card gets a line of status, day and HoTro. Without one the line stays
        // empty and the card leaves it out, while a tile shows AtWork.
        if (staffing.isValid()) {
            const QVariantMap st = staffing.toMap();
            f.statusLine = textOrEmpty(st.value(QStringLiteral("TrangThai"))) + QStringLiteral(" từ ")
                + staffingDay(st) + QStringLiteral(" bởi ") + textOrEmpty(st.value(QStringLiteral("HoTro")));
            f.tileStatus = textOrEmpty(st.value(QStringLiteral("TrangThai")));
        } else {
            f.tileStatus = AtWork;
        }
        f.colour = statusColor(staffing);
        m_faces.append(f);
    }
    // The row count depends on the number of workers as well as the columns. Resetting the
    // remembered columns makes relayout() set it again even when the column count has not changed.
    m_shownColumns = -1;
    relayout();
}

void WorkerBoardView::relayout()
{
    const int cols = columns();
    if (cols != m_shownColumns) {
        m_shownColumns = cols;
        // Rounds up so that a partly filled last row is counted: 8 workers in 3 columns give (8 +
        // 2) / 3 = 3 rows. The column count must be at least 1.
        setRowCount((int(m_faces.size()) + cols - 1) / cols);
    }
    relayoutRows();
}

// The grid branch must use the same ratio and width formula as tileRect(), plus the gap below the
// tiles. For a tile 100 wide the height is 100 with 3 columns and int(100 / 1.2) = 83 with 6.
int WorkerBoardView::rowHeightAt(int width) const
{
    if (m_grid) {
        const int cols = columns();
        const double ratio = cols == 6 ? 1.2 : 1.0;
        const int w = std::max(1, (width - (cols - 1) * GridGap) / cols);
        return int(w / ratio) + GridGap;
    }
    // Room for the status line is always included, even for workers without one, so that every
    // list row has the same height.
    const int texts = QFontMetrics(vx::projects::paint::font(13, true)).height() + 2
        + QFontMetrics(vx::projects::paint::font(13)).height() + 2
        + QFontMetrics(vx::projects::paint::font(11, false, true)).height();
    // The tallest of badge, text block and button decides the height. The 16 is the 8 pixels of
    // padding that paintCard() takes off at the top and again at the bottom.
    return std::max({ WorkerBadge, texts, WorkerButton }) + 16 + WorkerCardGap;
}

QRect WorkerBoardView::tileRect(const QRect &row, int column) const
{
    const int cols = columns();
    const double ratio = cols == 6 ? 1.2 : 1.0;
    // The gaps lie between the columns, so there is one fewer than there are tiles. The lower
    // bound of 1 keeps the rectangle from becoming empty or negative when the view is very narrow.
    const int w = std::max(1, (row.width() - (cols - 1) * GridGap) / cols);
    return QRect(row.left() + column * (w + GridGap), row.top(), w, int(w / ratio));
}

void WorkerBoardView::paintCard(QPainter &p, const Face &f, const QRect &card) const
{
    using namespace vx::projects::paint;
    p.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 1));
    p.setBrush(Qt::white);
    // A pen one pixel wide is centred on the outline, so moving in by half a pixel keeps the whole
    // border inside the card and sharp.
    p.drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    const QRect inner = card.adjusted(10, 8, -10, -8);
    const QSize bs = badgeSize(f.badge, WorkerBadge);
    paintBadge(p, QRect(QPoint(inner.left(), inner.top() + (inner.height() - bs.height()) / 2), bs), f.badge,
        QColor(0x1E, 0x88, 0xE5));
    // These button positions repeat the arithmetic of the areas callback and must change together
    // with it. The person icon at the left is the status button, the check icon at the right is
    // the report button.
    const int right = inner.right() + 1 - 2 * WorkerButton;
    for (int i = 0; i < 2; ++i) {
        const QRect button(right + i * WorkerButton, inner.top() + (inner.height() - WorkerButton) / 2,
            WorkerButton, WorkerButton);
        // Centres a 24 pixel icon in a 32 pixel button. The integer centre of 0 to 31 is 15, and
        // 15 - 11 = 4 leaves 4 pixels on either side.
        p.drawPixmap(button.center() - QPoint(11, 11), workerIcon(i == 0));
    }
    const int x = inner.left() + bs.width() + 8, width = right - 6 - x;
    const QFont bold = vx::projects::paint::font(13, true), normal = vx::projects::paint::font(13), italic = vx::projects::paint::font(11, false, true);
    // The height of the text block is worked out before drawing so that it can be centred
    // vertically. It has to count the same lines and 2 pixel gaps that are drawn below, including
    // the optional status line.
    int h = QFontMetrics(bold).height() + 2 + QFontMetrics(normal).height();
    if (!f.statusLine.isEmpty())
        h += 2 + QFontMetrics(italic).height();
    int y = inner.top() + (inner.height() - h) / 2;
    y += text(p, QRect(x, y, width, 0), f.name, bold, QColor(0x21, 0x21, 0x21), 1) + 2;
    y += text(p, QRect(x, y, width, 0), f.code, normal, QColor(0x21, 0x21, 0x21), 1) + 2;
    if (!f.statusLine.isEmpty())
        text(p, QRect(x, y, width, 0), f.statusLine, italic, QColor(0x38, 0x8E, 0x3C), 1);
}

void WorkerBoardView::paintTile(QPainter &p, const Face &f, const QRect &tile) const
{
    using namespace vx::projects::paint;
    p.setPen(QPen(f.colour, 2));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(tile).adjusted(1, 1, -1, -1), 8, 8);
    const QRect inner = tile.adjusted(6, 6, -6, -6);
    p.setPen(Qt::NoPen);
    p.setBrush(f.colour);
    // The status dot is 8 pixels wide and starts 7 before the last inner pixel, so it ends flush
    // with the padding. The 8 + 4 in the next step reserves its height plus a gap above the badge.
    p.drawEllipse(QRect(inner.right() - 7, inner.top(), 8, 8));
    int y = inner.top() + 8 + 4;
    const QSize bs = badgeSize(f.badge, TileBadge);
    paintBadge(p, QRect(QPoint(inner.center().x() - bs.width() / 2, y), bs), f.badge, f.colour);
    y += bs.height() + 4;
    const QFont nameFont = vx::projects::paint::font(12);
    y += text(p, QRect(inner.left(), y, inner.width(), 0), f.name, nameFont, QColor(0x21, 0x21, 0x21), 2,
             Qt::AlignHCenter)
        + 4;
    QColor tint = f.colour;
    // The same colour at an alpha of 40 out of 255 makes a pale background on which the text in
    // full colour stays readable.
    tint.setAlpha(40);
    const QFont small = vx::projects::paint::font(11);
    const int h = QFontMetrics(small).height() + 4;
    // The status pill follows the name, but its top is capped so that it ends at the inner bottom
    // edge. On a low tile with a two-line name it moves up over the name instead of leaving the
    // tile.
    pill(p, QRect(inner.left(), std::min(y, inner.bottom() + 1 - h), inner.width(), h), f.tileStatus, small,
        f.colour, tint, 4);
}

// The inverse of workerOf(): with 3 columns, worker 7 is in row 2, column 1. In the list the row
// is the worker, and the gap below the card is not part of the result.
QRect WorkerBoardView::workerRect(int worker) const
{
    const int cols = columns();
    const QRect row = rowRect(worker / cols);
    return m_grid ? tileRect(row, worker % cols) : row.adjusted(0, 0, 0, -WorkerCardGap);
}

// Grid tiles have no buttons, so the result there is an empty rectangle. In the list the worker
// index can serve directly as the row number.
QRect WorkerBoardView::buttonRect(int worker, const QString &button) const
{
    return m_grid ? QRect() : areaRect(worker, button);
}

// Maps a tap to an index into the list given to setWorkers(), or -1 if there is no such worker. In
// a grid with 3 columns, row 2 and "tile:1" give 2 * 3 + 1 = 7. An area without a colon counts as
// no worker in the grid, while the list ignores the area altogether.
int WorkerBoardView::workerOf(int row, const QString &area) const
{
    if (!m_grid)
        return row < m_faces.size() ? row : -1;
    const int colon = int(area.indexOf(QLatin1Char(':')));
    const int i = row * columns() + (colon < 0 ? 0 : area.mid(colon + 1).toInt());
    return colon >= 0 && i < m_faces.size() ? i : -1;
}

} // namespace vx::supervision


ProjectManagement::ProjectManagement(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ProjectManagement"));
    // Uses the signed-in user at once if one is already loaded, so the first title can show the
    // name. initialise() fetches the credentials again and also covers the case where there are
    // none yet.
    if (UserCredentials *c = UserCredentials::current())
        m_username = c->username();

    QBoxLayout *body = nullptr;
    m_header = vx::ui::addPageHeader(this, QString(), &body);
    auto *sync = new QPushButton(QStringLiteral("Đồng bộ"), m_header);
    sync->setObjectName(QStringLiteral("syncButton"));
    sync->setCursor(Qt::PointingHandCursor);
    sync->setStyleSheet(
        QStringLiteral("QPushButton { background: white; color: #1E88E5; border: none;"
                       " border-radius: 4px; padding: 4px 10px; font-size: 13px; }"));
    connect(sync, &QPushButton::clicked, this, [this] { detach(loadProjects()); });
    m_header->addWidget(sync);
    updateTitle();

    auto *inner = new QVBoxLayout;
    inner->setContentsMargins(16, 16, 16, 16);
    inner->setSpacing(10);
    body->addLayout(inner, 1);

    auto *row1 = new QHBoxLayout;
    row1->addWidget(vx::ui::plainLabel(QStringLiteral("✳️ Chọn lại hoặc  "), this));
    m_gridButton = new QPushButton(this);
    m_gridButton->setObjectName(QStringLiteral("gridToggle"));
    connect(m_gridButton, &QPushButton::clicked, this, [this] { setGrid(!m_grid); });
    row1->addWidget(m_gridButton);
    row1->addStretch();
    inner->addLayout(row1);

    auto *row2 = new QHBoxLayout;
    m_updateButton = new QPushButton(QStringLiteral("Cập nhật dự án"), this);
    m_updateButton->setObjectName(QStringLiteral("updateProjectButton"));
    m_updateButton->setStyleSheet(QStringLiteral("QPushButton:disabled { color: grey; }"));
    connect(m_updateButton, &QPushButton::clicked, this, &ProjectManagement::openProjectUpdate);
    m_topicButton = new QPushButton(QStringLiteral("Báo cáo theo chủ đề"), this);
    m_topicButton->setObjectName(QStringLiteral("topicReportButton"));
    connect(m_topicButton, &QPushButton::clicked, this, &ProjectManagement::openTopicReport);
    row2->addWidget(m_updateButton, 1);
    row2->addWidget(m_topicButton, 1);
    inner->addLayout(row2);

    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("projectContent"));
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(8);
    inner->addWidget(m_content, 1);

    // The first rebuild must come after both buttons and the content layout exist, because it sets
    // the grid button's text, the update button's state and the content.
    rebuild();
    // Loading starts from the event loop, once the constructor has returned, so a creator has time
    // to connect to initialised(). With this page as context the call is dropped if the page is
    // destroyed first.
    QTimer::singleShot(0, this, [this] { detach(initialise()); });
}

ProjectManagement::~ProjectManagement() = default;

// The order matters: loading the projects may select one, and only then is there a project whose
// staff can be loaded. If reading the user fails, the name found by the constructor stays and
// loading goes on.
QCoro::Task<> ProjectManagement::initialise()
{
    QPointer<ProjectManagement> self(this);
    UserCredentials *credentials = nullptr;
    try {
        credentials = co_await UserCredentials::instance();
    } catch (const std::exception &) {
        qCWarning(lcSupervision).noquote()
            << "Error reading the signed-in user: " + vx::describeError(std::current_exception());
    }
    if (!self)
        co_return;
    if (credentials) {
        m_username = credentials->username();
        // A later change of user updates both the title and the content. The connection ends when
        // either the credentials or this page is destroyed, so the captured pointers are not used
        // after that.
        connect(credentials, &UserCredentials::changed, this, [this, credentials] {
            m_username = credentials->username();
            updateTitle();
            rebuild();
        });
        updateTitle();
    }
    co_await checkAndLoadProjects();
    if (!self)
        co_return;
    if (m_selected)
        co_await loadStaffForProject(*m_selected);
    // Sent once at the end of the start sequence, also when no project could be selected or the
    // staff could not be loaded.
    if (self)
        Q_EMIT initialised();
}

void ProjectManagement::updateTitle()
{
    m_header->setTitle(QStringLiteral("Dự án của ") + m_username.toUpper());
}

// Does nothing when the state is unchanged, which saves a full rebuild. The content is rebuilt
// before the signal goes out, so a listener already sees the matching widgets.
void ProjectManagement::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    rebuild();
    Q_EMIT busyChanged(busy);
}

// Prefers the navigator this page belongs to and falls back to the root one. With neither, the
// message is dropped silently.
void ProjectManagement::snack(const QString &text, std::optional<QColor> background)
{
    vx::Navigator *nav = vx::Navigator::of(this);
    if (!nav)
        nav = vx::Navigator::root();
    if (!nav)
        return;
    if (background)
        nav->showSnackBar(text, *background);
    else
        nav->showSnackBar(text);
}

// Empty while the page is loading or no project is selected, since rebuild() creates the label for
// a selected project alone.
QString ProjectManagement::countsText() const
{
    return m_countsLabel ? m_countsLabel->text() : QString();
}

// The shape of the whole window decides, not that of this widget: wider than high gives 6 columns,
// anything else, including a square, gives 3. The tile ratio in the board view tests for exactly
// 6, so a different number here needs a change there too.
int ProjectManagement::gridColumns() const
{
    const QWidget *w = window();
    return w->width() > w->height() ? 6 : 3;
}

void ProjectManagement::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new window shape can change the column count, which changes the number of rows and not
    // just their height. There is no view while loading or when the project has no workers.
    if (m_workerView)
        m_workerView->relayout();
}

// ---------------------------------------------------------------- projects

QCoro::Task<> ProjectManagement::checkAndLoadProjects()
{
    std::optional<QString> last;
    try {
        last = vx::prefs::store().getString(QStringLiteral("lastProjectSync"));
    } catch (const std::exception &) {
        // A preference that cannot be read is treated like one that was never stored, and the
        // staleness check then decides between a full load and the cached list.
        last.reset();
    }
    if (projectDataIsStale(last, vx::Clock::current().microsecondsSinceEpoch()))
        co_await loadProjects();
    else
        co_await loadProjectsFromPrefs();
}

// Fills the project list from the stored reply without asking the server. A read error, a missing
// or empty reply and an unreadable one each end in a message, and the current project list stays
// as it was.
QCoro::Task<> ProjectManagement::loadProjectsFromPrefs()
{
    QString cached;
    try {
        cached
            = vx::prefs::store().getString(QStringLiteral("update_response4")).value_or(QString());
    } catch (const std::exception &) {
        qCInfo(lcSupervision).noquote()
            << "Error loading projects from prefs: " + vx::describeError(std::current_exception());
        snack(QStringLiteral("Lỗi khi tải dự án từ bộ nhớ"));
        co_return;
    }
    if (cached.isEmpty()) {
        snack(QStringLiteral("Không có dữ liệu dự án. Vui lòng đồng bộ."));
        co_return;
    }
    if (!processProjectData(cached)) {
        qCInfo(lcSupervision) << "Error loading projects from prefs: the cached list is unreadable";
        snack(QStringLiteral("Lỗi khi tải dự án từ bộ nhớ"));
    }
    co_return;
}

// Returns false only when the text cannot be read as a project list. An empty body counts as
// success but changes nothing. Staff are not loaded here, even if this selects the first project;
// that is left to the caller.
bool ProjectManagement::processProjectData(const QString &body)
{
    if (body.isEmpty()) {
        qCInfo(lcSupervision) << "Empty project data received";
        return true;
    }
    try {
        m_projects = projectNames(body.toUtf8());
    } catch (const std::exception &) {
        qCInfo(lcSupervision).noquote()
            << "Error processing project data: " + vx::describeError(std::current_exception());
        return false;
    }
    // A project chosen earlier stays chosen, even when the reply no longer has it.
    if (!m_selected && !m_projects.isEmpty())
        m_selected = m_projects.first();
    rebuild();
    return true;
}

void ProjectManagement::selectProject(const QString &project)
{
    // The selection must be set before the load starts, because loadStaffForProject() compares its
    // project with m_selected when it finishes and discards the result if they differ.
    m_selected = project;
    rebuild();
    detach(loadStaffForProject(project));
}

// A board view keeps the mode it was created with, so switching needs a rebuild that makes a new
// view. The workers already loaded are used again.
void ProjectManagement::setGrid(bool grid)
{
    m_grid = grid;
    rebuild();
}

// ---------------------------------------------------------------- workers

QCoro::Task<> ProjectManagement::loadStaffForProject(QString project)
{
    QPointer<ProjectManagement> self(this);
    // Results are gathered in locals and reach the members only after the checks at the end. A
    // failed or outdated load therefore leaves the shown workers untouched.
    QList<QVariantMap> loaded;
    bool failed = false;
    try {
        DBHelper &db = DBHelper::instance();
        const QList<QVariantMap> staff = co_await db.getStaffListByDepartment(project);
        const QList<QVariantMap> bios = co_await db.getAllStaffbio();
        QHash<QString, QVariantMap> byCode;
        for (const QVariantMap &bio : bios) {
            const QVariant code = bio.value(QStringLiteral("MaNV"));
            // Bios without a code cannot be matched and are skipped. If two share a code, the
            // later one replaces the earlier. Codes are compared as text, so a number in one table
            // can match a string in the other.
            if (!vx::data::value::isNull(code))
                byCode.insert(vx::data::value::textForm(code), bio);
        }
        const QHash<QString, QVariantMap> staffing = co_await newestStaffingByWorker(project);
        loaded.reserve(staff.size());
        for (const QVariantMap &row : staff) {
            const QString code = textOrEmpty(row.value(QStringLiteral("MaNV")));
            QVariantMap worker = row;
            const QString name = textOrEmpty(byCode.value(code).value(QStringLiteral("Ho_ten")));
            // The worker keeps all columns of its staff row and gains Ho_ten and vt_status, the
            // two keys that the board, the counts and the dialogs read.
            worker.insert(
                QStringLiteral("Ho_ten"), byCode.contains(code) && !name.isEmpty() ? name : NoName);
            const auto newest = staffing.constFind(code);
            // An invalid variant marks a worker without a staffing record. The readers test
            // isValid(), so an empty map here would be taken for a record with an empty status.
            worker.insert(QStringLiteral("vt_status"), newest != staffing.cend() ? QVariant(*newest) : QVariant());
            loaded.append(worker);
        }
    } catch (const std::exception &) {
        failed = true;
        qCInfo(lcSupervision).noquote()
            << "Error loading staff for project: " + vx::describeError(std::current_exception());
    }
    if (!self)
        co_return;
    if (failed) {
        snack(QStringLiteral("Không thể tải danh sách nhân viên"), Red);
        co_return;
    }
    // Of two overlapping loads, only the one for the project chosen now counts.
    if (m_selected != project)
        co_return;
    m_workers = loaded;
    rebuild();
    Q_EMIT workersChanged();
}

// Called by rebuild() each time it creates the counts label. Each call takes a new run number, and
// only the newest may write: if run 1 is still waiting when run 2 starts, run 1 finds m_countsRun
// at 2 and gives up.
QCoro::Task<> ProjectManagement::refreshCounts()
{
    QPointer<ProjectManagement> self(this);
    const quint64 run = ++m_countsRun;
    int active = 0;
    for (const QVariantMap &w : m_workers) {
        const QVariant s = w.value(QStringLiteral("vt_status"));
        // A worker without a record counts as working, in line with the AtWork text on its tile.
        // The count is taken before the first wait, so it belongs to the workers shown when this
        // run began.
        if (!s.isValid() || s.toMap().value(QStringLiteral("TrangThai")).toString() == AtWork)
            ++active;
    }
    int reports = 0;
    if (m_selected) {
        try {
            // The day comes from the app's clock in local time and is passed to the query, so the
            // database's own idea of today plays no part.
            const QString today
                = vx::data::DateTime::localMidnight(vx::Clock::current().now().toLocalTime().date())
                      .toIso();
            const QVariantList args { *m_selected, today };
            const QString sql = QStringLiteral(
                "SELECT COUNT(*) AS n FROM taskhistory WHERE BoPhan = ? AND DATE(Ngay) = DATE(?)");
            const auto rows = co_await DBHelper::instance().rawQuery(sql, args);
            reports = rows.isEmpty() ? 0 : rows.first().value(QStringLiteral("n")).toInt();
        } catch (const std::exception &) {
            qCInfo(lcSupervision).noquote() << "Error getting today's report count: "
                    + vx::describeError(std::current_exception());
            // A failed query shows as 0 reports, and the number of active workers is still
            // displayed.
            reports = 0;
        }
    }
    // The pointer test has to come first, since the other two conditions read members. The label
    // is missing when a later rebuild ended in the loading state or without a project.
    if (!self || run != m_countsRun || !m_countsLabel)
        co_return;
    m_activeCount = active;
    m_todayReports = reports;
    m_countsLabel->setText(
        QStringLiteral("Số CN đang làm: %1 / Số báo cáo hôm nay: %2").arg(active).arg(reports));
}

// ---------------------------------------------------------------- building

void ProjectManagement::rebuild()
{
    // Rebuilding can be started by a signal from one of the widgets being removed, such as a
    // choice in the project selector, so they are deleted later and not on the spot. Hiding and
    // unparenting takes them off the page at once.
    while (QLayoutItem *item = m_contentLayout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        // Deleting the layout item does not delete its widget, which is why the widget is handled
        // separately above.
        delete item;
    }
    // Both pointers refer to widgets that were just removed. Clearing them here is what lets
    // resizeEvent(), countsText() and refreshCounts() use a null test.
    m_countsLabel = nullptr;
    m_workerView = nullptr;
    m_gridButton->setText(
        // The grid sign is one the installed fonts draw (no font has U+168EF).
        m_grid ? QStringLiteral("Xếp dạng thường") : QStringLiteral("Xếp dạng ô ⊞"));
    m_updateButton->setEnabled(m_selected.has_value());

    if (m_busy) {
        auto *busy = new QWidget;
        busy->setObjectName(QStringLiteral("projectsLoading"));
        auto *l = new QVBoxLayout(busy);
        auto *bar = new QProgressBar(busy);
        // An equal minimum and maximum makes Qt show a moving bar without a percentage, as the
        // length of the load is unknown.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedHeight(6);
        l->addWidget(bar);
        auto *text = vx::ui::plainLabel(QStringLiteral("Đang tải dự án..."), busy);
        text->setAlignment(Qt::AlignCenter);
        text->setStyleSheet(QStringLiteral("color: grey; font-style: italic;"));
        l->addWidget(text);
        m_contentLayout->addWidget(busy);
        m_contentLayout->addStretch();
        return;
    }

    if (!m_projects.isEmpty()) {
        auto *combo = new QComboBox;
        combo->setObjectName(QStringLiteral("projectSelector"));
        combo->addItems(m_projects);
        const int index = m_selected ? int(m_projects.indexOf(*m_selected)) : -1;
        // A kept selection that the list no longer has shows as the hint.
        combo->setPlaceholderText(
            m_selected && index < 0 ? *m_selected : QStringLiteral("Chọn dự án"));
        combo->setCurrentIndex(index);
        // The activated signal comes from a user's choice and not from setCurrentIndex(), so
        // filling the box during a rebuild does not start another load.
        connect(combo, &QComboBox::activated, this, [this](int i) {
            if (i >= 0 && i < m_projects.size())
                selectProject(m_projects.at(i));
        });
        m_contentLayout->addWidget(combo);
    } else {
        // The panel does not end the build. If a project is still selected although the list is
        // empty, its counts and workers follow below.
        m_contentLayout->addWidget(buildEmptyPanel());
    }

    if (!m_selected) {
        m_contentLayout->addStretch();
        return;
    }
    auto *counts = vx::ui::plainLabel(QStringLiteral("Số CN đang làm: 0 / Số báo cáo hôm nay: 0"));
    counts->setObjectName(QStringLiteral("projectCounts"));
    counts->setAlignment(Qt::AlignRight);
    counts->setStyleSheet(QStringLiteral("font-size: 11px; font-style: italic;"));
    m_countsLabel = counts;
    m_contentLayout->addWidget(counts);
    m_contentLayout->addWidget(buildWorkers(), 1);
    // Started last because it needs the label created above, which shows zeros until the query
    // answers. refreshCounts() only sets the text and never rebuilds, so the two do not call each
    // other in a loop.
    detach(refreshCounts());
}

// The panel is returned without a parent, and the layout it is added to gives it one. Its retry
// button starts the same load as the sync button in the header.
QWidget *ProjectManagement::buildEmptyPanel()
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("noProjectsPanel"));
    auto *l = new QVBoxLayout(panel);
    l->setAlignment(Qt::AlignCenter);
    auto *icon = vx::ui::plainLabel(QStringLiteral("⚠"), panel);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("color: orange; font-size: 48px;"));
    l->addWidget(icon);
    auto *title = vx::ui::plainLabel(QStringLiteral("Không có dữ liệu dự án"), panel);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color: red; font-weight: bold; font-size: 16px;"));
    l->addWidget(title);
    for (const QString &line : { QStringLiteral("⚠️ Vui lòng đăng xuất, đăng nhập lại và nhấn "
                                                "nút \"Đồng bộ\" để lấy dữ liệu."),
             QStringLiteral("⚠️ Nếu đã đăng nhập mà khi đồng bộ hiện dòng màu đỏ ở dưới thì "
                            "phải:"),
             QStringLiteral("⚠️ quay lại trang cá nhân (nút đỏ) bấm Cập nhật ở trên rồi quay lại "
                            "⚠️") }) {
        auto *help = vx::ui::plainLabel(line, panel);
        help->setObjectName(QStringLiteral("noProjectsHelp"));
        help->setAlignment(Qt::AlignCenter);
        help->setWordWrap(true);
        l->addWidget(help);
    }
    auto *retry = new QPushButton(QStringLiteral("Thử đồng bộ ngay"), panel);
    retry->setObjectName(QStringLiteral("retrySyncButton"));
    retry->setStyleSheet(
        QStringLiteral("QPushButton { background: #4CAF50; color: white; border: none;"
                       " border-radius: 4px; padding: 8px 16px; }"));
    connect(retry, &QPushButton::clicked, this, [this] { detach(loadProjects()); });
    l->addWidget(retry, 0, Qt::AlignCenter);
    return panel;
}

QWidget *ProjectManagement::buildWorkers()
{
    if (m_workers.isEmpty()) {
        auto *none = vx::ui::plainLabel(QStringLiteral("Không có nhân viên trong dự án này"));
        none->setObjectName(QStringLiteral("noWorkers"));
        none->setAlignment(Qt::AlignCenter);
        none->setStyleSheet(QStringLiteral("color: grey; font-style: italic;"));
        return none;
    }
    // The view asks for the column count through the callback each time it needs it, so it follows
    // the window without a rebuild.
    auto *view = new WorkerBoardView(m_grid, [this] { return gridColumns(); });
    view->setWorkers(m_workers);
    // The handler keeps its own copy of the list the view was filled with, so an index from
    // workerOf() still means the painted worker if m_workers has changed. QList shares its data,
    // which makes the copy cheap.
    const QList<QVariantMap> workers = m_workers;
    connect(view, &WorkerBoardView::tapped, this, [this, view, workers](int row, const QString &area) {
        const int i = view->workerOf(row, area);
        if (i < 0 || i >= workers.size())
            return;
        // A tile has one action, the quick status choice. In the list the two button areas have
        // their own dialogs, and a tap elsewhere on the card opens the details.
        if (view->isGrid())
            openQuickStatus(workers.at(i));
        else if (area == QStringLiteral("status"))
            openStaffStatus(workers.at(i));
        else if (area == QStringLiteral("report"))
            openTaskReport(workers.at(i));
        else
            openStaffDetail(workers.at(i));
    });
    m_workerView = view;
    return view;
}

// ---------------------------------------------------------------- dialogs

void ProjectManagement::openQuickStatus(const QVariantMap &worker)
{
    // The navigator is looked up before the dialog is created, so leaving early does not strand a
    // dialog that nobody would show or delete.
    vx::Navigator *nav = vx::Navigator::of(this);
    if (!nav)
        return;
    auto *dialog = new vx::ui::BarrierDialog;
    dialog->setObjectName(QStringLiteral("quickStatusDialog"));
    auto *l = new QVBoxLayout(dialog);
    auto *title = vx::ui::plainLabel(QStringLiteral("Chọn trạng thái cho ") + worker.value(QStringLiteral("Ho_ten")).toString(), dialog);
    title->setObjectName(QStringLiteral("quickStatusTitle"));
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px;"));
    l->addWidget(title);
    const QVariant staffing = worker.value(QStringLiteral("vt_status"));
    // A worker without a record is treated as AtWork, so the ticked option agrees with the text on
    // the tile.
    const QString current = staffing.isValid()
        ? textOrEmpty(staffing.toMap().value(QStringLiteral("TrangThai")))
        : AtWork;
    // Colours are matched to statuses by position, so statuses() must not have more than these
    // four entries. A new status needs a colour here as well.
    const QList<QColor> dots { QColor(0x4C, 0xAF, 0x50), QColor(0xF4, 0x43, 0x36),
        QColor(0xFF, 0x98, 0x00), QColor(0x9C, 0x27, 0xB0) };
    QPointer<vx::ui::BarrierDialog> guard(dialog);
    for (int i = 0; i < statuses().size(); ++i) {
        const QString status = statuses().at(i);
        auto *option = new ClickFrame(dialog);
        option->setObjectName(QStringLiteral("statusOption"));
        option->setProperty("status", status);
        auto *row = new QHBoxLayout(option);
        row->setContentsMargins(8, 6, 8, 6);
        auto *dot = vx::ui::plainLabel({}, option);
        dot->setFixedSize(12, 12);
        dot->setStyleSheet(
            QStringLiteral("background: %1; border-radius: 6px;").arg(dots[i].name()));
        row->addWidget(dot);
        auto *text = vx::ui::plainLabel(status, option);
        if (status == current)
            text->setStyleSheet(QStringLiteral("font-weight: bold;"));
        row->addWidget(text, 1);
        if (status == current) {
            auto *tick = vx::ui::plainLabel(QStringLiteral("✓"), option);
            tick->setStyleSheet(QStringLiteral("color: #4CAF50; font-weight: bold;"));
            row->addWidget(tick);
        }
        // The worker and status are captured by value because this runs long after
        // openQuickStatus() has returned. The dialog is closed first, and the change then goes on
        // without it.
        option->onClick = [this, guard, worker, status] {
            if (guard)
                guard->accept();
            detach(quickStatusChange(worker, status));
        };
        l->addWidget(option);
    }
    nav->showDialog(dialog);
}

// Both arguments are taken by value, since the coroutine outlives the call that started it. The
// server is written first and the local table only after it accepted the record, so a refused
// change leaves no local row.
QCoro::Task<> ProjectManagement::quickStatusChange(QVariantMap worker, QString status)
{
    QPointer<ProjectManagement> self(this);
    const qint64 micros = vx::Clock::current().microsecondsSinceEpoch();
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(micros / 1000, Qt::LocalTime);
    vx::data::VTHistoryModel record;
    record.uid = vx::newUuid();
    // Milliseconds and the remaining microseconds are stored apart: 1700000000123456 gives
    // 1700000000123 for the time and 456 for the rest. The hour and minute come from the same
    // instant, so date and time cannot disagree around midnight.
    record.ngay = vx::data::DateTime { at, int(micros % 1000) };
    record.gio = hourMinute(at);
    record.nguoiDung = m_username.toLower();
    // The project is read before the first wait, so choosing another one while the request is
    // running does not alter the record.
    record.boPhan = m_selected.value_or(QString());
    record.viTri = textOrEmpty(worker.value(QStringLiteral("VT")));
    const QVariant code = worker.value(QStringLiteral("MaNV"));
    if (!vx::data::value::isNull(code))
        record.nhanVien = vx::data::value::textForm(code);
    record.trangThai = status;
    record.hoTro = QString();
    record.phuongAn = QStringLiteral("Cập nhật nhanh từ chế độ lưới");

    std::optional<QString> failure;
    try {
        const vx::RunningWrite running;
        const QByteArray path("/vthistory");
        nlohmann::ordered_json body = record.toMap().toJson();
        const auto response = co_await postJson(running, path, std::move(body));
        // Any status other than 200 is turned into an exception, which skips the local insert and
        // reaches the user as the failure text.
        if (response.status != 200)
            throwServerReturned(response);
        // The table is locked after the server has answered, so it is not held during the network
        // wait. The lock lasts until the end of the try block and covers the insert.
        const vx::data::TableLock lock = co_await vx::data::lockTable(QStringLiteral("vthistory"));
        co_await DBHelper::instance().insertVTHistory(record);
    } catch (const std::exception &) {
        failure = vx::describeError(std::current_exception());
    }
    if (!self)
        co_return;
    if (failure) {
        snack(QStringLiteral("Lỗi khi cập nhật: ") + *failure, Red);
        co_return;
    }
    // The list is read again so that the new record becomes the worker's status on the board. The
    // success message waits for that and needs a second test of the page.
    if (m_selected)
        co_await loadStaffForProject(*m_selected);
    if (self)
        snack(QStringLiteral("Đã cập nhật trạng thái thành công"), Green);
}

void ProjectManagement::openStaffDetail(const QVariantMap &worker)
{
    vx::Navigator *nav = vx::Navigator::of(this);
    if (!nav)
        return;
    auto *dialog = new StaffDetailDialog(worker, m_selected.value_or(QString()), m_username);
    nav->showDialog(dialog);
    // The dialog must be shown before this call, because awaitDetailDialog() looks up the route
    // the navigator made for it.
    detach(awaitDetailDialog(dialog));
}

QCoro::Task<> ProjectManagement::awaitDetailDialog(QPointer<QWidget> dialog)
{
    QPointer<ProjectManagement> self(this);
    QPointer<vx::Navigator> nav = vx::Navigator::of(this);
    if (!nav || !dialog)
        co_return;
    const vx::RouteHandle route = nav->routeOf(dialog);
    const QVariant result = co_await nav->result(route);
    // Reloads the staff only if the dialog was accepted. A close without a result gives an invalid
    // variant, which converts to 0 and differs from Accepted, which is 1.
    if (self && result.toInt() == QDialog::Accepted && m_selected)
        co_await loadStaffForProject(*m_selected);
}

void ProjectManagement::openStaffStatus(const QVariantMap &worker)
{
    vx::Navigator *nav = vx::Navigator::of(this);
    if (!nav)
        return;
    // A row without MaNV is passed as the empty code: the dialog then finds no records.
    nav->showDialog(new StaffStatusDialog(textOrEmpty(worker.value(QStringLiteral("MaNV"))),
        textOrEmpty(worker.value(QStringLiteral("VT"))), m_selected.value_or(QString()),
        m_username));
}

// The report is opened by VT and not by MaNV. Nothing waits for its result, so closing it does not
// reload the workers.
void ProjectManagement::openTaskReport(const QVariantMap &worker)
{
    vx::Navigator *nav = vx::Navigator::of(this);
    if (!nav)
        return;
    nav->showDialog(new TaskReportDialog(textOrEmpty(worker.value(QStringLiteral("VT"))),
        m_selected.value_or(QString()), m_username));
}

// Works without a selected project too, in which case the dialog receives an empty project name.
void ProjectManagement::openTopicReport()
{
    vx::Navigator *nav = vx::Navigator::of(this);
    if (!nav)
        return;
    nav->showDialog(new TopicReportDialog(m_selected.value_or(QString()), m_username));
}

void ProjectManagement::openProjectUpdate()
{
    vx::Navigator *nav = vx::Navigator::of(this);
    // The button is disabled without a project, and this test also covers direct calls, since the
    // selection is dereferenced below.
    if (!nav || !m_selected)
        return;
    auto *page = new ProjectUpdateScreen(*m_selected);
    nav->push(page);
    detach(awaitUpdatePage(page));
}

QCoro::Task<> ProjectManagement::awaitUpdatePage(QPointer<QWidget> page)
{
    QPointer<ProjectManagement> self(this);
    QPointer<vx::Navigator> nav = vx::Navigator::of(this);
    if (!nav || !page)
        co_return;
    // The result itself is ignored: however the page was left, the staff are loaded again, for the
    // project selected at that moment.
    co_await nav->result(nav->routeOf(page));
    if (self && m_selected)
        co_await loadStaffForProject(*m_selected);
}
