/*
 * Shows the machine reports of a date range in two tabs: a table with photos, whose rows open a
 * details dialog, and a summary table. loadAllData starts both requests; each fills its own tab,
 * and the rings give way to the tables once both have ended, even after a failure. The model holds
 * ready-made texts in the order of m_reports, so a row number means the same report in both, which
 * the dialog relies on. The page may be closed during a request, so the coroutines hold a QPointer
 * to it and check that before touching members again.
 */
#include "projects/planning/projectmachine.h"

#include <algorithm>

#include <QAbstractTableModel>
#include <QBoxLayout>
#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QHash>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QHeaderView>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <array>
#include <vector>

#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "ui/barrier_dialog.h"
#include "ui/busy_ring.h"
#include "ui/date_range_picker.h"
#include "ui/image_loader.h"
#include "ui/page_header.h"
#include "ui/plain_label.h"

Q_LOGGING_CATEGORY(lcMachines, "vx.planning.machines")

namespace vx::machines {

// The report table's photo cells: a 100 × 100 crop of the report photo under
// a dark layer with a magnifier, painted; each photo is fetched once its cell
// is first painted and kept as its crop.
class MachineThumbnails final : public QStyledItemDelegate {
public:
    using State = vx::ui::NetworkImage::State;
    static constexpr int Side = 100, Inset = 4;

    explicit MachineThumbnails(QAbstractItemView *table)
        : QStyledItemDelegate(table)
        , m_table(table)
    {
    }

    // An address no paint has asked for yet is Empty, not Loading; so is an empty address, which
    // is never requested.
    State state(const QString &address) const
    {
        const auto it = m_entries.constFind(address);
        return it == m_entries.constEnd() ? State::Empty : it->state;
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index.data(Qt::UserRole).toString().isEmpty())
            return QStyledItemDelegate::sizeHint(option, index);
        // 100 + 2 × 4 = 108 px, below the 120 px row floor, which is why fitRows can leave the
        // photo column out.
        return { Side + 2 * Inset, Side + 2 * Inset };
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(p, option, index);
        const QString address = index.data(Qt::UserRole).toString();
        if (address.isEmpty())
            return;
        // Painted means seen: the photo is fetched now, not before.
        const_cast<MachineThumbnails *>(this)->request(address);
        // The reference is taken after request() because an insert may move the hash's entries.
        // Nothing suspends while paint runs, so it stays valid to the end.
        const Entry &e = m_entries[address];
        // Centres the box. In a cell 108 px wide starting at 0, center() is 53, so the box starts
        // at 53 - 50 + 1 = 4 and leaves 4 px on both sides.
        const QRect box(option.rect.center().x() - Side / 2 + 1, option.rect.center().y() - Side / 2 + 1, Side, Side);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        if (e.state == State::Loaded) {
            // The stored image is already cropped to the box, so no scaling happens while
            // scrolling. The layer over it has an alpha of 51 out of 255, a fifth.
            p->drawImage(box.topLeft(), e.image);
            p->fillRect(box, QColor(0, 0, 0, 51));
            QFont f = option.font;
            f.setPixelSize(24);
            p->setFont(f);
            p->setPen(Qt::white);
            p->drawText(box, Qt::AlignCenter, QStringLiteral("\U0001F50D"));
        } else if (e.state == State::Failed) {
            p->fillRect(box, QColor(0xEE, 0xEE, 0xEE));
            p->setPen(QColor(0x9E, 0x9E, 0x9E));
            p->drawText(box, Qt::AlignCenter, QStringLiteral("\u26D4"));
        } else {
            p->setPen(QPen(QColor(0x9E, 0x9E, 0x9E), 2.5, Qt::SolidLine, Qt::RoundCap));
            // Angles are in sixteenths of a degree: from twelve o'clock, three quarters of a
            // circle clockwise. The ring stands still, so waiting cells cause no repaints.
            p->drawArc(QRectF(box.center().x() - 12, box.center().y() - 12, 24, 24), 90 * 16, -270 * 16);
        }
        p->restore();
    }

private:
    // A fresh entry is Loading, so inserting one already marks its address as being fetched.
    struct Entry {
        State state = State::Loading;
        QImage image = {};
    };

