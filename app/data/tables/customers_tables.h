#pragma once

#include <QCoroTask>
#include <QList>

#include "data/models/customers_models.h"

namespace vx::data {

// Neither table has a key: every insert adds a row, a full download clears first.
class CustomersTables {
public:
    QCoro::Task<QList<KhachHangModel>> getAllKhachHang();
    QCoro::Task<qint64> insertKhachHang(KhachHangModel model);
    QCoro::Task<> clearKhachHangTable();

    QCoro::Task<QList<KhachHangContactModel>> getAllKhachHangContact();
    // The contacts whose boPhan is exactly the customer's uid.
    QCoro::Task<QList<KhachHangContactModel>> getContactsByCustomerUid(QString customerUid);
    QCoro::Task<qint64> insertKhachHangContact(KhachHangContactModel model);
    QCoro::Task<> clearKhachHangContactTable();
};

} // namespace vx::data
