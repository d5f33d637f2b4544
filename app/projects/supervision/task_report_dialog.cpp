/*
 * Lets a user report on tasks by tapping a card, swiping it aside or typing a new task. The dialog
 * loads the checklist rows, sorts them and gives them to the card list, whose row numbers then
 * index the dialog's own tasks. The list paints its cards with a single hidden widget, measures
 * them when needed and turns mouse movement into tapped() or swiped(). A swipe posts a finished
 * report straight away and holds the card aside until that ends; a tap or the create button opens
 * a sheet. Coroutines can outlive the dialog, so they check a guarded pointer after waiting.
 */
#include "projects/supervision/task_report_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <utility>

#include "core/clock.h"
#include "core/dialog_hold.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "core/uuid.h"
#include "data/db_helper.h"
#include "data/table_lock.h"
#include "projects/supervision/supervision_support.h"
#include "projects/supervision/task_report_sheet.h"
#include "projects/requests/painted_ticks.h"
#include "projects/supervision/task_report_support.h"
#include "ui/plain_label.h"

namespace vx::supervision {

// One card drawn by a hidden widget put in each row's state in turn: the
// rows look exactly as a card widget of their own would, without one each.
class TaskCardStamp final : public QWidget {
public:
    explicit TaskCardStamp(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("taskCardStamp"));
        hide();
        m_strip = vx::ui::plainLabel(QStringLiteral("✓  "), this);
        m_strip->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_strip->setStyleSheet(QStringLiteral(
            "background: #4CAF50; color: white; font-size: 22px; border-radius: 6px;"));
        m_face = new QFrame(this);
        m_face->setObjectName(QStringLiteral("taskCardFace"));
        m_face->setStyleSheet(QStringLiteral("QFrame#taskCardFace { background: white;"
                                             " border: 1px solid #E0E0E0; border-radius: 6px; }"));
        auto *l = new QVBoxLayout(m_face);
        l->setContentsMargins(12, 6, 12, 6);
        m_name = vx::ui::plainLabel(QString(), m_face);
        m_name->setObjectName(QStringLiteral("taskName"));
        m_name->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 500;"));
        m_name->setWordWrap(true);
        l->addWidget(m_name);
        m_time = vx::ui::plainLabel(QString(), m_face);
        m_time->setStyleSheet(QStringLiteral("font-size: 12px; color: grey;"));
        l->addWidget(m_time);
        ensurePolished();
        // A widget that is not shown gets its style late, so fonts set by style sheet are forced
        // in here; the heights and the name font would otherwise be measured with the default
        // font.
        for (QWidget *w : findChildren<QWidget *>())
            w->ensurePolished();
    }

    static bool timed(const ChecklistModel &task) { return task.start && task.end; }

    void setTask(const ChecklistModel &task)
    {
        vx::ui::setPlainText(m_name, task.task.value_or(QString()));
        m_time->setVisible(timed(task));
        if (timed(task))
            vx::ui::setPlainText(m_time, *task.start + QStringLiteral(" - ") + *task.end);
    }

    // At least the one-line height; a long task name wraps and the card
    // grows with it.
    int heightAt(const ChecklistModel &task, int width)
    {
        return std::max(timed(task) ? 64 : 48, naturalHeightAt(task, width));
    }
    int naturalHeightAt(const ChecklistModel &task, int width)
    {
        // Measuring leaves the stamp set to this task, so whoever paints or reads a rectangle has
        // to call setTask() and place() again first.
        setTask(task);
        return m_face->layout()->totalHeightForWidth(width);
    }

    // Lays the card out at `size`, its face `offset` pixels aside.
    void place(QSize size, int offset)
    {
        setGeometry(QRect(QPoint(), size));
        m_strip->setGeometry(rect());
        m_face->setGeometry(offset, 0, size.width(), size.height());
        // The stamp is hidden, so its layout would not be run by a resize alone; setting the
        // geometry by hand puts the labels in place before they are read or drawn.
        m_face->layout()->setGeometry(m_face->contentsRect());
    }