    // Fetches an address once, however many rows share it. The entry goes in before the fetch
    // starts, so repaints during the download find it and return. Failed entries stay as well, so
    // a later paint does not ask again.
    void request(const QString &address)
    {
        if (m_entries.contains(address))
            return;
        m_entries.insert(address, Entry {});
        vx::detach(fetch(address));
    }

    // The address is taken by value because the coroutine outlives the call that passed it. The
    // delegate is a child of the table, so a living table also vouches for m_entries.
    QCoro::Task<> fetch(QString address)
    {
        QPointer<QAbstractItemView> table(m_table);
        QImage crop;
        try {
            const QImage image = co_await vx::ui::ImageLoader::load(address);
            if (!table)
                co_return;
            // Scales until the shorter side fills the box, then cuts the middle out of the longer
            // one: 400 × 200 becomes 200 × 100, and the copy starts at x = (200 - 100) / 2 = 50.
            const QImage scaled
                = image.scaled(Side, Side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            crop = scaled.copy((scaled.width() - Side) / 2, (scaled.height() - Side) / 2, Side, Side);
        } catch (...) {
            // An exception ends here as a null crop, which is stored as Failed below. An image
            // that came back null takes the same route, since scaling and copying it give null
            // again.
            crop = {};
        }
        if (!table)
            co_return;
        m_entries[address] = Entry { crop.isNull() ? State::Failed : State::Loaded, crop };
        // The whole viewport is repainted because several visible rows may show this address.
        table->viewport()->update();
    }

    QAbstractItemView *m_table;
    // Mutable because paint() is const and looks entries up with operator[].
    mutable QHash<QString, Entry> m_entries;
};

// The report rows as the table shows them, texts worked out once per load.
class MachineReportModel final : public QAbstractTableModel {
public:
    // These positions are shared by the headings below, the cells filled in buildMachineReportsTab
    // and the widths in applyColumnWidths; moving a column means changing all of them together.
    static constexpr int Columns = 9, MarkColumn = 5, PhotoColumn = 7;

    // The photo address is kept apart from the cell texts: the photo cell's own text is either
    // empty or a short note that there is none.
    struct Row {
        std::array<QString, Columns> cells;
        QBrush background;
        QString photo;
    };

    using QAbstractTableModel::QAbstractTableModel;

    // Replaces all rows in one reset. Row heights are not worked out here; the caller runs fitRows
    // afterwards.
    void setRows(std::vector<Row> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    // Unchecked: r must lie between 0 and rowCount() - 1.
    const Row &row(int r) const { return m_rows[size_t(r)]; }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // A table's cells have no children, so a valid parent has no rows.
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : Columns;
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0
            || section >= Columns)
            return {};
        static const char *const headings[Columns] = { "Ngày", "Giờ", "Bộ phận", "Vị trí",
            "Yêu cầu", "Kết quả", "Giải pháp", "Hình ảnh", "Người dùng" };
        return QString::fromUtf8(headings[section]);
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        const Row &r = m_rows[size_t(index.row())];
        const int c = index.column();
        switch (role) {
        case Qt::DisplayRole:
            return r.cells[size_t(c)];
        case Qt::BackgroundRole:
            return r.background;
        case Qt::TextAlignmentRole:
            return int(c == MarkColumn ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
        case Qt::FontRole:
            if (c == MarkColumn)
                return markFont();
            return {};
        case Qt::ForegroundRole:
            if (c == PhotoColumn && r.photo.isEmpty())
                return QBrush(QColor(0x75, 0x75, 0x75));
            return {};
        case Qt::UserRole:
            // MachineThumbnails reads this role: an address makes it draw a photo, while an empty
            // answer leaves the cell to the default text painting.
            if (c == PhotoColumn && !r.photo.isEmpty())
                return r.photo;
            return {};
        default:
            return {};
        }
    }

