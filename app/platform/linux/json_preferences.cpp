#include "platform/linux/json_preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSaveFile>

Q_LOGGING_CATEGORY(lcPrefs, "vx.preferences")

namespace vx::platform {
namespace {

constexpr auto KindBool = "bool";
constexpr auto KindInt = "int";
constexpr auto KindDouble = "double";
constexpr auto KindString = "string";
constexpr auto KindList = "stringList";

QJsonObject encode(const QVariant &value)
{
    QJsonObject entry;
    switch (value.typeId()) {
    case QMetaType::Bool:
        entry[QLatin1String("kind")] = QLatin1String(KindBool);
        entry[QLatin1String("value")] = value.toBool();
        break;
    case QMetaType::LongLong:
        // As text: a JSON number is a double and would round large values.
        entry[QLatin1String("kind")] = QLatin1String(KindInt);
        entry[QLatin1String("value")] = QString::number(value.toLongLong());
        break;
    case QMetaType::Double:
        entry[QLatin1String("kind")] = QLatin1String(KindDouble);
        entry[QLatin1String("value")] = value.toDouble();
        break;
    case QMetaType::QStringList:
        entry[QLatin1String("kind")] = QLatin1String(KindList);
        entry[QLatin1String("value")] = QJsonArray::fromStringList(value.toStringList());
        break;
    default:
        entry[QLatin1String("kind")] = QLatin1String(KindString);
        entry[QLatin1String("value")] = value.toString();
        break;
    }
    return entry;
}

QVariant decode(const QJsonObject &entry)
{
    const QString kind = entry.value(QLatin1String("kind")).toString();
    const QJsonValue v = entry.value(QLatin1String("value"));
    if (kind == QLatin1String(KindBool))
        return v.toBool();
    if (kind == QLatin1String(KindInt))
        return QVariant::fromValue<qint64>(v.toString().toLongLong());
    if (kind == QLatin1String(KindDouble))
        return v.toDouble();
    if (kind == QLatin1String(KindList)) {
        QStringList list;
        for (const QJsonValue &item : v.toArray())
            list << item.toString();
        return list;
    }
    if (kind == QLatin1String(KindString))
        return v.toString();
    return {};
}

} // namespace

JsonPreferences::JsonPreferences(QString filePath) : m_path(std::move(filePath))
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    reload();
}

void JsonPreferences::reload()
{
    m_values.clear();
    QFile file(m_path);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcPrefs) << "cannot read preferences:" << file.errorString();
        return;
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        // Keep the unreadable file for inspection instead of overwriting it silently.
        qCWarning(lcPrefs) << "preferences file unreadable, starting empty:" << error.errorString();
        file.close();
        QFile::remove(m_path + QStringLiteral(".unreadable"));
        QFile::rename(m_path, m_path + QStringLiteral(".unreadable"));
        return;
    }
    const QJsonObject root = doc.object();
    for (auto it = root.begin(); it != root.end(); ++it) {
        const QVariant value = decode(it.value().toObject());
        if (value.isValid())
            m_values.insert(it.key(), value);
    }
}

bool JsonPreferences::save()
{
    QJsonObject root;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        root.insert(it.key(), encode(it.value()));
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcPrefs) << "cannot write preferences:" << file.errorString();
        return false;
    }
    file.write(QJsonDocument(root).toJson(QJsonDocument::Compact));
    if (!file.commit()) {
        qCWarning(lcPrefs) << "cannot write preferences:" << file.errorString();
        return false;
    }
    return true;
}

bool JsonPreferences::put(const QString &key, QVariant value)
{
    m_values.insert(key, std::move(value));
    return save();
}

namespace {
template<class T>
std::optional<T> typed(const QMap<QString, QVariant> &values, const QString &key, int typeId)
{
    const QVariant v = values.value(key);
    if (v.typeId() != typeId)
        return std::nullopt;
    return v.value<T>();
}
} // namespace

std::optional<bool> JsonPreferences::getBool(const QString &key) const
{
    return typed<bool>(m_values, key, QMetaType::Bool);
}
std::optional<qint64> JsonPreferences::getInt(const QString &key) const
{
    return typed<qint64>(m_values, key, QMetaType::LongLong);
}
std::optional<double> JsonPreferences::getDouble(const QString &key) const
{
    return typed<double>(m_values, key, QMetaType::Double);
}
std::optional<QString> JsonPreferences::getString(const QString &key) const
{
    return typed<QString>(m_values, key, QMetaType::QString);
}
std::optional<QStringList> JsonPreferences::getStringList(const QString &key) const
{
    return typed<QStringList>(m_values, key, QMetaType::QStringList);
}

QVariant JsonPreferences::get(const QString &key) const { return m_values.value(key); }

bool JsonPreferences::setBool(const QString &key, bool value) { return put(key, value); }
bool JsonPreferences::setInt(const QString &key, qint64 value)
{
    return put(key, QVariant::fromValue<qint64>(value));
}
bool JsonPreferences::setDouble(const QString &key, double value) { return put(key, value); }
bool JsonPreferences::setString(const QString &key, const QString &value)
{
    return put(key, value);
}
bool JsonPreferences::setStringList(const QString &key, const QStringList &value)
{
    return put(key, value);
}

bool JsonPreferences::contains(const QString &key) const { return m_values.contains(key); }
QStringList JsonPreferences::keys() const { return m_values.keys(); }

bool JsonPreferences::remove(const QString &key)
{
    if (!m_values.remove(key))
        return true;
    return save();
}

bool JsonPreferences::clear()
{
    m_values.clear();
    return save();
}

} // namespace vx::platform
