#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QMainWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <exception>
#include <memory>
#include <optional>

#include "core/clock.h"
#include "support/fake_facilities.h"

class QDialog;

namespace vx::platform {
class JsonPreferences;
class LinuxPaths;
}

namespace vx::test {

// A clock that stands still until moved.
class FixedClock final : public Clock {
public:
    explicit FixedClock(QDateTime now) : m_now(std::move(now)) {}
    QDateTime now() const override { return m_now; }
    void set(QDateTime now) { m_now = std::move(now); }
    void advance(qint64 ms) { m_now = m_now.addMSecs(ms); }

private:
    QDateTime m_now;
};

// Bytes 0, 1, 2, … (wrapping), so ids and IVs are known in advance.
class CountingRandom final : public RandomSource {
public:
    QByteArray bytes(int count) override;
    int next = 0;
};

// Every test gets its own folder for preferences, database and documents,
// and a registry with every facility: the real Linux ones where they work
// offscreen, fakes for the rest.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString root() const { return m_dir.path(); }
    platform::JsonPreferences &prefs() { return *m_prefs; }
    FakeSecureStore &secure() { return *m_secure; }
    FakeUrlLauncher &urls() { return *m_urls; }
    FakeClipboard &clipboard() { return *m_clipboard; }
    QMainWindow &window() { return *m_window; }
    // Replaces the settings of the run with these values.
    void useSettings(const QJsonObject &values);
    // The window shown with a window-modal dialog over it, as a form that
    // asks for a file or shares one; null when it did not show.
    QDialog *showForm();
    // A small file of the test's own.
    static void writeSmallFile(const QString &path, const QByteArray &bytes);

    QTemporaryDir m_dir;
    std::shared_ptr<platform::LinuxPaths> m_paths;
    std::shared_ptr<platform::JsonPreferences> m_prefs;
    std::shared_ptr<FakeSecureStore> m_secure;
    std::shared_ptr<FakeUrlLauncher> m_urls;
    std::shared_ptr<FakeClipboard> m_clipboard;
    std::unique_ptr<QMainWindow> m_window;
};

// Runs a task to completion on a local event loop and rethrows what it threw.
// (QCoro 0.8's waitFor never returns when the task throws, so the task runs
// inside a wrapper that catches.)
template<class T>
T await(QCoro::Task<T> &&task)
{
    std::exception_ptr error;
    std::optional<T> result;
    auto run = [](QCoro::Task<T> t, std::exception_ptr &err,
                  std::optional<T> &out) -> QCoro::Task<> {
        try {
            out.emplace(co_await std::move(t));
        } catch (...) {
            err = std::current_exception();
        }
    };
    QCoro::waitFor(run(std::move(task), error, result));
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}
inline void await(QCoro::Task<> &&task)
{
    std::exception_ptr error;
    auto run = [](QCoro::Task<> t, std::exception_ptr &err) -> QCoro::Task<> {
        try {
            co_await std::move(t);
        } catch (...) {
            err = std::current_exception();
        }
    };
    QCoro::waitFor(run(std::move(task), error));
    if (error)
        std::rethrow_exception(error);
}

// How much longer every limit of a wait may be on this machine: the
// environment's VX_TEST_WAIT_FACTOR (default 1), read once.
double waitFactor();
// A nominal limit in milliseconds, scaled by waitFactor().
int scaledLimit(int ms);

// Generous on purpose: a wait that ends on its condition costs nothing, and a
// loaded two-core machine can take many seconds for what usually takes one.
// Kept well under the 120 s a test case may run.
constexpr int DefaultWaitMs = 30000;

// Spins the event loop until `done` holds or `ms` (scaled) pass; returns `done()`.
bool waitUntil(const std::function<bool()> &done, int ms = DefaultWaitMs);

} // namespace vx::test
