/*
 * Runs the monthly attendance screen: a month and a branch are chosen, four lists are downloaded
 * one after another, two of them are shown as tables, and the whole set is written to a workbook
 * and handed to the share sheet. The choices, the lists and the loaded flag live in one data
 * object, which the table models point into and redraw() turns into widget state. Changing a
 * choice clears the loaded flag, which brings back the start card and hides the export button
 * until a sync succeeds. Sync and export are coroutines that hold both header buttons while they
 * run, so neither starts during the other. After a wait they check that the screen still exists
 * before touching it.
 */
#include "attendance/chamcongthang.h"
#include "ui/write_guard.h"

#include <QAbstractTableModel>
#include <algorithm>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "attendance/attendance_settings.h"
#include "attendance/attendance_widgets.h"
#include "attendance/chamcong_backend.h"
#include "attendance/chamcongthang_export.h"
#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/export_folder.h"
#include "core/navigator.h"
#include "core/settings.h"
#include "platform/registry.h"
#include "platform/share_sheet.h"
#include "ui/barrier_dialog.h"
#include "ui/busy_ring.h"
#include "ui/page_header.h"
#include "ui/question_dialog.h"

using namespace vx::attendance;

namespace vx::attendance {

// One downloaded list as a table: the first record's keys as headers, each
// record's values in its own order.
class MonthListModel final : public QAbstractTableModel {
public:
    // Keeps a pointer to the caller's list, not a copy, so the list object must stay at the same
    // address. Its contents may be replaced in place, provided refresh() is called straight
    // afterwards.
    MonthListModel(const MonthList *list, QObject *parent)
        : QAbstractTableModel(parent)
        , m_list(list)
    {
        refresh();
    }

