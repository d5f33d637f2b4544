/*
 * Builds the work-report screen: a card where a project and topic are picked to start a new
 * report, and two read-only tables of stored reports, one for the user's own and one for those
 * shared with them. The picks live in a draft that the create dialog shares. Loads and sync steps
 * store their results in members and then call redraw(), which brings the widgets in line with
 * that state and refills the tables when a new read or another user calls for it. Sync downloads
 * reports without handing them to the screen, so the rows arrive through a fresh database read.
 * The coroutines hold a QPointer to the screen and test it after waiting, since the screen may be
 * closed meanwhile.
 */
#include "projects/planning/projectworkreport.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/detach.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "core/prefs.h"
#include "data/db_helper.h"
#include "platform/preferences.h"
#include "projects/planning/plan_backend.h"
#include "projects/planning/plan_rules.h"
#include "projects/planning/projectplan.h"
#include "projects/planning/work_report_dialog.h"
#include "projects/planning/work_report_export.h"
#include "projects/planning/work_report_topics.h"
#include "ui/table_fit.h"
#include "ui/barrier_dialog.h"
#include "ui/busy_ring.h"
#include "ui/page_header.h"
#include "ui/remote_image.h"
#include "ui/searchable_dropdown.h"
#include "ui/plain_label.h"

namespace {

// Shared by the button icons and by the link text that the table model draws in its last column.
const QColor WorkReportBlue(0x1E, 0x88, 0xE5);

QLabel *workReportScreenLabel(const QString &text, QWidget *parent, int px = 14, bool bold = false)
{
    auto *label = vx::ui::plainLabel(text, parent);
    QFont f = label->font();
    f.setPixelSize(px);
    f.setBold(bold);
    label->setFont(f);
    return label;
}

// A new QPixmap has undefined contents, so it must be filled before anything is drawn. The
// transparent fill also lets the button's own background show around the icon.
QPixmap workReportScreenCanvas(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    return pm;
}

// Two arrows chasing each other round a circle.
QIcon workReportSyncIcon()
{
    QPixmap pm = workReportScreenCanvas(24);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QRectF ring(5, 5, 14, 14);
    // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock. The arcs run
    // from 30 to 180 and from 210 to 360 degrees, which leaves two gaps of 30 degrees near the
    // arrowheads.
    p.drawArc(ring, 30 * 16, 150 * 16);
    p.drawArc(ring, 210 * 16, 150 * 16);
    p.drawPolyline(QPolygonF({ QPointF(15.5, 3.5), QPointF(19, 6.2), QPointF(15.6, 8.8) }));
    p.drawPolyline(QPolygonF({ QPointF(8.5, 20.5), QPointF(5, 17.8), QPointF(8.4, 15.2) }));
    return QIcon(pm);
}

// A sheet with a plus: a new report.
QIcon workReportNewReportIcon()
{
    QPixmap pm = workReportScreenCanvas(28);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(WorkReportBlue, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawRoundedRect(QRectF(5, 3, 16, 22), 2, 2);
    p.drawLine(QPointF(9, 9), QPointF(17, 9));
    p.drawLine(QPointF(9, 13), QPointF(14, 13));
    // The brush is set after the sheet is drawn, so the sheet stays an outline and the badge is
    // filled. The badge spans 15 to 26 both ways and so covers the sheet's lower right corner at
    // (21, 25).
    p.setBrush(WorkReportBlue);
    p.drawEllipse(QPointF(20.5, 20.5), 5.5, 5.5);
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(20.5, 17.8), QPointF(20.5, 23.2));
    p.drawLine(QPointF(17.8, 20.5), QPointF(23.2, 20.5));
    return QIcon(pm);
}

// A calendar page with two binding rings and a tick, in outline because no brush is set.
QIcon workReportPlanIcon()
{
    QPixmap pm = workReportScreenCanvas(28);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(WorkReportBlue, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawRoundedRect(QRectF(3, 5, 22, 20), 3, 3);
    p.drawLine(QPointF(3, 11), QPointF(25, 11));
    p.drawLine(QPointF(9, 2.5), QPointF(9, 7));
    p.drawLine(QPointF(19, 2.5), QPointF(19, 7));
    p.drawPolyline(QPolygonF({ QPointF(9.5, 18), QPointF(12.5, 21), QPointF(18.5, 15) }));
    return QIcon(pm);
}

QIcon workReportSummaryIcon()
{
    QPixmap pm = workReportScreenCanvas(28);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(WorkReportBlue);
    // Top and height add up to 25 for each bar (15 + 10, 9 + 16, 4 + 21), so the three stand on
    // one baseline. Keep that sum when changing a height.
    p.drawRoundedRect(QRectF(4, 15, 5, 10), 1, 1);
    p.drawRoundedRect(QRectF(11.5, 9, 5, 16), 1, 1);
    p.drawRoundedRect(QRectF(19, 4, 5, 21), 1, 1);
    return QIcon(pm);
}

QFrame *workReportCard(QWidget *parent, const char *name)
{
    auto *card = new QFrame(parent);
    card->setObjectName(QString::fromLatin1(name));
    // The rule selects by object name, so the border and background apply to the card itself and
    // are not inherited by the frames and labels inside it. Two cards with different looks would
    // therefore need different names.
    card->setStyleSheet(QStringLiteral("#%1 { background: white; border: 1px solid #E0E0E0;"
                                       " border-radius: 10px; }")
                            .arg(QString::fromLatin1(name)));
    return card;
}

// Makes one of the large buttons of the create card. The expanding width policy works with the
// equal stretch given in the row, so the buttons share the width. The disabled colours matter for
// the create button, which redraw() switches off until both picks are made.
QToolButton *workReportActionButton(
    const QString &text, const QIcon &icon, const char *name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setIcon(icon);
    button->setIconSize(QSize(28, 28));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral(
        "QToolButton { background: #E3F2FD; color: #1565C0; border: none; border-radius: 8px;"
        " padding: 8px 4px; font-size: 13px; font-weight: bold; }"
        " QToolButton:disabled { background: #EEEEEE; color: #9E9E9E; }"));
    return button;
}

} // namespace

