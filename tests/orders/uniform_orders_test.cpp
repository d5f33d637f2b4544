/*
 * Checks the ordering of uniforms in two layers. The UniformRules tests call plain functions on
 * fixed values: month grouping, status colours, the date window and the option lists. The
 * UniformTest cases put rows in the local table, open a screen or dialog through the navigator and
 * drive it with clicks. They then compare what the test backend received, what the local table
 * holds and what the page shows. Loading and posting run asynchronously, so a reply is set before
 * the click that needs it, and results are awaited before they are read.
 */
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QTest>
#include <QWindow>
#include <atomic>
#include <memory>

#include "core/detach.h"
#include "core/dialog_hold.h"
#include "core/running_writes.h"
#include "orders/uniform_fixture.h"
#include "support/double_click.h"
#include "support/window_input.h"
#include "projects/orders/editorderdialog.h"
#include "projects/orders/newuniformorderscreen.h"
#include "projects/orders/orderdetailsdialog.h"
#include "projects/orders/uniform_lines_view.h"
#include "projects/orders/uniform_options.h"
#include "projects/orders/uniformorderscreen.h"
#include "ui/page_header.h"

using namespace vx::test;
using vx::uniforms::Garment;

namespace {

// Flattens each group to "key:uid,uid", so one comparison covers the keys, the order of the groups
// and the order inside them. A group "05/2024" holding B and E becomes "05/2024:B,E".
QStringList keysOf(const QList<vx::uniforms::UniformMonth> &groups)
{
    QStringList out;
    for (const auto &g : groups) {
        QStringList ids;
        for (const auto &o : g.orders)
            ids << o.uid;
        out << g.key + ":" + ids.join(",");
    }
    return out;
}

} // namespace

TEST(UniformRules, MonthGroupsOfBothLists)
{
    const auto o = [](const char *uid, std::optional<QDate> month) {
        DongPhucModel m;
        m.uid = uid;
        if (month)
            m.thang = vx::data::DateTime::localMidnight(*month);
        return m;
    };
    // D repeats A's month after other months have come between, and F falls on another day of C's
    // month. Both must join the earlier group, so grouping goes by year and month, not by
    // neighbours or exact date. B has no month: it is absent from the first result and forms a
    // group of its own in the second. E shows that the year counts before the month, as 12/2023
    // sorts after 04/2024.
    const QList<DongPhucModel> orders { o("A", QDate(2024, 4, 1)), o("B", std::nullopt),
        o("C", QDate(2024, 11, 1)), o("D", QDate(2024, 4, 1)), o("E", QDate(2023, 12, 1)),
        o("F", QDate(2024, 11, 15)) };
    // The department's list: newest month first, no month left out.
    EXPECT_EQ(keysOf(vx::uniforms::groupNewestMonthFirst(orders)),
        QStringList({ "11/2024:C,F", "04/2024:A,D", "12/2023:E" }));
    // The approvers' list: in the order the months are first met.
    EXPECT_EQ(keysOf(vx::uniforms::groupFirstSeen(orders)),
        QStringList({ "2024-04:A,D", "Không có ngày:B", "2024-11:C,F", "2023-12:E" }));
}

TEST(UniformRules, StatusColours)
{
    // An empty text means that the rule names no text colour; the list then draws the card in the
    // palette's ordinary ink.
    struct Case {
        std::optional<QString> status;
        QColor background;
        std::optional<QColor> text;
    };
    // The list's rule ignores case, accented letters included, so "DUYỆT" gets the colours of an
    // approved order. The whole text must match, though: "Đã duyệt" contains the word and still
    // falls back to white, as does a missing status.
    const QList<Case> cases {
        { "Nháp", QColor(0xE0, 0xE0, 0xE0), std::nullopt },
        { "nháp", QColor(0xE0, 0xE0, 0xE0), std::nullopt },
        { "Gửi", QColor(0xE3, 0xF2, 0xFD), std::nullopt },
        { "DUYỆT", QColor(0xE8, 0xF5, 0xE9), QColor(0x2E, 0x7D, 0x32) },
        { "Từ chối", QColor(0xFF, 0xEB, 0xEE), QColor(0xC6, 0x28, 0x28) },
        { "Hoàn thành", QColor(0xF3, 0xE5, 0xF5), QColor(0x6A, 0x1B, 0x9A) },
        { "Tu choi", QColor(Qt::white), std::nullopt }, // no accent folding
        { "Đã duyệt", QColor(Qt::white), std::nullopt },
        { std::nullopt, QColor(Qt::white), std::nullopt },
    };
    for (const Case &c : cases) {
        const auto colours = vx::uniforms::listCardColors(c.status);
        // The status is printed with a failure because the loop would otherwise not tell which
        // case went wrong.
        EXPECT_EQ(colours.background, c.background) << c.status.value_or("(none)").toStdString();
        EXPECT_EQ(colours.text, c.text) << c.status.value_or("(none)").toStdString();
    }
    // The admin colours are a separate table with exact matching: "Gửi" is blue, while "gửi" drops
    // to the grey fallback. In the list's rule the two spellings would be equal.
    EXPECT_EQ(vx::uniforms::adminStatusColor(QString("Gửi")), QColor(0x1E, 0x88, 0xE5));
    EXPECT_EQ(vx::uniforms::adminStatusColor(QString("Duyệt")), QColor(0x43, 0xA0, 0x47));
    EXPECT_EQ(vx::uniforms::adminStatusColor(QString("Từ chối")), QColor(0xE5, 0x39, 0x35));
    EXPECT_EQ(vx::uniforms::adminStatusColor(QString("gửi")), QColor(0x9E, 0x9E, 0x9E));
}

TEST(UniformRules, ReceiveDateWindow)
{
    struct Case {
        QDate today, first, last;
    };
    // The window runs from the first day of today's month to the last day of the third month after
    // it. From 30 November 2024 that is February 2025, so it ends on the 28th: the end follows the
    // length of its own month, not today's day number. The November, December and October cases
    // also cross the year.
    for (const Case &c : { Case { { 2024, 5, 10 }, { 2024, 5, 1 }, { 2024, 8, 31 } },
             Case { { 2024, 11, 30 }, { 2024, 11, 1 }, { 2025, 2, 28 } },
             Case { { 2024, 12, 1 }, { 2024, 12, 1 }, { 2025, 3, 31 } },
             Case { { 2023, 10, 31 }, { 2023, 10, 1 }, { 2024, 1, 31 } } }) {
        const auto w = vx::uniforms::receiveDateWindow(c.today);
        EXPECT_EQ(w.first, c.first) << c.today.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(w.last, c.last) << c.today.toString(Qt::ISODate).toStdString();
    }
}

