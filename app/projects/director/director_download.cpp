/*
 * Turns downloaded replies for task history, projects and staff into table rows, and replaces the
 * stored history. History takes three steps: readHistory() reads the body into rows and collects
 * failures, convertHistory() reports progress and logs those failures, and replaceHistoryInRuns()
 * stores the rows in one transaction. A second path starts from decoded elements, yields records
 * and joins the first at the storing step. A history element that fails is left out and noted,
 * while a failing project is logged and its error thrown on.
 */
#include "projects/director/director_download.h"

#include <QLoggingCategory>
#include <array>
#include <nlohmann/json.hpp>

#include "core/backend_url.h"
#include "core/errors.h"
#include "core/http.h"
#include "data/db_helper.h"
#include "data/json_list.h"
#include "data/record_rules.h"
#include "data/sqlite.h"
#include "data/tables/table_download.h"

Q_LOGGING_CATEGORY(lcDirectorDownload, "vx.director.download")

namespace vx::director {
namespace {

// The keys a history object is read by; their plan slots are their places here.
enum HistoryKey { KeyNgay, KeyUid, KeyTaskId, KeyGio, KeyNguoiDung, KeyKetQua, KeyChiTiet,
    KeyChiTiet2, KeyViTri, KeyBoPhan, KeyPhanLoai, KeyHinhAnh, KeyGiaiPhap, HistoryKeyCount };

// The order has to match HistoryKey, because the enum values index this array: KeyGio is 3, and
// "Gio" is the fourth text. The compiler does not notice two texts that are swapped.
const std::array<QString, HistoryKeyCount> &historyKeys()
{
    static const std::array<QString, HistoryKeyCount> keys { QStringLiteral("Ngay"),
        QStringLiteral("UID"), QStringLiteral("TaskID"), QStringLiteral("Gio"),
        QStringLiteral("NguoiDung"), QStringLiteral("KetQua"), QStringLiteral("ChiTiet"),
        QStringLiteral("ChiTiet2"), QStringLiteral("ViTri"), QStringLiteral("BoPhan"),
        QStringLiteral("PhanLoai"), QStringLiteral("HinhAnh"), QStringLiteral("GiaiPhap") };
    return keys;
}

// The text of a history value: numbers as their decimal text, missing or
// null as "".
QString directorLenientText(const QVariant &v)
{
    if (data::value::isNull(v))
        return QString();
    if (data::value::isText(v))
        return v.toString();
    return data::value::textForm(v);
}

// The "Ngay" of a history object (invalid when missing): a day or a date and
// time read as local time, the download day at local midnight when missing or
// null.
data::DateTime historyDay(const QVariant &ngay, const QDate &downloadDay)
{
    if (data::value::isNull(ngay))
        return data::DateTime::localMidnight(downloadDay);
    // A number is refused here and not taken as a timestamp.
    if (!data::value::isText(ngay))
        throw FormatError(
            QStringLiteral("Ngay is not a date: %1").arg(data::value::textForm(ngay)));
    std::optional<data::DateTime> parsed = data::value::parseIso(ngay.toString());
    if (!parsed)
        throw FormatError(QStringLiteral("Invalid date format: %1").arg(ngay.toString()));
    // The conversion can change the day: at UTC+7, 20:00 UTC on 5 March becomes 03:00 on 6 March.
    if (parsed->isUtc())
        parsed->at = parsed->at.toLocalTime();
    return *parsed;
}

// `value(key)` gives the object's value of a HistoryKey (invalid when missing).
template <class Value>
data::TaskHistoryModel historyRecord(const Value &value, const QDate &downloadDay)
{
    data::TaskHistoryModel row;
    row.ngay = historyDay(value(KeyNgay), downloadDay);
    row.uid = directorLenientText(value(KeyUid));
    row.taskId = directorLenientText(value(KeyTaskId));
    row.gio = directorLenientText(value(KeyGio));
    row.nguoiDung = directorLenientText(value(KeyNguoiDung));
    row.ketQua = directorLenientText(value(KeyKetQua));
    row.chiTiet = directorLenientText(value(KeyChiTiet));
    row.chiTiet2 = directorLenientText(value(KeyChiTiet2));
    row.viTri = directorLenientText(value(KeyViTri));
    row.boPhan = directorLenientText(value(KeyBoPhan));
    row.phanLoai = directorLenientText(value(KeyPhanLoai));
    row.hinhAnh = directorLenientText(value(KeyHinhAnh));
    row.giaiPhap = directorLenientText(value(KeyGiaiPhap));
    return row;
}

// The rows of taskhistory, empty.
data::TableRows historyRows()
{
    // The column names come from the model's fields, so whoever fills the rows has to add values
    // in that same order.
    return data::TableRows(
        QStringLiteral("taskhistory"), data::columnNames<data::TaskHistoryModel>());
}

// An element's record, or the failure that stands for it.
std::optional<data::TaskHistoryModel> historyItem(
    int index, const std::function<data::TaskHistoryModel()> &make, QList<HistoryFailure> &failures)
{
    try {
        return make();
    } catch (const std::exception &) {
        // The index is the element's place in the reply. Callers go through the elements in
        // ascending order, which keeps this list sorted as tellHistoryProgress() needs it.
        failures.append({ index, describeError(std::current_exception()) });
        return std::nullopt;
    }
}

// Tells the conversion's progress over n elements and logs the failures at
// their places.
QCoro::Task<> tellHistoryProgress(int n, QList<HistoryFailure> failures,
    std::function<void(const QString &)> status, std::function<QCoro::Task<>()> pause)
{
    // Walks the failures alongside i, which works only if they are sorted by index with at most
    // one for each. With failures at 2 and 7, `next` waits at the first until i is 2, then at the
    // second until i is 7. The parameters are taken by value so that they outlive each suspension.
    qsizetype next = 0;
    for (int i = 0; i < n; ++i) {
        // Zero is a multiple of any step, so even a list of one element gives a message; an empty
        // list gives none. Both hooks are optional.
        if (i % ProcessStep == 0) {
            if (status)
                status(QStringLiteral("Processing record %1 of %2...").arg(i).arg(n));
            if (pause)
                co_await pause();
        }
        if (next < failures.size() && failures.at(next).index == i) {
            const QString &error = failures.at(next++).error;
            qCWarning(lcDirectorDownload).noquote()
                << QStringLiteral("Error processing record #%1: %2").arg(i).arg(error);
        }
    }
}

// A reply that opens a list but breaks off, told as this module's decoding error.
template <class F> auto readingDirectorList(const QString &what, F &&read)
{
    try {
        // Only a FormatError is reworded with the name of the list; other exceptions pass through
        // unchanged.
        return read();
    } catch (const FormatError &e) {
        throw FormatError(QStringLiteral("FormatException: %1 (%2)").arg(e.message(), what));
    }
}

} // namespace

QUrl directorUrl(const char *path, const QString &username)
{
    // Only the user name is encoded, so a "/" or "?" in it stays part of the name. The path is
    // used as given.
    return vx::backendUrl(QByteArray(path) + http::encodeComponent(username));
}

void requireDirectorList(const QByteArray &body, const QString &what)
{
    try {
        // Called just for its check; the result is dropped. A FormatError leads on to the tests
        // below, which find out the kind of failure.
        data::listReply(body);
        return;
    } catch (const FormatError &) {
    }
    // accept() checks the syntax without throwing. A page of HTML fails here and is told as
    // invalid JSON, while {"error": 1} passes and is told as not being a list.
    if (!nlohmann::json::accept(body.constData(), body.constData() + body.size()))
        throw FormatError(
            QStringLiteral("FormatException: Dữ liệu không phải JSON hợp lệ (%1)").arg(what));
    throw FormatError(QStringLiteral("%1 tải về không phải một mảng JSON").arg(what));
}

data::TaskHistoryModel directorHistoryRecord(const QVariantMap &element, const QDate &downloadDay)
{
    const auto &keys = historyKeys();
    std::array<QVariant, HistoryKeyCount> values;
    // A key missing from the map gives an invalid QVariant, which later becomes an empty text or,
    // for the day, the download day.
    for (int k = 0; k < HistoryKeyCount; ++k)
        values[size_t(k)] = element.value(keys[size_t(k)]);
    // The explicit return type hands out references into `values`, which outlives the call, and
    // avoids copying each QVariant.
    return historyRecord([&](int k) -> const QVariant & { return values[size_t(k)]; }, downloadDay);
}

HistoryReading readHistory(const QByteArray &body, const QDate &downloadDay, const QString &what)
{
    // Comes first, so that a reply that is no list gets its own message before any rows are set
    // up.
    requireDirectorList(body, what);
    // Keys are added in HistoryKey order, since the code below uses the enum values as slot
    // numbers. Texts are kept raw so that they can go into the rows as bytes, without a QString in
    // between.
    data::json::KeyPlan plan;
    for (const QString &key : historyKeys())
        plan.keepTextRaw(plan.add(key));
    // The row's columns in the table's order, each by its key's slot.
    std::vector<int> columnSlots;
    for (const data::Field<data::TaskHistoryModel> &f : data::TaskHistoryModel::fields())
        if (f.writes())
            columnSlots.push_back(plan.slotOf(f.key()));
    HistoryReading out;
    out.rows = historyRows();
    // The rows are smaller than the reply: it has the keys and the syntax.
    out.rows.reserve(body.size());
    data::TableRows &rows = out.rows;
    const auto skipped = [](qsizetype, const QVariant &) {};
    // A record carries its UID; a list without one (an error notice in a
    // list, [{}]) gives no row, so the stored history stays.
    int usable = 0;
    out.elements = int(readingDirectorList(what, [&] {
        return data::json::readObjects(
            body, plan,
            [&](qsizetype i, const data::json::ObjectView &object) {
                // A text UID is found through rawText(), any other kind through value(), so both
                // are asked. The count goes up before the day is read: a record with a UID and a
                // bad day still makes the list usable.
                if (object.rawText(KeyUid).present || !data::value::isNull(object.value(KeyUid)))
                    ++usable;
                // The day is the only value that can fail: read first, so a
                // failing object leaves no part of a row behind.
                QVariant day;
                // Caught inside the callback, so a bad day costs this one row and the reading goes
                // on with the next object.
                try {
                    day = data::rules::requiredDate.write(
                        historyDay(object.value(KeyNgay), downloadDay));
                } catch (const std::exception &) {
                    out.failures.append({ int(i), describeError(std::current_exception()) });
                    return;
                }
                // The slots follow the table's columns, not the reply's key order. The day was
                // already converted above, texts are passed on as bytes, and numbers or missing
                // values go through the lenient text form.
                for (const int slot : columnSlots) {
                    if (slot == KeyNgay) {
                        rows.add(day);
                    } else if (const data::json::RawText &raw = object.rawText(slot); raw.present) {
                        rows.addText(raw.bytes);
                    } else {
                        rows.add(directorLenientText(object.value(slot)));
                    }
                }
                rows.endRow();
            },
            {}, skipped);
    }));
    // For [{}] the loop does make a row, since a missing day becomes the download day. No UID was
    // seen, so that row is thrown away here, while `elements` still says 1.
    if (usable == 0)
        out.rows = historyRows();
    return out;
}

data::ProjectListModel directorProjectRecord(const QVariant &element)
{
    // Catches elements such as null, a number or a nested list before toMap() would turn them into
    // an empty map.
    if (element.metaType().id() != QMetaType::QVariantMap)
        throw FormatError(QStringLiteral("Phần tử không phải đối tượng JSON"));
    return data::ProjectListModel::fromBackend(element.toMap());
}

data::TableRows directorProjectRows(const QByteArray &body, const QString &what)
{
    requireDirectorList(body, what);
    const data::RecordPlan<data::ProjectListModel> plan;
    data::TableRows rows(QStringLiteral("projectlist"),
        QStringList { QStringLiteral("BoPhan"), QStringLiteral("MaBP") });
    // Asks for the current exception, so it may be called only from within a catch block.
    const auto problem = [](const QString &text) {
        qCWarning(lcDirectorDownload).noquote()
            << "Error creating project model: " + describeError(std::current_exception());
        qCWarning(lcDirectorDownload).noquote() << "Problematic data: " + text;
    };
    // Projects carry no key of their own (a project without a code is stored
    // with the empty one): a record is an object with at least one of its fields.
    const auto usable = data::UsableElement::of<data::ProjectListModel>(plan.keys, {});
    qsizetype usableCount = 0;
    const qsizetype elements = data::json::readObjects(
        body, plan.keys,
        [&](qsizetype, const data::json::ObjectView &object) {
            // Counted before the read, which may throw.
            if (usable(object))
                ++usableCount;
            try {
                const data::ProjectListModel r = plan.read(object);
                // The order of the two values is that of the column names given to `rows` above.
                rows.add(r.boPhan);
                rows.add(r.maBP);
                rows.endRow();
            } catch (const std::exception &) {
                problem(data::value::textForm(object.toMap()));
                // Unlike in readHistory(), a failure is not kept for later: it is logged with its
                // data and thrown on.
                throw;
            }
        },
        {},
        [&](qsizetype, const QVariant &element) {
            // Receives the elements that are not objects. The record function is called for the
            // error it throws on them, so they are logged and reported like a failed object.
            try {
                directorProjectRecord(element);
            } catch (const std::exception &) {
                problem(data::value::textForm(element));
                throw;
            }
        });
    // Gets both counts, which tell an empty list apart from one whose elements hold nothing
    // usable.
    data::requireUsableElement(elements, usableCount);
    return rows;
}

data::TableRows directorStaffRows(const QByteArray &body, const QString &what)
{
    requireDirectorList(body, what);
    // The columns and their values come from the staff model; only the list check above is this
    // module's own.
    return data::tableRowsFromReply<data::StaffListModel>(
        body, QStringLiteral("stafflist"), { QStringLiteral("UID") });
}

QCoro::Task<HistoryConversion> convertHistory(QVariantList elements, QDate downloadDay,
    std::function<void(const QString &)> status, std::function<QCoro::Task<>()> pause)
{
    HistoryConversion out;
    out.elements = int(elements.size());
    QList<HistoryFailure> failures;
    for (int i = 0; i < out.elements; ++i) {
        const QVariant &element = elements.at(i);
        // Elements that are not objects are passed over without a failure. They still count in
        // `elements`, so the record numbers in messages match the places in the reply.
        if (element.metaType().id() != QMetaType::QVariantMap)
            continue;
        std::optional<data::TaskHistoryModel> record = historyItem(
            i, [&] { return directorHistoryRecord(element.toMap(), downloadDay); }, failures);
        if (record)
            out.records.append(std::move(*record));
    }
    // All elements are converted by now; the progress is told afterwards, together with the
    // failures at their places.
    co_await tellHistoryProgress(out.elements, std::move(failures), status, pause);
    co_return out;
}

QCoro::Task<HistoryRows> convertHistory(HistoryReading reading,
    std::function<void(const QString &)> status, std::function<QCoro::Task<>()> pause)
{
    // The reading is already complete, so this overload just reports it. Failures and rows are
    // moved out separately, which leaves the rows intact for the return.
    co_await tellHistoryProgress(reading.elements, std::move(reading.failures), status, pause);
    co_return HistoryRows { std::move(reading.rows), reading.elements };
}

QCoro::Task<> replaceHistoryInRuns(data::TableRows rows,
    std::function<void(const QString &)> status, std::function<QCoro::Task<>()> pause)
{
    sqlite::Database *db = co_await data::DBHelper::instance().database();
    const qsizetype m = rows.rowCount();
    // The delete and the inserts share one transaction, so the old history is replaced as a whole
    // at the commit. It stays open across each pause(), and statements run on this connection
    // meanwhile become part of it.
    sqlite::Transaction tx(*db);
    db->exec(QStringLiteral("DELETE FROM ") + sqlite::quoteIdentifier(rows.table()));
    // Carries the place reached from one run to the next, so it has to live outside the loop.
    data::TableRows::RunPosition at;
    // With no rows the loop is skipped and the commit leaves the table empty. A caller that wants
    // to keep the stored history must not call this with empty rows.
    for (qsizetype first = 0; first < m; first += SaveRun) {
        // The last run may be short: if SaveRun were 200, 450 rows would give 1-200, 201-400 and
        // 401-450 in the messages.
        const qsizetype last = qMin(first + SaveRun, m);
        if (status)
            status(QStringLiteral("Saving records %1-%2 of %3...").arg(first + 1).arg(last).arg(m));
        rows.storeRun(*db, at, SaveRun);
        if (pause)
            co_await pause();
    }
    // Reached only when each run was stored; an exception on the way skips it.
    tx.commit();
}

QCoro::Task<> replaceHistoryInRuns(QList<data::TaskHistoryModel> records,
    std::function<void(const QString &)> status, std::function<QCoro::Task<>()> pause)
{
    // Brings the records into the row form first, so both overloads store through the same code.
    data::TableRows rows = historyRows();
    for (const data::TaskHistoryModel &record : records)
        rows.addRecord(record);
    co_await replaceHistoryInRuns(std::move(rows), std::move(status), std::move(pause));
}

} // namespace vx::director
