// The contract editor: its rules as functions, then the page offscreen
// against the fake backend (the two editor requests and the generic write of
// the cost dialogs) on a real database file.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <csignal>

#include "core/process.h"
#include "screens/intro_screen.h"
#include "support/program_end.h"
#include "support/covered_controls.h"
#include "support/window_input.h"
#include "contracts/hd_chiphi.h"
#include "contracts/hd_moi.h"
#include "contracts/hd_moi_screen.h"
#include "contracts/hd_page.h"
#include "contracts_fixture.h"
#include "core/end_signals.h"
#include "core/process.h"
#include "data/models/contract_costs_models.h"
#include "screens/intro_screen.h"
#include "support/child_run.h"
#include "support/demo_backend_process.h"
#include "support/program_end.h"
#include "support/window_input.h"
#include "ui/date_picker.h"
#include "ui/page_header.h"

namespace vx::test {
namespace {

using namespace vx::contracts;

TEST(HDMoiRules, NumbersReadTrimmedAndOnlyWhenFiniteAndInRange)
{
    // The two columns are the whole-number and the real-number reading of the same text. "2.5" has
    // a real reading but no whole one; grouping dots and decimal commas are refused by both. The
    // upper bound is 9007199254740991, which is 2^53 - 1: from there on a double no longer tells
    // neighbouring whole numbers apart. "1e400" overflows a double, so it is refused as infinity
    // is.
    const struct {
        const char *text;
        std::optional<qint64> whole;
        std::optional<double> real;
    } cases[] = {
        { "", std::nullopt, std::nullopt },
        { "   ", std::nullopt, std::nullopt },
        { " 42 ", 42, 42.0 },
        { "-3", -3, -3.0 },
        { "5", 5, 5.0 },
        { "2.5", std::nullopt, 2.5 },
        { "1.500.000", std::nullopt, std::nullopt },
        { "1500000.5", std::nullopt, 1500000.5 },
        { "1,5", std::nullopt, std::nullopt },
        // Past what a number field holds: refused like a text that is no number.
        { "99999999999999999999", std::nullopt, std::nullopt },
        { "9007199254740992", std::nullopt, std::nullopt },
        { "9007199254740991", 9007199254740991, 9007199254740991.0 },
        { "nan", std::nullopt, std::nullopt },
        { "inf", std::nullopt, std::nullopt },
        { "-Infinity", std::nullopt, std::nullopt },
        { "1e400", std::nullopt, std::nullopt },
        { "12a", std::nullopt, std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(_parseInt(QString::fromUtf8(c.text)), c.whole);
        EXPECT_EQ(_parseDouble(QString::fromUtf8(c.text)), c.real);
    }
}

// Texts of ten or more characters are cut to seven and given "-01". A seven-character text gets
// the ending if it holds a hyphen, so "06-2026" becomes "06-2026-01" while "2026/06" stays. Other
// texts come back unchanged, and no row checks for a real month.
TEST(HDMoiRules, AMonthTextBecomesItsFirstDay)
{
    const std::pair<const char *, const char *> cases[] = {
        { "2026-06", "2026-06-01" },
        { "2026-06-15", "2026-06-01" },
        { "2026-06-15T08:00:00", "2026-06-01" },
        { "abcdefghij", "abcdefg-01" }, // the digits are not read
        { "2026/06", "2026/06" },
        { "2026-6", "2026-6" },
        { "06-2026", "06-2026-01" },
        { "", "" },
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(_formatToFirstDayOfMonth(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

// The periods are compared with the contract's month as exact text, so callers must pass full
// first days: "2026-06" does not match a stored "2026-06-01". The role ignores letter case but not
// spaces, unlike ContractFormat::_canEditContract, which accepts " Admin ". The creator plays no
// part here.
TEST(HDMoiRules, OnlyTheCurrentOrNextMonthOrAnAdministratorMayEdit)
{
    // The table holds pointers to these two models, so they must outlive it.
    LinkHopDongModel june;
    june.thang = QStringLiteral("2026-06-01");
    LinkHopDongModel noMonth;
    const struct {
        const char *name;
        bool isEdit;
        const LinkHopDongModel *contract;
        const char *role;
        const char *current;
        const char *next;
        bool editable;
    } cases[] = {
        { "a new contract", false, &june, "Manager", "2020-01-01", "2020-02-01", true },
        { "an edit without a record", true, nullptr, "Manager", "", "", true },
        { "a month only written shorter", true, &june, "Manager", "2026-06", "2026-07", false },
        { "the current period as exact text", true, &june, "Manager", "2026-06-01", "2026-07-01",
            true },
        { "the next period", true, &june, "KinhDoanh", "2026-05-01", "2026-06-01", true },
        { "Admin", true, &june, "Admin", "2026-06", "2026-07", true },
        { "ADMIN in capitals", true, &june, "ADMIN", "2026-06", "2026-07", true },
        { "an untrimmed admin", true, &june, " admin", "2026-06", "2026-07", false },
        { "no month", true, &noMonth, "Manager", "", "", false },
        { "no month for an admin", true, &noMonth, "admin", "", "", true },
        { "a period with a space", true, &june, "Manager", "2026-06-01 ", "", false },
    };
    for (const auto &c : cases)
        EXPECT_EQ(_canEditThang(c.isEdit, c.contract, QString::fromUtf8(c.role),
                      QString::fromUtf8(c.current), QString::fromUtf8(c.next)),
            c.editable)
            << c.name;
}

TEST(HDMoiRules, ASelectionKeepsAStoredValueOutsideItsList)
{
    const QStringList regions { QStringLiteral("Bắc"), QStringLiteral("Trung"),
        QStringLiteral("Nam") };
    // The stored value goes to the end, leaving the listed order as it was; a value already listed
    // or an empty one adds nothing.
    EXPECT_EQ(_buildSafeDropdownItems(regions, QStringLiteral("Tây Nguyên")),
        regions + QStringList { QStringLiteral("Tây Nguyên") });
    EXPECT_EQ(_buildSafeDropdownItems(regions, QStringLiteral("Nam")), regions);
    EXPECT_EQ(_buildSafeDropdownItems(regions, QString()), regions);
}

// ------------------------------------------------------------------ the page

class HDMoiTest : public ContractScreensTest {
protected:
    // The answers are registered before a page is opened, because a new contract asks for its
    // business code without any click. Tests that need another answer register the same route
    // again, which replaces this one.
    void SetUp() override
    {
        ContractScreensTest::SetUp();
        backend.on("GET", "/hdsomoi", Reply::json(R"({"soMoi":123})"));
        backend.on("POST", "/hdupdate", Reply::json(R"({"success":true})"));
        backend.on("POST", "/universal", Reply::json(R"({"status":"ok"})"));
        showHome();
    }
    void TearDown() override
    {
        // The override is shared by the whole program and may hold references to a test's local
        // variables, so it must be cleared before another test opens a calendar.
        vx::ui::DatePickerDialog::setOverride({});
        ContractScreensTest::TearDown();
    }

    // The periods are in the short form here; the page turns them into first days for its month
    // selection. A new contract is editable whatever they hold, so the short form does not lock
    // it.
    static QVariantMap newArguments(const char *current = "2026-06", const char *next = "2026-07")
    {
        return { { "contract", QVariant() }, { "isEdit", false },
            { "username", QStringLiteral("quanly2") }, { "userRole", QStringLiteral("Manager") },
            { "currentPeriod", QString::fromUtf8(current) },
            { "nextPeriod", QString::fromUtf8(next) },
            { "selectedPeriod", QStringLiteral("2026-06") } };
    }
    // The defaults are full first days, since the edit check compares them as text with the
    // contract's month. Passing "2026-06" instead makes the same contract read-only. The user
    // stays "quanly2", though the stored creator is another one.
    static QVariantMap editArguments(const LinkHopDongModel &contract, const char *role = "Manager",
        const char *current = "2026-06-01", const char *next = "2026-07-01")
    {
        QVariantMap a = newArguments(current, next);
        a.insert("contract", QVariant::fromValue(contract));
        a.insert("isEdit", true);
        a.insert("userRole", QString::fromUtf8(role));
        return a;
    }
    // The values are chosen for their edge cases: a region outside the list, a start date with a
    // time, an end date written day first, and a wage cost that enters the figures. With 5 workers
    // less 1, the divisor for the net figure per worker is 4.
    static LinkHopDongModel storedContract()
    {
        LinkHopDongModel c;
        c.uid = QStringLiteral("hd-7");
        c.thang = QStringLiteral("2026-06-01");
        c.nguoiTao = QStringLiteral("khac");
        c.tenHopDong = QStringLiteral("Sông Hồng");
        c.maKinhDoanh = QStringLiteral("KD7");
        c.vungMien = QStringLiteral("Tây Nguyên");
        c.fileHopDong = QStringLiteral("0101234567");
        c.congNhanHopDong = 5;
        c.congNhanHDGiam = 1;
        c.doanhThuCu = 10000000;
        c.comCu = 1000000;
        c.comTangTinhThue = 25;
        c.giaNetCN = 2000000;
        c.thoiHanHopDong = 12;
        c.thoiHanBatDau = QStringLiteral("2026-01-15T00:00:00");
        c.thoiHanKetthuc = QStringLiteral("15/01/2027");
        c.chiPhiLuong = 300000;
        c.congNhanCa1 = QStringLiteral("2 người");
        // Stored figures are not loaded: they are worked out afresh.
        c.netCN = 999;
        c.congNhanDuocCo = 77;
        return c;
    }

    // The navigator holds the page once it is pushed; the returned pointer is valid until the
    // route is popped. Events are processed once so that work the page queued while opening can
    // start.
    HDMoiScreen *openEditor(const std::optional<QVariantMap> &arguments)
    {
        auto *editor = new HDMoiScreen(arguments);
        route = nav->push(editor);
        QCoreApplication::processEvents();
        return editor;
    }
    // A new contract once its business code has arrived.
    HDMoiScreen *openNew(const QVariantMap &arguments = newArguments())
    {
        // Both conditions are needed: before the request leaves, the editor may not be fetching
        // yet and would look finished. The log must hold no earlier code request, so a second
        // editor in one test needs clearRequests() first.
        HDMoiScreen *editor = openEditor(arguments);
        EXPECT_TRUE(waitUntil([&] {
            return backend.requestsTo("/hdsomoi").size() == 1 && !editor->isFetchingCode();
        }));
        return editor;
    }

    // setText() replaces the whole content and bypasses the key and paste filters, so a test can
    // put in text that a user could not type. A failed assertion here leaves this helper, not the
    // calling test.
    static void type(HDMoiScreen *e, const char *column, const QString &text)
    {
        QLineEdit *edit = e->lineField(QString::fromLatin1(column));
        ASSERT_NE(edit, nullptr) << column;
        edit->setText(text);
    }
    static void choose(HDMoiScreen *e, const char *column, const QString &text)
    {
        QComboBox *box = e->selectionBox(QString::fromLatin1(column));
        ASSERT_NE(box, nullptr) << column;
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
        // setCurrentIndex() does not emit activated(), which Qt reserves for a choice made by the
        // user, so it is emitted by hand.
        Q_EMIT box->activated(index);
    }
    static QString label(QWidget *in, const QString &name)
    {
        auto *l = in->findChild<QLabel *>(name);
        return l ? l->text() : QStringLiteral("<none>");
    }
    static QString message(HDMoiScreen *e, const char *column)
    {
        for (QLabel *l : e->findChildren<QLabel *>(QStringLiteral("hdFieldMessage")))
            if (l->property("column").toString() == QLatin1String(column))
                return l->isVisible() ? l->text() : QString();
        return QStringLiteral("<none>");
    }
    // Presses the button and returns without waiting for the answer. Failed checks can be read at
    // once, whereas a sent save must be waited for.
    void save(HDMoiScreen *e)
    {
        auto *button = e->findChild<QToolButton *>(QStringLiteral("hdSave"));
        ASSERT_NE(button, nullptr);
        click(button);
    }
    // A negative index takes the latest post, which is the one wanted when a test saves more than
    // once.
    QString savedBody(int index = -1)
    {
        const QList<RecordedRequest> posts = backend.requestsTo(QStringLiteral("/hdupdate"));
        if (posts.isEmpty())
            return QStringLiteral("<none>");
        return QString::fromUtf8(posts.at(index < 0 ? posts.size() - 1 : index).body);
    }
    bool snackIsRed() const { return nav->lastSnackBarColor() == QColor(0xD3, 0x2F, 0x2F); }
    // The dialog may be a child of the main window or a window of its own, so both places are
    // searched. A null result is what the tests read as "no success yet".
    QWidget *successDialog()
    {
        if (auto *d = window().findChild<QWidget *>(QStringLiteral("hdSaveSuccess")))
            return d;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("hdSaveSuccess") && w->isVisible())
                return w;
        return nullptr;
    }

    // The route of the editor opened last; its id tells that editor's closing from that of other
    // routes.
    RouteHandle route;
};

TEST_F(HDMoiTest, ANewContractIsSentInItsFixedKeyOrderWithNullsAndNoUid)
{
    HDMoiScreen *editor = openNew();
    EXPECT_EQ(vx::ui::pageHeaderOf(editor->lineField("tenHopDong"))->title(), "Tạo hợp đồng mới");
    const RecordedRequest code = backend.requestsTo("/hdsomoi").first();
    EXPECT_EQ(code.method, "GET");
    EXPECT_EQ(code.requestLine, "GET /hdsomoi HTTP/1.1");
    EXPECT_EQ(code.header("Content-Type"), "application/json");
    EXPECT_FALSE(code.hasHeader("Authorization"));
    // The answer carries a JSON number, and the field holds it as text; it goes out again as the
    // string "123".
    EXPECT_EQ(editor->lineField("maKinhDoanh")->text(), "123");

    QComboBox *month = editor->selectionBox("thang");
    // The short periods are widened to first days and labelled as current and next. The label is
    // for display; the value sent is the date alone.
    ASSERT_EQ(month->count(), 2);
    EXPECT_EQ(month->itemText(0), "2026-06-01 (Hiện tại)");
    EXPECT_EQ(month->itemText(1), "2026-07-01 (Tiếp theo)");
    EXPECT_EQ(month->currentIndex(), 0);
    EXPECT_EQ(editor->selection("trangThai"), "Tăng mới");
    EXPECT_EQ(editor->selectionBox("trangThai")->currentText(), "Tăng mới");

    // The outer spaces test trimming: the name is sent as "Tòa nhà A", and the contract number of
    // spaces further down is sent as null.
    type(editor, "tenHopDong", QStringLiteral("  Tòa nhà A  "));
    choose(editor, "vungMien", QStringLiteral("Bắc"));
    type(editor, "fileHopDong", QStringLiteral("0123456789-001"));
    type(editor, "congNhanHopDong", QStringLiteral("5"));
    type(editor, "soHopDong", QStringLiteral("   "));
    savePicture(editor, QStringLiteral("contracts_editor_new"));
    save(editor);
    // The dialog appears after the answer has come back, so from here on the request log holds the
    // post.
    ASSERT_TRUE(waitUntil([&] { return successDialog() != nullptr; }));

    const RecordedRequest post = backend.requestsTo("/hdupdate").first();
    EXPECT_EQ(post.header("Content-Type"), "application/json");
    EXPECT_FALSE(post.hasHeader("Authorization"));
    // The body is compared as text, not as parsed JSON, so key order and number form count too:
    // workers typed as "5" go out as 5.0, money as whole numbers. Entries left empty are sent as
    // null, while computed figures are sent as 0. The workers available are 5 + 0 - 0 = 5.0.
    EXPECT_EQ(savedBody(),
        QString::fromUtf8(
            R"({"tenHopDong":"Tòa nhà A","maKinhDoanh":"123","soHopDong":null,"diaChi":null,)"
            R"("vungMien":"Bắc","trangThai":"Tăng mới","loaiHinh":null,"ghiChuHopDong":null,)"
            R"("fileHopDong":"0123456789-001","congNhanHopDong":5.0,"giamSatCoDinh":null,)"
            R"("congNhanHDTang":null,"congNhanHDGiam":null,"congNhanDuocCo":5.0,)"
            R"("doanhThuCu":null,"doanhThuXuatHoaDon":null,"comCu":null,"comCu10phantram":null,)"
            R"("comKHThucNhan":null,"comGiam":null,"comTangKhongThue":null,"comTangTinhThue":null,)"
            R"("doanhThuTangCNGia":null,"comTenKhachHang":null,"doanhThuGiamCNGia":0,)"
            R"("doanhThuDangThucHien":0,"doanhThuChenhLech":0,"comMoi":0,"phanTramThueMoi":0,)"
            R"("comThucNhan":0,"thoiHanHopDong":null,"thoiHanBatDau":null,"thoiHanKetthuc":null,)"
            R"("chiPhiGiamSat":null,"giaNetCN":null,"netVung":null,"chiPhiVatLieu":0,)"
            R"("chiPhiCVDinhKy":0,"chiPhiLeTetTCa":0,"chiPhiPhuCap":0,"chiPhiNgoaiGiao":0,)"
            R"("chiPhiMayMoc":0,"chiPhiLuong":0,"giaTriConLai":0,"netCN":0,"chenhLechGia":0,)"
            R"("chenhLechTong":0,"daoHanHopDong":null,"congViecCanGiaiQuyet":null,)"
            R"("congNhanCa1":null,"congNhanCa2":null,"congNhanCa3":null,"congNhanCaHC":null,)"
            R"("congNhanCaKhac":null,"congNhanGhiChuBoTriNhanSu":null,"thang":"2026-06-01",)"
            R"("nguoiTao":"quanly2"})"));

    // The success dialog is not closed by a click outside; its OK closes the
    // editor with true.
    auto *dialog = qobject_cast<vx::ui::BarrierDialog *>(successDialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->isDismissible());
    // The title is the word alone, drawn as plain text after a green check.
    EXPECT_EQ(label(dialog, QStringLiteral("questionTitle")), "Thành công");
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("questionTitle"))->textFormat(), Qt::PlainText);
    auto *check = dialog->findChild<QLabel *>(QStringLiteral("questionIcon"));
    ASSERT_NE(check, nullptr);
    // The icon is searched for one fully opaque pixel of the exact green, because smoothed edges
    // may hold blended colours.
    const QImage mark = check->pixmap().toImage();
    ASSERT_FALSE(mark.isNull());
    bool green = false;
    for (int y = 0; y < mark.height() && !green; ++y)
        for (int x = 0; x < mark.width() && !green; ++x)
            green = mark.pixelColor(x, y).alpha() == 255
                && mark.pixelColor(x, y).rgb() == QColor(0x38, 0x8E, 0x3C).rgb();
    EXPECT_TRUE(green);
    EXPECT_TRUE(check->isVisible());
    EXPECT_LT(check->geometry().right(),
        dialog->findChild<QLabel *>(QStringLiteral("questionTitle"))->geometry().left());
    EXPECT_EQ(label(dialog, QStringLiteral("questionText")),
        "Hợp đồng đã được tạo thành công!\n\nVui lòng quay lại menu chính để làm mới dữ liệu.");
    savePicture(dialog, QStringLiteral("contracts_editor_saved"));
    // Saving is over while the dialog is still open, so the busy state covers the request and not
    // the user's reading time.
    EXPECT_FALSE(editor->isSaving());
    bool closedWith = false;
    bool closed = false;
    // Connected before the click, so a closing that happens at once is not missed. The id is
    // compared because the signal reports the closing of other routes too.
    QObject::connect(nav, &Navigator::routeClosed, [&](quint64 id, const QVariant &result) {
        if (id == route.id) {
            closed = true;
            closedWith = result.toBool();
        }
    });
    click(dialog->findChild<QPushButton *>(QStringLiteral("hdSaveOk")));
    ASSERT_TRUE(waitUntil([&] { return closed; }));
    EXPECT_TRUE(closedWith);
    EXPECT_EQ(count(QStringLiteral("LinkHopDong")), 0); // nothing is written locally
}

TEST_F(HDMoiTest, AnEditedContractIsLoadedAsStoredAndSentWithItsUidLast)
{
    // Clears the log so that the later count of zero code requests speaks for this editor: an edit
    // keeps its stored code.
    backend.clearRequests();
    HDMoiScreen *editor = openEditor(editArguments(storedContract()));
    EXPECT_EQ(vx::ui::pageHeaderOf(editor->lineField("tenHopDong"))->title(), "Chỉnh sửa hợp đồng");
    // An edited contract can't be moved to another month, so a line of text stands where a new
    // contract has its selection.
    EXPECT_EQ(editor->selectionBox("thang"), nullptr);
    EXPECT_EQ(label(editor, QStringLiteral("hdMonthLine")), "Tháng: 2026-06-01");
    // Worker counts are real numbers and keep one decimal, while money is shown whole and without
    // grouping in its field.
    EXPECT_EQ(editor->lineField("congNhanHopDong")->text(), "5.0");
    EXPECT_EQ(editor->lineField("congNhanHDGiam")->text(), "1.0");
    EXPECT_EQ(editor->lineField("doanhThuCu")->text(), "10000000");
    // The time is cut from a date that can be read; the end date below can't be read that way and
    // stays as stored instead of being lost.
    EXPECT_EQ(editor->lineField("thoiHanBatDau")->text(), "2026-01-15");
    EXPECT_EQ(editor->lineField("thoiHanKetthuc")->text(), "15/01/2027");
    EXPECT_EQ(editor->selection("trangThai"), "Duy trì");
    QComboBox *region = editor->selectionBox("vungMien");
    // Three listed regions and the stored one, which is not among them, so opening a contract does
    // not change its region.
    ASSERT_EQ(region->count(), 4);
    EXPECT_EQ(region->currentText(), "Tây Nguyên");
    EXPECT_EQ(label(editor, QStringLiteral("cost_Luong")), "300.000 VND");
    // 5 contract workers, none added and 1 removed give 4.0.
    EXPECT_EQ(label(editor, QStringLiteral("hdWorkersLine")), "Công nhân được có: 4.0");
    // The remaining value is 10.000.025 - 1.000.025 - 300.000 = 8.700.000, and divided by 4
    // workers it gives 2.175.000. Less the agreed 2.000.000 per worker that leaves 175.000, times
    // 4 workers 700.000. The stored 999 and 77 appear nowhere.
    EXPECT_EQ(label(editor, QStringLiteral("fig_netCN")), "2.175.000 VND");
    EXPECT_EQ(label(editor, QStringLiteral("fig_chenhLechTong")), "700.000 VND");
    EXPECT_NE(editor->findChild<QToolButton *>(QStringLiteral("edit_Luong")), nullptr);
    savePicture(editor, QStringLiteral("contracts_editor_edit"));
    savePicture(editor->findChild<QWidget *>(QStringLiteral("hdFormContent")),
        QStringLiteral("contracts_editor_edit_whole"));
    QCoreApplication::processEvents();
    EXPECT_EQ(backend.requestsTo("/hdsomoi").size(), 0);

    save(editor);
    ASSERT_TRUE(waitUntil([&] { return successDialog() != nullptr; }));
    // The creator sent is the user who edits, "quanly2", not the stored "khac". The revenue in
    // force is 10.000.000 + 25 and the new commission 1.000.000 + 25; the commission received is
    // 1.000.025 - 3. The uid closes the body, after the keys a new contract has too.
    EXPECT_EQ(savedBody(),
        QString::fromUtf8(
            R"({"tenHopDong":"Sông Hồng","maKinhDoanh":"KD7","soHopDong":null,"diaChi":null,)"
            R"("vungMien":"Tây Nguyên","trangThai":"Duy trì","loaiHinh":null,"ghiChuHopDong":null,)"
            R"("fileHopDong":"0101234567","congNhanHopDong":5.0,"giamSatCoDinh":null,)"
            R"("congNhanHDTang":null,"congNhanHDGiam":1.0,"congNhanDuocCo":4.0,)"
            R"("doanhThuCu":10000000,"doanhThuXuatHoaDon":null,"comCu":1000000,)"
            R"("comCu10phantram":null,"comKHThucNhan":null,"comGiam":null,"comTangKhongThue":null,)"
            R"("comTangTinhThue":25,"doanhThuTangCNGia":null,"comTenKhachHang":null,)"
            R"("doanhThuGiamCNGia":0,"doanhThuDangThucHien":10000025,"doanhThuChenhLech":10000025,)"
            R"("comMoi":1000025,"phanTramThueMoi":3,"comThucNhan":1000022,"thoiHanHopDong":12,)"
            R"("thoiHanBatDau":"2026-01-15","thoiHanKetthuc":"15/01/2027","chiPhiGiamSat":null,)"
            R"("giaNetCN":2000000,"netVung":null,"chiPhiVatLieu":0,"chiPhiCVDinhKy":0,)"
            R"("chiPhiLeTetTCa":0,"chiPhiPhuCap":0,"chiPhiNgoaiGiao":0,"chiPhiMayMoc":0,)"
            R"("chiPhiLuong":300000,"giaTriConLai":8700000,"netCN":2175000,"chenhLechGia":175000,)"
            R"("chenhLechTong":700000,"daoHanHopDong":null,"congViecCanGiaiQuyet":null,)"
            R"("congNhanCa1":"2 người","congNhanCa2":null,"congNhanCa3":null,"congNhanCaHC":null,)"
            R"("congNhanCaKhac":null,"congNhanGhiChuBoTriNhanSu":null,"thang":"2026-06-01",)"
            R"("nguoiTao":"quanly2","uid":"hd-7"})"));
    EXPECT_EQ(label(successDialog(), QStringLiteral("questionText")),
        "Hợp đồng đã được cập nhật thành công!\n\nVui lòng quay lại menu chính để làm mới dữ "
        "liệu.");

    // A contract without a uid is sent without one.
    LinkHopDongModel bare = storedContract();
    bare.uid.reset();
    QVariantMap a = editArguments(bare);
    // This editor is never pushed onto the navigator: the data can be prepared from a page that is
    // not shown, and the object ends with the test's scope.
    HDMoiScreen other(a);
    EXPECT_FALSE(other._prepareContractData().contains("uid"));
    // The key count stays fixed, since empty entries are sent as null and not left out; a uid
    // would add one more.
    EXPECT_EQ(other._prepareContractData().size(), 57u);
}

TEST_F(HDMoiTest, TheBusinessCodeTakesOnlyAUsableAnswer)
{
    // "typed" in the last column means the answer was unusable and the field kept what the user
    // had entered. The 500 row carries a valid number to show that the status is judged before the
    // body.
    const struct {
        const char *name;
        Reply reply;
        const char *shown;
    } cases[] = {
        { "a number", Reply::json(R"({"soMoi":123})"), "123" },
        { "a text", Reply::json(R"({"soMoi":"KD-0042"})"), "KD-0042" },
        { "an empty object", Reply::json("{}"), "typed" },
        { "a list", Reply::json("[1]"), "typed" },
        { "a server error", Reply::json(R"({"soMoi":9})", 500), "typed" },
        { "no JSON", Reply::text("soMoi"), "typed" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearRequests();
        // The gate fixes the order: the text is in the field before the answer arrives, so the row
        // shows whether the answer replaces it. Without the gate the answer could come first and
        // be overwritten by the typing.
        auto held = std::make_shared<ReplyGate>();
        backend.on("GET", "/hdsomoi", c.reply.heldBy(held));
        // openEditor() and not openNew(), which would wait here for an answer that is still held.
        HDMoiScreen *editor = openEditor(newArguments());
        editor->lineField("maKinhDoanh")->setText(QStringLiteral("typed"));
        held->open();
        ASSERT_TRUE(waitUntil([&] {
            return backend.requestsTo("/hdsomoi").size() == 1 && !editor->isFetchingCode();
        }));
        EXPECT_EQ(editor->lineField("maKinhDoanh")->text(), QString::fromUtf8(c.shown));
        // A code that can't be fetched is not reported to the user, who can type one or press the
        // button again.
        EXPECT_EQ(noticeText(), "");
        EXPECT_TRUE(editor->findChild<QToolButton *>(QStringLiteral("hdFetchCode"))->isEnabled());
        // Closes this row's editor before the next one opens, so two of them never wait for a code
        // together.
        nav->pop();
        QCoreApplication::processEvents();
    }

    // The refresh button asks again; while it waits it turns into a spinner.
    auto gate = std::make_shared<ReplyGate>();
    backend.on("GET", "/hdsomoi", Reply::json(R"({"soMoi":"KD-2"})").heldBy(gate));
    backend.clearRequests();
    HDMoiScreen *editor = openEditor(newArguments());
    // Waits until the backend has the request, so the spinner is checked while the answer is
    // surely outstanding.
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("/hdsomoi").size() == 1; }));
    EXPECT_TRUE(editor->isFetchingCode());
    EXPECT_TRUE(editor->findChild<QWidget *>(QStringLiteral("hdFetchingCode"))->isVisible());
    EXPECT_FALSE(editor->findChild<QToolButton *>(QStringLiteral("hdFetchCode"))->isVisible());
    gate->open();
    ASSERT_TRUE(waitUntil([&] { return !editor->isFetchingCode(); }));
    EXPECT_EQ(editor->lineField("maKinhDoanh")->text(), "KD-2");

    // An answer after the editor has closed touches nothing.
    auto late = std::make_shared<ReplyGate>();
    backend.on("GET", "/hdsomoi", Reply::json(R"({"soMoi":"KD-3"})").heldBy(late));
    click(editor->findChild<QToolButton *>(QStringLiteral("hdFetchCode")));
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("/hdsomoi").size() == 2; }));
    // The guarded pointer turns null when the editor is destroyed, which proves below that the
    // answer really comes too late.
    QPointer<HDMoiScreen> guard(editor);
    nav->pop();
    // Deferred deletions are not carried out by a plain processEvents() at this level, so they are
    // sent explicitly. Otherwise the editor would still be alive when the answer arrives.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(guard.isNull());
    late->open();
    // Waiting for the answer keeps its handling inside this test, where a use of the destroyed
    // editor would show.
    ASSERT_TRUE(waitUntil([&] { return backend.allAnswered(); }));
    QCoreApplication::processEvents();
}

