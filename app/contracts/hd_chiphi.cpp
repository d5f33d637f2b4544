/*
 * Shows and edits the cost lines of a contract, with one dialog class serving seven kinds of cost.
 * A descriptor per kind supplies the table operations, form fields, formula and row text, and the
 * dialog builds itself from these. Typing in a watched field recalculates the amounts. A save or
 * delete first changes the local table, then posts the change to the backend while the table lock
 * is held, then sums the table and hands the total to the caller's callback. The cost key links a
 * descriptor with its sum function and its opener, so the three must agree.
 */
#include "contracts/hd_chiphi.h"
#include "ui/plain_label.h"

#include <QAbstractItemView>
#include <QFrame>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QIcon>
#include <QPixmap>
#include <algorithm>
#include <cmath>
#include <limits>

#include "contracts/contracts_log.h"
#include "contracts/hd_moi.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/http.h"
#include "core/money_text.h"
#include "core/navigator.h"
#include "core/number_text.h"
#include "core/running_writes.h"
#include "core/settings.h"
#include "core/uuid.h"
#include "data/models/contract_costs_models.h"
#include "data/table_lock.h"
#include "data/tables/contract_costs_tables.h"
#include "ui/busy_ring.h"
#include "ui/number_field.h"
#include "ui/question_dialog.h"
#include "ui/write_guard.h"

