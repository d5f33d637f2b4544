#include "projects/manager/manager_detail.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <vector>

#include "core/errors.h"
#include "core/http.h"
#include "data/db_helper.h"
#include "data/sqlite.h"
#include "data/stored_records.h"
#include "session/http_client.h"

namespace vx::manager {
namespace {

// A statement's rows with their NULL columns left out: "missing" in the
// screens means absent. Read straight from the statement, as a row map
// would hold them (a later column of the same name wins, so a NULL one
// drops an earlier value), without making the NULL entries only to erase
// them: a profile has some fifty columns, most of them empty.
QCoro::Task<QList<QVariantMap>> detailRows(QString sql, QVariantList args)
{
    sqlite::Database *db = co_await data::DBHelper::instance().database();
    sqlite::Statement st(db->handle(), sql);
    st.bindAll(args);
    QList<QVariantMap> rows = sqlite::allRows(st, true);
    co_return rows;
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

// SQLite's order of two stored values (NULL, then numbers by value, then
// text, then blobs, each by its bytes), as ORDER BY compares them.
int storedValueOrder(const QVariant &a, const QVariant &b)
{
    const auto kind = [](const QVariant &v) {
        switch (v.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Double: return 1;
        case QMetaType::QString: return 2;
        case QMetaType::QByteArray: return 3;
        default: return 0;
        }
    };
    const int ka = kind(a), kb = kind(b);
    if (ka != kb)
        return ka < kb ? -1 : 1;
    if (ka == 0)
        return 0;
    if (ka == 1) {
        const bool ia = a.typeId() == QMetaType::LongLong, ib = b.typeId() == QMetaType::LongLong;
        if (ia && ib) {
            const qint64 x = a.toLongLong(), y = b.toLongLong();
            return x < y ? -1 : x > y ? 1 : 0;
        }
        if (!ia && !ib) {
            const double x = a.toDouble(), y = b.toDouble();
            return x < y ? -1 : x > y ? 1 : 0;
        }
        // A whole number against a decimal, exactly (a double does not hold
        // every 64-bit number).
        const qint64 i = ia ? a.toLongLong() : b.toLongLong();
        const double r = ia ? b.toDouble() : a.toDouble();
        int c = 0;
        if (r < -9223372036854775808.0)
            c = 1;
        else if (r >= 9223372036854775808.0)
            c = -1;
        else {
            const qint64 y = qint64(r);
            if (i < y)
                c = -1;
            else if (i > y)
                c = 1;
            else {
                const double s = double(i);
                c = s < r ? -1 : s > r ? 1 : 0;
            }
        }
        return ia ? c : -c;
    }
    const QByteArray x = ka == 2 ? a.toString().toUtf8() : a.toByteArray();
    const QByteArray y = ka == 2 ? b.toString().toUtf8() : b.toByteArray();
    const int c = x.compare(y);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// `row` comes later than `than` in "ORDER BY Ngay DESC, Gio DESC".
bool newerPosition(const QVariantMap &row, const QVariantMap &than)
{
    const int day = storedValueOrder(row.value(QStringLiteral("Ngay")), than.value(QStringLiteral("Ngay")));
    if (day != 0)
        return day > 0;
    return storedValueOrder(row.value(QStringLiteral("Gio")), than.value(QStringLiteral("Gio"))) > 0;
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
    co_return co_await detailRows(sql, args);
}

QCoro::Task<QList<QVariantMap>> loadDetailProfiles()
{
    const QString sql = QStringLiteral("SELECT * FROM staffbio ORDER BY rowid");
    const QVariantList none;
    co_return co_await detailRows(sql, none);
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
    co_return co_await detailRows(sql, args);
}

QCoro::Task<std::optional<QVariantMap>> loadLatestPosition(QString maNV, QString boPhan)
{
    const QString sql = QStringLiteral("SELECT * FROM vthistory WHERE NhanVien = ? AND BoPhan = ?"
                                       " ORDER BY Ngay DESC, Gio DESC LIMIT 1");
    const QVariantList args { maNV, boPhan };
    const QList<QVariantMap> rows = co_await detailRows(sql, args);
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return rows.first();
}

QCoro::Task<LatestPositions> loadLatestPositions(std::optional<QString> department)
{
    // Only the newest row of each worker and project leaves SQLite (a
    // history holds a row per worker and day): SQLite's own ordering, of two
    // rows at the same moment the first stored, as the sort with LIMIT 1 of
    // the one-worker read keeps it. Codes and projects match as text only
    // ("NhanVien = ?" with a text never matches a NULL or a blob).
    QString filter = QStringLiteral("typeof(NhanVien) = 'text' AND typeof(BoPhan) = 'text'");
    QVariantList args;
    if (department) {
        filter += QStringLiteral(" AND BoPhan = ?");
        args << *department;
    }
    const QString sql = QStringLiteral(
        "SELECT * FROM vthistory WHERE rowid IN (SELECT r FROM (SELECT rowid AS r, row_number() OVER"
        " (PARTITION BY NhanVien, BoPhan ORDER BY Ngay DESC, Gio DESC, rowid) AS n FROM vthistory"
        " WHERE %1) WHERE n = 1) ORDER BY rowid").arg(filter);
    const QList<QVariantMap> rows = co_await detailRows(sql, args);
    // Keys alike as texts but not as stored bytes still meet here: in the
    // table's order, the newest wins and the first stored of equals.
    LatestPositions latest;
    for (const QVariantMap &row : rows) {
        const QPair<QString, QString> key { row.value(QStringLiteral("NhanVien")).toString(),
            row.value(QStringLiteral("BoPhan")).toString() };
        const auto found = latest.find(key);
        if (found == latest.end())
            latest.insert(key, row);
        else if (newerPosition(row, *found))
            *found = row;
    }
    co_return latest;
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
    co_return co_await detailRows(sql, args);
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

QCoro::Task<> postInteraction(const RunningWrite &, QString baseUrl, NewInteraction interaction)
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
