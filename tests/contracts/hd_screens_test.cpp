// The contracts dashboard, the monthly list and the contract detail dialog,
// on contracts in a real database.
#include <QAction>
#include <QComboBox>
#include <QHelpEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>

#include "contracts/contract_format.h"
#include "contracts/hd_chiphi.h"
#include "contracts/hd_dashboard.h"
#include "contracts/hd_detail_dialog.h"
#include "contracts/hd_moi_screen.h"
#include "contracts/hd_thang.h"
#include "contracts_fixture.h"

namespace vx::test {
namespace {

using vx::contracts::ContractFormat;
using vx::contracts::PeriodFigures;

// Builds a contract with just the fields the screens sum, sort and name. An argument passed as
// nullopt leaves its field absent, which the tests treat as different from an empty text or a
// zero.
LinkHopDongModel screenContract(const char *uid, std::optional<QString> thang,
    std::optional<QString> name, std::optional<qint64> revenue = std::nullopt,
    std::optional<qint64> costs = std::nullopt)
{
    LinkHopDongModel c;
    c.uid = QString::fromLatin1(uid);
    c.thang = std::move(thang);
    c.tenHopDong = std::move(name);
    c.doanhThuDangThucHien = revenue;
    c.chiPhiGiamSat = costs;
    return c;
}

QStringList screenNames(const QList<LinkHopDongModel> &contracts)
{
    QStringList out;
    for (const LinkHopDongModel &c : contracts)
        out << c.tenHopDong.value_or(QStringLiteral("<none>"));
    return out;
}

// Searches the whole subtree under root, so one object name can gather the labels of several tiles
// or rows. The tests compare the list position by position and so also fix the order in which the
// screen creates its labels.
QStringList labelTexts(QWidget *root, const QString &name)
{
    QStringList out;
    for (QLabel *label : root->findChildren<QLabel *>(name))
        out << label->text();
    return out;
}

// Screens are pushed on the inherited nav one at a time, and their loaded signals are counted in
// loads. A test waits on that count instead of sleeping.
class HDScreensTest : public ContractScreensTest {
protected:
    // Pushes the screen and returns once it has reported a load, whether that load succeeded or
    // failed. The home window is created here only if the test has not already done so; a test
    // that needs a certain window size calls showHome(size) first. A timeout is recorded as a
    // failure, but the screen is still returned.
    template <class Screen> Screen *openOnTop(Screen *screen)
    {
        if (!nav)
            showHome();
        // The count restarts for each screen opened, so after a return from here 1 means the first
        // load and 2 means one reload.
        loads = 0;
        // Connected before the push, so a load that finishes during the push is counted too. The
        // connection lasts as long as the screen does: a screen lower in the stack that loads
        // again also raises the count.
        QObject::connect(screen, &Screen::loaded, [this] { ++loads; });
        nav->push(screen);
        EXPECT_TRUE(waitUntil([&] { return loads > 0; }));
        return screen;
    }
    // The month most tests use: May 2024, seen by the user quanly2. That name decides which
    // contracts may be edited, because it is compared with the creators set up in HDMonthTest.
    HDThangScreen *openMonth(const QString &role = QStringLiteral("Manager"))
    {
        return openOnTop(new HDThangScreen(QStringLiteral("2024-05"), QStringLiteral("quanly2"),
            role, QStringLiteral("2024-05-01"), QStringLiteral("2024-06-01")));
    }
    // Loaded signals received since the last openOnTop.
    int loads = 0;
};

// Six contracts cover the ways a month can be given: a full date, year and month only, absent, and
// text that is no date. The last two belong to no period but still count as contracts.
TEST_F(HDScreensTest, TheDashboardSumsEachPeriodNewestFirstAndOpensItsMonth)
{
    LinkHopDongModel a
        = screenContract("a", QStringLiteral("2024-05-01"), QStringLiteral("A"), 100, 30);
    // A second kind of cost on the same contract, to show that costs are added across fields: May
    // has 30 + 20 + 60 = 110.
    a.chiPhiLuong = 20;
    const QList<LinkHopDongModel> rows {
        a,
        screenContract("b", QStringLiteral("2024-05-01"), QStringLiteral("B"), 50, 60),
        screenContract("c", QStringLiteral("2024-06"), QStringLiteral("C"), std::nullopt, 10),
        screenContract("d", std::nullopt, QStringLiteral("D"), 5),
        screenContract("e", QStringLiteral("chữ"), QStringLiteral("E"), 7),
        screenContract("f", QStringLiteral("2024-04-01"), std::nullopt, 1),
    };
    insertContracts(rows);
    auto *d = openOnTop(new HDDashboard(QStringLiteral("2024-05-01"), QStringLiteral("2024-06-01"),
        QStringLiteral("quanly2"), QStringLiteral("Manager")));
    // Each entry holds the period, number of contracts, revenue, costs and profit. For May that is
    // 100 + 50 = 150 less 110, giving 40. June's only contract has no revenue, which counts as 0,
    // so its profit is -10.
    EXPECT_EQ(d->periodFigures(),
        QList<PeriodFigures>({ { "2024-06", 1, 0, 10, -10 }, { "2024-05", 2, 150, 110, 40 },
            { "2024-04", 1, 1, 0, 1 } }));
    // The five greatest month texts; the contract without a month is left out.
    EXPECT_EQ(screenNames(d->recentContracts()), QStringList({ "E", "C", "A", "B", "<none>" }));
    // The two periods are passed in as full dates and shown as month and year.
    EXPECT_EQ(
        labelTexts(d, "hdUserValue"), QStringList({ "quanly2", "Manager", "05/2024", "06/2024" }));
    // A failed load would put the body named hdErrorView here; the normal body has no object name.
    EXPECT_EQ(d->currentBody()->objectName(), QString());

    auto *table = d->findChild<QTableWidget *>(QStringLiteral("hdPeriodTable"));
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rowCount(), 3);
    // Table rows follow the order of periodFigures, so row 0 is June and row 1 is May. Column 3
    // holds the revenue and column 5 the profit, coloured by its sign.
    EXPECT_EQ(table->item(0, 0)->text(), "06/2024");
    EXPECT_EQ(table->item(0, 5)->text(), "-10 VND");
    EXPECT_EQ(table->item(0, 5)->foreground().color(), ContractFormat::Red);
    EXPECT_EQ(table->item(1, 3)->text(), "150 VND");
    EXPECT_EQ(table->item(1, 5)->foreground().color(), ContractFormat::Green);
    // The first count is 6, not the 4 contracts that fall into a period: those without a usable
    // month are included.
    EXPECT_EQ(
        labelTexts(d, "hdCountValue"), QStringList({ "6", "0", "0", "0", "0", "0", "0", "0" }));
    savePicture(nav, QStringLiteral("contracts_dashboard_overview"));

