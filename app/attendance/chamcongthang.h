#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "attendance/chamcongthang_data.h"

class QComboBox;
class QLabel;
class QStackedWidget;
class QTabWidget;
class QToolButton;

namespace vx::ui {
class PageHeader;
}

namespace vx::attendance {
class MonthListModel;

// The month choices from `today`: this year's months up to the current one
// and the twelve of last year, newest first, as "yyyy-MM".
QStringList monthOptionsFrom(QDate today);
// "Tháng MM/yyyy" of a "yyyy-MM" option.
QString monthOptionLabel(const QString &option);

struct BranchChoice {
    QStringList options;
    std::optional<QString> selected;
};
// The branch choices of `username` from the two settings; `own` adds "Của
// tôi" first and selects it.
BranchChoice branchChoiceFor(const QString &username, bool own);

inline const QString AllBranches = QStringLiteral("Tất cả");
inline const QString OwnRecords = QStringLiteral("Của tôi");
} // namespace vx::attendance

// A month of a branch's attendance: pick the month and the branch, download
// the four lists (one progress dialog per step), look at the check-ins and
// the requests as tables and save the monthly workbook. The second screen is
// this one for the user's own records.
class ChamCongThangScreen : public QWidget {
    Q_OBJECT
public:
    explicit ChamCongThangScreen(QString username, QWidget *parent = nullptr);

    QString username() const { return m_username; }
    bool ownRecords() const { return m_own; }
    vx::attendance::MonthlyAttendanceData &data() { return m_data; }
    const vx::attendance::MonthlyAttendanceData &data() const { return m_data; }
    const QStringList &monthOptions() const { return _monthOptions; }
    const QStringList &branchOptions() const { return _branchOptions; }
    QToolButton *syncButton() const { return m_sync; }
    QToolButton *downloadButton() const { return m_download; }
    QTabWidget *tabs() const { return m_tabs; }
    int syncsFinished() const { return m_syncsFinished; }
    int exportsFinished() const { return m_exportsFinished; }

    // What choosing in the drop-downs does.
    void selectMonth(const QString &month);
    void selectBranch(const QString &branch);

    void _generateMonthOptions();
    void _generateBranchOptions();
    QCoro::Task<> _showSyncConfirmation();
    QCoro::Task<> _startSyncProcess();
    QCoro::Task<> _exportToExcel();

protected:
    enum class Variant { Branches, Own };
    ChamCongThangScreen(QString username, Variant variant, QWidget *parent);

private:
    void buildLayout();
    void redraw();
    void refillTables();

    QString m_username;
    bool m_own = false;
    vx::attendance::MonthlyAttendanceData m_data;
    QStringList _monthOptions;
    QStringList _branchOptions;
    int m_syncsFinished = 0;
    int m_exportsFinished = 0;

    vx::ui::PageHeader *m_header = nullptr;
    QToolButton *m_sync = nullptr;
    QToolButton *m_download = nullptr;
    QComboBox *m_month = nullptr;
    QComboBox *m_branch = nullptr;
    QStackedWidget *m_content = nullptr;
    QTabWidget *m_tabs = nullptr;
    vx::attendance::MonthListModel *m_checkIns = nullptr;
    vx::attendance::MonthListModel *m_requests = nullptr;
    QStackedWidget *m_checkInPage = nullptr;
    QStackedWidget *m_requestPage = nullptr;
};

class ChamCongThang2Screen final : public ChamCongThangScreen {
    Q_OBJECT
public:
    explicit ChamCongThang2Screen(QString username, QWidget *parent = nullptr)
        : ChamCongThangScreen(std::move(username), Variant::Own, parent)
    {
    }
};
