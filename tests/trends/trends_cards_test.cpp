// The trend screen's painted product cards: one list view whatever the
// number of cards, taps and keys on a card, and the room each card takes.

#include <QTest>

#include "hotel/trends/hs_xuhuong.h"
#include "hotel/trends/trend_card_list.h"
#include "trends_screen_fixture.h"

namespace vx::test::trends {
namespace {

using Record = tr::ProductTrendResult;

QList<Record> cardRecords(int n)
{
    QList<Record> out;
    for (int i = 0; i < n; ++i) {
        Record r;
        r.productId = QStringLiteral("P%1").arg(i);
        r.productName = QStringLiteral("Khăn tắm loại %1").arg(i);
        // Every third name and recommendation wraps onto more lines.
        if (i % 3 == 0)
            r.productName = *r.productName + QStringLiteral(" cotton trắng dày dặn cho khách sạn năm sao");
        r.recommendation = i % 3 == 0
            ? QStringLiteral("Nên nhập thêm hàng trong tuần tới để tránh thiếu hàng vào mùa cao điểm "
                             "du lịch, theo dõi lượng bán hằng ngày")
            : QStringLiteral("Giữ mức tồn kho");
        r.trendScore = double(i % 5) * 40 - 80;
        r.historyData = QList<double> { 1, 3, 2, 5 };
        r.forecastData = QList<double> { 5, 6 };
        r.upperBound = QList<double> { 6, 7 };
        r.lowerBound = QList<double> { 4, 5 };
        out.append(r);
    }
    return out;
}

class TrendCards : public TrendScreenTest {
protected:
    // A list of `n` cards in a shown window `width` wide.
    tr::TrendCardListView *showCards(int n, bool overall = true, int width = 480)
    {
        auto *page = new QWidget;
        auto *list = new tr::TrendCardListView(cardRecords(n), overall, true, page);
        list->setGeometry(0, 0, width, 900);
        showPage(page);
        page->resize(width, 900);
        list->resize(width, 900);
        QApplication::processEvents();
        list->doItemsLayout();
        return list;
    }
};

TEST_F(TrendCards, HoldTheSameWidgetsForFiveAndFiveHundredCards)
{
    qsizetype widgets[2] = {};
    int i = 0;
    for (int n : { 5, 500 }) {
        SCOPED_TRACE(n);
        tr::TrendCardListView *list = showCards(n);
        EXPECT_EQ(list->cards()->rowCount(), n);
        widgets[i++] = list->findChildren<QWidget *>().size();
        delete nav.data();
    }
    EXPECT_EQ(widgets[0], widgets[1]);
}

TEST_F(TrendCards, ATapOnACardGivesItsRecordAndTheGapsGiveNothing)
{
    tr::TrendCardListView *list = showCards(6);
    QStringList taps;
    QObject::connect(list, &tr::TrendCardListView::tapped, list,
        [&taps](const Record &record) { taps << record.productId; });
    struct Case {
        int row;
        QPoint offset; // from the card's top-left; negative counts from its bottom-right
        bool taps;
    };
    const Case cases[] = {
        { 0, { 20, 20 }, true }, // the icon box
        { 2, { -30, 30 }, true }, // the trend chip
        { 3, { -10, -10 }, true }, // the recommendation box's corner
        { 4, { 40, 150 }, true }, // the mini chart
        { 1, { 20, -20 }, true },
        { 1, { 20, 8 }, false }, // the gap below card 1 (from its bottom)
        { 0, { 8, -100000 }, false }, // the list margin above the first card
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        taps.clear();
        list->scrollTo(list->cards()->index(c.row));
        const QRect card = list->cardRect(c.row);
        QPoint at;
        if (c.taps)
            at = QPoint(c.offset.x() >= 0 ? card.left() + c.offset.x() : card.right() + c.offset.x(),
                c.offset.y() >= 0 ? card.top() + c.offset.y() : card.bottom() + c.offset.y());
        else if (c.offset.y() == -100000)
            at = QPoint(card.left() + c.offset.x(), card.top() - 8);
        else
            at = QPoint(card.left() + c.offset.x(), card.bottom() + c.offset.y());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        ASSERT_EQ(taps.size(), c.taps ? 1 : 0);
        if (c.taps)
            EXPECT_EQ(taps.first(), QStringLiteral("P%1").arg(c.row));
    }
    // A right click is no tap; Enter, Return and Space on the current card are.
    taps.clear();
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, list->cardRect(1).center());
    EXPECT_EQ(taps.size(), 0);
    list->setFocus();
    list->setCurrentIndex(list->cards()->index(2));
    for (Qt::Key key : { Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space })
        QTest::keyClick(list, key);
    EXPECT_EQ(taps, (QStringList { "P2", "P2", "P2" }));
    screenshot("trend_cards_list");
}

TEST_F(TrendCards, CardsTakeTheRoomOfTheirWrappedTextsAndFollowTheWidth)
{
    tr::TrendCardListView *list = showCards(4, true, 420);
    const auto heights = [list] {
        QList<int> out;
        for (int r = 0; r < list->cards()->rowCount(); ++r)
            out << list->cardRect(r).height();
        return out;
    };
    const QList<int> narrow = heights();
    EXPECT_GT(narrow[0], narrow[1]) << "the long name and recommendation wrap";
    EXPECT_EQ(narrow[1], narrow[2]);
    for (int r = 0; r + 1 < list->cards()->rowCount(); ++r)
        EXPECT_EQ(list->cardRect(r + 1).top() - list->cardRect(r).bottom() - 1, 16) << r;
    EXPECT_EQ(list->cardRect(0).top(), 16);
    EXPECT_EQ(list->cardRect(0).left(), 16);

    window().resize(1200, 900);
    list->resize(1200, 900);
    QApplication::processEvents();
    list->doItemsLayout();
    const QList<int> wide = heights();
    EXPECT_LT(wide[0], narrow[0]) << "fewer lines when wider";
    EXPECT_EQ(list->cardRect(0).width(), list->viewport()->width() - 32);
    // A branch's card has no brand line, so it is one line shorter.
    tr::TrendCardListView *branch = showCards(2, false, 1200);
    EXPECT_LT(branch->cardRect(1).height(), wide[1]);
}

} // namespace
} // namespace vx::test::trends
