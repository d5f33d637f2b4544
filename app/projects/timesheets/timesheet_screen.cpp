/*
 * Builds and drives the four time-sheet screens from one class: the title bar with its selectors,
 * the value tabs, the buttons and the grid. start launches coroutines that fill m_state with
 * projects, months, rows and names; rebuildGrid then hands the current tab's kind to the grid
 * model, which works on the same m_state. Choosing a project or month loads rows again, while
 * choosing a tab just redraws. A sync downloads rows from the server and then runs the ordinary
 * load. Coroutines that wait hold a QPointer to the screen, because it can be closed and destroyed
 * in the meantime.
 */
#include "projects/timesheets/timesheet_screen.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLoggingCategory>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <chrono>
#include <nlohmann/json.hpp>

#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "core/prefs.h"
#include "platform/preferences.h"
#include "projects/payroll/projectworkerauto.h"
#include "projects/timesheets/projectworkerall.h"
#include "projects/timesheets/timesheet_grid.h"
#include "projects/timesheets/timesheet_store.h"
#include "ui/barrier_dialog.h"
#include "ui/busy_overlay.h"
#include "ui/busy_ring.h"
#include "ui/page_header.h"
#include "ui/search_pick_dialog.h"
#include "session/user_credentials.h"
#include "ui/plain_label.h"

Q_LOGGING_CATEGORY(lcTimesheets, "vx.timesheets.screen")

namespace vx::timesheets {

namespace {

const QColor TimesheetPurple(0x6A, 0x1B, 0x9A);
const QColor TimesheetRed(0xD3, 0x2F, 0x2F);
constexpr auto LastSyncKey = "last_sync_time";

QString timesheetMonthLabel(const QString &month)
{
    // "yyyy-MM" shown as "MM/yyyy".
    return month.mid(5, 2) + u'/' + month.left(4);
}

QIcon timesheetSyncIcon(const QColor &color)
{
    QPixmap pix(24, 24);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 2.2, Qt::SolidLine, Qt::RoundCap));
    // Arc angles are in sixteenths of a degree. The arcs run from 30 to 180 and from 210 to 360
    // degrees, leaving two gaps of 30 degrees beside which the arrowheads sit.
    p.drawArc(QRectF(4, 4, 16, 16), 30 * 16, 150 * 16);
    p.drawArc(QRectF(4, 4, 16, 16), 210 * 16, 150 * 16);
    p.setBrush(color);
    p.setPen(Qt::NoPen);
    QPolygonF a { { 19.5, 3 }, { 20.5, 9.5 }, { 14.5, 8 } };
    QPolygonF b { { 4.5, 21 }, { 3.5, 14.5 }, { 9.5, 16 } };
    p.drawPolygon(a);
    p.drawPolygon(b);
    return QIcon(pix);
}

QIcon timesheetSaveIcon(const QColor &color)
{
    QPixmap pix(24, 24);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 2));
    p.drawRoundedRect(QRectF(4, 4, 16, 16), 2, 2);
    p.fillRect(QRectF(8, 4, 8, 5), color);
    p.drawRect(QRectF(8, 13, 8, 7));
    return QIcon(pix);
}

// The month comes from the replaceable Clock rather than the system time, in the same "yyyy-MM"
// form as the entries of m_state.months, so the two compare as plain texts.
QString timesheetCurrentMonth()
{
    return Clock::current().now().date().toString(QStringLiteral("yyyy-MM"));
}

} // namespace

TimesheetScreen::TimesheetScreen(Screen screen, std::optional<QString> department, QWidget *parent)
    : QWidget(parent)
    , m_state(screen)
{
    // Worker2 treats the department as a wish: initializeData selects it once the project list is
    // known and falls back to another if it is not listed. The other screens take it as the
    // selection at once, so their first load can use it directly.
    if (screen == Screen::Worker2)
        m_preferredProject = department.value_or(QStringLiteral("QLDV"));
    else
        m_state.selectedDepartment = std::move(department);
    if (UserCredentials *c = UserCredentials::current())
        m_state.username = c->username();
    // The kind has to be set before buildBody, which passes it to the new grid model.
    // buildTitleBar has to run before buildBody too: it sets m_pageBody, which receives the body,
    // and creates the titleSelectors widget that Worker2 looks up and hides.
    m_kind = tabsOf(screen).first().kind;
    buildTitleBar();
    buildBody();
    wireWriteActions();
}

TimesheetScreen::~TimesheetScreen() = default;

// The position in this list is the tab's index in the tab bar; buildBody fills the bar from it and
// selectTab maps the index back to a kind, so both must get the same order. The first tab is
// Col::CongThuongChu on all four screens. Part time has a tab of its own on Admin and Worker2,
// while the first tab of Worker and All carries "PT" in its label.
QList<TimesheetScreen::Tab> TimesheetScreen::tabsOf(Screen screen)
{
    QList<Tab> tabs;
    switch (screen) {
    case Screen::Worker:
        tabs << Tab { QStringLiteral("Chữ & Giờ thường& PT"), Col::CongThuongChu };
        break;
    case Screen::Admin:
        tabs << Tab { QStringLiteral("Chữ & Giờ thường"), Col::CongThuongChu };
        break;
    case Screen::Worker2:
        tabs << Tab { QStringLiteral("Công chữ"), Col::CongThuongChu }
             << Tab { QStringLiteral("NG thường"), Col::NgoaiGioThuong };
        break;
    case Screen::All:
        tabs << Tab { QStringLiteral("Công chữ & NG thường& PT"), Col::CongThuongChu };
        break;
    }
    tabs << Tab { QStringLiteral("Hỗ trợ"), Col::HoTro };
    if (screen == Screen::Admin || screen == Screen::Worker2)
        tabs << Tab { QStringLiteral("Part time"), Col::PartTime };
    tabs << Tab { QStringLiteral("PT sáng"), Col::PartTimeSang }
         << Tab { QStringLiteral("PT chiều"), Col::PartTimeChieu }
         << Tab { QStringLiteral("NG khác"), Col::NgoaiGioKhac }
         << Tab { QStringLiteral("NG x1.5"), Col::NgoaiGiox15 }
         << Tab { QStringLiteral("NG x2"), Col::NgoaiGiox2 }
         << Tab { QStringLiteral("Công lễ"), Col::CongLe };
    return tabs;
}

