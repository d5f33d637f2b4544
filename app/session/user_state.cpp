/*
 * Holds the signed-in user in memory and mirrors it to the preference store, so that a later run
 * can restore it with loadUser. The setters write members and store together and then emit
 * changed, which is how the rest of the program learns of a new state. None of the coroutines
 * awaits anything: each runs straight through, and co_return is there to make it a Task that
 * callers can await.
 */
#include "session/user_state.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <nlohmann/json.hpp>

#include "core/errors.h"
#include "core/prefs.h"
#include "platform/preferences.h"

Q_LOGGING_CATEGORY(lcUserState, "vx.session.state")

namespace {

// QJsonDocument takes only an array or object at the top, so a value that is not text is wrapped
// in an array, printed, parsed again and taken out as element 0: true becomes "[true]" and then
// true.
nlohmann::ordered_json stateJsonValue(const QJsonValue &value)
{
    if (value.isString())
        return value.toString().toStdString();
    const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return nlohmann::ordered_json::parse(text.constData())[0];
}

QString stateKey(const char *name) { return QString::fromLatin1(name); }

} // namespace

UserState &UserState::instance()
{
    // Allocated once and not deleted, so it stays usable while other static objects are being
    // destroyed at exit.
    static UserState *shared = new UserState;
    return *shared;
}

QString UserState::currentUserValue(const QString &member) const
{
    // QJsonValue::toString gives empty text for a missing member and also for one that is not
    // text, such as a number.
    return m_currentUser ? m_currentUser->value(member).toString() : QString();
}

QString UserState::userJson(const QJsonObject &user)
{
    static const QStringList order = {QStringLiteral("username"), QStringLiteral("name"),
                                      QStringLiteral("employee_id"), QStringLiteral("cham_cong"),
                                      QStringLiteral("queryType")};
    // QJsonObject iterates in key order, so the known members are written first in the fixed order
    // and the others follow. For example, name "An", queryType "2", username "an" and zone "x"
    // come out as username, name, queryType, zone. Members the user lacks are skipped rather than
    // written as null.
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const QString &k : order)
        if (user.contains(k))
            out[k.toStdString()] = stateJsonValue(user.value(k));
    for (auto it = user.begin(); it != user.end(); ++it)
        if (!order.contains(it.key()))
            out[it.key().toStdString()] = stateJsonValue(it.value());
    return QString::fromStdString(out.dump());
}

QCoro::Task<> UserState::setUser(QJsonObject user)
{
    const QJsonValue role = user.value(QStringLiteral("queryType"));
    m_currentUser = user;
    m_isAuthenticated = true;
    // A missing role or one that is not text falls back to "0" here, whereas loadUser throws for a
    // stored role that is not text.
    m_queryType = role.isString() ? role.toString() : QStringLiteral("0");
    vx::prefs::setString(stateKey(vx::pref::CurrentUser), userJson(user));
    vx::prefs::setBool(stateKey(vx::pref::IsAuthenticated), true);
    Q_EMIT changed();
    co_return;
}

QCoro::Task<> UserState::setLoginResponse(QString reply)
{
    vx::prefs::setString(stateKey(vx::pref::LoginResponse), reply);
    Q_EMIT changed();
    co_return;
}

QCoro::Task<> UserState::setUpdateResponses(QString chamCong)
{
    m_chamCong = chamCong;
    // The four response entries stay present with empty text; clearUser is what removes them.
    vx::prefs::setString(stateKey(vx::pref::UpdateResponse1), QString());
    vx::prefs::setString(stateKey(vx::pref::UpdateResponse2), QString());
    vx::prefs::setString(stateKey(vx::pref::UpdateResponse3), QString());
    qCInfo(lcUserState).noquote() << "Saving project data: ";
    vx::prefs::setString(stateKey(vx::pref::UpdateResponse4), QString());
    vx::prefs::setString(stateKey(vx::pref::ChamCong), chamCong);
    Q_EMIT changed();
    co_return;
}

QCoro::Task<> UserState::loadUser()
{
    auto &store = vx::prefs::store();
    const QVariant stored = store.get(stateKey(vx::pref::CurrentUser));
    m_isAuthenticated = store.getBool(stateKey(vx::pref::IsAuthenticated)).value_or(false);

    // With no stored user, the user, role and chamCong members keep their present values; only the
    // signed-in flag has been refreshed.
    if (stored.isValid()) {
        if (stored.typeId() != QMetaType::QString)
            throw vx::FormatError(QStringLiteral("Dữ liệu người dùng đã lưu không phải văn bản"));
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(stored.toString().toUtf8(), &error);
        // QJsonDocument reads a bare null as an empty document without an error.
        const QString trimmed = stored.toString().trimmed();
        if (trimmed == QLatin1String("null")) {
            m_currentUser.reset();
        } else if (error.error != QJsonParseError::NoError || !doc.isObject()) {
            throw vx::FormatError(
                QStringLiteral("Dữ liệu người dùng đã lưu không đúng định dạng: %1")
                    .arg(error.error != QJsonParseError::NoError ? error.errorString()
                                                                 : QStringLiteral("không phải đối tượng JSON")));
        } else {
            m_currentUser = doc.object();
        }
        const QJsonValue role =
            m_currentUser ? m_currentUser->value(QStringLiteral("queryType")) : QJsonValue(QJsonValue::Undefined);
        // Undefined covers both a stored null user and a user without the member. A member that is
        // present but null is not Undefined and ends in the throw below.
        if (role.isUndefined())
            m_queryType = QStringLiteral("0");
        else if (role.isString())
            m_queryType = role.toString();
        else
            throw vx::FormatError(QStringLiteral("Mã vai trò (queryType) đã lưu không phải văn bản"));
        m_chamCong = store.getString(stateKey(vx::pref::ChamCong));
    }
    Q_EMIT changed();
    co_return;
}

QCoro::Task<> UserState::clearUser()
{
    m_currentUser.reset();
    m_isAuthenticated = false;
    m_chamCong.reset();
    for (const char *k : {vx::pref::CurrentUser, vx::pref::LoginResponse, vx::pref::UpdateResponse1,
                          vx::pref::UpdateResponse2, vx::pref::UpdateResponse3,
                          vx::pref::UpdateResponse4, vx::pref::ChamCong})
        vx::prefs::remove(stateKey(k));
    Q_EMIT changed();
    co_return;
}