// Builds the widgets and does the steps that need no waiting. Database reads and the sync are left
// to the first showEvent(), so constructing the screen starts no download.
ProjectWorkReport::ProjectWorkReport(
    std::optional<QString> boPhan, std::optional<QString> departmentCode, QWidget *parent)
    : QWidget(parent)
    , m_boPhan(std::move(boPhan))
    , m_departmentCode(std::move(departmentCode))
    , m_draft(std::make_shared<vx::planning::WorkReportDraft>())
{
    setObjectName(QStringLiteral("ProjectWorkReport"));
    QBoxLayout *body = nullptr;
    vx::ui::PageHeader *header = vx::ui::addPageHeader(this, QStringLiteral("Báo cáo CV"), &body);
    m_syncRing = new vx::ui::BusyRing(20, header);
    m_syncRing->setObjectName(QStringLiteral("workReportSyncProgress"));
    m_syncRing->setColor(Qt::white);
    // Ring and sync button take turns in the header: redraw() shows the ring while m_syncing is
    // set and the button otherwise.
    m_syncRing->hide();
    header->addWidget(m_syncRing);
    m_syncButton = header->addAction(workReportSyncIcon(), QStringLiteral("Đồng bộ"));
    m_syncButton->setObjectName(QStringLiteral("workReportSync"));

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("workReportScreenContent"));
    content->setAttribute(Qt::WA_StyledBackground, true);
    content->setStyleSheet(QStringLiteral("#workReportScreenContent { background: #F5F5F5; }"));
    // The scroll area resizes this widget to its viewport, but not below 560 pixels. A shorter
    // window scrolls the whole page instead of squeezing the tables, while a taller one gives the
    // extra height to the list card, which has the stretch.
    content->setMinimumHeight(560);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);

    // 1. "Tạo báo cáo mới".
    QFrame *createCard = workReportCard(content, "workReportCreateCard");
    auto *createColumn = new QVBoxLayout(createCard);
    createColumn->setContentsMargins(16, 14, 16, 14);
    createColumn->setSpacing(10);
    createColumn->addWidget(
        workReportScreenLabel(QStringLiteral("Tạo báo cáo mới"), createCard, 17, true));
    auto *choices = new QHBoxLayout;
    choices->setSpacing(12);
    auto *projectColumn = new QVBoxLayout;
    projectColumn->setSpacing(6);
    projectColumn->addWidget(workReportScreenLabel(QStringLiteral("Chọn dự án:"), createCard, 14, true));
    m_projectBox = new vx::ui::SearchableDropdown(createCard);
    m_projectBox->setObjectName(QStringLiteral("workReportProject"));
    m_projectBox->setSearchHint(QStringLiteral("Tìm kiếm dự án..."));
    m_projectBox->setMaxPanelHeight(350);
    projectColumn->addWidget(m_projectBox);
    choices->addLayout(projectColumn, 1);
    auto *topicColumn = new QVBoxLayout;
    topicColumn->setSpacing(6);
    topicColumn->addWidget(workReportScreenLabel(QStringLiteral("Chọn chủ đề:"), createCard, 14, true));
    m_topicBox = new QComboBox(createCard);
    m_topicBox->setObjectName(QStringLiteral("workReportTopic"));
    m_topicBox->setMinimumHeight(36);
    QFont topicFont = m_topicBox->font();
    topicFont.setPixelSize(14);
    m_topicBox->setFont(topicFont);
    m_topicBox->setMaxVisibleItems(14);
    topicColumn->addWidget(m_topicBox);
    choices->addLayout(topicColumn, 1);
    createColumn->addLayout(choices);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_createReport = workReportActionButton(QStringLiteral("Tạo\nbáo cáo"),
        workReportNewReportIcon(), "workReportCreate", createCard);
    m_createPlan = workReportActionButton(
        QStringLiteral("Tạo\nkế hoạch"), workReportPlanIcon(), "workReportPlan", createCard);
    m_summary = workReportActionButton(
        QStringLiteral("Tổng\nhợp"), workReportSummaryIcon(), "workReportSummary", createCard);
    buttons->addWidget(m_createReport, 1);
    buttons->addWidget(m_createPlan, 1);
    buttons->addWidget(m_summary, 1);
    createColumn->addLayout(buttons);
    column->addWidget(createCard);

    // 2. The two tabs, filling the rest.
    QFrame *listCard = workReportCard(content, "workReportListCard");
    auto *listColumn = new QVBoxLayout(listCard);
    listColumn->setContentsMargins(4, 4, 4, 4);
    m_tabs = new QTabWidget(listCard);
    m_tabs->setObjectName(QStringLiteral("workReportTabs"));
    m_tabs->setDocumentMode(true);
    m_tabs->setStyleSheet(QStringLiteral(
        "QTabBar::tab { padding: 10px 24px; font-size: 14px; color: #616161; }"
        " QTabBar::tab:selected { color: #1E88E5; border-bottom: 2px solid #1E88E5; }"));
    // Sets up both tables alike: no editing, selection or keyboard focus, so a click has no effect
    // except through the handler connected below. The view does not own its model; the models are
    // children of the screen.
    const auto makeTable = [this](const char *name, vx::planning::WorkReportTableModel *model) {
        auto *table = new QTableView(m_tabs);
        table->setObjectName(QString::fromLatin1(name));
        table->setModel(model);
        table->verticalHeader()->setVisible(false);
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->setSelectionMode(QAbstractItemView::NoSelection);
        table->setFocusPolicy(Qt::NoFocus);
        table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        table->horizontalHeader()->setStretchLastSection(false);
        table->setStyleSheet(QStringLiteral(
            "QTableView { border: none; font-size: 13px; gridline-color: #EEEEEE; }"
            " QHeaderView::section { background: #FAFAFA; border: none; border-bottom: 1px solid"
            " #E0E0E0; padding: 8px; font-weight: bold; font-size: 13px; }"));
        return table;
    };
    m_mineModel = new vx::planning::WorkReportTableModel(this);
    m_sharedModel = new vx::planning::WorkReportTableModel(this);
    m_mineTable = makeTable("workReportMineTable", m_mineModel);
    m_sharedTable = makeTable("workReportSharedTable", m_sharedModel);
    for (QTableView *table : { m_mineTable, m_sharedTable }) {
        const bool mine = table == m_mineTable;
        // The view emits entered() for a plain hover when mouse tracking is on; without it the
        // cursor over the link column would not change until a button was pressed.
        table->setMouseTracking(true);
        // Column 4 holds the link to the details. The view shows the model directly, with no
        // sorting or filtering between them, so the view's row number is also the index into
        // tabRows(). A proxy model would need the index mapped first.
        connect(table, &QTableView::clicked, this, [this, mine](const QModelIndex &index) {
            const QList<Report> &rows = tabRows(mine);
            if (index.column() == 4 && index.row() >= 0 && index.row() < rows.size())
                _showReportDetails(rows.at(index.row()));
        });
        connect(table, &QTableView::entered, table, [table](const QModelIndex &index) {
            table->viewport()->setCursor(index.column() == 4 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        });
    }
    m_tabs->addTab(m_mineTable, QStringLiteral("Của tôi"));
    m_tabs->addTab(m_sharedTable, QStringLiteral("Được chia sẻ"));
    listColumn->addWidget(m_tabs);
    column->addWidget(listCard, 1);
    scroll->setWidget(content);
    body->addWidget(scroll, 1);

    connect(m_syncButton, &QToolButton::clicked, this, [this] { vx::detach(_syncData()); });
    connect(m_projectBox, &vx::ui::SearchableDropdown::picked, this,
        [this](const QString &project) { selectProject(project); });
    // activated() is emitted for the user's own choice and not for setCurrentIndex(), so redraw()
    // moving the index does not come back here. The index counts into m_topics, which must keep
    // the order of the box's items.
    connect(m_topicBox, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < m_topics.size())
            selectTopic(m_topics.at(index));
    });
    connect(m_createReport, &QToolButton::clicked, this, [this] { _showReportDialog(); });
    connect(m_createPlan, &QToolButton::clicked, this, [this] { openPlan(); });
    connect(m_summary, &QToolButton::clicked, this, &ProjectWorkReport::_showDateRangeDialog);

    // The opening steps that need no waiting.
    _setDefaultChiaSe(m_departmentCode);
    m_topics = vx::planning::workReportTopics(m_departmentCode);
    // Adding items to an empty combo box makes the first one current. The redraw() that follows
    // sets the index from the draft, so without a chosen topic the box shows none rather than a
    // topic nobody picked.
    m_topicBox->addItems(m_topics);
    redraw();
}