void TimesheetScreen::debugLog(const QString &text) const
{
    qCInfo(lcTimesheets).noquote() << text;
}

// The nearest navigator above this widget shows the message, or else the root one. With neither,
// the message is dropped, so callers need no check of their own.
void TimesheetScreen::showNotice(const QString &text, bool error)
{
    Navigator *nav = Navigator::of(this);
    if (!nav)
        nav = Navigator::root();
    if (!nav)
        return;
    if (error)
        nav->showSnackBar(text, TimesheetRed);
    else
        nav->showSnackBar(text);
}

// Finds a button by its object name anywhere below the screen. The result is null when this kind
// of screen has no such button: Worker2, for example, builds no "copyYesterday".
QPushButton *TimesheetScreen::button(const QString &objectName) const
{
    return findChild<QPushButton *>(objectName);
}

// The account whose rows a sync downloads: the Admin screen reads those of a fixed source account,
// the others those of the signed-in user. initializeData makes the same choice for the project
// list.
QString TimesheetScreen::sourceAccount() const
{
    return m_state.screen() == Screen::Admin ? adminSourceAccount() : m_state.username;
}

// ---------------------------------------------------------------- layout

void TimesheetScreen::buildTitleBar()
{
    const Screen screen = m_state.screen();
    QBoxLayout *body = nullptr;
    m_header = ui::addPageHeader(this, QString(), &body);
    m_pageBody = body;
    m_header->setColors(TimesheetPurple, Qt::white);
    auto *row = static_cast<QHBoxLayout *>(m_header->layout());
    auto *selectors = new QWidget(m_header);
    selectors->setObjectName(QStringLiteral("titleSelectors"));
    auto *sel = new QHBoxLayout(selectors);
    sel->setContentsMargins(0, 0, 0, 0);
    sel->setSpacing(16);
    const QString comboStyle = QStringLiteral(
        "QComboBox { color: white; background: transparent; border: none; font-size: 15px;"
        " padding: 4px 8px; } QComboBox QAbstractItemView { color: %1; background: white; }")
                                   .arg(TimesheetPurple.name());
    m_monthCombo = new QComboBox(selectors);
    m_monthCombo->setObjectName(QStringLiteral("monthSelector"));
    m_monthCombo->setStyleSheet(comboStyle);
    // activated fires when the user picks an entry, not when code changes the index. fillSelectors
    // can therefore refill the box without starting another load. The item's data holds the month
    // as "yyyy-MM", while its text is the "MM/yyyy" label. The project box of Worker2 relies on
    // the same signal.
    connect(m_monthCombo, &QComboBox::activated, this,
        [this](int i) { selectMonth(m_monthCombo->itemData(i).toString()); });
    if (screen == Screen::Worker || screen == Screen::Admin) {
        m_projectBox = new ui::SearchPickBox(QStringLiteral("Chọn dự án"),
            QStringLiteral("Chọn dự án"), QStringLiteral("Tìm kiếm dự án..."), selectors);
        m_projectBox->setObjectName(QStringLiteral("projectSelector"));
        m_projectBox->setStyleSheet(QStringLiteral(
            "QPushButton { background: rgba(255,255,255,51); color: white; border-radius: 8px;"
            " padding: 6px 12px; text-align: left; font-size: 15px; }"));
        connect(m_projectBox, &ui::SearchPickBox::picked, this, &TimesheetScreen::selectDepartment);
        sel->addWidget(m_projectBox, 3);
        sel->addWidget(m_monthCombo, 1);
        QToolButton *sync
            = m_header->addAction(timesheetSyncIcon(Qt::white), QStringLiteral("Đồng bộ dữ liệu"));
        sync->setObjectName(QStringLiteral("syncAction"));
        connect(sync, &QToolButton::clicked, this, [this] { vx::detach(syncDataFromServer()); });
    } else if (screen == Screen::Worker2) {
        m_projectCombo = new QComboBox(selectors);
        m_projectCombo->setObjectName(QStringLiteral("projectSelector"));
        m_projectCombo->setStyleSheet(comboStyle);
        connect(m_projectCombo, &QComboBox::activated, this,
            [this](int i) { selectDepartment(m_projectCombo->itemText(i)); });
        sel->addWidget(m_projectCombo, 1);
        sel->addWidget(m_monthCombo, 1);
    } else {
        auto *title = vx::ui::plainLabel(QStringLiteral("Tất cả dự án"), selectors);
        title->setObjectName(QStringLiteral("allTitle"));
        QFont f = title->font();
        f.setPixelSize(20);
        f.setBold(true);
        title->setFont(f);
        title->setStyleSheet(QStringLiteral("color: white;"));
        sel->addWidget(title);
        sel->addWidget(m_monthCombo);
        sel->addStretch(1);
        m_saveIcon
            = m_header->addAction(timesheetSaveIcon(Qt::white), QStringLiteral("Lưu thay đổi"));
        m_saveIcon->setObjectName(QStringLiteral("saveAction"));
        // Stays hidden until refreshMarks finds unsaved changes.
        m_saveIcon->hide();
    }
    m_header->titleLabel()->hide();
    // The selectors stand in for the header's own title, which is hidden, and the stretch factor
    // lets them take the free width.
    row->insertWidget(2, selectors, 1);
}

