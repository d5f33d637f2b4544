/*
 * Gathers the input for the order forms and passes it to a replaceable set of generators. The
 * request and export forms share one path that loads the order's lines by number; the picking slip
 * takes its orders as given and looks up only a user name. Both paths raise the list's loading
 * flag for the lookup and drop it before a generator starts, and a failed lookup ends in a snack
 * instead of a form.
 */
#include "hotel/orders/order_forms.h"

#include <QLoggingCategory>
#include <QPointer>

#include "core/errors.h"
#include "data/db_helper.h"
#include "hotel/forms/hs_pxkform.h"
#include "hotel/forms/hs_pxkform2.h"
#include "hotel/forms/hs_pycform.h"
#include "hotel/forms/pt_form.h"
#include "platform/preferences.h"
#include "platform/registry.h"
#include "ui/question_dialog.h"

Q_LOGGING_CATEGORY(lcOrderForms, "vx.hotel.orders.forms")

namespace vx::hotel {

using data::ChiTietDonModel;
using data::DonHangModel;

namespace {

// The default set: each method forwards to one form generator and returns its task unchanged, so
// errors reach the awaiting caller.
class RealFormGenerators final : public FormGenerators {
public:
    QCoro::Task<> deliveryRequest(QWidget *context, QList<ChiTietDonModel> lines, DonHangModel order) override
    {
        return DeliveryRequestFormGenerator::generateDeliveryRequestForm(context, std::move(lines), std::move(order));
    }
    QCoro::Task<> deliveryNote(QWidget *context, QList<ChiTietDonModel> lines, DonHangModel order) override
    {
        return ExportFormGenerator::generateExportForm(context, std::move(lines), std::move(order));
    }
    QCoro::Task<> purchaseOrder(QWidget *context, QList<ChiTietDonModel> lines, DonHangModel order) override
    {
        return ExportFormGenerator2::generateExportForm(context, std::move(lines), std::move(order));
    }
    QCoro::Task<> pickingSlip(QWidget *context, QString userName, QList<DonHangModel> orders) override
    {
        return PTFormGenerator::generatePTForm(context, std::move(userName), std::move(orders));
    }
};

// Created on first use and returned by reference, which lets setCurrent() replace the stored
// pointer.
std::shared_ptr<FormGenerators> &installedGenerators()
{
    static std::shared_ptr<FormGenerators> generators = std::make_shared<RealFormGenerators>();
    return generators;
}

// Export splits again by list: the import/export list gets purchaseOrder(), the others
// deliveryNote().
enum class FormKind { Request, Export };

// Reads the lines with the list's loading flag on, then hands over.
QCoro::Task<> handOver(OrderFormsHost host, DonHangModel order, FormKind kind)
{
    // An order without a number ends here silently, with no loading flag and no message.
    if (!order.soPhieu)
        co_return;
    // The screen can be destroyed while the lines load; the guarded pointer then turns null and
    // the loading callback is skipped.
    QPointer<QWidget> screen(host.screen);
    auto loading = [&](bool on) {
        if (screen && host.setLoading)
            host.setLoading(on);
    };
    loading(true);
    QList<ChiTietDonModel> lines;
    // Kept as text so that success and failure both pass through loading(false); empty means
    // success.
    QString failure;
    try {
        lines = co_await data::DBHelper::instance().getChiTietDonBySoPhieu(*order.soPhieu);
    } catch (...) {
        failure = describeError(std::current_exception());
    }
    loading(false);
    const bool xnk = host.kind == OrderListKind::Xnk;
    if (!failure.isEmpty()) {
        if (kind == FormKind::Request) {
            if (xnk)
                qCWarning(lcOrderForms).noquote() << QStringLiteral("Error generating PYC: ") + failure;
            ui::showScreenSnack(screen, QStringLiteral("Lỗi khi tạo phiếu yêu cầu: ") + failure, ui::SnackTone::Failure);
        } else {
            if (xnk)
                qCWarning(lcOrderForms).noquote() << QStringLiteral("Error generating PXK: ") + failure;
            ui::showScreenSnack(screen, QStringLiteral("Lỗi khi tạo phiếu xuất kho: ") + failure, ui::SnackTone::Failure);
        }
        co_return;
    }
    // Fetched after the wait, so a set installed while the lines were loading is the one used.
    FormGenerators &generators = FormGenerators::current();
    if (kind == FormKind::Request)
        co_await generators.deliveryRequest(screen, std::move(lines), std::move(order));
    else if (xnk)
        co_await generators.purchaseOrder(screen, std::move(lines), std::move(order));
    else
        co_await generators.deliveryNote(screen, std::move(lines), std::move(order));
}

} // namespace

FormGenerators &FormGenerators::current() { return *installedGenerators(); }

void FormGenerators::setCurrent(std::shared_ptr<FormGenerators> generators)
{
    // Null brings the default set back.
    installedGenerators() = generators ? std::move(generators) : std::make_shared<RealFormGenerators>();
}

QCoro::Task<> OrderForms::_generatePYC(OrderFormsHost host, DonHangModel order)
{
    co_await handOver(std::move(host), std::move(order), FormKind::Request);
}

QCoro::Task<> OrderForms::_generatePXK(OrderFormsHost host, DonHangModel order)
{
    co_await handOver(std::move(host), std::move(order), FormKind::Export);
}

QCoro::Task<> OrderForms::_generatePT(OrderFormsHost host, QList<DonHangModel> filteredOrders)
{
    QPointer<QWidget> screen(host.screen);
    if (host.setLoading)
        host.setLoading(true);
    // The list's user is the fallback. A stored "username" replaces it, even an empty one; a
    // missing key leaves it.
    QString userName = host.listUser;
    QString failure;
    try {
        auto &prefs = platform::Registry::get<platform::Preferences>();
        if (const std::optional<QString> stored = prefs.getString(QStringLiteral("username")))
            userName = *stored;
    } catch (...) {
        failure = describeError(std::current_exception());
    }
    if (screen && host.setLoading)
        host.setLoading(false);
    if (!failure.isEmpty()) {
        ui::showScreenSnack(screen, QStringLiteral("Lỗi khi tạo phiếu tổng: ") + failure, ui::SnackTone::Failure);
        co_return;
    }
    // The orders go on unchecked, so an empty list also reaches the generator.
    co_await FormGenerators::current().pickingSlip(screen, userName, std::move(filteredOrders));
}

} // namespace vx::hotel
