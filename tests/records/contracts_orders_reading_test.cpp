// How the work-request, contract, cost-line and order records read the
// awkward values the backend sends, and what they write back.
#include <gtest/gtest.h>

#include "core/errors.h"
#include "data/models/contract_costs_models.h"
#include "data/models/contracts_models.h"
#include "data/models/orders_models.h"
#include "data/models/requests_models.h"
#include "support/record_fixtures.h"

using namespace vx::data;

namespace {

using vx::test::Null;
// Neither marker starts with a kind label, so they can't be confused with a typed result. In
// particular Empty means a null was written, while an empty string shows as "text:".
const std::string Fails = "<fails>";
const std::string Empty = "<empty>";

// Reads `key` = `in` into record M (plus `base` for its required keys) and
// gives the value its toMap writes under `writeKey`, as a typed text:
// "int:3", "double:3", "text:3.0", Empty or Fails.
template<class M>
std::string roundTrip(const QVariantMap &base, const QString &key, const QVariant &in, const QString &writeKey)
{
    // A fresh copy for each case, so one case can't leak into the next. The insert replaces a key
    // already in `base`, which lets a case give a required key an awkward value.
    QVariantMap m = base;
    m.insert(key, in);
    try {
        // Reading and writing both sit inside the try, so a FormatError from either gives Fails.
        // Other exception types pass through and fail the test.
        const ColumnMap out = writeRecord(M::fromMap(m));
        const QVariant v = out.value(writeKey);
        // Null has to be tested before the kind is chosen, because whatever is neither integer nor
        // decimal falls through to "text:".
        if (value::isNull(v))
            return Empty;
        const char *kind = value::isInteger(v) ? "int:" : value::isDecimal(v) ? "double:" : "text:";
        return kind + value::textForm(v).toStdString();
    } catch (const vx::FormatError &) {
        return Fails;
    }
}

// Integers are spelled qlonglong so that the QVariant holds a 64-bit integer rather than an int;
// plain literals become a QString, a double or a bool.
struct Case {
    QString key;
    QVariant in;
    std::string expected;
    QString writeKey = {}; // same as key unless given
};

// M can't be deduced from the arguments, so each caller names it. EXPECT rather than ASSERT lets
// the remaining cases run after a mismatch, and the message names key and input because all cases
// fail on the same source line.
template<class M>
void runCases(const QVariantMap &base, const std::vector<Case> &cases)
{
    for (const Case &c : cases) {
        const QString wk = c.writeKey.isEmpty() ? c.key : c.writeKey;
        EXPECT_EQ(roundTrip<M>(base, c.key, c.in, wk), c.expected)
            << c.key.toStdString() << " = " << value::textForm(c.in).toStdString();
    }
}

} // namespace

// Lenient means that a value which doesn't fit its column becomes null instead of throwing, so no
// case here expects Fails.
TEST(RequestRecords, ReadEverythingLenientlyAndWriteDatesAsTheDay)
{
    // A date keeps the day as it was sent, with no shift to local time: 20:30Z on 1 May stays
    // 2024-05-01, though at UTC+7 it is already 2 May. Integer columns take an integer or a text
    // of one, but a double gives null even when it is whole, as 3.0 does. An empty text stays a
    // text and is not turned into null.
    runCases<BriskoYeuCauModel>({}, {
        {"NgayBatDau", "2024-05-01T08:30:00", "text:2024-05-01"},
        {"NgayBatDau", "2024-05-01", "text:2024-05-01"},
        {"NgayBatDau", "2024-05-01T20:30:00Z", "text:2024-05-01"},
        {"NgayKetThuc", "abc", Empty},
        {"NgayKetThuc", qlonglong(20240501), "text:2024-05-01"}, // basic ISO form
        {"NgayKetThuc", Null, Empty},
        {"SoNguoiThucHien", qlonglong(3), "int:3"},
        {"SoNguoiThucHien", "3", "int:3"},
        {"SoNguoiThucHien", "2.5", Empty},
        {"SoNguoiThucHien", 3.0, Empty},
        {"KhoiLuongCongViec", true, Empty},
        {"GiaoViecID", qlonglong(12), "text:12"},
        {"GiaoViecID", 5.0, "text:5.0"},
        {"GiaoViecID", "", "text:"},
        {"ThoiGianBatDau", "08:30", "text:08:30"},
        {"MoTaCongViec", Null, Empty},
    });
    // Spaces around a number in text are ignored, so " 4 " gives 4, but "4.5" is neither rounded
    // nor cut: it gives null.
    runCases<BriskoCongViecModel>({}, {
        {"KhachHangDanhGia", qlonglong(5), "int:5"},
        {"KhachHangDanhGia", "5", "int:5"},
        {"KhachHangDanhGia", "4.5", Empty},
        {"ThucHienDanhGia", " 4 ", "int:4"},
        {"Ngay", "2024-06-02 07:00:00", "text:2024-06-02"},
        {"TrangThai", QString::fromUtf8("Đang thực hiện"), "text:Đang thực hiện"},
    });
    // Text columns take other kinds by their text form: an integer as its plain digits, a bool as
    // the word.
    runCases<BriskoTaiKhoanModel>({}, {
        {"SDT", qlonglong(909123456), "text:909123456"},
        {"Admin", true, "text:true"},
    });
}

