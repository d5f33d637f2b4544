#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QWidget>
#include <array>
#include <optional>

class QGridLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace vx::ui {
class BusyRing;
class PageHeader;
} // namespace vx::ui

namespace vx::attendance {

// This month's figures from a reply of /chamcongls/<user>: the user's days
// whose Ngay begins with `month` ("yyyy-MM"). A value that does not read adds
// nothing (a console line says so) and its day still counts. A body that is
// no list of objects, or a Ngay or NguoiDung that is not text, throws.
struct MonthFigures {
    double totalCong = 0;
    qint64 workDays = 0;
    qint64 lateMinutes = 0;
};
MonthFigures monthFigures(const QByteArray &body, const QString &username, const QString &month);

// The hub's seven counts, in the order of its warning lines.
enum HubCount {
    VangToApprove,
    NghiToApprove,
    TcaToApprove,
    OwnVang,
    OwnNghi,
    OwnTca,
    OwnUnapprovedCheckIns,
    HubCountSize
};
using HubCounts = std::array<qint64, HubCountSize>;

// What one full refresh brought. The refresh finishes its steps (the
// requests download, the stored figures) whether or not the hub still exists.
struct HubRefresh {
    int status = 0; // of /chamcongls/; 0 when no answer came
    QString error; // set when the refresh failed before any figure
    MonthFigures figures; // on 200
    std::optional<std::array<std::optional<qint64>, HubCountSize>> counts; // on 200
    QDateTime finishedAt;
};
QCoro::Task<HubRefresh> refreshHub(QString username);

} // namespace vx::attendance

// The attendance hub, opened from the check-in screen's "Báo/Duyệt khác"
// with the user's name, role and approver: this month's figures (downloaded
// once a calendar day, else kept in the preferences), warnings about
// requests and check-in days waiting for a decision, and the buttons into the
// other attendance screens.
class ChamCong2Screen final : public QWidget {
    Q_OBJECT
public:
    ChamCong2Screen(
        QString username, QString userRole, QString approverUsername, QWidget *parent = nullptr);

    QString username() const { return m_username; }
    QString userRole() const { return m_userRole; }
    QString approverUsername() const { return m_approverUsername; }

    bool loading() const { return m_loading; }
    QString statusText() const { return m_status; }
    const vx::attendance::MonthFigures &figures() const { return m_figures; }
    const vx::attendance::HubCounts &counts() const { return m_counts; }
    std::optional<QDateTime> lastRefresh() const { return m_lastRefresh; }
    bool canRecordDrivers() const { return m_drivers; }
    bool canOpenMonthlySummary() const { return m_monthly; }
    // The labels of the shown buttons, in order.
    QStringList buttonLabels() const;
    int refreshesFinished() const { return m_refreshesFinished; }

    void _checkUserPermissions();
    QCoro::Task<> _checkAndLoadData();
    void _loadCachedStats();
    QCoro::Task<> _loadUserStats();

Q_SIGNALS:
    void stateChanged();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    void redraw();
    void open(QWidget *page);
    void addFunctionButton(const QString &icon, const QString &label, const QColor &colour,
        std::function<QWidget *()> make);

    QString m_username, m_userRole, m_approverUsername;
    bool m_opened = false;
    bool m_loading = true;
    QString m_status;
    vx::attendance::MonthFigures m_figures;
    std::optional<QDateTime> m_lastRefresh;
    vx::attendance::HubCounts m_counts {};
    bool m_drivers = false;
    bool m_monthly = false;
    int m_refreshesRunning = 0;
    int m_refreshesFinished = 0;

    vx::ui::PageHeader *m_header = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_deptCard = nullptr;
    QLabel *m_deptRole = nullptr;
    QLabel *m_deptApprover = nullptr;
    vx::ui::BusyRing *m_figuresRing = nullptr;
    QWidget *m_figuresBody = nullptr;
    QLabel *m_totalCong = nullptr;
    QLabel *m_workDays = nullptr;
    QLabel *m_lateMinutes = nullptr;
    QWidget *m_warnings = nullptr;
    std::array<QLabel *, vx::attendance::HubCountSize> m_warningLines {};
    QGridLayout *m_grid = nullptr;
    QStringList m_buttonLabels;
    QLabel *m_statusLabel = nullptr;
};