    QRect nameRect() const { return m_name->geometry().translated(m_face->pos()); }
    QFont nameFont() const { return m_name->font(); }

private:
    QLabel *m_strip = nullptr;
    QFrame *m_face = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_time = nullptr;
};

namespace task_cards {
constexpr int Gap = 6;
// How far a press must move before it drags the card.
constexpr int DragSlop = 6;
} // namespace task_cards

TaskCardList::TaskCardList(QWidget *parent)
    : PaintedRowsView(parent)
    , m_stamp(new TaskCardStamp(this))
{
    setObjectName(QStringLiteral("taskList"));
    rowHeight = [this](int row, int width) {
        // The gap belongs to the row above it and the last row has none: three cards of 64 take 70
        // + 70 + 64 = 204 pixels.
        return cardHeight(row, width) + (row + 1 < int(m_tasks.size()) ? task_cards::Gap : 0);
    };
    // Only the cards about to show are measured; the others are laid out
    // as one-line cards of their kind until then.
    estimatedHeight = [this](int row, int width) {
        return oneLineHeight(m_tasks.at(row), width) + (row + 1 < int(m_tasks.size()) ? task_cards::Gap : 0);
    };
    paintRow = [this](QPainter &p, int row, const QRect &rect, bool) {
        const QRect card(rect.topLeft(), QSize(rect.width(), cardHeight(row, rect.width())));
        m_stamp->setTask(m_tasks.at(row));
        m_stamp->place(card.size(), offset(row));
        const qreal ratio = devicePixelRatioF();
        QPixmap face(card.size() * ratio);
        face.setDevicePixelRatio(ratio);
        face.fill(Qt::transparent);
        // DrawChildren leaves out the stamp's own background. A face placed aside is clipped at
        // the pixmap's edge and uncovers the green strip under it.
        m_stamp->render(&face, QPoint(), QRegion(), QWidget::DrawChildren);
        p.drawPixmap(card.topLeft(), face);
        vx::requests::ticks::markFocus(p, this, row, card);
    };
    rowText = [this](int row) {
        const ChecklistModel &t = m_tasks.at(row);
        QString text = t.task.value_or(QString());
        if (TaskCardStamp::timed(t))
            text += QLatin1Char('\n') + *t.start + QStringLiteral(" - ") + *t.end;
        return text;
    };
}

TaskCardList::~TaskCardList() = default;

void TaskCardList::setTasks(QList<ChecklistModel> tasks)
{
    m_tasks = std::move(tasks);
    // Marks the rows as new, so that settle() from a swipe on the former list cannot touch the
    // card that now has the same number.
    ++m_generation;
    m_offsets.assign(size_t(m_tasks.size()), 0);
    m_busy.assign(size_t(m_tasks.size()), false);
    m_heights.clear();
    m_heightsWidth = -1;
    m_pressRow = -1;
    m_lastTapRow = -1;
    // Comes after the arrays have their new size, since the row callbacks index them.
    setRowCount(int(m_tasks.size()));
    updateGeometry();
}

// Prepares the caches for one width and drops them when the width or the task count changes; -1
// means not measured yet. Only the name's width is read from the stamp, so the height of 64 has no
// effect on the result.
void TaskCardList::measureAt(int width) const
{
    if (width == m_heightsWidth && m_heights.size() == size_t(m_tasks.size()))
        return;
    m_heights.assign(size_t(m_tasks.size()), -1);
    m_heightsWidth = width;
    m_oneLine[0] = m_oneLine[1] = -1;
    m_stamp->place(QSize(width, 64), 0);
    m_nameWidth = m_stamp->nameRect().width();
}

int TaskCardList::oneLineHeight(const ChecklistModel &task, int width) const
{
    // Cards of one kind differ only in how many lines their name takes:
    // the card of a one-line name is laid out once per width and kind.
    measureAt(width);
    const bool timed = TaskCardStamp::timed(task);
    int &shape = m_oneLine[timed ? 1 : 0];
    if (shape < 0) {
        ChecklistModel sample = task;
        // The sample keeps the task's times, so it is of the right kind, while the one-letter name
        // takes a single line. m_oneLineName gets the same value from either kind, as font and
        // width are the same.
        sample.task = QStringLiteral("x");
        shape = m_stamp->naturalHeightAt(sample, width);
        const QFontMetrics names(m_stamp->nameFont());
        m_oneLineName = names.boundingRect(QRect(0, 0, m_nameWidth, 1 << 20), Qt::TextWordWrap, QStringLiteral("x")).height();
    }
    return std::max(timed ? 64 : 48, shape);
}

