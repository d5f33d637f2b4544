// The administrator and customer dashboards over rows in the real database.
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "projects/requests/projectmanagement4ad.h"
#include "projects/requests/projectmanagement4kh.h"
#include "projects/requests/request_flows.h"
#include "requests_fixture.h"
#include "support/double_click.h"

namespace vx::test {
namespace {

using namespace vx::requests;

// The optional values keep "not stored" apart from "stored but empty", which the empty-state hints
// treat differently.
BriskoTaiKhoanModel account(const QString &name, std::optional<QString> role,
    std::optional<QString> site = {}, std::optional<QString> group = {})
{
    BriskoTaiKhoanModel a;
    a.taiKhoan = name;
    a.phanLoai = std::move(role);
    a.diaDiem = std::move(site);
    a.nhom = std::move(group);
    return a;
}

BriskoYeuCauModel request(const QString &id, const QString &state, QDate start, QDate end,
    const QString &site = QStringLiteral("Sao Mai"))
{
    BriskoYeuCauModel r;
    r.giaoViecID = id;
    r.moTaCongViec = QStringLiteral("Vệ sinh ") + id;
    r.xacNhan = state;
    r.diaDiem = site;
    // Both ends are local midnights, so the period covers whole days and the week a request falls
    // in goes by the local date.
    r.ngayBatDau = data::DateTime::localMidnight(start);
    r.ngayKetThuc = data::DateTime::localMidnight(end);
    return r;
}

// RequestFlows::current() is shared by the whole process and some tests put recorders in it. The
// fixture keeps a copy and puts it back, so no later test calls a lambda whose captured locals are
// gone.
class DashboardTest : public RequestsTest {
protected:
    void SetUp() override
    {
        RequestsTest::SetUp();
        signInAs(QStringLiteral("dichvu4"));
        flows = RequestFlows::current();
    }
    void TearDown() override
    {
        RequestFlows::current() = flows;
        RequestsTest::TearDown();
    }

    // The order of the rows counts: giamsat1, then the given account, then kythuat01. The user
    // list numbers its avatars by these places.
    void seed(const BriskoTaiKhoanModel &me)
    {
        await(db().insertBriskoTaiKhoan(
            account(QStringLiteral("giamsat1"), QStringLiteral("Nghiệm thu"))));
        await(db().insertBriskoTaiKhoan(me));
        // This account has no role or site, so it brings out the texts shown for missing values.
        await(db().insertBriskoTaiKhoan(
            account(QStringLiteral("kythuat01"), {}, {}, QStringLiteral("Nhóm A"))));
        // Week of 13 May: one waiting, one running with three finished jobs.
        await(db().insertBriskoYeuCau(request(
            "YC1", QStringLiteral("Chờ xác nhận"), QDate(2024, 5, 14), QDate(2024, 5, 17))));
        await(db().insertBriskoYeuCau(request(
            "YC2", QStringLiteral("Đang thực hiện"), QDate(2024, 5, 13), QDate(2024, 5, 15))));
        // Week of 6 May, at another site.
        await(db().insertBriskoYeuCau(request("YC3", QStringLiteral("Đã hoàn thành"),
            QDate(2024, 5, 7), QDate(2024, 5, 8), QStringLiteral("Hải Âu"))));
        // Jobs belong to a request through giaoViecID, so all three count for YC2 alone. Each has
        // both of its pictures.
        for (int i = 0; i < 3; ++i) {
            BriskoCongViecModel j;
            j.giaoViecID = QStringLiteral("YC2");
            j.hinhAnhTruoc = QStringLiteral("http://x/t.jpg");
            j.hinhAnhSau = QStringLiteral("http://x/s.jpg");
            await(db().insertBriskoCongViec(j));
        }
    }

    // Puts the dashboard over a home route, waits for its first load and then lets the layout
    // settle, so that card positions can be used at once.
    template <class D> D *open(QSize size = QSize(1280, 800))
    {
        showHome(new QLabel(QStringLiteral("launcher")), size);
        auto *dashboard = new D;
        nav->push(dashboard);
        waitUntil([&] { return !dashboard->isLoading(); });
        QCoreApplication::processEvents();
        return dashboard;
    }

