/*
 * Gives workers who have used less than one day of leave in a month a leave entry on day 28. A run
 * first only plans: it reads the local tables, checks each worker in each project, and fills one
 * list of changed day-28 rows and one of new records. The save step then empties these lists entry
 * by entry, sending each to the server before writing it locally. The date window and the override
 * code are separate checks that the run does not make itself, so they belong before its start.
 */
#include "projects/payroll/payroll_leave.h"

#include <QLoggingCategory>
#include <QUuid>
#include <chrono>
#include <cmath>

#include "core/clock.h"
#include "core/errors.h"
#include "core/money_text.h"
#include "core/number_text.h"
#include "core/running_writes.h"
#include "core/settings.h"
#include "data/db_helper.h"
#include "data/models/timesheet_models.h"
#include "data/record.h"
#include "data/record_rules.h"
#include "data/table_lock.h"
#include "projects/manager/projectmanager.h"
#include "projects/payroll/payroll_download.h"
#include "projects/timesheets/timesheet_writes.h"

Q_LOGGING_CATEGORY(lcPayrollLeave, "vx.payroll.leave")

namespace vx::payroll {

namespace {

// A day's value as posted: a stored number, or its text; anything else,
// not finite included, counts 0.
double leaveDayValue(const QVariant &v)
{
    if (vx::data::value::isInteger(v) || vx::data::value::isDecimal(v)) {
        const double d = v.toDouble();
        return std::isfinite(d) ? d : 0.0;
    }
    const std::optional<double> d = vx::data::value::parseDecimal(v.toString());
    return d && std::isfinite(*d) ? *d : 0.0;
}

// The id of the automatic leave of a worker in a project for a month: the same
// on every run, so a run that follows a lost answer sends that record again
// under its first id (the backend keeps one record per UID), never a second
// leave. A name-based UUID, in the text form of the random ones.
QString leaveRecordUid(const QString &month, const QString &boPhan, const QString &maNV)
{
    // This value is part of every id. With another one, a record that was already sent would get a
    // new id on the next run and count as a second leave.
    static const QUuid space = QUuid::fromString(u"9b3f6c2e-4d1a-5e8b-a7c0-2f61d8e4b593");
    // The line breaks keep the three parts apart, so different months, projects and workers cannot
    // run together into the same name.
    const QString name = QStringLiteral("auto-leave\n%1\n%2\n%3").arg(month, boPhan, maNV);
    return QUuid::createUuidV5(space, name).toString(QUuid::WithoutBraces);
}

// Same form as strftime('%Y-%m') in the queries, for example "2024-03", so months can be compared
// as plain text.
QString leaveMonthKey(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM"));
}

// A null becomes an empty text, which the checks on the name and on the stored day value rely on.
QString leaveText(const QVariant &v)
{
    return vx::data::value::isNull(v) ? QString() : vx::data::value::textForm(v);
}

// What one day code counts as leave.
double leaveValueOf(const QString &code)
{
    if (code == QLatin1String("P"))
        return 1.0;
    if (code == QLatin1String("P/2"))
        return 0.5;
    // The half day has to be tested before the whole one: "X+P/2" also contains "+P" and would
    // otherwise count 1.0 instead of 0.5.
    if (code.contains(QLatin1String("+P/2")))
        return 0.5;
    if (code.contains(QLatin1String("+P")))
        return 1.0;
    return 0.0;
}

// The row as read, in the table's column order.
vx::data::ColumnMap leaveRowInColumnOrder(const QVariantMap &row)
{
    // A QVariantMap runs through its keys in sorted order, so the order is taken from the model's
    // column list instead. Columns the row lacks are left out rather than added as null, and
    // columns the model does not know are dropped.
    vx::data::ColumnMap out;
    for (const QString &c : vx::data::columnNames<vx::data::ChamCongCNModel>())
        if (row.contains(c))
            out.append(c, row.value(c));
    return out;
}

// A worker in one project who can still get leave this month. `remaining` is 1.0 less the leave
// already used; it stays above 0, because a worker with a full day used is never added.
struct LeaveEligible {
    QString maNV;
    QString boPhan;
    double remaining = 1.0;
};

} // namespace

// On 1 March 2024 both "2024-03" and "2024-02" pass; on 28 March only "2024-03" does. The window
// is tested before the month, so on 15 March the answer is the window message whatever the month.
LeaveWindow checkLeaveWindow(const QDate &today, const QString &month)
{
    const int d = today.day();
    const bool windowOpen = d >= 28 || d <= 2;
    // Stepping back from the first of the month also crosses the year: on 2 January 2024 the month
    // just ended is "2023-12".
    const QDate firstOfMonth(today.year(), today.month(), 1);
    const bool monthAllowed = month == leaveMonthKey(today)
        || (d <= 2 && month == leaveMonthKey(firstOfMonth.addMonths(-1)));
    if (!windowOpen)
        return { false,
            QStringLiteral("Quá trình tạo phép tự động chỉ có thể thực hiện từ ngày 28 đến ngày 2 "
                           "tháng tiếp theo. Vui lòng liên hệ Admin.") };
    if (!monthAllowed)
        return { false,
            QStringLiteral("Bạn chỉ có thể tạo phép tự động cho tháng hiện tại hoặc tháng vừa qua "
                           "(nếu đang trong 2 ngày đầu tháng mới). Vui lòng liên hệ Admin.") };
    return { true,
        QStringLiteral("Kiểm tra hoàn tất. Bạn có thể bắt đầu xử lý tạo phép tự động.") };
}

bool leaveOverrideCodeMatches(const QString &typed)
{
    return ProjectManager::codeMatches(
        typed, vx::Settings::current().text(QLatin1String(LeaveOverrideCodeSetting)));
}

AutoLeaveRun::AutoLeaveRun(QString user, QString month, LogSink log)
    : m_user(std::move(user))
    , m_month(std::move(month))
    , m_log(std::move(log))
{
}

// The logging category gets every line; the sink is optional and is skipped when it is empty.
void AutoLeaveRun::log(const QString &message, const QString &kind)
{
    qCInfo(lcPayrollLeave).noquote() << kind << message;
    if (m_log)
        m_log(message, kind);
}

// The coroutine works on the members after each suspension, so this object has to outlive the run.
// After a failed save the entries not finished stay in the two lists, where the accessors show
// them until the next run clears them.
QCoro::Task<> AutoLeaveRun::run()
{
    log(QStringLiteral("Bắt đầu quá trình tạo phép tự động cho tháng ") + m_month);
    // Entries left by an earlier run that stopped are planned anew from the
    // local table: those sent were written there, the rest were not sent.
    m_pendingUpdates.clear();
    m_pendingNew.clear();
    try {
        co_await collectAndSave();
    } catch (const std::exception &e) {
        // A failed save has already been logged by saveChanges() before it gets here, so it leaves
        // two error lines in the log.
        log(QStringLiteral("Lỗi xử lý: ") + QString::fromUtf8(e.what()), QStringLiteral("error"));
    }
}

// Plans everything before anything is sent. A worker in two projects is a candidate twice, and
// each pair is checked and planned by itself.
QCoro::Task<> AutoLeaveRun::collectAndSave()
{
    auto &db = vx::data::DBHelper::instance();
    log(QStringLiteral("Đang lấy danh sách nhân viên hợp lệ..."));
    // NOT EXISTS rather than NOT IN: one HoTro row without MaNV would make
    // NOT IN false for everyone.
    const QString candidateSql = QStringLiteral(
        "SELECT DISTINCT c.MaNV AS MaNV, c.BoPhan AS BoPhan FROM chamcongcn c "
        "WHERE c.MaNV LIKE 'VX%' "
        "AND c.MaNV IN (SELECT MaNV FROM staffbio) "
        "AND NOT EXISTS (SELECT 1 FROM chamcongcn h WHERE h.MaNV = c.MaNV AND h.HoTro > 0 "
        "AND strftime('%Y-%m', h.Ngay) = ?) "
        "AND strftime('%Y-%m', c.Ngay) = ? "
        "ORDER BY c.BoPhan, c.MaNV");
    // One month for each placeholder, in the order of the text: first the HoTro test, then the
    // candidate's own rows.
    QVariantList candidateArgs { m_month, m_month };
    const QList<QVariantMap> candidates = co_await db.rawQuery(candidateSql, candidateArgs);
    log(QStringLiteral("Tìm thấy %1 nhân viên có mã VX để kiểm tra...").arg(candidates.size()));

    QList<LeaveEligible> eligible;
    for (const QVariantMap &c : candidates) {
        const QString w = leaveText(c.value("MaNV"));
        const QString b = leaveText(c.value("BoPhan"));
        const QString bioSql = QStringLiteral("SELECT So_thang FROM staffbio WHERE MaNV = ? LIMIT 1");
        QVariantList bioArgs { w };
        const QList<QVariantMap> bio = co_await db.rawQuery(bioSql, bioArgs);
        // The candidate query already asked for a staffbio row, but the table can change between
        // the two awaited queries.
        if (bio.isEmpty()) {
            log(QStringLiteral("✕ ") + w + QStringLiteral(": Không tìm thấy trong hồ sơ nhân viên"));
            continue;
        }
        // A missing or unreadable month count becomes 0, so the worker is turned down below rather
        // than the run failing.
        const qint64 months
            = vx::data::value::parseWholeNumber(leaveText(bio.first().value("So_thang"))).value_or(0);
        // Exactly 12 months is still refused; 13 is the first count that passes.
        if (months <= 12) {
            log(QStringLiteral("✕ ") + w
                + QStringLiteral(": Chưa đủ 12 tháng làm việc (%1 tháng)").arg(months));
            continue;
        }
        // The query only narrows the rows to codes that may hold leave; leaveValueOf() decides
        // what each one counts. Only rows of this worker in this project are added up.
        const QString usedSql = QStringLiteral(
            "SELECT Ngay, CongThuongChu, PhanLoai FROM chamcongcn WHERE MaNV = ? AND BoPhan = ? "
            "AND strftime('%Y-%m', Ngay) = ? AND (CongThuongChu = 'P' OR CongThuongChu = 'P/2' "
            "OR CongThuongChu LIKE '%+P%' OR CongThuongChu LIKE '%+P/2%')");
        QVariantList usedArgs { w, b, m_month };
        const QList<QVariantMap> usedRows = co_await db.rawQuery(usedSql, usedArgs);
        double used = 0;
        for (const QVariantMap &r : usedRows)
            used += leaveValueOf(leaveText(r.value("CongThuongChu")));
        // Two "P/2" days make 1.0 and end it here; a single one leaves 0.5, which later becomes a
        // half-day entry.
        if (used >= 1.0) {
            log(QStringLiteral("✕ ") + w + QStringLiteral(": Đã sử dụng hết phép tháng này (")
                + vx::decimalText(used) + QStringLiteral(" ngày)"));
            continue;
        }
        eligible.append({ w, b, 1.0 - used });
    }
    log(QStringLiteral("Tìm thấy %1 nhân viên hợp lệ để tạo phép tự động").arg(eligible.size()));

    // Counts planned entries, changed and new alike, not saved ones; savedCount() has those.
    int created = 0;
    // Every month has a day 28, February included, so this is always a real date.
    const QString day28 = m_month + QStringLiteral("-28");
    for (const LeaveEligible &e : eligible) {
        const QString nameSql = QStringLiteral("SELECT Ho_ten FROM staffbio WHERE MaNV = ? LIMIT 1");
        QVariantList nameArgs { e.maNV };
        const QList<QVariantMap> names = co_await db.rawQuery(nameSql, nameArgs);
        const QString name = names.isEmpty() ? QString() : leaveText(names.first().value("Ho_ten"));
        const QString label = name.isEmpty() ? e.maNV : e.maNV + QStringLiteral(" - ") + name;
        // The leave granted is a whole or a half day, nothing between: 1.0 remaining gives "+P"
        // worth 1.0, and 0.5 remaining gives "+P/2" worth 0.5.
        const bool whole = e.remaining >= 1.0;
        const QString code = whole ? QStringLiteral("+P") : QStringLiteral("+P/2");
        const double worth = whole ? 1.0 : 0.5;
        const QString daySql = QStringLiteral(
            "SELECT * FROM chamcongcn WHERE MaNV = ? AND BoPhan = ? AND date(Ngay) = ?");
        QVariantList dayArgs { e.maNV, e.boPhan, day28 };
        const QList<QVariantMap> dayRows = co_await db.rawQuery(daySql, dayArgs);
        // From here on a failure costs only this worker: it is logged and the loop goes on. The
        // queries above are outside the block, so their failure ends the run while nothing has
        // been sent yet.
        try {
            if (dayRows.isEmpty()) {
                // A new record takes its MaBP from the worker's latest row of the month in this
                // project. If there is none, or it is null, the project's name is used.
                const QString latestSql = QStringLiteral(
                    "SELECT MaBP FROM chamcongcn WHERE MaNV = ? AND BoPhan = ? AND "
                    "strftime('%Y-%m', Ngay) = ? ORDER BY Ngay DESC LIMIT 1");
                QVariantList latestArgs { e.maNV, e.boPhan, m_month };
                const QList<QVariantMap> latest = co_await db.rawQuery(latestSql, latestArgs);
                const QVariant maBP = latest.isEmpty() ? QVariant() : latest.first().value("MaBP");
                const QString uid = leaveRecordUid(m_month, e.boPhan, e.maNV);
                const QString zero = QStringLiteral("0");
                // The code has nothing before its plus sign, because no work was entered that day.
                // PhanLoai holds the same amount as the leave, so computePayrollRow(), which takes
                // leave off the day values, gets 1.0 - 1.0 = 0 worked days from a "+P" record.
                vx::data::ColumnMap record {
                    { "UID", uid },
                    { "Ngay", day28 },
                    { "Gio", vx::Clock::current().now().toString(QStringLiteral("HH:mm:ss")) },
                    { "NguoiDung", m_user },
                    { "BoPhan", e.boPhan },
                    { "MaBP", vx::data::value::isNull(maBP) ? e.boPhan : leaveText(maBP) },
                    { "MaNV", e.maNV },
                    { "CongThuongChu", code },
                    { "PhanLoai", worth },
                    { "NgoaiGioThuong", zero },
                    { "NgoaiGioKhac", zero },
                    { "NgoaiGiox15", zero },
                    { "NgoaiGiox2", zero },
                    { "HoTro", zero },
                    { "PartTime", zero },
                    { "PartTimeSang", zero },
                    { "PartTimeChieu", zero },
                    { "CongLe", zero },
                };
                m_pendingNew.append({ uid, std::move(record) });
                log(QStringLiteral("✓ ") + label + QStringLiteral(": Tạo mới bản ghi ngày 28 với ")
                    + code);
                ++created;
            } else {
                const QVariantMap &row = dayRows.first();
                const QString current = leaveText(row.value("CongThuongChu"));
                // Keeps a later run from adding leave twice. With "X+P/2" on day 28 the used leave
                // is only 0.5, so the worker still counts as eligible and is stopped only here.
                if (current.contains(QLatin1String("+P"))) {
                    log(QStringLiteral("✕ ") + label + QStringLiteral(": Đã có phép tự động ở ngày 28 (")
                        + current + QStringLiteral(")"));
                    continue;
                }
                // An empty day value counts 0; one that is no number, or
                // past what the field holds, leaves the day as it is.
                const QString stored = leaveText(row.value("PhanLoai")).trimmed();
                const std::optional<double> before = stored.isEmpty()
                    ? std::optional<double>(0.0)
                    : vx::numtext::parseDecimal(stored);
                if (!before) {
                    log(QStringLiteral("✕ ") + label
                        + QStringLiteral(": Số công ngày 28 không đọc được (") + stored
                        + QStringLiteral(")"));
                    continue;
                }
                // The leave is added behind the existing code, so the day's work stays readable:
                // "X" becomes "X+P".
                const QString newCode = current + code;
                // The whole row is carried along, not just the three changed columns, since it
                // becomes the body of the request.
                vx::data::ColumnMap updated = leaveRowInColumnOrder(row);
                updated.insert(QStringLiteral("CongThuongChu"), newCode);
                // The day value grows by the leave: a stored 1 with a whole day becomes 2. Payroll
                // later takes the leave off again and is back at 1 worked day.
                updated.insert(
                    QStringLiteral("PhanLoai"), vx::numtext::oneDecimalText(*before + worth));
                updated.insert(QStringLiteral("NguoiDung"), m_user);
                m_pendingUpdates.append({ leaveText(row.value("UID")), std::move(updated) });
                log(QStringLiteral("✓ ") + label
                    + QStringLiteral(": Cập nhật bản ghi ngày 28 thành ") + newCode);
                ++created;
            }
        } catch (const std::exception &ex) {
            log(QStringLiteral("✕ ") + label + QStringLiteral(": Lỗi khi xử lý: ")
                    + QString::fromUtf8(ex.what()),
                QStringLiteral("error"));
        }
    }

    // A month with nothing to change sends no request and goes straight to the summary.
    if (!m_pendingUpdates.isEmpty() || !m_pendingNew.isEmpty()) {
        log(QStringLiteral("Đang lưu %1 bản ghi đã sửa và %2 bản ghi mới...")
                .arg(m_pendingUpdates.size())
                .arg(m_pendingNew.size()));
        co_await saveChanges();
    }
    const QString ok = QStringLiteral("success");
    // Reached only when the save went through or was not needed; a failed save throws past these
    // lines.
    log(QStringLiteral("===== KẾT QUẢ XỬ LÝ ====="), ok);
    log(QStringLiteral("Tổng số nhân viên hợp lệ: %1").arg(eligible.size()), ok);
    log(QStringLiteral("Tổng số phép tự động đã tạo: %1").arg(created), ok);
    log(QStringLiteral("Hoàn thành quá trình tạo phép tự động!"), ok);
}

std::chrono::milliseconds &leaveRequestLimit()
{
    static std::chrono::milliseconds limit { 30000 };
    return limit;
}

// Sends the changed rows first, then the new records, one at a time. The first failure ends the
// loop and leaves that entry and those behind it in their lists.
QCoro::Task<> AutoLeaveRun::saveChanges()
{
    // Every record and its local row: the program's end waits for them.
    const vx::RunningWrite running;
    auto &db = vx::data::DBHelper::instance();
    try {
        // Each entry leaves its map once sent and written, so a run that
        // stops half-way never leaves a sent record to be sent again.
        while (!m_pendingUpdates.isEmpty()) {
            const QString uid = m_pendingUpdates.first().first;
            vx::data::ColumnMap values = m_pendingUpdates.first().second;
            // The UID is passed to the request and to the local update as its own argument, so it
            // is taken out of the values.
            values.remove(QStringLiteral("UID"));
            log(QStringLiteral("Đang gửi bản ghi đã sửa đến máy chủ: ") + uid);
            // Headers are fetched anew for each record rather than once for the whole loop.
            const vx::http::Headers headers = co_await clientTokenHeaders();
            const vx::http::Response res = co_await vx::timesheets::putTimesheetRecord(
                running, uid, values.toJsonBytes(), leaveRequestLimit(), headers);
            // Only 200 counts as accepted. Throwing here, ahead of the local write, keeps the
            // local table from showing a change the server did not confirm.
            if (res.status != 200)
                throw vx::HttpError(
                    res.status, res.body, QStringLiteral("Lỗi khi cập nhật bản ghi: ") + res.text());
            {
                // The lock is taken after the answer has come and covers just the local write, so
                // a slow request does not hold up other users of the table.
                const vx::data::TableLock lock
                    = co_await vx::data::lockTable(QStringLiteral("chamcongcn"));
                co_await db.updateChamCongCN(uid, values);
            }
            // Removed only after both steps. If the local write fails, the local row still has its
            // old values, and the next run plans from those instead of adding the leave on top of
            // itself.
            m_pendingUpdates.removeFirst();
            ++m_saved;
            log(QStringLiteral("Đã cập nhật cơ sở dữ liệu cho UID: ") + uid);
        }
        while (!m_pendingNew.isEmpty()) {
            const QString uid = m_pendingNew.first().first;
            const vx::data::ColumnMap record = m_pendingNew.first().second;
            log(QStringLiteral("Đang gửi bản ghi mới đến máy chủ: ") + uid);
            const vx::http::Headers headers = co_await clientTokenHeaders();
            // Unlike the update, the UID travels inside the body here, as the first column of the
            // record.
            const vx::http::Response res = co_await vx::timesheets::postTimesheetRecord(
                running, record.toJsonBytes(), leaveRequestLimit(), headers);
            if (res.status != 200)
                throw vx::HttpError(
                    res.status, res.body, QStringLiteral("Lỗi khi thêm bản ghi mới: ") + res.text());
            vx::data::ChamCongCNModel local;
            local.uid = uid;
            // The record holds the day as text, "2024-03-28" for example, while the model wants a
            // date and time, so local midnight of that day is used.
            local.ngay = vx::data::DateTime::localMidnight(
                QDate::fromString(record.value("Ngay").toString(), Qt::ISODate));
            local.nguoiDung = record.value("NguoiDung").toString();
            local.boPhan = record.value("BoPhan").toString();
            local.maNV = record.value("MaNV").toString();
            local.congThuongChu = record.value("CongThuongChu").toString();
            // The posted Gio, MaBP and PhanLoai too: the summaries count the
            // day's value from PhanLoai.
            local.gio = record.value("Gio").toString();
            local.maBP = record.value("MaBP").toString();
            // Stored as text on purpose: payrollRowPhanLoai() counts a PhanLoai that is not text
            // as 0, and the day would be missing from the payroll.
            local.phanLoai = vx::decimalText(leaveDayValue(record.value("PhanLoai")));
            local.ngoaiGioThuong = 0.0;
            local.ngoaiGioKhac = 0.0;
            local.ngoaiGiox15 = 0.0;
            local.ngoaiGiox2 = 0.0;
            local.congLe = 0.0;
            local.hoTro = 0;
            local.partTime = 0;
            local.partTimeSang = 0;
            local.partTimeChieu = 0;
            {
                const vx::data::TableLock lock
                    = co_await vx::data::lockTable(QStringLiteral("chamcongcn"));
                co_await db.insertChamCongCN(local);
            }
            m_pendingNew.removeFirst();
            ++m_saved;
            log(QStringLiteral("Đã cập nhật cơ sở dữ liệu cho bản ghi mới: ") + uid);
        }
        // Both lists are empty by now. `running` lives until the coroutine ends, so it covers this
        // wait as well.
        co_await vx::Delay::current().wait(std::chrono::milliseconds(500));
    } catch (const std::exception &e) {
        log(QStringLiteral("Lỗi khi lưu thay đổi: ") + QString::fromUtf8(e.what()),
            QStringLiteral("error"));
        // Passed on so that collectAndSave() does not go on to report success.
        throw;
    }
}

} // namespace vx::payroll
