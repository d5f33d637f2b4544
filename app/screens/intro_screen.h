#pragma once

#include <QJsonObject>
#include <QWidget>
#include <optional>

// The Guide tab.
class IntroScreen final : public QWidget {
    Q_OBJECT
public:
    explicit IntroScreen(std::optional<QJsonObject> userData = std::nullopt, QWidget *parent = nullptr);

private:
    std::optional<QJsonObject> m_userData;
};
