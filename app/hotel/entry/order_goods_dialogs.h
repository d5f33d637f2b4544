#pragma once

// The dialogs of the goods step: the line form (one form for adding and
// editing, for the order wizard and the import/export wizard), the
// catalogue picker and the batch removal.

#include <QSet>
#include <optional>

#include "hotel/entry/order_entry_rules.h"
#include "ui/barrier_dialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace vx::hotel::entry {

class CardList;
struct CardRow;
class OrderGoodsState;

class OrderLineEditor final : public ui::BarrierDialog {
    Q_OBJECT
public:
    // Adding a line for `product` (the free-text record for goods outside
    // the catalogue).
    OrderLineEditor(LineFormMode mode, const data::DSHangModel &product,
        const QStringList &quoteUsers, QWidget *parent = nullptr);
    // Editing `line`.
    OrderLineEditor(
        LineFormMode mode, const data::ChiTietDonModel &line, QWidget *parent = nullptr);

    bool isAdding() const { return m_adding; }
    bool isFreeText() const { return m_freeText; }
    LineFormInput input() const;
    LineFigures figures() const;

    QLineEdit *nameField() const { return m_name; }
    QLineEdit *codeField() const { return m_code; }
    QLineEdit *unitField() const { return m_unit; }
    QLineEdit *originField() const { return m_origin; }
    QLineEdit *quantityField() const { return m_quantity; }
    QLineEdit *priceField() const { return m_price; }
    QComboBox *vatBox() const { return m_vat; }
    QPlainTextEdit *noteField() const { return m_note; }
    QComboBox *quoteBox() const { return m_quote; }
    QLineEdit *customQuoteField() const { return m_customQuote; }
    QLabel *amountLabel() const { return m_amount; }
    QLabel *vatLabel() const { return m_vatAmount; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *removeButton() const { return m_remove; }

    // "Xác nhận" / "Lưu": the checks, then `confirmed` and the form closes;
    // false with the message shown when a check fails.
    bool confirm();
    QString checkMessage() const;

Q_SIGNALS:
    void confirmed(const vx::hotel::entry::LineFormInput &input);
    void removeRequested();

private:
    void build(const QString &picture, const data::DSHangModel *product,
        const data::ChiTietDonModel *line, const QStringList &quoteUsers);
    void refreshFigures();
    void quoteChosen(int index);
    // The field takes what `rule` holds; a refused keystroke or paste says why.
    void guardFigure(QLineEdit *field, const numentry::Rule &rule);

    LineFormMode m_mode;
    bool m_adding;
    bool m_freeText;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_code = nullptr;
    QLineEdit *m_unit = nullptr;
    QLineEdit *m_origin = nullptr;
    QLineEdit *m_quantity = nullptr;
    QLineEdit *m_price = nullptr;
    QComboBox *m_vat = nullptr;
    QPlainTextEdit *m_note = nullptr;
    QComboBox *m_quote = nullptr;
    QLabel *m_customQuoteLabel = nullptr;
    QLineEdit *m_customQuote = nullptr;
    QLabel *m_amount = nullptr;
    QLabel *m_vatAmount = nullptr;
    QPushButton *m_confirm = nullptr;
    QPushButton *m_remove = nullptr;
};

// "Chọn sản phẩm": the catalogue with the wizard's own search state.
class ProductPickerDialog final : public ui::BarrierDialog {
    Q_OBJECT
public:
    ProductPickerDialog(OrderGoodsState &state, QWidget *parent = nullptr);

    QLineEdit *searchField() const { return m_search; }
    QPushButton *specialButton() const { return m_special; }
    CardList *entries() const { return m_entries; }
    QLabel *emptyLabel() const { return m_empty; }
    bool clearShown() const;
    void clearSearch();
    // A tap on the entry at this position of the filtered list.
    void pick(int position);

Q_SIGNALS:
    void picked(const vx::data::DSHangModel &product);
    void specialRequested();

private:
    void redraw();
    CardRow entryRow(int position) const;

    OrderGoodsState &m_state;
    QLineEdit *m_search;
    class QAction *m_clear;
    QPushButton *m_special;
    CardList *m_entries;
    QLabel *m_empty;
};

// "Quản lý sản phẩm": ticks over the lines and "Xóa đã chọn".
class BatchRemovalDialog final : public ui::BarrierDialog {
    Q_OBJECT
public:
    BatchRemovalDialog(
        const QList<data::ChiTietDonModel> &lines, LineFormMode mode, QWidget *parent = nullptr);

    QListWidget *rows() const { return m_rows; }
    QPushButton *removeButton() const { return m_remove; }
    QSet<int> selection() const { return m_selected; }
    void setTicked(int position, bool ticked);

Q_SIGNALS:
    void removeRequested(const QList<int> &positions);

private:
    QListWidget *m_rows;
    QPushButton *m_remove;
    QSet<int> m_selected;
};

// The second line of a line's row: "2.0 Cái x 150.000 VNĐ".
QString lineSummary(const data::ChiTietDonModel &line);
// The same in the review and removal rows; an import/export line begins
// with its staff member: "[nv.sg] 2.0 Cái x 150.000 VNĐ".
QString lineRowSummary(const data::ChiTietDonModel &line, LineFormMode mode);

} // namespace vx::hotel::entry
