/*
 * Replaces the local month table with the backend's full list and reads summary figures from it. A
 * sync goes from the question to downloadPayrollRows, which fetches, converts and stores under the
 * table lock, then to the caller's hook and the snack bar. The reply is converted completely
 * before the table is touched, so an unreadable reply leaves the old rows in place. The lower
 * steps report failure by throwing; syncPayrollRows turns a failed download into a log line, a
 * message unless silent, and false.
 */
#include "projects/payroll/payroll_download.h"

#include <QLoggingCategory>
#include <QPointer>

#include "core/backend_url.h"
#include "core/errors.h"
#include "data/db_helper.h"
#include "data/models/timesheet_models.h"
#include "data/table_lock.h"
#include "data/tables/table_download.h"
#include "data/tables/table_rows.h"
#include "session/http_client.h"
#include "ui/question_dialog.h"

Q_LOGGING_CATEGORY(lcPayrollDownload, "vx.payroll.download")

namespace vx::payroll {

namespace {

const QString kDownloadTable = QStringLiteral("ChamCongCNThang");

// The int columns: the backend sends what our own uploads wrote, so a whole
// pay figure may come as 1500000.0. The record's rule reads the text form
// and would drop it; only a true fraction must come out empty, so the reader
// takes their whole decimals as whole numbers.
const QStringList &downloadIntColumns()
{
    static const QStringList keys { QStringLiteral("CongChuanToiDa"), QStringLiteral("TongLuong"),
        QStringLiteral("UngLan1"), QStringLiteral("UngLan2"), QStringLiteral("ThanhToan3"),
        QStringLiteral("TruyLinh"), QStringLiteral("TruyThu"), QStringLiteral("Khac"),
        QStringLiteral("MucLuongThang"), QStringLiteral("MucLuongNgoaiGio"),
        QStringLiteral("MucLuongNgoaiGio2") };
    return keys;
}

// For an HTTP failure the user sees the bare status, such as "503", while the log line gets the
// full what() text.
QString downloadErrorText(const std::exception &e)
{
    if (const auto *http = dynamic_cast<const vx::HttpError *>(&e))
        return QString::number(http->status());
    return QString::fromUtf8(e.what());
}

// Reads the figure from the first row of a COUNT query; no row, or a value that is no number,
// gives 0.
int downloadCount(const QList<QVariantMap> &rows, const char *key)
{
    return rows.isEmpty() ? 0 : rows.first().value(QLatin1String(key)).toInt();
}

} // namespace

// Token and timestamp come from the same generateToken result, so the two headers of a request
// belong together.
QCoro::Task<vx::http::Headers> clientTokenHeaders()
{
    const HttpClientAuthentication::TokenResult token
        = co_await HttpClientAuthentication::generateToken();
    co_return vx::http::Headers {
        { "Content-Type", "application/json" },
        { "Accept", "*/*" },
        { "Authorization", "Bearer " + token.token.toUtf8() },
        { "X-Timestamp", token.timestamp.toUtf8() },
    };
}

QString noPayrollDataText()
{
    return QStringLiteral("Chưa có dữ liệu");
}

vx::data::TableRows convertPayrollRows(const QByteArray &body)
{
    vx::data::ListOptions options;
    options.wholeDecimalKeys = downloadIntColumns();
    // The month sheets carry no key: a list none of whose elements holds a
    // field of a sheet (an error notice in a list, [{}]) keeps the table.
    return vx::data::tableRowsFromReply<vx::data::ChamCongCNThangModel>(
        body, kDownloadTable, {}, {}, options);
}

QCoro::Task<> storePayrollRows(vx::data::TableRows rows)
{
    std::vector<vx::data::TableRows> tables;
    // Moved in one by one because a braced list would copy the rows.
    tables.push_back(std::move(rows));
    co_await vx::data::replaceTables(std::move(tables));
}

QCoro::Task<int> downloadPayrollRows()
{
    // Taken before the request and held until the rows are stored. The generation run locks the
    // same name, so it cannot change rows between this fetch and the replace that would then
    // overwrite them.
    const vx::data::TableLock lock
        = co_await vx::data::lockTable(QStringLiteral("chamcongcnthang"));
    const QUrl url = vx::backendUrl("/chamcongcnthangfull");
    vx::http::Headers headers { { "Content-Type", "application/json" } };
    vx::http::Response res = co_await AuthenticatedHttpClient::get(url, headers);
    // Thrown before anything is converted or written, so a status other than 200 leaves the table
    // as it is.
    if (res.status != 200)
        throw vx::HttpError(res.status, res.body,
            QStringLiteral("GET /chamcongcnthangfull answered %1").arg(res.status));
    // The response lives until this coroutine ends; moving the body out keeps it from holding the
    // bytes during the write.
    QByteArray body = std::move(res.body);
    const int n = co_await storePayrollReply(std::move(body));
    co_return n;
}

QCoro::Task<int> storePayrollReply(QByteArray body)
{
    vx::data::TableRows rows = convertPayrollRows(body);
    body = QByteArray();
    // Counted before the move below, since a moved-from object can't be relied on for its count.
    const int n = int(rows.rowCount());
    co_await storePayrollRows(std::move(rows));
    co_return n;
}

QCoro::Task<PayrollSyncStats> readPayrollSyncStats(QString month, QString project)
{
    auto &db = vx::data::DBHelper::instance();
    co_await db.database();
    PayrollSyncStats stats;
    // No month chosen: the month pattern matches nothing (a bare "%" would match all).
    const bool hasMonth = !month.isEmpty();
    // "2024-05" becomes "2024-05%", which matches a GiaiDoan of "2024-05" as well as one with a
    // day after it.
    const QString pattern = month + QLatin1Char('%');
    if (hasMonth) {
        const QString sql = QStringLiteral(
            "SELECT COUNT(*) as count FROM ChamCongCNThang WHERE GiaiDoan LIKE ?");
        QVariantList args { pattern };
        const QList<QVariantMap> rows = co_await db.rawQuery(sql, args);
        stats.monthRecords = downloadCount(rows, "count");
        const QString sql2 = QStringLiteral(
            "SELECT COUNT(DISTINCT BoPhan) as count FROM ChamCongCNThang WHERE GiaiDoan LIKE ?");
        QVariantList args2 { pattern };
        const QList<QVariantMap> rows2 = co_await db.rawQuery(sql2, args2);
        stats.uniqueProjects = downloadCount(rows2, "count");
    }
    // Not limited to the month, so the date also appears when no month is chosen. On an empty
    // table MAX still gives one row, holding NULL, and the "no data" text set below stays.
    const QString sql3 = QStringLiteral("SELECT MAX(NgayCapNhat) as latestDate FROM ChamCongCNThang");
    const QList<QVariantMap> rows3 = co_await db.rawQuery(sql3);
    const QVariant latest = rows3.isEmpty() ? QVariant() : rows3.first().value("latestDate");
    stats.lastUpdate = noPayrollDataText();
    if (!vx::data::value::isNull(latest)) {
        const auto at = vx::data::value::parseIso(vx::data::value::textForm(latest));
        // A stored date that can't be read fails the whole call, so the caller gets no partly
        // filled figures.
        if (!at)
            throw vx::FormatError(
                QStringLiteral("NgayCapNhat is not a date: ") + vx::data::value::textForm(latest));
        stats.lastUpdate = at->at.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    }
    if (hasMonth) {
        // BoPhan has to match exactly here, and a worker with several rows in the month counts
        // once.
        const QString sql4 = QStringLiteral("SELECT COUNT(DISTINCT MaNV) as count FROM "
                                            "ChamCongCNThang WHERE BoPhan = ? AND GiaiDoan LIKE ?");
        QVariantList args4 { project, pattern };
        const QList<QVariantMap> rows4 = co_await db.rawQuery(sql4, args4);
        stats.projectStaffCount = downloadCount(rows4, "count");
    }
    co_return stats;
}

QCoro::Task<bool> syncPayrollRows(QWidget *context, bool silent, std::function<void(bool)> busy,
    std::function<QCoro::Task<>()> afterReplace)
{
    // The widget can be destroyed while this coroutine is suspended; the QPointer then turns null.
    // The tests on context and screen together tell "no screen was given", where the work goes on,
    // from "the screen has closed", where questions, hook and messages stop.
    QPointer<QWidget> screen(context);
    if (!silent) {
        const bool yes = co_await vx::ui::askQuestion(context, QStringLiteral("payrollSyncConfirm"),
            QStringLiteral("Đồng bộ dữ liệu"),
            QStringLiteral("Quá trình này sẽ đồng bộ toàn bộ dữ liệu tổng hợp chấm công từ máy chủ. "
                           "Tiếp tục?"),
            QStringLiteral("Hủy"), QStringLiteral("Tiếp tục"));
        if (!yes || (context && !screen))
            co_return false;
        if (busy)
            busy(true);
    }
    bool replaced = false;
    QString failure;
    try {
        const int n = co_await downloadPayrollRows();
        // Set only once the rows are committed, so it decides the hook, the message and the return
        // value alike.
        replaced = true;
        qCInfo(lcPayrollDownload).noquote() << "Stored" << n << "payroll rows";
    } catch (const std::exception &e) {
        failure = downloadErrorText(e);
        qCWarning(lcPayrollDownload).noquote() << QString(QStringLiteral("Error syncing data: ")
            + QString::fromUtf8(e.what()));
    }
    if (replaced && afterReplace && (!context || screen)) {
        // Has its own handler so that a failing hook does not turn a finished replace into a
        // failed sync: replaced stays true and the success message still follows.
        try {
            co_await afterReplace();
        } catch (const std::exception &e) {
            qCWarning(lcPayrollDownload).noquote()
                << QString(QStringLiteral("Error after syncing data: ") + QString::fromUtf8(e.what()));
        }
    }
    if (!silent && (!context || screen)) {
        if (replaced)
            vx::ui::showScreenSnack(
                screen, QStringLiteral("Đồng bộ dữ liệu thành công"), vx::ui::SnackTone::Success);
        else
            vx::ui::showScreenSnack(screen, QStringLiteral("Lỗi khi đồng bộ dữ liệu: ") + failure,
                vx::ui::SnackTone::Failure);
        if (busy)
            busy(false);
    }
    co_return replaced;
}

} // namespace vx::payroll