    void refresh()
    {
        // The reset makes attached views drop what they know of both rows and columns, since a new
        // list may change either. Row counts are read live from the list, but the headers are
        // cached here, so an empty list ends with no rows and no columns.
        beginResetModel();
        m_keys.clear();
        if (!m_list->empty())
            for (const auto &[key, value] : m_list->front().items())
                m_keys << QString::fromStdString(key);
        endResetModel();
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_list->size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_keys.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        const MonthRecord &record = (*m_list)[size_t(index.row())];
        // The column is a position within this record, not a key lookup. A record with three
        // values under five headers gives empty text in columns 3 and 4, and one that is not an
        // object gives a blank row.
        if (!record.is_object() || size_t(index.column()) >= record.size())
            return QString();
        // Object entries cannot be reached by number, so the iterator is walked from the start to
        // the wanted column. The size check above keeps it short of the end.
        auto it = record.begin();
        std::advance(it, index.column());
        return monthValueText(it.value());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        if (orientation == Qt::Horizontal)
            return section < m_keys.size() ? m_keys[section] : QVariant();
        // Row headers count from 1, so row 0 is labelled 1.
        return section + 1;
    }

private:
    const MonthList *m_list;
    QStringList m_keys;
};

QStringList monthOptionsFrom(QDate today)
{
    QStringList out;
    // The outer loop covers two years and the inner one starts at the current month only for this
    // year. For 15 March 2024 it gives 2024-03, 2024-02, 2024-01, then 2023-12 down to 2023-01, 15
    // entries in all. The list therefore has at least 13 entries, and its last one is January of
    // last year.
    for (int y = today.year(); y >= today.year() - 1; --y)
        for (int m = (y == today.year() ? today.month() : 12); m >= 1; --m)
            out << QDate(y, m, 1).toString(QStringLiteral("yyyy-MM"));
    return out;
}

QString monthOptionLabel(const QString &option)
{
    // Cuts by fixed positions, so the option must be exactly "yyyy-MM": "2024-03" gives "03" from
    // position 5 and "2024" from the left, shown as "Tháng 03/2024".
    return QStringLiteral("Tháng ") + option.mid(5, 2) + u'/' + option.left(4);
}

BranchChoice branchChoiceFor(const QString &username, bool own)
{
    // The selection stays unset unless a case below makes it. A user found in neither setting gets
    // no branch options at all, or just the own-records entry when `own` is set; without a
    // selection redraw() keeps the sync button disabled.
    BranchChoice out;
    if (own)
        out.options << OwnRecords;
    const vx::Settings &settings = vx::Settings::current();
    const QJsonObject access = settings.value(QString::fromLatin1(setting::BranchAccessByUser)).toObject();
    const QJsonArray all = settings.value(QString::fromLatin1(setting::AllBranchUsers)).toArray();
    // Being in the all-branches list wins over the user's own access entry. The codes offered are
    // then gathered from every user's entry, without duplicates: entries [B, A] and [B, C] give A,
    // B, C after the sort, behind the "all" choice.
    if (all.contains(QJsonValue(username))) {
        out.options << AllBranches;
        QStringList codes;
        for (auto it = access.constBegin(); it != access.constEnd(); ++it)
            for (const QJsonValue &code : it->toArray())
                if (code.isString() && !codes.contains(code.toString()))
                    codes << code.toString();
        std::sort(codes.begin(), codes.end());
        out.options << codes;
        if (!own)
            out.selected = AllBranches;
    } else if (access.contains(username)) {
        // A user with only an access entry gets those codes in their stored order. A single code
        // is selected at once because there is nothing to choose; with two or more the user must
        // pick.
        QStringList codes;
        for (const QJsonValue &code : access.value(username).toArray())
            if (code.isString())
                codes << code.toString();
        out.options << codes;
        if (!own && codes.size() == 1)
            out.selected = codes.front();
    }
    // Placed last so that the own-records screen starts on the user's own records whichever case
    // ran above.
    if (own)
        out.selected = OwnRecords;
    return out;
}

namespace {

// The undismissable progress dialog of one step; only the flow closes it.
QPointer<vx::ui::BarrierDialog> monthProgressDialog(
    QWidget *context, const QString &objectName, const QString &title, const QString &text)
{
    // Without a navigator there is nowhere to show a dialog, so the result is null. Callers need
    // no check of their own because monthCloseProgress() accepts a null pointer.
    vx::Navigator *nav = context ? vx::Navigator::of(context) : nullptr;
    if (!nav)
        return nullptr;
    auto *dialog = new vx::ui::BarrierDialog;
    dialog->setObjectName(objectName);
    dialog->setDismissible(false);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(16);
    if (!title.isEmpty())
        column->addWidget(look::label(title, dialog, 18, true));
    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    row->addWidget(new vx::ui::BusyRing(32, dialog));
    QLabel *line = look::label(text, dialog, 14);
    line->setObjectName(QStringLiteral("monthProgressText"));
    line->setWordWrap(true);
    row->addWidget(line, 1);
    column->addLayout(row);
    nav->showDialog(dialog);
    return dialog;
}

// Clearing the caller's pointer makes a second call do nothing. The export relies on this, as it
// closes the dialog both before sharing and again after its try block.
void monthCloseProgress(QPointer<vx::ui::BarrierDialog> &dialog)
{
    if (dialog)
        dialog->accept();
    dialog = nullptr;
}

// Indexed by the same number that _startSyncProcess() casts to MonthStep, so the order of the
// lines must follow the order of the steps.
const char *const MonthStepLines[4] = {
    "Bước 1: Đang tải dữ liệu chấm công...",
    "Bước 2: Đang tải dữ liệu trường hợp khác...",
    "Bước 3: Đang tải thông tin nhân viên...",
    "Bước 4: Đang tải định mức công...",
};

QToolButton *monthHeaderButton(QWidget *parent, const QIcon &icon, const QString &tip,
    const QString &name)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(icon);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setIconSize(QSize(24, 24));
    return b;
}

} // namespace

} // namespace vx::attendance

ChamCongThangScreen::ChamCongThangScreen(QString username, QWidget *parent)
    : ChamCongThangScreen(std::move(username), Variant::Branches, parent)
{
}

// The layout must be built before the options are generated: both generators fill combo boxes and
// call redraw(), which uses the buttons and the page stack without null checks. `m_own` is set in
// the initialiser list because the object name, the layout and the branch choices depend on it.
ChamCongThangScreen::ChamCongThangScreen(QString username, Variant variant, QWidget *parent)
    : QWidget(parent)
    , m_username(std::move(username))
    , m_own(variant == Variant::Own)
{
    setObjectName(m_own ? QStringLiteral("ChamCongThang2Screen") : QStringLiteral("ChamCongThangScreen"));
    m_data.diagnosticsUser = vx::Settings::current().text(QString::fromLatin1(setting::DiagnosticsUser));
    buildLayout();
    _generateMonthOptions();
    _generateBranchOptions();
}

