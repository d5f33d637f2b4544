/*
 * Fetches the manager's history lists from the backend, converts each reply to table rows and puts
 * them in place of the rows stored locally, one step after another. Every step runs under the lock
 * of the tables it writes, and its rows are built in full before the replacement starts, so a
 * reply that fails to convert leaves the stored rows alone. A failure inside the first step
 * reaches the caller, while the later steps log theirs and let the run continue. The time sheets
 * can also end the run early by giving false, and then the two order steps are not run. The
 * conversion functions after the steps also work without a download, from decoded elements or from
 * a reply's bytes.
 */
#include "projects/manager/manager_history.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLoggingCategory>

#include "core/clock.h"
#include "core/errors.h"
#include "core/http.h"
#include "data/db_helper.h"
#include "data/table_lock.h"
#include "data/json_list.h"
#include "data/tables/table_download.h"
#include "data/tables/table_rows.h"
#include "session/http_client.h"
#include "projects/manager/manager_sync.h"

Q_LOGGING_CATEGORY(lcManagerHistory, "vx.manager.history")

namespace vx::manager {
namespace {

using data::DBHelper;

// Used for the log lines about bad elements. An object or a list comes out as one line of JSON,
// such as {"UID":7}; a plain text comes out as it is, without quotes, and null as an empty text.
QString historyCompact(const QVariant &value)
{
    const QJsonValue json = QJsonValue::fromVariant(value);
    if (json.isObject())
        return QString::fromUtf8(QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact));
    if (json.isArray())
        return QString::fromUtf8(QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact));
    return value.toString();
}

// Tests the shape and not the calendar: "2024-13-45" passes and is left to the parser, while
// "2024-05-01T08:00" fails on its length.
bool historyIsDay(const QString &text)
{
    // The length is tested first because the at() calls here and in the loop need an index within
    // the text.
    if (text.size() != 10 || text.at(4) != u'-' || text.at(7) != u'-')
        return false;
    for (int i : { 0, 1, 2, 3, 5, 6, 8, 9 })
        if (text.at(i) < u'0' || text.at(i) > u'9')
            return false;
    return true;
}

// A text of the element: a missing or null value gives "", anything but a
// text throws.
QString historyFilledText(const QVariant &found, const QString &key)
{
    if (!found.isValid() || found.isNull())
        return QString();
    // Nothing is converted on the way: a number 7 throws instead of becoming "7", so the element
    // is logged and skipped by the callers that walk the list.
    if (found.metaType().id() != QMetaType::QString)
        throw FormatError(QStringLiteral("Trường %1 không phải văn bản").arg(key));
    return found.toString();
}

// Differs from historyFilledText in keeping null apart from "": a missing or null value gives no
// value, while an empty text stays an empty text.
std::optional<QString> historyOptionalText(const QVariant &found, const QString &key)
{
    if (!found.isValid() || found.isNull())
        return std::nullopt;
    if (found.metaType().id() != QMetaType::QString)
        throw FormatError(QStringLiteral("Trường %1 không phải văn bản").arg(key));
    return found.toString();
}

// The order is a contract. taskHistoryRow reads its values by these positions and
// TaskHistoryRowWriter uses them as slots, with the day at 0. A key that is moved or inserted
// needs the same change in taskHistoryRow.
const QStringList &taskHistoryKeys()
{
    static const QStringList keys { QStringLiteral("Ngay"), QStringLiteral("UID"),
        QStringLiteral("TaskID"), QStringLiteral("Gio"), QStringLiteral("NguoiDung"),
        QStringLiteral("KetQua"), QStringLiteral("ChiTiet"), QStringLiteral("ChiTiet2"),
        QStringLiteral("ViTri"), QStringLiteral("BoPhan"), QStringLiteral("PhanLoai"),
        QStringLiteral("HinhAnh"), QStringLiteral("GiaiPhap") };
    return keys;
}