TEST(UniformRules, OptionListsByGender)
{
    using vx::uniforms::kindOptions;
    using vx::uniforms::sizeOptions;
    EXPECT_EQ(kindOptions(Garment::Shirt, "Nam"),
        QStringList({ "Áo xám tay lỡ", "Áo xanh nam thêu logo", "Áo xám cổ pha tím nam",
            "Áo phông cam nam", "Áo mới 2025" }));
    // Only the exact text "Nam" selects the men's list. The other non-empty values tried here,
    // "nam" and "NAM" among them, get the women's list, and an empty gender gets no options.
    const QStringList women { "Áo nữ xanh thêu logo", "Áo phông cam nữ", "Áo xám tay lỡ",
        "Áo mới 2025" };
    for (const char *g : { "Nữ", "nam", "NAM", "Khác" })
        EXPECT_EQ(kindOptions(Garment::Shirt, g), women) << g;
    EXPECT_TRUE(kindOptions(Garment::Shirt, "").isEmpty());
    EXPECT_EQ(kindOptions(Garment::Trousers, "Nam"), QStringList({ "Quần Nam" }));
    EXPECT_EQ(kindOptions(Garment::Trousers, "nam"), QStringList({ "Quần nữ" }));
    EXPECT_EQ(kindOptions(Garment::Shoes, "Nữ").size(), 7);
    EXPECT_EQ(kindOptions(Garment::Other, "Nữ").last(), "Áo mùa đông");

    // Count, first and last pin down both ends of a size list without spelling it out; the sizes
    // between them are not compared.
    struct Case {
        Garment g;
        const char *gender, *kind;
        int count;
        const char *first, *last;
    };
    for (const Case &c : {
             // The numbered ranges include both ends: "Số 36" to "Số 43" makes 43 - 36 + 1 = 8
             // sizes. Sizes may depend on the gender as well as the kind, as "Giày đinh" has 7 for
             // "Nam" and 3 for "Nữ". Trousers differ from shirts here: "Quần Nam" yields its six
             // sizes under "Nữ" too.
             Case { Garment::Shoes, "Nam", "Giày lưới", 8, "Số 36", "Số 43" },
             Case { Garment::Shoes, "Nam", "Sục lưới", 9, "Số 36", "Số 44" },
             Case { Garment::Shoes, "Nam", "Giày đinh", 7, "Số 38", "Số 44" },
             Case { Garment::Shoes, "Nữ", "Giày đinh", 3, "Số 38", "Số 40" },
             Case { Garment::Shoes, "Nữ", "Giày asian nữ", 9, "Số 35", "Số 43" },
             Case { Garment::Shoes, "Nam", "Rọ đen Kim Long", 5, "Số 39", "Số 43" },
             Case { Garment::Shoes, "Nữ", "Dép rọ đỏ nữ", 5, "Số 39", "Số 43" },
             Case { Garment::Shoes, "Nam", "Dép tổ ong cỡ", 1, "Đôi", "Đôi" },
             Case { Garment::Shirt, "Nam", "Áo phông cam nam", 3, "M", "XL" },
             Case { Garment::Shirt, "Nữ", "Áo mới 2025", 5, "S", "XXL" },
             Case { Garment::Shirt, "Nữ", "Áo xám tay lỡ", 6, "Số 1", "Số 6" },
             Case { Garment::Trousers, "Nữ", "Quần Nam", 6, "Size 1", "Size 6" },
             Case { Garment::Other, "Nam", "Mũ BV", 1, "Cái", "Cái" },
             Case { Garment::Other, "Nữ", "Cặp tóc mới", 1, "Cái", "Cái" },
             Case { Garment::Other, "Nam", "Bộ phòng mổ", 6, "Số 1", "Số 6" },
         }) {
        const QStringList sizes = sizeOptions(c.g, c.gender, c.kind);
        // This has to be an ASSERT: first() and last() may not be called on an empty list.
        ASSERT_EQ(sizes.size(), c.count) << c.kind;
        EXPECT_EQ(sizes.first(), c.first) << c.kind;
        EXPECT_EQ(sizes.last(), c.last) << c.kind;
    }
    // A kind of the other gender's list has no sizes here.
    EXPECT_TRUE(sizeOptions(Garment::Shirt, "Nữ", "Áo phông cam nam").isEmpty());
    EXPECT_TRUE(sizeOptions(Garment::Other, "Nam", "Cặp tóc mới").isEmpty());
}

