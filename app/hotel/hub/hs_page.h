#pragma once

#include <QJsonObject>
#include <QWidget>
#include <optional>

// The home screen of the hotel-supply module, for the session's current-user map.
class HSPage final : public QWidget {
    Q_OBJECT
public:
    explicit HSPage(std::optional<QJsonObject> userData, QWidget *parent = nullptr);

    const std::optional<QJsonObject> &userData() const { return m_userData; }

private:
    std::optional<QJsonObject> m_userData;
};
