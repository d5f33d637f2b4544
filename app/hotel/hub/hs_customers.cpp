#include "hotel/hub/hs_customers.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QCoroFuture>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <exception>
#include <utility>

#include "core/backend_url.h"
#include "core/errors.h"
#include "core/http.h"
#include "data/db_helper.h"
#include "data/tables/table_rows.h"
#include "hotel/hub/hs_pane_screens.h"
#include "platform/preferences.h"
#include "platform/registry.h"

Q_LOGGING_CATEGORY(lcHotelCustomers, "vx.hotel.customers")

namespace vx::hotel {

using data::KhachHangContactModel;
using data::KhachHangModel;

QString customerListUser()
{
    const auto stored = platform::Registry::get<platform::Preferences>().getString(QStringLiteral("current_user"));
    if (stored && !stored->isEmpty()) {
        QJsonParseError error {};
        const QJsonDocument doc = QJsonDocument::fromJson(stored->toUtf8(), &error);
        if (error.error == QJsonParseError::NoError && doc.isObject()) {
            const QJsonValue name = doc.object().value(QStringLiteral("username"));
            return name.isString() ? name.toString().toUpper() : QString();
        }
        return stored->toUpper();
    }
    return credentialsUser().toUpper();
}

namespace {

// The reply read into rows on a worker thread, so that the other list's
// download goes on meanwhile; a failure comes back here as itself.
template<class M>
QCoro::Task<data::TableRows> readCustomerRows(QByteArray body, QString table)
{
    using Read = std::pair<data::TableRows, std::exception_ptr>;
    QFuture<Read> reading = QtConcurrent::run([body = std::move(body), table = std::move(table)] {
        try {
            return Read {data::tableRowsFromJson<M>(body, table), nullptr};
        } catch (...) {
            return Read {data::TableRows(), std::current_exception()};
        }
    });
    Read read = co_await reading;
    if (read.second)
        std::rethrow_exception(read.second);
    co_return std::move(read.first);
}

template<class M>
QCoro::Task<> downloadCustomers(QString path, QString user, QString name, QString table)
{
    const QUrl url = backendUrl(path.toUtf8() + http::encodeComponent(user));
    qCInfo(lcHotelCustomers).noquote() << "Requesting " + url.path(QUrl::FullyEncoded);
    http::Headers headers {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}};
    const http::Response response = co_await http::get(url, headers);
    if (response.status != 200)
        throw HttpError(response.status, response.body,
            QStringLiteral("Failed to sync %1 data: %2").arg(name).arg(response.status));
    // Every element is read before the table is touched.
    data::TableRows rows = co_await readCustomerRows<M>(response.body, table);
    qCInfo(lcHotelCustomers).noquote() << QStringLiteral("Received %1 %2 records").arg(rows.rowCount()).arg(name);
    if (rows.rowCount() == 0)
        co_return;
    rows.insertPlain();
    std::vector<data::TableRows> tables;
    tables.push_back(std::move(rows));
    co_await data::replaceTables(std::move(tables));
}

QString textOf(const std::optional<QString> &v) { return v.value_or(QString()); }

bool customerContains(const std::optional<QString> &field, const QString &needle)
{
    return field && field->toLower().contains(needle);
}

const std::optional<QString> &customerField(const KhachHangModel &c, const QString &field)
{
    if (field == customers::KeyRegion)
        return c.vungMien;
    if (field == customers::KeyCategory)
        return c.phanLoai;
    if (field == QLatin1String("loaiHinh"))
        return c.loaiHinh;
    return c.tenDuAn;
}

} // namespace

QCoro::Task<> syncKhachHang(QString user)
{
    return downloadCustomers<KhachHangModel>(
        QStringLiteral("/hotelkhachhang/"), user, QStringLiteral("KhachHang"), QStringLiteral("KhachHang"));
}

QCoro::Task<> syncKhachHangContact(QString user)
{
    return downloadCustomers<KhachHangContactModel>(QStringLiteral("/hotelkhachhangcontact/"), user,
        QStringLiteral("KhachHangContact"), QStringLiteral("KhachHangContact"));
}

bool isMarked(const KhachHangModel &customer)
{
    return customer.danhDau && !customer.danhDau->isEmpty();
}

