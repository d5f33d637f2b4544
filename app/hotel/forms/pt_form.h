#pragma once

// The summary picking slip's rows: every line of every order waiting in
// "Cần xuất", for the warehouse to pick in one pass, and the way they reach
// the slip's dialog (PTFormDialog, which previews, prints and shares it).

#include <QCoroTask>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "data/models/hotel_orders_models.h"

class QWidget;

namespace vx::hotel {

// One row of the slip; made from an order line and its order, never changed.
struct PTFormItem {
    QString idHang; // "" when absent
    QString maHang; // "" when absent
    QString tenHang; // "" when absent
    double soLuongYeuCau = 0; // 0 when absent
    std::optional<double> soLuongThucGiao; // as stored
    QString soPhieu;
    QString tenKhachHang2; // the order's, "" when absent
    QString nguoiTao; // the order's creator, "" when absent

    bool operator==(const PTFormItem &) const = default;
};

// Opens the slip's dialog with the rows and the name of the user who makes
// the slip, and completes when the dialog has closed. The dialog's module
// installs its opener with setCurrent; tests install their own.
class PTFormDialogOpener {
public:
    virtual ~PTFormDialogOpener() = default;
    virtual QCoro::Task<> open(QWidget *context, QList<PTFormItem> items, QString userName) = 0;

    // The installed opener; throws vx::Error when none is.
    static PTFormDialogOpener &current();
    static void setCurrent(std::shared_ptr<PTFormDialogOpener> opener);
};

class PTFormGenerator final {
public:
    // Collects the rows of `orders` (see collectItems) and opens the dialog,
    // completing when it has closed. No row: the orange snack bar "Không có
    // sản phẩm nào cần xuất". A failure: the red "Lỗi khi tạo phiếu tổng: "
    // with the error. Nothing reaches the caller.
    static QCoro::Task<> generatePTForm(QWidget *context, QString userName, QList<data::DonHangModel> orders);

    // The orders whose status, lower-cased (not trimmed), is "cần xuất" and
    // that have a number, in the given order; one row per stored line, in
    // table order; then sorted (stable) by creator and order number, both
    // compared by their code units. Throws what the database throws.
    static QCoro::Task<QList<PTFormItem>> collectItems(QList<data::DonHangModel> orders);
};

} // namespace vx::hotel
