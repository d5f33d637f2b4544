#pragma once

// The hotel-supply product catalogue (dshang). Each field is found whatever
// the letter case of its key, so a local row (TenSanPham, ...) and the
// backend's objects (tenSanPham, THUONGHIEU, ...) read alike. The column map
// is also the JSON body of the backend's goods update.

#include <optional>

#include "data/record.h"

namespace vx::data {

struct DSHangModel {
    std::optional<QString> uid;
    std::optional<QString> sku;
    std::optional<qint64> counter;
    std::optional<QString> maNhapKho;
    std::optional<QString> tenModel;
    std::optional<QString> tenSanPham;
    std::optional<QString> sanPhamGoc;
    std::optional<QString> phanLoai1;
    std::optional<QString> congDung;
    std::optional<QString> chatLieu;
    std::optional<QString> mauSac;
    std::optional<QString> kichThuoc;
    std::optional<QString> dungTich;
    std::optional<QString> khoiLuong;
    std::optional<QString> quyCachDongGoi;
    std::optional<QString> soLuongDongGoi;
    std::optional<QString> donVi;
    std::optional<QString> kichThuocDongGoi;
    std::optional<QString> thuongHieu;
    std::optional<QString> nhaCungCap;
    std::optional<QString> xuatXu;
    std::optional<QString> moTa;
    std::optional<QString> hinhAnh;
    std::optional<bool> hangTieuHao;
    std::optional<bool> coThoiHan;
    std::optional<QString> thoiHanSuDung;

    bool operator==(const DSHangModel &) const = default;
    static const Fields<DSHangModel> &fields();
    static DSHangModel fromMap(const QVariantMap &m) { return readRecord<DSHangModel>(m); }
    ColumnMap toMap() const { return writeRecord(*this); }
};

// The catalogue's columns in table order, each with the lower-camel-case key
// that product maps use outside the table.
const std::vector<std::pair<QString, QString>> &dsHangColumnKeys();

} // namespace vx::data
