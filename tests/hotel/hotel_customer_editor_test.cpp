// The customer editor's rules: the ordered body and what opening and saving
// write into it, the id, category and date text of a new customer, the
// contract codes, and the customer request as the backend receives it.
#include <QJsonArray>
#include <nlohmann/json.hpp>

#include "core/errors.h"
#include "hotel/hub/hs_customer_editor.h"
#include "hotel_fixture.h"

using namespace vx::test;
namespace hs = vx::hotel;
using vx::data::KhachHangModel;


namespace {

// Adds to the hub fixture the settings and the random source that the editor's rules read, and
// takes the random source away again afterwards.
class CustomerEditor : public HubTest {
protected:
    void SetUp() override
    {
        HubTest::SetUp();
        // The staff list decides the category of a new customer: a maker on it gets "Thương mại",
        // anyone else "Dịch vụ".
        useSettings(QJsonObject {{"backend_url", backend.baseUrl()},
            {"hotel_commercial_staff", QJsonArray {"tm.lan", "tm.hung"}}});
        vx::RandomSource::setCurrent(std::make_shared<CountingRandom>());
    }
    void TearDown() override
    {
        // The source is set for the whole process, so it is dropped before the base fixture is
        // torn down and does not leak into later tests.
        vx::RandomSource::setCurrent(nullptr);
        HubTest::TearDown();
    }
};

// Parses with ordered_json because the default JSON object sorts its keys, and the order in which
// they were written is what the tests check.
QStringList editorBodyKeys(const QByteArray &json)
{
    QStringList keys;
    const nlohmann::ordered_json object = nlohmann::ordered_json::parse(json.toStdString());
    for (const auto &item : object.items())
        keys << QString::fromStdString(item.key());
    return keys;
}

// A form that passes every rule. The blank after the name and the empty entry in the sharing list
// are deliberate: saving must keep both.
hs::CustomerForm filledEditorForm()
{
    hs::CustomerForm form;
    for (const QString &key : hs::customerFormKeys())
        form.texts.insert(key, key == "tenDuAn" ? QStringLiteral("Khách sạn Biển Xanh ") : QString());
    form.vungMien = QStringLiteral("Nam");
    form.loaiCongTrinh = QStringLiteral("Resort");
    form.trangThaiHopDong = QStringLiteral("Đã ký");
    form.contract = QStringLiteral("HD-01");
    form.sharing = {QStringLiteral("an"), QString(), QStringLiteral("binh")};
    return form;
}

LinkHopDongModel editorContract(const char *code, const char *month, const char *status, const char *tax)
{
    LinkHopDongModel r;
    // A null argument becomes an absent value, so a row can tell "no month" from an empty one.
    const auto opt = [](const char *s) { return s ? std::optional<QString>(QString::fromUtf8(s)) : std::nullopt; };
    r.maKinhDoanh = opt(code);
    r.thang = opt(month);
    r.trangThai = opt(status);
    r.fileHopDong = opt(tax);
    return r;
}

} // namespace

TEST_F(CustomerEditor, ANewCustomerOpensWithSixKeysItsIdAndTheCategoryOfItsMaker)
{
    const struct {
        // "TM.LAN" differs from the listed "tm.lan" only in case and gets the other category, so
        // the match is case-sensitive.
        QString user, category;
    } cases[] = {{"tm.lan", "Thương mại"}, {"TM.LAN", "Dịch vụ"}, {"nv.an", "Dịch vụ"}};
    for (const auto &c : cases) {
        const hs::CustomerBody body = hs::newCustomerBody(c.user);
        EXPECT_EQ(body.keys(),
            QStringList({"uid", "nguoiDung", "phanLoai", "loaiHinh", "ngayCapNhatCuoi", "ngayKhoiTao"}));
        EXPECT_EQ(body.value("phanLoai"), c.category) << c.user.toStdString();
        EXPECT_EQ(body.value("nguoiDung"), c.user);
        EXPECT_EQ(body.value("loaiHinh"), "Dự án");
        EXPECT_EQ(body.value("ngayKhoiTao"), "2024-05-10 09:41:07");
        EXPECT_EQ(body.value("ngayCapNhatCuoi"), "2024-05-10 09:41:07");
        // The id carries the creation time in milliseconds. It is computed from the local time
        // here, so the test holds in any time zone.
        EXPECT_TRUE(body.value("uid")->startsWith(
            QStringLiteral("cus_%1_").arg(QDateTime(QDate(2024, 5, 10), QTime(9, 41, 7)).toMSecsSinceEpoch())));
    }
    // Month, day and time are padded to two digits, but the year is not padded to four.
    EXPECT_EQ(hs::formatDateTimeForDb(QDateTime(QDate(999, 1, 2), QTime(3, 4, 5))), "999-01-02 03:04:05");
    EXPECT_EQ(hs::formatDateTimeForDb(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 9))), "2024-12-31 23:59:09");
}

