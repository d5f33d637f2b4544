// The dashboard's history download: the eight report tables, started by
// "Nhận LS" and once automatically after opening.
#include <QLoggingCategory>
#include <QPointer>

#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/prefs.h"
#include "platform/preferences.h"
#include "projects/manager/manager_history.h"
#include "projects/manager/projectmanagement2.h"

Q_LOGGING_CATEGORY(lcManagerHistoryRun, "vx.manager")

using namespace std::chrono_literals;

namespace {

constexpr qint64 HistoryMaxAgeMs = 3600000;

} // namespace

bool ProjectManagement2::shouldLoadHistory() const
{
    if (!m_userType || m_userType->isEmpty())
        return false;
    qint64 last = 0;
    try {
        last = vx::prefs::store().getInt(QLatin1String(LastHistorySyncKey)).value_or(0);
    } catch (const std::exception &e) {
        qCWarning(lcManagerHistoryRun).noquote()
            << "Error reading last history sync: " + QString::fromUtf8(e.what());
    }
    const qint64 now = vx::Clock::current().now().toMSecsSinceEpoch();
    return now - last > HistoryMaxAgeMs;
}

void ProjectManagement2::updateLastSyncTime()
{
    const qint64 now = vx::Clock::current().now().toMSecsSinceEpoch();
    if (!vx::prefs::store().setInt(QLatin1String(LastHistorySyncKey), now))
        throw vx::Error(QStringLiteral("Không lưu được thời điểm đồng bộ lịch sử"));
}

QCoro::Task<> ProjectManagement2::checkAndLoadHistory()
{
    QPointer<ProjectManagement2> self(this);
    co_await vx::Delay::current().wait(1s);
    // Only the dashboard's existence counts: covered by a page or another
    // tab, it still runs its hourly history download.
    if (!self)
        co_return;
    if (shouldLoadHistory())
        vx::detach(loadHistory());
}

QCoro::Task<> ProjectManagement2::loadHistory()
{
    if (m_historyBusy)
        co_return;
    m_historyBusy = true;
    setStatusLine(QStringLiteral("Đang đồng bộ lịch sử..."));
    updateButtons();

    QPointer<ProjectManagement2> self(this);
    vx::manager::HistoryOptions options;
    options.baseUrl = m_baseUrl;
    options.username = m_username.toLower();
    options.timesheetTimeout = m_timesheetTimeout;
    // A closed dashboard lets the run finish its steps without it.
    options.status = [self](const QString &text) {
        if (self)
            self->setStatusLine(text);
    };
    std::exception_ptr failure;
    try {
        const bool complete = co_await vx::manager::downloadHistory(options);
        // The run is complete even when the dashboard closed meanwhile.
        if (complete)
            ProjectManagement2::updateLastSyncTime();
        if (complete && self) {
            showSuccess(QStringLiteral("Đồng bộ lịch sử thành công"));
            co_await loadDateList();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        const QString text = vx::describeError(failure);
        qCWarning(lcManagerHistoryRun).noquote() << "Error syncing history: " + text;
        showError(QStringLiteral("Không thể đồng bộ lịch sử: ") + text);
    }
    m_historyBusy = false;
    setStatusLine(QString());
    updateButtons();
}
