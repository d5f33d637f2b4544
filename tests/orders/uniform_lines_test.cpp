/*
 * Drives the dialog that adds lines to a uniform order and the administration screen that approves
 * or refuses orders. The line tests act as the supervisor and follow a choice from the combo boxes
 * through the posted JSON to the local row, for one employee and for batches of new hires. The
 * administration tests switch to another user, tap painted months and cards, and decide orders
 * from the details dialog. Loading and saving are asynchronous, so the tests wait for a visible
 * state or a callback before they check results, and install special replies before the action
 * that triggers them.
 */
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <atomic>

#include "core/detach.h"
#include "orders/uniform_fixture.h"
#include "projects/orders/adduniformitemdialog.h"
#include "projects/orders/dongphucmanager.h"
#include "projects/orders/orderdetailsdialog.h"
#include "projects/orders/uniform_lines_view.h"
#include "projects/orders/uniformorderscreen.h"
#include "support/window_input.h"

using namespace vx::test;
using vx::uniforms::Garment;

namespace {

// Gives the entries in box order, so a comparison fixes their sequence and also catches an extra
// entry.
QStringList itemsOf(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

} // namespace

class UniformLinesTest : public UniformTest {
protected:
    // Stores no order row: the dialog gets just the id "DP1" and the department. The wait is
    // needed because the employee box is filled by loading.
    AddUniformItemDialog *openLines(std::function<void()> done)
    {
        open(new QWidget);
        auto *d = new AddUniformItemDialog("DP1", "Tòa A", std::move(done));
        nav->showDialog(d);
        EXPECT_TRUE(waitUntil([d] { return d->isLoaded(); }));
        return d;
    }
    static void choose(QComboBox *box, const QString &text)
    {
        // findText() gives -1 for a text the box does not offer, which fails here instead of
        // silently clearing the selection.
        const int i = box->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        box->setCurrentIndex(i);
        // Qt emits activated() for a user's choice but not for setCurrentIndex(), so it is sent by
        // hand to imitate the user.
        Q_EMIT box->activated(i);
    }
    // Rows follow the employee list, so with CN1, CN2 and CN3 stored, row 0 is CN1 and row 2 is
    // CN3.
    static void pick(AddUniformItemDialog *d, int row)
    {
        auto *box = d->findChild<QComboBox *>("employeeBox");
        box->setCurrentIndex(row);
        Q_EMIT box->activated(row);
    }
};

TEST_F(UniformLinesTest, EmployeeLineCarriesTheProfileAndFifteenKeys)
{
    // The four employees cover a full profile, a gender in lower case, no profile and another
    // department. CN9 must not show up in the box.
    staff("CN1", "Tòa A", QString("Nam"), QString("2024-03-15"));
    staff("CN2", "Tòa A", QString("nam"));
    staff("CN3", "Tòa A", std::nullopt); // no profile
    staff("CN9", "Tòa B", QString("Nữ"));
    int done = 0;
    auto *d = openLines([&done] { ++done; });
    EXPECT_EQ(itemsOf(d->findChild<QComboBox *>("employeeBox")),
        QStringList({ "CN1 - ", "CN2 - ", "CN3 - " }));
    EXPECT_FALSE(d->saveButton()->isVisibleTo(d));

    pick(d, 0);
    // The profile arrives after the selection, so the garment lists may be read once the gender
    // has changed.
    ASSERT_TRUE(waitUntil([d] { return d->workingGender() == "Nam"; }));
    EXPECT_TRUE(d->saveButton()->isVisibleTo(d));
    EXPECT_EQ(d->saveButton()->text(), "Lưu");
    EXPECT_EQ(itemsOf(d->kindBox(Garment::Trousers)), QStringList { "Quần Nam" });
    // isVisibleTo(d) asks whether the size row would show inside the dialog, whether or not the
    // window is on screen.
    EXPECT_FALSE(d->sizeBox(Garment::Shirt)->parentWidget()->isVisibleTo(d));
    choose(d->kindBox(Garment::Shirt), "Áo xám tay lỡ");
    EXPECT_TRUE(d->sizeBox(Garment::Shirt)->parentWidget()->isVisibleTo(d));
    choose(d->sizeBox(Garment::Shirt), "Số 3");
    // Another kind clears the size and offers its own.
    choose(d->kindBox(Garment::Shirt), "Áo phông cam nam");
    EXPECT_FALSE(d->choice(Garment::Shirt).size);
    EXPECT_EQ(itemsOf(d->sizeBox(Garment::Shirt)), QStringList({ "M", "L", "XL" }));
    choose(d->sizeBox(Garment::Shirt), "L");
    // The shoes are left without a size on purpose: the kind must be saved with a null SizeGiay.
    choose(d->kindBox(Garment::Shoes), "Giày đinh");
    d->grab().save(QString(VX_BINARY_DIR) + "/uniform_lines.png");

    // "nam" in lower case gets the women's lists; the choices made stay.
    pick(d, 1);
    ASSERT_TRUE(waitUntil([d] { return d->workingGender() == "nam"; }));
    EXPECT_EQ(itemsOf(d->kindBox(Garment::Trousers)), QStringList { "Quần nữ" });
    EXPECT_EQ(d->choice(Garment::Shirt).kind, "Áo phông cam nam");
    EXPECT_EQ(d->kindBox(Garment::Shirt)->currentText(),
        "Áo phông cam nam"); // kept, shown after the options
    // No profile: no garments, no save button.
    pick(d, 2);
    ASSERT_TRUE(waitUntil([d] { return d->workingGender().isEmpty(); }));
    EXPECT_FALSE(d->saveButton()->isVisibleTo(d));

    // Back to CN1 after two other employees. The shirt and shoes chosen earlier must have survived
    // both changes, as the body below still contains them.
    pick(d, 0);
    ASSERT_TRUE(waitUntil([d] { return d->workingGender() == "Nam"; }));
    d->saveButton()->click();
    ASSERT_TRUE(waitUntil([&done] { return done == 1; }));
    const auto posts = backend.requestsTo("/chitietdpmoi");
    ASSERT_EQ(posts.size(), 1);
    EXPECT_FALSE(posts[0].hasHeader("Authorization"));
    // The uid is generated by the dialog, so it is read from the stored row; using it in the
    // expected body also proves that row and request carry the same one.
    const QList<ChiTietDPModel> lines = run(db().getChiTietDPByOrderUID("DP1"));
    ASSERT_EQ(lines.size(), 1);
    // Comparing bytes fixes the key order, null for what was not chosen, and an empty string
    // rather than null for the note. The issue date "2024-03-15" goes out as
    // "2024-03-15T00:00:00.000".
    EXPECT_EQ(posts[0].body,
        QByteArray(R"({"UID":")" + lines[0].uid.toUtf8()
            + R"(","OrderUID":"DP1","MaCN":"CN1","Ten":"Người CN1","GioiTinh":"Nam",)"
              R"("ThoiGianGanNhat":"2024-03-15T00:00:00.000","LoaiAo":"Áo phông cam nam","SizeAo":"L",)"
              R"("LoaiQuan":null,"SizeQuan":null,"LoaiGiay":"Giày đinh","SizeGiay":null,)"
              R"("LoaiKhac":null,"SizeKhac":null,"GhiChu":""})"));
}

