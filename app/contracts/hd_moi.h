#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <optional>

struct LinkHopDongModel;

namespace vx::contracts {

// The nearest whole number, halves away from zero (2.5 -> 3, -2.5 -> -3).
// Not-a-number and infinities give 0; a value beyond the 64-bit range gives
// the nearest end of it.
qint64 nearestWhole(double value);

// The editor's typed inputs, as the texts of its fields.
struct HDMoiInputs {
    QString congNhanHopDong;
    QString congNhanHDTang;
    QString congNhanHDGiam;
    QString doanhThuCu;
    QString doanhThuXuatHoaDon;
    QString comCu;
    QString comCu10phantram;
    QString comGiam;
    QString comTangKhongThue;
    QString comTangTinhThue;
    QString doanhThuTangCNGia;
    QString chiPhiGiamSat;
    QString giaNetCN;
};

// The seven cost kinds, in their fixed order.
enum class CostKind { VatLieu, CVDinhKy, LeTetTCa, PhuCap, NgoaiGiao, MayMoc, Luong };
inline constexpr int CostKindCount = 7;
// "VatLieu" … "Luong"; nothing for any other text (compared exactly).
std::optional<CostKind> costKindOf(const QString &key);
QString costKey(CostKind kind);

using CostTotals = std::array<qint64, CostKindCount>;

struct HDDerivedFigures {
    double congNhanDuocCo = 0;
    qint64 doanhThuGiamCNGia = 0;
    qint64 doanhThuDangThucHien = 0;
    qint64 doanhThuChenhLech = 0;
    qint64 comMoi = 0;
    qint64 phanTramThueMoi = 0;
    qint64 comThucNhan = 0;
    qint64 giaTriConLai = 0;
    qint64 netCN = 0;
    qint64 chenhLechGia = 0;
    qint64 chenhLechTong = 0;

    bool operator==(const HDDerivedFigures &) const = default;
};

// The derived figures of one contract month. `previousNetCN` is the netCN of
// the editor's previous computation (0 for the first): the revenue decrease
// is worked out from it, so with workers removed the figures move with each
// recomputation. Whole-number sums saturate at the 64-bit range.
HDDerivedFigures deriveContractFigures(
    const HDMoiInputs &inputs, const CostTotals &costs, qint64 previousNetCN);

// The editor's figures and cost totals: what HDMoiScreen computes and saves.
// changed() follows every recomputation, with the totals and the figures
// already consistent.
class HDMoiFigures final : public QObject {
    Q_OBJECT
public:
    explicit HDMoiFigures(QObject *parent = nullptr);

    const HDDerivedFigures &figures() const { return m_figures; }
    const CostTotals &costTotals() const { return m_costs; }
    // The total of a cost key; 0 for any other text.
    qint64 costTotal(const QString &key) const;

    // The totals of an opened record, an absent one as 0.
    void _initializeUpdatedCosts(const LinkHopDongModel &contract);
    void _calculateDerivedValues(const HDMoiInputs &inputs);
    // Stores the total of `key` and recomputes; gives the editor's message
    // ("Chi phí VatLieu đã được cập nhật: 1.200.000 VND"). An unknown key
    // changes nothing and gives an empty text.
    QString _onCostUpdated(const QString &key, qint64 total, const HDMoiInputs &inputs);

Q_SIGNALS:
    void changed();

private:
    HDDerivedFigures m_figures;
    CostTotals m_costs {};
};

} // namespace vx::contracts
