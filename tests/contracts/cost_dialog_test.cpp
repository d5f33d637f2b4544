// The cost-item dialogs offscreen, on a real database file and the fake
// backend's generic write.
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <QRegularExpression>

#include "contracts/hd_chiphi.h"
#include "core/json_variant.h"
#include "core/money_text.h"
#include "contracts_fixture.h"
#include "support/window_input.h"
#include "data/models/contract_costs_models.h"

namespace vx::test {
namespace {

using namespace vx::contracts;

// One call of the context's onCostUpdated callback: the key of the cost kind and the new total of
// the contract's lines of that kind. The tests use the number of these calls as their sign that a
// save or a delete has gone through its steps.
struct CostCall {
    QString key;
    qint64 total;
};

// Each test drives a real dialog through its fields, buttons and painted rows, then compares four
// places: the database table, the bodies posted to the fake backend, the callback's totals and
// what the dialog shows. Names of fields, labels and buttons are looked up as text, so renaming an
// object in the dialog breaks the lookups here.
class CostDialogTest : public ContractsTest {
protected:
    // The order matters: the base opens the database and points the settings at the backend, and
    // showHome() creates the navigator that open() needs. The answer given here is the default for
    // a write. A test that registers the same path again gets its own answer instead, as the
    // refused insert does with its status 500.
    void SetUp() override
    {
        ContractsTest::SetUp();
        showHome();
        backend.on("POST", "/universal", Reply::json(R"({"status":"ok"})"));
    }

    // A contract id of nullopt stands for a contract that has not been saved yet, which is not the
    // same as leaving the argument out: the default is "hd-1", the id the seeded lines carry.
    HDChiPhiContext context(std::optional<QString> hopDongID = QStringLiteral("hd-1"))
    {
        HDChiPhiContext ctx;
        ctx.costType = QStringLiteral("VatLieu");
        ctx.nguoiTao = QStringLiteral("quanly2");
        ctx.hopDongID = std::move(hopDongID);
        ctx.thang = QStringLiteral("2026-06-01");
        ctx.tenHopDong = QStringLiteral("Tòa nhà Sông Hồng");
        ctx.maKinhDoanh = QStringLiteral("KD101");
        // The callback holds its own shared pointer to the list and not the fixture or the dialog.
        // It can therefore still be called after the dialog has been deleted, which the test that
        // closes the dialog during a save depends on.
        ctx.onCostUpdated = [calls = calls](const QString &key, qint64 total) {
            calls->append({ key, total });
        };
        return ctx;
    }

    // Shows the dialog and returns at once, while its list may still be loading. Use this form for
    // a context without a contract id, because such a dialog stays in the loading state and
    // openLoaded() would wait for nothing. The pointer is good only until the dialog is closed and
    // deleted.
    CostItemDialog *open(const CostDescriptor &d, const HDChiPhiContext &ctx)
    {
        auto *dialog = new CostItemDialog(d, ctx);
        // The cast cuts off any fraction. For the fixture's window of 1280 by 800 this asks for
        // 1152 by 720.
        dialog->resize(int(window().width() * 0.9), int(window().height() * 0.9));
        nav->showDialog(dialog);
        return dialog;
    }
    // Waits until the stored lines have been read, so that rows() and the empty text can be
    // checked right away. The wait is an EXPECT because the function returns a value: a timeout
    // marks the test failed, but the dialog is still handed back.
    CostItemDialog *openLoaded(const CostDescriptor &d)
    {
        CostItemDialog *dialog = open(d, context());
        EXPECT_TRUE(waitUntil([&] { return !dialog->isLoading(); }));
        return dialog;
    }

    // Replaces the whole text at once and sends no key events. A text that the field would refuse
    // when typed, such as "1,5" or "nan", so still reaches the computation and the save. Typing
    // key by key is tested separately with typeKeys(). If the field is missing, the assertion
    // leaves only this helper and the test goes on.
    static void type(CostItemDialog *dialog, const char *column, const QString &text)
    {
        QLineEdit *edit = dialog->field(QString::fromLatin1(column));
        ASSERT_NE(edit, nullptr) << column;
        edit->setText(text);
    }
    static QPushButton *button(CostItemDialog *dialog, const char *name)
    {
        return dialog->findChild<QPushButton *>(QString::fromLatin1(name));
    }
    // One painted row of the dialog's list.
    struct ShownRow {
        // Only the dialog and a row number are kept, and every accessor asks the model and the
        // view again. After a delete or a reload the same number may mean another line, so tests
        // take rows() afresh before they click. A ShownRow must not be used once its dialog is
        // gone.
        CostItemDialog *dialog;
        int row;
        QModelIndex index() const { return dialog->listModel()->index(row); }
        QRect rect() const { return dialog->listView()->visualRect(index()); }
        bool edited() const { return index().data(CostLineModel::EditedRole).toBool(); }
        QString text(const char *name) const
        {
            const QString n = QString::fromLatin1(name);
            if (n == u"rowTitle")
                return index().data(CostLineModel::TitleRole).toString();
            if (n == u"rowSubtitle")
                return index().data(CostLineModel::SubtitleRole).toString();
            return groupedNumber(index().data(CostLineModel::AmountRole).toLongLong())
                + QStringLiteral(" VND");
        }
        // The painted button's place: "edit" or "delete".
        QPoint button(const char *which) const
        {
            // The buttons are painted and are not widgets, so there is no child to find. Their
            // place comes from the same delegate functions applied to the row's rectangle, and a
            // click must land there. Anything but "edit" means the delete button.
            return (qstrcmp(which, "edit") == 0 ? CostLineDelegate::editRect(rect())
                                                 : CostLineDelegate::deleteRect(rect()))
                .center();
        }
        QString toolTip(const char *which) const
        {
            return CostLineDelegate::toolTipAt(rect(), button(which), index());
        }
    };
    // A hidden list counts as having no rows, whatever its model holds. Waiting for a number of
    // rows therefore also waits for the view to be in sight again, and during a reload the result
    // can be empty, so check the size before taking an element.
    static QList<ShownRow> rows(CostItemDialog *dialog)
    {
        QList<ShownRow> out;
        if (!dialog->listView()->isVisible())
            return out;
        for (int i = 0; i < dialog->listModel()->rowCount(); ++i)
            out << ShownRow { dialog, i };
        return out;
    }
    // The row is scrolled into view first, because its rectangle depends on the scroll position
    // and r.button() is worked out only afterwards. The click goes to the viewport since
    // visualRect() gives viewport coordinates. On a disabled list the click has no effect, which
    // the test of overlapping saves and deletes uses.
    static void clickRow(const ShownRow &r, const char *which)
    {
        QListView *list = r.dialog->listView();
        list->scrollTo(r.index());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.button(which));
        QCoreApplication::processEvents();
    }
    static QString labelText(const ShownRow &r, const char *name) { return r.text(name); }
    static QString labelText(QWidget *in, const char *name)
    {
        auto *l = in->findChild<QLabel *>(QString::fromLatin1(name));
        return l ? l->text() : QStringLiteral("<none>");
    }
    // Decoding drops the order of the keys and the way numbers are written. Tests that care
    // whether 2 goes out as "2.0", or which key comes first, compare the raw body instead.
    QList<QVariantMap> universalBodies()
    {
        QList<QVariantMap> out;
        for (const RecordedRequest &r : backend.requestsTo(QStringLiteral("/universal")))
            out << vx::json::decode(r.body).toMap();
        return out;
    }
    // Leaves a picture in the build folder to look at by hand. Nothing is compared with it and the
    // result of saving is not checked, so a call can be added or removed without changing what a
    // test proves.
    void shoot(QWidget *w, const char *name)
    {
        QCoreApplication::processEvents();
        w->grab().save(QStringLiteral(VX_BINARY_DIR "/") + QLatin1String(name));
    }

