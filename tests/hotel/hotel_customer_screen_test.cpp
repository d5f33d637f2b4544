// The customer editor page: its send run as the backend receives it, the
// contact drafts and their routing, the predefined subjects and the sharing
// field with its user list.
#include <atomic>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <nlohmann/json.hpp>

#include "core/detach.h"
#include "core/errors.h"
#include "hotel/hub/hs_card_view.h"
#include "hotel/hub/hs_contact_cards.h"
#include "hotel/hub/hs_khachhangsua.h"
#include "ui/barrier_dialog.h"
#include "ui/share_chip_dialog.h"
#include "support/double_click.h"
#include "hotel_fixture.h"
#include "support/demo_backend_process.h"
#include "support/program_end.h"
#include "support/window_input.h"

using namespace vx::test;
namespace hs = vx::hotel;
using vx::data::KhachHangModel;

namespace {

// Uses ordered_json so that the keys come back in the order the request carried them; a sorting
// parser would hide a changed order.
QStringList bodyKeys(const QByteArray &json)
{
    QStringList keys;
    const nlohmann::ordered_json object = nlohmann::ordered_json::parse(json.toStdString());
    for (const auto &item : object.items())
        keys << QString::fromStdString(item.key());
    return keys;
}

// Null reads as "<null>" so that it can be told from empty text. The key has to exist and hold
// text or null.
QString bodyText(const QByteArray &json, const char *key)
{
    const auto v = nlohmann::ordered_json::parse(json.toStdString())[key];
    return v.is_null() ? QStringLiteral("<null>") : QString::fromStdString(v.get<std::string>());
}

// The keys a save adds after the six opening ones, in the order the backend receives them.
const QStringList SavedKeys { "tenDuAn", "ghiChu", "diaChi", "maSoThue", "soDienThoai", "fax", "website", "email",
    "soTaiKhoan", "nganHang", "tinhThanh", "quanHuyen", "phuongXa", "duKienTrienKhai", "tiemNangDVTM", "yeuCauNhanSu",
    "cachThucTuyen", "mucLuongTuyen", "luongBP", "diaChiVanPhong", "danhDau", "vungMien", "loaiCongTrinh",
    "trangThaiHopDong", "loaiMuaHang", "kenhTiepCan", "chiaSe" };

// Opens the editor page in the fixture's window and drives it through its named widgets, while
// requests go to the fixture's backend. The helpers look widgets up by object name, so renaming
// one in the screen breaks tests here.
class CustomerScreen : public HubTest {
protected:
    void SetUp() override
    {
        HubTest::SetUp();
        // The two sharing groups overlap in tp2 on purpose, so that adding both shows whether a
        // name is taken twice.
        useSettings(QJsonObject { { "backend_url", backend.baseUrl() },
            { "hotel_commercial_staff", QJsonArray { "tm.lan" } },
            { "hotel_sharing_groups",
                QJsonArray { QJsonObject { { "label", "Trưởng phòng" }, { "users", QJsonArray { "tp1", "tp2", "tp3" } } },
                    QJsonObject { { "label", "Kinh doanh" }, { "users", QJsonArray { "tp2", "kd1" } } } } } });
        vx::RandomSource::setCurrent(std::make_shared<CountingRandom>());
    }
    void TearDown() override
    {
        // Also ends the fixed source that some tests put in place of the counting one.
        vx::RandomSource::setCurrent(nullptr);
        HubTest::TearDown();
    }

    // The user name must be stored before the screen is built, since the category of a new
    // customer depends on it. Without a customer the editor starts a new one; with one it edits
    // that record.
    AddKhachHangScreen *openEditor(const QString &user, std::optional<KhachHangModel> customer = std::nullopt)
    {
        prefs().setString("username", user);
        showHome(new QWidget);
        auto *screen = new AddKhachHangScreen(std::move(customer));
        // Kept so that a test can later wait for the value this page's route returns.
        route = nav->push(screen);
        QCoreApplication::processEvents();
        return screen;
    }
    void choose(AddKhachHangScreen *s, const QString &key, const QString &text)
    {
        auto *box = s->findChild<QComboBox *>("choice_" + key);
        // A fatal assertion leaves only this helper, not the calling test, which then goes on with
        // the choice unmade.
        ASSERT_NE(box, nullptr) << key.toStdString();
        box->setCurrentIndex(box->findText(text));
        // findText gives -1 for an unknown option, which clears the box; this catches a misspelt
        // one.
        ASSERT_GE(box->currentIndex(), 0) << text.toStdString();
        // setCurrentIndex does not emit activated, the signal Qt sends when a user picks an entry,
        // so it is sent by hand.
        Q_EMIT box->activated(box->currentIndex());
    }
    void type(QWidget *root, const QString &name, const QString &text)
    {
        auto *edit = root->findChild<QLineEdit *>(name);
        ASSERT_NE(edit, nullptr) << name.toStdString();
        edit->setText(text);
    }
    // Covers the name and the three required choices, but not the contract that a service customer
    // needs as well.
    void fillRequired(AddKhachHangScreen *s, const QString &name)
    {
        type(s, "text_tenDuAn", name);
        choose(s, "vungMien", "Nam");
        choose(s, "loaiCongTrinh", "Resort");
        choose(s, "trangThaiHopDong", "Đã ký");
    }
    // Null when the top route is a page, so callers waiting for a dialog test for that before
    // reading its name.
    QDialog *topDialog() { return qobject_cast<QDialog *>(nav->widgetOf(nav->topRoute())); }
    static QListView *userList(QDialog *pick) { return pick->findChild<QListView *>("userList"); }
    // Reads the model and not the painted rows, so names scrolled out of view are included.
    static QStringList shownUsers(QDialog *pick)
    {
        QStringList out;
        const QAbstractItemModel *m = userList(pick)->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 0).data().toString();
        return out;
    }
    // An invalid index when the name is not shown, for example because the search has narrowed the
    // list.
    static QModelIndex userRow(QDialog *pick, const QString &name)
    {
        const QAbstractItemModel *m = userList(pick)->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 0).data().toString() == name)
                return m->index(r, 0);
        return {};
    }
    static bool ticked(QDialog *pick, const QString &name)
    {
        return userRow(pick, name).data(Qt::CheckStateRole).toInt() == Qt::Checked;
    }
    // A real click on the row, as the user ticks a name.
    static void clickUser(QDialog *pick, const QString &name)
    {
        // The list must be laid out before visualRect() can give the place of the row.
        QCoreApplication::processEvents();
        QListView *view = userList(pick);
        const QModelIndex at = userRow(pick, name);
        ASSERT_TRUE(at.isValid()) << name.toStdString();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(at).center());
    }
    // Goes through the real dialog, so the draft is checked and stamped as for a user. An empty
    // name would leave the dialog open.
    void addContact(AddKhachHangScreen *s, const QString &name, const QString &phone = {}, const QString &mail = {})
    {
        QDialog *d = s->addNewContact();
        type(d, "contactHoTen", name);
        type(d, "contactSoDienThoai", phone);
        type(d, "contactEmail", mail);
        d->findChild<QPushButton *>("contactSave")->click();
        QCoreApplication::processEvents();
    }
    // The id is made of code and month as given, so two rows with the same pair would share one.
    void addContract(const char *code, const char *month, const char *status, const char *tax)
    {
        run(db().insert("LinkHopDong",
            QVariantMap { { "uid", QString(QString::fromUtf8(code) + month) }, { "maKinhDoanh", QString::fromUtf8(code) },
                { "thang", month }, { "trangThai", QString::fromUtf8(status) }, { "fileHopDong", tax } }));
    }
    // Paths in the order of arrival, which is how the tests check that the customer goes out
    // before its contacts.
    QStringList paths()
    {
        QStringList out;
        for (const RecordedRequest &r : backend.requests())
            out << r.path;
        return out;
    }

    vx::RouteHandle route;
};

} // namespace