    // The request cards as painted, in their order.
    static QList<RequestCardFace> cards(RequestDashboard *dashboard)
    {
        QList<RequestCardFace> out;
        // A missing or hidden board gives an empty list, so callers read "no cards" in the same
        // way whether the dashboard shows its empty state or has no board.
        if (RequestBoardView *board = dashboard->board(); board && board->isVisibleTo(dashboard))
            for (const RequestBoardView::Card &card : board->cards())
                out << card.face;
        return out;
    }
    static void tap(projects::PaintedRowsView *view, const QRect &at)
    {
        // An empty rectangle means the target is not painted; clicking its centre would hit some
        // unrelated spot and could pass by chance.
        ASSERT_FALSE(at.isEmpty());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at.center());
        QCoreApplication::processEvents();
    }
    // A missing label comes back as a marker text, so the comparison fails with a readable message
    // instead of a crash on null.
    static QString text(QWidget *in, const char *name)
    {
        auto *label = in->findChild<QLabel *>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<none>");
    }

    RequestFlows flows;
};

TEST_F(DashboardTest, TheAdministratorSeesEveryRequestByWeekWithTheConfirmButtonOnWaitingOnes)
{
    seed(account(QStringLiteral("dichvu4"), QStringLiteral("Admin"), QStringLiteral("Sao Mai"),
        QStringLiteral("Quản lý")));
    auto *dashboard = open<AdminDashboard>();
    EXPECT_EQ(text(dashboard, "profileName"), "dichvu4");
    EXPECT_EQ(text(dashboard, "profileRole"), "Admin • Quản lý");

    RequestBoardView *board = dashboard->board();
    ASSERT_NE(board, nullptr);
    const QList<RequestBoardView::Week> weeks = board->weekList();
    // Three requests fall in two weeks, and the later week is listed first.
    ASSERT_EQ(weeks.size(), 2);
    EXPECT_EQ(weeks[0].title, "Tuần 13/05 - 19/05/2024");
    EXPECT_EQ(weeks[1].title, "Tuần 06/05 - 12/05/2024");
    // The chips count jobs, not requests: the first week has two requests but a total of three,
    // all from YC2. The same three stand under both running and finished. YC3 has no jobs, hence
    // the zeros.
    EXPECT_EQ(weeks[0].chips + weeks[1].chips,
        QStringList({ "Tổng: 3", "Đang làm: 3", "Hoàn thành: 3", "Tổng: 0", "Đang làm: 0",
            "Hoàn thành: 0" }));

    // Card indexes run on across the weeks, so index 2 is the only card of the second week.
    const QList<RequestCardFace> shown = cards(dashboard);
    ASSERT_EQ(shown.size(), 3);
    // Latest start first: YC1 (14 May), YC2 (13 May), YC3.
    EXPECT_EQ(shown[0].id, "YC1");
    EXPECT_TRUE(shown[0].confirmable);
    EXPECT_FALSE(board->confirmRect(0).isEmpty());
    EXPECT_EQ(shown[0].daysLeft.text, "Còn 1d");
    EXPECT_EQ(shown[0].daysLeft.colour, colour::Green);
    EXPECT_EQ(shown[0].period, "14/5 - 17/5");
    EXPECT_EQ(shown[0].badge, "Chờ xác nhận");
    EXPECT_EQ(shown[0].badgeColour, colour::Purple);
    // The background goes with the state of the request: the three cards have three states and
    // three colours.
    EXPECT_EQ(shown[0].background, QColor(0xF3, 0xE5, 0xF5));
    EXPECT_FALSE(shown[1].confirmable);
    // A card that cannot be confirmed has an empty button area, so there is nothing on it to hit.
    EXPECT_TRUE(board->confirmRect(1).isEmpty());
    EXPECT_EQ(shown[1].jobs, "Công việc: 3/3");
    EXPECT_EQ(shown[1].inProgress, " (3 đang làm)");
    // YC2 ends on 15 May and YC1 on 17 May, two dates apart, yet the labels read "today" and one
    // day left. The rest of a started day is dropped, so this is no plain difference of calendar
    // dates.
    EXPECT_EQ(shown[1].daysLeft.text, "Hôm nay");
    EXPECT_EQ(shown[1].background, QColor(0xFF, 0xEB, 0xEE));
    EXPECT_EQ(shown[2].background, QColor(0xE8, 0xF5, 0xE9));
    EXPECT_EQ(shown[2].site, "Hải Âu");

    // The painted confirm button starts the confirmation with its request, once
    // on a double click; the card opens its details.
    QString detailed;
    QStringList confirmed;
    // Recorders stand in for the real flows, so a tap is noted down and opens no dialog.
    RequestFlows::current().confirm
        = [&](QWidget *, const BriskoYeuCauModel &r) { confirmed << *r.giaoViecID; };
    RequestFlows::current().showDetails
        = [&](QWidget *, const BriskoYeuCauModel &r) { detailed = *r.giaoViecID; };
    tap(board, board->confirmRect(0));
    EXPECT_EQ(confirmed, QStringList({ "YC1" }));
    // The button lies inside the card, and a tap on it must not reach the card and open the
    // details as well.
    EXPECT_EQ(detailed, "");
    vx::test::doubleClick(board->viewport(), board->confirmRect(0).center());
    // The list grows from one entry to two, so the double click counted once.
    EXPECT_EQ(confirmed, QStringList({ "YC1", "YC1" }));
    // Cutting off the right half moves the centre to a quarter of the width: on a card 400 wide,
    // the tap lands 100 from its left edge.
    tap(board, board->cardRect(2).adjusted(0, 0, -board->cardRect(2).width() / 2, 0));
    EXPECT_EQ(detailed, "YC3");

    window().grab().save(QStringLiteral(VX_BINARY_DIR "/requests_admin.png"));
}

TEST_F(DashboardTest, ConfirmNeedsTheAdministratorScreenAndTheExactAdminRole)
{
    seed(account(QStringLiteral("dichvu4"), QStringLiteral("admin"), QStringLiteral("Sao Mai")));
    auto *lower = open<AdminDashboard>();
    // "admin" in lower case is an ordinary account: its site's requests, no button.
    ASSERT_EQ(cards(lower).size(), 2);
    // Card 0 is YC1, which is waiting for confirmation, so the role alone accounts for the missing
    // button. YC3 is left out because it is at another site.
    EXPECT_FALSE(cards(lower)[0].confirmable);
    EXPECT_TRUE(lower->board()->confirmRect(0).isEmpty());
    nav->pop();

    // The earlier row for this user has to go first, or there would be two rows under one name
    // with different roles.
    await(db().clearTable(QStringLiteral("Brisko_TaiKhoan")));
    await(db().insertBriskoTaiKhoan(account(QStringLiteral("dichvu4"), QStringLiteral("Admin"))));
    auto *customer = new CustomerDashboard;
    nav->push(customer);
    waitUntil([&] { return !customer->isLoading(); });
    // The exact role brings all three requests to the customer screen too, but that screen offers
    // no confirm button, not even on the waiting YC1.
    ASSERT_EQ(cards(customer).size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(customer->board()->confirmRect(i).isEmpty()) << i;
}

TEST_F(DashboardTest, EmptyStatesNameWhatTheAccountWouldSee)
{
    // The first case goes by role. The others share a role and differ in site: stored but empty
    // ends the hint after the preposition, not stored gives the general wording, and a named site
    // is quoted.
    const struct {
        std::optional<QString> role;
        std::optional<QString> site;
        const char *hint;
    } cases[] = {
        { QStringLiteral("Kỹ thuật"), {}, "Chỉ hiển thị yêu cầu có bạn trong danh sách thực hiện" },
        { QStringLiteral("Nghiệm thu"), QString(), "Chỉ hiển thị yêu cầu tại " },
        { QStringLiteral("Nghiệm thu"), {}, "Chỉ hiển thị yêu cầu tại địa điểm của bạn" },
        { QStringLiteral("Nghiệm thu"), QStringLiteral("Nơi khác"),
            "Chỉ hiển thị yêu cầu tại Nơi khác" },
    };
    // Another name is seeded here, so the signed-in user has no row until the loop adds one.
    seed(account(QStringLiteral("x"), {}));
    showHome(new QLabel);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.hint);
        // Removes the row of the previous case, so each pass finds exactly one account for the
        // signed-in user.
        await(db().rawQuery(
            QStringLiteral("DELETE FROM Brisko_TaiKhoan WHERE TaiKhoan = 'dichvu4'")));
        await(db().insertBriskoTaiKhoan(account(QStringLiteral("dichvu4"), c.role, c.site)));
        auto *dashboard = new CustomerDashboard;
        nav->push(dashboard);
        waitUntil([&] { return !dashboard->isLoading(); });
        EXPECT_EQ(text(dashboard, "emptyHint"), QString::fromUtf8(c.hint));
        nav->pop();
    }
    // An administrator with no dated request at all.
    await(db().clearTable(QStringLiteral("Brisko_YeuCau")));
    await(db().rawQuery(QStringLiteral("DELETE FROM Brisko_TaiKhoan WHERE TaiKhoan = 'dichvu4'")));
    await(db().insertBriskoTaiKhoan(account(QStringLiteral("dichvu4"), QStringLiteral("Admin"))));
    BriskoYeuCauModel undated;
    undated.giaoViecID = QStringLiteral("YC9");
    await(db().insertBriskoYeuCau(undated));
    auto *dashboard = new AdminDashboard;
    nav->push(dashboard);
    waitUntil([&] { return !dashboard->isLoading(); });
    // The request is read, but without dates it belongs to no week, so the empty state shows
    // although the list of requests is not empty.
    EXPECT_EQ(dashboard->requests().size(), 1);
    EXPECT_EQ(text(dashboard, "emptyHint"), "Tất cả yêu cầu sẽ hiển thị ở đây");
}

