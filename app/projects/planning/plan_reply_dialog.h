#pragma once

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

#include "projects/planning/plan_rules.h"
#include "ui/barrier_dialog.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QWidget;

namespace vx::ui {
class ShareChipField;
}

namespace vx::planning {

// The plan's "ChiaSe" as a share list: pieces trimmed, empty ones dropped.
QStringList planShareList(const QString &chiaSe);
// "Báo cáo kế hoạch ngày dd/MM/yyyy về dự án P: D".
QString planReplySummary(const Plan &plan);
// The reply to a plan: a work report of the topic "Phản hồi kế hoạch", dated
// `nowMicros` (microseconds since the epoch) in local time without a zone.
nlohmann::ordered_json planReplyBody(const Plan &plan, const QString &user, const QString &solution,
    const QString &chiaSe, qint64 nowMicros);
// The follow-up appointment: a new unplanned plan for `day`, all day long.
struct PlanAppointment {
    QString uid;
    QDate day;
    QString content; // trimmed; empty means the solution
};
nlohmann::ordered_json planAppointmentBody(const PlanAppointment &appointment, const Plan &plan,
    const QString &user, const QString &solution, const QStringList &share, const QDateTime &now);

} // namespace vx::planning

// "Phản hồi kế hoạch": the answer to one plan, shared with the plan's people,
// with an optional follow-up appointment. Only "Hủy" or a successful send
// closes it; `onDone` runs once after a successful send.
class ReportDialogContent final : public vx::ui::BarrierDialog {
    Q_OBJECT
public:
    ReportDialogContent(
        vx::planning::Plan plan, std::function<void()> onDone, QWidget *parent = nullptr);

    // "Gửi". True when everything asked for was sent (the dialog then closes).
    QCoro::Task<bool> submitReport();
    void setAppointment(bool on);
    // The date field's tap: the picker from today to 1 January 2030.
    QCoro::Task<> pickDay();

    QStringList shareList() const;
    QStringList savedUserList() const { return m_savedUsers; }
    QDate appointmentDay() const { return m_day.date(); }
    bool replySent() const { return m_replySent; }

    QPlainTextEdit *solutionEdit() const { return m_solution; }
    QLabel *solutionError() const { return m_solutionError; }
    QPlainTextEdit *contentEdit() const { return m_content; }
    QCheckBox *appointmentSwitch() const { return m_switch; }
    QWidget *appointmentBox() const { return m_appointmentBox; }
    QToolButton *dayButton() const { return m_dayButton; }
    vx::ui::ShareChipField *shareField() const { return m_share; }
    QPushButton *sendButton() const { return m_send; }
    QPushButton *cancelButton() const { return m_cancel; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void loadSavedUserList();
    void redraw();
    void notify(const QString &text);

    vx::planning::Plan m_plan;
    std::function<void()> m_onDone;
    QStringList m_savedUsers;
    QDateTime m_day;
    // Kept from a send whose reply was accepted but whose appointment was not:
    // the next "Gửi" sends the same appointment alone.
    bool m_replySent = false;
    QString m_appointmentUid;
    bool m_sending = false;

    QPlainTextEdit *m_solution;
    QLabel *m_solutionError;
    vx::ui::ShareChipField *m_share;
    QCheckBox *m_switch;
    QWidget *m_appointmentBox;
    QToolButton *m_dayButton;
    QPlainTextEdit *m_content;
    QPushButton *m_send;
    QPushButton *m_cancel;
};

namespace vx::planning {

// The department plan's reply: a summary, the solution, "Hủy"/"Gửi". A tap
// outside closes it; a refused send keeps it open without a word.
class PlanShortReplyDialog final : public vx::ui::BarrierDialog {
    Q_OBJECT
public:
    PlanShortReplyDialog(Plan plan, std::function<void()> onDone, QWidget *parent = nullptr);

    QCoro::Task<bool> submit();
    QPlainTextEdit *solutionEdit() const { return m_solution; }
    QPushButton *sendButton() const { return m_send; }
    QPushButton *cancelButton() const { return m_cancel; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    Plan m_plan;
    std::function<void()> m_onDone;
    QPlainTextEdit *m_solution;
    QPushButton *m_send;
    QPushButton *m_cancel;
    bool m_sending = false;
};

} // namespace vx::planning
