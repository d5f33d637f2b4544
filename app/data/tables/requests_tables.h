#pragma once

#include <QCoroTask>
#include <QList>

#include "data/models/requests_models.h"

namespace vx::data {

// DBHelper's operations on the cleaning work-request tables. The tables have
// no key: every insert adds a row.
class RequestsTables {
public:
    QCoro::Task<qint64> getBriskoYeuCauCount();
    QCoro::Task<qint64> getBriskoCongViecCount();
    QCoro::Task<qint64> getBriskoTaiKhoanCount();

    QCoro::Task<qint64> insertBriskoYeuCau(BriskoYeuCauModel record);
    QCoro::Task<qint64> insertBriskoCongViec(BriskoCongViecModel record);
    QCoro::Task<qint64> insertBriskoTaiKhoan(BriskoTaiKhoanModel record);

    QCoro::Task<> clearBriskoYeuCauTable();
    QCoro::Task<> clearBriskoCongViecTable();
    QCoro::Task<> clearBriskoTaiKhoanTable();

    QCoro::Task<QList<BriskoYeuCauModel>> getAllBriskoYeuCau();
    QCoro::Task<QList<BriskoCongViecModel>> getAllBriskoCongViec();
    QCoro::Task<QList<BriskoTaiKhoanModel>> getAllBriskoTaiKhoan();

    // Every row holding the job's id; a job without an id changes nothing.
    QCoro::Task<qint64> updateBriskoCongViec(BriskoCongViecModel record);
};

} // namespace vx::data
