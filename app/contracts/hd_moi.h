#pragma once

#include <QCoroTask>
#include <QDate>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <vector>

#include "core/number_entry.h"

struct LinkHopDongModel;

namespace vx::contracts {

// The nearest whole number, halves away from zero (2.5 -> 3, -2.5 -> -3).
// Not-a-number and infinities give 0; a value beyond the 64-bit range gives
// the nearest end of it.
qint64 nearestWhole(double value);

// What the editor's number fields hold as they are typed: the money fields
// whole dong, the worker counts decimals (halves); both may be negative. The
// term is whole months (its range, 1 to 60, is checked on saving).
inline const numentry::Rule MoneyRule { numentry::Form::Whole, true };
inline const numentry::Rule WorkersRule { numentry::Form::Decimal, true };
inline const numentry::Rule TermRule { numentry::Form::Whole, true };
// The number fields with their rules, by column, in the form's order.
const std::vector<std::pair<const char *, numentry::Rule>> &numberFieldRules();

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

    // The ten whole-number figures by their key, in the body's order.
    std::array<std::pair<const char *, qint64>, 10> wholes() const
    {
        return { { { "doanhThuGiamCNGia", doanhThuGiamCNGia }, { "doanhThuDangThucHien", doanhThuDangThucHien },
            { "doanhThuChenhLech", doanhThuChenhLech }, { "comMoi", comMoi },
            { "phanTramThueMoi", phanTramThueMoi }, { "comThucNhan", comThucNhan },
            { "giaTriConLai", giaTriConLai }, { "netCN", netCN }, { "chenhLechGia", chenhLechGia },
            { "chenhLechTong", chenhLechTong } } };
    }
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

// ------------------------------------------------------------ the editor's data

// The month of a period: "2026-06" and "2026-06-15…" become "2026-06-01";
// any other text (the empty one too) stays as it is. The digits are not read.
QString _formatToFirstDayOfMonth(const QString &text);

// Whether the editor may change the contract: always for a new one (or an
// edit without a record) and for an administrator (role lower-cased, not
// trimmed, "admin"); otherwise only when its month is, as exact text, the
// current or the next period.
bool _canEditThang(bool isEdit, const LinkHopDongModel *contract, const QString &userRole,
    const QString &currentPeriod, const QString &nextPeriod);

// A field's text as the body reads it: trimmed, empty as none; a text that is
// no number, or whose number is not finite or out of range, is none too.
std::optional<qint64> _parseInt(const QString &text);
std::optional<double> _parseDouble(const QString &text);

// What the editor holds when its body is built: the texts of its fields and
// selections under their columns ("tenHopDong", "vungMien", …, "thang",
// "nguoiTao"), the held dates and the contract's uid when it is edited.
struct HDMoiEntries {
    QHash<QString, QString> texts;
    std::optional<QDate> startDate;
    std::optional<QDate> endDate;
    std::optional<QString> uid;

    QString text(const char *column) const { return texts.value(QString::fromLatin1(column)); }
    HDMoiInputs inputs() const;
};

// The columns of the editor's text and number fields, in form order.
const QStringList &hdMoiFieldColumns();
// The thirteen fields whose every change recomputes the figures.
const QStringList &hdMoiRecomputingColumns();

// The entries of an opened contract: texts as stored (absent as empty), the
// four worker figures in their shortest real form ("5.0"), whole numbers as
// plain digits, dates parsed from ISO-8601 and shown as "yyyy-MM-dd" (a date
// that does not parse is shown as stored and not held), the status absent as
// "Duy trì" and the month as stored (absent: the current period's month).
HDMoiEntries _loadContractData(const LinkHopDongModel &contract, const QString &currentPeriod);

// The body POSTed to /hdupdate: 57 keys in their fixed order, then "uid" when
// one is given. Texts are trimmed and an empty one is null; numbers that do
// not read are null; reals keep their fraction ("5.0").
nlohmann::ordered_json _prepareContractData(
    const HDMoiEntries &entries, const HDDerivedFigures &figures, const CostTotals &costs);

// A fixed list of choices with `current` appended when it is set and not among them.
QStringList _buildSafeDropdownItems(const QStringList &fixed, const QString &current);

// GET /hdsomoi: the next business code as text, or none for any failure
// (logged, never shown).
QCoro::Task<std::optional<QString>> fetchNextBusinessCode();

// POST /hdupdate. Throws vx::Error with the text the editor shows after
// "Lỗi: ": for a refusal, no answer or an answer that is no JSON object
// "Exception: Không thể kết nối đến server: " and the cause; for an answer
// whose "success" is false, its message.
QCoro::Task<> submitContract(nlohmann::ordered_json body);

} // namespace vx::contracts