namespace vx::contracts {
namespace {

using vx::data::CostLineTable;

// Flattens a typed record into a map from column key to value, so that the dialog, model and
// delegate need not be templates. M::fromMap goes the other way.
template <class M> CostLine costLineOf(const M &record)
{
    CostLine line;
    for (const auto &f : M::fields())
        line.insert(f.key(), f.write(record));
    return line;
}

// Binds the table operations of one model type to plain function objects, which lets a descriptor
// hold them without naming the type. The lambdas capture nothing and the coroutines take their
// arguments by value, so a suspended call depends neither on the ops object nor on the caller's
// variables.
template <class M> CostTableOps costOpsFor()
{
    CostTableOps ops;
    ops.byContract = [](QString hopDongID) -> QCoro::Task<QList<CostLine>> {
        const QList<M> records = co_await CostLineTable<M>::byContract(std::move(hopDongID));
        QList<CostLine> lines;
        lines.reserve(records.size());
        for (const M &r : records)
            lines.append(costLineOf(r));
        co_return lines;
    };
    ops.insert = [](CostLine line) -> QCoro::Task<qint64> {
        M record = M::fromMap(line);
        const qint64 id = co_await CostLineTable<M>::insert(std::move(record));
        co_return id;
    };
    ops.update = [](CostLine line) -> QCoro::Task<qint64> {
        M record = M::fromMap(line);
        const qint64 changed = co_await CostLineTable<M>::update(std::move(record));
        co_return changed;
    };
    ops.remove = [](QString uid) -> QCoro::Task<qint64> {
        const qint64 removed = co_await CostLineTable<M>::remove(std::move(uid));
        co_return removed;
    };
    // The changes come from the form and carry no uid or contract id, so they are laid over the
    // edited line by the model's own copyWith.
    ops.copyWith = [](const CostLine &edited, const CostLine &changes) {
        return costLineOf(M::fromMap(edited).copyWith(M::fromMap(changes)));
    };
    // The line passes through its model once more, so the backend gets the model's form of the
    // data and not the raw map of the dialog.
    ops.wireData = [](const CostLine &line) { return M::fromMap(line).toMap().toJson(); };
    return ops;
}

// What a list row shows of a line: an absent text as nothing, an absent
// number as 0.
QString lineText(const CostLine &line, const char *column)
{
    const QVariant v = line.value(QString::fromLatin1(column));
    return vx::data::value::isNull(v) ? QString() : vx::data::value::textForm(v);
}

qint64 lineWhole(const CostLine &line, const char *column)
{
    const QVariant v = line.value(QString::fromLatin1(column));
    return vx::data::value::isNull(v) ? 0 : v.toLongLong();
}

QString lineDecimal(const CostLine &line, const char *column)
{
    return costDecimalText(line.value(QString::fromLatin1(column)));
}

qint64 percentOf(double fraction)
{
    // Half up, bounded first: a condition of 1e300 must not convert out of range.
    const double p = std::floor(fraction * 100.0 + 0.5);
    // NaN has to be caught first: it fails both comparisons below and would reach the conversion.
    if (std::isnan(p))
        return 0;
    // The upper bound is 2^63 itself, since the largest qint64 has no exact double. The lower
    // bound -2^63 is a valid qint64, hence the strict comparison there. Within the range 0.125
    // becomes 12.5, then 13 after adding a half and rounding down.
    if (p >= 9223372036854775808.0)
        return std::numeric_limits<qint64>::max();
    if (p < -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return qint64(p);
}

// Labels hold Vietnamese text and are read as UTF-8; column names are plain ASCII. Rows count from
// 1, because buildForm starts there and a field in row 0 would not be shown.
CostFormField textField(const char *label, const char *column, int row, bool required = false)
{
    return { QString::fromUtf8(label), QString::fromLatin1(column), CostInput::Text, required, row };
}
// Takes no `required` argument: a whole-number field is mandatory wherever this helper builds it.
CostFormField wholeField(const char *label, const char *column, int row)
{
    return { QString::fromUtf8(label), QString::fromLatin1(column), CostInput::Whole, true, row };
}
CostFormField decimalField(const char *label, const char *column, int row, bool required = true)
{
    return { QString::fromUtf8(label), QString::fromLatin1(column), CostInput::Decimal, required,
        row };
}
// `after` names the form column behind which the amount label is placed. If it matches no field,
// no label is made and refreshAmounts skips that amount.
CostAmountField amountBox(const char *label, const char *column, const char *after)
{
    return { QString::fromUtf8(label), QString::fromLatin1(column), QString::fromLatin1(after) };
}

QString col(const char *c)
{
    return QString::fromLatin1(c);
}

// A whole-number price times a decimal quantity, rounded to the nearest dong
// (an empty value counts as 0).
qint64 priceTimes(const CostFormValues &v, const char *price, const char *quantity)
{
    // Calculated in floating point because the quantity may be a fraction: 12500 times 1.5 gives
    // 18750.
    return nearestWhole(double(v.whole(col(price)).value_or(0)) * v.decimal(col(quantity)).value_or(0.0));
}

// Unit price × staff × time ÷ allocation: an empty allocation divides by 1,
// an allocation of 0 gives 0.
qint64 allocatedAmount(const CostFormValues &v, const char *staffColumn)
{
    // Tested before the division, which would otherwise give infinity or NaN for an allocation of
    // 0.
    const double allocation = v.decimal(col("phanBoTrenThang")).value_or(1.0);
    if (allocation == 0)
        return 0;
    // An empty price, quantity or time counts as 0 and makes the whole amount 0, unlike an empty
    // allocation, which leaves it as it is. A price of 300000 for 2 staff and a time of 6 over an
    // allocation of 12 gives 3600000 / 12 = 300000.
    return nearestWhole(double(v.whole(col("donGia")).value_or(0))
        * v.decimal(col(staffColumn)).value_or(0.0)
        * v.decimal(col("thoiGianCungCapDVT")).value_or(0.0) / allocation);
}

// The form of the holiday, allowance and customer-relations kinds.
std::vector<CostFormField> sharedMonthlyFields(bool relations)
{
    // `relations` swaps labels and column names while the layout stays the same. Time and
    // allocation may be left empty. The column names must match those that the formulas, watched
    // lists and row texts of the three kinds look up.
    return {
        textField(relations ? "Danh mục *" : "Danh mục công việc *",
            relations ? "danhMuc" : "danhMucCongViec", 1, true),
        textField(relations ? "Nội dung chi tiết" : "Chi tiết công việc",
            relations ? "noiDungChiTiet" : "chiTietCongViec", 1),
        textField(relations ? "Tần suất" : "Tần suất trên lần",
            relations ? "tanSuat" : "tanSuatTrenLan", 1),
        textField("Đơn vị", "donViTinh", 2),
        wholeField("Đơn giá *", "donGia", 2),
        decimalField(relations ? "Số lượng *" : "Số nhân viên *",
            relations ? "soLuong" : "soLuongNhanVien", 2),
        decimalField("Thời gian cung cấp", "thoiGianCungCapDVT", 3, false),
        decimalField("Phân bổ trên tháng", "phanBoTrenThang", 3, false),
        textField("Ghi chú", "ghiChu", 3),
    };
}

// Shared by the two kinds whose tables have the same staff columns. The amount is the stored one
// and is not worked out again from price and staff.
CostRowText staffRow(const CostLine &l)
{
    return { lineText(l, "danhMucCongViec"),
        QStringLiteral("Chi tiết: ") + lineText(l, "chiTietCongViec") + QStringLiteral(" | Số NV: ")
            + lineDecimal(l, "soLuongNhanVien") + QStringLiteral(" | Đơn giá: ")
            + groupedNumber(lineWhole(l, "donGia")),
        lineWhole(l, "thanhTienTrenThang") };
}

// Starts with a space because it is appended directly to the success message.
const QString NoticeTail = QStringLiteral(" Vui lòng lưu hợp đồng và tải lại để cập nhật.");
const QString NeedsContractText
    = QStringLiteral("Vui lòng lưu hợp đồng trước khi thêm chi phí.");

} // namespace

// Reads the field at the moment of the call. Empty or unreadable text gives no value, which lets a
// formula choose its own default: 0 for a price, 1 for a depreciation.
std::optional<qint64> CostFormValues::whole(const QString &column) const
{
    return numtext::parseWholeNumber(m_text(column));
}

std::optional<double> CostFormValues::decimal(const QString &column) const
{
    return numtext::parseDecimal(m_text(column));
}

// Used both for list rows and for filling the decimal fields in edit mode, so an absent number
// reads "0.0" in either place.
QString costDecimalText(const QVariant &value)
{
    if (vx::data::value::isNull(value))
        return QStringLiteral("0.0");
    return shortestDecimalText(value.toDouble());
}

// The ordered type keeps the keys as inserted: table, action, data. The action is "insert" or
// "update" and the data is the whole line; a delete has a shape of its own.
nlohmann::ordered_json costWritePayload(
    const QString &table, const QString &action, nlohmann::ordered_json data)
{
    nlohmann::ordered_json p;
    p["table"] = table.toStdString();
    p["action"] = action.toStdString();
    p["data"] = std::move(data);
    return p;
}

// Names the line by a top-level uid and carries no data object.
nlohmann::ordered_json costDeletePayload(const QString &table, const QString &uid)
{
    nlohmann::ordered_json p;
    p["table"] = table.toStdString();
    p["action"] = "delete";
    p["uid"] = uid.toStdString();
    return p;
}

// The descriptor is built on the first call and lives until the program ends, so a reference to it
// stays valid after a dialog has closed. The designated initialisers must follow the order in
// which CostDescriptor declares its members. The formula returns one value per entry of `amounts`,
// in the same order, and `watched` lists the columns the formula reads; a column left out would
// leave the shown amount stale while it is typed in.
const CostDescriptor &vatLieuDescriptor()
{
    static const CostDescriptor d {
        .key = QStringLiteral("VatLieu"),
        .table = QStringLiteral("LinkVatTu"),
        .ops = costOpsFor<LinkVatTuModel>(),
        .title = QStringLiteral("Chi phí Vật tư - "),
        .addHeading = QStringLiteral("Thêm vật tư mới"),
        .editHeading = QStringLiteral("Chỉnh sửa vật tư"),
        .listHeading = QStringLiteral("Danh sách vật tư ("),
        .emptyText = QStringLiteral("Chưa có vật tư nào"),
        .fields = {
            textField("Danh mục vật tư *", "danhMucVatTuTieuHao", 1, true),
            textField("Nhãn hiệu", "nhanHieu", 1),
            textField("Quy cách", "quyCach", 1),
            textField("Đơn vị", "donViTinh", 2),
            wholeField("Đơn giá *", "donGiaCapKhachHang", 2),
            decimalField("Số lượng *", "soLuong", 2),
        },
        .amounts = { amountBox("Thành tiền: ", "thanhTien", "soLuong") },
        .watched = { col("donGiaCapKhachHang"), col("soLuong") },
        .formula = [](const CostFormValues &v) -> std::vector<qint64> {
            return { priceTimes(v, "donGiaCapKhachHang", "soLuong") };
        },
        .rowText = [](const CostLine &l) -> CostRowText {
            return { lineText(l, "danhMucVatTuTieuHao"),
                QStringLiteral("Nhãn hiệu: ") + lineText(l, "nhanHieu")
                    + QStringLiteral(" | Số lượng: ") + lineDecimal(l, "soLuong")
                    + QStringLiteral(" | Đơn giá: ")
                    + groupedNumber(lineWhole(l, "donGiaCapKhachHang")),
                lineWhole(l, "thanhTien") };
        },
    };
    return d;
}

// Has two amounts, so the formula returns two values in the order of `amounts`: the monthly unit
// price, then the line amount. The first label follows the frequency field and the second follows
// the quantity, each behind the last number it depends on.
const CostDescriptor &dinhKyDescriptor()
{
    static const CostDescriptor d {
        .key = QStringLiteral("CVDinhKy"),
        .table = QStringLiteral("LinkDinhKy"),
        .ops = costOpsFor<LinkDinhKyModel>(),
        .title = QStringLiteral("Chi phí CV Định kỳ - "),
        .addHeading = QStringLiteral("Thêm công việc định kỳ mới"),
        .editHeading = QStringLiteral("Chỉnh sửa công việc định kỳ"),
        .listHeading = QStringLiteral("Danh sách công việc định kỳ ("),
        .emptyText = QStringLiteral("Chưa có công việc định kỳ nào"),
        .fields = {
            textField("Danh mục công việc *", "danhMucCongViec", 1, true),
            textField("Chi tiết công việc", "chiTietCongViec", 1),
            wholeField("Tổng tiền/lần *", "tongTienTrenLanThucHien", 2),
            decimalField("Tần suất/tháng *", "tanSuatThucHienTrenThang", 2),
            decimalField("Số lượng *", "soLuong", 3),
            textField("Ghi chú", "ghiChu", 3),
        },
        .amounts = { amountBox("Đơn giá/tháng: ", "donGiaTrenThang", "tanSuatThucHienTrenThang"),
            amountBox("Thành tiền: ", "thanhTien", "soLuong") },
        .watched = { col("tongTienTrenLanThucHien"), col("tanSuatThucHienTrenThang"),
            col("soLuong") },
        // The line amount is worked out from the rounded monthly unit price.
        .formula = [](const CostFormValues &v) -> std::vector<qint64> {
            // Rounding comes before the second product. A price of 1000 at a frequency of 0.3333
            // gives 333, and a quantity of 3 then gives 999; without the first rounding it would
            // be 1000. The line amount thus agrees with the unit price on screen.
            const qint64 monthly = priceTimes(v, "tongTienTrenLanThucHien", "tanSuatThucHienTrenThang");
            return { monthly,
                nearestWhole(double(monthly) * v.decimal(col("soLuong")).value_or(0.0)) };
        },
        .rowText = [](const CostLine &l) -> CostRowText {
            return { lineText(l, "danhMucCongViec"),
                QStringLiteral("Chi tiết: ") + lineText(l, "chiTietCongViec")
                    + QStringLiteral(" | Số lượng: ") + lineDecimal(l, "soLuong")
                    + QStringLiteral(" | Tần suất: ") + lineDecimal(l, "tanSuatThucHienTrenThang"),
                lineWhole(l, "thanhTien") };
        },
    };
    return d;
}

// Shares its form and row text with the allowance kind but not its formula: the amount is price
// times staff, so 200000 for 3 staff gives 600000 whatever the time and allocation say.
const CostDescriptor &leTetTCDescriptor()
{
    static const CostDescriptor d {
        .key = QStringLiteral("LeTetTCa"),
        .table = QStringLiteral("LinkLeTetTC"),
        .ops = costOpsFor<LinkLeTetTCModel>(),
        .title = QStringLiteral("Chi phí Lễ tết Tăng ca - "),
        .addHeading = QStringLiteral("Thêm lễ tết tăng ca mới"),
        .editHeading = QStringLiteral("Chỉnh sửa lễ tết tăng ca"),
        .listHeading = QStringLiteral("Danh sách lễ tết tăng ca ("),
        .emptyText = QStringLiteral("Chưa có lễ tết tăng ca nào"),
        .fields = sharedMonthlyFields(false),
        .amounts = { amountBox("Thành tiền/tháng: ", "thanhTienTrenThang", "phanBoTrenThang") },
        // Time and allocation are kept with the line but do not enter its amount.
        .watched = { col("donGia"), col("soLuongNhanVien") },
        .formula = [](const CostFormValues &v) -> std::vector<qint64> {
            return { priceTimes(v, "donGia", "soLuongNhanVien") };
        },
        .rowText = staffRow,
    };
    return d;
}

// Here time and allocation do enter the amount, so all four columns are watched. With the
// allocation left empty, 100000 for 2 staff and a time of 3 gives 600000; typing an allocation of
// 4 brings it to 150000.
const CostDescriptor &phuCapDescriptor()
{
    static const CostDescriptor d {
        .key = QStringLiteral("PhuCap"),
        .table = QStringLiteral("LinkPhuCap"),
        .ops = costOpsFor<LinkPhuCapModel>(),
        .title = QStringLiteral("Chi phí Phụ cấp - "),
        .addHeading = QStringLiteral("Thêm phụ cấp mới"),
        .editHeading = QStringLiteral("Chỉnh sửa phụ cấp"),
        .listHeading = QStringLiteral("Danh sách phụ cấp ("),
        .emptyText = QStringLiteral("Chưa có phụ cấp nào"),
        .fields = sharedMonthlyFields(false),
        .amounts = { amountBox("Thành tiền tháng: ", "thanhTienTrenThang", "phanBoTrenThang") },
        .watched = { col("donGia"), col("soLuongNhanVien"), col("thoiGianCungCapDVT"),
            col("phanBoTrenThang") },
        .formula = [](const CostFormValues &v) -> std::vector<qint64> {
            return { allocatedAmount(v, "soLuongNhanVien") };
        },
        .rowText = staffRow,
    };
    return d;
}

// Follows the same formula as the allowance kind, but the quantity column is soLuong, which is
// passed to allocatedAmount by name. The text columns differ too, so it needs a row text of its
// own instead of staffRow.
const CostDescriptor &ngoaiGiaoDescriptor()
{
    static const CostDescriptor d {
        .key = QStringLiteral("NgoaiGiao"),
        .table = QStringLiteral("LinkNgoaiGiao"),
        .ops = costOpsFor<LinkNgoaiGiaoModel>(),
        .title = QStringLiteral("Chi phí Ngoại giao - "),
        .addHeading = QStringLiteral("Thêm ngoại giao mới"),
        .editHeading = QStringLiteral("Chỉnh sửa ngoại giao"),
        .listHeading = QStringLiteral("Danh sách ngoại giao ("),
        .emptyText = QStringLiteral("Chưa có ngoại giao nào"),
        .fields = sharedMonthlyFields(true),
        .amounts = { amountBox("Thành tiền/tháng: ", "thanhTienTrenThang", "phanBoTrenThang") },
        .watched = { col("donGia"), col("soLuong"), col("thoiGianCungCapDVT"),
            col("phanBoTrenThang") },
        .formula = [](const CostFormValues &v) -> std::vector<qint64> {
            return { allocatedAmount(v, "soLuong") };
        },
        .rowText = [](const CostLine &l) -> CostRowText {
            return { lineText(l, "danhMuc"),
                QStringLiteral("Nội dung: ") + lineText(l, "noiDungChiTiet")
                    + QStringLiteral(" | Số lượng: ") + lineDecimal(l, "soLuong")
                    + QStringLiteral(" | Đơn giá: ") + groupedNumber(lineWhole(l, "donGia")),
                lineWhole(l, "thanhTienTrenThang") };
        },
    };
    return d;
}

namespace {

// g × t ÷ k in this order in floating point; an empty depreciation counts
// as 1, a depreciation of 0 gives nothing at all.
std::vector<qint64> machineAmounts(const CostFormValues &v)
{
    const qint64 price = v.whole(col("donGiaMay")).value_or(0);
    const double condition = v.decimal(col("tinhTrangThietBi")).value_or(0.0);
    const qint64 depreciation = v.whole(col("khauHao")).value_or(1);
    const qint64 count = v.whole(col("soLuongCap")).value_or(0);
    // Two zeros, not an empty result: one value is due for each of the two amount labels.
    if (depreciation == 0)
        return { 0, 0 };
    // The price per machine is rounded before it is multiplied by the count. 12000000 at a
    // condition of 0.8 over a depreciation of 24 gives 400000, and 3 machines give 1200000.
    const qint64 perMachine = nearestWhole(double(price) * condition / double(depreciation));
    // The product of two 64-bit numbers can exceed 64 bits. It is formed exactly in 128 bits and
    // then held to the qint64 range, so a huge count shows the largest value instead of wrapping
    // to a negative one.
    const __int128 monthly = __int128(perMachine) * count;
    const qint64 monthlyClamped = monthly > std::numeric_limits<qint64>::max()
        ? std::numeric_limits<qint64>::max()
        : monthly < std::numeric_limits<qint64>::min() ? std::numeric_limits<qint64>::min()
                                                       : qint64(monthly);
    return { perMachine, monthlyClamped };
}

} // namespace

// An empty result means the text is accepted, which is how runChecks reads it. Both ends are
// allowed: 0, 0.8 and 1 pass, while 80 is answered with the message about the range.
QString machineConditionCheck(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("Bắt buộc");
    const std::optional<double> v = numtext::parseDecimal(text);
    if (!v || *v < 0 || *v > 1)
        return QStringLiteral("Giá trị từ 0 đến 1");
    return {};
}

// The condition field is written out in full because the field helpers take neither a help text
// nor a check. Both work from the typed text: the help label follows each change, and the check
// runs when the line is saved.
const CostDescriptor &mayMocDescriptor()
{
    static const CostDescriptor d {
        .key = QStringLiteral("MayMoc"),
        .table = QStringLiteral("LinkMayMoc"),
        .ops = costOpsFor<LinkMayMocModel>(),
        .title = QStringLiteral("Chi phí Máy móc - "),
        .addHeading = QStringLiteral("Thêm máy móc mới"),
        .editHeading = QStringLiteral("Chỉnh sửa máy móc"),
        .listHeading = QStringLiteral("Danh sách máy móc ("),
        .emptyText = QStringLiteral("Chưa có máy móc nào"),
        .fields = {
            textField("Loại máy *", "loaiMay", 1, true),
            textField("Tên máy", "tenMay", 1),
            textField("Hãng sản xuất", "hangSanXuat", 1),
            textField("Tần suất", "tanSuat", 1),
            wholeField("Giá máy *", "donGiaMay", 2),
            CostFormField { QStringLiteral("Tình trạng máy * (0-1)"), col("tinhTrangThietBi"),
                CostInput::Decimal, true, 2,
                [](const QString &text) -> QString {
                    // Shows the fraction as a percentage while it is typed: "0.8" reads 80%, and
                    // an empty or unreadable text reads 0%.
                    return QString::number(
                               percentOf(numtext::parseDecimal(text).value_or(0.0)))
                        + QLatin1Char('%');
                },
                machineConditionCheck },
            wholeField("Khấu hao *", "khauHao", 2),
            wholeField("Số lượng cấp *", "soLuongCap", 3),
            textField("Ghi chú", "ghiChu", 3),
        },
        .amounts = { amountBox("Thành tiền máy: ", "thanhTienMay", "khauHao"),
            amountBox("Thành tiền tháng: ", "thanhTienThang", "soLuongCap") },
        .watched = { col("donGiaMay"), col("tinhTrangThietBi"), col("khauHao"),
            col("soLuongCap") },
        .formula = machineAmounts,
        .rowText = [](const CostLine &l) -> CostRowText {
            // The stored fraction is needed as a number here, since percentOf turns it into the
            // whole percentage of the row. An absent condition shows as 0%.
            const QVariant t = l.value(col("tinhTrangThietBi"));
            const double condition = vx::data::value::isNull(t) ? 0.0 : t.toDouble();
            return { lineText(l, "loaiMay") + QStringLiteral(" - ") + lineText(l, "tenMay"),
                QStringLiteral("Hãng: ") + lineText(l, "hangSanXuat")
                    + QStringLiteral(" | Tình trạng: ") + QString::number(percentOf(condition))
                    + QStringLiteral("% | Số lượng: ")
                    + QString::number(lineWhole(l, "soLuongCap")),
                lineWhole(l, "thanhTienThang") };
        },
    };
    return d;
}

// All four fields are in row 1, so the form is a single line ending in the amount. 8000000 times
// 1.5 gives 12000000.
const CostDescriptor &luongDescriptor()
{
    static const CostDescriptor d {
        .key = QStringLiteral("Luong"),
        .table = QStringLiteral("LinkLuong"),
        .ops = costOpsFor<LinkLuongModel>(),
        .title = QStringLiteral("Chi phí Lương - "),
        .addHeading = QStringLiteral("Thêm lương mới"),
        .editHeading = QStringLiteral("Chỉnh sửa lương"),
        .listHeading = QStringLiteral("Danh sách lương ("),
        .emptyText = QStringLiteral("Chưa có lương nào"),
        .fields = {
            textField("Hạng mục *", "hangMuc", 1, true),
            textField("Mô tả", "moTa", 1),
            wholeField("Đơn giá *", "donGia", 1),
            decimalField("Số lượng *", "soLuong", 1),
        },
        .amounts = { amountBox("Thành tiền: ", "thanhTien", "soLuong") },
        .watched = { col("donGia"), col("soLuong") },
        .formula = [](const CostFormValues &v) -> std::vector<qint64> {
            return { priceTimes(v, "donGia", "soLuong") };
        },
        .rowText = [](const CostLine &l) -> CostRowText {
            return { lineText(l, "hangMuc"),
                QStringLiteral("Mô tả: ") + lineText(l, "moTa") + QStringLiteral(" | Số lượng: ")
                    + lineDecimal(l, "soLuong") + QStringLiteral(" | Đơn giá: ")
                    + groupedNumber(lineWhole(l, "donGia")),
                lineWhole(l, "thanhTien") };
        },
    };
    return d;
}

// ------------------------------------------------------------------ list
QIcon rowIcon(RowIcon kind, const QColor &colour)
{
    // Drawn larger than needed and scaled down: the delegate paints it into a square of 20 pixels.
    // The transparent fill is required, because a new pixmap has undefined contents.
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    switch (kind) {
    case RowIcon::Pencil: {
        QPainterPath path;
        path.moveTo(10, 38);
        path.lineTo(12, 29);
        path.lineTo(31, 10);
        path.lineTo(38, 17);
        path.lineTo(19, 36);
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case RowIcon::Cancel:
        p.drawEllipse(QRectF(6, 6, 36, 36));
        p.drawLine(17, 17, 31, 31);
        p.drawLine(31, 17, 17, 31);
        break;
    case RowIcon::Bin:
        p.drawLine(9, 13, 39, 13);
        p.drawLine(19, 8, 29, 8);
        p.drawRoundedRect(QRectF(13, 16, 22, 24), 3, 3);
        p.drawLine(20, 22, 20, 34);
        p.drawLine(28, 22, 28, 34);
        break;
    }
    return QIcon(pm);
}

// ------------------------------------------------------------------ model

CostLineModel::CostLineModel(std::function<CostRowText(const QVariantMap &)> rowText, QObject *parent)
    : QAbstractListModel(parent)
    , m_rowText(std::move(rowText))
{
}

// A full reset, so indexes held from before are no longer valid. m_editingUid is kept, and a
// reloaded line with the same uid is still marked as under edit.
void CostLineModel::setLines(QList<QVariantMap> lines)
{
    beginResetModel();
    m_lines = std::move(lines);
    endResetModel();
}

// An empty uid gives -1 and matches no row. Without that test, having no line under edit would
// select the first line that lacks a uid.
int CostLineModel::rowOfUid(const QString &uid) const
{
    if (uid.isEmpty())
        return -1;
    for (int i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].value(QStringLiteral("uid")).toString() == uid)
            return i;
    return -1;
}

// The old row is looked up before the uid changes and the new one after, since both need
// repainting: one loses the mark and the other gains it. A row of -1 is skipped, for example when
// the line has been deleted.
void CostLineModel::setEditingUid(const QString &uid)
{
    if (uid == m_editingUid)
        return;
    const int before = rowOfUid(m_editingUid);
    m_editingUid = uid;
    const int after = rowOfUid(m_editingUid);
    for (int row : { before, after })
        if (row >= 0)
            Q_EMIT dataChanged(index(row), index(row));
}

int CostLineModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is itself a line and has no children.
    return parent.isValid() ? 0 : int(m_lines.size());
}

// The row text is built anew for each role asked for and is not cached, so the function passed in
// should stay cheap. Roles outside this list, such as fonts or decorations, give an empty value.
QVariant CostLineModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_lines.size())
        return {};
    const QVariantMap &line = m_lines[index.row()];
    switch (role) {
    case UidRole:
        return line.value(QStringLiteral("uid")).toString();
    case EditedRole:
        return !m_editingUid.isEmpty()
            && line.value(QStringLiteral("uid")).toString() == m_editingUid;
    case TitleRole:
    case Qt::DisplayRole:
        return m_rowText ? m_rowText(line).title : QString();
    case SubtitleRole:
        return m_rowText ? m_rowText(line).subtitle : QString();
    case AmountRole:
        return m_rowText ? m_rowText(line).amount : qint64(0);
    default:
        return {};
    }
}

