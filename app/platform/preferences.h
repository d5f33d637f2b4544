#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "platform/channels.h"
#include "platform/facility.h"

namespace vx::platform {

// Typed key-value store that survives restarts: each value keeps its kind
// (bool, int, double, text, text list).
class Preferences : public Facility {
public:
    static constexpr auto Channel = channel::Preferences;

    virtual std::optional<bool> getBool(const QString &key) const = 0;
    virtual std::optional<qint64> getInt(const QString &key) const = 0;
    virtual std::optional<double> getDouble(const QString &key) const = 0;
    virtual std::optional<QString> getString(const QString &key) const = 0;
    virtual std::optional<QStringList> getStringList(const QString &key) const = 0;
    // The stored value with its kind, or an invalid QVariant.
    virtual QVariant get(const QString &key) const = 0;

    // Each setter returns false when the value could not be written to disk.
    virtual bool setBool(const QString &key, bool value) = 0;
    virtual bool setInt(const QString &key, qint64 value) = 0;
    virtual bool setDouble(const QString &key, double value) = 0;
    virtual bool setString(const QString &key, const QString &value) = 0;
    virtual bool setStringList(const QString &key, const QStringList &value) = 0;

    virtual bool contains(const QString &key) const = 0;
    virtual QStringList keys() const = 0;
    virtual bool remove(const QString &key) = 0;
    virtual bool clear() = 0;
    // Reads the file again (another process may have written it).
    virtual void reload() = 0;
};

} // namespace vx::platform
