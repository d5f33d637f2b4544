#pragma once

#include <QEventLoop>
#include <QStringList>
#include <exception>
#include <optional>

#include "data/db_helper.h"
#include "support/test_env.h"

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace vx::test::recc {

// Collects the database layer's console lines while alive.
class DbLines {
public:
    DbLines();
    ~DbLines();
    QStringList lines() const;
    void clear();
    bool has(const QString &line) const { return lines().contains(line); }
};

// Runs a task to its end; a failure is rethrown here.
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

class RecordsDbTest : public AppTest {
protected:
    void TearDown() override
    {
        data::DBHelper::instance().releaseConnectionForTests();
        AppTest::TearDown();
    }
    data::DBHelper &db() { return data::DBHelper::instance(); }
    QList<QVariantMap> sql(const QString &statement, const QVariantList &args = {})
    {
        return run(db().rawQuery(statement, args));
    }
};

} // namespace vx::test::recc
