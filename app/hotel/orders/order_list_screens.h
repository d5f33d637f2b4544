#pragma once

// The three order lists of the hotel-supply area. Each draws the state of its
// OrderListController from top to bottom: title bar, in-flight panel,
// toolbar, chip row, user bar and the content (spinner, error, grouped cards,
// table, or the empty text); and runs the order actions with their
// confirmations, result dialogs and message bars.

#include <QCoroTask>
#include <QDate>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <optional>

#include "hotel/orders/order_card.h"
#include "hotel/orders/order_detail_sheet.h"
#include "hotel/orders/order_filters.h"
#include "hotel/orders/order_list_controller.h"
#include "hotel/orders/order_table_view.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QHBoxLayout;
class QVBoxLayout;

namespace vx::ui {
class PageHeader;
}

namespace vx::hotel {

class OrderGroupedView;
struct OrderFormsHost;

// The order wizard, new or in edit mode with its order number; a page.
QWidget *makeOrderWizardPage(bool isEdit, const QString &soPhieu);
// The import/export order wizard; a page.
QWidget *makeXnkOrderWizardPage();

class OrderListView : public QWidget {
    Q_OBJECT
public:
    OrderListView(OrderListKind kind, const QString &title, const QString &user, QWidget *parent);
    OrderListController *controller() const { return m_controller; }

    // Wide above 600 pixels of the window (not of the list, which the hub
    // shows beside its sidebar); the card grid has 3 columns above 1000.
    bool isWide() const { return windowWidth() > 600; }
    int windowWidth() const { return window()->width(); }
    int gridColumns() const;

    OrderGroupedView *groupedView() const { return m_grouped; }
    OrderTableView *tableView() const { return m_table; }
    QWidget *chipRow() const;

    // What a card or a table row asks for.
    void pressCard(std::optional<CardButtonKind> button, const data::DonHangModel &order);
    void pressTableAction(TableActionKind action, const data::DonHangModel &order);

    // Order actions with their dialogs (the user's list).
    QCoro::Task<> handleApproval(data::DonHangModel order, bool group);
    QCoro::Task<> quickApproveVXGroupOrder(QString number);
    QCoro::Task<> sendVXGroupOrder(QString number);
    QCoro::Task<> deleteOrder(QString number);
    QCoro::Task<> editOrder(QString number);
    // The summaries' status move: confirmed, or at once for a group order.
    QCoro::Task<> confirmStatusMove(data::DonHangModel order);
    QCoro::Task<> quickApproveOrder(QString number);
    void openNewOrder();
    void openXnkOrder();

    // The order's detail sheet, read from the local tables; not for an
    // order without a number.
    void loadOrderItems(const QString &number);
    QCoro::Task<> openOrderDetails(QString number);
    OrderDetailSheet *detailSheet() const { return m_detailSheet; }
    // True from the press of an order's write action (its confirmation
    // included) until that write has ended: a second press does nothing.
    bool isOrderHeld(const QString &number) const { return m_heldOrders.contains(number); }
    // The import date of one import/export line: the date dialog, the
    // confirmation, the request and its result. True once the backend took it.
    QCoro::Task<bool> scheduleDeliveryDate(data::ChiTietDonModel line);
    QCoro::Task<bool> confirmAndSubmitDeliveryDate(data::ChiTietDonModel line, QDate day);
    QCoro::Task<bool> submitDeliveryDate(data::ChiTietDonModel line, QString date);

    // The filter panel and its dialogs; each writes the filter state only.
    void showFilterOptions();
    OrderFilterPanel *filterPanel() const { return m_filterPanel; }
    void showDateRangePicker();
    void showStatusFilterDialog();
    void showAgentFilterDialog();
    QCoro::Task<> pickDateRange();
    QCoro::Task<> pickStatusFilter();
    QCoro::Task<> pickAgentFilter();
    // The shown orders and their lines as a workbook, handed to the share sheet.
    void exportToExcel();
    QCoro::Task<> exportOrders();

    // The printed forms of an order (delivery note, purchase order, delivery
    // request), its QR label, and the picking slip of the shown orders.
    void generatePXK(const data::DonHangModel &order);
    void generatePYC(const data::DonHangModel &order);
    void showQrCode(const QString &number, const QString &customer);
    void generatePT();
    OrderFormsHost formsHost();

    // The pull-down gesture's reload.
    void refreshFromGesture();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void redraw();
    void redrawQueue();
    void redrawToolbar();
    void redrawChips();
    void redrawContent();
    void reload();
    void reloadLater();
    QCoro::Task<bool> confirm(QString objectName, QString title, QString text, QString yes, QColor colour);
    void showOutcome(const OrderActionOutcome &outcome, const QString &reloadText);
    void runApprovalDetached(data::DonHangModel order);

    OrderListController *m_controller;
    ui::PageHeader *m_header = nullptr;
    QToolButton *m_plus = nullptr;
    QWidget *m_queue = nullptr;
    QVBoxLayout *m_queueLines = nullptr;
    QLineEdit *m_search = nullptr;
    QPushButton *m_dateButton = nullptr;
    QPushButton *m_statusButton = nullptr;
    QPushButton *m_excel = nullptr;
    QScrollArea *m_chipArea = nullptr;
    QHBoxLayout *m_chips = nullptr;
    QLabel *m_userLabel = nullptr;
    QPushButton *m_viewToggle = nullptr;
    QLabel *m_count = nullptr;
    QStackedWidget *m_content = nullptr;
    QWidget *m_loadingPage = nullptr;
    QWidget *m_errorPage = nullptr;
    QLabel *m_errorText = nullptr;
    QWidget *m_emptyPage = nullptr;
    OrderGroupedView *m_grouped = nullptr;
    OrderTableView *m_table = nullptr;
    quint64 m_drawnGeneration = 0;
    int m_drawnColumns = 0;
    bool m_drawnTable = false;
    QPointer<OrderDetailSheet> m_detailSheet;
    QSet<QString> m_heldOrders;
    void repaintHolds();
    friend class OrderHold;
    QPointer<OrderFilterPanel> m_filterPanel;
    bool m_drawnAny = false;
    int m_pull = 0;
};

} // namespace vx::hotel

// "Đơn hàng của tôi": the user's orders (every order for the approvers).
class HSDonHangScreen final : public vx::hotel::OrderListView {
    Q_OBJECT
public:
    explicit HSDonHangScreen(QWidget *parent = nullptr);
};

// "Tổng hợp Đơn hàng theo ngày", for the acting user (lower-cased; the
// session's user when empty).
class HSDonHangDailyScreen final : public vx::hotel::OrderListView {
    Q_OBJECT
public:
    explicit HSDonHangDailyScreen(const QString &username, QWidget *parent = nullptr);
    QString username() const { return m_username; }

private:
    QString m_username;
};

// "Tổng hợp Đơn hàng XNK theo ngày", for the acting user as the daily summary
// takes it.
class HSDonHangXNKDailyScreen final : public vx::hotel::OrderListView {
    Q_OBJECT
public:
    explicit HSDonHangXNKDailyScreen(const QString &username, QWidget *parent = nullptr);
    QString username() const { return m_username; }

private:
    QString m_username;
};