TEST_F(HDMoiTest, AFailedSaveShowsTheLayeredMessageAndKeepsTheEditorOpen)
{
    const struct {
        const char *name;
        Reply reply;
        const char *expected; // the whole message, or its start when it ends in "…"
    } cases[] = {
        { "refused", Reply::text("boom", 500),
            "Lỗi: Exception: Không thể kết nối đến server: Exception: Server returned 500: boom" },
        { "an empty list", Reply::json("[]"), "Lỗi: Exception: Không thể kết nối đến server: …" },
        { "not JSON", Reply::text("OK"), "Lỗi: Exception: Không thể kết nối đến server: …" },
        { "success false", Reply::json(R"({"success":false,"message":"Trùng mã kinh doanh"})"),
            "Lỗi: Trùng mã kinh doanh" },
    };
    // One editor serves all the rows: it has to stay open and usable after each failure, with its
    // entries kept.
    HDMoiScreen *editor = openEditor(editArguments(storedContract()));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        backend.on("POST", "/hdupdate", c.reply);
        // Made before the press so that it records this row's message, and anew for each row so
        // that an earlier message can't satisfy the wait.
        SnackRecorder snacks(nav);
        save(editor);
        ASSERT_TRUE(waitUntil([&] { return !snacks.texts.isEmpty(); }));
        QString expected = QString::fromUtf8(c.expected);
        // 0x2026 is the "…" character. It marks rows whose ending is the wording of a lower layer,
        // so the start alone is compared.
        if (expected.endsWith(QChar(0x2026))) {
            expected.chop(1);
            EXPECT_TRUE(snacks.texts.last().startsWith(expected))
                << snacks.texts.last().toStdString();
        } else {
            EXPECT_EQ(snacks.texts.last(), expected);
        }
        // A refusal must leave the editor ready for another try: the busy state is off, no success
        // dialog exists, and the same page is on top with its text.
        EXPECT_TRUE(snackIsRed());
        EXPECT_FALSE(editor->isSaving());
        EXPECT_EQ(successDialog(), nullptr);
        EXPECT_EQ(top(), editor);
        EXPECT_EQ(editor->lineField("tenHopDong")->text(), "Sông Hồng");
    }

    // An unreachable backend reads as no connection too.
    useSettings(QJsonObject { { "backend_url", QStringLiteral("http://127.0.0.1:1") } });
    SnackRecorder snacks(nav);
    save(editor);
    ASSERT_TRUE(waitUntil([&] { return !snacks.texts.isEmpty(); }));
    EXPECT_TRUE(snacks.texts.last().startsWith(
        QStringLiteral("Lỗi: Exception: Không thể kết nối đến server: ")));

    // 200 with any JSON object, the empty one too, is a success. While the
    // save runs the button is a spinner and a second press sends nothing.
    useSettings(QJsonObject { { "backend_url", backend.baseUrl() } });
    auto gate = std::make_shared<ReplyGate>();
    backend.on("POST", "/hdupdate", Reply::json("{}").heldBy(gate));
    // The rows above have already posted, so the count is taken relative to this number.
    const int before = int(backend.requestsTo("/hdupdate").size());
    save(editor);
    // The request has arrived but its answer is held, so the busy state can be looked at without a
    // race.
    ASSERT_TRUE(
        waitUntil([&] { return int(backend.requestsTo("/hdupdate").size()) == before + 1; }));
    EXPECT_TRUE(editor->isSaving());
    EXPECT_TRUE(editor->findChild<QWidget *>(QStringLiteral("hdSaving"))->isVisible());
    EXPECT_FALSE(editor->findChild<QToolButton *>(QStringLiteral("hdSave"))->isVisible());
    // Called directly because the button is hidden by now. It has to return without posting while
    // the first save runs, and the count after the gate opens confirms this.
    run(editor->_saveContract());
    gate->open();
    ASSERT_TRUE(waitUntil([&] { return successDialog() != nullptr; }));
    EXPECT_EQ(int(backend.requestsTo("/hdupdate").size()), before + 1);
    EXPECT_TRUE(editor->findChild<QToolButton *>(QStringLiteral("hdSave"))->isVisible());
}

