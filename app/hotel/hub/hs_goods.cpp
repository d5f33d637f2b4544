/*
 * Works out what the hotel goods-and-stock screen shows and saves, without building any widgets.
 * Goods and stock rows are narrowed to lists of indices into the caller's data, and quantities,
 * dates and states become texts, levels and colours. An edited record has two ways out: one
 * coroutine posts it to the backend as JSON, another writes it to the local database under the
 * table lock. For stock, a product index is built over the goods list first and then used to reset
 * the stock list. Both keep pointers into that goods list, so it must outlive them and stay
 * unchanged while they are in use.
 */
#include "hotel/hub/hs_goods.h"

#include <QLoggingCategory>
#include <QSet>
#include <algorithm>
#include <cmath>

#include "core/backend_url.h"
#include "core/errors.h"
#include "core/http.h"
#include "core/running_writes.h"
#include "core/settings.h"
#include "data/db_helper.h"
#include "data/table_lock.h"

Q_LOGGING_CATEGORY(lcHotelGoods, "vx.hotel.goods")

namespace vx::hotel {

using data::DSHangModel;
using data::GiaoDichKhoModel;
using data::LoHangModel;
using data::TonKhoModel;

// The setting is read again on each call. The name has to equal an entry exactly, case included,
// and an empty list makes nobody an editor.
bool isGoodsEditor(const QString &username)
{
    return Settings::current().list(QString::fromLatin1(GoodsEditorsSetting)).contains(username);
}

// Built on the first call and kept for the rest of the run, so the returned reference stays valid.
const QStringList &goods::statusOptions()
{
    static const QStringList list {StatusActive, StatusStopped, StatusSoldOut};
    return list;
}

const QStringList &goods::termOptions()
{
    static const QStringList list {TermLimited, TermUnlimited};
    return list;
}

namespace {

// The needle must already be in lower case, since only the field is lowered here. An absent field
// matches nothing, not even an empty needle.
bool goodsFieldContains(const std::optional<QString> &field, const QString &needle)
{
    return field && field->toLower().contains(needle);
}

void sortByCode(QStringList &list)
{
    // QString's operator< compares UTF-16 code units: no locale collation.
    std::sort(list.begin(), list.end());
}

// The member pointer picks the column, so one loop serves every option list. Absent and empty
// values are left out, and duplicates are found by exact text: "Abc" and "abc" both stay.
QStringList distinctTexts(const QList<DSHangModel> &items, std::optional<QString> DSHangModel::*field)
{
    QSet<QString> seen;
    QStringList out;
    for (const DSHangModel &item : items) {
        const std::optional<QString> &v = item.*field;
        if (v && !v->isEmpty() && !seen.contains(*v)) {
            seen.insert(*v);
            out << *v;
        }
    }
    sortByCode(out);
    return out;
}

} // namespace

// All criteria that are set must hold, while the search text needs to occur in just one of its
// three fields. Brand and supplier are compared as optionals, so goods without a brand fail any
// brand filter.
bool goodsMatches(const DSHangModel &item, const GoodsFilter &filter)
{
    if (!filter.search.isEmpty()) {
        const QString needle = filter.search.toLower();
        if (!goodsFieldContains(item.tenSanPham, needle) && !goodsFieldContains(item.sku, needle)
            && !goodsFieldContains(item.maNhapKho, needle))
            return false;
    }
    if (filter.brand && item.thuongHieu != filter.brand)
        return false;
    if (filter.supplier && item.nhaCungCap != filter.supplier)
        return false;
    // Goods carry no status of their own: every record counts as in business.
    if (filter.status && *filter.status != goods::StatusActive)
        return false;
    // An absent flag counts as unlimited. A term that is neither of the two known options filters
    // nothing out.
    if (filter.term) {
        const bool limited = item.coThoiHan.value_or(false);
        if (*filter.term == goods::TermLimited && !limited)
            return false;
        if (*filter.term == goods::TermUnlimited && limited)
            return false;
    }
    return true;
}

// Returns positions in `items`, in their original order, so the result is only good for that same
// unchanged list.
QList<int> filterGoods(const QList<DSHangModel> &items, const GoodsFilter &filter)
{
    QList<int> out;
    out.reserve(items.size());
    for (int i = 0; i < items.size(); ++i)
        if (goodsMatches(items.at(i), filter))
            out << i;
    return out;
}

GoodsOptions goodsOptions(const QList<DSHangModel> &items)
{
    // The lists fill the struct by position, so their order here must follow the order of its
    // fields.
    return {distinctTexts(items, &DSHangModel::thuongHieu), distinctTexts(items, &DSHangModel::nhaCungCap),
        distinctTexts(items, &DSHangModel::phanLoai1), distinctTexts(items, &DSHangModel::donVi)};
}

// Looks for colour words anywhere in the name, and the first hit wins. "xanh" alone is ambiguous,
// so the two longer forms are tried before it: "Xanh lá cây" gives Green, plain "Xanh" gives Blue.
// The same rule orders the table below: "vàng cam" gives Yellow because that entry stands before
// Orange.
Swatch swatchFor(const QString &colourName)
{
    const QString name = colourName.toLower();
    const auto has = [&name](const char16_t *word) { return name.contains(QString::fromUtf16(word)); };
    if (has(u"đỏ"))
        return Swatch::Red;
    if (has(u"xanh") && has(u"dương"))
        return Swatch::Blue;
    if (has(u"xanh") && has(u"lá"))
        return Swatch::Green;
    if (has(u"xanh"))
        return Swatch::Blue;
    static const std::pair<const char16_t *, Swatch> rest[] = {{u"vàng", Swatch::Yellow}, {u"cam", Swatch::Orange},
        {u"tím", Swatch::Purple}, {u"hồng", Swatch::Pink}, {u"nâu", Swatch::Brown}, {u"đen", Swatch::Black},
        {u"trắng", Swatch::White}, {u"xám", Swatch::Grey}};
    for (const auto &[word, swatch] : rest)
        if (has(word))
            return swatch;
    return Swatch::LightGrey;
}

QColor swatchColor(Swatch swatch)
{
    switch (swatch) {
    case Swatch::Red: return QColor(0xF4, 0x43, 0x36);
    case Swatch::Blue: return QColor(0x21, 0x96, 0xF3);
    case Swatch::Green: return QColor(0x4C, 0xAF, 0x50);
    case Swatch::Yellow: return QColor(0xFF, 0xEB, 0x3B);
    case Swatch::Orange: return QColor(0xFF, 0x98, 0x00);
    case Swatch::Purple: return QColor(0x9C, 0x27, 0xB0);
    case Swatch::Pink: return QColor(0xE9, 0x1E, 0x63);
    case Swatch::Brown: return QColor(0x79, 0x55, 0x48);
    case Swatch::Black: return QColor(Qt::black);
    case Swatch::White: return QColor(Qt::white);
    case Swatch::Grey: return QColor(0x9E, 0x9E, 0x9E);
    case Swatch::LightGrey: break;
    }
    return QColor(0xE0, 0xE0, 0xE0);
}

// The number is milliseconds since the epoch, so the time zone of `now` makes no difference, and
// two calls with the same millisecond give the same uid.
QString newGoodsUid(const QDateTime &now)
{
    return QStringLiteral("SP") + QString::number(now.toMSecsSinceEpoch());
}

// Builds a uid such as "K01 - Khăn" from the trimmed code and name. An empty result means there is
// no new uid to take: either part is blank, or the record being edited already has a uid with " -
// " in it, which stays as it is when code or name change. An edited record with a uid like
// "SP1700000000000" does get a composed one.
std::optional<QString> composedGoodsUid(
    bool editing, const std::optional<QString> &storedUid, const QString &maNhapKho, const QString &tenSanPham)
{
    const QString code = maNhapKho.trimmed();
    const QString name = tenSanPham.trimmed();
    if (code.isEmpty() || name.isEmpty())
        return std::nullopt;
    if (editing && storedUid && storedUid->contains(QStringLiteral(" - ")))
        return std::nullopt;
    return code + QStringLiteral(" - ") + name;
}

QUrl goodsSaveUrl(const QString &uid)
{
    // A composed uid holds spaces and free text from the product name, so it is encoded before it
    // becomes part of the path.
    return backendUrl(QByteArrayLiteral("/hoteldshangupdate/") + http::encodeComponent(uid));
}

QByteArray goodsSaveBody(const DSHangModel &item)
{
    data::ColumnMap map = item.toMap();
    // Both flags go out as the numbers 1 or 0, an absent one as 0. The local store uses the plain
    // map instead, without this step.
    map.insert(QStringLiteral("HangTieuHao"), item.hangTieuHao.value_or(false) ? 1 : 0);
    map.insert(QStringLiteral("CoThoiHan"), item.coThoiHan.value_or(false) ? 1 : 0);
    return map.toJsonBytes();
}

// The record is taken by value because the coroutine is suspended during the request and a
// reference could outlive the caller's object. The running-write marker lives in the coroutine
// until it ends, also when it ends by an exception.
QCoro::Task<> postGoods(DSHangModel item)
{
    const RunningWrite running;
    const QUrl url = goodsSaveUrl(item.uid.value_or(QString()));
    const QByteArray body = goodsSaveBody(item);
    qCInfo(lcHotelGoods).noquote() << "Saving item: " + QString::fromUtf8(body);
    http::Headers headers {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}};
    const http::Response response = co_await http::post(url, body, headers, http::NoTimeout);
    // Only 200 counts as saved; 201 or 204 throw as well. The response text is filled in last, so
    // a "%1" inside it is not taken for a placeholder.
    if (response.status != 200)
        throw HttpError(response.status, response.body,
            QStringLiteral("Exception: Server responded with status code %1. Message: %2")
                .arg(response.status)
                .arg(response.text()));
}

