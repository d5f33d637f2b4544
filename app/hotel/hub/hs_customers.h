#pragma once

// The customer list's rules without widgets: whose list it is, the two
// downloads, which customers a filter and a search show and in what order,
// and the rights to add and edit.

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include "data/models/customers_models.h"

namespace vx::hotel {

namespace customers {
inline const QString All = QStringLiteral("Tất cả");
inline const QString KeyName = QStringLiteral("tenDuAn");
inline const QString KeyRegion = QStringLiteral("vungMien");
inline const QString KeyCategory = QStringLiteral("phanLoai");
inline const QString KeyUpdated = QStringLiteral("ngayCapNhatCuoi");
} // namespace customers

// The user name the list compares owners with, upper-cased: the `username`
// of the stored current user (a JSON object), or the stored text itself when
// it is no object, else the signed-in user's name.
QString customerListUser();

// The two downloads, each with the user name as the session holds it (one
// path segment, encoded). A plain GET without token; a status other than 200
// throws "Failed to sync <Table> data: <status>"; a body that is no array of
// records throws before the table is touched; an empty array leaves the
// table as it was; otherwise the rows replace the table in one transaction.
QCoro::Task<> syncKhachHang(QString user);
QCoro::Task<> syncKhachHangContact(QString user);

struct CustomerQuery {
    QString filter = customers::All;
    QString search = {};
    QString sortKey = customers::KeyName;
    bool ascending = true;
};

// The shown customers, sorted, marked ones first.
QList<data::KhachHangModel> shownCustomers(const QList<data::KhachHangModel> &all, const CustomerQuery &query);
bool isMarked(const data::KhachHangModel &customer);
// "Tất cả", then the categories, then the regions, each in first-seen order.
QStringList filterChips(const QList<data::KhachHangModel> &all);
// The distinct non-empty values of `phanLoai`, `vungMien` or `loaiHinh`, by code unit.
QStringList uniqueValues(const QList<data::KhachHangModel> &all, const QString &field);
// 1 to 5 columns by the window's width.
int customerColumns(int width);

// A user may add customers once one of theirs is in the table.
bool canAddCustomers(const QString &user, const QList<data::KhachHangModel> &all);
bool canEditCustomer(const QString &user, const data::KhachHangModel &customer);

struct CustomerAvatar {
    QString letter;
    QColor colour;
};
CustomerAvatar customerAvatar(const std::optional<QString> &region);
QString customerSubtitle(const data::KhachHangModel &customer);

} // namespace vx::hotel
