#pragma once

// The warehouse receipt and issue screen of the hotel-supply area: the orders
// waiting for the warehouse, the receipt and issue history tabs, the
// warehouse permission table that decides who may receive and issue where,
// and the order-level actions (details, delivery note, QR label, scan).

#include <QAbstractListModel>
#include <QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>
#include <optional>

#include "data/models/hotel_orders_models.h"
#include "data/models/warehouse_models.h"

class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QTabBar;

namespace vx::ui {
class BusyOverlay;
class SearchableDropdown;
} // namespace vx::ui

namespace vx::warehouse {

// ---------------------------------------------------------------- orders

// The status text of an order (exact comparison; any other text as it is).
QString orderStatusText(const std::optional<QString> &trangThai);
// "0", "Cần xuất" or "Xuất Nội bộ xong", exactly.
bool isPendingStatus(const std::optional<QString> &trangThai);
// The value of the branch drop-down that stands for every branch.
inline constexpr auto AllBranches = "ALL";
// The drop-down's entries in order; "Tất cả" stands for AllBranches.
QStringList branchChoices();

// A pending order with its lower-cased search fields, made once per load so
// that a filter pass does no case folding.
struct PendingOrder {
    data::DonHangModel order;
    QString soPhieu, tenKhachHang, tenKhachHang2, nguoiTao; // lower-cased, empty when missing
    bool hasSoPhieu = false, hasKhachHang = false, hasKhachHang2 = false, hasNguoiTao = false;

    static PendingOrder from(data::DonHangModel order);
};

// The pending orders among all orders, in table order.
QList<PendingOrder> pendingOrders(QList<data::DonHangModel> all);
// The positions of the orders of the branch (exactly; AllBranches: every
// one) whose number, customer, second customer name or creator holds
// `search` (already lower-cased; empty: every one), in order.
QList<qsizetype> filterOrders(const QList<PendingOrder> &orders, const QString &branch, const QString &search);

// ---------------------------------------------------------------- permissions

// One staff entry of the warehouse permission table.
struct StaffEntry {
    std::optional<QString> name;
    std::optional<QString> position;
    std::optional<bool> canImport;
    std::optional<bool> canExport;
    bool operator==(const StaffEntry &) const = default;
};

enum class StockRight { Import, Export };

// The warehouse permission table: warehouse code -> staff entries in the
// order listed, plus the list under "default". Read from the setting
// `warehousePermissions`.
class PermissionTable {
public:
    static constexpr auto SettingKey = "warehousePermissions";
    static constexpr auto DefaultKey = "default";

    PermissionTable() = default;
    static PermissionTable fromJson(const QJsonValue &value);
    static PermissionTable fromSettings();

    bool hasList(const QString &code) const { return m_lists.contains(code); }
    // The list under exactly this code, else the "default" list.
    QList<StaffEntry> forWarehouse(const QString &code) const;
    // No code: the "default" list.
    QList<StaffEntry> forWarehouse(const std::optional<QString> &code) const;
    // Whether `user` (exactly) holds the right in that list.
    bool allows(const QString &code, const QString &user, StockRight right) const;

private:
    QHash<QString, QList<StaffEntry>> m_lists;
};

// The warehouses with an id in which `user` holds the right, in table order.
QList<data::KhoModel> permittedWarehouses(const PermissionTable &table, const QList<data::KhoModel> &all,
    const QString &user, StockRight right);

// ---------------------------------------------------------------- hooks

class HSKhoScreen;

enum class HistoryKind { Receipt, Issue };

// A history tab of the screen. The screen asks it to load the first time it
// is shown while it holds nothing, and again after a completed receipt
// (issue) while it is showing.
class HistoryTab : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual bool isEmpty() const = 0;
    virtual void reload() = 0;
};

// What the receipt and issue dialogs are opened with: the acting user, the
// warehouses the user may act in (table order), for an issue the one order,
// the first permitted warehouse, and the callback after each saved receipt
// or issue.
struct StockDialogArgs {
    QString user;
    QList<data::KhoModel> warehouses;
    QList<data::DonHangModel> orders;
    QString initialKho;
    std::function<void()> onDone;
};

using HistoryTabFactory = std::function<HistoryTab *(HSKhoScreen *screen, HistoryKind kind, QWidget *parent)>;
// Opens the dialog over `screen`; returns it (not yet closed) or nullptr.
using StockDialogOpener = std::function<QWidget *(HSKhoScreen *screen, StockDialogArgs args)>;

// The history tabs and the issue dialog live in modules of their own, which
// register them here; until then the screen shows titled placeholders.
void setHistoryTabFactory(HistoryTabFactory factory);
void setOutputDialogOpener(StockDialogOpener opener);

// ---------------------------------------------------------------- list

enum class CardAction { Open, Strike, Pxk, Qr, Export };