    // Shared with fitRows, which must measure the marks in the font they are drawn in. Only size
    // and weight are set; the rest is resolved from the view's font.
    static QFont markFont()
    {
        QFont f;
        f.setPixelSize(22);
        f.setBold(true);
        return f;
    }

private:
    std::vector<Row> m_rows;
};

// The report table: rows 120 to 200 px high, fitted to their wrapped texts.
// A cell whose text fits on one line stays far below the 120 px floor, so
// only the others are measured, each once per column, text and width.
class MachineReportView final : public QTableView {
public:
    static constexpr int MinRow = 120, MaxRow = 200;

    using QTableView::QTableView;

    // Sets each row to its tallest cell's hint, held between MinRow and MaxRow. The column widths
    // must be final before the call, since wrapping depends on them; applyColumnWidths therefore
    // calls this last.
    void fitRows(const MachineReportModel &rows)
    {
        // The style sheet sets the font size, and it has to be applied before font() is read for
        // measuring.
        ensurePolished();
        std::array<int, MachineReportModel::Columns> widths {};
        for (int c = 0; c < MachineReportModel::Columns; ++c)
            widths[size_t(c)] = columnWidth(c);
        // Cached hints hold for one set of widths and one font. A reload at the same size reuses
        // them; a resize that changes any width clears every column.
        if (widths != m_widths || font() != m_font) {
            m_widths = widths;
            m_font = font();
            for (QHash<QString, int> &column : m_fitted)
                column.clear();
        }
        // Rows at the floor height then usually need no call of their own below.
        verticalHeader()->setDefaultSectionSize(MinRow);
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        const QFontMetrics text(font());
        const QFontMetrics mark(MachineReportModel::markFont().resolve(font()));
        for (int r = 0; r < rows.rowCount(); ++r) {
            const MachineReportModel::Row &row = rows.row(r);
            // Empty and one-line cells count as 0, so a row made of them ends up at the 120 px
            // floor.
            int hint = 0;
            for (int c = 0; c < MachineReportModel::Columns; ++c) {
                // The photo cell holds a thumbnail or one short line.
                if (c == MachineReportModel::PhotoColumn)
                    continue;
                const QString &s = row.cells[size_t(c)];
                if (s.isEmpty())
                    continue;
                QHash<QString, int> &fitted = m_fitted[size_t(c)];
                // Texts that recur, such as a department name, are laid out once and looked up for
                // the other rows.
                auto it = fitted.constFind(s);
                if (it == fitted.constEnd()) {
                    const QFontMetrics &fm = c == MachineReportModel::MarkColumn ? mark : text;
                    // In a 70 px column a 40 px text counts as one line, since 40 + 24 = 64; a 50
                    // px text makes 74 and is measured. A line break always means measuring.
                    const bool oneLine = !s.contains(QLatin1Char('\n'))
                        && fm.horizontalAdvance(s) + OneLineSlack <= m_widths[size_t(c)];
                    it = fitted.insert(s, oneLine ? 0 : measured(option, rows.index(r, c)));
                }
                hint = std::max(hint, *it);
            }
            // A hint of 0 gives 120, 150 stays 150, and 260 is cut to 200; the details dialog
            // shows the full text.
            const int height = std::clamp(hint, MinRow, MaxRow);
            // Setting a height makes the header update its layout, so unchanged rows are left
            // alone.
            if (rowHeight(r) != height)
                setRowHeight(r, height);
        }
    }

private:
    // Text margins and the grid line, with room to spare.
    static constexpr int OneLineSlack = 24;

    // What the cell's delegate asks for at its column's width.
    int measured(QStyleOptionViewItem option, const QModelIndex &index) const
    {
        // The grid line takes one pixel from the cell: a 250 px column wraps its text at 249 px,
        // and the pixel is added back to the height.
        const int grid = showGrid() ? 1 : 0;
        option.rect = QRect(0, 0, m_widths[size_t(index.column())] - grid, MinRow);
        return itemDelegateForIndex(index)->sizeHint(option, index).height() + grid;
    }

    std::array<int, MachineReportModel::Columns> m_widths {};
    QFont m_font;
    // One map per column, from text to hint, because the same text wraps differently at another
    // width. A stored 0 means the text fits on one line.
    std::array<QHash<QString, int>, MachineReportModel::Columns> m_fitted;
};

} // namespace vx::machines

