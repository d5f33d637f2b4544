#pragma once

// The state, visibility, filters, list order and order actions shared by the
// three order lists (the user's orders, the daily warehouse summary and the
// import/export summary). No widgets: the screens draw what it holds and show
// the dialogs its actions describe.

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRgb>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

#include "data/models/hotel_orders_models.h"

namespace vx::hotel {

enum class OrderListKind { Mine, Daily, Xnk };

namespace order_setting {
inline constexpr auto ListApprovers = "orderListApprovers";
inline constexpr auto DailySummaryUsers = "dailySummaryUsers";
inline constexpr auto DailyBranchUsers = "dailyBranchUsers";
inline constexpr auto DailyStatusMovers = "dailyStatusMovers";
inline constexpr auto DailyProcessingFirstUsers = "dailyProcessingFirstUsers";
inline constexpr auto XnkSummaryUsers = "xnkSummaryUsers";
inline constexpr auto XnkBranchUsers = "xnkBranchUsers";
inline constexpr auto XnkStatusMovers = "xnkStatusMovers";
inline constexpr auto XnkForecastFirstUsers = "xnkForecastFirstUsers";
inline constexpr auto AppBuilderUrl = "appBuilderUrl";
inline constexpr auto AppBuilderApplicationId = "appBuilderApplicationId";
inline constexpr auto AppBuilderAccessKey = "appBuilderAccessKey";
inline constexpr auto AppBuilderUserName = "appBuilderUserName";
inline constexpr auto AppBuilderPassword = "appBuilderPassword";
} // namespace order_setting

// Action texts of the next-status rule.
inline constexpr auto ActionSend = "Gửi";
inline constexpr auto ActionApprove = "Duyệt đơn";
inline constexpr auto ActionQuickApprove = "Duyệt nhanh";

// Silence allowed on an action request before it counts as failed.
inline constexpr std::chrono::milliseconds ActionTimeout{60000};
inline constexpr std::chrono::milliseconds StatusRefreshInterval{10000};

// What an action ended with, for the screen's result dialog.
struct OrderActionOutcome {
    bool ran = false; // false: nothing was sent (order not found)
    bool ok = false;
    QString title;           // "Thành công" or "Lỗi"
    QString message;         // the dialog's main text
    QStringList details;     // the small lines under it
    QString nextStatus;      // the status shown after a successful move
};

class OrderListController final : public QObject {
    Q_OBJECT
public:
    // `givenUser` is the user the hub hands the summaries; ignored for Mine.
    explicit OrderListController(OrderListKind kind, QString givenUser = {}, QObject *parent = nullptr);
    ~OrderListController() override;

    OrderListKind kind() const { return m_kind; }

    // Where the orders come from; the local table by default.
    using OrderSource = std::function<QCoro::Task<QList<data::DonHangModel>>()>;
    void setOrderSource(OrderSource source) { m_source = std::move(source); }

    // Sets the 30-day range and starts the first load without waiting.
    void start();
    QCoro::Task<> loadUserAndOrders();
    QCoro::Task<> loadOrders();

    // Filters.
    void applyFilters();
    void setSearchText(const QString &text);
    QString searchText() const { return m_search; }
    void setDateRange(std::optional<QDateTime> start, std::optional<QDateTime> end);
    void setSelectedAgent(std::optional<QString> agent);
    void setSelectedStatus(std::optional<QString> status);
    void setShowPendingOnly(bool on);
    void togglePendingFilter();
    void clearFilters();
    void toggleViewMode();
    void setSectionCollapsed(const QString &statusKey, bool collapsed);

    // State.
    QString username() const { return m_username; }
    const QList<data::DonHangModel> &allOrders() const { return m_allOrders; }
    const QList<data::DonHangModel> &filteredOrders() const { return m_filteredOrders; }
    bool isLoading() const { return m_isLoading; }
    // The export keeps the list busy from its start to its end.
    void setLoading(bool on);
    QString errorMessage() const { return m_errorMessage; }
    bool showPendingOnly() const { return m_showPendingOnly; }
    std::optional<QDateTime> startDate() const { return m_startDate; }
    std::optional<QDateTime> endDate() const { return m_endDate; }
    std::optional<QString> selectedAgent() const { return m_selectedAgent; }
    std::optional<QString> selectedStatus() const { return m_selectedStatus; }
    bool isTableView() const { return m_isTableView; }
    // Counts the recomputations of the filtered orders, so a view can tell a
    // new list from a change of the in-flight state.
    quint64 generation() const { return m_generation; }
    bool isOwnOrder(const data::DonHangModel &order) const;
    const QHash<QString, bool> &collapsedSections() const { return m_collapsedSections; }
    // Order number → "processing", "success" or "error", in insertion order.
    const QList<QPair<QString, QString>> &orderStatusMap() const { return m_statusMap; }
    QString orderStatus(const QString &number) const;
    void removeOrderStatus(const QString &number);
    const QSet<QString> &processingOrders() const { return m_processing; }
    bool isStatusTimerRunning() const { return m_statusTimer != nullptr; }

