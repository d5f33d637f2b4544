#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

class HDPageSync;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
namespace vx::platform {
class MediaPlayer;
}
namespace vx::ui {
class SyncStepRunner;
}

// The entry page of the contracts module. Over its background video it
// downloads the user's contract role, periods and the eight contract tables
// in nine steps, then puts the contracts dashboard in its own place. A step
// under way when the page closes finishes its own work; nothing more starts
// and nothing is shown.
class HDPage final : public QWidget {
    Q_OBJECT
public:
    static constexpr auto VideoAsset = "qrc:/assets/appvideohopdong.mp4";
    static constexpr auto PictureAsset = ":/assets/vidhopdong.png";
    static constexpr auto CurrentUserPath = "/current-user";
    static constexpr auto LastSyncTimeKey = "last_sync_time";

    explicit HDPage(QWidget *parent = nullptr);
    ~HDPage() override;

    QString username() const { return m_username; }
    const HDPageSync *sync() const { return m_sync; }
    const vx::ui::SyncStepRunner *runner() const { return m_runner; }
    bool isRunning() const;
    bool isFailed() const;
    int doneCount() const;
    vx::platform::MediaPlayer *player() const;
    bool isVideoSetUp() const { return m_videoSetUp; }

    QWidget *panel() const { return m_panel; }
    QPushButton *startButton() const { return m_start; }
    QPushButton *skipButton() const { return m_skip; }
    QPushButton *continueButton() const { return m_continue; }
    QPushButton *retryButton() const { return m_retry; }
    QWidget *warningLine() const { return m_warning; }
    QProgressBar *progressBar() const { return m_bar; }
    QLabel *statusLabel() const { return m_status; }
    QLabel *doneLabel() const { return m_doneText; }
    // The count lines as shown: "HopDong|3 bản ghi".
    QStringList countLines() const;

    // The user name from `current_user`, else from the backend.
    QCoro::Task<> _loadUsername();
    // A run; ignored while one is in progress.
    void startSync();
    void _skipRemainingSync();

Q_SIGNALS:
    // A run ended and the page has updated (not sent once the page is gone).
    void runFinished();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<> _startSyncProcess();
    // The step loop; true when all nine steps completed.
    QCoro::Task<bool> _performSync(QString username);
    void _initializeVideo();
    void keepPlaying();
    void refresh();
    void handOver();
    void showMessage(const QString &text, const QColor &colour);
    void showCriticalError(const QString &error);

    HDPageSync *m_sync;
    vx::ui::SyncStepRunner *m_runner;
    QString m_username;
    bool m_inRun = false;
    bool m_handedOver = false;
    bool m_videoSetUp = false;
    QPointer<vx::platform::MediaPlayer> m_player;
    QPixmap m_picture;

    QWidget *m_panel = nullptr;
    QLabel *m_status = nullptr;
    QProgressBar *m_bar = nullptr;
    QLabel *m_doneText = nullptr;
    QPushButton *m_skip = nullptr;
    QWidget *m_counts = nullptr;
    QVBoxLayout *m_countsLayout = nullptr;
    QWidget *m_warning = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_continue = nullptr;
    QPushButton *m_retry = nullptr;
};

namespace vx::contracts {

// Preferences the role step writes.
inline constexpr auto UserHdRoleKey = "user_hd_role";
inline constexpr auto CurrentPeriodKey = "hd_current_period";
inline constexpr auto NextPeriodKey = "hd_next_period";

inline constexpr auto RolePath = "/hdrole/";

// The user name a stored `current_user` names: its `username` entry, or the
// stored text itself when that is no JSON object with a text there. None
// when nothing (or an empty text) is stored.
std::optional<QString> usernameOfStoredSession(const std::optional<QString> &stored);

// The nine steps' labels, in step order.
QStringList syncStepLabels();

} // namespace vx::contracts

// The contract download that HDPage runs one step at a time: step 1 the
// user's contract role and open periods, steps 2 to 9 one contract table each.
// It holds what the steps set on the page (role, periods, the user-error flag,
// the record counts) and announces every change with changed(), so the page
// redraws after each one.
class HDPageSync final : public QObject {
    Q_OBJECT
public:
    static constexpr int StepCount = 9;

    explicit HDPageSync(QObject *parent = nullptr);

    const QString &role() const { return m_role; }
    const QString &currentPeriod() const { return m_currentPeriod; }
    const QString &nextPeriod() const { return m_nextPeriod; }
    bool userError() const { return m_userError; }
    // Set by the page when a step fails, cleared before every step.
    void setUserError(bool on);
    // Table name and rows received, in the order the steps completed.
    const QList<QPair<QString, qint64>> &recordCounts() const { return m_recordCounts; }
    void clearRecordCounts();

    // One step, index 0 to 8. Fails with a vx::Error whose text is for the
    // console only. After a successful step `current_user` holds what it held
    // before the step.
    QCoro::Task<> _executeSyncStep(int index, QString username);

    // Steps 2 to 9: GET "/<pathWord>/<user>" and the reply into `table`.
    QCoro::Task<> _syncTableData(QString pathWord, QString username, QString table);
    // Replaces `table` with the rows of `listBody`, a JSON array of objects:
    // every object is read before the table is touched, and the clear and the
    // insert run in one transaction. Gives the number stored.
    static QCoro::Task<qint64> _saveTableData(QString table, QByteArray listBody);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> syncRole(QString username);
    void setRecordCount(const QString &table, qint64 count);

    QString m_role;
    QString m_currentPeriod;
    QString m_nextPeriod;
    bool m_userError = false;
    QList<QPair<QString, qint64>> m_recordCounts;
};