// --------------------------------------------------------------- delegate

CostLineDelegate::CostLineDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
    , m_pencil(rowIcon(RowIcon::Pencil, QColor(0x19, 0x76, 0xD2)))
    , m_cancel(rowIcon(RowIcon::Cancel, QColor(0xD3, 0x2F, 0x2F)))
    , m_bin(rowIcon(RowIcon::Bin, QColor(0xD3, 0x2F, 0x2F)))
{
}

// Takes the full row including the gap below it and removes the gap itself. Painting, clicks and
// tooltips must therefore pass the same option.rect, or the drawn button and its active area would
// part. In a row whose right() is 399 the button covers x 361 to 392.
QRect CostLineDelegate::deleteRect(const QRect &row)
{
    const int h = row.height() - RowGap;
    return QRect(row.right() - 6 - 32, row.top() + (h - 32) / 2, 32, 32);
}

// 36 is the button width of 32 plus a space of 4.
QRect CostLineDelegate::editRect(const QRect &row)
{
    return deleteRect(row).translated(-36, 0);
}

// Lays the row out from the right: the buttons have fixed places, the amount is measured and put
// before them, and title and subtitle share what is left. The painter belongs to the view, so its
// state is saved at the start and restored at the end.
void CostLineDelegate::paint(
    QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QRect r = option.rect.adjusted(0, 0, 0, -RowGap);
    const bool edited = index.data(CostLineModel::EditedRole).toBool();
    const bool enabled = option.state.testFlag(QStyle::State_Enabled);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(Qt::white);
    p->drawRoundedRect(r, 6, 6);
    if (edited) {
        p->setBrush(QColor(33, 150, 243, 26)); // blue at 10%
        p->drawRoundedRect(r, 6, 6);
    }

    // Amount, then the two buttons, at the right end.
    QFont bold = option.font;
    bold.setPixelSize(14);
    bold.setBold(true);
    const QString amount
        = vx::groupedNumber(index.data(CostLineModel::AmountRole).toLongLong()) + QStringLiteral(" VND");
    const QFontMetrics boldMetrics(bold);
    const QRect edit = editRect(option.rect);
    const int amountWidth = boldMetrics.horizontalAdvance(amount);
    const QRect amountBox(edit.left() - 8 - amountWidth, r.top(), amountWidth, r.height());
    p->setFont(bold);
    p->setPen(QColor(0x21, 0x21, 0x21));
    p->drawText(amountBox, Qt::AlignRight | Qt::AlignVCenter, amount);

    const QIcon::Mode mode = enabled ? QIcon::Normal : QIcon::Disabled;
    (edited ? m_cancel : m_pencil).paint(p, edit.adjusted(6, 6, -6, -6), Qt::AlignCenter, mode);
    // The same rule as in editorEvent: a line without a uid cannot be deleted, and its bin is
    // drawn as disabled.
    const bool canDelete = !index.data(CostLineModel::UidRole).toString().isEmpty();
    m_bin.paint(p, deleteRect(option.rect).adjusted(6, 6, -6, -6), Qt::AlignCenter,
        canDelete ? mode : QIcon::Disabled);

    // Title and subtitle, as written, cut where the amount begins.
    const int left = r.left() + 12;
    // In a narrow row a long amount can reach past the left edge. The width is then held at 0 and
    // does not go negative.
    const int width = std::max(0, amountBox.left() - 12 - left);
    p->setFont(bold);
    p->drawText(QRect(left, r.top() + 8, width, 20), Qt::AlignLeft | Qt::AlignVCenter,
        boldMetrics.elidedText(index.data(CostLineModel::TitleRole).toString(), Qt::ElideRight, width));
    QFont small = option.font;
    small.setPixelSize(12);
    p->setFont(small);
    p->setPen(QColor(0x61, 0x61, 0x61));
    p->drawText(QRect(left, r.top() + 30, width, 18), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(small).elidedText(
            index.data(CostLineModel::SubtitleRole).toString(), Qt::ElideRight, width));
    p->restore();
}