TEST_F(HDMoiTest, ChecksRunOnSaveOnlyAndStopTheRequest)
{
    // Empty periods give selection entries without a date. None is preselected, so the month
    // becomes a missing value like the others.
    HDMoiScreen *editor = openNew(newArguments("", ""));
    QComboBox *month = editor->selectionBox("thang");
    EXPECT_EQ(month->itemText(0), " (Hiện tại)");
    EXPECT_EQ(month->currentIndex(), -1);

    // The tax code keeps only digits and "-", typed or pasted.
    QLineEdit *tax = editor->lineField("fileHopDong");
    // Single key presses go through the filter one at a time: of "01 2a" the space and the letter
    // are dropped. A paste arrives as one text and is filtered as a whole, leaving "0123-" of "01
    // 23-ab".
    tax->setFocus();
    QTest::keyClicks(tax, QStringLiteral("01 2a"));
    EXPECT_EQ(tax->text(), "012");
    tax->clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("01 23-ab"));
    tax->paste();
    EXPECT_EQ(tax->text(), "0123-");
    tax->clear();
    EXPECT_EQ(message(editor, "tenHopDong"), ""); // nothing is checked while typing

    // The recorder must exist before the press, since the message of a failed check is read at
    // once, without waiting.
    SnackRecorder snacks(nav);
    save(editor);
    EXPECT_EQ(snacks.texts.value(0), "Vui lòng kiểm tra lại thông tin nhập");
    EXPECT_TRUE(snackIsRed());
    EXPECT_EQ(message(editor, "thang"), "Vui lòng chọn tháng");
    EXPECT_EQ(message(editor, "tenHopDong"), "Vui lòng nhập tên hợp đồng");
    EXPECT_EQ(message(editor, "vungMien"), "Vui lòng chọn miền");
    // The status shows no message because a new contract starts with "Tăng mới" chosen; the worker
    // count and the term may stay empty.
    EXPECT_EQ(message(editor, "trangThai"), "");
    EXPECT_EQ(message(editor, "fileHopDong"), "Vui lòng nhập mã số thuế");
    EXPECT_EQ(message(editor, "congNhanHopDong"), "");
    EXPECT_EQ(message(editor, "thoiHanHopDong"), "");
    savePicture(editor, QStringLiteral("contracts_editor_checks"));

    // Each row replaces one column's text and checks that column alone, so errors left in other
    // fields do not matter. For the worker count, text that is no number gets the same message as
    // zero, but a number beyond the range is told apart as too large. The term accepts whole
    // months from 1 to 60.
    const struct {
        const char *column;
        const char *text;
        const char *message;
    } cases[] = {
        { "congNhanHopDong", "1", "" },
        { "congNhanHopDong", "2.5", "" },
        { "congNhanHopDong", "0", "Phải lớn hơn 0" },
        { "congNhanHopDong", "-1", "Phải lớn hơn 0" },
        { "congNhanHopDong", "abc", "Phải lớn hơn 0" },
        { "congNhanHopDong", "nan", "Phải lớn hơn 0" },
        { "congNhanHopDong", "99999999999999999999", "Giá trị quá lớn" },
        { "giamSatCoDinh", "1,5", "Vui lòng nhập số hợp lệ" },
        { "giamSatCoDinh", "1.5", "" },
        { "doanhThuCu", "abc", "Vui lòng nhập số hợp lệ" },
        { "doanhThuCu", "1.500.000", "Vui lòng nhập số hợp lệ" },
        { "doanhThuCu", "1500000.5", "Vui lòng nhập số hợp lệ" },
        { "doanhThuCu", "99999999999999999999", "Giá trị quá lớn" },
        { "doanhThuCu", "9007199254740991", "" },
        { "doanhThuCu", "-2000", "" },
        { "doanhThuCu", "", "" },
        { "giaNetCN", "9007199254740992", "Giá trị quá lớn" },
        { "thoiHanHopDong", "1", "" },
        { "thoiHanHopDong", "60", "" },
        { "thoiHanHopDong", "0", "Từ 1 đến 60 tháng" },
        { "thoiHanHopDong", "61", "Từ 1 đến 60 tháng" },
        { "thoiHanHopDong", "12.5", "Từ 1 đến 60 tháng" },
        { "tenHopDong", "   ", "Vui lòng nhập tên hợp đồng" },
        { "fileHopDong", "0123-", "" },
    };
    for (const auto &c : cases) {
        // The text is set past the typing filters, so the check on save is tried with content they
        // would have refused.
        type(editor, c.column, QString::fromUtf8(c.text));
        editor->validateForm();
        EXPECT_EQ(message(editor, c.column), QString::fromUtf8(c.message))
            << c.column << " " << c.text;
    }
    EXPECT_EQ(backend.requestsTo("/hdupdate").size(), 0);

    // A stored tax code with a space fails until it is edited.
    LinkHopDongModel spaced = storedContract();
    // Loading does not filter the stored text, so the space is still there when the check runs.
    spaced.fileHopDong = QStringLiteral("0101 234");
    HDMoiScreen *edited = openEditor(editArguments(spaced));
    EXPECT_FALSE(edited->validateForm());
    EXPECT_EQ(message(edited, "fileHopDong"), "Chỉ được nhập số và dấu gạch ngang");
    // Goes through the real save once more: a failed check must also keep the request from being
    // sent.
    save(edited);
    EXPECT_EQ(backend.requestsTo("/hdupdate").size(), 0);
}