ProjectWorkReport::~ProjectWorkReport() = default;

void ProjectWorkReport::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A widget is shown again whenever it comes back into view, for instance after being hidden,
    // so the loads are tied to the first time.
    if (m_opened)
        return;
    m_opened = true;
    // Started in this order, none waiting for another.
    vx::detach(_loadProjects());
    // Reads the stored list at once, before the sync replaces it, so the report dialog can use the
    // earlier users while the download runs or if it fails.
    _loadSavedUserList();
    vx::detach(_syncData());
    // Shows the reports already stored without waiting for the sync, which starts another read
    // when it succeeds. Whichever read finishes last decides the rows.
    vx::detach(_loadReports());
}

void ProjectWorkReport::_showSuccess(const QString &text)
{
    vx::planning::workReportNotify(this, text, false);
}

void ProjectWorkReport::showError(const QString &text)
{
    vx::planning::workReportNotify(this, text, true);
}

QCoro::Task<> ProjectWorkReport::_loadProjects()
{
    QPointer<ProjectWorkReport> self(this);
    QString failure;
    try {
        const QStringList names = co_await vx::data::DBHelper::instance().getUserBoPhanList();
        if (!self)
            co_return;
        m_projects = names;
        // The first project is a default for an empty draft. A project picked while the list was
        // being read is kept.
        if (!m_projects.isEmpty() && !m_draft->project)
            m_draft->project = m_projects.first();
        redraw();
        co_return;
    } catch (...) {
        // The text is taken inside the handler, because current_exception() refers to the failure
        // only there. It is shown afterwards, once the screen is known to exist still.
        failure = vx::describeError(std::current_exception());
    }
    if (self)
        showError(QStringLiteral("Error loading projects: ") + failure);
}

