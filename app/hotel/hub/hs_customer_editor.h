#pragma once

// The customer editor's rules without widgets: the ordered customer body and
// what opening and "Lưu và tiếp tục" write into it, the new customer's id and
// category, the date-time text, the contract codes, and the customer request
// with the address it goes to.

#include <QAbstractListModel>
#include <QCoroTask>
#include <QSortFilterProxyModel>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <exception>
#include <optional>

#include "data/models/contracts_models.h"
#include "data/models/customers_models.h"

namespace vx::hotel {

// The setting listing the login names of the trading staff: their new
// customers are "Thương mại", everyone else's "Dịch vụ".
inline constexpr auto CommercialStaffSetting = "hotel_commercial_staff";

// The customer as its request sends it: keys in the order first written; a
// key written again keeps its place; a value is a text or none (null).
class CustomerBody {
public:
    void set(const QString &key, const std::optional<QString> &value);
    bool contains(const QString &key) const { return m_values.contains(key); }
    std::optional<QString> value(const QString &key) const { return m_values.value(key); }
    const QStringList &keys() const { return m_keys; }
    // One JSON object, keys in order, none as null.
    QByteArray toJson() const;

private:
    QStringList m_keys;
    QHash<QString, std::optional<QString>> m_values;
};

// "0" before a number below 10.
QString twoDigits(int n);
// Year (unpadded)-MM-dd HH:mm:ss of the date-time's own fields.
QString formatDateTimeForDb(const QDateTime &time);
// "cus_", the clock's milliseconds since the epoch, "_", a number 0..9999.
QString newCustomerUid();
// "Thương mại" for a user on the commercial staff list (exact), else "Dịch vụ".
QString categoryFor(const QString &user);
bool isServiceCustomer(const CustomerBody &body);

// The six opening keys: a new customer of `user`, or the given one.
CustomerBody newCustomerBody(const QString &user);
CustomerBody existingCustomerBody(const data::KhachHangModel &customer);

// The form's 19 texts, in the order they are written.
const QStringList &customerFormKeys();

// What the form holds when "Lưu và tiếp tục" is pressed.
struct CustomerForm {
    QHash<QString, QString> texts; // by customerFormKeys()
    std::optional<QString> danhDau, vungMien, loaiCongTrinh, trangThaiHopDong, loaiMuaHang, kenhTiepCan;
    std::optional<QString> contract; // the chosen contract code
    QStringList sharing;
};
CustomerForm formOf(const data::KhachHangModel &customer);
// `chiaSe` split at "," with each piece trimmed; empty pieces stay.
QStringList sharingOf(const std::optional<QString> &chiaSe);

// The options a choice offers: no empty texts, no repeats, by code unit.
QStringList shownOptions(const QStringList &options);
namespace options {
const QStringList &regions();
const QStringList &siteKinds();
const QStringList &contractStatuses();
const QStringList &purchaseTypes();
const QStringList &channels();
} // namespace options

// The messages of the required fields that fail, in form order.
QStringList formProblems(const CustomerForm &form);
// The save step: nothing written and the snack bar text when it stops (a
// failing rule gives its first message), else the 27 keys written and "".
QString saveCustomerForm(CustomerBody &body, const CustomerForm &form);

// The contract codes offered: present, trimmed, distinct, by code unit.
QStringList contractCodes(const QList<::LinkHopDongModel> &rows);
// The latest month's row of a code (trimmed compare), if any.
std::optional<::LinkHopDongModel> latestContract(const QList<::LinkHopDongModel> &rows, const QString &code);

// POSTs the body to /hotelkhachhangupdate when `update`, else to
// /hotelkhachhangmoi, without token; gives the reply's body on 200. Any other
// status throws HttpError "Exception: Failed to submit|update customer data:
// <status>, <body>".
QCoro::Task<QByteArray> submitCustomer(CustomerBody body, bool update);

// ---------------------------------------------------------------- contacts

// One contact person held by the editor until it is sent; every field is a
// text, never none.
struct KhachHangContactDraft {
    QString uid, boPhan, nguoiDung, ngayTao, ngayCapNhat, hoTen, gioiTinh, chucDanh, soDienThoai, email,
        nguonGoc;
    // The backend accepted this draft in an earlier send of the open editor.
    bool accepted = false;