// A refused save brings the first field at fault into sight, however far the
// form is scrolled, and gives it the focus: here the tax code, the only fault.
TEST_F(HDMoiTest, ARefusedSaveScrollsToTheFirstFieldAtFaultAndFocusesIt)
{
    HDMoiScreen *editor = openNew(newArguments());
    QComboBox *month = editor->selectionBox("thang");
    // Month, name and region are filled in so that the tax code is the one field left at fault;
    // the empty worker count passes.
    choose(editor, "thang", month->itemText(0));
    type(editor, "tenHopDong", QStringLiteral("Vệ sinh toà nhà A"));
    choose(editor, "vungMien", QStringLiteral("Bắc"));
    auto *form = editor->findChild<QScrollArea *>(QStringLiteral("hdForm"));
    ASSERT_NE(form, nullptr);
    QCoreApplication::processEvents();
    QScrollBar *bar = form->verticalScrollBar();
    // If the form fitted its window, the field would be in sight anyway and the test would prove
    // nothing.
    ASSERT_GT(bar->maximum(), 0) << "the form fits its window: nothing to scroll";
    // Starting at the bottom and then at the top makes the form handle both positions, whichever
    // side the field lies on.
    for (const int start : { bar->maximum(), 0 }) {
        bar->setValue(start);
        // Puts the focus elsewhere first, so that finding it on the tax code is the work of the
        // refused save.
        editor->lineField("congNhanHopDong")->setFocus();
        save(editor);
        QCoreApplication::processEvents();
        EXPECT_EQ(message(editor, "thang"), "");
        EXPECT_EQ(message(editor, "fileHopDong"), "Vui lòng nhập mã số thuế");
        QLineEdit *tax = editor->lineField("fileHopDong");
        // The field's place is mapped into the viewport's coordinates; it has to lie wholly
        // inside, so a half-hidden field fails.
        const QRect seen(tax->mapTo(form->viewport(), QPoint()), tax->size());
        EXPECT_TRUE(form->viewport()->rect().contains(seen)) << start;
        EXPECT_TRUE(tax->hasFocus()) << start;
    }
    EXPECT_EQ(backend.requestsTo("/hdupdate").size(), 0);
}

