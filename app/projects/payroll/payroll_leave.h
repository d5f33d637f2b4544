#pragma once

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>
#include <chrono>
#include <functional>
#include <utility>

#include "data/column_map.h"

namespace vx::payroll {

// Whether the automatic leave may run today for a month, and the text of the
// status card.
struct LeaveWindow {
    bool canProcess = false;
    QString message;
};
// From day 28 to day 2 of the next month, for the current month, or on days
// 1 and 2 also for the month just ended.
LeaveWindow checkLeaveWindow(const QDate &today, const QString &month);

// True when `typed` is exactly the configured override code. An empty or
// unset code matches nothing; the comparison takes the same time wherever
// the texts differ.
bool leaveOverrideCodeMatches(const QString &typed);
inline constexpr auto LeaveOverrideCodeSetting = "admin_override_code";

// The longest wait of each request of a run (30 s); tests shorten it.
std::chrono::milliseconds &leaveRequestLimit();

// Records keyed by UID, in the order they were put in.
using LeavePending = QList<std::pair<QString, vx::data::ColumnMap>>;

// One run of the automatic leave of a month: collect the eligible workers,
// plan their day-28 records, send them and write them locally.
class AutoLeaveRun {
public:
    // A line of the run's log: the message and its kind ("info", "success",
    // "warning", "error").
    using LogSink = std::function<void(const QString &message, const QString &kind)>;

    AutoLeaveRun(QString user, QString month, LogSink log);

    // The whole run; its failures are logged ("Lỗi xử lý: …"), never thrown.
    QCoro::Task<> run();

    // Records sent and written locally over every run of this object.
    int savedCount() const { return m_saved; }
    const LeavePending &pendingUpdates() const { return m_pendingUpdates; }
    const LeavePending &pendingNewRecords() const { return m_pendingNew; }

private:
    QCoro::Task<> collectAndSave();
    QCoro::Task<> saveChanges();
    void log(const QString &message, const QString &kind = QStringLiteral("info"));

    QString m_user;
    QString m_month;
    LogSink m_log;
    LeavePending m_pendingUpdates;
    LeavePending m_pendingNew;
    int m_saved = 0;
};

} // namespace vx::payroll
