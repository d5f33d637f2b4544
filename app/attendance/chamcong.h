#pragma once

#include <QJsonObject>
#include <QWidget>
#include <optional>

// The employee check-in screen, for the session's current-user map (which
// may be absent). It is opened inside a LocationScope, whose provider it uses.
class ChamCongScreen final : public QWidget {
    Q_OBJECT
public:
    explicit ChamCongScreen(std::optional<QJsonObject> userData, QWidget *parent = nullptr);

    const std::optional<QJsonObject> &userData() const { return m_userData; }

private:
    std::optional<QJsonObject> m_userData;
};