TEST_F(CustomerScreen, ServiceCustomerTakesItsContractAndTheSendPostsTheLatestForm)
{
    // The blanks around the first code must be trimmed away for it to count as the same contract
    // as the second row.
    addContract(" HD-02 ", "2024-03", "Báo giá", "0301");
    addContract("HD-02", "2024-05", "Đã ký", "0305");
    addContract("HD-01", "2024-04", "Dừng", "");
    backend.on("POST", "/hotelkhachhangmoi", Reply::json(R"({"ok":true})"));
    backend.on("POST", "/hotelkhachhangupdate", Reply::json(R"({"ok":true})"));
    // Refuses just the first contact, by its name in the body, so that one send gives both an
    // accepted and a refused contact.
    backend.on("POST", "/hotelcontactmoi", [](const RecordedRequest &r) {
        return r.body.contains("\"Lan\"") ? Reply::text("trùng", 500) : Reply::json("{}");
    });
    backend.on("POST", "/hotelcontactupdate", Reply::json("{}"));
    AddKhachHangScreen *s = openEditor("nv.an");
    // Waits for the codes and for the loading flag, since the contracts are read in the
    // background.
    ASSERT_TRUE(waitUntil([&] { return !s->contractCodes().isEmpty() && !s->contractsLoading(); }));
    EXPECT_EQ(s->contractCodes(), (QStringList { "HD-01", "HD-02" }));
    EXPECT_EQ(s->body().value("phanLoai"), "Dịch vụ");
    EXPECT_EQ(s->findChild<QLabel *>("info_loaiHinh")->text(), "Dự án");

    fillRequired(s, "Khách sạn Biển Xanh");
    EXPECT_EQ(s->saveCustomerForm(), "Vui lòng chọn số hợp đồng cho khách hàng dịch vụ");
    EXPECT_EQ(nav->lastSnackBarText(), "Vui lòng chọn số hợp đồng cho khách hàng dịch vụ");
    // The refused save left the body as it was opened.
    EXPECT_EQ(s->body().keys().size(), 6);
    run(s->onContractSelected("HD-02"));
    EXPECT_EQ(s->chosenContract(), "HD-02");
    EXPECT_EQ(s->contractStatus(), "Đã ký");
    // Choosing the contract also fills the tax code, from the May row: 0305, not the 0301 of
    // March.
    EXPECT_EQ(s->findChild<QLineEdit *>("text_maSoThue")->text(), "0305");

    ASSERT_EQ(s->saveCustomerForm(), "");
    EXPECT_EQ(s->currentTab(), 1);
    // A service customer without drafts is offered the subjects: declined here.
    ASSERT_TRUE(waitUntil([&] { return topDialog() && topDialog()->objectName() == "subjectsOffer"; }));
    topDialog()->findChild<QPushButton *>("subjectsNo")->click();
    addContact(s, "Lan", "0901", "");
    addContact(s, "Hùng", "", "hung@ks.vn");
    ASSERT_EQ(s->drafts().size(), 2);
    // The draft's boPhan holds the customer's id, which ties the contact to its customer.
    EXPECT_EQ(s->drafts()[0].boPhan, s->body().value("uid"));
    EXPECT_EQ(s->drafts()[0].ngayTao, "2024-05-10 09:41:07");
    const QAbstractItemModel *cards = s->findChild<QListView *>("contactsList")->model();
    ASSERT_EQ(cards->rowCount(), 2);
    // The card shows the phone if there is one; the second contact has none, so its mail address
    // appears.
    EXPECT_EQ(cards->index(0, 0).data(hs::ContactReachRole).toString(), "0901");
    EXPECT_EQ(cards->index(1, 0).data(hs::ContactReachRole).toString(), "hung@ks.vn");

    // Changed after the save: the send saves first and posts this name.
    type(s, "text_tenDuAn", "Khách sạn Biển Xanh 2");
    run(s->submitData());
    const QList<RecordedRequest> customer = backend.requestsTo("/hotelkhachhangmoi");
    ASSERT_EQ(customer.size(), 1);
    EXPECT_EQ(bodyKeys(customer[0].body),
        QStringList({ "uid", "nguoiDung", "phanLoai", "loaiHinh", "ngayCapNhatCuoi", "ngayKhoiTao" }) + SavedKeys);
    EXPECT_EQ(bodyText(customer[0].body, "tenDuAn"), "Khách sạn Biển Xanh 2");
    EXPECT_EQ(bodyText(customer[0].body, "diaChiVanPhong"), "HD-02");
    // An unset choice goes out as null, while danhDau, left unset in the form-rule tests, is sent
    // by this screen as empty text.
    EXPECT_EQ(bodyText(customer[0].body, "loaiMuaHang"), "<null>");
    EXPECT_EQ(bodyText(customer[0].body, "danhDau"), "");
    // One customer request, then one per draft. The refusal of the first contact does not stop the
    // second.
    EXPECT_EQ(paths(), (QStringList { "/hotelkhachhangmoi", "/hotelcontactmoi", "/hotelcontactmoi" }));
    EXPECT_EQ(bodyKeys(backend.requestsTo("/hotelcontactmoi")[0].body),
        (QStringList { "uid", "boPhan", "nguoiDung", "ngayTao", "ngayCapNhat", "hoTen", "gioiTinh", "chucDanh",
            "soDienThoai", "email", "nguonGoc" }));

    QDialog *recap = topDialog();
    ASSERT_NE(recap, nullptr);
    EXPECT_EQ(recap->objectName(), "submitRecapDialog");
    QStringList lines;
    const QAbstractItemModel *results = recap->findChild<QListView *>("recapContacts")->model();
    for (int r = 0; r < results->rowCount(); ++r)
        lines << results->index(r, 0).data().toString();
    // The recap lists contacts in draft order and shows the status of the refused one.
    EXPECT_EQ(lines, (QStringList { "Lan: ❌ Lỗi: 500", "Hùng: ✅ Tạo mới thành công" }));
    EXPECT_EQ(recap->findChild<QLabel *>("recapCustomerMessage")->text(), "Dữ liệu khách hàng đã được gửi thành công");
    recap->grab().save(QStringLiteral(VX_BINARY_DIR "/scan-recap.png"));

    // A second send creates nothing twice: the customer and the accepted
    // contact are updates now, the refused one is tried as new again.
    backend.clearRequests();
    run(s->submitData());
    // What was accepted is remembered per record: the customer and the second contact switch to
    // the update path, the first contact is posted as new once more.
    EXPECT_EQ(paths(), (QStringList { "/hotelkhachhangupdate", "/hotelcontactmoi", "/hotelcontactupdate" }));

    QDialog *second = topDialog();
    ASSERT_EQ(second->objectName(), "submitRecapDialog");
    const vx::RouteHandle editor = route;
    std::optional<QVariant> result;
    // The lambda captures nothing and takes its values as parameters, because a coroutine copies
    // parameters into its frame, while captures would go with the temporary lambda at the first
    // suspension. It starts before the click below so that it is already waiting for the result.
    vx::detach([](vx::Navigator *n, vx::RouteHandle r, std::optional<QVariant> *out) -> QCoro::Task<> {
        *out = co_await n->result(r);
    }(nav, editor, &result));
    second->findChild<QPushButton *>("recapDone")->click();
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    // The editor's route returns true after a send, which lets the page that opened it know that
    // data changed.
    EXPECT_EQ(*result, QVariant(true));
}

