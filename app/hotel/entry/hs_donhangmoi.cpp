/*
 * Drives a three-step order wizard: choose a customer, fill in the details, enter the goods.
 * Loaders are coroutines started from start(), and they copy database rows into the state's text
 * fields. _createOrder later turns those fields back into a DonHangModel held in _currentOrder.
 * The screen owns no order data: the state emits changed(), and redraw() sets the title, the
 * button visibility and the view from _currentStep and _orderItems. A coroutine here can outlive
 * the wizard, so after each wait it checks a QPointer before touching members again.
 */
#include "hotel/entry/hs_donhangmoi.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "core/number_text.h"
#include "data/db_helper.h"
#include "hotel/entry/entry_widgets.h"
#include "hotel/entry/hs_donhangmoi_steps.h"
#include "ui/barrier_dialog.h"
#include "ui/page_header.h"
#include "ui/question_dialog.h"
#include "session/user_credentials.h"

Q_LOGGING_CATEGORY(lcOrderEntry, "vx.hotel.entry")

using namespace vx::hotel::entry;
using vx::data::DBHelper;
using vx::data::DonHangModel;
using vx::data::KhachHangContactModel;
using vx::data::KhachHangModel;

namespace {

// Turns an empty input into "no value", so a field left blank or cleared reaches the order as none
// rather than as an empty string. Loading does the reverse with value_or(QString()). Text made of
// spaces only is not empty and is kept as it is.
std::optional<QString> textOrNone(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

// ---- state --------------------------------------------------------------------

_HSDonHangMoiScreenState::_HSDonHangMoiScreenState(
    bool isEdit, std::optional<QString> soPhieu, QWidget *screen)
    : OrderGoodsState(LineFormMode::Order, screen)
    , m_isEdit(isEdit)
    , m_soPhieu(std::move(soPhieu))
    , m_screen(screen)
{
    setDialogContext(screen);
    // The default delivery day is one week ahead: a wizard opened on 5 March proposes 12 March.
    // When editing, a readable stored day replaces the date part later.
    _ngayYeuCauGiao = vx::Clock::current().now().addDays(7);
}

void _HSDonHangMoiScreenState::start()
{
    // Edit mode without an order number has nothing to look up, so it starts with the customer
    // list like a new order. _existingOrder then stays empty, which is why later code tests for it
    // as well as for m_isEdit.
    if (m_isEdit && m_soPhieu)
        vx::detach(_loadExistingOrder());
    else
        vx::detach(_loadKhachHangData());
}

void _HSDonHangMoiScreenState::setStep(int step)
{
    _currentStep = step;
    Q_EMIT changed();
}

// Filters before emitting, so the redraw that changed() triggers already sees the new list.
void _HSDonHangMoiScreenState::_updateSearchQuery(const QString &text)
{
    _searchQuery = text;
    _searchController = text;
    _applySearch();
    Q_EMIT changed();
}

// Rebuilds the filtered list from the full one, so a shorter query brings customers back without a
// new database read. The version goes up on each call, even if the same customers result.
void _HSDonHangMoiScreenState::_applySearch()
{
    _filteredKhachHangList = searchCustomers(_khachHangList, _searchQuery);
    ++m_customerVersion;
}

QCoro::Task<> _HSDonHangMoiScreenState::_loadKhachHangData()
{
    // The coroutine runs detached and the user may close the wizard while the database answers.
    // The QPointer lives in the coroutine frame and turns null when the state is destroyed,
    // whereas "this" would dangle.
    QPointer<_HSDonHangMoiScreenState> self(this);
    _isLoading = true;
    Q_EMIT changed();
    try {
        QList<KhachHangModel> customers = co_await DBHelper::instance().getAllKhachHang();
        if (!self)
            co_return;
        _khachHangList = std::move(customers);
        // Applies the current query again, since the user may have typed one before the customers
        // arrived.
        _applySearch();
        _isLoading = false;
        Q_EMIT changed();
    } catch (...) {
        // Describing and logging the error uses no member, so it can come before the check of
        // self; the flag, the signal and the message cannot.
        const QString error = vx::describeError(std::current_exception());
        qCWarning(lcOrderEntry).noquote() << "Error loading customer data: " + error;
        if (!self)
            co_return;
        _isLoading = false;
        Q_EMIT changed();
        vx::ui::showScreenSnack(m_screen,
            QStringLiteral("Không thể tải dữ liệu khách hàng: ") + error, vx::ui::SnackTone::Plain);
    }
}

// Loads in a fixed order: the stored order, the customers, the form, then the lines. The form step
// needs _existingOrder and a customer, so neither of the first two can be moved after it.
QCoro::Task<> _HSDonHangMoiScreenState::_loadExistingOrder()
{
    QPointer<_HSDonHangMoiScreenState> self(this);
    _isLoading = true;
    Q_EMIT changed();
    try {
        const QString number = m_soPhieu.value_or(QString());
        std::optional<DonHangModel> order
            = co_await DBHelper::instance().getDonHangBySoPhieu(number);
        if (!self)
            co_return;
        // Thrown rather than returned, so that an unknown number takes the same path as a database
        // failure: loading ends, the message shows and the wizard closes.
        if (!order)
            throw vx::Error(QStringLiteral("Exception: Không tìm thấy đơn hàng"));
        _existingOrder = order;
        co_await _loadKhachHangData();
        if (!self)
            co_return;
        // _loadKhachHangData handles its own errors, so a failed read shows up here only as an
        // empty list. The check also protects first() below, which must not be called on an empty
        // list.
        if (_khachHangList.isEmpty())
            throw vx::Error(QStringLiteral("Không có khách hàng"));
        KhachHangModel chosen = _khachHangList.first();
        // The order is matched to a customer by name, and the first match wins. The test that
        // tenDuAn has a value keeps a nameless customer from matching an order without a name, as
        // two empty optionals compare equal. With no match the first customer in the list stays
        // chosen; headerRows and _createOrder allow for that through _customerChosen.
        for (const KhachHangModel &c : std::as_const(_khachHangList))
            if (c.tenDuAn && c.tenDuAn == order->tenKhachHang) {
                chosen = c;
                break;
            }
        co_await _populateFormWithExistingData(chosen);
        if (!self)
            co_return;
        co_await _loadExistingOrderItems();
        if (!self)
            co_return;
        _isLoading = false;
        // Moves to the details step only once the form and lines have been handled, skipping the
        // customer step.
        _currentStep = 1;
        Q_EMIT changed();
    } catch (...) {
        const QString error = vx::describeError(std::current_exception());
        qCWarning(lcOrderEntry).noquote() << "Error loading order: " + error;
        if (!self)
            co_return;
        _isLoading = false;
        Q_EMIT changed();
        vx::ui::showScreenSnack(
            m_screen, QStringLiteral("Lỗi khi tải đơn hàng: ") + error, vx::ui::SnackTone::Failure);
        // Without its order there is nothing to edit, so the wizard closes. It looks up the route
        // of its own screen, so that this one is closed and not whichever happens to be on top.
        if (vx::Navigator *nav = m_screen ? vx::Navigator::of(m_screen) : nullptr) {
            const vx::RouteHandle route = nav->routeOf(m_screen);
            if (!route.isNull())
                nav->close(route);
        }
    }
}

// The customer is taken by value because a coroutine keeps its value parameters in its frame; a
// reference could outlive the caller's object across the wait.
QCoro::Task<> _HSDonHangMoiScreenState::_populateFormWithExistingData(KhachHangModel customer)
{
    QPointer<_HSDonHangMoiScreenState> self(this);
    _selectedKhachHang = customer;
    const QString uid = customer.uid.value_or(QString());
    co_await _loadCustomerContacts(uid);
    if (!self || !_existingOrder)
        co_return;
    // This reference is taken after the last wait in the function, so nothing can replace
    // _existingOrder while it is in use.
    const DonHangModel &o = *_existingOrder;
    const auto text = [](const std::optional<QString> &v) { return v.value_or(QString()); };
    _diaChiController = text(o.diaChi);
    _sdtKhachHangController = text(o.sdtKhachHang);
    _soPOController = text(o.soPO);
    _giayToCanKhiGiaoHangController = text(o.giayToCanKhiGiaoHang);
    _thoiGianVietHoaDonController
        = o.thoiGianVietHoaDon.value_or(QStringLiteral("Hoá đơn viết ngay khi giao hàng"));
    _thongTinVietHoaDonController = text(o.thongTinVietHoaDon);
    _diaChiGiaoHangController = text(o.diaChiGiaoHang);
    _hoTenNguoiNhanHoaHongController = text(o.hoTenNguoiNhanHoaHong);
    _sdtNguoiNhanHoaHongController = text(o.sdtNguoiNhanHoaHong);
    _hinhThucChuyenHoaHongController = text(o.hinhThucChuyenHoaHong);
    _thongTinNhanHoaHongController = text(o.thongTinNhanHoaHong);
    _phuongTienGiaoHangController = text(o.phuongTienGiaoHang);
    _hoTenNguoiGiaoHangController = text(o.hoTenNguoiGiaoHang);
    _ghiChuController = text(o.ghiChu);
    _giaNetController = o.giaNet ? QString::number(*o.giaNet) : QString();
    _tenKhachHang2Controller = text(o.tenKhachHang2);
    _tenNguoiGiaoDichController = text(o.tenNguoiGiaoDich);
    _boPhanGiaoDichController = text(o.boPhanGiaoDich);
    _sdtNguoiGiaoDichController = text(o.sdtNguoiGiaoDich);
    _nguoiNhanHangController = text(o.nguoiNhanHang);
    _sdtNguoiNhanHangController = text(o.sdtNguoiNhanHang);
    _tapKH = o.tapKH.value_or(QStringLiteral("KH Truyền thống"));
    _phuongThucThanhToan = o.phuongThucThanhToan.value_or(QStringLiteral("Chuyển khoản"));
    _thanhToanSauNhanHangXNgay = o.thanhToanSauNhanHangXNgay.value_or(40);
    _datCocSauXNgay = o.datCocSauXNgay.value_or(0);
    // The finalize dialog opens with the order's own deductions.
    _hoaHongController = QString::number(o.hoaHong10.value_or(0));
    _tienGuiController = QString::number(o.tienGui10.value_or(0));
    _thueTNDNController = QString::number(o.thueTNDN.value_or(0));
    _vanChuyenController = QString::number(o.vanChuyen.value_or(0));
    if (o.ngayYeuCauGiao) {
        // Only the first ten characters count, so "2024-03-05 08:30:00" is read as 5 March 2024.
        // The time of day already in _ngayYeuCauGiao is kept. Text that is no valid date falls
        // back to a week from now, and an order with no date keeps the constructor's default.
        const QString stored = o.ngayYeuCauGiao->left(10);
        const QDate day = QDate::fromString(stored, QStringLiteral("yyyy-MM-dd"));
        if (day.isValid())
            _ngayYeuCauGiao = QDateTime(day, _ngayYeuCauGiao.time());
        else
            _ngayYeuCauGiao = vx::Clock::current().now().addDays(7);
    }
}

QCoro::Task<> _HSDonHangMoiScreenState::_loadExistingOrderItems()
{
    QPointer<_HSDonHangMoiScreenState> self(this);
    try {
        const QString number = m_soPhieu.value_or(QString());
        QList<vx::data::ChiTietDonModel> lines
            = co_await DBHelper::instance().getChiTietDonBySoPhieu(number);
        if (!self)
            co_return;
        _orderItems = std::move(lines);
        _updateTotals();
    } catch (...) {
        qCWarning(lcOrderEntry).noquote()
            << "Error loading existing order items: " + vx::describeError(std::current_exception());
    }
}

QCoro::Task<> _HSDonHangMoiScreenState::_loadCustomerContacts(QString customerUid)
{
    QPointer<_HSDonHangMoiScreenState> self(this);
    try {
        QList<KhachHangContactModel> contacts
            = co_await DBHelper::instance().getContactsByCustomerUid(customerUid);
        if (!self)
            co_return;
        _customerContacts = std::move(contacts);
    } catch (...) {
        const QString error = vx::describeError(std::current_exception());
        qCWarning(lcOrderEntry).noquote() << "Error loading customer contacts: " + error;
        if (!self)
            co_return;
        // Drops the previous customer's contacts, which would otherwise still be offered for the
        // new one.
        _customerContacts.clear();
        vx::ui::showScreenSnack(m_screen,
            QStringLiteral("Lỗi khi tải dữ liệu liên hệ khách hàng: ") + error,
            vx::ui::SnackTone::Plain);
    }
}

// Records the choice, loads the contacts, prefills the details and draws the order number before
// showing step 1. Choosing again overwrites the prefilled name, phone and both addresses,
// including anything typed there. A failed contact load does not stop it, since that loader
// handles its own errors.
QCoro::Task<> _HSDonHangMoiScreenState::_selectCustomer(KhachHangModel customer, QString orderType)
{
    QPointer<_HSDonHangMoiScreenState> self(this);
    _isLoading = true;
    _selectedKhachHang = customer;
    _orderType = orderType;
    // From here on headerRows and _createOrder use the selected customer, even for an edited
    // order, instead of the name and tax code stored with it.
    _customerChosen = true;
    Q_EMIT changed();

    const QString uid = customer.uid.value_or(QString());
    co_await _loadCustomerContacts(uid);
    if (!self)
        co_return;

    const QString user = signedInUserName();
    // A forecast order goes under a substitute customer that keeps the uid, address, phone and tax
    // code but is named after the user: for user "u1" the name is "Đơn đặt hàng dự trù của u1".
    // _createOrder writes that name as tenKhachHang, so the real customer's name does not appear
    // there.
    if (orderType == OrderTypeForecast) {
        KhachHangModel forecast;
        forecast.uid = customer.uid;
        forecast.diaChi = customer.diaChi;
        forecast.sdtDuAn = customer.sdtDuAn;
        forecast.maSoThue = customer.maSoThue;
        forecast.tenDuAn = QStringLiteral("Đơn đặt hàng dự trù của ") + user;
        _selectedKhachHang = forecast;
        _tenKhachHang2Controller = *forecast.tenDuAn;
    } else {
        _tenKhachHang2Controller = customer.tenDuAn.value_or(QString());
    }
    _diaChiController = customer.diaChi.value_or(QString());
    _sdtKhachHangController = customer.sdtDuAn.value_or(QString());
    // The delivery address starts as a copy of the customer's address and is a separate field from
    // then on, so editing one leaves the other alone.
    _diaChiGiaoHangController = customer.diaChi.value_or(QString());

    co_await drawSoPhieuOnce();
    if (!self)
        co_return;
    _isLoading = false;
    _currentStep = 1;
    Q_EMIT changed();
}

QString _HSDonHangMoiScreenState::_getThoiGianDatHang() const
{
    // The value is the user's branch from the settings table, not a time. It fills the
    // thoiGianDatHang field of new orders, and of edited ones that have none.
    return branchForUser(
        userTableSetting(QString::fromLatin1(entry_setting::BranchByUser)), signedInUserName());
}

// Builds a number from the user's prefix, today's date and a number drawn from 10 to 99. Two calls
// can give different results or the same one, so callers keep the result in _drawnSoPhieu instead
// of calling again.
QString _HSDonHangMoiScreenState::_generateSoPhieu() const
{
    const QString prefix = prefixForUser(
        userTableSetting(QString::fromLatin1(entry_setting::PrefixByUser)), signedInUserName());
    return orderNumber(prefix, vx::Clock::current().now().date(), drawWhole(10, 99));
}

QCoro::Task<> _HSDonHangMoiScreenState::drawSoPhieuOnce()
{
    // An edited order keeps its own number, and a number already drawn is kept when the user goes
    // back and picks another customer.
    if (m_isEdit || _drawnSoPhieu)
        co_return;
    QPointer<_HSDonHangMoiScreenState> self(this);
    // The generator may be called after the wizard is gone, so it checks self and gives an empty
    // text in that case.
    const std::function<QString()> generate
        = [self] { return self ? self->_generateSoPhieu() : QString(); };
    const QString number = co_await drawUnusedOrderNumber(generate);
    // Tested again because the wait lets other code run: if a second call or _createOrder has set
    // a number meanwhile, that one stays.
    if (self && !_drawnSoPhieu)
        _drawnSoPhieu = number;
}

// Shows what _createOrder will write, so the two must follow the same rules for number, customer,
// branch and status; change them together. The number row is empty until one has been drawn.
QList<QPair<QString, QString>> _HSDonHangMoiScreenState::headerRows() const
{
    const bool edited = m_isEdit && _existingOrder.has_value();
    const QString user = signedInUserName();
    QList<QPair<QString, QString>> rows;
    if (edited) {
        const DonHangModel &o = *_existingOrder;
        rows.append({ QStringLiteral("Số phiếu:"), o.soPhieu.value_or(QString()) });
        rows.append({ QStringLiteral("Người tạo:"), o.nguoiTao.value_or(QString()) });
        rows.append({ QStringLiteral("Ngày:"), o.ngay.value_or(QString()) });
    } else {
        rows.append({ QStringLiteral("Số phiếu:"), _drawnSoPhieu.value_or(QString()) });
        rows.append({ QStringLiteral("Người tạo:"), user });
        rows.append({ QStringLiteral("Ngày:"),
            vx::Clock::current().now().date().toString(QStringLiteral("yyyy-MM-dd")) });
    }
    QString name = _selectedKhachHang ? _selectedKhachHang->tenDuAn.value_or(QString()) : QString();
    QString taxCode
        = _selectedKhachHang ? _selectedKhachHang->maSoThue.value_or(QString()) : QString();
    // _selectedKhachHang may be only the loader's fallback here, so the order's own name and tax
    // code are shown until the user picks a customer.
    if (edited && !_customerChosen) {
        // What "Tiếp tục" writes for an edited order: its own customer.
        name = _existingOrder->tenKhachHang.value_or(QString());
        taxCode = _existingOrder->mst.value_or(QString());
    }
    rows.append({ QStringLiteral("Tên khách hàng:"), name });
    rows.append({ QStringLiteral("MST:"), taxCode });
    if (edited) {
        rows.append({ QStringLiteral("Thời gian đặt hàng:"),
            _existingOrder->thoiGianDatHang.value_or(_getThoiGianDatHang()) });
        rows.append({ QStringLiteral("Trạng thái:"),
            _existingOrder->trangThai.value_or(QStringLiteral("Chưa xong")) });
    } else {
        rows.append({ QStringLiteral("Thời gian đặt hàng:"), _getThoiGianDatHang() });
        rows.append({ QStringLiteral("Trạng thái:"),
            newOrderStatus(
                _orderType, _selectedKhachHang ? _selectedKhachHang->tenDuAn : std::nullopt) });
    }
    return rows;
}

// Builds a fresh order from the form and keeps it in _currentOrder; nothing is sent here. Without
// a selected customer it does nothing and the step stays as it is.
void _HSDonHangMoiScreenState::_createOrder()
{
    if (!_selectedKhachHang)
        return;
    // Read once, so the creation day and both update stamps agree even if midnight passes while
    // the order is built.
    const QDateTime now = vx::Clock::current().now();
    const QString today = now.date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString stamp = now.toString(StampFormat);

    DonHangModel o;
    const bool edited = m_isEdit && _existingOrder.has_value();
    if (edited) {
        const DonHangModel &e = *_existingOrder;
        o.soPhieu = e.soPhieu;
        o.thoiGianDatHang
            = e.thoiGianDatHang ? e.thoiGianDatHang : std::optional(_getThoiGianDatHang());
        o.trangThai = e.trangThai.value_or(QStringLiteral("Chưa xong"));
        o.nguoiTao = e.nguoiTao;
        o.ngay = e.ngay;
    } else {
        // If no number has been drawn yet, one is generated and remembered, so running this step
        // again keeps the same number.
        o.soPhieu = _drawnSoPhieu ? *_drawnSoPhieu : _generateSoPhieu();
        if (!_drawnSoPhieu)
            _drawnSoPhieu = o.soPhieu;
        o.thoiGianDatHang = _getThoiGianDatHang();
        o.trangThai = newOrderStatus(_orderType, _selectedKhachHang->tenDuAn);
        o.nguoiTao = signedInUserName();
        o.ngay = today;
    }
    if (edited && !_customerChosen) {
        // The loader falls back to some stored customer when the order's own
        // is not stored (always so for a forecast order): keep the order's.
        o.tenKhachHang = _existingOrder->tenKhachHang;
        o.mst = _existingOrder->mst;
    } else {
        o.tenKhachHang = _selectedKhachHang->tenDuAn;
        o.mst = _selectedKhachHang->maSoThue;
    }
    o.sdtKhachHang = textOrNone(_sdtKhachHangController);
    o.soPO = textOrNone(_soPOController);
    o.diaChi = textOrNone(_diaChiController);
    o.tapKH = _tapKH;
    o.tenNguoiGiaoDich = textOrNone(_tenNguoiGiaoDichController);
    o.boPhanGiaoDich = textOrNone(_boPhanGiaoDichController);
    o.sdtNguoiGiaoDich = textOrNone(_sdtNguoiGiaoDichController);
    o.ngayYeuCauGiao = _ngayYeuCauGiao.date().toString(QStringLiteral("yyyy-MM-dd"));
    o.thoiGianCapNhatTrangThai = stamp;
    o.phuongThucThanhToan = _phuongThucThanhToan;
    o.thanhToanSauNhanHangXNgay = _thanhToanSauNhanHangXNgay;
    o.datCocSauXNgay = _datCocSauXNgay;
    o.giayToCanKhiGiaoHang = textOrNone(_giayToCanKhiGiaoHangController);
    o.thoiGianVietHoaDon = textOrNone(_thoiGianVietHoaDonController);
    o.thongTinVietHoaDon = textOrNone(_thongTinVietHoaDonController);
    o.diaChiGiaoHang = textOrNone(_diaChiGiaoHangController);
    o.hoTenNguoiNhanHoaHong = textOrNone(_hoTenNguoiNhanHoaHongController);
    o.sdtNguoiNhanHoaHong = textOrNone(_sdtNguoiNhanHoaHongController);
    o.hinhThucChuyenHoaHong = textOrNone(_hinhThucChuyenHoaHongController);
    o.thongTinNhanHoaHong = textOrNone(_thongTinNhanHoaHongController);
    o.thoiGianCapNhatMoiNhat = stamp;
    o.phuongThucGiaoHang = QStringLiteral("VXGROUP");
    o.phuongTienGiaoHang = textOrNone(_phuongTienGiaoHangController);
    o.hoTenNguoiGiaoHang = textOrNone(_hoTenNguoiGiaoHangController);
    o.ghiChu = textOrNone(_ghiChuController);
    // Digits only (a sign allowed): "1.500.000" is no whole number.
    o.giaNet = vx::numtext::parseWholeNumber(_giaNetController);
    o.nguoiNhanHang = textOrNone(_nguoiNhanHangController);
    o.sdtNguoiNhanHang = textOrNone(_sdtNguoiNhanHangController);
    o.tenKhachHang2 = textOrNone(_tenKhachHang2Controller);
    _currentOrder = o;
    // Not awaited: the goods step appears at once while the products load.
    vx::detach(_loadProductData());
    _currentStep = 2;
    Q_EMIT changed();
}

// Overwrites all three fields, so a contact without a title or phone clears what the previous
// contact left there.
void _HSDonHangMoiScreenState::_selectContact(const KhachHangContactModel &contact)
{
    _tenNguoiGiaoDichController = contact.hoTen.value_or(QString());
    _boPhanGiaoDichController = contact.chucDanh.value_or(QString());
    _sdtNguoiGiaoDichController = contact.soDienThoai.value_or(QString());
    Q_EMIT changed();
}

void _HSDonHangMoiScreenState::_selectRecipientContact(const KhachHangContactModel &contact)
{
    _nguoiNhanHangController = contact.hoTen.value_or(QString());
    _sdtNguoiNhanHangController = contact.soDienThoai.value_or(QString());
    Q_EMIT changed();
}

void _HSDonHangMoiScreenState::clearContact()
{
    _tenNguoiGiaoDichController.clear();
    _boPhanGiaoDichController.clear();
    _sdtNguoiGiaoDichController.clear();
    Q_EMIT changed();
}

void _HSDonHangMoiScreenState::clearRecipient()
{
    _nguoiNhanHangController.clear();
    _sdtNguoiNhanHangController.clear();
    Q_EMIT changed();
}

// Text that is no whole number gives the default: "15" sets 15 days, "abc" sets 40. No changed()
// is emitted, so typing here causes no redraw.
void _HSDonHangMoiScreenState::setPaymentDays(const QString &text)
{
    _thanhToanSauNhanHangXNgay = vx::numtext::parseWholeNumber(text).value_or(40);
}

void _HSDonHangMoiScreenState::setDepositDays(const QString &text)
{
    _datCocSauXNgay = vx::numtext::parseWholeNumber(text).value_or(0);
}

// ---- screen -------------------------------------------------------------------

HSDonHangMoiScreen::HSDonHangMoiScreen(bool isEdit, std::optional<QString> soPhieu, QWidget *parent)
    : QWidget(parent)
    , m_state(new _HSDonHangMoiScreenState(isEdit, std::move(soPhieu), this))
{
    setObjectName(QStringLiteral("HSDonHangMoiScreen"));
    QBoxLayout *body = nullptr;
    m_header = vx::ui::addPageHeader(this, QString(), &body);
    const WizardActions actions = styleWizardHeader(m_header);
    m_review = actions.review;
    m_finalize = actions.finalize;
    // Held while the order is being sent: no second sending can start.
    m_state->sendingControls = { m_finalize, m_review };
    connect(
        m_review, &QToolButton::clicked, this, &HSDonHangMoiScreen::_showFinalProductReviewDialog);
    connect(m_finalize, &QToolButton::clicked, this, &HSDonHangMoiScreen::_showFinalizeOrderDialog);

    m_view = new WizardView(*m_state, this);
    body->addWidget(m_view, 1);

    m_manage = floatingManageButton(this);
    m_add = floatingAddButton(this);
    connect(m_manage, &QToolButton::clicked, m_state,
        &_HSDonHangMoiScreenState::_showBatchOperationsDialog);
    connect(m_add, &QToolButton::clicked, m_state,
        &_HSDonHangMoiScreenState::_showProductSelectionDialog);

    // Connected last because redraw() uses the header, the view and all four buttons, which must
    // exist by then. The direct call sets the first appearance, before any signal has come.
    connect(m_state, &_HSDonHangMoiScreenState::changed, this, &HSDonHangMoiScreen::redraw);
    redraw();
}

HSDonHangMoiScreen::~HSDonHangMoiScreen() = default;

QString HSDonHangMoiScreen::title() const
{
    const bool edit = m_state->isEditMode();
    switch (m_state->_currentStep) {
    case 0:
        return edit ? QStringLiteral("Sửa đơn hàng") : QStringLiteral("Chọn khách hàng");
    case 1:
        return edit ? QStringLiteral("Sửa thông tin đơn hàng")
                    : QStringLiteral("Thông tin đơn hàng");
    case 2:
        return edit ? QStringLiteral("Sửa sản phẩm") : QStringLiteral("Thêm sản phẩm");
    default:
        return QString();
    }
}

void HSDonHangMoiScreen::redraw()
{
    m_header->setTitle(title());
    // On the goods step with no lines only the add button shows; the first line brings up review,
    // finalize and manage. On the other steps all four are hidden.
    const bool goods = m_state->_currentStep == 2;
    const bool hasLines = !m_state->_orderItems.isEmpty();
    m_review->setVisible(goods && hasLines);
    m_finalize->setVisible(goods && hasLines);
    m_manage->setVisible(goods && hasLines);
    m_add->setVisible(goods);
    m_view->redraw();
    placeFloatingButtons();
}

void HSDonHangMoiScreen::resizeEvent(QResizeEvent *event)
{
    // The floating buttons lie over the screen and are placed by hand, so they must be placed
    // again at each new size.
    QWidget::resizeEvent(event);
    placeFloatingButtons();
}

void HSDonHangMoiScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Loading starts at the first showing, not in the constructor. A widget can be shown again
    // after being hidden, and without the flag that would reload the data and overwrite the user's
    // entries.
    if (!m_started) {
        m_started = true;
        m_state->start();
    }
}

void HSDonHangMoiScreen::placeFloatingButtons()
{
    placeGoodsButtons(this, m_manage, m_add);
}

void HSDonHangMoiScreen::_showFinalProductReviewDialog()
{
    showFinalProductReviewDialog(*m_state);
}

void HSDonHangMoiScreen::_showFinalizeOrderDialog()
{
    showFinalizeOrderDialog(*m_state);
}
