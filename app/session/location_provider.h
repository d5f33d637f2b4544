#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <optional>

// The position handed to screens.
struct LocationData {
    std::optional<double> latitude;
    std::optional<double> longitude;

    static LocationData fromMap(const QVariantMap &map);
};

// A full position reading.
struct Position {
    double latitude = 0;
    double longitude = 0;
    QDateTime timestamp; // local
    double accuracy = 0;
    double altitude = 0;
    double altitudeAccuracy = 0;
    double heading = 0;
    double headingAccuracy = 0;
    double speed = 0;
    double speedAccuracy = 0;
    std::optional<int> floor;
    bool isMocked = false;
};

// The device position for check-in and delivery confirmation. The desktop
// program asks no position service: every request yields latitude 0,
// longitude 0 and the address "Sai vi tri", recorded in the preferences.
class LocationProvider final : public QObject {
    Q_OBJECT
public:
    static constexpr auto FixedAddress = "Sai vi tri";

    explicit LocationProvider(QObject *parent = nullptr);

    std::optional<LocationData> locationData() const;
    const std::optional<Position> &position() const { return m_position; }
    QString address() const { return m_address; }

    // Refreshes the fixed position (new time stamp) and writes last_position
    // and last_address; preference failures throw.
    QCoro::Task<> fetchLocation();

    // The JSON text stored under last_position.
    static QString positionJson(const Position &position);

Q_SIGNALS:
    void changed();

private:
    void setFixedPosition();
    void saveLastPosition();
    void saveLastAddress();

    std::optional<Position> m_position;
    QString m_address;
};
