/*
 * Lets the user choose a start and an end day and returns them as a range. ask() shows the dialog
 * through the navigator and waits for its route to end; the accepted signal copies the two days
 * out before that. A tap on an entry starts pickStart or pickEnd as a detached coroutine, which
 * stores the picked day and redraws the labels. confirm() accepts only when both days are set.
 */
#include "projects/planning/work_report_range_dialog.h"

#include <QColor>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "core/clock.h"
#include "core/detach.h"
#include "core/navigator.h"
#include "ui/date_picker.h"
#include "ui/plain_label.h"

namespace vx::planning {
namespace {

// The earliest day the pickers offer, and the lower limit for the end day while no start is
// chosen.
const QDate WorkReportRangeFirstDay(2020, 1, 1);

QDate workReportRangeToday()
{
    // Asked anew for each pick, so a dialog left open past midnight offers the new day.
    return vx::Clock::current().now().toLocalTime().date();
}

// One entry of the dialog: its title, the chosen day below it, a tap opens
// the picker.
class WorkReportRangeEntry final : public QFrame {
public:
    // `value` is an output: the label made here is stored in the caller's pointer, and the dialog
    // writes the chosen day into it later. Both entries must therefore exist before the first
    // redraw().
    WorkReportRangeEntry(
        const QString &title, QLabel *&value, std::function<void()> onTap, QWidget *parent)
        : QFrame(parent)
        , m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("workReportRangeEntry"));
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_StyledBackground);
        // Selecting by object name keeps the border and the hover colour off the labels inside the
        // entry.
        setStyleSheet(QStringLiteral("#workReportRangeEntry { border-radius: 4px; }"
                                     " #workReportRangeEntry:hover { background: #F2F2F2; }"));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 8, 16, 8);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *heading = vx::ui::plainLabel(title, this);
        heading->setStyleSheet(QStringLiteral("font-size: 16px; color: #212121;"));
        value = vx::ui::plainLabel({}, this);
        value->setTextFormat(Qt::PlainText);
        value->setStyleSheet(QStringLiteral("font-size: 14px; color: #757575;"));
        texts->addWidget(heading);
        texts->addWidget(value);
        row->addLayout(texts, 1);
        auto *icon = vx::ui::plainLabel(QStringLiteral("📅"), this);
        icon->setStyleSheet(QStringLiteral("font-size: 18px;"));
        row->addWidget(icon);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QFrame::mouseReleaseEvent(event);
        // Pressing on the entry and letting go outside it does not count as a tap; neither does
        // another mouse button.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

QString workReportRangeShown(const std::optional<QDate> &day)
{
    return day ? day->toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("Chưa chọn");
}

} // namespace

WorkReportRangeDialog::WorkReportRangeDialog(QWidget *parent)
    : BarrierDialog(parent)
{
    setObjectName(QStringLiteral("WorkReportRangeDialog"));
    setDismissible(false);
    setWindowTitle(QStringLiteral("Chọn khoảng thời gian"));
    setMinimumWidth(360);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 24, 8, 8);
    column->setSpacing(4);
    auto *title = vx::ui::plainLabel(QStringLiteral("Chọn khoảng thời gian"), this);
    title->setStyleSheet(QStringLiteral("font-size: 22px; color: #212121; padding: 0 16px 12px;"));
    column->addWidget(title);

    // The tap returns at once: detach lets the picking coroutine run on by itself while the picker
    // is open.
    m_startEntry = new WorkReportRangeEntry(
        QStringLiteral("Ngày bắt đầu"), m_startText, [this] { vx::detach(pickStart()); }, this);
    m_endEntry = new WorkReportRangeEntry(
        QStringLiteral("Ngày kết thúc"), m_endText, [this] { vx::detach(pickEnd()); }, this);
    column->addWidget(m_startEntry);
    column->addWidget(m_endEntry);

    auto *actions = new QHBoxLayout;
    actions->setContentsMargins(0, 12, 8, 0);
    actions->addStretch(1);
    const QString flat = QStringLiteral(
        "QPushButton { color: #1E88E5; border: none; padding: 8px 12px; font-size: 14px; }"
        " QPushButton:hover { background: #E3F2FD; }");
    m_cancel = new QPushButton(QStringLiteral("Hủy"), this);
    m_cancel->setObjectName(QStringLiteral("workReportRangeCancel"));
    m_confirm = new QPushButton(QStringLiteral("Xác nhận"), this);
    m_confirm->setObjectName(QStringLiteral("workReportRangeConfirm"));
    for (QPushButton *button : { m_cancel, m_confirm }) {
        button->setStyleSheet(flat);
        button->setCursor(Qt::PointingHandCursor);
        actions->addWidget(button);
    }
    column->addLayout(actions);
    // Not the dialog's reject(): that is refused while not dismissible.
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(m_confirm, &QPushButton::clicked, this, [this] { confirm(); });
    // Fills both labels with "Chưa chọn", since no day is set yet.
    redraw();
}

