#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <optional>

#include "projects/timesheets/timesheet_record.h"

// What a time-sheet screen holds and the operations on it that need no
// widget: the cell update, the cell values, the edit window, the worker order
// and the day columns.
namespace vx::timesheets {

enum class Screen {
    Worker, // ProjectWorker: one project, for the site supervisor
    Admin, // ProjectWorkerAdmin
    Worker2, // ProjectWorker2: the reduced grid
    All, // AllProjectsView: the last days of every project
};

// A list of records with a (MaNV, date) look-up in which the first row wins.
class RecordList {
public:
    RecordList() = default;
    explicit RecordList(QList<WorkingRecord> rows);

    const QList<WorkingRecord> &rows() const { return m_rows; }
    int size() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    WorkingRecord &operator[](int i) { return m_rows[i]; }
    const WorkingRecord &operator[](int i) const { return m_rows[i]; }
    void append(WorkingRecord record);
    // The index of the first row of the worker on that day ("yyyy-MM-dd"), or -1.
    int find(const QString &maNV, const QString &date) const;

private:
    void index(int row);
    QList<WorkingRecord> m_rows;
    QHash<QString, int> m_first;
};

class TimesheetState {
public:
    explicit TimesheetState(Screen screen);

    Screen screen() const { return m_screen; }
    const QStringList &codeOptions() const { return m_codeOptions; }

    QString username;
    QStringList departments;
    QStringList months;
    std::optional<QString> selectedDepartment;
    std::optional<QString> selectedMonth;
    RecordList attendanceRecords;
    // AllProjectsView: the loaded rows and names of each project that has rows.
    QMap<QString, RecordList> allProjectsData;
    QHash<QString, QHash<QString, QString>> staffNamesByDept;
    QHash<QString, QString> staffNames;
    RecordMap modifiedRecords;
    RecordMap newRecords;
    // Worker code to mark colour, in the order marked.
    QList<QPair<QString, QRgb>> staffColors;

    int unsavedCount() const { return modifiedRecords.size() + newRecords.size(); }
    bool hasUnsavedChanges() const { return unsavedCount() > 0; }
    std::optional<QRgb> colorOf(const QString &maNV) const;

    // The cell update of ProjectWorker, ProjectWorkerAdmin and ProjectWorker2
    // (_updateAttendance). True when the records or the change set changed.
    bool updateAttendance(
        const QString &maNV, int day, const QString &column, const std::optional<QString> &value);
    // AllProjectsView's cell update for one project.
    bool updateAttendance(const QString &department, const QString &maNV, int day,
        const QString &column, const std::optional<QString> &value);
    // AllProjectsView: a day code together with its day value text.
    bool updateAttendanceWithPhanLoai(const QString &department, const QString &maNV, int day,
        const QString &code, const QString &phanLoai);

    // "yyyy-MM-dd" of a day of the selected month.
    QString dateKey(int day) const;
    // The stored value of a cell or its default (_getAttendanceForDay);
    // AllProjectsView gives nothing for a project without loaded rows.
    std::optional<QString> attendanceForDay(
        const QString &department, const QString &maNV, int day, Col kind) const;
    // The records the grid shows: the project's in AllProjectsView, else the loaded month.
    const RecordList *recordsOf(const QString &department) const;

    // The edit window at the current time of the injected clock.
    bool canEditDay(int day) const;
    bool canEdit() const; // ProjectWorker2: the whole grid

    QStringList uniqueEmployees() const;
    QStringList uniqueEmployeesForDept(const QString &department) const;
    // The day numbers of the grid's day columns, in column order.
    QList<int> daysInMonth() const;
    // AllProjectsView's recent dates (today and the two days before) that
    // fall in the selected month, newest first.
    QStringList recentDates() const;

    // Whether the rows downloaded at `last` are stale at `now`.
    static bool isSyncNeeded(const std::optional<QDateTime> &last, const QDateTime &now,
        qint64 intervalMs = 6LL * 3600 * 1000);

private:
    bool updateDaily(const QString &maNV, int day, Col col, const QString &value);
    bool updateReduced(const QString &maNV, int day, Col col, const QString &value);
    WorkingRecord newRecord(
        const QString &maNV, const QString &date, const QString &department) const;
    void enterChange(const WorkingRecord &record, std::initializer_list<Col> cols);

    Screen m_screen;
    QStringList m_codeOptions;
};

} // namespace vx::timesheets
