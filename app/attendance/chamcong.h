#pragma once

#include <QJsonObject>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "location_provider.h"

// The employee check-in screen, for the session's current-user map (which
// may be absent). It is built inside a LocationScope, whose provider serves
// it and the pages it opens.
class ChamCongScreen final : public QWidget {
    Q_OBJECT
public:
    explicit ChamCongScreen(std::optional<QJsonObject> userData, QWidget *parent = nullptr);

    const std::optional<QJsonObject> &userData() const { return m_userData; }
    // The provider found when the screen was built; null outside a scope.
    LocationProvider *locationProvider() const { return m_location; }

private:
    std::optional<QJsonObject> m_userData;
    QPointer<LocationProvider> m_location;
};
