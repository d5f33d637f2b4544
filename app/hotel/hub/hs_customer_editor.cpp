/*
 * Prepares a hotel customer and its contact persons for editing and sends them to the backend.
 * Stored records become an editable form and drafts; saveCustomerForm checks the form and writes
 * it into a CustomerBody, which already holds the identity and time fields.
 * sendCustomerAndContacts then posts that body and, only when it was accepted, the contacts. The
 * rest serves the choices on the form: fixed options, contract codes, sharing groups, and a list
 * model with a text filter for ticking users.
 */
#include "hotel/hub/hs_customer_editor.h"
#include "ui/plain_label.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/backend_url.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/http.h"
#include "core/running_writes.h"
#include "core/settings.h"
#include "data/db_helper.h"

Q_LOGGING_CATEGORY(lcHotelCustomerEditor, "vx.hotel.customereditor")

namespace vx::hotel {

using data::KhachHangModel;
using ::LinkHopDongModel;

// The key list remembers the order of first use and the map holds the values, so setting a key
// again replaces its value and keeps its place.
void CustomerBody::set(const QString &key, const std::optional<QString> &value)
{
    if (!m_values.contains(key))
        m_keys << key;
    m_values.insert(key, value);
}

// ordered_json keeps the fields in insertion order, where the plain json type would sort them by
// name. An absent value is sent as null and an empty one as "", so the two stay distinct for the
// receiver.
QByteArray CustomerBody::toJson() const
{
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const QString &key : m_keys) {
        const std::optional<QString> &v = m_values[key];
        const std::string name = key.toStdString();
        if (v)
            out[name] = v->toStdString();
        else
            out[name] = nullptr;
    }
    return QByteArray::fromStdString(out.dump());
}

QString twoDigits(int n) { return n < 10 ? QStringLiteral("0") + QString::number(n) : QString::number(n); }

// Seven hours, four minutes and nine seconds become "07:04:09", and month and day are padded the
// same way. Fractions of a second and the time zone are dropped.
QString formatDateTimeForDb(const QDateTime &time)
{
    const QDate d = time.date();
    const QTime t = time.time();
    return QString::number(d.year()) + QLatin1Char('-') + twoDigits(d.month()) + QLatin1Char('-') + twoDigits(d.day())
        + QLatin1Char(' ') + twoDigits(t.hour()) + QLatin1Char(':') + twoDigits(t.minute()) + QLatin1Char(':')
        + twoDigits(t.second());
}

// Joins the time in milliseconds and a random number below 10000. The four random bytes are read
// with the highest first: 00 00 30 39 is 12345, which leaves 2345. The number is not padded, so
// 10007 gives just "7".
QString newCustomerUid()
{
    const qint64 ms = Clock::current().microsecondsSinceEpoch() / 1000;
    const QByteArray bytes = RandomSource::current().bytes(4);
    quint32 r = 0;
    // The cast matters where char is signed: without it a byte of 0xFF would widen to all ones and
    // overwrite the bits gathered so far.
    for (char b : bytes)
        r = (r << 8) | quint8(b);
    return QStringLiteral("cus_%1_%2").arg(ms).arg(r % 10000);
}

// The user name must match a configured entry exactly. With an empty list everybody falls into
// "Dịch vụ", and saveCustomerForm then demands a contract for each new customer.
QString categoryFor(const QString &user)
{
    const QStringList staff = Settings::current().list(QString::fromLatin1(CommercialStaffSetting));
    return staff.contains(user) ? QStringLiteral("Thương mại") : QStringLiteral("Dịch vụ");
}

bool isServiceCustomer(const CustomerBody &body) { return body.value(QStringLiteral("phanLoai")) == QStringLiteral("Dịch vụ"); }

// Both times come from one reading of the clock, so a new customer has equal creation and update
// times.
CustomerBody newCustomerBody(const QString &user)
{
    CustomerBody body;
    const QString now = formatDateTimeForDb(Clock::current().now());
    body.set(QStringLiteral("uid"), newCustomerUid());
    body.set(QStringLiteral("nguoiDung"), user);
    body.set(QStringLiteral("phanLoai"), categoryFor(user));
    body.set(QStringLiteral("loaiHinh"), QStringLiteral("Dự án"));
    body.set(QStringLiteral("ngayCapNhatCuoi"), now);
    body.set(QStringLiteral("ngayKhoiTao"), now);
    return body;
}