TEST_F(CustomerEditor, SavingWritesTheFormAfterTheOpeningKeysAndARewrittenKeyKeepsItsPlace)
{
    hs::CustomerBody body = hs::newCustomerBody("nv.an");
    hs::CustomerForm form = filledEditorForm();
    // Without a contract the save of a service customer is refused, and the body must still have
    // just its six opening keys: a refused save writes nothing.
    form.contract.reset();
    EXPECT_EQ(hs::saveCustomerForm(body, form), "Vui lòng chọn số hợp đồng cho khách hàng dịch vụ");
    EXPECT_EQ(body.keys().size(), 6);
    form = filledEditorForm();
    ASSERT_EQ(hs::saveCustomerForm(body, form), "");
    QStringList expected {"uid", "nguoiDung", "phanLoai", "loaiHinh", "ngayCapNhatCuoi", "ngayKhoiTao"};
    expected << hs::customerFormKeys();
    expected << QStringList {"diaChiVanPhong", "danhDau", "vungMien", "loaiCongTrinh", "trangThaiHopDong",
        "loaiMuaHang", "kenhTiepCan", "chiaSe"};
    EXPECT_EQ(editorBodyKeys(body.toJson()), expected);
    EXPECT_EQ(body.value("tenDuAn"), "Khách sạn Biển Xanh "); // as typed
    // Joined with commas as the list stands, so the empty middle entry leaves two commas in a row.
    EXPECT_EQ(body.value("chiaSe"), "an,,binh");
    EXPECT_EQ(body.value("danhDau"), std::nullopt);
    // Saves a second time over the same body. The key order must not change, only the value.
    form.texts["tenDuAn"] = QStringLiteral("Đổi tên");
    ASSERT_EQ(hs::saveCustomerForm(body, form), "");
    EXPECT_EQ(editorBodyKeys(body.toJson()), expected);
    const auto json = nlohmann::ordered_json::parse(body.toJson().toStdString());
    EXPECT_EQ(json["tenDuAn"], "Đổi tên");
    // A choice not made is written as JSON null under its key rather than left out.
    EXPECT_TRUE(json["danhDau"].is_null());
}

TEST_F(CustomerEditor, TheRequiredChoicesAndTheNameStopTheSaveInFormOrder)
{
    hs::CustomerBody body = hs::newCustomerBody("tm.lan"); // no contract needed
    hs::CustomerForm form = filledEditorForm();
    form.vungMien.reset();
    form.trangThaiHopDong = QStringLiteral("Đang thực hiện"); // not one of the six
    form.texts["tenDuAn"] = QString();
    // All problems are listed in form order, but the save below reports just the first of them.
    EXPECT_EQ(hs::formProblems(form),
        QStringList({"Vui lòng chọn vùng miền", "Vui lòng chọn trạng thái hợp đồng", "Vui lòng nhập tên dự án"}));
    EXPECT_EQ(hs::saveCustomerForm(body, form), "Vui lòng chọn vùng miền");
    EXPECT_EQ(body.keys().size(), 6);
    form = filledEditorForm();
    form.contract.reset();
    EXPECT_EQ(hs::saveCustomerForm(body, form), "");
    // A commercial customer passes without a contract, and the key is then written as empty text,
    // not null.
    EXPECT_EQ(body.value("diaChiVanPhong"), "");
}