namespace {

// A missing key and a null value both give an empty text, so callers only need to test for
// emptiness.
QString machineText(const QVariantMap &row, const char *key)
{
    const QVariant v = row.value(QLatin1String(key));
    return v.isNull() ? QString() : v.toString();
}

// Tries a date and time with milliseconds, then without, then the first ten characters as a plain
// date. "2024-03-05T07:30:00.000" becomes "05/03/2024"; a text that fits none, such as "n/a", is
// shown as it came. The day is read in the text's own time spec, without conversion to local time.
QString machineDayText(const QVariant &ngay)
{
    const QString text = ngay.toString();
    QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!at.isValid())
        at = QDateTime::fromString(text, Qt::ISODate);
    QDate day = at.isValid() ? at.date() : QDate::fromString(text.left(10), Qt::ISODate);
    return day.isValid() ? day.toString(QStringLiteral("dd/MM/yyyy")) : text;
}

QWidget *machineCentredRing(QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *l = new QVBoxLayout(page);
    auto *ring = new vx::ui::BusyRing(40, page);
    ring->setObjectName(QStringLiteral("loadingRing"));
    l->addStretch();
    l->addWidget(ring, 0, Qt::AlignCenter);
    l->addStretch();
    return page;
}

void styleMachineTable(QTableView *t)
{
    t->verticalHeader()->hide();
    t->setSelectionMode(QAbstractItemView::NoSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setFocusPolicy(Qt::NoFocus);
    t->setWordWrap(true);
    // Scrolling by pixel matters with rows up to 200 px high: by item, each step would jump a
    // whole report.
    t->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    t->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    t->horizontalHeader()->setStyleSheet(QStringLiteral(
        "QHeaderView::section { background: #E0E0E0; font-weight: bold; padding: 6px;"
        " border: none; border-right: 1px solid #BDBDBD; }"));
    // This font size is what fitRows measures with. The selector also matches QTableWidget, which
    // derives from QTableView, so both tables look alike.
    t->setStyleSheet(QStringLiteral("QTableView { gridline-color: #E0E0E0; font-size: 14px; }"));
}

QTableWidget *machineTable(const QStringList &headings, QWidget *parent)
{
    auto *t = new QTableWidget(0, int(headings.size()), parent);
    t->setHorizontalHeaderLabels(headings);
    styleMachineTable(t);
    return t;
}

} // namespace

