#include "projects/manager/manager_detail.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include "core/errors.h"
#include "core/http.h"
#include "data/db_helper.h"
#include "session/http_client.h"

namespace vx::manager {
namespace {

// NULL columns leave the row: "missing" in the screens means absent.
QList<QVariantMap> detailWithoutNulls(QList<QVariantMap> rows)
{
    for (QVariantMap &row : rows)
        for (auto it = row.begin(); it != row.end();)
            it = it.value().isNull() ? row.erase(it) : std::next(it);
    return rows;
}

QString detailElementText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    return value.toVariant().toString();
}

} // namespace

QCoro::Task<QList<QVariantMap>> loadDetailStaff(std::optional<QString> department)
{
    QString sql = QStringLiteral("SELECT s.*, p.BoPhan AS ProjectName FROM stafflist s"
                                 " LEFT JOIN projectlist p ON p.MaBP = s.BoPhan");
    QVariantList args;
    if (department) {
        sql += QStringLiteral(" WHERE s.BoPhan = ?");
        args << *department;
    }
    sql += QStringLiteral(" ORDER BY s.rowid");
    co_return detailWithoutNulls(co_await data::DBHelper::instance().rawQuery(sql, args));
}

QCoro::Task<QList<QVariantMap>> loadDetailProfiles()
{
    const QString sql = QStringLiteral("SELECT * FROM staffbio ORDER BY rowid");
    co_return detailWithoutNulls(co_await data::DBHelper::instance().rawQuery(sql));
}

QCoro::Task<QList<QVariantMap>> loadDetailReports(
    std::optional<QString> day, std::optional<QString> department)
{
    if (!day)
        co_return {};
    QString sql = QStringLiteral(
        "SELECT t.*, b.Ho_ten AS StaffName, b.MaNV AS StaffCode, p.BoPhan AS ProjectName"
        " FROM taskhistory t"
        " LEFT JOIN staffbio b ON b.UID = t.NguoiDung"
        " LEFT JOIN projectlist p ON p.MaBP = t.BoPhan"
        " WHERE date(t.Ngay) = ?");
    QVariantList args { *day };
    if (department) {
        sql += QStringLiteral(" AND t.BoPhan = ?");
        args << *department;
    }
    sql += QStringLiteral(" ORDER BY t.Ngay DESC, t.Gio DESC");
    co_return detailWithoutNulls(co_await data::DBHelper::instance().rawQuery(sql, args));
}

QCoro::Task<std::optional<QVariantMap>> loadLatestPosition(QString maNV, QString boPhan)
{
    const QString sql = QStringLiteral("SELECT * FROM vthistory WHERE NhanVien = ? AND BoPhan = ?"
                                       " ORDER BY Ngay DESC, Gio DESC LIMIT 1");
    const QVariantList args { maNV, boPhan };
    const QList<QVariantMap> rows
        = detailWithoutNulls(co_await data::DBHelper::instance().rawQuery(sql, args));
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return rows.first();
}

QCoro::Task<QList<QVariantMap>> loadDetailInteractions(
    std::optional<QString> day, std::optional<QString> department)
{
    if (!day)
        co_return {};
    QString sql = QStringLiteral("SELECT * FROM interaction WHERE date(Ngay) = ?");
    QVariantList args { *day };
    if (department) {
        sql += QStringLiteral(" AND BoPhan = ?");
        args << *department;
    }
    sql += QStringLiteral(" ORDER BY Ngay DESC, Gio DESC");
    co_return detailWithoutNulls(co_await data::DBHelper::instance().rawQuery(sql, args));
}

QCoro::Task<std::optional<QStringList>> fetchSupervisors(QString baseUrl, QString department)
{
    const QByteArray path = QByteArray(SupervisorsPath) + http::encodeComponent(department);
    const http::Response response
        = co_await AuthenticatedHttpClient::get(http::join(baseUrl, path));
    if (response.status != 200)
        co_return std::nullopt;
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(response.body, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        throw FormatError(QStringLiteral("Danh sách giám sát không phải một mảng JSON"));
    QStringList names;
    for (const QJsonValue &value : document.array())
        names << detailElementText(value);
    co_return names;
}

nlohmann::ordered_json interactionJson(const NewInteraction &interaction)
{
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["Ngay"] = interaction.ngay.toStdString();
    object["Gio"] = interaction.gio.toStdString();
    object["NguoiDung"] = interaction.nguoiDung.toStdString();
    object["BoPhan"] = interaction.boPhan.toStdString();
    object["NoiDung"] = interaction.noiDung.toStdString();
    object["ChuDe"] = interaction.chuDe.toStdString();
    object["GiamSat"] = interaction.giamSat.toStdString();
    object["PhanLoai"] = "ready";
    return object;
}

QCoro::Task<> postInteraction(QString baseUrl, NewInteraction interaction)
{
    // The backend reads the body as a JSON string holding the object's text.
    const QString text = QString::fromStdString(interactionJson(interaction).dump());
    const http::Headers headers { { "Content-Type", "application/json" } };
    const http::Response response = co_await AuthenticatedHttpClient::post(
        http::join(baseUrl, NewInteractionPath), JsonBody::stringLiteral(text), headers);
    if (response.status != 200)
        throw HttpError(response.status, response.body,
            QStringLiteral("Exception: Failed to add interaction: ") + response.text());
}

} // namespace vx::manager