// The height is the same for all rows, which the list relies on when it is set to uniform item
// sizes.
QSize CostLineDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(option.rect.width(), RowHeight + RowGap);
}

// Acts when the left button is released over one of the two rectangles. The signals carry the row
// number, and the dialog looks the line up from it at once. The edit signal is the same whether
// the row shows the pencil or the cancel sign; the dialog tells them apart.
bool CostLineDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
    const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const QPoint at = mouse->position().toPoint();
    if (editRect(option.rect).contains(at)) {
        Q_EMIT editRequested(index.row());
        return true;
    }
    // A line without an id names no rows to delete.
    if (deleteRect(option.rect).contains(at)
        && !index.data(CostLineModel::UidRole).toString().isEmpty()) {
        Q_EMIT deleteRequested(index.row());
        return true;
    }
    return false;
}

// The first button has two tips, because on the line under edit it cancels instead of starting an
// edit.
QString CostLineDelegate::toolTipAt(const QRect &row, const QPoint &at, const QModelIndex &index)
{
    if (editRect(row).contains(at))
        return index.data(CostLineModel::EditedRole).toBool() ? QStringLiteral("Hủy chỉnh sửa")
                                                              : QStringLiteral("Chỉnh sửa");
    if (deleteRect(row).contains(at))
        return QStringLiteral("Xóa");
    return {};
}

// Returning true for tooltip events keeps the base class from showing a tip of its own. Away from
// the buttons an open tip is hidden. Passing the row's rectangle lets Qt take the tip away once
// the mouse leaves the row.
bool CostLineDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
    const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString tip = toolTipAt(option.rect, event->pos(), index);
    if (tip.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
    } else {
        QToolTip::showText(event->globalPos(), tip, view->viewport(), option.rect);
    }
    return true;
}

