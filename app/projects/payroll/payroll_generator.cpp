/*
 * Works out one month's payroll rows from the daily timesheet, writes the differences to the local
 * table and then sends the same differences to the backend. runPayrollGeneration reads both
 * tables, lets planPayroll sort the rows into created, updated and deleted, and commits them as
 * one batch before any request goes out. A failed request therefore leaves the local rows in place
 * and is reported in the result. Errors while reading, planning or committing are thrown to the
 * caller instead.
 */
#include "projects/payroll/payroll_generator.h"

#include "core/backend_url.h"
#include "core/http.h"
#include "data/db_helper.h"
#include "data/table_lock.h"
#include "session/http_client.h"

#include <QDebug>
#include <exception>

namespace vx::payroll {

namespace {

// The RunningWrite is not read; asking for it means a request can be sent only by code that holds
// one. It is passed by reference and so must outlive the task, while method, path and body are
// copied into the coroutine and survive its suspensions.
QCoro::Task<vx::http::Response> payrollSendWithToken(
    const vx::RunningWrite &, QByteArray method, QByteArray path, QByteArray body)
{
    const HttpClientAuthentication::TokenResult token
        = co_await HttpClientAuthentication::generateToken();
    vx::http::Request req;
    req.method = method;
    req.url = vx::backendUrl(path);
    req.headers = {
        { "Content-Type", "application/json" },
        { "Accept", "*/*" },
        { "Authorization", "Bearer " + token.token.toUtf8() },
        { "X-Timestamp", token.timestamp.toUtf8() },
    };
    req.body = body;
    // The wait lasts as long as the backend takes, and in a generation run the table lock stays
    // held for all of it.
    req.timeout = vx::http::NoTimeout;
    vx::http::Response res = co_await vx::http::send(std::move(req));
    co_return res;
}

} // namespace

// Upload and deletion can fail independently, so both texts may appear, joined by "; ". With
// neither failed the text is empty.
QString PayrollRunResult::uploadProblem() const
{
    QStringList parts;
    if (!upload.ok)
        parts << QStringLiteral("Lỗi gửi dữ liệu lên máy chủ: ") + upload.error;
    if (!deletion.ok)
        parts << QStringLiteral("Lỗi xóa dữ liệu trên máy chủ: ") + deletion.error;
    return parts.join(QStringLiteral("; "));
}

QCoro::Task<PayrollUploadResult> syncPayrollRowsWithServer(
    const vx::RunningWrite &running, QList<vx::data::ColumnMap> rows)
{
    PayrollUploadResult r;
    // Set before the body is built, so it tells that sending was attempted, not that the backend
    // got anything. ok is only ever cleared in this function and relies on its starting value for
    // success.
    r.sent = true;
    try {
        // ordered_json keeps the fields in the order they were added; the plain json type would
        // sort them by name.
        nlohmann::ordered_json array = nlohmann::ordered_json::array();
        for (const auto &row : rows)
            array.push_back(payrollUploadObject(row));
        // dump throws on text that is not valid UTF-8; the handler below turns that into a failed
        // result as well.
        const QByteArray body = QByteArray::fromStdString(array.dump());
        const vx::http::Response res
            = co_await payrollSendWithToken(running, "POST", "/chamcongcnthangsua", body);
        r.status = res.status;
        if (res.status != 200) {
            r.ok = false;
            // A 500 with the body "busy" becomes "500 - busy".
            r.error = QStringLiteral("%1 - %2").arg(res.status).arg(res.text());
            qWarning().noquote() << "Server sync error:" << r.error;
        }
    } catch (const std::exception &e) {
        r.ok = false;
        r.error = QString::fromUtf8(e.what());
        qWarning().noquote() << "Error syncing with server:" << r.error;
    }
    co_return r;
}

QCoro::Task<PayrollUploadResult> syncDeletedPayrollRowsWithServer(
    const vx::RunningWrite &running, QStringList uids)
{
    PayrollUploadResult r;
    r.sent = true;
    try {
        qInfo().noquote() << "Sending UIDs for deletion:" << uids.join(QStringLiteral(", "));
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const QString &u : uids)
            list.push_back(u.toStdString());
        nlohmann::ordered_json obj = nlohmann::ordered_json::object();
        // The UIDs "a" and "b" give the body {"uids":["a","b"]}, sent with the DELETE request
        // itself.
        obj["uids"] = list;
        const QByteArray body = QByteArray::fromStdString(obj.dump());
        const vx::http::Response res
            = co_await payrollSendWithToken(running, "DELETE", "/chamcongcnthangxoa", body);
        r.status = res.status;
        if (res.status == 200) {
            qInfo().noquote() << "Successfully deleted records on server:" << res.text();
        } else {
            r.ok = false;
            r.error = QStringLiteral("%1 - %2").arg(res.status).arg(res.text());
            qWarning().noquote() << "Server delete sync error:" << r.error;
        }
    } catch (const std::exception &e) {
        r.ok = false;
        r.error = QString::fromUtf8(e.what());
        qWarning().noquote() << "Error syncing deletions with server:" << r.error;
    }
    co_return r;
}