    // The 11 keys in their order.
    QByteArray toJson() const;
};

// "con_", the clock's milliseconds since the epoch, "_", a number 0..9999.
QString newContactUid();
// The standard long text of a stored moment: "2024-05-01 07:30:00.000",
// three more digits for microseconds, "Z" for UTC.
QString longDateTimeText(const data::DateTime &moment);
// Drafts of the stored contacts of customer `customerUid`, in stored order.
QList<KhachHangContactDraft> draftsOf(const QList<data::KhachHangContactModel> &stored, const QString &customerUid);
// The 13 predefined subjects of a service customer, in their order.
const QStringList &predefinedSubjects();
// One draft per predefined subject for the customer, made by `user`, all
// with the same time text.
QList<KhachHangContactDraft> predefinedDrafts(const QString &customerUid, const QString &user);

struct ContactResult {
    QString contact; // the draft's hoTen
    bool success = false;
    QString message;
    QString response;
};

// Whether the contact is not stored for the customer (the empty text in add
// mode); a failed read counts as new.
QCoro::Task<bool> isNewContact(QString customerUid, QString contactUid);
// What a send of the drafts did: one result per draft sent, in order, and
// the failure that ended the loop early (a request that could not be sent).
struct ContactRun {
    QList<ContactResult> results;
    // Positions in the sent list of the drafts the backend accepted.
    QList<qsizetype> acceptedAt;
    std::exception_ptr error;
};
// Sends every draft in order: POST /hotelcontactupdate for a stored or an
// already accepted draft, /hotelcontactmoi for the others. A refusal is one
// result and the loop goes on; a request that cannot be sent ends it.
QCoro::Task<ContactRun> submitContacts(QList<KhachHangContactDraft> drafts, QString customerUid);

// One send: the customer, then (only when it was accepted) every draft.
struct SendOutcome {
    bool customerAccepted = false;
    QString customerMessage;
    QString customerResponse;
    ContactRun contacts;
    std::exception_ptr error; // the customer's refusal or failure, or the contacts' failure
};
// Runs to its end whatever happens to the editor meanwhile.
QCoro::Task<SendOutcome> sendCustomerAndContacts(
    CustomerBody body, bool update, QList<KhachHangContactDraft> drafts, QString customerUid);

// ---------------------------------------------------------------- sharing

// The setting of the sharing groups: a list of {"label": …, "users": […]}.
inline constexpr auto SharingGroupsSetting = "hotel_sharing_groups";
struct SharingGroup {
    QString label;
    QStringList users;
};
QList<SharingGroup> sharingGroups();
// Appends the names not chosen yet, in their order.
void addSharingNames(QStringList &sharing, const QStringList &names);
// GET /userlist; the names, or a throw ("Exception: Failed to load user list"
// for a status other than 200, FormatError for a body that is no array of texts).
QCoro::Task<QStringList> fetchUserList();
inline constexpr auto UserListPreference = "userList";

// The sharing field's user list: every saved user name as one checkable row
// of one model, narrowed by a filter on the model as the user types; no
// widget is made per name.
class UserPickModel final : public QAbstractListModel {
    Q_OBJECT
public:
    // `ticked` holds the chosen names in the order they were chosen; names
    // chosen earlier that are not offered stay in it.
    UserPickModel(QStringList names, QStringList ticked, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    const QStringList &ticked() const { return m_ticked; }
    int rowOf(const QString &name) const { return int(m_names.indexOf(name)); }
    void setTicked(const QString &name, bool on);

private:
    QStringList m_names;
    QStringList m_ticked;
};

// Rows whose name holds the typed text, in any letter case.
class UserPickFilter final : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit UserPickFilter(QObject *parent = nullptr);
    void setText(const QString &text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QString m_text;
};

} // namespace vx::hotel