// ------------------------------------------------------------------ dialog

CostItemDialog::CostItemDialog(
    const CostDescriptor &descriptor, HDChiPhiContext context, QWidget *parent)
    : BarrierDialog(parent)
    , m_d(descriptor)
    , m_ctx(std::move(context))
    , m_amounts(descriptor.amounts.size(), 0)
{
    setObjectName(QStringLiteral("costDialog"));
    setWindowTitle(m_d.title + m_ctx.tenHopDong);
    // In a style sheet Qt writes the :: of a namespaced class as --, so the first selector must be
    // changed along with the class or namespace name.
    setStyleSheet(QStringLiteral(
        "vx--contracts--CostItemDialog { background: white; border-radius: 12px; }"
        "QFrame#formCard, QFrame#listCard { background: #FAFAFA; border: 1px solid #E0E0E0;"
        " border-radius: 8px; }"
        "QLineEdit { border: 1px solid #9E9E9E; border-radius: 4px; padding: 6px 8px;"
        " font-size: 14px; background: white; }"
        "QLineEdit:focus { border: 2px solid #1976D2; }"));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 16, 20, 12);
    outer->setSpacing(12);
    auto *title = vx::ui::plainLabel(m_d.title + m_ctx.tenHopDong, this);
    title->setObjectName(QStringLiteral("costTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold;"));
    outer->addWidget(title);
    outer->addWidget(buildForm(), 1);
    outer->addWidget(buildList(), 2);

    auto *close = new QPushButton(QStringLiteral("Đóng"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setFlat(true);
    close->setStyleSheet(QStringLiteral("QPushButton { color: #1976D2; font-size: 14px;"
                                        " padding: 8px 16px; border: none; }"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    outer->addWidget(close, 0, Qt::AlignRight);

    // Connected after buildForm, which fills m_fields. Fields that the formula does not read need
    // no recalculation.
    for (FieldBox &box : m_fields)
        if (m_d.watched.contains(box.spec.column))
            connect(box.edit, &QLineEdit::textChanged, this, [this] { _calculateThanhTien(); });
    // Both refreshes come before the load, so that the dialog opens with its headings, button
    // states and progress ring in place and does not wait for the table.
    refreshForm();
    refreshList();
    vx::detach(_loadRecords());
}

CostItemDialog::~CostItemDialog() = default;

// Builds the form from the descriptor: row by row, and within a row in the order of the
// descriptor's list. A field gets a label, an edit and a message line that stays hidden until it
// has something to say, and an amount label follows if one names that column. The edits carry the
// column name as object name.
QWidget *CostItemDialog::buildForm()
{
    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("formCard"));
    auto *l = new QVBoxLayout(card);
    l->setContentsMargins(16, 12, 16, 12);

    auto *head = new QHBoxLayout;
    m_heading = vx::ui::plainLabel({}, card);
    m_heading->setObjectName(QStringLiteral("formHeading"));
    m_heading->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
    head->addWidget(m_heading, 1);
    m_cancelEdit = new QPushButton(QStringLiteral("Hủy chỉnh sửa"), card);
    m_cancelEdit->setObjectName(QStringLiteral("cancelEditButton"));
    m_cancelEdit->setStyleSheet(
        QStringLiteral("QPushButton { color: #D32F2F; border: none; font-size: 14px; }"));
    connect(m_cancelEdit, &QPushButton::clicked, this, [this] { _exitEditMode(); });
    head->addWidget(m_cancelEdit);
    l->addLayout(head);

    int lastRow = 0;
    for (const CostFormField &f : m_d.fields)
        lastRow = std::max(lastRow, f.row);
    m_fields.reserve(m_d.fields.size());
    // Filled with null first, so that the indexes match m_d.amounts even though the labels are
    // created in the order of the fields.
    m_amountLabels.assign(m_d.amounts.size(), nullptr);
    for (int row = 1; row <= lastRow; ++row) {
        auto *rowLayout = new QHBoxLayout;
        rowLayout->setSpacing(12);
        for (const CostFormField &f : m_d.fields) {
            if (f.row != row)
                continue;
            auto *cell = new QVBoxLayout;
            cell->setSpacing(2);
            auto *label = vx::ui::plainLabel(f.label, card);
            label->setStyleSheet(QStringLiteral("font-size: 12px; color: #616161;"));
            cell->addWidget(label);
            FieldBox box { f };
            box.edit = new QLineEdit(card);
            box.edit->setObjectName(f.column);
            box.edit->setMinimumWidth(110);
            cell->addWidget(box.edit);
            box.message = vx::ui::plainLabel({}, card);
            box.message->setObjectName(f.column + QStringLiteral("_message"));
            box.message->setStyleSheet(QStringLiteral("color: #D32F2F; font-size: 12px;"));
            box.message->hide();
            cell->addWidget(box.message);
            // A keystroke or paste of no number is refused under its field.
            if (f.kind == CostInput::Whole) {
                vx::ui::guardNumberField(box.edit, WholeCostRule, box.message);
                box.edit->setInputMethodHints(Qt::ImhDigitsOnly);
            } else if (f.kind == CostInput::Decimal) {
                vx::ui::guardNumberField(box.edit, DecimalCostRule, box.message);
                box.edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
            }
            if (f.help) {
                // Called with an empty text to show the right help before anything is typed.
                box.help = vx::ui::plainLabel(f.help(QString()), card);
                box.help->setObjectName(f.column + QStringLiteral("_help"));
                box.help->setStyleSheet(QStringLiteral("color: #616161; font-size: 12px;"));
                cell->addWidget(box.help);
                QLabel *help = box.help;
                // The function is copied into the connection. The label is the context object, so
                // the connection ends when the label is destroyed.
                const auto helpText = f.help;
                connect(box.edit, &QLineEdit::textChanged, help,
                    [help, helpText](const QString &t) { help->setText(helpText(t)); });
            }
            cell->addStretch();
            rowLayout->addLayout(cell, 1);
            m_fields.push_back(box);
            for (size_t a = 0; a < m_d.amounts.size(); ++a) {
                if (m_d.amounts[a].afterColumn != f.column)
                    continue;
                auto *amount = vx::ui::plainLabel({}, card);
                amount->setObjectName(QStringLiteral("amount_") + m_d.amounts[a].column);
                amount->setStyleSheet(QStringLiteral(
                    "QLabel { border: 1px solid #BDBDBD; border-radius: 4px; padding: 8px;"
                    " font-size: 14px; font-weight: bold; background: #F5F5F5; }"));
                m_amountLabels[a] = amount;
                rowLayout->addWidget(amount, 1, Qt::AlignBottom);
            }
        }
        l->addLayout(rowLayout);
    }

    m_needsContract = vx::ui::plainLabel(NeedsContractText, card);
    m_needsContract->setObjectName(QStringLiteral("needsContract"));
    m_needsContract->setStyleSheet(QStringLiteral("color: #E65100; font-size: 13px;"));
    // Set once here, in step with refreshForm, which keeps the save button disabled for the same
    // missing contract id.
    m_needsContract->setVisible(!m_ctx.hopDongID);
    l->addWidget(m_needsContract);

    auto *buttons = new QHBoxLayout;
    m_save = new QPushButton(card);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setStyleSheet(QStringLiteral(
        "QPushButton { background: #1976D2; color: white; border-radius: 4px; padding: 8px 24px;"
        " font-size: 14px; } QPushButton:disabled { background: #BDBDBD; }"));
    connect(m_save, &QPushButton::clicked, this, [this] { vx::detach(_saveRecord()); });
    m_clear = new QPushButton(card);
    m_clear->setObjectName(QStringLiteral("clearButton"));
    m_clear->setStyleSheet(QStringLiteral(
        "QPushButton { color: #1976D2; border: none; padding: 8px 16px; font-size: 14px; }"));
    // One button with two meanings, which refreshForm labels to match: while editing it leaves
    // edit mode, otherwise it empties the fields.
    connect(m_clear, &QPushButton::clicked, this, [this] {
        if (m_isEditing)
            _exitEditMode();
        else
            _clearForm();
    });
    buttons->addWidget(m_save);
    buttons->addWidget(m_clear);
    buttons->addStretch();
    l->addLayout(buttons);
    l->addStretch();
    return card;
}

// The ring, the empty text and the list share one place in the card. All three are created here,
// and refreshList decides which of them is visible.
QWidget *CostItemDialog::buildList()
{
    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("listCard"));
    auto *l = new QVBoxLayout(card);
    l->setContentsMargins(16, 12, 16, 12);
    m_listHeading = vx::ui::plainLabel({}, card);
    m_listHeading->setObjectName(QStringLiteral("listHeading"));
    m_listHeading->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
    l->addWidget(m_listHeading);

    auto *ring = new vx::ui::BusyRing(32, card);
    ring->setObjectName(QStringLiteral("listProgress"));
    m_progress = ring;
    l->addWidget(ring, 1, Qt::AlignCenter);
    m_empty = vx::ui::plainLabel(m_d.emptyText, card);
    m_empty->setObjectName(QStringLiteral("emptyText"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color: #757575; font-size: 14px;"));
    l->addWidget(m_empty, 1);

    m_model = new CostLineModel(m_d.rowText, this);
    m_list = new QListView(card);
    m_list->setObjectName(QStringLiteral("costList"));
    m_list->setModel(m_model);
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setStyleSheet(QStringLiteral("QListView#costList { background: transparent; }"));
    auto *rows = new CostLineDelegate(m_list);
    m_list->setItemDelegate(rows);
    // The delegate reports the row, and the line is copied out before the mode changes. A click on
    // the line already under edit ends the edit; a click on another line switches to it without a
    // question, replacing what was typed.
    connect(rows, &CostLineDelegate::editRequested, this, [this](int row) {
        const CostLine line = m_model->lineAt(row);
        if (m_model->index(row).data(CostLineModel::EditedRole).toBool())
            _exitEditMode();
        else
            _enterEditMode(line);
    });
    connect(rows, &CostLineDelegate::deleteRequested, this, [this](int row) {
        vx::detach(_deleteRecord(lineText(m_model->lineAt(row), "uid")));
    });
    l->addWidget(m_list, 1);
    return card;
}

// Gives null for a column that has no field. text() turns that into an empty string, which a
// formula treats like an empty field.
QLineEdit *CostItemDialog::field(const QString &column) const
{
    for (const FieldBox &box : m_fields)
        if (box.spec.column == column)
            return box.edit;
    return nullptr;
}

QString CostItemDialog::text(const QString &column) const
{
    const QLineEdit *edit = field(column);
    return edit ? edit->text() : QString();
}

// Brings headings, buttons and amounts in line with m_isEditing. It also runs in the middle of a
// save, through _exitEditMode, and so leaves a held save button alone: enabling it there would
// undo the hold before the write is over.
void CostItemDialog::refreshForm()
{
    m_heading->setText(m_isEditing ? m_d.editHeading : m_d.addHeading);
    m_cancelEdit->setVisible(m_isEditing);
    m_save->setText(m_isEditing ? QStringLiteral("Cập nhật") : QStringLiteral("Lưu"));
    m_clear->setText(m_isEditing ? QStringLiteral("Hủy") : QStringLiteral("Xóa form"));
    // Without a saved contract a line would belong to no contract and no
    // total could be summed for it.
    if (!vx::ui::isHeld(m_save))
        m_save->setEnabled(m_ctx.hopDongID.has_value() && bool(m_d.formula));
    refreshAmounts();
}

// Labels and amounts are paired by index. m_amounts must hold at least as many values as there are
// labels, which the constructor and _calculateThanhTien see to.
void CostItemDialog::refreshAmounts()
{
    for (size_t a = 0; a < m_amountLabels.size(); ++a)
        if (m_amountLabels[a])
            m_amountLabels[a]->setText(m_d.amounts[a].label + groupedNumber(m_amounts[a]));
}

// Shows one of three things: the ring while loading, the empty text when there are no lines, or
// the list. Since m_isLoading is cleared by the first successful load and not set again here, a
// later reload leaves the old lines visible until the new ones arrive.
void CostItemDialog::refreshList()
{
    m_listHeading->setText(
        m_d.listHeading + QString::number(m_records.size()) + QStringLiteral(" mục)"));
    m_progress->setVisible(m_isLoading);
    m_empty->setVisible(!m_isLoading && m_records.isEmpty());
    m_list->setVisible(!m_isLoading && !m_records.isEmpty());
    m_model->setLines(m_records);
    refreshEditedRow();
}

void CostItemDialog::refreshEditedRow()
{
    // Passes the uid and not the row number, as rows may shift when the list is reloaded. Without
    // an edit the empty uid clears the mark.
    m_model->setEditingUid(m_isEditing && m_editingRecord ? lineText(*m_editingRecord, "uid")
                                                          : QString());
}

void CostItemDialog::_calculateThanhTien()
{
    if (!m_d.formula)
        return;
    // Hands the formula a reader for the current texts, so it sees the fields as they are now,
    // including any not yet valid.
    const CostFormValues values([this](const QString &c) { return text(c); });
    m_amounts = m_d.formula(values);
    // Brings the result to one value per amount label. A missing value becomes 0 and a surplus one
    // is dropped.
    m_amounts.resize(m_d.amounts.size(), 0);
    refreshAmounts();
}

// Stores the line and fills the fields from it. Columns without a field stay in m_editingRecord,
// from where a save takes them over.
void CostItemDialog::_enterEditMode(const CostLine &line)
{
    m_isEditing = true;
    m_editingRecord = line;
    for (FieldBox &box : m_fields) {
        const QVariant v = line.value(box.spec.column);
        QString shown;
        switch (box.spec.kind) {
        case CostInput::Text:
            shown = vx::data::value::isNull(v) ? QString() : vx::data::value::textForm(v);
            break;
        case CostInput::Whole:
            shown = QString::number(vx::data::value::isNull(v) ? 0 : v.toLongLong());
            break;
        case CostInput::Decimal:
            shown = costDecimalText(v);
            break;
        }
        box.edit->setText(shown);
    }
    // Setting the texts has already triggered calculations on half-filled forms, and an edit whose
    // text did not change sends no signal. This last call sees all fields filled. The amounts
    // shown therefore come from the formula and not from the stored line.
    _calculateThanhTien();
    refreshForm();
    refreshEditedRow();
}

// The stored line is dropped before the refreshes, which read it. Also called after a successful
// update and when the line under edit is deleted.
void CostItemDialog::_exitEditMode()
{
    m_isEditing = false;
    m_editingRecord.reset();
    _clearForm();
    refreshForm();
    refreshEditedRow();
}

void CostItemDialog::_clearForm()
{
    for (FieldBox &box : m_fields)
        box.edit->clear();
    // Clearing a field that is already empty sends no signal, so the amounts are set to 0 here and
    // do not rely on a recalculation.
    std::fill(m_amounts.begin(), m_amounts.end(), 0);
    refreshAmounts();
}

void CostItemDialog::_showSuccessMessage(const QString &message)
{
    vx::ui::showNotice(this, message + NoticeTail, false);
}

void CostItemDialog::_showErrorMessage(const QString &message)
{
    vx::ui::showNotice(this, message, true);
}

// Goes through all fields without stopping at the first failure, so the user sees all messages at
// once. Within a field the first message wins: missing, then too large, then the field's own
// check. An accepted field has its old message cleared and hidden.
bool CostItemDialog::runChecks()
{
    bool ok = true;
    for (FieldBox &box : m_fields) {
        const QString t = box.edit->text();
        QString message;
        if (box.spec.required && t.trimmed().isEmpty())
            message = QStringLiteral("Bắt buộc");
        else if (box.spec.kind == CostInput::Whole && !t.trimmed().isEmpty()
            && !numtext::parseWholeNumber(t))
            // Digits beyond the 64-bit range would be stored as nothing.
            message = QStringLiteral("Số quá lớn");
        else if (box.spec.check)
            message = box.spec.check(t);
        box.message->setText(message);
        box.message->setVisible(!message.isEmpty());
        ok = ok && message.isEmpty();
    }
    return ok;
}

// Collects the form into a map keyed by column. It holds just the form's columns and the amounts;
// uid, contract and the other origin data are added by _saveRecord or come from the edited line.
CostLine CostItemDialog::lineFromForm() const
{
    CostLine line;
    for (const FieldBox &box : m_fields) {
        const QString t = box.edit->text();
        switch (box.spec.kind) {
        case CostInput::Text: {
            const QString trimmed = t.trimmed();
            line.insert(box.spec.column, trimmed.isEmpty() ? QStringLiteral("") : trimmed);
            break;
        }
        case CostInput::Whole: {
            const std::optional<qint64> v = numtext::parseWholeNumber(t);
            // An empty number is stored as a null value and not as 0, which keeps "not given"
            // apart from a typed zero.
            line.insert(box.spec.column, v ? QVariant(*v) : QVariant());
            break;
        }
        case CostInput::Decimal: {
            const std::optional<double> v = numtext::parseDecimal(t);
            line.insert(box.spec.column, v ? QVariant(*v) : QVariant());
            break;
        }
        }
    }
    // Takes the amounts as last calculated, so what is stored is what the labels show. The watched
    // list must be complete for this to hold.
    for (size_t a = 0; a < m_d.amounts.size(); ++a)
        line.insert(m_d.amounts[a].column, QVariant(qint64(m_amounts[a])));
    return line;
}

// Reads the contract's lines and replaces the list. It runs detached, after opening as well as
// after a save or delete.
QCoro::Task<> CostItemDialog::_loadRecords()
{
    if (!m_ctx.hopDongID)
        co_return; // the progress indicator stays
    // The dialog may be destroyed while the query runs. What is needed after the wait is copied
    // into the coroutine, and `self` is tested before a member is touched again.
    QPointer<CostItemDialog> self(this);
    const auto byContract = m_d.ops.byContract;
    const QString hopDongID = *m_ctx.hopDongID;
    const QString table = m_d.table;
    try {
        QList<CostLine> lines = co_await byContract(hopDongID);
        if (!self)
            co_return;
        m_records = std::move(lines);
        m_isLoading = false;
        refreshList();
    } catch (...) {
        // A failure is logged and leaves m_isLoading and m_records as they were: the ring stays
        // after a failed first load, the old lines after a failed reload. The message uses the
        // copied table name, as the dialog may be gone.
        qCWarning(lcContracts).noquote() << QStringLiteral("Loading %1 failed: %2")
                                                .arg(table, describeError(std::current_exception()));
    }
}

// Stores the form as a new line or over the edited one. The order matters: check the fields, hold
// the buttons, take a snapshot, lock the table, write locally, send to the backend, unlock, then
// update the dialog and the total. Local write and send use the same line, uid included.
QCoro::Task<> CostItemDialog::_saveRecord()
{
    // The button's state is not enough on its own, since this can also be called directly. Without
    // a contract id the line would have no owner, and without a formula it would have no amounts.
    if (vx::ui::isHeld(m_save) || !m_ctx.hopDongID || !m_d.formula)
        co_return;
    // Checked before anything is held or locked, so a refused form leaves no trace but its
    // messages.
    if (!runChecks())
        co_return;
    // Until the total is handed back: no second save, and no delete meanwhile.
    vx::ui::WriteGuard hold { m_save, m_list };
    // The local line and its send.
    const vx::RunningWrite running;

    // Everything the steps need, taken now: the dialog may close while they run.
    QPointer<CostItemDialog> self(this);
    const CostDescriptor &d = m_d;
    // Copied with its callback, so the new total can be handed on even after the dialog has
    // closed.
    const HDChiPhiContext ctx = m_ctx;
    // Fixed for the whole run. The cancel and clear buttons are not held, so m_isEditing may
    // change while the coroutine waits, and the later steps must still follow the way it began.
    const bool editing = m_isEditing && m_editingRecord.has_value();
    CostLine line = lineFromForm();
    if (editing) {
        line = d.ops.copyWith(*m_editingRecord, line);
    } else {
        // The uid is made here and goes into the local table and the payload alike, so a later
        // update or delete names the same line on both sides.
        line.insert(QStringLiteral("uid"), HDChiPhi::_uuid());
        line.insert(QStringLiteral("hopDongID"), *ctx.hopDongID);
        line.insert(QStringLiteral("thang"), ctx.thang);
        line.insert(QStringLiteral("nguoiTao"), ctx.nguoiTao);
        line.insert(QStringLiteral("maKinhDoanh"), ctx.maKinhDoanh);
    }

    // Held until the backend has answered: a download in between would wipe
    // the local line before the backend has it.
    vx::data::TableLock lock = co_await vx::data::lockTable(d.table);
    try {
        if (editing)
            co_await d.ops.update(line);
        else
            co_await d.ops.insert(line);
    } catch (...) {
        // Nothing was written: nothing is sent and the editor is not told.
        qCWarning(lcContracts).noquote() << QStringLiteral("Saving a %1 line failed: %2")
                                                .arg(d.table, describeError(std::current_exception()));
        co_return;
    }
    // For a new material line this reads table "LinkVatTu", action "insert", and the line under
    // "data".
    const nlohmann::ordered_json payload = costWritePayload(d.table,
        editing ? QStringLiteral("update") : QStringLiteral("insert"), d.ops.wireData(line));
    // The answer decides which notice appears and whether the form is emptied. A refusal does not
    // take back the local write, and the total below is summed either way.
    const bool accepted = co_await HDChiPhi::_sendDataToServer(payload);
    // Released as soon as the backend has answered. The steps that follow only read the table, and
    // other work on it need not wait for them.
    lock.unlock();
    if (self) {
        // On acceptance the form is made ready for the next line and the list is reloaded. On a
        // refusal the form keeps its texts and its mode.
        if (accepted) {
            self->_showSuccessMessage(editing ? QStringLiteral("Đã cập nhật thành công!")
                                              : QStringLiteral("Đã lưu thành công!"));
            if (editing)
                self->_exitEditMode();
            else
                self->_clearForm();
            vx::detach(self->_loadRecords());
        } else {
            self->_showErrorMessage(editing ? QStringLiteral("Lỗi khi cập nhật dữ liệu")
                                            : QStringLiteral("Lỗi khi lưu dữ liệu"));
        }
    }
    // Outside the test of `self`: the contract screen needs the new total even when the dialog is
    // closed. The sum is read from the table and not from m_records, which may be out of date. If
    // it fails, that is logged and the callback is not called.
    try {
        const qint64 total = co_await HDChiPhi::_calculateTotalCost(*ctx.hopDongID, d.key);
        if (ctx.onCostUpdated)
            ctx.onCostUpdated(d.key, total);
    } catch (...) {
        qCWarning(lcContracts).noquote() << QStringLiteral("Summing %1 failed: %2")
                                                .arg(d.key, describeError(std::current_exception()));
    }
}

// The uid is taken by value, because the caller's temporary is gone by the time the coroutine
// resumes. The steps follow the order of _saveRecord and take the same hold and table lock, so a
// save and a delete started from one dialog cannot overlap.
QCoro::Task<> CostItemDialog::_deleteRecord(QString uid)
{
    if (vx::ui::isHeld(m_list) || !m_ctx.hopDongID)
        co_return;
    // Until the list is reloaded: no second delete, and no save meanwhile.
    vx::ui::WriteGuard hold { m_list, m_save };
    // The local delete and its send.
    const vx::RunningWrite running;
    QPointer<CostItemDialog> self(this);
    const CostDescriptor &d = m_d;
    const HDChiPhiContext ctx = m_ctx;
    vx::data::TableLock lock = co_await vx::data::lockTable(d.table);
    try {
        // The local delete comes first. If it fails, the function ends before anything is sent, so
        // the backend is not asked to remove a line that is still here.
        co_await d.ops.remove(uid);
    } catch (...) {
        qCWarning(lcContracts).noquote() << QStringLiteral("Deleting a %1 line failed: %2")
                                                .arg(d.table, describeError(std::current_exception()));
        co_return;
    }
    // The line under edit is gone: an update would name a uid no row has.
    if (self && self->m_isEditing && self->m_editingRecord
        && lineText(*self->m_editingRecord, "uid") == uid)
        self->_exitEditMode();
    const nlohmann::ordered_json payload = costDeletePayload(d.table, uid);
    co_await HDChiPhi::_sendDataToServer(payload); // the answer changes nothing here
    lock.unlock();
    try {
        const qint64 total = co_await HDChiPhi::_calculateTotalCost(*ctx.hopDongID, d.key);
        if (ctx.onCostUpdated)
            ctx.onCostUpdated(d.key, total);
    } catch (...) {
        qCWarning(lcContracts).noquote() << QStringLiteral("Summing %1 failed: %2")
                                                .arg(d.key, describeError(std::current_exception()));
    }
    // The list still shows the deleted line until this reload. It runs whatever the backend
    // answered, as the local line is gone in either case.
    if (self)
        vx::detach(self->_loadRecords());
}

} // namespace vx::contracts

// ------------------------------------------------------------------ HDChiPhi

namespace {

// Pairs a cost key with a plain function pointer. Instances of the template below fit it although
// their models differ.
struct CostSum {
    const char *key;
    QCoro::Task<qint64> (*sum)(QString);
};

// The amount is a template argument, a pointer to the member to add up, because the models name
// that member differently. A line without an amount adds 0.
template <class M, std::optional<qint64> M::*Amount> QCoro::Task<qint64> sumCostLines(QString id)
{
    const QList<M> lines = co_await vx::data::CostLineTable<M>::byContract(std::move(id));
    // Saturates rather than wrapping round to a negative total.
    __int128 total = 0;
    // Added up in 128 bits and held to the qint64 range afterwards, so the order of positive and
    // negative amounts has no effect on the result.
    for (const M &line : lines)
        total += (line.*Amount).value_or(0);
    if (total > std::numeric_limits<qint64>::max())
        co_return std::numeric_limits<qint64>::max();
    if (total < std::numeric_limits<qint64>::min())
        co_return std::numeric_limits<qint64>::min();
    co_return qint64(total);
}

// The keys must be spelled as in the descriptors, or the kind's total comes out as 0. For the two
// kinds that store two amounts it is the final one that is summed: thanhTien and not the monthly
// unit price, thanhTienThang and not the amount per machine.
const CostSum CostSums[] = {
    { "VatLieu", &sumCostLines<LinkVatTuModel, &LinkVatTuModel::thanhTien> },
    { "CVDinhKy", &sumCostLines<LinkDinhKyModel, &LinkDinhKyModel::thanhTien> },
    { "LeTetTCa", &sumCostLines<LinkLeTetTCModel, &LinkLeTetTCModel::thanhTienTrenThang> },
    { "PhuCap", &sumCostLines<LinkPhuCapModel, &LinkPhuCapModel::thanhTienTrenThang> },
    { "NgoaiGiao", &sumCostLines<LinkNgoaiGiaoModel, &LinkNgoaiGiaoModel::thanhTienTrenThang> },
    { "MayMoc", &sumCostLines<LinkMayMocModel, &LinkMayMocModel::thanhTienThang> },
    { "Luong", &sumCostLines<LinkLuongModel, &LinkLuongModel::thanhTien> },
};

} // namespace

// Reads the table anew on each call, so the result includes a line written just before. An unknown
// key gives 0 and no error.
QCoro::Task<qint64> HDChiPhi::_calculateTotalCost(QString hopDongID, QString costKey)
{
    for (const CostSum &s : CostSums) {
        if (costKey != QLatin1String(s.key))
            continue;
        const qint64 total = co_await s.sum(std::move(hopDongID));
        co_return total;
    }
    co_return 0;
}

// Posts one change and reports whether the backend took it. A missing address setting or a failed
// connection is caught, logged and returned as false, so callers need just the one test.
QCoro::Task<bool> HDChiPhi::_sendDataToServer(nlohmann::ordered_json payload)
{
    const vx::RunningWrite running;
    const QByteArray body = QByteArray::fromStdString(payload.dump());
    qCInfo(lcContracts).noquote() << "Sending to /universal:" << QString::fromUtf8(body);
    try {
        const QString base
            = vx::Settings::current().requireText(QString::fromLatin1(vx::setting::BackendUrl));
        const QUrl url = vx::http::join(base, "/universal");
        vx::http::Headers headers;
        vx::http::setHeader(headers, "Content-Type", "application/json");
        // No time-out of its own: a slow backend that accepts the line has stored it.
        const vx::http::Response reply
            = co_await vx::http::post(url, body, headers, vx::http::NoTimeout);
        // Status 200 alone counts as accepted; other success codes such as 201 or 204 are reported
        // as a failure.
        co_return reply.status == 200;
    } catch (...) {
        qCWarning(lcContracts).noquote()
            << "Error sending data to server:" << vx::describeError(std::current_exception());
    }
    co_return false;
}

// Lower case throughout, because uids are compared with regard to letter case, as in rowOfUid.
QString HDChiPhi::_uuid()
{
    return vx::newUuid().toLower();
}

// This and the six functions after it differ in the descriptor alone. They create the dialog,
// which starts loading at once, but do not show it; that is left to showOver.
HDChiPhi::Dialog *HDChiPhi::_VatLieuDialog(const HDChiPhiContext &ctx, QWidget *parent)
{
    return new Dialog(vx::contracts::vatLieuDescriptor(), ctx, parent);
}
HDChiPhi::Dialog *HDChiPhi::_DinhKyDialog(const HDChiPhiContext &ctx, QWidget *parent)
{
    return new Dialog(vx::contracts::dinhKyDescriptor(), ctx, parent);
}
HDChiPhi::Dialog *HDChiPhi::_LeTetTCDialog(const HDChiPhiContext &ctx, QWidget *parent)
{
    return new Dialog(vx::contracts::leTetTCDescriptor(), ctx, parent);
}
HDChiPhi::Dialog *HDChiPhi::_PhuCapDialog(const HDChiPhiContext &ctx, QWidget *parent)
{
    return new Dialog(vx::contracts::phuCapDescriptor(), ctx, parent);
}
HDChiPhi::Dialog *HDChiPhi::_NgoaiGiaoDialog(const HDChiPhiContext &ctx, QWidget *parent)
{
    return new Dialog(vx::contracts::ngoaiGiaoDescriptor(), ctx, parent);
}
HDChiPhi::Dialog *HDChiPhi::_MayMocDialog(const HDChiPhiContext &ctx, QWidget *parent)
{
    return new Dialog(vx::contracts::mayMocDescriptor(), ctx, parent);
}
HDChiPhi::Dialog *HDChiPhi::_LuongDialog(const HDChiPhiContext &ctx, QWidget *parent)
{
    return new Dialog(vx::contracts::luongDescriptor(), ctx, parent);
}

// Sizes the dialog to nine tenths of the window around `context`, so 1200 by 800 gives 1080 by
// 720, and then shows it through the navigator if there is one. Without a context it keeps its own
// size and is shown directly.
HDChiPhi::Dialog *HDChiPhi::showOver(QWidget *context, Dialog *dialog)
{
    if (const QWidget *win = context ? context->window() : nullptr)
        dialog->resize(int(win->width() * 0.9), int(win->height() * 0.9));
    if (vx::Navigator *nav = context ? vx::Navigator::of(context) : nullptr)
        nav->showDialog(dialog);
    else
        dialog->show();
    return dialog;
}

// With a navigator the dialog is created without a parent and handed over to it. Without one,
// `context` becomes the parent, and Qt deletes the dialog along with it. The other six openers
// work the same way.
HDChiPhi::Dialog *HDChiPhi::_showVatLieuDialog(QWidget *context, const HDChiPhiContext &ctx)
{
    return showOver(context, _VatLieuDialog(ctx, vx::Navigator::of(context) ? nullptr : context));
}
HDChiPhi::Dialog *HDChiPhi::_showDinhKyDialog(QWidget *context, const HDChiPhiContext &ctx)
{
    return showOver(context, _DinhKyDialog(ctx, vx::Navigator::of(context) ? nullptr : context));
}
HDChiPhi::Dialog *HDChiPhi::_showLeTetTCDialog(QWidget *context, const HDChiPhiContext &ctx)
{
    return showOver(context, _LeTetTCDialog(ctx, vx::Navigator::of(context) ? nullptr : context));
}
HDChiPhi::Dialog *HDChiPhi::_showPhuCapDialog(QWidget *context, const HDChiPhiContext &ctx)
{
    return showOver(context, _PhuCapDialog(ctx, vx::Navigator::of(context) ? nullptr : context));
}
HDChiPhi::Dialog *HDChiPhi::_showNgoaiGiaoDialog(QWidget *context, const HDChiPhiContext &ctx)
{
    return showOver(
        context, _NgoaiGiaoDialog(ctx, vx::Navigator::of(context) ? nullptr : context));
}
HDChiPhi::Dialog *HDChiPhi::_showMayMocDialog(QWidget *context, const HDChiPhiContext &ctx)
{
    return showOver(context, _MayMocDialog(ctx, vx::Navigator::of(context) ? nullptr : context));
}
HDChiPhi::Dialog *HDChiPhi::_showLuongDialog(QWidget *context, const HDChiPhiContext &ctx)
{
    return showOver(context, _LuongDialog(ctx, vx::Navigator::of(context) ? nullptr : context));
}

// Chooses the opener by the context's costType, compared exactly and with regard to letter case.
// An unknown type opens an error dialog, so the caller gets a dialog in either case.
QDialog *HDChiPhi::editCost(QWidget *context, const HDChiPhiContext &ctx)
{
    using Opener = Dialog *(*)(QWidget *, const HDChiPhiContext &);
    // A new kind of cost needs an entry here, one in CostSums and a descriptor, all with the same
    // key.
    const std::pair<const char *, Opener> openers[] = {
        { "VatLieu", &_showVatLieuDialog },
        { "CVDinhKy", &_showDinhKyDialog },
        { "LeTetTCa", &_showLeTetTCDialog },
        { "PhuCap", &_showPhuCapDialog },
        { "NgoaiGiao", &_showNgoaiGiaoDialog },
        { "MayMoc", &_showMayMocDialog },
        { "Luong", &_showLuongDialog },
    };
    for (const auto &[key, open] : openers)
        if (ctx.costType == QLatin1String(key))
            return open(context, ctx);
    return _showErrorDialog(context);
}

// Shown the same way as the cost dialogs, through the navigator if there is one. The return type
// is QDialog because the alert is not a cost dialog, and editCost must be able to return either.
QDialog *HDChiPhi::_showErrorDialog(QWidget *context)
{
    const QList<vx::ui::QuestionButton> buttons {
        { QStringLiteral("costErrorOk"), QStringLiteral("OK"), 1, QColor(), true },
    };
    vx::ui::BarrierDialog *alert = vx::ui::makeQuestionDialog(context,
        QStringLiteral("costTypeError"), QStringLiteral("Lỗi"),
        QStringLiteral("Loại chi phí không hợp lệ"), buttons);
    if (vx::Navigator *nav = context ? vx::Navigator::of(context) : nullptr)
        nav->showDialog(alert);
    else
        alert->show();
    return alert;
}
