// Trend scores and bands, influence factors with scripted draws, and the
// recommendation sentences word for word.
#include <limits>

#include "trends_fixture.h"

using namespace vx::test::trends;
using tr::TrendEngine;

namespace {

// Checks a trend engine's arithmetic and wording against tables of hand-worked cases. Where an
// engine object is needed, a case usually builds a fresh one around a scripted random source,
// loads the draws or coin flips it expects to be used, calls one engine method and compares the
// result. The engine holds the same source as the test, so what is left in the script, or the draw
// count, shows how much randomness the call consumed. The script must be loaded before the call.
// Band limits, rounding, empty lists, zero divisors and a score that is not a number each have
// rows of their own.
const double kScoreNan = std::numeric_limits<double>::quiet_NaN();

// Pairs an engine with the source it draws from, so a test can script the draws and count them
// afterwards. The source must stay declared above the engine: members are built in declaration
// order, and the engine's initialiser reads it.
struct ScoredEngine {
    std::shared_ptr<ScriptedTrendRandom> random = std::make_shared<ScriptedTrendRandom>();
    TrendEngine engine { random };

    explicit ScoredEngine(bool external) { engine.setIncludeExternalFactors(external); }
};

} // namespace

TEST(TrendScores, ScoreWeighsRecentAndForecastChange)
{
    const struct {
        const char *label;
        QList<double> history;
        QList<double> forecast;
        double expected;
    } cases[] = {
        { "h = 100 over the last six, flat forecast", { 10, 10, 10, 10, 10, 10, 10, 20 },
            { 20, 20, 20 }, 40 },
        { "first recent value 0: h = 0", { 0, 5 }, { 5, 10 }, 60 },
        { "first forecast point 0: f = 0", { 5, 10 }, { 0, 3 }, 40 },
        { "h = 400: 160 limited to 100", { 2, 10 }, { 1, 1 }, 100 },
        { "limited to -100", { 1, -10 }, { 1, 1 }, -100 },
        { "h and f together", { 10, 15 }, { 10, 8 }, 0.4 * 50 + 0.6 * -20 },
        { "empty history", {}, { 1, 2 }, 0 },
        { "empty forecast", { 1, 2 }, {}, 0 },
    };
    // One engine serves all rows because with external factors off a score leaves nothing behind
    // that could affect the next one.
    ScoredEngine s(false);
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(s.engine._calculateTrendScore(c.history, c.forecast), c.expected)
            << c.label;
    // With external factors off no row may touch the random source; a stray draw would make scores
    // unrepeatable.
    EXPECT_EQ(s.random->draws, 0);
}

// The draw u becomes a factor 1 + (0.3 u − 0.15). So u = 0 gives 0.85, u = 0.5 leaves the score
// alone, and u = 0.75 gives 1.075, which turns 40 into 43.
TEST(TrendScores, ExternalFactorsScaleTheScoreByOneDraw)
{
    const QList<double> history { 10, 10, 10, 10, 10, 10, 10, 20 };
    const struct {
        double u;
        double expected;
    } cases[] = {
        { 0.0, 40 * 0.85 },
        { 0.5, 40 },
        { 0.75, 40 * 1.075 },
    };
    for (const auto &c : cases) {
        // A new engine for each row, so that its only scripted draw is the one the score uses.
        ScoredEngine s(true);
        s.random->uniforms = { c.u };
        EXPECT_NEAR(s.engine._calculateTrendScore(history, { 20, 20 }), c.expected, 1e-12) << c.u;
    }
    // The multiplied score is limited too: 160 × 0.85 = 136.
    ScoredEngine s(true);
    // The order of the two steps shows here: limiting first would give 100 × 0.85 = 85, while
    // limiting last gives 100.
    s.random->uniforms = { 0.0 };
    EXPECT_DOUBLE_EQ(s.engine._calculateTrendScore({ 2, 10 }, { 1, 1 }), 100);

    ScoredEngine influence(true);
    // Two calls take two draws in script order: 0.0 gives the lowest influence, −0.15, and 0.5
    // gives none.
    influence.random->uniforms = { 0.0, 0.5 };
    EXPECT_DOUBLE_EQ(influence.engine._calculateExternalFactorInfluence(), -0.15);
    EXPECT_DOUBLE_EQ(influence.engine._calculateExternalFactorInfluence(), 0.0);
    // Switched off, the influence is exactly 0 and is reached without a draw.
    ScoredEngine off(false);
    EXPECT_EQ(off.engine._calculateExternalFactorInfluence(), 0.0);
    EXPECT_EQ(off.random->draws, 0);
}

