/*
 * Takes an order from the check of its lines to the start of its sending, with each dialog working
 * on the OrderGoodsState of the wizard that opened it. The review lists the lines and either hands
 * one to the edit dialog or goes on to the finalize dialog. That one keeps the typed deductions to
 * itself, shows the net amount as they change, and on confirmation writes them into the state and
 * its record before it starts submitOrder. The state is held by QPointer and tested after a dialog
 * closes, because the wizard may be gone by then. The progress dialog holds no order data and
 * shows just what setStep gives it.
 */
#include "hotel/entry/order_completion.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/detach.h"
#include "core/navigator.h"
#include "hotel/entry/entry_widgets.h"
#include "hotel/entry/order_goods.h"
#include "hotel/entry/order_goods_dialogs.h"
#include "ui/busy_ring.h"
#include "ui/number_field.h"

namespace vx::hotel::entry {

using data::ChiTietDonModel;

// A total of 1000000 with figures adding up to 150000 leaves 850000. Nothing stops at 0: figures
// above the total give a negative amount, which refresh() shows in red.
NetAmount netAmountOf(qint64 tongCong, const FinalizeFigures &figures)
{
    return { tongCong - figures.sum() };
}

namespace {

// The caller gives the dialog away: without a navigator it is deleted here, so the pointer must
// not be used after this call.
void showOverWizard(OrderGoodsState &state, QDialog *dialog)
{
    state.openDialog = dialog;
    QWidget *context = state.dialogContext();
    Navigator *nav = context ? Navigator::of(context) : nullptr;
    // Without a navigator nothing could show the dialog, so it is deleted instead of staying
    // behind unseen.
    if (!nav) {
        delete dialog;
        return;
    }
    nav->showDialog(dialog);
}

// Null when the wizard has no context widget. The dialog is then built without a parent, and
// showOverWizard, which finds no navigator for a null context, deletes it again.
QWidget *dialogParent(OrderGoodsState &state)
{
    return state.dialogContext() ? state.dialogContext()->window() : nullptr;
}

// Returns the scroll area for the outer layout and hands the inner layout back through `column`,
// which must not be null. Rows go into that layout; the content widget belongs to the scroll area.
QScrollArea *scrollingColumn(QWidget *parent, QVBoxLayout **column)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    *column = new QVBoxLayout(content);
    (*column)->setContentsMargins(0, 0, 8, 0);
    // The content already has its layout at this point: QScrollArea does not show a widget whose
    // layout is set after setWidget. Rows may still be added later, since the area resizes its
    // content.
    scroll->setWidget(content);
    return scroll;
}

QPushButton *actionButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setMinimumHeight(34);
    return b;
}

} // namespace

void showFinalProductReviewDialog(OrderCompletion &host)
{
    OrderGoodsState &state = host.completionState();
    showOverWizard(state, new ProductReviewDialog(host, dialogParent(state)));
}

void showFinalizeOrderDialog(OrderCompletion &host)
{
    OrderGoodsState &state = host.completionState();
    showOverWizard(state, new FinalizeOrderDialog(host, dialogParent(state)));
}

// ---- finalize -------------------------------------------------------------------