int TaskCardList::cardHeight(int row, int width) const
{
    measureAt(width);
    // This reference into the cache stays valid below because oneLineHeight() calls measureAt()
    // with the same width, which then returns before it reassigns the vector.
    int &h = m_heights[size_t(row)];
    if (h >= 0)
        return h;
    const ChecklistModel &task = m_tasks.at(row);
    const QString name = task.task.value_or(QString());
    if (name.isEmpty()) {
        h = m_stamp->heightAt(task, width);
        return h;
    }
    // A longer name adds what its wrapped lines add, as its label measures.
    const int one = oneLineHeight(task, width);
    const bool timed = TaskCardStamp::timed(task);
    // Filled by the oneLineHeight() call above, as is m_oneLineName; neither may be read before
    // it.
    const int shape = m_oneLine[timed ? 1 : 0];
    const QFontMetrics names(m_stamp->nameFont());
    const bool oneLine
        = !name.contains(QLatin1Char('\n')) && names.horizontalAdvance(name) <= m_nameWidth - 2;
    // With a one-line card of 48, a name line of 20 and a name that wraps to 60, the card is 48 +
    // 60 - 20 = 88 pixels high.
    h = oneLine ? one
                : std::max(timed ? 64 : 48,
                      shape
                          + names.boundingRect(QRect(0, 0, m_nameWidth, 1 << 20), Qt::TextWordWrap, name).height()
                          - m_oneLineName);
    return h;
}

QSize TaskCardList::sizeHint() const
{
    // What a scroll area around the cards would ask for: the cards' own
    // height, up to 24 lines of text.
    const int line = fontMetrics().height();
    // Before the first layout the viewport may have no useful width, and 400 is used instead.
    const int width = viewport()->width() > 1 ? viewport()->width() : 400;
    int height = 0;
    // Stops once the height cap is reached, so a long list does not measure its far cards. With a
    // line of 16 the cap is 384 high and 576 wide.
    for (int row = 0; row < int(m_tasks.size()) && height < 24 * line; ++row)
        height += cardHeight(row, width) + (row + 1 < int(m_tasks.size()) ? task_cards::Gap : 0);
    return QSize(width, height).boundedTo(QSize(36 * line, 24 * line));
}

QRect TaskCardList::cardRect(int row) const
{
    const QRect r = rowRect(row);
    return { r.topLeft(), QSize(r.width(), cardHeight(row, r.width())) };
}

// The result is relative to the card's top left corner and moves with the swipe offset. The stamp
// is set up first because it may still hold another row.
QRect TaskCardList::nameRect(int row) const
{
    const QRect card = cardRect(row);
    m_stamp->setTask(m_tasks.at(row));
    m_stamp->place(card.size(), offset(row));
    return m_stamp->nameRect();
}

int TaskCardList::offset(int row) const
{
    return row >= 0 && size_t(row) < m_offsets.size() ? m_offsets[size_t(row)] : 0;
}

bool TaskCardList::isBusy(int row) const
{
    return row >= 0 && size_t(row) < m_busy.size() && m_busy[size_t(row)];
}

// The row must be in the current list; settle() makes sure of that by asking isBusy() first.
void TaskCardList::setOffset(int row, int x)
{
    m_offsets[size_t(row)] = x;
    viewport()->update(rowRect(row));
}

void TaskCardList::settle(int row, quint64 generation)
{
    // Both tests are needed: the generation catches a replaced list, and isBusy() a row that is
    // out of range or already settled.
    if (generation != m_generation || !isBusy(row))
        return;
    m_busy[size_t(row)] = false;
    setOffset(row, 0);
}

