/*
 * Reads and writes uniform orders and their lines, in the DBHelper tables and on the backend, and
 * holds the grouping, colour and date rules for showing them. Reads query their table directly,
 * while updates and deletes first take a lock on it. The posting functions differ in how they
 * report a refusal: some throw HttpError, one hands back the status. deleteLine joins the two
 * sides, with the backend asked first and the table row removed after its answer.
 */
#include "projects/orders/uniform_store.h"

#include <QLoggingCategory>
#include <algorithm>

#include "core/backend_url.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/http.h"
#include "data/db_helper.h"
#include "data/table_lock.h"
#include "session/http_client.h"

Q_LOGGING_CATEGORY(lcUniformStore, "vx.orders.uniforms")

const QStringList &vx::uniforms::orderKinds()
{
    static const QStringList kinds { QStringLiteral("Thay thế"), QStringLiteral("Cấp mới") };
    return kinds;
}

// Orders without a month are left out here, unlike in groupFirstSeen. Within a month the orders
// keep their input order.
QList<vx::uniforms::UniformMonth> vx::uniforms::groupNewestMonthFirst(
    const QList<DongPhucModel> &orders)
{
    QList<UniformMonth> groups;
    for (const DongPhucModel &o : orders) {
        if (!o.thang)
            continue;
        const QString key = o.thang->at.date().toString(QStringLiteral("MM/yyyy"));
        auto it = std::find_if(
            groups.begin(), groups.end(), [&key](const UniformMonth &g) { return g.key == key; });
        if (it == groups.end())
            groups.append(UniformMonth { key, { o } });
        else
            it->orders.append(o);
    }
    // Keys are turned back into dates because "MM/yyyy" text compares by month first: as text
    // "12/2024" would rank above "01/2025", while as dates 01/2025 rightly comes first.
    std::stable_sort(
        groups.begin(), groups.end(), [](const UniformMonth &a, const UniformMonth &b) {
            const QDate da
                = QDate::fromString(QStringLiteral("01/") + a.key, QStringLiteral("dd/MM/yyyy"));
            const QDate db
                = QDate::fromString(QStringLiteral("01/") + b.key, QStringLiteral("dd/MM/yyyy"));
            return da > db;
        });
    return groups;
}

// Groups stand in the order their month first appears, so the input order decides it: months
// 2025-03, 2025-01, 2025-03 give 2025-03 with two orders, then 2025-01. Orders without a month
// share the NoMonthKey group.
QList<vx::uniforms::UniformMonth> vx::uniforms::groupFirstSeen(const QList<DongPhucModel> &orders)
{
    QList<UniformMonth> groups;
    for (const DongPhucModel &o : orders) {
        const QString key
            = o.thang ? o.thang->at.date().toString(QStringLiteral("yyyy-MM")) : NoMonthKey;
        auto it = std::find_if(
            groups.begin(), groups.end(), [&key](const UniformMonth &g) { return g.key == key; });
        if (it == groups.end())
            groups.append(UniformMonth { key, { o } });
        else
            it->orders.append(o);
    }
    return groups;
}

// The status is lowercased first, so "Duyệt" and "duyệt" get the same colours. An absent or
// unknown status falls through to white with no second colour.
vx::uniforms::UniformCardColors vx::uniforms::listCardColors(const std::optional<QString> &status)
{
    const QString s = status.value_or(QString()).toLower();
    if (s == QStringLiteral("nháp"))
        return { QColor(0xE0, 0xE0, 0xE0), std::nullopt };
    if (s == QStringLiteral("gửi"))
        return { QColor(0xE3, 0xF2, 0xFD), std::nullopt };
    if (s == QStringLiteral("duyệt"))
        return { QColor(0xE8, 0xF5, 0xE9), QColor(0x2E, 0x7D, 0x32) };
    if (s == QStringLiteral("từ chối"))
        return { QColor(0xFF, 0xEB, 0xEE), QColor(0xC6, 0x28, 0x28) };
    if (s == QStringLiteral("hoàn thành"))
        return { QColor(0xF3, 0xE5, 0xF5), QColor(0x6A, 0x1B, 0x9A) };
    return { QColor(Qt::white), std::nullopt };
}

// Compares the status as it stands, without the lowercasing of listCardColors, so a different
// letter case is no match. Whatever matches none of the three constants gets the final grey.
QColor vx::uniforms::adminStatusColor(const std::optional<QString> &status)
{
    const QString s = status.value_or(QString());
    if (s == StatusSent)
        return QColor(0x1E, 0x88, 0xE5);
    if (s == StatusApproved)
        return QColor(0x43, 0xA0, 0x47);
    if (s == StatusRejected)
        return QColor(0xE5, 0x39, 0x35);
    return QColor(0x9E, 0x9E, 0x9E);
}

// Runs from the first day of today's month to the last day of the third month after it. For 15
// November 2025 that is 1 November 2025 to 28 February 2026: four months on is 1 March, less one
// day, so month lengths and leap years come out right.
vx::uniforms::DateWindow vx::uniforms::receiveDateWindow(QDate today)
{
    const QDate first(today.year(), today.month(), 1);
    return { first, first.addMonths(4).addDays(-1) };
}

QCoro::Task<QList<DongPhucModel>> vx::uniforms::ordersOfDepartment(QString boPhan)
{
    const QVariantList args { boPhan };
    const auto rows = co_await vx::data::DBHelper::instance().query(
        QStringLiteral("dongphuc"), QStringLiteral("BoPhan = ?"), args);
    co_return vx::data::readRecords<DongPhucModel>(rows);
}

