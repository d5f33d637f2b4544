/*
 * Keeps typed key/value preferences in a map in memory and mirrors them to one JSON file. Getters
 * read only the map, so another process's change is seen after reload() or after this object's own
 * next change. Every setter, remove() and clear() goes through change(), which takes the lock,
 * reads the file afresh, applies one edit and saves. encode() and decode() are a pair: each value
 * is stored beside a kind name, so its type survives the round trip.
 */
#include "platform/linux/json_preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcPrefs, "vx.preferences")

namespace vx::platform {
namespace {

// These names are part of the file format: after renaming one, decode() no longer knows the
// entries already written with it.
constexpr auto KindBool = "bool";
constexpr auto KindInt = "int";
constexpr auto KindDouble = "double";
constexpr auto KindString = "string";
constexpr auto KindList = "stringList";

QJsonObject encode(const QVariant &value)
{
    QJsonObject entry;
    // Matches the exact type id, without conversion. A plain int is not LongLong and would end in
    // the default branch as a string, which is why setInt() builds its variant from qint64.
    switch (value.typeId()) {
    case QMetaType::Bool:
        entry[QLatin1String("kind")] = QLatin1String(KindBool);
        entry[QLatin1String("value")] = value.toBool();
        break;
    case QMetaType::LongLong:
        // As text: a JSON number is a double and would round large values.
        entry[QLatin1String("kind")] = QLatin1String(KindInt);
        // For example 9007199254740993 (2^53 + 1) would come back from a double as
        // 9007199254740992.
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
    // Expects the text form that encode() writes; a bare JSON number here gives an empty string
    // and so 0.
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
    // An unknown or missing kind gives an invalid variant, which readFile() takes as the sign to
    // skip the entry.
    return {};
}

// The file's lock, held while one change is read, made and written back:
// every process of the program (a second window, a test) changes the file
// under it, so no one writes back what another has removed.
class ChangeLock {
public:
    // The lock sits on a separate file because save() replaces the preferences file by a rename: a
    // lock on that file would stay with the replaced one, and the next process would lock the new
    // one at once.
    explicit ChangeLock(const QString &path)
        : m_fd(::open(QFile::encodeName(path + QStringLiteral(".lock")).constData(),
            O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        if (m_fd < 0) {
            qCWarning(lcPrefs) << "cannot open the preferences lock:" << strerror(errno);
            return;
        }
        // Blocks until the other holder is done; a signal can interrupt the wait, which is then
        // started again.
        while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) { }
    }
    ~ChangeLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // releases the lock
    }
    // A copy would close the same descriptor a second time and could drop the lock early.
    ChangeLock(const ChangeLock &) = delete;
    ChangeLock &operator=(const ChangeLock &) = delete;

private:
    int m_fd;
};

} // namespace

JsonPreferences::JsonPreferences(QString filePath) : m_path(std::move(filePath))
{
    // The folder must exist before the first change, since neither the lock file nor the temporary
    // file can be created without it.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    reload();
}

void JsonPreferences::reload()
{
    m_values = readFile();
}

// Gives an empty map when the file is missing, cannot be opened or does not hold a JSON object;
// only the last case moves the file aside.
QMap<QString, QVariant> JsonPreferences::readFile()
{
    QMap<QString, QVariant> values;
    QFile file(m_path);
    if (!file.exists())
        return values;
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcPrefs) << "cannot read preferences:" << file.errorString();
        return values;
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        // Keep the unreadable file for inspection instead of overwriting it silently.
        qCWarning(lcPrefs) << "preferences file unreadable, starting empty:" << error.errorString();
        file.close();
        // QFile::rename() refuses to overwrite, so an earlier set-aside copy goes first and just
        // the latest one is kept.
        QFile::remove(m_path + QStringLiteral(".unreadable"));
        QFile::rename(m_path, m_path + QStringLiteral(".unreadable"));
        return values;
    }
    const QJsonObject root = doc.object();
    for (auto it = root.begin(); it != root.end(); ++it) {
        const QVariant value = decode(it.value().toObject());
        if (value.isValid())
            values.insert(it.key(), value);
    }
    return values;
}

// The result tells whether the file holds the wanted state, not whether it changed: an edit that
// reports no change returns true without a write. When save() fails, the edit still stands in
// m_values until the file is next read.
bool JsonPreferences::change(const std::function<bool(QMap<QString, QVariant> &)> &edit)
{
    const ChangeLock locked(m_path);
    // What is on disk now, with this one change: what another process wrote
    // since this one last read stays, and what it removed stays removed.
    m_values = readFile();
    if (!edit(m_values))
        return true;
    return save();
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
    // The user's name, employee id and last position: for this user only,
    // whatever the umask.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(root).toJson(QJsonDocument::Compact));
    // commit() also fails when an earlier write did, so the result of write() needs no check of
    // its own; the old file then stays in place.
    if (!file.commit()) {
        qCWarning(lcPrefs) << "cannot write preferences:" << file.errorString();
        return false;
    }
    return true;
}

bool JsonPreferences::put(const QString &key, QVariant value)
{
    return change([&](QMap<QString, QVariant> &values) {
        values.insert(key, value);
        return true;
    });
}

namespace {
template<class T>
std::optional<T> typed(const QMap<QString, QVariant> &values, const QString &key, int typeId)
{
    // A missing key yields an invalid variant, whose type id matches none of the asked types.
    // Types are not converted either: after setInt("x", 3), getDouble("x") is empty while
    // getInt("x") gives 3.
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
    // Removing an absent key counts 0, so the file is not rewritten and the call still returns
    // true.
    return change([&](QMap<QString, QVariant> &values) { return values.remove(key) > 0; });
}

bool JsonPreferences::clear()
{
    return change([](QMap<QString, QVariant> &values) {
        values.clear();
        return true;
    });
}

} // namespace vx::platform