TEST_F(UniformLinesTest, TwentyNewHiresOneAfterAnother)
{
    int done = 0;
    auto *d = openLines([&done] { ++done; });
    click(d, "newMenButton");
    EXPECT_TRUE(d->isNewHireMode());
    // New-hire mode starts at one line, and the button text follows the slider from there.
    EXPECT_EQ(d->saveButton()->text(), "Lưu (1 đơn)");
    EXPECT_EQ(labelsOf(d, "newHireTitle"), QStringList { "Đặt đồng phục cho nhân viên Nam mới" });
    d->findChild<QSlider *>("countSlider")->setValue(20);
    EXPECT_EQ(d->saveButton()->text(), "Lưu (20 đơn)");
    // The count is kept across a switch; entering the mode again clears the choices.
    choose(d->kindBox(Garment::Shirt), "Áo mới 2025");
    click(d, "backToEmployeesButton");
    EXPECT_EQ(d->choice(Garment::Shirt).kind, "Áo mới 2025");
    click(d, "newWomenButton");
    EXPECT_EQ(d->count(), 20);
    EXPECT_EQ(d->workingGender(), "Nữ");
    EXPECT_FALSE(d->choice(Garment::Shirt).kind);
    // Entering the men's mode afresh leaves 20 lines and no garment, which is why LoaiAo is
    // expected to be null in each post below.
    click(d, "backToEmployeesButton");
    click(d, "newMenButton");

    // Atomic, so the counts hold even if two requests are handled at the same time. fetch_add()
    // returns the value before adding: anything above 0 means another post was still being
    // handled.
    std::atomic<int> inFlight { 0 }, overlap { 0 };
    backend.on("POST", "/chitietdpmoi", [&](const RecordedRequest &) {
        if (inFlight.fetch_add(1) > 0)
            ++overlap;
        // Widens the window in which a second post could overlap; decides nothing.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        inFlight.fetch_sub(1);
        return Reply::text("OK");
    });
    d->saveButton()->click();
    // Checked right after the click, without waiting: the button must be disabled before the first
    // answer arrives, or a second click could start another batch.
    EXPECT_FALSE(d->saveButton()->isEnabled());
    d->saveButton()->click(); // ignored while the batch runs
    ASSERT_TRUE(waitUntil([&done] { return done == 1; }));
    const auto posts = backend.requestsTo("/chitietdpmoi");
    ASSERT_EQ(posts.size(), 20);
    EXPECT_EQ(overlap.load(), 0);
    // The clock stands still, so all codes share one millisecond value and differ in the index
    // alone, from "-0" to "-19".
    const QString ms = QString::number(clock->now().toMSecsSinceEpoch());
    for (int i = 0; i < 20; ++i) {
        const QJsonObject o = QJsonDocument::fromJson(posts[i].body).object();
        EXPECT_EQ(o.value("MaCN").toString(), QString("HDM-NAM-%1-%2").arg(ms).arg(i));
        EXPECT_EQ(o.value("Ten").toString(), "Hợp đồng mới Nam");
        EXPECT_EQ(o.value("GioiTinh").toString(), "Nam");
        EXPECT_TRUE(o.value("ThoiGianGanNhat").isNull());
        EXPECT_TRUE(o.value("LoaiAo").isNull());
        // The fixed sentence ends in a space because a typed note is appended to it; here none was
        // typed.
        EXPECT_EQ(o.value("GhiChu").toString(), "Đặt hàng chuẩn bị nhân viên mới. ");
    }
    EXPECT_EQ(count("chitietdp"), 20);
}