QCoro::Task<QList<ChiTietDPModel>> vx::uniforms::linesOfOrder(QString orderUID)
{
    auto &db = vx::data::DBHelper::instance();
    // This count covers the whole table and goes only into the log. The returned lines do not
    // depend on its value, but an exception here would end the read.
    const auto total = co_await db.rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM chitietdp"));
    qCInfo(lcUniformStore).noquote()
        << QStringLiteral("Total records in chitietdp table: %1")
               .arg(total.isEmpty() ? 0 : total.first().value(QStringLiteral("n")).toLongLong());
    const QVariantList args { orderUID };
    const auto rows
        = co_await db.query(QStringLiteral("chitietdp"), QStringLiteral("OrderUID = ?"), args);
    qCInfo(lcUniformStore).noquote()
        << QStringLiteral("Found %1 items for order %2").arg(rows.size()).arg(orderUID);
    // first() needs a non-empty list, so an order without lines skips this log entry.
    if (!rows.isEmpty())
        qCInfo(lcUniformStore).noquote() << "First item: "
                + QString::fromUtf8(
                    vx::data::ColumnMap::fromVariantMap(rows.first()).toJsonBytes());
    co_return vx::data::readRecords<ChiTietDPModel>(rows);
}

QCoro::Task<> vx::uniforms::updateOrderRow(DongPhucModel order)
{
    const QVariantList args { order.uid };
    // Held in a named local so that it lives until the update has finished; a temporary would be
    // destroyed before the write starts.
    const vx::data::TableLock lock = co_await vx::data::lockTable(QStringLiteral("dongphuc"));
    co_await vx::data::DBHelper::instance().update(
        QStringLiteral("dongphuc"), order.toMap(), QStringLiteral("UID = ?"), args);
}

// Removes the table row only and does not contact the backend; deleteLine calls it once the
// backend has answered.
QCoro::Task<> vx::uniforms::deleteLineRow(QString uid)
{
    const QVariantList args { uid };
    const vx::data::TableLock lock = co_await vx::data::lockTable(QStringLiteral("chitietdp"));
    co_await vx::data::DBHelper::instance().deleteRows(
        QStringLiteral("chitietdp"), QStringLiteral("UID = ?"), args);
}

QCoro::Task<std::optional<QVariantMap>> vx::uniforms::staffProfile(QString maNV)
{
    const QVariantList args { maNV };
    const auto rows = co_await vx::data::DBHelper::instance().query(
        QStringLiteral("staffbio"), QStringLiteral("MaNV = ?"), args);
    // No match is a normal result, reported as nullopt. If several rows share the MaNV, the first
    // one returned is used.
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return rows.first();
}

QString vx::uniforms::refusedText(int status)
{
    return QStringLiteral("Exception: Server returned %1").arg(status);
}

namespace {

// The RunningWrite is unnamed and unread: asking for it means a caller cannot post without having
// one at hand. The response comes back whatever its status, leaving the callers to judge it.
QCoro::Task<vx::http::Response> sendPlainJson(const vx::RunningWrite &, const char *path,
    nlohmann::ordered_json body, std::chrono::milliseconds timeout)
{
    const QByteArray bytes = QByteArray::fromStdString(body.dump());
    vx::http::Headers headers;
    headers.append({ QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json") });
    const QUrl url = vx::backendUrl(QByteArray(path));
    co_return co_await vx::http::post(url, bytes, headers, timeout);
}

} // namespace

QCoro::Task<> vx::uniforms::postPlainJson(
    const vx::RunningWrite &running, const char *path, nlohmann::ordered_json body)
{
    const auto response
        = co_await sendPlainJson(running, path, std::move(body), vx::http::DefaultTimeout);
    // Only 200 passes; even another success code such as 201 or 204 is thrown as a refusal.
    if (response.status != 200)
        throw vx::HttpError(response.status, response.body, refusedText(response.status));
}

QCoro::Task<> vx::uniforms::deleteLine(const vx::RunningWrite &running, QString uid)
{
    nlohmann::ordered_json body;
    body["UID"] = uid.toStdString();
    const auto response = co_await sendPlainJson(running, "/chitietdpxoa", std::move(body),
        vx::Delay::current().scaled(vx::http::DefaultTimeout));
    // A 404 counts as done, since the backend no longer has the line; the table row is then
    // removed too, so repeating a delete succeeds. Any other status but 200 throws before
    // deleteLineRow and leaves the row in place.
    if (response.status != 200 && response.status != 404)
        throw vx::HttpError(response.status, response.body,
            QStringLiteral("Máy chủ trả lời mã %1").arg(response.status));
    if (response.status == 404)
        qCInfo(lcUniformStore).noquote()
            << QStringLiteral("Line %1 was already deleted on the backend").arg(uid);
    co_await deleteLineRow(uid);
}

// Returns the status instead of throwing on a refusal as postPlainJson does, so the caller must
// check it.
QCoro::Task<int> vx::uniforms::postAuthenticatedText(
    const vx::RunningWrite &, const char *path, QString jsonText)
{
    vx::http::Headers headers;
    headers.append({ QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json") });
    const QUrl url = vx::backendUrl(QByteArray(path));
    const auto response = co_await AuthenticatedHttpClient::post(
        url, JsonBody::stringLiteral(jsonText), headers, vx::http::DefaultTimeout);
    // Logs at most the first 200 bytes of the answer. The cut counts bytes, not characters, so it
    // can split a multi-byte UTF-8 character at the end.
    qCInfo(lcUniformStore).noquote() << QStringLiteral("%1 answered %2: %3")
                                            .arg(QString::fromUtf8(path))
                                            .arg(response.status)
                                            .arg(QString::fromUtf8(response.body.left(200)));
    co_return response.status;
}