void ProjectWorkReport::_loadSavedUserList()
{
    // A preference that was never stored gives an empty list, not an error.
    m_savedUsers = vx::prefs::store()
                       .getStringList(QString::fromLatin1(vx::planning::PlanUserListPref))
                       .value_or(QStringList());
    redraw();
}

QCoro::Task<> ProjectWorkReport::_loadReports()
{
    QPointer<ProjectWorkReport> self(this);
    QString failure;
    try {
        QList<Report> rows = co_await vx::data::DBHelper::instance().getAllBaocao();
        if (!self)
            co_return;
        showReports(std::move(rows));
        co_return;
    } catch (...) {
        failure = vx::describeError(std::current_exception());
    }
    if (self)
        showError(QStringLiteral("Error loading reports: ") + failure);
}

// Takes over a fresh set of reports. The counter must go up before redraw(), which compares it
// with the last one drawn; without that step the new rows would be stored but not shown.
void ProjectWorkReport::showReports(QList<Report> rows)
{
    m_reports = std::move(rows);
    ++m_reportsRead;
    redraw();
}

// Downloads the user list, saves it, then downloads the reports. One sync runs at a time:
// m_syncing is set before the first wait, so a second call returns at once. Success and failure
// both reach the end, where the flag is cleared and the button returns; if the screen has gone,
// nothing more is touched.
QCoro::Task<> ProjectWorkReport::_syncData()
{
    if (m_syncing)
        co_return;
    m_syncing = true;
    redraw();
    QPointer<ProjectWorkReport> self(this);
    QString failure;
    bool done = false;
    try {
        // Read before the first wait, so the whole run works for one user even if the current user
        // changes meanwhile.
        const QString user = vx::planning::planCurrentUser();
        const QStringList users = co_await vx::planning::workReportFetchUserList();
        if (!self)
            co_return;
        m_savedUsers = users;
        redraw();
        // A failed save is turned into an exception so that it is reported like a failed download.
        // The reports are then not fetched, but m_savedUsers already holds the new list and stays
        // in use.
        if (!vx::prefs::store().setStringList(
                QString::fromLatin1(vx::planning::PlanUserListPref), users))
            throw vx::Error(QStringLiteral("the user list could not be saved"));
        co_await vx::planning::workReportDownloadReports(user);
        if (!self)
            co_return;
        done = true;
    } catch (...) {
        failure = vx::describeError(std::current_exception());
    }
    if (!self)
        co_return;
    if (done) {
        _showSuccess(QStringLiteral("Đồng bộ thành công"));
        // The reload is started, not awaited, so the sync button can come back before the new rows
        // appear. A failed reload shows its own message.
        vx::detach(_loadReports());
    } else {
        qCWarning(lcWorkReport).noquote() << "Error syncing: " + failure;
        showError(QStringLiteral("Lỗi đồng bộ: ") + failure);
    }
    m_syncing = false;
    redraw();
}