QCoro::Task<PayrollRunResult> runPayrollGeneration(
    QString monthKey, QString project, bool perProjectOnly)
{
    // The local rows and their upload and deletion, screen or no screen.
    const vx::RunningWrite running;
    auto &db = vx::data::DBHelper::instance();
    co_await db.database();
    // From the read of the stored rows until the backend has their changes:
    // a download in between would be undone by rows planned before it, or
    // would wipe rows the backend does not have yet.
    const vx::data::TableLock lock
        = co_await vx::data::lockTable(QStringLiteral("chamcongcnthang"));
    QList<QVariantMap> timesheet;
    QList<QVariantMap> existing;
    // Both reads are narrowed in the same way, so the plan compares days and stored rows of the
    // same projects.
    if (perProjectOnly) {
        // strftime cuts the day off, so "2024-05-17" matches the key "2024-05"; a Ngay that SQLite
        // can't read as a date gives NULL and is left out. The order hands the plan each worker's
        // days together and by date.
        const QString sheetSql = QStringLiteral("SELECT * FROM chamcongcn WHERE strftime('%Y-%m', "
                                                "Ngay) = ? AND BoPhan = ? ORDER BY MaNV, Ngay");
        QVariantList sheetArgs { monthKey, project };
        timesheet = co_await db.rawQuery(sheetSql, sheetArgs);
        const QString rowSql
            = QStringLiteral("SELECT * FROM ChamCongCNThang WHERE GiaiDoan LIKE ? AND BoPhan = ?");
        QVariantList rowArgs { QString(monthKey + u'%'), project };
        existing = co_await db.rawQuery(rowSql, rowArgs);
    } else {
        const QString sheetSql = QStringLiteral(
            "SELECT * FROM chamcongcn WHERE strftime('%Y-%m', Ngay) = ? ORDER BY MaNV, Ngay");
        QVariantList sheetArgs { monthKey };
        timesheet = co_await db.rawQuery(sheetSql, sheetArgs);
        const QString rowSql
            = QStringLiteral("SELECT * FROM ChamCongCNThang WHERE GiaiDoan LIKE ?");
        QVariantList rowArgs { QString(monthKey + u'%') };
        existing = co_await db.rawQuery(rowSql, rowArgs);
    }

    const PayrollPlan plan = planPayroll(timesheet, existing, monthKey, project);

    // Only collects the statements; the table changes when the batch is committed below.
    vx::data::Batch batch = co_await db.startBatch();
    const QString table = QStringLiteral("ChamCongCNThang");
    for (const auto &row : plan.created)
        batch.insert(table, row, vx::data::Conflict::None);
    for (const auto &row : plan.updated) {
        // Works on a copy because UID selects the row and must not be among the values written,
        // while the upload further down still needs the plan's rows with their UID.
        vx::data::ColumnMap values = row;
        const QString uid = values.value(QStringLiteral("UID")).toString();
        values.remove(QStringLiteral("UID"));
        batch.update(table, values, QStringLiteral("UID = ?"), QVariantList { uid });
    }
    for (const QString &uid : plan.deleted)
        batch.deleteRows(table, QStringLiteral("UID = ?"), QVariantList { uid });
    // With no differences nothing is committed and both requests below are skipped, so the result
    // carries three zero counts.
    if (!batch.isEmpty())
        co_await db.commitBatch(std::move(batch));

    PayrollRunResult result;
    result.created = int(plan.created.size());
    result.updated = int(plan.updated.size());
    result.deleted = int(plan.deleted.size());
    // Runs after the commit, so the backend is not sent changes that failed to be stored here. New
    // and changed rows share one request.
    if (!plan.created.isEmpty() || !plan.updated.isEmpty()) {
        QList<vx::data::ColumnMap> all = plan.created + plan.updated;
        result.upload = co_await syncPayrollRowsWithServer(running, std::move(all));
    }
    // Sent even if the upload above failed; each request has its own entry in the result.
    if (!plan.deleted.isEmpty())
        result.deletion = co_await syncDeletedPayrollRowsWithServer(running, plan.deleted);
    co_return result;
}

} // namespace vx::payroll
