// Trend scores, influence factors and the recommendation texts.
#include "hotel/trends/trend_engine.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cmath>

#include "core/number_text.h"
#include "data/record_rules.h"

namespace vx::hotel::trends {

namespace {

// Holds no state of its own: both draws come from Qt's process-wide generator, so separate
// instances share one sequence and a run cannot be repeated.
class SystemTrendRandom final : public TrendRandom {
public:
    // QRandomGenerator::global() is seeded by the system, never by the program.
    double uniform() override { return QRandomGenerator::global()->generateDouble(); }
    // bounded(2) gives 0 or 1, so either result is equally likely.
    bool coin() override { return QRandomGenerator::global()->bounded(2) == 1; }
};

// Quantities, scores and percentages with one decimal, the stock cover with none.
QString scoreOneDecimal(double v)
{
    return vx::numtext::fixedDecimalText(v, 1);
}

QString scoreWhole(double v)
{
    return vx::numtext::fixedDecimalText(v, 0);
}

// (last − first) / first × 100 over the list, 0 when the first is not above 0.
double scoreChange(const QList<double> &values)
{
    // The list must not be empty, because first() has no element to return then;
    // _calculateTrendScore checks this before calling. A list from 40 to 50 gives 25, and a single
    // positive value gives 0.
    const double first = values.first();
    return first > 0 ? (values.last() - first) / first * 100.0 : 0.0;
}

QString scoreQuoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

} // namespace

std::shared_ptr<TrendRandom> TrendRandom::system()
{
    return std::make_shared<SystemTrendRandom>();
}

TrendBand trendBand(double score)
{
    // The limits themselves belong to the milder band: 15 is a slight rise, 5 and -5 are stable,
    // -15 is a slight fall. The outer limit is tested before the inner one, else a score of 20
    // would end as a slight rise.
    if (score > 15)
        return TrendBand::StrongRise;
    if (score > 5)
        return TrendBand::SlightRise;
    if (score < -15)
        return TrendBand::StrongFall;
    if (score < -5)
        return TrendBand::SlightFall;
    return TrendBand::Stable; // NaN included: every comparison above fails
}

QString trendLabel(double score)
{
    switch (trendBand(score)) {
    case TrendBand::StrongRise:
        return QStringLiteral("Tăng mạnh");
    case TrendBand::SlightRise:
        return QStringLiteral("Tăng nhẹ");
    case TrendBand::Stable:
        // Leaves the switch for the shared return at the end, which also gives the function a
        // result after the last case.
        break;
    case TrendBand::SlightFall:
        return QStringLiteral("Giảm nhẹ");
    case TrendBand::StrongFall:
        return QStringLiteral("Giảm mạnh");
    }
    return QStringLiteral("Ổn định");
}

nlohmann::ordered_json InfluenceFactor::toJson() const
{
    nlohmann::ordered_json out;
    out["type"] = type.toStdString();
    out["name"] = name.toStdString();
    out["impact"] = impact;
    return out;
}

// A null pointer is replaced by the system source, so the other methods use m_random without a
// check. The condition is evaluated before the move, so it still sees the caller's pointer.
TrendEngine::TrendEngine(std::shared_ptr<TrendRandom> random)
    : m_random(random ? std::move(random) : TrendRandom::system())
{
}

double TrendEngine::_calculateTrendScore(
    const QList<double> &history, const QList<double> &forecast) const
{
    if (history.isEmpty() || forecast.isEmpty())
        return 0.0;
    // Looks at the last six entries at most: a history of 8 starts at index 2, one of 4 at index
    // 0, where max() stops the start from going negative.
    const double recent = scoreChange(history.mid(std::max<qsizetype>(0, history.size() - 6)));
    const double ahead = scoreChange(forecast);
    // The forecast weighs more than the past: a recent change of 10 % and a forecast change of 20
    // % give 4 + 12 = 16, a strong rise.
    double score = 0.4 * recent + 0.6 * ahead;
    // Scales the score by 0.85 to 1.15, so 16 becomes something between 13.6 and 18.4. The random
    // draw can therefore move a product into another band.
    if (m_includeExternalFactors)
        score *= 1.0 + _calculateExternalFactorInfluence();
    // Clamped after the random factor so that the factor cannot push the result past the limits. A
    // forecast from 1 to 10 alone adds 0.6 × 900 = 540 and ends at 100 if the history is flat.
    return std::clamp(score, -100.0, 100.0);
}

double TrendEngine::_calculateExternalFactorInfluence() const
{
    if (!m_includeExternalFactors)
        return 0.0;
    // Maps a draw of 0 to -0.15, 0.5 to 0 and values near 1 to almost 0.15.
    return m_random->uniform() * 0.3 - 0.15;
}

// Price and volatility are listed for each product, the others only when their condition holds.
// Just the category impact is read from data; the other impacts are fixed numbers chosen by the
// code.
QList<InfluenceFactor> TrendEngine::_generateInfluenceFactors(
    const QVariantMap &product, const QList<double> &history) const
{
    namespace v = vx::data::value;
    QList<InfluenceFactor> out;
    out.append({ QStringLiteral("price"), QStringLiteral("Độ co giãn theo giá"), -5.8 });
    if (_detectSeasonLength(history) > 1)
        out.append({ QStringLiteral("seasonal"), QStringLiteral("Yếu tố mùa vụ"), 7.2 });

    const QVariant rawCategory = product.value(QStringLiteral("PhanLoai1"));
    // The same fall-back text as the record's category in analyzeTrends, so the factor names the
    // category that the record shows.
    const QString category
        = v::isNull(rawCategory) ? QStringLiteral("Không phân loại") : v::textForm(rawCategory);
    if (const CategorySummary *summary = m_categoryData.find(category))
        out.append({ QStringLiteral("category"), QStringLiteral("Tăng trưởng danh mục ") + category,
            summary->avgMonthlyGrowth });

    if (m_includeExternalFactors) {
        // The three coins are independent and all are drawn, whatever the earlier ones gave, so
        // each call uses up the same number of draws.
        if (m_random->coin())
            out.append({ QStringLiteral("weather"), QStringLiteral("Ảnh hưởng thời tiết"), 3.4 });
        if (m_random->coin())
            out.append(
                { QStringLiteral("holiday"), QStringLiteral("Sự kiện/Lễ hội sắp tới"), 8.5 });
        if (m_random->coin())
            out.append({ QStringLiteral("market"), QStringLiteral("Biến động thị trường"), -2.7 });
    }

    const double c = _calculateVolatility(history);
    // Exactly 0.1, exactly 0.3 and everything between give 0.0; the factor is still listed then.
    const double impact = c > 0.3 ? -4.2 : c < 0.1 ? 2.8 : 0.0;
    out.append({ QStringLiteral("volatility"), QStringLiteral("Độ biến động nhu cầu"), impact });
    return out;
}

QString TrendEngine::_generateRecommendation(
    const QString &name, double mean, double next, double stock, double score)
{
    // Shifts the forecast by the score in percent: 100 becomes 120 at a score of 20, 80 at -20 and
    // 0 at -100.
    const double adjusted = next * (1 + score / 100);
    // Stock divided by the mean quantity, so 60 in stock at a mean of 4 gives 15. A mean of 0 or
    // less gives 0 and avoids the division.
    const double cover = mean > 0 ? stock / mean : 0.0;
    const QString about = QStringLiteral("Nhu cầu về ") + scoreQuoted(name);
    // Uses the same bands as trendLabel, so the opening words of the text agree with the label on
    // the record.
    switch (trendBand(score)) {
    case TrendBand::StrongRise: {
        const QString head = QStringLiteral("Tăng mạnh: ") + about
            + QStringLiteral(" dự kiến tăng ") + scoreOneDecimal(score) + QStringLiteral("%. ");
        // The target is one and a half times the adjusted forecast: at 120 it is 180, and a stock
        // of 100 asks for 80.0 more.
        if (stock < 1.5 * adjusted)
            return head + QStringLiteral("Cần tăng đặt hàng ")
                + scoreOneDecimal(1.5 * adjusted - stock) + QStringLiteral(" đơn vị.");
        return head + QStringLiteral("Tồn kho hiện tại đủ cho ") + scoreWhole(cover)
            + QStringLiteral(" ngày.");
    }
    case TrendBand::SlightRise: {
        const QString head
            = QStringLiteral("Tăng nhẹ: ") + about + QStringLiteral(" có xu hướng tăng. ");
        // The target is smaller here: a forecast of 100 at a score of 10 gives 110, a target of
        // 132, and with 100 in stock an order of 32.0.
        if (stock < 1.2 * adjusted)
            return head + QStringLiteral("Khuyến nghị tăng đặt hàng thêm ")
                + scoreOneDecimal(1.2 * adjusted - stock) + QStringLiteral(" đơn vị.");
        return head + QStringLiteral("Tồn kho hiện tại phù hợp.");
    }
    case TrendBand::Stable: {
        const QString head
            = QStringLiteral("Ổn định: ") + about + QStringLiteral(" duy trì ổn định. ");
        // The stock is suitable from one to three times the adjusted forecast, both ends included;
        // only values outside that range get the low or high text.
        if (stock < adjusted)
            return head + QStringLiteral("Tồn kho hiện tại thấp, khuyến nghị bổ sung thêm ")
                + scoreOneDecimal(adjusted - stock) + QStringLiteral(" đơn vị.");
        if (stock > 3 * adjusted)
            return head + QStringLiteral("Tồn kho hiện tại cao, cân nhắc giảm lượng đặt hàng.");
        return head + QStringLiteral("Tồn kho hiện tại phù hợp với nhu cầu dự kiến.");
    }
    case TrendBand::SlightFall: {
        const QString head
            = QStringLiteral("Giảm nhẹ: ") + about + QStringLiteral(" có xu hướng giảm. ");
        if (stock > 1.5 * adjusted)
            return head
                + QStringLiteral("Khuyến nghị giảm đặt hàng hoặc áp dụng chương trình khuyến mãi.");
        return head + QStringLiteral("Duy trì tồn kho ở mức hiện tại.");
    }
    // The strong fall is handled after the switch, so every path through the function returns a
    // text.
    case TrendBand::StrongFall:
        break;
    }
    // The score is below -15 here and its sign is turned, because the sentence already says
    // "giảm": -20 is printed as 20.0.
    const QString head = QStringLiteral("Giảm mạnh: ") + about + QStringLiteral(" dự kiến giảm ")
        + scoreOneDecimal(-score) + QStringLiteral("%. ");
    if (stock > 2 * adjusted)
        return head + QStringLiteral("Cần giảm đặt hàng và xem xét khuyến mãi để giảm tồn kho.");
    return head + QStringLiteral("Tránh đặt hàng thêm.");
}

// Collects each remark that applies, in a fixed order, and returns an empty list when none does.
QStringList TrendEngine::_generateDetailedRecommendations(
    const QList<double> &history, double mean, double next, double stock, double score) const
{
    const double adjusted = next * (1 + score / 100);
    const double cover = mean > 0 ? stock / mean : 0.0;
    QStringList out;
    // Compares with the adjusted forecast itself, without the 1.5 or 1.2 of
    // _generateRecommendation. At a score of 20, an adjusted forecast of 120 and a stock of 150,
    // nothing is said here while the short text asks for 30.0 more.
    if (stock < adjusted)
        out.append(QStringLiteral("Tồn kho hiện tại thấp hơn nhu cầu dự báo. Cần đặt thêm ít nhất ")
            + scoreOneDecimal(adjusted - stock) + QStringLiteral(" đơn vị."));
    else if (stock > 3 * adjusted)
        out.append(QStringLiteral("Tồn kho hiện tại cao (") + scoreWhole(cover)
            + QStringLiteral(" ngày), cân nhắc giảm đặt hàng hoặc tạo chương trình khuyến mãi."));

    // Repeats the outer limits of trendBand as plain numbers, so a change there has to be made
    // here as well.
    if (score > 15)
        out.append(QStringLiteral("Xu hướng tăng mạnh (") + scoreOneDecimal(score)
            + QStringLiteral("%). Cân nhắc tăng giá hoặc đảm bảo nguồn cung ứng."));
    else if (score < -15)
        out.append(QStringLiteral("Xu hướng giảm mạnh (") + scoreOneDecimal(-score)
            + QStringLiteral("%). Xem xét điều chỉnh chiến lược giá hoặc khuyến mãi."));

    // The same limit that gives the volatility factor its negative impact in
    // _generateInfluenceFactors.
    if (_calculateVolatility(history) > 0.3)
        out.append(QStringLiteral(
            "Nhu cầu sản phẩm có độ biến động cao. Duy trì tồn kho an toàn và theo dõi chặt chẽ."));

    // A season is mentioned only from 13 entries on. The seasonal influence factor has no such
    // length check of its own, so the two can differ for a short history.
    if (history.size() > 12) {
        const int season = _detectSeasonLength(history);
        if (season > 1)
            out.append(QStringLiteral("Phát hiện chu kỳ mùa vụ ") + QString::number(season)
                + QStringLiteral(" tháng. Điều chỉnh kế hoạch đặt hàng theo chu kỳ này."));
    }

    if (m_includeExternalFactors)
        out.append(QStringLiteral("Các yếu tố bên ngoài (thời tiết, sự kiện, v.v.) đang tác động "
                                  "đến nhu cầu. Xem phân tích chuyên sâu để biết thêm chi tiết."));
    return out;
}

} // namespace vx::hotel::trends
