#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>

#include "core/errors.h"
#include "platform/facility.h"

namespace vx::platform {

// Where the host hands its facilities to the library, each under its channel
// name. Modules reach a facility by its interface type: `Registry::get<Paths>()`.
class Registry final {
public:
    static Registry &instance();

    void add(const QString &channel, std::shared_ptr<Facility> facility);
    // Registers a facility that is made when it is first asked for (by get,
    // find, entry, isAvailable or unavailableReason), so that registering it
    // loads nothing. `make` runs once; it answers with an UnavailableFacility
    // (never throws) when the facility cannot be had.
    void addOnFirstUse(const QString &channel, std::function<std::shared_ptr<Facility>()> make);
    // Drops every entry (tests).
    void clear();

    bool has(const QString &channel) const;
    bool isAvailable(const QString &channel) const;
    QStringList channels() const { return m_order; }
    // The reason text of an unavailable entry; empty when it is available.
    QString unavailableReason(const QString &channel) const;
    std::shared_ptr<Facility> entry(const QString &channel) const;

    // The facility behind T::Channel; throws UnavailableError when it is not there.
    template <class T> static T &get()
    {
        const QString channel = QString::fromLatin1(T::Channel);
        auto facility = std::dynamic_pointer_cast<T>(instance().entry(channel));
        if (!facility || !facility->available())
            throw UnavailableError(instance().describeMissing(channel));
        return *facility;
    }
    template <class T> static std::shared_ptr<T> find()
    {
        auto facility
            = std::dynamic_pointer_cast<T>(instance().entry(QString::fromLatin1(T::Channel)));
        return facility && facility->available() ? facility : nullptr;
    }

    QString describeMissing(const QString &channel) const;

private:
    struct Entry {
        std::shared_ptr<Facility> facility;
        std::function<std::shared_ptr<Facility>()> make;
    };
    // The entry's facility, made now if it was registered for first use.
    std::shared_ptr<Facility> resolve(const QString &channel) const;

    QStringList m_order;
    mutable std::map<QString, Entry> m_entries;
};

} // namespace vx::platform
