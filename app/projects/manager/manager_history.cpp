#include "projects/manager/manager_history.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLoggingCategory>

#include "core/clock.h"
#include "core/errors.h"
#include "core/http_deadline.h"
#include "data/db_helper.h"
#include "data/tables/downloaded_list.h"
#include "http_client.h"
#include "projects/manager/manager_sync.h"

Q_LOGGING_CATEGORY(lcManagerHistory, "vx.manager.history")

namespace vx::manager {
namespace {

using data::DBHelper;

QString historyCompact(const QVariant &value)
{
    const QJsonValue json = QJsonValue::fromVariant(value);
    if (json.isObject())
        return QString::fromUtf8(QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact));
    if (json.isArray())
        return QString::fromUtf8(QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact));
    return value.toString();
}

bool historyIsDay(const QString &text)
{
    if (text.size() != 10 || text.at(4) != u'-' || text.at(7) != u'-')
        return false;
    for (int i : { 0, 1, 2, 3, 5, 6, 8, 9 })
        if (text.at(i) < u'0' || text.at(i) > u'9')
            return false;
    return true;
}

// A text of the element: a missing or null value gives "", anything but a
// text throws.
QString historyFilledText(const QVariantMap &element, const QString &key)
{
    const auto found = element.constFind(key);
    if (found == element.cend() || found->isNull())
        return QString();
    if (found->metaType().id() != QMetaType::QString)
        throw FormatError(QStringLiteral("Trường %1 không phải văn bản").arg(key));
    return found->toString();
}

std::optional<QString> historyOptionalText(const QVariantMap &element, const QString &key)
{
    const auto found = element.constFind(key);
    if (found == element.cend() || found->isNull())
        return std::nullopt;
    if (found->metaType().id() != QMetaType::QString)
        throw FormatError(QStringLiteral("Trường %1 không phải văn bản").arg(key));
    return found->toString();
}

QCoro::Task<http::Response> historyGet(const HistoryOptions &options, const char *path)
{
    const QUrl url = backendAddress(options.baseUrl, path, options.username);
    co_return co_await AuthenticatedHttpClient::get(url);
}

void historyStatus(const HistoryOptions &options, const QString &text)
{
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
    if (response.status != 200)
        throw HttpError(response.status, response.body,
            QStringLiteral("Exception: Failed to load task history: %1").arg(response.status));
    qCDebug(lcManagerHistory).noquote() << "Task history response: " + response.text();
    const QVariantList elements
        = decodeHistoryArray(response.body, QStringLiteral("Lịch sử báo cáo"));
    const QList<data::TaskHistoryModel> rows = taskHistoryRows(elements, Clock::current().now());
    const QString table = QStringLiteral("taskhistory");
    co_await DBHelper::instance().replaceTable(table, DBHelper::rowsOf(rows));
    if (rows.isEmpty())
        qCInfo(lcManagerHistory) << "No valid task history records to insert";
    else
        qCInfo(lcManagerHistory).noquote()
            << QStringLiteral("Successfully inserted %1 task history records").arg(rows.size());
}