    // Status rules.
    static QString statusKey(const data::DonHangModel &order);
    static bool isGroupOrder(const data::DonHangModel &order);
    static QString nextStatus(const QString &current, const QString &action);
    QString statusDisplayName(const std::optional<QString> &status) const;
    QRgb statusColor(const std::optional<QString> &status) const;
    QStringList pendingStatuses() const;
    QStringList visibleStatuses() const;
    int rankOf(const QString &statusKey) const;
    // What the filter dialogs offer, built from the orders the user may see:
    // the distinct non-empty status keys by rank (ties in order of first
    // occurrence; on the import/export list only its own statuses), and the
    // distinct creators lower-cased in character-code order.
    QStringList statusFilterOptions() const;
    QStringList agentFilterOptions() const;

    // Permissions.
    bool canDeleteOrder(const data::DonHangModel &order) const;
    bool canUserApproveOrderLocation(const data::DonHangModel &order) const;
    bool isUserAllowedToApproveOrder(const data::DonHangModel &order) const;
    bool isListApprover() const;
    bool isStatusMover() const;
    // The statuses the summaries' status move takes an order from.
    QStringList movableStatuses() const;
    // The detail sheet's buttons: the approval (the user's list) and the
    // status move (the summaries).
    bool sheetOffersApproval(const data::DonHangModel &order) const;
    bool sheetOffersStatusMove(const data::DonHangModel &order) const;
    // Held by the summary's access setting (the XNK plus button asks it).
    bool isSummaryUser() const { return holds(m_summaryUsers); }

    bool isOrderBeingProcessed(const QString &number) const;
    QString approvalButtonText(const QString &number, bool group) const;

    // Actions. `statusKey` is the order's status key on the summaries.
    QCoro::Task<bool> approveOrder(QString number, QString statusKey = {});
    QCoro::Task<OrderActionOutcome> quickApproveGroupOrder(QString number); // Mine
    QCoro::Task<OrderActionOutcome> sendGroupOrder(QString number);         // Mine
    QCoro::Task<OrderActionOutcome> deleteOrder(QString number);            // Mine
    QCoro::Task<OrderActionOutcome> quickApproveOrder(QString number);      // summaries
    QCoro::Task<> updateOrderStatusLocally(QString number, QString status);

    // One tick of the clean-up timer (public for the timer's own tests).
    void tickStatusTimer();

Q_SIGNALS:
    void changed();

private:
    enum class GetAction { QuickApprove, Send, Delete, Move };
    QCoro::Task<OrderActionOutcome> runGetAction(GetAction action, QString number);
    bool holds(const QStringList &list) const { return list.contains(m_username); }
    bool accessAllowed() const;
    void refuse();
    void sortOrders();
    void setStatus(const QString &number, const QString &value);
    void markProcessing(const QString &number, bool inSet);
    void markFailed(const QString &number, bool inSet);
    void startStatusTimer();

    OrderListKind m_kind;
    OrderSource m_source;
    QString m_givenUser;
    QString m_username;
    bool m_userTaken = false;
    QList<data::DonHangModel> m_allOrders;
    QList<data::DonHangModel> m_filteredOrders;
    bool m_isLoading = true;
    QString m_errorMessage;
    bool m_showPendingOnly = false;
    QString m_search;
    std::optional<QDateTime> m_startDate;
    std::optional<QDateTime> m_endDate;
    std::optional<QString> m_selectedAgent;
    std::optional<QString> m_selectedStatus;
    QHash<QString, bool> m_collapsedSections;
    QList<QPair<QString, QString>> m_statusMap;
    QTimer *m_statusTimer = nullptr;
    QSet<QString> m_processing;
    bool m_isTableView = false;
    quint64 m_generation = 0;

    // Settings, read once per screen.
    QStringList m_listApprovers, m_summaryUsers, m_statusMovers, m_firstUsers;
    QHash<QString, QStringList> m_branchUsers;
};

} // namespace vx::hotel
