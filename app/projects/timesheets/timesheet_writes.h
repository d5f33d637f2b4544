#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>

#include "core/http.h"
#include "core/running_writes.h"
#include "data/models/timesheet_models.h"
#include "projects/timesheets/timesheet_state.h"

// The time sheets' writes: the batch and per-record saves of the change set,
// the copy from yesterday, adding and removing workers, and the calls to the
// backend they share.
namespace vx::timesheets {

// The longest wait of a save, copy or removal request (300 s); tests shorten it.
std::chrono::milliseconds &timesheetWriteLimit();

// The record as sent: the 18 columns in table order, or 17 without UID.
QByteArray wireRecord(const WorkingRecord &record, bool withUid);
// The local row of a record sent to the backend: numbers parsed (0 when a
// text is no number of the column's kind), Gio, MaBP and PhanLoai as sent.
data::ChamCongCNModel localRowOf(const WorkingRecord &record);

// The three write calls; they give the answer whatever its status, and
// throw only when no answer came. An empty UID is refused (vx::Error).
// `extra` headers are laid over the JSON one (the client-token headers of
// callers that send them). The caller holds the running write of its
// operation up to its last local write.
QCoro::Task<http::Response> putTimesheetRecord(const RunningWrite &, QString uid, QByteArray body,
    std::chrono::milliseconds limit, http::Headers extra = {});
QCoro::Task<http::Response> postTimesheetRecord(const RunningWrite &, QByteArray body,
    std::chrono::milliseconds limit, http::Headers extra = {});
QCoro::Task<http::Response> deleteTimesheetRecord(
    const RunningWrite &, QString uid, std::chrono::milliseconds limit);

// ---------------------------------------------------------------- saving
//
// The operations on a screen's state take the screen as `owner`: when it is
// gone after a wait they still send and store what they started, and no
// longer touch the state (it went with the screen).

struct BatchOutcome {
    int updated = 0;
    int added = 0;
    int errors = 0;
    // Records the reply confirmed: mirrored locally and out of the change set.
    int confirmed = 0;
    // Records it did not confirm: still in the change set, not mirrored.
    int kept = 0;
    bool nothingConfirmed() const { return confirmed == 0 && kept > 0; }
    // "Đã lưu n thay đổi thành công", n the confirmed records, with the
    // backend's error count when it listed any.
    QString successText() const;
};

// Which UIDs of one list of the batch the reply confirms: those it does not
// name among its errors, when its count for the list covers them all; none
// when the count is 0 or too small to tell which were stored.
QStringList confirmedUids(const QStringList &sent, int count, const QSet<QString> &refused);

// The batch save of ProjectWorker, ProjectWorkerAdmin and AllProjectsView.
// Throws (change set unchanged) on a refused request, no answer, a reply that
// does not read, or a failing local write. The confirmed records are stored
// locally even when `owner` is gone by the reply; the state is then left alone.
QCoro::Task<BatchOutcome> saveBatch(TimesheetState &state, QObject *owner = nullptr);

// Writes saved records into chamcongcn in one transaction: the updates
// into their rows (all columns but UID), the additions as new rows.
QCoro::Task<> mirrorSavedRecords(QList<WorkingRecord> updates, QList<WorkingRecord> additions);

// The per-record save of the change set as it stood at the start; every
// record leaves the change set as soon as its request and its local write
// succeeded. Throws at the first failure.
QCoro::Task<> saveRecordByRecord(TimesheetState &state, QObject *owner = nullptr);

// ---------------------------------------------------------------- copy

struct CopyOutcome {
    enum Kind { Done, WrongMonth, NoSource } kind = Done;
    int added = 0;
    int updated = 0;
    QString yesterdayDay; // day of the month without a leading zero
};

// Copies yesterday's rows of `department` into today's. ProjectWorkerAdmin
// leaves PartTime alone. `month` is the screen's month ("yyyy-MM").
QCoro::Task<CopyOutcome> copyFromYesterday(
    Screen screen, QString department, QString month, QString username, QDateTime now);

// ---------------------------------------------------------------- workers

// A new record of today for the worker ("yyyy-MM-dd", "HH:mm:ss").
WorkingRecord workerRecordForToday(const QString &maNV, const QString &department,
    const QString &username, const QString &congThuongChu, const QDateTime &now);
// Sends the record and stores it locally; throws "Failed to add new employee"
// on a status other than 200.
QCoro::Task<> addWorkerRecord(
    const RunningWrite &, WorkingRecord record, std::chrono::milliseconds limit);
// The project's earlier workers who are not among `current`, ascending.
QCoro::Task<QStringList> previousWorkers(QString department, QStringList current);

// The sum of the worker's day values, rounded to two decimals.
double dayValueSum(const TimesheetState &state, const QString &maNV);

// Deletes the worker's rows of the month on the backend and locally, one by
// one; rows never saved are only dropped. A row is deleted locally and leaves
// the change set once the backend has deleted it, so after a failure (thrown)
// the rows that remain are those still on the backend.
QCoro::Task<> deleteWorkerRecords(TimesheetState &state, QString maNV, QObject *owner = nullptr);

} // namespace vx::timesheets