// Step 1's day of an element: `now` when the key is missing; none for a text
// that is not a plain day (the element is left out without a word); throws
// when it does not read.
std::optional<data::DateTime> taskHistoryDay(const QVariant &ngay, const QDateTime &now)
{
    // An invalid value means that the key is missing. A null value is valid, so it goes on,
    // becomes "" below and is given to the parser instead of taking the current time.
    if (!ngay.isValid())
        return data::DateTime { now, 0 };
    if (ngay.metaType().id() == QMetaType::QString) {
        const QString text = ngay.toString();
        // "2024-05-01T08:00" is left out here without a log line. An empty text is let through to
        // the parser, so that it is not dropped silently.
        if (!text.isEmpty() && !historyIsDay(text))
            return std::nullopt; // not a plain day
    }
    // A day that is neither a text nor null, such as a number, skipped the branch above and throws
    // here.
    const QString text = historyFilledText(ngay, taskHistoryKeys()[0]);
    const auto parsed = data::value::parseIso(text);
    if (!parsed)
        throw FormatError(QStringLiteral("Ngày không đọc được: \"%1\"").arg(text));
    return *parsed;
}

// One report of step 1, `value(i)` giving the value of taskHistoryKeys()[i]
// (an invalid value for a missing key); none for an element that is left out
// without a word.
template <class Value>
std::optional<data::TaskHistoryModel> taskHistoryRow(const Value &value, const QDateTime &now)
{
    const QStringList &k = taskHistoryKeys();
    data::TaskHistoryModel row;
    // The day is settled before the other fields are looked at, so an element left out for its day
    // is not reported for a wrong type elsewhere.
    const std::optional<data::DateTime> day = taskHistoryDay(value(0), now);
    if (!day)
        return std::nullopt;
    row.ngay = *day;
    row.uid = historyFilledText(value(1), k[1]);
    row.taskId = historyFilledText(value(2), k[2]);
    row.gio = historyFilledText(value(3), k[3]);
    row.nguoiDung = historyFilledText(value(4), k[4]);
    row.ketQua = historyFilledText(value(5), k[5]);
    row.chiTiet = historyFilledText(value(6), k[6]);
    row.chiTiet2 = historyFilledText(value(7), k[7]);
    row.viTri = historyFilledText(value(8), k[8]);
    row.boPhan = historyFilledText(value(9), k[9]);
    row.phanLoai = historyFilledText(value(10), k[10]);
    // The last two fields may be absent in the record, so null is kept as no value here, where the
    // fields above turn it into "".
    row.hinhAnh = historyOptionalText(value(11), k[11]);
    row.giaiPhap = historyOptionalText(value(12), k[12]);
    return row;
}

void logTaskHistorySkip(const QString &error, const QString &data)
{
    qCWarning(lcManagerHistory).noquote() << "Error processing task history item: " + error;
    qCWarning(lcManagerHistory).noquote() << "Problematic data: " + data;
}

// The failed conversions of the time sheets so far; true when the limit is passed.
bool timesheetFailed(int &failed, qsizetype index, const QString &error, const QString &data)
{
    // The failure is counted and logged before the limit is tested, so the one that passes the
    // limit still appears in the log. Exactly TimesheetErrorLimit failures are tolerated; the next
    // one gives true.
    ++failed;
    qCWarning(lcManagerHistory).noquote()
        << QStringLiteral("❌ Error converting attendance record %1: %2").arg(index).arg(error);
    qCWarning(lcManagerHistory).noquote() << "Problematic attendance data: " + data;
    if (failed > TimesheetErrorLimit) {
        qCWarning(lcManagerHistory) << "❌ Too many conversion errors, stopping...";
        return true;
    }
    return false;
}

// A list step's body by the downloads' reply rule: the history's replies are
// lists, so any other shape (a lone object too) fails the step before its
// table is touched.
QByteArray historyList(const QByteArray &body)
{
    return data::listReply(body);
}

// Wraps a single table in the list that replaceTables takes. The rows are moved all the way, since
// a reply can be large, and the caller must not use them afterwards. The caller is expected to
// hold the table's lock.
QCoro::Task<> historyReplace(data::TableRows rows)
{
    std::vector<data::TableRows> tables;
    tables.push_back(std::move(rows));
    co_await data::replaceTables(std::move(tables));
}

// A coroutine that takes the options by reference, as the steps do: they must live until it ends.
// This holds because downloadHistory owns a copy and awaits each step in place.
QCoro::Task<http::Response> historyGet(const HistoryOptions &options, const char *path)
{
    const QUrl url = backendAddress(options.baseUrl, path, options.username);
    co_return co_await AuthenticatedHttpClient::get(url);
}

void historyStatus(const HistoryOptions &options, const QString &text)
{
    // The status callback is optional, and calling an empty std::function would throw.
    if (options.status)
        options.status(text);
}

