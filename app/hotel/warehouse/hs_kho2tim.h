/*
 * Declares a search page built from a screen, a list model and a card delegate. The screen owns
 * the results; the model just points at them, and the delegate reads them through the model and
 * reports a tap by row number. Choices are stored by the setters and used when searchProducts()
 * runs, and stateChanged() announces the steps in between.
 */
#pragma once

// The product search of the warehouse map: the warehouse's batches with their
// product and location, filtered by brand, product, status and free text. A
// result's "Xem vị trí" closes the page with {khuVucKhoID, action "navigate"}.

#include <QAbstractListModel>
#include <QColor>
#include <QCoroTask>
#include <QStyledItemDelegate>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "hotel/warehouse/hs_kho2_layout.h"

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace vx::data {
class DBHelper;
}
namespace vx::ui {
class SearchableDropdown;
}

namespace vx::warehouse {

// Offered in the status box in this order. The texts are UTF-8 literals and need QString::fromUtf8
// before use.
inline constexpr auto StatusChoices = { "Tất cả", "Còn hàng", "Sắp hết", "Hết hàng" };

// What a result's card shows.
struct SearchResultCard {
    QString name, status;
    QColor statusColour;
    QString brand, batch, quantity, received, location;
};
SearchResultCard searchResultCard(const vx::data::BatchInfo &result);

// The results of the last search, one card each.
class SearchResultModel final : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    // The list outlives the model's use of it.
    void setResults(const QList<vx::data::BatchInfo> *results);
    // Checks neither the list nor the row, so callers must first make sure that row is below
    // rowCount().
    const vx::data::BatchInfo &resultAt(int row) const { return m_results->at(row); }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    const QList<vx::data::BatchInfo> *m_results = nullptr;
};

// Paints a result's card; a tap on it opens the details.
class SearchResultDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Padding, title, two text lines, gap, location strip and padding: 132 in total, matching the
    // steps of paint().
    static constexpr int CardHeight = 12 + 26 + 2 * 22 + 4 + 34 + 12;
    static constexpr int Spacing = 8;
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;

Q_SIGNALS:
    void tapped(int row);
};

// Its coroutines may outlast it, so they check a guarded pointer after waiting before they touch a
// member.
class ProductSearchScreen final : public QWidget {
    Q_OBJECT
public:
    // The database helper is kept by reference and must outlive the screen. Without a warehouse
    // id, the search passes an empty one to the query.
    ProductSearchScreen(vx::data::DBHelper &db, std::optional<QString> khoHangID, QWidget *parent = nullptr);

    bool isBusy() const { return m_busy; }
    QString errorText() const { return m_error; }
    const QStringList &brands() const { return m_brands; }
    const QStringList &products() const { return m_products; }
    std::optional<QString> chosenBrand() const { return m_brand; }
    std::optional<QString> chosenProduct() const { return m_product; }
    const QList<vx::data::BatchInfo> &results() const { return m_results; }
    QListView *resultView() const { return m_resultView; }

    void chooseBrand(const QString &brand);
    void chooseProduct(const QString &product);
    void chooseStatus(const QString &status);
    void setFreeText(const QString &text);
    QCoro::Task<> loadBrands();
    QCoro::Task<> loadProducts(QString brand);
    QCoro::Task<> searchProducts();
    QWidget *showProductDetailsDialog(const vx::data::BatchInfo &record);
    void navigateToLocation(const vx::data::LoHangModel &batch);

Q_SIGNALS:
    void stateChanged();

private:
    void refresh();
    void rebuildResults();

    vx::data::DBHelper &m_db;
    std::optional<QString> m_kho;
    // Starts true so that the busy ring is the first page shown, before the brands are requested.
    bool m_busy = true;
    QString m_error;
    // Once loaded, this list and m_products start with their "all" entry, so neither is empty even
    // after a failed read.
    QStringList m_brands;
    std::optional<QString> m_brand;
    QStringList m_products;
    std::optional<QString> m_product;
    // Unset until the user picks one; shown and searched as "all statuses".
    std::optional<QString> m_status;
    QString m_text;
    // The model holds a pointer to this list. After changing it, reset the model with setResults()
    // before the event loop runs again.
    QList<vx::data::BatchInfo> m_results;

    QStackedWidget *m_body;
    QLabel *m_errorLabel;
    QLineEdit *m_search;
    vx::ui::SearchableDropdown *m_brandBox;
    vx::ui::SearchableDropdown *m_productBox;
    vx::ui::SearchableDropdown *m_statusBox;
    QStackedWidget *m_resultArea;
    QListView *m_resultView;
    SearchResultModel *m_resultModel;
};

} // namespace vx::warehouse
