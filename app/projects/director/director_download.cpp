#include "projects/director/director_download.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLoggingCategory>

#include "core/backend_url.h"
#include "core/errors.h"
#include "core/http.h"
#include "data/db_helper.h"
#include "data/sqlite.h"

Q_LOGGING_CATEGORY(lcDirectorDownload, "vx.director.download")

namespace vx::director {
namespace {

// The text of a history value: numbers as their decimal text, missing or
// null as "".
QString directorLenientText(const QVariantMap &element, const QString &key)
{
    const auto found = element.constFind(key);
    if (found == element.cend() || data::value::isNull(*found))
        return QString();
    if (data::value::isText(*found))
        return found->toString();
    return data::value::textForm(*found);
}

} // namespace

QUrl directorUrl(const char *path, const QString &username)
{
    return vx::backendUrl(QByteArray(path) + http::encodeComponent(username));
}

QVariantList decodeDirectorArray(const QByteArray &body, const QString &what)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        throw FormatError(
            QStringLiteral("FormatException: %1 (%2)").arg(error.errorString(), what));
    if (!document.isArray())
        throw FormatError(QStringLiteral("%1 tải về không phải một mảng JSON").arg(what));
    return document.array().toVariantList();
}

data::TaskHistoryModel directorHistoryRecord(const QVariantMap &element, const QDate &downloadDay)
{
    static const QString ngayKey = QStringLiteral("Ngay");
    data::TaskHistoryModel row;
    const auto ngay = element.constFind(ngayKey);
    if (ngay == element.cend() || data::value::isNull(*ngay)) {
        row.ngay = data::DateTime::localMidnight(downloadDay);
    } else {
        if (!data::value::isText(*ngay))
            throw FormatError(
                QStringLiteral("Ngay is not a date: %1").arg(data::value::textForm(*ngay)));
        std::optional<data::DateTime> parsed = data::value::parseIso(ngay->toString());
        if (!parsed)
            throw FormatError(QStringLiteral("Invalid date format: %1").arg(ngay->toString()));
        if (parsed->isUtc())
            parsed->at = parsed->at.toLocalTime();
        row.ngay = *parsed;
    }
    row.uid = directorLenientText(element, QStringLiteral("UID"));
    row.taskId = directorLenientText(element, QStringLiteral("TaskID"));
    row.gio = directorLenientText(element, QStringLiteral("Gio"));
    row.nguoiDung = directorLenientText(element, QStringLiteral("NguoiDung"));
    row.ketQua = directorLenientText(element, QStringLiteral("KetQua"));
    row.chiTiet = directorLenientText(element, QStringLiteral("ChiTiet"));
    row.chiTiet2 = directorLenientText(element, QStringLiteral("ChiTiet2"));
    row.viTri = directorLenientText(element, QStringLiteral("ViTri"));
    row.boPhan = directorLenientText(element, QStringLiteral("BoPhan"));
    row.phanLoai = directorLenientText(element, QStringLiteral("PhanLoai"));
    row.hinhAnh = directorLenientText(element, QStringLiteral("HinhAnh"));
    row.giaiPhap = directorLenientText(element, QStringLiteral("GiaiPhap"));
    return row;
}

data::ProjectListModel directorProjectRecord(const QVariant &element)
{
    if (element.metaType().id() != QMetaType::QVariantMap)
        throw FormatError(QStringLiteral("Phần tử không phải đối tượng JSON"));
    return data::ProjectListModel::fromBackend(element.toMap());
}

QCoro::Task<HistoryConversion> convertHistory(QVariantList elements, QDate downloadDay,
    std::function<void(const QString &)> status, std::function<QCoro::Task<>()> pause)
{
    HistoryConversion out;
    const int n = int(elements.size());
    out.elements = n;
    out.records.reserve(n);
    for (int i = 0; i < n; ++i) {
        if (i % ProcessStep == 0) {
            if (status)
                status(QStringLiteral("Processing record %1 of %2...").arg(i).arg(n));
            if (pause)
                co_await pause();
        }
        const QVariant &element = elements.at(i);
        if (element.metaType().id() != QMetaType::QVariantMap)
            continue;
        try {
            out.records.append(directorHistoryRecord(element.toMap(), downloadDay));
        } catch (const std::exception &) {
            qCWarning(lcDirectorDownload).noquote()
                << QStringLiteral("Error processing record #%1: %2")
                       .arg(i)
                       .arg(describeError(std::current_exception()));
        }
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
    data::InsertRunner inserts(*db);
    for (int first = 0; first < m; first += SaveRun) {
        const int last = qMin(first + SaveRun, m);
        if (status)
            status(QStringLiteral("Saving records %1-%2 of %3...").arg(first + 1).arg(last).arg(m));
        for (int i = first; i < last; ++i)
            inserts.run(table, records.at(i).toMap());
        if (pause)
            co_await pause();
    }
    tx.commit();
}

} // namespace vx::director
