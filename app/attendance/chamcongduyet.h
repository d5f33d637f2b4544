#pragma once

#include <QAbstractListModel>
#include <QCoroTask>
#include <QStyledItemDelegate>
#include <QWidget>
#include <optional>

#include "data/column_map.h"
#include "data/models/attendance_models.h"

class QComboBox;
class QLabel;
class QListView;

namespace vx::ui {
class BusyRing;
}

namespace vx::attendance {

// The check-in days an approver decides on: an approver column equal to the
// user ignoring case, and a half classified "Chấm bất thường". Table order.
QList<vx::data::ChamCongLSModel> selectForApproval(
    const QList<vx::data::ChamCongLSModel> &records, const QString &username);
// The listed records of one user ("" none) and one "MM/yyyy" month (none),
// newest first.
QList<vx::data::ChamCongLSModel> filterApprovals(const QList<vx::data::ChamCongLSModel> &records,
    const std::optional<QString> &user, const std::optional<QString> &month);
// The distinct non-empty authors, ascending.
QStringList approvalUsers(const QList<vx::data::ChamCongLSModel> &records);

struct Decision {
    nlohmann::ordered_json body; // posted to /chamcongupdate/<UID>
    vx::data::ColumnMap local; // written into ChamCongLS after a 200
};
// The decision on a day for the halves whose approver is exactly `username`.
// A rejection lowers the day value: 0.0 when both halves are the user's,
// else half of it (a missing value counting 0); the local row keeps an empty
// value empty.
Decision decide(const vx::data::ChamCongLSModel &record, const QString &username, bool accept);

// The shown days as rows, with the halves the user approves.
class ApprovalListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        UidRole = Qt::UserRole + 1,
        StartHalfRole, // the start half is the user's to decide
        EndHalfRole,
        WaitingRole, // one of the user's halves is still "Chưa xem"
        ValueRole, // the day value is shown (above 0)
    };
    explicit ApprovalListModel(QObject *parent = nullptr);

    void setRecords(QList<vx::data::ChamCongLSModel> records, const QString &username);
    const vx::data::ChamCongLSModel &recordAt(int row) const { return m_records[row]; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<vx::data::ChamCongLSModel> m_records;
    QString m_username;
};

// Paints a day's card: the day and its author, each of the user's halves
// with its state badge, the day value, and the two decision buttons while a
// half waits; a press on a button is a request.
class ApprovalCardDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ApprovalCardDelegate(QObject *parent);

    static int cardHeight(bool start, bool end, bool value, bool waiting);
    static QRect approveRect(const QRect &row);
    static QRect rejectRect(const QRect &row);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;

Q_SIGNALS:
    void decisionRequested(int row, bool accept);
};

} // namespace vx::attendance

// The approver's abnormal check-in days: the local copy of the check-in days
// (downloaded when the table is empty, or on "Làm mới"), filtered by user and
// month, each decided for the halves the user approves.
class ChamCongDuyetScreen final : public QWidget {
    Q_OBJECT
public:
    using ChamCongLSModel = vx::data::ChamCongLSModel;

    explicit ChamCongDuyetScreen(QString username, QWidget *parent = nullptr);

    QString username() const { return m_username; }
    bool loading() const { return m_loading > 0; }
    QString errorText() const { return m_error; }
    const QList<ChamCongLSModel> &listedRecords() const { return m_listed; }
    const QList<ChamCongLSModel> &shownRecords() const { return m_shown; }
    const QStringList &availableUsers() const { return m_users; }
    const QStringList &availableMonths() const { return m_months; }
    std::optional<QString> selectedUser() const { return m_selectedUser; }
    std::optional<QString> selectedMonth() const { return m_selectedMonth; }
    int loadsFinished() const { return m_loadsFinished; }
    int decisionsFinished() const { return m_decisionsFinished; }

    // `download`: fetch the list again and replace the local table ("Làm
    // mới"); otherwise the local rows, fetched only when there are none.
    QCoro::Task<> _loadPendingRecords(bool download = false);
    void _applyFilters();
    void selectUser(std::optional<QString> user);
    void selectMonth(std::optional<QString> month);
    QCoro::Task<> _updateApprovalStatus(ChamCongLSModel record, bool accept);

Q_SIGNALS:
    void stateChanged();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildLayout();
    void redraw();

    QString m_username;
    bool m_opened = false;
    int m_loading = 1;
    bool m_firstLoadStarted = false;
    QString m_error;
    QList<ChamCongLSModel> m_listed, m_shown;
    QStringList m_users, m_months;
    std::optional<QString> m_selectedUser, m_selectedMonth;
    int m_loadsFinished = 0;
    int m_decisionsFinished = 0;

    QComboBox *m_userBox = nullptr;
    QComboBox *m_monthBox = nullptr;
    QLabel *m_count = nullptr;
    vx::ui::BusyRing *m_ring = nullptr;
    QLabel *m_errorLabel = nullptr;
    QLabel *m_empty = nullptr;
    QListView *m_list = nullptr;
    vx::attendance::ApprovalListModel *m_model = nullptr;

public:
    QListView *listView() const { return m_list; }
    vx::attendance::ApprovalListModel *listModel() const { return m_model; }
};
