/*
 * Answers each table query from a public list that the benchmark fills itself, without waiting on
 * anything.
 */
#pragma once

// Sales tables held in memory, for the dashboards' benchmarks.
#include <QList>

#include "hotel/trends/hs_xuhuongkd.h"

namespace vx::bench {

class MemorySalesTables final : public vx::hotel::trends::SalesTables {
public:
    QList<vx::hotel::trends::DonHangModel> o;
    QList<vx::data::DSHangModel> c;
    QList<vx::hotel::trends::ChiTietDonModel> l;
    QCoro::Task<QList<vx::hotel::trends::DonHangModel>> orders() override
    {
        // QList shares its data until one side changes, so the copy is cheap, and `o` keeps its
        // rows for the next call.
        QList<vx::hotel::trends::DonHangModel> copy = o;
        co_return copy;
    }
    QCoro::Task<QList<vx::data::DSHangModel>> catalogue() override
    {
        QList<vx::data::DSHangModel> copy = c;
        co_return copy;
    }
    QCoro::Task<QList<vx::hotel::trends::ChiTietDonModel>> lines() override
    {
        QList<vx::hotel::trends::ChiTietDonModel> copy = l;
        co_return copy;
    }
};

} // namespace vx::bench