TEST_F(UniformTest, ListGroupsByMonthWithCardsColouredByStatus)
{
    // C has no month and X belongs to another department, so neither may appear. The other four
    // fall into two months and are stored with the older month first, so the expected order cannot
    // come from the order of storing.
    store(order("A", QDate(2024, 4, 1), QString("Duyệt")));
    store(order("B", QDate(2024, 5, 1), QString("Nháp")));
    store(order("C", std::nullopt, QString("Gửi")));
    store(order("D", QDate(2024, 4, 1), QString("từ chối")));
    store(order("E", QDate(2024, 5, 1), std::nullopt));
    store(order("X", QDate(2024, 5, 1), QString("Gửi"), "Tòa B"));
    auto *list = open(new UniformOrderScreen("Tòa A"));
    ASSERT_TRUE(waitUntil([list] { return !list->isLoading(); }));
    EXPECT_EQ(keysOf(list->groups()), QStringList({ "05/2024:B,E", "04/2024:A,D" }));
    auto *cards = list->list();
    EXPECT_EQ(cardTexts(cards, "monthHeading"), QStringList({ "Tháng 05/2024", "Tháng 04/2024" }));
    // The texts come in the order of the rows: B, E, A, D. E has no status and keeps its label
    // with nothing after it, and D's status is shown as stored, in lower case.
    const QStringList statuses = cardTexts(cards, "cardStatus");
    EXPECT_EQ(statuses,
        QStringList(
            { "Trạng thái: Nháp", "Trạng thái: ", "Trạng thái: Duyệt", "Trạng thái: từ chối" }));
    EXPECT_EQ(cardTexts(cards, "cardReceive").first(), "Thời gian nhận: 20/05/2024");
    EXPECT_EQ(cardTexts(cards, "cardTitle").size(), 4);
    // This is the colour expected wherever the status rule gives no text colour.
    const QColor ink = QApplication::palette().color(QPalette::WindowText);
    // Rows: heading, B, E, heading, A, D. Background, title, status and arrow colours.
    struct Look {
        const char *uid;
        QColor background, title, status;
    };
    // An approved order colours only its status and arrow, while a refused one colours its title
    // too. D is stored as "từ chối", so the painted card must ignore case just as the rule does.
    for (const Look &c : { Look { "B", QColor(0xE0, 0xE0, 0xE0), ink, ink },
             Look { "E", Qt::white, ink, ink },
             Look { "A", QColor(0xE8, 0xF5, 0xE9), ink, QColor(0x2E, 0x7D, 0x32) },
             Look { "D", QColor(0xFF, 0xEB, 0xEE), QColor(0xC6, 0x28, 0x28), QColor(0xC6, 0x28, 0x28) } }) {
        const vx::projects::CardRow &row = cards->rows().at(rowOf(cards, c.uid));
        EXPECT_EQ(row.background, c.background) << c.uid;
        EXPECT_EQ(lineOf(row, "cardTitle")->colour, c.title) << c.uid;
        EXPECT_TRUE(lineOf(row, "cardTitle")->bold) << c.uid;
        EXPECT_EQ(lineOf(row, "cardStatus")->colour, c.status) << c.uid;
        EXPECT_EQ(lineOf(row, "cardArrow")->colour, c.status) << c.uid;
    }
    EXPECT_TRUE(list->findChild<QPushButton *>("createOrderButton")->isVisible());
    list->grab().save(QString(VX_BINARY_DIR) + "/uniform_list.png");

    // A tap on a painted card reads its lines and opens it.
    tapRow(cards, rowOf(cards, "A"));
    // The details appear only after the order's lines have been read, so the dialog has to be
    // awaited.
    ASSERT_TRUE(waitUntil([this] { return topAs<OrderDetailsDialog>(); }));
    EXPECT_EQ(topAs<OrderDetailsDialog>()->order().uid, "A");
    topAs<OrderDetailsDialog>()->header()->backButton()->click();
    ASSERT_TRUE(waitUntil([this] { return nav->dialogCount() == 0; }));

    // A department without orders: the button and nothing else.
    delete nav.data();
    // The old navigator has just been deleted; open() supplies the new one that nav refers to
    // below.
    auto *empty = open(new UniformOrderScreen("Tòa C"));
    ASSERT_TRUE(waitUntil([empty] { return !empty->isLoading(); }));
    EXPECT_TRUE(empty->groups().isEmpty());
    EXPECT_TRUE(empty->list()->rows().isEmpty());
    // An empty department is an ordinary result and must not be announced as an error.
    EXPECT_TRUE(nav->lastSnackBarText().isEmpty());
}

TEST_F(UniformTest, OnlyAnExactDraftOffersActions)
{
    // The two orders differ only in the case of the status. Their cards share a colour, but only
    // the exact "Nháp" can be edited, sent or added to.
    store(order("A", QDate(2024, 5, 1), QString("Nháp")));
    store(order("B", QDate(2024, 5, 1), QString("nháp")));
    storeLine("L1", "A", QString("Áo xám tay lỡ"));
    auto *list = open(new UniformOrderScreen("Tòa A"));
    ASSERT_TRUE(waitUntil([list] { return !list->isLoading(); }));
    for (const char *uid : { "A", "B" }) {
        DongPhucModel o = stored(uid);
        // The call is started without being awaited; the dialog coming up is what shows that it
        // has got far enough.
        vx::detach(list->showOrderDetails(o));
        ASSERT_TRUE(waitUntil([this] { return topAs<OrderDetailsDialog>(); }));
        auto *d = topAs<OrderDetailsDialog>();
        const bool draft = QString(uid) == "A";
        EXPECT_EQ(d->isDraft(), draft);
        // For an order that is no draft the buttons must not exist at all, so the check looks for
        // the objects and not for their visibility.
        for (const char *b : { "editButton", "sendButton", "addButton" })
            EXPECT_EQ(d->findChild<QPushButton *>(b) != nullptr, draft) << uid << b;
        EXPECT_EQ(d->linesView()->hasBins(), draft) << uid;
        // Only A was given a line, so the expected count is 1 for the draft and 0 for B.
        EXPECT_EQ(labelsOf(d, "detailCount"),
            QStringList { QString("Danh sách chi tiết (%1)").arg(draft ? 1 : 0) });
        // isVisibleTo() asks whether the label would show if the dialog did, so the result does
        // not depend on the dialog's own state on the screen.
        EXPECT_EQ(d->findChild<QLabel *>("emptyDetails")->isVisibleTo(d), !draft);
        EXPECT_EQ(d->linesView()->isVisibleTo(d), draft);
        EXPECT_TRUE(d->header()->backButton()->isVisibleTo(d));
        if (draft) {
            d->grab().save(QString(VX_BINARY_DIR) + "/uniform_detail.png");
            // A shirt without a size: the row says "Size: " and nothing more.
            auto *view = d->linesView();
            ASSERT_EQ(view->lines().size(), 1);
            // The row is painted, so its content is read through the accessible text, one field
            // per text line. The shirt takes two fields, kind and size, while each of the three
            // garments without a kind takes a single "-".
            EXPECT_EQ(view->model()->index(0, 0).data(Qt::AccessibleTextRole).toString().split('\n'),
                QStringList({ "Tên L1", "CN-L1", "Áo xám tay lỡ", "Size: ", "-", "-", "-" }));
            // A tap on the painted row, off its bin, opens the line's sheet.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->rowRect(0).center());
            ASSERT_TRUE(waitUntil([this] { return top()->objectName() == "lineSheet"; }));
            // Unlike the row, the sheet leaves out garments the line does not have: after the
            // person's data only the shirt follows.
            EXPECT_EQ(labelsOf(top(), QString()),
                QStringList({ "Chi tiết đồng phục", "Mã CN: CN-L1", "Tên: Tên L1",
                    "Giới tính: ", "Áo:", "Áo xám tay lỡ - Size " }));
            qobject_cast<QDialog *>(top())->reject();
            // The sheet must be gone before the back button is used, as it would otherwise still
            // lie over the details.
            ASSERT_TRUE(waitUntil([this, d] { return top() == d; }));
        }
        d->header()->backButton()->click();
        ASSERT_TRUE(waitUntil([this] { return nav->dialogCount() == 0; }));
    }
}