TEST_F(UniformLinesTest, AFailedNewHireSaveRetriesOnlyTheLinesNotStored)
{
    int done = 0;
    auto *d = openLines([&done] { ++done; });
    click(d, "newWomenButton");
    d->findChild<QSlider *>("countSlider")->setValue(20);
    d->findChild<QPlainTextEdit *>("noteField")->setPlainText("Ca đêm");
    // Counts posts over both attempts. The third gets the 500, so two lines are stored and 20 - 2
    // = 18 remain. The retry carries on at 4, so the failure does not come again.
    std::atomic<int> seen { 0 };
    backend.on("POST", "/chitietdpmoi", [&seen](const RecordedRequest &) {
        return ++seen == 3 ? Reply::text("x", 500) : Reply::text("OK");
    });
    d->saveButton()->click();
    // A failed save does not call `done`, so the message is what the test can wait for.
    ASSERT_TRUE(waitUntil([this] { return !nav->lastSnackBarText().isEmpty(); }));
    EXPECT_EQ(nav->lastSnackBarText(), "Lỗi khi lưu chi tiết: Exception: Server returned 500");
    EXPECT_EQ(count("chitietdp"), 2);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(d->count(), 18);
    EXPECT_EQ(d->saveButton()->text(), "Lưu (18 đơn)");
    EXPECT_TRUE(d->saveButton()->isEnabled());

    // Without clearing, the three posts of the first attempt would be counted too, giving 21
    // instead of 18.
    backend.clearRequests();
    d->saveButton()->click();
    ASSERT_TRUE(waitUntil([&done] { return done == 1; }));
    const auto retry = backend.requestsTo("/chitietdpmoi");
    ASSERT_EQ(retry.size(), 18);
    // The index runs over the lines of this attempt: 18 lines are numbered 0 to 17.
    const QJsonObject last = QJsonDocument::fromJson(retry.last().body).object();
    EXPECT_TRUE(last.value("MaCN").toString().startsWith("HDM-NU-"));
    EXPECT_TRUE(last.value("MaCN").toString().endsWith("-17"));
    EXPECT_EQ(last.value("GhiChu").toString(), "Đặt hàng chuẩn bị nhân viên mới. Ca đêm");
    // Two rows from the first attempt and 18 from the second, so no line is lost or stored twice.
    EXPECT_EQ(count("chitietdp"), 20);
}