// Makes the row of action buttons above the tabs. Worker2 gets a short plain row; Worker and Admin
// get more buttons, wrapped in a scroll area so that a narrow window can still reach them. Two
// buttons are connected here, the ones that open other pages; the rest just get object names by
// which they can be found. The save button also joins m_saveButtons, so refreshMarks can enable
// and disable it.
QWidget *TimesheetScreen::buildToolbar()
{
    const Screen screen = m_state.screen();
    auto *bar = new QWidget;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(0);
    auto add = [&](const QString &name, const QString &text) {
        auto *b = new QPushButton(text, bar);
        b->setObjectName(name);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(
            QStringLiteral("QPushButton { padding: 8px 14px; border-radius: 16px;"
                           " background: #EDE7F6; color: #4527A0; font-size: 14px; }"
                           " QPushButton:disabled { background: #EEEEEE; color: #9E9E9E; }"));
        row->addWidget(b);
        return b;
    };
    if (screen == Screen::Worker2) {
        add(QStringLiteral("addEmployee"), QStringLiteral("Thêm nhân viên mới"));
        row->addSpacing(16);
        m_saveButtons << add(QStringLiteral("saveChanges"), QStringLiteral("Lưu thay đổi"));
        row->addStretch(1);
        return bar;
    }
    add(QStringLiteral("addEmployee"), QStringLiteral("➕ NV mới"));
    row->addSpacing(10);
    m_saveButtons << add(QStringLiteral("saveChanges"), QStringLiteral("❤️Lưu thay đổi"));
    row->addSpacing(6);
    add(QStringLiteral("copyYesterday"), QStringLiteral("💚Như hôm qua"));
    row->addSpacing(6);
    QPushButton *all = add(QStringLiteral("allProjects"),
        screen == Screen::Worker ? QStringLiteral("💙Chấm tất cả") : QStringLiteral("💙Xem tất cả"));
    connect(all, &QPushButton::clicked, this, &TimesheetScreen::openAllProjects);
    row->addSpacing(10);
    add(QStringLiteral("addPrevious"), QStringLiteral("➕ NV như trước"));
    row->addSpacing(16);
    add(QStringLiteral("deleteEmployee"), QStringLiteral("🗑️ Xoá CN"));
    row->addSpacing(16);
    QPushButton *summary
        = add(QStringLiteral("monthlySummary"), QStringLiteral("⚙️ TH tháng"));
    connect(summary, &QPushButton::clicked, this, &TimesheetScreen::openMonthlySummary);
    row->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("toolbarScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(bar);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Vertical scrolling is switched off, so the area has to be at least as high as the bar; the
    // extra 12 pixels are spare height below it.
    scroll->setFixedHeight(bar->sizeHint().height() + 12);
    return scroll;
}

// Builds everything under the title bar. m_bodyStack has the tabs and grid as page 0 and a busy
// ring as page 1, and an overlay is created over the whole body. The All screen puts a stack of
// its own around the grid, with the grid as page 0 and the empty-month text as page 1. Other
// methods switch these stacks by number, so the order of the addWidget calls matters.
void TimesheetScreen::buildBody()
{
    const Screen screen = m_state.screen();
    QBoxLayout *page = m_pageBody;
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("timesheetBody"));
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *content = new QWidget;
    auto *contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(0);
    m_tabs = new QTabBar;
    m_tabs->setObjectName(QStringLiteral("valueTabs"));
    m_tabs->setExpanding(false);
    m_tabs->setUsesScrollButtons(true);
    // "&" would mark a shortcut letter in a tab label.
    for (const Tab &t : tabsOf(screen))
        m_tabs->addTab(vx::ui::plainShortcutText(t.label));
    // Connected after the tabs are in. Adding the first tab makes it current and emits
    // currentChanged, which would run selectTab and rebuildGrid while m_model does not exist yet.
    connect(m_tabs, &QTabBar::currentChanged, this, &TimesheetScreen::selectTab);

    if (screen == Screen::All) {
        contentColumn->addWidget(m_tabs);
        auto *row = new QWidget;
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(8, 8, 8, 8);
        h->setSpacing(8);
        auto *copy = new QPushButton(QStringLiteral("💚Như hôm qua"), row);
        copy->setObjectName(QStringLiteral("copyYesterday"));
        h->addWidget(copy);
        h->addStretch(1);
        m_unsavedLabel = vx::ui::plainLabel({}, row);
        m_unsavedLabel->setObjectName(QStringLiteral("unsavedCount"));
        m_unsavedLabel->setStyleSheet(QStringLiteral("color: #D32F2F;"));
        h->addWidget(m_unsavedLabel);
        auto *save = new QPushButton(QStringLiteral("❤️Lưu thay đổi"), row);
        save->setObjectName(QStringLiteral("saveChanges"));
        h->addWidget(save);
        auto *help
            = new QPushButton(QStringLiteral("Mọi thắc mắc vui lòng liên hệ NV hỗ trợ"), row);
        help->setObjectName(QStringLiteral("helpSave"));
        h->addWidget(help);
        // The help button follows the save button: both can be pressed only while there are
        // unsaved changes.
        m_saveButtons << save << help;
        contentColumn->addWidget(row);
        // Every project in one grid, whatever their number.
        m_model = new TimesheetGridModel(&m_state, QString(), this);
        m_model->setKind(m_kind);
        auto *view = new TimesheetGridView(m_model);
        view->setObjectName(QStringLiteral("projectSections"));
        m_views << view;
        connect(m_model, &TimesheetGridModel::edited, this, &TimesheetScreen::refreshMarks);
        m_emptyMonth = vx::ui::plainLabel({});
        m_emptyMonth->setObjectName(QStringLiteral("emptyMonth"));
        m_emptyMonth->setAlignment(Qt::AlignCenter);
        m_allStack = new QStackedWidget;
        m_allStack->addWidget(view);
        m_allStack->addWidget(m_emptyMonth);
        contentColumn->addWidget(m_allStack, 1);
    } else {
        contentColumn->addWidget(buildToolbar());
        contentColumn->addWidget(m_tabs);
        // The model gets a pointer to m_state, not a copy, so the screen and the grid see the same
        // rows and edits. Its edited signal leads to refreshMarks, which brings the save buttons
        // up to date after each cell change.
        m_model = new TimesheetGridModel(&m_state, QString(), this);
        m_model->setKind(m_kind);
        auto *view = new TimesheetGridView(m_model);
        m_views << view;
        connect(m_model, &TimesheetGridModel::edited, this, &TimesheetScreen::refreshMarks);
        connect(m_model, &TimesheetGridModel::nameTapped, this, &TimesheetScreen::staffTapped);
        connect(view, &TimesheetGridView::paletteInfoRequested, this,
            &TimesheetScreen::showPaletteInfo);
        contentColumn->addWidget(view, 1);
    }

    m_bodyStack = new QStackedWidget;
    m_bodyStack->addWidget(content);
    auto *spinnerPage = new QWidget;
    auto *spin = new QVBoxLayout(spinnerPage);
    spin->addWidget(new ui::BusyRing(36, spinnerPage), 0, Qt::AlignCenter);
    m_bodyStack->addWidget(spinnerPage);
    column->addWidget(m_bodyStack, 1);
    m_overlay = new ui::BusyOverlay(m_body);

    if (screen == Screen::Worker2) {
        // Page 0 is waiting, page 1 the failure text, page 2 the body. A new stack shows its first
        // page, so the screen starts out waiting until openWorker2 picks one of the others.
        m_phases = new QStackedWidget(this);
        auto *waiting = new QWidget;
        auto *w = new QVBoxLayout(waiting);
        w->addWidget(new ui::BusyRing(36, waiting), 0, Qt::AlignCenter);
        auto *failed = new QWidget;
        auto *f = new QVBoxLayout(failed);
        m_failureLabel = vx::ui::plainLabel({}, failed);
        m_failureLabel->setObjectName(QStringLiteral("failureText"));
        m_failureLabel->setAlignment(Qt::AlignCenter);
        f->addWidget(m_failureLabel, 1);
        m_phases->addWidget(waiting);
        m_phases->addWidget(failed);
        m_phases->addWidget(m_body);
        page->addWidget(m_phases, 1);
        // Until the opening has completed only the back arrow shows.
        findChild<QWidget *>(QStringLiteral("titleSelectors"))->hide();
    } else {
        page->addWidget(m_body, 1);
    }
    // Nothing has been edited yet, so this first call gives the save buttons and the unsaved count
    // their starting state.
    refreshMarks();
}

