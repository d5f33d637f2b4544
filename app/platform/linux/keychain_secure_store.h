#pragma once

#include <QHash>

#include "platform/secure_store.h"

namespace vx::platform {

// Secrets in the desktop's Secret Service through QtKeychain, never in its
// plain-file fallback. When no credential service answers, secrets are kept in
// memory for this run only: signing in must still work, and nothing is
// written to disk.
class KeychainSecureStore final : public SecureStore {
public:
    explicit KeychainSecureStore(QString service = QStringLiteral("vxgroup"));

    QCoro::Task<std::optional<QString>> read(const QString &key) override;
    QCoro::Task<> write(const QString &key, const QString &value) override;
    QCoro::Task<> remove(const QString &key) override;
    QCoro::Task<> removeAll() override;
    bool memoryOnly() const override { return m_memoryOnly; }

    // Skip the credential service altogether (tests, machines known to have none).
    void forceMemoryOnly() { m_memoryOnly = true; }

private:
    enum class Outcome { Done, NotFound, NoService };
    QCoro::Task<Outcome> keychainRead(const QString &key, QString *value);
    QCoro::Task<Outcome> keychainWrite(const QString &key, const QString &value);
    QCoro::Task<Outcome> keychainDelete(const QString &key);
    QCoro::Task<QStringList> storedKeys();
    QCoro::Task<> rememberKey(const QString &key, bool add);
    void fallBackToMemory(const QString &why);

    QString m_service;
    bool m_memoryOnly = false;
    QHash<QString, QString> m_memory;
};

} // namespace vx::platform