// With a real source only the range can be checked. The base score is 40, so 15 percent either way
// gives 34 to 46.
TEST(TrendScores, UnseededScoresStayWithinFifteenPercent)
{
    TrendEngine engine; // the system's random source
    const QList<double> history { 10, 10, 10, 10, 10, 10, 10, 20 };
    for (int i = 0; i < 50; ++i) {
        const double score = engine._calculateTrendScore(history, { 20, 20 });
        // The lower end may be reached, by a draw of exactly 0; the upper end may not, because the
        // draw is expected to stay below 1.
        EXPECT_GE(score, 34.0);
        EXPECT_LT(score, 46.0);
    }
}

// A limit belongs to the calmer band: 15 is still a slight rise and 5 is stable, and the negative
// side mirrors this. A score that is not a number is greater or less than nothing, so it ends up
// stable.
TEST(TrendScores, BandsAndLabels)
{
    const struct {
        double score;
        tr::TrendBand band;
        const char *label;
    } cases[] = {
        { 15.01, tr::TrendBand::StrongRise, "Tăng mạnh" },
        { 15, tr::TrendBand::SlightRise, "Tăng nhẹ" },
        { 5.01, tr::TrendBand::SlightRise, "Tăng nhẹ" },
        { 5, tr::TrendBand::Stable, "Ổn định" },
        { -5, tr::TrendBand::Stable, "Ổn định" },
        { kScoreNan, tr::TrendBand::Stable, "Ổn định" },
        { -5.01, tr::TrendBand::SlightFall, "Giảm nhẹ" },
        { -15, tr::TrendBand::SlightFall, "Giảm nhẹ" },
        { -15.01, tr::TrendBand::StrongFall, "Giảm mạnh" },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(tr::trendBand(c.score), c.band) << c.score;
        EXPECT_EQ(tr::trendLabel(c.score), QString::fromUtf8(c.label)) << c.score;
    }
}

// The list order is fixed: price, season, category, the three coin-driven factors, then
// volatility. Heads adds a factor and tails leaves it out, without moving the others.
TEST(TrendScores, InfluenceFactorsInTheirOrderWithScriptedCoins)
{
    // Eight equal values: season 4 (score 1), volatility 0 (calm, 2.8).
    const QList<double> seasonal(8, 3.0);
    // The category name in this map selects the summary, so the 75 of the towels must appear and
    // not the −25 of the unclassified goods.
    const QVariantMap towels { { "uid", "P1" }, { "PhanLoai1", "Khăn" } };
    tr::CategoryData categories;
    categories["Khăn"].avgMonthlyGrowth = 75.0;
    categories["Không phân loại"].avgMonthlyGrowth = -25.0;

    const tr::InfluenceFactor price { "price", "Độ co giãn theo giá", -5.8 };
    const tr::InfluenceFactor season { "seasonal", "Yếu tố mùa vụ", 7.2 };
    const tr::InfluenceFactor category { "category", "Tăng trưởng danh mục Khăn", 75.0 };
    const tr::InfluenceFactor weather { "weather", "Ảnh hưởng thời tiết", 3.4 };
    const tr::InfluenceFactor holiday { "holiday", "Sự kiện/Lễ hội sắp tới", 8.5 };
    const tr::InfluenceFactor market { "market", "Biến động thị trường", -2.7 };
    const tr::InfluenceFactor calm { "volatility", "Độ biến động nhu cầu", 2.8 };

    const struct {
        const char *label;
        bool external;
        // One coin each for weather, holiday and market, in that order, so a single head in the
        // middle adds just the holiday.
        std::deque<bool> coins;
        QList<tr::InfluenceFactor> expected;
    } cases[] = {
        { "all heads", true, { true, true, true },
            { price, season, category, weather, holiday, market, calm } },
        { "all tails", true, { false, false, false }, { price, season, category, calm } },
        { "only the middle flip", true, { false, true, false },
            { price, season, category, holiday, calm } },
        { "external factors off: no flips", false, {}, { price, season, category, calm } },
    };
    for (const auto &c : cases) {
        ScoredEngine s(c.external);
        s.engine.setCategoryData(categories);
        s.random->coins = c.coins;
        EXPECT_EQ(s.engine._generateInfluenceFactors(towels, seasonal), c.expected) << c.label;
        // Tails must use up their coin as well; leftovers would mean that a later flip was skipped
        // after an earlier result.
        EXPECT_TRUE(s.random->coins.empty()) << c.label;
    }
    // Compared as text because the order of the keys counts, and so does the number being written
    // as -2.7.
    EXPECT_EQ(
        market.toJson().dump(), R"({"type":"market","name":"Biến động thị trường","impact":-2.7})");
}