// Worker2 replaces its whole content with the busy ring, while the other screens keep the grid in
// place under an overlay.
void TimesheetScreen::setLoading(bool loading)
{
    m_isLoading = loading;
    if (m_state.screen() == Screen::Worker2) {
        m_bodyStack->setCurrentIndex(loading ? 1 : 0);
        return;
    }
    m_overlay->setVisible(loading);
}

// Brings all signs of unsaved work in line with m_state. The icon and the count exist on the All
// screen alone, hence the null checks. Code that changes or clears the change sets has to reach
// this, directly or through rebuildGrid, or the save buttons show an outdated state.
void TimesheetScreen::refreshMarks()
{
    const bool unsaved = m_state.hasUnsavedChanges();
    for (QPushButton *b : std::as_const(m_saveButtons))
        b->setEnabled(unsaved);
    if (m_saveIcon)
        m_saveIcon->setVisible(unsaved);
    if (m_unsavedLabel) {
        m_unsavedLabel->setVisible(unsaved);
        m_unsavedLabel->setText(
            QStringLiteral("Có %1 thay đổi chưa lưu").arg(m_state.unsavedCount()));
    }
}

// Copies the months, projects and current selection from m_state into the boxes, so the state must
// be complete before the call. A month or project that is not in its list gives index -1, which
// leaves that combo box without a selection.
void TimesheetScreen::fillSelectors()
{
    const QString month = m_state.selectedMonth.value_or(QString());
    m_monthCombo->clear();
    for (const QString &m : std::as_const(m_state.months))
        m_monthCombo->addItem(timesheetMonthLabel(m), m);
    m_monthCombo->setCurrentIndex(m_monthCombo->findData(month));
    if (m_projectBox) {
        m_projectBox->setItems(m_state.departments);
        m_projectBox->setValue(m_state.selectedDepartment.value_or(QString()));
    }
    if (m_projectCombo) {
        m_projectCombo->clear();
        m_projectCombo->addItems(m_state.departments);
        m_projectCombo->setCurrentIndex(
            m_projectCombo->findText(m_state.selectedDepartment.value_or(QString())));
    }
}

void TimesheetScreen::rebuildGrid()
{
    if (m_state.screen() == Screen::All) {
        showAllProjects();
    } else {
        // The loading mark belongs to Worker2 alone and stays on until m_isDataLoaded is set. It
        // is passed on before the kind, so the model already knows it when the kind arrives.
        m_model->setLoading(m_state.screen() == Screen::Worker2 && !m_isDataLoaded);
        m_model->setKind(m_kind);
    }
    refreshMarks();
}

