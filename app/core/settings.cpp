#include "core/settings.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include "core/errors.h"

namespace vx {
namespace {
Settings &slot()
{
    static Settings s;
    return s;
}
} // namespace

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
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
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
    const QJsonValue v = m_values.value(key);
    if (v.isUndefined() || v.isNull())
        return false;
    if (v.isString())
        return !v.toString().trimmed().isEmpty();
    return true;
}

QString Settings::text(const QString &key, const QString &fallback) const
{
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
                              .arg(key, m_source.isEmpty() ? QStringLiteral("thiết lập") : m_source));
    return text(key);
}

QStringList Settings::list(const QString &key) const
{
    QStringList out;
    const QJsonValue v = m_values.value(key);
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
    QStringList missing;
    for (const QString &key : keys)
        if (!contains(key))
            missing << key;
    if (missing.isEmpty())
        return;
    throw ConfigError(QStringLiteral("Thiếu thiết lập bắt buộc: %1 (tệp %2).")
                          .arg(missing.join(QStringLiteral(", ")),
                               m_source.isEmpty() ? QStringLiteral("thiết lập") : m_source));
}

} // namespace vx