TEST_F(DashboardTest, AnUnknownUserSeesNoProfileButTheTopBarNamesThem)
{
    // The only administrator row belongs to someone else. The signed-in name is therefore known
    // from the sign-in alone, and role and group fall back to their default texts.
    seed(account(QStringLiteral("someone"), QStringLiteral("Admin")));
    auto *dashboard = open<CustomerDashboard>();
    EXPECT_EQ(text(dashboard, "noProfile"), "Không tìm thấy hồ sơ người dùng");
    EXPECT_EQ(text(dashboard, "profileName"), "dichvu4");
    EXPECT_EQ(text(dashboard, "profileRole"), "Chưa xác định • Chưa phân nhóm");
}

TEST_F(DashboardTest, OtherUsersLeaveOutTheSignedInAccountAndOpenTheirDetails)
{
    seed(account(QStringLiteral("dichvu4"), QStringLiteral("Admin")));
    auto *dashboard = open<AdminDashboard>();
    // The tab switches the same dashboard from requests to accounts; the list is asked for only
    // after the events of that switch have run.
    click(dashboard->findChild<QPushButton *>("otherUsersTab"));
    ASSERT_TRUE(dashboard->showsOtherUsers());
    QCoreApplication::processEvents();
    AccountListView *list = dashboard->accountList();
    ASSERT_NE(list, nullptr);
    QStringList names;
    QList<int> avatars;
    for (const AccountListView::Entry &e : list->entries()) {
        names << e.account.taiKhoan.value_or(QString());
        avatars << e.avatar;
    }
    EXPECT_EQ(names, QStringList({ "giamsat1", "kythuat01" }));
    // The signed-in account holds place 1 and is left out, but the others are not renumbered, so
    // an avatar stays the same whoever is looking.
    EXPECT_EQ(avatars, QList<int>({ 0, 2 })); // their places in the whole list
    // The row's text joins name, role and group, with a default wording in place of the missing
    // role.
    EXPECT_EQ(list->model()->index(1, 0).data().toString(), "kythuat01\nChưa phân loại\nNhóm A");

    tap(list, list->rowRect(1));
    // The dialog is looked up from the window, since it opens over the dashboard and need not be
    // its child.
    auto *dialog = window().findChild<QDialog *>("accountDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(text(dialog, "accountDialogTitle"), "Thông tin: kythuat01");
    QStringList values;
    for (QLabel *v : dialog->findChildren<QLabel *>("accountValue"))
        values << v->text();
    // Only the fifth value, the group, is stored for this account. Missing values read "N/A" here,
    // unlike the wording used in the list.
    EXPECT_EQ(values, QStringList({ "N/A", "N/A", "N/A", "N/A", "Nhóm A", "N/A" }));
    click(dialog->findChild<QPushButton *>("closeAccount"));
    EXPECT_EQ(nav->dialogCount(), 0);
}

TEST_F(DashboardTest, ColumnsFollowTheWindowWidth)
{
    seed(account(QStringLiteral("dichvu4"), QStringLiteral("Admin")));
    auto *dashboard = open<AdminDashboard>(QSize(600, 800));
    // The first pair sits on the bound: 600 is still one column, and one pixel more gives two.
    const std::pair<int, int> widths[] = { { 600, 1 }, { 601, 2 }, { 901, 3 }, { 1201, 4 } };
    for (const auto &[width, columns] : widths) {
        window().resize(width, 800);
        QCoreApplication::processEvents();
        // The board is fetched again after each resize, so the checks do not depend on it being
        // the same widget as before.
        RequestBoardView *board = dashboard->board();
        ASSERT_NE(board, nullptr);
        EXPECT_EQ(board->columns(), columns) << width;
        // The first week's two cards.
        ASSERT_EQ(board->weekList().value(0).count, 2);
        const QRect first = board->cardRect(0), second = board->cardRect(1);
        // Cells are 1.8 times as wide as high; two cards share a row from two columns on.
        EXPECT_NEAR(double(first.width()) / first.height(), 1.8, 0.02);
        // In a single column the two cards stand one above the other, so their tops may match only
        // from two columns on.
        EXPECT_EQ(first.y() == second.y(), columns > 1) << width;
        if (columns > 1)
            EXPECT_NEAR(second.left() - first.right() - 1, RequestBoardView::Spacing, 1) << width;

    }
}

TEST_F(DashboardTest, RefreshReadsTheTablesAgainAndTheDatabaseButtonCountsThem)
{
    seed(account(QStringLiteral("dichvu4"), QStringLiteral("Admin")));
    auto *dashboard = open<AdminDashboard>();
    click(dashboard->databaseButton());
    waitUntil([&] { return !nav->lastSnackBarText().isEmpty(); });
    // The numbers are the seeded rows: three jobs of YC2, three requests, and three accounts
    // including the signed-in one.
    EXPECT_EQ(nav->lastSnackBarText(), "Database: CongViec(3), YeuCau(3), TaiKhoan(3)");

    await(db().insertBriskoYeuCau(
        request("YC4", QStringLiteral("Chưa bắt đầu"), QDate(2024, 5, 20), QDate(2024, 5, 21))));
    // The new row is in the table, but the screen still shows what it read last; only the refresh
    // brings in the fourth card.
    EXPECT_EQ(cards(dashboard).size(), 3);
    click(dashboard->refreshButton());
    waitUntil([&] { return !dashboard->isLoading(); });
    QCoreApplication::processEvents();
    EXPECT_EQ(cards(dashboard).size(), 4);

    // "Thêm mới" reads the requests again only when the wizard created one.
    int opened = 0;
    RequestFlows::current().createRequest = [&](QWidget *) -> QCoro::Task<bool> {
        ++opened;
        co_return opened == 2;
    };
    // With the table emptied beforehand, a fresh read shows as no cards. The first click has to
    // leave the four old ones in place, and the second has to clear them.
    await(db().clearTable(QStringLiteral("Brisko_YeuCau")));
    click(dashboard->findChild<QPushButton *>("addRequest"));
    EXPECT_EQ(cards(dashboard).size(), 4);
    click(dashboard->findChild<QPushButton *>("addRequest"));
    waitUntil([&] { return cards(dashboard).isEmpty(); });
    EXPECT_EQ(opened, 2);
    EXPECT_TRUE(cards(dashboard).isEmpty());
}

// The week list paints its cards: the dashboard holds as many widgets with
// five requests as with five hundred, on both tabs.
TEST_F(DashboardTest, TheListsHoldNoWidgetPerRow)
{
    await(db().insertBriskoTaiKhoan(account(QStringLiteral("dichvu4"), QStringLiteral("Admin"))));
    showHome(new QLabel);
    // Holds four counts in the end: requests and accounts with 5 rows, then requests and accounts
    // with 500.
    QList<qsizetype> widgets;
    // Lives outside the loop, so the second round adds only the 495 rows still missing and no id
    // or name is used twice.
    int made = 0;
    for (const int count : { 5, 500 }) {
        SCOPED_TRACE(count);
        for (; made < count; ++made) {
            // Starts spread over 120 days from 1 January and then repeat, so the latest is 29
            // April. The fixed end of 1 June therefore never comes before a start.
            await(db().insertBriskoYeuCau(request(QStringLiteral("R%1").arg(made),
                QStringLiteral("Chờ xác nhận"), QDate(2024, 1, 1).addDays(made % 120),
                QDate(2024, 6, 1))));
            await(db().insertBriskoTaiKhoan(account(QStringLiteral("u%1").arg(made), QStringLiteral("Kỹ thuật"))));
        }
        auto *dashboard = new AdminDashboard;
        nav->push(dashboard);
        waitUntil([&] { return !dashboard->isLoading(); });
        QCoreApplication::processEvents();
        ASSERT_EQ(cards(dashboard).size(), count);
        qsizetype shown = dashboard->findChildren<QWidget *>().size();
        dashboard->setShowsOtherUsers(true);
        QCoreApplication::processEvents();
        // There is one account for each request besides the signed-in one, which the list leaves
        // out, so the entries match the count exactly.
        ASSERT_EQ(dashboard->accountList()->entries().size(), count);
        widgets << shown << dashboard->findChildren<QWidget *>().size();
        if (count == 500)
            window().grab().save(QStringLiteral(VX_BINARY_DIR "/requests_accounts.png"));
        nav->pop();
        // The closed dashboard waits as a deferred deletion; it is flushed here so that the next
        // round starts without it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Compares like with like: 0 and 2 are the request tab, 1 and 3 the account tab, each with few
    // rows against many.
    EXPECT_EQ(widgets[0], widgets[2]);
    EXPECT_EQ(widgets[1], widgets[3]);
}

} // namespace
} // namespace vx::test