void WorkReportRangeDialog::redraw()
{
    m_startText->setText(workReportRangeShown(m_start));
    m_endText->setText(workReportRangeShown(m_end));
}

QCoro::Task<> WorkReportRangeDialog::pickStart()
{
    // The dialog can be destroyed while the picker is open, so this guard is tested before any
    // member is touched again.
    QPointer<WorkReportRangeDialog> self(this);
    const QDate today = workReportRangeToday();
    // Opens at today even when a start was chosen before.
    const std::optional<QDate> day
        = co_await vx::ui::DatePickerDialog::pick(this, WorkReportRangeFirstDay, today, today);
    if (!self || !day)
        co_return;
    m_start = *day;
    redraw();
}

QCoro::Task<> WorkReportRangeDialog::pickEnd()
{
    QPointer<WorkReportRangeDialog> self(this);
    const QDate today = workReportRangeToday();
    // With a start of 10 May and today 20 May, the picker offers 10 to 20 May and opens at 10 May.
    // Without a start it offers everything from 1 January 2020 and opens at today.
    const QDate first = m_start.value_or(WorkReportRangeFirstDay);
    const QDate initial = m_start.value_or(today);
    const std::optional<QDate> day
        = co_await vx::ui::DatePickerDialog::pick(this, first, today, initial);
    if (!self || !day)
        co_return;
    m_end = *day;
    redraw();
}

bool WorkReportRangeDialog::confirm()
{
    if (!m_start || !m_end) {
        if (vx::Navigator *nav = vx::Navigator::of(this))
            nav->showSnackBar(
                QStringLiteral("Vui lòng chọn ngày bắt đầu và kết thúc"), QColor(0xF4, 0x43, 0x36));
        return false;
    }
    // Emits accepted, on which ask() reads the two days; leaving by "Hủy" emits rejected and so
    // yields no range.
    done(QDialog::Accepted);
    return true;
}

QCoro::Task<std::optional<vx::ui::DateRange>> WorkReportRangeDialog::ask(QWidget *over)
{
    QPointer<vx::Navigator> nav(vx::Navigator::of(over));
    // Without a navigator the answer is the same as for a cancelled dialog.
    if (!nav)
        co_return std::nullopt;
    // Shared between the handler and this coroutine, so the result can be read after the wait even
    // if the dialog has been deleted by then.
    auto chosen = std::make_shared<std::optional<vx::ui::DateRange>>();
    auto *dialog = new WorkReportRangeDialog;
    // Connected before the dialog is shown, so no acceptance is missed. The dialog is also the
    // connection's context, which ends the connection with it.
    connect(dialog, &QDialog::accepted, dialog, [dialog, chosen] {
        if (dialog->m_start && dialog->m_end)
            *chosen = vx::ui::DateRange(*dialog->m_start, *dialog->m_end);
    });
    const vx::RouteHandle route = nav->showDialog(dialog);
    co_await nav->result(route);
    co_return *chosen;
}

} // namespace vx::planning