TEST(RequestRecords, WriteEveryColumnInTableOrder)
{
    // The whole list is compared, so moving a column fails here just as renaming one does.
    EXPECT_EQ(columnNames<BriskoCongViecModel>(),
              (QStringList{"LichLamViecID", "GiaoViecID", "Ngay", "NguoiThucHien", "XacNhan", "QRcode", "MocBatDau",
                           "HinhAnhTruoc", "MocKetThuc", "HinhAnhSau", "ThucHienDanhGia", "MoTaThucHien", "KhachHang",
                           "KhachHangDanhGia", "ThoiGianDanhGia", "KhachHangMoTa", "KhachHangChupAnh", "TrangThai"}));
    EXPECT_EQ(columnNames<BriskoYeuCauModel>().size(), 27);
    EXPECT_EQ(columnNames<BriskoTaiKhoanModel>().size(), 13);
    // An empty object reads without failing and writes nulls.
    const ColumnMap empty = BriskoYeuCauModel::fromMap({}).toMap();
    // This record has no required key, unlike OrderModel, which throws when OrderID is absent.
    for (const auto &[k, v] : empty)
        EXPECT_TRUE(value::isNull(v)) << k.toStdString();
}

TEST(ContractRecords, ReadNumbersStrictlyAndTextsByTheirTextForm)
{
    // These records read keys with a small first letter and write capitalised ones, hence the
    // fourth member in each case. A double in an INT column is cut towards zero, so -12.7 gives
    // -12 and not -13. A text or a bool in a number column throws even when it looks like a
    // number, while null is accepted. Text columns take numbers, and 5.0 keeps its decimal part.
    runCases<LinkHopDongModel>({}, {
        {"doanhThuCu", qlonglong(12), "int:12", "DoanhThuCu"},
        {"doanhThuCu", 12.7, "int:12", "DoanhThuCu"},
        {"doanhThuCu", -12.7, "int:-12", "DoanhThuCu"},
        {"doanhThuCu", "12", Fails, "DoanhThuCu"},
        {"doanhThuCu", true, Fails, "DoanhThuCu"},
        {"doanhThuCu", Null, Empty, "DoanhThuCu"},
        {"congNhanHopDong", qlonglong(2), "double:2.0", "CongNhanHopDong"},
        {"congNhanHopDong", 2.5, "double:2.5", "CongNhanHopDong"},
        {"congNhanHopDong", "2.5", Fails, "CongNhanHopDong"},
        {"thang", qlonglong(202405), "text:202405", "Thang"},
        {"thang", "2024-05", "text:2024-05", "Thang"},
        {"tenHopDong", 5.0, "text:5.0", "TenHopDong"},
        {"uid", qlonglong(7), "text:7", "UID"},
        {"thoiHanKetthuc", Null, Empty, "ThoiHanKetthuc"},
    });
}