ProjectMachine::ProjectMachine(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ProjectMachine"));
    // The first range is the last 30 days up to now; later ranges come from the picker.
    const QDateTime now = vx::Clock::current().now();
    m_start = now.addDays(-30);
    m_end = now;

    QBoxLayout *body = nullptr;
    vx::ui::PageHeader *header
        = vx::ui::addPageHeader(this, QStringLiteral("Quản lý máy móc"), &body);
    m_rangeButton = new QPushButton(this);
    m_rangeButton->setObjectName(QStringLiteral("rangeButton"));
    m_rangeButton->setFlat(true);
    m_rangeButton->setCursor(Qt::PointingHandCursor);
    m_rangeButton->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; font-weight: bold; font-size: 14px; border: none;"
        " padding: 4px 8px; background: transparent; }"));
    header->addWidget(m_rangeButton);
    connect(m_rangeButton, &QPushButton::clicked, this, [this] { vx::detach(selectDateRange()); });

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("machineTabs"));
    m_reportStack = new QStackedWidget(m_tabs);
    m_summaryStack = new QStackedWidget(m_tabs);
    // The rings go in first and the tables further down, which makes page 0 the ring and page 1
    // the table, as setLoading expects.
    m_reportStack->addWidget(machineCentredRing(m_reportStack));
    m_summaryStack->addWidget(machineCentredRing(m_summaryStack));
    m_reportModel = new vx::machines::MachineReportModel(this);
    m_reportTable = new vx::machines::MachineReportView(m_reportStack);
    m_reportTable->setModel(m_reportModel);
    styleMachineTable(m_reportTable);
    m_reportTable->setObjectName(QStringLiteral("reportTable"));
    // A view does not take ownership of a column delegate, so the table is also passed as its
    // parent.
    m_thumbnails = new vx::machines::MachineThumbnails(m_reportTable);
    m_reportTable->setItemDelegateForColumn(7, m_thumbnails);
    m_summaryTable = machineTable(
        { QStringLiteral("Bộ phận"), QStringLiteral("Tổng số báo cáo"), QStringLiteral("Số vấn đề"),
            QStringLiteral("Vấn đề chưa giải quyết"), QStringLiteral("Tỷ lệ giải quyết") },
        m_summaryStack);
    m_summaryTable->setObjectName(QStringLiteral("summaryTable"));
    m_reportStack->addWidget(m_reportTable);
    m_summaryStack->addWidget(m_summaryTable);
    m_tabs->addTab(m_reportStack, QStringLiteral("Theo dõi máy"));
    m_tabs->addTab(m_summaryStack, QStringLiteral("Tổng hợp"));
    body->addWidget(m_tabs, 1);
    // The view shows the model directly, with no sorting or filtering between, so the clicked row
    // is also the position in m_reports.
    connect(m_reportTable, &QTableView::clicked, this,
        [this](const QModelIndex &index) { showDetailsDialog(index.row()); });

    m_refresh = new QToolButton(this);
    m_refresh->setObjectName(QStringLiteral("refreshButton"));
    m_refresh->setText(QStringLiteral("\u27F3"));
    m_refresh->setToolTip(QStringLiteral("Làm mới dữ liệu"));
    m_refresh->setFixedSize(56, 56);
    m_refresh->setCursor(Qt::PointingHandCursor);
    m_refresh->setStyleSheet(QStringLiteral(
        "QToolButton { background: #1E88E5; color: white; border-radius: 28px; font-size: 26px;"
        " font-weight: bold; }"));
    auto *shadow = new QGraphicsDropShadowEffect(m_refresh);
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 3);
    m_refresh->setGraphicsEffect(shadow);
    connect(m_refresh, &QToolButton::clicked, this, [this] { vx::detach(loadAllData()); });

    m_rangeButton->setText(QStringLiteral("\U0001F4C5 ") + rangeText());
    setLoading(true);
    // Started last: a coroutine runs at once up to its first suspension, and this one uses the
    // stacks created above.
    vx::detach(loadAllData());
}

// Empty covers three cases: a row out of range, a report without a photo, and a photo whose cell
// has not been painted yet.
vx::ui::NetworkImage::State ProjectMachine::thumbnailState(int row) const
{
    if (row < 0 || row >= m_reportModel->rowCount())
        return vx::ui::NetworkImage::State::Empty;
    return m_thumbnails->state(m_reportModel->row(row).photo);
}

QTableView *ProjectMachine::reportTable() const
{
    return m_reportTable;
}

QString ProjectMachine::rangeText() const
{
    return m_start.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" - ")
        + m_end.toString(QStringLiteral("dd/MM/yyyy"));
}

void ProjectMachine::setLoading(bool loading)
{
    m_loading = loading;
    m_reportStack->setCurrentIndex(loading ? 0 : 1);
    m_summaryStack->setCurrentIndex(loading ? 0 : 1);
}

// Reads the range once at the start, so both requests cover the same days even if another range is
// picked while they run.
QCoro::Task<> ProjectMachine::loadAllData()
{
    QPointer<ProjectMachine> self(this);
    setLoading(true);
    const QDate start = m_start.date();
    const QDate end = m_end.date();
    // Both start before either is awaited.
    QCoro::Task<> reports = loadMachineReports(start, end);
    QCoro::Task<> summary = loadSummaryStats(start, end);
    // Both loaders catch their own exceptions, so neither await throws and the rings are taken
    // down after a failed request too.
    co_await std::move(reports);
    co_await std::move(summary);
    if (!self)
        co_return;
    setLoading(false);
}

