#pragma once

// The order-level actions of the warehouse screen: the order's QR dialog,
// the camera scan of an order code and the read-only order details sheet.

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>

#include "data/models/hotel_orders_models.h"
#include "platform/scanner.h"
#include "ui/bottom_sheet.h"

class QListView;

namespace vx::platform {
class ScannerView;
}

namespace vx::warehouse {

class HSKhoScreen;

// Whether a scanned code may stand for an order: at least 8 characters and
// no UPC or EAN symbology.
bool isAcceptedOrderScan(const vx::platform::ScannedCode &code);

// "Mã QR đơn hàng": the order number's QR code, its short code and "In".
QWidget *showOrderQrDialog(HSKhoScreen *screen, const data::DonHangModel &order);

// The scanner area of the scan dialog: the facility's view under a dimmed
// frame. The first accepted code goes to the callback once; a refused one
// shows the orange message and scanning goes on.
class ScanDialogContent final : public QWidget {
    Q_OBJECT
public:
    using Callback = std::function<void(const QString &code)>;
    explicit ScanDialogContent(Callback onScanned, QWidget *parent = nullptr);

    bool isScanning() const { return m_scanning; }
    vx::platform::ScannerView *scannerView() const { return m_view; }
    void onDetect(const QList<vx::platform::ScannedCode> &codes);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void initializeScanner();

    Callback m_onScanned;
    bool m_scanning = true;
    QPointer<vx::platform::ScannerView> m_view;
    QWidget *m_overlay = nullptr;
};

// What an order line shows in the details sheet.
struct SheetLineTexts {
    QString name;     // tenHang, else "Sản phẩm không tên"
    QString code;     // "Mã hàng: " and maHang, else "N/A"
    QString quantity; // "Số lượng: ", the requested quantity ("0" when absent), a space and the unit
};
SheetLineTexts sheetLineTexts(const data::ChiTietDonModel &line);

// The order's lines of the details sheet.
class SheetLinesModel final : public QAbstractListModel {
    Q_OBJECT
public:
    // DisplayRole gives the name.
    enum Role { CodeRole = Qt::UserRole + 1, QuantityRole };
    using QAbstractListModel::QAbstractListModel;
    void setLines(QList<data::ChiTietDonModel> lines);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<SheetLineTexts> m_rows;
};

// Paints a line of the sheet: the name in bold blue over its code and
// quantity, a divider above every line but the first.
class SheetLineDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int RowHeight = 66;
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// "CHI TIẾT ĐƠN HÀNG": the order's rows and its goods, read only.
class OrderDetailsSheet final : public vx::ui::BottomSheet {
    Q_OBJECT
public:
    OrderDetailsSheet(data::DonHangModel order, QList<data::ChiTietDonModel> lines, QWidget *parent = nullptr);

    // The label and value texts of the order rows, in order.
    QList<std::pair<QString, QString>> infoRows() const;
    // The painted lines; none for an order without lines.
    QListView *lineList() const { return m_lineList; }

private:
    data::DonHangModel m_order;
    QList<data::ChiTietDonModel> m_lines;
    QListView *m_lineList = nullptr;
};

} // namespace vx::warehouse
