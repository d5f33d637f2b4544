#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/channels.h"
#include "platform/facility.h"

namespace vx::platform {

// The machine's credential store for passwords and tokens. Values never go
// to a plain file.
class SecureStore : public Facility {
public:
    static constexpr auto Channel = channel::SecureStore;

    virtual QCoro::Task<std::optional<QString>> read(const QString &key) = 0;
    virtual QCoro::Task<> write(const QString &key, const QString &value) = 0;
    virtual QCoro::Task<> remove(const QString &key) = 0;
    // Removes every entry this program wrote.
    virtual QCoro::Task<> removeAll() = 0;
    // True when secrets only last for this run (no credential service answered).
    virtual bool memoryOnly() const = 0;
};

} // namespace vx::platform