QCoro::Task<> ProjectMachine::loadMachineReports(QDate start, QDate end)
{
    QPointer<ProjectMachine> self(this);
    try {
        // The qualified name calls the request function of vx::machines, not this method, which
        // has the same name.
        QList<QVariantMap> rows = co_await vx::machines::loadMachineReports(start, end);
        if (!self)
            co_return;
        // No suspension lies between storing the rows and rebuilding the table, so a click cannot
        // meet a table that disagrees with m_reports. When the request throws, neither step runs
        // and the previous rows stay.
        m_reports = std::move(rows);
        buildMachineReportsTab();
    } catch (...) {
        qCWarning(lcMachines).noquote() << QString(QStringLiteral("Error loading machine reports: ")
            + vx::describeError(std::current_exception()));
    }
}

// Works like loadMachineReports but on its own data, so a failure here leaves the reports tab as
// it is, and the other way round.
QCoro::Task<> ProjectMachine::loadSummaryStats(QDate start, QDate end)
{
    QPointer<ProjectMachine> self(this);
    try {
        QList<vx::machines::MachineSummaryRow> rows
            = co_await vx::machines::loadMachineSummary(start, end);
        if (!self)
            co_return;
        m_summary = std::move(rows);
        buildSummaryTab();
    } catch (...) {
        qCWarning(lcMachines).noquote() << QString(QStringLiteral("Error loading summary stats: ")
            + vx::describeError(std::current_exception()));
    }
}

QCoro::Task<> ProjectMachine::selectDateRange()
{
    QPointer<ProjectMachine> self(this);
    // The picker offers days from the start of 2020 to 365 days from now.
    const QDate first(2020, 1, 1);
    const QDate last = vx::Clock::current().now().addDays(365).date();
    const std::optional<vx::ui::DateRange> initial
        = vx::ui::DateRange(m_start.date(), m_end.date());
    std::optional<vx::ui::DateRange> picked
        = co_await vx::ui::DateRangePickerDialog::pick(this, first, last, initial);
    // Cancelling gives no range; the old one stays and nothing is reloaded.
    if (!self || !picked)
        co_return;
    // Midnight serves for both ends because only the date parts are used, in the requests and in
    // the button text.
    m_start = QDateTime(picked->first, QTime(0, 0));
    m_end = QDateTime(picked->second, QTime(0, 0));
    m_rangeButton->setText(QStringLiteral("\U0001F4C5 ") + rangeText());
    co_await loadAllData();
}

void ProjectMachine::buildMachineReportsTab()
{
    std::vector<vx::machines::MachineReportModel::Row> rows;
    rows.reserve(size_t(m_reports.size()));
    for (const QVariantMap &row : m_reports) {
        vx::machines::MachineReportModel::Row r;
        // Filled in column order. The eighth cell, the photo's, stays empty here and gets a text
        // only when there is no address.
        r.cells = { machineDayText(row.value(QStringLiteral("Ngay"))), machineText(row, "Gio"),
            machineText(row, "BoPhan"), machineText(row, "ViTri"), machineText(row, "YeuCau"),
            machineText(row, "KetQua"), machineText(row, "GiaiPhap"), QString(),
            machineText(row, "NguoiDung") };
        // The whole row is tinted by its result, the text in MarkColumn.
        r.background = QBrush(vx::machines::machineStatusColor(r.cells[5]));
        r.photo = machineText(row, "HinhAnh");
        if (r.photo.isEmpty())
            r.cells[7] = QStringLiteral("No image");
        rows.push_back(std::move(r));
    }
    m_reportModel->setRows(std::move(rows));
    // Runs after the rows are in place, since the heights are fitted to the new texts.
    applyColumnWidths();
}

