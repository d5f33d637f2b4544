#pragma once

// The purchase-order (XNK) wizard: choose approved forecast orders, let the
// wizard copy their lines into one new purchase order, edit the goods, then
// review, finalize and send it. Nothing is stored locally; the order comes
// back with the hub's next download.
//
//   auto *wizard = new HSDonHangXNKScreen;
//   navigator->push(wizard);   // closes with {status: "success", soPhieu}

#include <QCoroTask>
#include <QDateTime>
#include <QWidget>

#include "hotel/entry/order_completion.h"
#include "hotel/entry/order_goods.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace vx::ui {
class PageHeader;
}
namespace vx::hotel::entry {
class GoodsStepView;
class CardList;
struct CardRow;
} // namespace vx::hotel::entry

// The local approved forecast orders, newest first.
struct XNKDonHangQueries {
    static inline const QString ApprovedForecastStatus = QStringLiteral("Dự trù đã duyệt");
    static QCoro::Task<QList<vx::data::DonHangModel>> getApprovedDutruOrders();
};

namespace vx::hotel::entry {

inline const QString PurchaseOrderStatus = QStringLiteral("XNK Đặt hàng");

// The orders whose number, customer name or creator contains the
// lower-cased query (not trimmed, accents kept); all for an empty query.
QList<data::DonHangModel> searchForecastOrders(
    const QList<data::DonHangModel> &orders, const QString &query);

// The new purchase order's header, made at `now` from the chosen orders.
data::DonHangModel purchaseOrderHeader(const QString &soPhieu, const QString &user,
    const QString &branch, const QDateTime &now, const QDateTime &requestedDelivery,
    const QList<data::DonHangModel> &chosen);
// A copy of a forecast line for the purchase order `header`; `creator` is
// the forecast order's, `stamp` the creation time.
data::ChiTietDonModel purchaseOrderLine(const data::ChiTietDonModel &source,
    const data::DonHangModel &header, const QString &creator, const QString &uid,
    const QDateTime &stamp);

} // namespace vx::hotel::entry

class _HSDonHangXNKScreenState final : public vx::hotel::entry::OrderGoodsState,
                                       public vx::hotel::entry::OrderCompletion {
    Q_OBJECT
public:
    explicit _HSDonHangXNKScreenState(QWidget *screen);

    enum Step { SelectionStep = 0, GoodsStep = 1 };
    int _currentStep = SelectionStep;
    QList<vx::data::DonHangModel> _dutruOrders; // shown
    QList<vx::data::DonHangModel> _selectedDutruOrders; // in choosing order
    QString _searchQuery;
    QString _searchController;
    QDateTime _ngayYeuCauGiao;

    QCoro::Task<> _loadApprovedDutruOrders();
    void _applySearch();
    void _updateSearchQuery(const QString &text);
    void _toggleSelectOrder(const vx::data::DonHangModel &order);
    bool isChosen(const vx::data::DonHangModel &order) const;
    QCoro::Task<> _createXNKOrder();
    QString _generateSoPhieu() const;
    // The signed-in user's row of the staff codes.
    vx::hotel::entry::StaffCode staffCode() const;

    vx::hotel::entry::OrderGoodsState &completionState() override { return *this; }
    vx::hotel::entry::SubmissionKind submissionKind() const override
    {
        return vx::hotel::entry::SubmissionKind::PurchaseOrder;
    }

private:
    int m_loadGeneration = 0;
};

class HSDonHangXNKScreen final : public QWidget {
    Q_OBJECT
public:
    explicit HSDonHangXNKScreen(QWidget *parent = nullptr);
    ~HSDonHangXNKScreen() override;

    _HSDonHangXNKScreenState &state() const { return *m_state; }
    vx::ui::PageHeader *header() const { return m_header; }
    QToolButton *reviewAction() const { return m_review; }
    QToolButton *finalizeAction() const { return m_finalize; }
    QToolButton *manageButton() const { return m_manage; }
    QToolButton *addButton() const { return m_add; }
    QLineEdit *searchField() const { return m_search; }
    bool searchClearShown() const;
    vx::hotel::entry::CardList *orderCards() const { return m_cards; }
    QWidget *selectionEmpty() const { return m_empty; }
    QPushButton *clearFilterButton() const { return m_clearFilter; }
    QPushButton *createButton() const { return m_create; }
    vx::hotel::entry::GoodsStepView *goodsStep() const { return m_goods; }

    void redraw();
    void _showFinalProductReviewDialog();
    void _showFinalizeOrderDialog();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *_buildDutruSelectionStep();
    vx::hotel::entry::CardRow orderCard(int position) const;
    void redrawSelection();

    _HSDonHangXNKScreenState *m_state;
    vx::ui::PageHeader *m_header;
    QToolButton *m_review;
    QToolButton *m_finalize;
    QToolButton *m_manage;
    QToolButton *m_add;
    QStackedWidget *m_body;
    QLineEdit *m_search = nullptr;
    class QAction *m_searchClear = nullptr;
    vx::hotel::entry::CardList *m_cards = nullptr;
    QWidget *m_empty = nullptr;
    QPushButton *m_clearFilter = nullptr;
    QPushButton *m_create = nullptr;
    vx::hotel::entry::GoodsStepView *m_goods = nullptr;
    QList<vx::data::DonHangModel> m_drawnOrders;
    // Typing reloads the list behind the progress ring; the field gets the
    // keyboard back when the list returns.
    bool m_refocusSearch = false;
    bool m_started = false;
};