// Adding inserts the record. An edit that keeps its uid, or comes without a previous one, is a
// plain update, and only a changed uid needs the batch further down. The lock is held until the
// coroutine ends, so it covers the lookup and the commit together.
QCoro::Task<> storeSavedGoods(DSHangModel item, bool adding, std::optional<QString> previousUid)
{
    const RunningWrite running;
    // After a download of the goods under way has committed, not before.
    const vx::data::TableLock lock = co_await vx::data::lockTable(QStringLiteral("dshang"));
    data::DBHelper &db = data::DBHelper::instance();
    if (adding) {
        co_await db.insertDSHang(item);
        co_return;
    }
    if (!previousUid || *previousUid == item.uid) {
        co_await db.updateDSHang(item);
        co_return;
    }
    // A new code: the row held under the old one becomes the saved record,
    // unless a row already carries the new code, which then takes it.
    const QString sql = QStringLiteral("SELECT 1 FROM dshang WHERE UID = ? LIMIT 1");
    QVariantList newArgs;
    // An absent uid is bound as NULL, which "=" never matches in SQL, so the lookup then finds
    // nothing.
    newArgs << (item.uid ? QVariant(*item.uid) : QVariant());
    QVariantList oldArgs;
    oldArgs << *previousUid;
    const QString table = QStringLiteral("DSHang");
    const QString where = QStringLiteral("UID = ?");
    // Has to be answered before the batch is filled, since it decides which statements go in. The
    // lock keeps other holders of the same lock from changing the answer in between.
    const QList<QVariantMap> already = co_await db.rawQuery(sql, newArgs);
    data::Batch batch = co_await db.startBatch();
    // Example: "SP17" becomes "K01 - Khăn". If no row has the new uid, row "SP17" is overwritten
    // with the record. If one has it, "SP17" is deleted and that other row is overwritten, which
    // leaves one row for the product instead of two.
    if (already.isEmpty()) {
        batch.update(table, item.toMap(), where, oldArgs);
    } else {
        batch.deleteRows(table, where, oldArgs);
        batch.update(table, item.toMap(), where, newArgs);
    }
    co_await db.commitBatch(std::move(batch));
}