TEST(ContractRecords, WriteSixtyCapitalisedKeysInColumnOrder)
{
    const QStringList keys = columnNames<LinkHopDongModel>();
    // Fatal, because first() and last() below need a list that isn't empty. The slices are by
    // position: mid(1, 4) covers indexes 1 to 4 and mid(37, 8) covers 37 to 44, so a column added
    // before them shifts both.
    ASSERT_EQ(keys.size(), 60);
    EXPECT_EQ(keys.first(), "UID");
    EXPECT_EQ(keys.mid(1, 4), (QStringList{"Thang", "NguoiTao", "VungMien", "NgayCapNhatCuoi"}));
    // The eight cost columns that the monthly summary adds up stand together, in this order.
    EXPECT_EQ(keys.mid(37, 8), (QStringList{"ChiPhiGiamSat", "ChiPhiVatLieu", "ChiPhiCVDinhKy", "ChiPhiLeTetTCa",
                                           "ChiPhiPhuCap", "ChiPhiNgoaiGiao", "ChiPhiMayMoc", "ChiPhiLuong"}));
    EXPECT_EQ(keys.last(), "FileHopDong");
    // Absent keys give null properties, written as null.
    const ColumnMap m = LinkHopDongModel::fromMap({{"uid", "c1"}}).toMap();
    EXPECT_EQ(m.value("UID").toString(), "c1");
    EXPECT_TRUE(value::isNull(m.value("DoanhThuDangThucHien")));
}

TEST(CostLineRecords, ReadNumbersStrictly)
{
    // The same strict rules as for contracts: 1500.9 is cut to 1500 rather than rounded to 1501,
    // and the text "1500" throws.
    runCases<LinkVatTuModel>({}, {
        {"soLuong", qlonglong(2), "double:2.0", "SoLuong"},
        {"thanhTien", 1500.9, "int:1500", "ThanhTien"},
        {"thanhTien", Null, Empty, "ThanhTien"},
        {"donGiaCapKhachHang", "1500", Fails, "DonGiaCapKhachHang"},
        {"hopDongID", qlonglong(12), "text:12", "HopDongID"},
    });
    // The number kind belongs to the column, not to the input: the integer 2 became 2.0 in SoLuong
    // above, while the double 2.0 becomes the integer 2 in SoLuongCap.
    runCases<LinkMayMocModel>({}, {
        {"tinhTrangThietBi", 0.75, "double:0.75", "TinhTrangThietBi"},
        {"soLuongCap", 2.0, "int:2", "SoLuongCap"},
        {"tanSuat", qlonglong(4), "text:4", "TanSuat"},
    });
}

TEST(CostLineRecords, WriteCapitalisedKeysPerTable)
{
    EXPECT_EQ(columnNames<LinkMayMocModel>(),
              (QStringList{"UID", "HopDongID", "Thang", "NguoiTao", "MaKinhDoanh", "LoaiMay", "TenMay", "HangSanXuat",
                           "TanSuat", "DonGiaMay", "TinhTrangThietBi", "KhauHao", "ThanhTienMay", "SoLuongCap",
                           "ThanhTienThang", "GhiChu"}));
    // These two tables share one column list, so the count of 15 checked below for the first holds
    // for the second too.
    EXPECT_EQ(columnNames<LinkLeTetTCModel>(), columnNames<LinkPhuCapModel>());
    EXPECT_EQ(columnNames<LinkVatTuModel>().size(), 12);
    EXPECT_EQ(columnNames<LinkDinhKyModel>().size(), 13);
    EXPECT_EQ(columnNames<LinkLeTetTCModel>().size(), 15);
    EXPECT_EQ(columnNames<LinkNgoaiGiaoModel>().size(), 15);
    EXPECT_EQ(columnNames<LinkLuongModel>(),
              (QStringList{"UID", "HopDongID", "Thang", "NguoiTao", "MaKinhDoanh", "HangMuc", "MoTa", "DonGia",
                           "SoLuong", "ThanhTien"}));
}