// Owner, category and kind are taken over from the record, not derived from the current user. A
// creation time that is missing or invalid is replaced by now, while the update time is now in
// either case.
CustomerBody existingCustomerBody(const KhachHangModel &c)
{
    CustomerBody body;
    const QDateTime now = Clock::current().now();
    body.set(QStringLiteral("uid"), c.uid);
    body.set(QStringLiteral("nguoiDung"), c.nguoiDung);
    body.set(QStringLiteral("phanLoai"), c.phanLoai);
    body.set(QStringLiteral("loaiHinh"), c.loaiHinh);
    const QDateTime made = c.ngayKhoiTao && c.ngayKhoiTao->isValid() ? c.ngayKhoiTao->at : now;
    body.set(QStringLiteral("ngayKhoiTao"), formatDateTimeForDb(made));
    body.set(QStringLiteral("ngayCapNhatCuoi"), formatDateTimeForDb(now));
    return body;
}

// These keys drive three steps: formOf reads them from the record, saveCustomerForm writes them to
// the body, and their order sets the order of these fields in the JSON. A new key also needs an
// entry in customerText.
const QStringList &customerFormKeys()
{
    static const QStringList keys {QStringLiteral("tenDuAn"), QStringLiteral("ghiChu"), QStringLiteral("diaChi"),
        QStringLiteral("maSoThue"), QStringLiteral("soDienThoai"), QStringLiteral("fax"), QStringLiteral("website"),
        QStringLiteral("email"), QStringLiteral("soTaiKhoan"), QStringLiteral("nganHang"), QStringLiteral("tinhThanh"),
        QStringLiteral("quanHuyen"), QStringLiteral("phuongXa"), QStringLiteral("duKienTrienKhai"),
        QStringLiteral("tiemNangDVTM"), QStringLiteral("yeuCauNhanSu"), QStringLiteral("cachThucTuyen"),
        QStringLiteral("mucLuongTuyen"), QStringLiteral("luongBP")};
    return keys;
}

namespace {

// Maps a key to a pointer to the matching member, so the loop in formOf needs no branch per field.
// The key must be in the table: for another, value() gives a null member pointer, which must not
// be dereferenced.
const std::optional<QString> &customerText(const KhachHangModel &c, const QString &key)
{
    static const QHash<QString, std::optional<QString> KhachHangModel::*> members {
        {QStringLiteral("tenDuAn"), &KhachHangModel::tenDuAn}, {QStringLiteral("ghiChu"), &KhachHangModel::ghiChu},
        {QStringLiteral("diaChi"), &KhachHangModel::diaChi}, {QStringLiteral("maSoThue"), &KhachHangModel::maSoThue},
        {QStringLiteral("soDienThoai"), &KhachHangModel::soDienThoai}, {QStringLiteral("fax"), &KhachHangModel::fax},
        {QStringLiteral("website"), &KhachHangModel::website}, {QStringLiteral("email"), &KhachHangModel::email},
        {QStringLiteral("soTaiKhoan"), &KhachHangModel::soTaiKhoan},
        {QStringLiteral("nganHang"), &KhachHangModel::nganHang},
        {QStringLiteral("tinhThanh"), &KhachHangModel::tinhThanh},
        {QStringLiteral("quanHuyen"), &KhachHangModel::quanHuyen},
        {QStringLiteral("phuongXa"), &KhachHangModel::phuongXa},
        {QStringLiteral("duKienTrienKhai"), &KhachHangModel::duKienTrienKhai},
        {QStringLiteral("tiemNangDVTM"), &KhachHangModel::tiemNangDVTM},
        {QStringLiteral("yeuCauNhanSu"), &KhachHangModel::yeuCauNhanSu},
        {QStringLiteral("cachThucTuyen"), &KhachHangModel::cachThucTuyen},
        {QStringLiteral("mucLuongTuyen"), &KhachHangModel::mucLuongTuyen},
        {QStringLiteral("luongBP"), &KhachHangModel::luongBP}};
    return c.*members.value(key);
}

bool filledText(const std::optional<QString> &s) { return s && !s->isEmpty(); }

} // namespace

// Splits at every comma and trims, but keeps empty pieces: "an, binh,,chi" gives "an", "binh", ""
// and "chi".
QStringList sharingOf(const std::optional<QString> &chiaSe)
{
    QStringList out;
    if (!filledText(chiaSe))
        return out;
    for (const QString &piece : chiaSe->split(QLatin1Char(',')))
        out << piece.trimmed();
    return out;
}