void ProjectMachine::buildSummaryTab()
{
    QTableWidget *t = m_summaryTable;
    t->clearContents();
    t->setRowCount(int(m_summary.size()));
    for (int r = 0; r < m_summary.size(); ++r) {
        const vx::machines::MachineSummaryRow &s = m_summary[r];
        // The order matches the headings given to machineTable in the constructor.
        const QStringList cells { s.boPhan, QString::number(s.totalReports),
            QString::number(s.issueCount), QString::number(s.unresolvedCount),
            vx::machines::resolutionRate(s.issueCount, s.unresolvedCount) };
        for (int c = 0; c < cells.size(); ++c)
            t->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    applyColumnWidths();
}

// Above 600 px some columns take a share of the page; at or below it they have fixed widths. At
// 1000 px the department gets 200 and the three long texts' columns 250 apiece where they scale,
// so the report columns add up to 1340 px and the table scrolls sideways.
void ProjectMachine::applyColumnWidths()
{
    const int w = width();
    const bool wide = w > 600;
    m_summaryTable->setColumnWidth(0, wide ? int(w * 0.30) : 200);
    for (int c = 1; c < 5; ++c)
        m_summaryTable->setColumnWidth(c, 170);
    // Wrapped heights depend on the widths set just before. Rows are fitted first and then raised
    // to at least 44 px.
    m_summaryTable->resizeRowsToContents();
    for (int r = 0; r < m_summaryTable->rowCount(); ++r)
        m_summaryTable->setRowHeight(r, std::max(m_summaryTable->rowHeight(r), 44));

    const int department = wide ? int(w * 0.20) : 200;
    const int text = wide ? int(w * 0.25) : 250;
    const int fixed[] = { 110, 70, department, 120, text, 90, text, 120, 130 };
    for (int c = 0; c < 9; ++c)
        m_reportTable->setColumnWidth(c, fixed[c]);
    m_reportTable->fitRows(*m_reportModel);
}

// Widths are shares of the page, so a new size means new widths and row heights. The refresh
// button sits in no layout and has to be moved by hand.
void ProjectMachine::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyColumnWidths();
    placeRefreshButton();
}

void ProjectMachine::placeRefreshButton()
{
    // Keeps the button 20 px from the bottom right corner: on an 800 × 600 page the 56 px button
    // goes to (724, 524). Raising it keeps it above the tabs it overlaps.
    m_refresh->move(width() - m_refresh->width() - 20, height() - m_refresh->height() - 20);
    m_refresh->raise();
}

namespace {

QWidget *machineDetailRow(const QString &label, const QString &value, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(0, 4, 0, 4);
    auto *name = vx::ui::plainLabel(label, row);
    // The fixed label width lines the values up from row to row.
    name->setFixedWidth(100);
    name->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14px;"));
    auto *text = vx::ui::plainLabel(value, row);
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("font-size: 14px;"));
    l->addWidget(name, 0, Qt::AlignTop);
    l->addWidget(text, 1);
    return row;
}

// Puts the value under its label at full width, for the long texts. They can be selected with the
// mouse, so they can be copied.
QWidget *machineExpandableDetailRow(const QString &label, const QString &value, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *l = new QVBoxLayout(row);
    l->setContentsMargins(0, 4, 0, 4);
    auto *name = vx::ui::plainLabel(label, row);
    name->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14px;"));
    auto *text = vx::ui::plainLabel(value, row);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setStyleSheet(
        QStringLiteral("background: #F5F5F5; border-radius: 8px; padding: 10px; font-size: 14px;"));
    l->addWidget(name);
    l->addWidget(text);
    return row;
}

} // namespace

