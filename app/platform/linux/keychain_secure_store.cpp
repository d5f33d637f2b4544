/*
 * Stores secrets through asynchronous QtKeychain jobs and switches to a hash in memory once the
 * credential service proves unusable. The keychain helpers translate job errors into an Outcome,
 * and the public methods choose between keychain and memory by it. The switch is one-way for the
 * object's life: from then on reads see only what was written to memory. Beside the secrets, an
 * index entry lists the key names; write() and remove() keep it current and removeAll() works from
 * it.
 */
#include "platform/linux/keychain_secure_store.h"

#include "core/async_wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <qt6keychain/keychain.h>

Q_LOGGING_CATEGORY(lcSecure, "vx.securestore")

namespace vx::platform {
namespace {
// Names (never values) of the entries this program wrote, so that removeAll
// can find them: the Secret Service API offers no listing through QtKeychain.
constexpr auto IndexKey = "vx.index";

template<class JobT>
QCoro::Task<QKeychain::Error> run(JobT &job)
{
    // The jobs are local variables of the calling coroutines, which still read the result and
    // error text after the job ends, so a job must not delete itself.
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.start();
    co_await vx::nextSignal(static_cast<QKeychain::Job *>(&job), &QKeychain::Job::finished);
    co_return job.error();
}

// Errors taken to mean that the service itself is unusable. Any other error concerns one entry and
// leaves the keychain in use.
bool serviceMissing(QKeychain::Error error)
{
    return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented
        || error == QKeychain::OtherError || error == QKeychain::AccessDenied;
}
} // namespace

KeychainSecureStore::KeychainSecureStore(QString service) : m_service(std::move(service)) {}

void KeychainSecureStore::fallBackToMemory(const QString &why)
{
    // Only the first reason is logged; later failures find the switch already made.
    if (m_memoryOnly)
        return;
    m_memoryOnly = true;
    qCWarning(lcSecure).noquote()
        << "no credential service answered (" + why
               + "); secrets are kept in memory for this run only";
}

QCoro::Task<KeychainSecureStore::Outcome> KeychainSecureStore::keychainRead(const QString &key,
                                                                              QString *value)
{
    QKeychain::ReadPasswordJob job(m_service);
    job.setKey(key);
    const QKeychain::Error error = co_await run(job);
    if (error == QKeychain::NoError) {
        *value = job.textData();
        co_return Outcome::Done;
    }
    if (error == QKeychain::EntryNotFound)
        co_return Outcome::NotFound;
    if (serviceMissing(error)) {
        fallBackToMemory(job.errorString());
        co_return Outcome::NoService;
    }
    // The service stays in use after such an error, and the caller sees the secret as absent.
    qCWarning(lcSecure) << "reading a secret failed:" << job.errorString();
    co_return Outcome::NotFound;
}

QCoro::Task<KeychainSecureStore::Outcome> KeychainSecureStore::keychainWrite(const QString &key,
                                                                               const QString &value)
{
    QKeychain::WritePasswordJob job(m_service);
    job.setKey(key);
    job.setTextData(value);
    const QKeychain::Error error = co_await run(job);
    if (error == QKeychain::NoError)
        co_return Outcome::Done;
    // Stricter than reading and deleting: any failed write ends keychain use, so that write() can
    // keep the value in memory instead of losing it.
    fallBackToMemory(job.errorString());
    co_return Outcome::NoService;
}

QCoro::Task<KeychainSecureStore::Outcome> KeychainSecureStore::keychainDelete(const QString &key)
{
    QKeychain::DeletePasswordJob job(m_service);
    job.setKey(key);
    const QKeychain::Error error = co_await run(job);
    // An entry that was already gone counts as deleted, so its name is still taken off the index.
    if (error == QKeychain::NoError || error == QKeychain::EntryNotFound)
        co_return Outcome::Done;
    if (serviceMissing(error)) {
        fallBackToMemory(job.errorString());
        co_return Outcome::NoService;
    }
    qCWarning(lcSecure) << "deleting a secret failed:" << job.errorString();
    co_return Outcome::Done;
}

QCoro::Task<QStringList> KeychainSecureStore::storedKeys()
{
    QString text;
    const Outcome outcome = co_await keychainRead(QString::fromLatin1(IndexKey), &text);
    // A missing index, as before the first write, means no keys.
    if (outcome != Outcome::Done)
        co_return QStringList{};
    QStringList keys;
    for (const QJsonValue &v : QJsonDocument::fromJson(text.toUtf8()).array())
        keys << v.toString();
    co_return keys;
}

QCoro::Task<> KeychainSecureStore::rememberKey(const QString &key, bool add)
{
    QStringList keys = co_await storedKeys();
    // Reading the index may itself have caused the switch to memory, and then there is no index to
    // update.
    if (m_memoryOnly)
        co_return;
    // Nothing to write when the index already agrees: adding (true) a listed key (true), or
    // removing (false) an unlisted one (false).
    if (add == keys.contains(key))
        co_return;
    if (add)
        keys << key;
    else
        keys.removeAll(key);
    co_await keychainWrite(QString::fromLatin1(IndexKey),
                           QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(keys))
                                                 .toJson(QJsonDocument::Compact)));
}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(const QString &key)
{
    if (!m_memoryOnly) {
        QString value;
        const Outcome outcome = co_await keychainRead(key, &value);
        if (outcome == Outcome::Done)
            co_return value;
        if (outcome == Outcome::NotFound)
            co_return std::nullopt;
    }
    // Reached in memory-only mode, including when the read above has just caused it.
    auto it = m_memory.constFind(key);
    if (it == m_memory.constEnd())
        co_return std::nullopt;
    co_return *it;
}

QCoro::Task<> KeychainSecureStore::write(const QString &key, const QString &value)
{
    if (!m_memoryOnly) {
        const Outcome outcome = co_await keychainWrite(key, value);
        if (outcome == Outcome::Done) {
            co_await rememberKey(key, true);
            co_return;
        }
    }
    // Also takes the value whose keychain write has just failed, so the caller's secret is
    // readable for the rest of the run.
    m_memory.insert(key, value);
}

QCoro::Task<> KeychainSecureStore::remove(const QString &key)
{
    m_memory.remove(key);
    if (m_memoryOnly)
        co_return;
    const Outcome outcome = co_await keychainDelete(key);
    if (outcome == Outcome::Done)
        co_await rememberKey(key, false);
}

QCoro::Task<> KeychainSecureStore::removeAll()
{
    m_memory.clear();
    if (m_memoryOnly)
        co_return;
    const QStringList keys = co_await storedKeys();
    for (const QString &key : keys)
        co_await keychainDelete(key);
    // The index goes last: if the run ends during the loop, the names are still there for another
    // removeAll().
    co_await keychainDelete(QString::fromLatin1(IndexKey));
}

} // namespace vx::platform