// A category factor needs a summary under the product's category name. A product with no category
// looks under the unclassified name, while a named category without a summary gets no factor and
// does not fall back to that one.
TEST(TrendScores, CategoryAndVolatilityFactorsFollowTheirInputs)
{
    const tr::InfluenceFactor price { "price", "Độ co giãn theo giá", -5.8 };
    // Three volatility levels are covered: 1, 5 has σ/μ = 2/3 and gives −4.2; 8, 12 has 2/10 = 0.2
    // and gives 0; 10, 10 has 0 and gives 2.8.
    auto volatility = [](double impact) {
        return tr::InfluenceFactor { "volatility", "Độ biến động nhu cầu", impact };
    };
    tr::CategoryData categories;
    categories["Không phân loại"].avgMonthlyGrowth = -25.0;
    const tr::InfluenceFactor unclassified { "category", "Tăng trưởng danh mục Không phân loại",
        -25.0 };
    const struct {
        const char *label;
        QVariantMap product;
        QList<double> history;
        QList<tr::InfluenceFactor> expected;
    } cases[] = {
        // [1, 5]: σ/μ = 2/3, volatile; no season with two values
        { "no category: its own summary", { { "uid", "P3" } }, { 1, 5 },
            { price, unclassified, volatility(-4.2) } },
        { "a category without a summary", { { "PhanLoai1", "Ly" } }, { 8, 12 },
            { price, volatility(0.0) } },
        { "no summaries yet", { { "PhanLoai1", "Khăn" } }, { 10, 10 }, { price, volatility(2.8) } },
    };
    for (const auto &c : cases) {
        ScoredEngine s(false);
        s.engine.setCategoryData(categories);
        EXPECT_EQ(s.engine._generateInfluenceFactors(c.product, c.history), c.expected) << c.label;
    }
    ScoredEngine empty(false);
    // Even the unclassified name yields no category factor while no summaries are loaded. The
    // expected list stands in its own parentheses because the macro would otherwise split it at
    // the commas inside the braces.
    EXPECT_EQ(
        empty.engine._generateInfluenceFactors({ { "PhanLoai1", "Không phân loại" } }, { 1, 5 }),
        (QList<tr::InfluenceFactor> { price, volatility(-4.2) }));
}

// The score picks the band, and the stock measured against F' picks the sentence within it. The
// limits differ by band: 1.5 F' for a strong rise, 1.2 F' for a slight one, F' and 3 F' when
// stable, 1.5 F' for a slight fall and 2 F' for a strong one.
TEST(TrendScores, RecommendationSentenceByBandAndStock)
{
    // F' = F × (1 + d/100); D = S / A.
    const struct {
        // In the notation above these are A, F, S and d. A mean of 0 cannot divide the stock, so
        // the sentence then speaks of 0 days.
        double mean, next, stock, score;
        const char *expected;
    } cases[] = {
        // F' = 45, 1.5 F' − S = 67.5 − 33.7
        { 4, 32, 33.7, 40.625,
            "Tăng mạnh: Nhu cầu về \"Khăn tắm\" dự kiến tăng 40.6%. Cần tăng đặt hàng 33.8 đơn "
            "vị." },
        // F' = 11.525, 1.5 F' = 17.29 ≤ 18; D = 4.5; both halves go away from zero
        { 4, 10, 18, 15.25,
            "Tăng mạnh: Nhu cầu về \"Khăn tắm\" dự kiến tăng 15.3%. Tồn kho hiện tại đủ cho 5 "
            "ngày." },
        { 0, 10, 18, 15.25,
            "Tăng mạnh: Nhu cầu về \"Khăn tắm\" dự kiến tăng 15.3%. Tồn kho hiện tại đủ cho 0 "
            "ngày." },
        // d = 15 is a slight rise: F' = 11.5, 1.2 F' = 13.8
        { 4, 10, 2, 15,
            "Tăng nhẹ: Nhu cầu về \"Khăn tắm\" có xu hướng tăng. Khuyến nghị tăng đặt hàng thêm "
            "11.8 "
            "đơn vị." },
        { 4, 10, 20, 10,
            "Tăng nhẹ: Nhu cầu về \"Khăn tắm\" có xu hướng tăng. Tồn kho hiện tại phù hợp." },
        // d = 5 is stable: F' = 10.5
        { 4, 10, 10, 5,
            "Ổn định: Nhu cầu về \"Khăn tắm\" duy trì ổn định. Tồn kho hiện tại thấp, khuyến nghị "
            "bổ sung "
            "thêm 0.5 đơn vị." },
        // d = -5: F' = 9.5, 3 F' = 28.5
        { 4, 10, 29, -5,
            "Ổn định: Nhu cầu về \"Khăn tắm\" duy trì ổn định. Tồn kho hiện tại cao, cân nhắc giảm "
            "lượng "
            "đặt hàng." },
        { 4, 10, 10, 0,
            "Ổn định: Nhu cầu về \"Khăn tắm\" duy trì ổn định. Tồn kho hiện tại phù hợp với nhu "
            "cầu dự "
            "kiến." },
        // a score that is no number: stable, and every stock test fails
        { 4, 10, 0, kScoreNan,
            "Ổn định: Nhu cầu về \"Khăn tắm\" duy trì ổn định. Tồn kho hiện tại phù hợp với nhu "
            "cầu dự "
            "kiến." },
        // d = -15 is a slight fall: F' = 8.5, 1.5 F' = 12.75
        { 4, 10, 13, -15,
            "Giảm nhẹ: Nhu cầu về \"Khăn tắm\" có xu hướng giảm. Khuyến nghị giảm đặt hàng hoặc áp "
            "dụng "
            "chương trình khuyến mãi." },
        { 4, 10, 5, -10,
            "Giảm nhẹ: Nhu cầu về \"Khăn tắm\" có xu hướng giảm. Duy trì tồn kho ở mức hiện tại." },
        // F' = 8, 2 F' = 16
        { 4, 10, 17, -20,
            "Giảm mạnh: Nhu cầu về \"Khăn tắm\" dự kiến giảm 20.0%. Cần giảm đặt hàng và xem xét "
            "khuyến "
            "mãi để giảm tồn kho." },
        { 4, 10, 1, -15.25,
            "Giảm mạnh: Nhu cầu về \"Khăn tắm\" dự kiến giảm 15.3%. Tránh đặt hàng thêm." },
    };
    // The method is static and takes all it needs as arguments, so no engine or random source is
    // set up. A fall is printed without its sign: −15.25 reads 15.3%.
    for (const auto &c : cases)
        EXPECT_EQ(
            TrendEngine::_generateRecommendation("Khăn tắm", c.mean, c.next, c.stock, c.score),
            QString::fromUtf8(c.expected));
}

