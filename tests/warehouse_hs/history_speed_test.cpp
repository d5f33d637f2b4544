// The history's own read (sorted by SQLite, searched through one lower-cased
// text) against the rules it stands for: the table read, historyRows and
// filterHistory.
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QThreadPool>

#include "core/errors.h"
#include "core/off_thread.h"
#include "hotel/warehouse/hs_kho_history.h"
#include "output_fixture.h"

namespace vx::test {
namespace {

using data::ColumnMap;
using data::GiaoDichKhoModel;
using namespace vx::warehouse;

// Rows whose order and search need care: ties kept in table order, absent
// and empty days and times, a day that is no date, letters that lower to two
// (İ) or differ by case only, absent fields; the issues hold days beyond the
// basic plane, which SQLite orders otherwise than the rule.
QList<ColumnMap> trickyRows(int n)
{
    const QList<QVariant> days { "2026-03-14", "2026-03-13", "5/3", "", QVariant(), "2026-03-14", "2026-12-01" };
    const QList<QVariant> times { "09:00:00", "17:30:00", QVariant(), "", "09:00:00", "08:15:00" };
    const QList<QVariant> users { "kho1", "NHẬP1", QVariant(), "Thủ Kho", "İlker" };
    const QList<QVariant> notes { "", "Hàng về ĐỢT 2", QVariant(), "lô ABC cũ", "ΣΟΦΟΣ nhập", "Đổi kệ" };
    const QList<QVariant> signs { "+", "+", "-", "+", "x", QVariant(), "+", "-" };
    QList<ColumnMap> rows;
    for (int i = 0; i < n; ++i) {
        QVariant day = days[i % days.size()];
        if (signs[i % signs.size()] == QVariant("-") && i % 3 == 0)
            day = i % 2 ? QStringLiteral("\U0001D7D8") : QStringLiteral("\uFF10");
        ColumnMap row { { "giaoDichID", QStringLiteral("GD-%1").arg(i) }, { "ngay", day }, { "gio", times[i % times.size()] },
            { "nguoiDung", users[i % users.size()] }, { "trangThai", signs[i % signs.size()] },
            { "loHangID", i % 11 == 0 ? QVariant() : QVariant(QStringLiteral("%1-%2").arg(i % 4 ? "LO-ABC" : "lo-x").arg(i % 17)) },
            { "soLuong", i % 5 == 0 ? QVariant() : QVariant(1.0 + i % 7) }, { "ghiChu", notes[i % notes.size()] } };
        rows.append(row);
    }
    return rows;
}

QStringList idsOf(const QList<GiaoDichKhoModel> &rows)
{
    QStringList out;
    for (const GiaoDichKhoModel &t : rows)
        out << t.giaoDichID.value_or(QString());
    return out;
}

// What the search lowers as the user types it.
const QStringList TypedSearches { "", "l", "LO", "abc", "lo-abc-1", "KHO", "nhập", "ĐỢT", "İ", "σοφος", "ΣΟΦΟΣ", "2", "-", "zzz" };

class HistorySpeed : public IssueTest {
protected:
    void seed(int n) { run(db().replaceTable(QStringLiteral("giaodikhkho"), trickyRows(n))); }
    QList<GiaoDichKhoModel> reference(const QString &sign) { return historyRows(run(db().getAllGiaoDichKho()), sign); }
    HSKhoScreen *openScreen()
    {
        auto *screen = new HSKhoScreen(QStringLiteral("kho1"));
        nav = new Navigator(screen);
        window().setCentralWidget(nav);
        window().resize(1000, 760);
        window().show();
        Navigator::setRoot(nav);
        EXPECT_TRUE(waitUntil([&] { return !screen->isBusy(); }));
        return screen;
    }
    static KhoHistoryTab *tab(HSKhoScreen *screen, HistoryKind kind)
    {
        return qobject_cast<KhoHistoryTab *>(screen->historyTab(kind));
    }
    // The cards a tab shows, by transaction id.
    static QStringList shown(KhoHistoryTab *t)
    {
        QStringList out;
        const int n = t->cardCount();
        auto *model = qobject_cast<HistoryListModel *>(t->listView()->model());
        for (int i = 0; i < n; ++i)
            out << model->rowAt(i).giaoDichID.value_or(QString());
        return out;
    }
};

TEST_F(HistorySpeed, TheOwnReadGivesTheRuleOrderAndTheIndexItsSearches)
{
    seed(400);
    for (const QString sign : { "+", "-" }) {
        const QList<GiaoDichKhoModel> expected = reference(sign);
        const HistoryLoad load = run(readHistory(sign));
        ASSERT_EQ(idsOf(load.rows), idsOf(expected)) << sign.toStdString();
        EXPECT_EQ(load.rows, expected);
        ASSERT_EQ(load.index.size(), expected.size());
        for (const QString &typed : TypedSearches) {
            const QString lowered = typed.toLower();
            if (lowered.isEmpty())
                continue;
            ASSERT_TRUE(load.index.answers(lowered));
            QList<GiaoDichKhoModel> found;
            for (qsizetype i : load.index.matching(lowered))
                found << load.rows[i];
            EXPECT_EQ(idsOf(found), idsOf(filterHistory(expected, lowered))) << sign.toStdString() << " " << typed.toStdString();
            // A longer search narrows what a shorter one found to the same rows.
            const QList<qsizetype> wider = load.index.matching(lowered.left(1));
            EXPECT_EQ(load.index.matching(lowered, &wider), load.index.matching(lowered)) << typed.toStdString();
        }
    }
}

TEST_F(HistorySpeed, TextTheOneTextCannotHoldIsSearchedRowByRow)
{
    QList<ColumnMap> rows = trickyRows(40);
    rows[0].insert("ghiChu", QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b")));
    rows[0].insert("trangThai", "+");
    run(db().replaceTable(QStringLiteral("giaodikhkho"), rows));
    const HistoryLoad load = run(readHistory("+"));
    EXPECT_FALSE(load.index.answers(u"b"));
    EXPECT_FALSE(historySearchIndex(reference("+")).answers(u"b"));
    const QString withSeparator = QStringLiteral("a") + QChar(0);
    EXPECT_TRUE(run(readHistory("-")).index.answers(u"b"));
    EXPECT_FALSE(run(readHistory("-")).index.answers(withSeparator));
    EXPECT_FALSE(run(readHistory("-")).index.answers(QString(QChar(0xDC00))));
    // A lone surrogate (which no stored text holds) has no UTF-8 either.
    GiaoDichKhoModel odd;
    odd.ghiChu = QString(QChar(0xD800) + QStringLiteral("x"));
    EXPECT_FALSE(historySearchIndex({ odd }).answers(u"x"));

    HSKhoScreen *screen = openScreen();
    KhoHistoryTab *in = tab(screen, HistoryKind::Receipt);
    screen->setCurrentTab(1);
    ASSERT_TRUE(waitUntil([&] { return in->view() == "list"; }));
    for (const QString &typed : { QString("b"), QString("kho"), withSeparator }) {
        in->searchField()->setText(typed);
        EXPECT_EQ(shown(in), idsOf(filterHistory(reference("+"), in->searchField()->text().toLower()))) << typed.toStdString();
    }
}

TEST_F(HistorySpeed, KeystrokesDuringTheLoadsAndTheFreeingGiveTheFullFilter)
{
    seed(600);
    HSKhoScreen *screen = openScreen();
    KhoHistoryTab *in = tab(screen, HistoryKind::Receipt);
    KhoHistoryTab *out = tab(screen, HistoryKind::Issue);
    ASSERT_NE(in, nullptr);
    screen->setCurrentTab(1);
    ASSERT_TRUE(waitUntil([&] { return in->view() == "list"; }));
    out->reload();
    const QList<GiaoDichKhoModel> receipts = reference("+"), issues = reference("-");
    // Both tabs, every search: the cards are the rule's rows in its order.
    for (const QString &typed : TypedSearches) {
        in->searchField()->setText(typed);
        EXPECT_EQ(shown(in), idsOf(filterHistory(receipts, typed.toLower()))) << typed.toStdString();
        EXPECT_EQ(shown(out), idsOf(filterHistory(issues, typed.toLower()))) << typed.toStdString();
    }
    // A reload replaces the rows and frees the old ones elsewhere, the list
    // still lays itself out: keys typed at once answer from the new rows.
    run(db().insertGiaoDichKho(GiaoDichKhoModel { "GD-NEW", "2027-01-01", "07:00:00", "kho1", "+", {}, {}, "LO-ABC-NEW", 3, "mới", {} }));
    const QList<GiaoDichKhoModel> more = reference("+");
    in->searchField()->setText("lo-abc");
    in->reload();
    EXPECT_EQ(shown(in), idsOf(filterHistory(more, "lo-abc")));
    for (const QString typed : { "lo-abc-n", "lo-abc", "mới", "" }) {
        in->searchField()->setText(typed);
        EXPECT_EQ(shown(in), idsOf(filterHistory(more, typed))) << typed.toStdString();
    }
    // The hidden tab reloads while filtered; seen again, it shows its new rows.
    in->searchField()->setText("thủ");
    out->reload();
    in->reload();
    screen->setCurrentTab(2);
    EXPECT_EQ(shown(out), idsOf(filterHistory(issues, "thủ")));
    vx::offThreadPool()->waitForDone(); // the old rows freed
    in->searchField()->clear();
    screen->setCurrentTab(1);
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    QDir().mkpath(QStringLiteral(VX_BINARY_DIR "/screenshots"));
    screen->grab().save(QStringLiteral(VX_BINARY_DIR "/screenshots/history_600_rows.png"));
}

TEST_F(HistorySpeed, ListWidgetsDoNotGrowWithTheRows)
{
    QList<int> counts;
    for (int n : { 5, 500 }) {
        seed(n);
        HSKhoScreen *screen = openScreen();
        KhoHistoryTab *in = tab(screen, HistoryKind::Receipt);
        screen->setCurrentTab(1);
        EXPECT_TRUE(waitUntil([&] { return in->view() == "list"; }));
        in->searchField()->setText("lo");
        in->searchField()->clear();
        counts << int(in->findChildren<QWidget *>().size());
        Navigator::setRoot(nullptr);
        delete nav.data();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(counts[0], counts[1]);
}

TEST_F(HistorySpeed, ARowThatDoesNotReadFailsTheLoadWithTheTableReadsMessage)
{
    QList<ColumnMap> rows = trickyRows(30);
    rows[7].insert("soLuong", "nhiều"); // an issue's row: the receipts' load fails too, as the table read does
    rows[7].insert("trangThai", "-");
    rows[12].insert("soLuong", "ít");
    run(db().replaceTable(QStringLiteral("giaodikhkho"), rows));
    QString expected;
    try {
        run(db().getAllGiaoDichKho());
    } catch (...) {
        expected = describeError(std::current_exception());
    }
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_THROW(run(readHistory("+")), std::exception);

    HSKhoScreen *screen = openScreen();
    KhoHistoryTab *in = tab(screen, HistoryKind::Receipt);
    screen->setCurrentTab(1);
    ASSERT_TRUE(waitUntil([&] { return in->view() == "empty"; }));
    EXPECT_EQ(nav->lastSnackBarText(), QStringLiteral("Lỗi tải dữ liệu lịch sử nhập kho: ") + expected);
}

} // namespace
} // namespace vx::test