TEST_F(CustomerScreen, ARefusedCustomerSendsNoContactAndANamelessOneIsNotSent)
{
    backend.on("POST", "/hotelkhachhangmoi", Reply::text("hết hạn", 500));
    AddKhachHangScreen *s = openEditor("tm.lan");
    EXPECT_EQ(s->body().value("phanLoai"), "Thương mại");
    // A commercial customer needs neither a contract nor the predefined subjects, so both are
    // hidden.
    EXPECT_TRUE(s->findChild<QWidget *>("contractRow")->isHidden());
    EXPECT_TRUE(s->findChild<QPushButton *>("subjectsButton")->isHidden());

    // The check for contacts comes first: with no draft at all the send stops before looking at
    // the form.
    run(s->submitData());
    EXPECT_EQ(nav->lastSnackBarText(), "Vui lòng thêm ít nhất một người liên hệ");
    addContact(s, "Lan");
    // No name yet: the save step stops the send.
    run(s->submitData());
    // Not one request so far: an incomplete form stops the send before anything leaves.
    EXPECT_EQ(backend.count(), 0);
    EXPECT_EQ(s->currentTab(), 0);
    EXPECT_TRUE(s->findChild<QLabel *>("error_tenDuAn")->isVisible());

    fillRequired(s, "Nhà hàng Sen");
    run(s->submitData());
    // The contacts belong to the customer, so none is sent once the customer is refused.
    EXPECT_EQ(paths(), QStringList { "/hotelkhachhangmoi" });
    EXPECT_EQ(nav->lastSnackBarText(), "Lỗi khi gửi dữ liệu: Exception: Failed to submit customer data: 500, hết hạn");
    // After a failure the page is usable again: no longer submitting, the button enabled and the
    // draft kept for another try.
    EXPECT_FALSE(s->submitting());
    EXPECT_TRUE(s->findChild<QPushButton *>("sendButton")->isEnabled());
    EXPECT_EQ(s->drafts().size(), 1);
}