QList<DetailLine> goodsDetailLines(const DSHangModel &item)
{
    QList<DetailLine> out;
    // Drops a row whose value is absent or empty, so the callers below need no checks of their
    // own.
    const auto row = [&out](const char *label, const std::optional<QString> &value) {
        if (value && !value->isEmpty())
            out.append({DetailLine::Row, QString::fromUtf8(label), *value});
    };
    const auto heading = [&out](const char *text) { out.append({DetailLine::Heading, QString::fromUtf8(text), {}}); };
    // Gives a value in every case, so the two flag rows are always shown, with an absent flag
    // reading "Không".
    const auto yesNo = [](const std::optional<bool> &flag) {
        return std::optional<QString>(flag.value_or(false) ? QStringLiteral("Có") : QStringLiteral("Không"));
    };
    row("Mã sản phẩm", item.uid);
    row("SKU", item.sku);
    row("Phân loại", item.phanLoai1);
    row("Màu sắc", item.mauSac);
    row("Chất liệu", item.chatLieu);
    row("Xuất xứ", item.xuatXu);
    row("Thương hiệu", item.thuongHieu);
    heading("Thông số kỹ thuật");
    row("Kích thước", item.kichThuoc);
    row("Dung tích", item.dungTich);
    row("Khối lượng", item.khoiLuong);
    row("Quy cách đóng gói", item.quyCachDongGoi);
    row("Số lượng đóng gói", item.soLuongDongGoi);
    row("Kích thước đóng gói", item.kichThuocDongGoi);
    row("Đơn vị", item.donVi);
    heading("Thông tin bổ sung");
    row("Công dụng", item.congDung);
    row("Nhà cung cấp", item.nhaCungCap);
    row("Hàng tiêu hao", yesNo(item.hangTieuHao));
    row("Có thời hạn", yesNo(item.coThoiHan));
    row("Thời hạn sử dụng", item.thoiHanSuDung);
    // This heading appears only together with its text, whereas the two headings above are added
    // even if no row follows them.
    if (item.moTa && !item.moTa->isEmpty()) {
        heading("Mô tả");
        out.append({DetailLine::Text, {}, *item.moTa});
    }
    return out;
}