TEST_F(UniformLinesTest, SavingWithoutAnEmployeeAndTheDetailDialogsCallback)
{
    staff("CN1", "Tòa A", QString("Nữ"));
    store(order("DP1", QDate(2024, 5, 1), QString("Nháp")));
    open(new QWidget);
    // Starts with an empty line list, so the count of 1 further down can come from the added line
    // alone.
    auto *details = new OrderDetailsDialog(stored("DP1"), {}, [] {});
    nav->showDialog(details);
    click(details, "addButton");
    // Waits for the type of the top dialog first, since topAs() gives null while the details are
    // still on top.
    ASSERT_TRUE(waitUntil([this] {
        return topAs<AddUniformItemDialog>() && topAs<AddUniformItemDialog>()->isLoaded();
    }));
    auto *d = topAs<AddUniformItemDialog>();
    // Called directly because the save button is not offered without an employee. The message is
    // checked with no wait in between, so saveItem() must refuse before it first suspends.
    vx::detach(d->saveItem());
    EXPECT_EQ(nav->lastSnackBarText(), "Vui lòng chọn nhân viên");
    pick(d, 0);
    ASSERT_TRUE(waitUntil([d] { return d->workingGender() == "Nữ"; }));
    d->saveButton()->click();
    // The callback closes the line dialog and the count follows at once.
    ASSERT_TRUE(waitUntil([&] { return top() == details && details->details().size() == 1; }));
    EXPECT_EQ(labelsOf(details, "detailCount"), QStringList { "Danh sách chi tiết (1)" });
    const QJsonObject body
        = QJsonDocument::fromJson(backend.requestsTo("/chitietdpmoi").last().body).object();
    // Tells an empty string from both null and a missing key: value() returns an undefined value
    // for a key that is absent.
    EXPECT_EQ(body.value("GhiChu"), QJsonValue(""));
    EXPECT_TRUE(body.value("ThoiGianGanNhat").isNull());
}

// ---------------------------------------------------------------- administration

class UniformAdminTest : public UniformTest {
protected:
    // The base SetUp signs in giamsat1; the user is changed afterwards so that decisions carry
    // quanly1, which tells the approver from the order's creator.
    void SetUp() override
    {
        UniformTest::SetUp();
        run(UserCredentials::current()->setCredentials("quanly1", "x"));
    }
    // Expands after loading, since the months come from the loaded orders. Both states are set
    // explicitly, so a test does not rely on the screen's default.
    DongPhucManager *openManager(bool expanded = true)
    {
        auto *m = open(new DongPhucManager);
        EXPECT_TRUE(waitUntil([m] { return !m->isLoading(); }));
        m->setAllMonthsExpanded(expanded);
        return m;
    }
    // Each month entry's key and the status headings shown under it.
    static QStringList blocksOf(const DongPhucManager *m)
    {
        // Flattens the list into one text per month. An open April with two headings reads
        // "2024-04=Gửi (2)|Duyệt (1)" and a closed one "2024-04=". Headings belong to the last
        // month seen; mid(6) cuts off "month:".
        QStringList out;
        for (const vx::projects::CardRow &r : m->list()->rows()) {
            if (r.id.startsWith("month:"))
                out << r.id.mid(6) + "=";
            else if (r.kind == vx::projects::CardRow::Heading && !out.isEmpty())
                out.last() += (out.last().endsWith("=") ? "" : "|") + r.lines.first().text;
        }
        return out;
    }
    // Gives uids in painted order. Cards in closed months have no row and are therefore missing,
    // so expand the months first.
    static QStringList cardUids(const DongPhucManager *m)
    {
        QStringList out;
        for (const vx::projects::CardRow &r : m->list()->rows())
            if (r.id.startsWith("order:"))
                out << r.id.mid(6);
        return out;
    }
};