    // Shared with the callbacks made by context(), which may outlive the dialog they were given
    // to. All dialogs a test opens add to this one list, so its size counts the calls of the whole
    // test.
    std::shared_ptr<QList<CostCall>> calls = std::make_shared<QList<CostCall>>();
};

// Pins the formula of each kind through the form itself, without saving. Fields a case does not
// name stay empty, which is how the table tells an absent input from a zero: for the allowance 100
// x 2 x 3 gives 600 with the allocation left empty, but 0 when it is "0".
TEST_F(CostDialogTest, EachKindComputesItsAmountsFromThePresentInputs)
{
    using Inputs = std::vector<std::pair<const char *, const char *>>;
    const struct {
        const char *name;
        const CostDescriptor &d;
        // Column names with the text to put in each. The texts are entered in this order and the
        // amounts are read after the last one, so intermediate results are not checked.
        Inputs inputs;
        // The expected amounts, in the order of the descriptor's own list. Two-amount kinds build
        // the second on the first: 100000 x 2.5 = 250000 a month, then x 2 = 500000. For a machine
        // 900 x 0.8 / 6 = 120, then x 2 = 240. Without the quantity the second is 0 while the
        // first stands. Rounding takes a half up, so 3 x 0.5 = 1.5 becomes 2.
        std::vector<qint64> amounts;
    } cases[] = {
        { "periodic: monthly price", dinhKyDescriptor(),
            { { "tongTienTrenLanThucHien", "100000" }, { "tanSuatThucHienTrenThang", "2.5" } },
            { 250000, 0 } },
        { "periodic: then the quantity", dinhKyDescriptor(),
            { { "tongTienTrenLanThucHien", "100000" }, { "tanSuatThucHienTrenThang", "2.5" },
                { "soLuong", "2" } },
            { 250000, 500000 } },
        { "materials: a half rounds up", vatLieuDescriptor(),
            { { "donGiaCapKhachHang", "3" }, { "soLuong", "0.5" } }, { 2 } },
        { "materials: a decimal comma is no value", vatLieuDescriptor(),
            { { "donGiaCapKhachHang", "3" }, { "soLuong", "1,5" } }, { 0 } },
        { "materials: inf", vatLieuDescriptor(),
            { { "donGiaCapKhachHang", "3" }, { "soLuong", "inf" } }, { 0 } },
        { "materials: nan", vatLieuDescriptor(),
            { { "donGiaCapKhachHang", "3" }, { "soLuong", "nan" } }, { 0 } },
        { "materials: 1e400", vatLieuDescriptor(),
            { { "donGiaCapKhachHang", "3" }, { "soLuong", "1e400" } }, { 0 } },
        { "allowance: empty allocation divides by 1", phuCapDescriptor(),
            { { "donGia", "100" }, { "soLuongNhanVien", "2" }, { "thoiGianCungCapDVT", "3" } },
            { 600 } },
        { "allowance: allocation 0 gives 0", phuCapDescriptor(),
            { { "donGia", "100" }, { "soLuongNhanVien", "2" }, { "thoiGianCungCapDVT", "3" },
                { "phanBoTrenThang", "0" } },
            { 0 } },
        { "allowance: no time gives 0", phuCapDescriptor(),
            { { "donGia", "100" }, { "soLuongNhanVien", "2" }, { "phanBoTrenThang", "4" } },
            { 0 } },
        { "allowance: allocated", phuCapDescriptor(),
            { { "donGia", "100" }, { "soLuongNhanVien", "2" }, { "thoiGianCungCapDVT", "3" },
                { "phanBoTrenThang", "4" } },
            { 150 } },
        { "relations: the same with its quantity", ngoaiGiaoDescriptor(),
            { { "donGia", "600000" }, { "soLuong", "6" }, { "thoiGianCungCapDVT", "1" },
                { "phanBoTrenThang", "12" } },
            { 300000 } },
        { "relations: empty allocation", ngoaiGiaoDescriptor(),
            { { "donGia", "10" }, { "soLuong", "3" }, { "thoiGianCungCapDVT", "2" } }, { 60 } },
        { "holiday: time and allocation do not count", leTetTCDescriptor(),
            { { "donGia", "100" }, { "soLuongNhanVien", "2" }, { "thoiGianCungCapDVT", "3" },
                { "phanBoTrenThang", "4" } },
            { 200 } },
        { "wage: 150000 x 2.5", luongDescriptor(),
            { { "donGia", "150000" }, { "soLuong", "2.5" } }, { 375000 } },
        { "wage: 3 x 0.5 rounds the half up", luongDescriptor(),
            { { "donGia", "3" }, { "soLuong", "0.5" } }, { 2 } },
        { "wage: a decimal comma is no value", luongDescriptor(),
            { { "donGia", "3" }, { "soLuong", "1,5" } }, { 0 } },
        { "wage: a negative quantity", luongDescriptor(),
            { { "donGia", "150000" }, { "soLuong", "-2" } }, { -300000 } },
        { "wage: nan", luongDescriptor(), { { "donGia", "150000" }, { "soLuong", "nan" } }, { 0 } },
        { "machine: 900 x 0.8 / 6, two of them", mayMocDescriptor(),
            { { "donGiaMay", "900" }, { "tinhTrangThietBi", "0.8" }, { "khauHao", "6" },
                { "soLuongCap", "2" } },
            { 120, 240 } },
        { "machine: 16.67 rounds to 17", mayMocDescriptor(),
            { { "donGiaMay", "100" }, { "tinhTrangThietBi", "0.5" }, { "khauHao", "3" } },
            { 17, 0 } },
        { "machine: no depreciation gives nothing", mayMocDescriptor(),
            { { "donGiaMay", "900" }, { "tinhTrangThietBi", "0.8" }, { "khauHao", "0" },
                { "soLuongCap", "2" } },
            { 0, 0 } },
        { "machine: an empty depreciation counts as 1", mayMocDescriptor(),
            { { "donGiaMay", "900" }, { "tinhTrangThietBi", "0.5" }, { "soLuongCap", "3" } },
            { 450, 1350 } },
        { "machine: an infinite condition is no value", mayMocDescriptor(),
            { { "donGiaMay", "900" }, { "tinhTrangThietBi", "inf" }, { "khauHao", "1" },
                { "soLuongCap", "3" } },
            { 0, 0 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CostItemDialog *dialog = open(c.d, context());
        for (const auto &[column, text] : c.inputs)
            type(dialog, column, QString::fromUtf8(text));
        // Walks the expected amounts and uses the same index in the descriptor, so a case must not
        // list more amounts than its kind has. Both the computed number and the label are
        // compared, as the label could lag behind or group the digits wrongly.
        for (size_t i = 0; i < c.amounts.size(); ++i) {
            EXPECT_EQ(dialog->amount(int(i)), c.amounts[i]) << i;
            EXPECT_EQ(labelText(dialog, qPrintable(QStringLiteral("amount_") + c.d.amounts[i].column)),
                c.d.amounts[i].label + groupedNumber(c.amounts[i]));
        }
        // Every turn opens its own dialog, so this one is closed first. Otherwise the dialogs
        // would pile up over the same window.
        dialog->close();
        QCoreApplication::processEvents();
    }

    // In the holiday kind the allocation does not even trigger a recomputation.
    CostItemDialog *holiday = open(leTetTCDescriptor(), context());
    type(holiday, "donGia", QStringLiteral("1234567"));
    type(holiday, "soLuongNhanVien", QStringLiteral("1"));
    EXPECT_EQ(labelText(holiday, "amount_thanhTienTrenThang"), "Thành tiền/tháng: 1.234.567");
}

// Follows one line from the list into the form and then deletes it while it is under edit. Three
// machines are seeded, two for this contract and one for another, so that both the list and the
// total must be limited to "hd-1".
TEST_F(CostDialogTest, AMachineListShowsTheContractsLinesAndDeletesAtOnce)
{
    // The line has an amount of 240 but no price, which shows later that the form computes from
    // its fields and does not take over the stored amount.
    LinkMayMocModel first { .uid = QStringLiteral("m1"), .hopDongID = QStringLiteral("hd-1"),
        .loaiMay = QStringLiteral("Máy chà sàn"), .tenMay = QStringLiteral("CS-50"),
        .hangSanXuat = QStringLiteral("Clean Pro"), .tinhTrangThietBi = 0.8,
        .soLuongCap = 2, .thanhTienThang = 240 };
    // Only the type and the amount are set, to show how absent values appear: an empty text keeps
    // its place and separator, as in "Máy hút bụi - ", and numbers appear as 0.
    LinkMayMocModel second { .uid = QStringLiteral("m2"), .hopDongID = QStringLiteral("hd-1"),
        .loaiMay = QStringLiteral("Máy hút bụi"), .thanhTienThang = 1234567 };
    // Belongs to another contract. It must be missing from the list and the total, yet it is still
    // counted in the table after the delete.
    LinkMayMocModel other { .uid = QStringLiteral("m3"), .hopDongID = QStringLiteral("hd-2"),
        .loaiMay = QStringLiteral("Khác"), .thanhTienThang = 5 };
    for (const auto &m : { first, second, other })
        run(db().insertLinkMayMoc(m));

    CostItemDialog *dialog = openLoaded(mayMocDescriptor());
    EXPECT_EQ(labelText(dialog, "costTitle"), "Chi phí Máy móc - Tòa nhà Sông Hồng");
    EXPECT_EQ(labelText(dialog, "listHeading"), "Danh sách máy móc (2 mục)");
    QList<ShownRow> shown = rows(dialog);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(labelText(shown[0], "rowTitle"), "Máy chà sàn - CS-50");
    EXPECT_EQ(labelText(shown[0], "rowSubtitle"), "Hãng: Clean Pro | Tình trạng: 80% | Số lượng: 2");
    EXPECT_EQ(labelText(shown[0], "rowAmount"), "240 VND");
    EXPECT_EQ(labelText(shown[1], "rowTitle"), "Máy hút bụi - ");
    EXPECT_EQ(labelText(shown[1], "rowSubtitle"), "Hãng:  | Tình trạng: 0% | Số lượng: 0");
    EXPECT_EQ(labelText(shown[1], "rowAmount"), "1.234.567 VND");
    // The help text under the field follows the typed share as a percentage: 0.8 gives "80%".
    type(dialog, "tinhTrangThietBi", QStringLiteral("0.8"));
    EXPECT_EQ(labelText(dialog, "tinhTrangThietBi_help"), "80%");
    shoot(dialog, "cost_dialog_maymoc.png");

    // Editing a line fills the form and recomputes from it.
    clickRow(shown[0], "edit");
    EXPECT_TRUE(dialog->isEditing());
    EXPECT_EQ(dialog->field(QStringLiteral("tinhTrangThietBi"))->text(), "0.8");
    // The line was stored without a price and the form shows it as 0. The amount checked below is
    // then 0 x 0.8 = 0, although the stored monthly amount is 240.
    EXPECT_EQ(dialog->field(QStringLiteral("donGiaMay"))->text(), "0");
    EXPECT_EQ(dialog->field(QStringLiteral("soLuongCap"))->text(), "2");
    EXPECT_EQ(dialog->amount(1), 0);
    EXPECT_TRUE(button(dialog, "saveButton")->isEnabled());

    // The rows are taken afresh, since the click on edit came in between. The delete starts
    // without a question in between, and the wait that follows is for the shortened list.
    clickRow(rows(dialog)[0], "delete");
    ASSERT_TRUE(waitUntil([&] { return rows(dialog).size() == 1; }));
    // Two of the three seeded lines are left: "m2" and the other contract's "m3".
    EXPECT_EQ(count(QStringLiteral("LinkMayMoc")), 2);
    EXPECT_EQ(select(QStringLiteral("SELECT uid FROM LinkMayMoc WHERE uid = 'm1'")).size(), 0);
    ASSERT_EQ(universalBodies().size(), 1);
    // Compared as exact text, because the backend is addressed by key names: a delete carries
    // "uid" in small letters at the top level, while an insert carries "UID" inside "data".
    EXPECT_EQ(QString::fromUtf8(backend.requestsTo("/universal").first().body),
        R"({"table":"LinkMayMoc","action":"delete","uid":"m1"})");
    ASSERT_EQ(calls->size(), 1);
    EXPECT_EQ(calls->first().key, "MayMoc");
    // Only "m2" is left for this contract, so its 1234567 is the whole total. The 240 of the
    // deleted line and the 5 of the other contract must not be in it.
    EXPECT_EQ(calls->first().total, 1234567);
    // The deleted line was the one under edit: the form leaves it, so no
    // update can be posted for a uid no row has any more.
    EXPECT_FALSE(dialog->isEditing());
    EXPECT_EQ(dialog->field(QStringLiteral("loaiMay"))->text(), "");
    EXPECT_EQ(labelText(dialog, "formHeading"), "Thêm máy móc mới");
    // A delete that succeeds shows no notice, unlike a save.
    EXPECT_EQ(noticeText(), "");
}

// The plain path of an insert: the row is stored, the same line is posted, the new total is handed
// back, the green notice appears, and the form is emptied while the list shows the line.
TEST_F(CostDialogTest, ASavedLineIsWrittenSentSummedAndTheFormEmptied)
{
    CostItemDialog *dialog = openLoaded(vatLieuDescriptor());
    EXPECT_EQ(labelText(dialog, "emptyText"), "Chưa có vật tư nào");
    type(dialog, "danhMucVatTuTieuHao", QStringLiteral("  Nước lau sàn  "));
    type(dialog, "donGiaCapKhachHang", QStringLiteral("1500000"));
    type(dialog, "soLuong", QStringLiteral("1,5")); // no value: saved as absent
    // This text replaces the one before it ahead of the save, so the line goes out with a quantity
    // of 2 and an amount of 1500000 x 2 = 3000000. The case of saving the unreadable text has its
    // own test below.
    type(dialog, "soLuong", QStringLiteral("2"));
    click(button(dialog, "saveButton"));
    // The callback and the reloaded list are waited for one after the other, because the first
    // does not prove that the second is there.
    ASSERT_TRUE(waitUntil([&] { return calls->size() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return rows(dialog).size() == 1; }));

    const QList<QVariantMap> stored = select(QStringLiteral("SELECT * FROM LinkVatTu"));
    ASSERT_EQ(stored.size(), 1);
    const QVariantMap row = stored.first();
    EXPECT_EQ(row.value("hopDongID").toString(), "hd-1");
    EXPECT_EQ(row.value("thang").toString(), "2026-06-01");
    EXPECT_EQ(row.value("nguoiTao").toString(), "quanly2");
    EXPECT_EQ(row.value("maKinhDoanh").toString(), "KD101");
    // The blanks typed around the name are gone in the stored row; those inside it stay.
    EXPECT_EQ(row.value("danhMucVatTuTieuHao").toString(), "Nước lau sàn");
    EXPECT_EQ(row.value("nhanHieu").toString(), ""); // an empty optional text is a text
    EXPECT_FALSE(row.value("nhanHieu").isNull());
    EXPECT_EQ(row.value("thanhTien").toLongLong(), 3000000);
    const QString uid = row.value("uid").toString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f-]{36}$")).match(uid).hasMatch());

    const QByteArray sent = backend.requestsTo("/universal").first().body;
    // Ties the two writes together: the id at the head of the posted data must be the one stored
    // locally, or later updates and deletes would name a line the backend does not have.
    const QByteArray head = R"({"table":"LinkVatTu","action":"insert","data":{"UID":")" + uid.toUtf8() + "\"";
    EXPECT_TRUE(sent.startsWith(head))
        << sent.toStdString();
    // A decimal column is sent with its point even when the user typed a plain "2", while money
    // goes out as a whole number. The closing brace in the pattern also fixes the amount as the
    // last value of the data.
    EXPECT_TRUE(sent.contains(R"("SoLuong":2.0,"ThanhTien":3000000})"));

    EXPECT_EQ(calls->first().key, "VatLieu");
    EXPECT_EQ(calls->first().total, 3000000);
    EXPECT_EQ(noticeText(),
        "Đã lưu thành công! Vui lòng lưu hợp đồng và tải lại để cập nhật.");
    EXPECT_FALSE(noticeIsRed());
    EXPECT_EQ(dialog->field(QStringLiteral("soLuong"))->text(), "");
    // Emptying the fields must recompute too, otherwise the amount of the saved line would stay
    // under an empty form.
    EXPECT_EQ(dialog->amount(0), 0);
    EXPECT_EQ(labelText(rows(dialog)[0], "rowSubtitle"),
        "Nhãn hiệu:  | Số lượng: 2.0 | Đơn giá: 1.500.000");
    EXPECT_EQ(labelText(rows(dialog)[0], "rowAmount"), "3.000.000 VND");
}

// The same unreadable quantity is handled differently by the two kinds of save. An insert has
// nothing to fall back on and stores null; an update keeps the quantity the line already had. In
// both the amount is computed from the form's text and becomes 0.
TEST_F(CostDialogTest, ADecimalThatDoesNotReadIsSavedAbsentAndKeptOnUpdate)
{
    // The stored quantity of 2.0 is what the update must fall back on, and 1000 x 2.0 = 2000 is
    // the amount the form should show when the line is opened for editing.
    LinkVatTuModel old { .uid = QStringLiteral("v1"), .hopDongID = QStringLiteral("hd-1"),
        .danhMucVatTuTieuHao = QStringLiteral("Găng tay"), .donGiaCapKhachHang = 1000,
        .soLuong = 2.0, .thanhTien = 2000 };
    run(db().insertLinkVatTu(old));
    CostItemDialog *dialog = openLoaded(vatLieuDescriptor());

    type(dialog, "danhMucVatTuTieuHao", QStringLiteral("Khẩu trang"));
    type(dialog, "donGiaCapKhachHang", QStringLiteral("500"));
    type(dialog, "soLuong", QStringLiteral("1,5"));
    click(button(dialog, "saveButton"));
    ASSERT_TRUE(waitUntil([&] { return calls->size() == 1; }));
    const QVariantMap added
        = select(QStringLiteral("SELECT * FROM LinkVatTu WHERE danhMucVatTuTieuHao = 'Khẩu trang'")).first();
    EXPECT_TRUE(added.value("soLuong").isNull());
    EXPECT_EQ(added.value("thanhTien").toLongLong(), 0);
    // The absent quantity is sent as an explicit null and is not left out of the data.
    EXPECT_TRUE(backend.requestsTo("/universal").last().body.contains(R"("SoLuong":null)"));
    ASSERT_TRUE(waitUntil([&] { return rows(dialog).size() == 2; }));

    // The first row is the seeded "v1", whose fields are checked next. The list has to be waited
    // for before this, because it is reloaded after the insert.
    clickRow(rows(dialog)[0], "edit");
    EXPECT_EQ(labelText(dialog, "formHeading"), "Chỉnh sửa vật tư");
    EXPECT_EQ(button(dialog, "saveButton")->text(), "Cập nhật");
    EXPECT_EQ(dialog->field(QStringLiteral("soLuong"))->text(), "2.0");
    EXPECT_EQ(dialog->amount(0), 2000);
    EXPECT_TRUE(rows(dialog)[0].edited());
    shoot(dialog, "cost_dialog_vatlieu_edit.png");
    type(dialog, "soLuong", QStringLiteral("1,5"));
    type(dialog, "nhanHieu", QStringLiteral("An Toàn"));
    click(button(dialog, "saveButton"));
    ASSERT_TRUE(waitUntil([&] { return calls->size() == 2; }));

    const QVariantMap updated = select(QStringLiteral("SELECT * FROM LinkVatTu WHERE uid = 'v1'")).first();
    // The quantity stays at 2.0 while the amount goes from 2000 to 0, since the amount comes from
    // the text "1,5" in the form. Whoever changes the fallback has to look at both values
    // together, in the table and in the posted data.
    EXPECT_EQ(updated.value("soLuong").toDouble(), 2.0);
    EXPECT_EQ(updated.value("nhanHieu").toString(), "An Toàn");
    EXPECT_EQ(updated.value("thanhTien").toLongLong(), 0);
    const QVariantMap body = universalBodies().last();
    EXPECT_EQ(body.value("action").toString(), "update");
    EXPECT_EQ(body.value("data").toMap().value("SoLuong").toDouble(), 2.0);
    EXPECT_EQ(noticeText(),
        "Đã cập nhật thành công! Vui lòng lưu hợp đồng và tải lại để cập nhật.");
    EXPECT_FALSE(dialog->isEditing());
    EXPECT_EQ(dialog->field(QStringLiteral("danhMucVatTuTieuHao"))->text(), "");
}

// The local write comes first and is not taken back when the backend refuses. The user sees the
// red notice and keeps the typed values, while the total already includes the new line.
TEST_F(CostDialogTest, ARefusedInsertKeepsTheLineShowsRedAndCountsInTheTotal)
{
    LinkPhuCapModel old { .uid = QStringLiteral("p1"), .hopDongID = QStringLiteral("hd-1") };
    old.danhMucCongViec = QStringLiteral("Độc hại");
    old.thanhTienTrenThang = 100;
    run(db().insertLinkPhuCap(old));
    // Takes the place of the success answer registered in SetUp().
    backend.on("POST", "/universal", Reply::json(R"({"error":"x"})", 500));
    CostItemDialog *dialog = openLoaded(phuCapDescriptor());
    type(dialog, "danhMucCongViec", QStringLiteral("Ăn trưa"));
    type(dialog, "donGia", QStringLiteral("30000"));
    type(dialog, "soLuongNhanVien", QStringLiteral("2"));
    type(dialog, "thoiGianCungCapDVT", QStringLiteral("1"));
    click(button(dialog, "saveButton"));
    ASSERT_TRUE(waitUntil([&] { return calls->size() == 1; }));

    EXPECT_EQ(noticeText(), "Lỗi khi lưu dữ liệu");
    EXPECT_TRUE(noticeIsRed());
    EXPECT_EQ(count(QStringLiteral("LinkPhuCap")), 2);
    EXPECT_EQ(calls->first().key, "PhuCap");
    // The seeded 100 plus the new line's 30000 x 2 x 1 = 60000, with the empty allocation dividing
    // by 1.
    EXPECT_EQ(calls->first().total, 60100);
    // The form keeps its inputs and the list is not reloaded.
    EXPECT_EQ(dialog->field(QStringLiteral("danhMucCongViec"))->text(), "Ăn trưa");
    EXPECT_EQ(dialog->amount(0), 60000);
    // The table holds two lines by now, but the dialog still shows the one it loaded at the start.
    EXPECT_EQ(rows(dialog).size(), 1);
}

// Checks both guards: the disabled button with its hint, and the save routine itself when it is
// called without the button.
TEST_F(CostDialogTest, WithoutASavedContractNothingCanBeSaved)
{
    // Opened with open(), because without a contract there is nothing to load and the dialog stays
    // in its loading state, as checked below.
    CostItemDialog *dialog = open(ngoaiGiaoDescriptor(), context(std::nullopt));
    QCoreApplication::processEvents();
    EXPECT_FALSE(button(dialog, "saveButton")->isEnabled());
    EXPECT_TRUE(dialog->findChild<QLabel *>(QStringLiteral("needsContract"))->isVisible());
    EXPECT_TRUE(dialog->findChild<QWidget *>(QStringLiteral("listProgress"))->isVisible());
    EXPECT_TRUE(dialog->isLoading());
    type(dialog, "danhMuc", QStringLiteral("Quà"));
    type(dialog, "donGia", QStringLiteral("10"));
    type(dialog, "soLuong", QStringLiteral("1"));
    // Called directly, as a disabled button would swallow the click and prove nothing about the
    // routine. The required fields are filled in beforehand, and run() waits for it to end before
    // the table is counted.
    run(dialog->_saveRecord());
    EXPECT_EQ(count(QStringLiteral("LinkNgoaiGiao")), 0);
    EXPECT_EQ(backend.count(), 0);
    shoot(dialog, "cost_dialog_ngoaigiao_no_contract.png");
}

// Several fields are wrong at once, and each shows its own message: the checks do not stop at the
// first failure. Nothing may reach the table, the backend or the callback.
TEST_F(CostDialogTest, ChecksStopTheSaveBeforeAnyWrite)
{
    CostItemDialog *dialog = openLoaded(dinhKyDescriptor());
    // Blanks alone count as empty for a required text.
    type(dialog, "danhMucCongViec", QStringLiteral("   "));
    // Twenty digits, more than a signed 64-bit number can hold: its maximum, 9223372036854775807,
    // has nineteen. It must be reported as too large and not cut down or wrapped round.
    type(dialog, "tongTienTrenLanThucHien", QStringLiteral("99999999999999999999"));
    type(dialog, "tanSuatThucHienTrenThang", QStringLiteral("2"));
    click(button(dialog, "saveButton"));
    QCoreApplication::processEvents();
    EXPECT_EQ(labelText(dialog, "danhMucCongViec_message"), "Bắt buộc");
    EXPECT_EQ(labelText(dialog, "tongTienTrenLanThucHien_message"), "Số quá lớn");
    EXPECT_EQ(labelText(dialog, "soLuong_message"), "Bắt buộc");
    EXPECT_EQ(labelText(dialog, "tanSuatThucHienTrenThang_message"), "");
    EXPECT_EQ(count(QStringLiteral("LinkDinhKy")), 0);
    EXPECT_EQ(backend.count(), 0);
    EXPECT_TRUE(calls->isEmpty());
    shoot(dialog, "cost_dialog_dinhky_checks.png");
}

// The reply is held by a gate so that the save is certain to be still running at the second press.
// Without the gate the first save could end first, and the second press would then meet an emptied
// form.
TEST_F(CostDialogTest, ASecondPressWhileASaveRunsIsIgnored)
{
    auto gate = std::make_shared<ReplyGate>();
    backend.on("POST", "/universal", Reply::json("{}").heldBy(gate));
    CostItemDialog *dialog = openLoaded(vatLieuDescriptor());
    type(dialog, "danhMucVatTuTieuHao", QStringLiteral("Chổi"));
    type(dialog, "donGiaCapKhachHang", QStringLiteral("20000"));
    type(dialog, "soLuong", QStringLiteral("3"));
    click(button(dialog, "saveButton"));
    // Waits until the request has arrived, which puts the next click in the middle of the save.
    ASSERT_TRUE(waitUntil([&] { return backend.count() == 1; }));
    click(button(dialog, "saveButton"));
    gate->open();
    ASSERT_TRUE(waitUntil([&] { return calls->size() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return rows(dialog).size() == 1; }));
    EXPECT_EQ(count(QStringLiteral("LinkVatTu")), 1);
    EXPECT_EQ(backend.requestsTo("/universal").size(), 1);
}

// The line has been accepted, only late, so it must not be reported as failed. The wait is in real
// time, as this fixture does not speed up timers: the test runs for more than half a minute.
TEST_F(CostDialogTest, ABackendSlowerThanTheUsualTimeOutThatAcceptsTheLineIsASuccess)
{
    // Answered well after the transport's usual 30 s time-out.
    auto gate = std::make_shared<ReplyGate>();
    // The timer starts before the dialog is opened and the request leaves a little later. The 2
    // seconds beyond the 30 leave room for that delay, so keep a margin if either number changes.
    // The gate is captured by value and lives until the timer fires.
    QTimer::singleShot(32000, qApp, [gate] { gate->open(); });
    backend.on("POST", "/universal", Reply::json("{}").heldBy(gate));
    CostItemDialog *dialog = openLoaded(vatLieuDescriptor());
    type(dialog, "danhMucVatTuTieuHao", QStringLiteral("Chổi"));
    type(dialog, "donGiaCapKhachHang", QStringLiteral("20000"));
    type(dialog, "soLuong", QStringLiteral("3"));
    click(button(dialog, "saveButton"));
    ASSERT_TRUE(waitUntil([&] { return backend.count() == 1; }));
    // A second press during the long wait must not send the line again, hence the single request
    // checked at the end.
    click(button(dialog, "saveButton"));
    // The limit of this wait has to stay well above the 32 seconds of the gate.
    ASSERT_TRUE(waitUntil([&] { return calls->size() == 1; }, 60000));
    EXPECT_TRUE(noticeText().startsWith("Đã lưu thành công!")) << noticeText().toStdString();
    EXPECT_FALSE(noticeIsRed());
    EXPECT_EQ(count(QStringLiteral("LinkVatTu")), 1);
    EXPECT_EQ(backend.requestsTo("/universal").size(), 1);
    EXPECT_EQ(dialog->field(QStringLiteral("danhMucVatTuTieuHao"))->text(), "");
}

// Saving and deleting share one hold on the dialog. While either runs, both the save button and
// the list are disabled, and both come back when it ends. The test goes through it in both
// directions, each time with a gate of its own.
TEST_F(CostDialogTest, ASaveAndADeleteEachHoldTheOtherVisiblyUntilTheyEnd)
{
    LinkVatTuModel old { .uid = QStringLiteral("v1"), .hopDongID = QStringLiteral("hd-1"),
        .danhMucVatTuTieuHao = QStringLiteral("Giẻ"), .thanhTien = 10 };
    run(db().insertLinkVatTu(old));
    auto gate = std::make_shared<ReplyGate>();
    backend.on("POST", "/universal", Reply::json("{}").heldBy(gate));
    CostItemDialog *dialog = openLoaded(vatLieuDescriptor());
    QPushButton *save = button(dialog, "saveButton");
    QListView *list = dialog->listView();

    // A double click on "Lưu" saves once; meanwhile the rows cannot delete.
    type(dialog, "danhMucVatTuTieuHao", QStringLiteral("Chổi"));
    type(dialog, "donGiaCapKhachHang", QStringLiteral("20000"));
    type(dialog, "soLuong", QStringLiteral("3"));
    // As a mouse gives it: press, release, then the double click's press and release.
    QTest::mouseClick(save, Qt::LeftButton);
    // The save must start only once, although the button gets several presses before the first
    // request has been answered.
    QTest::mouseDClick(save, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return backend.count() == 1; }));
    EXPECT_FALSE(save->isEnabled());
    EXPECT_FALSE(list->isEnabled());
    clickRow(rows(dialog)[0], "delete");
    // The seeded line and the new one, which is stored before the backend has answered. The click
    // on delete has removed neither.
    EXPECT_EQ(count(QStringLiteral("LinkVatTu")), 2);
    gate->open();
    // Waits for the button as well as for the callback, since the callback alone does not prove
    // that the hold has been lifted.
    ASSERT_TRUE(waitUntil([&] { return calls->size() == 1 && save->isEnabled(); }));
    EXPECT_TRUE(list->isEnabled());
    EXPECT_EQ(backend.requestsTo("/universal").size(), 1);
    ASSERT_TRUE(waitUntil([&] { return rows(dialog).size() == 2; }));

    // A delete holds "Lưu" and the rows until it ends.
    auto second = std::make_shared<ReplyGate>();
    // A fresh gate is needed, because the first is open now and would no longer hold a reply back.
    backend.on("POST", "/universal", Reply::json("{}").heldBy(second));
    clickRow(rows(dialog)[0], "delete");
    // The count covers the whole test: the insert from before and this delete.
    ASSERT_TRUE(waitUntil([&] { return backend.count() == 2; }));
    EXPECT_FALSE(list->isEnabled());
    EXPECT_FALSE(save->isEnabled());
    // The form is filled in completely, so that only the running delete can stop the save and not
    // a failed check of the fields.
    type(dialog, "danhMucVatTuTieuHao", QStringLiteral("Xô"));
    type(dialog, "donGiaCapKhachHang", QStringLiteral("5"));
    type(dialog, "soLuong", QStringLiteral("1"));
    click(save);
    EXPECT_EQ(backend.count(), 2);
    second->open();
    ASSERT_TRUE(waitUntil([&] { return calls->size() == 2 && list->isEnabled(); }));
    EXPECT_TRUE(save->isEnabled());
    // Two lines less the deleted one. Had the press on save gone through, there would be a further
    // line and a further request.
    EXPECT_EQ(count(QStringLiteral("LinkVatTu")), 1);
    EXPECT_EQ(universalBodies().last().value("action").toString(), "delete");
}

