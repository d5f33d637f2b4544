#pragma once

#include <QMap>
#include <functional>

#include "platform/preferences.h"

namespace vx::platform {

// Preferences in one JSON file, {"key": {"kind": "...", "value": ...}}, rewritten
// whole through a temporary file and an atomic rename on every change, so a
// crash mid-write leaves the previous file. Each change reads the file again
// under a lock beside it and writes back what it read with that one change,
// so processes that share the file never undo each other's changes (a
// sign-out in one is not written back by the other's next change). The file
// is its user's alone (0600).
class JsonPreferences final : public Preferences {
public:
    explicit JsonPreferences(QString filePath);

    std::optional<bool> getBool(const QString &key) const override;
    std::optional<qint64> getInt(const QString &key) const override;
    std::optional<double> getDouble(const QString &key) const override;
    std::optional<QString> getString(const QString &key) const override;
    std::optional<QStringList> getStringList(const QString &key) const override;
    QVariant get(const QString &key) const override;

    bool setBool(const QString &key, bool value) override;
    bool setInt(const QString &key, qint64 value) override;
    bool setDouble(const QString &key, double value) override;
    bool setString(const QString &key, const QString &value) override;
    bool setStringList(const QString &key, const QStringList &value) override;

    bool contains(const QString &key) const override;
    QStringList keys() const override;
    bool remove(const QString &key) override;
    bool clear() override;
    void reload() override;

    QString filePath() const { return m_path; }

private:
    bool put(const QString &key, QVariant value);
    // Under the lock: the file's values, `edit` applied, written back when
    // `edit` says it changed something.
    bool change(const std::function<bool(QMap<QString, QVariant> &)> &edit);
    QMap<QString, QVariant> readFile();
    bool save();

    QString m_path;
    QMap<QString, QVariant> m_values;
};

} // namespace vx::platform