// The filtered pending orders as cards, one row each.
class PendingOrderModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { OrderRole = Qt::UserRole + 1, StruckRole };
    using QAbstractListModel::QAbstractListModel;

    // The rows are positions in `all`, which outlives the model's use of it.
    void setOrders(const QList<PendingOrder> *all, QList<qsizetype> rows);
    void setStruck(const QSet<QString> *struck) { m_struck = struck; }
    void refreshStruck();
    const data::DonHangModel &orderAt(int row) const { return (*m_all)[m_rows[row]].order; }
    bool isStruck(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    const QList<PendingOrder> *m_all = nullptr;
    QList<qsizetype> m_rows;
    const QSet<QString> *m_struck = nullptr;
};

// Paints an order card and reports taps on it and its buttons.
class OrderCardDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int CardHeight = 156;
    static constexpr int Spacing = 8;
    using QStyledItemDelegate::QStyledItemDelegate;

    // Where an action sits within a card's rectangle (Open: the whole card).
    static QRect actionRect(const QRect &card, CardAction action);
    // The action under a point of the card.
    static CardAction actionAt(const QRect &card, const QPoint &point);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;

Q_SIGNALS:
    void activated(int row, vx::warehouse::CardAction action);
};

// ---------------------------------------------------------------- screen

class HSKhoScreen final : public QWidget {
    Q_OBJECT
public:
    static constexpr auto StruckKey = "striked_through_orders";

    explicit HSKhoScreen(const QString &username, QWidget *parent = nullptr);
    ~HSKhoScreen() override;

    QString username() const { return m_username; }
    // The screen's user, else the stored `username`, else empty.
    QString actingUser() const;

    // ---- state
    const QList<PendingOrder> &pendingOrders() const { return m_pending; }
    QList<data::DonHangModel> filteredOrders() const;
    QString selectedBranch() const { return m_branch; }
    QString searchText() const { return m_search; }
    QStringList struckThrough() const { return m_struckOrder; }
    bool isOrderStrikedThrough(const std::optional<QString> &soPhieu) const;
    bool isBusy() const { return m_busy; }
    int currentTab() const;
    QListView *orderList() const { return m_list; }
    PendingOrderModel *orderModel() const { return m_model; }
    HistoryTab *historyTab(HistoryKind kind) const;

    // ---- operations
    QCoro::Task<> fetchPendingOrders();
    void searchOrders(const QString &text);
    // A drop-down value: a branch code or AllBranches; empty gives "HN".
    void chooseBranch(const QString &value);
    void setCurrentTab(int index);
    QCoro::Task<> toggleOrderStrikethrough(data::DonHangModel order);
    QCoro::Task<> loadStrikedThroughOrders();
    QCoro::Task<> saveStrikedThroughOrders();
    QCoro::Task<> showWarehouseInputDialog();
    QCoro::Task<> directOrderExport(data::DonHangModel order);
    QCoro::Task<> showWarehouseDetails();
    // The card's actions.
    void activate(int row, CardAction action);

    // Order-level actions.
    QCoro::Task<> showOrderQRCode(data::DonHangModel order);
    QCoro::Task<> printOrderQRCode(data::DonHangModel order);
    QCoro::Task<> generatePXK(data::DonHangModel order);
    QWidget *showScanDialog();
    QCoro::Task<> showOrderDetails(QString soPhieu);

    // One busy flag for every long read of the screen and its tabs.
    void setBusy(bool busy);
    // The screen's red message (3 seconds) and its other notices.
    void showErrorSnackBar(const QString &message);
    void notify(const QString &text, const QColor &colour, int milliseconds);

Q_SIGNALS:
    void stateChanged();
    // After a receipt or an issue was saved (the pending orders reload).
    void stockChanged(vx::warehouse::HistoryKind kind);

private:
    StockDialogArgs dialogArgs(QList<data::KhoModel> warehouses, QList<data::DonHangModel> orders, HistoryKind kind);
    void handleTabChange();
    void applyFilter();
    void refresh();

    QString m_username;
    QList<PendingOrder> m_pending;
    QString m_branch = QStringLiteral("HN");
    QString m_search;
    QSet<QString> m_struck;
    QStringList m_struckOrder; // the set in the order its entries came in
    bool m_busy = false;
    quint64 m_loadGeneration = 0;

    QTabBar *m_tabs = nullptr;
    QWidget *m_filterRow = nullptr;
    QLineEdit *m_searchField = nullptr;
    vx::ui::SearchableDropdown *m_branchBox = nullptr;
    QStackedWidget *m_pages = nullptr;
    QStackedWidget *m_orderArea = nullptr;
    QListView *m_list = nullptr;
    PendingOrderModel *m_model = nullptr;
    OrderCardDelegate *m_delegate = nullptr;
    HistoryTab *m_receiptTab = nullptr;
    HistoryTab *m_issueTab = nullptr;
    vx::ui::BusyOverlay *m_overlay = nullptr;
};

} // namespace vx::warehouse
