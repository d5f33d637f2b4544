/*
 * Gathers the lines of the orders waiting to go out into sorted rows and opens the summary slip's
 * dialog on them. generatePTForm drives it: it awaits collectItems, which queries the database
 * order by order, then passes the rows to the installed opener. The opener must be set before
 * that, since asking for a missing one throws.
 */
#include "hotel/forms/pt_form.h"

#include <QPointer>
#include <algorithm>

#include "core/errors.h"
#include "data/db_helper.h"
#include "hotel/forms/form_parts.h"
#include "ui/question_dialog.h"

namespace vx::hotel {

using data::ChiTietDonModel;
using data::DonHangModel;

namespace {
// Held in a function-local static, so it exists from the first use whatever the order of static
// initialisation.
std::shared_ptr<PTFormDialogOpener> &installedOpener()
{
    static std::shared_ptr<PTFormDialogOpener> opener;
    return opener;
}
} // namespace

PTFormDialogOpener &PTFormDialogOpener::current()
{
    if (!installedOpener())
        throw Error(QStringLiteral("hộp thoại phiếu tổng chưa có trên bản này"));
    return *installedOpener();
}

void PTFormDialogOpener::setCurrent(std::shared_ptr<PTFormDialogOpener> opener)
{
    installedOpener() = std::move(opener);
}

QCoro::Task<QList<PTFormItem>> PTFormGenerator::collectItems(QList<DonHangModel> orders)
{
    QList<PTFormItem> items;
    auto &db = data::DBHelper::instance();
    for (const DonHangModel &order : orders) {
        if (order.trangThai.value_or(QString()).toLower() != QStringLiteral("cần xuất") || !order.soPhieu)
            continue;
        const QList<ChiTietDonModel> lines = co_await db.getChiTietDonBySoPhieu(*order.soPhieu);
        for (const ChiTietDonModel &l : lines)
            items.append({ l.idHang.value_or(QString()), l.maHang.value_or(QString()), l.tenHang.value_or(QString()),
                           l.soLuongYeuCau.value_or(0.0), l.soLuongThucGiao, *order.soPhieu,
                           order.tenKhachHang2.value_or(QString()), order.nguoiTao.value_or(QString()) });
    }
    std::stable_sort(items.begin(), items.end(), [](const PTFormItem &a, const PTFormItem &b) {
        if (a.nguoiTao != b.nguoiTao)
            return a.nguoiTao < b.nguoiTao;
        return a.soPhieu < b.soPhieu;
    });
    co_return items;
}

QCoro::Task<> PTFormGenerator::generatePTForm(QWidget *context, QString userName, QList<DonHangModel> orders)
{
    // The widget can be destroyed while the coroutine is suspended; the guarded pointer then turns
    // null instead of dangling.
    QPointer<QWidget> screen(context);
    QString failure;
    try {
        const QList<PTFormItem> items = co_await collectItems(std::move(orders));
        if (items.isEmpty()) {
            ui::showScreenSnack(screen, QStringLiteral("Không có sản phẩm nào cần xuất"), ui::SnackTone::Warning);
            co_return;
        }
        // current() is called inside the try, so a missing opener is reported like a database
        // failure, and only once there are rows to show.
        co_await PTFormDialogOpener::current().open(screen, items, userName);
    } catch (...) {
        failure = describeError(std::current_exception());
    }
    if (!failure.isEmpty()) {
        qCWarning(lcForms).noquote() << QStringLiteral("Error generating PT form: ") + failure;
        ui::showScreenSnack(screen, QStringLiteral("Lỗi khi tạo phiếu tổng: ") + failure, ui::SnackTone::Failure);
    }
}

} // namespace vx::hotel