TEST_F(UniformTest, SendPostsThePlainEightKeyObjectAndAFailureKeepsTheDraft)
{
    store(order("A", QDate(2024, 5, 1), QString("Nháp")));
    auto *list = open(new UniformOrderScreen("Tòa A"));
    ASSERT_TRUE(waitUntil([list] { return !list->isLoading(); }));

    // The refused attempt comes first, so the later success also proves that the dialog can be
    // used again after an error.
    backend.on("POST", "/dongphuccapnhat", Reply::text("lỗi", 500));
    vx::detach(list->showOrderDetails(stored("A")));
    ASSERT_TRUE(waitUntil([this] { return topAs<OrderDetailsDialog>(); }));
    auto *d = topAs<OrderDetailsDialog>();
    click(d, "sendButton");
    click(d, "sendButton"); // disabled while the first send runs
    ASSERT_TRUE(waitUntil([this] { return !nav->lastSnackBarText().isEmpty(); }));
    EXPECT_EQ(nav->lastSnackBarText(), "Lỗi khi cập nhật trạng thái: Exception: Server returned 500");
    // Two clicks, one request: the button is disabled as soon as the first send starts.
    EXPECT_EQ(backend.requestsTo("/dongphuccapnhat").size(), 1);
    // The local row changes only once the backend has accepted, so after the 500 it still reads
    // "Nháp" and the same dialog stays open.
    EXPECT_EQ(stored("A").trangThai, "Nháp");
    EXPECT_EQ(topAs<OrderDetailsDialog>(), d);

    // Setting the route again replaces its reply, and the next click gets this one.
    backend.on("POST", "/dongphuccapnhat", Reply::text("OK"));
    click(d, "sendButton");
    ASSERT_TRUE(waitUntil([this] { return nav->dialogCount() == 0; }));
    const auto sent = backend.requestsTo("/dongphuccapnhat").last();
    // The body is compared byte for byte, so the order of the keys counts and the unset XuLy must
    // be written as null. Only TrangThai differs from the stored order. Sending uses a plain
    // object, whereas creating and editing wrap theirs in a JSON string.
    EXPECT_EQ(sent.body,
        QByteArray(R"({"UID":"A","NguoiDung":"giamsat1","BoPhan":"Tòa A","PhanLoai":"Thay thế",)"
                   R"("ThoiGianNhan":"2024-05-20T00:00:00.000","TrangThai":"Gửi",)"
                   R"("Thang":"2024-05-01T00:00:00.000","XuLy":null})"));
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    EXPECT_FALSE(sent.hasHeader("Authorization"));
    EXPECT_EQ(stored("A").trangThai, "Gửi");
    // isLoading() alone may still be false because the reload has not begun, so the wait also asks
    // for the new status on the card.
    ASSERT_TRUE(waitUntil([list] {
        return !list->isLoading()
            && cardTexts(list->list(), "cardStatus") == QStringList { "Trạng thái: Gửi" };
    }));
}

TEST_F(UniformTest, DeletingALineAsksFirstAndAFailureKeepsIt)
{
    // Counts the calls by which the dialog reports a changed order. It is handed over by reference
    // and has to outlive the dialog.
    int changes = 0;
    auto *d = openTwoLineDraft(changes);
    auto *view = d->linesView();
    // The bins are painted and are no widgets, so a tap is a click on the viewport at the middle
    // of the bin's rectangle.
    const auto tapBin = [view](int row) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->binRect(row).center());
    };
    // An ASSERT in here leaves only the lambda; the test itself goes on after the call.
    const auto deleteFirst = [&] {
        tapBin(0);
        ASSERT_TRUE(waitUntil([this] { return top()->objectName() == "deleteConfirm"; }));
        EXPECT_EQ(labelsOf(top(), QString()).mid(0, 2),
            QStringList({ "Xác nhận", "Bạn có chắc muốn xóa chi tiết này?" }));
        // The question on one line, not broken over two.
        QCoreApplication::processEvents();
        // At a width of 4000 the text fits on one line. The same height at the label's real width
        // therefore means that it was not wrapped. The events are handled first so that the layout
        // has given the label that width.
        for (QLabel *label : top()->findChildren<QLabel *>())
            if (label->text() == "Bạn có chắc muốn xóa chi tiết này?")
                EXPECT_EQ(label->heightForWidth(label->width()), label->heightForWidth(4000));
    };
    // "Hủy" sends nothing.
    deleteFirst();
    click(top(), "cancelDelete");
    ASSERT_TRUE(waitUntil([&] { return top() == d; }));
    EXPECT_EQ(backend.requestsTo("/chitietdpxoa").size(), 0);

    backend.on("POST", "/chitietdpxoa", Reply::text("x", 500));
    deleteFirst();
    click(top(), "confirmDelete");
    ASSERT_TRUE(waitUntil([this] { return !nav->lastSnackBarText().isEmpty(); }));
    EXPECT_EQ(nav->lastSnackBarText(), "Lỗi khi xóa chi tiết: Máy chủ trả lời mã 500");
    // A refused delete leaves the local table and the dialog's lines as they were, and nobody is
    // told of a change.
    EXPECT_EQ(count("chitietdp"), 2);
    EXPECT_EQ(d->details().size(), 2);
    EXPECT_EQ(changes, 0);

    // While a delete is on its way the painted bins answer nothing.
    Reply slow = Reply::text("OK");
    // The 300 ms keep the delete running long enough to tap another bin; the 50 ms wait below lies
    // well inside them.
    slow.delayMs = 300;
    backend.on("POST", "/chitietdpxoa", slow);
    deleteFirst();
    click(top(), "confirmDelete");
    // Both conditions are needed: the question has closed again and the bins are already switched
    // off.
    ASSERT_TRUE(waitUntil([&] { return top() == d && !view->binsEnabled(); }));
    tapBin(1);
    QTest::qWait(50);
    EXPECT_EQ(top(), d);
    ASSERT_TRUE(waitUntil([&] { return d->details().size() == 1; }));
    // The first row is L1, and its uid is all that the request carries.
    EXPECT_EQ(backend.requestsTo("/chitietdpxoa").last().body, QByteArray(R"({"UID":"L1"})"));
    EXPECT_EQ(labelsOf(d, "detailCount"), QStringList { "Danh sách chi tiết (1)" });
    EXPECT_EQ(count("chitietdp"), 1);
    EXPECT_EQ(changes, 1);
    // The refused and the accepted delete make two requests; the cancelled question and the
    // ignored tap add none.
    EXPECT_EQ(backend.requestsTo("/chitietdpxoa").size(), 2);

    // A double click on a bin asks once.
    ASSERT_TRUE(view->binsEnabled());
    ASSERT_EQ(top(), d);
    int taps = 0;
    // Counting the signal itself shows that the second press is swallowed in the view, not merely
    // that a second question was kept from opening.
    QObject::connect(view, &vx::uniforms::UniformLinesView::binTapped, view, [&taps] { ++taps; });
    vx::test::doubleClick(view->viewport(), view->binRect(0).center());
    EXPECT_EQ(taps, 1);
    ASSERT_TRUE(waitUntil([this] { return top()->objectName() == "deleteConfirm"; }));
    // Two dialogs are open: the details and a single question above them.
    EXPECT_EQ(nav->dialogCount(), 2);
    click(top(), "cancelDelete");
}