void logHistoryFailure(const char *heading, const std::exception_ptr &failure)
{
    qCWarning(lcManagerHistory) << heading;
    qCWarning(lcManagerHistory).noquote()
        << QStringLiteral("Error type: ") + QLatin1String(errorKind(failure));
    qCWarning(lcManagerHistory).noquote() << "Error message: " + describeError(failure);
    qCWarning(lcManagerHistory) << "Stack trace: (not available)";
}

// Step 1: the run fails when this throws.
QCoro::Task<> historyTaskReports(const HistoryOptions &options)
{
    historyStatus(options, QStringLiteral("Đang lấy lịch sử báo cáo..."));
    const http::Response response = co_await historyGet(options, TaskHistoryPath);
    // Anything but 200 throws, other success codes included, before the table is touched. With no
    // handler in this step, the exception leaves downloadHistory.
    if (response.status != 200)
        throw HttpError(response.status, response.body,
            QStringLiteral("Exception: Failed to load task history: %1").arg(response.status));
    qCDebug(lcManagerHistory).noquote() << "Task history response: " + response.text();
    qsizetype elements = 0;
    // The time is read once for the whole reply, so elements without a day all get the same one.
    data::TableRows rows = taskHistoryTableRows(response.body, Clock::current().now(), &elements);
    // Taken before the rows are moved away, because the log lines below still need it.
    const qsizetype count = rows.rowCount();
    // A list of which no element is a report keeps the stored ones; an
    // empty list empties the table.
    if (count > 0 || elements == 0)
        co_await historyReplace(std::move(rows));
    if (count == 0)
        qCInfo(lcManagerHistory) << "No valid task history records to insert";
    else
        qCInfo(lcManagerHistory).noquote()
            << QStringLiteral("Successfully inserted %1 task history records").arg(count);
}