// "Lưu và tiếp tục" sits at the foot of the form: a refused save brings the
// first field at fault into sight, with its caption and red message, and
// gives it the focus; for a service customer whose rules pass, the missing
// contract.
TEST_F(CustomerScreen, ARefusedSaveScrollsToTheFirstFieldAtFaultAndFocusesIt)
{
    AddKhachHangScreen *s = openEditor("tm.lan");
    auto *scroll = s->findChild<QScrollArea *>("customerFormScroll");
    ASSERT_NE(scroll, nullptr);
    QScrollBar *bar = scroll->verticalScrollBar();
    QPushButton *save = s->findChild<QPushButton *>("saveButton");
    // The whole widget must lie inside the viewport, measured in the viewport's coordinates; one
    // that is partly cut off does not count.
    const auto inSight = [&](const char *name) {
        auto *w = s->findChild<QWidget *>(QString::fromLatin1(name));
        return w && w->isVisible()
            && scroll->viewport()->rect().contains(
                QRect(w->mapTo(scroll->viewport(), QPoint()), w->size()));
    };
    // Starts from the foot of the form, as a user would, so a field near the top can be in sight
    // only if the refused save scrolled to it.
    const auto pressSave = [&] {
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
        ASSERT_TRUE(inSight("saveButton"));
        windowClick(save);
        QCoreApplication::processEvents();
    };
    QCoreApplication::processEvents();
    // A window tall enough for the whole form would let the checks below pass without any
    // scrolling.
    ASSERT_GT(bar->maximum(), 0) << "the form fits its window: nothing to scroll";

    pressSave();
    EXPECT_EQ(s->currentTab(), 0);
    EXPECT_TRUE(inSight("choice_vungMien"));
    EXPECT_TRUE(inSight("error_vungMien"));
    EXPECT_TRUE(s->findChild<QWidget *>("choice_vungMien")->hasFocus());
    // Every fault gets its message at once, though only the first field takes the focus.
    EXPECT_TRUE(s->findChild<QLabel *>("error_tenDuAn")->isVisible());
    screenshot("customer_editor_refused_save");

    // With the choices made, the name is the only fault left, so the second press must lead to it.
    choose(s, "vungMien", "Nam");
    choose(s, "loaiCongTrinh", "Resort");
    choose(s, "trangThaiHopDong", "Đã ký");
    pressSave();
    EXPECT_TRUE(inSight("text_tenDuAn"));
    EXPECT_TRUE(inSight("error_tenDuAn"));
    EXPECT_TRUE(s->findChild<QWidget *>("text_tenDuAn")->hasFocus());
    // A refused save writes nothing into the body and sends nothing.
    EXPECT_FALSE(s->body().contains("tenDuAn"));
    EXPECT_EQ(backend.count(), 0);
}

TEST_F(CustomerScreen, AServiceCustomerWithoutAContractIsBroughtToTheContract)
{
    AddKhachHangScreen *s = openEditor("nv.binh");
    ASSERT_FALSE(s->findChild<QWidget *>("contractRow")->isHidden());
    // All form rules pass from here on, which leaves the contract as the one thing missing.
    fillRequired(s, "Toà nhà Sen");
    auto *scroll = s->findChild<QScrollArea *>("customerFormScroll");
    QScrollBar *bar = scroll->verticalScrollBar();
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    windowClick(s->findChild<QPushButton *>("saveButton"));
    EXPECT_EQ(nav->lastSnackBarText(), "Vui lòng chọn số hợp đồng cho khách hàng dịch vụ");
    auto *box = s->findChild<QWidget *>("contractBox");
    EXPECT_TRUE(box->hasFocus());
    // The box must be fully visible, not just focused, after starting at the bottom of the form.
    EXPECT_TRUE(scroll->viewport()->rect().contains(
        QRect(box->mapTo(scroll->viewport(), QPoint()), box->size())));
    EXPECT_EQ(s->currentTab(), 0);
}

TEST_F(CustomerScreen, AnEditSendsStoredContactsAsUpdatesAndNewOnesAsNew)
{
    // The three stored contacts differ in what matters: one with an id, one without, and one of
    // another customer that must not be loaded.
    run(db().insertKhachHangContact(vx::data::KhachHangContactModel::fromMap(
        { { "uid", "C1" }, { "boPhan", "K1" }, { "hoTen", "Chị Mai" }, { "nguoiDung", "cu" }, { "ngayTao", "2024-03-01" } })));
    run(db().insertKhachHangContact(
        vx::data::KhachHangContactModel::fromMap({ { "boPhan", "K1" }, { "hoTen", "Không mã" } })));
    run(db().insertKhachHangContact(
        vx::data::KhachHangContactModel::fromMap({ { "uid", "X9" }, { "boPhan", "K2" }, { "hoTen", "Khác" } })));
    backend.on("POST", "/hotelkhachhangupdate", Reply::json("{}"));
    backend.on("POST", "/hotelcontactmoi", Reply::json("{}"));
    backend.on("POST", "/hotelcontactupdate", Reply::json("{}"));
    // Stored without loaiHinh and with a choice the editor does not offer, to see that a save does
    // not change either of them.
    const KhachHangModel stored = KhachHangModel::fromMap({ { "uid", "K1" }, { "nguoiDung", "cu" },
        { "phanLoai", "Thương mại" }, { "tenDuAn", "Resort Ánh Dương" }, { "vungMien", "Trung" },
        { "loaiCongTrinh", "Resort" }, { "trangThaiHopDong", "Quan tâm" }, { "loaiMuaHang", "C3 Khác" },
        { "chiaSe", "an, binh,,chi" }, { "ngayKhoiTao", "2023-01-02T08:00:00" } });
    AddKhachHangScreen *s = openEditor("nv.an", stored);
    ASSERT_TRUE(waitUntil([&] { return s->drafts().size() == 2; }));
    EXPECT_EQ(s->sharingUsers(), (QStringList { "an", "binh", "", "chi" }));
    EXPECT_EQ(s->drafts()[0].ngayTao, "2024-03-01 00:00:00.000");
    // The contact stored without an id gets a new one, so the backend has to take it as new.
    EXPECT_TRUE(s->drafts()[1].uid.startsWith("con_"));
    // The label shows the usual value although none is stored, and the request below still carries
    // null.
    EXPECT_EQ(s->findChild<QLabel *>("info_loaiHinh")->text(), "Dự án");
    // A stored choice outside the options shows as none and goes back unchanged.
    EXPECT_EQ(s->findChild<QComboBox *>("choice_loaiMuaHang")->currentIndex(), -1);
    addContact(s, "Anh Tuấn");

    run(s->submitData());
    // Only the contact that came with its id is an update. The one given an id here and the one
    // just added both go out as new.
    EXPECT_EQ(paths(),
        (QStringList { "/hotelkhachhangupdate", "/hotelcontactupdate", "/hotelcontactmoi", "/hotelcontactmoi" }));
    const QByteArray body = backend.requestsTo("/hotelkhachhangupdate")[0].body;
    // An edited customer opens with ngayKhoiTao before ngayCapNhatCuoi, the reverse of a new one,
    // and the request keeps that order.
    EXPECT_EQ(bodyKeys(body), QStringList({ "uid", "nguoiDung", "phanLoai", "loaiHinh", "ngayKhoiTao", "ngayCapNhatCuoi" })
            + SavedKeys);
    EXPECT_EQ(bodyText(body, "loaiHinh"), "<null>");
    EXPECT_EQ(bodyText(body, "ngayKhoiTao"), "2023-01-02 08:00:00");
    // The names are trimmed on opening and joined again on saving, so "an, binh,,chi" loses its
    // blank but keeps the empty entry.
    EXPECT_EQ(bodyText(body, "chiaSe"), "an,binh,,chi");
    EXPECT_EQ(bodyText(body, "loaiMuaHang"), "C3 Khác");
    EXPECT_EQ(bodyText(body, "diaChiVanPhong"), "");
    EXPECT_EQ(bodyText(backend.requestsTo("/hotelcontactupdate")[0].body, "ngayTao"), "2024-03-01 00:00:00.000");
    EXPECT_EQ(topDialog()->findChild<QLabel *>("recapCustomerMessage")->text(),
        "Dữ liệu khách hàng đã được cập nhật thành công");
}

