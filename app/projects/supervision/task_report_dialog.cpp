#include "projects/supervision/task_report_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "core/clock.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "core/uuid.h"
#include "data/db_helper.h"
#include "projects/supervision/supervision_support.h"
#include "projects/supervision/task_report_sheet.h"
#include "projects/supervision/task_report_support.h"
#include "ui/plain_label.h"

namespace {

// A checklist row that can be swiped aside either way; a green strip with a
// check mark shows behind it. A completed swipe keeps the card aside until
// the action has run, then it springs back.
class TaskReportSwipeCard final : public QWidget {
public:
    TaskReportSwipeCard(const ChecklistModel &task, QWidget *parent)
        : QWidget(parent)
    {
        // At least the one-line height; a long task name wraps and the
        // card grows with it.
        m_minimumHeight = task.start && task.end ? 64 : 48;
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        m_strip = vx::ui::plainLabel(QStringLiteral("✓  "), this);
        m_strip->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_strip->setStyleSheet(QStringLiteral(
            "background: #4CAF50; color: white; font-size: 22px; border-radius: 6px;"));
        m_card = new QFrame(this);
        m_card->setObjectName(QStringLiteral("taskCardFace"));
        m_card->setStyleSheet(QStringLiteral("QFrame#taskCardFace { background: white;"
                                             " border: 1px solid #E0E0E0; border-radius: 6px; }"));
        auto *l = new QVBoxLayout(m_card);
        l->setContentsMargins(12, 6, 12, 6);
        auto *name = vx::ui::plainLabel(task.task.value_or(QString()), m_card);
        name->setObjectName(QStringLiteral("taskName"));
        name->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 500;"));
        name->setWordWrap(true);
        l->addWidget(name);
        if (task.start && task.end) {
            auto *time = vx::ui::plainLabel(*task.start + QStringLiteral(" - ") + *task.end, m_card);
            time->setStyleSheet(QStringLiteral("font-size: 12px; color: grey;"));
            l->addWidget(time);
        }
        m_card->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    std::function<void()> onTap;
    // Runs the swipe's action; the card springs back when it calls `done`.
    std::function<void(std::function<void()> done)> onSwipe;
    bool isAside() const { return m_busy; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        return std::max(m_minimumHeight, m_card->layout()->totalHeightForWidth(width));
    }
    QSize sizeHint() const override
    {
        const int w = width() > 0 ? width() : 400;
        return { w, heightForWidth(w) };
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        m_strip->setGeometry(rect());
        m_card->setGeometry(m_offset, 0, width(), height());
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        if (m_busy)
            return;
        m_pressX = e->position().x();
        m_dragging = true;
        m_moved = false;
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        if (!m_dragging || m_busy)
            return;
        const int dx = int(e->position().x() - m_pressX);
        if (std::abs(dx) > 6)
            m_moved = true;
        if (m_moved)
            setOffset(dx);
    }
    void mouseReleaseEvent(QMouseEvent *) override
    {
        if (!m_dragging || m_busy)
            return;
        m_dragging = false;
        if (!m_moved) {
            if (onTap)
                onTap();
            return;
        }
        if (std::abs(m_offset) < width() * 0.4 || !onSwipe) {
            setOffset(0);
            return;
        }
        m_busy = true;
        setOffset(m_offset > 0 ? width() : -width());
        QPointer<TaskReportSwipeCard> self(this);
        onSwipe([self] {
            if (!self)
                return;
            self->m_busy = false;
            self->setOffset(0);
        });
    }

private:
    void setOffset(int x)
    {
        m_offset = x;
        m_card->move(x, 0);
    }

    QLabel *m_strip = nullptr;
    QFrame *m_card = nullptr;
    int m_minimumHeight = 48;
    qreal m_pressX = 0;
    int m_offset = 0;
    bool m_dragging = false;
    bool m_moved = false;
    bool m_busy = false;
};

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
    auto *scroll = new QScrollArea(listPage);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *inner = new QWidget;
    m_listLayout = new QVBoxLayout(inner);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(6);
    m_listLayout->addStretch();
    scroll->setWidget(inner);
    pl->addWidget(scroll, 1);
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
    while (m_listLayout->count() > 1) {
        QLayoutItem *item = m_listLayout->takeAt(0);
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    m_listHeading->setVisible(!m_tasks.isEmpty());
    // Rows are told apart by their place in the list: TASKIDs repeat across weekdays.
    for (int i = 0; i < m_tasks.size(); ++i) {
        auto *card = new TaskReportSwipeCard(m_tasks.at(i), this);
        card->setObjectName(QStringLiteral("taskCard_%1").arg(i));
        card->onTap = [this, i] { showTaskReportSheet(i); };
        QPointer<TaskReportDialog> self(this);
        card->onSwipe = [self, i](std::function<void()> done) {
            if (!self)
                return;
            auto run = [](QPointer<TaskReportDialog> dialog, int index,
                           std::function<void()> finish) -> QCoro::Task<> {
                co_await dialog->quickSubmitTask(index);
                finish();
            };
            vx::detach(run(self, i, std::move(done)));
        };
        m_listLayout->insertWidget(m_listLayout->count() - 1, card);
    }
    m_listStack->setCurrentIndex(1);
}

QCoro::Task<> TaskReportDialog::quickSubmitTask(int index)
{
    if (index < 0 || index >= m_tasks.size())
        co_return;
    QPointer<TaskReportDialog> self(this);
    const ChecklistModel task = m_tasks.at(index);
    vx::data::TaskHistoryModel report = vx::supervision::newReport();
    report.taskId = task.taskId;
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
        co_await vx::supervision::postReport(report);
        co_await vx::data::DBHelper::instance().insertTaskHistory(report);
    } catch (const std::exception &) {
        failure = vx::describeError(std::current_exception());
    }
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
    vx::Navigator *nav = vx::Navigator::of(this);
    if (!nav)
        return nullptr;
    auto *sheet
        = new TaskReportSheet(task, m_viTri, m_boPhan, m_nguoiDung, std::nullopt, false, QString());
    nav->showDialog(sheet);
    return sheet;
}