// Once the line has been sent, the save has to carry on without its dialog: the callback must
// still come with the right total, or the caller would keep an old sum. Steps that run after the
// reply must not rely on the dialog still existing.
TEST_F(CostDialogTest, ASaveFinishesItsStepsWhenTheDialogClosesMeanwhile)
{
    auto gate = std::make_shared<ReplyGate>();
    backend.on("POST", "/universal", Reply::json("{}").heldBy(gate));
    // A QPointer turns null when the dialog is deleted, which a plain pointer could not tell.
    QPointer<CostItemDialog> dialog = openLoaded(leTetTCDescriptor());
    type(dialog, "danhMucCongViec", QStringLiteral("Trực Tết"));
    type(dialog, "donGia", QStringLiteral("300000"));
    type(dialog, "soLuongNhanVien", QStringLiteral("2"));
    click(button(dialog, "saveButton"));
    ASSERT_TRUE(waitUntil([&] { return backend.count() == 1; }));
    dialog->close();
    // The gate is opened only after the object is really gone, not merely hidden, so that the rest
    // of the save runs without it.
    ASSERT_TRUE(waitUntil([&] { return dialog.isNull(); }));
    gate->open();
    ASSERT_TRUE(waitUntil([&] { return calls->size() == 1; }));
    EXPECT_EQ(calls->first().key, "LeTetTCa");
    // 300000 x 2 = 600000. The time and allocation fields are left empty, as they do not count in
    // this kind.
    EXPECT_EQ(calls->first().total, 600000);
    EXPECT_EQ(count(QStringLiteral("LinkLeTetTC")), 1);
    EXPECT_EQ(noticeText(), ""); // nothing is shown for a closed dialog
}

