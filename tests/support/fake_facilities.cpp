/*
 * Backs the secure store with a plain hash and the URL launcher with two lists, so no call here
 * suspends midway and its effect can be read straight from the public fields.
 */
#include "support/fake_facilities.h"

namespace vx::test {

QCoro::Task<std::optional<QString>> FakeSecureStore::read(const QString &key)
{
    auto it = values.constFind(key);
    // A missing key gives nullopt, while a stored empty string still comes back as a value.
    if (it == values.constEnd())
        co_return std::nullopt;
    co_return *it;
}

QCoro::Task<> FakeSecureStore::write(const QString &key, const QString &value)
{
    values.insert(key, value);
    co_return;
}

QCoro::Task<> FakeSecureStore::remove(const QString &key)
{
    values.remove(key);
    co_return;
}

QCoro::Task<> FakeSecureStore::removeAll()
{
    ++removeAllCalls;
    values.clear();
    co_return;
}

bool FakeUrlLauncher::launch(const QUrl &url, Mode mode)
{
    launched << url;
    modes << mode;
    return succeed;
}

} // namespace vx::test
