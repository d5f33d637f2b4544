/*
 * Keeps one month's attendance rows in memory for four screens, answers display questions from
 * them and turns edits into pending changes. Rows sit in one list, or in one list per department
 * on the All screen, each indexed by worker and date. An edit checks its input, finds or creates
 * the row, changes it, then mirrors the change into newRecords or modifiedRecords by UID. Setting
 * selectedMonth comes first: edits are refused without it, and date keys are built from it. Which
 * columns are accepted, which days are open and how lists are ordered depend on the screen.
 */
#include "projects/timesheets/timesheet_state.h"

#include <QLoggingCategory>
#include <algorithm>

#include "core/clock.h"
#include "core/money_text.h"
#include "core/number_text.h"
#include "core/uuid.h"
#include "projects/timesheets/day_codes.h"

Q_LOGGING_CATEGORY(lcTimesheetState, "vx.timesheets")

namespace vx::timesheets {

namespace {

// The separator keeps pairs apart that would otherwise join to the same text, such as "AB" + "C"
// and "A" + "BC".
QString timesheetLookupKey(const QString &maNV, const QString &date)
{
    return maNV + QChar(0x1F) + date;
}

// Used on the Worker and Admin path, where HoTro is parsed as a decimal and then rounded. The All
// screen treats the same column differently and accepts only a whole number for it.
bool timesheetIsRoundedColumn(Col c)
{
    return c == Col::NgoaiGioThuong || c == Col::NgoaiGioKhac || c == Col::NgoaiGiox15
        || c == Col::NgoaiGiox2 || c == Col::CongLe || c == Col::HoTro;
}

bool timesheetIsPartTimeColumn(Col c)
{
    return c == Col::PartTime || c == Col::PartTimeSang || c == Col::PartTimeChieu;
}

// Tested before the decimal group on the All screen. The two groups share no column, and a column
// in neither is refused unless it is CongThuongChu.
bool timesheetIsWholeColumnOfAll(Col c)
{
    return c == Col::HoTro || timesheetIsPartTimeColumn(c);
}

bool timesheetIsDecimalColumnOfAll(Col c)
{
    return c == Col::NgoaiGioThuong || c == Col::NgoaiGioKhac || c == Col::NgoaiGiox15
        || c == Col::NgoaiGiox2 || c == Col::CongLe;
}

} // namespace

// Indexes the rows in their given order, which decides the row that find returns when a worker has
// two for one day.
RecordList::RecordList(QList<WorkingRecord> rows)
    : m_rows(std::move(rows))
{
    m_first.reserve(m_rows.size());
    for (int i = 0; i < m_rows.size(); ++i)
        index(i);
}

// The row has to be in m_rows before it is indexed, because index reads the worker and date back
// from there.
void RecordList::append(WorkingRecord record)
{
    m_rows.append(std::move(record));
    index(int(m_rows.size()) - 1);
}

void RecordList::index(int row)
{
    const WorkingRecord &r = m_rows[row];
    // A row without Ngay matches no day.
    if (r.isNull(Col::Ngay))
        return;
    const QString key = timesheetLookupKey(r.maNV(), r.dateKey());
    // The first row for a worker and day wins. Later duplicates stay in the list and are still
    // seen by loops over it, but find never returns them.
    if (!m_first.contains(key))
        m_first.insert(key, row);
}

// Returns -1 when no row is indexed for the pair; callers test for a negative row before using it.
int RecordList::find(const QString &maNV, const QString &date) const
{
    return m_first.value(timesheetLookupKey(maNV, date), -1);
}

TimesheetState::TimesheetState(Screen screen)
    : m_screen(screen)
{
    switch (screen) {
    case Screen::Worker:
    case Screen::Admin:
        m_codeOptions = projectWorkerCodeOptions();
        break;
    case Screen::Worker2:
        m_codeOptions = projectWorker2CodeOptions();
        break;
    case Screen::All:
        m_codeOptions = allProjectsCodeOptions();
        break;
    }
}

// Scans in list order, so the first entry for a code decides. No entry gives nullopt, which
// differs from a stored colour of 0.
std::optional<QRgb> TimesheetState::colorOf(const QString &maNV) const
{
    for (const auto &[code, color] : staffColors)
        if (code == maNV)
            return color;
    return std::nullopt;
}

// Pads the day to two digits: month "2024-05" and day 7 give "2024-05-07". With no month selected
// the result is "-07", which canEditDay rejects as an invalid date.
QString TimesheetState::dateKey(int day) const
{
    return selectedMonth.value_or(QString()) + u'-'
        + QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0'));
}

// Builds a row with a fresh UID, the current time and user, an empty code and "0" in the number
// columns. It stores nothing: the caller must append the row to its list and put it in newRecords.
WorkingRecord TimesheetState::newRecord(
    const QString &maNV, const QString &date, const QString &department) const
{
    WorkingRecord r;
    r.set(Col::UID, vx::newUuid());
    r.set(Col::MaNV, maNV);
    r.set(Col::Ngay, date);
    r.set(Col::Gio, Clock::current().now().time().toString(QStringLiteral("HH:mm:ss")));
    r.set(Col::NguoiDung, username);
    r.set(Col::BoPhan, department);
    r.set(Col::MaBP, department);
    r.set(Col::PhanLoai, QString());
    r.set(Col::CongThuongChu, QString());
    for (Col c : numberColumns())
        r.set(c, QStringLiteral("0"));
    return r;
}

// Call this after the row itself has been changed, since values are read from it. A row already
// pending gets just the listed columns copied, and newRecords is checked first so that a row not
// yet saved stays an insertion. Otherwise the whole row enters modifiedRecords.
void TimesheetState::enterChange(const WorkingRecord &record, std::initializer_list<Col> cols)
{
    const QString uid = record.uid();
    RecordMap *map = newRecords.contains(uid) ? &newRecords
        : modifiedRecords.contains(uid)       ? &modifiedRecords
                                              : nullptr;
    if (!map) {
        modifiedRecords.put(record);
        return;
    }
    for (Col c : cols)
        map->setField(uid, c, record.at(c));
}

bool TimesheetState::updateAttendance(
    const QString &maNV, int day, const QString &column, const std::optional<QString> &value)
{
    if (!value)
        return false;
    const std::optional<Col> col = columnOf(column);
    if (!col || !selectedMonth)
        return false;
    qCDebug(lcTimesheetState).noquote()
        << QStringLiteral("Update %1 day %2 %3 = %4").arg(maNV).arg(day).arg(column, *value);
    // Worker2 takes the value as typed, without parsing or rounding, so it branches off before the
    // column checks in updateDaily.
    if (m_screen == Screen::Worker2)
        return updateReduced(maNV, day, *col, *value);
    // The All screen needs a department to pick its list, so it has to use the overload that takes
    // one.
    if (m_screen == Screen::All)
        return false;
    return updateDaily(maNV, day, *col, *value);
}

// Validates before touching any row, so a refused value leaves no empty row behind. A first
// overtime entry on an empty day creates a row with code "Ro" and PhanLoai "0.0", then sets the
// overtime column.
bool TimesheetState::updateDaily(const QString &maNV, int day, Col col, const QString &value)
{
    QString normalised;
    QString phanLoai;
    if (col == Col::CongThuongChu) {
        normalised = value;
        phanLoai = oneDecimalDayValueText(value);
    } else if (timesheetIsRoundedColumn(col)) {
        const std::optional<double> number = numtext::parseDecimal(value);
        if (!number)
            return false;
        normalised = QString::number(numtext::roundHalfAwayFromZero(*number));
    } else if (timesheetIsPartTimeColumn(col)) {
        if (!numtext::parseDecimal(value))
            return false;
        normalised = value;
    } else {
        return false;
    }

    const QString date = dateKey(day);
    int row = attendanceRecords.find(maNV, date);
    if (row < 0) {
        WorkingRecord created = newRecord(maNV, date, selectedDepartment.value_or(QString()));
        created.set(Col::PhanLoai, col == Col::CongThuongChu ? phanLoai : QStringLiteral("0.0"));
        created.set(Col::CongThuongChu, QStringLiteral("Ro"));
        attendanceRecords.append(created);
        // Stored before the edit is applied; enterChange below then finds the UID here and copies
        // in the edited columns.
        newRecords.put(created);
        row = attendanceRecords.size() - 1;
    }
    // Taken only after the append, which may move the rows and would leave an earlier reference
    // dangling.
    WorkingRecord &record = attendanceRecords[row];
    record.set(col, normalised);
    if (col == Col::CongThuongChu) {
        record.set(Col::PhanLoai, phanLoai);
        enterChange(record, { col, Col::PhanLoai });
    } else {
        enterChange(record, { col });
    }
    if (col != Col::CongThuongChu)
        return true;

    // The worker's other days of the month are brought in line with the table.
    const QString uid = record.uid();
    const QString month = *selectedMonth;
    for (int i = 0; i < attendanceRecords.size(); ++i) {
        WorkingRecord &other = attendanceRecords[i];
        // The edited row is skipped by UID because its PhanLoai was just set through
        // oneDecimalDayValueText, while the other days use standardDayValueText. The prefix test
        // keeps rows of other months out.
        if (other.maNV() != maNV || other.uid() == uid || !other.text(Col::Ngay).startsWith(month))
            continue;
        const QString code = other.isNull(Col::CongThuongChu) ? QStringLiteral("Ro")
                                                              : other.text(Col::CongThuongChu);
        other.set(Col::PhanLoai, standardDayValueText(code));
        // Entered even when PhanLoai comes out the same, so one code edit makes all of the
        // worker's other rows in the month pending.
        enterChange(other, { Col::PhanLoai });
    }
    return true;
}

// Unlike updateDaily, a row created here keeps the empty code from newRecord, and no other day is
// recalculated.
bool TimesheetState::updateReduced(const QString &maNV, int day, Col col, const QString &value)
{
    const QString date = dateKey(day);
    int row = attendanceRecords.find(maNV, date);
    if (row < 0) {
        attendanceRecords.append(newRecord(maNV, date, selectedDepartment.value_or(QString())));
        row = attendanceRecords.size() - 1;
        newRecords.put(attendanceRecords[row]);
    }
    WorkingRecord &record = attendanceRecords[row];
    record.set(col, value);
    if (newRecords.contains(record.uid()))
        newRecords.setField(record.uid(), col, value);
    else
        modifiedRecords.put(record);
    return true;
}

// Returns true only if a row was created or a stored text changed. Entering HoTro "0" on an empty
// day creates a row already holding "0" and returns true; entering it again returns false and
// marks nothing.
bool TimesheetState::updateAttendance(const QString &department, const QString &maNV, int day,
    const QString &column, const std::optional<QString> &value)
{
    if (m_screen != Screen::All || !value || !selectedMonth)
        return false;
    qCDebug(lcTimesheetState).noquote() << QStringLiteral("Update %1 of %2 day %3 = %4 in %5")
                                               .arg(column, maNV)
                                               .arg(day)
                                               .arg(*value, department);
    const std::optional<Col> col = columnOf(column);
    if (!col)
        return false;
    QString normalised;
    if (*col == Col::CongThuongChu) {
        normalised = *value;
    } else if (timesheetIsWholeColumnOfAll(*col)) {
        const std::optional<qint64> n = numtext::parseWholeNumber(*value);
        if (!n)
            return false;
        normalised = QString::number(*n);
    } else if (timesheetIsDecimalColumnOfAll(*col)) {
        const std::optional<double> d = numtext::parseDecimal(*value);
        if (!d)
            return false;
        normalised = vx::decimalText(*d);
    } else {
        return false;
    }

    // Indexing adds an empty list for an unknown department, so this comes after the value has
    // been checked.
    RecordList &list = allProjectsData[department];
    const QString date = dateKey(day);
    int row = list.find(maNV, date);
    bool created = false;
    if (row < 0) {
        WorkingRecord fresh = newRecord(maNV, date, department);
        if (*col == Col::CongThuongChu)
            fresh.set(Col::CongThuongChu, *value);
        list.append(fresh);
        newRecords.put(fresh);
        row = list.size() - 1;
        created = true;
    }
    WorkingRecord &record = list[row];
    if (record.text(*col) == normalised)
        return created;
    record.set(*col, normalised);
    if (newRecords.contains(record.uid()))
        newRecords.setField(record.uid(), *col, normalised);
    else
        modifiedRecords.put(record);
    return true;
}

// Stores the caller's code and PhanLoai as a pair, without deriving one from the other or updating
// other days.
bool TimesheetState::updateAttendanceWithPhanLoai(const QString &department, const QString &maNV,
    int day, const QString &code, const QString &phanLoai)
{
    if (m_screen != Screen::All || !selectedMonth)
        return false;
    qCDebug(lcTimesheetState).noquote()
        << QStringLiteral("Update code of %1 day %2 = %3 (%4) in %5")
               .arg(maNV)
               .arg(day)
               .arg(code, phanLoai, department);
    RecordList &list = allProjectsData[department];
    const QString date = dateKey(day);
    int row = list.find(maNV, date);
    bool created = false;
    if (row < 0) {
        WorkingRecord fresh = newRecord(maNV, date, department);
        fresh.set(Col::PhanLoai, phanLoai);
        fresh.set(Col::CongThuongChu, code);
        list.append(fresh);
        newRecords.put(fresh);
        row = list.size() - 1;
        created = true;
    }
    WorkingRecord &record = list[row];
    // Both must match to count as unchanged; the same code with a different PhanLoai is still an
    // edit.
    if (record.text(Col::CongThuongChu) == code && record.text(Col::PhanLoai) == phanLoai)
        return created;
    record.set(Col::CongThuongChu, code);
    record.set(Col::PhanLoai, phanLoai);
    if (newRecords.contains(record.uid())) {
        newRecords.setField(record.uid(), Col::CongThuongChu, code);
        newRecords.setField(record.uid(), Col::PhanLoai, phanLoai);
    } else {
        modifiedRecords.put(record);
    }
    return true;
}

// Ignores the department except on the All screen. There, constFind avoids adding a list for an
// unknown department, which yields nullptr instead.
const RecordList *TimesheetState::recordsOf(const QString &department) const
{
    if (m_screen != Screen::All)
        return &attendanceRecords;
    const auto it = allProjectsData.constFind(department);
    return it == allProjectsData.cend() ? nullptr : &*it;
}

// Gives nullopt only when the department has no list. A missing row or null field reads as "Ro"
// for the code and "0" for other columns.
std::optional<QString> TimesheetState::attendanceForDay(
    const QString &department, const QString &maNV, int day, Col kind) const
{
    const RecordList *list = recordsOf(department);
    if (!list)
        return std::nullopt;
    const int row = list->find(maNV, dateKey(day));
    const bool code = kind == Col::CongThuongChu;
    if (m_screen == Screen::Worker2 && code) {
        const QString stored = row < 0 ? QString() : (*list)[row].text(kind);
        // A stored code outside the options, or no row at all, shows as the first option, so the
        // option list must not be empty.
        return m_codeOptions.contains(stored) ? stored : m_codeOptions.first();
    }
    if (row < 0 || (*list)[row].isNull(kind))
        return code ? QStringLiteral("Ro") : QStringLiteral("0");
    return (*list)[row].text(kind);
}

bool TimesheetState::canEditDay(int day) const
{
    const QDateTime now = Clock::current().now();
    const QDate today = now.date();
    const QDate date = QDate::fromString(dateKey(day), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return false;
    if (m_screen == Screen::Admin) {
        // Positive for past days. If today is 31 May, 30 April is 31 days back and still open, 29
        // April is closed, and future days give a negative count.
        const qint64 back = date.daysTo(today);
        return back >= 0 && back <= 31;
    }
    if (m_screen == Screen::Worker2)
        return canEdit();
    // Yesterday stays open through 08:59, as the hour is still 8 then.
    return date == today || (date == today.addDays(-1) && now.time().hour() <= 8);
}

bool TimesheetState::canEdit() const
{
    return Clock::current().now().time().hour() < 9;
}

// Worker2, and Admin without colours, sort by code. Other screens without colours keep the order
// of first appearance; with colours, marked workers are grouped by colour.
QStringList TimesheetState::uniqueEmployees() const
{
    QStringList codes;
    QSet<QString> seen;
    for (const WorkingRecord &r : attendanceRecords.rows()) {
        const QString code = r.maNV();
        if (!seen.contains(code)) {
            seen.insert(code);
            codes.append(code);
        }
    }
    if (m_screen == Screen::Worker2 || (m_screen == Screen::Admin && staffColors.isEmpty())) {
        std::sort(codes.begin(), codes.end());
        return codes;
    }
    if (staffColors.isEmpty())
        return codes;
    QHash<QString, quint32> marks;
    for (const auto &[code, color] : staffColors)
        marks.insert(code, quint32(color));
    std::stable_sort(codes.begin(), codes.end(), [&](const QString &a, const QString &b) {
        const quint32 ca = marks.value(a, 0);
        const quint32 cb = marks.value(b, 0);
        // Higher colour values come first, compared as unsigned numbers. Workers without a mark
        // count as 0 and so fall to the end, and equal colours are ordered by code.
        if (ca != cb)
            return ca > cb;
        return a < b;
    });
    return codes;
}

QStringList TimesheetState::uniqueEmployeesForDept(const QString &department) const
{
    QSet<QString> seen;
    QStringList codes;
    if (const RecordList *list = recordsOf(department))
        for (const WorkingRecord &r : list->rows())
            if (!seen.contains(r.maNV())) {
                seen.insert(r.maNV());
                codes.append(r.maNV());
            }
    std::sort(codes.begin(), codes.end());
    return codes;
}

// Today and the two days before it, newest first, cut to the selected month. On 2 May with May
// selected, this gives 2 May and 1 May.
QStringList TimesheetState::recentDates() const
{
    QStringList out;
    if (!selectedMonth)
        return out;
    const QDate today = Clock::current().now().date();
    for (int back = 0; back < 3; ++back) {
        const QDate d = today.addDays(-back);
        if (d.toString(QStringLiteral("yyyy-MM")) == *selectedMonth)
            out.append(d.toString(QStringLiteral("yyyy-MM-dd")));
    }
    return out;
}

// The order varies: the current month runs backwards from today, limited to recentDates on the All
// screen. Any other month is listed in full, descending on All and ascending elsewhere.
QList<int> TimesheetState::daysInMonth() const
{
    QList<int> days;
    if (!selectedMonth)
        return days;
    const QDate today = Clock::current().now().date();
    const QDate first
        = QDate::fromString(*selectedMonth + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    if (!first.isValid())
        return days;
    const bool current = today.toString(QStringLiteral("yyyy-MM")) == *selectedMonth;
    if (m_screen == Screen::All) {
        if (current) {
            for (const QString &d : recentDates())
                days.append(d.right(2).toInt());
        } else {
            for (int d = first.daysInMonth(); d >= 1; --d)
                days.append(d);
        }
        return days;
    }
    if (current) {
        for (int d = today.day(); d >= 1; --d)
            days.append(d);
    } else {
        for (int d = 1; d <= first.daysInMonth(); ++d)
            days.append(d);
    }
    return days;
}

// Besides the interval and a change of date, crossing 12:00 or 17:00 forces a sync. A last sync at
// 11:50 is stale at 12:05 however long the interval. Dates and hours are compared as they stand,
// so both times must use the same time zone.
bool TimesheetState::isSyncNeeded(
    const std::optional<QDateTime> &last, const QDateTime &now, qint64 intervalMs)
{
    if (!last)
        return true;
    if (last->msecsTo(now) > intervalMs)
        return true;
    if (last->date() != now.date())
        return true;
    const int lastHour = last->time().hour();
    const int nowHour = now.time().hour();
    if (lastHour < 12 && nowHour >= 12 && nowHour <= 16)
        return true;
    if (lastHour < 17 && nowHour >= 17)
        return true;
    return false;
}

} // namespace vx::timesheets
