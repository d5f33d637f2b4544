#pragma once

#include <QAbstractListModel>
#include <QCoroTask>
#include <QDate>
#include <QListView>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>
#include <optional>
#include <vector>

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

namespace vx::attendance {

// The requests of one tab as rows; each card is collapsed until tapped.
class RequestListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        UidRole = Qt::UserRole + 1,
        CaseRole, // "Trường hợp: …"
        TotalRole, // "Tổng: …"
        StatusRole, // the shown status
        ExpandedRole,
        ButtonsRole, // the painted buttons' texts, left to right, while open
    };
    RequestListModel(ChamCongScreenType type, bool approvalList, QObject *parent = nullptr);

    bool isApprovalList() const { return m_approval; }
    ChamCongScreenType type() const { return m_type; }
    // New rows, every card collapsed.
    void setRecords(QList<ChamCongVangNghiTcaModel> records);
    const ChamCongVangNghiTcaModel &recordAt(int row) const { return m_records[row]; }
    bool isExpanded(int row) const { return m_expanded[size_t(row)]; }
    void toggle(int row);
    // The card's two buttons: "Xóa", "Sửa" or "Từ chối", "Đồng ý"; none for
    // a decided request or one without UID.
    QStringList buttons(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    ChamCongScreenType m_type;
    bool m_approval;
    QList<ChamCongVangNghiTcaModel> m_records;
    std::vector<bool> m_expanded;
};

// Paints a request's card: the status dot and the days, the case, the total
// and the status; opened, the author, the approver, the note and the two
// buttons. A press on a button is a request; a tap elsewhere on the card
// opens or closes it.
class RequestCardDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit RequestCardDelegate(QListView *view);

    // The card's buttons in `row` (the view's rect of an opened card with
    // buttons): 0 the left one ("Xóa", "Từ chối"), 1 the right one.
    static QRect buttonRect(const QRect &row, int which);
    static int cardHeight(const ChamCongVangNghiTcaModel &record, bool expanded, bool buttons,
        int width, const QFont &font);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;

Q_SIGNALS:
    // which: 0 the left button, 1 the right one.
    void buttonPressed(int row, int which);

private:
    QListView *m_view;
};

} // namespace vx::attendance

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

    // A dialog hands over one write, however often "Lưu" is pressed.
    bool m_saved = false;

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
    QWidget *buildRecordsList(bool isApprovalList);
    void pressButton(bool isApprovalList, int row, int which);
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
    // "+ Mới": held from its press, through its dialog, to the end of the
    // write the dialog hands over.
    QPushButton *m_add = nullptr;
    // Per tab (0 "Của tôi", 1 "Xét duyệt"): the empty text or the cards.
    QStackedWidget *m_tabPages[2] = {};
    QWidget *m_emptyPages[2] = {};
    QListView *m_views[2] = {};
    vx::attendance::RequestListModel *m_models[2] = {};

public:
    QListView *listView(bool isApprovalList) const { return m_views[isApprovalList]; }
    vx::attendance::RequestListModel *listModel(bool isApprovalList) const
    {
        return m_models[isApprovalList];
    }
};
