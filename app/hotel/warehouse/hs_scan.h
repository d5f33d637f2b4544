#pragma once

// Order look-up by its QR code and the delivery confirmation with photos.
// The look-up reads the local tables only; the confirmation uploads a
// multipart form and writes the delivery-proof row once the backend has
// accepted it.

#include <QAbstractListModel>
#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStyledItemDelegate>
#include <QVariantMap>
#include <QWidget>
#include <chrono>
#include <optional>

#include "data/models/hotel_orders_models.h"
#include "session/location_provider.h"
#include "platform/file_picker.h"
#include "platform/scanner.h"

class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace vx::warehouse {

// The login names that may confirm a delivery (a list setting, compared exactly).
inline constexpr auto DeliveryConfirmersSetting = "hotel_delivery_confirmers";
inline constexpr auto DeliveryUploadPath = "/hotelgiaohangmoi";
// The whole upload, from sending to the last byte of the answer.
inline constexpr std::chrono::milliseconds DeliveryUploadLimit { 120000 };

// The order status as the look-up shows it ("0" … "4", else the text itself).
QString scanStatusText(const std::optional<QString> &trangThai);
// Whether a delivery photo value is a picture to fetch: a text beginning with
// "http" that is an http or https address. Anything else (empty, the
// "uploaded" marker of a local confirmation, a file: address) shows nothing.
bool isDeliveryPhoto(const QVariant &value);
// "latitude,longitude" in shortest form with ".0" for whole numbers; empty
// while either is missing.
QString deliveryPositionText(const std::optional<LocationData> &data);

// What a row of the found order's lines or of its delivery history shows.
struct ScanRowTexts {
    QString title;      // a line's idHang; a proof's day and time
    QString detail;     // "Số lượng: …"; "Người giao: …"
    bool photo = false; // a proof whose HinhAnh is a picture to fetch
};
ScanRowTexts scanLineTexts(const vx::data::ChiTietDonModel &line);
ScanRowTexts scanProofTexts(const QVariantMap &proof);

// The rows of one of the result's two lists.
class ScanRowsModel final : public QAbstractListModel {
    Q_OBJECT
public:
    // DisplayRole gives the title.
    enum Role { DetailRole = Qt::UserRole + 1, PhotoRole };
    using QAbstractListModel::QAbstractListModel;
    void setRows(QList<ScanRowTexts> rows);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<ScanRowTexts> m_rows;
};

// Paints a row: the bold title over the grey detail, a thin line above every
// row but the first and, for a proof with a photo, the blue picture icon.
class ScanRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Kind { Line, Proof };
    explicit ScanRowDelegate(Kind kind, QObject *parent = nullptr);
    static int rowHeight(Kind kind);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    Kind m_kind;
    QPixmap m_photo;
};

struct DeliveryConfirmation {
    QString soPhieu;
    QString nguoiGiao;
    QString ghiChu;
    // The photos; the confirmation holds their files until it has read them,
    // the dialog and the screen closed or not.
    vx::platform::PickedImage photo1; // required
    std::optional<vx::platform::PickedImage> photo2;
    QString dinhVi;
};

// Uploads the confirmation (POST /hotelgiaohangmoi, multipart) and, on 200,
// adds its row to giaohang ("uploaded" in place of the pictures). Throws
// vx::Error whose message reads as the layered text the user sees after
// "Lỗi: ". Finishes its steps whatever happens to the screen meanwhile.
QCoro::Task<> submitDeliveryConfirmation(DeliveryConfirmation confirmation);

// "Tra cứu đơn hàng": the scanner view, then the order found under the
// scanned code with its delivery history, lines and position; confirmers get
// "Xác nhận giao hàng".
class HSScanScreen final : public QWidget {
    Q_OBJECT
public:
    explicit HSScanScreen(const QString &username, QWidget *parent = nullptr);
    ~HSScanScreen() override;

    QString username() const { return m_username; }
    // The screen's user name, or the session's when that is empty.
    QString actingUser() const;
    bool isAuthorised() const;

    // The shared position service; found around the screen (the check-in
    // screen's way) when none is given, else one of its own.
    void setLocationProvider(LocationProvider *provider);
    LocationProvider *locationProvider() const { return m_location; }

    bool isScanning() const { return m_scanning; }
    const std::optional<vx::data::DonHangModel> &foundOrder() const { return m_order; }
    const QList<vx::data::ChiTietDonModel> &orderLines() const { return m_lines; }
    const QList<QVariantMap> &deliveryHistory() const { return m_history; }
    bool hasError() const { return m_error; }
    QString errorText() const { return m_errorText; }
    // The view of the current scanner, when one could be made.
    vx::platform::ScannerView *scannerView() const { return m_scannerView; }
    // The result's two lists, while the result shows them.
    QListView *linesView() const { return m_linesView; }
    QListView *historyView() const { return m_historyView; }

    QCoro::Task<> fetchOrderDetails(QString soPhieu);
    void resetScan();
    // The details of one delivery proof (a row of giaohang).
    void showDeliveryDetails(const QVariantMap &proof);
    QCoro::Task<> showDeliveryConfirmationDialog();

private:
    void buildLayout();
    void initializeScanner();
    void showScannerError(const QString &error);
    void onDetect(const QStringList &codes);
    void refresh();
    void rebuildResults();
    void fitScannerTexts();
    void fillResults(QVBoxLayout *layout);
    QWidget *buildOrderCard();
    QWidget *buildHistoryCard();
    QWidget *buildLinesCard();
    QWidget *buildPositionCard();
    void ensureLocationProvider();
    QCoro::Task<> requestLocation();
    QCoro::Task<> confirm(DeliveryConfirmation confirmation);
    QCoro::Task<> shareImage(QString address);

    QString m_username;
    QStringList m_confirmers;
    bool m_scanning = true;
    std::optional<vx::data::DonHangModel> m_order;
    QList<vx::data::ChiTietDonModel> m_lines;
    QList<QVariantMap> m_history;
    bool m_error = false;
    QString m_errorText;
    bool m_confirming = false;

    QPointer<LocationProvider> m_location;
    QStackedWidget *m_main = nullptr;
    QWidget *m_scannerArea = nullptr;
    QPointer<vx::platform::ScannerView> m_scannerView;
    QWidget *m_scannerOverlay = nullptr;
    QWidget *m_scannerError = nullptr;
    QLabel *m_scannerErrorText = nullptr;
    QWidget *m_results = nullptr;
    QVBoxLayout *m_resultsLayout = nullptr;
    QPointer<QWidget> m_content;
    QPointer<QListView> m_linesView;
    QPointer<QListView> m_historyView;
    QPushButton *m_rescan = nullptr;
    QPushButton *m_confirm = nullptr;
};

} // namespace vx::warehouse