// Four kinds get one line each and two stay empty, so both looks of the list are covered. The
// openers are called with the home widget alone and have to find the navigator from there.
TEST_F(CostDialogTest, TheOpenersShowEachKindOverTheEditorAndAClickOutsideClosesIt)
{
    LinkVatTuModel vt { .uid = QStringLiteral("v1"), .hopDongID = QStringLiteral("hd-1"),
        .danhMucVatTuTieuHao = QStringLiteral("Nước lau sàn"), .nhanHieu = QStringLiteral("Sạch Bóng"),
        .donGiaCapKhachHang = 150000, .soLuong = 10.0, .thanhTien = 1500000 };
    run(db().insertLinkVatTu(vt));
    LinkDinhKyModel dk { .uid = QStringLiteral("d1"), .hopDongID = QStringLiteral("hd-1"),
        .danhMucCongViec = QStringLiteral("Giặt thảm"), .chiTietCongViec = QStringLiteral("Sảnh"),
        .tanSuatThucHienTrenThang = 2.5, .soLuong = 2.0, .thanhTien = 500000 };
    run(db().insertLinkDinhKy(dk));
    LinkLeTetTCModel lt { .uid = QStringLiteral("l1"), .hopDongID = QStringLiteral("hd-1") };
    lt.danhMucCongViec = QStringLiteral("Trực Tết");
    lt.soLuongNhanVien = 2.0;
    lt.donGia = 300000;
    lt.thanhTienTrenThang = 600000;
    run(db().insertLinkLeTetTC(lt));
    // The tiny quantity shows how a decimal is written when it is very small: the subtitle is
    // expected to read "1e-7", not a row of zeros. Its amount is 0, as 600000 x 0.0000001 = 0.06
    // rounds down.
    LinkNgoaiGiaoModel ng { .uid = QStringLiteral("n1"), .hopDongID = QStringLiteral("hd-1"),
        .danhMuc = QStringLiteral("Quà Trung thu"), .noiDungChiTiet = QStringLiteral("Ban quản lý"),
        .donGia = 600000, .soLuong = 1e-7, .thanhTienTrenThang = 0 };
    run(db().insertLinkNgoaiGiao(ng));

    using Opener = HDChiPhi::Dialog *(*)(QWidget *, const HDChiPhiContext &);
    const struct {
        Opener open;
        const char *title;
        // Null for the kinds without a seeded line. The loop then expects the empty text in place
        // of a row.
        const char *subtitle;
        const char *png;
    } cases[] = {
        { &HDChiPhi::_showVatLieuDialog, "Chi phí Vật tư - Tòa nhà Sông Hồng",
            "Nhãn hiệu: Sạch Bóng | Số lượng: 10.0 | Đơn giá: 150.000", "cost_dialog_vatlieu.png" },
        { &HDChiPhi::_showDinhKyDialog, "Chi phí CV Định kỳ - Tòa nhà Sông Hồng",
            "Chi tiết: Sảnh | Số lượng: 2.0 | Tần suất: 2.5", "cost_dialog_dinhky.png" },
        { &HDChiPhi::_showLeTetTCDialog, "Chi phí Lễ tết Tăng ca - Tòa nhà Sông Hồng",
            "Chi tiết:  | Số NV: 2.0 | Đơn giá: 300.000", "cost_dialog_letettc.png" },
        { &HDChiPhi::_showPhuCapDialog, "Chi phí Phụ cấp - Tòa nhà Sông Hồng", nullptr,
            "cost_dialog_phucap.png" },
        { &HDChiPhi::_showNgoaiGiaoDialog, "Chi phí Ngoại giao - Tòa nhà Sông Hồng",
            "Nội dung: Ban quản lý | Số lượng: 1e-7 | Đơn giá: 600.000", "cost_dialog_ngoaigiao.png" },
        { &HDChiPhi::_showMayMocDialog, "Chi phí Máy móc - Tòa nhà Sông Hồng", nullptr,
            "cost_dialog_maymoc_empty.png" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        // Held by a QPointer because the click outside is meant to delete the dialog, and the end
        // of the turn checks that it did.
        QPointer<CostItemDialog> dialog = c.open(home, context());
        ASSERT_TRUE(waitUntil([&] { return !dialog->isLoading(); }));
        EXPECT_EQ(nav->dialogCount(), 1);
        EXPECT_EQ(labelText(dialog, "costTitle"), c.title);
        // Nine tenths of the window's width, 1152 of 1280, with two pixels allowed for rounding.
        EXPECT_NEAR(dialog->cardRect().width(), window().width() * 0.9, 2);
        if (c.subtitle) {
            ASSERT_EQ(rows(dialog).size(), 1);
            EXPECT_EQ(labelText(rows(dialog)[0], "rowSubtitle"), c.subtitle);
        } else {
            EXPECT_TRUE(labelText(dialog, "emptyText").startsWith("Chưa có"));
            EXPECT_TRUE(dialog->findChild<QLabel *>(QStringLiteral("emptyText"))->isVisible());
        }
        shoot(dialog, c.png);
        QWidget *barrier = dialog->barrier();
        ASSERT_NE(barrier, nullptr);
        // The card leaves a tenth of the width free, so a point five pixels from the corner lies
        // on the barrier and not on the card. The click must close the dialog at once, without any
        // waiting.
        QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(nav->dialogCount(), 0);
        // Deferred deletions are not certain to be carried out by ordinary event processing within
        // a test, so they are delivered explicitly before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dialog.isNull());
    }
}

// First the check is called on its own with texts at and around its limits, then the form is tried
// to show that computing and saving follow different rules.
TEST_F(CostDialogTest, TheMachineConditionMustLieBetweenZeroAndOne)
{
    const struct {
        const char *text;
        // An empty message means that the text passes. Both limits are allowed, blanks around a
        // number are ignored, and blanks alone count as missing. "nan" parses as a floating-point
        // value but must still fail, so a check that only asks whether the number is below 0 or
        // above 1 would not do.
        const char *message;
    } cases[] = {
        { "", "Bắt buộc" },
        { "   ", "Bắt buộc" },
        { "1.2", "Giá trị từ 0 đến 1" },
        { "-0.1", "Giá trị từ 0 đến 1" },
        { "abc", "Giá trị từ 0 đến 1" },
        { "nan", "Giá trị từ 0 đến 1" },
        { "0,5", "Giá trị từ 0 đến 1" },
        { "0", "" },
        { "1", "" },
        { " 0.85 ", "" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(machineConditionCheck(QString::fromUtf8(c.text)), QString::fromUtf8(c.message))
            << c.text;

    // On the form: an empty depreciation computes as 1 but cannot be saved.
    CostItemDialog *dialog = openLoaded(mayMocDescriptor());
    type(dialog, "loaiMay", QStringLiteral("Máy chà sàn"));
    type(dialog, "donGiaMay", QStringLiteral("900"));
    type(dialog, "tinhTrangThietBi", QStringLiteral("1.2"));
    type(dialog, "soLuongCap", QStringLiteral("1"));
    // 900 x 1.2 / 1 = 1080: a condition outside its range still takes part in the computation and
    // is refused only when saving.
    EXPECT_EQ(dialog->amount(0), 1080);
    click(button(dialog, "saveButton"));
    EXPECT_EQ(labelText(dialog, "tinhTrangThietBi_message"), "Giá trị từ 0 đến 1");
    EXPECT_EQ(labelText(dialog, "khauHao_message"), "Bắt buộc");
    EXPECT_EQ(count(QStringLiteral("LinkMayMoc")), 0);
    EXPECT_EQ(backend.count(), 0);
    shoot(dialog, "cost_dialog_maymoc_checks.png");

    // A condition past what the field holds is no number, as a word is not.
    type(dialog, "tinhTrangThietBi", QStringLiteral("abc"));
    // The help text for a word is taken as the yardstick, so the test does not depend on its
    // wording.
    const QString noNumber = labelText(dialog, "tinhTrangThietBi_help");
    // 1e300 is a finite number, so looking for infinity alone would let it through to the
    // percentage. The negative value below tests the other end of the range.
    type(dialog, "tinhTrangThietBi", QStringLiteral("1e300"));
    EXPECT_EQ(labelText(dialog, "tinhTrangThietBi_help"), noNumber);
    type(dialog, "tinhTrangThietBi", QStringLiteral("-1e300"));
    EXPECT_EQ(labelText(dialog, "tinhTrangThietBi_help"), noNumber);
}

// Typed through the window, an amount takes only what its kind reads: the
// price digits, the quantity a decimal with one point. A letter, a second
// point or a comma is refused under its field as it comes, so no line goes
// out with a figure the form could not read.
TEST_F(CostDialogTest, AnAmountRefusesWhatItCannotReadAsItIsTyped)
{
    CostItemDialog *dialog = openLoaded(luongDescriptor());
    // Key events sent to a window need it exposed, and they go to the widget with the focus. That
    // is why each field gets setFocus() before the keys.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    QWindow *window = dialog->window()->windowHandle();
    QLineEdit *price = dialog->field(QStringLiteral("donGia"));
    QLineEdit *quantity = dialog->field(QStringLiteral("soLuong"));
    const QString notANumber = QStringLiteral("Vui lòng nhập số hợp lệ");
    price->setFocus();
    vx::test::typeKeys(QStringLiteral("abc"), window);
    EXPECT_EQ(price->text(), QString());
    EXPECT_EQ(labelText(dialog, "donGia_message"), notANumber);
    // The price takes digits only, so the point is dropped and "150.000" becomes 150000, which
    // suits users who type the thousands separator. The three zeros after it are accepted, and
    // that hides the message.
    vx::test::typeKeys(QStringLiteral("150.000"), window);
    EXPECT_EQ(price->text(), QStringLiteral("150000"));
    // The next edit the field takes clears the refusal.
    EXPECT_FALSE(dialog->findChild<QLabel *>(QStringLiteral("donGia_message"))->isVisible());
    quantity->setFocus();
    vx::test::typeKeys(QStringLiteral("1,5x.5"), window);
    // Key by key: 1 is taken, the comma refused, 5 taken, x refused, then the point and the last 5
    // are taken, which leaves "15.5".
    EXPECT_EQ(quantity->text(), QStringLiteral("15.5"));
    // Compares the text only. The last keys were accepted, and labelText() reads a label even when
    // it is hidden; whether it is in sight is checked after the next refused key.
    EXPECT_EQ(labelText(dialog, "soLuong_message"), notANumber);
    vx::test::typeKeys(QStringLiteral("."), window);
    EXPECT_EQ(quantity->text(), QStringLiteral("15.5"));
    EXPECT_TRUE(dialog->findChild<QLabel *>(QStringLiteral("soLuong_message"))->isVisible());
    shoot(dialog, "cost_dialog_luong_refused.png");
    // 150000 x 15.5 = 2325000, computed from what the fields kept and not from all that was typed.
    EXPECT_EQ(dialog->amount(0), 2325000);
}

// Takes one line through insert, update and delete in the same dialog. The total goes from 300000
// to 375000 to 0, and after each step the form must be back to adding, or the next save would go
// to the wrong line.
TEST_F(CostDialogTest, AWageLineIsSavedEditedAndDeletedWithItsTotalHandedBack)
{
    CostItemDialog *dialog = openLoaded(luongDescriptor());
    EXPECT_EQ(labelText(dialog, "costTitle"), "Chi phí Lương - Tòa nhà Sông Hồng");
    EXPECT_EQ(labelText(dialog, "formHeading"), "Thêm lương mới");
    EXPECT_EQ(labelText(dialog, "emptyText"), "Chưa có lương nào");
    EXPECT_EQ(labelText(dialog, "listHeading"), "Danh sách lương (0 mục)");
    type(dialog, "hangMuc", QStringLiteral(" Tổ trưởng "));
    type(dialog, "donGia", QStringLiteral("150000"));
    type(dialog, "soLuong", QStringLiteral("2"));
    EXPECT_EQ(labelText(dialog, "amount_thanhTien"), "Thành tiền: 300.000");
    click(button(dialog, "saveButton"));
    ASSERT_TRUE(waitUntil([&] { return calls->size() == 1 && rows(dialog).size() == 1; }));

    const QVariantMap row = select(QStringLiteral("SELECT * FROM LinkLuong")).first();
    const QString uid = row.value("uid").toString();
    // The whole insert is compared as exact text, key order included. An untouched optional text
    // goes out as an empty string, and the quantity typed as "2" as 2.0. Only the generated id has
    // to be filled in.
    EXPECT_EQ(QString::fromUtf8(backend.requestsTo("/universal").first().body),
        QStringLiteral(R"({"table":"LinkLuong","action":"insert","data":{"UID":"%1",)"
                       R"("HopDongID":"hd-1","Thang":"2026-06-01","NguoiTao":"quanly2",)"
                       R"("MaKinhDoanh":"KD101","HangMuc":"Tổ trưởng","MoTa":"","DonGia":150000,)"
                       R"("SoLuong":2.0,"ThanhTien":300000}})")
            .arg(uid));
    EXPECT_EQ(calls->last().key, "Luong");
    EXPECT_EQ(calls->last().total, 300000);
    EXPECT_EQ(labelText(rows(dialog)[0], "rowTitle"), "Tổ trưởng");
    EXPECT_EQ(labelText(rows(dialog)[0], "rowSubtitle"),
        "Mô tả:  | Số lượng: 2.0 | Đơn giá: 150.000");
    EXPECT_EQ(labelText(rows(dialog)[0], "rowAmount"), "300.000 VND");
    EXPECT_EQ(dialog->field(QStringLiteral("hangMuc"))->text(), "");
    EXPECT_EQ(dialog->amount(0), 0);

    // Edit: the form takes the line, the update keeps its id and month.
    clickRow(rows(dialog)[0], "edit");
    EXPECT_EQ(labelText(dialog, "formHeading"), "Chỉnh sửa lương");
    EXPECT_EQ(dialog->field(QStringLiteral("donGia"))->text(), "150000");
    EXPECT_EQ(dialog->field(QStringLiteral("soLuong"))->text(), "2.0");
    EXPECT_EQ(dialog->amount(0), 300000);
    // While a line is under edit, its edit button offers to cancel the edit, so the tooltip
    // changes with the row's state.
    EXPECT_EQ(rows(dialog)[0].toolTip("edit"),
        "Hủy chỉnh sửa");
    shoot(dialog, "cost_dialog_luong_edit.png");
    type(dialog, "soLuong", QStringLiteral("2.5"));
    click(button(dialog, "saveButton"));
    ASSERT_TRUE(waitUntil([&] { return calls->size() == 2; }));
    const QVariantMap update = universalBodies().last();
    EXPECT_EQ(update.value("action").toString(), "update");
    EXPECT_EQ(update.value("data").toMap().value("UID").toString(), uid);
    // 150000 x 2.5 = 375000. The update must carry the id of the insert, otherwise the total would
    // contain both lines.
    EXPECT_EQ(update.value("data").toMap().value("ThanhTien").toLongLong(), 375000);
    EXPECT_EQ(calls->last().total, 375000);
    EXPECT_FALSE(dialog->isEditing());
    ASSERT_TRUE(waitUntil([&] {
        // The list may be hidden for a moment while it reloads, and rows() is then empty. The size
        // is tested first so that element 0 is not taken from an empty list.
        return !rows(dialog).isEmpty() && labelText(rows(dialog)[0], "rowAmount") == "375.000 VND";
    }));

    // Delete the line under edit: the form leaves it and nothing is updated.
    clickRow(rows(dialog)[0], "edit");
    ASSERT_TRUE(dialog->isEditing());
    clickRow(rows(dialog)[0], "delete");
    ASSERT_TRUE(waitUntil([&] { return calls->size() == 3; }));
    EXPECT_FALSE(dialog->isEditing());
    // No line is left, and the callback still comes with 0. Without that call the caller would
    // keep 375000.
    EXPECT_EQ(calls->last().total, 0);
    ASSERT_TRUE(waitUntil([&] { return dialog->findChild<QLabel *>(QStringLiteral("emptyText"))->isVisible(); }));
    // The form is filled in again but not saved. The button reads "Lưu" and not "Cập nhật", so the
    // next save would add a line, and the last request is still the delete.
    type(dialog, "hangMuc", QStringLiteral("x"));
    type(dialog, "donGia", QStringLiteral("1"));
    type(dialog, "soLuong", QStringLiteral("1"));
    EXPECT_EQ(button(dialog, "saveButton")->text(), "Lưu");
    EXPECT_EQ(universalBodies().last().value("action").toString(), "delete");
}

// A machine has a price per piece and a monthly amount, and both are stored and sent. The total
// handed back sums the monthly one: 900 x 0.8 / 6 = 120 for one machine, 240 for two.
TEST_F(CostDialogTest, AMachineLineIsSavedAndUpdatedWithBothAmounts)
{
    CostItemDialog *dialog = openLoaded(mayMocDescriptor());
    type(dialog, "loaiMay", QStringLiteral("Máy chà sàn"));
    type(dialog, "tenMay", QStringLiteral(" CS-50 "));
    type(dialog, "donGiaMay", QStringLiteral("900"));
    type(dialog, "tinhTrangThietBi", QStringLiteral("0.8"));
    type(dialog, "khauHao", QStringLiteral("6"));
    type(dialog, "soLuongCap", QStringLiteral("2"));
    EXPECT_EQ(labelText(dialog, "amount_thanhTienMay"), "Thành tiền máy: 120");
    EXPECT_EQ(labelText(dialog, "amount_thanhTienThang"), "Thành tiền tháng: 240");
    click(button(dialog, "saveButton"));
    ASSERT_TRUE(waitUntil([&] { return calls->size() == 1 && rows(dialog).size() == 1; }));
    const QVariantMap row = select(QStringLiteral("SELECT * FROM LinkMayMoc")).first();
    EXPECT_EQ(row.value("tenMay").toString(), "CS-50");
    EXPECT_EQ(row.value("thanhTienMay").toLongLong(), 120);
    EXPECT_EQ(row.value("thanhTienThang").toLongLong(), 240);
    const QByteArray sent = backend.requestsTo("/universal").first().body;
    // Price, depreciation and quantity are whole numbers here, and only the condition is a
    // decimal. The closing brace fixes the note as the last key of the data, sent empty when
    // nothing was typed.
    EXPECT_TRUE(sent.contains(R"("DonGiaMay":900,"TinhTrangThietBi":0.8,"KhauHao":6,)"
                              R"("ThanhTienMay":120,"SoLuongCap":2,"ThanhTienThang":240,"GhiChu":""})"))
        << sent.toStdString();
    EXPECT_EQ(calls->last().key, "MayMoc");
    EXPECT_EQ(calls->last().total, 240);

    clickRow(rows(dialog)[0], "edit");
    EXPECT_EQ(labelText(dialog, "formHeading"), "Chỉnh sửa máy móc");
    EXPECT_EQ(dialog->field(QStringLiteral("tinhTrangThietBi"))->text(), "0.8");
    EXPECT_EQ(dialog->field(QStringLiteral("khauHao"))->text(), "6");
    EXPECT_EQ(dialog->amount(1), 240);
    type(dialog, "soLuongCap", QStringLiteral("5"));
    click(button(dialog, "saveButton"));
    ASSERT_TRUE(waitUntil([&] { return calls->size() == 2; }));
    // Only the quantity changed: 120 x 5 = 600. The price per machine is worked out again from the
    // fields that the edit filled in.
    EXPECT_EQ(calls->last().total, 600);
    const QVariantMap data = universalBodies().last().value("data").toMap();
    EXPECT_EQ(data.value("UID").toString(), row.value("uid").toString());
    EXPECT_EQ(data.value("SoLuongCap").toLongLong(), 5);
    EXPECT_EQ(count(QStringLiteral("LinkMayMoc")), 1);
}

// Repeats the check of the unsaved contract for two more kinds, so that a kind with its own fields
// cannot slip past the guard in the save routine.
TEST_F(CostDialogTest, WithoutASavedContractTheWageAndMachineKindsCannotSaveEither)
{
    for (const CostDescriptor *d : { &luongDescriptor(), &mayMocDescriptor() }) {
        SCOPED_TRACE(d->key.toStdString());
        CostItemDialog *dialog = open(*d, context(std::nullopt));
        QCoreApplication::processEvents();
        EXPECT_FALSE(button(dialog, "saveButton")->isEnabled());
        // Every field gets a value that passes its check: a letter for texts and 1 for numbers,
        // which is also within the 0 to 1 of the machine's condition. What stops the save is then
        // the missing contract and nothing else.
        for (const CostFormField &f : d->fields)
            type(dialog, qPrintable(f.column), f.kind == CostInput::Text ? QStringLiteral("a")
                                                                          : QStringLiteral("1"));
        run(dialog->_saveRecord());
        EXPECT_EQ(count(d->table), 0);
        dialog->close();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(backend.count(), 0);
    EXPECT_TRUE(calls->isEmpty());
}

// The key has to match exactly. A different case, a trailing blank or the near miss "LeTetTC" in
// place of "LeTetTCa" leads to the alert and never to a dialog of some other kind.
TEST_F(CostDialogTest, EditCostOpensTheDialogOfExactlyItsKeyElseTheErrorAlert)
{
    const struct {
        const char *costType;
        const char *title; // none: the error alert
    } cases[] = {
        { "VatLieu", "Chi phí Vật tư - " },
        { "CVDinhKy", "Chi phí CV Định kỳ - " },
        { "LeTetTCa", "Chi phí Lễ tết Tăng ca - " },
        { "PhuCap", "Chi phí Phụ cấp - " },
        { "NgoaiGiao", "Chi phí Ngoại giao - " },
        { "MayMoc", "Chi phí Máy móc - " },
        { "Luong", "Chi phí Lương - " },
        { "luong", nullptr },
        { "LeTetTC", nullptr },
        { "", nullptr },
        { "VatLieu ", nullptr },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.costType);
        HDChiPhiContext ctx = context();
        ctx.costType = QString::fromUtf8(c.costType);
        // The result is a plain QDialog, as it can be either of two things. The cast below tells
        // them apart: it gives null for the alert. The loading is not waited for, so a cost dialog
        // is closed here while its list may still be on the way.
        QPointer<QDialog> shown = HDChiPhi::editCost(home, ctx);
        ASSERT_FALSE(shown.isNull());
        EXPECT_EQ(nav->dialogCount(), 1);
        auto *costDialog = qobject_cast<CostItemDialog *>(shown.data());
        if (c.title) {
            ASSERT_NE(costDialog, nullptr);
            // The title alone would not prove the kind, so the descriptor's key is compared as
            // well.
            EXPECT_EQ(costDialog->descriptor().key, ctx.costType);
            EXPECT_EQ(labelText(costDialog, "costTitle"),
                QString::fromUtf8(c.title) + QStringLiteral("Tòa nhà Sông Hồng"));
            shown->close();
        } else {
            EXPECT_EQ(costDialog, nullptr);
            EXPECT_EQ(labelText(shown, "questionTitle"), "Lỗi");
            EXPECT_EQ(labelText(shown, "questionText"), "Loại chi phí không hợp lệ");
            if (qstrlen(c.costType) == 0)
                shoot(shown, "cost_type_error.png");
            click(shown->findChild<QPushButton *>(QStringLiteral("costErrorOk")));
        }
        EXPECT_EQ(nav->dialogCount(), 0);
        // Carries out the pending deletion before the next turn opens its own dialog over the same
        // navigator.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(backend.requestsTo("/universal").size(), 0);
}

} // namespace
} // namespace vx::test