TEST_F(CustomerScreen, PredefinedSubjectsComeInTheirOrderAndTheContactDialogsCheckTheName)
{
    AddKhachHangScreen *s = openEditor("nv.an");
    auto *subjects = s->findChild<QPushButton *>("subjectsButton");
    EXPECT_FALSE(subjects->isHidden());
    EXPECT_TRUE(subjects->isEnabled());
    // The offer waits for an answer, so it runs detached; waiting for it here would block before
    // the button could be pressed.
    vx::detach(s->offerPredefinedSubjects());
    ASSERT_TRUE(waitUntil([&] { return topDialog() && topDialog()->objectName() == "subjectsOffer"; }));
    topDialog()->findChild<QPushButton *>("subjectsYes")->click();
    ASSERT_TRUE(waitUntil([&] { return s->drafts().size() == 13; }));
    QStringList names;
    for (const auto &d : s->drafts())
        names << d.hoTen;
    // The subjects keep the order of the predefined list, which does not follow the numbers in
    // their names.
    EXPECT_EQ(names, hs::predefinedSubjects());
    EXPECT_EQ(names.mid(0, 4), (QStringList { "1. Nhân sự", "2. Tuyển dụng/ Chính sách", "10. Đối thủ",
                                   "5. Kiểm soát, ĐG Chất lượng DV" }));
    EXPECT_EQ(names.last(), "14. Đánh giá KH");
    EXPECT_EQ(nav->lastSnackBarText(), "Đã tạo 13 danh mục người liên hệ");
    // With the subjects created, the button must not offer to create them again.
    EXPECT_FALSE(subjects->isEnabled());

    // An empty name keeps the dialog open and changes nothing.
    QDialog *add = s->addNewContact();
    add->findChild<QPushButton *>("contactSave")->click();
    EXPECT_TRUE(add->findChild<QLabel *>("contactNameError")->isVisible());
    add->grab().save(QStringLiteral(VX_BINARY_DIR "/scan-contact-dialog.png"));
    EXPECT_EQ(s->drafts().size(), 13);
    // The refused dialog is still open and has to be left before the next one is opened.
    add->findChild<QPushButton *>("contactCancel")->click();
    QCoreApplication::processEvents();

    // Edit keeps id and creation, and a stored gender outside the options.
    hs::KhachHangContactDraft first = s->drafts()[0];
    QDialog *edit = s->editContact(0);
    type(edit, "contactChucDanh", "Trưởng phòng");
    edit->findChild<QPushButton *>("contactSave")->click();
    EXPECT_EQ(s->drafts()[0].chucDanh, "Trưởng phòng");
    EXPECT_EQ(s->drafts()[0].uid, first.uid);
    EXPECT_EQ(s->drafts()[0].ngayTao, first.ngayTao);

    vx::detach(s->deleteContact(1));
    ASSERT_TRUE(waitUntil([&] { return topDialog() && topDialog()->objectName() == "deleteContactDialog"; }));
    topDialog()->findChild<QPushButton *>("deleteConfirm")->click();
    ASSERT_TRUE(waitUntil([&] { return s->drafts().size() == 12; }));
    // Deleting position 1 moves the third subject up into its place.
    EXPECT_EQ(s->drafts()[1].hoTen, "10. Đối thủ");
    s->findChild<QTabWidget *>("customerTabs")->setCurrentIndex(1);
    QCoreApplication::processEvents();
    window().grab().save(QStringLiteral(VX_BINARY_DIR "/scan-contacts.png"));
}

namespace {
// Every draw the same: drafts made in one millisecond share their id.
class SameRandom final : public vx::RandomSource {
public:
    // Any number of bytes, all alike, which takes away the part that tells ids of the same moment
    // apart.
    QByteArray bytes(int count) override { return QByteArray(count, '\x07'); }
};
} // namespace

