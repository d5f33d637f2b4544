/*
 * Keeps facilities by channel name and makes the late ones on demand. Lookups of a facility go
 * through resolve(), which takes a registered maker out of its entry, runs it once and stores the
 * result for later calls. has() answers from the map without making anything.
 */
#include "platform/registry.h"

#include <QLoggingCategory>

// Debug messages are off by default here: a facility that add() finds unavailable stays quiet,
// while one found unavailable on first use is logged as information.
Q_LOGGING_CATEGORY(lcPlatform, "vx.platform", QtInfoMsg)

namespace vx::platform {

Registry &Registry::instance()
{
    static Registry registry;
    return registry;
}

void Registry::add(const QString &channel, std::shared_ptr<Facility> facility)
{
    // Registering a channel again replaces its entry but keeps its first place in the order,
    // without a duplicate.
    if (!m_entries.count(channel))
        m_order << channel;
    if (auto *missing = dynamic_cast<UnavailableFacility *>(facility.get()))
        qCDebug(lcPlatform) << "facility" << channel << "not available:" << missing->reason();
    m_entries[channel] = Entry { std::move(facility), {} };
}

void Registry::addOnFirstUse(
    const QString &channel, std::function<std::shared_ptr<Facility>()> make)
{
    if (!m_entries.count(channel))
        m_order << channel;
    m_entries[channel] = Entry { nullptr, std::move(make) };
}

std::shared_ptr<Facility> Registry::resolve(const QString &channel) const
{
    auto it = m_entries.find(channel);
    if (it == m_entries.end())
        return nullptr;
    if (it->second.make) {
        // Taken out first: a maker that asks for its own channel gets nothing
        // instead of recursing.
        auto make = std::move(it->second.make);
        // A moved-from std::function is in an unspecified state; null marks the maker as used.
        it->second.make = nullptr;
        auto facility = make();
        if (auto *missing = dynamic_cast<UnavailableFacility *>(facility.get()))
            qCInfo(lcPlatform) << "facility" << channel << "not available:" << missing->reason();
        // The maker may have cleared the registry (tests): look again.
        it = m_entries.find(channel);
        // The caller still gets the facility, though nothing is stored.
        if (it == m_entries.end())
            return facility;
        it->second.facility = std::move(facility);
    }
    return it->second.facility;
}

void Registry::clear()
{
    m_order.clear();
    m_entries.clear();
}

bool Registry::has(const QString &channel) const
{
    return m_entries.count(channel) > 0;
}

bool Registry::isAvailable(const QString &channel) const
{
    auto facility = resolve(channel);
    return facility && facility->available();
}

QString Registry::unavailableReason(const QString &channel) const
{
    auto facility = resolve(channel);
    if (!facility)
        return describeMissing(channel);
    if (auto *missing = dynamic_cast<UnavailableFacility *>(facility.get()))
        return missing->reason();
    return {};
}

std::shared_ptr<Facility> Registry::entry(const QString &channel) const
{
    return resolve(channel);
}

QString Registry::describeMissing(const QString &channel) const
{
    // A maker that has run is not run again here, so get() can ask for the reason after a failed
    // lookup.
    if (auto facility = resolve(channel))
        if (auto *missing = dynamic_cast<UnavailableFacility *>(facility.get()))
            return QStringLiteral("Chức năng %1 không khả dụng: %2")
                .arg(channel, missing->reason());
    return QStringLiteral("Chức năng %1 chưa được đăng ký trên máy này").arg(channel);
}

} // namespace vx::platform