// Steps 2 and 5: a refused request skips the step silently.
template <class M>
QCoro::Task<> historySimpleStep(const HistoryOptions &options, QString statusLine, const char *path,
    QString table, M (*read)(const QVariantMap &), const char *failureLine)
{
    std::exception_ptr failure;
    try {
        historyStatus(options, statusLine);
        const http::Response response = co_await historyGet(options, path);
        if (response.status != 200)
            co_return;
        const QVariantList elements = decodeHistoryArray(response.body, table);
        const QList<M> records = data::readDownloaded<M>(elements, read);
        co_await DBHelper::instance().replaceTable(table, DBHelper::rowsOf(records));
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
        const auto orderRows = data::readDownloaded<::DongPhucModel>(
            decodeHistoryArray(orders.body, QStringLiteral("dongphuc")));
        const QString ordersTable = QStringLiteral("dongphuc");
        co_await DBHelper::instance().replaceTable(ordersTable, DBHelper::rowsOf(orderRows));

        historyStatus(options, QStringLiteral("Đang lấy danh sách đồng phục..."));
        const http::Response lines = co_await historyGet(options, UniformLinesPath);
        if (lines.status != 200)
            co_return;
        const auto lineRows = data::readDownloaded<::ChiTietDPModel>(
            decodeHistoryArray(lines.body, QStringLiteral("chitietdp")));
        const QString linesTable = QStringLiteral("chitietdp");
        co_await DBHelper::instance().replaceTable(linesTable, DBHelper::rowsOf(lineRows));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        qCWarning(lcManagerHistory).noquote()
            << "Error fetching uniform data: " + describeError(failure);
}

QCoro::Task<> historyTimesheetSteps(const HistoryOptions &options)
{
    const QUrl url = backendAddress(options.baseUrl, TimesheetHistoryPath, options.username);
    qCInfo(lcManagerHistory).noquote()
        << "Current time: " + Clock::current().now().toString(Qt::ISODateWithMs);
    qCInfo(lcManagerHistory).noquote() << "Username: " + options.username;
    qCInfo(lcManagerHistory).noquote() << "Base URL: " + options.baseUrl;
    historyStatus(options, QStringLiteral("Đang lấy lịch sử chấm công..."));
    qCInfo(lcManagerHistory).noquote() << "Fetching attendance data from: " + url.toString();

    const http::Response response = co_await http::getWithDeadline(url, options.timesheetTimeout);
    const QString body = response.text();
    qCInfo(lcManagerHistory).noquote()
        << QStringLiteral("Attendance API response status: %1").arg(response.status);
    QStringList headers;
    for (const auto &[name, value] : response.headers)
        headers << QString::fromUtf8(name + ": " + value);
    qCInfo(lcManagerHistory).noquote() << "Response headers: " + headers.join(QStringLiteral(", "));
    qCInfo(lcManagerHistory).noquote()
        << QStringLiteral("Response body length: %1").arg(body.size());
    qCInfo(lcManagerHistory).noquote() << "Response body preview (first 500 chars): "
            + (body.size() > 500 ? body.left(500) + QStringLiteral("...") : body);

    if (response.status != 200) {
        qCWarning(lcManagerHistory) << "❌ Failed to fetch attendance data";
        qCWarning(lcManagerHistory).noquote()
            << QStringLiteral("Status code: %1").arg(response.status);
        qCWarning(lcManagerHistory).noquote()
            << "Status text: " + QString::fromLatin1(response.reason);
        qCWarning(lcManagerHistory).noquote() << "Response body: " + body;
        co_return;
    }
    qCInfo(lcManagerHistory) << "✓ Successfully received attendance data";
    // A blank or unreadable answer ends this step only; the table keeps its rows.
    if (body.trimmed().isEmpty()) {
        qCWarning(lcManagerHistory) << "⚠️ WARNING: Response body is empty";
        co_return;
    }
    QVariantList elements;
    try {
        elements = decodeHistoryArray(response.body, QStringLiteral("chamcongcn"));
    } catch (const std::exception &e) {
        qCWarning(lcManagerHistory).noquote()
            << "❌ JSON parsing failed: " + QString::fromUtf8(e.what());
        qCWarning(lcManagerHistory).noquote() << "Raw response: " + body;
        co_return;
    }
    qCInfo(lcManagerHistory) << "✓ JSON parsing successful";
    qCInfo(lcManagerHistory).noquote()
        << QStringLiteral("Parsed attendance records count: %1").arg(elements.size());
    if (elements.isEmpty()) {
        qCWarning(lcManagerHistory) << "⚠️ WARNING: No attendance records returned from API";
        co_return;
    }
    qCInfo(lcManagerHistory) << "Sample attendance records:";
    for (qsizetype i = 0; i < qMin<qsizetype>(3, elements.size()); ++i)
        qCInfo(lcManagerHistory).noquote()
            << QStringLiteral("Record %1: %2").arg(i).arg(historyCompact(elements.at(i)));

    qCInfo(lcManagerHistory) << "Converting attendance data to models...";
    const TimesheetRows converted = timesheetRows(elements);
    qCInfo(lcManagerHistory) << "Conversion summary:";
    qCInfo(lcManagerHistory).noquote()
        << QStringLiteral("- Successfully converted: %1 records").arg(converted.rows.size());
    qCInfo(lcManagerHistory).noquote()
        << QStringLiteral("- Failed to convert: %1 records").arg(converted.failed);
    qCInfo(lcManagerHistory).noquote()
        << QStringLiteral("- Total models to insert: %1").arg(converted.rows.size());
    if (converted.rows.isEmpty()) {
        // Nothing readable came: the stored sheets are worth more than none.
        qCWarning(lcManagerHistory) << "⚠️ WARNING: No valid attendance models to insert";
        co_return;
    }
    qCInfo(lcManagerHistory).noquote()
        << QStringLiteral("Inserting %1 attendance records...").arg(converted.rows.size());
    try {
        const QString table = QStringLiteral("chamcongcn");
        co_await DBHelper::instance().replaceTable(table, DBHelper::rowsOf(converted.rows));
    } catch (const std::exception &e) {
        qCWarning(lcManagerHistory).noquote()
            << "❌ Error inserting attendance records: " + QString::fromUtf8(e.what());
        qCWarning(lcManagerHistory).noquote() << QStringLiteral("Insert error type: ")
                + QLatin1String(errorKind(std::current_exception()));
        throw;
    }
    qCInfo(lcManagerHistory) << "✓ Attendance records inserted successfully";
    const QString countSql = QStringLiteral("SELECT COUNT(*) as count FROM chamcongcn");
    const auto counted = co_await DBHelper::instance().rawQuery(countSql);
    const qint64 found
        = counted.isEmpty() ? 0 : counted.first().value(QStringLiteral("count")).toLongLong();
    qCInfo(lcManagerHistory).noquote()
        << QStringLiteral("✓ Verification: %1 records found in database").arg(found);
    if (found != converted.rows.size())
        qCWarning(lcManagerHistory).noquote()
            << QStringLiteral("⚠️ WARNING: Expected %1 but found %2 in database")
                   .arg(converted.rows.size())
                   .arg(found);
    qCInfo(lcManagerHistory) << "✓ Attendance history sync completed successfully";
}

QCoro::Task<> historyTimesheets(const HistoryOptions &options)
{
    qCInfo(lcManagerHistory) << "=== STEP 6: ATTENDANCE HISTORY SYNC START ===";
    std::exception_ptr failure;
    try {
        co_await historyTimesheetSteps(options);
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
}

// Steps 7 and 8.
template <class M>
QCoro::Task<> historyOrderStep(const HistoryOptions &options, QString statusLine, const char *path,
    QString table, const char *convertLine, const char *dataLine, const char *refusedLine,
    const char *errorHeading)
{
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
        const QVariantList elements = decodeHistoryArray(response.body, table);
        QList<M> records;
        records.reserve(elements.size());
        for (const QVariant &element : elements) {
            try {
                if (element.metaType().id() != QMetaType::QVariantMap)
                    throw FormatError(QStringLiteral("Phần tử không phải đối tượng JSON"));
                records.append(M::fromMap(element.toMap()));
            } catch (const std::exception &e) {
                qCWarning(lcManagerHistory).noquote()
                    << QLatin1String(convertLine) + QString::fromUtf8(e.what());
                qCWarning(lcManagerHistory).noquote()
                    << QLatin1String(dataLine) + historyCompact(element);
                throw;
            }
        }
        co_await DBHelper::instance().replaceTable(table, DBHelper::rowsOf(records));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        logHistoryFailure(errorHeading, failure);
}

} // namespace

QVariantList decodeHistoryArray(const QByteArray &body, const QString &what)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        throw FormatError(QStringLiteral("%1 tải về không phải một mảng JSON").arg(what));
    return document.array().toVariantList();
}

