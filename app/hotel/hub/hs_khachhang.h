/*
 * Declares a QWidget that holds two customer lists, a query and a column count, and hands them out
 * through read-only accessors. Work that has to wait is declared as QCoro tasks: the public ones
 * are ordinary members, while the private ones are static and receive the screen as a QPointer.
 * The child widgets and the list model are raw pointers that start as null, so they must be set
 * before any method uses them.
 */
#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "hotel/hub/hs_customers.h"
#include "hotel/hub/hs_khachhangsua.h"

// Names are enough here because the class only stores pointers to these types; code that calls
// into them needs the full headers.
class QLabel;
class QLineEdit;
class QListView;
class QHBoxLayout;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace vx::hotel {
class CustomerListModel;
}
namespace vx::ui {
class BarrierDialog;
}

// The signed-in user's customer list: search, one filter value, a sort,
// marked customers first; downloads both customer tables once a day and on
// request, and opens a customer's details.
class HSKhachHangScreen final : public QWidget {
    Q_OBJECT
public:
    explicit HSKhachHangScreen(QWidget *parent = nullptr);
    ~HSKhachHangScreen() override;

    QString username() const { return m_user; }
    bool loading() const { return m_loading; }
    bool canAdd() const { return m_canAdd; }
    // Both list getters return references into the screen, so a caller that outlives it, or needs
    // a stable snapshot, must copy.
    const QList<vx::data::KhachHangModel> &customers() const { return m_all; }
    const QList<vx::data::KhachHangModel> &shown() const { return m_shown; }
    vx::hotel::CustomerQuery query() const { return m_query; }
    int columns() const { return m_columns; }

    QCoro::Task<> refreshData();
    QCoro::Task<> loadCustomers();
    void updateSearchQuery(const QString &text);
    void updateFilter(const QString &value);
    void updateSort(const QString &key);
    vx::ui::BarrierDialog *showFilterDialog();
    vx::ui::BarrierDialog *showSortDialog();
    // Reads the customer's contacts, then opens the detail dialog.
    QCoro::Task<> showCustomerDetails(vx::data::KhachHangModel customer);
    QCoro::Task<> callCustomer(QString phone);
    QCoro::Task<> openMaps(QString address);
    void editCustomer(std::optional<vx::data::KhachHangModel> customer);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using Self = QPointer<HSKhachHangScreen>;
    // Static, so the coroutine frame holds no bare this: the QPointer turns null once the screen
    // is destroyed and can be tested after each wait.
    static QCoro::Task<> dailyCheck(Self self);
    static QCoro::Task<> refresh(Self self);
    static QCoro::Task<> readCustomers(Self self);
    static QCoro::Task<> openEditor(Self self, std::optional<vx::data::KhachHangModel> customer);

    void applyFiltersAndSort();
    void rebuildChips();
    void showList();
    void layoutCards();
    void notify(const QString &text);

    QString m_user;
    // Starts true, so loading() already reports true before the first read has begun.
    bool m_loading = true;
    bool m_canAdd = false;
    QList<vx::data::KhachHangModel> m_all;
    QList<vx::data::KhachHangModel> m_shown;
    vx::hotel::CustomerQuery m_query;
    int m_columns = 1;
    int m_overscroll = 0;

    QLineEdit *m_search = nullptr;
    QHBoxLayout *m_chips = nullptr;
    QWidget *m_chipStrip = nullptr;
    QStackedWidget *m_area = nullptr;
    QListView *m_list = nullptr;
    bool m_layingOut = false;
    vx::hotel::CustomerListModel *m_model = nullptr;
    QPushButton *m_clearFilters = nullptr;
    QToolButton *m_addButton = nullptr;
    QToolButton *m_refreshButton = nullptr;
};