void TimesheetScreen::showAllProjects()
{
    m_model->setKind(m_kind);
    // Read after setKind, since the model's list of projects decides between the grid and the text
    // saying that the month has no data.
    const bool empty = m_model->projects().isEmpty();
    if (empty)
        vx::ui::setPlainText(m_emptyMonth,
            QStringLiteral("Không có dữ liệu cho tháng ") + m_state.selectedMonth.value_or(QString()));
    m_allStack->setCurrentIndex(empty ? 1 : 0);
}

// Serves both the tab bar's signal and direct calls. For a direct call the bar is moved as well,
// with its signals blocked so that currentChanged does not enter this method a second time. An
// index outside the list is ignored, including the -1 a tab bar reports when it has no current
// tab. Rows are not loaded again, because the records already hold all the value columns.
void TimesheetScreen::selectTab(int index)
{
    const QList<Tab> tabs = tabsOf(m_state.screen());
    if (index < 0 || index >= tabs.size())
        return;
    m_kind = tabs[index].kind;
    if (m_tabs->currentIndex() != index) {
        QSignalBlocker block(m_tabs);
        m_tabs->setCurrentIndex(index);
    }
    rebuildGrid();
}

// ---------------------------------------------------------------- opening

void TimesheetScreen::start()
{
    // Worker2 has to pass through its waiting page first, and the All screen has neither a sync
    // nor staff colours. Worker and Admin start three tasks that do not wait for each other.
    // loadStaffColors uses the department given to the constructor and ends at once when there was
    // none.
    const Screen screen = m_state.screen();
    if (screen == Screen::Worker2) {
        vx::detach(openWorker2());
        return;
    }
    if (screen == Screen::All) {
        setLoading(true);
        vx::detach(initializeData());
        return;
    }
    vx::detach(loadLastSyncTime());
    vx::detach(initializeData());
    vx::detach(loadStaffColors());
}

QCoro::Task<> TimesheetScreen::openWorker2()
{
    QPointer<TimesheetScreen> self(this);
    // Without a user name there is no account to load for, so the failure page is shown and opened
    // is emitted here. On the normal path initializeData emits it.
    if (m_state.username.isEmpty()) {
        m_failureText = QStringLiteral("Error: Exception: No username found");
        m_failureLabel->setText(m_failureText);
        m_phases->setCurrentIndex(1);
        Q_EMIT opened();
        co_return;
    }
    co_await initializeData();
    if (!self)
        co_return;
    findChild<QWidget *>(QStringLiteral("titleSelectors"))->show();
    // Reached even when loading went wrong, because initializeData catches those errors itself and
    // reports them with a notice. The failure page is thus kept for the missing user name.
    m_phases->setCurrentIndex(2);
}

// Reads when the last download took place and schedules a new one if that is too long ago. A
// missing entry leaves m_lastSyncTime as it was, and isSyncNeeded decides on that. A text that
// cannot be read as a date is logged and ends the task without a download.
QCoro::Task<> TimesheetScreen::loadLastSyncTime()
{
    try {
        const std::optional<QString> text
            = vx::prefs::store().getString(QString::fromLatin1(LastSyncKey));
        if (text) {
            QDateTime parsed = QDateTime::fromString(*text, Qt::ISODateWithMs);
            // A text that does not parse whole is tried again without its last digits:
            // "2024-05-03T08:15:30.123456" has 26 characters, and its first 23 are
            // "2024-05-03T08:15:30.123", which ends at the milliseconds.
            if (!parsed.isValid() && text->size() > 23) // microseconds
                parsed = QDateTime::fromString(text->left(23), Qt::ISODateWithMs);
            if (!parsed.isValid())
                throw vx::FormatError(QStringLiteral("Invalid date: ") + *text);
            m_lastSyncTime = parsed;
        }
    } catch (const std::exception &) {
        debugLog(QStringLiteral("Error loading last sync time: ")
            + vx::describeError(std::current_exception()));
        co_return;
    }
    if (!TimesheetState::isSyncNeeded(m_lastSyncTime, Clock::current().now()))
        co_return;
    debugLog(QStringLiteral("Sync needed based on time threshold"));
    const auto delay = Delay::current().scaled(std::chrono::milliseconds(500));
    // With the screen as context: a screen closed by then runs nothing.
    QTimer::singleShot(delay, this, [this] { vx::detach(syncDataFromServer()); });
    co_return;
}

