#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <optional>

// Who is signed in, as the backend granted it, for the whole run and across
// runs. One shared instance: UserState::instance().
//
// The user map has the text members "username", "name", "employee_id",
// "cham_cong" and "queryType".
class UserState final : public QObject {
    Q_OBJECT
public:
    static UserState &instance();

    bool isAuthenticated() const { return m_isAuthenticated; }
    const std::optional<QJsonObject> &currentUser() const { return m_currentUser; }
    // A member of the current user map, or the empty text.
    QString currentUserValue(const QString &key) const;
    QString queryType() const { return m_queryType; }
    const std::optional<QString> &chamCong() const { return m_chamCong; }

    // Each finishes after its writes; preference-store failures throw.
    QCoro::Task<> setUser(QJsonObject user);
    QCoro::Task<> setLoginResponse(QString reply);
    QCoro::Task<> setUpdateResponses(QString chamCong);
    // Throws FormatError for a stored user that is not a JSON object (or null)
    // or whose queryType is not text; members set before that stay.
    QCoro::Task<> loadUser();
    QCoro::Task<> clearUser();

    // The user map as stored under current_user (members in map order).
    static QString userJson(const QJsonObject &user);

Q_SIGNALS:
    void changed();

private:
    UserState() = default;

    bool m_isAuthenticated = false;
    std::optional<QJsonObject> m_currentUser;
    QString m_queryType = QStringLiteral("0");
    std::optional<QString> m_chamCong;
};

namespace vx::pref {
inline constexpr auto CurrentUser = "current_user";
inline constexpr auto IsAuthenticated = "is_authenticated";
inline constexpr auto ChamCong = "cham_cong";
inline constexpr auto LoginResponse = "login_response";
inline constexpr auto UpdateResponse1 = "update_response1";
inline constexpr auto UpdateResponse2 = "update_response2";
inline constexpr auto UpdateResponse3 = "update_response3";
inline constexpr auto UpdateResponse4 = "update_response4";
inline constexpr auto Username = "username";
inline constexpr auto InstanceId = "instance_id";
inline constexpr auto LastPosition = "last_position";
inline constexpr auto LastAddress = "last_address";
} // namespace vx::pref