TEST_F(UniformTest, NewOrderGoesAsAJsonStringInThisMonth)
{
    auto *list = open(new UniformOrderScreen("Tòa A"));
    ASSERT_TRUE(waitUntil([list] { return !list->isLoading(); }));
    QList<std::tuple<QDate, QDate, QDate>> asked;
    // The override answers in place of the date picker and notes the range and starting day it was
    // asked for. The chosen 15 July lies in another month than today, which matters for the month
    // checked at the end.
    vx::ui::DatePickerDialog::setOverride([&asked](QDate first, QDate last, QDate initial) {
        asked.append({ first, last, initial });
        return std::optional<QDate>(QDate(2024, 7, 15));
    });
    click(list, "createOrderButton");
    ASSERT_TRUE(waitUntil([this] { return topAs<NewUniformOrderScreen>(); }));
    auto *page = topAs<NewUniformOrderScreen>();
    EXPECT_TRUE(
        labelsOf(page, QString()).contains("Người đặt: " + UserCredentials::current()->username()));

    // Only a kind, then only a date: nothing is sent.
    auto *kind = page->findChild<QComboBox *>("kindBox");
    // No kind is chosen beforehand, so the user has to pick one.
    EXPECT_EQ(kind->currentIndex(), -1);
    kind->setCurrentIndex(1);
    click(page, "submitButton");
    EXPECT_EQ(nav->lastSnackBarText(), "Vui lòng điền đầy đủ thông tin");
    // Clearing the kind again tests the other half: a date without a kind must not be sent either.
    kind->setCurrentIndex(-1);
    click(page, "receiveField");
    // The picker's answer arrives asynchronously, and the button's text shows that the page has
    // taken it over.
    ASSERT_TRUE(waitUntil(
        [page] { return page->findChild<QPushButton *>("receiveField")->text() == "15/07/2024"; }));
    click(page, "submitButton");
    EXPECT_EQ(backend.requestsTo("/dongphucmoi").size(), 0);
    ASSERT_EQ(asked.size(), 1);
    // Today is 10 May 2024 in this test, so the window is 1 May to 31 August, as receiveDateWindow
    // gives it, and the picker starts on today while no date has been chosen.
    EXPECT_EQ(asked[0], std::make_tuple(QDate(2024, 5, 1), QDate(2024, 8, 31), QDate(2024, 5, 10)));

    page->grab().save(QString(VX_BINARY_DIR) + "/uniform_new.png");
    kind->setCurrentIndex(1);
    click(page, "submitButton");
    ASSERT_TRUE(waitUntil([this] { return nav->lastSnackBarText() == "Tạo đơn thành công"; }));
    EXPECT_FALSE(topAs<NewUniformOrderScreen>());
    const auto posts = backend.requestsTo("/dongphucmoi");
    ASSERT_EQ(posts.size(), 1);
    EXPECT_TRUE(posts[0].header("Authorization").startsWith("Bearer "));
    const QString text = innerText(posts[0]);
    // The test does not choose the uid, so it is read from the post and looked up in the local
    // table. Finding it there shows that the request and the row carry the same uid; the expected
    // text is then built around it.
    const QString uid = stored(innerObject(posts[0]).value("UID").toString()).uid;
    ASSERT_FALSE(uid.isEmpty());
    // Thang is the first day of the current month, although the order is to be received in July. A
    // new order starts as "Nháp" with XuLy set to "Chưa xử lý".
    EXPECT_EQ(text,
        R"({"UID":")" + uid
            + R"(","NguoiDung":"giamsat1","BoPhan":"Tòa A","PhanLoai":"Cấp mới",)"
              R"("ThoiGianNhan":"2024-07-15T00:00:00.000","TrangThai":"Nháp",)"
              R"("Thang":"2024-05-01T00:00:00.000","XuLy":"Chưa xử lý"})");
    // Listed as a draft in this month, not the month of the receive date.
    ASSERT_TRUE(waitUntil([list] { return !list->isLoading() && !list->groups().isEmpty(); }));
    EXPECT_EQ(keysOf(list->groups()), QStringList { "05/2024:" + uid });
}

