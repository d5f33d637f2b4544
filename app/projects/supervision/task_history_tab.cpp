/*
 * Reads one user's reports for one project from the local database and paints them as a list of
 * cards. The constructor starts the load, which turns the stack to the busy page, queries the
 * table and hands the rows to showRecords(); that step converts each row to ready display strings
 * and turns the stack to the list. The view keeps these strings and answers its base class through
 * callbacks for height, painting and text. Height, photo place and painting each work out the same
 * card layout, so a change to one spacing must reach all three.
 */
#include "projects/supervision/task_history_tab.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/errors.h"
#include "core/navigator.h"
#include "data/db_helper.h"
#include "data/sqlite.h"
#include "core/detach.h"
#include "ui/image_loader.h"
#include "ui/remote_image.h"
#include "projects/supervision/supervision_support.h"
#include "ui/page_header.h"
#include "session/user_credentials.h"
#include "ui/plain_label.h"

using vx::data::DBHelper;

namespace vx::supervision::task_history_detail {

QString textOf(const QVariantMap &row, const char *key)
{
    const QVariant v = row.value(QLatin1String(key));
    return vx::data::value::isNull(v) ? QString() : vx::data::value::textForm(v);
}

// The text "null" counts as absent here, just as an empty string does; showRecords() applies this
// to ChiTiet2 and HinhAnh.
bool shown(const QString &text)
{
    return !text.isEmpty() && text != QLatin1String("null");
}

// "dd/MM/yyyy HH:mm"; a date that cannot be read is shown as stored.
QString whenText(const QVariantMap &row)
{
    const QString ngay = textOf(row, "Ngay");
    const auto parsed = vx::data::value::parseIso(ngay);
    const QString day = parsed && parsed->isValid()
        ? parsed->at.date().toString(QStringLiteral("dd/MM/yyyy"))
        : ngay;
    // The space is added even when both parts are empty, so the result is never an empty string
    // and paintEntry() keeps a line for it.
    return day + QLatin1Char(' ') + textOf(row, "Gio");
}

} // namespace vx::supervision::task_history_detail