// Replaces the draft's recipients with the defaults for the department, so calling it later would
// discard recipients already in the draft.
void ProjectWorkReport::_setDefaultChiaSe(const std::optional<QString> &departmentCode)
{
    m_draft->share = vx::planning::workReportDefaultRecipients(departmentCode);
}

// Returns a reference to the rows held by the tab's model, so its contents change with the next
// setRows(). Copy a report that has to outlast a reload.
const QList<ProjectWorkReport::Report> &ProjectWorkReport::tabRows(bool mine) const
{
    return tableModel(mine)->rows();
}

void ProjectWorkReport::selectProject(const QString &project)
{
    m_draft->project = project;
    redraw();
}

void ProjectWorkReport::selectTopic(const QString &topic)
{
    m_draft->topic = topic;
    redraw();
}

// Brings the widgets in line with the members and the draft. It can be called after any change of
// state, and the costly refill of the tables is skipped when nothing they show has changed.
void ProjectWorkReport::redraw()
{
    m_syncButton->setEnabled(!m_syncing);
    m_syncButton->setVisible(!m_syncing);
    m_syncRing->setVisible(m_syncing);

    m_projectBox->setItems(m_projects);
    m_projectBox->setValue(m_draft->project.value_or(QString()));
    {
        // Signals are blocked because this change comes from the draft, not from the user. A topic
        // missing from m_topics gives index -1, which shows no selection.
        const QSignalBlocker block(m_topicBox);
        m_topicBox->setCurrentIndex(m_draft->topic ? int(m_topics.indexOf(*m_draft->topic)) : -1);
    }
    // A report needs both picks. The plan and summary buttons depend on neither and are left
    // alone.
    m_createReport->setEnabled(m_draft->project.has_value() && m_draft->topic.has_value());
    // The rows follow the reports read and the user only: a pick in the
    // create card or a sync step leaves them as they are.
    const QString user = vx::planning::planCurrentUser();
    // For example, with both counters at 3, picking a project ends here; after the next read
    // m_reportsRead is 4 and both tables are refilled. A change of user refills them from the
    // reports already in memory.
    if (m_shownRead == m_reportsRead && m_shownUser == user)
        return;
    m_shownRead = m_reportsRead;
    // Must be set before the tables are filled, since fillTable() splits the reports by
    // m_shownUser and would otherwise use the previous user.
    m_shownUser = user;
    fillTable(m_mineTable, true);
    fillTable(m_sharedTable, false);
}

