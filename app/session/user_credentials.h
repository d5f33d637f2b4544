#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

// The user name and password the user signed in with, remembered across runs:
// the user name in the preference store, the password only in the secure
// credential store. Both are kept lower-cased.
//
// Created on first request; the same object serves the rest of the run.
// Its remembered values are loaded before anyone gets it.
class UserCredentials final : public QObject {
    Q_OBJECT
public:
    // Creates and loads the object on the first call (credential-store
    // failures throw, and the next call tries again); later calls return it.
    static QCoro::Task<UserCredentials *> instance();
    // The object once instance() has delivered it, else nullptr.
    static UserCredentials *current();

    QString username() const { return m_username; }
    QString password() const { return m_password; }

    QCoro::Task<> setCredentials(QString username, QString password);
    QCoro::Task<> clearCredentials();

Q_SIGNALS:
    void changed();
    void loadFinished(bool ok);

private:
    UserCredentials() = default;
    QCoro::Task<> load();

    QString m_username;
    QString m_password;
};

// Entry names of the shell in the secure credential store.
namespace vx::secure_key {
inline constexpr auto Password = "password";
inline constexpr auto AuthToken = "auth_token";
inline constexpr auto TokenTimestamp = "token_timestamp";
inline constexpr auto AuthTimestamp = "auth_timestamp";
} // namespace vx::secure_key

namespace vx {
// Empties the whole preference store and removes the shell's entries from the
// secure credential store (password and token copies), which would otherwise
// outlive the cleared preferences. Used by the forced new login and log-out.
// The database's reset flag stays: it records that the database file was
// migrated, not who is signed in, and without it the next start would delete
// the database with every local row.
QCoro::Task<> clearPreferencesAndSecureEntries();
} // namespace vx