TEST_F(UniformAdminTest, MonthsInFirstSeenOrderAndOnlyTheThreeStatuses)
{
    // A comes first and is in April, so April leads, then May from B, then the entry without a
    // date from D. B is a draft, D has its status in lower case and F is completed: they create or
    // join a month but get no heading.
    store(order("A", QDate(2024, 4, 1), QString("Gửi"), "Tòa B"));
    store(order("B", QDate(2024, 5, 1), QString("Nháp")));
    store(order("C", QDate(2024, 4, 1), QString("Duyệt")));
    store(order("D", std::nullopt, QString("gửi")));
    store(order("E", QDate(2024, 4, 1), QString("Gửi")));
    store(order("F", QDate(2024, 4, 1), QString("Hoàn thành")));
    store(order("G", QDate(2024, 4, 1), QString("Từ chối")));
    // Entries start closed; a tap on a painted entry opens it, a second closes it.
    auto *m = openManager(false);
    auto *list = m->list();
    EXPECT_EQ(blocksOf(m), QStringList({ "2024-04=", "2024-05=", "Không có ngày=" }));
    EXPECT_EQ(cardTexts(list, "monthToggle"),
        QStringList({ "Tháng 2024-04", "Tháng 2024-05", "Tháng Không có ngày" }));
    // Row 0 is the April entry, and it stays row 0 when opened because its headings and cards are
    // inserted below it.
    tapRow(list, 0);
    EXPECT_TRUE(m->isMonthExpanded("2024-04"));
    EXPECT_EQ(blocksOf(m),
        QStringList({ "2024-04=Gửi (2)|Duyệt (1)|Từ chối (1)", "2024-05=", "Không có ngày=" }));
    tapRow(list, 0);
    EXPECT_EQ(blocksOf(m), QStringList({ "2024-04=", "2024-05=", "Không có ngày=" }));
    m->setAllMonthsExpanded(true);
    EXPECT_EQ(blocksOf(m),
        QStringList({ "2024-04=Gửi (2)|Duyệt (1)|Từ chối (1)", "2024-05=", "Không có ngày=" }));
    // Cards are grouped by status before storing order counts: A and E are sent, C is approved, G
    // is refused, although C was stored before E.
    EXPECT_EQ(cardUids(m), QStringList({ "A", "E", "C", "G" }));
    EXPECT_EQ(cardTexts(list, "cardTitle").first(), "Tòa B - Thay thế");
    // Border and status text in the status colour, two wide.
    for (const auto &[uid, colour] : { std::pair { "A", QColor(0x1E, 0x88, 0xE5) },
             std::pair { "C", QColor(0x43, 0xA0, 0x47) }, std::pair { "G", QColor(0xE5, 0x39, 0x35) } }) {
        const vx::projects::CardRow &row = list->rows().at(rowOf(list, QString("order:") + uid));
        EXPECT_EQ(row.border, colour) << uid;
        EXPECT_EQ(row.borderWidth, 2) << uid;
        EXPECT_EQ(lineOf(row, "cardStatus")->colour, colour) << uid;
    }
    m->grab().save(QString(VX_BINARY_DIR) + "/uniform_admin.png");
}