// Loads in a fixed order: the project list, the months, then the rows, because each step needs the
// selection made by the one before. A failing project request is just logged, and the screen goes
// on with the projects found locally. A later failure shows a notice. As long as the screen still
// exists, both cases reach the end, where the loading state is lifted and opened is emitted.
QCoro::Task<> TimesheetScreen::initializeData()
{
    QPointer<TimesheetScreen> self(this);
    const Screen screen = m_state.screen();
    setLoading(true);
    const QString account = screen == Screen::Admin ? adminSourceAccount() : m_state.username;
    try {
        const QStringList projects = co_await fetchProjectList(account);
        if (!self)
            co_return;
        if (!projects.isEmpty())
            m_state.departments = projects;
    } catch (const std::exception &) {
        debugLog(
            QStringLiteral("Project API error: ") + vx::describeError(std::current_exception()));
    }
    if (!self)
        co_return;
    try {
        const QStringList local = co_await localProjects();
        if (!self)
            co_return;
        QStringList all = m_state.departments + local;
        // std::unique drops equal neighbours only, so the sort has to come first. Server projects
        // B, A and local projects A, C become A, A, B, C and then A, B, C.
        std::sort(all.begin(), all.end());
        all.erase(std::unique(all.begin(), all.end()), all.end());
        m_state.departments = all;
        // The wished project wins if it is listed; otherwise the first in sorted order is taken.
        // With no projects at all the selection is cleared, and loadAttendanceData then returns
        // without reading.
        if (screen == Screen::Worker2) {
            if (m_state.departments.contains(m_preferredProject))
                m_state.selectedDepartment = m_preferredProject;
            else if (!m_state.departments.isEmpty())
                m_state.selectedDepartment = m_state.departments.first();
            else
                m_state.selectedDepartment.reset();
        }
        const QString current = timesheetCurrentMonth();
        if (screen == Screen::All) {
            m_state.months = QStringList { current };
        } else {
            QStringList months = co_await localMonths();
            if (!self)
                co_return;
            // Newest first, the current month in its place: a later month
            // with rows stays first and is the one shown.
            if (!months.contains(current)) {
                // Relies on localMonths giving the newest month first; "yyyy-MM" texts sort like
                // dates. With 2024-05 as the current month and 2024-06, 2024-04 stored, the first
                // smaller entry is 2024-04, so the result is 2024-06, 2024-05, 2024-04. If no
                // entry is smaller, the month goes to the end.
                auto at = std::find_if(
                    months.begin(), months.end(), [&](const QString &m) { return m < current; });
                months.insert(at, current);
            }
            m_state.months = months;
        }
        // The list cannot be empty here, since the current month is in it on every path.
        m_state.selectedMonth = m_state.months.first();
        fillSelectors();
        if (screen == Screen::All)
            co_await loadAllProjectsData();
        else
            co_await loadAttendanceData();
    } catch (const std::exception &) {
        debugLog(QStringLiteral("Init error: ") + vx::describeError(std::current_exception()));
        if (self)
            showNotice(QStringLiteral("Không thể tải dữ liệu"), true);
    }
    if (!self)
        co_return;
    setLoading(false);
    m_opened = true;
    rebuildGrid();
    Q_EMIT opened();
}

// Loads one project's month into attendanceRecords and then the names of its workers. Without a
// month or a project it returns at once. Errors are caught here, logged and shown, so callers such
// as the sync do not see them as exceptions.
QCoro::Task<> TimesheetScreen::loadAttendanceData()
{
    if (!m_state.selectedMonth || !m_state.selectedDepartment)
        co_return;
    QPointer<TimesheetScreen> self(this);
    const Screen screen = m_state.screen();
    // Copies, because the user may pick something else during the waits below; this load goes on
    // with the pair it started with.
    const QString dept = *m_state.selectedDepartment;
    const QString month = *m_state.selectedMonth;
    try {
        if (screen == Screen::Worker) {
            // Worker empties its grid at once, and Worker2 marks its rows as loading. Admin keeps
            // showing the old rows until the new ones arrive.
            m_state.attendanceRecords = RecordList();
            rebuildGrid();
        } else if (screen == Screen::Worker2) {
            m_isDataLoaded = false;
            rebuildGrid();
        }
        const MonthOrder order
            = screen == Screen::Worker ? MonthOrder::ByNgay : MonthOrder::ByMaNVThenNgay;
        const QList<QVariantMap> rows = co_await monthRows(dept, month, order);
        if (!self)
            co_return;
        QList<WorkingRecord> records;
        records.reserve(rows.size());
        // Read once, so all rows of this load are given the same time as their default.
        const QString now = Clock::current().now().time().toString(QStringLiteral("HH:mm:ss"));
        for (const QVariantMap &row : rows)
            records.append(screen == Screen::Worker2
                    ? rawRecordFromRow(row)
                    : workingRecordFromRow(row, dept, m_state.username, QStringLiteral("Ro"), now));
        m_state.attendanceRecords = RecordList(std::move(records));
        if (screen == Screen::Worker2)
            m_isDataLoaded = true;
        // Shows the rows before the names are known; loadStaffNames draws the grid again once it
        // has them.
        rebuildGrid();
        co_await loadStaffNames(m_state.uniqueEmployees());
    } catch (const std::exception &) {
        debugLog(QStringLiteral("Error loading attendance data: ")
            + vx::describeError(std::current_exception()));
        if (self)
            showNotice(QStringLiteral("Không thể tải dữ liệu chấm công"), true);
    }
}

QCoro::Task<> TimesheetScreen::loadStaffNames(QStringList codes)
{
    QPointer<TimesheetScreen> self(this);
    const QList<QPair<QString, QString>> names = co_await staffNames(codes);
    if (!self)
        co_return;
    // Cleared after the wait, not before, so the previous names stay visible until the new ones
    // can replace them. Names of workers who are not in the new list disappear here.
    m_state.staffNames.clear();
    QStringList logged;
    for (const auto &[code, name] : names) {
        m_state.staffNames.insert(code, name);
        logged << code + QStringLiteral(": ") + name;
    }
    if (m_state.screen() == Screen::Worker)
        debugLog(QStringLiteral("Staff names: {") + logged.join(QStringLiteral(", ")) + u'}');
    rebuildGrid();
}

