#pragma once

// Goods receipt into a new stock batch: the receipt dialog, its checks, the
// batch and transaction records it writes and posts, the custom batch id
// taken from a scanned barcode, and the batch's 30 × 30 mm label.

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <chrono>
#include <optional>

#include "data/models/catalogue_models.h"
#include "data/models/warehouse_models.h"
#include "hotel/warehouse/hs_kho.h"
#include "platform/scanner.h"
#include "hotel/warehouse/hs_kho_ui.h"
#include "ui/barrier_dialog.h"

class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace vx::ui {
class BusyOverlay;
class SearchableDropdown;
} // namespace vx::ui

namespace vx::warehouse {

class ReceiptProductsModel;

inline constexpr std::chrono::milliseconds ReceiptPostTimeout { 10000 };

// A whole number from `low` to `high`, drawn from the injectable random source.
int drawBetween(int low, int high);
// "ddMMyy-<counter, at least 5 digits>-<1000..9999>" for today (local).
QString generateLoHangID(const std::optional<qint64> &counter);
// "GDIN-<milliseconds since the epoch>-<0000..9999>".
QString generateGiaoDichID();

// Whether a scanned text may be a custom batch id: not a bare 12- or
// 13-digit retail code, at least 8 characters, and at least 40 % digits or
// one character outside A–Z, a–z, 0–9 (UTF-16 units, as scanned).
bool isValidBarcodeFormat(const QString &text);

// What the receipt form holds when it is checked.
struct ReceiptForm {
    std::optional<QString> khoHangID;
    std::optional<QString> khuVucKhoID;
    std::optional<data::DSHangModel> product;
    QString quantity;
    QString shelfLife;
    QString note;
};

// The first failed check's message, empty when all pass.
QString validateReceipt(const ReceiptForm &form);

// The two records of one receipt and the stamp they share.
struct ReceiptRecords {
    data::LoHangModel batch;
    data::GiaoDichKhoModel transaction;
    QString stamp; // "yyyy-MM-dd HH:mm:ss"
};
ReceiptRecords buildReceipt(const ReceiptForm &form, const QString &loHangID, const QString &user);

// How the posts went: synced, or the detail of what failed.
struct ReceiptSync {
    bool synced = false;
    QString detail;
};

// Writes both rows in one transaction (throws when that fails: then neither
// is stored), then posts the batch and the transaction; after two 200s the
// two sync stamps are set. Runs to its end whatever happens to the dialog.
QCoro::Task<ReceiptSync> storeAndPostReceipt(ReceiptRecords records);

// The page that scans a custom batch id; closes with the first code's text.
class CustomLoHangIDScanScreen final : public vx::ui::BarrierDialog {
    Q_OBJECT
public:
    explicit CustomLoHangIDScanScreen(QWidget *parent = nullptr);
    QString scannedText() const { return m_text; }
    vx::platform::ScannerView *scannerView() const { return m_view; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_text;
    QPointer<vx::platform::ScannerView> m_view;
    QWidget *m_area = nullptr;
    QWidget *m_overlay = nullptr;
};

class WarehouseInputDialog final : public vx::ui::BarrierDialog {
    Q_OBJECT
public:
    WarehouseInputDialog(QString user, QList<data::KhoModel> warehouses, QString initialKho,
        std::function<void()> onDone, QWidget *parent = nullptr);
    ~WarehouseInputDialog() override;

    // ---- state
    bool isBusy() const { return m_busy; }
    std::optional<QString> selectedKho() const { return m_kho; }
    std::optional<QString> selectedArea() const { return m_area; }
    std::optional<data::DSHangModel> selectedProduct() const { return m_product; }
    const QList<data::KhuVucKhoModel> &areas() const { return m_areas; }
    const QList<data::DSHangModel> &products() const { return m_products; }
    QList<data::DSHangModel> filteredProducts() const;
    ReceiptForm form() const;
    QLineEdit *quantityField() const { return m_quantity; }
    QLineEdit *shelfLifeField() const { return m_shelfLife; }
    QPlainTextEdit *noteField() const { return m_note; }
    QLineEdit *searchField() const { return m_search; }
    // The open confirmation, or nullptr.
    vx::ui::BarrierDialog *confirmation() const { return m_confirmation; }
    QString confirmedId() const { return m_confirmedId; }

    // ---- operations
    QCoro::Task<> loadWarehouseAreas();
    QCoro::Task<> loadProducts();
    void chooseWarehouse(const QString &khoHangID);
    void chooseArea(const QString &khuVucKhoID);
    void chooseProduct(int indexInCatalogue);
    void searchProducts(const QString &text);
    // Checks the form; on success opens the confirmation with this id or a
    // freshly drawn one.
    QCoro::Task<> showConfirmationDialog(std::optional<QString> customId = std::nullopt);
    // Stores the confirmed form (the form as it is now when none is given).
    QCoro::Task<> submitWarehouseInput(QString loHangID, std::optional<ReceiptForm> confirmed = std::nullopt);
    QCoro::Task<> scanCustomLoHangID();
    QCoro::Task<> checkLoHangIDUniqueness(QString id);
    QCoro::Task<> printQRCode(QString loHangID, QString productUid);

Q_SIGNALS:
    void stateChanged();

private:
    void setBusy(bool busy);
    void updateSubmit();
    void refreshAreas();
    void refreshProducts();
    void refreshSelection();
    void notify(const QString &text, const QColor &colour, int ms = 3000);
    vx::ui::BarrierDialog *buildConfirmation(const QString &id, bool custom, const ReceiptForm &confirmed);
    QCoro::Task<QString> drawUnusedLoHangID(data::DSHangModel product);

    QString m_user;
    QList<data::KhoModel> m_warehouses;
    std::function<void()> m_onDone;
    bool m_busy = false;
    std::optional<QString> m_kho;
    std::optional<QString> m_area;
    std::optional<data::DSHangModel> m_product;
    QList<data::KhuVucKhoModel> m_areas;
    QList<data::DSHangModel> m_products;
    QString m_searchText;
    quint64 m_areaGeneration = 0;
    QString m_confirmedId;
    bool m_confirming = false;

    vx::ui::SearchableDropdown *m_khoBox = nullptr;
    kui::PickEntries m_khoEntries;
    vx::ui::SearchableDropdown *m_areaBox = nullptr;
    QLineEdit *m_search = nullptr;
    QListView *m_productList = nullptr;
    ReceiptProductsModel *m_productsModel = nullptr;
    QStringList m_productSearchTexts; // per product: its searched fields lower-cased, one after another
    QList<qsizetype> m_shownProducts; // catalogue positions of the list's rows
    QWidget *m_selectedBox = nullptr;
    QVBoxLayout *m_selectedLayout = nullptr;
    QLineEdit *m_quantity = nullptr;
    QLineEdit *m_shelfLife = nullptr;
    QPlainTextEdit *m_note = nullptr;
    QPushButton *m_submit = nullptr;
    QWidget *m_listBusy = nullptr;
    vx::ui::BusyOverlay *m_overlay = nullptr;
    QPointer<vx::ui::BarrierDialog> m_confirmation;
};

// Opens the receipt dialog over `screen` (not closed by a tap outside).
QWidget *showWarehouseInputDialogOver(HSKhoScreen *screen, StockDialogArgs args);

} // namespace vx::warehouse