// Texts lose the difference between absent and empty here, while the choices are copied unchanged.
// An empty contract is treated as none.
CustomerForm formOf(const KhachHangModel &c)
{
    CustomerForm form;
    for (const QString &key : customerFormKeys())
        form.texts.insert(key, customerText(c, key).value_or(QString()));
    form.danhDau = c.danhDau;
    form.vungMien = c.vungMien;
    form.loaiCongTrinh = c.loaiCongTrinh;
    form.trangThaiHopDong = c.trangThaiHopDong;
    form.loaiMuaHang = c.loaiMuaHang;
    form.kenhTiepCan = c.kenhTiepCan;
    if (filledText(c.diaChiVanPhong))
        form.contract = c.diaChiVanPhong;
    form.sharing = sharingOf(c.chiaSe);
    return form;
}

// Drops empty and repeated options and sorts by code units, so the order of the lists below is not
// the order returned: "Bắc", "Trung", "Nam" becomes "Bắc", "Nam", "Trung".
QStringList shownOptions(const QStringList &given)
{
    QStringList out;
    for (const QString &o : given)
        if (!o.isEmpty() && !out.contains(o))
            out << o;
    std::sort(out.begin(), out.end());
    return out;
}

namespace options {
const QStringList &regions()
{
    static const QStringList o {QStringLiteral("Bắc"), QStringLiteral("Trung"), QStringLiteral("Nam")};
    return o;
}
const QStringList &siteKinds()
{
    static const QStringList o {QStringLiteral("Đại lý"), QStringLiteral("Khách hàng lẻ"), QStringLiteral("Khách sạn 5*"),
        QStringLiteral("Khách sạn 4*"), QStringLiteral("Khách sạn 3*"), QStringLiteral("Nhà hàng"),
        QStringLiteral("Giặt là"), QStringLiteral("Resort"), QStringLiteral("Nhà máy KCN"), QStringLiteral("Bệnh viện"),
        QStringLiteral("Tòa nhà"), QStringLiteral("Trường học"), QStringLiteral("Sân bay Bến xe"),
        QStringLiteral("Khách thương mại"), QStringLiteral("Du thuyền"), QStringLiteral("Cty Dịch vụ"),
        QStringLiteral("Căn hộ dịch vụ"), QStringLiteral("Khu đô thị"), QStringLiteral("Chung cư"),
        QStringLiteral("Tòa nhà cao cấp"), QStringLiteral("VP lẻ"), QStringLiteral("Trung tâm thương mại"),
        QStringLiteral("Homestay"), QStringLiteral("Khách sạn")};
    return o;
}
const QStringList &contractStatuses()
{
    static const QStringList o {QStringLiteral("Tiếp cận"), QStringLiteral("Quan tâm"), QStringLiteral("Báo giá"),
        QStringLiteral("Đã ký"), QStringLiteral("Dừng"), QStringLiteral("Thất bại")};
    return o;
}
const QStringList &purchaseTypes()
{
    static const QStringList o {QStringLiteral("C1 Khách hàng mở mới"), QStringLiteral("C1 Khách dự án"),
        QStringLiteral("C1 Khách chăm sóc lại"), QStringLiteral("C2 Khách truyền thống")};
    return o;
}
const QStringList &channels()
{
    static const QStringList o {QStringLiteral("Trực tiếp"), QStringLiteral("Giới thiệu"), QStringLiteral("Facebook"),
        QStringLiteral("Zalo"), QStringLiteral("Website"), QStringLiteral("Shopee"), QStringLiteral("Tiki"),
        QStringLiteral("Email"), QStringLiteral("Viber"), QStringLiteral("Telesale"), QStringLiteral("Quảng cáo"),
        QStringLiteral("Nhắn tin"), QStringLiteral("Khảo sát/ Form")};
    return o;
}
} // namespace options

