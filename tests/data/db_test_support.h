#pragma once

#include <QByteArray>
#include <QEventLoop>
#include <exception>
#include <optional>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "data/sqlite.h"
#include "platform/linux/json_preferences.h"
#include "platform/linux/linux_paths.h"
#include "support/test_env.h"

// Readable QString output in failed assertions.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace vx::test {

// Collects the database layer's console lines while alive.
class DbLog {
public:
    DbLog();
    ~DbLog();
    QStringList lines() const;
    void clear();
};

// An XLSX file written with libxlsxwriter: one sheet per list of rows; a
// cell is a QString, a whole number, a double, a bool or invalid (no cell).
QByteArray makeWorkbook(const QList<QList<QVariantList>> &sheets, const QStringList &names = {});

// Opens a file directly, beside DBHelper's connection.
inline std::unique_ptr<sqlite::Database> openRaw(const QString &path) { return sqlite::Database::open(path); }

// Like await(), but a task that fails rethrows here (QCoro's waitFor keeps
// the exception and never leaves its loop).
template<class T>
T run(QCoro::Task<T> &&task)
{
    std::exception_ptr error;
    std::optional<T> result;
    bool done = false;
    QEventLoop loop;
    auto runner = [&]() -> QCoro::Task<> {
        try {
            result.emplace(co_await std::move(task));
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto started = runner();
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

inline void run(QCoro::Task<> &&task)
{
    auto wrapped = [](QCoro::Task<> t) -> QCoro::Task<bool> {
        co_await std::move(t);
        co_return true;
    };
    run(wrapped(std::move(task)));
}

class DbTest : public AppTest {
protected:
    void TearDown() override;
    QString dbPath() const;
    void setFlag(bool value);
};

} // namespace vx::test
