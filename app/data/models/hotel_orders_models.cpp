/*
 * Supplies the key tables for hotel orders, their lines and their delivery proofs, plus two
 * helpers that work on such records. Orders and lines use their tables for reading, whereas
 * deliveries also go the other way through toMap. A delivery taken from a database row first goes
 * through keysFromRow, which uses the delivery table itself as the list of keys to look for, and
 * only then to fromMap. Soft links by soPhieu join the three record types.
 */
#include "data/models/hotel_orders_models.h"

namespace vx::data {

// Dates and times such as ngay and ngaySeGiao take the plain text rule, so no date is parsed and
// their format is whatever the source sent.
const Fields<DonHangModel> &DonHangModel::fields()
{
    using namespace rules;
    using M = DonHangModel;
    // The eleven qint64 members take wholeFromText: two day counts and nine amounts from giaNet to
    // thucThu. Amounts such as tongCong are read from their own keys, not summed from the others.
    static const Fields<M> f = {
        {"soPhieu", &M::soPhieu, text},
        {"nguoiTao", &M::nguoiTao, text},
        {"ngay", &M::ngay, text},
        {"tenKhachHang", &M::tenKhachHang, text},
        {"sdtKhachHang", &M::sdtKhachHang, text},
        {"soPO", &M::soPO, text},
        {"diaChi", &M::diaChi, text},
        {"mst", &M::mst, text},
        {"tapKH", &M::tapKH, text},
        {"tenNguoiGiaoDich", &M::tenNguoiGiaoDich, text},
        {"boPhanGiaoDich", &M::boPhanGiaoDich, text},
        {"sdtNguoiGiaoDich", &M::sdtNguoiGiaoDich, text},
        {"thoiGianDatHang", &M::thoiGianDatHang, text},
        {"ngayYeuCauGiao", &M::ngayYeuCauGiao, text},
        {"thoiGianCapNhatTrangThai", &M::thoiGianCapNhatTrangThai, text},
        {"phuongThucThanhToan", &M::phuongThucThanhToan, text},
        {"thanhToanSauNhanHangXNgay", &M::thanhToanSauNhanHangXNgay, wholeFromText},
        {"datCocSauXNgay", &M::datCocSauXNgay, wholeFromText},
        {"giayToCanKhiGiaoHang", &M::giayToCanKhiGiaoHang, text},
        {"thoiGianVietHoaDon", &M::thoiGianVietHoaDon, text},
        {"thongTinVietHoaDon", &M::thongTinVietHoaDon, text},
        {"diaChiGiaoHang", &M::diaChiGiaoHang, text},
        {"hoTenNguoiNhanHoaHong", &M::hoTenNguoiNhanHoaHong, text},
        {"sdtNguoiNhanHoaHong", &M::sdtNguoiNhanHoaHong, text},
        {"hinhThucChuyenHoaHong", &M::hinhThucChuyenHoaHong, text},
        {"thongTinNhanHoaHong", &M::thongTinNhanHoaHong, text},
        {"ngaySeGiao", &M::ngaySeGiao, text},
        {"thoiGianCapNhatMoiNhat", &M::thoiGianCapNhatMoiNhat, text},
        {"phuongThucGiaoHang", &M::phuongThucGiaoHang, text},
        {"phuongTienGiaoHang", &M::phuongTienGiaoHang, text},
        {"hoTenNguoiGiaoHang", &M::hoTenNguoiGiaoHang, text},
        {"ghiChu", &M::ghiChu, text},
        {"giaNet", &M::giaNet, wholeFromText},
        {"tongTien", &M::tongTien, wholeFromText},
        {"vat10", &M::vat10, wholeFromText},
        {"tongCong", &M::tongCong, wholeFromText},
        {"hoaHong10", &M::hoaHong10, wholeFromText},
        {"tienGui10", &M::tienGui10, wholeFromText},
        {"thueTNDN", &M::thueTNDN, wholeFromText},
        {"vanChuyen", &M::vanChuyen, wholeFromText},
        {"thucThu", &M::thucThu, wholeFromText},
        {"nguoiNhanHang", &M::nguoiNhanHang, text},
        {"sdtNguoiNhanHang", &M::sdtNguoiNhanHang, text},
        {"phieuXuatKho", &M::phieuXuatKho, text},
        {"trangThai", &M::trangThai, text},
        {"tenKhachHang2", &M::tenKhachHang2, text},
    };
    return f;
}

// Passing std::nullopt clears the status; it does not mean "keep the old one". The other members
// are carried over, thoiGianCapNhatTrangThai among them, so a caller that wants a new time has to
// set it on the result.
DonHangModel DonHangModel::copyWith(std::optional<QString> newTrangThai) const
{
    DonHangModel copy = *this;
    // The parameter was taken by value, so it can be moved from without touching the caller's
    // string.
    copy.trangThai = std::move(newTrangThai);
    return copy;
}

// The three quantities are decimals, while donGia, thanhTien, phanTramVAT and vat are whole
// numbers. thanhTien comes from its own key and is not recomputed from quantity and price.
const Fields<ChiTietDonModel> &ChiTietDonModel::fields()
{
    using namespace rules;
    using M = ChiTietDonModel;
    static const Fields<M> f = {
        {"uid", &M::uid, text},
        {"soPhieu", &M::soPhieu, text},
        {"trangThai", &M::trangThai, text},
        {"tenHang", &M::tenHang, text},
        {"maHang", &M::maHang, text},
        {"donViTinh", &M::donViTinh, text},
        {"soLuongYeuCau", &M::soLuongYeuCau, lenientDecimalFromText},
        {"donGia", &M::donGia, wholeFromText},
        {"thanhTien", &M::thanhTien, wholeFromText},
        {"soLuongThucGiao", &M::soLuongThucGiao, lenientDecimalFromText},
        {"chiNhanh", &M::chiNhanh, text},
        {"idHang", &M::idHang, text},
        {"soLuongKhachNhan", &M::soLuongKhachNhan, lenientDecimalFromText},
        {"duyet", &M::duyet, text},
        {"xuatXuHangKhac", &M::xuatXuHangKhac, text},
        {"baoGia", &M::baoGia, text},
        {"hinhAnh", &M::hinhAnh, text},
        {"ghiChu", &M::ghiChu, text},
        {"phanTramVAT", &M::phanTramVAT, wholeFromText},
        {"vat", &M::vat, wholeFromText},
        {"tenKhachHang", &M::tenKhachHang, text},
        {"updateTime", &M::updateTime, text},
    };
    return f;
}

// These keys serve fromMap, toMap and keysFromRow alike, so changing one here changes all three.
const Fields<GiaoHangModel> &GiaoHangModel::fields()
{
    using namespace rules;
    using M = GiaoHangModel;
    static const Fields<M> f = {
        {"uid", &M::uid, text},
        {"soPhieu", &M::soPhieu, text},
        {"nguoiGiao", &M::nguoiGiao, text},
        {"ngay", &M::ngay, text},
        {"gio", &M::gio, text},
        {"ghiChu", &M::ghiChu, text},
        {"hinhAnh", &M::hinhAnh, text},
        {"hinhAnh2", &M::hinhAnh2, text},
        {"dinhVi", &M::dinhVi, text},
    };
    return f;
}

// Builds a new map and leaves the row as it was. For example, a row with UID "a1", SoPhieu "P7"
// and a null GhiChu gives uid "a1" and soPhieu "P7", with no ghiChu key at all.
QVariantMap GiaoHangModel::keysFromRow(const QVariantMap &row)
{
    QVariantMap out;
    // Driven by the record's fields rather than by the row, so columns the record does not know
    // are dropped.
    for (const Field<GiaoHangModel> &f : fields()) {
        // QVariantMap tells upper from lower case, so a plain lookup of "uid" would miss a column
        // called "UID".
        const QVariant v = lookupCaseTolerant(row, f.key());
        if (!value::isNull(v))
            out.insert(f.key(), v);
    }
    return out;
}

} // namespace vx::data
