#include "data/tables/news_tables.h"

#include "data/db_helper.h"

namespace vx::data {

QCoro::Task<QList<CoinModel>> NewsTables::getAllCoins()
{
    const auto rows = co_await DBHelper::instance().query(QStringLiteral("Coin"));
    co_return readRecords<CoinModel>(rows);
}

QCoro::Task<QList<CoinRateModel>> NewsTables::getAllCoinRates()
{
    const auto rows = co_await DBHelper::instance().query(QStringLiteral("CoinRate"));
    co_return readRecords<CoinRateModel>(rows);
}

} // namespace vx::data