FinalizeOrderDialog::FinalizeOrderDialog(OrderCompletion &host, QWidget *parent)
    : ui::BarrierDialog(parent)
    , m_host(host)
    , m_state(&host.completionState())
{
    setObjectName(QStringLiteral("finalizeOrderDialog"));
    resize(440, 600);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 20, 24, 16);
    outer->addWidget(boldLabel(QStringLiteral("Hoàn thành đơn hàng"), 20, this));
    QVBoxLayout *column = nullptr;
    outer->addWidget(scrollingColumn(this, &column), 1);

    // The three rows of totals are read once, here, and do not follow later changes of the state.
    // The net amount differs: refresh() reads the grand total anew each time.
    const OrderGoodsState &s = *m_state;
    const auto totalRow = [&](const QString &caption, qint64 amount, const QString &name) {
        QWidget *row = _buildInfoField(caption, moneyVnd(amount));
        row->setObjectName(name);
        column->addWidget(row);
    };
    totalRow(QStringLiteral("Tổng tiền hàng:"), s._tongTien, QStringLiteral("finalizeGoods"));
    totalRow(QStringLiteral("VAT:"), s._vat10, QStringLiteral("finalizeVat"));
    totalRow(QStringLiteral("Tổng cộng:"), s._tongCong, QStringLiteral("finalizeTotal"));
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    column->addWidget(divider);

    // The index ties caption, object name, starting text and field together. refresh(), complete()
    // and the field accessors in the header count in the same order, so a change of order here
    // must be made there too, or an amount lands under another figure.
    const QString captions[4] = { QStringLiteral("Hoa hồng"), QStringLiteral("Tiền gửi"),
        QStringLiteral("Thuế TNDN"), QStringLiteral("Vận chuyển") };
    const QString names[4] = { QStringLiteral("finalizeHoaHong"), QStringLiteral("finalizeTienGui"),
        QStringLiteral("finalizeThueTNDN"), QStringLiteral("finalizeVanChuyen") };
    const QString texts[4] = { s._hoaHongController, s._tienGuiController, s._thueTNDNController,
        s._vanChuyenController };
    for (int i = 0; i < 4; ++i) {
        auto *caption = new QLabel(captions[i]);
        caption->setStyleSheet(QStringLiteral("color: #546E7A;"));
        column->addWidget(caption);
        auto *row = new QHBoxLayout;
        m_fields[i] = new QLineEdit;
        m_fields[i]->setObjectName(names[i]);
        m_fields[i]->setMinimumHeight(34);
        // Digits with an optional leading minus, up to the range a double
        // keeps exactly: "1.000.000" or a huge amount cannot be typed and
        // then silently count as nothing.
        connect(ui::guardNumberField(m_fields[i], DeductionRule), &ui::NumberFieldGuard::refused,
            this, [this](const QString &message) { tell(message); });
        m_fields[i]->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        // The starting text is set before textChanged is connected below. Connected earlier, it
        // would call refresh() while later fields and m_net are still null.
        m_fields[i]->setText(texts[i]);
        row->addWidget(m_fields[i], 1);
        row->addWidget(new QLabel(QStringLiteral("VNĐ")));
        column->addLayout(row);
        // What is typed stays in the dialog until "Hoàn thành": a cancelled
        // dialog leaves the wizard's figures as they were.
        connect(m_fields[i], &QLineEdit::textChanged, this, [this] { refresh(); });
    }

    auto *netBox = new QFrame;
    netBox->setObjectName(QStringLiteral("finalizeNetBox"));
    netBox->setStyleSheet(QStringLiteral(
        "#finalizeNetBox { border: 1px solid #BDBDBD; border-radius: 4px; background: #FAFAFA; }"));
    auto *netLayout = new QVBoxLayout(netBox);
    auto *netCaption = new QLabel(QStringLiteral("Thực thu"));
    netCaption->setStyleSheet(QStringLiteral("color: #546E7A;"));
    netLayout->addWidget(netCaption);
    m_net = boldLabel(QString(), 16, netBox);
    m_net->setObjectName(QStringLiteral("finalizeNet"));
    netLayout->addWidget(m_net);
    column->addSpacing(8);
    column->addWidget(netBox);
    column->addStretch();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cancel = actionButton(QStringLiteral("Hủy"), QStringLiteral("finalizeCancel"), this);
    m_cancel->setFlat(true);
    m_complete
        = actionButton(QStringLiteral("Hoàn thành"), QStringLiteral("finalizeComplete"), this);
    m_complete->setStyleSheet(filledButtonStyle(EntryAccent));
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_complete);
    outer->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(m_complete, &QPushButton::clicked, this, &FinalizeOrderDialog::complete);
    // Shows the net amount for the starting figures. It has to come last, because refresh() reads
    // all four fields and writes to m_net.
    refresh();
}

// Computes the net from the texts in the dialog, not from the figures in the state. With a total
// of 500000 and deductions of 100000 and 50000 it shows 350000 in green; deductions of 600000 give
// -100000 in red. A net of exactly 0 counts as not negative and stays green.
void FinalizeOrderDialog::refresh()
{
    const FinalizeFigures figures = FinalizeFigures::read(
        m_fields[0]->text(), m_fields[1]->text(), m_fields[2]->text(), m_fields[3]->text());
    // If the wizard's state is gone the total counts as 0, so a late change of text does no harm.
    const NetAmount net = netAmountOf(m_state ? m_state->_tongCong : 0, figures);
    m_net->setText(moneyVnd(net.amount));
    m_net->setStyleSheet(
        QStringLiteral("color: %1;").arg((net.negative() ? EntryRed : EntryGreen).name()));
}

// Without a navigator above the dialog the message is dropped silently.
void FinalizeOrderDialog::tell(const QString &message)
{
    if (Navigator *nav = Navigator::of(this))
        nav->showSnackBar(message);
}