// The order of the checks matters, as saveCustomerForm returns only the first problem. The
// purchase type and the channel have no rule, and the name is not trimmed, so a single space
// passes.
QStringList formProblems(const CustomerForm &form)
{
    // A stored value that is not among the options shows as no choice and fails its rule.
    const auto chosen = [](const std::optional<QString> &v, const QStringList &offered) {
        return v && shownOptions(offered).contains(*v);
    };
    QStringList problems;
    if (!chosen(form.vungMien, options::regions()))
        problems << QStringLiteral("Vui lòng chọn vùng miền");
    if (!chosen(form.loaiCongTrinh, options::siteKinds()))
        problems << QStringLiteral("Vui lòng chọn loại công trình");
    if (!chosen(form.trangThaiHopDong, options::contractStatuses()))
        problems << QStringLiteral("Vui lòng chọn trạng thái hợp đồng");
    if (form.texts.value(QStringLiteral("tenDuAn")).isEmpty())
        problems << QStringLiteral("Vui lòng nhập tên dự án");
    return problems;
}

// Returns the message to show, or an empty string on success. All checks come before the first
// write, so a rejected form leaves the body as it was.
QString saveCustomerForm(CustomerBody &body, const CustomerForm &form)
{
    const QStringList problems = formProblems(form);
    if (!problems.isEmpty())
        return problems.first();
    if (isServiceCustomer(body) && !filledText(form.contract))
        return QStringLiteral("Vui lòng chọn số hợp đồng cho khách hàng dịch vụ");
    for (const QString &key : customerFormKeys())
        body.set(key, form.texts.value(key));
    body.set(QStringLiteral("diaChiVanPhong"), form.contract.value_or(QString()));
    body.set(QStringLiteral("danhDau"), form.danhDau);
    body.set(QStringLiteral("vungMien"), form.vungMien);
    body.set(QStringLiteral("loaiCongTrinh"), form.loaiCongTrinh);
    body.set(QStringLiteral("trangThaiHopDong"), form.trangThaiHopDong);
    body.set(QStringLiteral("loaiMuaHang"), form.loaiMuaHang);
    body.set(QStringLiteral("kenhTiepCan"), form.kenhTiepCan);
    // Must stay the reverse of sharingOf: a name that contains a comma would be read back as two.
    body.set(QStringLiteral("chiaSe"), form.sharing.join(QLatin1Char(',')));
    return {};
}

// Codes are trimmed before the comparison, so "A1" and " A1 " count once; rows without a code are
// left out.
QStringList contractCodes(const QList<LinkHopDongModel> &rows)
{
    QStringList codes;
    for (const LinkHopDongModel &r : rows) {
        const QString code = r.maKinhDoanh.value_or(QString()).trimmed();
        if (!code.isEmpty() && !codes.contains(code))
            codes << code;
    }
    std::sort(codes.begin(), codes.end());
    return codes;
}

// `code` must be trimmed already, as contractCodes gives it, because only the row's side is
// trimmed here. Months are compared as text, so the later one wins only where text order follows
// time, as with "2024-09" and "2024-10". On a tie the earlier row stays, and an absent month loses
// to a given one.
std::optional<LinkHopDongModel> latestContract(const QList<LinkHopDongModel> &rows, const QString &code)
{
    std::optional<LinkHopDongModel> latest;
    for (const LinkHopDongModel &r : rows) {
        if (r.maKinhDoanh.value_or(QString()).trimmed() != code)
            continue;
        if (!latest || r.thang.value_or(QString()) > latest->thang.value_or(QString()))
            latest = r;
    }
    return latest;
}

// Takes the body by value so that the coroutine owns it while suspended. Any status other than 200
// throws HttpError, which keeps sendCustomerAndContacts from going on to the contacts.
QCoro::Task<QByteArray> submitCustomer(CustomerBody body, bool update)
{
    const RunningWrite running;
    const QByteArray json = body.toJson();
    const QUrl url = backendUrl(update ? QByteArrayLiteral("/hotelkhachhangupdate") : QByteArrayLiteral("/hotelkhachhangmoi"));
    qCInfo(lcHotelCustomerEditor).noquote() << "Customer request body: " + QString::fromUtf8(json);
    http::Headers headers {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}};
    const http::Response response = co_await http::post(url, json, headers);
    qCInfo(lcHotelCustomerEditor).noquote() << QStringLiteral("Customer response code: %1").arg(response.status);
    qCInfo(lcHotelCustomerEditor).noquote() << "Customer response body: " + QString::fromUtf8(response.body);
    // The response body is filled in last, so a percent sign with a digit in it is not taken for a
    // placeholder.
    if (response.status != 200)
        throw HttpError(response.status, response.body,
            QStringLiteral("Exception: Failed to %1 customer data: %2, %3")
                .arg(update ? QStringLiteral("update") : QStringLiteral("submit"))
                .arg(response.status)
                .arg(QString::fromUtf8(response.body)));
    co_return response.body;
}