namespace vx::supervision {

namespace {

constexpr int HistoryPadX = 16, HistoryPadY = 12, HistoryGap = 8, HistoryLineGap = 4, HistoryPhotoMargin = 16;

QFont historyFont(int pixelSize, bool bold = false)
{
    return vx::projects::paint::font(pixelSize, bold);
}

constexpr int Unbounded = 10000;

} // namespace

TaskHistoryView::TaskHistoryView(QWidget *parent)
    : PaintedRowsView(parent)
    , m_photos(new PaintedPhotos(viewport()))
{
    setObjectName(QStringLiteral("historyList"));
    setViewportMargins(8, 8, 8, 8);
    rowTaps = false;
    rowHeight = [this](int row, int width) { return heightOf(row, width); };
    paintRow = [this](QPainter &p, int row, const QRect &rect, bool) { paintEntry(p, row, rect); };
    rowText = [this](int row) {
        const Entry &e = m_entries.at(row);
        return QStringList { e.result, e.detail, e.detail2, e.when, e.place, e.category }.join(QLatin1Char('\n'));
    };
}

void TaskHistoryView::setEntries(QList<Entry> entries)
{
    m_entries = std::move(entries);
    // The entries are stored before the row count is announced, because the base may ask for
    // heights and texts of the new rows at once.
    setRowCount(int(m_entries.size()));
}

TaskHistoryView::Photo TaskHistoryView::photoState(int row) const
{
    const QString &address = m_entries.at(row).picture;
    if (address.isEmpty())
        return Photo::None;
    switch (m_photos->state(address)) {
    case SupervisionPhoto::State::Loading:
        return Photo::Loading;
    case SupervisionPhoto::State::Loaded:
        return Photo::Loaded;
    case SupervisionPhoto::State::Failed:
        return Photo::Failed;
    case SupervisionPhoto::State::Empty:
        break;
    }
    return Photo::None;
}

// Adds up the row's height in the order paintEntry() draws it: the result mark beside the details,
// two lines for time and place, then category and photo if present. The gap below the card belongs
// to the row, so painting must take it off again.
int TaskHistoryView::heightOf(int row, int width) const
{
    const Entry &e = m_entries.at(row);
    const int inner = width - 2 * HistoryPadX;
    // The mark takes its own text width plus 8 pixels, and the details wrap in what is left. With
    // an inner width of 368 and a mark 20 wide, that leaves 340.
    const int resultWidth = QFontMetrics(historyFont(20)).horizontalAdvance(e.result) + 8;
    int details = 0;
    if (!e.detail.isEmpty())
        details += vx::projects::paint::textHeight(e.detail, historyFont(16, true), inner - resultWidth, Unbounded);
    if (!e.detail2.isEmpty())
        details += vx::projects::paint::textHeight(e.detail2, historyFont(14), inner - resultWidth, Unbounded);
    int h = std::max(QFontMetrics(historyFont(20)).height(), details);
    const int line = QFontMetrics(historyFont(13)).height();
    // Time and place are counted without a test because showRecords() never leaves them empty;
    // paintEntry() skips empty lines, so an entry made otherwise could come out shorter than its
    // row.
    h += 2 * (HistoryLineGap + line);
    if (!e.category.isEmpty())
        h += HistoryLineGap + line;
    // A photo adds 4 + 2 * 16 + 200 = 236 pixels: the line gap, a margin above and below, and the
    // photo itself.
    if (!e.picture.isEmpty())
        h += HistoryLineGap + 2 * HistoryPhotoMargin + PhotoHeight;
    return h + 2 * HistoryPadY + HistoryGap;
}

QRect TaskHistoryView::photoRect(int row) const
{
    const Entry &e = m_entries.at(row);
    if (e.picture.isEmpty())
        return {};
    const QRect card = rowRect(row).adjusted(0, 0, 0, -HistoryGap);
    // The photo is placed from the card's bottom edge up, so it needs no text measuring and
    // depends on heightOf() having reserved its space. QRect::bottom() is one less than the real
    // edge, hence the + 1. A card 400 wide gets a photo 400 - 2 * 32 = 336 wide.
    const int bottom = card.bottom() + 1 - HistoryPadY - HistoryPhotoMargin;
    return QRect(card.left() + HistoryPadX + HistoryPhotoMargin, bottom - PhotoHeight,
        card.width() - 2 * (HistoryPadX + HistoryPhotoMargin), PhotoHeight);
}

void TaskHistoryView::paintEntry(QPainter &p, int row, const QRect &rect)
{
    using namespace vx::projects::paint;
    const Entry &e = m_entries.at(row);
    const QRect card = rect.adjusted(0, 0, 0, -HistoryGap);
    p.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    const QRect inner = card.adjusted(HistoryPadX, HistoryPadY, -HistoryPadX, -HistoryPadY);
    const QColor ink(0x21, 0x21, 0x21);
    const QFont resultFont = historyFont(20);
    const int resultWidth = QFontMetrics(resultFont).horizontalAdvance(e.result) + 8;
    text(p, QRect(inner.left(), inner.top(), resultWidth, 0), e.result, resultFont, ink, 1);
    // Here `details` runs as a y position, while in heightOf() it is a height counted from 0; the
    // column rectangle starts at y 0 so that translating it by `details` lands on the right spot.
    int details = inner.top();
    const QRect column(inner.left() + resultWidth, 0, inner.width() - resultWidth, 0);
    if (!e.detail.isEmpty())
        details += text(p, column.translated(0, details), e.detail, historyFont(16, true), ink, Unbounded);
    if (!e.detail2.isEmpty())
        details += text(p, column.translated(0, details), e.detail2, historyFont(14), ink, Unbounded);
    int y = std::max(inner.top() + QFontMetrics(resultFont).height(), details);
    const QFont lineFont = historyFont(13);
    for (const QString &line : { e.when, e.place, e.category }) {
        if (line.isEmpty())
            continue;
        y += HistoryLineGap;
        y += text(p, QRect(inner.left(), y, inner.width(), 0), line, lineFont, ink, 1);
    }
    if (!e.picture.isEmpty())
        m_photos->paint(p, e.picture, QRectF(photoRect(row)), 8, QString());
}

} // namespace vx::supervision

namespace thd = vx::supervision::task_history_detail;