QList<data::TaskHistoryModel> taskHistoryRows(const QVariantList &elements, const QDateTime &now)
{
    static const QString ngayKey = QStringLiteral("Ngay");
    QList<data::TaskHistoryModel> rows;
    rows.reserve(elements.size());
    for (const QVariant &item : elements) {
        try {
            if (item.metaType().id() != QMetaType::QVariantMap)
                throw FormatError(QStringLiteral("Phần tử không phải đối tượng JSON"));
            const QVariantMap element = item.toMap();
            const auto ngay = element.constFind(ngayKey);
            data::TaskHistoryModel row;
            if (ngay == element.cend()) {
                row.ngay = data::DateTime { now, 0 };
            } else {
                if (ngay->metaType().id() == QMetaType::QString) {
                    const QString text = ngay->toString();
                    if (!text.isEmpty() && !historyIsDay(text))
                        continue; // not a plain day: left out without a word
                }
                const QString text = historyFilledText(element, ngayKey);
                const auto parsed = data::value::parseIso(text);
                if (!parsed)
                    throw FormatError(QStringLiteral("Ngày không đọc được: \"%1\"").arg(text));
                row.ngay = *parsed;
            }
            row.uid = historyFilledText(element, QStringLiteral("UID"));
            row.taskId = historyFilledText(element, QStringLiteral("TaskID"));
            row.gio = historyFilledText(element, QStringLiteral("Gio"));
            row.nguoiDung = historyFilledText(element, QStringLiteral("NguoiDung"));
            row.ketQua = historyFilledText(element, QStringLiteral("KetQua"));
            row.chiTiet = historyFilledText(element, QStringLiteral("ChiTiet"));
            row.chiTiet2 = historyFilledText(element, QStringLiteral("ChiTiet2"));
            row.viTri = historyFilledText(element, QStringLiteral("ViTri"));
            row.boPhan = historyFilledText(element, QStringLiteral("BoPhan"));
            row.phanLoai = historyFilledText(element, QStringLiteral("PhanLoai"));
            row.hinhAnh = historyOptionalText(element, QStringLiteral("HinhAnh"));
            row.giaiPhap = historyOptionalText(element, QStringLiteral("GiaiPhap"));
            rows.append(std::move(row));
        } catch (const std::exception &e) {
            qCWarning(lcManagerHistory).noquote()
                << "Error processing task history item: " + QString::fromUtf8(e.what());
            qCWarning(lcManagerHistory).noquote() << "Problematic data: " + historyCompact(item);
        }
    }
    return rows;
}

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
            ++out.failed;
            qCWarning(lcManagerHistory).noquote()
                << QStringLiteral("❌ Error converting attendance record %1: %2")
                       .arg(i)
                       .arg(QString::fromUtf8(e.what()));
            qCWarning(lcManagerHistory).noquote()
                << "Problematic attendance data: " + historyCompact(item);
            if (out.failed > TimesheetErrorLimit) {
                qCWarning(lcManagerHistory) << "❌ Too many conversion errors, stopping...";
                out.stopped = true;
                break;
            }
        }
        if ((i + 1) % 100 == 0)
            qCInfo(lcManagerHistory).noquote()
                << QStringLiteral("Processed %1/%2 records...").arg(i + 1).arg(total);
    }
    return out;
}