TEST_F(CustomerEditor, AnEditOpensWithTheStoredValuesAndSplitsTheSharing)
{
    KhachHangModel c;
    c.uid = QStringLiteral("K1");
    c.nguoiDung = QStringLiteral("nv.an");
    c.phanLoai = QStringLiteral("Thương mại");
    c.ngayKhoiTao = vx::data::DateTime::local(QDate(2023, 1, 10), QTime(8, 5));
    // Splitting trims each name but keeps the empty one between the two commas, giving four
    // entries.
    c.chiaSe = QStringLiteral("an, binh,, chi ");
    c.diaChiVanPhong = QStringLiteral("");
    c.tenDuAn = QStringLiteral("Resort Cũ");
    const hs::CustomerBody body = hs::existingCustomerBody(c);
    // The last two keys stand the other way round than for a new customer, and the editing time
    // replaces the update stamp while the creation time is kept.
    EXPECT_EQ(body.keys(),
        QStringList({"uid", "nguoiDung", "phanLoai", "loaiHinh", "ngayKhoiTao", "ngayCapNhatCuoi"}));
    EXPECT_EQ(body.value("loaiHinh"), std::nullopt);
    EXPECT_EQ(body.value("ngayKhoiTao"), "2023-01-10 08:05:00");
    EXPECT_EQ(body.value("ngayCapNhatCuoi"), "2024-05-10 09:41:07");
    const hs::CustomerForm form = hs::formOf(c);
    EXPECT_EQ(form.sharing, QStringList({"an", "binh", "", "chi"}));
    // An empty stored text means no contract was chosen, whereas the unset fax below becomes empty
    // text for its field.
    EXPECT_EQ(form.contract, std::nullopt);
    EXPECT_EQ(form.texts.value("tenDuAn"), "Resort Cũ");
    EXPECT_EQ(form.texts.value("fax"), "");
}

TEST(HotelCustomerEditorRules, ContractCodesAreTrimmedDistinctAndSortedAndTheLatestMonthWins)
{
    // Three rows belong to HD-02 once trimmed: March, May and one without a month. Two rows have a
    // blank or absent code and must yield no entry.
    const QList<LinkHopDongModel> rows {editorContract(" HD-02 ", "2024-03", "Đang làm", "0301"),
        editorContract("HD-01", "2024-01", "Dừng", "0302"), editorContract("HD-02", "2024-05", "Đã ký", "0303"),
        editorContract("  ", "2024-05", "x", "x"), editorContract(nullptr, "2024-05", "x", "x"),
        editorContract("HD-02", nullptr, "Cũ", "0304")};
    EXPECT_EQ(hs::contractCodes(rows), QStringList({"HD-01", "HD-02"}));
    // May wins although the row without a month comes last, so neither list order nor an absent
    // month decides.
    const auto latest = hs::latestContract(rows, "HD-02");
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->trangThai, "Đã ký");
    EXPECT_EQ(latest->fileHopDong, "0303");
    EXPECT_FALSE(hs::latestContract(rows, "HD-09"));
    EXPECT_EQ(hs::shownOptions(hs::options::contractStatuses()),
        QStringList({"Báo giá", "Dừng", "Quan tâm", "Thất bại", "Tiếp cận", "Đã ký"}));
    // Empty options are dropped and repeated ones shown once.
    EXPECT_EQ(hs::shownOptions({"1", "", "1"}), QStringList({"1"}));
}

TEST_F(CustomerEditor, TheCustomerRequestCarriesTheBodyInOrderAndARefusalNamesStatusAndBody)
{
    hs::CustomerBody body = hs::newCustomerBody("nv.an");
    backend.on("POST", "/hotelkhachhangmoi", Reply::json(R"({"ok":true})"));
    EXPECT_EQ(run(hs::submitCustomer(body, false)), R"({"ok":true})");
    backend.on("POST", "/hotelkhachhangupdate", Reply::text("lỗi máy chủ", 500));
    QString failure;
    try {
        run(hs::submitCustomer(body, true));
    } catch (...) {
        // If the send does not throw, failure stays empty and the comparison below reports it.
        failure = vx::describeError(std::current_exception());
    }
    EXPECT_EQ(failure, "Exception: Failed to update customer data: 500, lỗi máy chủ");
    const QList<RecordedRequest> requests = backend.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].requestLine, "POST /hotelkhachhangmoi HTTP/1.1");
    EXPECT_EQ(requests[1].requestLine, "POST /hotelkhachhangupdate HTTP/1.1");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    EXPECT_FALSE(requests[0].hasHeader("Authorization"));
    // The request carries the body's own text byte for byte, so the key order reaches the backend.
    EXPECT_EQ(requests[0].body, body.toJson());
    EXPECT_EQ(editorBodyKeys(requests[0].body),
        QStringList({"uid", "nguoiDung", "phanLoai", "loaiHinh", "ngayCapNhatCuoi", "ngayKhoiTao"}));
}