// ---------------------------------------------------------------- contacts

namespace {

QString randomBelow10000()
{
    const QByteArray bytes = RandomSource::current().bytes(4);
    quint32 r = 0;
    for (char b : bytes)
        r = (r << 8) | quint8(b);
    return QString::number(r % 10000);
}

http::Headers jsonHeaders()
{
    return {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}};
}

} // namespace

// The pointers refer to this draft's own members, and the array order is the order of the JSON
// fields. Values go out as strings, so an empty field is sent as "", never null. `accepted` is not
// sent.
QByteArray KhachHangContactDraft::toJson() const
{
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    const std::pair<const char *, const QString *> fields[] = {{"uid", &uid}, {"boPhan", &boPhan},
        {"nguoiDung", &nguoiDung}, {"ngayTao", &ngayTao}, {"ngayCapNhat", &ngayCapNhat}, {"hoTen", &hoTen},
        {"gioiTinh", &gioiTinh}, {"chucDanh", &chucDanh}, {"soDienThoai", &soDienThoai}, {"email", &email},
        {"nguonGoc", &nguonGoc}};
    for (const auto &[key, value] : fields)
        out[key] = value->toStdString();
    return QByteArray::fromStdString(out.dump());
}

QString newContactUid()
{
    const qint64 ms = Clock::current().microsecondsSinceEpoch() / 1000;
    return QStringLiteral("con_%1_").arg(ms) + randomBelow10000();
}

// Only the first T is replaced and whatever follows it is kept, fractions included, unlike
// formatDateTimeForDb, which stops at the seconds.
QString longDateTimeText(const data::DateTime &moment)
{
    QString text = moment.toIso();
    const qsizetype t = text.indexOf(QLatin1Char('T'));
    if (t >= 0)
        text[t] = QLatin1Char(' ');
    return text;
}

// Absent values become empty strings, with three exceptions. A contact without a uid gets a fresh
// one, so submitContacts normally finds no match and creates it. `customerUid` fills an absent
// boPhan, but an empty one stays, and a missing creation time becomes now. The update time is now
// for each draft, edited or not.
QList<KhachHangContactDraft> draftsOf(const QList<data::KhachHangContactModel> &stored, const QString &customerUid)
{
    const QString now = formatDateTimeForDb(Clock::current().now());
    QList<KhachHangContactDraft> drafts;
    for (const data::KhachHangContactModel &c : stored) {
        KhachHangContactDraft d;
        d.uid = c.uid ? *c.uid : newContactUid();
        d.boPhan = c.boPhan.value_or(customerUid);
        d.nguoiDung = c.nguoiDung.value_or(QString());
        d.ngayTao = c.ngayTao && c.ngayTao->isValid() ? longDateTimeText(*c.ngayTao) : now;
        d.ngayCapNhat = now;
        d.hoTen = c.hoTen.value_or(QString());
        d.gioiTinh = c.gioiTinh.value_or(QString());
        d.chucDanh = c.chucDanh.value_or(QString());
        d.soDienThoai = c.soDienThoai.value_or(QString());
        d.email = c.email.value_or(QString());
        d.nguonGoc = c.nguonGoc.value_or(QString());
        drafts << d;
    }
    return drafts;
}

const QStringList &predefinedSubjects()
{
    static const QStringList subjects {QStringLiteral("1. Nhân sự"), QStringLiteral("2. Tuyển dụng/ Chính sách"),
        QStringLiteral("10. Đối thủ"), QStringLiteral("5. Kiểm soát, ĐG Chất lượng DV"),
        QStringLiteral("8. Báo giá, đấu thầu"), QStringLiteral("6. Ý kiến KH"), QStringLiteral("4. Máy móc"),
        QStringLiteral("3. Vật tư"), QStringLiteral("7. HĐ, PL, Giải trình, CV"), QStringLiteral("9. Công nợ"),
        QStringLiteral("11. Khảo sát"), QStringLiteral("12. Phát triển TT"), QStringLiteral("14. Đánh giá KH")};
    return subjects;
}

