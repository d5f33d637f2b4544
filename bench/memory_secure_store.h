/*
 * Keeps values in a hash that lives as long as the object; each call finishes without waiting, so
 * a read sees earlier writes.
 */
#pragma once

// The secure store of the benchmarks: the client token in memory.
#include <QHash>
#include <QString>
#include <optional>

#include "platform/secure_store.h"

class BenchSecureStore final : public vx::platform::SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(const QString &key) override
    {
        auto it = m_values.constFind(key);
        // A missing key gives nullopt, while a stored empty string still counts as a value.
        co_return it == m_values.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }
    QCoro::Task<> write(const QString &key, const QString &value) override
    {
        m_values.insert(key, value);
        co_return;
    }
    QCoro::Task<> remove(const QString &key) override
    {
        m_values.remove(key);
        co_return;
    }
    QCoro::Task<> removeAll() override
    {
        m_values.clear();
        co_return;
    }
    bool memoryOnly() const override { return true; }

private:
    QHash<QString, QString> m_values;
};
