/*
 * Loads the tables Coin and CoinRate whole, with no filter or sort order, and turns their rows
 * into records.
 */
#include "data/tables/news_tables.h"

#include "data/db_helper.h"
#include "data/stored_records.h"

namespace vx::data {

QCoro::Task<QList<CoinModel>> NewsTables::getAllCoins()
{
    co_return co_await queryTableRecords<CoinModel>(QStringLiteral("Coin"));
}

QCoro::Task<QList<CoinRateModel>> NewsTables::getAllCoinRates()
{
    co_return co_await queryTableRecords<CoinRateModel>(QStringLiteral("CoinRate"));
}

} // namespace vx::data