void ChamCongThangScreen::buildLayout()
{
    setStyleSheet(QStringLiteral("ChamCongThangScreen, ChamCongThang2Screen { background: #F5F5F5; }"));
    QBoxLayout *body = nullptr;
    m_header = vx::ui::addPageHeader(this, QStringLiteral("Tổng hợp công tháng"), &body);
    m_sync = monthHeaderButton(m_header, style()->standardIcon(QStyle::SP_BrowserReload),
        QStringLiteral("Đồng bộ"), QStringLiteral("monthSync"));
    m_download = monthHeaderButton(m_header, style()->standardIcon(QStyle::SP_ArrowDown),
        QStringLiteral("Tải lượt chấm"), QStringLiteral("monthDownload"));
    m_header->addWidget(m_download);
    m_header->addWidget(m_sync);
    connect(m_sync, &QToolButton::clicked, this, [this] { vx::detach(_showSyncConfirmation()); });
    connect(m_download, &QToolButton::clicked, this, [this] { vx::detach(_exportToExcel()); });

    auto *content = new QWidget(this);
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(12);
    body->addWidget(content, 1);

    QFrame *selection = look::card(content);
    auto *row = new QHBoxLayout(selection);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    // Builds one captioned combo box and adds it to the shared row. It captures local variables by
    // reference, so it may only be called within this function.
    const auto field = [&](const QString &caption, const QString &hint, const QString &name) {
        auto *holder = new QVBoxLayout;
        holder->addWidget(look::label(caption, selection, 13, true));
        auto *box = new QComboBox(selection);
        box->setObjectName(name);
        box->setPlaceholderText(hint);
        box->setMinimumHeight(36);
        holder->addWidget(box);
        row->addLayout(holder, 1);
        return box;
    };
    m_month = field(QStringLiteral("Tháng"), QStringLiteral("Chọn tháng"), QStringLiteral("monthChoice"));
    m_branch = field(QStringLiteral("Chi nhánh"), QStringLiteral("Chọn chi nhánh"),
        QStringLiteral("branchChoice"));
    // `activated` fires only when the user picks an entry, not when redraw() sets the index from
    // code. With a signal that also reported code changes, each redraw could lead back into
    // selectMonth() and clear the loaded flag.
    connect(m_month, &QComboBox::activated, this,
        [this](int i) { selectMonth(m_month->itemData(i).toString()); });
    connect(m_branch, &QComboBox::activated, this,
        [this](int i) { selectBranch(m_branch->itemText(i)); });
    col->addWidget(selection);

    if (m_own) {
        // The last option is January of last year, so its first four characters give last year as
        // the text passed along with the setting: for a date in 2024 that is "2023".
        const QStringList months = monthOptionsFrom(vx::Clock::current().now().date());
        const QString year = vx::Settings::current().text(
            QString::fromLatin1(setting::MonthlyDataFromYear), months.back().left(4));
        QLabel *guide = look::colouredLabel(
            QStringLiteral("⚠️ HƯỚNG DẪN: Chọn tháng cần xem (từ T3/") + year
                + QStringLiteral(") rồi bấm nút Đồng bộ (2 mũi tên xoay tròn) trên cùng bên phải rồi "
                                 "đợi tải dữ liệu.\nSau khi tải xong sẽ thấy nút Tải về (mũi tên trỏ "
                                 "xuống) để lưu bảng excel về máy (chọn Zalo/Mail khi chia sẻ)"),
            content, look::Blue, 12);
        guide->setObjectName(QStringLiteral("monthGuide"));
        guide->setWordWrap(true);
        col->addWidget(guide);
        QLabel *warn = look::colouredLabel(
            QStringLiteral("❌ Nếu bạn là NV xử lý công văn phòng, bạn phải vào từ mục Tổng hợp tháng"),
            content, look::Red, 12);
        warn->setObjectName(QStringLiteral("monthOfficeNote"));
        warn->setWordWrap(true);
        col->addWidget(warn);
    }

    // Page 0 is the start card and page 1 the tabs. redraw() switches by these numbers, so the
    // order of the two addWidget() calls matters.
    m_content = new QStackedWidget(content);
    QFrame *start = look::card(m_content, QStringLiteral("monthStartCard"));
    auto *startCol = new QVBoxLayout(start);
    startCol->setContentsMargins(24, 32, 24, 32);
    startCol->addStretch(1);
    QLabel *lead = look::label(QStringLiteral("Chọn tháng và chi nhánh để bắt đầu"), start, 16, true);
    lead->setAlignment(Qt::AlignCenter);
    startCol->addWidget(lead);
    QLabel *hint = look::colouredLabel(
        QStringLiteral("Nhấn nút đồng bộ trên appbar để tải dữ liệu"), start, look::Grey, 14);
    hint->setAlignment(Qt::AlignCenter);
    startCol->addWidget(hint);
    startCol->addStretch(1);
    auto *startHolder = new QWidget(m_content);
    auto *startCentre = new QVBoxLayout(startHolder);
    startCentre->setContentsMargins(0, 0, 0, 0);
    startCentre->addStretch(1);
    startCentre->addWidget(start);
    startCentre->addStretch(1);
    m_content->addWidget(startHolder);

    m_tabs = new QTabWidget(m_content);
    m_tabs->setObjectName(QStringLiteral("monthTabs"));
    // Makes one tab as a stack of its own: page 0 holds the table, page 1 the note for an empty
    // list, and refillTables() picks between them by index. The new model is handed back through
    // the reference parameter so that it can be refreshed later.
    const auto tablePage = [this](const MonthList *list, MonthListModel *&model,
                               const QString &empty, const QString &name) {
        auto *page = new QStackedWidget(m_tabs);
        model = new MonthListModel(list, this);
        auto *view = new QTableView(page);
        view->setObjectName(name);
        view->setModel(model);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
        view->horizontalHeader()->setDefaultSectionSize(120);
        page->addWidget(view);
        QLabel *none = look::colouredLabel(empty, page, look::Grey, 14);
        none->setObjectName(name + QStringLiteral("Empty"));
        none->setAlignment(Qt::AlignCenter);
        page->addWidget(none);
        return page;
    };
    // Each model is bound to the address of a list inside `m_data`. Later downloads are moved into
    // that same member, so the models need no rebinding.
    m_checkInPage = tablePage(&m_data._attendanceData, m_checkIns,
        QStringLiteral("Không có dữ liệu chấm công"), QStringLiteral("monthCheckInTable"));
    m_requestPage = tablePage(&m_data._otherCaseData, m_requests,
        QStringLiteral("Không có dữ liệu vắng nghỉ tăng ca"), QStringLiteral("monthRequestTable"));
    m_tabs->addTab(m_checkInPage, QStringLiteral("Lịch sử chấm"));
    m_tabs->addTab(m_requestPage, QStringLiteral("Vắng Nghỉ Tca"));
    m_content->addWidget(m_tabs);
    col->addWidget(m_content, 1);
}