void ProjectWorkReport::fillTable(QTableView *table, bool mine)
{
    QFont linkFont = table->font();
    linkFont.setPixelSize(13);
    // Each table gets its own selection of m_reports, picked by the user and the tab. The link
    // font goes along because the model supplies it to the view through the font role.
    tableModel(mine)->setRows(vx::planning::workReportRows(m_reports, m_shownUser, mine), linkFont);
    vx::ui::fitTableToTexts(table, false);
    // The cap comes after the fit, which would otherwise widen the column again. A project column
    // fitted to 400 pixels is cut to 260, while one of 180 keeps its width.
    table->setColumnWidth(1, std::min(table->columnWidth(1), 260));
}

namespace vx::planning {

// The reset tells the view to drop every index and cached size before the rows change. Replacing
// m_rows outside the begin and end calls would leave it working with old row numbers.
void WorkReportTableModel::setRows(QList<vx::data::BaocaoModel> rows, const QFont &linkFont)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_linkFont = linkFont;
    endResetModel();
}

int WorkReportTableModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children, so the count there
    // must be 0.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int WorkReportTableModel::columnCount(const QModelIndex &parent) const
{
    // The number 5 has to agree with the cases in data() and with the headings. The link column,
    // 4, is also written out in the click and cursor handlers of the tables.
    return parent.isValid() ? 0 : 5;
}

QVariant WorkReportTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const vx::data::BaocaoModel &report = m_rows.at(index.row());
    const int column = index.column();
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        switch (column) {
        case 0:
            return QString(report.ngay.toDay() + QLatin1Char(' ') + report.gio);
        case 1:
            return report.boPhan;
        case 2:
            return QString(workReportTopicIcon(report.phanLoai) + QStringLiteral("  ") + report.phanLoai);
        case 3:
            return report.nguoiDung;
        case 4:
            // "Chi tiết" is the cell's own text, drawn as a link; a tap on
            // the cell opens the report (see the tables' clicked).
            return QStringLiteral("Chi tiết");
        default:
            return {};
        }
    }
    // Styling is given for the link column alone. An empty value for the other columns leaves the
    // view to its defaults.
    if (column != 4)
        return {};
    switch (role) {
    case Qt::ForegroundRole:
        return QBrush(WorkReportBlue);
    case Qt::FontRole:
        return m_linkFont;
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    default:
        return {};
    }
}

QVariant WorkReportTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers and other roles, such as font or alignment, go to the base class; the code below
    // supplies just the column titles.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const QStringList headings { QStringLiteral("Ngày"), QStringLiteral("Dự án"),
        QStringLiteral("Chủ đề"), QStringLiteral("Người tạo"), QStringLiteral("Trạng thái") };
    return section >= 0 && section < headings.size() ? QVariant(headings.at(section)) : QVariant();
}

