#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <optional>

#include "data/checklist.h"
#include "projects/card_list.h"
#include "ui/barrier_dialog.h"

class QLabel;
class QLineEdit;
class QStackedLayout;
class TaskReportSheet;

namespace vx::supervision {

class TaskCardStamp;

// The dialog's checklist rows, one painted card each: a card can be dragged
// aside either way over a green strip with a check mark; let go past 40 % of
// its width it stays aside, busy, until `settle` springs it back, and a row
// short of that springs back at once. A press and release without a drag,
// or Enter on the current row, taps it (`tapped` with an empty area); a busy
// row takes neither.
class TaskCardList final : public vx::projects::PaintedRowsView {
    Q_OBJECT
public:
    explicit TaskCardList(QWidget *parent = nullptr);
    ~TaskCardList() override;

    void setTasks(QList<ChecklistModel> tasks);
    // Where row `row`'s card is drawn (the gap below it excluded), in the viewport.
    QRect cardRect(int row) const;
    // Where the card's task name is drawn, within the card.
    QRect nameRect(int row) const;
    // How far the card of `row` is dragged aside, in pixels.
    int offset(int row) const;
    bool isBusy(int row) const;
    // Ends the busy state of `row`, when `generation` is still the rows'.
    void settle(int row, quint64 generation);
    quint64 generation() const { return m_generation; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void swiped(int row);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    int cardHeight(int row, int width) const;
    // The height of a card of `task`'s kind whose name takes one line.
    int oneLineHeight(const ChecklistModel &task, int width) const;
    // Drops the heights measured at another width.
    void measureAt(int width) const;
    void setOffset(int row, int x);
    int cardAt(const QPoint &pos) const;

    QList<ChecklistModel> m_tasks;
    TaskCardStamp *m_stamp;
    std::vector<int> m_offsets;
    std::vector<bool> m_busy;
    mutable std::vector<int> m_heights;
    mutable int m_heightsWidth = -1;
    mutable int m_oneLine[2] = { -1, -1 };
    mutable int m_nameWidth = -1;
    mutable int m_oneLineName = 0;
    quint64 m_generation = 0;
    int m_pressRow = -1;
    qreal m_pressX = 0;
    bool m_moved = false;
    int m_lastTapRow = -1;
};

} // namespace vx::supervision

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
    vx::supervision::TaskCardList *m_list = nullptr;
};
