#pragma once

// What the live report map computes, apart from its widgets: the moving
// position dots, report dates, the half-day download rule, the conversion
// and writing of map reports and schedules, and today's statistics.

#include <QColor>
#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

#include "data/column_map.h"
#include "data/tables/table_rows.h"

namespace vx::maps {

inline constexpr auto LastMapReportSyncTimeKey = "last_map_report_sync_time";
inline constexpr auto LastMapReportSyncDateKey = "last_map_report_sync_date";
inline const QString MapReportKind = QStringLiteral("map_report");
inline const QString MachineDepartment = QStringLiteral("Máy móc");
inline constexpr int ReportBatchSize = 50;

// ---------------------------------------------------------------- dots

// Uniform numbers in [0, 1) for the dots' start points and targets.
class DotRandom {
public:
    virtual ~DotRandom() = default;
    virtual double next() = 0;
};
// A generator seeded from the system's random source.
std::unique_ptr<DotRandom> makeDotRandom();

enum class DotIcon { Person, IceSkate, Sparkles };

// The icon a dot gets from its position name.
DotIcon dotIconFor(const QString &positionName, bool machine);
bool isMachinePosition(const QString &positionName, bool hasMachineReport, bool machineMap);

class PositionDot final {
public:
    PositionDot() = default;
    PositionDot(QString floor, bool reportedToday, bool machine, QPointF start, QString name);

    const QString &name() const { return m_name; }
    const QString &floor() const { return m_floor; }
    QPointF current() const { return m_current; }
    QPointF target() const { return m_target; }
    bool reportedToday() const { return m_reportedToday; }
    bool isMachine() const { return m_machine; }
    DotIcon icon() const { return m_icon; }
    QColor color() const;

    // Up to ten tries for a point of the zone; after ten misses the dot
    // rests where it is.
    void setNewTarget(const QList<QPointF> &corners, DotRandom &random);
    // 5 % of the remaining way to the target.
    void updatePosition();

    void setCurrent(QPointF p) { m_current = p; }
    void setTarget(QPointF p) { m_target = p; }

private:
    QString m_name;
    QString m_floor;
    QPointF m_current;
    QPointF m_target;
    bool m_reportedToday = false;
    bool m_machine = false;
    DotIcon m_icon = DotIcon::Person;
};

// The zone's corners in metres, strictly: every element an object with
// numbers "x" and "y"; throws FormatError otherwise. A missing text is "[]".
QList<QPointF> readZoneMetres(const std::optional<QString> &cacDiemMoc);

// Up to 50 tries inside the bounding box, then a point within 5 m of a
// random corner. Throws for fewer than three corners.
QPointF randomPointInPolygon(const QList<QPointF> &corners, DotRandom &random);

// ---------------------------------------------------------------- report dates

// The calendar date of a stored report date: text with "T" is cut before
// its first "." and read as a date-time, other text as a date (or a date
// and time after a blank); the date is taken as written, no zone change.
std::optional<QDate> readReportDate(const QString &ngay);
bool isReportOfDay(const QVariant &ngay, QDate day);
bool hasReportToday(const QList<QVariantMap> &reports, const QString &today);
// "dd/MM - HH:mm" of a report, "N/A" without a date.
QString formatReportTime(const std::optional<QString> &ngay, const std::optional<QString> &gio);
std::optional<QString> textOf(const QVariant &value);

// The polygon's own area (shoelace), m².
double polygonArea(const QList<QPointF> &corners);
// The area of a zone's stored corners; 0 when they do not read or are fewer than three.
double zoneArea(const std::optional<QString> &cacDiemMoc);

// The stored date of a report: the reply's date plus one day, "yyyy-MM-dd";
// a text that does not read is kept as it is.
QString normalizeDateString(const QString &text, const QDateTime &now);

// ---------------------------------------------------------------- half-day rule

struct SyncPeriods {
    bool morning = false;
    bool afternoon = false;

    // Sets the flag of the last sync's half of today; clears both when it was another day.
    void update(const std::optional<QDateTime> &lastSync, const QDateTime &now);
    bool due(const QDateTime &now) const;
    void markAttempted(const QDateTime &now);
};
// The stored last sync time, or none (a console line when it does not read).
std::optional<QDateTime> readLastSyncTime();
// Stores now as the last sync time and today's date; returns the time stored.
QDateTime saveLastSyncTime(const QDateTime &now);

// ---------------------------------------------------------------- downloads

// The reply's elements as taskhistory rows: first UID wins, elements without
// a UID or that cannot be read are skipped (two console lines).
QList<data::ColumnMap> convertMapReports(const QVariantList &elements, const QDateTime &now);
// The schedule's elements as checklist rows (a fresh TASKID where missing).
// Throws FormatError for an element that is not an object.
QList<data::ColumnMap> convertScheduleRows(const QVariantList &elements);

// The same, read straight from the reply into the rows of taskhistory and
// checklist; FormatError when the body is not a JSON list (and, for the
// schedule, an element that is not an object).
data::TableRows mapReportRows(const QByteArray &body, const QDateTime &now);
data::TableRows scheduleRows(const QByteArray &body);

using BatchProgress = std::function<void(int written, int total)>;
// As writeMapReports and writeSchedule, for rows read straight from the reply.
QCoro::Task<> writeMapReportRows(data::TableRows rows, BatchProgress progress);
QCoro::Task<> writeScheduleRows(data::TableRows rows, BatchProgress progress);
// Deletes every map report and writes the rows in batches of 50, all in one
// transaction: a failure keeps the old reports.
QCoro::Task<> writeMapReports(QList<data::ColumnMap> rows, BatchProgress progress);
// Empties table checklist and writes the rows, in one transaction.
QCoro::Task<> writeSchedule(QList<data::ColumnMap> rows, BatchProgress progress);

// GET /mapreport and /maplich/<name> (authenticated): the list bodies,
// refused statuses thrown in the same words.
QCoro::Task<QByteArray> fetchMapReportsBody();
QCoro::Task<QByteArray> fetchScheduleBody(QString tenBanDo);

// ---------------------------------------------------------------- statistics

QCoro::Task<QString> reportedPositionsRatio(QString today);
QCoro::Task<QString> usersReportingToday(QString today);
QCoro::Task<QString> machineReportsCount(QString today);
QCoro::Task<QString> reportHoursCount();

// The first Map_Staff row of a user: full name and role.
struct StaffInfo {
    QString hoTen;
    QString vaiTro;
};
QCoro::Task<std::optional<StaffInfo>> staffInfo(QString username);
QString reporterText(const std::optional<StaffInfo> &info, const QString &username);
// Checklist rows of a position name, all columns, table order.
QCoro::Task<QList<QVariantMap>> checklistOfPosition(QString viTri);

} // namespace vx::maps
