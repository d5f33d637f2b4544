/*
 * Computes the derived money and worker figures of a contract form, converts a stored contract to
 * form texts and those texts to a JSON body, and sends that body to the backend. _loadContractData
 * fills the entries, their inputs() feed deriveContractFigures, and _prepareContractData joins
 * entries, figures and cost totals into what submitContract posts. HDMoiFigures keeps the state
 * between edits: the cost totals and the last figures, whose netCN goes into the next calculation.
 * The cost totals therefore have to be set with _initializeUpdatedCosts before the first
 * calculation for a stored contract. Blank number fields count as 0 in the figures but are sent as
 * null.
 */
#include "contracts/hd_moi.h"

#include <QDateTime>
#include <cmath>
#include <limits>

#include "contracts/contracts_log.h"
#include "core/errors.h"
#include "core/http.h"
#include "core/money_text.h"
#include "core/number_text.h"
#include "core/running_writes.h"
#include "core/settings.h"
#include "data/models/contracts_models.h"

namespace vx::contracts {
namespace {

constexpr qint64 MaxWhole = std::numeric_limits<qint64>::max();
constexpr qint64 MinWhole = std::numeric_limits<qint64>::min();

// Brings a 128-bit result back into the qint64 range by stopping at the nearer end, so an
// excessive sum keeps its sign.
qint64 clampWide(__int128 v)
{
    if (v > MaxWhole)
        return MaxWhole;
    if (v < MinWhole)
        return MinWhole;
    return qint64(v);
}

// a + b + … − … without wrapping round.
qint64 sumOf(std::initializer_list<qint64> plus, std::initializer_list<qint64> minus = {})
{
    // The sum runs in 128 bits and is clamped once at the end, so a passing excess can still
    // cancel out. MaxWhole + 5 - 10 gives MaxWhole - 5; clamping after each step would give
    // MaxWhole - 10.
    __int128 total = 0;
    for (qint64 v : plus)
        total += v;
    for (qint64 v : minus)
        total -= v;
    return clampWide(total);
}

// For calculation only: a text that cannot be read counts as 0. _parseDouble keeps that case
// apart, as the saved body needs it.
double decimalInput(const QString &text)
{
    return numtext::parseDecimal(text).value_or(0.0);
}

qint64 wholeInput(const QString &text)
{
    return numtext::parseWholeNumber(text).value_or(0);
}

// The position of a key is its CostKind value. The list in _initializeUpdatedCosts and the Cost
// rows of BodyEntries follow the same order, so a change here has to be made in all three. Too few
// keys would leave null pointers at the end.
const char *const CostKeys[CostKindCount]
    = { "VatLieu", "CVDinhKy", "LeTetTCa", "PhuCap", "NgoaiGiao", "MayMoc", "Luong" };

} // namespace

// Rounds 2.5 to 3 and -2.5 to -3. The checks come before the cast because casting a double outside
// the qint64 range is undefined behaviour.
qint64 nearestWhole(double value)
{
    // NaN and both infinities become 0, not an end of the range.
    if (!std::isfinite(value))
        return 0;
    const double r = std::round(value); // halves away from zero
    // 2^63 is the first double beyond the range.
    if (r >= 9223372036854775808.0)
        return MaxWhole;
    // Strictly less, because -2^63 itself is a valid qint64, unlike +2^63 above.
    if (r < -9223372036854775808.0)
        return MinWhole;
    return qint64(r);
}

// The match is exact, including case; an unknown key gives nullopt, which the callers have to
// handle.
std::optional<CostKind> costKindOf(const QString &key)
{
    for (int i = 0; i < CostKindCount; ++i)
        if (key == QLatin1String(CostKeys[i]))
            return CostKind(i);
    return std::nullopt;
}

// The inverse of costKindOf. The kind is used as an index directly, so it must be a real kind
// below CostKindCount.
QString costKey(CostKind kind)
{
    return QString::fromLatin1(CostKeys[int(kind)]);
}

// Covers exactly the columns that BodyEntries marks as Real or Whole; a new numeric column needs a
// row in both. The list is built on the first call, and the returned reference stays valid until
// the program ends.
const std::vector<std::pair<const char *, numentry::Rule>> &numberFieldRules()
{
    static const std::vector<std::pair<const char *, numentry::Rule>> rules {
        { "congNhanHopDong", WorkersRule }, { "giamSatCoDinh", WorkersRule },
        { "congNhanHDTang", WorkersRule }, { "congNhanHDGiam", WorkersRule },
        { "doanhThuCu", MoneyRule }, { "doanhThuXuatHoaDon", MoneyRule }, { "comCu", MoneyRule },
        { "comCu10phantram", MoneyRule }, { "comKHThucNhan", MoneyRule }, { "comGiam", MoneyRule },
        { "comTangKhongThue", MoneyRule }, { "comTangTinhThue", MoneyRule },
        { "doanhThuTangCNGia", MoneyRule }, { "thoiHanHopDong", TermRule },
        { "chiPhiGiamSat", MoneyRule }, { "giaNetCN", MoneyRule },
    };
    return rules;
}

// A pure function: the same arguments give the same figures. Whole amounts are summed with
// clamping, and only products and quotients go through double. The order of the steps matters,
// since later figures read earlier ones from f.
HDDerivedFigures deriveContractFigures(
    const HDMoiInputs &in, const CostTotals &costs, qint64 previousNetCN)
{
    HDDerivedFigures f;
    const double hopDong = decimalInput(in.congNhanHopDong);
    const double tang = decimalInput(in.congNhanHDTang);
    const double giam = decimalInput(in.congNhanHDGiam);
    const qint64 doanhThuCu = wholeInput(in.doanhThuCu);
    const qint64 xuatHoaDon = wholeInput(in.doanhThuXuatHoaDon);
    const qint64 comCu = wholeInput(in.comCu);
    const qint64 comCu10 = wholeInput(in.comCu10phantram);
    const qint64 comGiam = wholeInput(in.comGiam);
    const qint64 khongThue = wholeInput(in.comTangKhongThue);
    const qint64 tinhThue = wholeInput(in.comTangTinhThue);
    const qint64 tangCNGia = wholeInput(in.doanhThuTangCNGia);
    const qint64 giamSat = wholeInput(in.chiPhiGiamSat);
    const qint64 giaNetCN = wholeInput(in.giaNetCN);

    // May be fractional, zero or negative, since nothing limits giam to the workers there are.
    // With 10, 2 and 1 it is 11.
    const double workers = hopDong + tang - giam;
    f.congNhanDuocCo = workers;
    // Uses the netCN of the previous calculation because this run's netCN depends on this very
    // figure through doanhThuDangThucHien. With giam 1 and a previous netCN of 1000 it is 1000.
    // When giam is not 0, repeating a calculation can thus change the figures.
    f.doanhThuGiamCNGia = nearestWhole(double(previousNetCN) * giam);
    // With 50000, 1000, 2000 and 3000 to add and 1000 to take off, this gives 55000.
    f.doanhThuDangThucHien = sumOf({ doanhThuCu, khongThue, tinhThue, tangCNGia }, { f.doanhThuGiamCNGia });
    f.doanhThuChenhLech = sumOf({ f.doanhThuDangThucHien }, { xuatHoaDon });
    f.comMoi = sumOf({ comCu, khongThue, tinhThue }, { comGiam });
    // A tenth of the taxable increase alone, rounded before use so that phanTramThueMoi and
    // comThucNhan work with the same whole amount. A tinhThue of 15 gives 1.5 and so 2.
    const qint64 tax = nearestWhole(double(tinhThue) * 0.1);
    f.phanTramThueMoi = sumOf({ comCu10, tax });
    f.comThucNhan = sumOf({ f.comMoi }, { comCu10, tax });
    // Subtracts comMoi, the commission before tax, and not comThucNhan. All costs come off in 128
    // bits before the single clamp. With 55000, comMoi 6500, giamSat 5000 and costs of 10500,
    // 33000 remain.
    __int128 remaining = __int128(f.doanhThuDangThucHien) - f.comMoi - giamSat;
    for (qint64 c : costs)
        remaining -= c;
    f.giaTriConLai = clampWide(remaining);
    // Zero or fewer workers give 0, which avoids dividing by zero and a per-head value with its
    // sign turned. 33000 over 11 workers gives 3000.
    f.netCN = workers > 0 ? nearestWhole(double(f.giaTriConLai) / workers) : 0;
    f.chenhLechGia = sumOf({ f.netCN }, { giaNetCN });
    // Works from the already rounded per-head figure, so it need not match the exact total: 100
    // left for 3 workers gives netCN 33 and, with giaNetCN 0, a total of 99.
    f.chenhLechTong = nearestWhole(workers * double(f.chenhLechGia));
    return f;
}

HDMoiFigures::HDMoiFigures(QObject *parent) : QObject(parent) { }

// An unknown key reads as 0, the same as a kind without costs.
qint64 HDMoiFigures::costTotal(const QString &key) const
{
    const std::optional<CostKind> kind = costKindOf(key);
    return kind ? m_costs[size_t(*kind)] : 0;
}

// Replaces all totals, absent ones by 0, in CostKind order. It neither recalculates nor emits
// changed, so a call to _calculateDerivedValues has to follow for the figures to take them in.
void HDMoiFigures::_initializeUpdatedCosts(const LinkHopDongModel &c)
{
    m_costs = { c.chiPhiVatLieu.value_or(0), c.chiPhiCVDinhKy.value_or(0),
        c.chiPhiLeTetTCa.value_or(0), c.chiPhiPhuCap.value_or(0), c.chiPhiNgoaiGiao.value_or(0),
        c.chiPhiMayMoc.value_or(0), c.chiPhiLuong.value_or(0) };
}

// Passes in the old netCN before m_figures is overwritten. The signal comes after the assignment,
// so slots read the new figures; it is sent even when no value differs.
void HDMoiFigures::_calculateDerivedValues(const HDMoiInputs &inputs)
{
    m_figures = deriveContractFigures(inputs, m_costs, m_figures.netCN);
    Q_EMIT changed();
}

// The total replaces the stored one and is not added to it. Returns the message for the user; an
// unknown key returns an empty text and leaves totals and figures as they were.
QString HDMoiFigures::_onCostUpdated(const QString &key, qint64 total, const HDMoiInputs &inputs)
{
    const std::optional<CostKind> kind = costKindOf(key);
    if (!kind)
        return {};
    m_costs[size_t(*kind)] = total;
    _calculateDerivedValues(inputs);
    return QStringLiteral("Chi phí ") + key + QStringLiteral(" đã được cập nhật: ")
        + groupedNumber(total) + QStringLiteral(" VND");
}

// ------------------------------------------------------------ the editor's data

QString _formatToFirstDayOfMonth(const QString &text)
{
    // Turns "2026-01" into "2026-01-01"; a longer "2026-01-15" becomes the same through the branch
    // below. Other texts come back unchanged, and nothing checks that the month exists.
    if (text.size() == 7 && text.contains(QLatin1Char('-')))
        return text + QStringLiteral("-01");
    if (text.size() >= 10)
        return text.left(7) + QStringLiteral("-01");
    return text;
}

// The checks run from the widest right to the narrowest: a new contract, then an admin in any
// letter case, then a stored month that is one of the two periods.
bool _canEditThang(bool isEdit, const LinkHopDongModel *contract, const QString &userRole,
    const QString &currentPeriod, const QString &nextPeriod)
{
    if (!isEdit || !contract)
        return true;
    if (userRole.toLower() == QLatin1String("admin"))
        return true;
    // Must come before the comparison, which dereferences the month.
    if (!contract->thang)
        return false;
    // Compares plain text, so both sides need the same form: "2026-01" does not equal
    // "2026-01-01".
    return *contract->thang == currentPeriod || *contract->thang == nextPeriod;
}

// Returns nullopt for a text that is no whole number, so _prepareContractData can send null where
// wholeInput would make it 0.
std::optional<qint64> _parseInt(const QString &text)
{
    return numtext::parseWholeNumber(text.trimmed());
}

std::optional<double> _parseDouble(const QString &text)
{
    return numtext::parseDecimal(text.trimmed());
}

// Copies the texts that enter the calculation. They are the same columns as in
// hdMoiRecomputingColumns; a new input has to be added to both, or editing it would not refresh
// the figures.
HDMoiInputs HDMoiEntries::inputs() const
{
    HDMoiInputs in;
    in.congNhanHopDong = text("congNhanHopDong");
    in.congNhanHDTang = text("congNhanHDTang");
    in.congNhanHDGiam = text("congNhanHDGiam");
    in.doanhThuCu = text("doanhThuCu");
    in.doanhThuXuatHoaDon = text("doanhThuXuatHoaDon");
    in.comCu = text("comCu");
    in.comCu10phantram = text("comCu10phantram");
    in.comGiam = text("comGiam");
    in.comTangKhongThue = text("comTangKhongThue");
    in.comTangTinhThue = text("comTangTinhThue");
    in.doanhThuTangCNGia = text("doanhThuTangCNGia");
    in.chiPhiGiamSat = text("chiPhiGiamSat");
    in.giaNetCN = text("giaNetCN");
    return in;
}

namespace {

QStringList columnsOf(std::initializer_list<const char *> names)
{
    QStringList out;
    for (const char *n : names)
        out << QString::fromLatin1(n);
    return out;
}

// A stored date or date-time in ISO-8601 ("2026-01-15", "2026-01-15T08:00:00",
// with a zone or milliseconds, or a space for the "T").
std::optional<QDate> isoDateOf(const QString &text)
{
    const QString t = text.trimmed();
    QDate d = QDate::fromString(t, Qt::ISODate);
    // Only a text of exactly ten characters counts as a bare date. A longer one has to pass as a
    // whole date-time below, so a date with an unreadable tail is not accepted for its first part.
    if (d.isValid() && t.size() == 10)
        return d;
    QString withT = t;
    if (withT.size() > 10 && withT[10] == QLatin1Char(' '))
        withT[10] = QLatin1Char('T');
    const QDateTime dt = QDateTime::fromString(withT, Qt::ISODateWithMs);
    // The date is the one written in the text, not converted to local time: "2026-01-15T23:30:00Z"
    // gives 15 January in every zone.
    if (dt.isValid())
        return dt.date();
    return std::nullopt;
}

// Says where _prepareContractData takes a value from: the entry texts, read as text, real or whole
// number; the derived figures; the cost totals; or the two held dates.
enum class BodyKind { Text, Real, Whole, Figure, Cost, StartDate, EndDate };

struct BodyEntry {
    const char *key;
    BodyKind kind;
};

// The order here is the order of the keys in the JSON body. The Cost rows carry no index of their
// own and must stay in CostKind order.
constexpr BodyEntry BodyEntries[] = {
    { "tenHopDong", BodyKind::Text },
    { "maKinhDoanh", BodyKind::Text },
    { "soHopDong", BodyKind::Text },
    { "diaChi", BodyKind::Text },
    { "vungMien", BodyKind::Text },
    { "trangThai", BodyKind::Text },
    { "loaiHinh", BodyKind::Text },
    { "ghiChuHopDong", BodyKind::Text },
    { "fileHopDong", BodyKind::Text },
    { "congNhanHopDong", BodyKind::Real },
    { "giamSatCoDinh", BodyKind::Real },
    { "congNhanHDTang", BodyKind::Real },
    { "congNhanHDGiam", BodyKind::Real },
    { "congNhanDuocCo", BodyKind::Figure },
    { "doanhThuCu", BodyKind::Whole },
    { "doanhThuXuatHoaDon", BodyKind::Whole },
    { "comCu", BodyKind::Whole },
    { "comCu10phantram", BodyKind::Whole },
    { "comKHThucNhan", BodyKind::Whole },
    { "comGiam", BodyKind::Whole },
    { "comTangKhongThue", BodyKind::Whole },
    { "comTangTinhThue", BodyKind::Whole },
    { "doanhThuTangCNGia", BodyKind::Whole },
    { "comTenKhachHang", BodyKind::Text },
    { "doanhThuGiamCNGia", BodyKind::Figure },
    { "doanhThuDangThucHien", BodyKind::Figure },
    { "doanhThuChenhLech", BodyKind::Figure },
    { "comMoi", BodyKind::Figure },
    { "phanTramThueMoi", BodyKind::Figure },
    { "comThucNhan", BodyKind::Figure },
    { "thoiHanHopDong", BodyKind::Whole },
    { "thoiHanBatDau", BodyKind::StartDate },
    { "thoiHanKetthuc", BodyKind::EndDate },
    { "chiPhiGiamSat", BodyKind::Whole },
    { "giaNetCN", BodyKind::Whole },
    { "netVung", BodyKind::Text },
    { "chiPhiVatLieu", BodyKind::Cost },
    { "chiPhiCVDinhKy", BodyKind::Cost },
    { "chiPhiLeTetTCa", BodyKind::Cost },
    { "chiPhiPhuCap", BodyKind::Cost },
    { "chiPhiNgoaiGiao", BodyKind::Cost },
    { "chiPhiMayMoc", BodyKind::Cost },
    { "chiPhiLuong", BodyKind::Cost },
    { "giaTriConLai", BodyKind::Figure },
    { "netCN", BodyKind::Figure },
    { "chenhLechGia", BodyKind::Figure },
    { "chenhLechTong", BodyKind::Figure },
    { "daoHanHopDong", BodyKind::Text },
    { "congViecCanGiaiQuyet", BodyKind::Text },
    { "congNhanCa1", BodyKind::Text },
    { "congNhanCa2", BodyKind::Text },
    { "congNhanCa3", BodyKind::Text },
    { "congNhanCaHC", BodyKind::Text },
    { "congNhanCaKhac", BodyKind::Text },
    { "congNhanGhiChuBoTriNhanSu", BodyKind::Text },
    { "thang", BodyKind::Text },
    { "nguoiTao", BodyKind::Text },
};
// Makes a dropped or added row a compile error until the count is changed on purpose. The uid is
// not counted, as it is added only for some records.
static_assert(std::size(BodyEntries) == 57);

// A text of nothing but spaces is sent as null; others are sent without their outer spaces.
nlohmann::ordered_json textOrNull(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return nullptr;
    return t.toStdString();
}

// A key not found among wholes() falls through to the worker count, so every other Figure key in
// BodyEntries must be spelled exactly as it is there.
nlohmann::ordered_json figureOf(const HDDerivedFigures &f, const char *key)
{
    for (const auto &[name, value] : f.wholes())
        if (qstrcmp(name, key) == 0)
            return value;
    // congNhanDuocCo, the one real; a worker count that is not finite cannot
    // come from finite inputs, but JSON has no form for one.
    return std::isfinite(f.congNhanDuocCo) ? nlohmann::ordered_json(f.congNhanDuocCo)
                                           : nlohmann::ordered_json(0.0);
}

} // namespace

// Leaves out vungMien, trangThai, loaiHinh, netVung and thang, which _loadContractData fills all
// the same.
const QStringList &hdMoiFieldColumns()
{
    static const QStringList columns = columnsOf({ "tenHopDong", "maKinhDoanh", "soHopDong",
        "diaChi", "ghiChuHopDong", "fileHopDong", "congNhanHopDong", "giamSatCoDinh",
        "congNhanHDTang", "congNhanHDGiam", "doanhThuCu", "doanhThuXuatHoaDon", "comCu",
        "comCu10phantram", "comKHThucNhan", "comGiam", "comTangKhongThue", "comTangTinhThue",
        "doanhThuTangCNGia", "comTenKhachHang", "thoiHanHopDong", "thoiHanBatDau",
        "thoiHanKetthuc", "chiPhiGiamSat", "giaNetCN", "daoHanHopDong", "congViecCanGiaiQuyet",
        "congNhanCa1", "congNhanCa2", "congNhanCa3", "congNhanCaHC", "congNhanCaKhac",
        "congNhanGhiChuBoTriNhanSu" });
    return columns;
}

// An edit in a column outside this list cannot change a derived figure, so it needs no new
// calculation.
const QStringList &hdMoiRecomputingColumns()
{
    static const QStringList columns = columnsOf({ "congNhanHopDong", "congNhanHDTang",
        "congNhanHDGiam", "doanhThuCu", "doanhThuXuatHoaDon", "comCu", "comCu10phantram",
        "comGiam", "comTangKhongThue", "comTangTinhThue", "doanhThuTangCNGia", "chiPhiGiamSat",
        "giaNetCN" });
    return columns;
}

// Absent values become empty texts, not "0", so saving an untouched field sends null again. It
// does not fill nguoiTao, which the caller has to supply for the body.
HDMoiEntries _loadContractData(const LinkHopDongModel &c, const QString &currentPeriod)
{
    HDMoiEntries e;
    auto put = [&e](const char *column, const QString &value) {
        e.texts.insert(QString::fromLatin1(column), value);
    };
    auto text = [&put](const char *column, const std::optional<QString> &v) {
        put(column, v.value_or(QString()));
    };
    auto real = [&put](const char *column, const std::optional<double> &v) {
        put(column, v ? decimalText(*v) : QString());
    };
    auto whole = [&put](const char *column, const std::optional<qint64> &v) {
        put(column, v ? QString::number(*v) : QString());
    };
    text("tenHopDong", c.tenHopDong);
    text("maKinhDoanh", c.maKinhDoanh);
    text("soHopDong", c.soHopDong);
    text("diaChi", c.diaChi);
    text("ghiChuHopDong", c.ghiChuHopDong);
    text("fileHopDong", c.fileHopDong);
    text("comTenKhachHang", c.comTenKhachHang);
    text("daoHanHopDong", c.daoHanHopDong);
    text("congViecCanGiaiQuyet", c.congViecCanGiaiQuyet);
    text("congNhanCa1", c.congNhanCa1);
    text("congNhanCa2", c.congNhanCa2);
    text("congNhanCa3", c.congNhanCa3);
    text("congNhanCaHC", c.congNhanCaHC);
    text("congNhanCaKhac", c.congNhanCaKhac);
    text("congNhanGhiChuBoTriNhanSu", c.congNhanGhiChuBoTriNhanSu);
    text("vungMien", c.vungMien);
    text("loaiHinh", c.loaiHinh);
    text("netVung", c.netVung);
    put("trangThai", c.trangThai.value_or(QStringLiteral("Duy trì")));
    // The current period serves only a record without a month; a stored month is kept exactly as
    // it is.
    put("thang", c.thang ? *c.thang : _formatToFirstDayOfMonth(currentPeriod));
    real("congNhanHopDong", c.congNhanHopDong);
    real("giamSatCoDinh", c.giamSatCoDinh);
    real("congNhanHDTang", c.congNhanHDTang);
    real("congNhanHDGiam", c.congNhanHDGiam);
    whole("doanhThuCu", c.doanhThuCu);
    whole("doanhThuXuatHoaDon", c.doanhThuXuatHoaDon);
    whole("comCu", c.comCu);
    whole("comCu10phantram", c.comCu10phantram);
    whole("comKHThucNhan", c.comKHThucNhan);
    whole("comGiam", c.comGiam);
    whole("comTangKhongThue", c.comTangKhongThue);
    whole("comTangTinhThue", c.comTangTinhThue);
    whole("doanhThuTangCNGia", c.doanhThuTangCNGia);
    whole("thoiHanHopDong", c.thoiHanHopDong);
    whole("chiPhiGiamSat", c.chiPhiGiamSat);
    whole("giaNetCN", c.giaNetCN);
    // Fills both the text and the held date. A date that cannot be read keeps its stored text and
    // leaves the held date empty, so saving sends that text back instead of losing it.
    auto date = [&](const char *column, const std::optional<QString> &v,
                    std::optional<QDate> &held) {
        if (!v || v->isEmpty()) {
            put(column, QString());
            return;
        }
        held = isoDateOf(*v);
        put(column, held ? held->toString(QStringLiteral("yyyy-MM-dd")) : *v);
    };
    date("thoiHanBatDau", c.thoiHanBatDau, e.startDate);
    date("thoiHanKetthuc", c.thoiHanKetthuc, e.endDate);
    e.uid = c.uid;
    return e;
}

// Each key of BodyEntries ends up in the body, with null where there is no usable value, so a
// cleared field is sent and not left out.
nlohmann::ordered_json _prepareContractData(
    const HDMoiEntries &entries, const HDDerivedFigures &figures, const CostTotals &costs)
{
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    int cost = 0;
    for (const BodyEntry &entry : BodyEntries) {
        const QString text = entries.text(entry.key);
        // Creates the key in its place. An ordered_json object keeps its members in a vector, so
        // this reference holds only until the next key is inserted and must not outlive the loop
        // pass.
        nlohmann::ordered_json &v = body[entry.key];
        switch (entry.kind) {
        case BodyKind::Text:
            v = textOrNull(text);
            break;
        case BodyKind::Real:
            if (const std::optional<double> d = _parseDouble(text))
                v = *d;
            else
                v = nullptr;
            break;
        case BodyKind::Whole:
            if (const std::optional<qint64> n = _parseInt(text))
                v = *n;
            else
                v = nullptr;
            break;
        case BodyKind::Figure:
            v = figureOf(figures, entry.key);
            break;
        case BodyKind::Cost:
            // The nth Cost row takes the nth total, whatever its key says.
            v = costs[size_t(cost++)];
            break;
        case BodyKind::StartDate:
        case BodyKind::EndDate: {
            const std::optional<QDate> &held
                = entry.kind == BodyKind::StartDate ? entries.startDate : entries.endDate;
            // A held date wins over the text in the entry; the text is used only when no date is
            // held.
            v = held ? nlohmann::ordered_json(
                           held->toString(QStringLiteral("yyyy-MM-dd")).toStdString())
                     : textOrNull(text);
            break;
        }
        }
    }
    // The key is present only for a record that came with a uid, so its absence marks a new
    // contract in the body.
    if (entries.uid)
        body["uid"] = textOrNull(*entries.uid);
    return body;
}

// Appends a stored value that the fixed list lacks, so that the dropdown can still show it. An
// empty value adds nothing, and one already listed is not doubled.
QStringList _buildSafeDropdownItems(const QStringList &fixed, const QString &current)
{
    QStringList items = fixed;
    if (!current.isEmpty() && !items.contains(current))
        items << current;
    return items;
}

namespace {

vx::http::Headers jsonHeaders()
{
    vx::http::Headers headers;
    vx::http::setHeader(headers, "Content-Type", "application/json");
    return headers;
}

// Reads the setting on each call, so a changed address applies from the next request. Both callers
// call it inside their try block, where an exception from here is treated like a failed request.
QUrl backendUrl(const char *path)
{
    const QString base
        = vx::Settings::current().requireText(QString::fromLatin1(vx::setting::BackendUrl));
    return vx::http::join(base, path);
}

} // namespace

// Every failure, from a missing setting to an unusable answer, ends in a log line and nullopt, so
// the caller needs no try block for a failed request.
QCoro::Task<std::optional<QString>> fetchNextBusinessCode()
{
    try {
        const QUrl url = backendUrl("/hdsomoi");
        const vx::http::Headers headers = jsonHeaders();
        const vx::http::Response reply = co_await vx::http::get(url, headers, vx::http::NoTimeout);
        if (reply.status != 200) {
            qCWarning(lcContracts) << "Next business code: status" << reply.status;
            co_return std::nullopt;
        }
        // With exceptions turned off, broken JSON gives a discarded value, which then fails the
        // is_object test below.
        const nlohmann::ordered_json body
            = nlohmann::ordered_json::parse(reply.body.toStdString(), nullptr, false);
        if (!body.is_object() || !body.contains("soMoi") || body["soMoi"].is_null()) {
            qCWarning(lcContracts) << "Next business code: no soMoi in the answer";
            co_return std::nullopt;
        }
        const nlohmann::ordered_json &code = body["soMoi"];
        // A string is taken without its quotes; another JSON value is used as written, so the
        // number 125 becomes "125".
        co_return code.is_string() ? QString::fromStdString(code.get<std::string>())
                                   : QString::fromStdString(code.dump());
    } catch (...) {
        qCWarning(lcContracts).noquote()
            << "Next business code failed:" << vx::describeError(std::current_exception());
    }
    co_return std::nullopt;
}

// Returns normally only when the server has accepted the contract, and otherwise throws vx::Error
// with a text. After a broken connection the error means that no confirmation came, not that
// nothing was stored. The body is taken by value because it has to outlive the caller's expression
// while the coroutine is suspended.
QCoro::Task<> submitContract(nlohmann::ordered_json body)
{
    // Lives until the coroutine ends, by return or by exception, and so spans the whole request.
    const vx::RunningWrite running;
    // The two texts keep a technical failure apart from a refusal by the server. Both are thrown
    // after the try block, since a throw inside it would land in the catch-all.
    QString cause;
    QString refusal;
    try {
        const QUrl url = backendUrl("/hdupdate");
        const vx::http::Headers headers = jsonHeaders();
        const QByteArray text = QByteArray::fromStdString(body.dump());
        const vx::http::Response reply
            = co_await vx::http::post(url, text, headers, vx::http::NoTimeout);
        // Only 200 is taken as success; other codes, 201 included, count as failures.
        if (reply.status != 200) {
            cause = QStringLiteral("Exception: Server returned %1: %2")
                        .arg(reply.status)
                        .arg(QString::fromUtf8(reply.body));
        } else {
            const nlohmann::ordered_json answer
                = nlohmann::ordered_json::parse(reply.body.toStdString(), nullptr, false);
            if (!answer.is_object()) {
                cause = QStringLiteral("FormatException: the answer is not a JSON object");
            } else if (answer.contains("success") && answer["success"] == false) {
                // A refusal told in a 200 answer is no success either.
                const auto message = answer.find("message");
                // Uses the server's message when it is a non-empty string, and otherwise the whole
                // answer. The refusal is thus never empty here, which the test after the try block
                // relies on.
                refusal = message != answer.end() && message->is_string()
                        && !message->get<std::string>().empty()
                    ? QString::fromStdString(message->get<std::string>())
                    : QString::fromUtf8(reply.body);
            } else {
                // The only way out without an exception. An object with no "success" key also
                // counts as accepted.
                co_return;
            }
        }
    } catch (...) {
        cause = vx::describeError(std::current_exception());
    }
    if (!refusal.isEmpty()) {
        qCWarning(lcContracts).noquote() << "Contract save refused:" << refusal;
        // Passes on the server's own words without the connection prefix that the other failures
        // get.
        throw vx::Error(refusal);
    }
    qCWarning(lcContracts).noquote() << "Contract save failed:" << cause;
    throw vx::Error(QStringLiteral("Exception: Không thể kết nối đến server: ") + cause);
}

} // namespace vx::contracts
