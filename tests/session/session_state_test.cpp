/*
 * Checks how the user state and the credentials pass between memory and two stores, the
 * preferences and the secure entries. The tests seed the stores directly, await one operation, and
 * compare the members, the stored keys and, where listeners matter, the number of changed signals.
 * UserState and UserCredentials are shared instances that outlive a single step, so a known
 * starting point has to be made by clearing or seeding first.
 */
#include <QSignalSpy>

#include "core/errors.h"
#include "session/session_fixture.h"
#include "session/user_credentials.h"
#include "session/user_state.h"

using namespace vx::test;

namespace {
// A null role leaves queryType out of the map altogether, so user(QString()) is a user without a
// role, not one with an empty role.
QJsonObject user(const QString &role = QStringLiteral("2"))
{
    QJsonObject u{{"username", "nv01"},
                  {"name", QStringLiteral("Nguyễn Văn An")},
                  {"employee_id", "VX001"},
                  {"cham_cong", "01/06: 07:55\n02/06: 08:01"}};
    if (!role.isNull())
        u.insert("queryType", role);
    return u;
}
} // namespace

class StateTest : public SessionTest {
protected:
    UserState &state = UserState::instance();
};

// Each row: what the preference store holds before loadUser, and what comes out.
TEST_F(StateTest, LoadUserCases)
{
    // An empty optional means that the key is not written at all. The two throwing rows still
    // expect authenticated to be true: the stored flag has been taken over by the time the bad
    // user text fails. A queryType that is the number 2 rather than text reads as "0".
    const struct {
        const char *what;
        std::optional<QString> currentUser;
        std::optional<bool> isAuthenticated;
        std::optional<QString> chamCong;
        bool throws;
        bool authenticated;
        bool hasUser;
        QString queryType;
        std::optional<QString> expectedChamCong;
    } cases[] = {
        {"fresh installation", {}, {}, {}, false, false, false, "0", {}},
        {"flag without user", {}, true, {}, false, true, false, "0", {}},
        {"stored session", UserState::userJson(user("4")), true, QStringLiteral("a\nb"), false, true, true, "4", QStringLiteral("a\nb")},
        {"user without role", UserState::userJson(user(QString())), true, {}, false, true, true, "0", {}},
        {"JSON null", QStringLiteral("null"), true, QStringLiteral("x"), false, true, false, "0", QStringLiteral("x")},
        {"not JSON", QStringLiteral("{oops"), true, {}, true, true, false, "0", {}},
        {"a list", QStringLiteral("[1]"), true, {}, true, true, false, "0", {}},
        {"role not text", QStringLiteral(R"({"username":"a","queryType":2})"), false, {}, true, false, true, "0", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        prefs().clear();
        await(state.clearUser()); // members back to none; queryType as the last row left it
        if (c.currentUser) prefs().setString("current_user", *c.currentUser);
        if (c.isAuthenticated) prefs().setBool("is_authenticated", *c.isAuthenticated);
        if (c.chamCong) prefs().setString("cham_cong", *c.chamCong);
        // Made after clearUser, which emits changed itself and would otherwise spoil the count of
        // one.
        QSignalSpy spy(&state, &UserState::changed);
        if (c.throws) {
            EXPECT_THROW(await(state.loadUser()), vx::FormatError);
            // Listeners hear nothing of a failed load, although isAuthenticated may have changed
            // by then.
            EXPECT_EQ(spy.count(), 0);
        } else {
            await(state.loadUser());
            EXPECT_EQ(spy.count(), 1);
            EXPECT_EQ(state.queryType(), c.queryType);
            EXPECT_EQ(state.chamCong(), c.expectedChamCong);
        }
        EXPECT_EQ(state.isAuthenticated(), c.authenticated);
        EXPECT_EQ(state.currentUser().has_value(), c.hasUser);
    }
}

TEST_F(StateTest, WritesAndNotifications)
{
    QSignalSpy spy(&state, &UserState::changed);

    await(state.setUser(user(QString())));
    EXPECT_EQ(state.queryType(), "0"); // a map without a role
    await(state.setUser(user("2")));
    EXPECT_TRUE(state.isAuthenticated());
    EXPECT_EQ(state.currentUserValue("name"), QStringLiteral("Nguyễn Văn An"));
    // The whole text is compared, so the order of the keys counts. QJsonObject sorts its keys and
    // would put username last, so this order has to come from the writing code. In the raw string,
    // \n is the two-character JSON escape, not a line break.
    EXPECT_EQ(prefs().getString("current_user"),
              QStringLiteral(R"({"username":"nv01","name":"Nguyễn Văn An","employee_id":"VX001",)"
                             R"("cham_cong":"01/06: 07:55\n02/06: 08:01","queryType":"2"})"));
    EXPECT_EQ(prefs().getBool("is_authenticated"), true);

    await(state.setLoginResponse("OK@Nguyễn Văn An@VX001@x@2"));
    EXPECT_EQ(prefs().getString("login_response"), QStringLiteral("OK@Nguyễn Văn An@VX001@x@2"));

    // Seeded so that the overwriting shows: this key must go from a cached list to empty text.
    prefs().setString("update_response4", "[{\"cached\":1}]");
    await(state.setUpdateResponses("01/06: 07:55"));
    // A null and an empty QString compare equal, so an empty stored text satisfies this.
    for (const char *k : {"update_response1", "update_response2", "update_response3", "update_response4"})
        EXPECT_EQ(prefs().getString(k), QString()) << k;
    EXPECT_EQ(prefs().getString("cham_cong"), "01/06: 07:55");
    EXPECT_EQ(state.chamCong(), "01/06: 07:55");

    await(state.clearUser());
    // Matches the five awaited calls since the spy was made: setUser twice, setLoginResponse,
    // setUpdateResponses and clearUser.
    EXPECT_EQ(spy.count(), 5);
    EXPECT_FALSE(state.isAuthenticated());
    EXPECT_FALSE(state.currentUser());
    EXPECT_FALSE(state.chamCong());
    EXPECT_EQ(state.queryType(), "2"); // the role stays
    EXPECT_EQ(prefs().getBool("is_authenticated"), true); // and so does the flag
    for (const char *k : {"current_user", "login_response", "update_response1", "update_response2",
                          "update_response3", "update_response4", "cham_cong"})
        EXPECT_FALSE(prefs().contains(k)) << k;
}

TEST_F(StateTest, CredentialsAreLowerCasedAndThePasswordStaysOutOfThePreferences)
{
    // Both stores are filled before instance() is awaited, because the object must already hold
    // the remembered values when it is handed out.
    prefs().setString("username", "nv01");
    secure().values.insert("password", "matkhau1");
    UserCredentials *creds = await(UserCredentials::instance());
    EXPECT_EQ(creds->username(), "nv01"); // remembered values are in place when handed out
    EXPECT_EQ(creds->password(), "matkhau1");
    EXPECT_EQ(await(UserCredentials::instance()), creds);
    // current() gives the same object without awaiting, here after instance() has completed.
    EXPECT_EQ(UserCredentials::current(), creds);

    QSignalSpy spy(creds, &UserCredentials::changed);
    // Both arguments are folded to lower case, the password too: "MatKhau@2" is kept as
    // "matkhau@2" in memory and in the secure store.
    await(creds->setCredentials("NV02.Site", "MatKhau@2"));
    EXPECT_EQ(creds->username(), "nv02.site");
    EXPECT_EQ(creds->password(), "matkhau@2");
    EXPECT_EQ(prefs().getString("username"), "nv02.site");
    EXPECT_EQ(secure().values.value("password"), "matkhau@2");
    // Goes through whatever keys exist instead of one known name, so a copy of the password under
    // an unexpected key fails as well.
    for (const QString &k : prefs().keys())
        EXPECT_NE(prefs().getString(k), "matkhau@2") << k.toStdString();

    await(creds->clearCredentials());
    // One setCredentials and one clearCredentials since the spy was made, hence two signals.
    EXPECT_EQ(spy.count(), 2);
    EXPECT_TRUE(creds->username().isEmpty() && creds->password().isEmpty());
    EXPECT_FALSE(prefs().contains("username"));
    EXPECT_FALSE(secure().values.contains("password"));
}

TEST_F(StateTest, ClearingEverythingTakesTheShellsSecureEntriesToo)
{
    prefs().setBool("db_reset_v30", true);
    prefs().setString("lastProjectSync", "2024-05-01");
    for (const char *k : {"password", "auth_token", "token_timestamp", "auth_timestamp"})
        secure().values.insert(k, "x");
    await(vx::clearPreferencesAndSecureEntries());
    // All but the record that the database file was migrated.
    EXPECT_EQ(prefs().keys(), QStringList{"db_reset_v30"});
    EXPECT_EQ(prefs().getBool("db_reset_v30"), true);
    // Checks the whole secure store, not only the four names seeded above.
    EXPECT_TRUE(secure().values.isEmpty());

    // Where it was never set, it stays unset.
    prefs().remove("db_reset_v30");
    prefs().setString("lastProjectSync", "2024-05-01");
    await(vx::clearPreferencesAndSecureEntries());
    EXPECT_TRUE(prefs().keys().isEmpty());
}