void ChamCongThangScreen::_generateMonthOptions()
{
    const QDate today = vx::Clock::current().now().date();
    _monthOptions = monthOptionsFrom(today);
    m_month->clear();
    // The label is what the user sees, while the "yyyy-MM" value travels as item data.
    // selectMonth() and the lookup in redraw() both work with that value.
    for (const QString &m : _monthOptions)
        m_month->addItem(monthOptionLabel(m), m);
    // This equals the first option, as the list begins with the current month. The index itself is
    // set by redraw().
    m_data._selectedMonth = today.toString(QStringLiteral("yyyy-MM"));
    redraw();
}

void ChamCongThangScreen::_generateBranchOptions()
{
    const BranchChoice choice = branchChoiceFor(m_username, m_own);
    _branchOptions = choice.options;
    // May be unset, in which case redraw() sets index -1 and the box shows its placeholder text.
    m_data._selectedBranch = choice.selected;
    m_branch->clear();
    m_branch->addItems(_branchOptions);
    redraw();
}

void ChamCongThangScreen::selectMonth(const QString &month)
{
    m_data._selectedMonth = month;
    // The lists on hand belong to the earlier month. Clearing the flag hides them and the export
    // button, so they cannot be exported from the screen under the new month's name; the lists
    // themselves stay until a sync replaces them.
    m_data._isDataLoaded = false;
    redraw();
}