// Stops at the first faulty field in display order, so one message shows at a time and the focus
// is where the correction is needed. It changes nothing in the state.
bool FinalizeOrderDialog::refuseFaultyField()
{
    for (QLineEdit *field : m_fields) {
        // An empty field counts 0.
        const numentry::Fault fault = numentry::enteredFault(field->text(), DeductionRule);
        if (fault != numentry::Fault::None) {
            field->setFocus(Qt::OtherFocusReason);
            tell(numentry::faultText(fault));
            return true;
        }
    }
    return false;
}

void FinalizeOrderDialog::complete()
{
    // Confirmable once: a second press (a double click) sends nothing more.
    if (m_completed)
        return;
    // Checked before m_completed is set: a refused press must leave the button usable once the
    // field is corrected.
    if (refuseFaultyField())
        return;
    m_completed = true;
    // With the state gone there is nothing to write to or send, so the dialog just closes as
    // rejected.
    if (!m_state) {
        done(QDialog::Rejected);
        return;
    }
    // The texts go into the state first, because figuresOf(s) below takes the figures for the
    // record from there.
    OrderGoodsState &s = *m_state;
    QString *targets[4] = { &s._hoaHongController, &s._tienGuiController, &s._thueTNDNController,
        &s._vanChuyenController };
    for (int i = 0; i < 4; ++i)
        *targets[i] = m_fields[i]->text();
    // An order without a record yet is left so; the state's own fields carry the figures in that
    // case.
    if (s._currentOrder)
        s._currentOrder
            = withFigures(*s._currentOrder, s._tongTien, s._vat10, s._tongCong, figuresOf(s));
    // Asked while the dialog is still open, so that after done() nothing but m_state is needed
    // from this object.
    const SubmissionKind kind = m_host.submissionKind();
    done(QDialog::Accepted);
    detach(submitOrder(m_state, kind));
}

// ---- review ---------------------------------------------------------------------

ProductReviewDialog::ProductReviewDialog(OrderCompletion &host, QWidget *parent)
    : ui::BarrierDialog(parent)
    , m_state(&host.completionState())
    , m_host(host)
{
    setObjectName(QStringLiteral("finalReviewDialog"));
    resize(480, 560);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 20, 24, 16);
    outer->addWidget(boldLabel(QStringLiteral("Kiểm tra sản phẩm"), 20, this));
    outer->addWidget(new QLabel(QStringLiteral("Tất cả sản phẩm trong đơn hàng:"), this));
    outer->addWidget(scrollingColumn(this, &m_list), 1);

    // A copy of the lines as they are when the dialog opens. Rows are not updated afterwards;
    // editing a line closes the dialog, and a new one has to be opened to show the result.
    const QList<ChiTietDonModel> lines = m_state->_orderItems;
    const LineFormMode mode = m_state->goodsMode();
    for (int i = 0; i < lines.size(); ++i) {
        const ChiTietDonModel &line = lines.at(i);
        auto *row = new QFrame;
        row->setObjectName(QStringLiteral("reviewRow"));
        row->setStyleSheet(QStringLiteral("#reviewRow { border-bottom: 1px solid #EEEEEE; }"));
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(4, 6, 4, 6);
        auto *texts = new QVBoxLayout;
        auto *name = boldLabel(line.tenHang.value_or(QStringLiteral("Không có tên")), 14, row);
        name->setObjectName(QStringLiteral("reviewName"));
        name->setWordWrap(true);
        auto *summary = greyLabel(lineRowSummary(line, mode), row);
        summary->setObjectName(QStringLiteral("reviewSummary"));
        texts->addWidget(name);
        texts->addWidget(summary);
        layout->addLayout(texts, 1);
        auto *edit = new QPushButton(entryIcon(EntryGlyph::Edit, EntryAccent), QString(), row);
        edit->setObjectName(QStringLiteral("reviewEdit"));
        edit->setToolTip(QStringLiteral("Sửa sản phẩm"));
        edit->setFlat(true);
        layout->addWidget(edit);
        m_list->addWidget(row);
        // Each button captures its own copy of the line and the line's position in _orderItems, so
        // the position holds only while that list keeps its order. The review closes before the
        // edit dialog opens, and the state is tested after closing because done() may set off
        // other work.
        connect(edit, &QPushButton::clicked, this, [this, line, i] {
            done(QDialog::Accepted);
            if (m_state)
                m_state->_showEditProductDialog(line, i);
        });
        ++m_rows;
    }
    // The stretch keeps a few rows at the top instead of spreading them over the height. It is a
    // layout item and no widget, so the row lookups below do not count it.
    m_list->addStretch();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_close = actionButton(QStringLiteral("Đóng"), QStringLiteral("reviewClose"), this);
    m_close->setFlat(true);
    m_continue = actionButton(QStringLiteral("Tiếp tục"), QStringLiteral("reviewContinue"), this);
    m_continue->setStyleSheet(filledButtonStyle(EntryAccent));
    buttons->addWidget(m_close);
    buttons->addWidget(m_continue);
    outer->addLayout(buttons);
    connect(m_close, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    // m_host is a plain reference and cannot tell whether the wizard still exists; the QPointer to
    // its state answers that before the reference is used.
    connect(m_continue, &QPushButton::clicked, this, [this] {
        done(QDialog::Accepted);
        if (m_state)
            showFinalizeOrderDialog(m_host);
    });
}