TEST_F(UniformTest, NewOrderFailuresAndTheAcceptedOrderWhoseRowFails)
{
    vx::ui::DatePickerDialog::setOverride(
        [](QDate, QDate, QDate) { return std::optional<QDate>(QDate(2024, 6, 1)); });
    auto *list = open(new UniformOrderScreen("Tòa A"));
    ASSERT_TRUE(waitUntil([list] { return !list->isLoading(); }));
    // Fills in both required fields, so that a submit after it really reaches the backend. It
    // starts from the list, and any earlier form must be closed first.
    const auto openForm = [&] {
        click(list, "createOrderButton");
        ASSERT_TRUE(waitUntil([this] { return topAs<NewUniformOrderScreen>(); }));
        top()->findChild<QComboBox *>("kindBox")->setCurrentIndex(0);
        click(top(), "receiveField");
        ASSERT_TRUE(waitUntil([this] {
            return top()->findChild<QPushButton *>("receiveField")->text() == "01/06/2024";
        }));
    };
    backend.on("POST", "/dongphucmoi", Reply::text("no", 503));
    openForm();
    click(top(), "submitButton");
    ASSERT_TRUE(waitUntil([this] { return !nav->lastSnackBarText().isEmpty(); }));
    EXPECT_EQ(nav->lastSnackBarText(), "Không thể tạo đơn: Exception: Server returned 503");
    // After a refusal the form stays open with its button enabled, so the user can try again
    // without filling it in anew, and no local row is written.
    EXPECT_TRUE(topAs<NewUniformOrderScreen>());
    EXPECT_TRUE(top()->findChild<QPushButton *>("submitButton")->isEnabled());
    EXPECT_EQ(count("dongphuc"), 0);
    // Closes the failed form, so that the list's button can be clicked again.
    nav->pop();

    // The backend accepts, the local row is refused: the page still closes
    // with true, so no second order goes out.
    backend.on("POST", "/dongphucmoi", Reply::text("OK"));
    // From here on the local table refuses rows of this department, while the backend accepts the
    // order.
    refuse("dongphuc", "BoPhan", "Tòa A");
    openForm();
    auto *page = topAs<NewUniformOrderScreen>();
    // The route is taken before the submit because the page is gone when the result arrives.
    const vx::RouteHandle route = nav->routeOf(page);
    QVariant result;
    bool closed = false;
    QObject::connect(nav, &vx::Navigator::routeClosed, nav, [&](quint64 id, const QVariant &r) {
        // The signal tells of every route that closes, so only this page's id may set the result.
        if (id == route.id) {
            result = r;
            closed = true;
        }
    });
    click(page, "submitButton");
    ASSERT_TRUE(waitUntil([&] { return closed; }));
    EXPECT_EQ(result, QVariant(true));
    // The two posts are the one refused with 503 and the accepted one; the failed local write
    // causes no repeat.
    EXPECT_EQ(backend.requestsTo("/dongphucmoi").size(), 2);
    EXPECT_EQ(count("dongphuc"), 0);

    // A user name with capitals shows as handed in and goes out in lower case.
    auto *named = new NewUniformOrderScreen("Tòa A", "GiamSat1");
    nav->push(named);
    EXPECT_TRUE(labelsOf(named, QString()).contains("Người đặt: GiamSat1"));
    named->findChild<QComboBox *>("kindBox")->setCurrentIndex(0);
    click(named, "receiveField");
    ASSERT_TRUE(waitUntil([named] {
        return named->findChild<QPushButton *>("receiveField")->text() == "01/06/2024";
    }));
    click(named, "submitButton");
    // This is the third post of the test, after the refused and the accepted one.
    ASSERT_TRUE(waitUntil([this] { return backend.requestsTo("/dongphucmoi").size() == 3; }));
    EXPECT_EQ(innerObject(backend.requestsTo("/dongphucmoi").last()).value("NguoiDung").toString(),
        "giamsat1");
    ASSERT_TRUE(waitUntil([this] { return nav->lastSnackBarText() == "Tạo đơn thành công"; }));
}

TEST_F(UniformTest, EditThenSendCarriesTheNewKindAndDate)
{
    DongPhucModel o = order("A", QDate(2024, 3, 1), QString("Nháp"));
    o.thoiGianNhan = vx::data::DateTime::localMidnight(QDate(2024, 3, 20)); // before this month
    o.xuLy = QString("Chưa xử lý");
    store(o);
    auto *list = open(new UniformOrderScreen("Tòa A"));
    ASSERT_TRUE(waitUntil([list] { return !list->isLoading(); }));
    int changes = 0;
    // The details are built directly, with no lines and a callback of the test's own, so the
    // reports of a change can be counted without the list.
    auto *d = new OrderDetailsDialog(stored("A"), {}, [&changes] { ++changes; });
    nav->showDialog(d);
    QDate initial;
    // Only the starting day matters here, so the range is ignored.
    vx::ui::DatePickerDialog::setOverride([&initial](QDate, QDate, QDate i) {
        initial = i;
        return std::optional<QDate>(QDate(2024, 6, 30));
    });
    click(d, "editButton");
    ASSERT_TRUE(waitUntil([this] { return topAs<EditOrderDialog>(); }));
    auto *edit = topAs<EditOrderDialog>();
    EXPECT_EQ(edit->findChild<QComboBox *>("kindBox")->currentText(), "Thay thế");
    EXPECT_EQ(edit->findChild<QPushButton *>("receiveField")->text(), "20/03/2024");
    edit->grab().save(QString(VX_BINARY_DIR) + "/uniform_edit.png");
    // A stored date before the window opens the picker on its first day.
    click(edit, "receiveField");
    ASSERT_TRUE(waitUntil(
        [edit] { return edit->findChild<QPushButton *>("receiveField")->text() == "30/06/2024"; }));
    // The stored 20 March lies before the window, which begins on 1 May, so the picker is moved to
    // that first day. The button nevertheless showed the stored date until a new one was chosen.
    EXPECT_EQ(initial, QDate(2024, 5, 1));

    backend.on("POST", "/dongphuccapnhat", Reply::text("x", 500));
    edit->findChild<QComboBox *>("kindBox")->setCurrentIndex(1);
    click(edit, "submitButton");
    ASSERT_TRUE(waitUntil([this] { return !nav->lastSnackBarText().isEmpty(); }));
    EXPECT_EQ(nav->lastSnackBarText(), "Lỗi khi cập nhật: Exception: Server returned 500");
    // A refused edit keeps the dialog with the user's input and leaves the local row at its old
    // kind.
    EXPECT_EQ(topAs<EditOrderDialog>(), edit);
    EXPECT_EQ(stored("A").phanLoai, "Thay thế");

    backend.on("POST", "/dongphuccapnhat", Reply::text("OK"));
    click(edit, "submitButton");
    // The change is reported once, for the accepted edit only; the refused one before it must not
    // count.
    ASSERT_TRUE(waitUntil([&] { return changes == 1; }));
    EXPECT_EQ(top(), d);
    const auto editPost = backend.requestsTo("/dongphuccapnhat").last();
    EXPECT_TRUE(editPost.header("Authorization").startsWith("Bearer "));
    // The new kind and date go out while Thang stays in March: a later receive date does not move
    // the order to another month.
    EXPECT_EQ(innerText(editPost),
        R"({"UID":"A","NguoiDung":"giamsat1","BoPhan":"Tòa A","PhanLoai":"Cấp mới",)"
        R"("ThoiGianNhan":"2024-06-30T00:00:00.000","TrangThai":"Nháp",)"
        R"("Thang":"2024-03-01T00:00:00.000","XuLy":"Chưa xử lý"})");
    EXPECT_EQ(stored("A").phanLoai, "Cấp mới");
    // The open details must show the new values without being opened again.
    EXPECT_TRUE(labelsOf(d, "receive").contains("Thời gian nhận: 30/06/2024"));
    EXPECT_TRUE(labelsOf(d, "kind").contains("Phân loại: Cấp mới"));

    click(d, "sendButton");
    ASSERT_TRUE(waitUntil([this] { return nav->dialogCount() == 0; }));
    // The send is built from the edited order, with only the status changed. If the dialog still
    // held the order it was opened with, this post would overwrite the edit with the old kind and
    // date.
    EXPECT_EQ(backend.requestsTo("/dongphuccapnhat").last().body,
        QByteArray(R"({"UID":"A","NguoiDung":"giamsat1","BoPhan":"Tòa A","PhanLoai":"Cấp mới",)"
                   R"("ThoiGianNhan":"2024-06-30T00:00:00.000","TrangThai":"Gửi",)"
                   R"("Thang":"2024-03-01T00:00:00.000","XuLy":"Chưa xử lý"})"));
}

