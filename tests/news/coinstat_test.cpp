/*
 * Checks how a points claim is priced, sent and judged, using a test database and a fake backend.
 * The band comes from the Coin and CoinRate rows, the claim goes out as one POST, and the answer
 * decides both the returned gain and whether a popup opens. Most tests drive the coroutines to
 * their end with run(); the last one detaches its coroutine, because it has to act while the
 * request is still open.
 */
#include <QApplication>
#include <QLabel>

#include "news/coinstat.h"
#include "news/news_fixture.h"

using namespace vx::test;
namespace news = vx::news;

namespace {

// A closed popup can stay in the top-level list until it is deleted, so visibility is tested along
// with the name.
bool coinPopupShown()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("coinGainPopup") && w->isVisible())
            return true;
    return false;
}

} // namespace

TEST_F(NewsTest, ThePayRateCaseIsTheBandOfTheUsersTotal)
{
    // No band has been inserted yet, so there is no case to choose and the fallback answers.
    EXPECT_EQ(run(news::getCurrentPayRate("lan")), "normal");
    EXPECT_TRUE(log.has(R"(❌ getCurrentPayRate: No valid case found, using "normal" as fallback)"));

    // r0 and r3 have an empty and a NULL case; their ranges would hold 150 or 2000, which proves
    // that a band without a case is passed over. r2 comes before r1 so that the lowest start is
    // not simply the first row.
    raw().exec("INSERT INTO CoinRate (uid, caseType, startRate, endRate) VALUES "
               "('r2', 'vang', 100, 999), ('r0', '', 0, 5000), ('r1', 'bac', 0, 99), ('r3', NULL, 1000, 3000)");
    // First row: LAN and lan are the same user, 100 + 50 = 150 lies in 100 to 999, and the NULL
    // user and khac are left out. A NULL amount ends at bac, which both holds 0 and has the lowest
    // start.
    const struct {
        const char *rows;
        const char *rate;
    } cases[] = {
        {"('c1', 'LAN', 100), ('c2', 'lan', 50), ('c3', NULL, 5000), ('c4', 'khac', 700)", "vang"},
        {"('c1', 'Lan', 2000)", "bac"}, // no band with a case holds it: the lowest start with one
        {"('c1', 'lan', NULL)", "bac"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rows);
        // Without this the totals would add up from case to case.
        raw().exec("DELETE FROM Coin");
        raw().exec(QStringLiteral("INSERT INTO Coin (uid, nguoiDung, tongTien) VALUES %1").arg(c.rows));
        EXPECT_EQ(run(news::getCurrentPayRate("lan")), c.rate);
    }
    // The log holds the lines of the whole loop: the total 150 belongs to the first case, the
    // first valid case to the second.
    EXPECT_TRUE(log.has("📢 getCurrentPayRate: Total coins: 150"));
    EXPECT_TRUE(log.has("📢 getCurrentPayRate: Selected case: vang"));
    EXPECT_TRUE(log.has("📢 getCurrentPayRate: No matching rate found, using first valid case: bac"));
    EXPECT_TRUE(log.has(R"(📢 getCurrentPayRate: Rate option - caseType: "vang", startRate: 100, endRate: 999)"));
}

TEST_F(NewsTest, AClaimIsGrantedOnlyByA200WithWholeNumbers)
{
    QWidget place;
    place.resize(300, 300);
    place.show();
    // Missing and null fields count as 0, but a field of the wrong type refuses the whole claim.
    const struct {
        const char *name;
        Reply reply;
        std::optional<news::CoinGain> gain;
    } cases[] = {
        {"granted", Reply::json(R"({"soLuong":3,"tongTien":30})"), news::CoinGain{3, 30}},
        {"empty object", Reply::json("{}"), news::CoinGain{0, 0}},
        {"nulls", Reply::json(R"({"soLuong":null})"), news::CoinGain{0, 0}},
        {"201", Reply::json(R"({"soLuong":3,"tongTien":30})", 201), std::nullopt},
        {"quoted count", Reply::json(R"({"soLuong":"3","tongTien":30})"), std::nullopt},
        {"decimal points", Reply::json(R"({"soLuong":3,"tongTien":30.5})"), std::nullopt},
        {"array", Reply::json("[]"), std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        backend.on("POST", "/coingain/.*", c.reply);
        EXPECT_EQ(run(news::triggerCoinGain("lan", &place)), c.gain);
        EXPECT_EQ(coinPopupShown(), c.gain.has_value());
        // A popup left open would be found by the next case's check.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("coinGainPopup"))
                w->close();
        QCoreApplication::processEvents();
    }
    const auto claims = backend.requestsTo("/coingain/.*");
    // Seven cases make seven requests, so a refused answer is not tried again.
    ASSERT_EQ(claims.size(), 7);
    EXPECT_EQ(claims[0].requestLine, "POST /coingain/lan/ HTTP/1.1");
    EXPECT_EQ(claims[0].body, R"({"currentdate":"2024-05-03","currentpayrate":"normal"})");
    EXPECT_EQ(claims[0].header("Content-Type"), "application/json");
    EXPECT_TRUE(log.has("❌ triggerCoinGain: Request failed with status: 201"));
}

TEST_F(NewsTest, TheClaimsUserNameIsOneSegmentAndAnEmptyOneSendsNothing)
{
    EXPECT_FALSE(run(news::triggerCoinGain("", nullptr)));
    EXPECT_TRUE(log.has("❌ triggerCoinGain: Empty username, aborting"));
    EXPECT_EQ(backend.count(), 0);

    EXPECT_TRUE(run(news::triggerCoinGain("a/b c?", nullptr)));
    const auto claims = backend.requestsTo("/coingain/.*");
    ASSERT_EQ(claims.size(), 1);
    // The slash, space and question mark are escaped, so the name can neither add a path segment
    // nor start a query.
    EXPECT_EQ(claims[0].target, "/coingain/a%2Fb%20c%3F/");
}

TEST_F(NewsTest, APopupWhosePlaceIsGoneIsNotShownButTheClaimCounts)
{
    // The gate holds the answer back, so that the widget can be deleted between request and reply.
    auto gate = std::make_shared<ReplyGate>();
    backend.on("POST", "/coingain/.*", Reply::json(R"({"soLuong":1,"tongTien":10})").heldBy(gate));
    auto *place = new QWidget;
    place->show();
    // The outer optional tells that the coroutine has finished, the inner one is its result.
    std::optional<std::optional<news::CoinGain>> result;
    // Parameters instead of captures: the coroutine frame keeps its parameters, while captures
    // would go with the temporary lambda at the first suspension.
    vx::detach([](QPointer<QWidget> p, std::optional<std::optional<news::CoinGain>> &out) -> QCoro::Task<> {
        out = co_await news::triggerCoinGain("lan", p);
    }(place, result));
    ASSERT_TRUE(waitUntil([&] { return backend.count() == 1; }));
    delete place;
    gate->open();
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, (news::CoinGain{1, 10}));
    EXPECT_FALSE(coinPopupShown());
}
