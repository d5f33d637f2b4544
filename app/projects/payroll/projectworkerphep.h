#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

#include "projects/payroll/payroll_leave.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace vx::ui {
class BusyOverlay;
class PageHeader;
}

// "Tạo phép tự động": grants the month's automatic leave on day 28 to every
// eligible worker. It closes through its back arrow with true when records
// were saved, so the screen that opened it can reload.
class ProjectWorkerPhep final : public QWidget {
    Q_OBJECT
public:
    ProjectWorkerPhep(QString user, QString month, QWidget *parent = nullptr);
    ~ProjectWorkerPhep() override;

    // Pushes the screen on the navigator of `context` and waits until it
    // closes; true after a save.
    static QCoro::Task<bool> open(QWidget *context, QString user, QString month);

    struct LogEntry {
        QDateTime time;
        QString message;
        QString type;
    };

    bool isLoading() const { return m_isLoading; }
    bool isProcessing() const { return m_isProcessing; }
    bool canProcess() const { return m_canProcess; }
    QString statusMessage() const { return m_statusMessage; }
    const QList<LogEntry> &processLogs() const { return m_logs; }
    const vx::payroll::AutoLeaveRun &job() const { return *m_run; }

    QLineEdit *codeInput() const { return m_code; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *startButton() const { return m_start; }
    vx::ui::PageHeader *header() const { return m_header; }

    void checkSecretCode();
    QCoro::Task<> startAutomaticLeaveProcess();

private:
    void checkPermissions();
    void addLog(const QString &message, const QString &type = QStringLiteral("info"));
    void refresh();
    void goBack();

    QString m_user;
    QString m_month;
    bool m_isLoading = true;
    bool m_isProcessing = false;
    QString m_statusMessage = QStringLiteral("Đang kiểm tra quyền hạn...");
    bool m_canProcess = false;
    QList<LogEntry> m_logs;
    // Shared with a run under way, which goes on when the screen closes.
    std::shared_ptr<vx::payroll::AutoLeaveRun> m_run;

    vx::ui::PageHeader *m_header = nullptr;
    QFrame *m_statusCard = nullptr;
    QLabel *m_status = nullptr;
    QWidget *m_codeRow = nullptr;
    QLineEdit *m_code = nullptr;
    QPushButton *m_confirm = nullptr;
    QPushButton *m_start = nullptr;
    QScrollArea *m_logArea = nullptr;
    QVBoxLayout *m_logList = nullptr;
    vx::ui::BusyOverlay *m_overlay = nullptr;
};