TEST_F(UniformTest, AStoredKindOutsideTheChoicesMustBeChosen)
{
    DongPhucModel o = order("A", QDate(2024, 5, 1), QString("Nháp"));
    // This kind is not among the box's choices. The box must show nothing selected instead of
    // falling back to its first entry, which would change the kind unnoticed on the next save.
    o.phanLoai = "Bổ sung";
    store(o);
    auto *list = open(new UniformOrderScreen("Tòa A"));
    ASSERT_TRUE(waitUntil([list] { return !list->isLoading(); }));
    auto *edit = new EditOrderDialog(stored("A"));
    nav->showDialog(edit);
    EXPECT_EQ(edit->findChild<QComboBox *>("kindBox")->currentIndex(), -1);
    click(edit, "submitButton");
    // The date is already set, so the missing kind alone stops the submit.
    EXPECT_EQ(nav->lastSnackBarText(), "Vui lòng điền đầy đủ thông tin");
    EXPECT_EQ(backend.requestsTo("/dongphuccapnhat").size(), 0);
}

TEST_F(UniformTest, ThePaintedListsHoldNoWidgetPerRow)
{
    // Clears the table first, so each run holds exactly n orders. The month cycles through the
    // year: i = 13 gives 1 + 13 % 12 = 2, February. The larger run therefore has more month
    // headings as well as more cards.
    const auto storeMany = [](int n) {
        run(db().clearTable(QStringLiteral("dongphuc")));
        QList<vx::data::ColumnMap> rows;
        for (int i = 0; i < n; ++i)
            rows << order(QString("O%1").arg(i), QDate(2024, 1 + i % 12, 1), QString("Gửi")).toMap();
        run(db().transactionalBatchInsert(QStringLiteral("dongphuc"), rows));
    };
    const auto listWidgets = [&](int n) {
        storeMany(n);
        delete nav.data();
        auto *list = open(new UniformOrderScreen("Tòa A"));
        // EXPECT is used because the lambda returns a value; ASSERT works only in functions
        // returning void.
        EXPECT_TRUE(waitUntil([list] { return !list->isLoading(); }));
        EXPECT_EQ(cardTexts(list->list(), "cardTitle").size(), n);
        // Painting is forced before the count, so widgets made only while drawing would be counted
        // too.
        list->repaint();
        return list->findChildren<QWidget *>().size();
    };
    // One after the other: the order of two arguments is unspecified.
    const auto few = listWidgets(5);
    const auto many = listWidgets(500);
    // A hundred times the rows must not add one widget, or long lists would grow slow and heavy.
    EXPECT_EQ(few, many);

    // The details need a navigator to be shown in but no list, so an empty page is enough.
    open(new QWidget);
    const auto detailWidgets = [this](int n) {
        QList<ChiTietDPModel> lines;
        for (int i = 0; i < n; ++i) {
            ChiTietDPModel l;
            l.uid = QString("L%1").arg(i);
            l.orderUID = "A";
            l.ten = QString("Tên %1").arg(i);
            l.loaiAo = QString("Áo xám tay lỡ");
            lines << l;
        }
        // The lines are handed in directly, so nothing has to be stored or loaded for this half.
        auto *d = new OrderDetailsDialog(order("A", QDate(2024, 5, 1), QString("Nháp")), lines, {});
        nav->showDialog(d);
        d->repaint();
        EXPECT_EQ(d->linesView()->lines().size(), n);
        const qsizetype widgets = d->findChildren<QWidget *>().size();
        // The dialog is closed after the count and awaited, so the next one opens with nothing
        // beneath it.
        d->reject();
        EXPECT_TRUE(waitUntil([this] { return nav->dialogCount() == 0; }));
        return widgets;
    };
    const auto fewLines = detailWidgets(5);
    const auto manyLines = detailWidgets(500);
    EXPECT_EQ(fewLines, manyLines);
}

TEST_F(UniformTest, TableRowsWrapAgainAtEachNewWidthWhateverWasMeasuredBefore)
{
    // Widths of texts are kept across widths of the view: the rows' heights
    // must still follow each width, back and forth.
    ChiTietDPModel shortName, longName;
    shortName.uid = "S";
    shortName.ten = QString("An");
    longName.uid = "L";
    longName.ten = QString("Nguyễn Thị Thanh Hương Lan Anh Phương Thảo Ngọc Bích");
    longName.loaiAo = shortName.loaiAo = QString("Áo xám tay lỡ");
    vx::uniforms::UniformLinesView view(false);
    // The long name appears twice so that a long and a short row can be compared without the first
    // row, whose height differs for another reason.
    view.setLines({ longName, shortName, longName });
    // Lays the rows out at the given width and returns the heights of the long and the short row,
    // in that order. The explicit layout makes sure the rectangles belong to this width and not to
    // the one before.
    const auto heights = [&view](int width) {
        view.resize(width, 600);
        view.show();
        QCoreApplication::processEvents();
        view.doItemsLayout();
        // The first row has no divider above it: compare the later two.
        return std::pair { view.rowRect(2).height(), view.rowRect(1).height() };
    };
    // At 420 the long name needs more lines than the short one, so its row is taller.
    const auto [narrowLong, narrowShort] = heights(420);
    EXPECT_GT(narrowLong, narrowShort);
    // At 2400 both names fit on one line, so the heights are equal and the long row has shrunk.
    const auto [wideLong, wideShort] = heights(2400);
    EXPECT_EQ(wideLong, wideShort);
    EXPECT_LT(wideLong, narrowLong);
    // Back at 420 both heights must be exactly those of the first pass; a height kept from 2400
    // would show here.
    EXPECT_EQ(heights(420), std::pair(narrowLong, narrowShort));
}

