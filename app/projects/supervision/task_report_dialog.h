#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <optional>

#include "data/checklist.h"
#include "ui/barrier_dialog.h"

class QLabel;
class QLineEdit;
class QStackedLayout;
class QVBoxLayout;
class TaskReportSheet;

// Reports on the checklist tasks of one position of a project: every row of
// the project and position, the most urgent by the clock first; a tap opens
// the report form, a swipe files the task as done at once, and the form at
// the top reports a task that is not on the checklist.
class TaskReportDialog final : public vx::ui::BarrierDialog {
    Q_OBJECT
public:
    TaskReportDialog(QString viTri, QString boPhan, QString nguoiDung, QWidget *parent = nullptr);

    QString viTri() const { return m_viTri; }
    QString boPhan() const { return m_boPhan; }
    QString nguoiDung() const { return m_nguoiDung; }
    bool isLoading() const { return m_isLoading; }
    const QList<ChecklistModel> &tasks() const { return m_tasks; }

    void setContent(const QString &text);
    void setTimeRange(const QString &text);

    QCoro::Task<> loadTasks();
    // Files the row at `index` of the list as done.
    QCoro::Task<> quickSubmitTask(int index);
    // The report form for the row at `index`, or with none for the free task
    // of the form (nothing when its content is empty). Returns the form shown.
    TaskReportSheet *showTaskReportSheet(std::optional<int> index = std::nullopt);

Q_SIGNALS:
    void loaded();
    void quickSubmitFinished(bool ok);

private:
    void showList();
    void snack(const QString &text, std::optional<QColor> background = std::nullopt);

    QString m_viTri;
    QString m_boPhan;
    QString m_nguoiDung;
    QList<ChecklistModel> m_tasks;
    bool m_isLoading = true;

    QLineEdit *m_content = nullptr;
    QLineEdit *m_time = nullptr;
    QStackedLayout *m_listStack = nullptr;
    QLabel *m_listHeading = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
};
