#pragma once

#include <QAbstractTableModel>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTableView>

#include "projects/timesheets/timesheet_state.h"

// The grid of the four time-sheet screens: workers down, days across, one
// value kind (or the combined first tab) at a time. One model and one
// delegate serve every screen; the screen's kind decides the rows per
// worker, the codes offered, the display fallbacks, the input filters and
// the edit window. Cells are painted; an editor exists only for the cell
// being edited.
namespace vx::timesheets {

class TimesheetGridModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        StoredRole = Qt::UserRole + 1, // the stored value or its default
        ShownRole, // what the cell shows (a day code's fallback applied)
        SuffixRole, // the whole stored code when it has a leave suffix
        KindRole, // the column edited, as an int of Col
        WorkerRole,
        DayRole,
        NameRole, // the worker's name
        LabelRole, // the row's label ("Công chữ", "NG thường", "Part time")
        SeparatorRole,
        EditableRole,
        StrongRole, // bold blue (green) text: a code other than "Ro", a number other than "0"
        LoadingRole, // ProjectWorker2 while its rows load
        PartRole, // what the row is, as an int of Part
        ProjectRole, // the project of the row (AllProjectsView)
    };
    // AllProjectsView lists every project in one grid: each project's
    // section is its strip (the name), its header row, its workers' rows and
    // a divider.
    enum class Part { Cells, Strip, Header, Divider };

    // `department`: one project of AllProjectsView; none there: every
    // project with loaded rows, one section each.
    TimesheetGridModel(TimesheetState *state, QString department = {}, QObject *parent = nullptr);

    // Col::CongThuongChu shows the combined table on every screen but ProjectWorker2.
    void setKind(Col kind);
    Col kind() const { return m_kind; }
    bool isCombined() const;
    // Reads the state afresh: workers, days, rows.
    void rebuild();
    void setLoading(bool loading);
    QString department() const { return m_department; }
    // AllProjectsView's grid of every project.
    bool isAllProjects() const { return m_all; }
    // The projects shown, in order (AllProjectsView's grid of every project).
    const QStringList &projects() const { return m_projects; }
    Part partOf(int row) const { return m_rows[row].part; }
    Screen screen() const { return m_state->screen(); }
    const QStringList &codeOptions() const { return m_state->codeOptions(); }

    const QStringList &workers() const { return m_workers; }
    const QList<int> &days() const { return m_days; }
    int firstDayColumn() const;
    // The row of a worker's row of `kind` (-1 when there is none).
    int rowOf(const QString &maNV, Col kind) const;
    // The same in the section of `project` (AllProjectsView's grid of every project).
    int rowOf(const QString &project, const QString &maNV, Col kind) const;
    // The row of the strip of `project` (-1 when it is not shown).
    int stripRowOf(const QString &project) const;
    int columnOfDay(int day) const;
    int rowHeight(int row) const;
    int columnWidth(int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // The text of an editor: a chosen day code or the field's text as typed.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // What a number field passes to the cell update for `typed`.
    static QString passedText(Screen screen, Col kind, bool combinedPartTime, const QString &typed);
    // The value a chosen day code passes (ProjectWorker and ProjectWorkerAdmin
    // keep the stored leave suffix).
    static QString chosenCode(Screen screen, const QString &stored, const QString &chosen);

Q_SIGNALS:
    // A cell update went through: the screen refreshes its save buttons.
    void edited();
    void nameTapped(const QString &maNV);

private:
    struct GridRow {
        int worker = -1;
        Col kind = Col::CongThuongChu;
        bool separator = false;
        Part part = Part::Cells;
        int project = 0; // index into m_projects
    };
    QVariant dayData(const GridRow &row, int day, int role) const;
    const QString &projectOf(const GridRow &row) const;
    void addWorkerRows(int worker, int count);

    TimesheetState *m_state;
    QString m_department;
    bool m_all = false;
    Col m_kind = Col::CongThuongChu;
    bool m_loading = false;
    QStringList m_workers;
    QList<int> m_workerFirstRow; // per entry of m_workers
    QStringList m_projects;
    QList<int> m_stripRows; // per entry of m_projects
    QList<int> m_days;
    QSet<int> m_editableDays; // at the last rebuild
    QList<GridRow> m_rows;
    QHash<QString, int> m_firstRow; // of each worker's entry, one project only
};

class TimesheetGridDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(
        QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
};

// The table view of a grid model: fixed row heights and column widths,
// thin grey cell borders, the name column scrolling with the days.
class TimesheetGridView final : public QTableView {
    Q_OBJECT
public:
    explicit TimesheetGridView(TimesheetGridModel *model, QWidget *parent = nullptr);
    TimesheetGridModel *gridModel() const { return m_model; }
    // Applies the model's sizes after a rebuild.
    void applySizes();
    // Total height of the rows and the header.
    int contentHeight() const;

Q_SIGNALS:
    void paletteInfoRequested();

protected:
    // The projects' strips and dividers span the whole width.
    void paintEvent(QPaintEvent *event) override;

private:
    TimesheetGridModel *m_model;
};

} // namespace vx::timesheets