TEST(CostLineRecords, CopyWithKeepsTheSharedPropertiesAndWhatIsNotGiven)
{
    // Designated initialisers must follow the order in which the members are declared, so
    // reordering the record's fields breaks this initialiser.
    const LinkLuongModel line{.uid = "l1",
                              .hopDongID = "c1",
                              .thang = "2024-05",
                              .nguoiTao = "an",
                              .maKinhDoanh = "KD01",
                              .hangMuc = QString::fromUtf8("Lương"),
                              .moTa = "ca 1",
                              .donGia = 7000000,
                              .soLuong = 2.0,
                              .thanhTien = 14000000};
    // The uid and hopDongID given here must be ignored and only soLuong taken over, so a copy
    // stays the same line of the same contract.
    const LinkLuongModel changed = line.copyWith({.uid = "other", .hopDongID = "other", .soLuong = 3.0});
    EXPECT_EQ(changed.uid, "l1");
    EXPECT_EQ(changed.hopDongID, "c1");
    EXPECT_EQ(changed.thang, "2024-05");
    EXPECT_EQ(changed.nguoiTao, "an");
    EXPECT_EQ(changed.maKinhDoanh, "KD01");
    EXPECT_EQ(changed.soLuong, 3.0);
    EXPECT_EQ(changed.donGia, 7000000);
    // Recomputing from the new quantity would give 3.0 × 7000000 = 21000000; a caller that changes
    // soLuong has to pass the new thanhTien itself.
    EXPECT_EQ(changed.thanhTien, 14000000); // derives nothing
    EXPECT_EQ(changed.moTa, "ca 1");
    // Nothing given: an equal copy; a null cannot empty a property.
    EXPECT_EQ(line.copyWith({}).toMap(), line.toMap());
}

TEST(OrderRecords, ReadingRules)
{
    const QVariantMap order{{"OrderID", "o1"}};
    // Numbers are lenient and dates strict: an unreadable DinhMuc becomes null, but an unreadable
    // Ngay throws, as does an integer. A date without a time gets midnight. An offset is converted
    // to UTC, so 13:45:10+07:00 is written as 06:45:10.000Z, while a time without a zone is
    // written without one. Microseconds appear only when the input has them. TenDon accepts text
    // alone, with no conversion from a number.
    runCases<OrderModel>(order, {
        {"DinhMuc", qlonglong(1500000), "int:1500000"},
        {"DinhMuc", "1500000", "int:1500000"},
        {"DinhMuc", " -25 ", "int:-25"},
        {"DinhMuc", 1500000.5, Empty},
        {"DinhMuc", 1500000.0, Empty},
        {"DinhMuc", "abc", Empty},
        {"DinhMuc", true, Empty},
        {"Ngay", "2024-05-01", "text:2024-05-01T00:00:00.000"},
        {"Ngay", "2024-05-01 13:45:10", "text:2024-05-01T13:45:10.000"},
        {"Ngay", "2024-05-01T13:45:10.123456Z", "text:2024-05-01T13:45:10.123456Z"},
        {"Ngay", "2024-05-01T13:45:10+07:00", "text:2024-05-01T06:45:10.000Z"},
        {"Ngay", "01/05/2024", Fails},
        {"Ngay", qlonglong(20240501), Fails},
        {"Ngay", Null, Empty},
        {"TenDon", qlonglong(5), Fails},
        {"TenDon", "", "text:"},
    });
    // OrderID is required in two ways: leaving it out throws, and so does sending it as an
    // integer.
    EXPECT_THROW(OrderModel::fromMap({{"TenDon", "x"}}), vx::FormatError);
    EXPECT_THROW(OrderModel::fromMap({{"OrderID", qlonglong(1)}}), vx::FormatError);

    const QVariantMap line{{"UID", "u1"}};
    // KhachTra is never null on writing: a numeric 1 or 1.0 gives 1, while null, true and the text
    // "1" all give 0. SoLuong does parse text, but an empty text or a bool gives null.
    runCases<OrderChiTietModel>(line, {
        {"KhachTra", qlonglong(1), "int:1"},
        {"KhachTra", 1.0, "int:1"},
        {"KhachTra", qlonglong(0), "int:0"},
        {"KhachTra", Null, "int:0"},
        {"KhachTra", true, "int:0"},
        {"KhachTra", "1", "int:0"},
        {"SoLuong", qlonglong(3), "double:3.0"},
        {"SoLuong", 2.5, "double:2.5"},
        {"SoLuong", "2.5", "double:2.5"},
        {"SoLuong", "", Empty},
        {"SoLuong", true, Empty},
    });

    // A null Ten is written as an empty text, not as null. The empty base also shows that ItemId
    // may be absent.
    runCases<OrderMatHangModel>({}, {
        {"Ten", Null, "text:"},
        {"Ten", qlonglong(5), Fails},
        {"ItemId", "VT01", "text:VT01"},
        {"DonGia", "12000", "int:12000"},
    });

    // Text columns differ within this one record: MaKho turns the integer 3 into "3", while
    // ThangDat throws on an integer.
    runCases<OrderDinhMucModel>({}, {
        {"SoCongNhan", qlonglong(12), "double:12.0"},
        {"CongTruKhac", "-500000", "int:-500000"},
        {"MaKho", qlonglong(3), "text:3"},
        {"BoPhan", Null, "text:"},
        {"ThangDat", qlonglong(202405), Fails},
    });

    const QVariantMap uniform{{"UID", "d1"}, {"NguoiDung", "an"}, {"BoPhan", "BP"}, {"PhanLoai", "Mới"}};
    runCases<DongPhucModel>(uniform, {
        {"Thang", "2024-05-01", "text:2024-05-01T00:00:00.000"},
        {"XuLy", qlonglong(1), Fails},
    });
    // Each pass removes one key from a complete copy, so the exception can only come from that
    // key.
    for (const char *required : {"UID", "NguoiDung", "BoPhan", "PhanLoai"}) {
        QVariantMap m = uniform;
        m.remove(required);
        EXPECT_THROW(DongPhucModel::fromMap(m), vx::FormatError) << required;
    }

    // The base holds both UID and OrderUID, because a line without its OrderUID throws, as the
    // last check shows.
    const QVariantMap dp{{"UID", "x1"}, {"OrderUID", "d1"}};
    runCases<ChiTietDPModel>(dp, {
        {"GhiChu", QString::fromUtf8("giày rộng"), "text:giày rộng"},
        {"ThoiGianGanNhat", "2023-11-20", "text:2023-11-20T00:00:00.000"},
        {"SizeAo", qlonglong(40), Fails},
    });
    EXPECT_THROW(ChiTietDPModel::fromMap({{"UID", "x1"}}), vx::FormatError);
}