TEST_F(CustomerScreen, DraftsSharingAnIdAreEditedDeletedAndMarkedByPosition)
{
    // Set before the screen is opened, so every id it makes uses the fixed bytes. TearDown removes
    // it.
    vx::RandomSource::setCurrent(std::make_shared<SameRandom>());
    backend.on("POST", "/hotelkhachhangmoi", Reply::json("{}"));
    // Counts the contact posts inside the backend's handler; atomic, so the count holds even if
    // that runs on another thread.
    std::atomic<int> posts = 0;
    // The first contact is taken, the others refused.
    backend.on("POST", "/hotelcontactmoi", [&](const RecordedRequest &) {
        return ++posts == 1 ? Reply::json("{}") : Reply::text("no", 500);
    });
    backend.on("POST", "/hotelcontactupdate", Reply::json("{}"));
    addContract("HD-02", "2024-05", "Đã ký", "0305");
    AddKhachHangScreen *s = openEditor("nv.an");
    ASSERT_TRUE(waitUntil([&] { return !s->contractCodes().isEmpty() && !s->contractsLoading(); }));
    s->createPredefinedSubjects();
    ASSERT_EQ(s->drafts().size(), 13);
    // The ground for the whole test: drafts 0 and 2 do share an id, so a lookup by id would find
    // the wrong one.
    ASSERT_EQ(s->drafts()[0].uid, s->drafts()[2].uid);

    QDialog *edit = s->editContact(2);
    type(edit, "contactChucDanh", "Kế toán");
    edit->findChild<QPushButton *>("contactSave")->click();
    QStringList jobs;
    for (const auto &d : s->drafts())
        jobs << d.chucDanh;
    // Exactly one draft changed, and the next line shows that it is the one at the chosen
    // position.
    EXPECT_EQ(jobs.count("Kế toán"), 1);
    EXPECT_EQ(s->drafts()[2].chucDanh, "Kế toán");

    vx::detach(s->deleteContact(1));
    ASSERT_TRUE(waitUntil([&] { return topDialog() && topDialog()->objectName() == "deleteContactDialog"; }));
    topDialog()->findChild<QPushButton *>("deleteConfirm")->click();
    ASSERT_TRUE(waitUntil([&] { return s->drafts().size() == 12; }));
    // Position 1 alone is gone. The draft edited at position 2 now stands at 1 and still has its
    // new job title.
    EXPECT_EQ(s->drafts()[0].hoTen, "1. Nhân sự");
    EXPECT_EQ(s->drafts()[1].hoTen, "10. Đối thủ");
    EXPECT_EQ(s->drafts()[1].chucDanh, "Kế toán");

    fillRequired(s, "Khách sạn Sao");
    // The user is not on the commercial staff list, so the send would be refused without a
    // contract.
    run(s->onContractSelected("HD-02"));
    run(s->submitData());
    // All twelve drafts are tried, although eleven of them are refused.
    ASSERT_EQ(backend.requestsTo("/hotelcontactmoi").size(), 12);
    QStringList accepted;
    for (const auto &d : s->drafts())
        if (d.accepted)
            accepted << d.hoTen;
    // Marking by id would have flagged all twelve as accepted, and a second send would then
    // wrongly treat them as updates.
    EXPECT_EQ(accepted, QStringList { "1. Nhân sự" });
}

