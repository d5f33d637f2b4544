#include "platform/registry.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPlatform, "vx.platform", QtInfoMsg)

namespace vx::platform {

Registry &Registry::instance()
{
    static Registry registry;
    return registry;
}

void Registry::add(const QString &channel, std::shared_ptr<Facility> facility)
{
    if (!m_entries.count(channel))
        m_order << channel;
    m_entries[channel] = std::move(facility);
    if (auto *missing = dynamic_cast<UnavailableFacility *>(m_entries[channel].get()))
        qCDebug(lcPlatform) << "facility" << channel << "not available:" << missing->reason();
}

void Registry::clear()
{
    m_order.clear();
    m_entries.clear();
}

bool Registry::has(const QString &channel) const { return m_entries.count(channel) > 0; }

bool Registry::isAvailable(const QString &channel) const
{
    auto it = m_entries.find(channel);
    return it != m_entries.end() && it->second && it->second->available();
}

QString Registry::unavailableReason(const QString &channel) const
{
    auto it = m_entries.find(channel);
    if (it == m_entries.end() || !it->second)
        return describeMissing(channel);
    if (auto *missing = dynamic_cast<UnavailableFacility *>(it->second.get()))
        return missing->reason();
    return {};
}

std::shared_ptr<Facility> Registry::entry(const QString &channel) const
{
    auto it = m_entries.find(channel);
    return it == m_entries.end() ? nullptr : it->second;
}

QString Registry::describeMissing(const QString &channel) const
{
    auto it = m_entries.find(channel);
    if (it != m_entries.end())
        if (auto *missing = dynamic_cast<UnavailableFacility *>(it->second.get()))
            return QStringLiteral("Chức năng %1 không khả dụng: %2").arg(channel, missing->reason());
    return QStringLiteral("Chức năng %1 chưa được đăng ký trên máy này").arg(channel);
}

} // namespace vx::platform
