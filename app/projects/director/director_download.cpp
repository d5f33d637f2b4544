#include "projects/director/director_download.h"

#include <QLoggingCategory>
#include <array>
#include <nlohmann/json.hpp>

#include "core/backend_url.h"
#include "core/errors.h"
#include "core/http.h"
#include "data/db_helper.h"
#include "data/json_list.h"
#include "data/sqlite.h"

Q_LOGGING_CATEGORY(lcDirectorDownload, "vx.director.download")

namespace vx::director {
namespace {

// The keys a history object is read by; their plan slots are their places here.
enum HistoryKey { KeyNgay, KeyUid, KeyTaskId, KeyGio, KeyNguoiDung, KeyKetQua, KeyChiTiet,
    KeyChiTiet2, KeyViTri, KeyBoPhan, KeyPhanLoai, KeyHinhAnh, KeyGiaiPhap, HistoryKeyCount };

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

// `value(key)` gives the object's value of a HistoryKey (invalid when missing).
template <class Value>
data::TaskHistoryModel historyRecord(const Value &value, const QDate &downloadDay)
{
    data::TaskHistoryModel row;
    const QVariant &ngay = value(KeyNgay);
    if (data::value::isNull(ngay)) {
        row.ngay = data::DateTime::localMidnight(downloadDay);
    } else {
        if (!data::value::isText(ngay))
            throw FormatError(
                QStringLiteral("Ngay is not a date: %1").arg(data::value::textForm(ngay)));
        std::optional<data::DateTime> parsed = data::value::parseIso(ngay.toString());
        if (!parsed)
            throw FormatError(QStringLiteral("Invalid date format: %1").arg(ngay.toString()));
        if (parsed->isUtc())
            parsed->at = parsed->at.toLocalTime();
        row.ngay = *parsed;
    }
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

HistoryReading::Item historyItem(int index, const std::function<data::TaskHistoryModel()> &make)
{
    HistoryReading::Item item { index, std::nullopt, QString() };
    try {
        item.record = make();
    } catch (const std::exception &) {
        item.error = describeError(std::current_exception());
    }
    return item;
}

// A reply that opens a list but breaks off, told as this module's decoding error.
template <class F> auto readingDirectorList(const QString &what, F &&read)
{
    try {
        return read();
    } catch (const FormatError &e) {
        throw FormatError(QStringLiteral("FormatException: %1 (%2)").arg(e.message(), what));
    }
}

} // namespace

QUrl directorUrl(const char *path, const QString &username)
{
    return vx::backendUrl(QByteArray(path) + http::encodeComponent(username));
}

void requireDirectorList(const QByteArray &body, const QString &what)
{
    if (data::json::opensList(body))
        return;
    if (!nlohmann::json::accept(body.constData(), body.constData() + body.size()))
        throw FormatError(
            QStringLiteral("FormatException: Dữ liệu không phải JSON hợp lệ (%1)").arg(what));
    throw FormatError(QStringLiteral("%1 tải về không phải một mảng JSON").arg(what));
}

data::TaskHistoryModel directorHistoryRecord(const QVariantMap &element, const QDate &downloadDay)
{
    const auto &keys = historyKeys();
    std::array<QVariant, HistoryKeyCount> values;
    for (int k = 0; k < HistoryKeyCount; ++k)
        values[size_t(k)] = element.value(keys[size_t(k)]);
    return historyRecord([&](int k) -> const QVariant & { return values[size_t(k)]; }, downloadDay);
}

HistoryReading readHistory(const QByteArray &body, const QDate &downloadDay, const QString &what)
{
    requireDirectorList(body, what);
    data::json::KeyPlan plan;
    for (const QString &key : historyKeys())
        plan.add(key);
    HistoryReading out;
    const auto skipped = [](qsizetype, const QVariant &) {};
    out.elements = int(readingDirectorList(what, [&] {
        return data::json::readObjects(
            body, plan,
            [&](qsizetype i, const data::json::ObjectView &object) {
                out.objects.append(historyItem(int(i), [&] {
                    return historyRecord(
                        [&](int k) -> const QVariant & { return object.value(k); }, downloadDay);
                }));
            },
            {}, skipped);
    }));
    return out;
}

data::ProjectListModel directorProjectRecord(const QVariant &element)
{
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
    const auto problem = [](const QString &text) {
        qCWarning(lcDirectorDownload).noquote()
            << "Error creating project model: " + describeError(std::current_exception());
        qCWarning(lcDirectorDownload).noquote() << "Problematic data: " + text;
    };
    data::json::readObjects(
            body, plan.keys,
            [&](qsizetype, const data::json::ObjectView &object) {
                try {
                    const data::ProjectListModel r = plan.read(object);
                    rows.add(r.boPhan);
                    rows.add(r.maBP);
                    rows.endRow();
                } catch (const std::exception &) {
                    problem(data::value::textForm(object.toMap()));
                    throw;
                }
            },
            {},
            [&](qsizetype, const QVariant &element) {
                try {
                    directorProjectRecord(element);
                } catch (const std::exception &) {
                    problem(data::value::textForm(element));
                    throw;
                }
            });
    return rows;
}

data::TableRows directorStaffRows(const QByteArray &body, const QString &what)
{
    requireDirectorList(body, what);
    return data::tableRowsFromJson<data::StaffListModel>(body, QStringLiteral("stafflist"));
}

QCoro::Task<HistoryConversion> convertHistory(QVariantList elements, QDate downloadDay,
    std::function<void(const QString &)> status, std::function<QCoro::Task<>()> pause)
{
    HistoryReading reading;
    reading.elements = int(elements.size());
    for (int i = 0; i < reading.elements; ++i) {
        const QVariant &element = elements.at(i);
        if (element.metaType().id() != QMetaType::QVariantMap)
            continue;
        reading.objects.append(
            historyItem(i, [&] { return directorHistoryRecord(element.toMap(), downloadDay); }));
    }
    HistoryConversion out = co_await convertHistory(std::move(reading), status, pause);
    co_return out;
}

QCoro::Task<HistoryConversion> convertHistory(HistoryReading reading,
    std::function<void(const QString &)> status, std::function<QCoro::Task<>()> pause)
{
    HistoryConversion out;
    const int n = reading.elements;
    out.elements = n;
    out.records.reserve(reading.objects.size());
    qsizetype next = 0;
    for (int i = 0; i < n; ++i) {
        if (i % ProcessStep == 0) {
            if (status)
                status(QStringLiteral("Processing record %1 of %2...").arg(i).arg(n));
            if (pause)
                co_await pause();
        }
        if (next >= reading.objects.size() || reading.objects.at(next).index != i)
            continue; // null or not an object
        HistoryReading::Item &item = reading.objects[next++];
        if (item.record)
            out.records.append(std::move(*item.record));
        else
            qCWarning(lcDirectorDownload).noquote()
                << QStringLiteral("Error processing record #%1: %2").arg(i).arg(item.error);
    }
    co_return out;
}

QCoro::Task<> replaceHistoryInRuns(QList<data::TaskHistoryModel> records,
    std::function<void(const QString &)> status, std::function<QCoro::Task<>()> pause)
{
    static const QString table = QStringLiteral("taskhistory");
    sqlite::Database *db = co_await data::DBHelper::instance().database();
    const int m = int(records.size());
    sqlite::Transaction tx(*db);
    db->exec(QStringLiteral("DELETE FROM taskhistory"));
    const QStringList columns = data::columnNames<data::TaskHistoryModel>();
    for (int first = 0; first < m; first += SaveRun) {
        const int last = qMin(first + SaveRun, m);
        if (status)
            status(QStringLiteral("Saving records %1-%2 of %3...").arg(first + 1).arg(last).arg(m));
        data::TableRows run(table, columns);
        run.clearNothing(); // cleared once above
        for (int i = first; i < last; ++i)
            run.addRecord(records.at(i));
        run.store(*db);
        if (pause)
            co_await pause();
    }
    tx.commit();
}

} // namespace vx::director
