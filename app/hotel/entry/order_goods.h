#pragma once

// The goods of an order being entered, shared by the order wizard and the
// import/export wizard: the catalogue and its picker search, the lines and
// their totals, and the dialogs of the goods step (catalogue picker, line
// form, batch removal). The lines live here only until the order is sent.

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>

#include "hotel/entry/order_entry_rules.h"

class QWidget;

namespace vx::hotel::entry {

class OrderLineEditor;

class OrderGoodsState : public QObject {
    Q_OBJECT
public:
    explicit OrderGoodsState(LineFormMode mode, QObject *parent = nullptr);

    LineFormMode goodsMode() const { return m_mode; }
    // The widget whose navigator shows the dialogs and snack bars.
    void setDialogContext(QWidget *context) { m_context = context; }
    QWidget *dialogContext() const { return m_context; }

    // While set, the wizard shows a progress ring in place of its step.
    bool _isLoading = true;
    QList<data::DSHangModel> _allProducts;
    QList<data::DSHangModel> _filteredProducts;
    QString _productSearchQuery;
    QString _productSearchController; // the text of the picker's search field
    QList<data::ChiTietDonModel> _orderItems;
    std::optional<data::DonHangModel> _currentOrder;
    qint64 _tongTien = 0;
    qint64 _vat10 = 0;
    qint64 _tongCong = 0;
    // The four deductions the finalize dialog opens with: an edited order's
    // stored ones, then those of the last "Hoàn thành" (a failed sending
    // keeps them for the next try).
    QString _hoaHongController = QStringLiteral("0");
    QString _tienGuiController = QStringLiteral("0");
    QString _thueTNDNController = QStringLiteral("0");
    QString _vanChuyenController = QStringLiteral("0");
    // The text of the sending's progress dialog now (or last).
    QString _submissionProgress;
    // Import/export only: the "Báo giá *" choices (setting hotelQuoteUsers).
    QStringList _quoteUsers;

    static QString _currencyFormat(qint64 amount) { return currencyFormat(amount); }

    void _updateTotals();
    // The catalogue for the picker, read while the goods step shows.
    QCoro::Task<> _loadProductData();
    // The picker's search: every change of its text.
    void _applyProductSearch(const QString &text);
    void _resetProductSearch();

    void _showProductSelectionDialog();
    void _showAddProductDialog(const data::DSHangModel &product);
    void _showAddSpecialProductDialog();
    void _showEditProductDialog(const data::ChiTietDonModel &line, int position);
    void _showBatchOperationsDialog();
    // The long-press sheet of a line: edit or remove (after a question).
    void _showLineActions(int position);

    // Line changes; each recomputes the totals.
    void addLine(const data::ChiTietDonModel &line);
    void replaceLine(int position, const data::ChiTietDonModel &line);
    void removeLineAt(int position);
    void removeLines(const QList<int> &positions);

    // What a new line copies from the header (and the order kind).
    virtual LineContext lineContext() const;
    // The order kind the edit rules read; empty for import/export.
    virtual QString lineOrderType() const { return {}; }

    // The dialog open now, for tests.
    QPointer<QWidget> openDialog;
    // The wizard's controls that start a sending (its finalize and review
    // actions), held from the press until the sending has ended.
    QList<QPointer<QWidget>> sendingControls;

Q_SIGNALS:
    void changed();

private:
    void showOver(QWidget *dialog);

    LineFormMode m_mode;
    QPointer<QWidget> m_context;
};

// The signed-in user's (lower-cased) name; empty before a sign-in.
QString signedInUserName();

// A new order number from `generate`, drawn again while it is already in
// table donhang (the header post also updates by number) or was drawn
// before in this run.
QCoro::Task<QString> drawUnusedOrderNumber(std::function<QString()> generate);

} // namespace vx::hotel::entry
