#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QLocalServer;
class QWidget;

namespace vx::platform {

// One copy of the program per user profile. The first start holds a lock on
// a file of the profile's configuration folder for its whole run (the
// system releases it when the process ends, a crash or SIGKILL included)
// and listens for later starts, which ask it to bring its window forward and
// end before they touch the database or the preferences.
class RunningCopy final : public QObject {
public:
    // `folder`: the profile's configuration folder.
    explicit RunningCopy(const QString &folder);
    ~RunningCopy() override;
    RunningCopy(const RunningCopy &) = delete;
    RunningCopy &operator=(const RunningCopy &) = delete;

    // Whether this process holds the lock: the one copy that runs.
    bool isFirst() const { return m_lock >= 0; }

    // The first copy: `window` comes forward whenever a later start asks.
    void bringForwardOnRequest(QWidget *window);
    // How many later starts have asked so far.
    int requests() const { return m_requests; }

    // A later copy: asks the first to bring its window forward; says "VX
    // GROUP đang chạy" on the console either way. True when the first
    // answered.
    bool handOver(int waitMs = 3000);

    static QString runningText();

private:
    QString socketPath() const;

    QString m_folder;
    int m_lock = -1;
    QLocalServer *m_server = nullptr;
    QPointer<QWidget> m_window;
    int m_requests = 0;
};

} // namespace vx::platform
