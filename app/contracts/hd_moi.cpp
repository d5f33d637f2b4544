#include "contracts/hd_moi.h"

#include <cmath>
#include <limits>

#include "core/money_text.h"
#include "core/number_text.h"
#include "data/models/contracts_models.h"

namespace vx::contracts {
namespace {

constexpr qint64 MaxWhole = std::numeric_limits<qint64>::max();
constexpr qint64 MinWhole = std::numeric_limits<qint64>::min();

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
    __int128 total = 0;
    for (qint64 v : plus)
        total += v;
    for (qint64 v : minus)
        total -= v;
    return clampWide(total);
}

double decimalInput(const QString &text)
{
    return numtext::parseDecimal(text).value_or(0.0);
}

qint64 wholeInput(const QString &text)
{
    return numtext::parseWholeNumber(text).value_or(0);
}

const char *const CostKeys[CostKindCount]
    = { "VatLieu", "CVDinhKy", "LeTetTCa", "PhuCap", "NgoaiGiao", "MayMoc", "Luong" };

} // namespace

qint64 nearestWhole(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double r = std::round(value); // halves away from zero
    // 2^63 is the first double beyond the range.
    if (r >= 9223372036854775808.0)
        return MaxWhole;
    if (r < -9223372036854775808.0)
        return MinWhole;
    return qint64(r);
}

std::optional<CostKind> costKindOf(const QString &key)
{
    for (int i = 0; i < CostKindCount; ++i)
        if (key == QLatin1String(CostKeys[i]))
            return CostKind(i);
    return std::nullopt;
}

QString costKey(CostKind kind)
{
    return QString::fromLatin1(CostKeys[int(kind)]);
}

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

    const double workers = hopDong + tang - giam;
    f.congNhanDuocCo = workers;
    f.doanhThuGiamCNGia = nearestWhole(double(previousNetCN) * giam);
    f.doanhThuDangThucHien = sumOf({ doanhThuCu, khongThue, tinhThue, tangCNGia }, { f.doanhThuGiamCNGia });
    f.doanhThuChenhLech = sumOf({ f.doanhThuDangThucHien }, { xuatHoaDon });
    f.comMoi = sumOf({ comCu, khongThue, tinhThue }, { comGiam });
    const qint64 tax = nearestWhole(double(tinhThue) * 0.1);
    f.phanTramThueMoi = sumOf({ comCu10, tax });
    f.comThucNhan = sumOf({ f.comMoi }, { comCu10, tax });
    __int128 remaining = __int128(f.doanhThuDangThucHien) - f.comMoi - giamSat;
    for (qint64 c : costs)
        remaining -= c;
    f.giaTriConLai = clampWide(remaining);
    f.netCN = workers > 0 ? nearestWhole(double(f.giaTriConLai) / workers) : 0;
    f.chenhLechGia = sumOf({ f.netCN }, { giaNetCN });
    f.chenhLechTong = nearestWhole(workers * double(f.chenhLechGia));
    return f;
}

HDMoiFigures::HDMoiFigures(QObject *parent) : QObject(parent) { }

qint64 HDMoiFigures::costTotal(const QString &key) const
{
    const std::optional<CostKind> kind = costKindOf(key);
    return kind ? m_costs[size_t(*kind)] : 0;
}

void HDMoiFigures::_initializeUpdatedCosts(const LinkHopDongModel &c)
{
    m_costs = { c.chiPhiVatLieu.value_or(0), c.chiPhiCVDinhKy.value_or(0),
        c.chiPhiLeTetTCa.value_or(0), c.chiPhiPhuCap.value_or(0), c.chiPhiNgoaiGiao.value_or(0),
        c.chiPhiMayMoc.value_or(0), c.chiPhiLuong.value_or(0) };
}

void HDMoiFigures::_calculateDerivedValues(const HDMoiInputs &inputs)
{
    m_figures = deriveContractFigures(inputs, m_costs, m_figures.netCN);
    Q_EMIT changed();
}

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

} // namespace vx::contracts
