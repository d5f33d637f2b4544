#pragma once

#include <QString>
#include <QStringList>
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
    // Drops every entry (tests).
    void clear();

    bool has(const QString &channel) const;
    bool isAvailable(const QString &channel) const;
    QStringList channels() const { return m_order; }
    // The reason text of an unavailable entry; empty when it is available.
    QString unavailableReason(const QString &channel) const;
    std::shared_ptr<Facility> entry(const QString &channel) const;

    // The facility behind T::Channel; throws UnavailableError when it is not there.
    template<class T>
    static T &get()
    {
        const QString channel = QString::fromLatin1(T::Channel);
        auto facility = std::dynamic_pointer_cast<T>(instance().entry(channel));
        if (!facility || !facility->available())
            throw UnavailableError(instance().describeMissing(channel));
        return *facility;
    }
    template<class T>
    static std::shared_ptr<T> find()
    {
        auto facility =
            std::dynamic_pointer_cast<T>(instance().entry(QString::fromLatin1(T::Channel)));
        return facility && facility->available() ? facility : nullptr;
    }

    QString describeMissing(const QString &channel) const;

private:
    QStringList m_order;
    std::map<QString, std::shared_ptr<Facility>> m_entries;
};

} // namespace vx::platform