    // The cell at row 1, column 1 holds a real button rather than an item, so it is fetched as a
    // cell widget. Clicking it must open the month of its own row, May.
    qobject_cast<QPushButton *>(table->cellWidget(1, 1))->click();
    auto *month = qobject_cast<HDThangScreen *>(top());
    ASSERT_NE(month, nullptr);
    EXPECT_EQ(month->period(), "2024-05");
    // Going back must reveal the same dashboard object, not a new one.
    nav->pop();
    EXPECT_EQ(top(), d);
}

// An empty database is checked first, then end dates around the warning limits. The expected days
// fit a clock standing partway through 15 May 2024 with part days cut toward zero: 24 May is 8 and
// a fraction away and gives 8, while 16 May and 15 May both give 0.
TEST_F(HDScreensTest, TheAlertsCountDaysLeftAndTheEmptyTablesSayNothingIsThere)
{
    // No periods, user or role are given either, so the dashboard must cope with empty arguments
    // as well as with no contracts.
    auto *empty = openOnTop(new HDDashboard({}, {}, {}, {}));
    EXPECT_TRUE(empty->periodFigures().isEmpty());
    // Eight counts, each of them "0": the tiles stay in place when there is nothing to count.
    EXPECT_EQ(labelTexts(empty, "hdCountValue"), QStringList(8, QStringLiteral("0")));
    QStringList texts;
    for (QLabel *label : empty->findChildren<QLabel *>())
        texts << label->text();
    for (const char *text :
        { "Không có dữ liệu", "Không có hợp đồng nào", "Không có hợp đồng nào sắp hết hạn" })
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
    // The empty dashboard is left before the rows go in; the one opened below reads them on its
    // own first load.
    nav->pop();

    QList<LinkHopDongModel> rows;
    const std::pair<const char *, const char *> ends[]
        = { { "x9", "2024-05-24" }, { "x8", "2024-05-23" }, { "x1", "2024-05-16" },
              { "x0", "2024-05-15" }, { "late", "2024-07-01" } };
    // The uid doubles as the name, so an entry in the saved picture can be matched to its date in
    // the table above.
    for (const auto &[uid, end] : ends) {
        LinkHopDongModel c
            = screenContract(uid, QStringLiteral("2024-05-01"), QString::fromLatin1(uid));
        c.thoiHanKetthuc = QString::fromLatin1(end);
        rows << c;
    }
    insertContracts(rows);
    auto *d = openOnTop(new HDDashboard({}, {}, {}, {}));
    d->tabBar()->setCurrentIndex(2);
    QList<int> days;
    QStringList colours;
    for (QWidget *entry : d->findChildren<QWidget *>(QStringLiteral("hdExpiringEntry"))) {
        days << entry->property("daysLeft").toInt();
        colours << entry->findChild<QLabel *>(QStringLiteral("hdDaysLeft"))->styleSheet();
    }
    // Five contracts give four entries: the one ending on 1 July is too far off to be listed. One
    // that ended on 15 May still is, with 0 days.
    EXPECT_EQ(days, QList<int>({ 8, 7, 0, 0 }));
    // The colour changes between 8 and 7 days: 8 is still orange, 7 is already red. The style
    // sheet is searched for the colour's hex name.
    EXPECT_TRUE(colours[0].contains(ContractFormat::Orange.name()));
    EXPECT_TRUE(colours[1].contains(ContractFormat::Red.name()));
    EXPECT_EQ(labelTexts(d, "hdDaysLeft").first(), "Còn 8 ngày");
    savePicture(nav, QStringLiteral("contracts_dashboard_alerts"));
}

// One unreadable row is enough to fail the load of both screens. Each has its own error body and
// wording, and each must recover through its own button once the data can be read.
TEST_F(HDScreensTest, AFailedReadShowsTheErrorAndTryAgainLoadsAnew)
{
    // The text 'abc' in comMoi is what makes the read fail. The row has no month, yet the month
    // screen opened below fails on it too.
    run(db().rawQuery("INSERT INTO LinkHopDong (uid, comMoi) VALUES ('y', 'abc')"));
    auto *d = openOnTop(new HDDashboard({}, {}, {}, {}));
    EXPECT_EQ(d->currentBody()->objectName(), "hdErrorView");
    EXPECT_TRUE(d->errorText().startsWith("Error loading data: ")) << d->errorText().toStdString();
    // The tabs stay visible above the error, so only the body is replaced.
    EXPECT_TRUE(d->tabBar()->isVisible());

    auto *month = openMonth();
    EXPECT_EQ(month->currentBody()->objectName(), "thangErrorView");
    EXPECT_TRUE(month->errorText().startsWith("Lỗi khi tải dữ liệu: "));

    // The data is repaired while the month screen still shows its error. The retry can succeed
    // only by reading the database again.
    run(db().rawQuery("DELETE FROM LinkHopDong"));
    insertContracts({ screenContract("a", QStringLiteral("2024-05-01"), QStringLiteral("A")) });
    month->findChild<QPushButton *>(QStringLiteral("thangRetry"))->click();
    // The failed load was already counted as 1 by openOnTop, so the retry's load brings the count
    // to 2.
    ASSERT_TRUE(waitUntil([&] { return loads == 2; }));
    EXPECT_EQ(month->periodCount(), 1);
    EXPECT_EQ(month->currentBody()->objectName(), "thangContent");
    nav->pop();
    d->findChild<QPushButton *>(QStringLiteral("hdRetryLoad"))->click();
    // Waits on the dashboard's own state instead of loads, which still holds the count from the
    // month screen.
    ASSERT_TRUE(waitUntil([&] { return !d->isLoading() && d->errorText().isEmpty(); }));
    EXPECT_EQ(d->periodFigures().size(), 1);
}

// Adds eight contracts for the month screen, five of them in May 2024. Their names, types,
// creators, dates and revenues differ so that each filter and sort order gives a list that can be
// told apart from the others.
class HDMonthTest : public HDScreensTest {
protected:
    void SetUp() override
    {
        HDScreensTest::SetUp();
        // A null type or creator leaves the field absent, whereas "" stores an empty text, as for
        // the creator of m5. Every contract gets costs of 10 and the same status, so May's costs
        // are simply 5 × 10.
        auto make
            = [](const char *uid, const char *thang, std::optional<QString> name, const char *type,
                  const char *creator, std::optional<QString> end, std::optional<qint64> revenue) {
                  LinkHopDongModel c
                      = screenContract(uid, QString::fromUtf8(thang), std::move(name), revenue, 10);
                  if (type)
                      c.loaiHinh = QString::fromUtf8(type);
                  if (creator)
                      c.nguoiTao = QString::fromUtf8(creator);
                  c.thoiHanKetthuc = std::move(end);
                  c.trangThai = QStringLiteral("Duy trì");
                  return c;
              };
        // m1 to m5 write May 2024 in the five forms that are accepted. x1 and x2 look like May but
        // are in forms that are not matched, and x3 is June. Those three have a revenue of 1000
        // each, so one let in by mistake would plainly upset the total of 650.
        insertContracts({
            make("m1", "2024-05-01", QStringLiteral("Tòa nhà Sông Hồng"), "Văn phòng", "quanly2",
                QStringLiteral("2025-01-31"), 300),
            make("m2", "2024-05-15T08:00:00", QStringLiteral("  Khách sạn Hoa Sen"), "Khách sạn",
                "khac", std::nullopt, std::nullopt),
            make("m3", "5/2024", QStringLiteral("bệnh viện"), "Bệnh viện", "quanly2",
                QStringLiteral("2024-12-31"), 100),
            make("m4", "2024/5", std::nullopt, nullptr, nullptr, QStringLiteral("2024-06-30"), 200),
            make("m5", "202405", QStringLiteral("Kho A"), "Văn phòng", "", std::nullopt, 50),
            make("x1", "05-2024", QStringLiteral("not this month"), "X", "x", std::nullopt, 1000),
            make("x2", "2024/05/01", QStringLiteral("nor this"), "Y", "y", std::nullopt, 1000),
            make("x3", "2024-06-01", QStringLiteral("next month"), "Z", "z", std::nullopt, 1000),
        });
    }
    QStringList shown(HDThangScreen *s) const { return screenNames(s->shownContracts()); }
};

TEST_F(HDMonthTest, ThePeriodsContractsTheirTotalsAndTheOptions)
{
    HDThangScreen *s = openMonth();
    EXPECT_EQ(s->periodCount(), 5);
    // 300 + 0 + 100 + 200 + 50: the absent revenue of m2 counts as 0.
    EXPECT_EQ(s->totalRevenue(), 650);
    EXPECT_EQ(s->totalCosts(), 50);
    // "Tất cả" (all) comes first, then each distinct value once, sorted. Văn phòng occurs twice
    // but is listed once. The absent type of m4 and the empty creator of m5 add no option.
    EXPECT_EQ(s->typeOptions(), QStringList({ "Tất cả", "Bệnh viện", "Khách sạn", "Văn phòng" }));
    EXPECT_EQ(s->creatorOptions(), QStringList({ "Tất cả", "khac", "quanly2" }));
    EXPECT_EQ(s->statusOptions(), QStringList({ "Tất cả", "Duy trì" }));
    // By name, absent first, in code-unit order (upper case before lower).
    EXPECT_EQ(shown(s),
        QStringList(
            { "<none>", "  Khách sạn Hoa Sen", "Kho A", "Tòa nhà Sông Hồng", "bệnh viện" }));
    // Contracts shown over contracts in the period; the first number falls when a filter is set,
    // the second does not.
    EXPECT_EQ(s->findChild<QLabel *>(QStringLiteral("thangCountTile"))->text(), "5/5");
    EXPECT_EQ(s->findChild<QLabel *>(QStringLiteral("thangProfitTile"))->text(), "600 VND");
    EXPECT_EQ(s->findChild<QLabel *>(QStringLiteral("thangListHeading"))->text(),
        "Danh sách hợp đồng (5 hợp đồng)");
    savePicture(nav, QStringLiteral("contracts_month_list"));
    // Cards and table draw on the same model, so the rows keep the order checked above: row 0 is
    // the contract without a name and row 3 is m1, whose profit is 300 - 10 = 290.
    s->findChild<QToolButton *>(QStringLiteral("thangTableMode"))->click();
    EXPECT_TRUE(s->isTableView());
    EXPECT_EQ(
        s->model()->index(0, vx::contracts::ContractListModel::Name).data().toString(), "N/A");
    EXPECT_EQ(s->model()->index(3, vx::contracts::ContractListModel::EndDate).data().toString(),
        "31/01/2025");
    EXPECT_EQ(s->model()->index(3, vx::contracts::ContractListModel::Profit).data().toString(),
        "290 VND");
    savePicture(nav, QStringLiteral("contracts_month_table"));
}

TEST_F(HDMonthTest, TheCardsLieInFullInThePageWithWrappedLinesAndTheButtonsNameThemselves)
{
    // The rows from SetUp would change the order and the number of cards, so this test starts from
    // its own.
    run(db().rawQuery("DELETE FROM LinkHopDong"));
    LinkHopDongModel longOne = screenContract("l1", QStringLiteral("2024-05-01"),
        QStringLiteral("Hợp đồng vệ sinh tòa nhà văn phòng trung tâm thương mại quận Hoàn Kiếm "
                       "và các chi nhánh lân cận giai đoạn hai"),
        1000, 10);
    longOne.diaChi = QStringLiteral("Số 1 phố Tràng Tiền, phường Tràng Tiền, quận Hoàn Kiếm, "
                                    "thành phố Hà Nội, gần Nhà hát Lớn và hồ Hoàn Kiếm");
    longOne.nguoiTao = QStringLiteral("quanly2");
    LinkHopDongModel shortOne
        = screenContract("s1", QStringLiteral("2024-05-01"), QStringLiteral("Kho B"), 10, 1);
    QList<LinkHopDongModel> rows { longOne, shortOne };
    // Short cards that fill the list up to ten, enough to make the page taller than the window.
    // The temporary byte array behind each uid lives until the end of the statement, by which time
    // screenContract has made its own copy.
    for (int i = 0; i < 8; ++i)
        rows << screenContract(QByteArray("f").append(QByteArray::number(i)).constData(),
            QStringLiteral("2024-05-01"), QStringLiteral("Kho %1").arg(i), 5, 1);
    insertContracts(rows);
    // Must come before openMonth, which would otherwise create the window at its default size.
    showHome(QSize(700, 800));
    HDThangScreen *s = openMonth();
    QCoreApplication::processEvents();
    QListView *list = s->listView();
    // The list grows to its full height over several passes of the event loop. Measuring earlier
    // would test a half-finished layout; the 20 pixels are slack on ten cards of the least height.
    ASSERT_TRUE(waitUntil([&] {
        QCoreApplication::processEvents();
        return list->height() > 10 * vx::contracts::ContractRowDelegate::CardMinHeight - 20;
    }));

    // No scrolling of its own: every card lies inside the view, which the
    // page's column scrolls instead.
    EXPECT_EQ(list->verticalScrollBar()->maximum(), 0);
    const int rowCount = s->model()->rowCount();
    ASSERT_EQ(rowCount, 10);
    const QRect last = list->visualRect(s->model()->index(rowCount - 1, 0));
    EXPECT_LE(last.bottom(), list->viewport()->height());
    auto *page = s->findChild<QScrollArea *>(QStringLiteral("thangContent"));
    ASSERT_NE(page, nullptr);
    EXPECT_GT(page->verticalScrollBar()->maximum(), 0);

    // The long card wraps onto more lines and is taller than a short one.
    const QModelIndex longRow = s->model()->index(0, 0); // "Hợp đồng …" sorts first
    ASSERT_EQ(s->model()->contractAt(0).uid, "l1");
    // Row 1 is "Kho 0", a card without an address. The margin of 30 pixels asks for real extra
    // lines, not a small difference in spacing.
    EXPECT_GT(list->visualRect(longRow).height(),
        list->visualRect(s->model()->index(1, 0)).height() + 30);
    savePicture(s, QStringLiteral("contracts_month_wrapped"));

    // The painted buttons have their tool tips.
    auto tipAt = [](QAbstractItemView *view, QPoint at) {
        // The buttons are painted and not widgets, so the help event goes to the viewport with the
        // point in viewport coordinates. sendEvent delivers it at once, and the tip can be read
        // straight after. No visible tip gives an empty text.
        QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(view->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(tipAt(list,
                  vx::contracts::ContractRowDelegate::cardEditRect(list->visualRect(longRow)).center()),
        "Chỉnh sửa");
    s->findChild<QToolButton *>(QStringLiteral("thangTableMode"))->click();
    QTableView *table = s->tableView();
    // The actions column may lie outside a window 700 pixels wide; it is scrolled into view so
    // that its cell rectangle lies within the viewport.
    table->scrollTo(s->model()->index(0, vx::contracts::ContractListModel::Actions));
    const QRect actions
        = table->visualRect(s->model()->index(0, vx::contracts::ContractListModel::Actions));
    ASSERT_TRUE(actions.isValid());
    EXPECT_EQ(tipAt(table, vx::contracts::ContractRowDelegate::viewButtonRect(actions).center()),
        "Xem chi tiết");
    EXPECT_EQ(tipAt(table, vx::contracts::ContractRowDelegate::editButtonRect(actions).center()),
        "Chỉnh sửa");

    // The search icon is our own, not the desktop theme's.
    auto *icon = s->searchField()->findChild<QAction *>(QStringLiteral("thangSearchIcon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->icon().pixmap(16, 16).isNull());
}

// The badge has a fixed width, so the font gives way to the code: badgeFont picks a pixel size
// from 11 down to 8, and badgeText shortens the text only when even 8 is too wide.
TEST_F(HDMonthTest, TheCardBadgeHoldsTheBusinessCodeWhole)
{
    using vx::contracts::ContractRowDelegate;
    const QFont base = QApplication::font();
    for (const QString &code : { QStringLiteral("KD101"), QStringLiteral("KD102"),
             QStringLiteral("KD-07"), QStringLiteral("KD1024"), QStringLiteral("7") }) {
        const QFont f = ContractRowDelegate::badgeFont(base, code);
        EXPECT_EQ(ContractRowDelegate::badgeText(f, code), code);
        EXPECT_GE(f.pixelSize(), 8) << code.toStdString();
        EXPECT_LE(QFontMetrics(f).horizontalAdvance(code), ContractRowDelegate::BadgeTextWidth);
    }
    // A code as short as this keeps the largest size.
    EXPECT_EQ(ContractRowDelegate::badgeFont(base, "KD1").pixelSize(), 11);
    // A code too long for any of the sizes is cut, at the smallest one.
    const QString longCode = QStringLiteral("maKinhDoanh-text");
    const QFont smallest = ContractRowDelegate::badgeFont(base, longCode);
    EXPECT_EQ(smallest.pixelSize(), 8);
    // U+2026 is the ellipsis, which marks the code as cut.
    EXPECT_TRUE(ContractRowDelegate::badgeText(smallest, longCode).endsWith(QChar(0x2026)));

    // The same codes as painted on real cards, for the saved picture; the checks on size and text
    // are those above.
    run(db().rawQuery("DELETE FROM LinkHopDong"));
    QList<LinkHopDongModel> rows;
    for (const char *code : { "KD101", "KD102", "KD-07" }) {
        LinkHopDongModel c = screenContract(code, QStringLiteral("2024-05-01"),
            QStringLiteral("Hợp đồng ") + QString::fromLatin1(code), 100, 10);
        c.maKinhDoanh = QString::fromLatin1(code);
        rows << c;
    }
    insertContracts(rows);
    showHome(QSize(700, 800));
    openMonth();
    savePicture(nav, QStringLiteral("contracts_month_badges"));
}

// The cards are laid out at the list's own width, after a search too: each
// is as tall as its lines wrap there, as it is painted.
TEST_F(HDMonthTest, CardsAreAsTallAsTheirLinesWrapAtTheListsWidthAfterEverySearch)
{
    run(db().rawQuery("DELETE FROM LinkHopDong"));
    QList<LinkHopDongModel> rows;
    for (int i = 0; i < 12; ++i) {
        LinkHopDongModel c = screenContract(QByteArray("w").append(QByteArray::number(i)).constData(),
            QStringLiteral("2024-05-01"),
            QStringLiteral("Hợp đồng vệ sinh tòa nhà văn phòng số %1 khu trung tâm thương mại").arg(i), 10, 1);
        c.diaChi = QStringLiteral("Số %1 phố Tràng Tiền, phường Tràng Tiền, quận Hoàn Kiếm, Hà Nội").arg(i);
        rows << c;
    }
    insertContracts(rows);
    // Narrow enough for both the name and the address to wrap, so a height worked out for a wider
    // list would be wrong here.
    showHome(QSize(440, 800));
    HDThangScreen *s = openMonth();
    QListView *list = s->listView();
    ASSERT_TRUE(waitUntil([&] {
        QCoreApplication::processEvents();
        return s->model()->rowCount() == 12 && list->height() > 12 * 50;
    }));
    // The second search leaves contracts 1, 10 and 11, the third matches every name whatever its
    // case, and the last one brings all twelve back. Heights are checked after the list has shrunk
    // and after it has grown again.
    for (const QString &search : { QString(), QStringLiteral("số 1"), QStringLiteral("hợp"), QString() }) {
        s->searchField()->setText(search);
        QCoreApplication::processEvents();
        // Without any rows the loop below would pass without checking anything.
        ASSERT_GT(s->model()->rowCount(), 0) << search.toStdString();
        for (int r = 0; r < s->model()->rowCount(); ++r) {
            const QModelIndex index = s->model()->index(r, 0);
            QStyleOptionViewItem option;
            option.initFrom(list);
            // The size hint depends on the width it is given, so it gets the rectangle the card
            // really has. A height kept from an earlier width would then differ from the fresh
            // hint.
            option.rect = list->visualRect(index);
            EXPECT_EQ(list->visualRect(index).height(),
                list->itemDelegate()->sizeHint(option, index).height())
                << search.toStdString() << " row " << r;
        }
    }
}

// A QLabel left to guess its format would treat this text as rich text, hiding the tags and trying
// to load the image. Labels that show contract texts must therefore be set to plain text.
TEST_F(HDScreensTest, ContractTextsShowAsWrittenInTheDetailsAndTheCostDialog)
{
    const QString markup = QStringLiteral(R"(<b>x</b> <img src="file:///etc/hostname">)");
    LinkHopDongModel c = screenContract("p1", QStringLiteral("2024-05-01"), markup);
    c.diaChi = markup;
    HDContractDetailDialog details(c, false);
    HDChiPhiContext ctx;
    ctx.hopDongID = QStringLiteral("p1");
    ctx.tenHopDong = markup;
    vx::contracts::CostItemDialog cost(vx::contracts::vatLieuDescriptor(), ctx);
    // The dialogs are of different types; the casts give the list one common pointer type.
    for (QWidget *root : { static_cast<QWidget *>(&details), static_cast<QWidget *>(&cost) }) {
        int seen = 0;
        for (QLabel *l : root->findChildren<QLabel *>())
            if (l->text().contains(QStringLiteral("<b>x</b>"))) {
                ++seen;
                EXPECT_EQ(l->textFormat(), Qt::PlainText) << l->text().toStdString();
            }
        // At least one label must carry the text, or the format check would have been applied to
        // nothing.
        EXPECT_GE(seen, 1) << root->metaObject()->className();
    }
}

TEST_F(HDMonthTest, SearchFiltersAndSortsApplyAtOnceWithAbsentValuesAsEmptyOrZero)
{
    HDThangScreen *s = openMonth();
    // Each case sets search, type, sort key and direction, and gives the names in display order.
    // Trimming "  kh" would let in "Kho A" as well. m2 and m5 have no end date: they come first
    // going up and last going down, but keep their order between themselves both ways. By revenue
    // the order is 0, 50, 100, 200, 300.
    const struct {
        const char *name;
        QString search;
        QString type;
        QString sortKey;
        bool ascending;
        QStringList names;
    } cases[] = {
        { "any case matches", "SÔNG", "Tất cả", "Tên hợp đồng", true, { "Tòa nhà Sông Hồng" } },
        { "leading spaces are kept", "  kh", "Tất cả", "Tên hợp đồng", true,
            { "  Khách sạn Hoa Sen" } },
        { "no match", "xyz", "Tất cả", "Tên hợp đồng", true, {} },
        { "a type", "", "Văn phòng", "Tên hợp đồng", false, { "Tòa nhà Sông Hồng", "Kho A" } },
        { "end date up, absent first", "", "Tất cả", "Ngày kết thúc", true,
            { "  Khách sạn Hoa Sen", "Kho A", "<none>", "bệnh viện", "Tòa nhà Sông Hồng" } },
        { "end date down, absent last", "", "Tất cả", "Ngày kết thúc", false,
            { "Tòa nhà Sông Hồng", "bệnh viện", "<none>", "  Khách sạn Hoa Sen", "Kho A" } },
        { "revenue, absent as 0", "", "Tất cả", "Doanh thu hiện tại", true,
            { "  Khách sạn Hoa Sen", "Kho A", "bệnh viện", "<none>", "Tòa nhà Sông Hồng" } },
    };
    // One screen serves all cases, so the state of the previous case is still set. That is why
    // every control is set again, even to its default.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        s->typeBox()->setCurrentText(c.type);
        s->sortBox()->setCurrentText(c.sortKey);
        // The button only toggles the direction, so it is clicked only when the current one is
        // wrong.
        if (s->filter().ascending != c.ascending)
            s->directionButton()->click();
        s->searchField()->setText(c.search);
        // Read with no wait after the text is set: filtering happens at once and not after a
        // delay.
        EXPECT_EQ(shown(s), c.names);
        EXPECT_EQ(s->directionButton()->toolTip(), c.ascending ? "Tăng dần" : "Giảm dần");
        // The amounts cover the whole period whatever is shown.
        EXPECT_EQ(s->findChild<QLabel *>(QStringLiteral("thangRevenueTile"))->text(), "650 VND");
        EXPECT_EQ(s->findChild<QLabel *>(QStringLiteral("thangCountTile"))->text(),
            QStringLiteral("%1/5").arg(c.names.size()));
    }
    s->searchField()->setText(QStringLiteral("xyz"));
    EXPECT_TRUE(s->emptyNote()->isVisible());
    // Contracts exist but none match; a month with no contracts at all has a different note,
    // checked in the next test.
    EXPECT_EQ(s->emptyNote()->text(), "Không tìm thấy hợp đồng phù hợp");
}

TEST_F(HDMonthTest, APeriodWithoutContractsShowsNothingToList)
{
    // None of the contracts from SetUp fall in January 2023.
    auto *s = openOnTop(new HDThangScreen(QStringLiteral("2023-01"), QStringLiteral("quanly2"),
        QStringLiteral("Manager"), QStringLiteral("2024-05-01"), QStringLiteral("2024-06-01")));
    EXPECT_EQ(s->findChild<QLabel *>(QStringLiteral("thangCountTile"))->text(), "0/0");
    EXPECT_EQ(s->findChild<QLabel *>(QStringLiteral("thangProfitTile"))->text(), "0 VND");
    // A profit of exactly 0 is green; red is left for losses.
    EXPECT_TRUE(s->findChild<QLabel *>(QStringLiteral("thangProfitTile"))
                    ->styleSheet()
                    .contains(ContractFormat::Green.name()));
    // Only the entry for all types remains.
    EXPECT_EQ(s->typeBox()->count(), 1);
    EXPECT_EQ(s->emptyNote()->text(), "Không có hợp đồng nào trong tháng này");
}

// The editor's result travels back through pop: without a value it counts as not saved and the
// list stays as it was, with true the list is read again. The screen reports either outcome
// through editorDone.
TEST_F(HDMonthTest, TheEditorOpensWithItsArgumentsAndOnlyASavedReturnReloads)
{
    HDThangScreen *s = openMonth();
    s->findChild<QPushButton *>(QStringLiteral("thangAdd"))->click();
    auto *editor = qobject_cast<HDMoiScreen *>(top());
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->isEdit());
    // A new contract is marked by a null contract argument. The month being viewed and the current
    // period are passed separately and in different forms.
    EXPECT_TRUE(editor->arguments().value("contract").isNull());
    EXPECT_EQ(editor->arguments().value("selectedPeriod").toString(), "2024-05");
    EXPECT_EQ(editor->arguments().value("currentPeriod").toString(), "2024-05-01");
    int done = 0;
    bool saved = false;
    QObject::connect(s, &HDThangScreen::editorDone, [&](bool ok) {
        ++done;
        saved = ok;
    });
    nav->pop();
    ASSERT_TRUE(waitUntil([&] { return done == 1; }));
    EXPECT_FALSE(saved);
    // Still only the load from opening the screen.
    EXPECT_EQ(loads, 1);

    // Edit from the list's card button: only on the user's own contract.
    QListView *list = s->listView();
    // Gives the cards a known, roomy area. The events must be processed before visualRect is read,
    // or the click would aim at the old layout.
    list->resize(900, 800);
    QCoreApplication::processEvents();
    // Row numbers follow the name order: the nameless contract is row 0, m2 is row 1 and m1 is row
    // 3.
    const QModelIndex own = s->model()->index(3, 0); // "Tòa nhà Sông Hồng", by quanly2
    const QModelIndex other = s->model()->index(1, 0); // by "khac"
    EXPECT_TRUE(own.data(vx::contracts::ContractListModel::EditableRole).toBool());
    EXPECT_FALSE(other.data(vx::contracts::ContractListModel::EditableRole).toBool());
    const QPoint button
        = vx::contracts::ContractRowDelegate::cardEditRect(list->visualRect(own)).center();
    // Item views receive mouse events on their viewport, and visualRect uses the same coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, button);
    editor = qobject_cast<HDMoiScreen *>(top());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isEdit());
    EXPECT_EQ(editor->arguments().value("contract").value<LinkHopDongModel>().uid, "m1");
    nav->pop(true);
    ASSERT_TRUE(waitUntil([&] { return done == 2; }));
    EXPECT_TRUE(saved);
    // There is no further wait for the reload, so it must be finished by the time editorDone
    // arrives.
    EXPECT_EQ(loads, 2);

    // The same place on another's card opens its details.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
        vx::contracts::ContractRowDelegate::cardEditRect(list->visualRect(other)).center());
    // The dialog may hang under nav or under the window itself, so both are searched.
    auto *dialog = nav->findChild<HDContractDetailDialog *>();
    if (!dialog)
        dialog = s->window()->findChild<HDContractDetailDialog *>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->contract().uid, "m2");
    // On another user's contract the edit button is not there at all, rather than disabled.
    EXPECT_EQ(dialog->findChild<QToolButton *>(QStringLiteral("hdDetailEdit")), nullptr);
}

TEST_F(HDMonthTest, TheDetailDialogShowsEverySectionAndOffersEditingWhereAllowed)
{
    // Almost everything is absent here, to show what stands in for a missing value: N/A for texts
    // and dates, 0 VND for amounts. An end date that is not a date is shown as it was written.
    LinkHopDongModel bare;
    bare.thang = QStringLiteral("2024-05-01");
    bare.thoiHanKetthuc = QStringLiteral("cuối năm");
    bare.congNhanHopDong = 12;
    auto sections = vx::contracts::contractDetailSections(bare);
    ASSERT_EQ(sections.size(), 8);
    // Looks through sections by reference, so it also serves the second list assigned below. "<no
    // row>" tells a missing row from one that shows N/A.
    auto valueOf = [&](const QString &label) {
        for (const auto &section : sections)
            for (const auto &[l, v] : section.rows)
                if (l == label)
                    return v;
        return QStringLiteral("<no row>");
    };
    const std::pair<const char *, const char *> expected[] = {
        { "Tháng thực hiện", "01/05/2024" },
        { "Thời hạn kết thúc", "cuối năm" },
        { "Thời hạn bắt đầu", "N/A" },
        { "Công nhân theo HĐ", "12.0" },
        { "Công nhân tăng", "N/A" },
        { "Doanh thu cũ", "0 VND" },
        { "Chi phí lương", "0 VND" },
        { "Phần trăm thuế mới", "0 VND" },
        { "Thời hạn hợp đồng", "N/A tháng" },
        { "Tên hợp đồng", "N/A" },
        { "Mã số thuế", "<no row>" },
    };
    for (const auto &[label, value] : expected)
        EXPECT_EQ(valueOf(QString::fromUtf8(label)), QString::fromUtf8(value)) << label;

    bare.uid = QStringLiteral("hd-1");
    bare.maKeToan = QStringLiteral("KT-SECRET");
    bare.thoiHanHopDong = 12;
    bare.doanhThuCu = 1200000;
    sections = vx::contracts::contractDetailSections(bare);
    // The ninth section appears now that these fields are filled. Its arrival also turns the tax
    // code from no row into a row reading N/A.
    ASSERT_EQ(sections.size(), 9);
    EXPECT_EQ(sections.last().title, "Thông tin hệ thống");
    EXPECT_EQ(valueOf("Mã hợp đồng"), "hd-1");
    EXPECT_EQ(valueOf("Mã số thuế"), "N/A");
    EXPECT_EQ(valueOf("Thời hạn hợp đồng"), "12 tháng");
    EXPECT_EQ(valueOf("Doanh thu cũ"), "1.200.000 VND");
    // The accounting code is held in the contract but must not appear as the value of any row.
    for (const auto &section : sections)
        for (const auto &[label, value] : section.rows)
            EXPECT_NE(value, "KT-SECRET") << label.toStdString();

    // On screen: a contract the user may edit.
    HDThangScreen *s = openMonth();
    // Row 3 is m1, created by quanly2, so the dialog is expected to offer editing.
    const LinkHopDongModel own = s->shownContracts()[3];
    s->_showContractDetails(own);
    auto *dialog = s->window()->findChild<HDContractDetailDialog *>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitUntil([&] { return dialog->isVisible(); }));
    EXPECT_EQ(dialog->findChildren<QLabel *>(QStringLiteral("hdDetailSectionTitle")).size(), 9);
    // The card takes 95% of the window's width and 90% of its height: 1216 by 720 in a window of
    // 1280 by 800, give or take a pixel of rounding.
    EXPECT_NEAR(dialog->cardRect().width(), 1280 * 0.95, 1);
    EXPECT_NEAR(dialog->cardRect().height(), 800 * 0.9, 1);
    savePicture(dialog, QStringLiteral("contracts_detail_dialog"));
    // The dialog may be deleted once editing starts. The guard turns null in that case, where the
    // plain pointer would dangle.
    QPointer<HDContractDetailDialog> guard(dialog);
    auto *edit = dialog->findChild<QToolButton *>(QStringLiteral("hdDetailEdit"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->toolTip(), "Chỉnh sửa hợp đồng");
    edit->click();
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<HDMoiScreen *>(top()) != nullptr; }));
    // Hidden or already deleted, either will do; it must not stay on top of the editor.
    EXPECT_TRUE(guard.isNull() || !guard->isVisible());
    EXPECT_EQ(qobject_cast<HDMoiScreen *>(top())
                  ->arguments()
                  .value("contract")
                  .value<LinkHopDongModel>()
                  .uid,
        "m1");
}

} // namespace
} // namespace vx::test