int TaskCardList::cardAt(const QPoint &pos) const
{
    const int row = indexAt(pos).row();
    // A press in the gap under a card belongs to the row but hits no card.
    return row >= 0 && cardRect(row).contains(pos) ? row : -1;
}

void TaskCardList::mousePressEvent(QMouseEvent *event)
{
    m_pressRow = -1;
    if (event->button() != Qt::LeftButton)
        return;
    const int row = cardAt(event->position().toPoint());
    if (row < 0 || isBusy(row))
        return;
    m_pressRow = row;
    m_pressX = event->position().x();
    m_moved = false;
    m_lastTapRow = -1;
}

void TaskCardList::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressRow < 0 || isBusy(m_pressRow))
        return;
    const int dx = int(event->position().x() - m_pressX);
    // A movement of 6 pixels is still a tap, 7 starts a drag. m_moved then stays set, so moving
    // back to the start gives a card that springs back and not a tap.
    if (std::abs(dx) > task_cards::DragSlop)
        m_moved = true;
    if (m_moved)
        setOffset(m_pressRow, dx);
}

void TaskCardList::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Taken and cleared in one step, so the paths below leave no press behind.
    const int row = std::exchange(m_pressRow, -1);
    if (row < 0 || isBusy(row))
        return;
    if (vx::dialog_hold::isCancelledRelease(event)) {
        // A dialog came up over the press: neither a tap nor a swipe.
        setOffset(row, 0);
        return;
    }
    if (!m_moved) {
        m_lastTapRow = row;
        Q_EMIT tapped(row, QString());
        return;
    }
    const int width = cardRect(row).width();
    // A card 300 wide must be dragged 120 pixels: at 119 it springs back, at 121 it is submitted.
    if (std::abs(offset(row)) < width * 0.4) {
        setOffset(row, 0);
        return;
    }
    // Set before the signal, because the card must refuse presses while its report is under way.
    // The face goes a full width aside and stays there until settle() clears the flag.
    m_busy[size_t(row)] = true;
    setOffset(row, offset(row) > 0 ? width : -width);
    Q_EMIT swiped(row);
}

void TaskCardList::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click on a card its first click tapped
    // taps nothing; any other starts afresh.
    if (event->button() == Qt::LeftButton && cardAt(event->position().toPoint()) == m_lastTapRow
        && m_lastTapRow >= 0) {
        // Qt sends the second press of a double click here and a release after it; with no pressed
        // row, that release does nothing. Otherwise one double click could report two taps.
        m_pressRow = -1;
        m_lastTapRow = -1;
        event->accept();
        return;
    }
    mousePressEvent(event);
}

} // namespace vx::supervision

namespace {

QLineEdit *taskReportField(const QString &placeholder, const QString &objectName, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    edit->setPlaceholderText(placeholder);
    edit->setMinimumHeight(36);
    return edit;
}

} // namespace