TEST_F(CustomerScreen, DraftCardsArePaintedAndTheirPaintedButtonsActOnTheirPosition)
{
    vx::RandomSource::setCurrent(std::make_shared<SameRandom>());
    AddKhachHangScreen *s = openEditor("nv.an");
    s->findChild<QTabWidget *>("customerTabs")->setCurrentIndex(1);
    s->createPredefinedSubjects();
    QCoreApplication::processEvents();
    // Counted with 13 drafts, to compare with the count after hundreds more.
    const qsizetype few = s->findChildren<QWidget *>().size();
    // Each call adds 13, so the loop ends at 39 times 13, which is 507 drafts.
    while (s->drafts().size() < 500)
        s->createPredefinedSubjects();
    QCoreApplication::processEvents();
    // No widget is created per card: the list paints them, so its cost in widgets does not grow
    // with the drafts.
    EXPECT_EQ(s->findChildren<QWidget *>().size(), few);
    ASSERT_EQ(s->drafts()[0].uid, s->drafts()[470].uid);

    auto *cards = s->findChild<hs::CardView *>("contactsList");
    ASSERT_EQ(cards->model()->rowCount(), int(s->drafts().size()));
    // Gives the centre of a painted button in viewport coordinates. The buttons are no widgets, so
    // their place has to be asked of the view.
    const auto at = [&](int row, int area) {
        // The cards are measured in batches after a change: scroll until the
        // button is in view.
        EXPECT_TRUE(waitUntil([&] {
            // Repeated on each try, because the row can shift as more cards are measured.
            cards->scrollTo(cards->model()->index(row, 0));
            return cards->viewport()->rect().contains(cards->areaRect(row, area));
        })) << row;
        return cards->areaRect(row, area).center();
    };
    // The edit button of card 470 edits draft 470, not the first draft of its
    // id; a double click opens one dialog.
    vx::test::doubleClick(cards->viewport(), at(470, hs::ContactDraftDelegate::EditArea));
    QCoreApplication::processEvents();
    QDialog *edit = topDialog();
    ASSERT_TRUE(edit && edit->objectName() == "editContactDialog");
    // Row 470 is 36 times 13 plus 2, so it holds the third subject, while draft 0 with the same id
    // holds the first.
    EXPECT_EQ(edit->findChild<QLineEdit *>("contactHoTen")->text(), s->drafts()[470].hoTen);
    type(edit, "contactChucDanh", "Kế toán");
    edit->findChild<QPushButton *>("contactSave")->click();
    QCoreApplication::processEvents();
    // The page is on top again, so the second half of the double click did not leave another
    // dialog open.
    EXPECT_EQ(nav->widgetOf(nav->topRoute()), s);
    EXPECT_EQ(s->drafts()[470].chucDanh, "Kế toán");
    EXPECT_EQ(s->drafts()[0].chucDanh, "");
    // The card's title follows the edited draft, so the model was told of the change.
    EXPECT_EQ(cards->model()->index(470, 0).data(hs::ContactTitleRole).toString(), "Kế toán");

    // The delete button of card 2 asks about draft 2 and removes that one.
    const QString third = s->drafts()[3].hoTen;
    QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, at(2, hs::ContactDraftDelegate::DeleteArea));
    ASSERT_TRUE(waitUntil([&] { return topDialog() && topDialog()->objectName() == "deleteContactDialog"; }));
    topDialog()->findChild<QPushButton *>("deleteConfirm")->click();
    // One fewer than the 507 created.
    ASSERT_TRUE(waitUntil([&] { return s->drafts().size() == 506; }));
    EXPECT_EQ(s->drafts()[2].hoTen, third);
    EXPECT_EQ(cards->model()->rowCount(), 506);

    // The keyboard: Delete asks about the current card, Enter edits it.
    cards->setFocus();
    cards->setCurrentIndex(cards->model()->index(5, 0));
    QTest::keyClick(cards, Qt::Key_Delete);
    ASSERT_TRUE(waitUntil([&] { return topDialog() && topDialog()->objectName() == "deleteContactDialog"; }));
    // The question names the draft at the current row, which proves that the key acts on that
    // card.
    EXPECT_EQ(topDialog()->findChild<QLabel *>("questionText")->text(),
        "Bạn có chắc chắn muốn xóa \"" + s->drafts()[5].hoTen + "\"?");
    topDialog()->findChild<QPushButton *>("deleteCancel")->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(s->drafts().size(), 506);
    // The dialog took the focus, so it is given back before the next key is sent.
    cards->setFocus();
    QTest::keyClick(cards, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_TRUE(topDialog() && topDialog()->objectName() == "editContactDialog");
    EXPECT_EQ(topDialog()->findChild<QLineEdit *>("contactHoTen")->text(), s->drafts()[5].hoTen);
    topDialog()->findChild<QPushButton *>("contactCancel")->click();
    QCoreApplication::processEvents();
    cards->scrollToTop();
    QCoreApplication::processEvents();
    window().grab().save(QStringLiteral(VX_BINARY_DIR "/screenshots/hotel_contact_drafts.png"));
}

TEST_F(CustomerScreen, SharingGroupsChipsAndTheUserList)
{
    backend.on("GET", "/userlist", Reply::json(R"(["an","binh","tp1"])"));
    AddKhachHangScreen *s = openEditor("tm.lan");
    // With no user list stored yet there is nothing to choose from, so the button starts disabled.
    EXPECT_FALSE(s->findChild<QPushButton *>("addSharingButton")->isEnabled());
    s->findChild<QPushButton *>("group_Trưởng phòng")->click();
    s->findChild<QPushButton *>("group_Trưởng phòng")->click();
    s->findChild<QPushButton *>("group_Kinh doanh")->click();
    // Names are added once and in order: pressing the first group twice changes nothing, and tp2,
    // which is in both groups, keeps its first place.
    EXPECT_EQ(s->sharingUsers(), (QStringList { "tp1", "tp2", "tp3", "kd1" }));
    QCoreApplication::processEvents();
    auto *chips = s->findChild<vx::ui::ChipFlow *>("sharingChipFlow");
    ASSERT_NE(chips, nullptr);
    EXPECT_EQ(chips->names(), s->sharingUsers());
    // Chip 1 is tp2. After its removal tp3 slides under the pointer, and the second click must not
    // remove that one too.
    vx::test::doubleClick(chips, chips->chipRect(1).center());
    EXPECT_EQ(s->sharingUsers(), (QStringList { "tp1", "tp3", "kd1" }));
    EXPECT_EQ(chips->names(), s->sharingUsers());

    run(s->syncUserData());
    EXPECT_EQ(nav->lastSnackBarText(), "Đồng bộ danh sách người dùng thành công");
    EXPECT_EQ(s->savedUsers(), (QStringList { "an", "binh", "tp1" }));
    // The list is also written to the preferences, next to the copy the screen holds.
    EXPECT_EQ(prefs().getStringList("userList"), (QStringList { "an", "binh", "tp1" }));
    EXPECT_TRUE(s->findChild<QPushButton *>("addSharingButton")->isEnabled());
    const RecordedRequest sent = backend.requestsTo("/userlist")[0];
    EXPECT_FALSE(sent.hasHeader("Authorization"));

    // "Hủy" keeps the chips; "Xác nhận" takes the ticks, keeping names not offered.
    QDialog *pick = s->showUserSelectionDialog();
    EXPECT_TRUE(ticked(pick, "tp1"));
    EXPECT_FALSE(ticked(pick, "an"));
    clickUser(pick, "an");
    EXPECT_TRUE(ticked(pick, "an"));
    pick->findChild<QPushButton *>("userCancel")->click();
    EXPECT_EQ(s->sharingUsers(), (QStringList { "tp1", "tp3", "kd1" }));
    pick = s->showUserSelectionDialog();
    QCoreApplication::processEvents();
    pick->grab().save(QStringLiteral(VX_BINARY_DIR "/user_picker.png"));
    // Typing narrows the rows; a tick made while narrowed stays.
    QTest::keyClicks(pick->findChild<QLineEdit *>("userSearch"), "N");
    EXPECT_EQ(shownUsers(pick), (QStringList { "an", "binh" }));
    clickUser(pick, "an");
    pick->findChild<QLineEdit *>("userSearch")->clear();
    EXPECT_EQ(shownUsers(pick), (QStringList { "an", "binh", "tp1" }));
    // Takes the tick off tp1, which had come from the chips.
    clickUser(pick, "tp1");
    pick->findChild<QPushButton *>("userConfirm")->click();
    // tp3 and kd1 are not in the user list and stay, tp1 was unticked and goes, and the newly
    // ticked name is added at the end.
    EXPECT_EQ(s->sharingUsers(), (QStringList { "tp3", "kd1", "an" }));
    QCoreApplication::processEvents();
    window().grab().save(QStringLiteral(VX_BINARY_DIR "/scan-customer-form.png"));

    backend.on("GET", "/userlist", Reply::text("x", 500));
    run(s->syncUserData());
    EXPECT_EQ(nav->lastSnackBarText(), "Lỗi đồng bộ: Exception: Failed to load user list");
    // A failed sync leaves the earlier list in use.
    EXPECT_EQ(s->savedUsers(), (QStringList { "an", "binh", "tp1" }));
    // Valid JSON of the wrong shape, an object where a list is expected, must be reported like any
    // other failure.
    backend.on("GET", "/userlist", Reply::json(R"({"users":[]})"));
    run(s->syncUserData());
    EXPECT_TRUE(nav->lastSnackBarText().startsWith("Lỗi đồng bộ: "));
    // The busy flag is cleared after a failure too; otherwise no further sync could be told from a
    // running one.
    EXPECT_FALSE(s->syncingUsers());
    s->clearSharingUsers();
    EXPECT_TRUE(s->sharingUsers().isEmpty());
}