TaskHistoryTab::TaskHistoryTab(QString boPhan, QWidget *parent)
    : QWidget(parent)
    , m_boPhan(std::move(boPhan))
{
    setObjectName(QStringLiteral("TaskHistoryTab"));
    QBoxLayout *body = nullptr;
    vx::ui::addPageHeader(this, QStringLiteral("Lịch sử báo cáo"), &body);
    auto *host = new QWidget(this);
    m_stack = new QStackedLayout(host);
    auto *busy = new QWidget(host);
    auto *bl = new QVBoxLayout(busy);
    auto *bar = new QProgressBar(busy);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(160, 6);
    bl->addStretch();
    bl->addWidget(bar, 0, Qt::AlignCenter);
    bl->addStretch();
    m_stack->addWidget(busy);
    m_view = new vx::supervision::TaskHistoryView(host);
    m_stack->addWidget(m_view);
    body->addWidget(host, 1);
    // Started last, because the load touches m_stack at once and m_view when it ends.
    vx::detach(loadTaskHistory());
}

QCoro::Task<> TaskHistoryTab::loadTaskHistory()
{
    QPointer<TaskHistoryTab> self(this);
    m_isLoading = true;
    // Page 0 is the busy bar and page 1 the list, in the order the constructor added them.
    m_stack->setCurrentIndex(0);
    const UserCredentials *credentials = UserCredentials::current();
    // The name is put in lower case, and quickSubmitTask() stores it that way too. Without
    // credentials the name is empty, and the filter runs with that.
    const QString user = credentials ? credentials->username().toLower() : QString();
    DBHelper &db = DBHelper::instance();
    bool failed = false;
    try {
        const QString table = QStringLiteral("taskhistory");
        const auto all = co_await db.query(table);
        qCInfo(lcSupervision).noquote()
            << QStringLiteral("Total records in taskhistory: %1").arg(all.size());
        if (!all.isEmpty())
            qCDebug(lcSupervisionDump) << "Sample record: " << all.first();
        qCInfo(lcSupervision).noquote() << "Querying for BoPhan: " + m_boPhan + ", User: " + user;
        const QString where = QStringLiteral("BoPhan = ? AND NguoiDung = ?");
        const QVariantList args { m_boPhan, user };
        const auto rows = co_await db.query(table, where, args);
        qCInfo(lcSupervision).noquote()
            << QStringLiteral("Found %1 records after filtering").arg(rows.size());
        // The tab can be destroyed while the query is waited for, and m_records would then no
        // longer exist.
        if (!self)
            co_return;
        m_records = rows;
    } catch (const std::exception &) {
        failed = true;
        qCInfo(lcSupervision).noquote()
            << "Error loading task history: " + vx::describeError(std::current_exception());
    }
    if (failed) {
        if (vx::sqlite::Database *open = db.openConnection())
            qCInfo(lcSupervision).noquote() << "Database path: " + open->path();
        else
            qCInfo(lcSupervision) << "Could not get database path: the database is not open";
        if (self)
            if (vx::Navigator *nav = vx::Navigator::of(this))
                nav->showSnackBar(
                    QStringLiteral("Không thể tải lịch sử báo cáo"), vx::supervision::Red);
    }
    if (!self)
        co_return;
    // After a failure the flow still comes here: the busy page gives way to the list with the
    // records held so far, and loaded() tells that loading ended, not that it succeeded.
    m_isLoading = false;
    showRecords();
    Q_EMIT loaded();
}

void TaskHistoryTab::showRecords()
{
    QList<vx::supervision::TaskHistoryView::Entry> entries;
    entries.reserve(m_records.size());
    for (const QVariantMap &row : std::as_const(m_records)) {
        vx::supervision::TaskHistoryView::Entry e;
        e.result = thd::textOf(row, "KetQua");
        e.detail = thd::textOf(row, "ChiTiet");
        const QString chiTiet2 = thd::textOf(row, "ChiTiet2");
        if (thd::shown(chiTiet2))
            e.detail2 = chiTiet2;
        e.when = thd::whenText(row);
        e.place = QStringLiteral("Vị trí: ") + thd::textOf(row, "ViTri");
        const QString phanLoai = thd::textOf(row, "PhanLoai");
        if (!phanLoai.isEmpty())
            e.category = QStringLiteral("Phân loại: ") + phanLoai;
        const QString picture = thd::textOf(row, "HinhAnh");
        if (thd::shown(picture))
            e.picture = picture;
        entries.append(std::move(e));
    }
    m_view->setEntries(std::move(entries));
    m_stack->setCurrentIndex(1);
}
