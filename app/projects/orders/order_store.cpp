/*
 * Moves supply orders, their lines, the item catalogue and the norms between the local database
 * and the server, as coroutines. The local functions go through the shared DBHelper or a table
 * replacement, and the remote ones build a backend address and await the reply. Failure handling
 * differs: fetchDinhMuc logs and returns an empty map, fetchOrderMatHang throws, and postOrderJson
 * hands back the HTTP status for the caller to judge. A fetched catalogue is only returned;
 * storing it takes a separate call to replaceOrderMatHang.
 */
#include "projects/orders/order_store.h"

#include <QJsonDocument>
#include <QLoggingCategory>

#include "core/backend_url.h"
#include "core/errors.h"
#include "data/tables/list_fetch.h"
#include "data/tables/table_download.h"
#include "data/tables/table_rows.h"
#include "core/http.h"
#include "data/db_helper.h"
#include "session/http_client.h"
#include "projects/orders/order_lines.h"

Q_LOGGING_CATEGORY(lcOrderStore, "vx.orders")

QCoro::Task<QStringList> vx::orders::dinhMucDepartments()
{
    const auto rows = co_await vx::data::DBHelper::instance().query(QStringLiteral("orderdinhmuc"));
    QStringList out;
    for (const QVariantMap &row : rows) {
        const QVariant v = row.value(QStringLiteral("BoPhan"));
        // Null departments are skipped, but an empty text counts as a name. The result keeps the
        // order of first appearance.
        if (v.isNull() || !v.isValid())
            continue;
        const QString name = v.toString();
        if (!out.contains(name))
            out << name;
    }
    co_return out;
}

QCoro::Task<> vx::orders::deleteOrderWithLines(QString orderId)
{
    auto &db = vx::data::DBHelper::instance();
    // Both deletes are queued in one batch and submitted by a single commit, so the order and its
    // lines are removed together.
    vx::data::Batch batch = co_await db.startBatch();
    batch.rawExecute(QStringLiteral("DELETE FROM orderchitiet WHERE OrderID = ?"), QVariantList{orderId});
    batch.rawExecute(QStringLiteral("DELETE FROM orders WHERE OrderID = ?"), QVariantList{orderId});
    co_await db.commitBatch(std::move(batch));
}

QCoro::Task<qint64> vx::orders::localOrderTotal(QString orderId)
{
    const auto lines = co_await vx::data::DBHelper::instance().getOrderChiTietByOrderId(orderId);
    // Adds the amounts stored on the lines and does not recompute them from quantity and price.
    co_return totalOf(lines);
}

QCoro::Task<> vx::orders::replaceOrderMatHang(QList<OrderMatHangModel> items)
{
    // The column list comes from the same model type as the records, which keeps names and values
    // matched.
    vx::data::TableRows rows(
        QStringLiteral("ordermathang"), vx::data::columnNames<OrderMatHangModel>());
    for (const OrderMatHangModel &m : items)
        rows.addRecord(m);
    std::vector<vx::data::TableRows> tables;
    tables.push_back(std::move(rows));
    co_await vx::data::replaceTables(std::move(tables));
}

// Looks back month by month, up to six, for an order of the same department and user that has
// lines. The given order must have a date, because it is read without a test.
QCoro::Task<std::optional<OrderModel>> vx::orders::previousMonthSource(OrderModel order)
{
    auto &db = vx::data::DBHelper::instance();
    // Counting from the first of the month avoids day clamping. For an order of 15/03/2024 the
    // first range is 01/02/2024 to 29/02/2024 and the last one is September 2023.
    const QDate month(order.ngay->at.date().year(), order.ngay->at.date().month(), 1);
    for (int k = 1; k <= 6; ++k) {
        const QDate first = month.addMonths(-k);
        const QDate last = first.addDays(first.daysInMonth() - 1);
        const auto from = vx::data::DateTime::localMidnight(first);
        // The whole last day, microseconds included.
        const auto to = vx::data::DateTime::local(last, QTime(23, 59, 59, 999), 999);
        const auto found = co_await db.getOrdersByDateRangeAndDetails(from, to, order.boPhan, order.nguoiDung);
        if (found.isEmpty())
            continue;
        // Points into found, so it is valid only within this pass of the loop; returning it copies
        // the order.
        const OrderModel *newest = nullptr;
        for (const OrderModel &o : found) {
            if (!newest
                || (o.ngay && newest->ngay
                    && (o.ngay->at > newest->ngay->at
                        || (o.ngay->at == newest->ngay->at && o.ngay->microsecond > newest->ngay->microsecond))))
                newest = &o;
        }
        const auto lines = co_await db.getOrderChiTietByOrderId(newest->orderID);
        // Only the month's newest order is tried. If it has no lines, the search moves on to the
        // month before, even when an older order of this month has some.
        if (!lines.isEmpty())
            co_return *newest;
    }
    co_return std::nullopt;
}

