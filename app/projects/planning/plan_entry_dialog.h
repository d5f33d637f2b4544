#pragma once

#include <QCoroTask>
#include <QDate>
#include <QStringList>
#include <functional>
#include <optional>

#include "projects/planning/plan_rules.h"
#include "ui/barrier_dialog.h"

class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace vx::ui {
class SearchableDropdown;
class ShareChipField;
} // namespace vx::ui

namespace vx::planning {

// What the calendar screen hands to a new plan's dialog.
struct PlanEntrySetup {
    // The screen's selected day; none (invalid) only for an edit opened
    // before any day was tapped.
    QDate day;
    QStringList projects;
    std::optional<QString> project;
    QStringList share; // the default recipients, copied
    QStringList savedUsers;
    QStringList timeSlots;
    QStringList templates;
    // The department plan: a plain project list and no share field (every
    // plan goes to the department's recipients).
    bool plainProject = false;
    bool showShare = true;
    // An own plan opened for editing: the dialog starts from its values; the
    // save posts it as a new plan would be (no id, the screen's day).
    std::optional<Plan> editing;
};

// "Tạo kế hoạch mới": one plan for the tapped day. A tap outside closes it
// without saving; a failed save keeps everything entered.
class PlanEntryDialog final : public vx::ui::BarrierDialog {
    Q_OBJECT
public:
    // `reload` is the screen's download, waited for after a successful save.
    PlanEntryDialog(
        PlanEntrySetup setup, std::function<QCoro::Task<>()> reload, QWidget *parent = nullptr);

    PlanDraft draft() const;
    // The "/submitplan" body "Lưu" posts.
    nlohmann::ordered_json body() const;
    // "Lưu": posts the plan; true when it was saved (the dialog then closes).
    QCoro::Task<bool> save();
    // "Thêm" of one template.
    void addTemplate(const QString &templateText);

    vx::ui::SearchableDropdown *projectBox() const { return m_project; }
    QComboBox *plainProjectBox() const { return m_plainProject; }
    QComboBox *timeSlotBox() const { return m_timeSlot; }
    QPlainTextEdit *detailEdit() const { return m_detail; }
    vx::ui::ShareChipField *shareField() const { return m_share; }
    QRadioButton *plannedButton() const { return m_planned; }
    QRadioButton *unplannedButton() const { return m_unplanned; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }
    QList<QPushButton *> templateButtons() const { return m_templateButtons; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    PlanEntrySetup m_setup;
    std::function<QCoro::Task<>()> m_reload;
    std::optional<QString> m_chosenProject;
    vx::ui::SearchableDropdown *m_project = nullptr;
    QComboBox *m_plainProject = nullptr;
    QComboBox *m_timeSlot;
    QPlainTextEdit *m_detail;
    vx::ui::ShareChipField *m_share = nullptr;
    QRadioButton *m_planned;
    QRadioButton *m_unplanned;
    QPushButton *m_save;
    QPushButton *m_cancel;
    QList<QPushButton *> m_templateButtons;
    bool m_saving = false;
};

} // namespace vx::planning
