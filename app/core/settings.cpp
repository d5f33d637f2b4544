/*
 * Parses the settings file into a JSON object and answers typed questions about it, reporting
 * faults as ConfigError texts that name the key or the file. load() builds a Settings,
 * setCurrent() puts it in one process-wide slot and current() reads that slot, so current() yields
 * an empty Settings until setCurrent() has run. contains() is the test of presence that
 * requireText(), requireAll() and requireSecureAddresses() share. The address check is a free
 * function that takes the key and source as arguments, so it works without a Settings object.
 */
#include "core/settings.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <sys/stat.h>

#include "core/errors.h"
#include "core/http.h"

Q_LOGGING_CATEGORY(lcSettings, "vx.settings")

namespace vx {
namespace {
// Built empty on first use. current() hands out a reference to this very object, so a later
// setCurrent() changes what holders of that reference see.
Settings &slot()
{
    static Settings s;
    return s;
}

QString fileName(const QString &source)
{
    // A Settings built without a source still needs a word to fill the file's place in the
    // messages.
    return source.isEmpty() ? QStringLiteral("thiết lập") : source;
}

// The address as a message may show it: no user name, password or query.
QString shownAddress(const QUrl &url)
{
    return url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

// The file holds the sign-in keys: one line when others than its owner may read it.
void warnIfReadableByOthers(const QString &path)
{
    struct stat info { };
    // 0044 is the read bit of the group and of others: mode 0640 leaves 0040 and warns, 0600
    // leaves 0 and stays quiet. A failed stat is quiet too, since this check only advises and must
    // not stop the load.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || (info.st_mode & 0044) == 0)
        return;
    qCWarning(lcSettings).noquote()
        << QStringLiteral("settings file %1 can be read by other users (mode %2); "
                          "it holds the sign-in keys: chmod 600 it")
               .arg(path, QString::number(info.st_mode & 0777, 8));
}
} // namespace

QStringList serviceAddressSettings()
{
    return { QString::fromLatin1(setting::BackendUrl), QString::fromLatin1(setting::StorageUrl),
        QString::fromLatin1(setting::WebHostUrl), QString::fromLatin1(setting::ImageUploadUrl) };
}

bool isLoopbackHttp(const QUrl &url)
{
    if (url.scheme() != QLatin1String("http"))
        return false;
    return http::isLoopbackHost(url.host());
}

void requireSecureAddress(const QString &key, const QString &address, const QString &source)
{
    const QUrl url(address.trimmed());
    if (url.scheme() == QLatin1String("https") && !url.host().isEmpty())
        return;
    if (isLoopbackHttp(url))
        return;
    throw ConfigError(QStringLiteral("Thiết lập “%1” trong tệp %2 phải là một địa chỉ https://: "
                                     "kết nối tới %3 không được mã hóa.")
                          .arg(key, fileName(source), shownAddress(url)));
}

Settings::Settings(QJsonObject values, QString source)
    : m_values(std::move(values)), m_source(std::move(source))
{
}

Settings Settings::load(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        throw ConfigError(QStringLiteral("Không tìm thấy tệp thiết lập %1. Hãy tạo tệp này với "
                                         "địa chỉ máy chủ và các khóa (xem README).")
                              .arg(path));
    if (!file.open(QIODevice::ReadOnly))
        throw ConfigError(QStringLiteral("Không đọc được tệp thiết lập %1: %2")
                              .arg(path, file.errorString()));
    warnIfReadableByOthers(path);
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    // Valid JSON is not enough: a file holding just [] parses without error but has no keys to
    // look up, so it is refused here.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw ConfigError(QStringLiteral("Tệp thiết lập %1 không đúng định dạng JSON: %2")
                              .arg(path, error.errorString()));
    return Settings(doc.object(), path);
}

const Settings &Settings::current() { return slot(); }
void Settings::setCurrent(Settings settings) { slot() = std::move(settings); }

QStringList Settings::requiredAtStart()
{
    return {QString::fromLatin1(setting::BackendUrl), QString::fromLatin1(setting::SigninKey),
            QString::fromLatin1(setting::ClientSigningKey)};
}

bool Settings::contains(const QString &key) const
{
    // A missing key, a null and a blank string such as "  " all count as not set; false, 0 and an
    // empty array count as set.
    const QJsonValue v = m_values.value(key);
    if (v.isUndefined() || v.isNull())
        return false;
    if (v.isString())
        return !v.toString().trimmed().isEmpty();
    return true;
}

QString Settings::text(const QString &key, const QString &fallback) const
{
    // The fallback serves a missing key and values with no single text (null, array, object). A
    // string that is present but empty is returned as it is, not replaced by the fallback.
    const QJsonValue v = m_values.value(key);
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble());
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return fallback;
}

QString Settings::requireText(const QString &key) const
{
    if (!contains(key))
        throw ConfigError(QStringLiteral("Thiếu thiết lập bắt buộc “%1” trong tệp %2.")
                              .arg(key, fileName(m_source)));
    return text(key);
}

QStringList Settings::list(const QString &key) const
{
    QStringList out;
    const QJsonValue v = m_values.value(key);
    // Takes a JSON array, whose items other than strings are left out, or one comma-separated
    // string: "a, b" splits into "a" and " b", and trimming makes that "b". Other values give an
    // empty list.
    if (v.isArray()) {
        for (const QJsonValue &item : v.toArray())
            if (item.isString())
                out << item.toString();
    } else if (v.isString() && !v.toString().isEmpty()) {
        out = v.toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (QString &s : out)
            s = s.trimmed();
    }
    return out;
}

void Settings::requireAll(const QStringList &keys) const
{
    // Gathers the absent keys before throwing, so one start shows them all instead of one per
    // attempt.
    QStringList missing;
    for (const QString &key : keys)
        if (!contains(key))
            missing << key;
    if (missing.isEmpty())
        return;
    throw ConfigError(QStringLiteral("Thiếu thiết lập bắt buộc: %1 (tệp %2).")
                          .arg(missing.join(QStringLiteral(", ")),
                               fileName(m_source)));
}

void Settings::requireSecureAddresses() const
{
    for (const QString &key : serviceAddressSettings()) {
        // An address that is not set passes here; whether it must exist is for requireAll() or
        // requireText() to decide.
        if (!contains(key))
            continue;
        const QString address = text(key);
        requireSecureAddress(key, address, m_source);
        const QUrl url(address.trimmed());
        // Past the check above, the address is either https or loopback http, so this test picks
        // out the unencrypted case.
        if (isLoopbackHttp(url))
            qCInfo(lcSettings).noquote()
                << QStringLiteral("%1 %2 is not encrypted (http to this machine only)")
                       .arg(key, shownAddress(url));
    }
}

} // namespace vx