// The refused save's message lies over no field or button of the editor
// ("Doanh thu xuất hoá đơn" among them), at the window's sizes a user has;
// the contract term takes no letter as it is typed.
TEST_F(HDMoiTest, ARefusedSavesMessageCoversNoFieldAndTheTermTakesNoLetter)
{
    HDMoiScreen *editor = openNew(newArguments());
    // A narrower window wraps and stacks the form differently, so the place left for the message
    // is checked at each size.
    for (const QSize size : { QSize(1280, 800), QSize(900, 700), QSize(700, 560) }) {
        SCOPED_TRACE(size.width());
        window().resize(size);
        QCoreApplication::processEvents();
        SnackRecorder snacks(nav);
        save(editor);
        // The message may have to wait its turn, so its label is awaited before its position is
        // measured.
        ASSERT_TRUE(waitUntil([&] { return nav->messageBar()->label() != nullptr; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(nav->shownSnackBarText(), "Vui lòng kiểm tra lại thông tin nhập");
        // The helper returns the controls that the message overlaps; comparing with an empty list
        // makes a failure print their names.
        EXPECT_EQ(controlsUnderMessage(nav->messageBar()), QStringList());
        if (size.width() == 1280)
            savePicture(&window(), QStringLiteral("contracts_editor_refused_message"));
    }

    QLineEdit *term = editor->lineField("thoiHanHopDong");
    term->setFocus();
    // The keys go to the native window as a user's would, and so pass through focus and filter.
    // The "a" is dropped and a message says why; the next accepted digit takes the message away.
    typeKeys(QStringLiteral("1a"), editor->window()->windowHandle());
    EXPECT_EQ(term->text(), QStringLiteral("1"));
    EXPECT_EQ(message(editor, "thoiHanHopDong"), QStringLiteral("Vui lòng nhập số hợp lệ"));
    typeKeys(QStringLiteral("2"), editor->window()->windowHandle());
    EXPECT_EQ(term->text(), QStringLiteral("12"));
    EXPECT_EQ(message(editor, "thoiHanHopDong"), QString());
}

// "Doanh thu cũ" typed through the window: letters and a pasted amount too
// large for a double are refused under the field as they come; a text the
// field cannot read stops the save there, with nothing sent, and its number
// goes out once it is one.
TEST_F(HDMoiTest, ARevenueTheFieldCannotHoldIsRefusedUnderItAndNeverSentAsNull)
{
    HDMoiScreen *editor = openNew(newArguments());
    type(editor, "tenHopDong", QStringLiteral("Vệ sinh toà nhà A"));
    choose(editor, "vungMien", QStringLiteral("Bắc"));
    // With name, region and tax code filled in, the revenue is the one thing that can stop this
    // save.
    type(editor, "fileHopDong", QStringLiteral("0123456789"));
    QLineEdit *old = editor->lineField("doanhThuCu");
    QWindow *window = editor->window()->windowHandle();
    old->setFocus();
    // Refused letters leave the digits already typed, and the message appears without a save.
    typeKeys(QStringLiteral("15abc"), window);
    EXPECT_EQ(old->text(), QStringLiteral("15"));
    EXPECT_EQ(message(editor, "doanhThuCu"), QStringLiteral("Vui lòng nhập số hợp lệ"));
    // Twenty digits are beyond the range a number field holds. The paste is refused whole: the
    // field keeps "15" instead of taking a part of the amount.
    QGuiApplication::clipboard()->setText(QStringLiteral("99999999999999999999"));
    QTest::keyClick(window, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(old->text(), QStringLiteral("15"));
    EXPECT_EQ(message(editor, "doanhThuCu"), QStringLiteral("Giá trị quá lớn"));
    // Five zeros after "15" make 1500000, a valid amount, so the message goes.
    typeKeys(QStringLiteral("00000"), window);
    EXPECT_EQ(old->text(), QStringLiteral("1500000"));
    EXPECT_EQ(message(editor, "doanhThuCu"), QString());

    // Set from code to get past the typing filter, so that the check on save is the one that has
    // to catch it.
    old->setText(QStringLiteral("abc"));
    auto *form = editor->findChild<QScrollArea *>(QStringLiteral("hdForm"));
    // Scrolls away and moves the focus, so that the save itself has to bring the field back into
    // sight and focus it.
    form->verticalScrollBar()->setValue(form->verticalScrollBar()->maximum());
    editor->lineField("tenHopDong")->setFocus();
    save(editor);
    QCoreApplication::processEvents();
    EXPECT_EQ(message(editor, "doanhThuCu"), QStringLiteral("Vui lòng nhập số hợp lệ"));
    EXPECT_TRUE(old->hasFocus());
    EXPECT_TRUE(form->viewport()->rect().contains(
        QRect(old->mapTo(form->viewport(), QPoint()), old->size())));
    savePicture(editor, QStringLiteral("contracts_editor_refused_revenue"));
    EXPECT_EQ(backend.requestsTo("/hdupdate").size(), 0);

    old->setText(QStringLiteral("1500000"));
    save(editor);
    // The count is one, so the refused attempt before sent nothing, not even a body with null in
    // place of the amount.
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("/hdupdate").size() == 1; }));
    // The comma in the searched text ends the number there, so a longer one such as 15000000 would
    // not match.
    EXPECT_TRUE(savedBody().contains(QStringLiteral("\"doanhThuCu\":1500000,"))) << savedBody().toStdString();
}

TEST_F(HDMoiTest, OnlyTheThirteenFieldsRecomputeTheFigures)
{
    HDMoiScreen *editor = openNew();
    int changes = 0;
    // Connected once the page is open and its code has arrived, so the changes of the opening are
    // not counted.
    QObject::connect(&editor->figures(), &HDMoiFigures::changed, [&] { ++changes; });
    for (const QString &column : hdMoiFieldColumns()) {
        SCOPED_TRACE(column.toStdString());
        // The difference is taken per column, so a field that recomputes twice or not at all is
        // named by the trace. No field holds "7" beforehand, so each setText() is a real change.
        const int before = changes;
        if (QLineEdit *e = editor->lineField(column))
            e->setText(QStringLiteral("7"));
        else
            editor->areaField(column)->setPlainText(QStringLiteral("7"));
        EXPECT_EQ(changes - before, hdMoiRecomputingColumns().contains(column) ? 1 : 0);
    }
    EXPECT_EQ(hdMoiRecomputingColumns().size(), 13);
    EXPECT_EQ(changes, 13); // choosing a month or a region recomputes nothing
    choose(editor, "thang", QStringLiteral("2026-07-01 (Tiếp theo)"));
    choose(editor, "netVung", QStringLiteral("Vùng II"));
    EXPECT_EQ(changes, 13);
    EXPECT_EQ(editor->selectedMonth(), "2026-07-01");
    // The data carries the date without the "(Tiếp theo)" label that the selection shows.
    EXPECT_EQ(editor->_prepareContractData()["thang"], "2026-07-01");
    EXPECT_EQ(editor->_prepareContractData()["netVung"], "Vùng II");

    // The shown figures follow: one decimal for the workers, money with a sign.
    for (const QString &column : hdMoiRecomputingColumns())
        editor->lineField(column)->clear();
    type(editor, "congNhanHopDong", QStringLiteral("10"));
    type(editor, "congNhanHDTang", QStringLiteral("3"));
    type(editor, "congNhanHDGiam", QStringLiteral("0.5"));
    type(editor, "giaNetCN", QStringLiteral("250000"));
    // 10 + 3 - 0.5 = 12.5 workers. With no revenue left the net figure is 0, so the difference per
    // worker is 0 - 250.000, and times 12.5 it is -3.125.000.
    EXPECT_EQ(label(editor, QStringLiteral("hdWorkersLine")), "Công nhân được có: 12.5");
    EXPECT_EQ(label(editor, QStringLiteral("fig_chenhLechGia")), "-250.000 VND");
    EXPECT_EQ(label(editor, QStringLiteral("fig_chenhLechTong")), "-3.125.000 VND");
    // A text that is no finite number counts as 0 in the figures: 10 + 0 - 0.5 = 9.5. The other
    // entries keep their effect.
    type(editor, "congNhanHDTang", QStringLiteral("nan"));
    EXPECT_EQ(label(editor, QStringLiteral("hdWorkersLine")), "Công nhân được có: 9.5");
}

TEST_F(HDMoiTest, AContractOutsideTheTwoPeriodsIsReadOnly)
{
    // Counts how often a calendar is asked for. The counter is shared with the override, which may
    // be called later than this line and from within the page.
    auto picks = std::make_shared<int>(0);
    vx::ui::DatePickerDialog::setOverride([picks](QDate, QDate, QDate) -> std::optional<QDate> {
        ++*picks;
        return QDate(2026, 2, 3);
    });
    // The contract's month is 2026-06-01 and the periods are in the short form, so the exact
    // comparison fails and the page is locked.
    HDMoiScreen *editor
        = openEditor(editArguments(storedContract(), "Manager", "2026-06", "2026-07"));
    EXPECT_FALSE(editor->_canEditThang());
    EXPECT_EQ(editor->findChild<QToolButton *>(QStringLiteral("hdSave")), nullptr);
    auto *lock = editor->findChild<QLabel *>(QStringLiteral("hdLock"));
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->toolTip(), "Không thể chỉnh sửa (ngoài kỳ hiện tại/tiếp theo)");
    EXPECT_EQ(label(editor, QStringLiteral("hdReadOnlyText")),
        "Hợp đồng này chỉ có thể chỉnh sửa trong kỳ hiện tại hoặc kỳ tiếp theo.");
    for (const QString &column : hdMoiFieldColumns()) {
        // A column has either a one-line field or a text area, so the second lookup fills in for
        // the first.
        QWidget *field = editor->lineField(column);
        if (!field)
            field = editor->areaField(column);
        EXPECT_FALSE(field->isEnabled()) << column.toStdString();
    }
    EXPECT_EQ(editor->lineField("tenHopDong")->text(), "Sông Hồng");
    EXPECT_FALSE(editor->selectionBox("vungMien")->isEnabled());
    // The buttons that open the cost dialogs are not built at all on a locked page, though the
    // cost totals are still shown.
    EXPECT_TRUE(editor->findChildren<QToolButton *>(QRegularExpression("^edit_")).isEmpty());
    EXPECT_EQ(label(editor, QStringLiteral("cost_Luong")), "300.000 VND");
    // Both are called directly, without any button: they must refuse by their own check and not
    // depend on a disabled or missing control. No calendar opens, the date stays, and nothing is
    // posted.
    run(editor->_selectStartDate());
    run(editor->_saveContract());
    EXPECT_EQ(*picks, 0);
    EXPECT_EQ(editor->lineField("thoiHanBatDau")->text(), "2026-01-15");
    EXPECT_EQ(backend.requestsTo("/hdupdate").size(), 0);
    savePicture(editor, QStringLiteral("contracts_editor_read_only"));

    // The same contract for an administrator, in any letter case.
    HDMoiScreen *admin = openEditor(editArguments(storedContract(), "aDmIn", "2026-06", "2026-07"));
    EXPECT_TRUE(admin->_canEditThang());
    EXPECT_NE(admin->findChild<QToolButton *>(QStringLiteral("hdSave")), nullptr);
    EXPECT_EQ(admin->findChild<QWidget *>(QStringLiteral("hdReadOnlyNotice")), nullptr);
    // Choosing a listed region drops the stored one from the list.
    choose(admin, "vungMien", QStringLiteral("Bắc"));
    // The list had four entries while the stored region was chosen. Once another is picked, it
    // shrinks to the three listed ones, so the old value can't be chosen again.
    EXPECT_EQ(admin->selectionBox("vungMien")->count(), 3);
    EXPECT_EQ(admin->selection("vungMien"), "Bắc");
    // The calendar opens at the held date and offers 2020-01-01..2030-01-01.
    QDate first, last, initial;
    // The override captures local variables by reference, so it may be called only within this
    // test; TearDown() clears it.
    vx::ui::DatePickerDialog::setOverride([&](QDate f, QDate l, QDate i) -> std::optional<QDate> {
        first = f;
        last = l;
        initial = i;
        return QDate(2026, 2, 3);
    });
    run(admin->_selectStartDate());
    EXPECT_EQ(first, QDate(2020, 1, 1));
    EXPECT_EQ(last, QDate(2030, 1, 1));
    EXPECT_EQ(initial, QDate(2026, 1, 15));
    EXPECT_EQ(admin->lineField("thoiHanBatDau")->text(), "2026-02-03");
    // No end date held (it did not parse): the picker opens at today; a cancel changes nothing.
    vx::ui::DatePickerDialog::setOverride([&](QDate, QDate, QDate i) -> std::optional<QDate> {
        initial = i;
        return std::nullopt;
    });
    run(admin->_selectEndDate());
    // This is the fixture's day, not the real one, so the expectation holds under a fixed clock
    // alone. The text "15/01/2027" survives the cancel, even though the calendar could not start
    // from it.
    EXPECT_EQ(initial, QDate(2024, 5, 15));
    EXPECT_EQ(admin->lineField("thoiHanKetthuc")->text(), "15/01/2027");
    // The picked date reaches the data to be sent as well, in the same form the field shows.
    EXPECT_EQ(
        QString::fromStdString(admin->_prepareContractData()["thoiHanBatDau"].get<std::string>()),
        "2026-02-03");
}