// ---- stock

ProductIndex::ProductIndex(const QList<DSHangModel> *items) : m_items(items)
{
    // `items` must not be null here. The hash stores positions and the list itself is only pointed
    // to, so changing the list calls for a new index. With duplicate uids the first row wins: A,
    // B, A maps A to 0.
    m_byUid.reserve(items->size());
    for (int i = 0; i < items->size(); ++i)
        if (const auto &uid = items->at(i).uid; uid && !m_byUid.contains(*uid))
            m_byUid.insert(*uid, i);
}

// Null when the uid is absent or unknown, or when there is no list behind the index. Otherwise the
// pointer leads into the goods list and is not owned by the caller.
const DSHangModel *ProductIndex::find(const std::optional<QString> &uid) const
{
    if (!uid || !m_items)
        return nullptr;
    const auto it = m_byUid.constFind(*uid);
    return it == m_byUid.cend() ? nullptr : &m_items->at(*it);
}

QString quantityText(double value)
{
    // Leaves before the suffix step, which would otherwise turn "inf" into "inf.0".
    if (!std::isfinite(value))
        return QString::number(value);
    // Shortest digits that read back as the same number: plain notation below 1e21, an exponent
    // from there on. Whole numbers then get a decimal: 5 gives "5.0", 0.1 stays "0.1", and 1e21
    // stays "1e+21" because of its "e".
    QString text = std::fabs(value) >= 1e21 ? QString::number(value, 'g', QLocale::FloatingPointShortest)
                                            : QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

QString quantityText(const std::optional<double> &value, const QString &absent)
{
    return value ? quantityText(*value) : absent;
}

// Zero is tested first, so it is Red even when the minimum is 0. Without a minimum, 5 is used: 4
// gives Orange and 5 gives Green, as a level equal to the minimum is enough.
StockLevel stockLevel(const std::optional<double> &current, const std::optional<double> &minimum)
{
    if (!current || *current == 0)
        return StockLevel::Red;
    if (*current < minimum.value_or(5.0))
        return StockLevel::Orange;
    return StockLevel::Green;
}

QColor stockLevelColor(StockLevel level)
{
    switch (level) {
    case StockLevel::Red: return QColor(0xF4, 0x43, 0x36);
    case StockLevel::Orange: return QColor(0xFF, 0x98, 0x00);
    case StockLevel::Green: break;
    }
    return QColor(0x4C, 0xAF, 0x50);
}

// Fills lists that run parallel to the rows, all sharing index i, with codes and names already in
// lower case so that filtering need not convert them on each search. Must be called again when
// rows or goods change, because the product pointers lead into the goods list.
void StockList::reset(const QList<TonKhoModel> &rows, const ProductIndex &products)
{
    m_rows = rows;
    const qsizetype n = rows.size();
    m_products.resize(n);
    m_codes.resize(n);
    m_names.resize(n);
    m_hasCode.resize(n);
    m_hasName.resize(n);
    for (qsizetype i = 0; i < n; ++i) {
        const TonKhoModel &row = rows.at(i);
        const DSHangModel *product = products.find(row.maHangID);
        m_products[i] = product;
        m_hasCode[i] = row.maHangID.has_value();
        m_codes[i] = row.maHangID ? row.maHangID->toLower() : QString();
        m_hasName[i] = product && product->tenSanPham;
        m_names[i] = m_hasName[i] ? product->tenSanPham->toLower() : QString();
    }
}

QList<int> StockList::filter(const StockFilter &filter) const
{
    const QString needle = filter.search.toLower();
    QList<int> out;
    out.reserve(m_rows.size());
    for (int i = 0; i < m_rows.size(); ++i) {
        // An empty search lets every row through, including rows with neither a code nor a known
        // product name.
        if (!needle.isEmpty()
            && !((m_hasCode.at(i) && m_codes.at(i).contains(needle))
                || (m_hasName.at(i) && m_names.at(i).contains(needle))))
            continue;
        if (filter.warehouse && m_rows.at(i).khoHangID != filter.warehouse)
            continue;
        out << i;
    }
    // Lowest quantity first, an absent one counting as 0. The stable sort keeps equal rows in
    // their given order: quantities 5, none, 0 come out as rows 1, 2, 0.
    std::stable_sort(out.begin(), out.end(), [this](int a, int b) {
        return m_rows.at(a).soLuongHienTai.value_or(0) < m_rows.at(b).soLuongHienTai.value_or(0);
    });
    return out;
}

// Follows the same rules as distinctTexts, which takes goods only.
QStringList StockList::warehouses() const
{
    QSet<QString> seen;
    QStringList out;
    for (const TonKhoModel &row : m_rows)
        if (row.khoHangID && !row.khoHangID->isEmpty() && !seen.contains(*row.khoHangID)) {
            seen.insert(*row.khoHangID);
            out << *row.khoHangID;
        }
    sortByCode(out);
    return out;
}

std::optional<QDateTime> readStoredDateTime(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString t = text->trimmed();
    // Ten characters can only be a bare date here, and it is read as midnight local time.
    if (t.size() == 10) {
        const QDate date = QDate::fromString(t, Qt::ISODate);
        if (date.isValid())
            return QDateTime(date, QTime(0, 0));
        return std::nullopt;
    }
    QString iso = t;
    // Databases often put a space between date and time where the ISO form has "T": "2024-03-05
    // 14:30:00" is changed at index 10 before parsing.
    if (iso.size() > 10 && iso.at(10) == QLatin1Char(' '))
        iso[10] = QLatin1Char('T');
    QDateTime dt = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(iso, Qt::ISODate);
    if (!dt.isValid())
        return std::nullopt;
    return dt;
}

// Text that cannot be read as a date is shown as stored rather than hidden. Times carrying an
// offset are moved to local time, which can change the day: "2024-03-05T20:00:00Z" shows as
// 06/03/2024 at UTC+7.
QString storedDateText(const std::optional<QString> &text, bool withTime, const QString &absent)
{
    if (!text)
        return absent;
    const auto dt = readStoredDateTime(text);
    if (!dt)
        return *text;
    return dt->toLocalTime().toString(withTime ? QStringLiteral("dd/MM/yyyy HH:mm") : QStringLiteral("dd/MM/yyyy"));
}

// The shelf life is a number of days counted from receipt; without it, or without a readable
// receipt date, there is no expiry to show. Days left from 0 to 29 give Soon and 30 or more
// Normal. Received 1 March 00:00 with 30 days, a batch is Normal at that moment and Soon at noon,
// when 29.5 days truncate to 29.
Expiry batchExpiry(const LoHangModel &batch, const QDateTime &now)
{
    if (!batch.hanSuDung)
        return Expiry::None;
    const auto received = readStoredDateTime(batch.ngayNhap);
    if (!received)
        return Expiry::None;
    const QDateTime expires = received->addSecs(*batch.hanSuDung * 24 * 3600);
    // Whole days, truncated toward zero: 12 hours past the moment is still day 0.
    const qint64 daysLeft = now.msecsTo(expires) / (24LL * 3600 * 1000);
    if (daysLeft < 0)
        return Expiry::Expired;
    if (daysLeft < 30)
        return Expiry::Soon;
    return Expiry::Normal;
}

namespace {
// The whole lowered text must equal a word, so table words have to be in lower case, and text with
// extra words or spaces falls through to Grey. The table is only valid during the call and must
// not be kept.
StatusColor statusBy(const std::optional<QString> &status,
    std::initializer_list<std::pair<std::initializer_list<const char16_t *>, StatusColor>> table)
{
    if (!status)
        return StatusColor::Grey;
    const QString s = status->toLower();
    for (const auto &[words, colour] : table)
        for (const char16_t *w : words)
            if (s == QString::fromUtf16(w))
                return colour;
    return StatusColor::Grey;
}
} // namespace

StatusColor batchStatusColor(const std::optional<QString> &status)
{
    return statusBy(status, {{{u"hoạt động", u"active"}, StatusColor::Green},
                                {{u"đã xuất", u"exported"}, StatusColor::Blue},
                                {{u"hết hàng", u"out of stock"}, StatusColor::Red},
                                {{u"hết hạn", u"expired"}, StatusColor::Purple},
                                {{u"chờ xuất", u"pending"}, StatusColor::Orange}});
}

StatusColor transactionStatusColor(const std::optional<QString> &status)
{
    return statusBy(status, {{{u"hoàn thành", u"completed", u"success"}, StatusColor::Green},
                                {{u"đang xử lý", u"processing", u"pending"}, StatusColor::Orange},
                                {{u"hủy", u"cancelled", u"failed"}, StatusColor::Red}});
}

QColor statusColor(StatusColor colour)
{
    switch (colour) {
    case StatusColor::Green: return QColor(0x4C, 0xAF, 0x50);
    case StatusColor::Blue: return QColor(0x21, 0x96, 0xF3);
    case StatusColor::Red: return QColor(0xF4, 0x43, 0x36);
    case StatusColor::Purple: return QColor(0x9C, 0x27, 0xB0);
    case StatusColor::Orange: return QColor(0xFF, 0x98, 0x00);
    case StatusColor::Grey: break;
    }
    return QColor(0x9E, 0x9E, 0x9E);
}

// Unlike the statuses, this looks for the word anywhere in the text, so "Nhập kho" is Incoming.
// Incoming is tested first and wins when a text holds words of both kinds.
TransactionKind transactionKind(const std::optional<QString> &kind)
{
    if (!kind)
        return TransactionKind::Other;
    const QString k = kind->toLower();
    if (k.contains(QStringLiteral("nhập")) || k.contains(QStringLiteral("import")))
        return TransactionKind::Incoming;
    if (k.contains(QStringLiteral("xuất")) || k.contains(QStringLiteral("export")))
        return TransactionKind::Outgoing;
    return TransactionKind::Other;
}

} // namespace vx::hotel