TEST_F(UniformAdminTest, ApprovingMovesTheCardWithTheApprover)
{
    store(order("A", QDate(2024, 5, 1), QString("Gửi")));
    storeLine("L1", "A", QString("Áo xám tay lỡ"));
    auto *m = openManager();
    // A tap on the painted card opens its details.
    tapRow(m->list(), rowOf(m->list(), "order:A"));
    ASSERT_TRUE(waitUntil([this] { return top()->objectName() == "adminDetails"; }));
    // The null name collects all labels of the dialog, whatever they are called.
    EXPECT_TRUE(labelsOf(top(), QString()).contains("Danh sách hàng:"));
    auto *cards = top()->findChild<vx::uniforms::UniformLinesView *>("lineCards");
    ASSERT_TRUE(cards);
    ASSERT_EQ(cards->lines().size(), 1);
    // The line was stored with a shirt but no size, so the text ends right after "Size ".
    EXPECT_EQ(vx::uniforms::UniformLinesView::cardTexts(cards->lines().first()),
        QStringList({ "Tên L1", "Mã NV: CN-L1", "Áo: Áo xám tay lỡ - Size " }));
    top()->grab().save(QString(VX_BINARY_DIR) + "/uniform_admin_details.png");
    bool ended = false;
    // Connected before the click, so the signal cannot be missed however fast the backend answers.
    QObject::connect(m, &DongPhucManager::decisionEnded, m, [&ended] { ended = true; });
    click(top(), "approveButton");
    // The dialog closes on the press itself, before the decision has been answered.
    EXPECT_EQ(nav->dialogCount(), 0);
    ASSERT_TRUE(waitUntil([&ended] { return ended; }));
    const auto post = backend.requestsTo("/dongphuccapnhat").last();
    EXPECT_TRUE(post.header("Authorization").startsWith("Bearer "));
    // The body is one JSON string holding escaped JSON, not an object. The raw comparison fixes
    // both that wrapping and the key order.
    EXPECT_EQ(post.body,
        QByteArray(R"("{\"UID\":\"A\",\"TrangThai\":\"Duyệt\",\"NguoiDung\":\"quanly1\"}")"));
    const DongPhucModel after = stored("A");
    EXPECT_EQ(after.trangThai, "Duyệt");
    EXPECT_EQ(after.nguoiDung, "quanly1");
    // Deciding must change status and user but leave the month alone; order() is used here just to
    // build the expected month value.
    EXPECT_EQ(after.thang, order("A", QDate(2024, 5, 1), {}).thang);
    // Still one row: the decision replaces the order instead of adding a second.
    EXPECT_EQ(count("dongphuc"), 1);
    // Expanded again, so the check does not depend on whether the months stay open after the
    // decision.
    m->setAllMonthsExpanded(true);
    EXPECT_EQ(blocksOf(m), QStringList { "2024-05=Duyệt (1)" });
    EXPECT_EQ(cardTexts(m->list(), "cardUser"), QStringList { "Người dùng: quanly1" });

    // A decided order offers only "Đóng".
    vx::detach(m->showOrderDetails(stored("A")));
    ASSERT_TRUE(waitUntil([this] { return top()->objectName() == "adminDetails"; }));
    EXPECT_FALSE(top()->findChild<QPushButton *>("approveButton"));
    EXPECT_TRUE(top()->findChild<QPushButton *>("closeButton"));
}

TEST_F(UniformAdminTest, ARefusedDecisionKeepsTheRowAndASecondDecisionWaits)
{
    store(order("A", QDate(2024, 5, 1), QString("Gửi")));
    auto *m = openManager();
    // The delay keeps the first decision pending while the second call is made; the 500 then makes
    // it fail.
    Reply slow = Reply::text("x", 500);
    slow.delayMs = 300;
    backend.on("POST", "/dongphuccapnhat", slow);
    int ended = 0;
    QObject::connect(m, &DongPhucManager::decisionEnded, m, [&ended] { ++ended; });
    vx::detach(m->updateOrderStatus(stored("A"), "Từ chối"));
    // While the first is on its way.
    QCoro::Task<> second = m->updateOrderStatus(stored("A"), "Duyệt");
    ASSERT_TRUE(waitUntil([&ended] { return ended == 1; }));
    ASSERT_TRUE(waitUntil([&second] { return second.isReady(); }));
    // One request in all: the second decision was dropped, not queued until the first had ended.
    EXPECT_EQ(backend.requestsTo("/dongphuccapnhat").size(), 1);
    EXPECT_EQ(nav->lastSnackBarText(), "Error updating order: Exception: Failed to update order");
    // After the refusal the local row keeps both its status and its user, so nothing was written
    // ahead of the answer.
    EXPECT_EQ(stored("A").trangThai, "Gửi");
    EXPECT_EQ(stored("A").nguoiDung, "giamsat1");
}

// The order's card opened again while its first decision is on its way
// offers no second one: pressed, it would close the dialog and be dropped.
TEST_F(UniformAdminTest, DetailsOpenedWhileTheDecisionIsOnItsWayOfferNoSecondOne)
{
    store(order("A", QDate(2024, 5, 1), QString("Gửi")));
    auto *m = openManager();
    // The reply is held until the test opens the gate, so the steps in between do not depend on
    // timing.
    auto gate = std::make_shared<ReplyGate>();
    backend.on("POST", "/dongphuccapnhat", Reply::text("ok").heldBy(gate));
    int ended = 0;
    QObject::connect(m, &DongPhucManager::decisionEnded, m, [&ended] { ++ended; });
    // Clicks through the dialog's window instead of calling click(). The ASSERTs leave this lambda
    // alone, not the test.
    const auto pressIn = [](QWidget *dialog, const char *name) {
        auto *b = dialog->findChild<QPushButton *>(QString::fromLatin1(name));
        ASSERT_TRUE(b) << name;
        ASSERT_EQ(b->window(), dialog);
        vx::test::windowClick(b);
    };
    tapRow(m->list(), rowOf(m->list(), "order:A"));
    ASSERT_TRUE(waitUntil([this] { return top()->objectName() == "adminDetails"; }));
    pressIn(top(), "approveButton");
    // Reopening makes sense once the request has reached the backend; from here until the gate
    // opens the decision is pending.
    ASSERT_TRUE(waitUntil([this] { return backend.requestsTo("/dongphuccapnhat").size() == 1; }));
    EXPECT_EQ(nav->dialogCount(), 0);

    tapRow(m->list(), rowOf(m->list(), "order:A"));
    ASSERT_TRUE(waitUntil([this] { return nav->dialogCount() == 1; }));
    // The reply is still held and the decision unanswered, so it must be the pending state that
    // withholds both buttons from this sent order.
    EXPECT_FALSE(top()->findChild<QPushButton *>("approveButton"));
    EXPECT_FALSE(top()->findChild<QPushButton *>("rejectButton"));
    pressIn(top(), "closeButton");
    ASSERT_TRUE(waitUntil([this] { return nav->dialogCount() == 0; }));
    gate->open();
    ASSERT_TRUE(waitUntil([&ended] { return ended == 1; }));
    // Closing the second dialog neither cancelled the first decision nor sent another.
    EXPECT_EQ(backend.requestsTo("/dongphuccapnhat").size(), 1);
    EXPECT_EQ(stored("A").trangThai, "Duyệt");
}

TEST_F(UniformAdminTest, TheMonthListHoldsNoWidgetPerRow)
{
    // Returns the number of widgets below the screen for n orders. Equal numbers for 5 and 500
    // show that rows are painted and not built from widgets.
    const auto widgetsWith = [this](int n) {
        run(db().clearTable(QStringLiteral("dongphuc")));
        QList<vx::data::ColumnMap> rows;
        // Five orders fall into January to May, 500 into all twelve months, with both statuses in
        // turn, so month entries and headings multiply as well as cards.
        for (int i = 0; i < n; ++i)
            rows << order(QString("O%1").arg(i), QDate(2024, 1 + i % 12, 1), QString(i % 2 ? "Gửi" : "Duyệt")).toMap();
        run(db().transactionalBatchInsert(QStringLiteral("dongphuc"), rows));
        // Removes the previous screen, so its widgets and data play no part in the next count. On
        // the first pass the pointer is null.
        delete nav.data();
        auto *m = openManager();
        // Guards the comparison: two empty or closed lists would have equal widget counts too.
        EXPECT_EQ(cardUids(m).size(), n);
        // Paints before counting, so widgets created during painting would be included.
        m->repaint();
        return m->findChildren<QWidget *>().size();
    };
    // One after the other: the order of two arguments is unspecified.
    const auto few = widgetsWith(5);
    const auto many = widgetsWith(500);
    EXPECT_EQ(few, many);
}


TEST_F(UniformAdminTest, TheDetailsCardsArePaintedAsTallAsTheirTextsWithoutAWidgetPerLine)
{
    store(order("A", QDate(2024, 5, 1), QString("Gửi")));
    auto *m = openManager();
    const auto openWith = [&](int n) {
        run(db().clearTable(QStringLiteral("chitietdp")));
        QList<vx::data::ColumnMap> rows;
        for (int i = 0; i < n; ++i) {
            ChiTietDPModel l;
            l.uid = QString("L%1").arg(i);
            l.orderUID = "A";
            l.maCN = QString("CN-%1").arg(i);
            l.ten = QString("Trần Văn %1").arg(i);
            l.loaiAo = QString("Áo xám tay lỡ");
            l.sizeAo = QString("Số %1").arg(i % 4);
            if (i % 2 == 0)
                l.loaiQuan = QString("Quần Nam");
            if (i == 1)
                l.ghiChu = QString("Đổi size khi nhận, giao trước ngày 20 cho ca sáng ở sảnh chính tòa B <b>x</b>");
            rows << l.toMap();
        }
        run(db().transactionalBatchInsert(QStringLiteral("chitietdp"), rows));
        // An earlier details dialog has to go first: it has the same object name, so the wait
        // below would accept it and count the old widgets.
        while (nav->dialogCount() > 0)
            nav->pop();
        vx::detach(m->showOrderDetails(stored("A")));
        EXPECT_TRUE(waitUntil([this] { return top()->objectName() == "adminDetails"; }));
        top()->repaint();
        return top()->findChildren<QWidget *>().size();
    };
    // One after the other: the order of two arguments is unspecified.
    const auto few = openWith(5);
    const auto many = openWith(500);
    EXPECT_EQ(few, many);
    auto *cards = top()->findChild<vx::uniforms::UniformLinesView *>("lineCards");
    ASSERT_TRUE(cards);
    EXPECT_EQ(cards->lines().size(), 500);
    // Outside text stays plain; a garment without a kind has no line.
    EXPECT_EQ(vx::uniforms::UniformLinesView::cardTexts(cards->lines().at(1)),
        QStringList({ "Trần Văn 1", "Mã NV: CN-1", "Áo: Áo xám tay lỡ - Size Số 1",
            "Ghi chú: Đổi size khi nhận, giao trước ngày 20 cho ca sáng ở sảnh chính tòa B <b>x</b>" }));
    // A card is as tall as its lines: one with trousers is taller than one
    // without, the wrapped note taller still, and a narrower list wraps more.
    const int plain = cards->rowRect(3).height(), trousers = cards->rowRect(2).height(),
              note = cards->rowRect(1).height();
    // Row 3 has a shirt alone, row 2 adds trousers and row 1 a note, so the height differences
    // come from those texts.
    EXPECT_GT(trousers, plain);
    EXPECT_GT(note, plain);
    top()->grab().save(QString(VX_BINARY_DIR) + "/uniform_admin_cards.png");
    cards->resize(260, cards->height());
    QCoreApplication::processEvents();
    // Forces the layout at the new width of 260, so the height read next is not the one from
    // before the resize.
    cards->doItemsLayout();
    EXPECT_GT(cards->rowRect(1).height(), note);
    // The arrows scroll the cards.
    cards->setFocus();
    const int before = cards->verticalScrollBar()->value();
    // End goes to the last of 500 cards, which cannot all fit in the view, so the scroll bar has
    // to move.
    QTest::keyClick(cards, Qt::Key_End);
    EXPECT_GT(cards->verticalScrollBar()->value(), before);
}