TEST_F(HDMoiTest, WithoutArgumentsTheEditorIsAnEmptyNewContractThatCannotBeSent)
{
    // No arguments at all is a different case from arguments with empty values: here the status
    // isn't preselected either.
    HDMoiScreen *editor = openEditor(std::nullopt);
    EXPECT_FALSE(editor->argumentsRead());
    EXPECT_FALSE(editor->isEdit());
    EXPECT_EQ(editor->selectedMonth(), "");
    EXPECT_EQ(editor->selection("trangThai"), "");
    // Gives a queued request the chance to run, so that the count of zero below means none was
    // made.
    QCoreApplication::processEvents();
    EXPECT_FALSE(editor->validateForm());
    EXPECT_EQ(message(editor, "thang"), "Vui lòng chọn tháng");
    EXPECT_EQ(backend.count(), 0);
}

TEST_F(HDMoiTest, ARefusedCostSaveKeepsItsRedMessageWhileTheEditorsGreenWaits)
{
    // Replaces the fixture's answer for the cost dialogs' write before the editor is opened.
    backend.on("POST", "/universal", Reply::json(R"({"error":"x"})", 500));
    HDMoiScreen *editor = openEditor(editArguments(storedContract()));
    click(editor->findChild<QToolButton *>(QStringLiteral("edit_VatLieu")));
    auto *dialog = qobject_cast<CostItemDialog *>(window().findChild<CostItemDialog *>());
    ASSERT_NE(dialog, nullptr);
    // The dialog loads its lines first; typing before that is done could be undone by the loading.
    ASSERT_TRUE(waitUntil([&] { return !dialog->isLoading(); }));
    dialog->field("danhMucVatTuTieuHao")->setText(QStringLiteral("Chổi"));
    dialog->field("donGiaCapKhachHang")->setText(QStringLiteral("20000"));
    dialog->field("soLuong")->setText(QStringLiteral("3"));
    click(dialog->findChild<QPushButton *>(QStringLiteral("saveButton")));
    // The editor has its total, and has asked for its green message.
    ASSERT_TRUE(waitUntil([&] { return editor->_getUpdatedCostValue("VatLieu") == 60000; }));
    // The last message asked for and the one on screen differ here: the green one waits behind the
    // red one, which would otherwise vanish before it could be read.
    EXPECT_EQ(nav->lastSnackBarText(), "Chi phí VatLieu đã được cập nhật: 60.000 VND");
    EXPECT_EQ(nav->shownSnackBarText(), "Lỗi khi lưu dữ liệu");
    // Watches for a while that the red message is not replaced early.
    QTest::qWait(1500);
    EXPECT_EQ(nav->shownSnackBarText(), "Lỗi khi lưu dữ liệu");
    // Then, its time over, the green one shows.
    ASSERT_TRUE(waitUntil(
        [&] { return nav->shownSnackBarText() == "Chi phí VatLieu đã được cập nhật: 60.000 VND"; }));
}