// One draft per subject, with the subject as its name and the fields not set here left at their
// defaults. All share one time, while each gets its own call of newContactUid.
QList<KhachHangContactDraft> predefinedDrafts(const QString &customerUid, const QString &user)
{
    const QString now = formatDateTimeForDb(Clock::current().now());
    QList<KhachHangContactDraft> drafts;
    for (const QString &subject : predefinedSubjects()) {
        KhachHangContactDraft d;
        d.uid = newContactUid();
        d.boPhan = customerUid;
        d.nguoiDung = user;
        d.ngayTao = now;
        d.ngayCapNhat = now;
        d.hoTen = subject;
        drafts << d;
    }
    return drafts;
}

// Looks for the uid among the customer's stored contacts. A failed lookup is logged and answered
// with true, so the contact then goes to the create route; a stored contact without a uid never
// matches.
QCoro::Task<bool> isNewContact(QString customerUid, QString contactUid)
{
    try {
        const QList<data::KhachHangContactModel> stored
            = co_await data::DBHelper::instance().getContactsByCustomerUid(customerUid);
        for (const data::KhachHangContactModel &c : stored)
            if (c.uid == contactUid)
                co_return false;
    } catch (...) {
        qCWarning(lcHotelCustomerEditor).noquote()
            << "Error checking contact existence: " + describeError(std::current_exception());
    }
    co_return true;
}

// Sends the drafts one after another. A refused contact is recorded and the loop goes on; an
// exception ends the loop, but the results so far are returned along with it. For three drafts
// answered 200, 500, 200, acceptedAt holds 0 and 2 and results has three entries.
QCoro::Task<ContactRun> submitContacts(QList<KhachHangContactDraft> drafts, QString customerUid)
{
    // Every contact is sent before the program may end.
    const RunningWrite running;
    ContactRun run;
    try {
        for (qsizetype at = 0; at < drafts.size(); ++at) {
            // The reference stays good across the awaits because the list is a by-value parameter
            // kept in the coroutine frame and is not changed.
            const KhachHangContactDraft &draft = drafts.at(at);
            // A draft marked as accepted skips the lookup and goes straight to the update route.
            bool fresh = !draft.accepted;
            if (fresh)
                fresh = co_await isNewContact(customerUid, draft.uid);
            const QByteArray json = draft.toJson();
            qCInfo(lcHotelCustomerEditor).noquote() << "Contact request body: " + QString::fromUtf8(json);
            const QUrl url
                = backendUrl(fresh ? QByteArrayLiteral("/hotelcontactmoi") : QByteArrayLiteral("/hotelcontactupdate"));
            const http::Response response = co_await http::post(url, json, jsonHeaders());
            qCInfo(lcHotelCustomerEditor).noquote() << QStringLiteral("Contact response code: %1").arg(response.status);
            qCInfo(lcHotelCustomerEditor).noquote() << "Contact response body: " + QString::fromUtf8(response.body);
            ContactResult r;
            r.contact = draft.hoTen;
            r.success = response.status == 200;
            r.message = r.success
                ? (fresh ? QStringLiteral("Tạo mới thành công") : QStringLiteral("Cập nhật thành công"))
                : QStringLiteral("Lỗi: %1").arg(response.status);
            r.response = QString::fromUtf8(response.body);
            if (r.success)
                run.acceptedAt << at;
            run.results << r;
        }
    } catch (...) {
        run.error = std::current_exception();
    }
    co_return run;
}

// A failed request does not throw; the outcome carries the error. customerAccepted tells a refused
// customer from a stored one whose contacts were cut short. Contacts refused with a status set no
// error and show only in contacts.results.
QCoro::Task<SendOutcome> sendCustomerAndContacts(
    CustomerBody body, bool update, QList<KhachHangContactDraft> drafts, QString customerUid)
{
    // The customer and its contacts go out together, also when the program
    // is closed between them.
    const RunningWrite running;
    SendOutcome out;
    try {
        out.customerResponse = QString::fromUtf8(co_await submitCustomer(std::move(body), update));
        out.customerAccepted = true;
        out.customerMessage = update ? QStringLiteral("Dữ liệu khách hàng đã được cập nhật thành công")
                                     : QStringLiteral("Dữ liệu khách hàng đã được gửi thành công");
    } catch (...) {
        out.error = std::current_exception();
        co_return out;
    }
    out.contacts = co_await submitContacts(std::move(drafts), std::move(customerUid));
    out.error = out.contacts.error;
    co_return out;
}

// ---------------------------------------------------------------- sharing

