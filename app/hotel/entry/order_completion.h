#pragma once

// Completing an order in either wizard: the review of the lines ("Kiểm tra
// sản phẩm"), the finalize dialog ("Hoàn thành đơn hàng") with the four
// deductions and the net amount, and the progress of the sending. Both
// wizards implement OrderCompletion; the dialogs know nothing else of them.

#include <QPointer>

#include "core/number_entry.h"
#include "hotel/entry/order_submission.h"
#include "ui/barrier_dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace vx::hotel::entry {

class OrderGoodsState;

class OrderCompletion {
public:
    virtual ~OrderCompletion() = default;
    // The lines, totals, figures and record of the order; the QObject that
    // guards the dialogs' work.
    virtual OrderGoodsState &completionState() = 0;
    virtual SubmissionKind submissionKind() const = 0;
};

// Opens the dialogs over the wizard of `host`.
void showFinalProductReviewDialog(OrderCompletion &host);
void showFinalizeOrderDialog(OrderCompletion &host);

// "Thực thu": the grand total less the four figures, with its colour.
struct NetAmount {
    qint64 amount = 0;
    bool negative() const { return amount < 0; }
};
NetAmount netAmountOf(qint64 tongCong, const FinalizeFigures &figures);

// What the four deduction fields can hold as they are typed: whole dong, a
// leading minus allowed.
inline const numentry::Rule DeductionRule { numentry::Form::Whole, true };

class FinalizeOrderDialog final : public ui::BarrierDialog {
    Q_OBJECT
public:
    FinalizeOrderDialog(OrderCompletion &host, QWidget *parent = nullptr);

    QLineEdit *hoaHongField() const { return m_fields[0]; }
    QLineEdit *tienGuiField() const { return m_fields[1]; }
    QLineEdit *thueTNDNField() const { return m_fields[2]; }
    QLineEdit *vanChuyenField() const { return m_fields[3]; }
    QLabel *netLabel() const { return m_net; }
    QPushButton *completeButton() const { return m_complete; }
    QPushButton *cancelButton() const { return m_cancel; }

    // "Hoàn thành": the figures into the record, the dialog closes and the
    // sending starts (not awaited).
    void complete();

private:
    void refresh();
    void tell(const QString &message);
    // The first field that holds no whole number in range takes the focus
    // and its message shows; true when there was one.
    bool refuseFaultyField();

    OrderCompletion &m_host;
    QPointer<OrderGoodsState> m_state;
    QLineEdit *m_fields[4] = {};
    QLabel *m_net = nullptr;
    QPushButton *m_complete = nullptr;
    QPushButton *m_cancel = nullptr;
    bool m_completed = false;
};

class ProductReviewDialog final : public ui::BarrierDialog {
    Q_OBJECT
public:
    ProductReviewDialog(OrderCompletion &host, QWidget *parent = nullptr);

    int rowCount() const { return m_rows; }
    // The texts of row `position`: name and second line.
    QStringList rowTexts(int position) const;
    QPushButton *editButton(int position) const;
    QPushButton *closeButton() const { return m_close; }
    QPushButton *continueButton() const { return m_continue; }

private:
    QPointer<OrderGoodsState> m_state;
    OrderCompletion &m_host;
    QVBoxLayout *m_list = nullptr;
    int m_rows = 0;
    QPushButton *m_close = nullptr;
    QPushButton *m_continue = nullptr;
};

// The undismissable wait while the order is sent: a title, a ring (turning,
// or filled to a fraction) and a text.
class SubmissionProgressDialog final : public ui::BarrierDialog {
    Q_OBJECT
public:
    explicit SubmissionProgressDialog(QWidget *parent = nullptr);
    // `fraction` below 0: the turning ring.
    void setStep(const QString &title, double fraction, const QString &text);
    QString title() const;
    QString text() const;
    double fraction() const { return m_fraction; }

private:
    QLabel *m_title;
    QWidget *m_busy;
    class FractionRing *m_ring;
    QLabel *m_text;
    double m_fraction = -1;
};

} // namespace vx::hotel::entry