TEST_F(HDMoiTest, AWageLineFromTheEditorRaisesItsTotalEvenWhenTheBackendRefusesIt)
{
    backend.on("POST", "/universal", Reply::json(R"({"error":"x"})", 500));
    HDMoiScreen *editor = openEditor(editArguments(storedContract()));
    // Changes the name without saving; the dialog's title has to take it from the field, trimmed,
    // and not from the stored contract.
    editor->lineField("tenHopDong")->setText(QStringLiteral("  Sông Hồng 2 "));
    SnackRecorder snacks(nav);
    click(editor->findChild<QToolButton *>(QStringLiteral("edit_Luong")));
    auto *dialog = qobject_cast<CostItemDialog *>(window().findChild<CostItemDialog *>());
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !dialog->isLoading(); }));
    EXPECT_EQ(dialog->descriptor().key, "Luong");
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("costTitle"))->text(),
        "Chi phí Lương - Sông Hồng 2");
    dialog->field("hangMuc")->setText(QStringLiteral("Tổ trưởng"));
    dialog->field("donGia")->setText(QStringLiteral("150000"));
    dialog->field("soLuong")->setText(QStringLiteral("2.5"));
    click(dialog->findChild<QPushButton *>(QStringLiteral("saveButton")));
    // Two messages in a fixed order: first the refusal, then the new total.
    ASSERT_TRUE(waitUntil([&] { return snacks.texts.size() == 2; }));

    EXPECT_EQ(snacks.texts[0], "Lỗi khi lưu dữ liệu");
    // 150.000 times 2.5 is 375.000. The amount is the sum of the stored lines and takes the place
    // of the 300.000 that came with the contract; it is not added to it.
    EXPECT_EQ(snacks.texts[1], "Chi phí Luong đã được cập nhật: 375.000 VND");
    EXPECT_EQ(snacks.colours[1], QColor(0x38, 0x8E, 0x3C));
    // The line is kept locally in spite of the refusal, tied to the contract by its uid, month and
    // business code.
    const QList<QVariantMap> stored = select(QStringLiteral("SELECT * FROM LinkLuong"));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].value("hopDongID").toString(), "hd-7");
    EXPECT_EQ(stored[0].value("thang").toString(), "2026-06-01");
    EXPECT_EQ(stored[0].value("maKinhDoanh").toString(), "KD7");
    EXPECT_EQ(label(editor, QStringLiteral("cost_Luong")), "375.000 VND");
    EXPECT_EQ(editor->_getUpdatedCostValue("Luong"), 375000);
    // The recomputation starts from the netCN of the load (2.175.000) with one
    // worker removed: 10.000.025 - 2.175.000 - 1.000.025 - 375.000.
    EXPECT_EQ(label(editor, QStringLiteral("fig_giaTriConLai")), "6.450.000 VND");
    EXPECT_EQ(editor->_prepareContractData()["chiPhiLuong"], 375000);
    // The dialog stays open with its entries, which lets the next step press save again without
    // typing.
    EXPECT_EQ(dialog->field("hangMuc")->text(), "Tổ trưởng");
    savePicture(dialog, QStringLiteral("contracts_editor_wage_dialog"));

    // A total handed back after the editor has closed touches nothing.
    auto gate = std::make_shared<ReplyGate>();
    // Holds the answer so that the editor and its dialog can be closed while the write is under
    // way.
    backend.on("POST", "/universal", Reply::json("{}").heldBy(gate));
    const int posts = int(backend.requestsTo("/universal").size());
    click(dialog->findChild<QPushButton *>(QStringLiteral("saveButton")));
    ASSERT_TRUE(
        waitUntil([&] { return int(backend.requestsTo("/universal").size()) == posts + 1; }));
    QPointer<HDMoiScreen> guard(editor);
    nav->popToHome();
    // Forces the deferred deletion now; the editor must really be gone before the gate opens.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(guard.isNull());
    gate->open();
    // The dialog's last steps (the sum for the editor) run as its answer
    // arrives; the test's database must outlive them.
    ASSERT_TRUE(waitUntil([&] {
        return backend.allAnswered() && vx::http::requestsInFlight() == 0;
    }));
    QCoreApplication::processEvents();
    // The second line was stored as well, although nobody was left to take its total; the message
    // count shows that the late answer was not announced.
    EXPECT_EQ(count(QStringLiteral("LinkLuong")), 2);
    EXPECT_EQ(snacks.texts.size(), 2);
}

// The demo backend answers the editor's two requests, and the next contracts
// download brings what was saved.
class HDMoiDemoTest : public ContractsTest { };

TEST_F(HDMoiDemoTest, TheDemoGivesCodesAndKeepsSavedContractsForTheNextDownload)
{
    QProcess demo;
    const QString base = startDemoBackend(demo, {});
    ASSERT_FALSE(base.isEmpty());
    // From here on the requests go to the demo process instead of the fake backend.
    useSettings(QJsonObject { { "backend_url", base } });

    const std::optional<QString> first = run(fetchNextBusinessCode());
    const std::optional<QString> second = run(fetchNextBusinessCode());
    // Stops here if either code is missing, because both are dereferenced next.
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(first->isEmpty());
    EXPECT_NE(*first, *second);

    // The entries are the raw texts of the form, so the data is prepared just as the page prepares
    // it, with empty figures and costs.
    HDMoiEntries created;
    created.texts.insert("tenHopDong", QStringLiteral("Trường Quốc tế Mới"));
    created.texts.insert("maKinhDoanh", *first);
    created.texts.insert("thang", QStringLiteral("2026-06-01"));
    created.texts.insert("nguoiTao", QStringLiteral("quanly2"));
    created.texts.insert("congNhanHopDong", QStringLiteral("6"));
    // run() drives the request to its end, so the contract is with the demo before the download
    // below starts.
    run(submitContract(_prepareContractData(created, {}, {})));

    HDPageSync sync;
    run(sync._executeSyncStep(1, QStringLiteral("quanly2")));
    const QList<QVariantMap> rows = select(
        QStringLiteral("SELECT uid, tenHopDong, congNhanHopDong FROM LinkHopDong ORDER BY uid"));
    // Two contracts come from the demo's own data and one is the new one.
    ASSERT_EQ(rows.size(), 3);
    // Looked up by name, since the uid was not part of what was sent and is first known from the
    // download.
    const auto added = std::find_if(rows.begin(), rows.end(), [](const QVariantMap &r) {
        return r.value("tenHopDong").toString() == QStringLiteral("Trường Quốc tế Mới");
    });
    ASSERT_NE(added, rows.end());
    EXPECT_EQ(added->value("congNhanHopDong").toDouble(), 6.0);

    // An edit replaces the row of its uid.
    HDMoiEntries edited = created;
    edited.texts.insert("tenHopDong", QStringLiteral("Trường Quốc tế Mới (sửa)"));
    // The uid is what makes the next submission an edit; with none it would be sent as another new
    // contract.
    edited.uid = added->value("uid").toString();
    run(submitContract(_prepareContractData(edited, {}, {})));
    run(sync._executeSyncStep(1, QStringLiteral("quanly2")));
    // Still three rows: the edit took the place of its contract both in the demo and, after the
    // download, in the local table.
    EXPECT_EQ(count(QStringLiteral("LinkHopDong")), 3);
    QString renamed;
    for (const QVariantMap &r : select(QStringLiteral("SELECT uid, tenHopDong FROM LinkHopDong")))
        if (r.value("uid").toString() == *edited.uid)
            renamed = r.value("tenHopDong").toString();
    EXPECT_EQ(renamed, "Trường Quốc tế Mới (sửa)");
    // The connections are reset before the process is killed, so a later test does not meet one to
    // a dead backend. Waiting for the end keeps QProcess from being destroyed while its process
    // still runs.
    vx::http::resetConnections();
    demo.kill();
    demo.waitForFinished();
}

