#pragma once

// The customer editor page: the customer form with its contract look-up and
// sharing row, the contact persons, and the send run with its result dialog.

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "data/models/customers_models.h"
#include "hotel/hub/hs_customer_editor.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class QVBoxLayout;

namespace vx::ui {
class BarrierDialog;
class BusyOverlay;
class ChipFlow;
}
namespace vx::hotel {
class CardView;
class ContactDraftModel;
}

// Adds a customer (no record) or edits the given one. Closes with true
// after "Hoàn tất" of the result dialog, with nothing by the back arrow.
class AddKhachHangScreen final : public QWidget {
    Q_OBJECT
public:
    explicit AddKhachHangScreen(std::optional<vx::data::KhachHangModel> customer, QWidget *parent = nullptr);
    ~AddKhachHangScreen() override;

    const std::optional<vx::data::KhachHangModel> &customer() const { return m_customer; }
    bool isEditMode() const { return m_customer.has_value(); }
    const vx::hotel::CustomerBody &body() const { return m_body; }
    const QList<vx::hotel::KhachHangContactDraft> &drafts() const { return m_drafts; }
    QStringList sharingUsers() const { return m_sharing; }
    QStringList savedUsers() const { return m_savedUsers; }
    QStringList contractCodes() const { return m_contractCodes; }
    std::optional<QString> chosenContract() const { return m_contract; }
    std::optional<QString> contractStatus() const { return m_trangThaiHopDong; }
    bool contractsLoading() const { return m_contractsLoading > 0; }
    bool submitting() const { return m_submitting; }
    bool syncingUsers() const { return m_syncingUsers; }
    int currentTab() const;

    // "Lưu và tiếp tục": the message that stopped it, or the empty text.
    QString saveCustomerForm();
    QCoro::Task<> submitData();
    QCoro::Task<> loadAvailableContracts();
    QCoro::Task<> onContractSelected(QString code);
    QCoro::Task<> syncUserData();
    vx::ui::BarrierDialog *addNewContact();
    vx::ui::BarrierDialog *editContact(int index);
    QCoro::Task<> deleteContact(int index);
    QCoro::Task<> offerPredefinedSubjects();
    void createPredefinedSubjects();
    vx::ui::BarrierDialog *showUserSelectionDialog();
    void addSharingGroup(const QString &label);
    void removeSharingUser(const QString &name);
    void clearSharingUsers();

private:
    using Self = QPointer<AddKhachHangScreen>;

    void buildLayout();
    QWidget *buildFormTab();
    QWidget *buildContactsTab();
    QWidget *buildSharingField(QWidget *parent);
    void initializeNewCustomer();
    QCoro::Task<> loadExistingCustomerData();
    QCoro::Task<> loadExistingContacts(QString customerUid);
    void loadSavedUserList();
    void showTenDuAnConfirmDialog();
    vx::ui::BarrierDialog *contactDialog(int index);
    vx::hotel::CustomerForm currentForm() const;
    void showFormProblems(const QStringList &problems);
    // After a refused save, on the form's tab: the first field at fault (a
    // missing contract when the rules passed) comes into sight with its
    // caption and message and takes the focus.
    void revealFirstProblem(const QStringList &problems);
    void fillForm();
    void refreshChoices();
    void refreshContracts();
    void refreshSharing();
    void refreshContacts();
    void refreshSubmitting();
    void showRecap(const vx::hotel::SendOutcome &outcome);
    void notify(const QString &text, bool error = true);
    // From inside a catch block: logs the step that failed and, while the
    // screen lives, shows `shown` followed by the error.
    static void notifyFailure(AddKhachHangScreen *screen, const char *logged, const QString &shown);

    std::optional<vx::data::KhachHangModel> m_customer;
    vx::hotel::CustomerBody m_body;
    QList<vx::hotel::KhachHangContactDraft> m_drafts;
    // Counts every change of the drafts' list, so a position taken before a
    // wait is used only while it still means the same draft.
    quint64 m_draftsEdits = 0;
    std::optional<QString> m_danhDau = QString();
    std::optional<QString> m_vungMien, m_loaiCongTrinh, m_trangThaiHopDong, m_loaiMuaHang, m_kenhTiepCan;
    std::optional<QString> m_contract;
    QString m_loaiHinhShown = QStringLiteral("Dự án");
    QStringList m_contractCodes;
    int m_contractsLoading = 0;
    QStringList m_savedUsers;
    QStringList m_sharing;
    bool m_syncingUsers = false;
    bool m_submitting = false;
    // The backend took the customer in an earlier send of this editor.
    bool m_customerAccepted = false;

    QTabWidget *m_tabs = nullptr;
    QHash<QString, QLineEdit *> m_texts;
    QPlainTextEdit *m_ghiChu = nullptr;
    QHash<QString, QComboBox *> m_choices;
    QHash<QString, QLabel *> m_errors;
    QHash<QString, QLabel *> m_captions;
    QScrollArea *m_formScroll = nullptr;
    QLabel *m_uidLabel = nullptr;
    QLabel *m_userLabel = nullptr;
    QLabel *m_categoryLabel = nullptr;
    QLabel *m_typeLabel = nullptr;
    QWidget *m_contractRow = nullptr;
    QComboBox *m_contractBox = nullptr;
    QWidget *m_contractBusy = nullptr;
    QToolButton *m_syncButton = nullptr;
    QWidget *m_syncBusy = nullptr;
    QWidget *m_chipBox = nullptr;
    vx::ui::ChipFlow *m_chipFlow = nullptr;
    QPushButton *m_addSharing = nullptr;
    QToolButton *m_clearSharing = nullptr;
    QStackedWidget *m_contactsArea = nullptr;
    vx::hotel::CardView *m_contactsView = nullptr;
    vx::hotel::ContactDraftModel *m_contactModel = nullptr;
    QPushButton *m_subjectsButton = nullptr;
    QPushButton *m_sendButton = nullptr;
    QWidget *m_contactsTab = nullptr;
    QPointer<vx::ui::BusyOverlay> m_overlay;
    QLineEdit *m_contactName = nullptr;
};
