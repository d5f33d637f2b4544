/*
 * Column tables that turn variant maps into report records and back. Each fields() builds its
 * table once, as a function-local static, and hands out a reference that stays valid until the
 * program ends. A row ties a column name to a member and to the rule that reads and writes it;
 * readRecord and writeRecord follow these rows on behalf of the structs' map methods. The rule has
 * to fit the member's type, which is why plain members and optionals use different ones.
 */
#include "data/models/reports_models.h"

#include "core/clock.h"

namespace vx::data {

// The plain members take the required rules because they cannot hold null; the optional ones take
// text. The keys also name the fields of the posted JSON, so renaming one changes the request as
// well as the stored column.
const Fields<TaskHistoryModel> &TaskHistoryModel::fields()
{
    using namespace rules;
    using M = TaskHistoryModel;
    static const Fields<M> f = {
        { "UID", &M::uid, requiredText },
        { "TaskID", &M::taskId, requiredText },
        { "Ngay", &M::ngay, requiredDate },
        { "Gio", &M::gio, requiredText },
        { "NguoiDung", &M::nguoiDung, text },
        { "KetQua", &M::ketQua, text },
        { "ChiTiet", &M::chiTiet, text },
        { "ChiTiet2", &M::chiTiet2, text },
        { "ViTri", &M::viTri, text },
        { "BoPhan", &M::boPhan, text },
        { "PhanLoai", &M::phanLoai, text },
        { "HinhAnh", &M::hinhAnh, text },
        { "GiaiPhap", &M::giaiPhap, text },
    };
    return f;
}

// No member here is optional, so a null column comes back as a filled value and writing the record
// does not restore the null.
const Fields<BaocaoModel> &BaocaoModel::fields()
{
    using namespace rules;
    using M = BaocaoModel;
    // A report's date: its text form parsed as ISO-8601, the current local
    // time when it is missing or does not parse.
    static const Rule<DateTime> reportDate {
        [](const QVariant &v, const QString &) -> DateTime {
            // A null value and a text that does not parse both fall through to the clock:
            // "2024-05-01" is returned as that date, while "abc" ends up with the current time.
            if (!value::isNull(v))
                if (auto parsed = value::parseIso(value::textForm(v)))
                    return *parsed;
            // Taken anew on each read, so the same undated row read twice can give two different
            // times.
            return DateTime { vx::Clock::current().now().toLocalTime(), 0 };
        },
        requiredDate.write
    };
    // reportDate must be declared before this table, whose initializer uses it. It is static too,
    // so it lives as long as the table does.
    static const Fields<M> f = {
        { "UID", &M::uid, filledText },
        { "Ngay", &M::ngay, reportDate },
        { "Gio", &M::gio, filledText },
        { "NguoiDung", &M::nguoiDung, filledText },
        { "BoPhan", &M::boPhan, filledText },
        { "ChiaSe", &M::chiaSe, filledText },
        { "PhanLoai", &M::phanLoai, filledText },
        { "HinhAnh", &M::hinhAnh, filledText },
        { "MoTaChung", &M::moTaChung, filledText },
        { "GiaiPhapChung", &M::giaiPhapChung, filledText },
        { "DanhGiaNS", &M::danhGiaNS, filledText },
        { "GiaiPhapNS", &M::giaiPhapNS, filledText },
        { "DanhGiaCL", &M::danhGiaCL, filledText },
        { "GiaiPhapCL", &M::giaiPhapCL, filledText },
        { "DanhGiaVT", &M::danhGiaVT, filledText },
        { "GiaiPhapVT", &M::giaiPhapVT, filledText },
        { "DanhGiaYKienKhachHang", &M::danhGiaYKienKhachHang, filledText },
        { "GiaiPhapYKienKhachHang", &M::giaiPhapYKienKhachHang, filledText },
        { "DanhGiaMayMoc", &M::danhGiaMayMoc, filledText },
        { "GiaiPhapMayMoc", &M::giaiPhapMayMoc, filledText },
        { "Nhom", &M::nhom, filledText },
        { "PhatSinh", &M::phatSinh, filledText },
        { "XetDuyet", &M::xetDuyet, filledText },
    };
    return f;
}

// The same keys serve for reading backend objects and for writing local rows, so both sides have
// to keep these names.
const Fields<InteractionModel> &InteractionModel::fields()
{
    using namespace rules;
    using M = InteractionModel;
    static const Fields<M> f = {
        { "UID", &M::uid, requiredText },
        { "Ngay", &M::ngay, requiredDate },
        { "Gio", &M::gio, requiredText },
        { "NguoiDung", &M::nguoiDung, text },
        { "BoPhan", &M::boPhan, text },
        { "GiamSat", &M::giamSat, text },
        { "NoiDung", &M::noiDung, text },
        { "ChuDe", &M::chuDe, text },
        { "PhanLoai", &M::phanLoai, text },
    };
    return f;
}

// Only UID is required. A photo without a date keeps an empty ngay instead of getting the current
// time as a report does.
const Fields<HinhAnhZaloModel> &HinhAnhZaloModel::fields()
{
    using namespace rules;
    using M = HinhAnhZaloModel;
    static const Fields<M> f = {
        { "UID", &M::uid, requiredText },
        { "Ngay", &M::ngay, date },
        { "Gio", &M::gio, text },
        { "BoPhan", &M::boPhan, text },
        { "GiamSat", &M::giamSat, text },
        { "NguoiDung", &M::nguoiDung, text },
        { "HinhAnh", &M::hinhAnh, text },
        { "KhuVuc", &M::khuVuc, text },
        { "QuanTrong", &M::quanTrong, text },
    };
    return f;
}

} // namespace vx::data
