#pragma once

#include <QCoroTask>
#include <QDate>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "attendance/chamcong_requests.h"
#include "ui/barrier_dialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;

class ChamCongRequestScreen;

// The add and edit dialog of a request screen. It keeps its values only while
// open; "Lưu" hands them to the screen's write and closes at once.
class ChamCongRequestDialog final : public vx::ui::BarrierDialog {
    Q_OBJECT
public:
    // `record` none: the add dialog.
    ChamCongRequestDialog(ChamCongRequestScreen *screen,
        std::optional<vx::data::ChamCongVangNghiTcaModel> record, QWidget *parent = nullptr);

    std::optional<QDate> startDate() const { return m_start; }
    std::optional<QDate> endDate() const { return m_end; }
    std::optional<QString> truongHop() const { return m_case; }
    double dayValue() const { return m_dayValue; }
    std::pair<QDate, QDate> monthRange() const { return m_range; }
    bool isEdit() const { return m_record.has_value(); }

    QCoro::Task<> pickStart();
    QCoro::Task<> pickEnd();
    void chooseCase(const QString &truongHop);
    void setDayValue(double value);
    void save();

private:
    void redraw();

    QPointer<ChamCongRequestScreen> m_screen;
    std::optional<vx::data::ChamCongVangNghiTcaModel> m_record;
    vx::attendance::ChamCongScreenType m_type;
    std::optional<QDate> m_start, m_end;
    std::optional<QString> m_case;
    double m_dayValue = 1.0;
    std::pair<QDate, QDate> m_range;

    QPushButton *m_startLine = nullptr;
    QPushButton *m_endLine = nullptr;
    QComboBox *m_caseBox = nullptr;
    QSlider *m_slider = nullptr;
    QLabel *m_sliderText = nullptr;
    QLineEdit *m_hours = nullptr;
    QPlainTextEdit *m_note = nullptr;
};

// One request screen for absence, leave or overtime, by its kind: the user's
// own requests and those waiting for the user's decision, the month and
// employee filters, and every write (to the backend first, then, whatever
// the answer, to the local table).
class ChamCongRequestScreen final : public QWidget {
    Q_OBJECT
public:
    using Model = vx::data::ChamCongVangNghiTcaModel;
    using ChamCongScreenType = vx::attendance::ChamCongScreenType;

    ChamCongRequestScreen(QString username, QString userRole, QString approverUsername,
        ChamCongScreenType screenType, QWidget *parent = nullptr);

    QString username() const { return m_username; }
    QString userRole() const { return m_userRole; }
    QString approverUsername() const { return m_approverUsername; }
    ChamCongScreenType screenType() const { return m_type; }
    QString screenTitle() const { return vx::attendance::requestKind(m_type).title; }
    QString phanLoaiValue() const { return vx::attendance::requestKind(m_type).phanLoai; }
    QString effectiveUserRole() const { return m_fetchedRole.value_or(m_userRole); }

    const QList<Model> &myRecords() const { return m_mine; }
    const QList<Model> &approvalRecords() const { return m_toApprove; }
    const QStringList &availableUsers() const { return m_users; }
    const QStringList &monthOptions() const { return m_months; }
    std::optional<QString> selectedMonth() const { return m_selectedMonth; }
    std::optional<QString> selectedUser() const { return m_selectedUser; }
    bool isLoading() const { return m_loading > 0; }
    const QStringList &truongHopOptions() const { return m_cases; }
    std::optional<QString> fetchedUserRole() const { return m_fetchedRole; }
    int loadsFinished() const { return m_loadsFinished; }
    int writesFinished() const { return m_writesFinished; }
    int currentTab() const;
    void setCurrentTab(int index);

    // The filters ("Tất cả" is none): rebuild, then reload.
    void selectUser(std::optional<QString> user);
    void selectMonth(std::optional<QString> month);

    QCoro::Task<> _loadData();
    QCoro::Task<> _fetchUserRoleIfNeeded();
    QString _determineApprover(const QString &role) const;
    QCoro::Task<> _showAddNewEntryDialog();
    QCoro::Task<> _handleEdit(Model record);
    QCoro::Task<> _saveNewEntry(QDate first, QDate last, QString truongHop, QString note);
    QCoro::Task<> _updateEntry(
        QString uid, QDate first, QDate last, QString truongHop, QString note, double giaTriNgay);
    QCoro::Task<> _handleDelete(QString uid);
    QCoro::Task<> _handleApproval(QString uid, bool approved);

    // A short message at the bottom of the screen.
    void notify(const QString &text, int tone);

Q_SIGNALS:
    void stateChanged();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildLayout();
    void redraw();
    QWidget *buildRecordsList(const QList<Model> &records, bool isApprovalList);
    QWidget *recordCard(const Model &record, bool isApprovalList, QWidget *parent);
    void finishWrite(bool alive);
    bool localWriteFailed(const QString &error);

    QString m_username, m_userRole, m_approverUsername;
    ChamCongScreenType m_type;
    bool m_opened = false;
    QList<Model> m_mine, m_toApprove;
    QStringList m_users;
    QStringList m_months;
    std::optional<QString> m_selectedMonth, m_selectedUser;
    int m_loading = 1;
    bool m_firstLoadStarted = false;
    std::optional<QString> m_fetchedRole;
    QStringList m_cases;
    int m_loadsFinished = 0;
    int m_writesFinished = 0;

    QTabBar *m_tabs = nullptr;
    QComboBox *m_userBox = nullptr;
    QComboBox *m_monthBox = nullptr;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_progress = nullptr;
    QStackedWidget *m_pages = nullptr;
};