// Opens the dialog and returns without waiting for it to close; the result is null when the row
// does not exist.
QDialog *ProjectMachine::showDetailsDialog(int rowIndex)
{
    if (rowIndex < 0 || rowIndex >= m_reports.size())
        return nullptr;
    vx::Navigator *nav = vx::Navigator::of(this);
    const QVariantMap row = m_reports[rowIndex];
    const QString ketQua = machineText(row, "KetQua");
    const QColor colour = vx::machines::machineStatusColor(ketQua);

    // With a Navigator the dialog is created without a parent and handed over below; without one
    // it belongs to this page and is shown directly.
    auto *dialog = new vx::ui::BarrierDialog(nav ? nullptr : this);
    dialog->setObjectName(QStringLiteral("machineDetails"));
    dialog->setWindowTitle(QStringLiteral("Báo cáo máy móc"));
    dialog->setStyleSheet(QStringLiteral("QDialog { background: white; border-radius: 12px; }"));
    const QWidget *win = window();
    // 90% of the window, with the height capped at 720: a 1000 × 900 window gives 900 × 720, a
    // height of 600 gives 540.
    dialog->resize(int(win->width() * 0.9), std::min(720, int(win->height() * 0.9)));
    auto *outer = new QVBoxLayout(dialog);
    auto *scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *l = new QVBoxLayout(content);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    auto *head = new QFrame(content);
    head->setObjectName(QStringLiteral("detailsHeader"));
    // The object name keeps the tint to the header itself. QLabel derives from QFrame, so a plain
    // QFrame selector would also paint the labels inside it.
    head->setStyleSheet(QStringLiteral("QFrame#detailsHeader { background: rgba(%1, %2, %3, %4);"
                                       " border-radius: 8px; }")
                            .arg(colour.red())
                            .arg(colour.green())
                            .arg(colour.blue())
                            .arg(colour.alpha()));
    auto *hl = new QHBoxLayout(head);
    auto *titles = new QVBoxLayout;
    auto *title = vx::ui::plainLabel(QStringLiteral("Báo cáo máy móc"), head);
    title->setStyleSheet(
        QStringLiteral("font-weight: bold; font-size: 18px; background: transparent;"));
    auto *where = vx::ui::plainLabel(machineText(row, "BoPhan") + QStringLiteral(" - ") + machineText(row, "ViTri"), head);
    where->setObjectName(QStringLiteral("detailsWhere"));
    where->setWordWrap(true);
    where->setStyleSheet(QStringLiteral("background: transparent; font-size: 14px;"));
    titles->addWidget(title);
    titles->addWidget(where);
    hl->addLayout(titles, 1);
    auto *mark = vx::ui::plainLabel(ketQua, head);
    mark->setFixedSize(48, 48);
    mark->setAlignment(Qt::AlignCenter);
    // A radius of half the 48 px side turns the square into a circle.
    mark->setStyleSheet(QStringLiteral("background: white; border-radius: 24px; font-size: 22px;"));
    hl->addWidget(mark);
    l->addWidget(head);

    l->addWidget(machineDetailRow(
        QStringLiteral("Ngày:"), machineDayText(row.value(QStringLiteral("Ngay"))), content));
    l->addWidget(machineDetailRow(QStringLiteral("Giờ:"), machineText(row, "Gio"), content));
    const QString photo = machineText(row, "HinhAnh");
    // Without an address the heading is left out too, so no empty frame appears.
    if (!photo.isEmpty()) {
        auto *heading = vx::ui::plainLabel(QStringLiteral("Hình ảnh:"), content);
        heading->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14px;"));
        l->addWidget(heading);
        // The picture is loaded from its address and fitted whole; the table's thumbnail is only a
        // 100 px crop with its sides cut off.
        auto *image = new vx::ui::NetworkImage(content);
        image->setObjectName(QStringLiteral("detailsImage"));
        image->setFit(vx::ui::NetworkImage::Fit::Contain);
        image->setMaxHeight(300);
        // Reserves the space before the picture arrives, so the rows below do not jump.
        image->setMinimumHeight(300);
        image->setFailureText(QStringLiteral("\u26D4\nKhông thể tải hình ảnh"));
        image->setFailureColors(QColor(0x9E, 0x9E, 0x9E), QColor(0xF5, 0xF5, 0xF5));
        image->setStyleSheet(QStringLiteral("border: 1px solid #E0E0E0; border-radius: 8px;"));
        image->setSource(photo);
        l->addWidget(image);
    }
    l->addWidget(machineExpandableDetailRow(
        QStringLiteral("Yêu cầu:"), machineText(row, "YeuCau"), content));
    l->addWidget(machineExpandableDetailRow(
        QStringLiteral("Giải pháp:"), machineText(row, "GiaiPhap"), content));
    l->addWidget(
        machineDetailRow(QStringLiteral("Người dùng:"), machineText(row, "NguoiDung"), content));
    l->addStretch();

    auto *close = new QPushButton(QStringLiteral("Đóng"), dialog);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setStyleSheet(QStringLiteral("padding: 8px 24px; font-size: 14px;"));
    // Added to the outer layout rather than the scrolled content, so the button stays visible
    // however long the report is.
    outer->addWidget(close, 0, Qt::AlignCenter);
    connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    if (nav)
        nav->showDialog(dialog);
    else
        dialog->show();
    return dialog;
}