QCoro::Task<> downloadHistory(HistoryOptions options)
{
    co_await historyTaskReports(options);

    const QString staffingLine = QStringLiteral("Đang lấy lịch sử vị trí...");
    const QString staffingTable = QStringLiteral("vthistory");
    co_await historySimpleStep<data::VTHistoryModel>(options, staffingLine, PositionHistoryPath,
        staffingTable, &data::VTHistoryModel::fromMap,
        "Error fetching position history, skipping: ");

    co_await historyUniforms(options);

    const QString interactionLine = QStringLiteral("Đang lấy lịch sử tương tác...");
    const QString interactionTable = QStringLiteral("interaction");
    co_await historySimpleStep<data::InteractionModel>(options, interactionLine,
        InteractionHistoryPath, interactionTable, &data::InteractionModel::fromBackend,
        "Error fetching interaction history, skipping: ");

    co_await historyTimesheets(options);

    const QString ordersLine = QStringLiteral("Đang lấy lịch sử đơn hàng...");
    const QString ordersTable = QStringLiteral("orders");
    co_await historyOrderStep<::OrderModel>(options, ordersLine, OrdersPath, ordersTable,
        "Error converting order record: ", "Problematic order data: ",
        "Failed to fetch order data: ", "ERROR in order sync:");

    const QString linesLine = QStringLiteral("Đang lấy chi tiết đơn hàng...");
    const QString linesTable = QStringLiteral("orderchitiet");
    co_await historyOrderStep<::OrderChiTietModel>(options, linesLine, OrderLinesPath, linesTable,
        "Error converting order detail record: ", "Problematic order detail data: ",
        "Failed to fetch order details: ", "ERROR in order details sync:");
}

} // namespace vx::manager
