/*
 * Declares a stack of pages that edits a state object held by reference: typed text goes into the
 * state at once, and redraw() brings the state back to the screen. The view never calls redraw()
 * itself, so its user has to do that after the state changes. The getters hand out inner widgets
 * that are created in the constructor and not replaced afterwards.
 */
#pragma once

// The body of the order wizard: a progress indicator while loading, else the
// current step (customers, order details, goods) drawn from the state.

#include <QList>
#include <QPair>
#include <QStackedWidget>
#include <functional>

#include "data/models/hotel_orders_models.h"
#include "hotel/entry/entry_widgets.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class _HSDonHangMoiScreenState;

namespace vx::ui {
class BarrierDialog;
}

namespace vx::hotel::entry {

class CardList;
struct CardRow;
class GoodsStepView;

class WizardView final : public QStackedWidget {
    Q_OBJECT
public:
    // The state is not copied and has to outlive the view.
    WizardView(_HSDonHangMoiScreenState &state, QWidget *parent);

    // The values double as stack indexes, so they have to follow the order in which the
    // constructor adds the pages.
    enum Page { LoadingPage, CustomerPage, DetailsPage, GoodsPage, EmptyPage };
    void redraw();

    // Customer step.
    QLineEdit *customerSearch() const { return m_search; }
    CardList *customerCards() const { return m_cards; }
    QWidget *customerEmpty() const { return m_customerEmpty; }
    QPushButton *clearFilterButton() const { return m_clearFilter; }
    bool searchClearShown() const;

    // Details step: the input that feeds `field` (a header field name such
    // as "soPO"), a QLineEdit or a QPlainTextEdit.
    QWidget *detailInput(const QString &field) const;
    QComboBox *customerGroupBox() const { return m_tapKH; }
    QComboBox *paymentMethodBox() const { return m_payment; }
    QLineEdit *paymentDaysField() const { return m_paymentDays; }
    QLineEdit *depositDaysField() const { return m_depositDays; }
    QPushButton *requestedDateButton() const { return m_date; }
    QPushButton *backButton() const { return m_back; }
    QPushButton *continueButton() const { return m_continue; }
    // The header rows as shown (label, value).
    QList<QPair<QString, QString>> shownHeaderRows() const;

    void showContactSelectionDialog();
    void showRecipientContactSelectionDialog();
    void showCalendarDialog();

    // Goods step.
    GoodsStepView *goodsStep() const { return m_goods; }
    QWidget *goodsEmpty() const;
    CardList *lineCards() const;
    QLabel *orderHeading() const;
    QLabel *totalsLabel(int which) const;

private:
    QWidget *buildCustomerStep();
    QWidget *buildDetailsStep();
    CardRow customerCard(int index) const;
    void redrawCustomers();
    void redrawDetails();
    void showContactPicker(bool recipient);

    // Ties an input to the state text it edits. The member pointer names a field and not an
    // object, so it is applied to m_state at each use.
    struct TextBinding {
        QString field;
        QWidget *input;
        QString _HSDonHangMoiScreenState::*member;
    };
    QWidget *addInput(QVBoxLayout *form, const QString &label, const QString &field,
        QString _HSDonHangMoiScreenState::*member, int lines, QWidget *leading = nullptr);

    _HSDonHangMoiScreenState &m_state;

    QLineEdit *m_search = nullptr;
    class QAction *m_searchClear = nullptr;
    CardList *m_cards = nullptr;
    QWidget *m_customerEmpty = nullptr;
    QPushButton *m_clearFilter = nullptr;
    // Version of the customer list the cards were last built from; -1 means they have not been
    // built yet.
    int m_drawnCustomerVersion = -1;

    QVBoxLayout *m_headerRows = nullptr;
    // Caption and value label of each header row, in the order of m_state.headerRows(), which
    // fills them by position.
    QList<QPair<QLabel *, QLabel *>> m_headerLabels;
    QList<TextBinding> m_bindings;
    QComboBox *m_tapKH = nullptr;
    QComboBox *m_payment = nullptr;
    QLineEdit *m_paymentDays = nullptr;
    QLineEdit *m_depositDays = nullptr;
    QPushButton *m_date = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_continue = nullptr;

    GoodsStepView *m_goods = nullptr;
};

} // namespace vx::hotel::entry
