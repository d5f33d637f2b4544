#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "core/navigator.h"
#include "hotel/hub/hs_goods.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace vx::ui {
class BottomSheet;
}

namespace vx::hotel {
class GoodsListModel;
class StockListModel;
class GoodsEditorDialog;
} // namespace vx::hotel

// Goods and stock levels of the hotel-supply hub: the goods catalogue with
// its editor (tab 0) and the stock of each product in each warehouse with its
// batches and transactions (tab 1). Everything comes from the local tables;
// a goods save goes to the backend first.
class HSDSHangScreen final : public QWidget {
    Q_OBJECT
public:
    explicit HSDSHangScreen(QWidget *parent = nullptr);
    ~HSDSHangScreen() override;

    QString currentUser() const { return m_user; }
    bool canEditItems() const { return m_canEdit; }
    int currentTab() const;
    void selectTab(int index);

    const QList<vx::data::DSHangModel> &goods() const { return m_goods; }
    QList<int> shownGoods() const { return m_shownGoods; }
    bool goodsLoading() const { return m_goodsLoading; }
    vx::hotel::GoodsOptions goodsOptions() const { return m_options; }
    const vx::hotel::StockList &stock() const { return m_stock; }
    QList<int> shownStock() const { return m_shownStock; }
    bool stockLoading() const { return m_stockLoading; }
    QList<vx::data::GiaoDichKhoModel> lastTransactions() const { return m_transactions; }

    // The goods and stock reads (refresh of each tab).
    QCoro::Task<> loadGoods();
    QCoro::Task<> loadStock();
    // The detail sheet of a shown goods record, the editor (a shown record, or
    // none to add one), the details of a shown stock row.
    vx::ui::BottomSheet *showGoodsDetails(int shownRow);
    vx::hotel::GoodsEditorDialog *showEditor(std::optional<int> shownRow);
    QCoro::Task<> showStockDetails(int shownRow);
    // The sheet the last stock details opened.
    vx::ui::BottomSheet *stockSheet() const;

private:
    using Self = QPointer<HSDSHangScreen>;
    static QCoro::Task<> readGoods(Self self);
    static QCoro::Task<> readStock(Self self);
    static QCoro::Task<> saveItem(Self self, vx::data::DSHangModel item, bool adding,
        std::optional<QString> previousUid);
    static QCoro::Task<> readStockDetails(Self self, vx::data::TonKhoModel row);

    void loadCurrentUser();
    QWidget *buildGoodsTab();
    QWidget *buildStockTab();
    void handleTabChange(int index);
    void updateActions();
    void refresh();

    void applyGoodsFilters();
    void resetGoodsFilters();
    void showGoods();
    void applyStockFilters();
    void resetStockFilters();
    void showStock();
    void rebuildStockProducts();
    void notify(const QString &text, bool error);

    QString m_user;
    bool m_canEdit = false;

    QList<vx::data::DSHangModel> m_goods;
    vx::hotel::ProductIndex m_productIndex;
    QList<int> m_shownGoods;
    bool m_goodsLoading = true;
    vx::hotel::GoodsFilter m_goodsFilter;
    vx::hotel::GoodsOptions m_options;

    vx::hotel::StockList m_stock;
    QList<vx::data::TonKhoModel> m_stockRows;
    QList<int> m_shownStock;
    bool m_stockLoading = true;
    vx::hotel::StockFilter m_stockFilter;
    QStringList m_warehouses;
    QList<vx::data::GiaoDichKhoModel> m_transactions;

    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_pages = nullptr;
    QPushButton *m_addButton = nullptr;
    QToolButton *m_refreshButton = nullptr;

    QLineEdit *m_goodsSearch = nullptr;
    QComboBox *m_brandBox = nullptr;
    QComboBox *m_supplierBox = nullptr;
    QComboBox *m_statusBox = nullptr;
    QComboBox *m_termBox = nullptr;
    QPushButton *m_goodsReset = nullptr;
    QLabel *m_goodsCount = nullptr;
    QLabel *m_goodsStamp = nullptr;
    QStackedWidget *m_goodsArea = nullptr;
    QListView *m_goodsView = nullptr;
    vx::hotel::GoodsListModel *m_goodsModel = nullptr;

    QStackedWidget *m_stockPage = nullptr;
    QLineEdit *m_stockSearch = nullptr;
    QComboBox *m_warehouseBox = nullptr;
    QPushButton *m_stockReset = nullptr;
    QLabel *m_stockCount = nullptr;
    QLabel *m_stockStamp = nullptr;
    QStackedWidget *m_stockArea = nullptr;
    QListView *m_stockView = nullptr;
    vx::hotel::StockListModel *m_stockModel = nullptr;
    QPointer<vx::ui::BottomSheet> m_stockSheet;
    bool m_fillingBoxes = false;
};