TEST(OrderRecords, ColumnMapsInTheirOrder)
{
    EXPECT_EQ(columnNames<OrderModel>(),
              (QStringList{"OrderID", "Ngay", "TenDon", "BoPhan", "NguoiDung", "TrangThai", "GhiChu", "DinhMuc",
                           "NguoiDuyet", "TongTien", "PhanLoai", "NgayCapNhat", "VanDe", "HinhAnh"}));
    EXPECT_EQ(columnNames<OrderMatHangModel>(),
              (QStringList{"ItemId", "Ten", "DonVi", "DonGia", "PhanLoai", "PhanNhom", "HinhAnh"}));

    // The uniform line's map is the body posted for a new line: its order
    // and its value kinds (text or null only) are the wire format.
    const ChiTietDPModel line{.uid = "x1",
                              .orderUID = "d1",
                              .maCN = "CN01",
                              .ten = QString::fromUtf8("Lan"),
                              .gioiTinh = QString::fromUtf8("Nữ"),
                              .thoiGianGanNhat = DateTime::localMidnight(QDate(2023, 11, 20)),
                              .sizeAo = "M"};
    // The adjacent raw literals join into one string without spaces, so this compares the compact
    // dump character by character, key order included.
    EXPECT_EQ(line.toMap().toJson().dump(),
              R"({"UID":"x1","OrderUID":"d1","MaCN":"CN01","Ten":"Lan","GioiTinh":"Nữ",)"
              R"("ThoiGianGanNhat":"2023-11-20T00:00:00.000","LoaiAo":null,"SizeAo":"M","LoaiQuan":null,)"
              R"("SizeQuan":null,"LoaiGiay":null,"SizeGiay":null,"LoaiKhac":null,"SizeKhac":null,"GhiChu":null})");
}