// An edited contract whose save is on its way, its answer held by `gate`.
class HDMoiEndTest : public HDMoiTest {
protected:
    // Leaves the test at a known point: the write has reached the backend and can't finish until
    // the gate is opened. The two fields get values that differ from the stored ones, so the
    // posted body shows whether the edit arrived whole.
    void startHeldSave(const std::shared_ptr<ReplyGate> &gate)
    {
        // Sets up the window's end handling before the save starts, so that a close during the
        // save is held back.
        vx::closeAfterRunningWrites(&window());
        backend.clearRequests();
        backend.on("POST", "/hdupdate", Reply::json(R"({"success":true})").heldBy(gate));
        HDMoiScreen *editor = openEditor(editArguments(storedContract()));
        type(editor, "fileHopDong", QStringLiteral("0308888888"));
        ASSERT_NE(editor->areaField("ghiChuHopDong"), nullptr);
        editor->areaField("ghiChuHopDong")->setPlainText(QStringLiteral("Ghi chú mới"));
        save(editor);
        // Waiting for the request matters: an end begun earlier would test a save that had not
        // left yet.
        ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("/hdupdate").size() == 1; }));
    }
    void expectTheEditSaved()
    {
        EXPECT_TRUE(savedBody().contains("\"fileHopDong\":\"0308888888\""));
        EXPECT_TRUE(savedBody().contains("\"ghiChuHopDong\":\"Ghi chú mới\""));
        // No write may still be counted, or a later end would wait for something that is already
        // over.
        EXPECT_EQ(vx::runningWrites(), 0);
    }
};

// The names of the windows that came on screen (were exposed).
class ExposedWindows final : public QObject {
public:
    // A filter on the application object sees the events of its windows, including ones created
    // later. Qt drops the filter when this object is destroyed.
    ExposedWindows() { qApp->installEventFilter(this); }
    QStringList names;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose)
            if (auto *w = qobject_cast<QWindow *>(watched); w && w->isExposed())
                names << w->objectName();
        // Watches without taking part: false lets the event go on to its window.
        return false;
    }
};

// The window's close button while an edited contract is on its way: the
// window stays, busy, until the backend has answered, then it closes. The
// save's "Thành công", opened once the end had begun, never comes on screen,
// and no window of the program is left after the window.
TEST_F(HDMoiEndTest, ACloseDuringTheSaveWaitsForItThenEnds)
{
    auto gate = std::make_shared<ReplyGate>();
    startHeldSave(gate);
    // Created after the save has started and before the close, so it covers the time in which the
    // success dialog could appear.
    const ExposedWindows exposed;
    // The gate is opened from within the helper, so the answer comes while the close is waiting
    // for it.
    expectCloseWaitsFor(&window(), [&] { gate->open(); });
    expectTheEditSaved();
    // filter() also finds the name inside a longer one, which is needed as Qt derives a window's
    // name from its widget's.
    EXPECT_TRUE(exposed.names.filter(QStringLiteral("hdSaveSuccess")).isEmpty())
        << exposed.names.join(u' ').toStdString();
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible()) << "left on the desktop: " << w->objectName().toStdString();
}

// "Đăng xuất" during the save: the session is cleared and the program ends
// only after the backend has the edit.
TEST_F(HDMoiEndTest, ASignOutDuringTheSaveWaitsForItThenEnds)
{
    QList<int> exits;
    // Records the exit status instead of ending the process, which would take the test run with
    // it.
    vx::setExitHandler([&](int status) { exits << status; });
    // Set so that its clearing can be observed: it must still be true while the save runs and
    // false after the end.
    prefs().setBool("is_authenticated", true);
    auto gate = std::make_shared<ReplyGate>();
    startHeldSave(gate);
    auto *intro = new IntroScreen(QJsonObject { { "username", "quanly2" }, { "name", "Quản lý" },
        { "employee_id", "VX0202" }, { "cham_cong", "" }, { "queryType", "2" } });
    // The sign-out page lies above the editor, whose save goes on underneath.
    nav->push(intro);
    auto *logout = intro->findChild<QToolButton *>(QStringLiteral("logoutButton"));
    ASSERT_NE(logout, nullptr);
    ASSERT_TRUE(waitUntil([&] { return logout->isVisible(); }));
    windowClick(logout);
    QTest::qWait(100); // observing only: nothing may end meanwhile
    EXPECT_TRUE(exits.isEmpty());
    // The session is not cleared early: a user who sees the notice is still signed in while the
    // edit is on its way.
    EXPECT_EQ(prefs().getBool("is_authenticated"), true);
    EXPECT_NE(endingNotice(&window()), nullptr);
    gate->open();
    ASSERT_TRUE(waitUntil([&] { return !exits.isEmpty(); }));
    // Exactly one exit, with status 0; a second entry would mean that the end ran twice.
    EXPECT_EQ(exits, QList<int> { 0 });
    EXPECT_EQ(prefs().getBool("is_authenticated"), false);
    expectTheEditSaved();
    // The handler refers to this test's list, so it must not outlast the test.
    vx::setExitHandler({});
}

// SIGTERM (a desktop logout, a shutdown) while the edit is on its way, sent
// by the parent process: the program shows that it is saving, the edit
// reaches the backend whole, then the program ends by itself.
class HDMoiSignalEndChild : public HDMoiEndTest {
protected:
    void SetUp() override
    {
        // In an ordinary run the test is skipped before the fixture is built, since nobody would
        // send the signal.
        if (!inChildRun())
            GTEST_SKIP() << "runs in a child process the parent signals";
        HDMoiEndTest::SetUp();
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown() after a skipped SetUp() too, so the same condition keeps it
        // from taking down what was never set up.
        if (inChildRun())
            HDMoiEndTest::TearDown();
    }
};

TEST_F(HDMoiSignalEndChild, TermDuringTheSaveWaitsForItThenEnds)
{
    // The closing of the window has to end the event loop started below, as it does in the
    // program.
    QApplication::setQuitOnLastWindowClosed(true);
    // Installed before the parent is told to go ahead; a signal that came earlier would kill the
    // process outright.
    vx::endOnSignals();
    auto gate = std::make_shared<ReplyGate>();
    startHeldSave(gate);
    // The parent waits for this very text before it sends the signal, so it must stay the same as
    // in HDMoiSignalEnd.
    tellParentReady("the save is held");
    // Allows up to 30 seconds, because the signal comes from another process at a time this one
    // doesn't control.
    ASSERT_TRUE(waitUntil([&] { return endingNotice(&window()) != nullptr; }, 30000))
        << "SIGTERM did not begin the end";
    EXPECT_TRUE(window().isVisible()) << "ended while the save was on its way";
    EXPECT_GT(vx::runningWrites(), 0);
    EXPECT_EQ(backend.requestsTo(QStringLiteral("/hdupdate")).size(), 1);
    // Queued so that the gate opens once exec() is running: a quit before the loop starts would
    // have no effect, and exec() would then not return.
    QTimer::singleShot(0, qApp, [gate] { gate->open(); });
    // A limit for the failing case: if the window never closes, the loop ends with 7 and the check
    // reports it instead of hanging.
    QTimer::singleShot(30000, qApp, [] { QCoreApplication::exit(7); });
    EXPECT_EQ(QApplication::exec(), 0) << "the program did not end after the save";
    EXPECT_FALSE(window().isVisible());
    // Still one post: the end waited for the save under way and did not send it again.
    EXPECT_EQ(backend.requestsTo(QStringLiteral("/hdupdate")).size(), 1);
    expectTheEditSaved();
}

TEST(HDMoiSignalEnd, TermDuringTheSaveWaitsForItThenEnds)
{
    // The name must match the child's suite and test. That test runs in its own process because
    // the signal is aimed at a whole process, which here would be the test run.
    const ChildResult r = runTestInChildSignalled(
        QStringLiteral("HDMoiSignalEndChild.TermDuringTheSaveWaitsForItThenEnds"), SIGTERM,
        "the save is held");
    // The child's exit code is its test result, so its output is printed to show which check
    // failed there.
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
}

} // namespace
} // namespace vx::test