// The delete confirmation over the order's details, driven by the window
// system only: "Hủy" and Escape send nothing and give the keys back to the
// details; "Xóa" deletes once. A close of the main window while the delete
// is on its way waits for it: the backend and the local table agree, then
// the window closes; with nothing on its way it closes at once.
TEST_F(UniformTest, TheDeleteConfirmationAnswersTheMouseAndEscapeAndACloseWaitsForTheDelete)
{
    store(order("A", QDate(2024, 5, 1), QString("Nháp")));
    storeLine("L1", "A");
    storeLine("L2", "A");
    auto *list = open(new UniformOrderScreen("Tòa A"));
    ASSERT_TRUE(waitUntil([list] { return !list->isLoading(); }));
    // Makes a close of the main window wait for running writes; the second half of the test rests
    // on it.
    vx::closeAfterRunningWrites(&window());
    auto *d = new OrderDetailsDialog(stored("A"), run(vx::uniforms::linesOfOrder("A")), [] {});
    nav->showDialog(d);
    // The clicks below go through the window system, which needs the window to be on the screen
    // first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
    auto *view = d->linesView();
    const auto askToDelete = [&] {
        vx::test::windowClick(view->viewport(), view->binRect(0).center());
        ASSERT_TRUE(waitUntil([this] { return top()->objectName() == "deleteConfirm"; }));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(top()));
        // The question belongs to the details, not to the main window, so it lies above them and
        // returns to them.
        EXPECT_EQ(top()->parentWidget(), d);
        EXPECT_TRUE(vx::dialog_hold::isHeldBack(view));
    };
    askToDelete();
    vx::test::windowClick(top()->findChild<QPushButton *>("cancelDelete"));
    ASSERT_TRUE(waitUntil([&] { return top() == d; }));
    askToDelete();
    vx::test::typeKey(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return top() == d; }));
    // Activation comes from the window system and may follow the closing of the question, so it is
    // awaited on its own.
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == d; }));
    EXPECT_EQ(backend.requestsTo("/chitietdpxoa").size(), 0);

    // The gate holds the answer until it is opened, so the close below is certain to fall within
    // the running delete, whatever the speed of the machine.
    auto gate = std::make_shared<ReplyGate>();
    backend.on("POST", "/chitietdpxoa", Reply::text("OK").heldBy(gate));
    askToDelete();
    vx::test::windowClick(top()->findChild<QPushButton *>("confirmDelete"));
    // The request must have arrived before the window is closed, or there might be no write to
    // wait for yet.
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("/chitietdpxoa").size() == 1; }));
    EXPECT_GT(vx::runningWrites(), 0);
    // The window's close button, as the window manager sends it, while the
    // details lie over the window: they close as with Escape, the window
    // says it is saving and waits for the delete.
    window().windowHandle()->close();
    ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));
    EXPECT_TRUE(vx::isEnding());
    // Handling the pending events gives a premature close the chance to happen before visibility
    // is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window().isVisible());
    window().grab().save(QStringLiteral(VX_BINARY_DIR "/uniform-delete-closing.png"));
    gate->open();
    // The window is not asked a second time: the finished delete alone must let it close.
    ASSERT_TRUE(waitUntil([&] { return !window().isVisible(); }));
    // One of the two lines is left, so the local table was brought up to date before the window
    // went.
    EXPECT_EQ(count("chitietdp"), 1);
    EXPECT_EQ(backend.requestsTo("/chitietdpxoa").size(), 1);
    EXPECT_EQ(backend.requestsTo("/chitietdpxoa").last().body, QByteArray(R"({"UID":"L1"})"));

    window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    window().windowHandle()->close();
    // With no write running the close takes effect at once, so this is checked without waiting.
    EXPECT_FALSE(window().isVisible());
}

TEST_F(UniformTest, ALineDeleteWhoseAnswerWasLostIsRemovedWhenTheRetryFindsItGone)
{
    int changes = 0;
    auto *d = openTwoLineDraft(changes);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
    auto *view = d->linesView();
    // The backend carries the first delete out, but answers only long after
    // the client's time-out (30 s, here 0.3 s); the line is gone when the
    // retry asks again.
    vx::Delay::setCurrent(std::make_shared<vx::ScaledDelay>(100));
    // The handler holds its own share of the counter, and the counter is atomic because the
    // handler need not run on the test's thread.
    auto deletes = std::make_shared<std::atomic<int>>(0);
    backend.on("POST", "/chitietdpxoa", [deletes](const RecordedRequest &) {
        // The first request gets an answer that comes too late, and each later one gets 404, as
        // from a backend that no longer has the line.
        return ++*deletes == 1 ? Reply::text("OK").heldBy(ReplyGate::late())
                               : Reply::text("Not Found", 404);
    });
    const auto deleteFirst = [&] {
        // The bins stay off while a delete runs, so the retry has to wait until the failed one has
        // ended and the details are on top again.
        ASSERT_TRUE(waitUntil([&] { return view->binsEnabled() && top() == d; }));
        vx::test::windowClick(view->viewport(), view->binRect(0).center());
        ASSERT_TRUE(waitUntil([this] { return top()->objectName() == "deleteConfirm"; }));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(top()));
        vx::test::windowClick(top()->findChild<QPushButton *>("confirmDelete"));
    };
    deleteFirst();
    ASSERT_TRUE(waitUntil([this] { return !nav->lastSnackBarText().isEmpty(); }));
    EXPECT_TRUE(nav->lastSnackBarText().startsWith(
        "Lỗi khi xóa chi tiết: Hết thời gian chờ máy chủ trả lời"))
        << nav->lastSnackBarText().toStdString();
    // After a time-out the client cannot know whether the delete was carried out, so it keeps the
    // line in the table and on the page for another try.
    EXPECT_EQ(count("chitietdp"), 2);
    EXPECT_EQ(d->details().size(), 2);
    EXPECT_EQ(changes, 0);

    // Clears the earlier message, so the check for an empty one below speaks only of the retry.
    nav->showSnackBar(QString());
    deleteFirst();
    // The 404 counts as success here: the line is gone, which is what the user asked for. Treated
    // as an error, it would leave a line that could never be removed.
    ASSERT_TRUE(waitUntil([&] { return d->details().size() == 1; }));
    EXPECT_EQ(d->details().first().uid, "L2");
    EXPECT_EQ(count("chitietdp"), 1);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(nav->lastSnackBarText().isEmpty()) << nav->lastSnackBarText().toStdString();
    const auto sent = backend.requestsTo("/chitietdpxoa");
    // Both attempts name L1, so the retry asked for the same line and did not move on to the next.
    ASSERT_EQ(sent.size(), 2);
    for (const auto &r : sent)
        EXPECT_EQ(r.body, QByteArray(R"({"UID":"L1"})"));
}