Qt::ItemFlags WorkReportTableModel::flags(const QModelIndex &index) const
{
    // Cells are never marked editable, so the table stays read-only whatever edit triggers a view
    // has.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace vx::planning

// Opens the details of one report and returns the dialog, or null when the screen is not under a
// navigator. The report is read while the dialog is being built and no handler keeps a reference
// to it, so a later refill of the table does not matter here.
QWidget *ProjectWorkReport::_showReportDetails(const Report &report)
{
    vx::Navigator *nav = vx::Navigator::of(this);
    if (!nav)
        return nullptr;
    auto *dialog = new vx::ui::BarrierDialog;
    dialog->setObjectName(QStringLiteral("WorkReportDetails"));
    dialog->setWindowTitle(QStringLiteral("Chi tiết báo cáo"));
    dialog->setStyleSheet(QStringLiteral("#WorkReportDetails { background: white; }"));
    auto *outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(20, 16, 20, 16);
    outer->addWidget(workReportScreenLabel(QStringLiteral("Chi tiết báo cáo"), dialog, 20, true));

    auto *scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("workReportDetailsContent"));
    content->setAttribute(Qt::WA_StyledBackground, true);
    content->setStyleSheet(QStringLiteral("#workReportDetailsContent { background: white; }"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 8, 8, 8);
    column->setSpacing(6);
    // Without a photo address no view is added, so the text starts at the top instead of below an
    // empty block 200 pixels high.
    if (!report.hinhAnh.isEmpty()) {
        auto *photo = new vx::ui::RemoteImageView(content);
        photo->setObjectName(QStringLiteral("workReportDetailsPhoto"));
        photo->setFit(vx::ui::RemoteImageView::Fit::Cover);
        photo->setFailureText(QStringLiteral("Unable to load image"));
        photo->setFixedHeight(200);
        photo->setAddress(report.hinhAnh);
        column->addWidget(photo);
    }
    const auto section = [&](const QString &heading, const QString &text) {
        column->addWidget(workReportScreenLabel(heading, content, 14, true));
        auto *value = workReportScreenLabel(text, content);
        // Report text is typed by people, so it is shown as plain text; otherwise a label could
        // take something that looks like markup for formatting.
        value->setTextFormat(Qt::PlainText);
        value->setWordWrap(true);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(value);
    };
    section(QStringLiteral("Mô tả chung:"), report.moTaChung);
    section(QStringLiteral("Giải pháp chung:"), report.giaiPhapChung);
    // The two staff sections belong to the inspection topic, so such a report shows four sections
    // and any other shows two. They appear even when their text is empty.
    if (report.phanLoai == vx::planning::WorkReportInspectionTopic) {
        section(QStringLiteral("Đánh giá nhân sự:"), report.danhGiaNS);
        section(QStringLiteral("Giải pháp nhân sự:"), report.giaiPhapNS);
    }
    const auto smallGrey = [&](const QString &text) {
        auto *label = workReportScreenLabel(text, content, 12);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setStyleSheet(QStringLiteral("color: #757575;"));
        column->addWidget(label);
    };
    column->addSpacing(6);
    smallGrey(QStringLiteral("Người tạo: ") + report.nguoiDung);
    if (!report.chiaSe.isEmpty())
        smallGrey(QStringLiteral("Chia sẻ với: ") + report.chiaSe);
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *close = new QPushButton(QStringLiteral("Đóng"), dialog);
    close->setObjectName(QStringLiteral("workReportDetailsClose"));
    close->setStyleSheet(QStringLiteral(
        "QPushButton { color: #1E88E5; border: none; padding: 8px 16px; font-size: 14px; }"));
    actions->addWidget(close);
    outer->addLayout(actions);
    connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    if (QWidget *w = window())
        dialog->resize(std::min(int(w->width() * 0.9), 640), std::min(w->height() - 40, 640));
    nav->showDialog(dialog);
    return dialog;
}

// Opens the dialog for a new report, or returns null without a navigator or without both picks.
// The disabled button already prevents the latter for a click, but a direct call needs the check
// too.
vx::planning::WorkReportDialog *ProjectWorkReport::_showReportDialog()
{
    vx::Navigator *nav = vx::Navigator::of(this);
    if (!nav || !m_draft->project || !m_draft->topic)
        return nullptr;
    QPointer<ProjectWorkReport> self(this);
    // The dialog works on the same draft object as this screen, not on a copy, so redraw() in the
    // callback picks up what the dialog changed there. The reports are then read again. The
    // callback may come after the screen has closed, hence the guarded pointer.
    auto *dialog = new vx::planning::WorkReportDialog(m_draft, m_savedUsers, [self] {
        if (!self)
            return;
        self->redraw();
        vx::detach(self->_loadReports());
    });
    nav->showDialog(dialog);
    return dialog;
}

void ProjectWorkReport::openPlan()
{
    // The plan page is created only once a navigator is found to receive it, so no page is left
    // without an owner.
    if (vx::Navigator *nav = vx::Navigator::of(this))
        nav->push(new ProjectPlan(m_departmentCode));
}

void ProjectWorkReport::_showDateRangeDialog()
{
    // Passes the full list last read from the database, not the rows of the open tab. Before the
    // first read finishes the list is empty.
    vx::detach(vx::planning::showWorkReportExport(this, m_reports));
}