QList<KhachHangModel> shownCustomers(const QList<KhachHangModel> &all, const CustomerQuery &query)
{
    const QString needle = query.search.toLower();
    QList<KhachHangModel> out;
    for (const KhachHangModel &c : all) {
        if (query.filter != customers::All && c.phanLoai != query.filter && c.loaiHinh != query.filter
            && c.vungMien != query.filter)
            continue;
        if (!needle.isEmpty() && !customerContains(c.tenDuAn, needle) && !customerContains(c.tenKyThuat, needle)
            && !customerContains(c.tenRutGon, needle) && !customerContains(c.diaChi, needle)
            && !customerContains(c.soDienThoai, needle))
            continue;
        out << c;
    }
    const QString key = query.sortKey;
    const bool ascending = query.ascending;
    const QDateTime start1900(QDate(1900, 1, 1), QTime(0, 0));
    std::stable_sort(out.begin(), out.end(), [&](const KhachHangModel &a, const KhachHangModel &b) {
        if (key == customers::KeyUpdated) {
            const QDateTime da = a.ngayCapNhatCuoi && a.ngayCapNhatCuoi->isValid() ? a.ngayCapNhatCuoi->at : start1900;
            const QDateTime db = b.ngayCapNhatCuoi && b.ngayCapNhatCuoi->isValid() ? b.ngayCapNhatCuoi->at : start1900;
            return ascending ? da < db : db < da;
        }
        // Code unit by code unit, case-sensitive: no locale collation.
        const QString ta = textOf(customerField(a, key));
        const QString tb = textOf(customerField(b, key));
        return ascending ? ta < tb : tb < ta;
    });
    QList<KhachHangModel> ordered;
    ordered.reserve(out.size());
    for (const KhachHangModel &c : out)
        if (isMarked(c))
            ordered << c;
    for (const KhachHangModel &c : out)
        if (!isMarked(c))
            ordered << c;
    return ordered;
}

QStringList filterChips(const QList<KhachHangModel> &all)
{
    QStringList chips {customers::All};
    for (const auto field : {&KhachHangModel::phanLoai, &KhachHangModel::vungMien}) {
        QSet<QString> seen;
        for (const KhachHangModel &c : all) {
            const std::optional<QString> &v = c.*field;
            if (v && !v->isEmpty() && !seen.contains(*v)) {
                seen.insert(*v);
                chips << *v;
            }
        }
    }
    return chips;
}

QStringList uniqueValues(const QList<KhachHangModel> &all, const QString &field)
{
    QSet<QString> seen;
    QStringList out;
    for (const KhachHangModel &c : all) {
        const std::optional<QString> &v = customerField(c, field);
        if (v && !v->isEmpty() && !seen.contains(*v)) {
            seen.insert(*v);
            out << *v;
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

int customerColumns(int width)
{
    if (width < 600)
        return 1;
    if (width < 900)
        return 2;
    if (width < 1200)
        return 3;
    if (width < 1500)
        return 4;
    return 5;
}

bool canAddCustomers(const QString &user, const QList<KhachHangModel> &all)
{
    if (user.isEmpty())
        return false;
    const QString me = user.toUpper();
    for (const KhachHangModel &c : all)
        if (c.nguoiDung && !c.nguoiDung->isEmpty() && c.nguoiDung->toUpper() == me)
            return true;
    return false;
}

bool canEditCustomer(const QString &user, const KhachHangModel &customer)
{
    const bool can = !user.isEmpty() && customer.nguoiDung && !customer.nguoiDung->isEmpty()
        && user.toUpper() == customer.nguoiDung->toUpper();
    qCInfo(lcHotelCustomers).noquote() << "Can edit customer: " + user + " vs " + textOf(customer.nguoiDung) + " -> "
            + (can ? QStringLiteral("yes") : QStringLiteral("no"));
    return can;
}

CustomerAvatar customerAvatar(const std::optional<QString> &region)
{
    if (!region || region->isEmpty())
        return {QStringLiteral("?"), QColor(0x9E, 0x9E, 0x9E)};
    const QString lower = region->toLower();
    QColor colour(0x4C, 0xAF, 0x50);
    if (lower == QStringLiteral("bắc"))
        colour = QColor(0x21, 0x96, 0xF3);
    else if (lower == QStringLiteral("trung"))
        colour = QColor(0xF4, 0x43, 0x36);
    return {region->left(1).toUpper(), colour};
}

QString customerSubtitle(const KhachHangModel &customer)
{
    QStringList parts;
    for (const auto *v : {&customer.nguoiDung, &customer.phanLoai, &customer.loaiCongTrinh})
        if (*v && !(*v)->isEmpty())
            parts << **v;
    return parts.join(QStringLiteral(" • "));
}

} // namespace vx::hotel
