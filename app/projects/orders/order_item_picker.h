#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <vector>

#include "projects/orders/order_picker_model.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTableView;
class QVBoxLayout;

namespace vx::orders {

// "Thêm vật tư": the catalogue as a table (ordering side) or as cards
// (approving side) over one set of working entries.
class OrderItemPicker final : public QDialog {
    Q_OBJECT
public:
    OrderItemPicker(OrderPickerModel::Mode mode, QList<OrderMatHangModel> catalogue,
                    const QList<OrderChiTietModel> &lines, QWidget *parent = nullptr);

    OrderPickerModel *model() const { return m_model; }
    QLineEdit *searchField() const { return m_search; }
    QPushButton *saveButton() const { return m_save; }
    QTableView *table() const { return m_table; }
    QLabel *countLabel() const { return m_count; }
    QLabel *emptyLabel() const { return m_emptyText; }
    QPushButton *reloadButton() const { return m_reload; }
    int builtCards() const { return int(m_cards.size()); }

Q_SIGNALS:
    void saveRequested();

private:
    void refreshCards();
    void buildMoreCards();
    QWidget *makeCard(int catalogueIndex);
    void updateCard(int catalogueIndex);

    OrderPickerModel *m_model;
    QLineEdit *m_search;
    QPushButton *m_save;
    QTableView *m_table = nullptr;
    QScrollArea *m_cardArea = nullptr;
    QWidget *m_cardContent = nullptr;
    QVBoxLayout *m_cardColumn = nullptr;
    QLabel *m_count = nullptr;
    QPushButton *m_reload = nullptr;
    QWidget *m_emptyBox = nullptr;
    QLabel *m_emptyText = nullptr;
    std::vector<QPointer<QWidget>> m_cards; // by shown row, built as they come into view
};

} // namespace vx::orders
