#include "session/location_provider.h"

#include <cmath>
#include <QLoggingCategory>
#include <QTimer>
#include <nlohmann/json.hpp>

#include "core/clock.h"
#include "core/errors.h"
#include "core/prefs.h"
#include "session/user_state.h"
#include "data/record_rules.h"

Q_LOGGING_CATEGORY(lcLocation, "vx.location")

namespace {

// A coordinate from a stored number or its text; anything else, or a value
// that is not finite, is no coordinate.
std::optional<double> coordinateOf(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    std::optional<double> d;
    if (v.typeId() == QMetaType::QString)
        d = vx::data::value::parseDecimal(v.toString());
    else if (bool ok = false; (d = v.toDouble(&ok)), !ok)
        d.reset();
    if (d && !std::isfinite(*d))
        d.reset();
    return d;
}

} // namespace

LocationData LocationData::fromMap(const QVariantMap &map)
{
    LocationData data;
    if (const auto d = coordinateOf(map.value(QStringLiteral("latitude"))))
        data.latitude = *d;
    if (const auto d = coordinateOf(map.value(QStringLiteral("longitude"))))
        data.longitude = *d;
    return data;
}

LocationProvider::LocationProvider(QObject *parent)
    : QObject(parent), m_address(QString::fromLatin1(FixedAddress))
{
    // The position is there before the first read; the writes follow on the
    // event loop so that listeners connected after construction hear of them.
    setFixedPosition();
    QTimer::singleShot(0, this, [this] {
        try {
            saveLastPosition();
            saveLastAddress();
        } catch (const vx::Error &e) {
            qCWarning(lcLocation).noquote() << "Error saving position: " + e.message();
        }
        Q_EMIT changed();
    });
}

std::optional<LocationData> LocationProvider::locationData() const
{
    if (!m_position)
        return std::nullopt;
    return LocationData{m_position->latitude, m_position->longitude};
}

QCoro::Task<> LocationProvider::fetchLocation()
{
    Q_EMIT changed();
    setFixedPosition();
    saveLastPosition();
    saveLastAddress();
    Q_EMIT changed();
    co_return;
}

void LocationProvider::setFixedPosition()
{
    Position p;
    p.timestamp = QDateTime::fromMSecsSinceEpoch(vx::Clock::current().now().toMSecsSinceEpoch(),
                                                 Qt::LocalTime);
    m_position = p;
}

QString LocationProvider::positionJson(const Position &p)
{
    // Every number as a JSON real (0.0), as the position service's own record writes it.
    nlohmann::ordered_json o = nlohmann::ordered_json::object();
    o["latitude"] = p.latitude;
    o["longitude"] = p.longitude;
    o["timestamp"] =
        vx::localIsoTimestamp(p.timestamp.toMSecsSinceEpoch() * 1000).toStdString();
    o["accuracy"] = p.accuracy;
    o["altitude"] = p.altitude;
    o["altitudeAccuracy"] = p.altitudeAccuracy;
    o["heading"] = p.heading;
    o["headingAccuracy"] = p.headingAccuracy;
    o["speed"] = p.speed;
    o["speedAccuracy"] = p.speedAccuracy;
    return QString::fromStdString(o.dump());
}

void LocationProvider::saveLastPosition()
{
    if (!m_position)
        return;
    vx::prefs::setString(QString::fromLatin1(vx::pref::LastPosition), positionJson(*m_position));
}

void LocationProvider::saveLastAddress()
{
    vx::prefs::setString(QString::fromLatin1(vx::pref::LastAddress), QString::fromLatin1(FixedAddress));
}