// The rows were created without a parent and became children of the content widget when added to
// its layout, so its direct children named "reviewRow" are the rows in display order. With three
// rows, position 2 is the last, and 3 or -1 gives an empty list.
QStringList ProductReviewDialog::rowTexts(int position) const
{
    QWidget *content = m_list->parentWidget();
    const QList<QFrame *> rows
        = content->findChildren<QFrame *>(QStringLiteral("reviewRow"), Qt::FindDirectChildrenOnly);
    if (position < 0 || position >= rows.size())
        return {};
    QFrame *row = rows.at(position);
    return { row->findChild<QLabel *>(QStringLiteral("reviewName"))->text(),
        row->findChild<QLabel *>(QStringLiteral("reviewSummary"))->text() };
}

// Finds the row as rowTexts does and returns null for a position outside the list.
QPushButton *ProductReviewDialog::editButton(int position) const
{
    QWidget *content = m_list->parentWidget();
    const QList<QFrame *> rows
        = content->findChildren<QFrame *>(QStringLiteral("reviewRow"), Qt::FindDirectChildrenOnly);
    if (position < 0 || position >= rows.size())
        return nullptr;
    return rows.at(position)->findChild<QPushButton *>(QStringLiteral("reviewEdit"));
}

// ---- progress -------------------------------------------------------------------

class FractionRing final : public QWidget {
public:
    explicit FractionRing(QWidget *parent)
        : QWidget(parent)
    {
        // The same 40 pixels as the BusyRing beside it, so the text does not move when setStep
        // swaps the two.
        setFixedSize(40, 40);
    }
    // Expects 0 to 1; the value is not limited here.
    void setFraction(double f)
    {
        m_fraction = f;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The 4 pixel pen reaches 2 pixels to each side of the line, so the inset of 3 keeps the
        // ring from being cut off at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(3, 3, -3, -3);
        p.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 4));
        p.drawEllipse(box);
        p.setPen(QPen(EntryAccent, 4, Qt::SolidLine, Qt::RoundCap));
        // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock. 90 *
        // 16 therefore starts at the top and the negative span runs clockwise: a fraction of 0.25
        // gives -1440, a quarter turn.
        p.drawArc(box, 90 * 16, -int(m_fraction * 360 * 16));
    }

private:
    double m_fraction = 0;
};

SubmissionProgressDialog::SubmissionProgressDialog(QWidget *parent)
    : ui::BarrierDialog(parent)
{
    setObjectName(QStringLiteral("submitProgressDialog"));
    setDismissible(false);
    setMinimumWidth(340);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 20, 24, 20);
    m_title = boldLabel(QString(), 18, this);
    m_title->setObjectName(QStringLiteral("submitProgressTitle"));
    outer->addWidget(m_title);
    auto *row = new QHBoxLayout;
    // Both rings are put in the row, and setStep hides one of them, so it belongs before the first
    // showing of the dialog.
    m_busy = new ui::BusyRing(40, this);
    m_ring = new FractionRing(this);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("submitProgressText"));
    row->addWidget(m_busy);
    row->addWidget(m_ring);
    row->addSpacing(16);
    row->addWidget(m_text, 1);
    outer->addLayout(row);
}

// The sign of `fraction` picks the ring: -1 shows the turning one, 0 an empty track and 0.4 an arc
// of 144 degrees. fraction() returns the value as given, negative ones included.
void SubmissionProgressDialog::setStep(const QString &title, double fraction, const QString &text)
{
    m_title->setText(title);
    m_text->setText(text);
    m_fraction = fraction;
    m_busy->setVisible(fraction < 0);
    m_ring->setVisible(fraction >= 0);
    // A negative fraction reaches the hidden ring as 0, so no arc from an earlier step is left in
    // it.
    m_ring->setFraction(std::max(0.0, fraction));
}

QString SubmissionProgressDialog::title() const
{
    return m_title->text();
}

QString SubmissionProgressDialog::text() const
{
    return m_text->text();
}

} // namespace vx::hotel::entry
