/*
 * Sends time-sheet changes to the backend and repeats in the local chamcongcn table what the
 * backend accepted. A save copies the records out of the state, sends them, writes the local rows
 * under the table lock and only then takes the records out of the unsaved maps, so a failed one
 * still counts as unsaved. The operations hold a RunningWrite for their whole run, and those that
 * work on a TimesheetState also guard its owner: once the screen has closed they finish both sides
 * but leave the state alone. The same sending helpers serve the batch, the record-by-record save,
 * the copy of yesterday's rows and the adding and deleting of workers.
 */
#include "projects/timesheets/timesheet_writes.h"

#include <QLoggingCategory>
#include <QTimer>
#include <cmath>
#include <nlohmann/json.hpp>

#include "core/backend_url.h"
#include "core/errors.h"
#include "core/http.h"
#include "core/uuid.h"
#include "data/db_helper.h"
#include "data/record_rules.h"
#include "data/table_lock.h"

Q_LOGGING_CATEGORY(lcTimesheetWrites, "vx.timesheets.writes")

namespace vx::timesheets {

namespace {

nlohmann::ordered_json timesheetJsonValue(const QVariant &v)
{
    // Tested before the type, because a null variant can still carry one and would then go out as
    // 0 or as an empty text.
    if (v.isNull())
        return nullptr;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toLongLong();
    case QMetaType::Double:
        return v.toDouble();
    case QMetaType::Bool:
        return v.toBool();
    default:
        return v.toString().toStdString();
    }
}

QByteArray timesheetDump(const nlohmann::ordered_json &value)
{
    // The -1 keeps the JSON on one line. The replace handler puts U+FFFD in place of bytes that
    // are not valid UTF-8, where the default handler would throw and stop the save.
    return QByteArray::fromStdString(
        value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

double timesheetDecimal(const QVariant &v)
{
    const std::optional<double> d = vx::data::value::parseDecimal(v.toString());
    // Text that does not parse, infinity and NaN all count as 0, so one odd cell cannot spoil a
    // sum.
    return d && std::isfinite(*d) ? *d : 0.0;
}

qint64 timesheetWhole(const QVariant &v)
{
    // Takes whole numbers only: " 7 " gives 7, while an empty text or "1.5" does not parse and
    // gives 0.
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

std::optional<QString> timesheetOptText(const QVariant &v)
{
    // Keeps a null apart from an empty text: the first gives no value, the second a value that is
    // empty.
    if (v.isNull())
        return std::nullopt;
    return valueText(v);
}

data::DateTime timesheetParseNgay(const QString &text)
{
    // The first ten characters must be a valid day, and they alone decide whether the text is
    // refused.
    const QDate day = QDate::fromString(text.left(10), Qt::ISODate);
    if (!day.isValid())
        throw vx::FormatError(QStringLiteral("Invalid date: ") + text);
    if (text.size() > 10) {
        // 23 characters reach to the milliseconds, as in "2024-05-03T07:30:00.250", and cut off
        // whatever follows them. Date and time are then taken as local as they are written. A tail
        // that does not parse is no error: the day is used at midnight.
        const QDateTime at = QDateTime::fromString(text.left(23), Qt::ISODateWithMs);
        if (at.isValid())
            return data::DateTime::local(at.date(), at.time());
    }
    return data::DateTime::localMidnight(day);
}

http::Headers timesheetJsonHeaders()
{
    return { { "Content-Type", "application/json" } };
}

QByteArray timesheetUidPath(const char *prefix, const QString &uid)
{
    // A blank UID would leave the bare prefix as the path, which names no record, so it is refused
    // before anything is sent.
    if (uid.trimmed().isEmpty())
        throw vx::Error(QStringLiteral("Missing record UID"));
    return QByteArray(prefix) + http::encodeComponent(uid);
}

// The RunningWrite is not used inside: asking for it makes each caller hold one. As a reference it
// must outlive the wait, while the other arguments are values that the coroutine keeps itself.
QCoro::Task<http::Response> timesheetSend(const RunningWrite &, QByteArray method, QByteArray path,
    std::optional<QByteArray> body, std::chrono::milliseconds limit, http::Headers extra)
{
    http::Request request;
    request.method = method;
    request.url = vx::backendUrl(path);
    // Only a request with a body gets the JSON content type, so a DELETE goes without it. The
    // caller's own headers are applied afterwards.
    if (body)
        request.headers = timesheetJsonHeaders();
    for (const auto &[name, value] : extra)
        http::setHeader(request.headers, name, value);
    request.body = std::move(body);
    request.timeout = limit;
    request.deadline = limit;
    co_return co_await http::send(std::move(request));
}

// Whether the screen of an operation was closed during a wait: its state is
// then gone, while the operation still finishes its sends and local writes.
class TimesheetOwnerGuard {
public:
    explicit TimesheetOwnerGuard(QObject *owner)
        : m_owner(owner)
        , m_guarded(owner != nullptr)
    {
    }
    // QPointer turns null when the owner is destroyed, but it is null as well when no owner was
    // given. The flag tells the two apart: without an owner the state is taken to outlive the
    // operation and this stays false.
    bool gone() const { return m_guarded && !m_owner; }

private:
    QPointer<QObject> m_owner;
    bool m_guarded;
};

QString timesheetBodyText(const http::Response &r)
{
    return QString::fromUtf8(r.body);
}

void timesheetLine(const QString &head, const QString &tail)
{
    qCInfo(lcTimesheetWrites).noquote() << QString(head + tail);
}

} // namespace

std::chrono::milliseconds &timesheetWriteLimit()
{
    // Five minutes. The function returns a reference to this one static, so an assignment through
    // it changes the limit for the writes that read it afterwards.
    static std::chrono::milliseconds limit { 300000 };
    return limit;
}

QByteArray wireRecord(const WorkingRecord &record, bool withUid)
{
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    // UID is column 0, so starting at 1 leaves it out. A PUT names the record in its path instead;
    // a POST has to carry the UID in the body.
    for (int i = withUid ? 0 : 1; i < ColumnCount; ++i)
        out[columnName(Col(i)).toStdString()] = timesheetJsonValue(record.values[size_t(i)]);
    return timesheetDump(out);
}

data::ChamCongCNModel localRowOf(const WorkingRecord &r)
{
    data::ChamCongCNModel m;
    m.uid = r.uid();
    // Throws when Ngay holds no valid day, so this conversion can fail for a record that
    // wireRecord encodes without complaint.
    m.ngay = timesheetParseNgay(r.text(Col::Ngay));
    m.gio = timesheetOptText(r.at(Col::Gio));
    m.nguoiDung = timesheetOptText(r.at(Col::NguoiDung));
    m.boPhan = timesheetOptText(r.at(Col::BoPhan));
    m.maBP = timesheetOptText(r.at(Col::MaBP));
    m.phanLoai = timesheetOptText(r.at(Col::PhanLoai));
    m.maNV = timesheetOptText(r.at(Col::MaNV));
    m.congThuongChu = r.text(Col::CongThuongChu);
    m.ngoaiGioThuong = timesheetDecimal(r.at(Col::NgoaiGioThuong));
    m.ngoaiGioKhac = timesheetDecimal(r.at(Col::NgoaiGioKhac));
    m.ngoaiGiox15 = timesheetDecimal(r.at(Col::NgoaiGiox15));
    m.ngoaiGiox2 = timesheetDecimal(r.at(Col::NgoaiGiox2));
    // These four keep their value only as whole numbers: "2" is stored as 2, an empty cell as 0.
    // The decimal cells around them keep "7.5" as 7.5.
    m.hoTro = timesheetWhole(r.at(Col::HoTro));
    m.partTime = timesheetWhole(r.at(Col::PartTime));
    m.partTimeSang = timesheetWhole(r.at(Col::PartTimeSang));
    m.partTimeChieu = timesheetWhole(r.at(Col::PartTimeChieu));
    m.congLe = timesheetDecimal(r.at(Col::CongLe));
    return m;
}

namespace {
data::ColumnMap timesheetColumnsWithoutUid(const WorkingRecord &r)
{
    data::ColumnMap out;
    // Starts after UID, which picks the row in the update's condition and is not itself changed.
    // The other columns are all included, those holding null too, so the update writes the whole
    // record and not just the edited cells.
    for (int i = 1; i < ColumnCount; ++i)
        out.append(columnName(Col(i)), r.values[size_t(i)]);
    return out;
}
} // namespace

QCoro::Task<http::Response> putTimesheetRecord(const RunningWrite &running, QString uid,
    QByteArray body, std::chrono::milliseconds limit, http::Headers extra)
{
    QByteArray path = timesheetUidPath("/chamcongsua/", uid);
    co_return co_await timesheetSend(
        running, "PUT", std::move(path), std::move(body), limit, std::move(extra));
}

QCoro::Task<http::Response> postTimesheetRecord(const RunningWrite &running, QByteArray body,
    std::chrono::milliseconds limit, http::Headers extra)
{
    co_return co_await timesheetSend(
        running, "POST", "/chamconggui", std::move(body), limit, std::move(extra));
}

QCoro::Task<http::Response> deleteTimesheetRecord(
    const RunningWrite &running, QString uid, std::chrono::milliseconds limit)
{
    QByteArray path = timesheetUidPath("/chamcongxoa/", uid);
    co_return co_await timesheetSend(running, "DELETE", std::move(path), std::nullopt, limit, {});
}

// ---------------------------------------------------------------- saving

QString BatchOutcome::successText() const
{
    // Reports what was confirmed and not what was sent: with 3 records confirmed and 2 error
    // entries it reads "Đã lưu 3 thay đổi thành công (2 lỗi)".
    QString text = QStringLiteral("Đã lưu %1 thay đổi thành công").arg(confirmed);
    if (errors > 0)
        text += QStringLiteral(" (%1 lỗi)").arg(errors);
    return text;
}

// Decides from a bare count which sent records may be treated as saved. The reply says how many
// went through but not which, so the answer is all or nothing: the records not named as refused if
// the count covers them all, otherwise none. With 5 sent and 1 refused, a count of 4 confirms the
// other 4, while a count of 3 confirms nothing, since the failed one cannot be told from the rest.
QStringList confirmedUids(const QStringList &sent, int count, const QSet<QString> &refused)
{
    QStringList candidates;
    for (const QString &uid : sent)
        if (!refused.contains(uid))
            candidates << uid;
    if (candidates.isEmpty() || count <= 0 || count < candidates.size())
        return {};
    return candidates;
}

// Failures in the send, the status, the shape of the reply or the local write all throw before the
// state is changed, so the unsaved maps are then still complete. Once the request is out, the
// state is touched again only after the guard has been asked.
QCoro::Task<BatchOutcome> saveBatch(TimesheetState &state, QObject *owner)
{
    // The batch and the local rows of what it confirms, screen or no screen.
    const RunningWrite running;
    const TimesheetOwnerGuard guard(owner);
    const Screen screen = state.screen();
    // Copied before the first wait. Later the state may be gone with its screen or hold newer
    // edits, and the reply must be judged against what was really sent.
    const QList<WorkingRecord> updates = state.modifiedRecords.records();
    const QList<WorkingRecord> additions = state.newRecords.records();
    qCInfo(lcTimesheetWrites).noquote()
        << QStringLiteral("Sending batch request with %1 updates and %2 additions")
               .arg(updates.size())
               .arg(additions.size());
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["updates"] = nlohmann::ordered_json::array();
    body["additions"] = nlohmann::ordered_json::array();
    // Each record goes through wireRecord and is parsed back, so a record looks the same in a
    // batch as it does when sent alone, with bad UTF-8 already replaced.
    for (const WorkingRecord &r : updates)
        body["updates"].push_back(nlohmann::ordered_json::parse(wireRecord(r, true).toStdString()));
    for (const WorkingRecord &r : additions)
        body["additions"].push_back(
            nlohmann::ordered_json::parse(wireRecord(r, true).toStdString()));
    QByteArray encoded = timesheetDump(body);
    // From here on the request is out: whatever happens to the screen, what
    // the backend confirms is stored locally too.
    const http::Response reply = co_await timesheetSend(
        running, "POST", "/chamcongbatch", std::move(encoded), timesheetWriteLimit(), {});
    // For the Admin screen a 400 is read like a 200: the counts and error entries in its body
    // decide which records were saved, instead of the status failing them all.
    const bool statusOk = reply.status == 200 || (screen == Screen::Admin && reply.status == 400);
    if (!statusOk)
        throw vx::HttpError(reply.status, reply.body,
            QStringLiteral("Exception: Failed to save changes: ") + timesheetBodyText(reply));
    // The false switches exceptions off, so a body that is no JSON comes back as discarded and
    // fails with the text below.
    nlohmann::json parsed = nlohmann::json::parse(reply.body.toStdString(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        throw vx::FormatError(
            QStringLiteral("Exception: FormatException: reply is no JSON object"));
    timesheetLine(QStringLiteral("Batch response: "),
        QString::fromUtf8(reply.body.left(100)) + QStringLiteral("..."));
    // A missing or null count gives 0 unless it is required; a value of another kind throws in
    // either case. Reading it as a double accepts both 3 and 3.0.
    auto count = [&](const char *key, bool required) -> int {
        const auto it = parsed.find(key);
        if (it == parsed.end() || it->is_null()) {
            if (required)
                throw vx::FormatError(
                    QStringLiteral("Exception: the reply lacks \"%1\"").arg(QLatin1String(key)));
            return 0;
        }
        if (!it->is_number())
            throw vx::FormatError(
                QStringLiteral("Exception: \"%1\" is no number").arg(QLatin1String(key)));
        return int(it->get<double>());
    };
    const bool strict = screen != Screen::All;
    BatchOutcome out;
    out.updated = count("updated", strict);
    // Where counts are insisted on, "added" may be missing only if "updated" is above 0:
    // {"updated": 2} passes with 0 added, while {"updated": 0} alone throws.
    out.added = count("added", strict && out.updated <= 0);
    // Error entries that name their record's UID tell which ones were refused.
    QSet<QString> refused;
    // An entry without a UID text raises the error count but refuses no particular record. Say 3
    // were sent and one such entry comes with a count of 2: the count does not cover the 3
    // candidates, so none is confirmed.
    if (const auto it = parsed.find("errors"); it != parsed.end() && it->is_array()) {
        out.errors = int(it->size());
        for (const auto &entry : *it)
            if (entry.is_object())
                if (const auto uid = entry.find("UID"); uid != entry.end() && uid->is_string())
                    refused.insert(QString::fromStdString(uid->get<std::string>()));
    }
    if (out.errors > 0)
        qCWarning(lcTimesheetWrites).noquote()
            << QStringLiteral("Batch had %1 errors: ").arg(out.errors)
                + QString::fromStdString(parsed["errors"].dump());
    auto uidsOf = [](const QList<WorkingRecord> &records) {
        QStringList uids;
        for (const WorkingRecord &r : records)
            uids << r.uid();
        return uids;
    };
    // The two lists are judged apart, so a count that falls short for the updates does not hold
    // back the additions.
    const QStringList updatedUids = confirmedUids(uidsOf(updates), out.updated, refused);
    const QStringList addedUids = confirmedUids(uidsOf(additions), out.added, refused);
    QList<WorkingRecord> storedUpdates;
    QList<WorkingRecord> storedAdditions;
    for (const WorkingRecord &r : updates)
        if (updatedUids.contains(r.uid()))
            storedUpdates << r;
    for (const WorkingRecord &r : additions)
        if (addedUids.contains(r.uid()))
            storedAdditions << r;
    out.confirmed = int(storedUpdates.size() + storedAdditions.size());
    out.kept = int(updates.size() + additions.size()) - out.confirmed;
    if (out.kept > 0)
        qCWarning(lcTimesheetWrites).noquote()
            << QStringLiteral("Batch confirmed %1 of %2 records; the others stay unsaved")
                   .arg(out.confirmed)
                   .arg(updates.size() + additions.size());
    // The local rows come before the state. If this write throws, the records stay in the unsaved
    // maps, although the backend has them already.
    if (out.confirmed > 0)
        co_await mirrorSavedRecords(storedUpdates, storedAdditions);
    // The screen may have closed during any wait above. The outcome is still returned, but `state`
    // must not be used from here on.
    if (guard.gone())
        co_return out;
    for (const WorkingRecord &r : std::as_const(storedUpdates))
        state.modifiedRecords.remove(r.uid());
    for (const WorkingRecord &r : std::as_const(storedAdditions))
        state.newRecords.remove(r.uid());
    co_return out;
}

// The lists are taken by value because the coroutine needs them across its waits. Updates and
// additions go into one batch under one lock. If localRowOf throws on an invalid Ngay, commitBatch
// is not reached and nothing of the batch is committed.
QCoro::Task<> mirrorSavedRecords(QList<WorkingRecord> updates, QList<WorkingRecord> additions)
{
    auto &db = data::DBHelper::instance();
    const vx::data::TableLock lock = co_await vx::data::lockTable(QStringLiteral("chamcongcn"));
    data::Batch batch = co_await db.startBatch();
    for (const WorkingRecord &r : updates)
        batch.update(QStringLiteral("chamcongcn"), timesheetColumnsWithoutUid(r),
            QStringLiteral("UID = ?"), QVariantList { r.uid() });
    for (const WorkingRecord &r : additions)
        batch.insert(QStringLiteral("chamcongcn"), localRowOf(r).toMap());
    co_await db.commitBatch(std::move(batch));
}

// Sends the modified records first, then the new ones, and stops at the first failure by throwing.
// Each record is finished on both sides and out of its map before the next one starts, so a later
// save takes up only the rest.
QCoro::Task<> saveRecordByRecord(TimesheetState &state, QObject *owner)
{
    // Every record and its local row, screen or no screen.
    const RunningWrite running;
    const TimesheetOwnerGuard guard(owner);
    const Screen screen = state.screen();
    const std::chrono::milliseconds limit
        = screen == Screen::Worker2 ? http::NoTimeout : timesheetWriteLimit();
    auto &db = data::DBHelper::instance();
    const QString updateFailure = screen == Screen::Worker || screen == Screen::Admin
        ? QStringLiteral("Exception: Failed to update: ")
        : QStringLiteral("Exception: Failed to update record: ");
    const QString addFailure = screen == Screen::Worker || screen == Screen::Admin
        ? QStringLiteral("Exception: Failed to add: ")
        : QStringLiteral("Exception: Failed to add new record: ");
    // The records as they stood when the save began: the run goes on with
    // them when the screen closes meanwhile, and then leaves its state alone.
    const QList<WorkingRecord> modified = state.modifiedRecords.records();
    const QList<WorkingRecord> added = state.newRecords.records();
    // The pointer to member lets one lambda serve both maps. It does nothing once the screen is
    // gone, while the loops go on.
    auto done = [&](RecordMap TimesheetState::*map, const QString &uid) {
        if (!guard.gone())
            (state.*map).remove(uid);
    };
    for (const WorkingRecord &original : modified) {
        WorkingRecord r = original;
        // For AllProjectsView a null day code goes out as an empty text and null numbers as "0".
        // They are filled in on the copy `r`, so the backend and the local row get them and the
        // screen's state does not.
        if (screen == Screen::All) {
            if (r.isNull(Col::CongThuongChu))
                r.set(Col::CongThuongChu, QString());
            for (Col c : numberColumns())
                if (r.isNull(c))
                    r.set(c, QStringLiteral("0"));
        }
        const QString uid = r.uid();
        timesheetLine(QStringLiteral("Sending modified record: "), uid);
        const http::Response reply
            = co_await putTimesheetRecord(running, uid, wireRecord(r, false), limit);
        if (reply.status != 200)
            throw vx::HttpError(reply.status, reply.body, updateFailure + timesheetBodyText(reply));
        {
            // Locked for the local write alone. The scope ends the lock before the next request,
            // so a slow reply does not keep other users of the table waiting.
            const vx::data::TableLock lock
                = co_await vx::data::lockTable(QStringLiteral("chamcongcn"));
            co_await db.updateChamCongCN(uid, timesheetColumnsWithoutUid(r));
        }
        done(&TimesheetState::modifiedRecords, uid);
    }
    for (const WorkingRecord &r : added) {
        const QString uid = r.uid();
        // A new record whose UID already has a local row is taken as saved: it leaves the map and
        // is not sent a second time. This happens when an earlier save stored it but could not
        // clear it from the state.
        if (screen == Screen::All) {
            const QString sql = QStringLiteral("SELECT * FROM chamcongcn WHERE UID = ?");
            QVariantList args;
            args << uid;
            const QList<QVariantMap> found = co_await db.rawQuery(sql, args);
            if (!found.isEmpty()) {
                done(&TimesheetState::newRecords, uid);
                continue;
            }
        }
        timesheetLine(QStringLiteral("Sending new record: "), uid);
        // Converted before the send, so that an invalid Ngay throws while the backend does not
        // have the record yet.
        const data::ChamCongCNModel local = localRowOf(r);
        const http::Response reply
            = co_await postTimesheetRecord(running, wireRecord(r, true), limit);
        if (reply.status != 200)
            throw vx::HttpError(reply.status, reply.body, addFailure + timesheetBodyText(reply));
        {
            const vx::data::TableLock lock
                = co_await vx::data::lockTable(QStringLiteral("chamcongcn"));
            co_await db.insertChamCongCN(local);
        }
        done(&TimesheetState::newRecords, uid);
    }
}

// ---------------------------------------------------------------- copy

QCoro::Task<CopyOutcome> copyFromYesterday(
    Screen screen, QString department, QString month, QString username, QDateTime now)
{
    // Every copied row and its local row, screen or no screen.
    const RunningWrite running;
    CopyOutcome out;
    const QDate today = now.date();
    const QDate yesterday = QDateTime(today, QTime(0, 0)).addSecs(-86400).date();
    const QString gio = now.time().toString(QStringLiteral("HH:mm:ss"));
    // Set before the checks, so the WrongMonth and NoSource outcomes carry the day too. It has no
    // leading zero: "3", not "03".
    out.yesterdayDay = QString::number(yesterday.day());
    // The copy writes rows of today, so it runs only when the month shown is the current one. The
    // source may still lie in the month before: on 2024-05-01 the query asks for day "30" of
    // "04-2024".
    if (month != today.toString(QStringLiteral("yyyy-MM"))) {
        out.kind = CopyOutcome::WrongMonth;
        co_return out;
    }
    auto &db = data::DBHelper::instance();
    // strftime gives the day in two digits, so the bound text must be made with "dd": "3" would
    // not match "03". The same condition serves yesterday's rows and today's.
    const QString where
        = QStringLiteral("BoPhan = ? AND strftime('%d', Ngay) = ? AND strftime('%m-%Y', Ngay) = ?");
    const QString sourceSql = QStringLiteral("SELECT * FROM chamcongcn WHERE ") + where;
    QVariantList sourceArgs;
    sourceArgs << department << yesterday.toString(QStringLiteral("dd"))
               << yesterday.toString(QStringLiteral("MM-yyyy"));
    const QList<QVariantMap> source = co_await db.rawQuery(sourceSql, sourceArgs);
    if (source.isEmpty()) {
        out.kind = CopyOutcome::NoSource;
        co_return out;
    }
    const QString todaySql = QStringLiteral("SELECT MaNV, UID FROM chamcongcn WHERE ") + where;
    QVariantList todayArgs;
    todayArgs << department << today.toString(QStringLiteral("dd"))
              << today.toString(QStringLiteral("MM-yyyy"));
    const QList<QVariantMap> todays = co_await db.rawQuery(todaySql, todayArgs);
    // Worker code to the UID of today's row; it decides between updating and adding. If a worker
    // has several rows today, the last one read wins and is the one updated.
    QHash<QString, QString> todayUid;
    for (const QVariantMap &row : todays)
        todayUid.insert(valueText(row.value("MaNV")), valueText(row.value("UID")));
    // The Admin screen leaves PartTime out of the copy: an existing row keeps its value and a new
    // one gets "0".
    const bool copyPartTime = screen != Screen::Admin;
    const std::chrono::milliseconds limit = timesheetWriteLimit();
    for (const QVariantMap &row : source) {
        const QString maNV = valueText(row.value("MaNV"));
        const QVariant code = row.value("CongThuongChu");
        // Only NULL becomes "Ro"; any stored code is copied as it is. The two numbers below fall
        // back to "0" in the same way.
        const QString congChu = code.isNull() ? QStringLiteral("Ro") : valueText(code);
        const QVariant ngV = row.value("NgoaiGioThuong");
        const QString ngThuong = ngV.isNull() ? QStringLiteral("0") : valueText(ngV);
        const QVariant ptV = row.value("PartTime");
        const QString partTime = ptV.isNull() ? QStringLiteral("0") : valueText(ptV);
        const QString phanLoai = valueText(row.value("PhanLoai"));
        // One try per worker: a failed request or local write is logged and the copy goes on with
        // the next. Such a worker raises neither count.
        try {
            if (const auto it = todayUid.constFind(maNV); it != todayUid.cend()) {
                // AllProjectsView looks again whether today's row is still there, since it may
                // have been deleted during the waits for earlier workers. If so, the worker is
                // passed over and not added anew.
                if (screen == Screen::All) {
                    const QString sql = QStringLiteral("SELECT * FROM chamcongcn WHERE UID = ?");
                    QVariantList args;
                    args << *it;
                    const QList<QVariantMap> still = co_await db.rawQuery(sql, args);
                    if (still.isEmpty())
                        continue;
                }
                // One map serves both the PUT and the local update, so both sides get the same
                // values and the other columns of the local row stay as they are. PhanLoai is not
                // among them: only a row added below takes it from yesterday.
                data::ColumnMap change;
                change.append(QStringLiteral("Gio"), gio);
                change.append(QStringLiteral("NguoiDung"), username);
                change.append(QStringLiteral("CongThuongChu"), congChu);
                change.append(QStringLiteral("NgoaiGioThuong"), ngThuong);
                if (copyPartTime)
                    change.append(QStringLiteral("PartTime"), partTime);
                QByteArray body = timesheetDump(change.toJson());
                const http::Response reply = co_await putTimesheetRecord(running, *it, body, limit);
                // A refusal is no exception here. It is logged and the worker skipped without a
                // local write, so the table does not show a change the backend turned down.
                if (reply.status != 200) {
                    qCWarning(lcTimesheetWrites).noquote()
                        << QStringLiteral("Server returned error for update: %1 - ")
                                .arg(reply.status)
                            + timesheetBodyText(reply);
                    continue;
                }
                {
                    const vx::data::TableLock lock
                        = co_await vx::data::lockTable(QStringLiteral("chamcongcn"));
                    co_await db.updateChamCongCN(*it, change);
                }
                ++out.updated;
            } else {
                WorkingRecord r;
                // The UID is made here and not by the backend, so the posted record and the local
                // row share it and later updates and deletions find both.
                r.set(Col::UID, vx::newUuid());
                r.set(Col::Ngay, today.toString(Qt::ISODate));
                r.set(Col::Gio, gio);
                r.set(Col::NguoiDung, username);
                r.set(Col::BoPhan, department);
                r.set(Col::MaBP, department);
                r.set(Col::PhanLoai, phanLoai);
                r.set(Col::MaNV, maNV);
                r.set(Col::CongThuongChu, congChu);
                // Zeroes the number columns first. The copied values have to be set after this
                // loop, or it could overwrite them.
                for (Col c : numberColumns())
                    r.set(c, QStringLiteral("0"));
                r.set(Col::NgoaiGioThuong, ngThuong);
                if (copyPartTime)
                    r.set(Col::PartTime, partTime);
                const http::Response reply
                    = co_await postTimesheetRecord(running, wireRecord(r, true), limit);
                if (reply.status != 200) {
                    qCWarning(lcTimesheetWrites).noquote()
                        << QStringLiteral("Server returned error for creation: %1 - ")
                                .arg(reply.status)
                            + timesheetBodyText(reply);
                    continue;
                }
                {
                    const vx::data::TableLock lock
                        = co_await vx::data::lockTable(QStringLiteral("chamcongcn"));
                    co_await db.insertChamCongCN(localRowOf(r));
                }
                ++out.added;
            }
        } catch (const std::exception &) {
            qCWarning(lcTimesheetWrites).noquote()
                << QStringLiteral("Error during copy for %1: ").arg(maNV)
                    + vx::describeError(std::current_exception());
        }
    }
    co_return out;
}

// ---------------------------------------------------------------- workers

WorkingRecord workerRecordForToday(const QString &maNV, const QString &department,
    const QString &username, const QString &congThuongChu, const QDateTime &now)
{
    WorkingRecord r;
    r.set(Col::UID, vx::newUuid());
    // Date and time come from the same `now`, so a call around midnight cannot pair one day with
    // the hour of the other.
    r.set(Col::Ngay, now.date().toString(Qt::ISODate));
    r.set(Col::Gio, now.time().toString(QStringLiteral("HH:mm:ss")));
    r.set(Col::NguoiDung, username);
    r.set(Col::BoPhan, department);
    r.set(Col::MaBP, department);
    r.set(Col::PhanLoai, QString());
    r.set(Col::MaNV, maNV);
    r.set(Col::CongThuongChu, congThuongChu);
    for (Col c : numberColumns())
        r.set(c, QStringLiteral("0"));
    return r;
}

QCoro::Task<> addWorkerRecord(
    const RunningWrite &running, WorkingRecord record, std::chrono::milliseconds limit)
{
    // Made before the send, so a record that cannot be stored locally throws without reaching the
    // backend.
    const data::ChamCongCNModel local = localRowOf(record);
    const http::Response reply
        = co_await postTimesheetRecord(running, wireRecord(record, true), limit);
    if (reply.status != 200)
        throw vx::HttpError(
            reply.status, reply.body, QStringLiteral("Exception: Failed to add new employee"));
    {
        const vx::data::TableLock lock
            = co_await vx::data::lockTable(QStringLiteral("chamcongcn"));
        co_await data::DBHelper::instance().insertChamCongCN(local);
    }
}

QCoro::Task<QStringList> previousWorkers(QString department, QStringList current)
{
    const QString sql = QStringLiteral("SELECT DISTINCT MaNV FROM chamcongcn WHERE BoPhan = ? AND "
                                       "MaNV IS NOT NULL ORDER BY MaNV ASC");
    QVariantList args;
    args << department;
    const QList<QVariantMap> rows = co_await data::DBHelper::instance().rawQuery(sql, args);
    QStringList out;
    for (const QVariantMap &row : rows) {
        const QString code = valueText(row.value("MaNV"));
        // The query has dropped the NULL codes; empty ones and the workers already in `current`
        // are dropped here. The order by MaNV is kept.
        if (!code.isEmpty() && !current.contains(code))
            out << code;
    }
    co_return out;
}

double dayValueSum(const TimesheetState &state, const QString &maNV)
{
    double sum = 0;
    for (const WorkingRecord &r : state.attendanceRecords.rows())
        if (r.maNV() == maNV)
            sum += timesheetDecimal(r.at(Col::PhanLoai));
    // Rounds away binary remainders: 0.1 and 0.2 add up to 0.30000000000000004 and come out as
    // 0.3. A PhanLoai that is no number has added 0.
    return std::round(sum * 100.0) / 100.0;
}

QCoro::Task<> deleteWorkerRecords(TimesheetState &state, QString maNV, QObject *owner)
{
    // The deletions on both sides, screen or no screen.
    const RunningWrite running;
    const TimesheetOwnerGuard guard(owner);
    // The UIDs, and which of them were never saved, are collected before the first wait, because
    // the state may be gone after it.
    QStringList uids;
    QSet<QString> unsaved;
    for (const WorkingRecord &r : state.attendanceRecords.rows())
        if (r.maNV() == maNV) {
            uids << r.uid();
            if (state.newRecords.contains(r.uid()))
                unsaved.insert(r.uid());
        }
    qCInfo(lcTimesheetWrites).noquote()
        << QStringLiteral("Deleting %1 records for employee %2").arg(uids.size()).arg(maNV);
    auto &db = data::DBHelper::instance();
    // Grows one UID at a time as each deletion is complete, so after a failure part way only the
    // finished records leave the screen.
    QSet<QString> gone;
    // The screen's state only while the screen is there; the deletions on
    // both sides go on without it.
    auto dropGone = [&] {
        if (guard.gone())
            return;
        for (const QString &uid : std::as_const(gone)) {
            state.modifiedRecords.remove(uid);
            state.newRecords.remove(uid);
        }
        // The list is built anew instead of rows being taken out, because RecordList also maps
        // worker and day to a row number, and those numbers shift when a row goes.
        QList<WorkingRecord> kept;
        for (const WorkingRecord &r : state.attendanceRecords.rows())
            if (!gone.contains(r.uid()))
                kept << r;
        state.attendanceRecords = RecordList(kept);
    };
    try {
        for (const QString &uid : std::as_const(uids)) {
            if (unsaved.contains(uid)) {
                // Never saved: nothing to delete on either side.
                gone.insert(uid);
                continue;
            }
            const http::Response reply
                = co_await deleteTimesheetRecord(running, uid, timesheetWriteLimit());
            // The backend is asked first. A refusal throws before the local DELETE, so the row
            // remains on both sides.
            if (reply.status != 200) {
                qCWarning(lcTimesheetWrites).noquote() << QStringLiteral(
                    "Failed to delete record with UID: %1 from server. Status: %2")
                                                              .arg(uid)
                                                              .arg(reply.status);
                throw vx::HttpError(reply.status, reply.body,
                    QStringLiteral("Exception: Failed to delete record from server"));
            }
            const QString sql = QStringLiteral("DELETE FROM chamcongcn WHERE UID = ?");
            QVariantList args;
            args << uid;
            {
                const vx::data::TableLock lock
                    = co_await vx::data::lockTable(QStringLiteral("chamcongcn"));
                co_await db.rawQuery(sql, args);
            }
            gone.insert(uid);
        }
    } catch (...) {
        // Brings the screen up to date before the exception goes on. If the third of 5 deletions
        // fails, the first two records disappear from the grid and three stay.
        dropGone();
        throw;
    }
    dropGone();
}

} // namespace vx::timesheets