// Steps 2 and 5: a refused request skips the step silently.
template <class M>
QCoro::Task<> historySimpleStep(const HistoryOptions &options, QString statusLine, const char *path,
    QString table, const char *failureLine)
{
    // Whatever is thrown between the request and the commit is caught here and logged below, so
    // the run goes on with the next step.
    std::exception_ptr failure;
    try {
        historyStatus(options, statusLine);
        const http::Response response = co_await historyGet(options, path);
        if (response.status != 200)
            co_return;
        const QByteArray list = historyList(response.body);
        // The rows are built as the argument of the call, before the replacement begins, so a
        // failure while building them leaves the stored table as it was.
        co_await historyReplace(data::tableRowsFromJson<M>(list, table));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        qCWarning(lcManagerHistory).noquote()
            << QLatin1String(failureLine) + describeError(failure);
}

// Steps 3 and 4 as one unit: the lines follow only uniform orders that were
// received and stored.
QCoro::Task<> historyUniforms(const HistoryOptions &options)
{
    std::exception_ptr failure;
    try {
        historyStatus(options, QStringLiteral("Đang lấy dữ liệu đồng phục..."));
        const http::Response orders = co_await historyGet(options, UniformOrdersPath);
        if (orders.status != 200)
            co_return;
        const QString ordersTable = QStringLiteral("dongphuc");
        const QByteArray ordersList = historyList(orders.body);
        // The orders are committed before the lines are asked for. When the second request is
        // refused or fails, the new orders stay and the lines table keeps its former rows.
        co_await historyReplace(data::tableRowsFromJson<::DongPhucModel>(ordersList, ordersTable));

        historyStatus(options, QStringLiteral("Đang lấy danh sách đồng phục..."));
        const http::Response lines = co_await historyGet(options, UniformLinesPath);
        if (lines.status != 200)
            co_return;
        const QString linesTable = QStringLiteral("chitietdp");
        const QByteArray linesList = historyList(lines.body);
        co_await historyReplace(data::tableRowsFromJson<::ChiTietDPModel>(linesList, linesTable));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        qCWarning(lcManagerHistory).noquote()
            << "Error fetching uniform data: " + describeError(failure);
}

// Gives whether the run goes on: a 200 whose answer holds no time sheet (a
// blank body, no JSON list, an empty list, no element that reads) ends the
// whole run, and the table keeps its rows.
QCoro::Task<bool> historyTimesheetSteps(const HistoryOptions &options)
{
    const QUrl url = backendAddress(options.baseUrl, TimesheetHistoryPath, options.username);
    qCInfo(lcManagerHistory).noquote()
        << "Current time: " + Clock::current().now().toString(Qt::ISODateWithMs);
    qCInfo(lcManagerHistory).noquote() << "Username: " + options.username;
    qCInfo(lcManagerHistory).noquote() << "Base URL: " + options.baseUrl;
    historyStatus(options, QStringLiteral("Đang lấy lịch sử chấm công..."));
    qCInfo(lcManagerHistory).noquote() << "Fetching attendance data from: " + url.toString();

    // Plain: no credentials go with it. Bounded as a whole, and its silence
    // by the same time rather than the shorter general bound.
    http::Request request;
    request.url = url;
    // Both bounds get the same value: a server that stays silent while it gathers the list may use
    // the whole time.
    request.timeout = options.timesheetTimeout;
    request.deadline = options.timesheetTimeout;
    const http::Response response = co_await http::send(std::move(request));
    const QString body = response.text();
    qCInfo(lcManagerHistory).noquote()
        << QStringLiteral("Attendance API response status: %1").arg(response.status);
    QStringList headers;
    for (const auto &[name, value] : response.headers)
        headers << QString::fromUtf8(name + ": " + value);
    qCInfo(lcManagerHistory).noquote() << "Response headers: " + headers.join(QStringLiteral(", "));
    qCInfo(lcManagerHistory).noquote()
        << QStringLiteral("Response body length: %1").arg(body.size());
    // The cut counts the characters of the decoded text, not its bytes: a body of 501 characters
    // is shown as its first 500 and "...".
    qCInfo(lcManagerHistory).noquote() << "Response body preview (first 500 chars): "
            + (body.size() > 500 ? body.left(500) + QStringLiteral("...") : body);

    // A refused request gives true, unlike an empty answer with status 200: the stored time sheets
    // stay and the order steps still run.
    if (response.status != 200) {
        qCWarning(lcManagerHistory) << "❌ Failed to fetch attendance data";
        qCWarning(lcManagerHistory).noquote()
            << QStringLiteral("Status code: %1").arg(response.status);
        qCWarning(lcManagerHistory).noquote()
            << "Status text: " + QString::fromLatin1(response.reason);
        qCWarning(lcManagerHistory).noquote() << "Response body: " + body;
        co_return true;
    }
    qCInfo(lcManagerHistory) << "✓ Successfully received attendance data";
    if (body.trimmed().isEmpty()) {
        qCWarning(lcManagerHistory) << "⚠️ WARNING: Response body is empty";
        co_return false;
    }
    // One pass reads and converts: an answer that is no JSON list fails
    // before any record is told.
    TimesheetTable converted;
    try {
        // Converts from the raw bytes; the decoded text above serves the log and the test for a
        // blank body. A failure on one record is handled inside, so what arrives here concerns the
        // reply as a whole.
        converted = timesheetTableRows(response.body);
    } catch (const std::exception &e) {
        qCWarning(lcManagerHistory).noquote()
            << "❌ JSON parsing failed: " + QString::fromUtf8(e.what());
        qCWarning(lcManagerHistory).noquote() << "Raw response: " + body;
        co_return false;
    }
    qCInfo(lcManagerHistory) << "✓ JSON parsing successful";
    qCInfo(lcManagerHistory).noquote()
        << QStringLiteral("Parsed attendance records count: %1").arg(converted.total);
    if (converted.total == 0) {
        qCWarning(lcManagerHistory) << "⚠️ WARNING: No attendance records returned from API";
        co_return false;
    }
    // Kept apart because the rows are moved into the replacement, while the count is needed again
    // for the comparison with the database.
    const qsizetype convertedCount = converted.rows.rowCount();
    qCInfo(lcManagerHistory) << "Conversion summary:";
    qCInfo(lcManagerHistory).noquote()
        << QStringLiteral("- Successfully converted: %1 records").arg(convertedCount);
    qCInfo(lcManagerHistory).noquote()
        << QStringLiteral("- Failed to convert: %1 records").arg(converted.failed);
    qCInfo(lcManagerHistory).noquote()
        << QStringLiteral("- Total models to insert: %1").arg(convertedCount);
    if (convertedCount == 0) {
        // Nothing readable came: the stored sheets are worth more than none.
        qCWarning(lcManagerHistory) << "⚠️ WARNING: No valid attendance models to insert";
        co_return false;
    }
    qCInfo(lcManagerHistory).noquote()
        << QStringLiteral("Inserting %1 attendance records...").arg(convertedCount);
    try {
        co_await historyReplace(std::move(converted.rows));
    } catch (const std::exception &e) {
        // Logged here as a failed insert and then thrown on. historyTimesheets catches it, logs it
        // once more in its own block and lets the run go on.
        qCWarning(lcManagerHistory).noquote()
            << "❌ Error inserting attendance records: " + QString::fromUtf8(e.what());
        qCWarning(lcManagerHistory).noquote() << QStringLiteral("Insert error type: ")
                + QLatin1String(errorKind(std::current_exception()));
        throw;
    }
    qCInfo(lcManagerHistory) << "✓ Attendance records inserted successfully";
    // Reads back what was stored, still under the table lock held by downloadHistory. A difference
    // is only warned about and does not change the result; the rows are already committed by now.
    const QString countSql = QStringLiteral("SELECT COUNT(*) as count FROM chamcongcn");
    const auto counted = co_await DBHelper::instance().rawQuery(countSql);
    const qint64 found
        = counted.isEmpty() ? 0 : counted.first().value(QStringLiteral("count")).toLongLong();
    qCInfo(lcManagerHistory).noquote()
        << QStringLiteral("✓ Verification: %1 records found in database").arg(found);
    if (found != convertedCount)
        qCWarning(lcManagerHistory).noquote()
            << QStringLiteral("⚠️ WARNING: Expected %1 but found %2 in database")
                   .arg(convertedCount)
                   .arg(found);
    qCInfo(lcManagerHistory) << "✓ Attendance history sync completed successfully";
    co_return true;
}

// Gives whether the run goes on after the time sheets; a failed request or
// write is logged and the run goes on.
QCoro::Task<bool> historyTimesheets(const HistoryOptions &options)
{
    qCInfo(lcManagerHistory) << "=== STEP 6: ATTENDANCE HISTORY SYNC START ===";
    std::exception_ptr failure;
    // Stays true when the steps throw, because the assignment below is then never reached. So an
    // exception lets the run go on, and only a returned false ends it.
    bool goesOn = true;
    try {
        goesOn = co_await historyTimesheetSteps(options);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        qCWarning(lcManagerHistory) << "=== ATTENDANCE SYNC ERROR ===";
        qCWarning(lcManagerHistory).noquote()
            << QStringLiteral("Error type: ") + QLatin1String(errorKind(failure));
        qCWarning(lcManagerHistory).noquote() << "Error message: " + describeError(failure);
        qCWarning(lcManagerHistory) << "Stack trace:"
                                    << "(not available)";
        qCWarning(lcManagerHistory) << "=== END ATTENDANCE SYNC ERROR ===";
    }
    qCInfo(lcManagerHistory) << "=== STEP 6: ATTENDANCE HISTORY SYNC END ===";
    co_return goesOn;
}

// Steps 7 and 8.
template <class M>
QCoro::Task<> historyOrderStep(const HistoryOptions &options, QString statusLine, const char *path,
    QString table, const char *convertLine, const char *dataLine, const char *refusedLine,
    const char *errorHeading)
{
    // As in historySimpleStep, a failure ends this step and not the run. Here a refused request is
    // logged too, and so is the record that could not be converted.
    std::exception_ptr failure;
    try {
        historyStatus(options, statusLine);
        const http::Response response = co_await historyGet(options, path);
        qCInfo(lcManagerHistory).noquote()
            << QStringLiteral("%1 response status: %2").arg(table).arg(response.status);
        if (response.status != 200) {
            qCWarning(lcManagerHistory).noquote() << QLatin1String(refusedLine) + response.text();
            co_return;
        }
        const QByteArray list = historyList(response.body);
        data::TableRows rows(table, data::columnNames<M>());
        // The plan names the keys to read and then builds the record from them. Record and column
        // names come from the same M, so the rows fit the table's columns.
        const data::RecordPlan<M> plan;
        data::json::readObjects(
            list, plan.keys, [&](qsizetype, const data::json::ObjectView &object) {
                try {
                    rows.addRecord(plan.read(object));
                } catch (const std::exception &e) {
                    qCWarning(lcManagerHistory).noquote()
                        << QLatin1String(convertLine) + QString::fromUtf8(e.what());
                    qCWarning(lcManagerHistory).noquote()
                        << QLatin1String(dataLine) + historyCompact(object.toMap());
                    // Thrown on after logging, so a single bad record ends the walk and the
                    // replacement below is not reached. The task reports and time sheets differ:
                    // they skip a bad element.
                    throw;
                }
            });
        co_await historyReplace(std::move(rows));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        logHistoryFailure(errorHeading, failure);
}

} // namespace

// An empty array gives an empty list, whereas a lone object or broken JSON throws; `what` names
// the download in that message.
QVariantList decodeHistoryArray(const QByteArray &body, const QString &what)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        throw FormatError(QStringLiteral("%1 tải về không phải một mảng JSON").arg(what));
    return document.array().toVariantList();
}

// Elements are dropped in two ways: one that throws is logged with its data, and one whose day is
// not a plain day vanishes silently. The result can therefore be shorter than the input, with the
// order kept.
QList<data::TaskHistoryModel> taskHistoryRows(const QVariantList &elements, const QDateTime &now)
{
    QList<data::TaskHistoryModel> rows;
    rows.reserve(elements.size());
    for (const QVariant &item : elements) {
        try {
            if (item.metaType().id() != QMetaType::QVariantMap)
                throw FormatError(QStringLiteral("Phần tử không phải đối tượng JSON"));
            const QVariantMap element = item.toMap();
            const QStringList &keys = taskHistoryKeys();
            // For a missing key value() gives an invalid QVariant, which is what taskHistoryDay
            // takes as the sign to use `now`.
            const auto value = [&](int i) { return element.value(keys[i]); };
            if (auto row = taskHistoryRow(value, now))
                rows.append(std::move(*row));
        } catch (const std::exception &e) {
            logTaskHistorySkip(QString::fromUtf8(e.what()), historyCompact(item));
        }
    }
    return rows;
}

namespace {

// Step 1's rows as the records would write them, without a record for the
// usual element: its texts are texts (kept as the reply's bytes) or null or
// missing. Any other element goes the record's way.
class TaskHistoryRowWriter {
public:
    // Registers its keys in the plan it is given, so it must be built before that plan is used to
    // read. The class counts on the slots following the order of taskHistoryKeys(), as the first
    // keys added to an empty plan do.
    TaskHistoryRowWriter(data::json::KeyPlan &plan, const QDateTime &now)
        : m_now(now)
    {
        const QStringList &keys = taskHistoryKeys();
        for (const QString &key : keys)
            plan.add(key);
        // What a column holds when its text is null or missing: the record of
        // an element with no key but its day.
        const auto none = [](int) { return QVariant(); };
        // Safe to dereference: with every value invalid the day is missing, so taskHistoryRow
        // takes `now` and returns a row.
        const data::TaskHistoryModel blank = *taskHistoryRow(none, now);
        for (const data::Field<data::TaskHistoryModel> &f : data::TaskHistoryModel::fields()) {
            if (!f.writes())
                continue;
            // Slot 0 is the day, which has to be parsed, and a negative slot is a column this step
            // does not read. Neither is kept raw.
            const int slot = plan.slotOf(f.key());
            if (slot > 0 && f.storesTextUnchanged())
                plan.keepTextRaw(slot);
            // Stores a pointer to the field, so the list given by fields() must outlive the
            // writer. The columns are kept in the order of that list, and addRow writes its cells
            // in this order.
            m_columns.push_back({ slot, &f, f.write(blank) });
        }
        m_keys = int(keys.size());
    }

    void addRow(data::TableRows &rows, const data::json::ObjectView &object)
    {
        // For {"Ngay":"2024-05-01","UID":7} the UID holds a value but no raw text, so the element
        // is not plain. It goes through taskHistoryRow, which throws for the UID just as the
        // record's way does.
        if (!plain(object)) {
            const auto value = [&object](int i) { return object.value(i); };
            if (auto row = taskHistoryRow(value, m_now))
                rows.addRecord(*row);
            return;
        }
        // Read before the first cell is added, so a day that throws or leaves the element out does
        // not leave a half-filled row behind.
        const std::optional<data::DateTime> day = taskHistoryDay(object.value(0), m_now);
        if (!day)
            return;
        // One record is reused for all rows. Its other fields stay at their defaults, which is
        // harmless because only the day column is written from it.
        m_dayOnly.ngay = *day;
        for (const Column &c : m_columns) {
            if (c.slot == 0) {
                rows.add(c.field->write(m_dayOnly));
            } else if (c.slot > 0 && object.rawText(c.slot).present) {
                // The text goes in as the bytes of the reply, without a QString in between.
                rows.addText(object.rawText(c.slot).bytes);
            } else {
                // Serves three cases: a null text, a missing key, and a column with no key in this
                // step.
                rows.add(c.missing);
            }
        }
        rows.endRow();
    }

private:
    struct Column {
        int slot; // in taskHistoryKeys(), -1 when the step does not read it
        const data::Field<data::TaskHistoryModel> *field;
        // The cell for a null or missing text, worked out once from the blank record instead of
        // for each row.
        QVariant missing;
    };

    // Every text the element holds is kept raw, or null, or missing.
    bool plain(const data::json::ObjectView &object) const
    {
        // Starts at 1 because the day is checked by taskHistoryDay. A slot that has a value but no
        // raw text, be it a number or a text the plan does not keep raw, makes the element not
        // plain.
        for (int slot = 1; slot < m_keys; ++slot) {
            if (object.rawText(slot).present)
                continue;
            const QVariant &v = object.value(slot);
            if (v.isValid() && !v.isNull())
                return false;
        }
        return true;
    }

    QDateTime m_now;
    std::vector<Column> m_columns;
    int m_keys = 0;
    data::TaskHistoryModel m_dayOnly;
};

} // namespace

// `elements` may be null. It receives the number of elements seen, skipped ones included: a good
// report, a number and an element dated "2024-05-01T08:00" give 3 elements and 1 row. With it the
// caller can tell an empty list from one in which nothing was usable.
data::TableRows taskHistoryTableRows(
    const QByteArray &body, const QDateTime &now, qsizetype *elements)
{
    const QByteArray list = historyList(body);
    data::TableRows rows(
        QStringLiteral("taskhistory"), data::columnNames<data::TaskHistoryModel>());
    // The rows are smaller than the reply: it has the keys and the syntax.
    rows.reserve(body.size());
    data::json::KeyPlan plan;
    // Must come before the read below, since its constructor fills the plan with the keys.
    TaskHistoryRowWriter writer(plan, now);
    qsizetype seen = 0;
    data::json::readObjectsSkipping(
        list, plan,
        [&](qsizetype, const data::json::ObjectView &object) {
            // Counted before the conversion, so that an element that fails or is left out still
            // counts.
            ++seen;
            try {
                writer.addRow(rows, object);
            } catch (const std::exception &e) {
                logTaskHistorySkip(QString::fromUtf8(e.what()), historyCompact(object.toMap()));
            }
        },
        [&seen](qsizetype i) {
            // An element that is no object reaches this callback as an index only, so the log
            // names its position instead of its data.
            ++seen;
            logTaskHistorySkip(QStringLiteral("Phần tử không phải đối tượng JSON"),
                QStringLiteral("(phần tử %1)").arg(i));
        });
    if (elements)
        *elements = seen;
    return rows;
}

// Works on decoded elements, where timesheetTableRows works on bytes; both share the failure
// limit. When the limit is passed, `stopped` is set and the rows converted so far are returned.
TimesheetRows timesheetRows(const QVariantList &elements)
{
    TimesheetRows out;
    out.rows.reserve(elements.size());
    const qsizetype total = elements.size();
    for (qsizetype i = 0; i < total; ++i) {
        const QVariant &item = elements.at(i);
        try {
            if (item.metaType().id() != QMetaType::QVariantMap)
                throw FormatError(QStringLiteral("Phần tử không phải đối tượng JSON"));
            out.rows.append(data::ChamCongCNModel::fromMap(item.toMap()));
        } catch (const std::exception &e) {
            if (timesheetFailed(out.failed, i, QString::fromUtf8(e.what()), historyCompact(item))) {
                out.stopped = true;
                break;
            }
        }
        // Reached after a tolerated failure as well, so it counts elements and not rows: with 250
        // elements it logs at 100 and at 200.
        if ((i + 1) % 100 == 0)
            qCInfo(lcManagerHistory).noquote()
                << QStringLiteral("Processed %1/%2 records...").arg(i + 1).arg(total);
    }
    return out;
}

TimesheetTable timesheetTableRows(const QByteArray &body)
{
    // Ends the walk at the failure past the limit; the rows read so far stay.
    struct Stop { };
    const QByteArray list = historyList(body);
    TimesheetTable out;
    out.rows = data::TableRows(
        QStringLiteral("chamcongcn"), data::columnNames<data::ChamCongCNModel>());
    // The rows are smaller than the reply: it has the keys and the syntax.
    out.rows.reserve(body.size());
    const data::RecordRowReader<data::ChamCongCNModel> reader;
    // Called after an element has been dealt with, converted or not. The element that stops the
    // walk does not get here: a stop at index 40 leaves `total` at 40, although `failed` includes
    // that element.
    const auto counted = [&out](qsizetype i) {
        out.total = i + 1;
        if ((i + 1) % 100 == 0)
            qCInfo(lcManagerHistory).noquote()
                << QStringLiteral("Processed %1 records...").arg(i + 1);
    };
    try {
        data::json::readObjectsSkipping(
            list, reader.keys(),
            [&](qsizetype i, const data::json::ObjectView &object) {
                // Shows the first three objects as samples, without filling the log with the whole
                // reply.
                if (i < 3)
                    qCInfo(lcManagerHistory).noquote()
                        << QStringLiteral("Record %1: %2").arg(i).arg(historyCompact(object.toMap()));
                try {
                    reader.addRow(out.rows, object);
                } catch (const std::exception &e) {
                    if (timesheetFailed(out.failed, i, QString::fromUtf8(e.what()),
                            historyCompact(object.toMap())))
                        throw Stop {};
                }
                counted(i);
            },
            [&](qsizetype i) {
                if (timesheetFailed(out.failed, i,
                        QStringLiteral("Phần tử không phải đối tượng JSON"),
                        QStringLiteral("(phần tử %1)").arg(i)))
                    throw Stop {};
                counted(i);
            });
    } catch (const Stop &) {
        out.stopped = true;
    }
    return out;
}

// Takes the options by value, so the copy lives in the coroutine's frame while the steps refer to
// it. Gives false when the time sheets end the run and true when the last step has been reached,
// even if some steps logged failures.
QCoro::Task<bool> downloadHistory(HistoryOptions options)
{
    // Each step holds the tables it replaces from its request to its commit,
    // so a local write made meanwhile lands after the commit, not under it.
    {
        const data::TableLock lock = co_await data::lockTable(QStringLiteral("taskhistory"));
        // If this throws, the lock is released on the way out and no later step starts.
        co_await historyTaskReports(options);
    }

    const QString staffingLine = QStringLiteral("Đang lấy lịch sử vị trí...");
    const QString staffingTable = QStringLiteral("vthistory");
    {
        const data::TableLock lock = co_await data::lockTable(staffingTable);
        co_await historySimpleStep<data::VTHistoryModel>(options, staffingLine,
            PositionHistoryPath, staffingTable, "Error fetching position history, skipping: ");
    }

    {
        // Both tables are locked together, because this one step replaces the orders and then
        // their lines.
        const data::TableLocks locks = co_await data::lockTables(
            { QStringLiteral("dongphuc"), QStringLiteral("chitietdp") });
        co_await historyUniforms(options);
    }

    const QString interactionLine = QStringLiteral("Đang lấy lịch sử tương tác...");
    const QString interactionTable = QStringLiteral("interaction");
    {
        const data::TableLock lock = co_await data::lockTable(interactionTable);
        co_await historySimpleStep<data::InteractionModel>(options, interactionLine,
            InteractionHistoryPath, interactionTable,
            "Error fetching interaction history, skipping: ");
    }

    // Declared outside the block so that the time sheet lock is already released when the answer
    // is looked at.
    bool goesOn = false;
    {
        const data::TableLock lock = co_await data::lockTable(QStringLiteral("chamcongcn"));
        goesOn = co_await historyTimesheets(options);
    }
    // The tables replaced by the earlier steps keep their new rows; there is no rollback across
    // steps.
    if (!goesOn)
        co_return false;

    const QString ordersLine = QStringLiteral("Đang lấy lịch sử đơn hàng...");
    const QString ordersTable = QStringLiteral("orders");
    {
        const data::TableLock lock = co_await data::lockTable(ordersTable);
        co_await historyOrderStep<::OrderModel>(options, ordersLine, OrdersPath, ordersTable,
            "Error converting order record: ", "Problematic order data: ",
            "Failed to fetch order data: ", "ERROR in order sync:");
    }

    const QString linesLine = QStringLiteral("Đang lấy chi tiết đơn hàng...");
    const QString linesTable = QStringLiteral("orderchitiet");
    {
        // Runs whatever became of the orders step: unlike the uniforms, orders and their lines are
        // fetched and stored independently, each under its own lock.
        const data::TableLock lock = co_await data::lockTable(linesTable);
        co_await historyOrderStep<::OrderChiTietModel>(options, linesLine, OrderLinesPath,
            linesTable, "Error converting order detail record: ",
            "Problematic order detail data: ", "Failed to fetch order details: ",
            "ERROR in order details sync:");
    }
    co_return true;
}

} // namespace vx::manager
