#include "projects/payroll/payroll_download.h"

#include <QLoggingCategory>
#include <QPointer>
#include <cmath>
#include <limits>

#include "core/backend_url.h"
#include "core/errors.h"
#include "core/json_variant.h"
#include "data/db_helper.h"
#include "data/models/timesheet_models.h"
#include "http_client.h"
#include "ui/question_dialog.h"

Q_LOGGING_CATEGORY(lcPayrollDownload, "vx.payroll.download")

namespace vx::payroll {

namespace {

const QString kDownloadTable = QStringLiteral("ChamCongCNThang");

// The int columns: the backend sends what our own uploads wrote, so a whole
// pay figure may come as 1500000.0. The record's rule reads the text form
// and would drop it; only a true fraction must come out empty.
const QStringList &downloadIntColumns()
{
    static const QStringList keys { QStringLiteral("CongChuanToiDa"), QStringLiteral("TongLuong"),
        QStringLiteral("UngLan1"), QStringLiteral("UngLan2"), QStringLiteral("ThanhToan3"),
        QStringLiteral("TruyLinh"), QStringLiteral("TruyThu"), QStringLiteral("Khac"),
        QStringLiteral("MucLuongThang"), QStringLiteral("MucLuongNgoaiGio"),
        QStringLiteral("MucLuongNgoaiGio2") };
    return keys;
}

void downloadWholeReals(QVariantMap &object)
{
    for (const QString &key : downloadIntColumns()) {
        auto it = object.find(key);
        if (it == object.end() || it->typeId() != QMetaType::Double)
            continue;
        const double d = it->toDouble();
        // 2^63 is the first double past qint64.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2233720368547758e18)
            *it = QVariant::fromValue(qint64(d));
    }
}

QString downloadErrorText(const std::exception &e)
{
    if (const auto *http = dynamic_cast<const vx::HttpError *>(&e))
        return QString::number(http->status());
    return QString::fromUtf8(e.what());
}

int downloadCount(const QList<QVariantMap> &rows, const char *key)
{
    return rows.isEmpty() ? 0 : rows.first().value(QLatin1String(key)).toInt();
}

} // namespace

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

QList<vx::data::ColumnMap> convertPayrollRows(const QByteArray &body)
{
    const QVariant decoded = vx::json::decode(body);
    if (decoded.typeId() != QMetaType::QVariantList)
        throw vx::FormatError(QStringLiteral("The payroll rows are not a JSON array"));
    const QVariantList list = decoded.toList();
    QList<vx::data::ColumnMap> rows;
    rows.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].typeId() != QMetaType::QVariantMap)
            throw vx::FormatError(QStringLiteral("Payroll row %1 is not an object").arg(i));
        QVariantMap object = list[i].toMap();
        downloadWholeReals(object);
        rows.append(vx::data::ChamCongCNThangModel::fromMap(object).toMap());
    }
    return rows;
}

QCoro::Task<> storePayrollRows(QList<vx::data::ColumnMap> rows)
{
    auto &db = vx::data::DBHelper::instance();
    vx::data::Batch batch = co_await db.startBatch();
    batch.deleteRows(kDownloadTable);
    for (auto &row : rows)
        batch.insert(kDownloadTable, std::move(row), vx::data::Conflict::Replace);
    co_await db.commitBatch(std::move(batch));
}

QCoro::Task<int> downloadPayrollRows()
{
    const QUrl url = vx::backendUrl("/chamcongcnthangfull");
    vx::http::Headers headers { { "Content-Type", "application/json" } };
    const vx::http::Response res = co_await AuthenticatedHttpClient::get(url, headers);
    if (res.status != 200)
        throw vx::HttpError(res.status, res.body,
            QStringLiteral("GET /chamcongcnthangfull answered %1").arg(res.status));
    QList<vx::data::ColumnMap> rows = convertPayrollRows(res.body);
    const int n = int(rows.size());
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
    const QString sql3 = QStringLiteral("SELECT MAX(NgayCapNhat) as latestDate FROM ChamCongCNThang");
    const QList<QVariantMap> rows3 = co_await db.rawQuery(sql3);
    const QVariant latest = rows3.isEmpty() ? QVariant() : rows3.first().value("latestDate");
    stats.lastUpdate = noPayrollDataText();
    if (!vx::data::value::isNull(latest)) {
        const auto at = vx::data::value::parseIso(vx::data::value::textForm(latest));
        if (!at)
            throw vx::FormatError(
                QStringLiteral("NgayCapNhat is not a date: ") + vx::data::value::textForm(latest));
        stats.lastUpdate = at->at.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    }
    if (hasMonth) {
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
        replaced = true;
        qCInfo(lcPayrollDownload).noquote() << "Stored" << n << "payroll rows";
    } catch (const std::exception &e) {
        failure = downloadErrorText(e);
        qCWarning(lcPayrollDownload).noquote() << QString(QStringLiteral("Error syncing data: ")
            + QString::fromUtf8(e.what()));
    }
    if (replaced && afterReplace && (!context || screen)) {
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