QCoro::Task<QVariantMap> vx::orders::fetchDinhMuc(QString department)
{
    try {
        const QUrl url = vx::backendUrl("/dinhmuc/" + vx::http::encodeComponent(department));
        const auto response = co_await AuthenticatedHttpClient::get(url);
        if (response.status != 200) {
            qCWarning(lcOrderStore) << "norm lookup answered" << response.status;
            co_return QVariantMap();
        }
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(response.body, &error);
        // Text that fails to parse also gives a document that is not an object, so this one test
        // covers both cases.
        if (!doc.isObject()) {
            qCWarning(lcOrderStore) << "norm lookup: not a JSON object";
            co_return QVariantMap();
        }
        co_return doc.object().toVariantMap();
    } catch (...) {
        // Nothing is rethrown, so the caller cannot tell a failed lookup from an empty object.
        qCWarning(lcOrderStore) << "norm lookup failed:" << vx::describeError(std::current_exception());
    }
    co_return QVariantMap();
}

QCoro::Task<QList<OrderMatHangModel>> vx::orders::fetchOrderMatHang()
{
    vx::http::Headers headers;
    headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
    const QUrl url = vx::backendUrl(QByteArrayLiteral("/ordermathang"));
    vx::data::FetchRule fetch;
    fetch.anonymous = true;
    fetch.headers = headers;
    fetch.only200 = true;
    fetch.refusedText = [](const vx::http::Response &response) -> QString {
        return QStringLiteral("Máy chủ trả về mã %1").arg(response.status);
    };
    const QByteArray body = co_await vx::data::fetchList(url, fetch);
    QByteArray list;
    try {
        list = vx::data::listReply(body);
    } catch (const vx::FormatError &e) {
        // The error is thrown again with a text naming the list, while the original detail is kept
        // for diagnosis.
        throw vx::FormatError(QStringLiteral("Danh sách vật tư không phải một mảng JSON"), e.detail());
    }
    // Every object read before the caller replaces its table; a list of which
    // no element carries an ItemId keeps the table as it is.
    const vx::data::RecordPlan<OrderMatHangModel> plan;
    const auto usable
        = vx::data::UsableElement::of<OrderMatHangModel>(plan.keys, { QStringLiteral("ItemId") });
    QList<OrderMatHangModel> items;
    qsizetype usableCount = 0;
    const auto read = [&](qsizetype, const vx::data::json::ObjectView &object) {
        // Every object is added, including one without an ItemId; the count only decides whether
        // the list as a whole is accepted.
        items.append(plan.read(object));
        if (usable(object))
            ++usableCount;
    };
    const qsizetype elements = vx::data::json::readObjects(list, plan.keys, read);
    // Runs after the whole list has been read, so a refusal leaves this coroutine as an exception
    // and no items are returned.
    vx::data::requireUsableElement(elements, usableCount);
    co_return items;
}

// Sends one JSON body and returns the status whatever it is, so a 500 comes back as a number and
// not as an exception. The unused first parameter obliges callers to hold a RunningWrite.
QCoro::Task<int> vx::orders::postOrderJson(
    const vx::RunningWrite &, const char *path, nlohmann::ordered_json body)
{
    // dump throws on text that is not valid UTF-8; strings made with toStdString from a QString
    // are already UTF-8.
    const QByteArray bytes = QByteArray::fromStdString(body.dump());
    vx::http::Headers headers;
    headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
    const QUrl url = vx::backendUrl(QByteArray(path));
    const auto response = co_await vx::http::post(url, bytes, headers);
    co_return response.status;
}