TaskReportDialog::TaskReportDialog(
    QString viTri, QString boPhan, QString nguoiDung, QWidget *parent)
    : BarrierDialog(parent)
    , m_viTri(std::move(viTri))
    , m_boPhan(std::move(boPhan))
    , m_nguoiDung(std::move(nguoiDung))
{
    setObjectName(QStringLiteral("taskReportDialog"));
    setMinimumSize(460, 520);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(16, 16, 16, 16);
    l->setSpacing(10);
    auto *title = vx::ui::plainLabel(QStringLiteral("Báo cáo công việc"), this);
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 18px;"));
    l->addWidget(title);

    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("newReportCard"));
    card->setStyleSheet(QStringLiteral("QFrame#newReportCard { background: #F5F5F5;"
                                       " border-radius: 8px; }"));
    auto *cl = new QVBoxLayout(card);
    auto *heading = vx::ui::plainLabel(QStringLiteral("Tạo báo cáo mới"), card);
    heading->setStyleSheet(QStringLiteral("color: #4CAF50; font-weight: bold; font-size: 16px;"));
    cl->addWidget(heading);
    m_content = taskReportField(
        QStringLiteral("Nội dung công việc"), QStringLiteral("contentField"), card);
    m_time = taskReportField(QStringLiteral("Thời gian (tùy chọn, vd: 8:00 - 17:00)"),
        QStringLiteral("timeField"), card);
    cl->addWidget(m_content);
    cl->addWidget(m_time);
    auto *create = new QPushButton(QStringLiteral("Tạo báo cáo"), card);
    create->setObjectName(QStringLiteral("createButton"));
    create->setMinimumHeight(40);
    create->setStyleSheet(QStringLiteral("QPushButton { background: #4CAF50; color: white;"
                                         " border: none; border-radius: 6px; }"));
    connect(create, &QPushButton::clicked, this, [this] { showTaskReportSheet(); });
    cl->addWidget(create);
    l->addWidget(card);

    auto *listArea = new QWidget(this);
    m_listStack = new QStackedLayout(listArea);
    auto *loading = new QWidget(listArea);
    auto *ll = new QVBoxLayout(loading);
    auto *spinner = new QProgressBar(loading);
    spinner->setObjectName(QStringLiteral("loadingIndicator"));
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(120, 6);
    ll->addStretch();
    ll->addWidget(spinner, 0, Qt::AlignCenter);
    ll->addStretch();
    m_listStack->addWidget(loading);
    auto *listPage = new QWidget(listArea);
    auto *pl = new QVBoxLayout(listPage);
    pl->setContentsMargins(0, 0, 0, 0);
    m_listHeading = vx::ui::plainLabel(QStringLiteral("Danh sách công việc:"), listPage);
    m_listHeading->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 500;"));
    pl->addWidget(m_listHeading);
    m_list = new vx::supervision::TaskCardList(listPage);
    // Rows are told apart by their place in the list: TASKIDs repeat across weekdays.
    connect(m_list, &vx::supervision::TaskCardList::tapped, this, [this](int row) {
        if (!m_list->isBusy(row))
            showTaskReportSheet(row);
    });
    connect(m_list, &vx::supervision::TaskCardList::swiped, this, [this](int row) {
        // The values are passed as parameters because a coroutine copies those into its frame;
        // captures would end with the lambda object, which is gone once the slot returns.
        auto run = [](QPointer<TaskReportDialog> dialog, int index, quint64 generation) -> QCoro::Task<> {
            co_await dialog->quickSubmitTask(index);
            if (dialog)
                dialog->m_list->settle(index, generation);
        };
        // The generation is read now, at the swipe, so settle() can tell whether the list was
        // replaced during the wait.
        vx::detach(run(QPointer<TaskReportDialog>(this), row, m_list->generation()));
    });
    pl->addWidget(m_list, 1);
    m_listStack->addWidget(listPage);
    l->addWidget(listArea, 1);

    vx::detach(loadTasks());
}

void TaskReportDialog::setContent(const QString &text)
{
    m_content->setText(text);
}

void TaskReportDialog::setTimeRange(const QString &text)
{
    m_time->setText(text);
}

void TaskReportDialog::snack(const QString &text, std::optional<QColor> background)
{
    vx::Navigator *nav = vx::Navigator::of(this);
    if (!nav)
        return;
    if (background)
        nav->showSnackBar(text, *background);
    else
        nav->showSnackBar(text);
}

QCoro::Task<> TaskReportDialog::loadTasks()
{
    QPointer<TaskReportDialog> self(this);
    m_isLoading = true;
    m_listStack->setCurrentIndex(0);
    try {
        const QString table = QStringLiteral("checklist");
        const QString where = QStringLiteral("DUAN = ? AND VITRI = ?");
        const QVariantList args { m_boPhan, m_viTri };
        const auto rows = co_await vx::data::DBHelper::instance().query(table, where, args);
        if (!self)
            co_return;
        QList<ChecklistModel> tasks;
        tasks.reserve(rows.size());
        for (const QVariantMap &row : rows)
            tasks.append(vx::data::readStoredRow<ChecklistModel>(row, table));
        // Replaced after the rows have been read, so a row that throws leaves m_tasks as it was.
        m_tasks = tasks;
        vx::supervision::sortByStart(
            m_tasks, vx::supervision::hourMinute(vx::Clock::current().now()));
    } catch (const std::exception &) {
        const QString error = vx::describeError(std::current_exception());
        qCInfo(lcSupervision).noquote() << "Error loading tasks: " + error;
        if (self)
            snack(QStringLiteral("Không thể tải danh sách công việc"), vx::supervision::Red);
    }
    if (!self)
        co_return;
    m_isLoading = false;
    showList();
    Q_EMIT loaded();
}

