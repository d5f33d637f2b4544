/*
 * Checks that the location provider has a position from the start, announces it through its
 * changed signal and writes it to the preferences as JSON. A fixed clock makes the stored
 * timestamp exact, so a refresh can be compared with the first record. A separate test covers how
 * LocationData reads its numbers from a map.
 */
#include <QSignalSpy>

#include "session/location_provider.h"
#include "session/session_fixture.h"

using namespace vx::test;

class LocationTest : public SessionTest {};

TEST_F(LocationTest, FixedPositionIsThereAtOnceAndRecordedInThePreferences)
{
    auto clock = std::make_shared<FixedClock>(QDateTime::fromMSecsSinceEpoch(1714527000123, Qt::UTC));
    vx::Clock::setCurrent(clock);
    LocationProvider provider;
    ASSERT_TRUE(provider.locationData());
    EXPECT_EQ(provider.locationData()->latitude, 0.0);
    EXPECT_EQ(provider.locationData()->longitude, 0.0);
    EXPECT_EQ(provider.address(), "Sai vi tri");

    // The spy is attached after construction and still catches the first signal, so that signal
    // must come later, from the event loop, and not from the constructor.
    QSignalSpy spy(&provider, &LocationProvider::changed);
    ASSERT_TRUE(waitUntil([&] { return spy.count() == 1; }));
    const QString first = *prefs().getString("last_position");
    EXPECT_EQ(first.toStdString(), R"({"latitude":0.0,"longitude":0.0,"timestamp":"2024-05-01T08:30:00.123",)"
                     R"("accuracy":0.0,"altitude":0.0,"altitudeAccuracy":0.0,"heading":0.0,)"
                     R"("headingAccuracy":0.0,"speed":0.0,"speedAccuracy":0.0})");
    EXPECT_EQ(prefs().getString("last_address"), "Sai vi tri");

    // 61 seconds change both the minute and the second: 08:30:00.123 becomes 08:31:01.123.
    clock->advance(61000);
    await(provider.fetchLocation());
    EXPECT_EQ(spy.count(), 3); // before and after the refresh
    QString second = *prefs().getString("last_position");
    EXPECT_NE(second, first);
    // Putting the old time back must give the first text again, which proves that the timestamp is
    // the only thing the refresh changed.
    EXPECT_EQ(second.replace("08:31:01.123", "08:30:00.123").toStdString(), first.toStdString());
    EXPECT_EQ(provider.address(), "Sai vi tri");
}

TEST(LocationData, FromMap)
{
    const auto d = LocationData::fromMap({{"latitude", 10.77}, {"longitude", 106.7}});
    EXPECT_EQ(d.latitude, 10.77);
    EXPECT_EQ(d.longitude, 106.7);
    // A missing key leaves the coordinate unset, which is different from the valid value 0.0.
    EXPECT_FALSE(LocationData::fromMap({}).latitude);
    // A stored text is read as a number; "NaN", "inf" or a word is no coordinate.
    EXPECT_EQ(LocationData::fromMap({{"latitude", "10.5"}}).latitude, 10.5);
    // Text such as "inf" can pass a plain conversion to double, so being convertible is not
    // enough: the value must also be finite.
    for (const char *bad : {"NaN", "inf", "-Infinity", "abc"})
        EXPECT_FALSE(LocationData::fromMap({{"latitude", QString(bad)}, {"longitude", QString(bad)}}).latitude) << bad;
}
