#pragma once

#include <QCoroTask>
#include <QList>

#include "data/models/news_models.h"

namespace vx::data {

// Reward points: read only (nothing in the program writes Coin or CoinRate).
class NewsTables {
public:
    QCoro::Task<QList<CoinModel>> getAllCoins();
    QCoro::Task<QList<CoinRateModel>> getAllCoinRates();
};

} // namespace vx::data