// Loads the rows of every project for the All screen and builds the lookup of names per project.
// It also runs when the month changes, and its first step empties both change sets, so edits that
// were not saved are gone after it. With no month or no projects it returns before touching them.
QCoro::Task<> TimesheetScreen::loadAllProjectsData()
{
    if (!m_state.selectedMonth || m_state.departments.isEmpty())
        co_return;
    QPointer<TimesheetScreen> self(this);
    m_state.modifiedRecords.clear();
    m_state.newRecords.clear();
    refreshMarks();
    const QString month = *m_state.selectedMonth;
    const QStringList dates = m_state.recentDates();
    if (dates.isEmpty())
        debugLog(
            QStringLiteral("No recent dates match the selected month, loading entire month data"));
    const QStringList departments = m_state.departments;
    const QString user = m_state.username;
    const QString now = Clock::current().now().time().toString(QStringLiteral("HH:mm:ss"));
    // Two reads for all projects together (rows, then names), grouped here:
    // one read per project made opening thousands of them take seconds.
    QHash<QString, QList<WorkingRecord>> byProject;
    try {
        // A failure here is logged and leaves byProject empty. The code below then stores an empty
        // result, so rows of the former month do not remain under the new one.
        byProject = co_await projectsRecords(departments, dates, month, user, now);
    } catch (const std::exception &) {
        debugLog(QStringLiteral("Error loading data for all projects: ")
            + vx::describeError(std::current_exception()));
    }
    if (!self)
        co_return;
    QMap<QString, RecordList> data;
    QMap<QString, QStringList> codesOf;
    QStringList allCodes;
    QSet<QString> seen;
    for (const QString &dept : departments) {
        // take moves the list out of the hash, so the rows of a project are not copied. Projects
        // without rows are left out of the result and get no section in the grid.
        QList<WorkingRecord> records = byProject.take(dept);
        if (records.isEmpty() || data.contains(dept))
            continue;
        QStringList codes;
        QSet<QString> inProject;
        for (const WorkingRecord &record : std::as_const(records)) {
            const QString code = record.maNV();
            // Two lists are built in one pass, both in order of first appearance. If project A has
            // workers N1, N1, N2 and project B has N2, N3, the project lists are N1, N2 and N2,
            // N3, while allCodes is N1, N2, N3, so N2 is looked up once. A null code stays in its
            // project's list but is not looked up.
            if (!inProject.contains(code)) {
                inProject.insert(code);
                codes << code;
            }
            if (!code.isNull() && !seen.contains(code)) {
                seen.insert(code);
                allCodes << code;
            }
        }
        data.insert(dept, RecordList(std::move(records)));
        codesOf.insert(dept, std::move(codes));
    }
    const QHash<QString, QString> known = co_await staffNamesByCode(allCodes);
    if (!self)
        co_return;
    QHash<QString, QHash<QString, QString>> names;
    for (auto it = codesOf.cbegin(); it != codesOf.cend(); ++it) {
        QHash<QString, QString> map;
        for (const QString &code : it.value())
            map.insert(code, staffNameOf(known, code));
        names.insert(it.key(), map);
    }
    // Rows and names are stored together after the last wait, so the grid cannot be drawn with the
    // rows of one load and the names of another.
    m_state.allProjectsData = std::move(data);
    m_state.staffNamesByDept = std::move(names);
    rebuildGrid();
}

// Downloads the account's rows behind a progress dialog that the user cannot dismiss, records the
// time, and reloads the selected project. Both the sync button and the timer set in
// loadLastSyncTime lead here. Success and failure meet again below the try block, where the dialog
// is closed before any notice appears.
QCoro::Task<> TimesheetScreen::syncDataFromServer()
{
    QPointer<TimesheetScreen> self(this);
    setLoading(true);
    // A QPointer, since the dialog is a child of the window and can be deleted with it during the
    // download; it is tested before each use after the wait.
    QPointer<ui::BarrierDialog> dialog = new ui::BarrierDialog(window());
    dialog->setObjectName(QStringLiteral("syncDialog"));
    dialog->setDismissible(false);
    dialog->setWindowTitle(QStringLiteral("Đang đồng bộ dữ liệu"));
    {
        auto *column = new QVBoxLayout(dialog);
        column->setContentsMargins(24, 20, 24, 20);
        auto *title = vx::ui::plainLabel(QStringLiteral("Đang đồng bộ dữ liệu"), dialog);
        QFont f = title->font();
        f.setPixelSize(18);
        f.setBold(true);
        title->setFont(f);
        column->addWidget(title);
        column->addSpacing(12);
        column->addWidget(new ui::BusyRing(32, dialog), 0, Qt::AlignHCenter);
        column->addSpacing(16);
        column->addWidget(vx::ui::plainLabel(QStringLiteral("Vui lòng đợi trong giây lát..."), dialog), 0,
            Qt::AlignHCenter);
    }
    if (Navigator *nav = Navigator::of(this)) {
        nav->showDialog(dialog);
    } else {
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
    }
    // The Admin screen downloads from a different path than the others, matching its different
    // source account.
    const char *prefix = m_state.screen() == Screen::Admin ? "/chamcongqldv/" : "/chamcongcn/";
    const QString account = sourceAccount();
    std::optional<QString> failure;
    try {
        const int count = co_await downloadTimesheets(prefix, account);
        // The rows are stored: their time is too, also for a screen that
        // closed meanwhile, or the next opening downloads again.
        const QDateTime now = Clock::current().now();
        const QString stamp = vx::localIsoTimestamp(Clock::current().microsecondsSinceEpoch());
        vx::prefs::setString(QString::fromLatin1(LastSyncKey), stamp);
        if (!self) {
            // The progress dialog belongs to the window, not the screen: it
            // must not outlive a screen that closed during the download.
            if (dialog)
                dialog->accept();
            co_return;
        }
        debugLog(QStringLiteral("Downloaded %1 time-sheet rows").arg(count));
        m_lastSyncTime = now;
        // loadAttendanceData handles its own errors, so a failed reload shows its own notice and
        // the sync still counts as done. The time was stored above for the same reason: it belongs
        // to the download, not to the reload.
        co_await loadAttendanceData();
    } catch (const std::exception &) {
        failure = vx::describeError(std::current_exception());
    }
    if (dialog)
        dialog->accept();
    if (!self)
        co_return;
    if (failure) {
        debugLog(QStringLiteral("Sync error: ") + *failure);
        showNotice(QStringLiteral("Không thể đồng bộ dữ liệu: ") + *failure, true);
    } else {
        showNotice(QStringLiteral("Đã đồng bộ dữ liệu từ máy chủ thành công"), false);
    }
    setLoading(false);
    rebuildGrid();
    Q_EMIT synced();
}

