/*
 * Fills the local chamcongcn table from the backend and reads it back as the project lists,
 * months, rows and records of the time sheets. A download holds the table lock from the request
 * on, converts the whole reply in memory and hands the rows over for replacement last, so a reply
 * that fails on the way leaves the table as it was. The reads take no such lock. Those over many
 * projects or codes bind one JSON array instead of a mark per value. The two ways from a row to a
 * defaulted record, by map and straight from the statement, share one function, so a default is
 * changed in one place.
 */
#include "projects/timesheets/timesheet_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <array>
#include <optional>

#include "core/backend_url.h"
#include "core/errors.h"
#include "core/http.h"
#include "core/json_variant.h"
#include "core/settings.h"
#include "data/db_helper.h"
#include "data/json_list.h"
#include "data/models/timesheet_models.h"
#include "data/sqlite.h"
#include "data/table_lock.h"
#include "data/tables/table_download.h"
#include "data/tables/table_rows.h"
#include "session/http_client.h"

Q_LOGGING_CATEGORY(lcTimesheetStore, "vx.timesheets.store")

namespace vx::timesheets {

using vx::data::DBHelper;

namespace {

// Gives "?, ?, ?" for 3 and an empty text for 0. The caller must bind exactly n values at this
// place of the statement.
QString timesheetPlaceholders(int n)
{
    QStringList marks;
    marks.reserve(n);
    for (int i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

// A reply that is no list fails with this screen's texts before it is read:
// the decoder's when it is not JSON, "Expected a JSON array" otherwise.
void requireTimesheetList(const QByteArray &body)
{
    if (vx::data::json::opensList(body))
        return;
    vx::json::decode(body); // an error reply or a stray object: small
    // Reached by a body that is valid JSON but no list, such as an object; for a body that is no
    // JSON the decoder has thrown by now.
    throw vx::FormatError(QStringLiteral("Exception: Expected a JSON array"));
}

// A list of texts as one bound value, read in SQL by json_each: a read over
// thousands of projects or workers needs neither thousands of placeholders
// nor one query each.
QString timesheetJsonList(const QStringList &values)
{
    // QJsonArray does the quoting, so a code with a comma or a quote in it stays one element. An
    // empty list gives "[]", from which json_each yields no row.
    QJsonArray array;
    for (const QString &v : values)
        array.append(v);
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

} // namespace

QString adminSourceAccount()
{
    // The trim makes a setting of blanks count as not configured, and accountPath then refuses it.
    return vx::Settings::current().text(QString::fromLatin1(AdminAccountSetting)).trimmed();
}

QByteArray accountPath(const char *prefix, const QString &account)
{
    if (account.trimmed().isEmpty())
        throw vx::Error(QStringLiteral("Không có tên tài khoản"));
    return QByteArray(prefix) + vx::http::encodeComponent(account);
}

QCoro::Task<QStringList> fetchProjectList(QString account)
{
    const QUrl url = vx::backendUrl(accountPath("/projectgs/", account));
    vx::http::Headers headers;
    vx::http::setHeader(headers, "Content-Type", "application/json");
    const vx::http::Response response = co_await AuthenticatedHttpClient::get(url, headers);
    qCDebug(lcTimesheetStore).noquote() << QStringLiteral("Project API status: %1, body: %2")
                                               .arg(response.status)
                                               .arg(response.text());
    QStringList projects;
    // An error status ends here, before the body is looked at, so an HTML error page gives an
    // empty list rather than a format error.
    if (response.status != 200)
        co_return projects;
    requireTimesheetList(response.body);
    for (const QVariant &element : vx::data::json::readValues(response.body))
        projects << element.toString();
    co_return projects;
}

QCoro::Task<int> downloadTimesheets(const char *prefix, QString account)
{
    // Taken before the request and held until the rows are replaced. The local writes of the save
    // and delete operations lock the same table, so none of them can land between the server's
    // answer and the replacement and be overwritten by older rows.
    const vx::data::TableLock lock = co_await vx::data::lockTable(QStringLiteral("chamcongcn"));
    const QUrl url = vx::backendUrl(accountPath(prefix, account));
    data::FetchRule fetch;
    fetch.only200 = true;
    fetch.refusedText = [](const vx::http::Response &) -> QString {
        return QStringLiteral("Exception: Failed to load data from server");
    };
    const QByteArray received = co_await data::fetchList(url, fetch);
    QByteArray body;
    try {
        body = data::listReply(received);
    } catch (const vx::FormatError &e) {
        // Only the text is exchanged for this screen's; the detail is carried over.
        throw vx::FormatError(QStringLiteral("Exception: Expected a JSON array"), e.detail());
    }
    const auto converting = [](const QString &error) {
        qCInfo(lcTimesheetStore).noquote() << QStringLiteral("Error converting record: ") + error;
    };
    const QString table = QStringLiteral("chamcongcn");
    data::TableRows rows(table, data::columnNames<data::ChamCongCNModel>());
    data::ListOptions options;
    // An element that is no object ends the whole download instead of being skipped.
    options.nonObject = [&](qsizetype i, const QVariant &) {
        const QString error = data::json::notAnObjectText(i);
        converting(error);
        throw vx::FormatError(error);
    };
    const data::RecordPlan<data::ChamCongCNModel> plan(options);
    const auto usable
        = data::UsableElement::of<data::ChamCongCNModel>(plan.keys, { QStringLiteral("UID") });
    qsizetype usableCount = 0;
    const qsizetype elements = data::json::readObjects(
        body, plan.keys,
        [&](qsizetype, const data::json::ObjectView &object) {
            try {
                rows.addRecord(plan.read(object));
            } catch (const std::exception &) {
                // Logged, then thrown on: one unreadable record fails the download, and the rows
                // collected up to it are dropped with `rows`.
                converting(vx::describeError(std::current_exception()));
                throw;
            }
            if (usable(object))
                ++usableCount;
        },
        {}, options.nonObject);
    // A list of no record keeps the rows and the last sync time.
    data::requireUsableElement(elements, usableCount);
    // Read before the move below, after which `rows` can no longer be asked for its count.
    const int count = int(rows.rowCount());
    std::vector<data::TableRows> tables;
    tables.push_back(std::move(rows));
    co_await data::replaceTables(std::move(tables));
    co_return count;
}

QCoro::Task<QStringList> localProjects()
{
    const QString sql = QStringLiteral("SELECT DISTINCT BoPhan FROM chamcongcn ORDER BY BoPhan");
    const QList<QVariantMap> rows = co_await DBHelper::instance().rawQuery(sql);
    QStringList out;
    // DISTINCT treats NULL as one value of its own, so the rows without a project arrive as a
    // single entry, which is dropped here.
    for (const QVariantMap &row : rows)
        if (!row.value(QStringLiteral("BoPhan")).isNull())
            out << row.value(QStringLiteral("BoPhan")).toString();
    co_return out;
}

QCoro::Task<QStringList> localMonths()
{
    // With the year first and fixed digits, text order is date order: "2024-10" comes before
    // "2024-09" in the descending list. An Ngay that strftime cannot read gives NULL, which the
    // loop leaves out.
    const QString sql = QStringLiteral(
        "SELECT DISTINCT strftime('%Y-%m', Ngay) AS month FROM chamcongcn ORDER BY month DESC");
    const QList<QVariantMap> rows = co_await DBHelper::instance().rawQuery(sql);
    QStringList out;
    for (const QVariantMap &row : rows)
        if (!row.value(QStringLiteral("month")).isNull())
            out << row.value(QStringLiteral("month")).toString();
    co_return out;
}

QCoro::Task<QList<QVariantMap>> monthRows(QString department, QString month, MonthOrder order)
{
    // The sort columns are one of two literals, as a column name cannot be bound; the department
    // and the month are bound in the order of their marks.
    const QString sql = QStringLiteral("SELECT * FROM chamcongcn WHERE BoPhan = ? AND "
                                       "strftime('%Y-%m', Ngay) = ? ORDER BY ")
        + (order == MonthOrder::ByNgay ? QStringLiteral("Ngay") : QStringLiteral("MaNV, Ngay"));
    QVariantList args { department, month };
    co_return co_await DBHelper::instance().rawQuery(sql, args);
}

QCoro::Task<QList<QVariantMap>> recentRows(QString department, QStringList dates)
{
    // date() cuts off the time of day, so an Ngay of "2024-05-03T00:00:00.000" matches the bound
    // "2024-05-03". Without dates the list is "IN ()", which SQLite accepts and which matches no
    // row.
    const QString sql
        = QStringLiteral("SELECT * FROM chamcongcn WHERE BoPhan = ? AND date(Ngay) IN (")
        + timesheetPlaceholders(int(dates.size())) + QStringLiteral(") ORDER BY MaNV, Ngay DESC");
    QVariantList args { department };
    for (const QString &d : dates)
        args << d;
    co_return co_await DBHelper::instance().rawQuery(sql, args);
}

QCoro::Task<QList<QVariantMap>> wholeMonthRowsNewestFirst(QString department, QString month)
{
    const QString sql = QStringLiteral("SELECT * FROM chamcongcn WHERE BoPhan = ? AND "
                                       "strftime('%Y-%m', Ngay) = ? ORDER BY MaNV, Ngay DESC");
    QVariantList args { department, month };
    co_return co_await DBHelper::instance().rawQuery(sql, args);
}

QCoro::Task<QList<QPair<QString, QString>>> staffNames(QStringList codes)
{
    QHash<QString, QString> found;
    if (!codes.isEmpty()) {
        const QString sql = QStringLiteral("SELECT MaNV, Ho_ten FROM staffbio WHERE MaNV IN (")
            + timesheetPlaceholders(int(codes.size())) + u')';
        QVariantList args;
        for (const QString &c : codes)
            args << c;
        const QList<QVariantMap> rows = co_await DBHelper::instance().rawQuery(sql, args);
        for (const QVariantMap &row : rows)
            found.insert(row.value(QStringLiteral("MaNV")).toString(),
                row.value(QStringLiteral("Ho_ten")).toString());
    }
    QList<QPair<QString, QString>> out;
    out.reserve(codes.size());
    for (const QString &c : codes)
        out.append({ c, found.value(c, QStringLiteral("???")) });
    co_return out;
}

namespace {

// The read of projectsRows: its statement and bound values.
QString projectsRowsQuery(const QStringList &departments, const QStringList &dates, const QString &month,
    QVariantList &args)
{
    // rowid last: rows alike in MaNV and Ngay keep the table's order, as the
    // single project's read gives them.
    QString sql = QStringLiteral("SELECT * FROM chamcongcn WHERE BoPhan IN (SELECT value FROM "
                                 "json_each(?)) AND ");
    // Two values are bound in either case: the projects first, then the month or the list of
    // dates. When there are dates the month plays no part.
    args = { timesheetJsonList(departments) };
    if (dates.isEmpty()) {
        sql += QStringLiteral("strftime('%Y-%m', Ngay) = ?");
        args << month;
    } else {
        sql += QStringLiteral("date(Ngay) IN (SELECT value FROM json_each(?))");
        args << timesheetJsonList(dates);
    }
    sql += QStringLiteral(" ORDER BY MaNV, Ngay DESC, rowid");
    return sql;
}

// A row's value of each column, with the defaults of the daily screens.
template <class Value>
WorkingRecord timesheetRecordOf(const Value &value, const QString &project, const QString &username,
    const QString &code, const QString &loadTime)
{
    WorkingRecord r;
    for (int i = 0; i < ColumnCount; ++i) {
        const Col c = Col(i);
        // Null both for a column that holds NULL and for one the row lacks; either way the default
        // below applies. A stored 0 is not null and is kept.
        const QVariant v = value(c);
        if (!v.isNull()) {
            r.set(c, valueText(v));
            continue;
        }
        switch (c) {
        case Col::Gio:
            r.set(c, loadTime);
            break;
        case Col::NguoiDung:
            r.set(c, username);
            break;
        case Col::BoPhan:
        case Col::MaBP:
            r.set(c, project);
            break;
        case Col::CongThuongChu:
            r.set(c, code);
            break;
        case Col::NgoaiGioThuong:
        case Col::NgoaiGioKhac:
        case Col::NgoaiGiox15:
        case Col::NgoaiGiox2:
        case Col::HoTro:
        case Col::PartTime:
        case Col::PartTimeSang:
        case Col::PartTimeChieu:
        case Col::CongLe:
            r.set(c, QStringLiteral("0"));
            break;
        // Columns such as MaNV and PhanLoai have no default to stand in for them and become an
        // empty text.
        default:
            r.set(c, QString());
            break;
        }
    }
    return r;
}

} // namespace

QCoro::Task<QHash<QString, QList<QVariantMap>>> projectsRows(
    QStringList departments, QStringList dates, QString month)
{
    QHash<QString, QList<QVariantMap>> out;
    if (departments.isEmpty())
        co_return out;
    QVariantList args;
    const QString sql = projectsRowsQuery(departments, dates, month, args);
    QList<QVariantMap> rows = co_await DBHelper::instance().rawQuery(sql, args);
    const QString key = QStringLiteral("BoPhan");
    // The rows come sorted by MaNV with the projects mixed. Appending them as they come keeps that
    // order within each project.
    for (QVariantMap &row : rows) {
        // Read before the row is moved into its list, since the map cannot be relied on
        // afterwards.
        const QString project = row.value(key).toString();
        out[project].append(std::move(row));
    }
    co_return out;
}

QCoro::Task<QHash<QString, QList<WorkingRecord>>> projectsRecords(QStringList departments, QStringList dates,
    QString month, QString username, QString loadTime)
{
    QHash<QString, QList<WorkingRecord>> out;
    if (departments.isEmpty())
        co_return out;
    QVariantList args;
    const QString sql = projectsRowsQuery(departments, dates, month, args);
    // The last wait of this function. Keep it so: with no co_await between preparing the statement
    // and its last step, no other coroutine of this thread runs while it is open.
    vx::sqlite::Database *db = co_await DBHelper::instance().database();
    vx::sqlite::Statement st(db->handle(), sql);
    st.bindAll(args);
    // Each column found once, as a row's map finds it (the last of a name).
    std::array<int, ColumnCount> at;
    at.fill(-1);
    bool placed = false;
    QString project;
    QList<WorkingRecord> *records = nullptr;
    while (st.step()) {
        if (!placed) {
            placed = true;
            // A table column that is no Col is skipped, and a Col the table lacks keeps -1, which
            // the look-up below turns into a null value.
            for (int i = 0, n = st.columnCount(); i < n; ++i)
                if (const std::optional<Col> c = columnOf(st.columnName(i)))
                    at[size_t(*c)] = i;
        }
        const auto value = [&](Col c) {
            const int i = at[size_t(c)];
            return i < 0 ? QVariant() : st.column(i);
        };
        const QString rowProject = value(Col::BoPhan).toString();
        // The hash is asked again only when the project differs from the row before. An insertion
        // into `out` may move its entries, but the one insertion is this one, and it renews the
        // pointer at once.
        if (!records || rowProject != project) {
            project = rowProject;
            records = &out[project];
        }
        // The empty code means that a row without CongThuongChu gets an empty day code here, not
        // "Ro".
        records->append(timesheetRecordOf(value, project, username, QString(), loadTime));
    }
    co_return out;
}

QCoro::Task<QHash<QString, QString>> staffNamesByCode(QStringList codes)
{
    QHash<QString, QString> found;
    QStringList asked;
    asked.reserve(codes.size());
    // A null code is bound as NULL by staffNames and never matches.
    for (const QString &c : std::as_const(codes))
        if (!c.isNull())
            asked << c;
    if (!asked.isEmpty()) {
        // In the table's order: the last of several rows of a code wins.
        const QString sql = QStringLiteral("SELECT MaNV, Ho_ten FROM staffbio WHERE MaNV IN "
                                           "(SELECT value FROM json_each(?)) ORDER BY rowid");
        QVariantList args { timesheetJsonList(asked) };
        const QList<QVariantMap> rows = co_await DBHelper::instance().rawQuery(sql, args);
        for (const QVariantMap &row : rows)
            found.insert(row.value(QStringLiteral("MaNV")).toString(),
                row.value(QStringLiteral("Ho_ten")).toString());
    }
    co_return found;
}

QString staffNameOf(const QHash<QString, QString> &found, const QString &code)
{
    // The null test has to come first: a null and an empty QString are equal as hash keys, so a
    // null code would otherwise find the name of a staffbio row whose MaNV is empty.
    return code.isNull() ? QStringLiteral("???") : found.value(code, QStringLiteral("???"));
}

WorkingRecord workingRecordFromRow(const QVariantMap &row, const QString &project,
    const QString &username, const QString &code, const QString &loadTime)
{
    const auto value = [&](Col c) { return row.value(columnName(c)); };
    return timesheetRecordOf(value, project, username, code, loadTime);
}

WorkingRecord rawRecordFromRow(const QVariantMap &row)
{
    WorkingRecord r;
    // Passes each value on without a default and without valueText, so a NULL is not turned into
    // "0" or an empty text on the way.
    for (int i = 0; i < ColumnCount; ++i)
        r.set(Col(i), row.value(columnName(Col(i))));
    return r;
}

} // namespace vx::timesheets