TEST_F(CustomerScreen, TheDemoBackendTakesTheCustomerAndItsContactsOnce)
{
    // Runs against a separate demo server process instead of the fixture's scripted backend, so
    // the replies come from that server's own logic.
    QProcess demo;
    const QString base = vx::test::startDemoBackend(demo, { "--client-key", "khoa_thu_nghiem" });
    ASSERT_FALSE(base.isEmpty());
    useSettings(QJsonObject { { "backend_url", base } });
    hs::CustomerBody body = hs::newCustomerBody("nv.an");
    // Two drafts are enough to cover both positions. The id is read from the body so that the
    // contacts belong to this customer.
    const QList<hs::KhachHangContactDraft> drafts = hs::predefinedDrafts(*body.value("uid"), "nv.an").mid(0, 2);
    // Calls the send directly with a body of just the opening keys, so none of the form's rules
    // apply here.
    const hs::SendOutcome first = run(hs::sendCustomerAndContacts(body, false, drafts, {}));
    EXPECT_FALSE(first.error);
    EXPECT_TRUE(first.customerAccepted);
    ASSERT_EQ(first.contacts.results.size(), 2);
    // Accepted contacts are reported by position in the list, not by id, which stays exact when
    // ids repeat.
    EXPECT_EQ(first.contacts.acceptedAt, (QList<qsizetype> { 0, 1 }));
    EXPECT_EQ(first.contacts.results[1].message, "Tạo mới thành công");

    // Created again, the demo refuses it as the real backend would duplicate it.
    const hs::SendOutcome again = run(hs::sendCustomerAndContacts(body, false, drafts, {}));
    ASSERT_TRUE(again.error);
    EXPECT_TRUE(vx::describeError(again.error).startsWith("Exception: Failed to submit customer data: 409, "));
    // The same body goes through as an update, so the refusal came from creating it twice and not
    // from its content.
    const hs::SendOutcome update = run(hs::sendCustomerAndContacts(body, true, drafts, {}));
    EXPECT_FALSE(update.error);
    // Drops connections kept open to the demo before its process is ended, so later requests do
    // not pick up a dead one.
    vx::http::resetConnections();
    demo.kill();
    demo.waitForFinished();
}

// The window's close button while a new customer's second contact is on its
// way: the window stays, busy, until the customer and both contacts are sent.
TEST_F(CustomerScreen, ACloseWaitsForTheCustomerAndBothContacts)
{
    auto gate = std::make_shared<ReplyGate>();
    backend.on("POST", "/hotelkhachhangmoi", Reply::json("{}"));
    // Only the second contact is held at the gate; the customer and the first contact are answered
    // at once.
    backend.on("POST", "/hotelcontactmoi", [gate](const RecordedRequest &r) {
        return r.body.contains("Anh Tuấn") ? Reply::json("{}").heldBy(gate) : Reply::json("{}");
    });
    AddKhachHangScreen *s = openEditor("tm.lan");
    // Set up before the send, so the close attempted later already finds the window waiting for
    // running writes.
    vx::closeAfterRunningWrites(&window());
    fillRequired(s, "Nhà hàng Sen");
    addContact(s, "Chị Lan");
    addContact(s, "Anh Tuấn");
    // The send button is on the contacts tab and has to be visible for a real click in the window.
    s->findChild<QTabWidget *>("customerTabs")->setCurrentIndex(1);
    auto *send = s->findChild<QPushButton *>("sendButton");
    ASSERT_NE(send, nullptr);
    ASSERT_TRUE(waitUntil([&] { return send->isVisible(); }));
    windowClick(send);
    // Both contact requests have arrived but the second has no answer yet, so a write is still
    // running when the window is asked to close.
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("/hotelcontactmoi").size() == 2; }))
        << paths().join(",").toStdString();
    // The gate opens through the callback, which lets the helper first see the window stay and
    // only then release the last reply.
    expectCloseWaitsFor(&window(), [&] { gate->open(); });
    EXPECT_EQ(paths(), (QStringList { "/hotelkhachhangmoi", "/hotelcontactmoi", "/hotelcontactmoi" }));
    EXPECT_TRUE(backend.allAnswered());
    // The count of running writes must come back to zero, since the window waits for exactly that
    // before it closes.
    EXPECT_EQ(vx::runningWrites(), 0);
}