// Reads the colour marks of the selected project from the preferences. It contains no co_await, so
// it runs through in one go and needs no check that the screen still exists. No stored text means
// no marks; a text that cannot be read is logged and leaves the present marks alone.
QCoro::Task<> TimesheetScreen::loadStaffColors()
{
    if (!m_state.selectedDepartment)
        co_return;
    const QString dept = *m_state.selectedDepartment;
    try {
        const std::optional<QString> text
            = vx::prefs::store().getString(QStringLiteral("staff_colors_") + dept);
        if (!text) {
            m_state.staffColors.clear();
            rebuildGrid();
            co_return;
        }
        // Member order is the marking order, so no QJsonDocument (it sorts).
        const nlohmann::ordered_json doc
            = nlohmann::ordered_json::parse(text->toStdString(), nullptr, false);
        if (doc.is_discarded() || !doc.is_object())
            throw vx::FormatError(QStringLiteral("FormatException: not a JSON object: ") + *text);
        QList<QPair<QString, QRgb>> marks;
        for (auto it = doc.begin(); it != doc.end(); ++it) {
            bool ok = false;
            const QString valueText = QString::fromStdString(it.value().dump());
            // Colours are whole numbers holding ARGB, and an opaque one is too large for a signed
            // 32-bit integer: 4294901760 is 0xFFFF0000, opaque red. Hence the 64-bit parse and the
            // cast to quint32. A text or a fraction such as 1.5 leaves ok false and rejects the
            // entire set, because marks reaches m_state only after the loop.
            const qint64 v = it.value().is_number() ? valueText.toLongLong(&ok) : 0;
            if (!ok)
                throw vx::FormatError(
                    QStringLiteral("FormatException: Invalid radix-10 number: ") + valueText);
            marks.append({ QString::fromStdString(it.key()), QRgb(quint32(v)) });
        }
        m_state.staffColors = marks;
        debugLog(QStringLiteral("Loaded staff colors for %1: %2").arg(dept).arg(marks.size()));
        rebuildGrid();
    } catch (const std::exception &) {
        debugLog(QStringLiteral("Error loading staff colors: ")
            + vx::describeError(std::current_exception()));
    }
    co_return;
}

// ---------------------------------------------------------------- selection

void TimesheetScreen::selectDepartment(const QString &department)
{
    // Stores the choice first, since both loads started below read it from m_state. The box is set
    // as well, for calls that do not come from it.
    const Screen screen = m_state.screen();
    m_state.selectedDepartment = department;
    if (m_projectBox)
        m_projectBox->setValue(department);
    // Worker drops the old project's rows and its unsaved edits before the new rows are requested.
    // The other screens do not clear their change sets here, so their edits stay pending across a
    // change of project.
    if (screen == Screen::Worker) {
        m_state.attendanceRecords = RecordList();
        m_state.modifiedRecords.clear();
        m_state.newRecords.clear();
        rebuildGrid();
    }
    vx::detach(loadAttendanceData());
    if (screen == Screen::Worker || screen == Screen::Admin)
        vx::detach(loadStaffColors());
}

void TimesheetScreen::selectMonth(const QString &month)
{
    // Must be set before the load starts, because the load takes the month from m_state. On the
    // All screen the load also discards unsaved edits.
    m_state.selectedMonth = month;
    if (m_state.screen() == Screen::All)
        vx::detach(loadAllProjectsData());
    else
        vx::detach(loadAttendanceData());
}

// ---------------------------------------------------------------- navigation

void TimesheetScreen::openAllProjects()
{
    // Without a navigator there is nowhere to push the page, so the button does nothing and no
    // page is created.
    if (Navigator *nav = Navigator::of(this))
        nav->push(new AllProjectsView);
}

void TimesheetScreen::openMonthlySummary()
{
    if (Navigator *nav = Navigator::of(this))
        nav->push(new ProjectWorkerAuto(
            m_state.selectedDepartment.value_or(QString()), m_state.username));
}

void TimesheetScreen::showPaletteInfo()
{
    // Only explains how to mark a worker; it changes no state.
    auto *dialog = new ui::BarrierDialog(window());
    dialog->setObjectName(QStringLiteral("paletteInfo"));
    dialog->setWindowTitle(QStringLiteral("Đánh dấu nhân viên"));
    auto *column = new QVBoxLayout(dialog);
    auto *title = vx::ui::plainLabel(QStringLiteral("Đánh dấu nhân viên"), dialog);
    QFont f = title->font();
    f.setPixelSize(18);
    f.setBold(true);
    title->setFont(f);
    column->addWidget(title);
    column->addWidget(
        vx::ui::plainLabel(QStringLiteral("Nhấn vào tên nhân viên để chọn màu đánh dấu."), dialog));
    auto *buttons = new QDialogButtonBox(dialog);
    QPushButton *close = buttons->addButton(QStringLiteral("Đóng"), QDialogButtonBox::AcceptRole);
    close->setObjectName(QStringLiteral("paletteClose"));
    connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    column->addWidget(buttons);
    if (Navigator *nav = Navigator::of(this)) {
        nav->showDialog(dialog);
    } else {
        // Without a navigator the dialog is shown directly and has to delete itself on closing.
        // Otherwise it would live on, hidden, as a child of the window.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
    }
}

} // namespace vx::timesheets