QList<SharingGroup> sharingGroups()
{
    // A setting that is not an array gives no groups. Users that are not strings are skipped, a
    // group without a label is dropped, and one without users is kept.
    QList<SharingGroup> groups;
    const QJsonValue value = Settings::current().value(QString::fromLatin1(SharingGroupsSetting));
    for (const QJsonValue &entry : value.toArray()) {
        const QJsonObject o = entry.toObject();
        SharingGroup g;
        g.label = o.value(QStringLiteral("label")).toString();
        for (const QJsonValue &u : o.value(QStringLiteral("users")).toArray())
            if (u.isString())
                g.users << u.toString();
        if (!g.label.isEmpty())
            groups << g;
    }
    return groups;
}

// Checks against the growing list, so repeats inside `names` are dropped too: adding B, A, B to A
// gives A, B.
void addSharingNames(QStringList &sharing, const QStringList &names)
{
    for (const QString &n : names)
        if (!sharing.contains(n))
            sharing << n;
}

// One element that is not a string rejects the whole list. The FormatErrors thrown inside the try
// pass the handler, which takes only the JSON library's own exceptions, such as a parse failure.
QCoro::Task<QStringList> fetchUserList()
{
    const http::Response response = co_await http::get(backendUrl(QByteArrayLiteral("/userlist")), jsonHeaders());
    if (response.status != 200)
        throw HttpError(response.status, response.body, QStringLiteral("Exception: Failed to load user list"));
    QStringList names;
    try {
        const nlohmann::json parsed = nlohmann::json::parse(response.body.toStdString());
        if (!parsed.is_array())
            throw FormatError(QStringLiteral("Exception: Danh sách người dùng không phải một mảng"));
        for (const auto &item : parsed) {
            if (!item.is_string())
                throw FormatError(QStringLiteral("Exception: Danh sách người dùng có phần tử không phải chữ"));
            names << QString::fromStdString(item.get<std::string>());
        }
    } catch (const nlohmann::json::exception &) {
        throw FormatError(QStringLiteral("Exception: Danh sách người dùng không đọc được"));
    }
    co_return names;
}

// Ticks are kept as names, not rows, so a ticked name that is not in the list survives unseen.
UserPickModel::UserPickModel(QStringList names, QStringList ticked, QObject *parent)
    : QAbstractListModel(parent), m_names(std::move(names)), m_ticked(std::move(ticked))
{
}

int UserPickModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_names.size());
}

QVariant UserPickModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_names.size())
        return {};
    const QString &name = m_names.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return name;
    case Qt::ToolTipRole:
        return vx::ui::plainToolTip(name);
    case Qt::CheckStateRole:
        return m_ticked.contains(name) ? Qt::Checked : Qt::Unchecked;
    default:
        return {};
    }
}

// Only the check state can be set, and any value but Checked clears the tick, partially checked
// included.
bool UserPickModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= m_names.size())
        return false;
    setTicked(m_names.at(index.row()), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags UserPickModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Not user-checkable: the view ticks a row on a click anywhere on it, and
    // the delegate still paints the check state.
    return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

// Does nothing when the state is already right, so views get no needless signal. A name outside
// the list is still ticked or cleared; only the signal is left out, since it has no row.
void UserPickModel::setTicked(const QString &name, bool on)
{
    const bool was = m_ticked.contains(name);
    if (on == was)
        return;
    if (on)
        m_ticked.append(name);
    else
        m_ticked.removeAll(name);
    const int row = rowOf(name);
    if (row >= 0)
        Q_EMIT dataChanged(index(row), index(row), {Qt::CheckStateRole});
}

UserPickFilter::UserPickFilter(QObject *parent) : QSortFilterProxyModel(parent) {}

void UserPickFilter::setText(const QString &text)
{
    if (text == m_text)
        return;
    // A longer text keeps a subset: only the shown rows need testing again,
    // but the proxy's own invalidation is fast enough at this size.
    m_text = text;
    invalidateFilter();
}

// Ignores case but not accents: "hà" finds "Hà" and "ha" does not. Hidden rows stay ticked,
// because the ticks live in the source model.
bool UserPickFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_text.isEmpty())
        return true;
    const QModelIndex at = sourceModel()->index(sourceRow, 0, sourceParent);
    return sourceModel()->data(at, Qt::DisplayRole).toString().contains(m_text, Qt::CaseInsensitive);
}

} // namespace vx::hotel