void ChamCongThangScreen::selectBranch(const QString &branch)
{
    m_data._selectedBranch = branch;
    // Same rule as for the month: downloaded lists count only for the branch they were fetched
    // for.
    m_data._isDataLoaded = false;
    redraw();
}

void ChamCongThangScreen::refillTables()
{
    // The models must reset first or last within this call, but always after the lists have
    // changed, since their headers are cached.
    m_checkIns->refresh();
    m_requests->refresh();
    // The plain screen shows an empty list as an empty table.
    m_checkInPage->setCurrentIndex(m_own && m_data._attendanceData.empty() ? 1 : 0);
    m_requestPage->setCurrentIndex(m_own && m_data._otherCaseData.empty() ? 1 : 0);
}

void ChamCongThangScreen::redraw()
{
    // Months are looked up by item data and branches by visible text, because only the months have
    // a label that differs from their value. An unset or unknown value gives -1, which clears the
    // box.
    const auto show = [](QComboBox *box, const std::optional<QString> &value, bool byData) {
        const int i = !value ? -1 : byData ? box->findData(*value) : box->findText(*value);
        box->setCurrentIndex(i);
    };
    show(m_month, m_data._selectedMonth, true);
    show(m_branch, m_data._selectedBranch, false);
    // While a guard holds the button, its enabled state is left to the guard. This matters at the
    // end of a sync, where redraw() runs before the guard in _showSyncConfirmation() has gone out
    // of scope.
    if (!vx::ui::isHeld(m_sync))
        m_sync->setEnabled(m_data._selectedMonth && m_data._selectedBranch);
    m_download->setVisible(m_data._isDataLoaded);
    m_content->setCurrentIndex(m_data._isDataLoaded ? 1 : 0);
}

QCoro::Task<> ChamCongThangScreen::_showSyncConfirmation()
{
    if (vx::ui::isHeld(m_sync))
        co_return;
    // From the press to the sync's end, its question included.
    vx::ui::WriteGuard hold { m_sync, m_download };
    // The screen may be destroyed while the question is open, and the coroutine then resumes with
    // a dangling `this`. The tracked pointer is therefore tested first in the condition below,
    // before any member is read.
    QPointer<ChamCongThangScreen> self(this);
    const bool yes = co_await vx::ui::askQuestion(this, QStringLiteral("monthSyncConfirm"),
        QStringLiteral("Xác nhận đồng bộ ⚠️"),
        QStringLiteral("Quá trình đồng bộ mất nhiều thời gian do cần tải toàn bộ lịch sử của chi "
                       "nhánh đã chọn.⚠️ Lưu ý các máy yếu/cũ rất dễ đơ, vui lòng kiên nhẫn ⚠️ Bạn "
                       "có muốn tiếp tục?"),
        QStringLiteral("Hủy"), QStringLiteral("Đồng bộ"));
    if (!self || !yes || !m_data._selectedMonth || !m_data._selectedBranch)
        co_return;
    co_await _startSyncProcess();
}

