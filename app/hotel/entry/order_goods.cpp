/*
 * Holds the lines of one order while they are entered and runs the dialogs that change them. A
 * pick in the catalogue opens the line form, whose confirmed input becomes a record passed to
 * addLine() or replaceLine(); removals go through removeLineAt() or removeLines(). These four end
 * in _updateTotals(), which renews the sums and emits changed(). Drawing an order number stands
 * apart from the object and shares one set of numbers across the run.
 */
#include "hotel/entry/order_goods.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "data/db_helper.h"
#include "hotel/entry/entry_widgets.h"
#include "hotel/entry/order_goods_dialogs.h"
#include "ui/bottom_sheet.h"
#include "ui/question_dialog.h"
#include "session/user_credentials.h"

Q_LOGGING_CATEGORY(lcOrderGoods, "vx.hotel.entry.goods")

namespace vx::hotel::entry {

using data::ChiTietDonModel;
using data::DSHangModel;

OrderGoodsState::OrderGoodsState(LineFormMode mode, QObject *parent)
    : QObject(parent)
    , m_mode(mode)
{
}

// Sums the whole list again instead of adjusting the old sums, so it has to follow every change of
// _orderItems. A line of 1.000.000 with VAT 80.000 and one of 500.000 without VAT give _tongTien
// 1.500.000 and _vat10 80.000.
void OrderGoodsState::_updateTotals()
{
    const OrderTotals t = totalsOf(_orderItems);
    _tongTien = t.tongTien;
    _vat10 = t.vat10;
    _tongCong = t.tongCong;
    Q_EMIT changed();
}

// The object can be destroyed while the catalogue is being read, so both paths test `self` after
// the wait before they touch a member. A failed read leaves the earlier lists as they were.
QCoro::Task<> OrderGoodsState::_loadProductData()
{
    QPointer<OrderGoodsState> self(this);
    _isLoading = true;
    Q_EMIT changed();
    try {
        QList<DSHangModel> products = co_await data::DBHelper::instance().getAllDSHang();
        if (!self)
            co_return;
        _allProducts = products;
        _filteredProducts = std::move(products);
        _isLoading = false;
        Q_EMIT changed();
    } catch (...) {
        // Described and logged before the test of `self`, as neither needs the object: the failure
        // reaches the log even when the wizard is gone.
        const QString error = describeError(std::current_exception());
        qCWarning(lcOrderGoods).noquote() << "Error loading product data: " + error;
        if (!self)
            co_return;
        _isLoading = false;
        Q_EMIT changed();
        ui::showScreenSnack(m_context, QStringLiteral("Không thể tải dữ liệu sản phẩm: ") + error,
            ui::SnackTone::Plain);
    }
}

namespace {

// Numbers drawn by every wizard of this run: two wizards open the same day
// must not hand out one number twice.
QSet<QString> &numbersDrawnThisRun()
{
    // Only grows: a number stays taken until the program ends, even when its order is not sent.
    static QSet<QString> drawn;
    return drawn;
}

} // namespace

QString signedInUserName()
{
    UserCredentials *credentials = UserCredentials::current();
    return credentials ? credentials->username() : QString();
}

// Each round draws a number, passes over one already drawn in this run without asking the backend,
// and stops at the first one no stored order has.
QCoro::Task<QString> drawUnusedOrderNumber(std::function<QString()> generate)
{
    // One prefix has 90 numbers a day: after this many clashes the number is
    // taken as drawn and the backend decides.
    constexpr int Attempts = 400;
    QString number;
    for (int i = 0; i < Attempts; ++i) {
        number = generate();
        if (numbersDrawnThisRun().contains(number))
            continue;
        // A lookup that throws leaves this false, so the number counts as unused and order entry
        // goes on without the backend's answer.
        bool stored = false;
        try {
            const std::optional<data::DonHangModel> existing
                = co_await data::DBHelper::instance().getDonHangBySoPhieu(number);
            stored = existing.has_value();
        } catch (...) {
            qCWarning(lcOrderGoods).noquote() << "Could not look the drawn order number up: "
                    + describeError(std::current_exception());
        }
        if (!stored)
            break;
    }
    numbersDrawnThisRun().insert(number);
    co_return number;
}

void OrderGoodsState::_applyProductSearch(const QString &text)
{
    _productSearchQuery = text;
    _filteredProducts = searchProducts(_allProducts, text);
}

// Clears the kept field text along with the query, so the next picker opens with an empty field
// over the whole catalogue.
void OrderGoodsState::_resetProductSearch()
{
    _productSearchController.clear();
    _productSearchQuery.clear();
    _filteredProducts = _allProducts;
}

// Without a current order the header values stay empty and only the order kind, taken from the
// virtual lineOrderType(), is set.
LineContext OrderGoodsState::lineContext() const
{
    LineContext c;
    if (_currentOrder) {
        c.soPhieu = _currentOrder->soPhieu;
        c.branch = _currentOrder->thoiGianDatHang;
        c.tenKhachHang = _currentOrder->tenKhachHang;
    }
    c.orderType = lineOrderType();
    return c;
}

void OrderGoodsState::addLine(const ChiTietDonModel &line)
{
    _orderItems.append(line);
    _updateTotals();
}

// The position dates from the opening of a dialog. One that lies outside the list by now is
// ignored, with no recount and no changed().
void OrderGoodsState::replaceLine(int position, const ChiTietDonModel &line)
{
    if (position < 0 || position >= _orderItems.size())
        return;
    _orderItems[position] = line;
    _updateTotals();
}

void OrderGoodsState::removeLineAt(int position)
{
    if (position < 0 || position >= _orderItems.size())
        return;
    _orderItems.removeAt(position);
    _updateTotals();
}

// Working from the highest position down keeps the remaining ones valid, whatever order they come
// in: of positions 1 and 3, removing 3 first leaves 1 pointing at the same line.
void OrderGoodsState::removeLines(const QList<int> &positions)
{
    removePositions(_orderItems, positions);
    _updateTotals();
}

// Takes over the dialog: the navigator shows it or, with no context or navigator, it is deleted
// here and openDialog, a QPointer, falls back to null. Callers therefore connect its signals first
// and leave the pointer alone afterwards.
void OrderGoodsState::showOver(QWidget *dialog)
{
    openDialog = dialog;
    Navigator *nav = m_context ? Navigator::of(m_context) : nullptr;
    if (!nav) {
        delete dialog;
        return;
    }
    nav->showDialog(static_cast<QDialog *>(dialog));
}

void OrderGoodsState::_showProductSelectionDialog()
{
    auto *picker = new ProductPickerDialog(*this, m_context ? m_context->window() : nullptr);
    connect(picker, &ProductPickerDialog::picked, this, [this](const DSHangModel &product) {
        // The order wizard starts the next search afresh; the import/export
        // wizard keeps it for the next pick.
        if (m_mode == LineFormMode::Order)
            _resetProductSearch();
        _showAddProductDialog(product);
    });
    connect(picker, &ProductPickerDialog::specialRequested, this,
        &OrderGoodsState::_showAddSpecialProductDialog);
    showOver(picker);
}

void OrderGoodsState::_showAddProductDialog(const DSHangModel &product)
{
    auto *editor = new OrderLineEditor(
        m_mode, product, _quoteUsers, m_context ? m_context->window() : nullptr);
    // The product is captured by value, since the caller's reference need not last until the form
    // is confirmed.
    connect(editor, &OrderLineEditor::confirmed, this, [this, product](const LineFormInput &input) {
        // One reading of the clock serves both the id and the record. The id is compared with the
        // lines present at confirmation, so two lines confirmed within one millisecond still
        // differ.
        const QDateTime now = Clock::current().now();
        const QString uid = unusedTemporaryLineUid(now.toMSecsSinceEpoch(), _orderItems);
        addLine(newOrderLine(m_mode, product, input, lineContext(), uid, now));
        // Free-text goods arrive without the reset made at a catalogue pick, so their search is
        // cleared here; cancelling their form keeps it.
        if (m_mode == LineFormMode::Order)
            _resetProductSearch();
    });
    showOver(editor);
}

void OrderGoodsState::_showAddSpecialProductDialog()
{
    _showAddProductDialog(freeTextProduct());
}

void OrderGoodsState::_showEditProductDialog(const ChiTietDonModel &line, int position)
{
    auto *editor = new OrderLineEditor(m_mode, line, m_context ? m_context->window() : nullptr);
    connect(editor, &OrderLineEditor::confirmed, this,
        [this, line, position](const LineFormInput &input) {
            replaceLine(
                position, editedOrderLine(line, input, lineOrderType(), Clock::current().now()));
        });
    connect(editor, &OrderLineEditor::removeRequested, this,
        [this, position] { removeLineAt(position); });
    showOver(editor);
}

void OrderGoodsState::_showBatchOperationsDialog()
{
    auto *dialog
        = new BatchRemovalDialog(_orderItems, m_mode, m_context ? m_context->window() : nullptr);
    connect(dialog, &BatchRemovalDialog::removeRequested, this, &OrderGoodsState::removeLines);
    showOver(dialog);
}

void OrderGoodsState::_showLineActions(int position)
{
    if (position < 0 || position >= _orderItems.size())
        return;
    auto *sheet = new ui::BottomSheet(m_context ? m_context->window() : nullptr);
    sheet->setObjectName(QStringLiteral("lineActionsSheet"));
    sheet->setHeightRange(0.25, 0.2, 0.5);
    auto *edit = new QPushButton(entryIcon(EntryGlyph::Edit, QColor(0x42, 0x42, 0x42)),
        QStringLiteral("Sửa sản phẩm"), sheet);
    edit->setObjectName(QStringLiteral("sheetEditLine"));
    edit->setFlat(true);
    edit->setStyleSheet(QStringLiteral("text-align: left; padding: 12px; font-size: 15px;"));
    auto *remove = new QPushButton(
        entryIcon(EntryGlyph::Delete, EntryRed), QStringLiteral("Xóa sản phẩm"), sheet);
    remove->setObjectName(QStringLiteral("sheetRemoveLine"));
    remove->setFlat(true);
    remove->setStyleSheet(
        QStringLiteral("text-align: left; padding: 12px; font-size: 15px; color: #E53935;"));
    sheet->body()->addWidget(edit);
    sheet->body()->addWidget(remove);
    sheet->body()->addStretch();
    // A copy, because a reference into _orderItems would not survive a change of the list while
    // the sheet is open.
    const ChiTietDonModel line = _orderItems.at(position);
    // The sheet is closed first, so the form does not open on top of it.
    connect(edit, &QPushButton::clicked, this, [this, sheet, line, position] {
        sheet->done(QDialog::Accepted);
        _showEditProductDialog(line, position);
    });
    connect(remove, &QPushButton::clicked, this, [this, sheet, position] {
        sheet->done(QDialog::Accepted);
        QWidget *over = m_context;
        const QList<ui::QuestionButton> buttons { { QStringLiteral("removeLineCancel"),
                                                      QStringLiteral("Hủy"), 1, QColor(), true },
            { QStringLiteral("removeLineConfirm"), QStringLiteral("Xóa"), 2, EntryRed, false } };
        ui::BarrierDialog *question = ui::makeQuestionDialog(over,
            QStringLiteral("removeLineQuestion"), QStringLiteral("Xác nhận xóa"),
            QStringLiteral("Bạn có chắc chắn muốn xóa sản phẩm này?"), buttons);
        // The question is shown by runQuestionDialog() and not by showOver(), so openDialog is set
        // here.
        openDialog = question;
        QPointer<OrderGoodsState> self(this);
        // The coroutine gets its values as parameters, which are copied into its frame. Captures
        // would live in the lambda object, which is gone once this handler returns, while the
        // question is still waiting for its answer.
        auto ask = [](QPointer<OrderGoodsState> self, QWidget *over, ui::BarrierDialog *question,
                       int position) -> QCoro::Task<> {
            const int code = co_await ui::runQuestionDialog(over, question);
            // 2 is the code given to the "Xóa" button above; any other answer keeps the line.
            if (self && code == 2)
                self->removeLineAt(position);
        };
        detach(ask(self, over, question, position));
    });
    showOver(sheet);
}

} // namespace vx::hotel::entry
