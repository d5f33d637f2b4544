#pragma once

// The hotel-supply order wizard: choose the customer (and with it the kind
// of order), fill in the order details, enter the goods. A new order or an
// existing one opened for editing; nothing is stored until the order is
// sent from its finalize dialog.
//
//   auto *wizard = new HSDonHangMoiScreen(false);                 // "Đơn mới"
//   auto *wizard = new HSDonHangMoiScreen(true, QStringLiteral("SG2-050324-17")); // "Sửa"
//   navigator->push(wizard);

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "hotel/entry/order_completion.h"
#include "hotel/entry/order_goods.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace vx::ui {
class PageHeader;
}
namespace vx::hotel::entry {
class WizardView;
} // namespace vx::hotel::entry

class HSDonHangMoiScreen;

// The wizard's state: one per open wizard, dropped with it. Text fields are
// held as the texts their inputs show.
class _HSDonHangMoiScreenState final : public vx::hotel::entry::OrderGoodsState,
                                       public vx::hotel::entry::OrderCompletion {
    Q_OBJECT
public:
    _HSDonHangMoiScreenState(bool isEdit, std::optional<QString> soPhieu, QWidget *screen);

    bool isEditMode() const { return m_isEdit; }
    std::optional<QString> soPhieu() const { return m_soPhieu; }

    int _currentStep = 0;
    QList<vx::data::KhachHangModel> _khachHangList;
    QList<vx::data::KhachHangModel> _filteredKhachHangList;
    std::optional<vx::data::KhachHangModel> _selectedKhachHang;
    QList<vx::data::KhachHangContactModel> _customerContacts;
    QString _searchQuery;
    QString _searchController;
    QString _orderType = vx::hotel::entry::OrderTypeNormal;
    std::optional<vx::data::DonHangModel> _existingOrder;
    QString _tapKH = QStringLiteral("KH Truyền thống");
    QString _phuongThucThanhToan = QStringLiteral("Chuyển khoản");
    qint64 _thanhToanSauNhanHangXNgay = 40;
    qint64 _datCocSauXNgay = 0;
    QDateTime _ngayYeuCauGiao;

    // The text inputs of the order-details step, named after the header
    // field each feeds.
    QString _sdtKhachHangController;
    QString _diaChiController;
    QString _tenNguoiGiaoDichController;
    QString _boPhanGiaoDichController;
    QString _sdtNguoiGiaoDichController;
    QString _nguoiNhanHangController;
    QString _sdtNguoiNhanHangController;
    QString _soPOController;
    QString _giayToCanKhiGiaoHangController;
    QString _thoiGianVietHoaDonController = QStringLiteral("Hoá đơn viết ngay khi giao hàng");
    QString _thongTinVietHoaDonController;
    QString _diaChiGiaoHangController;
    QString _hoTenNguoiNhanHoaHongController;
    QString _sdtNguoiNhanHoaHongController;
    QString _hinhThucChuyenHoaHongController;
    QString _thongTinNhanHoaHongController;
    QString _phuongTienGiaoHangController;
    QString _hoTenNguoiGiaoHangController;
    QString _ghiChuController;
    QString _giaNetController;
    QString _tenKhachHang2Controller;

    static inline const QColor accentColor { 0x33, 0xA7, 0xCE };
    static inline const QColor gradientTop { 0x02, 0x49, 0x65 };
    static inline const QColor gradientBottom { 0x03, 0xA6, 0xCF };

    // The number drawn for a new order, once per wizard (none before the
    // details step first shows, and none when editing).
    std::optional<QString> _drawnSoPhieu;
    // Whether a customer was chosen on the customer step of this wizard.
    bool _customerChosen = false;

    // Customer step.
    void _updateSearchQuery(const QString &text);
    void _applySearch();
    QCoro::Task<> _selectCustomer(vx::data::KhachHangModel customer, QString orderType);
    QCoro::Task<> _loadCustomerContacts(QString customerUid);
    QCoro::Task<> _loadKhachHangData();
    // Editing: the stored order, its customer and contacts, its lines; then
    // the details step. A failure closes the wizard.
    QCoro::Task<> _loadExistingOrder();
    QCoro::Task<> _populateFormWithExistingData(vx::data::KhachHangModel customer);
    QCoro::Task<> _loadExistingOrderItems();
    // Start-up: the order loader when editing an order, else the customers.
    void start();

    // Order number, branch and header.
    QString _getThoiGianDatHang() const;
    QString _generateSoPhieu() const;
    QCoro::Task<> drawSoPhieuOnce();
    void _createOrder();

    // The header rows of the details step (label, value).
    QList<QPair<QString, QString>> headerRows() const;

    // Details-step picks.
    void _selectContact(const vx::data::KhachHangContactModel &contact);
    void _selectRecipientContact(const vx::data::KhachHangContactModel &contact);
    void clearContact();
    void clearRecipient();
    // The two day counts: the typed text's whole number, or the default.
    void setPaymentDays(const QString &text);
    void setDepositDays(const QString &text);

    void setStep(int step);

    QString lineOrderType() const override { return _orderType; }

    vx::hotel::entry::OrderGoodsState &completionState() override { return *this; }
    vx::hotel::entry::SubmissionKind submissionKind() const override
    {
        return m_isEdit ? vx::hotel::entry::SubmissionKind::EditedOrder
                        : vx::hotel::entry::SubmissionKind::NewOrder;
    }

    // Bumped whenever the customers shown change.
    int customerListVersion() const { return m_customerVersion; }

private:
    bool m_isEdit;
    std::optional<QString> m_soPhieu;
    QPointer<QWidget> m_screen;
    int m_customerVersion = 0;
};

class HSDonHangMoiScreen final : public QWidget {
    Q_OBJECT
public:
    explicit HSDonHangMoiScreen(
        bool isEdit, std::optional<QString> soPhieu = std::nullopt, QWidget *parent = nullptr);
    ~HSDonHangMoiScreen() override;

    bool isEdit() const { return m_state->isEditMode(); }
    _HSDonHangMoiScreenState &state() const { return *m_state; }
    vx::ui::PageHeader *header() const { return m_header; }
    QString title() const;
    QToolButton *reviewAction() const { return m_review; }
    QToolButton *finalizeAction() const { return m_finalize; }
    QToolButton *manageButton() const { return m_manage; }
    QToolButton *addButton() const { return m_add; }
    vx::hotel::entry::WizardView *view() const { return m_view; }

    // Redraws from the state.
    void redraw();

    // The two title actions' dialogs.
    void _showFinalProductReviewDialog();
    void _showFinalizeOrderDialog();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void placeFloatingButtons();

    _HSDonHangMoiScreenState *m_state;
    vx::ui::PageHeader *m_header;
    QToolButton *m_review;
    QToolButton *m_finalize;
    QToolButton *m_manage;
    QToolButton *m_add;
    vx::hotel::entry::WizardView *m_view;
    bool m_started = false;
};