QCoro::Task<> ChamCongThangScreen::_startSyncProcess()
{
    QPointer<ChamCongThangScreen> self(this);
    // Copied before the first wait, so all four downloads use the same user, month and branch even
    // if the selection changes in between.
    const QString username = m_username;
    const QString month = m_data._selectedMonth.value_or(QString());
    const QString branch = m_data._selectedBranch.value_or(QString());
    QPointer<vx::ui::BarrierDialog> progress;
    QString failure;
    for (int i = 0; i < 4; ++i) {
        const auto step = MonthStep(i);
        progress = monthProgressDialog(this, QStringLiteral("monthSyncProgress"),
            QStringLiteral("Đang đồng bộ dữ liệu"), QString::fromUtf8(MonthStepLines[i]));
        // The outcome is only noted inside the handlers. That way success and failure both pass
        // through the same closing of the dialog and the same check on the screen before the loop
        // goes on or stops.
        bool failed = false;
        MonthList list;
        try {
            list = co_await downloadMonthList(step, username, month, branch);
        } catch (const vx::HttpError &e) {
            failed = true;
            failure = QStringLiteral("Exception: ") + e.message();
        } catch (...) {
            failed = true;
            failure = vx::describeError(std::current_exception());
        }
        // The dialog pointer is a local of the coroutine, so it can be closed before checking the
        // screen. Checking first would leave an undismissable dialog open if the screen had gone.
        monthCloseProgress(progress);
        if (!self)
            co_return;
        if (failed)
            break;
        // Nothing suspends between replacing the list and refreshing the models, so the event loop
        // does not get to paint a table whose headers belong to the previous list.
        m_data.list(step) = std::move(list);
        refillTables();
    }
    if (failure.isEmpty()) {
        m_data._isDataLoaded = true;
        redraw();
        vx::ui::showScreenSnack(this, QStringLiteral("Đồng bộ dữ liệu thành công"),
            vx::ui::SnackTone::Success);
    } else {
        qCWarning(lcAttendance).noquote() << "Monthly sync failed: " + failure;
        vx::ui::showScreenSnack(
            this, QStringLiteral("Lỗi khi đồng bộ: ") + failure, vx::ui::SnackTone::Failure);
    }
    // Counts failed syncs as well as successful ones, but not a question that was declined or a
    // screen that was destroyed on the way.
    ++m_syncsFinished;
}

QCoro::Task<> ChamCongThangScreen::_exportToExcel()
{
    // A running sync holds this button too, so the one check covers both a second export and an
    // export during a sync.
    if (vx::ui::isHeld(m_download))
        co_return;
    // From the press to the share sheet's end, the question included.
    vx::ui::WriteGuard hold { m_download, m_sync };
    QPointer<ChamCongThangScreen> self(this);
    const bool yes = co_await vx::ui::askQuestion(this, QStringLiteral("monthExportConfirm"),
        QStringLiteral("Cảnh báo"),
        QStringLiteral("Quá trình tính toán và xuất Excel có thể mất nhiều thời gian. Vui lòng đợi "
                       "cho đến khi hoàn thành."),
        QStringLiteral("Hủy"), QStringLiteral("Tiếp tục"));
    if (!self)
        co_return;
    if (!yes) {
        // A declined export counts as finished, unlike a declined sync, which leaves its counter
        // unchanged.
        ++m_exportsFinished;
        co_return;
    }
    QPointer<vx::ui::BarrierDialog> progress = monthProgressDialog(this,
        QStringLiteral("monthExportProgress"), QString(),
        QStringLiteral("Đang xử lý dữ liệu. Vui lòng đợi..."));
    const QString month = m_data._selectedMonth.value_or(QString());
    const QString branch = m_data._selectedBranch.value_or(QString());
    QString failure;
    try {
        // Reserving the file, writing the workbook and sharing it sit in one try block, so an
        // exception from any of them ends in the same message below.
        const QString path = vx::exports::reserveNew(monthlyWorkbookName(month, branch));
        writeMonthlyWorkbook(m_data, month, path,
            vx::Settings::current().text(QString::fromLatin1(setting::DiagnosticsUser)));
        // Closed before the share sheet opens, so that the undismissable dialog is not left up
        // while the user chooses where to send the file.
        monthCloseProgress(progress);
        const QStringList files { path };
        const QString text = monthlyShareText(month, branch);
        co_await vx::platform::Registry::get<vx::platform::ShareSheet>().share(files, text);
    } catch (...) {
        failure = vx::describeError(std::current_exception());
    }
    // Needed when reserving or writing threw before the close above was reached; after a normal
    // run the pointer is already null and this does nothing.
    monthCloseProgress(progress);
    if (!failure.isEmpty()) {
        qCWarning(lcAttendance).noquote() << "Error exporting the monthly workbook: " + failure;
        // The log entry is written even if the screen has gone, while the message needs a living
        // screen to appear on.
        if (self)
            vx::ui::showScreenSnack(
                self, QStringLiteral("Lỗi khi tạo file Excel: ") + failure, vx::ui::SnackTone::Failure);
    }
    if (self)
        ++m_exportsFinished;
}