// Each condition adds its own sentence, always in the order stock, trend, volatility, season,
// external factors. If no condition holds, the list is empty and not a reassuring sentence.
TEST(TrendScores, DetailedRecommendationsInTheirOrder)
{
    // One pulse every four values: season 4 from 13 values; σ/μ = 1.5.
    QList<double> pulses(13, 0.0);
    // Sets positions 0, 4, 8 and 12, so four of the thirteen values are 1 and the mean is 4/13,
    // the value the first row passes in.
    for (int i = 0; i < 13; i += 4)
        pulses[i] = 1;
    const QString low
        = "Tồn kho hiện tại thấp hơn nhu cầu dự báo. Cần đặt thêm ít nhất 10.0 đơn vị.";
    const QString rise
        = "Xu hướng tăng mạnh (20.0%). Cân nhắc tăng giá hoặc đảm bảo nguồn cung ứng.";
    // The trailing underscore is needed because the plain word is a C++ keyword.
    const QString volatile_
        = "Nhu cầu sản phẩm có độ biến động cao. Duy trì tồn kho an toàn và theo dõi chặt chẽ.";
    const QString season
        = "Phát hiện chu kỳ mùa vụ 4 tháng. Điều chỉnh kế hoạch đặt hàng theo chu kỳ này.";
    const QString outside
        = "Các yếu tố bên ngoài (thời tiết, sự kiện, v.v.) đang tác động đến nhu cầu. "
          "Xem phân tích chuyên sâu để biết thêm chi tiết.";
    const QString high = "Tồn kho hiện tại cao (20 ngày), cân nhắc giảm đặt hàng hoặc tạo chương "
                         "trình khuyến mãi.";
    const QString fall
        = "Xu hướng giảm mạnh (20.0%). Xem xét điều chỉnh chiến lược giá hoặc khuyến mãi.";

    const struct {
        const char *label;
        bool external;
        QList<double> history;
        // The quiet row has F' = 10 and stock 20, which lies between F' and 3 F' = 30, so neither
        // stock sentence applies.
        double mean, next, stock, score;
        QStringList expected;
    } cases[] = {
        // F' = 12, S = 2
        { "all five", true, pulses, 4.0 / 13, 10, 2, 20,
            { low, rise, volatile_, season, outside } },
        // twelve values never get the season item; F' = 8, S = 50 > 24, D = 20
        { "high stock, strong fall", false, pulses.first(12), 2.5, 10, 50, -20,
            { high, fall, volatile_ } },
        { "nothing to say", false, { 10, 10 }, 10, 10, 20, 0, {} },
    };
    for (const auto &c : cases) {
        // No draws are scripted, even for the row with external factors on: there the switch alone
        // adds the last sentence.
        ScoredEngine s(c.external);
        EXPECT_EQ(
            s.engine._generateDetailedRecommendations(c.history, c.mean, c.next, c.stock, c.score),
            c.expected)
            << c.label;
    }
}