void TaskReportDialog::showList()
{
    m_listHeading->setVisible(!m_tasks.isEmpty());
    // Rows and m_tasks must keep the same order, because the list reports a card by its row number
    // and the handlers look it up in m_tasks.
    m_list->setTasks(m_tasks);
    m_listStack->setCurrentIndex(1);
}

QCoro::Task<> TaskReportDialog::quickSubmitTask(int index)
{
    if (index < 0 || index >= m_tasks.size())
        co_return;
    QPointer<TaskReportDialog> self(this);
    // A copy, and the report is filled completely before the first wait, so the posting and
    // storing steps need nothing from the dialog.
    const ChecklistModel task = m_tasks.at(index);
    vx::data::TaskHistoryModel report = vx::supervision::newReport();
    report.taskId = task.taskId;
    // Lower case matches the filter in TaskHistoryTab::loadTaskHistory().
    report.nguoiDung = m_nguoiDung.toLower();
    report.ketQua = vx::supervision::ResultDone;
    report.chiTiet = QStringLiteral("Hoàn thành");
    report.chiTiet2 = vx::supervision::checklistSummary(task);
    report.viTri = m_viTri;
    report.boPhan = m_boPhan;
    report.phanLoai = QStringLiteral("Kiểm tra chất lượng");
    report.giaiPhap = QString();
    std::optional<QString> failure;
    try {
        // Lives to the end of the try block and so spans both the post and the local insert.
        const vx::RunningWrite running;
        // The post comes first: when it throws, nothing is written to the local table.
        co_await vx::supervision::postReport(running, report);
        const vx::data::TableLock lock
            = co_await vx::data::lockTable(QStringLiteral("taskhistory"));
        co_await vx::data::DBHelper::instance().insertTaskHistory(report);
    } catch (const std::exception &) {
        failure = vx::describeError(std::current_exception());
    }
    // Logged before the dialog is checked, so a failure leaves a trace even when the dialog was
    // closed.
    if (failure)
        qCInfo(lcSupervision).noquote() << "Error quick submitting task: " + *failure;
    if (!self)
        co_return;
    if (failure)
        snack(QStringLiteral("Không thể gửi báo cáo: ") + *failure, vx::supervision::Red);
    else
        snack(QStringLiteral("Đã lưu báo cáo thành công"), vx::supervision::Green);
    Q_EMIT quickSubmitFinished(!failure);
}

// With an index the sheet is for a listed task; without one a task is built from the two fields
// and gets a fresh id. Returns null when the index is out of range, the content is empty or there
// is no navigator.
TaskReportSheet *TaskReportDialog::showTaskReportSheet(std::optional<int> index)
{
    ChecklistModel task;
    if (index) {
        if (*index < 0 || *index >= m_tasks.size())
            return nullptr;
        task = m_tasks.at(*index);
    } else {
        const QString content = m_content->text();
        if (content.isEmpty()) {
            snack(QStringLiteral("Vui lòng nhập nội dung công việc"));
            return nullptr;
        }
        task.taskId = vx::newUuid();
        task.task = content;
        const auto [start, end] = vx::supervision::splitTimeRange(m_time->text());
        task.start = start;
        task.end = end;
    }
    // Looked up before the sheet is made, because the sheet is given no parent here that would
    // delete it if it could not be shown.
    vx::Navigator *nav = vx::Navigator::of(this);
    if (!nav)
        return nullptr;
    auto *sheet
        = new TaskReportSheet(task, m_viTri, m_boPhan, m_nguoiDung, std::nullopt, false, QString());
    nav->showDialog(sheet);
    return sheet;
}
