/*
 * Posts a finished order as JSON, the header first and then its lines one at a time. submitOrder
 * drives the whole run: it copies what it needs from the wizard's state, lets withFigures settle
 * the amounts, builds each record with the record functions, and passes the bytes from wireBody to
 * postRecord. The record functions work on plain values and touch no widgets, while the dialog
 * helpers tolerate a wizard that has gone away. An answer other than 200 or an exception ends the
 * run at that point, so the remaining lines are not sent. The controls are held, and the write is
 * kept registered, from before the first request until the last one has ended.
 */
#include "hotel/entry/order_submission.h"

#include <QLoggingCategory>
#include <QVariantMap>

#include "core/backend_url.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/http.h"
#include "core/navigator.h"
#include "core/number_text.h"
#include "core/running_writes.h"
#include "hotel/entry/order_completion.h"
#include "hotel/entry/order_goods.h"
#include "ui/barrier_dialog.h"
#include "ui/question_dialog.h"
#include "ui/write_guard.h"

Q_LOGGING_CATEGORY(lcOrderSubmit, "vx.hotel.entry.submit")

namespace vx::hotel::entry {

using data::ChiTietDonModel;
using data::ColumnMap;
using data::DonHangModel;

FinalizeFigures FinalizeFigures::read(const QString &hoaHong, const QString &tienGui,
    const QString &thueTNDN, const QString &vanChuyen)
{
    const auto whole = [](const QString &t) { return numtext::parseWholeNumber(t).value_or(0); };
    // The values are placed by position in the struct's field order. All four are qint64, so a
    // swapped pair would still compile and put an amount under the wrong key.
    return { whole(hoaHong), whole(tienGui), whole(thueTNDN), whole(vanChuyen) };
}

FinalizeFigures figuresOf(const OrderGoodsState &state)
{
    return FinalizeFigures::read(state._hoaHongController, state._tienGuiController,
        state._thueTNDNController, state._vanChuyenController);
}

// Works on its own copy of the order, so the caller's record is unchanged until it assigns the
// result. The net amount is the grand total less the four deductions: a tongCong of 1,100,000 with
// figures 50,000, 0, 10,000 and 40,000 gives a thucThu of 1,000,000. Nothing clamps it, so
// deductions above the total make it negative.
DonHangModel withFigures(DonHangModel order, qint64 tongTien, qint64 vat10, qint64 tongCong,
    const FinalizeFigures &figures)
{
    order.tongTien = tongTien;
    order.vat10 = vat10;
    order.tongCong = tongCong;
    order.hoaHong10 = figures.hoaHong10;
    order.tienGui10 = figures.tienGui10;
    order.thueTNDN = figures.thueTNDN;
    order.vanChuyen = figures.vanChuyen;
    order.thucThu = tongCong - figures.sum();
    return order;
}

namespace {

// An unset optional becomes an invalid QVariant, which goes out as JSON null, while a set but
// empty text stays a text. The overloads differ by type so that amounts travel as numbers and not
// as strings.
QVariant wire(const std::optional<QString> &v)
{
    return v ? QVariant(*v) : QVariant();
}
QVariant wire(const std::optional<qint64> &v)
{
    return v ? QVariant(*v) : QVariant();
}
QVariant wire(const std::optional<double> &v)
{
    return v ? QVariant(*v) : QVariant();
}

// Every header value under its backend key.
QHash<QString, QVariant> headerValues(const DonHangModel &o)
{
    // A QHash has no order of its own; the order on the wire comes from the key lists below. A new
    // header field therefore needs an entry here and in each list that is to send it.
    return {
        { QStringLiteral("SoPhieu"), wire(o.soPhieu) },
        { QStringLiteral("NguoiTao"), wire(o.nguoiTao) },
        { QStringLiteral("Ngay"), wire(o.ngay) },
        { QStringLiteral("TenKhachHang"), wire(o.tenKhachHang) },
        { QStringLiteral("SdtKhachHang"), wire(o.sdtKhachHang) },
        { QStringLiteral("SoPO"), wire(o.soPO) },
        { QStringLiteral("DiaChi"), wire(o.diaChi) },
        { QStringLiteral("MST"), wire(o.mst) },
        { QStringLiteral("TapKH"), wire(o.tapKH) },
        { QStringLiteral("TenNguoiGiaoDich"), wire(o.tenNguoiGiaoDich) },
        { QStringLiteral("BoPhanGiaoDich"), wire(o.boPhanGiaoDich) },
        { QStringLiteral("SDTNguoiGiaoDich"), wire(o.sdtNguoiGiaoDich) },
        { QStringLiteral("NguoiNhanHang"), wire(o.nguoiNhanHang) },
        { QStringLiteral("SDTNguoiNhanHang"), wire(o.sdtNguoiNhanHang) },
        { QStringLiteral("ThoiGianDatHang"), wire(o.thoiGianDatHang) },
        { QStringLiteral("NgayYeuCauGiao"), wire(o.ngayYeuCauGiao) },
        { QStringLiteral("ThoiGianCapNhatTrangThai"), wire(o.thoiGianCapNhatTrangThai) },
        { QStringLiteral("PhuongThucThanhToan"), wire(o.phuongThucThanhToan) },
        { QStringLiteral("ThanhToanSauNhanHangXNgay"), wire(o.thanhToanSauNhanHangXNgay) },
        { QStringLiteral("DatCocSauXNgay"), wire(o.datCocSauXNgay) },
        { QStringLiteral("GiayToCanKhiGiaoHang"), wire(o.giayToCanKhiGiaoHang) },
        { QStringLiteral("ThoiGianVietHoaDon"), wire(o.thoiGianVietHoaDon) },
        { QStringLiteral("ThongTinVietHoaDon"), wire(o.thongTinVietHoaDon) },
        { QStringLiteral("DiaChiGiaoHang"), wire(o.diaChiGiaoHang) },
        { QStringLiteral("HoTenNguoiNhanHoaHong"), wire(o.hoTenNguoiNhanHoaHong) },
        { QStringLiteral("SDTNguoiNhanHoaHong"), wire(o.sdtNguoiNhanHoaHong) },
        { QStringLiteral("HinhThucChuyenHoaHong"), wire(o.hinhThucChuyenHoaHong) },
        { QStringLiteral("ThongTinNhanHoaHong"), wire(o.thongTinNhanHoaHong) },
        { QStringLiteral("NgaySeGiao"), wire(o.ngaySeGiao) },
        { QStringLiteral("ThoiGianCapNhatMoiNhat"), wire(o.thoiGianCapNhatMoiNhat) },
        { QStringLiteral("PhuongThucGiaoHang"), wire(o.phuongThucGiaoHang) },
        { QStringLiteral("PhuongTienGiaoHang"), wire(o.phuongTienGiaoHang) },
        { QStringLiteral("HoTenNguoiGiaoHang"), wire(o.hoTenNguoiGiaoHang) },
        { QStringLiteral("GhiChu"), wire(o.ghiChu) },
        { QStringLiteral("GiaNet"), wire(o.giaNet) },
        { QStringLiteral("TongTien"), wire(o.tongTien) },
        { QStringLiteral("VAT10"), wire(o.vat10) },
        { QStringLiteral("TongCong"), wire(o.tongCong) },
        { QStringLiteral("HoaHong10"), wire(o.hoaHong10) },
        { QStringLiteral("TienGui10"), wire(o.tienGui10) },
        { QStringLiteral("ThueTNDN"), wire(o.thueTNDN) },
        { QStringLiteral("VanChuyen"), wire(o.vanChuyen) },
        { QStringLiteral("ThucThu"), wire(o.thucThu) },
        { QStringLiteral("PhieuXuatKho"), wire(o.phieuXuatKho) },
        { QStringLiteral("TrangThai"), wire(o.trangThai) },
        { QStringLiteral("TenKhachHang2"), wire(o.tenKhachHang2) },
    };
}

const QStringList &orderHeaderKeys()
{
    // The pieces are joined by the compiler before the split, so each piece but the last must end
    // in a space; without it the last key of one piece and the first of the next would merge into
    // one unknown key. The split runs once, on first use.
    static const QStringList keys = QStringLiteral(
        "SoPhieu NguoiTao Ngay TenKhachHang SdtKhachHang SoPO DiaChi MST TapKH TenNguoiGiaoDich "
        "BoPhanGiaoDich SDTNguoiGiaoDich NguoiNhanHang SDTNguoiNhanHang ThoiGianDatHang "
        "NgayYeuCauGiao ThoiGianCapNhatTrangThai PhuongThucThanhToan ThanhToanSauNhanHangXNgay "
        "DatCocSauXNgay GiayToCanKhiGiaoHang ThoiGianVietHoaDon ThongTinVietHoaDon DiaChiGiaoHang "
        "HoTenNguoiNhanHoaHong SDTNguoiNhanHoaHong HinhThucChuyenHoaHong ThongTinNhanHoaHong "
        "NgaySeGiao ThoiGianCapNhatMoiNhat PhuongThucGiaoHang PhuongTienGiaoHang "
        "HoTenNguoiGiaoHang GhiChu GiaNet TongTien VAT10 TongCong HoaHong10 TienGui10 ThueTNDN "
        "VanChuyen ThucThu PhieuXuatKho TrangThai TenKhachHang2")
                                        .split(u' ');
    return keys;
}

const QStringList &purchaseOrderHeaderKeys()
{
    // A separate list because the sequence differs as well as the content, so it can't be had by
    // filtering the list above. The trailing spaces matter here in the same way.
    static const QStringList keys = QStringLiteral(
        "SoPhieu NguoiTao Ngay TenKhachHang SdtKhachHang SoPO DiaChi MST TapKH TenNguoiGiaoDich "
        "BoPhanGiaoDich SDTNguoiGiaoDich ThoiGianDatHang NgayYeuCauGiao ThoiGianCapNhatTrangThai "
        "PhuongThucThanhToan ThanhToanSauNhanHangXNgay DatCocSauXNgay GiayToCanKhiGiaoHang "
        "ThoiGianVietHoaDon ThongTinVietHoaDon DiaChiGiaoHang HoTenNguoiNhanHoaHong "
        "HinhThucChuyenHoaHong ThongTinNhanHoaHong NgaySeGiao ThoiGianCapNhatMoiNhat "
        "PhuongThucGiaoHang PhuongTienGiaoHang HoTenNguoiGiaoHang GhiChu GiaNet TongTien VAT10 "
        "TongCong HoaHong10 TienGui10 ThueTNDN VanChuyen ThucThu NguoiNhanHang SDTNguoiNhanHang "
        "PhieuXuatKho TrangThai TenKhachHang2")
                                        .split(u' ');
    return keys;
}

ColumnMap inKeyOrder(const QHash<QString, QVariant> &values, const QStringList &keys)
{
    ColumnMap out;
    out.reserve(size_t(keys.size()));
    // The walk follows the keys, not the values. A value whose key is not listed is dropped, which
    // is how SDTNguoiNhanHoaHong stays out of a purchase order, and a listed key with no value
    // goes out as null, so a misspelt key shows up as a null column and not as an error.
    for (const QString &k : keys)
        out.append(k, values.value(k));
    return out;
}

} // namespace

ColumnMap orderHeaderRecord(const DonHangModel &order)
{
    QHash<QString, QVariant> values = headerValues(order);
    // insert replaces the value that headerValues stored, so both overrides must come after that
    // call and before the ordering. The two differ on purpose in type: an invalid QVariant is
    // null, a QString is text.
    values.insert(QStringLiteral("NgaySeGiao"), QVariant());
    values.insert(QStringLiteral("PhieuXuatKho"), QString());
    return inKeyOrder(values, orderHeaderKeys());
}

ColumnMap purchaseOrderHeaderRecord(const DonHangModel &order)
{
    return inKeyOrder(headerValues(order), purchaseOrderHeaderKeys());
}

ColumnMap orderLineRecord(const ChiTietDonModel &l, const QDateTime &sendMoment)
{
    // The test treats an unset stamp and an empty one alike. The second branch is reached only for
    // a non-empty text, so dereferencing the optional there is valid.
    const QString stamp = l.updateTime.value_or(QString()).isEmpty()
        ? sendMoment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
        : *l.updateTime;
    // The entries are written in wire order, since no key list reorders them as happens for the
    // header.
    return {
        { QStringLiteral("UID"), wire(l.uid) },
        { QStringLiteral("SoPhieu"), wire(l.soPhieu) },
        { QStringLiteral("TrangThai"), wire(l.trangThai) },
        { QStringLiteral("TenHang"), wire(l.tenHang) },
        { QStringLiteral("MaHang"), wire(l.maHang) },
        { QStringLiteral("DonViTinh"), wire(l.donViTinh) },
        { QStringLiteral("SoLuongYeuCau"), wire(l.soLuongYeuCau) },
        { QStringLiteral("DonGia"), wire(l.donGia) },
        { QStringLiteral("ThanhTien"), wire(l.thanhTien) },
        { QStringLiteral("SoLuongThucGiao"), wire(l.soLuongThucGiao) },
        { QStringLiteral("ChiNhanh"), wire(l.chiNhanh) },
        { QStringLiteral("IdHang"), wire(l.idHang) },
        { QStringLiteral("SoLuongKhachNhan"), wire(l.soLuongKhachNhan) },
        { QStringLiteral("Duyet"), wire(l.duyet) },
        { QStringLiteral("XuatXuHangKhac"), wire(l.xuatXuHangKhac) },
        { QStringLiteral("BaoGia"), wire(l.baoGia) },
        { QStringLiteral("HinhAnh"), wire(l.hinhAnh) },
        { QStringLiteral("GhiChu"), wire(l.ghiChu) },
        { QStringLiteral("PhanTramVAT"), wire(l.phanTramVAT) },
        { QStringLiteral("VAT"), wire(l.vat) },
        { QStringLiteral("TenKhachHang"), wire(l.tenKhachHang) },
        { QStringLiteral("UpdateTime"), stamp },
    };
}

QByteArray wireBody(const ColumnMap &record)
{
    // nlohmann writes non-ASCII letters as UTF-8 bytes unless asked to escape.
    return QByteArray::fromStdString(record.toJson().dump());
}

namespace {

// The unnamed parameter does nothing at run time; it obliges the caller to have a RunningWrite in
// hand before it can post. The body is taken by value so that the coroutine's frame owns it across
// the await, whereas the path is a bare pointer and must outlive the call, as the two path
// constants do.
QCoro::Task<http::Response> postRecord(const RunningWrite &, const char *path, QByteArray body)
{
    const http::Headers headers { { "Content-Type", "application/json" } };
    const QUrl url = backendUrl(QByteArray(path));
    http::Response r = co_await http::post(url, body, headers, http::NoTimeout);
    co_return r;
}

void closeDialog(QPointer<SubmissionProgressDialog> &dialog)
{
    // The QPointer turns null if the dialog was destroyed along with its window, so this is
    // harmless when nothing is open. Clearing it afterwards makes the next showProgress build a
    // new dialog.
    if (dialog)
        dialog->done(QDialog::Accepted);
    dialog = nullptr;
}

void showProgress(QPointer<SubmissionProgressDialog> &dialog, QWidget *screen,
    OrderGoodsState *state, const QString &title, double fraction, const QString &text)
{
    if (state)
        state->_submissionProgress = text;
    // The dialog is made on the first call, after closeDialog, or when the old one was destroyed
    // with its window. With the wizard gone the root navigator takes over and the dialog has no
    // parent. If there is no navigator either, the step is simply not shown and the sending
    // carries on.
    if (!dialog) {
        Navigator *nav = screen ? Navigator::of(screen) : Navigator::root();
        if (!nav)
            return;
        dialog = new SubmissionProgressDialog(screen ? screen->window() : nullptr);
        nav->showDialog(dialog);
    }
    dialog->setStep(title, fraction, text);
}

// Whether the wizard still stands in its navigator (a closed page lingers
// until its deletion comes round).
bool wizardOpen(const QWidget *screen)
{
    Navigator *nav = screen ? Navigator::of(screen) : nullptr;
    return nav && !nav->routeOf(screen).isNull();
}

} // namespace

QCoro::Task<> submitOrder(QPointer<OrderGoodsState> state, SubmissionKind kind)
{
    // The state is dereferenced directly only before the first await. Later it may have been
    // destroyed, so it is just handed to showProgress, which tests it; keep any new read of it
    // above the first request.
    if (!state || !state->_currentOrder)
        co_return;
    // One sending at a time: the wizard's finalize and review actions stay
    // off from here to the end of the sending.
    QWidget *finalize = state->sendingControls.value(0);
    QWidget *review = state->sendingControls.value(1);
    if (ui::isHeld(finalize) || ui::isHeld(review))
        co_return;
    // There is no await between the test above and this hold, so a second start from the same
    // thread can't slip in between them.
    ui::WriteGuard hold { finalize, review };
    // The header and every line are sent before the program may end.
    std::optional<RunningWrite> running(std::in_place);
    QPointer<QWidget> screen = state->dialogContext();
    QPointer<SubmissionProgressDialog> progress;
    // New and edited orders send the same records and differ only in the wording shown. A purchase
    // order differs in the records themselves.
    const bool edit = kind == SubmissionKind::EditedOrder;
    const bool purchase = kind == SubmissionKind::PurchaseOrder;
    showProgress(progress, screen, state,
        edit ? QStringLiteral("Đang cập nhật đơn hàng") : QStringLiteral("Đang gửi đơn hàng"), -1,
        QStringLiteral("Vui lòng đợi trong giây lát..."));

    // What is sent is taken now: the sending finishes as it started whatever
    // happens to the wizard meanwhile.
    DonHangModel order = withFigures(*state->_currentOrder, state->_tongTien, state->_vat10,
        state->_tongCong, figuresOf(*state));
    // These are set to an empty text and not reset, so they go out as text and not as null. It
    // happens before the write-back below, so the wizard's own record loses the two receiver
    // values too.
    if (purchase) {
        order.nguoiNhanHang = QString();
        order.sdtNguoiNhanHang = QString();
        order.phieuXuatKho = QString();
    }
    // The wizard keeps the settled record before the outcome is known, so after a failure it still
    // holds these amounts.
    state->_currentOrder = order;
    const QList<ChiTietDonModel> lines = state->_orderItems;
    const QString number = order.soPhieu.value_or(QString());

    // A catch handler can't contain co_await, so the outcome is kept in these two variables and
    // the message dialogs are run after the try block.
    bool sent = false;
    QString failure;
    try {
        const ColumnMap header
            = purchase ? purchaseOrderHeaderRecord(order) : orderHeaderRecord(order);
        const QByteArray headerBody = wireBody(header);
        qCInfo(lcOrderSubmit).noquote() << "Submitting order: " + QString::fromUtf8(headerBody);
        const http::Response answer = co_await postRecord(*running, OrderHeaderPath, headerBody);
        qCInfo(lcOrderSubmit).noquote() << QStringLiteral("Order submission response: %1 - %2")
                                               .arg(answer.status)
                                               .arg(answer.text());
        // Only 200 counts as success; a 201 or 204 takes the failure path as well.
        if (answer.status != 200)
            throw Error(QStringLiteral("Exception: Failed to submit order: %1 %2")
                            .arg(answer.status)
                            .arg(answer.text()));

        const int n = int(lines.size());
        const QString lineTitle = QStringLiteral("Đang gửi chi tiết đơn hàng");
        // Closing first makes the next call build a fresh dialog for the line phase.
        closeDialog(progress);
        showProgress(progress, screen, state, lineTitle, 0,
            QStringLiteral("Đang gửi sản phẩm 0/%1...").arg(n));
        // With no lines the loop is skipped, so the division by n is not reached and the order
        // counts as sent. Awaiting each answer inside the loop keeps the lines in order and stops
        // at the first refusal.
        for (int i = 1; i <= n; ++i) {
            // The step is shown before its request goes out: with 4 lines the bar stands at 0.25
            // while the first is being sent, and at 1 while the last is still under way.
            showProgress(progress, screen, state, lineTitle, double(i) / n,
                QStringLiteral("Đang gửi sản phẩm %1/%2...").arg(i).arg(n));
            // The clock is read per line, so lines without a stamp get their own sending moments
            // and not one shared by the order.
            const QByteArray body
                = wireBody(orderLineRecord(lines.at(i - 1), Clock::current().now()));
            qCInfo(lcOrderSubmit).noquote()
                << QStringLiteral("Submitting order item %1/%2: ").arg(i).arg(n)
                    + QString::fromUtf8(body);
            const http::Response item = co_await postRecord(*running, OrderLinePath, body);
            qCInfo(lcOrderSubmit).noquote()
                << QStringLiteral("Order item submission response: %1 - %2")
                       .arg(item.status)
                       .arg(item.text());
            if (item.status != 200)
                throw Error(QStringLiteral("Exception: Failed to submit order item: %1 %2")
                                .arg(item.status)
                                .arg(item.text()));
        }
        sent = true;
    } catch (...) {
        // current_exception yields the error only while it is being handled, so the text must be
        // made here.
        failure = describeError(std::current_exception());
        qCWarning(lcOrderSubmit).noquote() << "Error submitting order: " + failure;
    }
    closeDialog(progress);
    // The sending has ended: another may start once its message is read.
    hold.release();
    // Ended by hand because the coroutine lives on until the message is answered; otherwise an
    // unread dialog would count as a running write.
    running.reset();

    const QList<ui::QuestionButton> ok { { QStringLiteral("submitOk"), QStringLiteral("OK"), 1,
        QColor(), true } };
    // A failure is reported without asking whether the wizard is still open, whereas success is
    // announced only over an open one.
    if (!sent) {
        ui::BarrierDialog *error = ui::makeQuestionDialog(screen,
            QStringLiteral("submitErrorDialog"), QStringLiteral("Lỗi"),
            QStringLiteral("Đã xảy ra lỗi khi gửi đơn hàng: ") + failure, ok);
        co_await ui::runQuestionDialog(screen, error);
        co_return;
    }
    if (!wizardOpen(screen))
        co_return;
    ui::BarrierDialog *success = ui::makeQuestionDialog(screen,
        QStringLiteral("submitSuccessDialog"), QStringLiteral("Thành công"),
        edit ? QStringLiteral("Đơn hàng đã được cập nhật thành công.")
             : QStringLiteral("Đơn hàng đã được tạo thành công."),
        ok);
    const int code = co_await ui::runQuestionDialog(screen, success);
    // Asked again because the wizard may have closed while the message was waiting. Any other code
    // leaves the wizard open.
    if (code != 1 || !wizardOpen(screen))
        co_return;
    if (Navigator *nav = Navigator::of(screen)) {
        const RouteHandle route = nav->routeOf(screen);
        if (!route.isNull())
            nav->close(route,
                QVariantMap { { QStringLiteral("status"), QStringLiteral("success") },
                    { QStringLiteral("soPhieu"), number } });
    }
}

} // namespace vx::hotel::entry
